// What the import readers and models share: the libraries they load from
// the engine home directory, and the numbers of the views they read.
#pragma once

#include <QtCore/QString>

class QLibrary;
class SymbolView;

// The library at path (the platform's suffix supplied), loaded on the first
// call for that path and never unloaded; null when it cannot be loaded.
// Safe from any thread.
QLibrary* engineHomeLibrary(const QString& path);

// Element (row, column) of a numeric view as its exact double.
double viewNumber(const SymbolView* view, qint64 row, qint64 column = 0);
