// Exported pictures written as PNG files through libpng, tuned for graphs.
#pragma once

class QImage;
class QString;

namespace ovgraphics {

// Writes an image to a PNG file: RGB where the image has no alpha channel
// (Format_RGB32), RGBA otherwise, 8 bits a channel, with the image's
// resolution. Graphs are large areas of one colour crossed by thin
// antialiased lines: for those, rows without a filter at deflate's fastest
// level take a quarter to a third of the time of libpng's defaults (its
// adaptive filters at level 6), in files from an eighth smaller to a
// seventh larger. False when the file cannot be opened or written whole.
bool writePng(const QImage& image, const QString& fileName);

} // namespace ovgraphics
