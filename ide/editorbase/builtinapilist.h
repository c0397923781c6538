// The language's built-in completion entries (functions, constants and
// statements with their argument texts), read once per process from the
// resource ":/ORVIK.api". A missing resource leaves the list empty.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace BuiltinApiList {

// Whether the entry's name (its text before the first "?", in lower case)
// is a built-in name.
bool isBuiltin(const QString& entry);
// Every line of the resource, in file order.
QStringList entries();

} // namespace BuiltinApiList
