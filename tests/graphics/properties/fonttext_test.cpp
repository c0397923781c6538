// Font texts of graph settings read back onto a base font, without
// QFont::fromString's warnings for the texts that records write.
#include <QtTest/QTest>

#include "properties/fonttext.h"
#include "qttest.h"

namespace {
QStringList g_warnings;
void keepWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_warnings << text;
}
} // namespace

class FontTextTest : public QObject {
    Q_OBJECT

  private slots:
    void readsTheTextsRecordsWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        // A record without a face: the base family, the text's size.
        QTest::newRow("no family") << ",12,-1,5,50,0,0,0,0,0"
                                   << "Base" << 12 << false;
        QTest::newRow("no family, bold") << ",9,-1,5,75,0,0,0,0,0"
                                         << "Base" << 9 << true;
        QTest::newRow("full") << "Serif,14,-1,5,50,0,0,0,0,0"
                              << "Serif" << 14 << false;
        QTest::newRow("family and size") << "Mono,7"
                                         << "Mono" << 7 << false;
        // Nothing readable: the base font as it is.
        QTest::newRow("empty") << ""
                               << "Base" << 10 << false;
        QTest::newRow("too few fields") << "Serif,1,2,3"
                                        << "Base" << 10 << false;
        QTest::newRow("commas only") << ",,,,,,,,,"
                                     << "Base" << 10 << false;
    }
    void readsTheTextsRecordsWrite() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFont base("Base", 10);
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const QFont f = fontFromText(text, base);
        qInstallMessageHandler(previous);
        QCOMPARE(g_warnings, QStringList());
        QCOMPARE(f.family(), family);
        QCOMPARE(f.pointSize(), points);
        QCOMPARE(f.bold(), bold);
    }
};

ORVIK_QT_TEST(FontTextTest)
#include "fonttext_test.moc"
