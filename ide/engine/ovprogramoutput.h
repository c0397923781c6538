// The IDE's console: one text widget that shows program output, written at
// an output position of its own that console escape sequences move about
// the visible screen, followed by the input region where the user types.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "editor/abstractqsciscintilla.h"

// Built on the editors' base: the language's colours, call tips and the
// completion list, which offers the built-in names, the workspace's symbols
// and the active libraries' symbols.
class OVProgramOutput : public AbstractQsciScintilla {
    Q_OBJECT

  public:
    enum { PromptMarker = 2, PromptMargin = 1, DefaultBufferSize = 20000 };

    explicit OVProgramOutput(QWidget* parent = nullptr);

    void writeText(const QString& text);
    void handleEscapeSequence(const QString& sequence);
    void locate(int row, int column);
    void scrollRegion(const QStringList& parameters);

    void addPromptMarker(int line);
    void echoCommand(const QString& text);
    QString inputText(bool toCaret);
    void setInputStart();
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

    // Output position: where writeText writes next.
    int outputLine() const { return m_outputLine; }
    int outputIndex() const { return m_outputIndex; }
    bool overwriteMode() const { return m_overwriteMode; }
    void setOverwriteMode(bool on) { m_overwriteMode = on; }

    // Every caret move of the console also moves the output position.
    void setCursorPosition(int line, int index) override;
    void gotoEnd();
    // Gives the last character the default style and, while undo is
    // collected, empties the undo buffer: program output is never undone.
    void setEndStyled();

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
    // The editors' colours, the margins in the text's background, the
    // buffer size and the completion threshold from the preferences.
    void applyPreferences();

  public slots:
    void clear() override;
    void redrawMarkers();
    void reset();

  private:
    int visibleLength(int line) const;
    void padLine(int line, int length);
    void appendLines(int count);
    bool restyleAfterSequence(const QString& sequence);

    bool m_overwriteMode = false;
    int m_inputLine = 0;
    int m_inputIndex = 0;
    int m_outputLine = 0;
    int m_outputIndex = 0;
    int m_savedLine = 0;
    int m_savedIndex = 0;
    int m_bufferSize = DefaultBufferSize;
    QSet<int> m_promptLines;
};
