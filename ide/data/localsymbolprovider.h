// What the symbol lookups ask of the debugger page: a view of a variable of
// the current stack frame while a program is being debugged. The debugger
// page implements it and registers itself in the object registry; without
// one, names resolve to globals only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class SymbolView;

class LocalSymbolProvider {
  public:
    virtual ~LocalSymbolProvider() = default;
    // A new view (marked local, with the frame's context record) or null: no
    // debug run, not a variable of the frame, or a keyword, procedure or
    // function. Member paths use "." between members.
    virtual SymbolView* localSymbolView(const QString& name) = 0;
};

Q_DECLARE_INTERFACE(LocalSymbolProvider, "ORVIK.LocalSymbolProvider")
