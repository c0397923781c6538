#include "search/sourcesearchthread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QStringMatcher>
#include <QtCore/QTextCodec>
#include <QtWidgets/QTreeWidgetItem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "common/idehelpers.h"
#include "search/bytefinder.h"
#include "search/filesearchpool.h"
#include "search/searchfolderwalk.h"
#include "search/searchlinereader.h"
#include "search/searchmatchitem.h"

const QStringList& binaryFileExtensions() {
    static const QStringList extensions = {
        "jpg", "png",   "bmp", "gz",  "zip",      "bz2",      "exe", "so",    "tar", "iso",
        "a",   "class", "jar", "war", "o",        "out",      "dll", "dylib", "img", "mp3",
        "wav", "mkv",   "mov", "mp4", "ogg",      "flac",     "avi", "wmv",   "qch", "obj",
        "lib", "swf",   "fmt", "h5",  "sas7bdat", "sas7bcat", "dta", "sav",   "por", "xpt"};
    return extensions;
}

namespace {

// Items wait at most this long on the worker before they go to the browser.
constexpr qint64 batchIntervalMs = 25;

// The characters shown on either side of a match in a long line, and at
// most of the match itself.
constexpr int shownContext = 200;
constexpr int maxShownMatch = 600;

// An expression with a required literal is matched in the lines that hold
// the literal; over this many such lines, one run over the whole file finds
// the candidates for less.
constexpr std::size_t maxLiteralLines = 16;

// A search thread's buffer is kept from file to file up to this size.
constexpr int keptBufferBytes = 1 << 20;

// The largest file searched.
constexpr qint64 maxSearchedFileBytes = (qint64(1) << 30) - (1 << 16);

// A file's modification time in ms since the epoch, as its file
// information gives it, without the local-time conversion of a date.
qint64 modifiedMs(const struct stat& info) {
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// Whether the expression, run over a whole file (lines joined by line feeds,
// ^ and $ at every line), finds a match in every line where it matches the
// line alone. What sees past a line's end or start (lookaround, \A \z \Z
// \G, verbs, inline options that could turn off ^ and $ at lines, atomic
// groups and possessive repeats that could swallow a line feed and not give
// it back) rules that out; other differences only add candidates, which the
// line-by-line match then drops.
bool findsEveryLineMatch(const QString& pattern) {
    static const char* const unsafe[] = {"(?=", "(?!", "(?<", "(?>", "(?(", "(?C", "(*", "\\A",
                                         "\\z", "\\Z", "\\G", "*+",  "++",  "?+",  "}+"};
    for (const char* text : unsafe)
        if (pattern.contains(QLatin1String(text))) return false;
    // Any other group opened with (? must be a plain non-capturing one.
    for (int at = pattern.indexOf(QLatin1String("(?")); at >= 0;
         at = pattern.indexOf(QLatin1String("(?"), at + 2))
        if (pattern.mid(at, 3) != QLatin1String("(?:")) return false;
    return true;
}

// The term of a whole-word search as the browser writes its expression,
// "(\b" + the escaped term + "\b)"; empty for any other pattern, and for a
// term of other than printable ASCII characters.
QByteArray wholeWordTerm(const QString& pattern) {
    if (pattern.size() <= 6 || !pattern.startsWith(QLatin1String("(\\b")) ||
        !pattern.endsWith(QLatin1String("\\b)")))
        return QByteArray();
    const QString escaped = pattern.mid(3, pattern.size() - 6);
    QString term;
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size()) ++i;
        term += escaped.at(i);
    }
    // The middle is that term escaped, and nothing else.
    if (QRegularExpression::escape(term) != escaped) return QByteArray();
    for (const QChar c : term)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f) return QByteArray();
    return term.toLatin1();
}

// A character of \w as an expression has it (without Unicode properties):
// an ASCII letter or digit or the underscore.
bool wordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const QStringList& matchData,
                              qint64 modified) {
    SearchMatchData data;
    data.line = matchData.value(0).toInt();
    data.lineCharOffset = matchData.value(1).toInt();
    data.lineByteOffset = matchData.value(2).toInt();
    data.upByteOffset = matchData.value(3).toInt();
    data.column = matchData.value(4).toInt();
    data.length = matchData.value(5).toInt();
    return addMatchItem(fileItem, path, lineText, data, modified);
}

QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const SearchMatchData& data,
                              qint64 modified) {
    if (!fileItem) {
        fileItem = new QTreeWidgetItem(QStringList(path));
        // The modification time in ms as the file's information gives it,
        // read without the local-time conversion of a date.
        struct stat info {};
        if (modified < 0)
            modified =
                ::stat(QFile::encodeName(path).constData(), &info) == 0 ? modifiedMs(info) : 0;
        fileItem->setData(0, Qt::UserRole, modified);
        fileItem->setToolTip(0, path);
        fileItem->setCheckState(0, Qt::Checked);
    }
    const int column = data.column;
    const int length = data.length;
    // A long line is shown around its match only, its cut ends marked: the
    // tree lays out every item's HTML, and a line of a megabyte held the GUI
    // for a second.
    QString shown = lineText;
    int shownColumn = column;
    if (lineText.size() > 2 * shownContext + maxShownMatch) {
        const int from = std::max(column - shownContext, 0);
        const int to = int(std::min<qsizetype>(
            lineText.size(), std::min(column + length, column + maxShownMatch) + shownContext));
        const QChar ellipsis(0x2026);
        shown = (from > 0 ? QString(ellipsis) : QString()) + lineText.mid(from, to - from) +
                (to < lineText.size() ? QString(ellipsis) : QString());
        shownColumn = column - from + (from > 0 ? 1 : 0);
    }
    auto* match = new SearchMatchItem(shown, shownColumn, lineText.mid(column, length), data);
    match->setCheckState(0, Qt::Checked);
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
            // "&#" + the code in decimal + ";", without a number string.
            const ushort code = c.unicode();
            const QChar reference[] = {QLatin1Char('&'),
                                       QLatin1Char('#'),
                                       QLatin1Char(char('0' + code / 100)),
                                       QLatin1Char(char('0' + code / 10 % 10)),
                                       QLatin1Char(char('0' + code % 10)),
                                       QLatin1Char(';')};
            const int skip = code >= 100 ? 0 : code >= 10 ? 1 : 2;
            html.append(reference, 2);
            html.append(reference + 2 + skip, 4 - skip);
        }
    }
    return html;
}

struct SourceSearchThread::ThreadState {
    explicit ThreadState(const QTextCodec* codec) : reader(codec) {}
    SearchLineReader reader;
    QVector<QRegularExpression> expressions;
    std::vector<QRegularExpression> fileFinders;
    // The modification time of the file being searched, as read with it;
    // -1 for an editor's text.
    qint64 modified = -1;
    // The file read, its buffer kept from file to file.
    QByteArray bytes;
    // The lines (start, end) that hold the required literal, and the
    // columns matched in one line.
    std::vector<std::pair<int, int>> literalLines;
    std::vector<int> columns;
};

SourceSearchThread::SourceSearchThread(const QTextCodec* codec, QObject* parent)
    : QThread(parent), m_codec(codec) {}

SourceSearchThread::~SourceSearchThread() {
    qDeleteAll(m_queued);
}

int SourceSearchThread::searchThreadCount() {
    // A few threads keep the disk and the decoding busy; more gain little
    // and take the cores from the rest of the IDE.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

bool SourceSearchThread::stopped() {
    QMutexLocker locker(&m_stopMutex);
    return m_stop;
}

void SourceSearchThread::stopSearch() {
    QMutexLocker locker(&m_stopMutex);
    m_stop = true;
}

QTreeWidgetItem* SourceSearchThread::listingItem(const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList(path));
    item->setToolTip(0, path);
    return item;
}

void SourceSearchThread::prepareSearch() {
    const QString& term = m_request.searchTerm;
    m_termFinder.reset();
    m_filePrefilter = false;
    m_rawBytes = false;
    const bool ascii =
        std::all_of(term.begin(), term.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (m_request.expressions.isEmpty() && ascii && !term.isEmpty()) {
        m_termFinder = std::make_unique<ByteFinder>(term.toLatin1(), !m_request.matchCase);
        m_filePrefilter = m_request.matchCase && SearchLineReader::asciiBased(m_codec);
        // The lines as they are (no scanner pass) in an encoding whose ASCII
        // bytes are those characters: the bytes as read are searched.
        m_rawBytes = m_request.searchMode == 0 && SearchLineReader::asciiBased(m_codec);
    }
    // One expression of a plain line search with a literal that all its
    // matches hold: a file without the literal's bytes is passed over, and
    // in an ASCII file only the lines that hold it are matched. Without
    // case a character of another file may fold to one of the literal's
    // letters (U+212A KELVIN SIGN to k); such files are decoded whole.
    m_expressionFinder.reset();
    m_wordFinder.reset();
    if (m_request.searchMode == 0 && m_request.expressions.size() == 1 &&
        SearchLineReader::asciiBased(m_codec)) {
        const QRegularExpression& expression = m_request.expressions.front();
        const bool caseless =
            expression.patternOptions() == QRegularExpression::CaseInsensitiveOption;
        const QByteArray literal =
            expression.isValid() &&
                    (caseless || expression.patternOptions() == QRegularExpression::NoPatternOption)
                ? requiredLiteral(expression.pattern(), caseless)
                : QByteArray();
        if (!literal.isEmpty())
            m_expressionFinder = std::make_unique<ByteFinder>(literal, caseless);
        // A whole word of ASCII characters is found in the bytes too, its
        // ends checked there.
        const QByteArray word =
            m_expressionFinder ? wholeWordTerm(expression.pattern()) : QByteArray();
        m_wordFinder = word.isEmpty() ? nullptr : std::make_unique<ByteFinder>(word, caseless);
        m_wordLength = int(word.size());
    }
    // The scanner pass blanks text per file, and the finders would see the
    // blanked text as well; they are kept to the plain line searches.
    m_fileFinders.clear();
    if (m_request.searchMode == 0) {
        for (const QRegularExpression& expression : m_request.expressions) {
            if (!expression.isValid()) continue;
            if (!findsEveryLineMatch(expression.pattern())) {
                m_fileFinders.clear();
                break;
            }
            m_fileFinders.emplace_back(expression.pattern(),
                                       expression.patternOptions() |
                                           QRegularExpression::MultilineOption);
        }
    }
    // Each thread matches with expressions of its own, so no compiled
    // pattern is shared between threads.
    m_threads.clear();
    for (int t = 0; t < m_pool->threadCount(); ++t) {
        auto state = std::make_unique<ThreadState>(m_codec);
        state->reader.setScanDisabled(m_request.searchMode == 0);
        for (const QRegularExpression& expression : m_request.expressions)
            state->expressions << QRegularExpression(expression.pattern(),
                                                     expression.patternOptions());
        for (const QRegularExpression& finder : m_fileFinders)
            state->fileFinders.emplace_back(finder.pattern(), finder.patternOptions());
        m_threads.push_back(std::move(state));
    }
}

QList<QTreeWidgetItem*> SourceSearchThread::takeMatches() {
    QMutexLocker locker(&m_queueMutex);
    return std::exchange(m_queued, {});
}

void SourceSearchThread::queueMatches(const QList<QTreeWidgetItem*>& items) {
    bool wake = false;
    {
        QMutexLocker locker(&m_queueMutex);
        wake = m_queued.isEmpty();
        m_queued += items;
    }
    // A queue that was not empty has a wake-up on its way still, or is being
    // taken: that taker sees these items too.
    if (wake) emit matchesReady();
}

void SourceSearchThread::postSearch(SearchRequest request) {
    {
        QMutexLocker locker(&m_postedMutex);
        m_posted.enqueue(std::move(request));
    }
    // One wake-up for each request: the events keep the order of the posts.
    // A plain event, which the worker's thread alone owns once posted (a
    // queued functor's call object stays shared with the poster through a
    // count that Qt changes where the thread checker cannot see it).
    QCoreApplication::postEvent(this, new QEvent(postedSearchEvent()));
}

QEvent::Type SourceSearchThread::postedSearchEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool SourceSearchThread::event(QEvent* event) {
    if (event->type() != postedSearchEvent()) return QThread::event(event);
    startPostedSearch();
    return true;
}

void SourceSearchThread::startPostedSearch() {
    SearchRequest request;
    {
        QMutexLocker locker(&m_postedMutex);
        if (m_posted.isEmpty()) return;
        request = m_posted.dequeue();
    }
    startSearch(std::move(request));
}

void SourceSearchThread::emitReady(bool all) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!all && now - m_lastBatch < batchIntervalMs) return;
    QList<QTreeWidgetItem*> items = m_pool->takeReady(0);
    if (items.isEmpty()) return;
    m_lastBatch = now;
    queueMatches(items);
}

void SourceSearchThread::startSearch(SearchRequest request) {
    {
        QMutexLocker locker(&m_stopMutex);
        m_stop = false;
    }
    m_request = std::move(request);
    startPool();
    const QStringList entries = m_request.directories.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& rawEntry : entries) {
        if (stopped()) break;
        const QString entry = rawEntry.trimmed();
        const QFileInfo info(entry);
        if (!info.exists() || info.isFile()) {
            const auto open = m_request.openFileTexts.constFind(entry);
            const bool isOpen = open != m_request.openFileTexts.constEnd();
            if (m_request.searchTerm.isEmpty()) {
                if (isOpen || info.isFile()) m_pool->add({entry, nullptr});
            } else if (isOpen) {
                m_pool->add({entry, &open.value()});
            } else if (info.isFile()) {
                m_pool->add({info.absoluteFilePath(), nullptr});
            }
            continue;
        }
        if (info.isDir()) walkDirectory(info.absoluteFilePath());
    }
    finishPool();
    emit searchOver();
}

void SourceSearchThread::startPool() {
    // The threads are made for the first search and kept for the next
    // ones; they are idle here, so the state they search with may change.
    if (!m_pool)
        m_pool = std::make_unique<FileSearchPool>(
            searchThreadCount(), [this](int thread, const FileSearchJob& job) {
                return searchJob(*m_threads[std::size_t(thread)], job);
            });
    prepareSearch();
    m_lastBatch = QDateTime::currentMSecsSinceEpoch();
}

void SourceSearchThread::finishPool() {
    // Nothing more is added: the rest goes out as it comes, in order.
    QList<QTreeWidgetItem*> items;
    while (!stopped() && !m_pool->drained()) {
        items += m_pool->takeReady(int(batchIntervalMs));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!items.isEmpty() && (now - m_lastBatch >= batchIntervalMs || m_pool->drained())) {
            queueMatches(items);
            items.clear();
            m_lastBatch = now;
        }
    }
    qDeleteAll(items);
    // After a stop the files not handed over give no item; the threads
    // stay, idle, for the next search.
    m_pool->endSearch();
}

void SourceSearchThread::walkDirectory(const QString& directory) {
    SearchFolderWalk walk(m_request);
    walk.start(directory);
    emit searchingPath(QStringLiteral("..."));
    int counter = 0;
    QString folder;
    QVector<QString> files;
    while (!stopped() && walk.next(&folder, &files)) {
        if (++counter == 128) {
            emit searchingPath(folder);
            counter = 0;
        }
        std::vector<FileSearchJob> jobs;
        jobs.reserve(std::size_t(files.size()));
        for (const QString& path : files)
            jobs.push_back({path, openText(m_request.openFiles, path), true});
        m_pool->add(std::move(jobs));
        emitReady(false);
    }
}

void SourceSearchThread::searchFiles(QVector<QString> files, QSet<QString> openEditorFiles) {
    startPool();
    for (const QString& path : files) {
        if (stopped()) break;
        m_pool->add({path, openText(openEditorFiles, path)});
    }
    finishPool();
}

const QByteArray* SourceSearchThread::openText(const QSet<QString>& openFiles,
                                               const QString& path) const {
    if (!openFiles.contains(path)) return nullptr;
    const auto text = m_request.openFileTexts.constFind(path);
    return text == m_request.openFileTexts.constEnd() ? nullptr : &text.value();
}

QTreeWidgetItem* SourceSearchThread::searchJob(ThreadState& state, const FileSearchJob& job) {
    if (stopped()) return nullptr;
    // The walk lists unreadable files too: one that is not read (listed, or
    // searched in the editor's text) is left out here; reading fails anyway.
    if (job.walked && (job.text || m_request.searchTerm.isEmpty()) &&
        ::access(QFile::encodeName(job.path).constData(), R_OK) != 0)
        return nullptr;
    if (m_request.searchTerm.isEmpty()) return listingItem(job.path);
    if (job.text) return searchText(state, job.path, *job.text);
    return searchFile(state, job.path);
}

bool readSearchedFile(const QString& path, QByteArray* bytes, qint64* modified) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (modified) *modified = known ? modifiedMs(info) : -1;
    const bool regular = known && S_ISREG(info.st_mode);
    const qint64 size = regular ? info.st_size : 0;
    // A file whose text could not be held (its decoded text has at most one
    // character per byte, and a text holds under 2^30) is not read: the
    // buffers' allocation would throw on a search thread and end the IDE.
    if (size > maxSearchedFileBytes) {
        ::close(fd);
        return false;
    }
    const int wanted = int(std::min<qint64>(size, std::numeric_limits<int>::max() - 1)) + 1;
    // A buffer given again (a search thread's) grows by doubling up to the
    // size kept, so that files of about one size do not each allocate it
    // anew; what it held is not kept.
    if (!bytes->isDetached()) bytes->clear();
    if (bytes->capacity() < wanted)
        bytes->reserve(std::max(wanted, std::min(bytes->capacity(), keptBufferBytes / 2) * 2));
    bytes->resize(wanted);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes->size()) {
            // Grown while read, or of no size known ahead: read on.
            if (qint64(bytes->size()) * 2 > maxSearchedFileBytes) break;
            bytes->resize(bytes->size() * 2);
        }
        const ssize_t got = ::read(fd, bytes->data() + filled, std::size_t(bytes->size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += got;
        // A regular file read to its size, with room left in the buffer, is
        // at its end: no second read to be told so.
        if (regular && filled >= size && filled < bytes->size()) break;
    }
    ::close(fd);
    bytes->resize(int(filled));
    // Read as text: line ends CR LF become LF, and every CR goes.
    if (memchr(bytes->constData(), '\r', std::size_t(bytes->size())))
        bytes->resize(int(std::remove(bytes->begin(), bytes->end(), '\r') - bytes->begin()));
    return true;
}

QTreeWidgetItem* SourceSearchThread::searchFile(ThreadState& state, const QString& path) {
    QByteArray& bytes = state.bytes;
    if (!readSearchedFile(path, &bytes, &state.modified)) return nullptr;
    QTreeWidgetItem* item = searchText(state, path, bytes);
    state.modified = -1;
    // The reader lets go of the buffer, which the next file then fills
    // without a copy.
    if (state.reader.bytes().constData() == bytes.constData()) state.reader.setText(QByteArray());
    // The buffer of a large file is not kept while the threads wait.
    if (bytes.capacity() > keptBufferBytes) bytes = QByteArray();
    return item;
}

QTreeWidgetItem* SourceSearchThread::searchText(ThreadState& state, const QString& path,
                                                const QByteArray& bytes) {
    if (m_rawBytes) {
        // An ASCII file is searched in its bytes as read; a file of other
        // characters is decoded, unless the term's bytes are missing and
        // the search minds case.
        const int first = m_termFinder->indexIn(bytes);
        if (first < 0 && m_request.matchCase) return nullptr;
        if (asciiOnly(bytes))
            return first < 0 ? nullptr
                             : searchBytes(state, path, bytes, first, *m_termFinder,
                                           int(m_request.searchTerm.size()), false);
        state.reader.setText(bytes);
        return searchPlain(state, path, 0);
    }
    if (m_expressionFinder) {
        // A file without the literal cannot match, unless the search
        // ignores case and the file has other characters than ASCII.
        const int first = m_expressionFinder->indexIn(bytes);
        const bool ascii = (first >= 0 || !m_request.matchCase) && asciiOnly(bytes);
        if (first < 0 && (m_request.matchCase || ascii)) return nullptr;
        if (ascii && m_wordFinder)
            // The term holds the literal: it starts at most its length
            // before the literal's first occurrence.
            return searchBytes(state, path, bytes,
                               m_wordFinder->indexIn(bytes, std::max(first - m_wordLength, 0)),
                               *m_wordFinder, m_wordLength, true);
        if (ascii) return searchExpressionBytes(state, path, bytes, first);
        state.reader.setText(bytes);
        return searchExpressions(state, path);
    }
    // The first occurrence in the bytes, where a plain search of the bytes
    // starts again.
    const int first = m_filePrefilter ? m_termFinder->indexIn(bytes) : 0;
    if (first < 0) return nullptr;
    state.reader.setText(bytes);
    return m_request.expressions.isEmpty() ? searchPlain(state, path, first)
                                           : searchExpressions(state, path);
}

namespace {

// The match data of a match: line, the line's character and byte offsets,
// the byte offset of the line five lines up, column and length.
SearchMatchData matchData(const SearchLineReader& reader, int n, int column, int length) {
    SearchMatchData data;
    data.line = n;
    data.lineCharOffset = reader.lineCharOffset(n);
    data.lineByteOffset = reader.lineByteOffset(n);
    data.upByteOffset = reader.lineByteOffset(std::max(n - 5, 0));
    data.column = column;
    data.length = length;
    return data;
}

} // namespace

QTreeWidgetItem* SourceSearchThread::searchPlain(ThreadState& state, const QString& path,
                                                 int firstByte) {
    const SearchLineReader& reader = state.reader;
    const QString& term = m_request.searchTerm;
    const Qt::CaseSensitivity cs = m_request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // One pass over the whole text; an occurrence counts when it lies
    // within one line, found again from the next column on (occurrences may
    // overlap), as a search line by line would find it.
    const QStringMatcher matcher(term, cs);
    // In an ASCII text an ASCII term is found in the bytes, without case by
    // ASCII letters alone: no other character folds to one of them there.
    const bool bytewise = reader.ascii() && m_termFinder;
    // The decoded text, unless the bytes are searched.
    const QString& text = bytewise ? QString() : reader.text();
    const QByteArray& haystack = reader.bytes();
    const auto find = [&](int from) {
        return bytewise ? m_termFinder->indexIn(haystack, from) : matcher.indexIn(text, from);
    };
    QTreeWidgetItem* fileItem = nullptr;
    int n = -1;
    int lineStart = 0;
    int lineEnd = -1;
    int checkedThousand = -1;
    QString line;
    // No occurrence lies before the prefilter's first one in the same bytes.
    const int start = bytewise && cs == Qt::CaseSensitive ? firstByte : 0;
    for (int at = find(start); at >= 0; at = find(at + 1)) {
        if (at > lineEnd) {
            n = reader.lineAt(at);
            lineStart = reader.lineCharOffset(n);
            lineEnd = lineStart + reader.lineLength(n);
            line = reader.line(n);
            if (n / 1000 != checkedThousand) {
                checkedThousand = n / 1000;
                if (stopped()) {
                    delete fileItem;
                    return nullptr;
                }
            }
        }
        if (line.isNull() || at + term.size() > lineEnd) continue;
        fileItem =
            addMatchItem(fileItem, path, line,
                         matchData(reader, n, at - lineStart, int(term.size())), state.modified);
    }
    return fileItem;
}

QTreeWidgetItem* SourceSearchThread::searchBytes(ThreadState& state, const QString& path,
                                                 const QByteArray& bytes, int first,
                                                 const ByteFinder& finder, int termLength,
                                                 bool wholeWord) {
    // Every character is its byte: the matches are found in the bytes, and
    // only the lines that hold one are counted to and cut out. An
    // occurrence counts when it lies within one line, found again from the
    // next byte on (occurrences may overlap), as a search line by line
    // would find it. A whole word's occurrence counts where \b holds at
    // both its ends within its line, and the next is looked for after it,
    // as its expression's matches follow one another.
    const char* data = bytes.constData();
    const int size = int(bytes.size());
    QTreeWidgetItem* fileItem = nullptr;
    int n = 0;
    int counted = 0; // n is the line of this offset
    int lineStart = 0;
    int lineEnd = -1;
    int upStart = 0;
    int checkedThousand = 0;
    QString line;
    // The line's text, its blankness and the start five lines up are made
    // at its first match.
    bool lineMade = false;
    int next = 0;
    for (int at = first; at >= 0; at = finder.indexIn(bytes, next)) {
        next = at + 1;
        if (wholeWord) {
            // The term has no line feed, and a line feed is no word
            // character, as the line's ends count: the ends are checked in
            // the bytes before the line is looked for.
            const int end = at + termLength;
            const bool wordBefore = at > 0 && wordByte(data[at - 1]);
            const bool wordAfter = end < size && wordByte(data[end]);
            if (wordBefore == wordByte(data[at]) || wordAfter == wordByte(data[end - 1])) continue;
        }
        if (at > lineEnd) {
            lineStart = lineStartAt(data, at);
            n += countLineFeeds(data + counted, data + lineStart);
            counted = lineStart;
            const void* feed = memchr(data + at, '\n', std::size_t(size - at));
            lineEnd = feed ? int(static_cast<const char*>(feed) - data) : size;
            lineMade = false;
            if (n / 1000 != checkedThousand) {
                checkedThousand = n / 1000;
                if (stopped()) {
                    delete fileItem;
                    return nullptr;
                }
            }
        }
        if (at + termLength > lineEnd) continue;
        if (!lineMade) {
            lineMade = true;
            // The start of the line five lines up (or the first).
            upStart = lineStart;
            for (int k = 0; k < 5 && upStart > 0; ++k) upStart = lineStartAt(data, upStart - 1);
            // A blank line never matches, as the line reader has it.
            const char* begin = data + lineStart;
            const char* end = data + lineEnd;
            line =
                std::all_of(begin, end, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); })
                    ? QString()
                    : QString::fromLatin1(begin, int(end - begin));
        }
        if (line.isNull()) continue;
        if (wholeWord) next = at + termLength;
        SearchMatchData match;
        match.line = n;
        match.lineCharOffset = lineStart;
        match.lineByteOffset = lineStart;
        match.upByteOffset = upStart;
        match.column = at - lineStart;
        match.length = termLength;
        fileItem = addMatchItem(fileItem, path, line, match, state.modified);
    }
    return fileItem;
}

QTreeWidgetItem* SourceSearchThread::searchExpressions(ThreadState& state, const QString& path) {
    const SearchLineReader& reader = state.reader;
    // A well-formed text need not be checked again at every match.
    const QRegularExpression::MatchOptions options =
        reader.wellFormedText() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                : QRegularExpression::NoMatchOption;
    // The candidate lines: every line when no finder can say, else the
    // lines that a finder's match over the whole file touches.
    std::vector<bool> candidate;
    if (!state.fileFinders.empty()) {
        candidate.assign(std::size_t(std::max(reader.lineCount(), 0)), false);
        bool any = false;
        for (const QRegularExpression& finder : state.fileFinders) {
            QRegularExpressionMatchIterator it =
                finder.globalMatch(reader.text(), 0, QRegularExpression::NormalMatch, options);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                const int start = match.capturedStart();
                const int first = reader.lineAt(start);
                const int last = reader.lineAt(std::max(start, match.capturedEnd() - 1));
                for (int l = first; l <= last && l < int(candidate.size()); ++l)
                    candidate[l] = true;
                any = true;
            }
        }
        if (!any) return nullptr;
    }
    QTreeWidgetItem* fileItem = nullptr;
    for (int n = 0; n < reader.lineCount(); ++n) {
        if (n % 1000 == 0 && stopped()) {
            delete fileItem;
            return nullptr;
        }
        if (!candidate.empty() && !candidate[std::size_t(n)]) continue;
        const QString line = reader.line(n);
        if (line.trimmed().isEmpty()) continue;
        QString raw;
        matchLine(state, line, options, [&](int column, int length) {
            if (raw.isNull()) raw = reader.rawLine(n);
            fileItem = addMatchItem(fileItem, path, raw, matchData(reader, n, column, length),
                                    state.modified);
        });
    }
    return fileItem;
}

template <class Add>
void SourceSearchThread::matchLine(ThreadState& state, const QString& line,
                                   QRegularExpression::MatchOptions options, Add add) {
    std::vector<int>& columns = state.columns;
    columns.clear();
    for (const QRegularExpression& expression : state.expressions) {
        // An expression that is not valid finds nothing.
        if (!expression.isValid()) continue;
        QRegularExpressionMatchIterator it =
            expression.globalMatch(line, 0, QRegularExpression::NormalMatch, options);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // The first group that took part, else the whole match; one
            // match a column, whichever expression found it first.
            int group = 0;
            for (int g = 1; g <= match.lastCapturedIndex(); ++g) {
                if (match.capturedStart(g) >= 0) {
                    group = g;
                    break;
                }
            }
            const int column = match.capturedStart(group);
            if (std::find(columns.begin(), columns.end(), column) != columns.end()) continue;
            columns.push_back(column);
            add(column, match.capturedLength(group));
        }
    }
}

QTreeWidgetItem* SourceSearchThread::searchExpressionBytes(ThreadState& state, const QString& path,
                                                           const QByteArray& bytes, int first) {
    // Every character is its byte, and a line where the expression matches
    // holds the literal (which has no line feed): only the lines that hold
    // it are cut out and matched, as a search line by line matches them.
    const char* data = bytes.constData();
    const int size = int(bytes.size());
    std::vector<std::pair<int, int>>& lines = state.literalLines;
    lines.clear();
    for (int at = first; at >= 0;) {
        if (lines.size() == maxLiteralLines) {
            state.reader.setText(bytes);
            return searchExpressions(state, path);
        }
        const void* feed = memchr(data + at, '\n', std::size_t(size - at));
        const int end = feed ? int(static_cast<const char*>(feed) - data) : size;
        lines.emplace_back(lineStartAt(data, at), end);
        at = end < size ? m_expressionFinder->indexIn(bytes, end + 1) : -1;
    }
    if (stopped()) return nullptr;
    QTreeWidgetItem* fileItem = nullptr;
    int n = 0;
    int counted = 0; // n is the line of this offset
    for (const auto& [start, end] : lines) {
        n += countLineFeeds(data + counted, data + start);
        counted = start;
        const char* begin = data + start;
        // A blank line never matches, as the line reader has it.
        if (std::all_of(begin, data + end,
                        [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
            continue;
        const QString line = QString::fromLatin1(begin, end - start);
        int upStart = start;
        for (int k = 0; k < 5 && upStart > 0; ++k) upStart = lineStartAt(data, upStart - 1);
        matchLine(state, line, QRegularExpression::DontCheckSubjectStringMatchOption,
                  [&](int column, int length) {
                      SearchMatchData match;
                      match.line = n;
                      match.lineCharOffset = start;
                      match.lineByteOffset = start;
                      match.upByteOffset = upStart;
                      match.column = column;
                      match.length = length;
                      fileItem = addMatchItem(fileItem, path, line, match, state.modified);
                  });
    }
    return fileItem;
}
