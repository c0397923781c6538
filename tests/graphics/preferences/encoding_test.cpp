// Texts going into and out of the character fields of graph records: UTF-8
// both ways, and a cut at the field width that never splits a character.
#include <cstring>

#include "graph_records.h"
#include "preferences/graphpreferencesdata.h"
#include "qttest.h"

// Checks the text conversions of GraphPreferencesData in three steps: alone, then with cuts at a
// given width, then on the character arrays of a real record. The cut checks are table driven: Qt
// runs the body once for each row of the slot with the same name plus _data, and QFETCH hands it
// that row's text, field size and expected bytes. Every slot builds its own buffers, so they share
// no state and can run in any order.
class GraphTextEncodingTest : public QObject {
    Q_OBJECT

  private slots:
    void conversions() {
        QCOMPARE(GraphPreferencesData::toEncoding(QStringLiteral("\u00e4")),
                 QByteArray("\xc3\xa4"));
        // QCOMPARE takes a null and an empty QString as equal, so this checks that a null pointer
        // is accepted, not which of the two comes back.
        QCOMPARE(GraphPreferencesData::fromEncoding(nullptr), QString());
        QCOMPARE(GraphPreferencesData::fromEncoding(""), QString());
        QCOMPARE(GraphPreferencesData::fromEncoding("Fran\xc3\xa7ois \xe2\x82\xac"),
                 QStringLiteral("Fran\u00e7ois \u20ac"));
        const QString round = QStringLiteral("Noto Sans \u4e2d\u6587 \U0001F600");
        // The encoded temporary lives until the whole comparison ends, so the pointer from
        // constData() stays valid inside fromEncoding. Kept in a variable for a later statement,
        // it would dangle.
        QCOMPARE(
            GraphPreferencesData::fromEncoding(GraphPreferencesData::toEncoding(round).constData()),
            round);
    }

    void copiesCutOnCharacterBoundaries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("fits") << "abc" << 32 << QByteArray("abc");
        // One byte of the field goes to the terminator, so 40 letters leave 31 in a field of 32.
        // The next two rows follow the same rule with 511 and 63.
        QTest::newRow("40 bytes into a colour field")
            << QString(40, 'c') << int(GRAPH_COLOR_SIZE) << QByteArray(31, 'c');
        QTest::newRow("600 bytes into a text")
            << QString(600, 't') << int(GRAPH_TEXT_SIZE) << QByteArray(511, 't');
        QTest::newRow("70 bytes into a format")
            << QString(70, 'f') << int(GRAPH_FORMAT_SIZE) << QByteArray(63, 'f');
        // 30 ASCII bytes leave one byte for a two-byte letter: it is dropped.
        QTest::newRow("two-byte letter at the cut")
            << QString(30, 'a') + QStringLiteral("\u00e4") << 32 << QByteArray(30, 'a');
        // 29 ASCII bytes leave two bytes: the letter fits whole.
        QTest::newRow("two-byte letter fits") << QString(29, 'a') + QStringLiteral("\u00e4b") << 32
                                              << QByteArray(29, 'a') + "\xc3\xa4";
        // 28 ASCII bytes leave three of the 31 usable bytes, one too few for this character.
        QTest::newRow("four-byte character at the cut")
            << QString(28, 'a') + QStringLiteral("\U0001F600") << 32 << QByteArray(28, 'a');
        // Each euro sign takes three bytes, so ten fill 30 of the 31 usable bytes and the last one
        // stays unused.
        QTest::newRow("three-byte characters only")
            << QString(20, QChar(0x20ac)) << 32 << QString(10, QChar(0x20ac)).toUtf8();
        QTest::newRow("empty") << QString() << 32 << QByteArray();
    }
    void copiesCutOnCharacterBoundaries() {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QByteArray, stored);
        // The filler is not zero, so any zero found later was written by the copy.
        QByteArray field(size + 1, '\x7f'); // one guard byte past the field
        GraphPreferencesData::copyToField(field.data(), std::size_t(size), text);
        QCOMPARE(QByteArray(field.constData()), stored);
        // For "abc" in 32 bytes this is far behind the text, so ending the text with a single zero
        // is not enough.
        QCOMPARE(field[size - 1], '\0');
        QCOMPARE(field[size], '\x7f');
        // Qt decodes a broken UTF-8 sequence to U+FFFD, so a character cut in half would show up
        // here.
        QVERIFY(!GraphPreferencesData::fromEncoding(field.constData()).contains(QChar(0xfffd)));
    }

    void copiesIntoRecordFields() {
        qwtGraph g;
        std::memset(&g, 0, sizeof g);
        GraphPreferencesData::copyToField(g.title.font.face, sizeof g.title.font.face,
                                          QStringLiteral("DejaVu Sans \u00c9"));
        QCOMPARE(GraphPreferencesData::fromEncoding(g.title.font.face),
                 QStringLiteral("DejaVu Sans \u00c9"));
        // A field is overwritten whole: no tail of a longer earlier text.
        GraphPreferencesData::copyToField(g.bkgColor, sizeof g.bkgColor, QByteArray("#ffffffff"));
        GraphPreferencesData::copyToField(g.bkgColor, sizeof g.bkgColor, QByteArray("red"));
        QCOMPARE(QByteArray(g.bkgColor), QByteArray("red"));
        // "red" and its terminator end at index 3; index 4 still held an 'f' of the earlier colour
        // unless the rest was cleared.
        QCOMPARE(g.bkgColor[4], '\0');
    }
};
ORVIK_QT_TEST(GraphTextEncodingTest)
#include "encoding_test.moc"
