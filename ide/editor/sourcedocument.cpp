// The engine's headers come first: they use words that Qt defines as macros.
#include "scan.h"

#include "editor/sourcedocument.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QTextCodec>
#include <QtCore/QThreadPool>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>

#include <algorithm>

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "editor/sourcedocument_p.h"
#include "editor/sourcewindow.h"
#include "framework/utils/hostosinfo.h"
#include "framework/utils/qtcassert.h"
#include "framework/version.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

// Registered by name before the first queued delivery of filePathChanged.
[[maybe_unused]] const int fileNameTypeId = qRegisterMetaType<Utils::FileName>("Utils::FileName");

using P = PreferencesData;

// Shared by every document of the process; never reset.
int untitledCounter = 1;

// The characters of a file that go into the editor in one piece.
constexpr int kLoadPieceChars = 4 << 20;

// The icon factory's pictures of the margin markers.
constexpr int kBreakpointIcon = 77;
constexpr int kBookmarkIcon = 78;
constexpr int kWarningIcon = 87;
constexpr int kErrorIcon = 88;

constexpr int kDebugArrowIcon = 79;
constexpr int kMarkerSize = 16;

// The part of the picture that is drawn on: the bookmark's ribbon is
// narrower than its square.
QImage drawnColumns(const QImage& picture) {
    // These start values make a fully transparent picture end with last < first, and it is then
    // returned whole. With drawn pixels in columns 4 to 11 the copy is 8 columns wide.
    int first = picture.width();
    int last = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qAlpha(picture.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < first ? picture : picture.copy(first, 0, last - first + 1, picture.height());
}

QImage iconPicture(int icon) {
    return IconFactory::icon(icon)
        .pixmap(kMarkerSize, kMarkerSize)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The columns of the symbol margin, so that the marks of one line never
// cover one another: the breakpoint (or a message), then the bookmark, then
// the debugger's arrow, each of its own width.
struct MarginColumns {
    // The members are initialized in this order and each builds on those before it, so they must
    // not be reordered. A bookmark 8 columns wide gives arrowAt 16 + 8 + 1 = 25 and a margin width
    // of 41.
    QImage bookmark = drawnColumns(iconPicture(kBookmarkIcon));
    int bookmarkAt = kMarkerSize;
    int arrowAt = bookmarkAt + bookmark.width() + 1;
    int width = arrowAt + kMarkerSize;
};

const MarginColumns& marginColumns() {
    // Built on the first call rather than at program start, because pixmaps need a running GUI
    // application.
    static const MarginColumns columns;
    return columns;
}

// A margin marker's picture, read once and placed in its column of the
// margin: each reading opens its image file, and every view defines seven.
QImage markerPicture(int icon) {
    static QHash<int, QImage> pictures;
    auto it = pictures.constFind(icon);
    if (it == pictures.constEnd()) {
        const MarginColumns& columns = marginColumns();
        const QImage picture = icon == kBookmarkIcon ? columns.bookmark : iconPicture(icon);
        const int at = icon == kBookmarkIcon     ? columns.bookmarkAt
                       : icon == kDebugArrowIcon ? columns.arrowAt
                                                 : 0;
        // Each picture is as wide as the whole margin and transparent outside its own column, so
        // markers drawn over one another on a line all stay visible.
        QImage placed(columns.width, kMarkerSize, QImage::Format_ARGB32);
        placed.fill(Qt::transparent);
        QPainter painter(&placed);
        painter.drawImage(at, 0, picture);
        // The painter must let go of the image before the hash takes its copy.
        painter.end();
        it = pictures.insert(icon, placed);
    }
    return *it;
}

QString boxTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR);
}

// A save that failed (a full disk, a folder that is gone) says why; the
// document keeps its edits and stays modified.
bool saveFailed(QWidget* parent, const QString& error) {
    // The constant false lets callers write saveFile(...) || saveFailed(...): the box appears only
    // after a failed write, and the whole expression is then false.
    QMessageBox::critical(parent, boxTitle(), error);
    return false;
}

} // namespace

SourceDocument::SourceDocument(QWidget* parent)
    : AbstractQsciScintilla(parent), d(new SourceDocumentPrivate) {
    setupView();
}

SourceDocument::SourceDocument(SourceDocument* other, QWidget* parent)
    : AbstractQsciScintilla(other, parent), d(other->d) {
    // The views share one record, so it counts its users; the destructor of the last one frees it.
    ++d->ref;
    setupView();
}

SourceDocument::~SourceDocument() {
    if (d->worker) {
        // A queued worker leaves the pool and goes at once; one that a pool
        // thread holds ends itself.
        if (QThreadPool::globalInstance()->tryTake(d->worker))
            delete d->worker;
        else
            d->worker->dispose();
        // The record may outlive this view, and the other view's destructor must not take or
        // dispose of the same worker again.
        d->worker = nullptr;
    }
    if (--d->ref > 0) return;
    free_parse_result(d->parseResult);
    delete d;
}

void SourceDocument::setupView() {
    setAttribute(Qt::WA_DeleteOnClose);
    setModified(false);
    setMarginType(2, NumberMargin);
    setMarginType(1, SymbolMargin);
    setMarginType(3, SymbolMargin);
    setFolding(BoxedTreeFoldStyle, 3);
    // Run and analysis markers share pictures but have numbers of their own, so that one kind can
    // be cleared without touching the other.
    const QList<QPair<int, int>> pictures = {
        {BreakpointMarker, kBreakpointIcon},   {BookmarkMarker, kBookmarkIcon},
        {RunErrorMarker, kErrorIcon},          {RunWarningMarker, kWarningIcon},
        {AnalysisWarningMarker, kWarningIcon}, {AnalysisErrorMarker, kErrorIcon}};
    for (const auto& picture : pictures) markerDefine(markerPicture(picture.second), picture.first);
    markerDefine(markerPicture(kDebugArrowIcon), DebugArrowMarker);
    setMarginWidth(1, marginColumns().width);
    const P& prefs = P::instance();
    setIndentationsUseTabs(prefs.value(P::SrcUseTabs, false).toBool());
    setTabWidth(prefs.value(P::SrcTabSize).toInt());
    setCaretWidth(2);
    if (prefs.value(P::SrcLineHighlight, false).toBool()) {
        setCaretLineVisible(true);
        setCaretLineBackgroundColor(QColor(prefs.value(P::SrcColorCurrentLine).toString()));
    }
    // Without this the margins report no clicks, and handleMarginClicked would not run for them.
    setMarginSensitivity(1, true);
    setMarginSensitivity(2, true);
    connect(this, &QsciScintilla::marginClicked, this, &SourceDocument::handleMarginClicked);
    connect(this, &QsciScintilla::linesChanged, this, &SourceDocument::resizeMargin);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SourceDocument::showContextMenu);
    resizeMargin();
    // The receivers are looked up by name and connected by signature, so this code needs neither
    // of their types. A view made while one of them is not registered goes without that
    // connection.
    if (QObject* editorPage = registeredObjectNamed("EditorWindow"))
        connect(this, SIGNAL(symbolHovered(QString, QUrl, QPoint)), editorPage,
                SLOT(updateHelpSymbol(QString, QUrl, QPoint)));
    if (QObject* help = registeredObjectNamed("HelpPage"))
        connect(this, SIGNAL(requestHideHelpPreview()), help, SLOT(hideHelpPreview()));
}

// Margins.

void SourceDocument::handleMarginClicked(int margin, int line, Qt::KeyboardModifiers modifiers) {
    // Shift or Ctrl with the click asks for a bookmark, a plain click for a breakpoint. The view
    // only emits the request and sets no marker itself.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        emit bookmarkRequested(margin, line);
    else
        emit breakpointRequested(margin, line);
}

void SourceDocument::resizeMargin() {
    if (marginType(2) != NumberMargin) {
        setMarginWidth(2, 0);
        return;
    }
    // One digit more than the line count needs leaves some air: 1200 lines measure the width of
    // "00000". As the width depends on the digits, linesChanged leads here too.
    const QString zeros(QString::number(lines()).size() + 1, QLatin1Char('0'));
    const QFont font = lexer() ? lexer()->font(0) : this->font();
    setMarginWidth(2, QFontMetrics(font).horizontalAdvance(zeros));
}

void SourceDocument::setEditorFont(const QFont& font) {
    AbstractQsciScintilla::setEditorFont(font);
    setMarginsFont(font);
    // The width is measured in the editor's font, so a new font needs a new measurement.
    resizeMargin();
}

bool SourceDocument::autocompleteManual() {
    return P::instance().value(P::SrcAutocompleteManual, false).toBool();
}

// Names.

void SourceDocument::newFile(const QString& filePath) {
    QString name = filePath;
    if (name.isEmpty()) {
        // A relative name is looked up in the current directory. The counter moves on even when a
        // name is taken: if number 1 exists there, the document becomes number 2, and 1 is not
        // tried again.
        do {
            name = tr("untitled%1.oss").arg(untitledCounter++);
        } while (QFileInfo::exists(name));
    }
    clear();
    setFileName(name);
    emit requestFunctionRefresh();
}

// Every change of name, after a read, a successful save or for a new file, comes through here. A
// relative name or a path with no file behind it makes the document untitled, which sends save()
// to saveAs(). Only an existing file renews lastModified, the time that save() and checkReload()
// compare with the disk.
void SourceDocument::setFileName(const QString& name) {
    const QFileInfo info(name);
    d->fileName = info.exists() ? nativeFilePathFromInfo(QFileInfo(info.absoluteFilePath()))
                                : nativeFilePath(name);
    if (QFileInfo(d->fileName).isRelative()) {
        d->untitled = true;
    } else if (QFileInfo::exists(d->fileName)) {
        d->untitled = false;
        d->lastModified = QFileInfo(d->fileName).lastModified();
    } else {
        d->untitled = true;
    }
    // Allows checkReload() to ask again, since the document now has a new name or fresh contents.
    d->changePromptShown = false;
    emit changeWindowTitle(displayName() + QLatin1Char('*'));
    // The component can only clear its modified flag.
    if (!d->untitled) setModified(false);
    const Utils::FileName old = d->filePath;
    // The new spelling is stored in any case, but the signals go out only if the path differs by
    // the platform's rules: where case does not matter, a change from A.oss to a.oss is silent.
    d->filePath = Utils::FileName::fromTypedPath(d->fileName);
    if (old.toString().compare(d->filePath.toString(), Utils::HostOsInfo::pathCaseSensitivity()) !=
        0) {
        emit filePathChanged(old, d->filePath);
        emit changed();
    }
}

QString SourceDocument::fileName() const {
    return d->fileName;
}

bool SourceDocument::isUntitled() const {
    return d->untitled;
}

QString SourceDocument::displayName() const {
    return QFileInfo(d->fileName).fileName();
}

// Walks up the parents, and gives null while the document sits in no source window.
SourceWindow* SourceDocument::sourceWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<SourceWindow*>(w)) return window;
    return nullptr;
}

// Reading.

bool SourceDocument::loadFile(const QString& fileName) {
    // An empty name fails before any signal; otherwise aboutToOpen is sent even if the read then
    // fails, and only success is followed by openFinishedSuccessfully.
    if (fileName.isEmpty()) return false;
    emit aboutToOpen(fileName);
    const bool ok = readFile(fileName, false, &d->lastErrorString);
    if (ok) emit openFinishedSuccessfully();
    return ok;
}

// Serves both first load and reload. A load resets the undo history around the new text; a reload
// replaces the text inside one undo action, so a single undo can bring back what was there before.
bool SourceDocument::readFile(const QString& fileName, bool isReload, QString* errorString) {
    if (fileName.isEmpty()) return false;
    // Refused before anything is read or cleared: the editor keeps what it
    // holds, under its old name, so that no save writes that over the file.
    const qint64 size = QFileInfo(fileName).size();
    if (size > MaxFileBytes) {
        const QString why = tr("The file %1 is too large to edit: it holds %2 (%3 bytes), and "
                               "the editor opens files of up to %4.")
                                .arg(nativeFilePath(fileName))
                                .arg(QLocale::c().formattedDataSize(size, 1))
                                .arg(size)
                                .arg(QLocale::c().formattedDataSize(MaxFileBytes, 1));
        if (errorString) *errorString = why;
        d->lastReadResult = Utils::TextFileFormat::ReadIoError;
        QMessageBox::critical(this, boxTitle(), why);
        return false;
    }
    QStringList chunks;
    Utils::TextFileFormat format;
    // A codec already in the record wins over the locale's; reloadWithCodec() relies on this to
    // have the file read again in another encoding.
    const QTextCodec* codec = d->format.codec ? d->format.codec : QTextCodec::codecForLocale();
    d->decodingErrorSample.clear();
    d->lastReadResult = Utils::TextFileFormat::readFile(fileName, codec, &chunks, &format,
                                                        errorString, &d->decodingErrorSample);
    d->format = format;
    if (!isReload) resetUndoHistory(false);
    beginUndoAction();
    if (isReload) {
        // A read-only editor would refuse the removal and the new text, so the flag is cleared
        // first; the document is writable after a reload.
        setReadOnly(false);
        selectAll();
        removeSelectedText();
    } else {
        clear();
    }
    // The text goes in as one change, painted once; only a long file goes
    // in in pieces, with the events between them processed so that the
    // window keeps painting while it loads.
    QString piece;
    // Chunks are gathered until they reach 4 << 20 = 4194304 characters, and the last chunk
    // flushes whatever is left. Ten chunks of 1048576 characters go in as 4, 4 and 2, with events
    // processed after the first two. User input stays excluded then, so that nobody types into a
    // half-loaded text.
    for (int i = 0; i < chunks.size(); ++i) {
        piece += chunks.at(i);
        if (piece.size() < kLoadPieceChars && i + 1 < chunks.size()) continue;
        append(piece);
        piece.clear();
        if (i + 1 < chunks.size())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    cancelAutocomplete();
    endUndoAction();
    if (!isReload) resetUndoHistory(true);
    // Must follow the insertion: for an existing file it clears the modified flag that the
    // appended text has set, and records the file's time.
    setFileName(fileName);
    emit requestFunctionRefresh();
    // A decoding error still counts as read; hasDecodingError() tells it apart.
    return d->lastReadResult != Utils::TextFileFormat::ReadIoError;
}

bool SourceDocument::reload(QString* errorString) {
    emit aboutToReload();
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    const bool ok = readFile(d->filePath.toString(), true, errorString);
    // The caret goes back before the scroll bars, because moving it may scroll the view.
    setCursorPosition(line, index);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    emit reloadFinished(ok);
    return ok;
}

bool SourceDocument::reloadWithCodec(QString* errorString, const QTextCodec* codec) {
    if (!codec) {
        Utils::softAssert("\"codec\" in file editor/document/sourcedocument, line 1385");
        return false;
    }
    // Stored before the reload, since readFile() takes its codec from the record. A null codec
    // returns above and leaves the stored one alone.
    d->format.codec = codec;
    return reload(errorString);
}

// Unedited text is replaced without a question; edited text goes through checkReload(), which asks
// first. If the file is gone, nothing happens.
void SourceDocument::refreshFromDisk() {
    if (!QFileInfo::exists(d->fileName)) return;
    if (isModified()) {
        checkReload();
    } else {
        QString error;
        reload(&error);
    }
}

void SourceDocument::resetLastModified() {
    // An invalid time makes save() write even an unedited document and skip the question about
    // outside changes.
    d->lastModified = QDateTime();
}

// Writing.

bool SourceDocument::saveFile(QString* errorString, const QString& fileName) {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // The written text always ends in a line feed: "abc" is saved as "abc" plus one, and an empty
    // document as a single line feed. The append also changes the editor's text, hence the caret
    // and scroll positions kept above.
    if (!text().endsWith(QLatin1Char('\n'))) append(QStringLiteral("\n"));
    const QString target = fileName.isEmpty() ? d->filePath.toString() : fileName;
    // A document that was never read has no codec yet: it is written in the
    // default text encoding rather than not at all.
    Utils::TextFileFormat format = d->format;
    if (!format.codec) format.codec = P::instance().defaultTextCodec();
    const bool ok = format.writeFile(target, text(), errorString);
    setCursorPosition(line, index);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    if (ok) {
        // Only a successful write takes over the name, records the file's new time, so that this
        // save is not mistaken for an outside change, and clears the modified flag. When the path
        // changes, setFileName() has already emitted changed() once before the line below.
        setFileName(target);
        emit changed();
    }
    return ok;
}

// An unedited document writes only what the disk lacks: a file that
// vanished, or one whose time was forgotten (a save in another encoding);
// a file still there holds the text or another program's newer one, which
// an unedited document never replaces and asks nothing about. When the file
// of an edited document changed on disk since it was read, the user decides
// whether the editor's text replaces it: writing unasked would lose the
// other program's changes.
bool SourceDocument::save() {
    if (d->untitled || d->fileName.isEmpty()) return saveAs();
    const QFileInfo info(d->fileName);
    // False here means that nothing was written, not that an error occurred.
    if (!isModified() && info.exists() && d->lastModified.isValid()) return false;
    // Any difference in time counts, not just a later one, so a file restored from an older copy
    // also brings up the question.
    if (info.exists() && d->lastModified.isValid() && info.lastModified() != d->lastModified &&
        !askYesNo(tr("The file ") + d->fileName +
                  tr(" has been changed outside of ORVIK. Would you like to overwrite it with "
                     "the editor's text?")))
        return false;
    return saveFile(&d->lastErrorString, d->fileName) || saveFailed(this, d->lastErrorString);
}

bool SourceDocument::saveAs() {
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Save As"), d->fileName,
        tr("All ORVIK Files (*.oss *.src *.e *.sdf *.lco *.dec *.o);;ORVIK Code (*.oss);;ORVIK "
           "Source (*.src);;ORVIK Example (*.e);;ORVIK Source Definition (*.sdf);;ORVIK Library "
           "(*.lco);;ORVIK Procedure (*.o);;All Files (*)"));
    // An empty name means the dialog was cancelled. Whether an existing file may be replaced is
    // asked by the dialog itself.
    if (name.isEmpty()) return false;
    return saveFile(&d->lastErrorString, name) || saveFailed(this, d->lastErrorString);
}

// True means the caller may go on and drop the text: it was unedited, saved or discarded. Cancel,
// a failed write or a cancelled Save As dialog gives false, and the document must stay open.
bool SourceDocument::maybeSave() {
    if (!isModified()) return true;
    QMessageBox box(QMessageBox::Warning, boxTitle(),
                    tr("'%1' has been modified.\nDo you want to save your changes?")
                        .arg(nativeFilePath(d->fileName)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::NoButton);
    switch (box.exec()) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Cancel:
        return false;
    default:
        return true;
    }
}

bool SourceDocument::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, boxTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    // Enter alone picks No, so the text or the file is replaced, or the document closed, only on a
    // deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// False comes back only when the user agreed to close a document whose file is gone; a reload, a
// refusal or no change at all gives true.
bool SourceDocument::checkReload() {
    if (d->fileName.isEmpty()) return true;
    const QFileInfo info(d->fileName);
    // A missing file yields an invalid time. It equals the record's time if that is invalid too,
    // so a document that never had a file is not asked about.
    const QDateTime now = info.exists() ? info.lastModified() : QDateTime();
    if (d->changePromptShown || now == d->lastModified) return true;
    // Set before the box opens, because its event loop may lead back here. It stays set after a
    // No, so the question is not repeated until setFileName() clears it.
    d->changePromptShown = true;
    if (info.exists()) {
        if (askYesNo(tr("The file ") + d->fileName +
                     tr(" has been changed outside of ORVIK. Would you like to reload from disk?")))
            reload(&d->lastErrorString);
        return true;
    }
    if (!askYesNo(tr("The file ") + d->fileName +
                  tr(" does not exist anymore. Would you like to close this file?")))
        return true;
    // The document does not delete itself; whoever receives the signal removes the window.
    emit requestDelete(sourceWindow());
    return false;
}

// Lexers.

void SourceDocument::updateLexer(const QString& fileName) {
    // Only the part after the last dot counts, in lower case: DATA.TXT gives "txt". Suffixes in
    // the plain-text list get no lexer, and unlisted ones, or none at all, get the Orvik lexer.
    const QString suffix =
        QFileInfo(fileName.isEmpty() ? d->fileName : fileName).suffix().toLower();
    QsciLexer* lex = nullptr;
    if (suffix == QLatin1String("c") || suffix == QLatin1String("cpp") ||
        suffix == QLatin1String("h")) {
        lex = new QsciLexerCPP(this, false);
    } else if (suffix == QLatin1String("java")) {
        lex = new QsciLexerJava(this);
    } else if (suffix == QLatin1String("js")) {
        lex = new QsciLexerJavaScript(this);
    } else if (suffix == QLatin1String("html") || suffix == QLatin1String("xhtml")) {
        lex = new QsciLexerHTML(this);
    } else if (suffix == QLatin1String("lua")) {
        lex = new QsciLexerLua(this);
    } else if (suffix == QLatin1String("css")) {
        lex = new QsciLexerCSS(this);
    } else if (suffix == QLatin1String("pl")) {
        lex = new QsciLexerPerl(this);
    } else if (suffix == QLatin1String("sql") || suffix == QLatin1String("ddl")) {
        lex = new QsciLexerSQL(this);
    } else if (suffix == QLatin1String("xml")) {
        lex = new QsciLexerXML(this);
    } else if (QStringList{QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("dat"),
                           QStringLiteral("lco"), QStringLiteral("plot")}
                   .contains(suffix)) {
        lex = nullptr;
    } else {
        lex = new QsciLexerORVIK(this);
    }
    QsciLexer* old = lexer();
    // A name of the same kind, such as a.cpp saved as a.h, keeps the lexer in use together with
    // its settings, and the new one is thrown away.
    if (old && lex && qstrcmp(old->language(), lex->language()) == 0) {
        delete lex;
        return;
    }
    if (!old && !lex) return;
    if (old) {
        // The preparation of the autocompletion words runs in the background, so it is stopped
        // before its lexer goes.
        if (auto* apis = qobject_cast<QsciAPIs*>(old->apis())) apis->cancelPreparation();
    }
    setLexer(lex);
    // Deleted only after setLexer() has switched the editor over, which would otherwise still
    // point to a dead lexer.
    delete old;
    if (lex) emit customLexerAdded();
}

// Text format.

const QTextCodec* SourceDocument::codec() const {
    return d->format.codec;
}

Utils::FileName SourceDocument::filePath() const {
    return d->filePath;
}

Utils::TextFileFormat SourceDocument::format() const {
    return d->format;
}

bool SourceDocument::hasDecodingError() const {
    return d->lastReadResult == Utils::TextFileFormat::ReadDecodeError;
}

QByteArray SourceDocument::decodingErrorSample() const {
    return d->decodingErrorSample;
}

// Affects the next read or write only; the text in the editor is not converted.
void SourceDocument::setCodec(const QTextCodec* codec) {
    d->format.codec = codec;
}

QString SourceDocument::lastErrorString() const {
    return d->lastErrorString;
}

// Run-time messages.

void SourceDocument::clearRunMessages() {
    markerDeleteAll(RunErrorMarker);
    markerDeleteAll(RunWarningMarker);
    // The markers and the list go together, since a marker without its message would have nothing
    // to show. Analysis messages are kept separately and stay.
    d->runMessages.clear();
}

// An earlier debug line is not removed here: call clearDebugLine() before marking the next one, or
// both stay marked. The caret line is made translucent so that the debug colour shows through when
// both fall on the same line.
void SourceDocument::markDebugLine(int line) {
    SendScintilla(SCI_SETCARETLINEBACKALPHA, 80L);
    // This call takes a bit mask, not a marker number: markers 6 and 7 give 64 + 128 = 192, which
    // sets both at once.
    SendScintilla(SCI_MARKERADDSET, static_cast<unsigned long>(line),
                  static_cast<long>((1 << DebugArrowMarker) | (1 << DebugLineMarker)));
    SendScintilla(SCI_MARKERSETALPHA, static_cast<unsigned long>(DebugLineMarker),
                  static_cast<long>(SC_ALPHA_NOALPHA));
}

void SourceDocument::clearDebugLine() {
    markerDeleteAll(DebugArrowMarker);
    markerDeleteAll(DebugLineMarker);
    SendScintilla(SCI_SETCARETLINEBACKALPHA, static_cast<long>(SC_ALPHA_NOALPHA));
}

void SourceDocument::addRunMessage(const MarkerMessage& message) {
    QList<MarkerMessage>& list = d->runMessages[message.line];
    // Equality ignores column and length, so the same text with the same marker at two places of a
    // line is listed once.
    if (list.contains(message)) return;
    list.append(message);
    // A message with marker -1 is listed but leaves no mark in the margin.
    if (message.marker >= 0) markerAdd(message.line, message.marker);
}

QList<MarkerMessage> SourceDocument::runMessages(int line) const {
    // value() returns an empty list for a line without messages and, unlike operator[], adds no
    // entry to the record.
    return d->runMessages.value(line);
}

QList<MarkerMessage> SourceDocument::analysisMessages(int line) const {
    return d->analysisMessages.value(line);
}
