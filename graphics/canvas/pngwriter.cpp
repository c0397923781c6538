#include "canvas/pngwriter.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>

#include <png.h>

#include <csetjmp>

namespace {

// The 32-bit formats hold each pixel as one 32-bit word 0xAARRGGBB, which
// this machine's byte order stores as B, G, R, A: libpng is told to swap
// blue and red, and for an opaque image to skip the fourth byte.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel words are stored B, G, R, A");

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write error");
}

void flushData(png_structp) {}

// libpng's messages are not the caller's: a failure reaches it as false.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The rows of an image in one of the two 32-bit formats, written to an open
// file. Kept apart from writePng so that nothing with a destructor lives
// between the jump point and the calls that may jump back to it.
bool writeRows(const QImage& image, bool alpha, QFile* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeData, flushData);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()),
                     png_uint_32(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

namespace ovgraphics {

bool writePng(const QImage& image, const QString& fileName, bool alpha) {
    if (image.isNull()) return false;
    QImage pixels = image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    alpha = alpha && pixels.format() == QImage::Format_ARGB32;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // What is still in the file's buffer fails, if it does, only when it is
    // written out: flushed here, so that a full disk is not reported as a
    // saved picture.
    return writeRows(pixels, alpha, &file) && file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace ovgraphics
