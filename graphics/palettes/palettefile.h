// Reading one palette file: a JSON object whose members are palettes, each
// an object with an optional "type" (its category) and, under decimal colour
// counts, arrays of colour texts.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include "palettes/colormap.h"

namespace ovgraphics {

enum class PaletteFileStatus {
    Read,       // every palette of the file is in the list
    Failed,     // the file is damaged: its palettes must all be dropped
    Unreadable, // the file vanished or cannot be opened: it has no content
};

// Reads the palettes of one file, in member order, into *palettes. On any
// status but Read, *error holds the reason and the list is left empty.
PaletteFileStatus readColorPaletteFile(const QString& path, QList<Colormap>* palettes,
                                       QString* error);

} // namespace ovgraphics
