// The codec name inside a display text of the encoding lists: the text cut
// at the first " / " (the aliases follow), and without a leading "[...] "
// tag ("[Default] ISO-8859-1 / latin1" names ISO-8859-1).
#pragma once

#include <QtCore/QString>

QString codecNameFromDisplayText(const QString& text);
