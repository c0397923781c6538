// The icon table of the IDE and the graphics library: numeric icon ids, used
// by menus, tool bars and buttons throughout, mapped to images of the "base"
// resource bundle.
#pragma once

#include <QtCore/QHash>
#include <QtGui/QIcon>

class IconFactory {
  public:
    using IconId = int;

    // The process-wide instance, made on first use (thread-safe) and
    // destroyed at exit.
    static IconFactory& instance();

    // Id 0 gives a null icon; an id without an entry gives the icon of an
    // empty path, which is empty as well.
    static QIcon icon(IconId id);

    IconFactory(const IconFactory&) = delete;
    IconFactory& operator=(const IconFactory&) = delete;

  private:
    IconFactory();

    QHash<IconId, const char*> paths_;
};
