// What the page base's find keys ask of the find drawer around the focus, a
// window of a library above it: opening the drawer, its search text, the
// next match and the focus given back to its editor. The find drawer
// implements it; without one around the focus the keys do nothing.
#pragma once

#include <QtCore/QString>

class FindDrawerAccess {
  public:
    virtual ~FindDrawerAccess() = default;

    virtual void showFind() = 0;
    virtual QString findText() const = 0;
    virtual bool findNextAction(bool wrap = true) = 0;
    virtual void focusEditor() = 0;
};
