/*
 * Stores one editor position and compares it with another, where a null argument simply counts as
 * a different place.
 */
#include "editor/sourcenav.h"

SourceNav::SourceNav(const QString& file, int firstVisibleLine, int line, int column,
                     QObject* parent)
    : QObject(parent), file(file), firstVisibleLine(firstVisibleLine), line(line), column(column) {}

bool SourceNav::equals(const SourceNav* other) const {
    return other && file == other->file && line == other->line && column == other->column;
}
