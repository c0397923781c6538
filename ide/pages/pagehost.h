// What the page base asks of the main window that holds the pages, which
// lives in the shell above it: the next docked page after a mode, the signal
// mapper that fills a page menu as it shows, and printing a text view. The
// main window implements it; a page finds it as its parent window, or, for a
// page made without one, as the registered main window.
#pragma once

#include "framework/id.h"

class QSignalMapper;
class QsciScintilla;

class PageHost {
  public:
    virtual ~PageHost() = default;

    // The mode after the given one whose page is docked; a null id when
    // there is none.
    virtual Core::Id nextDockedPageId(Core::Id mode) const = 0;
    // The mapper that fills a page menu when it is about to show; null for a
    // menu the main window does not fill.
    virtual QSignalMapper* menuUpdateMapper(int pageMenu) const = 0;
    virtual void printTextView(QsciScintilla* view) = 0;
};
