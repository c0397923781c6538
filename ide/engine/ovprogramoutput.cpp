/*
 * Runs a character console inside a Scintilla editor: engine text goes in at an output position
 * that escape sequences can move, and the user edits the input that starts at the latest prompt.
 * Prompt lines and further input lines are kept as sets of line numbers, so code that adds or
 * removes lines above them must renumber both sets. The prompt markers are redrawn from the first
 * set, and the lexer asks both whether a line is input. The bridge's mode decides how far the
 * editable input reaches and whether a change counts as the user's.
 */
#include "engine/ovprogramoutput.h"

#include <QtGui/QFontDatabase>

#include <algorithm>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "pages/librarysymbolsource.h"
#include "preferences/preferencesdata.h"
#include "engine/consolelexer.h"
#include "qsci/qscilexerorvik.h"

namespace {

// Sequence parameters: integers, anything else counting as 0.
int intOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

OVProgramOutput::OVProgramOutput(QWidget* parent) : AbstractQsciScintilla(parent) {
    // A character console: one fixed-pitch font in every style of the
    // language's lexer, so that columns line up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font set in pixels reports a point size of -1, which is replaced here.
    if (font.pointSize() <= 0) font.setPointSize(10);
    auto* lex = new ConsoleLexer([this](long line) { return isInputLine(int(line)); }, this);
    lex->setDefaultFont(font);
    lex->setFont(font, -1);
    setLexer(lex);
    setFont(font);
    // The base version is called by name with an empty list, since this class's own updateApis()
    // would gather symbols at once.
    QStringList none;
    AbstractQsciScintilla::updateApis(none);
    setParseSizeLimit(0);
    connect(this, &QsciScintilla::cursorPositionChanged, this,
            &OVProgramOutput::setCurrentLineNumber);
    connect(this, &AbstractQsciScintilla::readyToUpdate, this, &OVProgramOutput::showAutocomplete);
    connect(this, &QsciScintillaExt::SCN_SHORTCUTEXECUTED, this, &OVProgramOutput::handleShortcut);
    // Undo and redo change the text but do not bring markers back, so these are rebuilt from the
    // stored prompt lines.
    connect(this, &QsciScintillaExt::redoAvailable, this, &OVProgramOutput::redrawMarkers);
    connect(this, &QsciScintillaExt::undoAvailable, this, &OVProgramOutput::redrawMarkers);
    // Queued: the component announces a modification before it moves the
    // caret behind it, and the slot restyles, which the component forbids
    // while it reports a change.
    connect(this, &AbstractQsciScintilla::userModification, this, &OVProgramOutput::handleUserMod,
            Qt::QueuedConnection);
    connect(this, &AbstractQsciScintilla::keywordsUpdated, this, &OVProgramOutput::setEndStyled);
    connect(CommandAction::instance(), &CommandAction::modeChanged, this,
            &OVProgramOutput::handleModeChanged);
    setFolding(NoFoldStyle, 2);
    setAcceptDrops(false);
    setMarginType(PromptMargin, SymbolMargin);
    setMarginWidth(PromptMargin, 16 + 10);
    // What the view draws left of the text, for the room the docks leave it.
    setProperty("textInset", 16 + 10);
    setMarginWidth(0, 0);
    setMarginMarkerMask(PromptMargin, 1 << PromptMarker);
}

// For a digit 7.2 pixels wide the run measures 720, and (720 + 99) / 100 gives 8, so a column is
// never reckoned too narrow.
int OVProgramOutput::textColumnWidth() const {
    // The component gives whole pixels for a text: a digit's width, a
    // fraction in most fonts, is read from a long run of them and rounded up.
    constexpr int kRun = 100;
    auto* self = const_cast<OVProgramOutput*>(this);
    const QByteArray run(kRun, '0');
    const long width = self->SendScintilla(SCI_TEXTWIDTH, long(STYLE_DEFAULT), run.constData());
    return int((width + kRun - 1) / kRun);
}

int OVProgramOutput::textLineHeight() const {
    auto* self = const_cast<OVProgramOutput*>(this);
    return int(self->SendScintilla(SCI_TEXTHEIGHT, 0L));
}

// Counts UTF-8 bytes without the line break, as the indexes in this class do: "é" and a break are
// 3 bytes and give 2.
int OVProgramOutput::visibleLength(int line) const {
    const QString t = text(line);
    int n = t.toUtf8().size();
    if (t.endsWith('\n')) --n;
    return n;
}

void OVProgramOutput::appendLines(int count) {
    if (count > 0) append(QString(count, '\n'));
}

void OVProgramOutput::padLine(int line, int length) {
    const int have = visibleLength(line);
    if (have < length) insertAt(QString(length - have, ' '), line, have);
}

// The position is read back because the component may have moved it to one that exists; the stored
// position then matches the real caret.
void OVProgramOutput::setCursorPosition(int line, int index) {
    QsciScintilla::setCursorPosition(line, index);
    int l = 0, i = 0;
    getCursorPosition(&l, &i);
    setStoredPosition(l, i);
}

void OVProgramOutput::storeCursorPosition() {
    getCursorPosition(&m_caretLine, &m_caretIndex);
}

void OVProgramOutput::setCurrentLineNumber(int row, int col) {
    m_caretLine = row;
    m_caretIndex = col;
}

void OVProgramOutput::handleModeChanged(CommandAction::OrvikMode mode) {
    m_mode = mode;
}

void OVProgramOutput::gotoEnd() {
    const int last = std::max(0, lines() - 1);
    setCursorPosition(last, visibleLength(last));
    storeCursorPosition();
}

// Styling the last byte moves the component's end-of-styling mark to the end of the text, so that
// it does not ask the lexer for what lies before. An empty text has no such byte.
void OVProgramOutput::restyleEnd() {
    const int end = length();
    if (end > 0) {
        SendScintilla(SCI_STARTSTYLING, end - 1);
        SendScintilla(SCI_SETSTYLING, 1, 0L);
    }
}

void OVProgramOutput::setEndStyled() {
    restyleEnd();
    // Once output is written the undo history is dropped, so that the user cannot undo engine
    // text.
    if (undoCollection()) emptyUndoBuffer();
}

// Writes at the stored output position, by insertion in insert mode or at the very end of the
// text, and otherwise over what stands there. The stored position may lie behind the end after
// lines were removed, and is then moved to the end.
void OVProgramOutput::writeText(const QString& output) {
    if (output.isEmpty()) return;
    const int lastLine = std::max(0, lines() - 1);
    int line = outputLine(), index = outputIndex();
    if (line > lastLine || (line == lastLine && index > visibleLength(lastLine))) {
        line = lastLine;
        index = visibleLength(lastLine);
    }
    setCursorPosition(line, index);
    const bool atEnd = line == lastLine && index >= visibleLength(lastLine);
    if (!m_overwriteMode || atEnd) {
        insertAt(output, line, index);
        // Text with line breaks put in above the end (where cursor
        // addressing led) pushes the later lines down: the prompts and
        // command lines, kept by number, go down with them.
        if (const int breaks = int(output.count('\n')); breaks > 0 && line < lastLine)
            shiftLineMarks(index == 0 ? line : line + 1, breaks);
        // The caret goes behind the inserted text. Its byte position is turned back into a line
        // and index because the output may hold breaks.
        const int pos = positionFromLineIndex(line, index) + output.toUtf8().size();
        int l = 0, i = 0;
        lineIndexFromPosition(pos, &l, &i);
        setCursorPosition(l, i);
        return;
    }
    const int breaks = output.count('\n');
    const int endLine = line + breaks;
    const QString tail = output.mid(output.lastIndexOf('\n') + 1);
    const int tailBytes = tail.toUtf8().size();
    int endColumn = 0;
    if (breaks == 0) {
        // Two bytes at index 3 cover columns 3 to 5; the line is padded to 5 first so that the
        // selection has its full width.
        endColumn = index + tailBytes;
        padLine(endLine, endColumn);
    } else {
        endColumn = tailBytes;
        if (lines() < endLine + 1)
            append(QString(endLine + 1 - lines(), '\n') + QString(tailBytes, ' '));
        else
            padLine(endLine, tailBytes);
    }
    setSelection(line, index, endLine, endColumn);
    replaceSelectedText(output);
    setCursorPosition(endLine, endColumn);
}

void OVProgramOutput::shiftLineMarks(int from, int count) {
    const auto shifted = [from, count](const QSet<int>& lines) {
        QSet<int> moved;
        for (int line : lines) moved.insert(line >= from ? line + count : line);
        return moved;
    };
    m_promptLines = shifted(m_promptLines);
    m_inputLines = shifted(m_inputLines);
    if (m_inputLine >= from) m_inputLine += count;
}

void OVProgramOutput::locate(int row, int column) {
    const int first = firstVisibleLine();
    // Row 1 is the first visible line; a row of 0 or less reaches the lines
    // above it, down to the text's first.
    int target = std::max(0, first + row - 1);
    // A row or column far past the screen is cut to the buffer's size.
    const int limit = std::max(1, m_bufferSize);
    target = std::min(target, first + limit - 1);
    column = std::min(column, limit);
    if (target > lines() - 1) appendLines(target - (lines() - 1));
    // Blanks fill the gap so that the caret can stand there: column 10 on a line of 4 bytes pads
    // it to 9.
    if (column - 1 > visibleLength(target)) padLine(target, column - 1);
    setCursorPosition(target, std::max(0, column - 1));
}

// Moves the rows of a rectangle up for a positive n and down for a negative one, then blanks the
// rows set free; 0 blanks them all. With rows 1 to 5 and n = 2, m is 2 and k is 3: rows 3, 4, 5 go
// to 1, 2, 3, then 5 and 4 are blanked. The order of the moves ensures that a row is read before
// it is written over.
void OVProgramOutput::scrollRegion(const QStringList& p) {
    if (p.size() < 6) return;
    const int top = intOf(p[0]), left = intOf(p[1]), bottom = intOf(p[2]), right = intOf(p[3]);
    const int n = intOf(p[4]);
    const int h = bottom - top + 1, w = right - left + 1;
    if (h < 1 || w < 1 || w > m_bufferSize || h > m_bufferSize) return;
    const int m = n == 0 ? h : std::min(h, std::abs(n));
    const int k = h - m;
    const int first = firstVisibleLine();
    // Takes a row's part of the rectangle and leaves blanks. Going to the column after the right
    // edge first pads a short row, so that there is enough text to select.
    auto rowText = [&](int row) {
        const int line = first + row - 1;
        locate(row, right + 1);
        setSelection(line, std::max(0, left - 1), line, right);
        const QString taken = selectedText();
        replaceSelectedText(QString(w, ' '));
        return taken;
    };
    for (int i = 0; i < k; ++i) {
        const int src = n > 0 ? top + m + i : bottom - m - i;
        const int dst = n > 0 ? top + i : bottom - i;
        const QString taken = rowText(src);
        locate(dst, left);
        // Insert mode would push the rest of the row to the right, so overwriting is forced here
        // and the program's own mode put back afterwards.
        const bool was = m_overwriteMode;
        m_overwriteMode = true;
        writeText(taken);
        m_overwriteMode = was;
        setEndStyled();
    }
    for (int j = 0; j < m; ++j) {
        const int row = n >= 0 ? bottom - j : top + j;
        locate(row, left);
        const bool was = m_overwriteMode;
        m_overwriteMode = true;
        writeText(QString(w, ' '));
        m_overwriteMode = was;
        setEndStyled();
    }
}

void OVProgramOutput::handleEscapeSequence(const QString& sequence) {
    if (restyleAfterSequence(sequence)) setEndStyled();
}

// Applies one sequence; false when it was ignored for its parameters.
bool OVProgramOutput::restyleAfterSequence(const QString& sequence) {
    if (sequence.isEmpty()) return false;
    const QChar letter = sequence.back().toUpper();
    // "2;5H" gives the letter H and the parameters 2 and 5. Empty parameters are dropped, so ";5H"
    // has just one and is refused below.
    QStringList params = sequence.left(sequence.size() - 1).split(';', Qt::SkipEmptyParts);
    const int first = firstVisibleLine();
    switch (letter.unicode()) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
        if (params.isEmpty()) return false;
        const int n = std::min(intOf(params[0]), m_bufferSize);
        int line = outputLine(), index = outputIndex();
        // Moving up stops at the first visible line, while moving down adds lines and pads them to
        // keep the column.
        if (letter == 'A') line = std::max(first, line - n);
        if (letter == 'B') {
            line += std::max(0, n);
            if (line > lines() - 1) appendLines(line - (lines() - 1));
            padLine(line, index);
        }
        if (letter == 'C') {
            index = std::min(index + std::max(0, n), std::max(1, m_bufferSize));
            padLine(line, index);
        }
        if (letter == 'D') index = std::max(0, index - n);
        setCursorPosition(line, index);
        return true;
    }
    case 'H':
    case 'F': {
        if (params.size() < 2) return false;
        bool okRow = false, okCol = false;
        const int row = params[0].trimmed().toInt(&okRow);
        const int col = params[1].trimmed().toInt(&okCol);
        // Here a parameter that is no number refuses the sequence, where the other cases count it
        // as 0.
        if (!okRow || !okCol) return false;
        locate(row, col);
        return true;
    }
    case 'I':
        m_overwriteMode = false;
        return true;
    case 'O':
        m_overwriteMode = true;
        return true;
    case 'J':
        clear();
        return true;
    case 'S':
        m_savedLine = outputLine();
        m_savedIndex = outputIndex();
        return true;
    case 'U':
        setCursorPosition(m_savedLine, m_savedIndex);
        return true;
    case 'Z': {
        // scrollRegion() moves the caret with each row, so the position is kept and restored
        // around it.
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        scrollRegion(params);
        setCursorPosition(line, index);
        return true;
    }
    default:
        return true;
    }
}

// A negative line opens a new prompt at the end, on a fresh line if the last one holds text, and
// starts the input there. A given line only gets its marker; it is not added to the set, because
// redrawMarkers() calls this while it walks that set.
void OVProgramOutput::addPromptMarker(int line) {
    if (line < 0) {
        gotoEnd();
        if (visibleLength(lines() - 1) > 0) {
            append(QStringLiteral("\n"));
            gotoEnd();
        }
        setInputStart();
        line = m_inputLine;
        m_promptLines.insert(line);
    }
    // The component would keep a second copy of the same marker, and a later markerDelete()
    // removes just one.
    if (!(markersAtLine(line) & (1u << PromptMarker))) {
        markerAdd(line, PromptMarker);
        // The line becomes input: its text takes the language's colours.
        if (visibleLength(line) > 0) {
            const int from = static_cast<int>(positionFromLineIndex(line, 0));
            recolor(from, from + visibleLength(line));
        }
    }
}

// Takes the prompt back only if it is the last line, empty and known as a prompt; a line with
// typed text keeps its marker.
void OVProgramOutput::releaseEmptyPrompt() {
    const int line = m_inputLine;
    if (line != lines() - 1 || visibleLength(line) > 0 || !m_promptLines.contains(line)) return;
    m_promptLines.remove(line);
    markerDelete(line, PromptMarker);
}

bool OVProgramOutput::isInputLine(int line) const {
    return (markersAtLine(line) & (1u << PromptMarker)) || m_inputLines.contains(line);
}

void OVProgramOutput::markInputLines() {
    // Only below a prompt: output written before the first prompt (the
    // banner) stays output.
    if (m_mode != CommandAction::ModeIdle || !(markersAtLine(m_inputLine) & (1u << PromptMarker)))
        return;
    const int last = lines() - 1;
    bool added = false;
    // Lines below the prompt are forgotten and then entered anew up to the last, so deleted ones
    // drop out: with the input at 10 and the end moved from 13 to 12, 11 to 13 go and 11 and 12
    // return.
    for (auto it = m_inputLines.begin(); it != m_inputLines.end();)
        it = *it > m_inputLine ? m_inputLines.erase(it) : std::next(it);
    for (int line = m_inputLine + 1; line <= last; ++line) {
        m_inputLines.insert(line);
        added = true;
    }
    if (added) recolor(static_cast<int>(positionFromLineIndex(m_inputLine + 1, 0)), -1);
}

void OVProgramOutput::redrawMarkers() {
    markerDeleteAll();
    for (int line : m_promptLines) addPromptMarker(line);
}

void OVProgramOutput::clear() {
    m_promptLines.clear();
    m_inputLines.clear();
    QsciScintilla::clear();
    setStoredPosition(0, 0);
}

void OVProgramOutput::paste() {
    QsciScintilla::paste();
    redrawMarkers();
}

void OVProgramOutput::handleShortcut(int key, int modifiers) {
    // 86 is the V key; 2 the Control flag of the widget's key bindings.
    if (key == 86 && (modifiers & 2)) redrawMarkers();
}

void OVProgramOutput::reset() {
    clear();
    addPromptMarker(-1);
}

void OVProgramOutput::echoCommand(const QString& command) {
    gotoEnd();
    const int from = static_cast<int>(currentPosition());
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    for (int i = 1, n = int(command.count(QLatin1Char('\n'))); i <= n; ++i)
        m_inputLines.insert(line + i);
    append(command + QLatin1Char('\n'));
    recolor(from, -1);
    gotoEnd();
    redrawMarkers();
}

QString OVProgramOutput::inputText(bool toCaret) {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    int endLine = line, endIndex = index;
    if (!toCaret) {
        endLine = std::max(0, lines() - 1);
        endIndex = visibleLength(endLine);
    }
    // Reads the input by selecting it from column 0 of its first line, up to the caret or the end
    // of the text; the caret is then put back, which also ends the selection.
    setSelection(m_inputLine, 0, endLine, endIndex);
    const QString out = selectedText();
    QsciScintilla::setCursorPosition(line, index);
    SendScintilla(SCI_CALLTIPCANCEL);
    cancelList();
    return out;
}

void OVProgramOutput::setInputStart() {
    getCursorPosition(&m_inputLine, &m_inputIndex);
    // Until the user moves within the input, a click outside it brings the caret back to this
    // start.
    m_lastValidLine = m_inputLine;
    m_lastValidIndex = m_inputIndex;
    restyleEnd();
}

bool OVProgramOutput::isCaretOutsideInput() {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const bool waiting = m_mode & (CommandAction::ModeWaitKey | CommandAction::ModeWaitLine);
    if (!waiting && line < m_inputLine) return true;
    if (!waiting && line > m_inputLine) return false;
    if (waiting && line != m_inputLine) return true;
    return index < m_inputIndex;
}

void OVProgramOutput::rememberCaret() {
    getCursorPosition(&m_lastValidLine, &m_lastValidIndex);
}

void OVProgramOutput::restoreCaret() {
    // The remembered line may have gone with a trim or a clear.
    m_lastValidLine = std::clamp(m_lastValidLine, 0, std::max(0, lines() - 1));
    // The index is cut after the line, because the limit is the length of the line finally chosen.
    m_lastValidIndex = std::clamp(m_lastValidIndex, 0, visibleLength(m_lastValidLine));
    m_caretLine = m_lastValidLine;
    m_caretIndex = m_lastValidIndex;
    QsciScintilla::setCursorPosition(m_lastValidLine, m_lastValidIndex);
}

void OVProgramOutput::mouseReleaseEvent(QMouseEvent* event) {
    const int firstBefore = firstVisibleLine();
    AbstractQsciScintilla::mouseReleaseEvent(event);
    // A selection is left alone wherever it lies, so that older output can be marked and copied.
    if (hasSelectedText()) return;
    if (!isCaretOutsideInput()) {
        rememberCaret();
        return;
    }
    restoreCaret();
    // Putting the caret back may have scrolled to the input line: the lines
    // the user clicked among stay in view.
    ensureLineVisible(firstBefore + 4);
}

void OVProgramOutput::handleUserMod(int) {
    // Changes during a run are taken as output, which must not alter the input marks or the
    // remembered caret.
    if (m_mode & CommandAction::ModeRunning) return;
    markInputLines();
    storeCursorPosition();
    if (!hasSelectedText() && !isCaretOutsideInput()) rememberCaret();
    if (m_mode & (CommandAction::ModeWaitKey | CommandAction::ModeWaitLine)) restyleEnd();
}

void OVProgramOutput::showInputCaret() {
    setCaretForegroundColor(Qt::red);
    setCaretWidth(3);
    raise();
    setFocus(Qt::OtherFocusReason);
}

void OVProgramOutput::hideInputCaret() {
    applyPreferences();
    setCaretWidth(1);
}

void OVProgramOutput::trimToBufferSize(bool finished) {
    const int total = lines();
    const int keep = m_bufferSize;
    // Trimming waits until the text is well over the limit, so that it does not happen with each
    // new line. For a size of 1000 it starts above 3000 lines during a run and above 2000 after
    // it, and cuts to 1000 both times. A size below 1 turns it off.
    if (keep < 1 || total <= (finished ? 2 : 3) * keep) return;
    const int drop = total - keep;
    setSelection(0, 0, drop, 0);
    const bool undo = undoCollection();
    // Without this the removed lines would stay in the undo history and could be brought back,
    // with the line numbers below already changed.
    SendScintilla(SCI_SETUNDOCOLLECTION, false);
    removeSelectedText();
    SendScintilla(SCI_SETUNDOCOLLECTION, undo);
    // Marks move up by the dropped count, and those of removed lines vanish: with 2001 lines
    // dropped, 2500 becomes 499 and 1500 is gone.
    QSet<int> moved;
    for (int p : m_promptLines)
        if (p - drop >= 0) moved.insert(p - drop);
    m_promptLines = moved;
    QSet<int> inputMoved;
    for (int p : m_inputLines)
        if (p - drop >= 0) inputMoved.insert(p - drop);
    m_inputLines = inputMoved;
    gotoEnd();
    restyleEnd();
}

void OVProgramOutput::clearInputLine() {
    const int last = std::max(0, lines() - 1);
    setSelection(m_inputLine, 0, last, visibleLength(last));
    removeSelectedText();
    // The lines below the input's first were just removed, so their marks must go too, or later
    // output there would be coloured as input.
    for (auto it = m_inputLines.begin(); it != m_inputLines.end();)
        it = *it > m_inputLine ? m_inputLines.erase(it) : std::next(it);
    if (length() == 0) redrawMarkers();
    SendScintilla(SCI_CALLTIPCANCEL);
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    setStoredPosition(line, index);
}

int OVProgramOutput::autocompletionSourceFor(int source) {
    // Any source other than none becomes the API list, so words of the printed output are not
    // offered as completions.
    return source == AcsNone ? AcsNone : AcsAPIs;
}

bool OVProgramOutput::autocompleteManual() {
    const QVariant manual =
        PreferencesData::instance().value(PreferencesData::CmdAutocompleteManual);
    if (manual.canConvert<bool>() && manual.toBool()) return true;
    // Outside idle mode completion counts as manual whatever the preference says.
    return m_mode != CommandAction::ModeIdle;
}

void OVProgramOutput::updateApis() {
    QStringList entries;
    // Either may not exist yet: the list then holds what the others give.
    // The data page publishes its symbols' completion entries as a property.
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        entries += data->property("symbolNames").toStringList();
    entries += LibrarySymbolSource::names();
    AbstractQsciScintilla::updateApis(entries);
}

void OVProgramOutput::applyPreferences() {
    AbstractQsciScintilla::applyPreferences();
    if (QsciLexer* lex = lexer()) setMarginsBackgroundColor(lex->paper(0));
    using P = PreferencesData;
    const auto integer = [](P::PreferenceProperty key) {
        // Values that are no integers count as 0.
        bool ok = false;
        const int n = P::instance().value(key, P::defaultValue(key)).toInt(&ok);
        return ok ? n : 0;
    };
    // A value of 0 switches trimming off, while locate() still works with a limit of at least 1.
    m_bufferSize = integer(P::CmdBufferSize);
    setAutoCompletionThreshold(integer(P::CmdAutocompleteThreshold));
}
