/*
 * Splits each restyling request into runs of input lines and runs of output lines, told apart by
 * the m_isInputLine predicate. Input runs go on to the ORVIK lexer; output runs get the Default
 * style and have their line states reset.
 */
#include "engine/consolelexer.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <utility>

ConsoleLexer::ConsoleLexer(std::function<bool(long line)> isInputLine, QObject* parent)
    : QsciLexerORVIK(parent), m_isInputLine(std::move(isInputLine)) {}

void ConsoleLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    auto send = [ed](unsigned int message, unsigned long w = 0, long l = 0) {
        return ed->SendScintilla(message, w, l);
    };
    long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long lastLine =
        send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end - 1));
    while (line <= lastLine) {
        // The first run begins at its line's first byte, even when `start` lies further in.
        const int from = static_cast<int>(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        const bool input = m_isInputLine(line);
        // A run of lines of the same kind is styled in one go.
        long next = line + 1;
        while (next <= lastLine && m_isInputLine(next) == input) ++next;
        const int to = next > lastLine
                           ? end
                           : static_cast<int>(send(QsciScintillaBase::SCI_POSITIONFROMLINE, next));
        if (input) {
            QsciLexerORVIK::styleText(from, to);
        } else {
            startStyling(from);
            setStyling(to - from, Default);
            // The next input line starts outside any comment or string.
            for (long l = line; l < next; ++l)
                send(QsciScintillaBase::SCI_SETLINESTATE, l, Default);
        }
        line = next;
    }
}
