#include "editorbase/abstractqsciscintilla.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtWidgets/QShortcut>
#include <Qsci/qsciapis.h>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "editorbase/abstractqsciscintilla_p.h"
#include "editorbase/builtinapilist.h"
#include "framework/icons/icon.h"
#include "framework/utils/theme/theme.h"
#include "pages/pagebridgeaccess.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

using P = PreferencesData;

// The completion images of the API entries ("?1" ... "?7") by code-model
// icon type.
constexpr int kImageIconTypes[] = {2, 1, 5, 3, 4, 0, 4};

// The raw entries of an API object, kept on the object so that every editor
// of the lexer reads the same list.
const char* const kEntriesProperty = "orvikApiEntries";

QColor preferenceColor(P::PreferenceProperty key) {
    return QColor(P::instance().value(key).toString());
}

int functionWeight() {
    const QVariant bold = P::instance().value(P::SrcColorFunctionsBold);
    return bold.canConvert<bool>() && bold.toBool() ? QFont::Bold : QFont::Normal;
}

bool isLetterOrDigit(QChar c) {
    return c.isLetterOrNumber();
}

} // namespace

AbstractQsciScintilla::AbstractQsciScintilla(QWidget* parent)
    : QsciScintillaExt(parent), d(new AbstractQsciScintillaPrivate) {
    setupEditor();
    connect(this, &AbstractQsciScintilla::keywordsUpdated, this,
            &AbstractQsciScintilla::setupKeywords);
    connect(
        this, &QsciScintilla::textChanged, this, [this] { updateParser(true); },
        Qt::DirectConnection);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &AbstractQsciScintilla::handleMod);
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            &AbstractQsciScintilla::cancelAutocomplete);
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_USERLISTSELECTION), this,
            &AbstractQsciScintilla::cancelAutocomplete);
    connect(&d->parseTimer, &QTimer::timeout, this, &AbstractQsciScintilla::parserFinished);
}

AbstractQsciScintilla::AbstractQsciScintilla(AbstractQsciScintilla* primary, QWidget* parent)
    : QsciScintillaExt(parent), d(primary->d) {
    d->ref.ref();
    setupEditor();
}

AbstractQsciScintilla::~AbstractQsciScintilla() {
    // The component prepares a completion list on a thread of its own, which
    // must not outlive the list's owner.
    if (QsciLexer* lex = lexer()) {
        if (auto* apis = qobject_cast<QsciAPIs*>(lex->apis())) apis->cancelPreparation();
    }
    if (d->ref.deref()) return;
    // No parse cycle is announced once the last view is going.
    d->parseTimer.blockSignals(true);
    if (d->parseTimer.isActive()) d->parseTimer.stop();
    delete d;
}

void AbstractQsciScintilla::setupEditor() {
    setUtf8(true);
    // The editor page's Debug (Ctrl+D) and block comment (Ctrl+/) keys are
    // window shortcuts; the component's own bindings of those keys (duplicate
    // the selection, move by word parts) would take them first.
    for (const int key : {int(Qt::CTRL) | int(Qt::Key_D), int(Qt::CTRL) | int(Qt::Key_Slash)}) {
        if (QsciCommand* command = standardCommands()->boundTo(key)) {
            if (command->key() == key) command->setKey(0);
            if (command->alternateKey() == key) command->setAlternateKey(0);
        }
    }
    setBraceMatching(SloppyBraceMatch);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (int indicator : {FindRangeIndicator, FindMatchIndicator})
        SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator),
                      static_cast<long>(INDIC_STRAIGHTBOX));
    setIndicatorColour(FindRangeIndicator, QColor(QStringLiteral("#ff0000")));
    setIndicatorColour(FindMatchIndicator, QColor(QStringLiteral("#000000")));
    // The images are drawn in the theme's colours; without a theme (a
    // console made by a program of its own) the list shows names alone.
    if (Utils::applicationTheme())
        for (int image = 1; image <= 7; ++image)
            registerImage(image, codeModelIcon(kImageIconTypes[image - 1]).pixmap(16, 16));
    markerDefine(IconFactory::icon(75).pixmap(16, 16).toImage(), 2);
    markerDefine(IconFactory::icon(79).pixmap(16, 16).toImage(), 6);
    markerDefine(Background, 7);
    setMarkerBackgroundColor(preferenceColor(P::DbgColorCurrentLine), 7);
    setEolMode(EolUnix);
    setAutoCompletionUseSingle(AcusExplicit);
    // A caret move asks for a parse without a text change.
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { updateParser(); });
    auto* run = new QShortcut(QKeySequence(tr("F4")), this, nullptr, nullptr,
                              Qt::WidgetWithChildrenShortcut);
    connect(run, &QShortcut::activated, this, &AbstractQsciScintilla::runSelectedText);
    auto* open = new QShortcut(QKeySequence(tr("Ctrl+E")), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        if (PageBridgeAccess* bridge = PageBridgeAccess::instance())
            bridge->openSymbolAtCursor(this);
    });
}

// The indicators' colour alone: their boxes keep the component's
// translucency, so that the text under them stays readable.
void AbstractQsciScintilla::setIndicatorColour(int indicator, const QColor& colour) {
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(indicator), colour);
}

// Parse scheduling.

void AbstractQsciScintilla::updateParser(bool textChanged) {
    const PageBridgeAccess* bridge = PageBridgeAccess::instance();
    if (!bridge || bridge->isStartingUp()) return;
    if (!qobject_cast<QsciLexerORVIK*>(lexer())) return;
    if (d->parseSizeLimit > 0 && d->parseSizeLimit < length()) return;
    emit updatingParser();
    if (!d->parseTimer.isActive()) {
        d->pendingTextChanged = textChanged;
        d->parseTimer.start(500);
    } else {
        d->parseTimer.start(500);
        d->pendingTextChanged = d->pendingTextChanged || textChanged;
    }
}

void AbstractQsciScintilla::parserFinished() {
    const QPointer<AbstractQsciScintilla> alive(this);
    emit readyToUpdate(d->pendingTextChanged);
    // A receiver may have closed the editor.
    if (alive) d->autocompleteCancelled = false;
}

void AbstractQsciScintilla::handleMod(int pos, int mtype, const char*, int len, int added, int, int,
                                      int, int, int) {
    if (mtype & (PerformedUndo | PerformedRedo))
        carryMarksThroughUndo(pos, mtype, len, added);
    else if (mtype & PerformedUser)
        m_carriedMarks = CarriedMarks();
    if (!(mtype & PerformedUser)) return;
    if (!(mtype & (ModInsertText | ModDeleteText))) return;
    d->lastModificationType = mtype;
    emit userModification(mtype);
}

void AbstractQsciScintilla::cancelAutocomplete() {
    d->autocompleteCancelled = true;
}

void AbstractQsciScintilla::setParseSizeLimit(int limit) {
    d->parseSizeLimit = limit;
}

int AbstractQsciScintilla::lastModificationType() const {
    return d->lastModificationType;
}

bool AbstractQsciScintilla::undoCollection() {
    return SendScintilla(SCI_GETUNDOCOLLECTION, 0UL, 0L) != 0;
}

void AbstractQsciScintilla::emptyUndoBuffer() {
    SendScintilla(SCI_EMPTYUNDOBUFFER, 0UL, 0L);
    checkUndoRedo();
}

void AbstractQsciScintilla::resetUndoHistory(bool collect) {
    SendScintilla(SCI_SETUNDOCOLLECTION, collect ? 1UL : 0UL);
    emptyUndoBuffer();
}

void AbstractQsciScintilla::setCodePage(int codePage) {
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(codePage));
}

// Completion.

void AbstractQsciScintilla::showAutocomplete(bool textChanged) {
    if (d->autocompleteCancelled || (d->lastModificationType & ModDeleteText) || !textChanged ||
        isListActive() || autocompleteManual())
        return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long wordStart =
        SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
    if (wordStart > caret) return;
    const int source =
        autocompletionSourceFor(P::instance().value(P::SrcAutocompleteSource, 0).toInt());
    if (source == AcsNone) return;
    // Lists opened by themselves never insert a single candidate.
    startAutoCompletion(static_cast<AutoCompletionSource>(source), true, false);
}

void AbstractQsciScintilla::handleCharAdded(int charAdded) {
    if (autocompleteManual()) {
        QsciScintillaExt::handleCharAdded(charAdded);
        return;
    }
    const int source =
        autocompletionSourceFor(P::instance().value(P::SrcAutocompleteSource, 0).toInt());
    const int threshold = autoCompletionThreshold();
    setLayerAutoCompletionSource(static_cast<AutoCompletionSource>(source));
    setAutoCompletionThreshold(0);
    QsciScintillaExt::handleCharAdded(charAdded);
    setLayerAutoCompletionSource(AcsNone);
    setAutoCompletionThreshold(threshold);
}

void AbstractQsciScintilla::updateApis(QStringList& entries) {
    QsciLexer* lex = lexer();
    if (!lex) return;
    auto* apis = qobject_cast<QsciAPIs*>(lex->apis());
    if (!apis) apis = new QsciAPIs(lex);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString& entry) {
                                     return !entry.contains(QLatin1Char('(')) &&
                                            BuiltinApiList::isBuiltin(entry);
                                 }),
                  entries.end());
    entries += BuiltinApiList::entries();
    std::sort(entries.begin(), entries.end());
    if (apis->property(kEntriesProperty).toStringList() != entries) {
        apis->clear();
        for (const QString& entry : qAsConst(entries)) apis->add(entry);
        apis->setProperty(kEntriesProperty, entries);
        apis->prepare();
    }
    emit keywordsUpdated();
}

void AbstractQsciScintilla::setupKeywords() {
    QsciLexer* lex = lexer();
    if (!lex || !lex->apis()) return;
    static const QRegularExpression functionEntry(
        QStringLiteral("(\\w+)\\s*.*?\\?[%1%2]").arg(1).arg(4));
    QStringList names;
    QSet<QString> seen;
    for (const QString& entry : lex->apis()->property(kEntriesProperty).toStringList()) {
        const QRegularExpressionMatch match = functionEntry.match(entry);
        if (!match.hasMatch()) continue;
        const QString name = match.captured(1).toLower();
        if (seen.contains(name)) continue;
        seen.insert(name);
        names << name;
    }
    const QString joined = names.join(QLatin1Char(' '));
    SendScintilla(SCI_SETKEYWORDS, 1UL, joined.toLatin1().constData());
    if (auto* orvik = qobject_cast<QsciLexerORVIK*>(lex)) orvik->setFunctionNames(joined);
}

// Colours and font.

void AbstractQsciScintilla::applyPreferences() {
    setMarkerBackgroundColor(preferenceColor(P::DbgColorCurrentLine), 7);
    setSelectionBackgroundColor(preferenceColor(P::SrcColorSelBackground));
    const QColor background = preferenceColor(P::SrcColorBackground);
    setMarginsBackgroundColor(background.darker(110));
    setFoldMarginColors(background.darker(105), background.darker(105));
    const QColor foreground = preferenceColor(P::SrcColorForeground);
    setMarginsForegroundColor(foreground.lighter(110));
    if (QsciLexer* lex = lexer()) {
        lex->setPaper(background, -1);
        const QColor paper = lex->paper(0);
        setCaretForegroundColor(QColor(255 - paper.red(), 255 - paper.green(), 255 - paper.blue()));
        const struct {
            P::PreferenceProperty key;
            std::initializer_list<int> styles;
        } colours[] = {{P::SrcColorForeground, {0, 11}}, {P::SrcColorKeywords, {5}},
                       {P::SrcColorFunctions, {16}},     {P::SrcColorComments, {1, 28, 2, 3, 15}},
                       {P::SrcColorNumbers, {4}},        {P::SrcColorOperator, {10}},
                       {P::SrcColorStrings, {6}},        {P::SrcColorPreProcessor, {9}}};
        for (const auto& colour : colours) {
            const QColor c = preferenceColor(colour.key);
            for (int style : colour.styles) lex->setColor(c, style);
        }
        QFont function = lex->font(16);
        function.setWeight(functionWeight());
        lex->setFont(function, 16);
    }
    // The component's own indicator colour call leaves indicators above
    // its container range unchanged: these are set directly.
    setIndicatorColour(WordHighlightIndicator, preferenceColor(P::SrcColorWordHighlight));
    setIndicatorColour(FindRangeIndicator, preferenceColor(P::SrcColorFindHighlight));
    setIndicatorColour(FindMatchIndicator, preferenceColor(P::SrcColorFindMatchBackground));
}

void AbstractQsciScintilla::setEditorFont(const QFont& font) {
    setFont(font);
    if (QsciLexer* lex = lexer()) {
        lex->setFont(font, -1);
        QFont function(font);
        function.setWeight(functionWeight());
        lex->setFont(function, 16);
    }
}

void AbstractQsciScintilla::runSelectedText() {
    if (!hasSelectedText()) return;
    if (PageBridgeAccess* bridge = PageBridgeAccess::instance())
        bridge->runEditorText(selectedText().trimmed());
}

// Caret, lines and words.

void AbstractQsciScintilla::clearSelection() {
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_CLEARSELECTIONS);
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(caret));
    m_storedPosition = caret;
    lineIndexFromPosition(static_cast<int>(caret), &m_storedLine, &m_storedIndex);
}

void AbstractQsciScintilla::setStoredPosition(int line, int index) {
    m_storedLine = line;
    m_storedIndex = index;
    m_storedPosition = positionFromLineIndex(line, index);
}

void AbstractQsciScintilla::gotoLine(int line) {
    const int count = lines();
    int target = line > count ? count - 1 : line - 1;
    target = std::max(target, 0);
    const int first = std::max(target - linesOnScreen() / 2, 0);
    setUpdatesEnabled(false);
    if (first < count) setFirstVisibleLine(first);
    setCursorPosition(target, 0);
    setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
}

qint64 AbstractQsciScintilla::currentPosition() const {
    return SendScintilla(SCI_GETCURRENTPOS);
}

int AbstractQsciScintilla::currentLine() const {
    return static_cast<int>(
        SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(currentPosition())));
}

int AbstractQsciScintilla::linesOnScreen() const {
    return static_cast<int>(SendScintilla(SCI_LINESONSCREEN));
}

int AbstractQsciScintilla::lastVisibleLine() const {
    return static_cast<int>(SendScintilla(
        SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisibleLine() + linesOnScreen())));
}

QString AbstractQsciScintilla::wordAtCursor(bool members) {
    return cursorWord(members, nullptr, nullptr);
}

// The word at the cursor, its line and its start column in that line.
QString AbstractQsciScintilla::cursorWord(bool members, int* wordLine, int* wordStart) {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    if (wordLine) *wordLine = line;
    QString lineText = text(line);
    while (lineText.endsWith(QLatin1Char('\n')) || lineText.endsWith(QLatin1Char('\r')))
        lineText.chop(1);
    if (lineText.isEmpty()) return QString();
    index = std::min(index, lineText.size() - 1);
    const QChar c = lineText.at(index);
    if (!isLetterOrDigit(c) && c != QLatin1Char('_') && c != QLatin1Char('#') && index > 0) --index;
    return wordAt(lineText, index, members, wordStart);
}

QString AbstractQsciScintilla::identifierAtCursor(bool members) {
    int line = 0;
    int start = -1;
    const QString word = cursorWord(members, &line, &start);
    // A number is no name.
    if (word.isEmpty() || word.at(0).isDigit() || start < 0) return QString();
    if (qobject_cast<QsciLexerORVIK*>(lexer())) {
        // Words inside a string, a comment or a number are text, not names.
        const long lineStart =
            SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long position =
            SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(lineStart), long(start));
        SendScintilla(SCI_COLOURISE, 0UL,
                      SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
        switch (int(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(position)))) {
        case QsciLexerORVIK::Comment:
        case QsciLexerORVIK::CommentLine:
        case QsciLexerORVIK::CommentAt:
        case QsciLexerORVIK::CommentDoc:
        case QsciLexerORVIK::CommentLineDoc:
        case QsciLexerORVIK::String:
        case QsciLexerORVIK::Number:
            return QString();
        default:
            break;
        }
    }
    return word;
}

QString AbstractQsciScintilla::wordAt(const QString& text, int column, bool members, int* start) {
    if (text.isEmpty()) return QString();
    column = std::min(column, text.size() - 1);
    if (column < 0) return QString();
    const QChar at = text.at(column);
    if (at == QLatin1Char(' ') || at == QLatin1Char('\t')) return QString();
    const auto oneCharToken = [members](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('_') || (members && c == QLatin1Char('.'));
    };

    int depth = 0;
    // One past the column until the scan takes the column's own character:
    // an operator or bracket at the column is no part of a word.
    int first = column + 1;
    for (int i = column; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t')) break;
        if (members && c == QLatin1Char(']')) ++depth;
        if (members && c == QLatin1Char('>') && i > 0 && text.at(i - 1) == QLatin1Char('-')) {
            first = --i;
            continue;
        }
        if (!isLetterOrDigit(c) && !oneCharToken(c) && depth <= 0) break;
        if (members && c == QLatin1Char('[')) --depth;
        first = i;
    }
    if (first > column) return QString();

    depth = 0;
    int end = column + 1;
    for (int i = column + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t')) break;
        if (members && c == QLatin1Char('[')) ++depth;
        if (members && c == QLatin1Char('-') && i + 1 < text.size() - 1 &&
            text.at(i + 1) == QLatin1Char('>')) {
            end = ++i + 1;
            continue;
        }
        if (!isLetterOrDigit(c) && !oneCharToken(c) && depth <= 0) break;
        if (members && c == QLatin1Char(']')) --depth;
        end = i + 1;
    }

    if (start) *start = first;
    QString word = text.mid(first, end - first);
    if (word.startsWith(QLatin1Char('.'))) word.remove(0, 1);
    if (word.endsWith(QLatin1Char('.'))) word.chop(1);
    word.replace(QStringLiteral("->"), QStringLiteral("."));
    return word.trimmed();
}

QString AbstractQsciScintilla::wordAtPoint(QPoint point, int* line, int* start, int* column) {
    const int lineNumber = lineAt(point);
    if (line) *line = lineNumber;
    if (lineNumber < 0) return QString();
    static const QRegularExpression lineBreaks(QStringLiteral("\\R"));
    QString lineText = text(lineNumber);
    lineText.remove(lineBreaks);
    if (lineText.isEmpty()) return QString();
    const long pos = SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE,
                                   static_cast<unsigned long>(point.x()), long(point.y()));
    if (pos < 0) return QString();
    int posLine = 0;
    int index = 0;
    lineIndexFromPosition(static_cast<int>(pos), &posLine, &index);
    if (index < 0) return QString();
    if (column) *column = index;
    QString word = wordAt(lineText, index, true, start);
    // Index groups in brackets, balanced, taken out.
    static const QRegularExpression bracketGroups(
        QStringLiteral("((\\[((?:(?>[^\\[\\]]+)|(?2))*)\\]))"));
    static const QRegularExpression memberPath(
        QStringLiteral("(^(?:\\w+(?:\\[\\d+\\])?\\.?)*\\w+)"));
    QString stripped = word;
    stripped.remove(bracketGroups);
    const QRegularExpressionMatch path = memberPath.match(word);
    if (path.hasMatch()) {
        word = path.captured(0);
        const QChar dot = QLatin1Char('.');
        if (word != stripped && word.split(dot).size() != stripped.split(dot).size())
            word = word.section(dot, 0, 0);
    }
    return word;
}

// The search state: what the stock component keeps private, here open to the
// find drawer.

bool AbstractQsciScintilla::findFirst(const QString& expr, bool re, bool cs, bool wo, bool wrap,
                                      bool forward, int line, int index, bool show, bool posix,
                                      bool cxx11) {
    if (expr.isEmpty()) {
        m_search.status = SearchState::Idle;
        return false;
    }
    m_search.status = SearchState::Finding;
    m_search.text = expr;
    m_search.flags = (cs ? SCFIND_MATCHCASE : 0) | (wo ? SCFIND_WHOLEWORD : 0) |
                     (re ? SCFIND_REGEXP : 0) | (posix ? SCFIND_POSIX : 0) |
                     (cxx11 ? SCFIND_CXX11REGEX : 0);
    m_search.wrap = wrap;
    m_search.forward = forward;
    m_search.select = true;
    m_search.show = show;
    m_search.startPos =
        (line < 0 || index < 0) ? currentPosition() : positionFromLineIndex(line, index);
    m_search.endPos = forward ? length() : 0;
    return runSearch();
}

bool AbstractQsciScintilla::findFirstInSelection(const QString& expr, bool re, bool cs, bool wo,
                                                 bool forward, bool show, bool posix, bool cxx11) {
    if (expr.isEmpty()) {
        m_search.status = SearchState::Idle;
        return false;
    }
    m_search.status = SearchState::FindingInSelection;
    m_search.text = expr;
    m_search.flags = (cs ? SCFIND_MATCHCASE : 0) | (wo ? SCFIND_WHOLEWORD : 0) |
                     (re ? SCFIND_REGEXP : 0) | (posix ? SCFIND_POSIX : 0) |
                     (cxx11 ? SCFIND_CXX11REGEX : 0);
    m_search.wrap = false;
    m_search.forward = forward;
    m_search.select = true;
    m_search.show = show;
    m_search.initialStart = SendScintilla(SCI_GETSELECTIONSTART);
    m_search.initialEnd = SendScintilla(SCI_GETSELECTIONEND);
    m_search.startPos = forward ? m_search.initialStart : m_search.initialEnd;
    m_search.endPos = forward ? m_search.initialEnd : m_search.initialStart;
    return runSearch();
}

bool AbstractQsciScintilla::findNext() {
    if (m_search.status == SearchState::Idle) return false;
    return runSearch();
}

long AbstractQsciScintilla::searchInTarget() {
    const QByteArray bytes = m_search.text.toUtf8();
    // Replacements move the end of the text under bounds taken before them.
    const qint64 size = length();
    m_search.startPos = std::clamp<qint64>(m_search.startPos, 0, size);
    m_search.endPos = std::clamp<qint64>(m_search.endPos, 0, size);
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(m_search.startPos));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(m_search.endPos));
    return SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(bytes.size()),
                         bytes.constData());
}

bool AbstractQsciScintilla::runSearch() {
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(m_search.flags));
    long found = searchInTarget();
    if (found == -1 && m_search.wrap) {
        const bool inSelection = m_search.status == SearchState::FindingInSelection;
        const qint64 low = inSelection ? m_search.initialStart : 0;
        const qint64 high = inSelection ? m_search.initialEnd : length();
        m_search.startPos = m_search.forward ? low : high;
        m_search.endPos = m_search.forward ? high : low;
        found = searchInTarget();
    }
    if (found == -1) {
        m_search.status = SearchState::Idle;
        return false;
    }
    const long targetStart = SendScintilla(SCI_GETTARGETSTART);
    const long targetEnd = SendScintilla(SCI_GETTARGETEND);
    if (m_search.show) {
        for (long pos : {targetStart, targetEnd})
            SendScintilla(SCI_ENSUREVISIBLEENFORCEPOLICY,
                          SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    }
    if (m_search.select)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(targetStart), targetEnd);
    m_search.startPos = m_search.forward ? targetEnd : targetStart;
    return true;
}

void AbstractQsciScintilla::replace(const QString& replaceStr) {
    d->autocompleteCancelled = true;
    if (m_search.status == SearchState::Idle) return;
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long originalLength = SendScintilla(SCI_GETSELECTIONEND) - start;
    SendScintilla(SCI_TARGETFROMSELECTION);
    const QByteArray bytes = replaceStr.toUtf8();
    const long replaced =
        SendScintilla((m_search.flags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET,
                      static_cast<uintptr_t>(-1), bytes.constData());
    SendScintilla(SCI_SETSELECTIONSTART, static_cast<unsigned long>(start));
    SendScintilla(SCI_SETSELECTIONEND, static_cast<unsigned long>(start + replaced));
    m_search.initialEnd += replaced - originalLength;
    if (m_search.forward) {
        m_search.startPos = start + replaced;
        // A forward search of the whole text runs to its new end, so that a
        // longer replacement does not push the last matches out of reach.
        if (m_search.status == SearchState::Finding) m_search.endPos = length();
    }
}

// A change of many lines at once folds the markers of its lines into the
// first one; marks taken before such a change are put back on the lines
// where they were, as long as the change keeps the number of lines.

AbstractQsciScintilla::LineMarks AbstractQsciScintilla::lineMarks(long firstLine,
                                                                  long lastLine) const {
    LineMarks marks;
    for (long line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(firstLine), -1L);
         line >= 0 && line <= lastLine;
         line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L))
        marks.emplace_back(line - firstLine,
                           SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(line)));
    return marks;
}

void AbstractQsciScintilla::restoreLineMarks(long firstLine, long lastLine,
                                             const LineMarks& marks) {
    if (marks.empty()) return;
    // The folded marks sit on the first line, or on the last when the
    // change began at a line's start.
    for (long line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(firstLine), -1L);
         line >= 0 && line <= lastLine;
         line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L))
        SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(line), -1L);
    for (const auto& [offset, mask] : marks)
        SendScintilla(SCI_MARKERADDSET, static_cast<unsigned long>(firstLine + offset), mask);
}

// Undo and redo of a change replace its text in two steps, a deletion and an
// insertion at the same place: the marks of the deleted lines are carried
// over to the inserted ones.
void AbstractQsciScintilla::carryMarksThroughUndo(int pos, int mtype, int len, int added) {
    if (mtype & BeforeDelete) {
        const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
        const long lastLine =
            SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos + len));
        m_carriedMarks = {pos, lastLine - firstLine, lineMarks(firstLine, lastLine)};
        if (m_carriedMarks.lines == 0) m_carriedMarks.marks.clear();
        return;
    }
    if (!(mtype & ModInsertText)) return;
    CarriedMarks carried;
    std::swap(carried, m_carriedMarks);
    if (carried.position != pos || carried.lines != added) return;
    const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    restoreLineMarks(firstLine, firstLine + carried.lines, carried.marks);
    emit lineMarksRestored();
}

int AbstractQsciScintilla::replaceAllMatches(const QString& replacement) {
    d->autocompleteCancelled = true;
    if (m_search.status == SearchState::Idle) return 0;
    // The matches are taken from the text as it stands, the first being the
    // selected one; each search goes on after the last match, so a text
    // that occurs in its own replacement is not found again.
    std::vector<std::pair<long, long>> matches;
    matches.emplace_back(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND));
    m_search.select = false;
    m_search.show = false;
    m_search.wrap = false;
    m_search.forward = true;
    m_search.startPos = matches.back().second;
    while (runSearch()) {
        const long start = SendScintilla(SCI_GETTARGETSTART);
        const long end = SendScintilla(SCI_GETTARGETEND);
        if (end <= matches.back().second) break;
        matches.emplace_back(start, end);
    }
    m_search.status = SearchState::Idle;

    // The component's cost grows with every change and with the lines each
    // change touches, so the span from the first match to the last is
    // rebuilt here and handed over in one replacement.
    const long first = matches.front().first;
    const long last = matches.back().second;
    const auto* text = reinterpret_cast<const char*>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(first), static_cast<long>(last - first)));
    const QByteArray bytes = replacement.toUtf8();
    QByteArray rebuilt;
    rebuilt.reserve(static_cast<int>(last - first) +
                    static_cast<int>(matches.size()) * std::max(0, int(bytes.size())));
    long from = first;
    for (const auto& [start, end] : matches) {
        rebuilt.append(text + (from - first), static_cast<int>(start - from));
        rebuilt.append(bytes);
        from = end;
    }

    const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(first));
    const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(last));
    const LineMarks marks = lineMarks(firstLine, lastLine);
    beginUndoAction();
    // The replacement deletes the span and inserts the new text, each step
    // changing the number of lines: the markers are held until they are
    // back on their lines.
    m_holdingLineMarks = true;
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(first));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(last));
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(rebuilt.size()), rebuilt.constData());
    const long end = first + rebuilt.size();
    if (SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)) == lastLine)
        restoreLineMarks(firstLine, lastLine, marks);
    m_holdingLineMarks = false;
    endUndoAction();
    emit lineMarksRestored();

    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(end), end);
    m_search.initialEnd += end - last;
    return static_cast<int>(matches.size());
}
