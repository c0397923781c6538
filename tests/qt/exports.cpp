/*
 * Turns exported PDF, PostScript and SVG files into pictures, text or a DOM tree. PDF and
 * PostScript go through external converters started by run(), whose null result stops the caller
 * before it looks for a picture; SVG is read in-process by Qt. Failures pass through fail(), and
 * *error stays untouched on success.
 */
#include "exports.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace exports {
namespace {

void fail(QString* error, const QString& why) {
    if (error) *error = why;
}

// Runs a converter; its standard output, or a null array with the reason.
QByteArray run(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fail(error, program + " failed: " + QString::fromLocal8Bit(p.readAllStandardError()) +
                        p.errorString());
        return QByteArray();
    }
    const QByteArray out = p.readAllStandardOutput();
    // Null means failure to the callers, so a converter that succeeds but prints nothing, as when
    // it writes its picture to a file, must give an empty, non-null array.
    return out.isNull() ? QByteArray("") : out;
}

QImage readPicture(const QString& file, QString* error) {
    QImage image(file);
    if (image.isNull()) fail(error, "no picture in " + file);
    // Converting a null image gives a null image, so a failed load still reaches the caller as
    // null.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage pdfPage(const QString& pdf, int page, int dpi, QString* error) {
    QTemporaryDir dir;
    const QString base = dir.filePath("page");
    const QString n = QString::number(page);
    if (run("pdftoppm",
            {"-f", n, "-l", n, "-r", QString::number(dpi), "-png", "-singlefile", pdf, base}, error)
            .isNull())
        return QImage();
    // With -singlefile pdftoppm adds no page number: base "page" becomes "page.png". The picture
    // is loaded before dir goes out of scope and deletes the file.
    return readPicture(base + ".png", error);
}

QString pdfText(const QString& pdf, QString* error) {
    // The last "-" sends the text to standard output, which run() returns.
    return QString::fromUtf8(run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}, error));
}

QImage postScriptPage(const QString& ps, int page, int dpi, QString* error) {
    QTemporaryDir dir;
    const QString out = dir.filePath("page.png");
    const QString n = QString::number(page);
    if (run("gs",
            {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
             "-r" + QString::number(dpi), "-dFirstPage=" + n, "-dLastPage=" + n,
             "-sOutputFile=" + out, ps},
            error)
            .isNull())
        return QImage();
    return readPicture(out, error);
}

QDomDocument svgDocument(const QString& svg, QString* error) {
    QFile f(svg);
    QDomDocument doc;
    QString why;
    int line = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, "cannot open " + svg);
    } else if (!doc.setContent(&f, &why, &line)) {
        fail(error, QString("%1:%2: %3").arg(svg).arg(line).arg(why));
        return QDomDocument();
    }
    return doc;
}

QImage svgPicture(const QString& svg, const QSize& size, QString* error) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        fail(error, "no valid SVG in " + svg);
        return QImage();
    }
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, and the drawing may not cover them all.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace exports
