// Exported pictures written as PNG files through libpng, tuned for graphs.
#pragma once

class QImage;
class QString;

namespace ovgraphics {

// Writes an image to a PNG file, 8 bits a channel, with the image's
// resolution: RGBA with `alpha` where the image has an alpha channel,
// otherwise RGB (for an opaque image its alpha bytes are left out, so that
// it need not be converted first). Graphs are large areas of one colour
// crossed by thin antialiased lines: for those, rows without a filter at
// deflate's fastest level take a quarter to a third of the time of
// libpng's defaults (its adaptive filters at level 6), in files from an
// eighth smaller to a seventh larger. False when the file cannot be opened
// or written whole.
bool writePng(const QImage& image, const QString& fileName, bool alpha = true);

} // namespace ovgraphics
