// The graph file reader (graphfilejson and GraphJSONLoader::readGraphFile)
// against QJsonDocument, which it stands in for: every document reads to the
// same values (numbers to the last bit) and the same graph records, and
// every document Qt refuses gets the same error at the same offset.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "plotfile/graphfilejson.h"
#include "plotfile/graphjsonloader.h"
#include "qttest.h"

namespace {

using graphfilejson::Document;

// Comparing bits instead of values tells -0.0 from 0.0, which == calls equal, and lets two NaNs
// with the same bits match, which == never does.
uint64_t bitsOf(double d) {
    uint64_t b;
    memcpy(&b, &d, 8);
    return b;
}

// A file that can't be opened comes back as an empty array, so a test that relies on a fixture
// should check that it isn't empty, as everyTruncation and recordsAsBefore do.
QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value built again through QJsonArray and QJsonObject, which keep an
// integer beyond 2^53 that they are given as the nearest double: what a
// conversion into them can give at best.
QJsonValue rebuilt(const QJsonValue& v) {
    // Containers are rebuilt from the bottom up, so a big integer at any depth passes through
    // append or insert. Scalars at the top are returned unchanged.
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray()) a.append(rebuilt(e));
        return a;
    }
    if (v.isObject()) {
        QJsonObject o;
        const QJsonObject from = v.toObject();
        for (auto i = from.begin(); i != from.end(); ++i) o.insert(i.key(), rebuilt(i.value()));
        return o;
    }
    return v;
}

// The first difference between the reader's value and Qt's at path and
// below, "" if none: the kind, every conversion the loader uses but the
// conversion into a QJsonValue (see differenceOf), numbers bit for bit.
QString differenceAt(const graphfilejson::Value& mine, const QJsonValue& qt, const QString& path) {
    const auto where = [&](const QString& what) { return path + ": " + what; };
    if (mine.isNull() != qt.isNull() || mine.isBool() != qt.isBool() ||
        mine.isDouble() != qt.isDouble() || mine.isString() != qt.isString() ||
        mine.isArray() != qt.isArray() || mine.isObject() != qt.isObject() ||
        mine.isUndefined() != qt.isUndefined())
        return where(QStringLiteral("kind %1").arg(int(qt.type())));
    // The odd default checks the fallback too: for a value that isn't a number, both sides have to
    // hand back -7.5 itself and not 0.
    if (bitsOf(mine.toDouble(-7.5)) != bitsOf(qt.toDouble(-7.5)))
        return where(QStringLiteral("toDouble %1, Qt %2")
                         .arg(mine.toDouble(-7.5), 0, 'g', 17)
                         .arg(qt.toDouble(-7.5), 0, 'g', 17));
    // Qt gives the default for a number that is not whole or does not fit an int, so 1.5 and
    // 2147483648 must both come out as -7 here, while -2147483648 comes out as itself.
    if (mine.toInt(-7) != qt.toInt(-7)) return where("toInt");
    if (mine.toString() != qt.toString()) return where("toString");
    // Containers are left out because converting one to a QVariant converts its whole subtree, and
    // this function runs again on each element anyway.
    if (!qt.isArray() && !qt.isObject()) {
        const QVariant a = mine.toVariant(), b = qt.toVariant();
        if (a.userType() != b.userType() || a.toLongLong() != b.toLongLong() ||
            bitsOf(a.toDouble()) != bitsOf(b.toDouble()) || a.toInt() != b.toInt() ||
            a.toString() != b.toString())
            return where(QStringLiteral("toVariant %1").arg(b.typeName()));
    }
    if (qt.isArray()) {
        const graphfilejson::Array a = mine.toArray();
        const QJsonArray b = qt.toArray();
        // Sizes must match before the loops, which index both arrays up to Qt's size.
        if (a.size() != b.size()) return where("array size");
        for (int i = 0; i < b.size(); ++i) {
            const QString d = differenceAt(a.at(i), b.at(i), path + "[" + QString::number(i) + "]");
            if (!d.isEmpty()) return d;
        }
        // numbers() may return null, and the block is then not checked. Where there is a block,
        // each element must be a number with the same bits or a null stored as the NaN
        // 0x7FFFFFFF00000000; an element of any other kind is reported as a difference.
        if (const double* n = a.numbers())
            for (int i = 0; i < b.size(); ++i)
                if (!(b.at(i).isNull()
                          ? bitsOf(n[i]) == 0x7FFFFFFF00000000ull
                          : b.at(i).isDouble() && bitsOf(n[i]) == bitsOf(b.at(i).toDouble())))
                    return where("number block");
    }
    if (qt.isObject()) {
        const graphfilejson::Object a = mine.toObject();
        const QJsonObject b = qt.toObject();
        // Walking Qt's keys finds those the reader lacks. A key that only the reader has goes
        // unnoticed here and shows up in differenceOf, where whole objects are compared.
        for (const QString& key : b.keys()) {
            const QByteArray latin = key.toLatin1();
            // toLatin1 replaces characters it can't hold, so a key that doesn't survive the round
            // trip can't be looked up this way. Its value is still compared through toJsonValue in
            // differenceOf.
            if (QString::fromLatin1(latin) != key) continue; // lookups take Latin-1 keys
            if (!a.contains(QLatin1String(latin))) return where("keys");
            const QString d =
                differenceAt(a.value(QLatin1String(latin)), b.value(key), path + "." + key);
            if (!d.isEmpty()) return d;
        }
    }
    return {};
}

// differenceAt, then the conversion that hands the document's other parts
// to their readers (and an object's distinct keys, which only it gives),
// compared once for the whole tree: QJsonValue's equality is deep, and a
// container's conversion converts each of its elements in turn, so one
// comparison at the top covers every level. (Compared at every level, the
// conversions of a document 1024 levels deep took minutes under the
// address checker: each level converted the whole tree below it again.)
QString differenceOf(const graphfilejson::Value& mine, const QJsonValue& qt, const QString& path) {
    // The detailed walk goes first because it names the path of the difference; the whole-tree
    // comparison below can only say that there is one.
    const QString d = differenceAt(mine, qt, path);
    if (!d.isEmpty()) return d;
    if (qt.isObject() && mine.toObject().toJsonObject().keys() != qt.toObject().keys())
        return path + ": keys";
    if (mine.toJsonValue() != rebuilt(qt)) return path + ": toJsonValue";
    return {};
}

// Both parsers on the same bytes: the same error and offset, or the same
// tree. Returns "" when they agree.
QString compareParsers(const QByteArray& text) {
    QJsonParseError qtError;
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
    QJsonParseError error;
    const Document mine = Document::fromJson(text.constData(), size_t(text.size()), &error);
    // Offsets are compared only when Qt reports an error; on success just the error codes have to
    // match.
    if (error.error != qtError.error ||
        (qtError.error != QJsonParseError::NoError && error.offset != qtError.offset))
        return QStringLiteral("error %1 at %2, Qt %3 at %4")
            .arg(error.error)
            .arg(error.offset)
            .arg(qtError.error)
            .arg(qtError.offset);
    // Agreeing on the error is not enough: the reader must also leave no array or object behind
    // from the part it had parsed.
    if (qtError.error != QJsonParseError::NoError)
        return mine.isObject() || mine.isArray() ? "a tree after an error" : "";
    // Only Qt's document picks the branch. If the reader's root is of the other kind, differenceAt
    // reports it as a kind difference at $.
    if (qt.isObject()) return differenceOf(mine.rootValue(), qt.object(), "$");
    return differenceOf(mine.rootValue(), qt.array(), "$");
}

// Owns the graphs in its list and clears them on destruction, so the early returns of compareFiles
// release them too. Copying is deleted because two holders of the same pointers would clear each
// graph twice.
struct Records {
    QList<QPair<qwtGraph*, SceneSettings>> list;
    Records() = default;
    explicit Records(QList<QPair<qwtGraph*, SceneSettings>> l) : list(std::move(l)) {}
    Records(const Records&) = delete;
    ~Records() {
        for (auto& p : list) GraphicsUtil::clearGraph(p.first);
    }
};

// memcmp takes in every byte of the struct, including any padding, and compares pointer members by
// address. Callers therefore null the pointers in copies first and compare what they point to
// separately.
template <typename T> bool sameBytes(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) == 0;
}

// Null on one side only is a difference; null on both sides is a match and nothing is read.
// Otherwise both vectors must hold at least n doubles, which callers ensure by comparing the
// records, lengths included, beforehand.
QString compareNumbers(const void* a, const void* b, uint64_t n, const char* what) {
    if ((a == nullptr) != (b == nullptr)) return QString(what) + " allocated on one side";
    for (uint64_t i = 0; a && i < n; ++i)
        if (bitsOf(static_cast<const double*>(a)[i]) != bitsOf(static_cast<const double*>(b)[i]))
            return QStringLiteral("%1[%2]").arg(what).arg(i);
    return {};
}

// Same null rule as compareNumbers, but the vectors hold char pointers. The texts are compared,
// not the addresses, and each of the first n entries must be a valid string because strcmp reads
// it.
QString compareLabels(const void* a, const void* b, uint64_t n, const char* what) {
    if ((a == nullptr) != (b == nullptr)) return QString(what) + " allocated on one side";
    for (uint64_t i = 0; a && i < n; ++i)
        if (strcmp(static_cast<char* const*>(a)[i], static_cast<char* const*>(b)[i]) != 0)
            return QStringLiteral("%1[%2]").arg(what).arg(i);
    return {};
}

// Records of the reader against those of readGraphs over QJsonDocument:
// every byte of every record, every element of its vectors.
QString compareRecords(const Records& mine, const Records& qt) {
    // Needed before the loop, which indexes both lists by the size of Qt's.
    if (mine.list.size() != qt.list.size()) return "graph count";
    for (int g = 0; g < qt.list.size(); ++g) {
        const QString at = QStringLiteral("graph %1: ").arg(g);
        const qwtGraph* a = mine.list[g].first;
        const qwtGraph* b = qt.list[g].first;
        const SceneSettings& s = mine.list[g].second;
        const SceneSettings& t = qt.list[g].second;
        // Gathering the fields into plain double arrays lets a single memcmp compare them bit for
        // bit, so a zero with the wrong sign counts as a difference.
        const double sf[] = {s.x,       s.y,       s.w,       s.h,     s.legendX,
                             s.legendY, s.legendW, s.legendH, s.zOrder};
        const double tf[] = {t.x,       t.y,       t.w,       t.h,     t.legendX,
                             t.legendY, t.legendW, t.legendH, t.zOrder};
        if (memcmp(sf, tf, sizeof sf) != 0 || s.pairId != t.pairId) return at + "scene";
        // Shallow copies, so the pointers can be nulled for the byte comparison while the
        // originals keep theirs for the element checks below and for the cleanup in Records.
        qwtGraph ca = *a, cb = *b;
        ca.curves = cb.curves = nullptr;
        ca.zLevels = cb.zLevels = nullptr;
        ca.zColors = cb.zColors = nullptr;
        // This has to come before the vectors: it proves that both records carry the same counts,
        // so the counts taken from b below are right for a as well.
        if (!sameBytes(ca, cb)) return at + "record";
        QString d = compareNumbers(a->zLevels, b->zLevels, uint64_t(b->zLevelCount), "zLevels");
        if (d.isEmpty())
            d = compareLabels(a->zColors, b->zColors, uint64_t(b->zColorCount), "zColors");
        if (!d.isEmpty()) return at + d;
        if ((a->curves == nullptr) != (b->curves == nullptr)) return at + "curves";
        // The null test on b is enough for both sides, as the line above has returned if only one
        // of them had curves.
        for (int k = 0; b->curves && k < b->curveCount; ++k) {
            const qwtCurve& x = a->curves[k];
            const qwtCurve& y = b->curves[k];
            qwtCurve cx = x, cy = y;
            cx.xData = cx.yData = cy.xData = cy.yData = nullptr;
            cx.zData = cx.vData = cy.zData = cy.vData = nullptr;
            // Also settles that the lengths and the string label flags agree, which the checks
            // below rely on when they use only y's.
            if (!sameBytes(cx, cy)) return at + QStringLiteral("curve %1").arg(k);
            // The same pointer holds either char pointers or doubles, and the flag says which.
            // Reading it the wrong way would treat numbers as addresses. z and v are read as
            // doubles in all cases.
            d = y.useStringLabelsX ? compareLabels(x.xData, y.xData, y.xLength, "x")
                                   : compareNumbers(x.xData, y.xData, y.xLength, "x");
            if (d.isEmpty())
                d = y.useStringLabelsY ? compareLabels(x.yData, y.yData, y.yLength, "y")
                                       : compareNumbers(x.yData, y.yData, y.yLength, "y");
            if (d.isEmpty()) d = compareNumbers(x.zData, y.zData, y.zLength, "z");
            if (d.isEmpty()) d = compareNumbers(x.vData, y.vData, y.vLength, "v");
            if (!d.isEmpty()) return at + QStringLiteral("curve %1 ").arg(k) + d;
        }
    }
    return {};
}

// A graph file through both paths: readGraphFile against QJsonDocument
// with readGraphs, as the graphics page read it before.
QString compareFiles(const QByteArray& text) {
    QJsonParseError qtError;
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
    GraphFileContents file = GraphJSONLoader::readGraphFile(text);
    // Takes over the graph pointers right away, so they are cleared whichever check below returns
    // first.
    Records mine(file.graphs);
    if (file.error.error != qtError.error ||
        (qtError.error != QJsonParseError::NoError && file.error.offset != qtError.offset))
        return QStringLiteral("error %1 at %2, Qt %3 at %4")
            .arg(file.error.error)
            .arg(file.error.offset)
            .arg(qtError.error)
            .arg(qtError.offset);
    // A shared error does not end the comparison. Qt's document is then empty, so the checks from
    // here on require a refused file to yield no object, an empty document, no graphs array and
    // the same records as an empty list.
    if (file.isObject != qt.isObject()) return "top level";
    QJsonObject rest = qt.object();
    // take removes the entry whatever its kind, so with "graphs": {} the reader's document must
    // lack the key too. Without the key it gives an undefined value, whose toArray below is empty.
    const QJsonValue graphs = rest.take(QStringLiteral("graphs"));
    if (file.document != rebuilt(rest).toObject()) return "document without its graphs";
    if (file.hasGraphs != graphs.isArray()) return "graphs array";
    GraphJSONLoader loader(nullptr);
    const Records theirs(loader.readGraphs(graphs.toArray(), 2));
    return compareRecords(mine, theirs);
}

// A graph file whose values are the numbers and texts that a parser of
// its own could get wrong.
QByteArray edgeFile() {
    return fixture("edges.plot");
}

// One curve of doubles from random bit patterns (every finite double is as
// likely as another: subnormals, huge and tiny exponents, both signs) at
// full precision and in Qt's shortest form, and random integers of any size.
QByteArray randomDoubles() {
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    QRandomGenerator random(3);
    QByteArray x, y, z;
    for (int i = 0; i < 4000; ++i) {
        double d;
        // Bit patterns with all exponent bits set are infinities or NaNs, which JSON can't write;
        // about one draw in 2048 is thrown away.
        do {
            const quint64 bits = random.generate64();
            memcpy(&d, &bits, 8);
        } while (!std::isfinite(d));
        // 17 significant digits are enough to identify any double exactly, so the text has only
        // one right reading.
        x += (i ? "," : "") + QByteArray::number(d, 'g', 17);
        y += (i ? "," : "") + QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        // Shifting by 0 to 63 spreads the sizes: 0 keeps the full 64-bit number, 63 leaves only 0
        // or -1. Without the shift nearly all integers would be 18 or 19 digits long.
        const qint64 n = qint64(random.generate64()) >> random.bounded(64);
        z += (i ? "," : "") + QByteArray::number(n);
    }
    // The two lengths of 4000 repeat the loop count above and have to change along with it.
    return "{\"version\": 2, \"graphs\": [{\"curves\": [{\"x\": {\"length\": 4000, \"data\": [" +
           x + "]}, \"y\": {\"length\": 4000, \"data\": [" + y + "]}, \"z\": {\"data\": [" + z +
           "]}}]}]}";
}

} // namespace

// The helpers return an empty string for agreement and a description otherwise, so comparing with
// QString() prints the first difference as the failure message.
class GraphFileReaderTest : public QObject {
    Q_OBJECT

  private slots:
    // Documents both parsers accept, read to the same values; the cases
    // are those where a parser of its own would most likely part from Qt.
    void acceptsAsQt_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zeros") << QByteArray("[0, -0, 0.0, -0.0, -0e5, 0e-99999, -0.000]");
        // 2.4703282292062328e-324 lies just above half the smallest subnormal and rounds up to it.
        // The neighbour ending in 327 rounds to zero and is among the refused documents.
        QTest::newRow("subnormals")
            << QByteArray("[5e-324, 4.9406564584124654e-324, 2.4703282292062328e-324, 1e-310,"
                          " -2.2250738585072011e-308, 2.2250738585072014e-308]");
        // 1.7976931348623158e308 is above the largest double but still rounds down to it; with a
        // final 9 it overflows and is refused.
        QTest::newRow("largest") << QByteArray(
            "[1e308, 1.7976931348623157e308, -1.7976931348623158e308, 1e+308]");
        QTest::newRow("exponents") << QByteArray("[1e5, 1E5, 1e+5, 1e-5, 1.5e3, 2.5e9, 1e16,"
                                                 " 1e0, 0e0, 12e-1, 1e-0]");
        // The JSON grammar wants a digit on both sides of the point, but Qt accepts these, so the
        // reader has to as well.
        QTest::newRow("laxer forms") << QByteArray("[.5, -.5, 1., 1.e5, -1.E-2, 0.]");
        // 9007199254740993 is 2^53 + 1 and has no double of its own. 9223372036854775807 is the
        // largest 64-bit integer, so the next number up can only be kept as a double.
        QTest::newRow("integers past 2^53")
            << QByteArray("[9007199254740992, 9007199254740993, -9007199254740993,"
                          " 9223372036854775807, 9223372036854775808, -9223372036854775808,"
                          " -9223372036854775809, 18446744073709551616,"
                          " 123456789012345678901234567890, 1234567890123456789]");
        // Whole values written as doubles, on both sides of the 64-bit limit: 4e18 fits, 9.3e18
        // does not.
        QTest::newRow("integral doubles")
            << QByteArray("[2.0, -3.0e0, 9007199254740994.0, 4e18, 9.3e18, 1e19, 2147483648.0,"
                          " -2147483648.0, -2147483649.0]");
        // The last number differs from a refused one only in its final digit, 6 instead of 5,
        // which lifts it above half the smallest subnormal. A parser that drops late digits would
        // get it wrong.
        QTest::newRow("long mantissas")
            << QByteArray("[3.14159265358979323846264338327950288419716939937510582097494459,"
                          " 0.1000000000000000055511151231257827021181583404541015625,"
                          " 2.47032822920623272088284396434110686182529901307162382212792841"
                          "26e-324]");
        QTest::newRow("int range for toInt")
            << QByteArray("[2147483647, 2147483648, -2147483648, -2147483649, 1.5, -1.5]");
        QTest::newRow("numbers with nulls") << QByteArray("[1, null, 2.5, null]");
        QTest::newRow("mixed array")
            << QByteArray("[1, 9007199254740993, null, \"s\", true, false, [2], {\"a\": 3}, 4]");
        // 9007199254740995 lies midway between two doubles and rounds to 9007199254740996 in a
        // number block, while toVariant of the element must still give the exact integer.
        QTest::newRow("big integer in numbers") << QByteArray("[1, 2, 9007199254740995, 3]");
        QTest::newRow("escapes") << QByteArray(
            "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\", \"\\u0041\\u00e9\\u20AC\\uffff\", \"\\u0000\"]");
        QTest::newRow("surrogates") << QByteArray(
            "[\"\\ud83d\\ude00\", \"\\ud800\", \"\\udc00x\", \"\\ude00\\ud83d\", \"\\uD834\"]");
        QTest::newRow("unknown escapes") << QByteArray("[\"\\x\\q\\'\\ \", \"\\0\"]");
        // The literal is split because "\xc3A" would be read as one hexadecimal escape.
        QTest::newRow("escaped high byte") << QByteArray("[\"\\\xc3"
                                                         "A\"]");
        QTest::newRow("utf-8") << QByteArray(
            "[\"\xc3\xa9\", \"\xe2\x82\xac\", \"\xf0\x9f\x98\x80\", \"\xef\xbf\xbf\","
            " \"\xef\xb7\x90\", \"\xf4\x8f\xbf\xbf\", \"a\xc3\xa9\\n\xe2\x82\xac\"]");
        QTest::newRow("raw control characters") << QByteArray("[\"a\tb\x01\x7f\", \"\x1f\"]");
        QTest::newRow("duplicate keys")
            << QByteArray("{\"a\": 1, \"b\": 2, \"a\": [3], \"\\u0061\": \"last\"}");
        QTest::newRow("unicode keys") << QByteArray("{\"\xc3\xa9\": 1, \"\": 2, \"\\n\": 3}");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf [1]");
        QTest::newRow("white space") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" :{} }\n");
        QTest::newRow("empty containers") << QByteArray("[[], {}, [[]], [{}], \"\"]");
        QTest::newRow("literals") << QByteArray("[true, false, null, [null], {\"n\": null}]");
        // The deepest nesting Qt accepts; 1025 levels are among the refused documents.
        QTest::newRow("1024 arrays deep") << QByteArray(1024, '[') + QByteArray(1024, ']');
        // 1023 wrapping objects and the innermost {} make 1024 levels.
        QTest::newRow("1024 objects deep")
            << QByteArray("{\"a\":").repeated(1023) + "{}" + QByteArray(1023, '}');
    }
    void acceptsAsQt() {
        QFETCH(QByteArray, text);
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        // Without this a document that both parsers refuse alike would pass as accepted.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(compareParsers(text), QString());
    }

    // Values pinned here from IEEE 754 itself, not from either parser.
    void numbersToTheBit() {
        const QByteArray text = "[-0, -0.0, 5e-324, 1e308, 9007199254740992.5, 0.1,"
                                " -9223372036854775809, 1.7976931348623157e308, null]";
        const Document doc = Document::fromJson(text.constData(), size_t(text.size()));
        // A null among the numbers must not cost the array its block. The pointer is used after
        // the temporary array is gone, so the block has to live as long as doc.
        const double* n = doc.array().numbers();
        QVERIFY(n);
        // Both -0 and -0.0 are expected as positive zero. 5e-324 is the smallest subnormal, bit
        // pattern 1; 9007199254740992.5 rounds to 2^53 and -9223372036854775809 to -2^63.
        const uint64_t want[] = {0,
                                 0,
                                 1,
                                 0x7fe1ccf385ebc8a0ull,
                                 0x4340000000000000ull,
                                 0x3fb999999999999aull,
                                 0xc3e0000000000000ull,
                                 0x7fefffffffffffffull,
                                 0x7FFFFFFF00000000ull};
        for (int i = 0; i < int(std::size(want)); ++i)
            QVERIFY2(bitsOf(n[i]) == want[i], qPrintable(QString::number(i)));
        // The integer beyond 2^53 keeps its exact value where the array is
        // read element by element.
        const QByteArray big = "[9007199254740993, \"s\"]";
        const Document d2 = Document::fromJson(big.constData(), size_t(big.size()));
        QCOMPARE(d2.array().at(0).toVariant().toLongLong(), 9007199254740993ll);
    }

    // Documents Qt refuses: the same error code at the same offset.
    void refusesAsQt_data() {
        QTest::addColumn<QByteArray>("text");
        const char* cases[] = {
            "",
            " ",
            "\xef\xbb\xbf",
            "\xef\xbb",
            "null",
            "5",
            "\"s\"",
            "x",
            // truncated
            "[",
            "{",
            "[1",
            "[1 ",
            "[1,",
            "[1,2",
            "[\"a\"",
            "[\"a\",",
            "[\"a\\n\"",
            "[\"a\\n",
            "[\"\\",
            "[\"\\u",
            "[\"\\u12",
            "{\"a\"",
            "{\"a",
            "{\"a\":",
            "{\"a\":1",
            "{\"a\":1,",
            "{\"a\":1,\"b\"",
            "[tru",
            "[true",
            "[nul",
            "[fals",
            "[-",
            "[1e",
            "[{\"a\":[1,2",
            // trailing garbage
            "{}x",
            "[1]]",
            "{} {}",
            "[1] 2",
            "{\"a\":1}{",
            // bad escapes
            "[\"\\u12\"]",
            "[\"\\uzzzz\"]",
            "[\"\\u00G0\"]",
            "[\"a\\u\"]",
            // bad UTF-8
            "[\"\xff\"]",
            "[\"\xc0\x80\"]",
            "[\"\xc1\xbf\"]",
            "[\"\xe0\x80\x80\"]",
            "[\"\xed\xa0\x80\"]",
            "[\"\xf4\x90\x80\x80\"]",
            "[\"\xf5\x80\x80\x80\"]",
            "[\"\xe2\x82\"]",
            "[\"\xe2\x82",
            "[\"\x80\"]",
            "[\"a\\n\xff\"]",
            "{\"\xff\":1}",
            "[\"\\\xc3\xa9\"]",
            // numbers
            "[1e400]",
            "[-1e400]",
            "[1e-400]",
            "[2e-324]",
            "[2.4703282292062327e-324]",
            "[1.7976931348623159e308]",
            "[1e99999999999999999999]",
            // exactly half the smallest subnormal: rounds to even, zero
            "[2.4703282292062327208828439643411068618252990130716238221279284125e-324]",
            "[+1]",
            "[.]",
            "[-.]",
            "[.e5]",
            "[1e+]",
            "[-a]",
            "[01]",
            "[00]",
            "[0x10]",
            "[1.5.5]",
            "[1e5e5]",
            "[--1]",
            "[1,\f2]",
            "[1,\v2]",
            // literals and structure
            "[tru]",
            "[nana]",
            "[nul ]",
            "[tree]",
            "[falsx]",
            "[falze]",
            "[nan]",
            "[NULL]",
            "[1,]",
            "[,1]",
            "[,]",
            "[1 2]",
            "[}",
            "{]",
            "{\"a\"}",
            "{\"a\":}",
            "{a:1}",
            "{\"a\":1,}",
            "{\"a\":1 \"b\":2}",
            "{\"a\" 1}",
            "{,}",
            "{\"a\":1,,\"b\":2}",
            "[\"a\":1]",
            "{1:2}",
            "[[[]]",
            "[{]}",
        };
        for (const char* c : cases)
            QTest::newRow(qPrintable("'" + QString::fromLatin1(c) + "'")) << QByteArray(c);
        // These two need an explicit length, since a QByteArray built from a plain C string, as in
        // the loop above, would stop at the NUL.
        QTest::newRow("NUL inside") << QByteArray("[1,\0 2]", 7);
        QTest::newRow("NUL after") << QByteArray("[]\0", 3);
        QTest::newRow("1025 arrays deep") << QByteArray(1025, '[') + QByteArray(1025, ']');
        QTest::newRow("1025 objects deep")
            << QByteArray("{\"a\":").repeated(1024) + "{}" + QByteArray(1024, '}');
        // Both too deep and unterminated, so this pins which of the two errors is reported, and
        // where.
        QTest::newRow("deep and unterminated") << QByteArray(5000, '[');
    }
    void refusesAsQt() {
        QFETCH(QByteArray, text);
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        QCOMPARE(compareParsers(text), QString());
    }

    // Every prefix of real graph files: each truncation refused as Qt
    // refuses it.
    void everyTruncation() {
        for (const QByteArray& text : {fixture("full.plot"), edgeFile()}) {
            // An unreadable fixture would otherwise run no rounds and pass.
            QVERIFY(!text.isEmpty());
            // Stops one byte short of the whole file. A prefix that lacks only trailing white
            // space is still complete; compareParsers then compares the trees.
            for (int n = 0; n < text.size(); ++n) {
                const QString d = compareParsers(text.left(n));
                QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("%1 bytes: %2").arg(n).arg(d)));
            }
        }
    }

    // The graph files of the tests, and one full of edge values, through both
    // paths: the same records to the last byte, the same rest of the document.
    void recordsAsBefore_data() {
        QTest::addColumn<QByteArray>("text");
        for (const char* name : {"full.plot", "hostile.plot"}) QTest::newRow(name) << fixture(name);
        const QDir damaged(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/fixtures/damaged"));
        // Rows come from the directory listing, so a new .plot file placed there is tested without
        // a change here.
        for (const QString& name : damaged.entryList({"*.plot"}, QDir::Files))
            QTest::newRow(qPrintable("damaged/" + name)) << fixture("damaged/" + name);
        QTest::newRow("edge values") << edgeFile();
        // Qt refuses 1e-400, so this takes a full-sized file down the error path. It works only
        // while edges.plot contains the text 1e-300; otherwise the row just repeats the one above.
        QTest::newRow("edge values, bad number") << edgeFile().replace("1e-300", "1e-400");
        // As the graph writer puts it: compact, numbers in Qt's shortest form.
        QTest::newRow("written by Qt")
            << QJsonDocument::fromJson(edgeFile()).toJson(QJsonDocument::Compact);
        QTest::newRow("random doubles") << randomDoubles();
        QTest::newRow("top-level array") << QByteArray("[{\"graphs\": []}]");
        QTest::newRow("graphs not an array") << QByteArray("{\"version\": 2, \"graphs\": {}}");
        QTest::newRow("no graphs") << QByteArray("{\"version\": 2, \"scene\": {\"a\": [1, 2]}}");
        // The graphs arrays differ in length, so a reader that kept the records of the wrong one,
        // or of both, fails on the graph count.
        QTest::newRow("graphs twice")
            << QByteArray("{\"graphs\": [{\"bkgColor\": \"a\"}], \"graphs\": [{}, {}]}");
    }
    void recordsAsBefore() {
        QFETCH(QByteArray, text);
        QVERIFY(!text.isEmpty());
        QCOMPARE(compareFiles(text), QString());
    }

    // Damaged graph files, random bytes changed: parsed or refused as Qt does
    // it, and read into the same records when parsed.
    void mutatedFilesAsQt() {
        // A fixed seed again, so each run makes the same changes.
        QRandomGenerator random(1141);
        const char pool[] = "{}[],:\"\\0123456789-+.eEnultrfase \t\xc3\xa9\xff";
        int parsed = 0;
        for (const QByteArray& original :
             {fixture("full.plot"), fixture("hostile.plot"), edgeFile()}) {
            for (int round = 0; round < 1500; ++round) {
                QByteArray text = original;
                const int changes = 1 + random.bounded(3);
                for (int m = 0; m < changes; ++m) {
                    // bounded needs a positive size. At most 8 bytes can be gone before the third
                    // change, so any file longer than that is never used up.
                    const int at = random.bounded(text.size());
                    switch (random.bounded(3)) {
                    case 0:
                        // The - 1 leaves out the terminating NUL of the pool.
                        text[at] = pool[random.bounded(int(sizeof pool - 1))];
                        break;
                    case 1:
                        text.remove(at, 1 + random.bounded(4));
                        break;
                    default:
                        text.insert(at, pool[random.bounded(int(sizeof pool - 1))]);
                    }
                }
                // Each damaged text goes through compareFiles, which covers the error as well as
                // the records.
                const QString d = compareFiles(text);
                QVERIFY2(d.isEmpty(), qPrintable(d + "\n" + QString::fromLatin1(text)));
                parsed += QJsonDocument::fromJson(text).isObject();
            }
        }
        // Guards against a run in which nearly all of the 4500 damaged files are refused, which
        // would hardly compare any records.
        QVERIFY(parsed > 100);
    }

    void readsWholeFiles() {
        QTemporaryDir dir;
        const QString name = dir.path() + "/a.plot";
        // Three files in a row are not one valid document, which doesn't matter: readFile has to
        // return the bytes as they are.
        const QByteArray text = edgeFile().repeated(3);
        {
            // The inner scope closes the file, so everything is written out before readFile opens
            // it.
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QByteArray bytes;
        QString error;
        QVERIFY(GraphJSONLoader::readFile(name, &bytes, &error));
        QCOMPARE(bytes, text);
        {
            QFile f(name);
            // Opening for writing alone truncates the file, leaving it empty.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // An empty file counts as success, and bytes still holds the earlier content, so readFile
        // has to overwrite it and not leave it alone.
        QVERIFY(GraphJSONLoader::readFile(name, &bytes, &error));
        QCOMPARE(bytes, QByteArray());
        QVERIFY(!GraphJSONLoader::readFile(dir.path() + "/missing.plot", &bytes, &error));
        QVERIFY(!error.isEmpty());
        // A directory exists but is not a readable file, so it has to fail just as a missing path
        // does.
        QVERIFY(!GraphJSONLoader::readFile(dir.path(), &bytes, &error));
    }
};
ORVIK_QT_TEST(GraphFileReaderTest)

#include "graphfilereader_test.moc"
