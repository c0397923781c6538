// The fast profile reader against Qt's parser: each profile read both ways
// (a member with a \u escape sends it to Qt's parser) gives the same data,
// and what the fast reader declines still loads or fails with Qt's texts.
#include "profiler/profiledata.h"
#include "profiler/profilejsonreader.h"
#include "qttest.h"

namespace {

// The same profile with one more ignored member that the fast reader leaves
// to Qt's parser.
QByteArray throughQt(const QByteArray& json) {
    // The edit below is made on a copy, so the caller can still hand the unchanged text to the
    // fast reader.
    QByteArray copy = json;
    copy.replace(copy.indexOf('{'), 1, "{\"\\u0041\": [1, {\"a\": null}], ");
    return copy;
}

// Writes the loaded data as one text, so that a single comparison covers it and a failure shows
// the differing values. Doubles get 17 significant digits, enough to tell any two different values
// apart. Lists are written in their own order, so a changed order counts as a difference too.
QString dump(const ProfileData& d) {
    QString text = QStringLiteral("session %1 %2 %3 %4 %5 %6 %7 max %8\n")
                       .arg(d.duration_ms, 0, 'g', 17)
                       .arg(d.total_calls)
                       .arg(d.unique_procs)
                       .arg(d.unique_lines)
                       .arg(d.peak_stack_depth)
                       .arg(d.num_threads)
                       .arg(d.profiler_overhead_ms, 0, 'g', 17)
                       .arg(d.maxLineSelfMs, 0, 'g', 17);
    // Sorted, so the text does not depend on the order in which the table gives its keys.
    QList<qint64> numbers = d.fileTable.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const qint64 n : numbers)
        text += QStringLiteral("file %1 [%2]\n").arg(n).arg(d.fileTable[n]);
    for (const ProfileProcedure& p : d.procedureList)
        text += QStringLiteral("proc [%1] %2 %3 %4 %5 %6 %7 [%8] %9\n")
                    .arg(p.name)
                    .arg(p.file_idx)
                    .arg(p.line)
                    .arg(p.calls)
                    .arg(p.cumulative_ms, 0, 'g', 17)
                    .arg(p.self_ms, 0, 'g', 17)
                    .arg(p.max_depth)
                    .arg(p.filePath)
                    .arg(p.selfPercent, 0, 'g', 17);
    for (const ProfileLine& l : d.lineList)
        text += QStringLiteral("line %1 %2 %3 %4 %5 [%6]\n")
                    .arg(l.file_idx)
                    .arg(l.line)
                    .arg(l.calls)
                    .arg(l.cumulative_ms, 0, 'g', 17)
                    .arg(l.self_ms, 0, 'g', 17)
                    .arg(l.fileName);
    // The brackets make an empty name visible. A null caller and an empty one both print as [].
    for (const ProfileEdge& e : d.edgeList)
        text += QStringLiteral("edge [%1] [%2] %3 %4\n")
                    .arg(e.caller, e.callee)
                    .arg(e.calls)
                    .arg(e.cumulative_ms, 0, 'g', 17);
    return text;
}

} // namespace

// QTest runs the private slots as tests and calls a slot named with _data first, to make the rows
// for the test of that name.
class ProfileJsonReaderTest : public QObject {
    Q_OBJECT

  private slots:
    // A row here must be one the fast reader accepts, with a root object that has at least one
    // member, since throughQt() puts another before it.
    void sameAsQt_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("writer's form") << QByteArray(
            "{\n"
            "  \"version\": 1,\n"
            "  \"session\": {\"duration_ms\": 12.50, \"total_calls\": 3, \"unique_procs\": 2, "
            "\"unique_lines\": 2,\n"
            "              \"peak_stack_depth\": 1, \"num_threads\": 1, \"profiler_overhead_ms\": "
            "0.25},\n"
            "  \"files\": {\"1\": \"/src/a b.ov\", \"2\": \"C:\\\\dir\\\\x.ov\"},\n"
            "  \"procedures\": [\n"
            "    {\"name\": \"abs\", \"file_idx\": 4294967295, \"line\": 0, \"calls\": 1, "
            "\"cumulative_ms\": 0.012, \"self_ms\": 0.012, \"max_depth\": 0},\n"
            "    {\"name\": \"twice\", \"file_idx\": 1, \"line\": 4, \"calls\": 2, "
            "\"cumulative_ms\": 0.004, \"self_ms\": 0.004, \"max_depth\": 1}\n"
            "  ],\n"
            "  \"lines\": [\n"
            "    {\"file_idx\": 1, \"line\": 1, \"calls\": 4, \"cumulative_ms\": 0.000, "
            "\"self_ms\": 0.000},\n"
            "    {\"file_idx\": 2, \"line\": 2, \"calls\": 2, \"cumulative_ms\": 0.003, "
            "\"self_ms\": 0.003}\n"
            "  ],\n"
            "  \"edges\": [\n"
            "    {\"caller\": null, \"callee\": \"twice\", \"calls\": 2, \"cumulative_ms\": "
            "0.004},\n"
            "    {\"caller\": \"twice\", \"callee\": \"abs\", \"calls\": 1, \"cumulative_ms\": "
            "0.012}\n"
            "  ]\n"
            "}");
        // Valid JSON whose values have the wrong type or place. The file keys "2" and "02" are the
        // same number when read as one, so both ways must also agree on the path that stays.
        QTest::newRow("wrong types and elements")
            << QByteArray("{\"session\": [1, 2], \"files\": {\"x\": 3, \"2\": \"/b.ov\", \"02\": "
                          "\"/c.ov\", \"-1\": true},\n"
                          "                \"procedures\": [7, \"p\", null, {\"name\": 5, "
                          "\"calls\": 1.5, \"line\": \"3\",\n"
                          "                \"file_idx\": -2, \"max_depth\": 1e3, \"self_ms\": "
                          "\"9\", \"extra\": {\"deep\": [[{}]]}}],\n"
                          "                \"lines\": {\"not\": \"an array\"}, \"edges\": "
                          "[{\"caller\": 4, \"callee\": null,\n"
                          "                \"calls\": true, \"cumulative_ms\": -0.5e-2}, []]}");
        // Values at the edges of the number types: 2^64 - 1 is past qint64, 2^63 - 1 is its
        // largest, and 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold.
        // Whole numbers also come with a fraction or an exponent, as 1.0e1 for 10.
        QTest::newRow("big and odd numbers")
            << QByteArray("{\"session\": {\"total_calls\": 18446744073709551615, \"unique_procs\": "
                          "9223372036854775807,\n"
                          "                \"unique_lines\": 9007199254740993, \"num_threads\": "
                          "-0, \"duration_ms\": 1E2},\n"
                          "                \"procedures\": [{\"name\": \"n\", \"calls\": "
                          "3000000000, \"line\": 2147483648.0,\n"
                          "                \"file_idx\": 4294967295, \"max_depth\": 1.0e1}]}");
        // Keys repeated inside one record are still the fast reader's work; a whole section given
        // twice is not, as the "repeated section" row below shows.
        QTest::newRow("repeated keys in a record")
            << QByteArray("{\"procedures\": [{\"name\": \"a\", \"name\": \"b\", \"calls\": 2, "
                          "\"calls\": \"x\"}],\n"
                          "                             \"edges\": [{\"callee\": \"f\", "
                          "\"caller\": \"g\", \"caller\": null}]}");
        QTest::newRow("escapes and empty texts") << QByteArray(
            "{\"files\": {\"1\": \"tab\\there \\\"q\\\" back\\\\slash\\/ \\n\", \"\": \"none\"},\n"
            "                \"procedures\": [{\"name\": \"\"}], \"edges\": [{\"caller\": \"\", "
            "\"callee\": \"a\\rb\"}]}");
        QTest::newRow("empty arrays and whitespace")
            << QByteArray("\r\n\t {\"procedures\" : [ ] ,\"lines\":[],\"edges\":[ ]}\n\n");
    }

    void sameAsQt() {
        QFETCH(QByteArray, json);
        ProfileData fast;
        // Without this check a reader that declined everything would pass, as both sides of the
        // comparison would then come from Qt's parser.
        QVERIFY(readProfileJson(json, fast)); // the fast reader takes it
        QVERIFY(fast.parseJson(json));
        ProfileData qt;
        // Shows that the added member still turns the fast reader away; otherwise the comparison
        // would set it against itself.
        QVERIFY(!readProfileJson(throughQt(json), qt));
        // Drops whatever the declined read may have left, so that the parse starts from empty
        // data.
        qt.clear();
        QVERIFY2(qt.parseJson(throughQt(json)), qPrintable(qt.errorString()));
        QCOMPARE(dump(fast), dump(qt));
        // dump() leaves these lookup tables out, so they are compared on their own.
        QCOMPARE(fast.edgesByCaller, qt.edgesByCaller);
        QCOMPARE(fast.procedureByName, qt.procedureByName);
    }

    void declinedInputStillReads_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // Only the start of the expected message: the offset that follows it is not compared.
        QTest::addColumn<QString>("error");
        // The two bytes c3 a9 are é in UTF-8. A hex escape takes every hex digit after it, so the
        // slash also ends the second one.
        QTest::newRow("non-ASCII path")
            << QByteArray("{\"files\": {\"1\": \"/h\xc3\xa9/a.ov\"}}") << true << QString();
        QTest::newRow("repeated section")
            << QByteArray("{\"edges\": [{\"callee\": \"a\"}], \"edges\": [{\"callee\": \"b\"}]}")
            << true << QString();
        QTest::newRow("trailing text")
            << QByteArray("{} x") << false << QStringLiteral("JSON parse error at offset ");
        QTest::newRow("trailing comma") << QByteArray("{\"lines\": [1,]}") << false
                                        << QStringLiteral("JSON parse error at offset ");
        QTest::newRow("leading zero") << QByteArray("{\"session\": {\"total_calls\": 01}}") << false
                                      << QStringLiteral("JSON parse error at offset ");
        // Well-formed JSON, but no object at the root, hence a different message from the syntax
        // errors above.
        QTest::newRow("array root")
            << QByteArray("[{}]") << false << QStringLiteral("Invalid profile data format");
    }

    void declinedInputStillReads() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        ProfileData data;
        QVERIFY(!readProfileJson(json, data));
        data.clear();
        QCOMPARE(data.parseJson(json), ok);
        QVERIFY2(data.errorString().startsWith(error), qPrintable(data.errorString()));
        // The tag is a plain C string; the QByteArray makes this compare the text and not the
        // pointers. A renamed row must be renamed here too, or its extra check no longer runs.
        if (QTest::currentDataTag() == QByteArray("non-ASCII path"))
            QCOMPARE(data.filePathOf(1), QStringLiteral("/h\u00e9/a.ov"));
        // One edge means that one of the two sections stays and they are not joined.
        if (QTest::currentDataTag() == QByteArray("repeated section"))
            QCOMPARE(data.edgeList.size(), 1);
    }
};

ORVIK_QT_TEST(ProfileJsonReaderTest)
#include "profilejsonreader_test.moc"
