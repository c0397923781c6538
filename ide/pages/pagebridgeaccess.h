// What the page base asks of the engine bridge, which lives in a library
// above it: the console to give the focus to, whether the last run posted an
// error or a message (the error sink's state, which decides whether the
// error dock comes up), and whether the settings were reset, so that a page
// leaves its layout unsaved. The bridge registers itself when it is made;
// without one there is no console, nothing was posted and nothing reset.
#pragma once

class QWidget;

class PageBridgeAccess {
  public:
    virtual ~PageBridgeAccess() = default;

    virtual QWidget* consoleWidget() = 0;
    virtual bool postedErrorOrMessage() = 0;
    virtual bool settingsWereReset() = 0;

    static PageBridgeAccess* instance() { return s_instance; }
    static void setInstance(PageBridgeAccess* bridge) { s_instance = bridge; }

  private:
    inline static PageBridgeAccess* s_instance = nullptr;
};
