// Engine messages as rich text for the pages' error views: escaped, line
// breaks kept, addresses made into links.
#pragma once

#include <QtCore/QString>

QString plainTextToHtml(const QString& text, bool nonBreakingSpaces);
// The same for a NUL-terminated text in the local 8-bit encoding.
QString plainTextToHtml(const char* text, bool nonBreakingSpaces);

// Appends a NUL-terminated UTF-8 text; a null pointer appends nothing.
void appendUtf8(QString& target, const char* text);
