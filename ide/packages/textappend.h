// Appends a text as a new paragraph of a text view, always as plain text:
// what conda or a script prints is never read as markup.
#pragma once

#include <QtCore/QString>

class QTextEdit;

void appendPlainParagraph(QTextEdit* view, const QString& text);
