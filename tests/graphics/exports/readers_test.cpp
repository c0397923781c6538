// The export readers against files of known content: a PDF and an SVG drawn
// here (red left half, blue square, a word), and a PostScript page written
// by hand. Each reader must give back what is in the file, and fail for a
// file that is not of its kind.
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtSvg/QSvgGenerator>

#include "exports.h"
#include "qttest.h"

// Each slot draws or writes an input file, reads it back through the exports functions and
// compares size, sample pixels or text with what went in. The files go into one temporary
// directory shared by the slots, each under its own name, so no slot depends on another having
// run. Pixels are sampled well inside an area, where smoothing at its edges cannot change the
// colour.
class ExportReadersTest : public QObject {
    Q_OBJECT

  private slots:
    void pdfPictureAndText() {
        const QString pdf = dir.filePath("page.pdf");
        {
            // The painter is declared after the writer and so destroyed first, which ends the
            // painting. The file is complete only when this block closes, so the reader must stay
            // outside it.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
            // With margins the painter's origin would move inwards and the sampled pixels would no
            // longer match the drawn coordinates.
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            // At 72 dots per inch one painter unit is one point, so the 200 x 100 point page reads
            // back as 200 x 100 pixels.
            writer.setResolution(72);
            QPainter p(&writer);
            p.fillRect(QRect(0, 0, 100, 100), Qt::red);
            p.setFont(QFont("DejaVu Sans", 12));
            p.drawText(QRect(110, 40, 90, 30), "Orvik");
        }
        QString error;
        const QImage page = exports::pdfPage(pdf, 1, 72, &error);
        QVERIFY2(!page.isNull(), qPrintable(error));
        QCOMPARE(page.size(), QSize(200, 100));
        QCOMPARE(page.pixelColor(50, 50), QColor(Qt::red));
        // Right of the red half and above the text, whose rectangle starts at y = 40: bare page.
        QCOMPARE(page.pixelColor(190, 10), QColor(Qt::white));
        QVERIFY(exports::pdfText(pdf).contains("Orvik"));
        // Twice the resolution, twice the pixels.
        QCOMPARE(exports::pdfPage(pdf, 1, 144).size(), QSize(400, 200));
    }

    void postScriptPicture() {
        const QString ps = dir.filePath("page.ps");
        QFile f(ps);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 144 72\n"
                "<< /PageSize [144 72] >> setpagedevice\n"
                "0 0 1 setrgbcolor 0 0 72 72 rectfill showpage\n");
        // Writes out QFile's buffer; without it the reader could find an empty file.
        f.close();
        QString error;
        const QImage page = exports::postScriptPage(ps, 1, 72, &error);
        QVERIFY2(!page.isNull(), qPrintable(error));
        QCOMPARE(page.size(), QSize(144, 72));
        // PostScript's origin is the bottom left; the picture's the top left.
        QCOMPARE(page.pixelColor(36, 36), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(108, 36), QColor(Qt::white));
    }

    void svgDocumentAndPicture() {
        const QString svg = dir.filePath("square.svg");
        {
            QSvgGenerator generator;
            generator.setFileName(svg);
            generator.setSize(QSize(100, 100));
            // Equal to the size, so one drawing unit is one pixel at the size read below.
            generator.setViewBox(QRect(0, 0, 100, 100));
            QPainter p(&generator);
            p.fillRect(QRect(0, 0, 50, 50), QColor("#0000ff"));
        }
        QString error;
        const QDomDocument doc = exports::svgDocument(svg, &error);
        QVERIFY2(!doc.isNull(), qPrintable(error));
        QCOMPARE(doc.documentElement().tagName(), QString("svg"));
        QVERIFY(doc.toString().contains("#0000ff"));
        const QImage picture = exports::svgPicture(svg, QSize(100, 100), &error);
        QVERIFY2(!picture.isNull(), qPrintable(error));
        QCOMPARE(picture.pixelColor(25, 25), QColor(Qt::blue));
        // Nothing is drawn here, so the white has to come from the reader's own background.
        QCOMPARE(picture.pixelColor(75, 75), QColor(Qt::white));
    }

    void readersRefuseOtherFiles() {
        const QString text = dir.filePath("not.pdf");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text, no page description\n");
        f.close();
        QString error;
        QVERIFY(exports::pdfPage(text, 1, 72, &error).isNull());
        QVERIFY(!error.isEmpty());
        // Emptied so that the next check passes only on a message from the next reader.
        error.clear();
        QVERIFY(exports::svgDocument(text, &error).isNull());
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(exports::svgPicture(text, QSize(10, 10), &error).isNull());
        QVERIFY(!error.isEmpty());
        // Also covers the call without resolution or error pointer.
        QVERIFY(exports::pdfPage(dir.filePath("missing.pdf")).isNull());
    }

  private:
    QTemporaryDir dir;
};

ORVIK_QT_TEST(ExportReadersTest)
#include "readers_test.moc"
