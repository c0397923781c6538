// The editing commands of a source document (running the statement at the
// caret, block comments, re-indenting, the context menu, help and usage
// search) and its key, focus and tooltip handling.
//
// The scanner's header comes first: it uses words that Qt defines as macros.
#include "scan.h"

#include "editor/sourcedocument.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <Qsci/qsciapis.h>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "data/symbolutil.h"
#include "editor/abstractworker.h"
#include "editor/editordebugger.h"
#include "editor/sourcedocument_p.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "pages/helppageaccess.h"
#include "pages/sourcesearchaccess.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

using P = PreferencesData;

// Words after which formatText indents deeper. The words else and elseif stand both here and in
// closers(), which is how a block's middle is told from its start and its end.
const QStringList& openers() {
    static const QStringList list =
        QStringLiteral("do else for if else elseif proc while threadfor keyword").split(' ');
    return list;
}

// A word found here alone lowers the level for what follows; one shared with openers() steps back
// for its own line and leaves the level as it was.
const QStringList& closers() {
    static const QStringList list =
        QStringLiteral("endo endp else elseif endfor endif threadendfor").split(' ');
    return list;
}

bool inList(const QStringList& list, const QString& word) {
    return list.contains(word, Qt::CaseInsensitive);
}

QString shortcutText(QKeySequence::StandardKey key) {
    return standardKeyText(key, QKeySequence::NativeText);
}

QString keyText(const char* sequence) {
    return keySequenceText(QString::fromLatin1(sequence), QKeySequence::NativeText);
}

// The leading identifier of a prototype (letters and digits of any script).
QString leadingIdentifier(const QString& text) {
    // Stops at the first other character: "plotXY(x, y)" gives "plotXY", and a text that begins
    // with a bracket gives an empty string.
    int n = 0;
    while (n < text.size() && (text.at(n).isLetterOrNumber() || text.at(n) == QLatin1Char('_')))
        ++n;
    return text.left(n).simplified();
}

bool isPreprocessor(int style) {
    // Bit 64 of the style number is ignored, so a preprocessor style with that bit set still
    // counts as one.
    return (style & ~64) == QsciLexerORVIK::PreProcessor;
}

} // namespace

// Context menu.

QMenu* SourceDocument::contextMenu() const {
    return &d->contextMenu;
}

// The menu is filled anew at each showing, because captions and enabled states depend on the
// selection, the undo history and the clipboard of that moment.
void SourceDocument::buildContextMenu() {
    QMenu& menu = d->contextMenu;
    menu.clear();
    const bool selected = hasSelectedText();
    // Icon 0 means no icon. Qt shows the text behind the tab as a shortcut in its own column; it
    // is a caption and binds no key.
    auto add = [&](const QString& text, int icon, bool enabled, auto slot) {
        QAction* action =
            icon ? menu.addAction(IconFactory::icon(icon), text) : menu.addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(tr("U&ndo\t") + shortcutText(QKeySequence::Undo), 33, isUndoAvailable(),
        &SourceDocument::undo);
    add(tr("&Redo\t") + shortcutText(QKeySequence::Redo), 32, isRedoAvailable(),
        &SourceDocument::redo);
    menu.addSeparator();
    add(tr("Cu&t\t") + shortcutText(QKeySequence::Cut), 20, selected, &SourceDocument::cut);
    add(tr("&Copy\t") + shortcutText(QKeySequence::Copy), 19, selected, &SourceDocument::copy);
    add(tr("&Paste\t") + shortcutText(QKeySequence::Paste), 21,
        !QGuiApplication::clipboard()->text().isEmpty(), &SourceDocument::paste);
    add(tr("&Delete"), 0, selected, &SourceDocument::removeSelectedText);
    menu.addSeparator();
    // The lambda matters: triggered(bool) would pass its checked state, false, to selectAll(bool
    // select = true) and so clear the selection.
    add(tr("Select &All\t") + shortcutText(QKeySequence::SelectAll), 83, length() > 0,
        [this] { selectAll(); });
    menu.addSeparator();
    add(tr("Find &Usages"), 0, true, &SourceDocument::findUsages);
    menu.addSeparator();
    add(tr("&Run %1\tF4").arg(selected ? tr("Selected Text") : tr("Current Line")), 93, true,
        &SourceDocument::runSelectedText);
    add(tr("&Format ") + (selected ? tr("Selected ") : QString()) + tr("Text\t") +
            keyText("Ctrl+I"),
        98, true, &SourceDocument::formatText);
    add(tr("&Toggle Block Comment\t") + keyText("Ctrl+/"), 97, true,
        &SourceDocument::toggleBlockComment);
    menu.addSeparator();
    add(tr("&Help on Selected Text\tF1"), 94, true, &SourceDocument::findHelpIntrinsic);
    add(tr("&Inline Help on Selected Text\tShift+F1"), 95, true, &SourceDocument::findInlineHelp);
    menu.addSeparator();
    add(tr("&Open function definition\t") + keyText("Ctrl+F1"), 84, true,
        &SourceDocument::requestCtrlF1);
}

void SourceDocument::showContextMenu(const QPoint& pos) {
    buildContextMenu();
    d->contextMenu.exec(mapToGlobal(pos));
}

// Running the statement at the caret.

void SourceDocument::statementAt(int position, int* start, int* end) const {
    auto* self = const_cast<SourceDocument*>(this);
    const int len = static_cast<int>(length());
    // The scan below depends on styles, and Scintilla may not yet have styled text that was never
    // shown, so the whole document is styled first.
    self->SendScintilla(SCI_COLOURISE, 0UL, -1L);
    const bool orvik = qobject_cast<QsciLexerORVIK*>(lexer()) != nullptr;
    auto charAt = [&](int pos) { return char(self->SendScintilla(SCI_GETCHARAT, long(pos))); };
    auto styleAt = [&](int pos) { return int(self->SendScintilla(SCI_GETSTYLEAT, long(pos))); };
    // A caret at the very end is moved onto the last character; in an empty document it stays 0
    // and both loops are skipped.
    const int caret = std::clamp(position, 0, std::max(0, len - 1));
    // The character in front of the caret decides whether the statement sought is a preprocessor
    // line or ordinary code.
    const int refStyle = caret > 0 ? styleAt(caret - 1) : styleAt(0);
    // True when the character stops the scan.
    auto stops = [&](int pos) {
        const char c = charAt(pos);
        if (!orvik) return c == ';';
        const int style = styleAt(pos);
        // This test has to come first: it lets a semicolon in a style that spans statements pass
        // without ending the statement.
        if (QsciLexerORVIK::styleSpansStatement(style)) return false;
        if (QsciLexerORVIK::styleEndsStatement(style)) return true;
        // A change between preprocessor text and other text is a boundary, and inside a
        // preprocessor line the line end is one too, since no semicolon has to close it.
        if (isPreprocessor(style) != isPreprocessor(refStyle)) return true;
        if ((c == '\n' || c == '\r') && isPreprocessor(style)) return true;
        return c == ';';
    };
    int s = 0;
    // Backwards the statement begins behind the nearest stop. In "a = 1; b = 2;" with the caret at
    // 9, the stop is the semicolon at 5, so the start is 6; forwards the semicolon at 12 stops and
    // is included, so the end is 13.
    for (int pos = caret - 1; pos >= 0; --pos) {
        if (stops(pos)) {
            s = pos + 1;
            break;
        }
    }
    int e = len;
    for (int pos = caret; pos < len; ++pos) {
        if (stops(pos)) {
            e = pos;
            // A closing semicolon belongs to the statement, and so does a second one right behind
            // it. A semicolon whose own style ends statements is left out.
            if (charAt(pos) == ';' &&
                !(orvik && QsciLexerORVIK::styleEndsStatement(styleAt(pos)))) {
                e = pos + 1;
                if (e < len && charAt(e) == ';') ++e;
            }
            break;
        }
    }
    *start = s;
    *end = e;
}

int SourceDocument::positionAfterStatement(int end) const {
    auto* self = const_cast<SourceDocument*>(this);
    const int len = static_cast<int>(length());
    int pos = end;
    while (pos < len) {
        // Steps by whole characters, since one character may take several UTF-8 bytes.
        const int next = int(self->SendScintilla(SCI_POSITIONAFTER, long(pos)));
        const QString ch = QString::fromUtf8(self->text(pos, next).toUtf8());
        const int style = int(self->SendScintilla(SCI_GETSTYLEAT, long(pos)));
        const QChar c = ch.isEmpty() ? QChar() : ch.at(0);
        // Punctuation, white space and text in statement-ending styles are passed over, so the
        // caret lands on the beginning of the next statement's text.
        const bool skip =
            c.isPunct() || c.isSpace() || c.unicode() == 160 || c.unicode() == 133 ||
            (qobject_cast<QsciLexerORVIK*>(lexer()) && QsciLexerORVIK::styleEndsStatement(style));
        if (!skip) return pos;
        pos = next;
    }
    // With nothing left to stop at, the last position is given, or 0 for an empty document.
    return std::max(0, len - 1);
}

// The statement runs with this file's directory as its working directory
// (relative includes, __FILE_DIR): the directory travels with the command to
// the engine thread, which alone touches the engine, and a queued command
// keeps the directory it was sent with.
void SourceDocument::runSelectedText() {
    // An untitled document has no file yet, and so no directory.
    const QString path = isUntitled() ? QString() : fileName();
    const QString dir = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    if (hasSelectedText()) {
        // A selection is sent with its inner line breaks, and the caret does not move.
        CommandAction::instance()->executeCommand(selectedText().trimmed(), false, false, dir);
        return;
    }
    int start = 0;
    int end = 0;
    statementAt(static_cast<int>(currentPosition()), &start, &end);
    const QByteArray bytes = text(start, end).toUtf8();
    // Line breaks and runs of blanks become single spaces, so a statement written over several
    // lines is sent as one line.
    const QString statement = QString::fromUtf8(bytes).simplified();
    if (!statement.isEmpty() && statement != QLatin1String(";"))
        CommandAction::instance()->executeCommand(statement, false, false, dir);
    // The caret moves on even when there was nothing to run, so repeated calls step through the
    // document statement by statement.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(positionAfterStatement(end)));
}

// Block comments.

void SourceDocument::toggleBlockComment() {
    // The whole toggle is one undo step. Each return path below has to call endUndoAction, or
    // later edits would join the same step.
    beginUndoAction();
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // A selection of blanks only is treated like none, and the caret's line is toggled.
    const bool selection = hasSelectedText() && !selectedText().trimmed().isEmpty();
    if (selection) {
        long start = SendScintilla(SCI_GETSELECTIONSTART);
        long end = SendScintilla(SCI_GETSELECTIONEND);
        // The range grows over comment marks that lie just outside it, so a comment can be undone
        // whether its marks were selected or only its content.
        if (start >= 2 && text(int(start - 2), int(start)) == QLatin1String("/*")) start -= 2;
        const bool opened = text(int(start), int(start + 2)) == QLatin1String("/*");
        if (end + 2 <= length() && text(int(end), int(end + 2)) == QLatin1String("*/")) end += 2;
        if (opened && end >= 2 && text(int(end - 2), int(end)) == QLatin1String("*/")) {
            // The closing mark goes first; deleting the opening one would shift it by two bytes.
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(end - 2), 2L);
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), 2L);
            endUndoAction();
            return;
        }
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        lineIndexFromPosition(int(start), &l1, &i1);
        lineIndexFromPosition(int(end), &l2, &i2);
        const QString first = text(l1);
        QString last = text(l2);
        while (last.endsWith(QLatin1Char('\n')) || last.endsWith(QLatin1Char('\r'))) last.chop(1);
        const bool beforeStart = !first.left(i1).trimmed().isEmpty();
        QString beforeEnd = last.left(i2);
        // Line comment marks in front of the selection's end do not count as code there.
        beforeEnd.remove(QStringLiteral("//"));
        const bool afterEnd = !last.mid(i2).trimmed().isEmpty() && !beforeEnd.trimmed().isEmpty();
        if (beforeStart || afterEnd) {
            // The end mark is inserted first so that the start index stays valid.
            insertAt(QStringLiteral("*/"), l2, i2);
            insertAt(QStringLiteral("/*"), l1, i1);
            const long newStart = start;
            // Two marks of two bytes each were added. The new selection covers both, so the next
            // toggle finds them and removes them.
            const long newEnd = end + 4;
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(newStart), newEnd);
            endUndoAction();
            return;
        }
        lineFrom = l1;
        lineTo = (l2 > l1 && i2 == 0) ? l2 - 1 : l2;
        indexFrom = 0;
    } else {
        int line = 0;
        int index = 0;
        getCursorPosition(&line, &index);
        lineFrom = lineTo = line;
    }
    auto lineText = [this](int line) {
        QString t = text(line);
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))) t.chop(1);
        return t;
    };
    // Marks are removed only if each line with text starts with "//". A mixed block gets one more
    // mark on all its non-blank lines, and the next toggle takes just that one away, leaving the
    // earlier comments as they were.
    bool commented = true;
    for (int l = lineFrom; l <= lineTo; ++l) {
        const QString t = lineText(l).trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("//"))) commented = false;
    }
    const long selStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineFrom));
    // Read before the edits; delta then follows the bytes added or removed, so commenting three
    // non-blank lines moves the selection's end by 6.
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    int delta = 0;
    static const QRegularExpression leading(QStringLiteral("^\\s*//"));
    for (int l = lineFrom; l <= lineTo; ++l) {
        const QString t = lineText(l);
        if (t.trimmed().isEmpty()) continue;
        if (commented) {
            const QRegularExpressionMatch m = leading.match(t);
            if (m.hasMatch()) {
                // The match ends behind the slashes, so two back is where they begin. In "  //x"
                // it ends at 4, column 2 is deleted from, and "  x" keeps its indentation.
                const int column = m.capturedEnd() - 2;
                const long pos = positionFromLineIndex(l, column);
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(pos), 2L);
                delta -= 2;
            }
        } else {
            insertAt(QStringLiteral("//"), l, 0);
            delta += 2;
        }
    }
    if (selection) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(selStart), selEnd + delta);
    } else if (lineFrom < lines() - 1) {
        // Without a selection the caret goes to the next line, so repeated toggles work down the
        // text.
        setCursorPosition(lineFrom + 1, 0);
    }
    endUndoAction();
}

// Re-indenting.

void SourceDocument::formatText() {
    if (isReadOnly()) return;
    // The reader's lines are paired with the editor's by number below, so they must first be
    // brought up to the present text.
    parseDocument(false);
    SmartReader& reader = d->reader;
    if (reader.lineCount() == 0) return;
    const P& prefs = P::instance();
    const bool tabs = prefs.value(P::SrcUseTabs, false).toBool();
    const int tabSize = prefs.value(P::SrcTabSize).toInt();
    // A negative tab size counts as 0, which gives an empty indent unit.
    const QString unit =
        tabs ? QStringLiteral("\t") : QString(std::max(0, tabSize), QLatin1Char(' '));
    const int caret = static_cast<int>(currentPosition());
    const int firstVisible = firstVisibleLine();

    const bool selection = hasSelectedText();
    int firstLine = 0;
    int lastLine = lines() - 1;
    bool endsWithFeed = false;
    if (selection) {
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        getSelection(&l1, &i1, &l2, &i2);
        firstLine = l1;
        lastLine = (l2 > l1 && i2 == 0) ? l2 - 1 : l2;
        const long from =
            SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
        const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
        // The selection is widened to whole lines, because the text built below consists of whole
        // lines and replaces the selection at the end.
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), to);
        endsWithFeed = selectedText().endsWith(QLatin1Char('\n'));
    }
    auto editorLine = [this](int line) {
        QString t = text(line);
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))) t.chop(1);
        return t;
    };
    auto firstWord = [](const QString& analysed) {
        // Brackets and a semicolon written against the word are cut off: "if(x" gives "if" and
        // "endif;" gives "endif", so both are found in the word lists.
        QString w = analysed.trimmed().section(QLatin1Char(' '), 0, 0);
        const int paren = w.indexOf(QLatin1Char('('));
        if (paren >= 0) w = w.left(paren);
        if (w.endsWith(QLatin1Char(';'))) w.chop(1);
        return w;
    };

    int level = 0;
    if (selection) {
        // A selection continues from the nearest line with text above it. With a tab size of 4,
        // eight spaces before "for" give 8 / 4 = 2, and the opener makes it 3. Formatting the
        // whole document starts at 0.
        for (int l = firstLine - 1; l >= 0; --l) {
            const QString t = editorLine(l);
            if (t.trimmed().isEmpty()) continue;
            int count = 0;
            const QChar indentChar = tabs ? QLatin1Char('\t') : QLatin1Char(' ');
            while (count < t.size() && t.at(count) == indentChar) ++count;
            // The test keeps a tab size of 0 from being divided by.
            level = tabs ? count : (tabSize > 0 ? count / tabSize : 0);
            if (inList(openers(), firstWord(t))) ++level;
            break;
        }
    }

    // Matches a double quote that has no backslash in front of it. Both flags below outlive the
    // line, since a string or a statement may run over several lines.
    static const QRegularExpression quote(QStringLiteral("(?<!\\\\)\""));
    bool inString = false;
    bool continued = false;
    QString out;
    reader.rewind(firstLine);
    QString cleaned;
    for (int l = reader.nextLine(&cleaned); l >= 0 && l <= lastLine;
         l = reader.nextLine(&cleaned)) {
        const QString editorText = editorLine(l);
        // The analysed copy: quoted parts blanked.
        QString analysed = cleaned;
        bool closedOne = false;
        bool hasQuote = false;
        // A line that begins inside a string is blanked from its first column.
        int openAt = inString ? 0 : -1;
        QRegularExpressionMatchIterator it = quote.globalMatch(cleaned);
        while (it.hasNext()) {
            const int q = it.next().capturedStart();
            hasQuote = true;
            if (!inString) {
                inString = true;
                openAt = q;
            } else {
                // Blanks replace the string one for one, quotes included, so columns still agree
                // with the editor's line and the cuts below fit both texts. In `print "a;b";` this
                // leaves just the last semicolon as a place to split.
                for (int k = openAt; k <= q; ++k) analysed[k] = QLatin1Char(' ');
                inString = false;
                closedOne = true;
            }
        }
        // When a line ends inside a string and has closed none, the rest from the opening quote is
        // blanked too.
        if (inString && !closedOne && openAt >= 0)
            for (int k = openAt; k < analysed.size(); ++k) analysed[k] = QLatin1Char(' ');

        QList<QPair<QString, QString>> statements; // (analysed, editor text)
        // A blank line, or one lying wholly inside a string, is kept as a single piece.
        if (analysed.trimmed().isEmpty() || (!hasQuote && inString)) {
            statements.append({analysed, editorText});
        } else {
            int from = 0;
            for (int k = 0; k < analysed.size(); ++k) {
                if (analysed.at(k) != QLatin1Char(';')) continue;
                // A run of semicolons stays with its statement: "a=1; b=2;;" is cut into "a=1;"
                // and " b=2;;", and each piece becomes an output line.
                int stop = k + 1;
                while (stop < analysed.size() && analysed.at(stop) == QLatin1Char(';')) ++stop;
                statements.append(
                    {analysed.mid(from, stop - from), editorText.mid(from, stop - from)});
                from = stop;
                // The loop's own increment then continues at the first character behind the run.
                k = stop - 1;
            }
            const QString rest = analysed.mid(from);
            const QString restText = editorText.mid(from);
            if (!rest.trimmed().isEmpty() || statements.isEmpty()) {
                // Remaining text that starts like a comment, or with '@', is attached to the
                // statement before it instead of getting a line of its own.
                const QString trimmedRest = restText.trimmed();
                if (!statements.isEmpty() && (trimmedRest.startsWith(QLatin1String("//")) ||
                                              trimmedRest.startsWith(QLatin1String("/*")) ||
                                              trimmedRest.startsWith(QLatin1Char('@'))))
                    statements.last().second += restText;
                else
                    statements.append({rest, restText});
            } else if (!restText.trimmed().isEmpty() && !statements.isEmpty()) {
                // A comment blanked in the cleaned line stays on its statement.
                statements.last().second += restText;
            }
        }

        for (int s = 0; s < statements.size(); ++s) {
            const QString& a = statements.at(s).first;
            const QString word = firstWord(a);
            const bool hash = word.startsWith(QLatin1Char('#'));
            int indent = level;
            // An opener stands at the current level and pushes what follows one deeper.
            if (inList(openers(), word) && !inList(closers(), word)) {
                indent = level;
                ++level;
            } else if (inList(closers(), word)) {
                // A closer stands one step back. In "if x; a=1; else; b=1; endif;" from level 0,
                // the indents are 0, 1, 0, 1, 0: else keeps the level at 1 and endif brings it
                // back to 0. The lower bound protects against surplus closers.
                indent = std::max(0, level - 1);
                if (!inList(openers(), word)) level = std::max(0, level - 1);
            } else if (hash) {
                // A line starting with '#' goes to the margin and changes neither the level nor a
                // statement in progress.
                indent = 0;
            }
            const QString trimmedA = a.trimmed();
            if (!trimmedA.isEmpty() && !hash) {
                const bool ends = trimmedA.endsWith(QLatin1Char(';'));
                // A statement without its semicolon indents the lines that continue it by one. At
                // level 1, "x = a +" is written at 1 and "b;" below it at 2, after which the level
                // is 1 again. The indent was fixed above, so the first line is not affected.
                if (!ends && !continued) {
                    continued = true;
                    ++level;
                } else if (ends && continued) {
                    continued = false;
                    level = std::max(0, level - 1);
                }
            }
            QString lineOut;
            for (int k = 0; k < indent; ++k) lineOut += unit;
            lineOut += statements.at(s).second.trimmed();
            const bool lastOfRange = l == lastLine && s == statements.size() - 1;
            if (!lastOfRange || (selection && endsWithFeed && !trimmedA.isEmpty()))
                lineOut += QLatin1Char('\n');
            out += lineOut;
        }
        if (l == lastLine) break;
    }

    const QString old = selection ? selectedText() : text();
    // Text that already has this form is not replaced, so formatting it adds no undo step.
    if (out != old) {
        beginUndoAction();
        // replaceSelectedText works on the selection, so for a whole document everything is
        // selected first.
        if (!selection) selectAll();
        replaceSelectedText(out);
        endUndoAction();
    }
    setFirstVisibleLine(firstVisible);
    // The caret returns to its old byte offset, held to the new length; it may stand at a
    // different character if the text before it changed.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(std::min<long>(caret, length())));
    emit requestMarginMarkers();
}

// Help and usages.

void SourceDocument::findHelpIntrinsic() {
    // The cast gives null when no suitable object is registered under that name, and the command
    // then does nothing.
    if (auto* help = dynamic_cast<HelpPageAccess*>(registeredObjectNamed("HelpPage")))
        help->showIntrinsicHelp(identifierAtCursor(false));
}

void SourceDocument::findInlineHelp() {
    if (auto* help = dynamic_cast<HelpPageAccess*>(registeredObjectNamed("HelpPage")))
        help->showIntrinsicTooltipAtCursor(this);
}

void SourceDocument::findUsages() {
    // The process-wide search controller lists every usage of the token at
    // the caret in its result tree; a caret on no token lists nothing.
    QVector<SymbolUsage> usages;
    // The positions are copied as plain numbers, because the tokens themselves last only until the
    // next parse.
    for (const TokenEntry* t : tokenUsages(nullptr))
        usages.append(
            {int(t->start_line), int(t->start_column), int(t->end_line), int(t->end_column)});
    if (SourceSearchAccess* search = SourceSearchAccess::instance())
        search->listUsages(this, fileName(), usages);
}

// Events.

bool SourceDocument::event(QEvent* event) {
    // Switching on an int lets the worker's own event number stand beside Qt's enumerators.
    switch (int(event->type())) {
    case AbstractWorker::WorkerFinishedEvent:
        return handleWorkerFinished();
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A ShortcutOverride goes straight to the base class; the keys below are handled on the
        // actual press.
        if (event->type() != QEvent::KeyPress) break;
        // While a completion list is open, Escape is left to the list. Otherwise it hides the find
        // bar and still reaches the base class.
        if (key->key() == Qt::Key_Escape && !isListActive()) {
            if (SourceWindow* window = sourceWindow()) window->hideFindAction();
            break;
        }
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Returning true keeps the key from the editor after the signal has gone out.
            emit navbarEventCaught(event);
            return true;
        }
        if (ctrl && key->key() == Qt::Key_Space) {
            callTip();
            // The preference picks the source of the list; with a value other than 1 to 3 the call
            // tip is all that appears.
            switch (P::instance().value(P::SrcAutocompleteSource).toInt()) {
            case 1:
                autoCompleteFromAll();
                break;
            case 2:
                autoCompleteFromDocument();
                break;
            case 3:
                autoCompleteFromAPIs();
                break;
            default:
                break;
            }
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // A lexer that has no API object yet is given one on focus, without waiting for
        // handleWorkerFinished to supply its entries.
        if (lexer() && !lexer()->apis()) {
            QStringList none;
            updateApis(none);
        }
        emit receivingFocus();
        break;
    case QEvent::ToolTip:
        if (handleToolTip(static_cast<QHelpEvent*>(event))) return true;
        break;
    default:
        break;
    }
    return AbstractQsciScintilla::event(event);
}

bool SourceDocument::handleToolTip(QHelpEvent* help) {
    // Each tooltip event first reports an empty symbol; a real one follows below if the help page
    // has an address for the word.
    emit symbolHovered(QString(), QUrl(), QPoint());
    const QPoint pos = help->pos();
    if (pos.x() < 0 || pos.y() < 0 || !rect().contains(pos)) return false;
    int marginsWidth = 0;
    for (int m = 0; m < margins(); ++m) marginsWidth += marginWidth(m);
    const int margin1Start = marginWidth(0);
    if (pos.x() >= margin1Start && pos.x() < margin1Start + marginWidth(1)) {
        // The line is looked up just right of all margins, at the mouse's height. With margins of
        // 40, 16 and 0, the second covers x from 40 to 55 and the point probed is x = 57.
        const int line = lineAt(QPoint(marginsWidth + 1, pos.y()));
        QToolTip::showText(help->globalPos(), marginToolTip(line), this);
        return true;
    }
    int line = -1;
    int start = 0;
    int column = 0;
    const QString word = wordAtPoint(viewport()->mapFrom(this, pos), &line, &start, &column);
    if (line < 0) return false;
    for (const MarkerMessage& m : d->analysisMessages.value(line)) {
        // Messages with a column range are shown over the text itself. Both ends count, so index 4
        // with length 3 covers columns 4 to 7.
        if (m.index >= 0 && column >= m.index && column <= m.index + m.length) {
            QString html = QStringLiteral("<span>%1</span>").arg(m.text);
            html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
            QToolTip::showText(help->globalPos(), html, this);
            return true;
        }
    }
    bool isNumber = false;
    // A word that reads as a decimal integer gets no tip; "x12" does not convert and goes on.
    word.toLongLong(&isNumber);
    if (isNumber) return false;
    if (word.isEmpty()) {
        emit requestHideHelpPreview();
        return false;
    }
    // The help page's entry of the word, with its prototype from the
    // completion list.
    QUrl url;
    if (const auto* help = dynamic_cast<const HelpPageAccess*>(registeredObjectNamed("HelpPage")))
        url = help->urlForIdentifier(word);
    if (url.isValid() && !url.isEmpty()) {
        QString prototype = tr("Unknown Prototype");
        if (auto* apis = lexer() ? qobject_cast<QsciAPIs*>(lexer()->apis()) : nullptr) {
            static const QRegularExpression image(QStringLiteral("\\?\\d\\s*"));
            for (const QString& entry : apis->property("orvikApiEntries").toStringList()) {
                // The first entry with the same leading name supplies the prototype, regardless of
                // letter case.
                if (leadingIdentifier(entry).compare(word, Qt::CaseInsensitive) != 0) continue;
                prototype = entry;
                // Takes out the image number of a completion entry: "foo?3 (x)" becomes "foo(x)".
                prototype.remove(image);
                break;
            }
        }
        // Name and arguments are both cut from the prototype, so the tip shows the prototype's
        // spelling, not the hovered one. The fallback text is split the same way: "Unknown"
        // becomes the bold part.
        const QString name = leadingIdentifier(prototype);
        QString args = prototype.mid(name.size());
        if (args.size() > 100) args = args.left(100) + QStringLiteral("...)");
        const QString tip =
            QStringLiteral("<pre><div><span style=\"vertical-align: middle\"><b>%1</b>%2</span>"
                           "</div></pre>")
                .arg(name, args);
        const long pos = positionFromLineIndex(line, start);
        // Scintilla answers in viewport coordinates. The tip is placed at the word's start, and
        // the signal carries a point one text line lower.
        const QPoint at(int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos)),
                        int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos)));
        const int height = int(SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        emit symbolHovered(word.toLower(), url, viewport()->mapToGlobal(at + QPoint(0, height)));
        QToolTip::showText(viewport()->mapToGlobal(at), tip, this);
        return false;
    }
    // Prototypes of the tab's function browser.
    if (SourceWindow* window = sourceWindow()) {
        for (QAction* action : window->functionActions()) {
            const QStringList parts = action->data().toStringList();
            // The action's data needs at least a name and a prototype, first and last in its list;
            // the name must match the word exactly, including case.
            if (parts.size() < 2 || parts.first() != word) continue;
            QString rest = parts.last().simplified();
            if (rest.size() > 100) rest = rest.left(100) + QStringLiteral("...)");
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<pre><div><span style=\"vertical-align: "
                                              "middle\"><b>") +
                                   word + QStringLiteral("</b>") + rest +
                                   QStringLiteral("</span></div></pre>"),
                               this);
            return true;
        }
    }
    // While a debugged program stands still, the word's value.
    if (PreferencesData::instance().boolValue(PreferencesData::DbgUseTooltips))
        if (const auto* debugger =
                dynamic_cast<const EditorDebugger*>(registeredObjectNamed("DebugPage"));
            debugger && debugger->isDebugging() && debugger->isPaused())
            SymbolUtil::showSymbolTooltip(word, help->globalPos());
    // False lets event() pass the tooltip on to the base class, also after a value was requested
    // for the word.
    return false;
}
