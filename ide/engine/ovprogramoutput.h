// The IDE's console: one text widget that shows program output, written at
// an output position of its own that console escape sequences move about
// the visible screen, followed by the input region where the user types.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "pages/consoletextmetrics.h"

// The engine bridge's execution state, under the name the console's slot
// carries in its meta-object.
using OrvikMode = CommandAction::OrvikMode;

// Built on the editors' base: the language's colours, call tips and the
// completion list, which offers the built-in names, the workspace's symbols
// and the active libraries' symbols.
class OVProgramOutput : public AbstractQsciScintilla, public ConsoleTextMetrics {
    Q_OBJECT

  public:
    enum { PromptMarker = 2, PromptMargin = 1, DefaultBufferSize = 20000 };

    explicit OVProgramOutput(QWidget* parent = nullptr);

    // The width of a digit and the height of a line of the text as the view
    // draws them (in the lexer's font), for the room the docks leave it.
    int textColumnWidth() const override;
    int textLineHeight() const override;

    void writeText(const QString& text);
    void handleEscapeSequence(const QString& sequence);
    void locate(int row, int column);
    void scrollRegion(const QStringList& parameters);

    void addPromptMarker(int line);
    // Output written while idle takes the place of an empty prompt at the
    // end: that line is no prompt any more (its marker goes, and no redraw
    // brings it back), and the writer puts a new prompt behind its output.
    void releaseEmptyPrompt();
    void echoCommand(const QString& text);
    QString inputText(bool toCaret);
    void setInputStart();
    // True when the caret lies before the input region (while waiting for
    // input: anywhere off the input line, or before its start).
    bool isCaretOutsideInput();
    // Puts the caret back to the last position it had inside the input
    // region; the output position stays.
    void restoreCaret();
    void rememberCaret();
    void storeCursorPosition();
    // Removes the input region from the start of its line.
    void clearInputLine();
    int inputStartLine() const { return m_inputLine; }
    int inputStartIndex() const { return m_inputIndex; }
    void showInputCaret();
    void hideInputCaret();
    void trimToBufferSize(bool finished);
    void setBufferSize(int lines) { m_bufferSize = lines; }
    int bufferSize() const { return m_bufferSize; }
    QSet<int> promptLines() const { return m_promptLines; }
    // The lines after the prompt line become input lines of the command
    // being typed (for their colours); while idle only. The command page
    // calls it after it puts a recalled command there.
    void markInputLines();
    // A prompt line or a later line of a command.
    bool isInputLine(int line) const;

    // Output position: where writeText writes next (kept by the base, which
    // also moves it when it clears a selection).
    int outputLine() const { return storedLine(); }
    int outputIndex() const { return storedIndex(); }
    bool overwriteMode() const { return m_overwriteMode; }
    void setOverwriteMode(bool on) { m_overwriteMode = on; }

    // Every caret move of the console also moves the output position.
    void setCursorPosition(int line, int index) override;

    // The completion list: the data page's symbol names, then the library
    // tool's symbols, with the built-in list. The data page and the library
    // tool call it when their lists change.
    using AbstractQsciScintilla::updateApis;
    void updateApis();
    // Completion only from the list (never from the console's own text),
    // and lists open by themselves only while idle unless the preference
    // asks for them on request only.
    int autocompletionSourceFor(int source) override;
    bool autocompleteManual() override;
    // The editors' colours (the caret's among them), the margins in the
    // text's background, the buffer size and the completion threshold from
    // the preferences.
    virtual void applyPreferences();

  public slots:
    void redrawMarkers();
    void reset();
    // Pastes as the widget does; the prompt markers are then drawn again.
    void paste() override;
    void gotoEnd();
    // Gives the last character the default style and, while undo is
    // collected, empties the undo buffer: program output is never undone.
    void setEndStyled();

  public:
    void clear() override;

  protected:
    // A click that leaves the caret in earlier output puts it back into
    // the input region, keeping the view where it was.
    void mouseReleaseEvent(QMouseEvent* event) override;

  protected slots:
    // After one of the widget's key bindings ran: Ctrl+V may have moved the
    // prompt markers with the pasted lines.
    void handleShortcut(int key, int modifiers);

  private slots:
    void setCurrentLineNumber(int row, int col);
    void handleModeChanged(OrvikMode mode);
    void handleUserMod(int type);

  private:
    int visibleLength(int line) const;
    void padLine(int line, int length);
    // Lines from `from` on moved down by `count`: the line marks follow them.
    void shiftLineMarks(int from, int count);
    void appendLines(int count);
    bool restyleAfterSequence(const QString& sequence);
    void restyleEnd();

    CommandAction::OrvikMode m_mode = CommandAction::ModeIdle;
    int m_caretLine = 0;
    int m_caretIndex = 0;
    bool m_overwriteMode = false;
    int m_inputLine = 0;
    int m_inputIndex = 0;
    int m_lastValidLine = 0;
    int m_lastValidIndex = 0;
    int m_bufferSize = DefaultBufferSize;
    QSet<int> m_promptLines;
    // The lines of commands after their prompt lines.
    QSet<int> m_inputLines;
    // The saved output position as a line and index: a document position
    // would move with the text that cursor addressing inserts above it.
    int m_savedLine = 0;
    int m_savedIndex = 0;
};
