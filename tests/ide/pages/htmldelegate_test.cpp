// The rich-text item delegate: what it paints and how large it says an item is.
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>

#include "pages/htmldelegate.h"
#include "qttest.h"

namespace {

// The dark area of an image measured by columns. The bounds are inclusive and stay -1 for a blank
// image; count leaves out blank columns between them, and pixels adds up the dark dots.
struct InkColumns {
    int first = -1;
    int last = -1;
    int count = 0;
    int pixels = 0;
};

// The columns of `image` holding a dark pixel.
InkColumns inkColumns(const QImage& image) {
    InkColumns ink;
    for (int x = 0; x < image.width(); ++x) {
        int dark = 0;
        // The comparison adds 1 or 0, so this counts the pixels darker than middle grey.
        for (int y = 0; y < image.height(); ++y) dark += qGray(image.pixel(x, y)) < 128;
        if (dark == 0) continue;
        ink.pixels += dark;
        // Columns start at 0, so a negative value means that none was found yet.
        if (ink.first < 0) ink.first = x;
        ink.last = x;
        ++ink.count;
    }
    return ink;
}

QImage paintItem(const HtmlDelegate& delegate, const QModelIndex& index) {
    QImage image(120, 40, QImage::Format_RGB32);
    // A new QImage has undefined contents; without the fill, stray dark pixels could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 40);
    // Black on white keeps the glyph on the dark side of the threshold, whatever the desktop
    // palette is.
    option.palette.setColor(QPalette::Text, Qt::black);
    option.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    delegate.paint(&painter, option, index);
    // Painting ends before the image is handed back, so that no painter is still active on it.
    painter.end();
    return image;
}

} // namespace

// Both checks use a single letter in bold markup: painted, it must look like a heavier x and not
// like tags; measured, it must be as wide as that x.
class HtmlDelegateTest : public QObject {
    Q_OBJECT

  private slots:
    void boldMarkupPaintsABoldLetter() {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("<b>x</b>")));
        model.appendRow(new QStandardItem(QStringLiteral("x")));
        HtmlDelegate delegate;
        const InkColumns bold = inkColumns(paintItem(delegate, model.index(0, 0)));
        const InkColumns plain = inkColumns(paintItem(delegate, model.index(1, 0)));
        // One glyph, not the markup: a narrow run of columns, with more ink in bold.
        QVERIFY(bold.count > 0);
        QVERIFY(plain.count > 0);
        // Equal numbers mean no blank column inside the run. Ink in columns 4 to 10 gives 7 on
        // both sides; a gap at column 7, as between two letters, would give 7 against 6.
        QCOMPARE(bold.last - bold.first + 1, bold.count);
        QVERIFY2(bold.count < 20, qPrintable(QString::number(bold.count)));
        QVERIFY(bold.count >= plain.count);
        QVERIFY(bold.pixels > plain.pixels);
        QCOMPARE(bold.first, plain.first);
    }

    void sizeHintIsTheBoldLettersWidth() {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("<b>x</b>")));
        const QFont family(QStringLiteral("DejaVu Sans"));
        // An empty name stands for the system's general font, so the expected font is built
        // differently for the two rounds.
        for (const QString& name : {QString(), QStringLiteral("DejaVu Sans")}) {
            HtmlDelegate delegate(name);
            QStyleOptionViewItem option;
            // The rectangle is far wider than one letter, so a hint taken from it and not from the
            // text would fail.
            option.rect = QRect(0, 0, 300, 40);
            const QSize hint = delegate.sizeHint(option, model.index(0, 0));
            QFont font =
                name.isEmpty()
                    ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                    : QFont(name,
                            QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSize());
            // The bold comes from the markup, so the reference font has to be made bold by hand.
            font.setBold(true);
            // A text document's ideal width is its text plus the margin of 4 on either side.
            const qreal expected = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x')) + 8;
            // The hint is in whole pixels and the expected width is not: for 16.4, both 16 and 17
            // pass.
            QVERIFY2(qAbs(hint.width() - expected) <= 1,
                     qPrintable(QStringLiteral("%1 vs %2").arg(hint.width()).arg(expected)));
            QVERIFY(hint.height() >= QFontMetrics(font).height());
        }
    }
};

ORVIK_QT_TEST(HtmlDelegateTest)

#include "htmldelegate_test.moc"
