#include "search/sourcesearchthread.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QStringMatcher>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "common/idehelpers.h"
#include "search/searchlinereader.h"

const QStringList& binaryFileExtensions() {
    static const QStringList extensions = {
        "jpg", "png",   "bmp", "gz",  "zip",      "bz2",      "exe", "so",    "tar", "iso",
        "a",   "class", "jar", "war", "o",        "out",      "dll", "dylib", "img", "mp3",
        "wav", "mkv",   "mov", "mp4", "ogg",      "flac",     "avi", "wmv",   "qch", "obj",
        "lib", "swf",   "fmt", "h5",  "sas7bdat", "sas7bcat", "dta", "sav",   "por", "xpt"};
    return extensions;
}

QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const QStringList& matchData) {
    if (!fileItem) {
        fileItem = new QTreeWidgetItem(QStringList(path));
        const QFileInfo info(path);
        const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
        fileItem->setData(0, Qt::UserRole, modified);
        fileItem->setToolTip(0, path);
        fileItem->setCheckState(0, Qt::Checked);
    }
    const int line = matchData.value(0).toInt();
    const int column = matchData.value(4).toInt();
    const int length = matchData.value(5).toInt();
    auto* match = new QTreeWidgetItem(QStringList((QString::number(line + 1) + QLatin1String(": ") +
                                                   highlightedLineHtml(lineText, column, length))
                                                      .trimmed()));
    match->setCheckState(0, Qt::Checked);
    match->setData(0, Qt::UserRole, matchData);
    match->setData(0, MatchedTextRole, lineText.mid(column, length));
    fileItem->addChild(match);
    return fileItem;
}

QString highlightedLineHtml(const QString& line, int start, int length) {
    QString html;
    html.reserve(line.size() * 5 + 48);
    bool leadingTabs = true;
    for (int i = 0; i < line.size(); ++i) {
        if (start >= 0) {
            if (i == start) html += QLatin1String("<span style=\"background-color: yellow\">");
            if (i == start + length) html += QLatin1String("</span>");
        }
        const QChar c = line.at(i);
        if (c != QLatin1Char('\t')) leadingTabs = false;
        if (c.unicode() > 0xFF || c == QLatin1Char('\n') || c.unicode() == 0 ||
            (leadingTabs && c == QLatin1Char('\t'))) {
            html += c;
        } else {
            html += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
        }
    }
    return html;
}

SourceSearchThread::SourceSearchThread(const QTextCodec* codec, QObject* parent)
    : QThread(parent), m_reader(new SearchLineReader(codec)) {}

SourceSearchThread::~SourceSearchThread() {
    delete m_reader;
}

bool SourceSearchThread::stopped() {
    QMutexLocker locker(&m_stopMutex);
    return m_stop;
}

void SourceSearchThread::stopSearch() {
    QMutexLocker locker(&m_stopMutex);
    m_stop = true;
}

void SourceSearchThread::emitListingItem(const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList(path));
    item->setToolTip(0, path);
    emit addMatch(item);
}

void SourceSearchThread::startSearch(SearchRequest request) {
    {
        QMutexLocker locker(&m_stopMutex);
        m_stop = false;
    }
    m_request = std::move(request);
    m_reader->setScanDisabled(m_request.searchMode == 0);
    const QStringList entries = m_request.directories.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& rawEntry : entries) {
        if (stopped()) break;
        const QString entry = rawEntry.trimmed();
        const QFileInfo info(entry);
        if (!info.exists() || info.isFile()) {
            const bool open = m_request.openFileTexts.contains(entry);
            if (m_request.searchTerm.isEmpty()) {
                if (open || info.isFile()) emitListingItem(entry);
            } else if (open) {
                searchText(entry, m_request.openFileTexts.value(entry));
            } else if (info.isFile()) {
                searchFile(info.absoluteFilePath());
            }
            continue;
        }
        if (info.isDir()) walkDirectory(info.absoluteFilePath());
    }
    emit searchOver();
}

void SourceSearchThread::walkDirectory(const QString& directory) {
    QStringList nameFilters;
    for (const QString& pattern : QString(m_request.filePatterns)
                                      .remove(QLatin1Char(' '))
                                      .split(QLatin1Char(';'), Qt::SkipEmptyParts))
        nameFilters << pattern;
    QSet<QString> skipped;
    if (m_request.ignoreBinaries) {
        for (const QString& extension : binaryFileExtensions()) {
            const QString asked = QLatin1String("*.") + extension;
            if (!nameFilters.contains(asked, Qt::CaseInsensitive)) skipped.insert(extension);
        }
    }
    const qint64 sizeLimit =
        m_request.maxFileSizeMB > 0 ? qint64(m_request.maxFileSizeMB) * 1048576 : 0;

    QStringList stack{QDir(directory).absolutePath() + QLatin1Char('/')};
    // Links to folders are followed; a link back to a folder already walked
    // would otherwise make the walk endless.
    QSet<QString> walked;
    emit searchingPath(QStringLiteral("..."));
    int counter = 0;
    while (!stack.isEmpty()) {
        if (stopped()) return;
        QDir dir(stack.takeLast());
        const QString absolute = dir.absolutePath();
        if (absolute.isEmpty()) continue;
        const QString canonical = dir.canonicalPath();
        if (canonical.isEmpty() || walked.contains(canonical)) continue;
        walked.insert(canonical);
        if (++counter == 128) {
            emit searchingPath(absolute);
            counter = 0;
        }
        if (m_request.searchSubdirs) {
            for (const QString& sub :
                 dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
                stack << absolute + QLatin1Char('/') + sub;
        }
        dir.setNameFilters(nameFilters);
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::Readable |
                                                          QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                                      QDir::Name | QDir::DirsLast);
        QVector<QString> paths;
        paths.reserve(files.size());
        for (const QFileInfo& file : files) {
            if (!skipped.isEmpty() && skipped.contains(file.suffix().toLower())) continue;
            if (sizeLimit > 0 && file.size() > sizeLimit) continue;
            paths << nativeFilePathFromInfo(file);
        }
        searchFiles(paths, m_request.openFiles);
    }
}

void SourceSearchThread::searchFiles(QVector<QString> files, QSet<QString> openEditorFiles) {
    for (const QString& path : files) {
        if (stopped()) return;
        if (m_request.searchTerm.isEmpty()) {
            emitListingItem(path);
        } else if (openEditorFiles.contains(path) && m_request.openFileTexts.contains(path)) {
            searchText(path, m_request.openFileTexts.value(path));
        } else {
            searchFile(path);
        }
    }
}

void SourceSearchThread::searchFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    const QByteArray bytes = file.readAll();
    file.close();
    searchText(path, bytes);
}

void SourceSearchThread::searchText(const QString& path, const QByteArray& bytes) {
    m_reader->setText(bytes);
    QTreeWidgetItem* fileItem = nullptr;
    const Qt::CaseSensitivity cs = m_request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString& term = m_request.searchTerm;
    // One skip table for the whole file, also for a search without case.
    const QStringMatcher matcher(term, cs);
    const auto matchData = [this](int n, int column, int length) {
        return QStringList{QString::number(n),
                           QString::number(m_reader->lineCharOffset(n)),
                           QString::number(m_reader->lineByteOffset(n)),
                           QString::number(m_reader->lineByteOffset(std::max(n - 5, 0))),
                           QString::number(column),
                           QString::number(length)};
    };
    QString line;
    for (int n = m_reader->nextLine(&line); n >= 0; n = m_reader->nextLine(&line)) {
        if (n % 1000 == 0 && stopped()) {
            delete fileItem;
            return;
        }
        if (line.trimmed().isEmpty()) continue;
        if (m_request.expressions.isEmpty()) {
            for (int at = matcher.indexIn(line, 0); at >= 0; at = matcher.indexIn(line, at + 1))
                fileItem = addMatchItem(fileItem, path, line, matchData(n, at, term.size()));
            continue;
        }
        QSet<int> columns;
        QString raw;
        for (const QRegularExpression& expression : m_request.expressions) {
            // An expression that is not valid finds nothing.
            if (!expression.isValid()) continue;
            QRegularExpressionMatchIterator it = expression.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                int group = 0;
                for (int g = 1; g <= match.lastCapturedIndex(); ++g) {
                    if (match.capturedStart(g) >= 0) {
                        group = g;
                        break;
                    }
                }
                const int column = match.capturedStart(group);
                if (columns.contains(column)) continue;
                columns.insert(column);
                if (raw.isNull()) raw = m_reader->rawLine(n);
                fileItem = addMatchItem(fileItem, path, raw,
                                        matchData(n, column, match.capturedLength(group)));
            }
        }
    }
    if (fileItem) emit addMatch(fileItem);
}
