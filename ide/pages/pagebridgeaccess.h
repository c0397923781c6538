// What the page base and the editor base ask of the engine bridge, which
// lives in a library above them: the console to give the focus to, whether
// the last run posted an error or a message (the error sink's state, which
// decides whether the error dock comes up), whether the settings were reset,
// so that a page leaves its layout unsaved; whether the IDE is still
// starting up (editors put their parses off until it is not), running an
// editor's selected text, and showing the variable at an editor's caret.
// The bridge registers itself when it is made; without one there is no
// console, nothing was posted, nothing reset, nothing runs and the IDE
// counts as starting up.
#pragma once

class AbstractQsciScintilla;
class QString;
class QWidget;

class PageBridgeAccess {
  public:
    virtual ~PageBridgeAccess() = default;

    virtual QWidget* consoleWidget() = 0;
    virtual bool postedErrorOrMessage() = 0;
    virtual bool settingsWereReset() = 0;
    virtual bool isStartingUp() const = 0;
    virtual void runEditorText(const QString& text) = 0;
    virtual void openSymbolAtCursor(AbstractQsciScintilla* editor) = 0;

    static PageBridgeAccess* instance() { return s_instance; }
    static void setInstance(PageBridgeAccess* bridge) { s_instance = bridge; }

  private:
    inline static PageBridgeAccess* s_instance = nullptr;
};
