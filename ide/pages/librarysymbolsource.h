// The completion entries of the active libraries' symbols, which the console
// and the source documents offer beside their own. The library tool, in a
// folder above both, keeps them and registers itself when it is made;
// without it there are no library entries.
#pragma once

#include <QtCore/QStringList>

class LibrarySymbolSource {
  public:
    virtual ~LibrarySymbolSource() = default;

    virtual QStringList librarySymbolNames() const = 0;

    static LibrarySymbolSource* instance() { return s_instance; }
    static void setInstance(LibrarySymbolSource* source) { s_instance = source; }
    // The entries of the registered source; none without one.
    static QStringList names() {
        return s_instance ? s_instance->librarySymbolNames() : QStringList();
    }

  private:
    inline static LibrarySymbolSource* s_instance = nullptr;
};
