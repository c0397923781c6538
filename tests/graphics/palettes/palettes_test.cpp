// Colour palettes read from a directory the test writes, listed, looked up by
// name and count, and blended. Result blocks are decoded here independently
// of the library: 16-byte entries of offset and size, then packed texts.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <dlfcn.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ovgraphics.h"
#include "palettes/colorpalettestore.h"
#include "palettes/palettefile.h"
#include "qttest.h"

using ovgraphics::Colormap;
using ovgraphics::ColorPaletteStore;
using ovgraphics::PaletteFileStatus;

namespace {

// Decodes a result block of `count` texts and checks its layout: texts
// packed in entry order, each size counting its NUL, the block at least the
// rounded-up size.
QStringList decode(void* block, int count) {
    // Damage is reported as a marker text in the list, so the caller's comparison fails and prints
    // what was wrong instead of crashing here.
    if (!block) return {QStringLiteral("<null block>")};
    const auto* bytes = static_cast<const char*>(block);
    // The entries come first, 16 bytes each, and the texts follow: with three texts the first one
    // starts at byte 48.
    const size_t area = size_t(count) * 16;
    uint64_t expected = 0;
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        uint64_t offset, size;
        // Copied bytewise, so the check needs neither alignment nor a struct shared with the
        // library.
        memcpy(&offset, bytes + 16 * i, 8);
        memcpy(&size, bytes + 16 * i + 8, 8);
        // Offsets count from the start of the text area, not of the block. Each must equal the sum
        // of the sizes before it, so gaps and overlaps both show.
        if (offset != expected) return {QStringLiteral("<offset %1 at %2>").arg(offset).arg(i)};
        const char* text = bytes + area + offset;
        if (strlen(text) + 1 != size) return {QStringLiteral("<size %1 at %2>").arg(size).arg(i)};
        texts.append(QString::fromLocal8Bit(text));
        expected += size;
    }
    // One text "Duo" takes 16 + 4 = 20 bytes, rounded up to 24. The allocator may give more than
    // was asked for, so only a lower bound can be checked. The call also requires that the block
    // came from malloc.
    if (malloc_usable_size(block) < (area + expected + 7) / 8 * 8)
        return {QStringLiteral("<block too small>")};
    return texts;
}

// A block as the engine makes one for its string vectors.
std::vector<char> inputBlock(const QStringList& texts) {
    // Room for all entries, zeroed; the texts are appended behind it in the loop.
    std::vector<char> block(size_t(texts.size()) * 16);
    uint64_t offset = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray b = texts[i].toLocal8Bit();
        // The size includes the NUL that QByteArray keeps behind its data, so the insert below
        // copies it too.
        const uint64_t size = uint64_t(b.size()) + 1;
        memcpy(block.data() + 16 * i, &offset, 8);
        memcpy(block.data() + 16 * i + 8, &size, 8);
        // The insert may move the vector's storage, which is why block.data() is fetched anew for
        // each entry and no pointer into it is kept.
        block.insert(block.end(), b.constData(), b.constData() + size);
        offset += size;
    }
    return block;
}

// A failed QVERIFY returns from this helper only, so the calling slot runs on after the failure is
// recorded. The file is closed on return, which puts its content on disk before a store reads it.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The colour i of the count-n list of 'Shades': "#0n0i00".
QString shade(int n, int i) {
    // Both numbers are written as two hexadecimal digits: shade(5, 2) is "#050200". A colour thus
    // tells which list it came from and at which place.
    return QString::asprintf("#%02x%02x00", n, i);
}
QStringList shades(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << shade(n, i);
    return list;
}

// Each palette stands for a case: 'Shades' offers every count from 3 to 9, 'Duo' has a gap at 4
// and its keys out of order, 'Mixed' has blanks around its name and several colour notations,
// 'Bare' has no list, and 'Loose' has no type and fewer colours than its key says.
QByteArray shadesFile() {
    QByteArray lists;
    for (int n = 3; n <= 9; ++n) {
        // The comma can lead every list because the "type" member stands before the first one.
        lists += QByteArray(",\"") + QByteArray::number(n) + "\": [";
        for (int i = 0; i < n; ++i) lists += (i ? ",\"" : "\"") + shade(n, i).toLatin1() + "\"";
        lists += "]";
    }
    return "{\"Shades\": {\"type\": \"Sequential\"" + lists +
           "},\n"
           " \"Duo\": {\"5\": [\"#050000\",\"#050001\",\"#050002\",\"#050003\",\"#050004\"],"
           " \"type\": \"Qualitative\", \"3\": [\"#030000\",\"#030001\",\"#030002\"]},\n"
           " \" Mixed \": {\"type\": \"Sequential\","
           " \"3\": [\"rgb(255, 0, 0)\", \"#FF0000\", \"rgb(1,2,3 )\"],"
           " \"2\": [\"red\", \"#80ff0000\"]},\n"
           " \"Bare\": {\"type\": \"Sequential\"},\n"
           " \"Loose\": {\"4\": [\"#000000\", \"#111111\"]}}";
}

// Files read in name order: a.json, b.JSON (upper-case extension), c.json (damaged:
// it ends the load), d.json (never read); a hidden file and a text file are
// not palette files.
void writePaletteDir(const QString& dir) {
    writeFile(dir + "/a.json", shadesFile());
    // 'shades' differs from 'Shades' in case only and offers just the count 2, so a lookup shows
    // at once which definition won.
    writeFile(dir + "/b.JSON",
              "{\"shades\": {\"type\": \"sequential\", \"2\": [\"#010101\", \"#020202\"]},"
              " \"Warm\": {\"type\": \"Sequential\", \"2\": [\"orange\", \"gold\"]}}");
    // 'Kept' is sound in itself; it is here to show that a damaged file gives none of its
    // palettes.
    writeFile(dir + "/c.json", "{\"Kept\": {\"type\": \"Lost\", \"2\": [\"#000000\", \"#ffffff\"]},"
                               " \"Broken\": {\"x\": [\"#000000\"]}}");
    // Shares the type "Lost" with c.json, so that category must be unknown if both files are left
    // out.
    writeFile(dir + "/d.json", "{\"After\": {\"type\": \"Lost\", \"2\": [\"red\", \"blue\"]}}");
    writeFile(dir + "/.hidden.json", "{\"Hidden\": {\"2\": [\"red\", \"blue\"]}}");
    writeFile(dir + "/notes.txt", "{\"Text\": {\"2\": [\"red\", \"blue\"]}}");
}

// Holds copies of what a call gave, so the block can be freed before a test compares anything. The
// texts stay empty when the code is not 0.
struct Result {
    int code;
    QStringList texts;
    QString message;
};

// Calls the store with a fresh block, count and message each time, so nothing left from an earlier
// call can pass for a result.
Result get(ColorPaletteStore& store, const char* name, int wanted) {
    void* block = nullptr;
    int count = 0;
    char message[1024] = "";
    const int code = store.getPalette(name, wanted, &block, &count, message);
    // Decoding has to come before the free below. On a refusal the block is not read at all, and
    // freeing a null pointer does nothing.
    Result r{code, code == 0 ? decode(block, count) : QStringList(),
             QString::fromLocal8Bit(message)};
    free(block);
    return r;
}

Result list(ColorPaletteStore& store, const char* category) {
    void* block = nullptr;
    int count = 0;
    char message[1024] = "";
    const int code = store.listPalettes(category, &block, &count, message);
    Result r{code, code == 0 ? decode(block, count) : QStringList(),
             QString::fromLocal8Bit(message)};
    free(block);
    return r;
}

// The count is passed apart from the colours, so a test can claim a number of inputs that differs
// from what the block holds.
Result blend(ColorPaletteStore& store, const QStringList& colours, int count, int wanted) {
    std::vector<char> in = inputBlock(colours);
    void* block = nullptr;
    // A value no successful call gives, so a count left unset shows up as a marker text.
    int outCount = -1;
    char message[1024] = "";
    const int code = store.blend(in.data(), count, wanted, &block, &outCount, message);
    Result r{code, {}, QString::fromLocal8Bit(message)};
    if (code == 0) {
        if (outCount != wanted) r.texts << QStringLiteral("<count %1>").arg(outCount);
        // Exactly wanted × 24 bytes: entries at 8 j of size 8.
        const auto* bytes = static_cast<const char*>(block);
        for (int j = 0; j < wanted; ++j) {
            uint64_t offset, size;
            memcpy(&offset, bytes + 16 * j, 8);
            memcpy(&size, bytes + 16 * j + 8, 8);
            // A blended colour is "#rrggbb" and its NUL, 8 bytes, so entry j must have offset 8 j
            // and a NUL as the last byte of its slot. For three colours the texts start at byte 48
            // and the second one at 56.
            if (offset != uint64_t(8 * j) || size != 8 || bytes[16 * wanted + 8 * j + 7] != '\0')
                r.texts << QStringLiteral("<entry %1>").arg(j);
            else
                r.texts << QString::fromLatin1(bytes + 16 * wanted + 8 * j);
        }
    }
    free(block);
    return r;
}

// The first place takes the number asked for, the second the palette's limit; the tests fill them
// in that order.
const char* exceeds = "Warning: Number of colors requested (%1) exceeds maximum available in "
                      "palette (%2). The maximum will be returned.";
const char* fewer = "Warning: Number of colors requested (%1) is fewer than minimum available in "
                    "palette (%2). A truncated minimum will be returned.";

// Works on its own copy, so the expected list passed in keeps its order.
QStringList reversed(QStringList l) {
    std::reverse(l.begin(), l.end());
    return l;
}

} // namespace

class PaletteFileTest : public QObject {
    Q_OBJECT

  private slots:
    void readsPalettesInMemberOrder() {
        QTemporaryDir dir;
        writeFile(dir.path() + "/p.json", shadesFile());
        QList<Colormap> palettes;
        QString error;
        QCOMPARE(ovgraphics::readColorPaletteFile(dir.path() + "/p.json", &palettes, &error),
                 PaletteFileStatus::Read);
        QStringList names;
        for (const Colormap& p : palettes) names << p.name();
        // Member order is the sorted order of the keys; names are trimmed.
        QCOMPARE(names, QStringList({"Mixed", "Bare", "Duo", "Loose", "Shades"}));
        const Colormap& mixed = palettes[0];
        QCOMPARE(mixed.category(), QStringLiteral("Sequential"));
        // Only the rgb() texts are rewritten, as opaque ARGB names: "rgb(1,2,3 )" becomes
        // "#ff010203". Names and # notations keep their spelling, upper case included.
        QCOMPARE(mixed.lists().value(3), QStringList({"#ffff0000", "#FF0000", "#ff010203"}));
        QCOMPARE(mixed.lists().value(2), QStringList({"red", "#80ff0000"}));
        // A palette without lists is no error for the file reader; the store refuses it later,
        // when colours are asked for.
        QVERIFY(palettes[1].lists().isEmpty());
        QCOMPARE(palettes[3].category(), QString());
        // The counts 3 to 9 make seven keys.
        QCOMPARE(palettes[4].lists().keys().size(), 7);
        QCOMPARE(palettes[4].lists().value(7), shades(7));
    }

    void refusesDamagedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // Where the document as a whole is wrong, the error is the file's name without its
        // directory.
        QTest::newRow("not JSON") << QByteArray("{\"a\": ") << "p.json";
        QTest::newRow("array document") << QByteArray("[1, 2]") << "p.json";
        QTest::newRow("member not an object") << QByteArray("{\"A\": 3}") << "A";
        QTest::newRow("type not a string")
            << QByteArray("{\"A\": {\"type\": 1}}") << "'type' field must be string for 'A'";
        QTest::newRow("count not an integer")
            << QByteArray("{\"A\": {\"x\": []}}") << "key 'x' must be an integer for colormap 'A'";
        // All digits, but above the largest int, 2147483647: it must be refused, not wrapped round
        // to some other count.
        QTest::newRow("count beyond int")
            << QByteArray("{\"A\": {\"99999999999\": []}}")
            << "key '99999999999' must be an integer for colormap 'A'";
        QTest::newRow("list not an array") << QByteArray("{\"A\": {\"2\": \"red\"}}")
                                           << "value for key '2' in colormap 'A' must be an array";
        // Here the error is just the key of the list that holds the wrong element.
        QTest::newRow("element not a string")
            << QByteArray("{\"A\": {\"2\": [\"red\", 4]}}") << "2";
        QTest::newRow("rgb without match")
            << QByteArray("{\"A\": {\"1\": [\"rgb(1, 2)\"]}}") << "RGB: 'rgb(1, 2)'";
        // The error names the component, its text and the whole colour; 255 would be the last
        // value accepted.
        QTest::newRow("green above 255") << QByteArray("{\"A\": {\"1\": [\"rgb(1, 256, 3)\"]}}")
                                         << "RGB 'G': '256' in 'rgb(1, 256, 3)'";
        QTest::newRow("red beyond int")
            << QByteArray("{\"A\": {\"1\": [\"rgb(99999999999, 0, 0)\"]}}")
            << "RGB 'R': '99999999999' in 'rgb(99999999999, 0, 0)'";
        QTest::newRow("unknown colour name")
            << QByteArray("{\"A\": {\"1\": [\"reddish\"]}}") << "Invalid pattern: 'reddish'";
        // Both keys read as the number 5. In sorted order "05" comes first, so "5" is the one
        // reported as the duplicate.
        QTest::newRow("two keys for one count")
            << QByteArray("{\"A\": {\"5\": [\"red\"], \"05\": [\"blue\"]}}")
            << "Duplicate key '5' found in 'A'";
    }
    void refusesDamagedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // A valid palette ahead of the damage is dropped with the file.
        writeFile(dir.path() + "/p.json", content);
        QList<Colormap> palettes;
        QString got;
        QCOMPARE(ovgraphics::readColorPaletteFile(dir.path() + "/p.json", &palettes, &got),
                 PaletteFileStatus::Failed);
        QCOMPARE(got, error);
        QVERIFY(palettes.isEmpty());
    }

    // A file that cannot be opened has a status of its own, apart from Failed for damaged content,
    // and its error gives the full path.
    void missingFileIsUnreadable() {
        QList<Colormap> palettes;
        QString error;
        QCOMPARE(ovgraphics::readColorPaletteFile("/nonexistent/p.json", &palettes, &error),
                 PaletteFileStatus::Unreadable);
        QCOMPARE(error, QStringLiteral("File not found '/nonexistent/p.json'"));
    }
};
ORVIK_QT_TEST(PaletteFileTest)

class PaletteStoreTest : public QObject {
    Q_OBJECT

  private slots:
    void getsColoursByCount_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QString>("message");
        const QString none;
        QTest::newRow("offered count") << QByteArray("Shades") << 5 << shades(5) << none;
        // No list has 12 colours, so the largest, with 9, comes back whole and the message says
        // so.
        QTest::newRow("above the largest")
            << QByteArray("Shades") << 12 << shades(9) << QString(exceeds).arg(12).arg(9);
        // The smallest list has 3 colours; its first two are returned, not two spread over the
        // whole range.
        QTest::newRow("below the smallest")
            << QByteArray("Shades") << 2 << QStringList(shades(3).mid(0, 2))
            << QString(fewer).arg(2).arg(3);
        // 'Duo' offers 3 and 5. A count of 4 falls in the gap and is handled as too small: the
        // list of 3 is taken, and cutting it to 4 leaves all three. The warning therefore says
        // that 4 is fewer than 3.
        QTest::newRow("between two counts")
            << QByteArray("duo") << 4 << QStringList({"#030000", "#030001", "#030002"})
            << QString(fewer).arg(4).arg(3);
        // Zero does not cut the list to nothing.
        QTest::newRow("zero keeps the whole smallest list")
            << QByteArray("duo") << 0 << QStringList({"#030000", "#030001", "#030002"})
            << QString(fewer).arg(0).arg(3);
        QTest::newRow("_r reverses") << QByteArray("Shades_r") << 5 << reversed(shades(5)) << none;
        // Blanks around the name and the case of name and suffix do not matter.
        QTest::newRow("_D reverses too")
            << QByteArray("  SHADES_D ") << 5 << reversed(shades(5)) << none;
        // The order of the steps shows here: cutting first leaves "#030000" and "#030100",
        // reversed after that. Reversing first would give "#030200" and "#030100".
        QTest::newRow("reversed after the cut")
            << QByteArray("shades_r") << 2 << reversed(QStringList(shades(3).mid(0, 2)))
            << QString(fewer).arg(2).arg(3);
        QTest::newRow("rgb texts stored as ARGB names")
            << QByteArray("mixed") << 3 << QStringList({"#ffff0000", "#FF0000", "#ff010203"})
            << none;
        // The key decides whether a count is offered, not the length of its list, so two colours
        // come back for 4 without a warning.
        QTest::newRow("list shorter than its count")
            << QByteArray("Loose") << 4 << QStringList({"#000000", "#111111"}) << none;
    }
    void getsColoursByCount() {
        QFETCH(QByteArray, name);
        QFETCH(int, wanted);
        QFETCH(QStringList, colours);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.path() + "/a.json", shadesFile());
        // A fresh store for each row, since a store keeps the first directory it is given.
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        const Result r = get(store, name.constData(), wanted);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.texts, colours);
        QCOMPARE(r.message, message);
    }

    void unknownOrEmptyPalettes() {
        QTemporaryDir dir;
        writePaletteDir(dir.path());
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        // In turn: a name in no file, one from the damaged file, one from the file after it, two
        // from files that are not palette files, a palette without lists, and the empty name. All
        // get the same code and no message.
        for (const char* name : {"nosuch", "Kept", "After", "Hidden", "Text", "Bare", ""}) {
            const Result r = get(store, name, 3);
            // The name goes along as the message, so a failure tells which palette of the loop it
            // was.
            QVERIFY2(r.code == -472, name);
            QVERIFY2(r.message.isEmpty(), name);
        }
        // Without a message buffer the warning is dropped, the colours given.
        void* block = nullptr;
        int count = 0;
        // 'shades' now comes from b.JSON with the count 2 alone, so asking for 1 is a case that
        // would warn.
        QCOMPARE(store.getPalette("shades", 1, &block, &count, nullptr), 0);
        QCOMPARE(decode(block, count), QStringList({"#010101"}));
        free(block);
    }

    void loadsTheDirectoryInNameOrder() {
        QTemporaryDir dir;
        writePaletteDir(dir.path());
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        // b.JSON comes after a.json and replaces 'Shades' by name...
        QCOMPARE(get(store, "shades", 2).texts, QStringList({"#010101", "#020202"}));
        // ...and its category lists both, in load order (each file's members
        // in key order, "Warm" before "shades"), as the files spell them.
        const Result seq = list(store, " SEQUENTIAL ");
        QCOMPARE(seq.code, 0);
        QCOMPARE(seq.texts, QStringList({"Mixed", "Bare", "Shades", "Warm", "shades"}));
        QCOMPARE(list(store, "Sequential").texts, seq.texts);
        // The category is matched without regard to case; the file spells it "Qualitative".
        QCOMPARE(list(store, "qualitative").texts, QStringList({"Duo"}));
        // Every palette read, under its last definition's spelling; c.json
        // and everything after it are missing whole.
        Result all = list(store, nullptr);
        QCOMPARE(all.code, 0);
        // Sorted first, so the test does not tie the store to an order for the full list.
        all.texts.sort();
        QCOMPARE(all.texts, QStringList({"Bare", "Duo", "Loose", "Mixed", "Warm", "shades"}));
        // An empty category asks for all palettes, just as a null one does.
        QCOMPARE(list(store, "").texts.size(), 6);

        const Result lost = list(store, "Lost");
        QCOMPARE(lost.code, -472);
        // The message gives the known categories in lower case and sorted. 'Loose' has no type and
        // adds none.
        QCOMPARE(lost.message,
                 QStringLiteral("Valid palette categories are ['qualitative', 'sequential']"));

        void* block = nullptr;
        int count = 0;
        QCOMPARE(store.listCategories(&block, &count), 0);
        QCOMPARE(decode(block, count), QStringList({"qualitative", "sequential"}));
        free(block);
    }

    void emptyDirectory() {
        QTemporaryDir dir;
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        void* block = nullptr;
        // A value the store would not produce here, to show below that the count is left
        // untouched.
        int count = 7;
        QCOMPARE(store.listCategories(&block, &count), 0);
        // With no categories the call succeeds but hands out neither block nor count, so a caller
        // must set both beforehand.
        QCOMPARE(block, nullptr);
        QCOMPARE(count, 7);
        const Result r = list(store, "sequential");
        QCOMPARE(r.code, -472);
        QCOMPARE(r.message, QStringLiteral("No palette categories exist."));
        const Result all = list(store, nullptr);
        QCOMPARE(all.code, 0);
        // Unlike the categories, an empty list of palettes does come with a block: decode would
        // turn a null one into a marker text and fail this comparison.
        QCOMPARE(all.texts, QStringList());
    }

    void messagesAreCutToTheBuffer() {
        QTemporaryDir dir;
        writeFile(dir.path() + "/a.json",
                  "{\"A\": {\"type\": \"" + QByteArray(1100, 'c') + "\", \"1\": [\"red\"]}}");
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        // Larger than the 1024 bytes the store may use and filled with a known letter, so a write
        // beyond them can be seen.
        QByteArray buffer(1100, 'g');
        buffer[0] = '\0';
        void* block = nullptr;
        int count = 0;
        QCOMPARE(store.listPalettes("other", &block, &count, buffer.data()), -472);
        // 1023 characters and the NUL fill the 1024 bytes exactly.
        QCOMPARE(strlen(buffer.constData()), size_t(1023));
        QVERIFY(buffer.startsWith("Valid palette categories are ['ccc"));
        // The first byte behind the allowed 1024 still has its filling.
        QCOMPARE(buffer[1024], 'g');
    }

    void thePathIsSetOnce() {
        QTemporaryDir first, second;
        writeFile(first.path() + "/a.json", "{\"One\": {\"1\": [\"red\"]}}");
        writeFile(second.path() + "/a.json", "{\"Two\": {\"1\": [\"red\"]}}");
        ColorPaletteStore store;
        void* block = nullptr;
        int count = 0;
        // Nothing set: the list and colour functions refuse.
        QCOMPARE(store.listCategories(&block, &count), -27);
        QCOMPARE(get(store, "one", 1).code, -27);
        QCOMPARE(list(store, nullptr).code, -27);
        // The empty text names the current directory: accepted, but not set.
        QCOMPARE(store.setPath(""), 0);
        QCOMPARE(list(store, nullptr).code, -27);
        // A refused directory leaves the path unset, so a valid one can still follow.
        QCOMPARE(store.setPath((first.path() + "/missing").toLocal8Bit()), -27);
        // Blending before a directory is set must not leave the tables
        // loaded and empty for good.
        QCOMPARE(blend(store, {"red", "blue"}, 2, 2).code, 0);
        QCOMPARE(store.setPath(first.path().toLocal8Bit()), 0);
        // Answered with 0 although it changes nothing; the list below still comes from the first
        // directory.
        QCOMPARE(store.setPath(second.path().toLocal8Bit()), 0);
        QCOMPARE(list(store, nullptr).texts, QStringList({"One"}));
        // Files added after the first load are not seen.
        writeFile(first.path() + "/b.json", "{\"Late\": {\"1\": [\"red\"]}}");
        QCOMPARE(get(store, "late", 1).code, -472);
    }

    void eightThreadsAtTheFirstLoad() {
        QTemporaryDir dir;
        writePaletteDir(dir.path());
        ColorPaletteStore store;
        QCOMPARE(store.setPath(dir.path().toLocal8Bit()), 0);
        // Sized before the threads start: each writes its own element, and the vector does not
        // move while they run.
        std::vector<Result> results(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            // The index is captured by value, because the loop changes i while the thread may not
            // have read it yet.
            threads.emplace_back([&store, &results, i] {
                // Odd threads fetch colours and even ones list a category, so different calls
                // compete for the one load.
                if (i % 2)
                    results[size_t(i)] = get(store, "Duo", 5);
                else
                    results[size_t(i)] = list(store, "qualitative");
            });
        }
        // The results may be read only after the joins; the comparisons then run on the test's own
        // thread.
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(results[size_t(i)].code, 0);
            QCOMPARE(results[size_t(i)].texts.size(), i % 2 ? 5 : 1);
        }
    }

    void blends_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QStringList>("colours");
        const QStringList bw{"#000000", "#ffffff"};
        // The middle target is truncate(0.5 × 255) = 127.
        QTest::newRow("black to white in 3")
            << bw << 3 << QStringList({"#000000", "#7f7f7f", "#ffffff"});
        // Targets are multiples of 255 / 5 = 51, which is 0x33.
        QTest::newRow("black to white in 6")
            << bw << 6
            << QStringList({"#000000", "#333333", "#666666", "#999999", "#cccccc", "#ffffff"});
        // Positions 0, 127, 255; targets 63, 127, 191. At 63, 63/127 of the
        // way from red to green: red 255 × 64/127 = 128.50 -> 0x81, green
        // 255 × 63/127 = 126.50 -> 0x7e; at 191, halfway from green to blue:
        // 127.5 -> 0x80 each.
        QTest::newRow("three primaries in 5")
            << QStringList({"#ff0000", "#00ff00", "#0000ff"}) << 5
            << QStringList({"#ff0000", "#817e00", "#00ff00", "#008080", "#0000ff"});
        // Even unmixed colours are rewritten as lower-case "#rrggbb": names are resolved, and the
        // alpha of "#80000080" is dropped.
        QTest::newRow("as many as given") << QStringList({"red", "#00FF00", "#80000080"}) << 3
                                          << QStringList({"#ff0000", "#00ff00", "#000080"});
        // The name 'green' is #008000, not the full green of the primaries above.
        QTest::newRow("two of many") << QStringList({"red", "green", "blue"}) << 3
                                     << QStringList({"#ff0000", "#008000", "#0000ff"});
        QTest::newRow("two wanted") << bw << 2 << bw;
        QTest::newRow("alpha ignored")
            << QStringList({"#80ff0000", "#4000ff00"}) << 2 << QStringList({"#ff0000", "#00ff00"});
    }
    void blends() {
        QFETCH(QStringList, inputs);
        QFETCH(int, wanted);
        QFETCH(QStringList, colours);
        // No directory is set: blending does not need the palette files.
        ColorPaletteStore store;
        const Result r = blend(store, inputs, int(inputs.size()), wanted);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.texts, colours);
        QCOMPARE(r.message, QString());
    }

    // Against the formulas: targets truncate(j × (1 / (wanted - 1)) × 255) in
    // that order of double arithmetic (33 × (1 / 255) × 255 is just below 33,
    // so target 32), then in integers the fraction t / 255 of a component
    // step d, rounded half up: (2 d t + 255) / 510.
    void blendsLongRamps() {
        ColorPaletteStore store;
        // Counts on both sides of 256, since above it neighbouring places start to share a target.
        for (int wanted : {7, 100, 256, 257, 300, 1000}) {
            const Result r = blend(store, {"#000000", "#ff8000"}, 2, wanted);
            QCOMPARE(r.code, 0);
            QCOMPARE(r.texts.size(), wanted);
            for (int j = 0; j < wanted; ++j) {
                // The last target is set to 255 outright, because the product could end just below
                // it and be cut to 254.
                const int t = j == wanted - 1 ? 255 : int(j * (1.0 / (wanted - 1)) * 255);
                // For t = 32 and d = 128 this is (8192 + 255) / 510 = 16, and for d = 255 it is
                // 32, so the colour is "#201000".
                auto c = [t](int d) { return (2 * d * t + 255) / (2 * 255); };
                const QString want = QString::asprintf("#%02x%02x00", c(255), c(128));
                QVERIFY2(r.texts[j] == want, qPrintable(QString("%1 of %2: %3, expected %4")
                                                            .arg(j)
                                                            .arg(wanted)
                                                            .arg(r.texts[j], want)));
            }
        }
        // Above 256 the first interior targets are 0: the first input.
        // Targets 0, 0, 1: the step from 0x10 to 0xff at 1/255 is 16.94 -> 0x11.
        QCOMPARE(blend(store, {"#102030", "#ffffff"}, 2, 600).texts.mid(0, 4),
                 QStringList({"#102030", "#102030", "#102030", "#112131"}));
    }

    void blendRefusals() {
        ColorPaletteStore store;
        const struct {
            // The block holds three colours in every case, so the numbers alone cause the refusal:
            // fewer wanted than given in the first two, fewer than two given in the rest.
            int count, wanted, code;
        } cases[] = {{2, 1, -94}, {3, 2, -94}, {1, 4, -94}, {0, 4, -94}, {-1, 4, -94}};
        for (const auto& c : cases) {
            const Result r = blend(store, {"red", "blue", "green"}, c.count, c.wanted);
            QCOMPARE(r.code, c.code);
        }
        // The counts are valid here, so the code is that of the unreadable colour, which the
        // message quotes.
        const Result bad = blend(store, {"red", "reddish"}, 2, 5);
        QCOMPARE(bad.code, -472);
        QCOMPARE(bad.message, QStringLiteral("Invalid color name 'reddish'"));
    }

    // The engine may hand its own block back as the output pointer: the
    // input is released once read, and a fresh block comes back.
    void blendReleasesTheInputItReplaces() {
        ColorPaletteStore store;
        const std::vector<char> in = inputBlock({"#000000", "#ffffff"});
        // The store frees this input, so it must come from malloc; the vector's own memory would
        // be freed twice.
        void* block = malloc(in.size());
        memcpy(block, in.data(), in.size());
        int count = 0;
        // The same block goes in by value as the input and by address as the output. After the
        // call the variable holds the new block and the old one must not be used.
        QCOMPARE(store.blend(block, 2, 3, &block, &count, nullptr), 0);
        QCOMPARE(count, 3);
        // Three entries take 48 bytes and the first colour 8 more, so this is the middle colour.
        QCOMPARE(QByteArray(static_cast<const char*>(block) + 48 + 8), QByteArray("#7f7f7f"));
        free(block);
    }
};
ORVIK_QT_TEST(PaletteStoreTest)

// The exported functions share one store for the process; only this class
// uses it.
class PaletteInterfaceTest : public QObject {
    Q_OBJECT

  private slots:
    void exportedFunctions() {
        QTemporaryDir dir;
        writePaletteDir(dir.path());
        // Comes first on purpose: a failed call must not use up the one chance to set the path.
        QCOMPARE(GUI_SetColorPalettePath((dir.path() + "/missing").toLocal8Bit()), -27);
        using Setter = int (*)(const char*);
        // Looks up the same function under its C++ symbol name, for hosts that link to it that
        // way. A missing symbol gives null, which is checked before the call.
        const auto mangled =
            reinterpret_cast<Setter>(dlsym(RTLD_DEFAULT, "_Z23GUI_SetColorPalettePathPKc"));
        QVERIFY(mangled);
        // The path is set through this symbol but used through the plain names below, so both must
        // reach the same store.
        QCOMPARE(mangled(dir.path().toLocal8Bit()), 0);
        // Accepted but without effect: 'Duo' is still found in the test's directory afterwards.
        QCOMPARE(GUI_SetColorPalettePath("/"), 0);

        void* block = nullptr;
        int count = 0;
        char message[1024] = "";
        QCOMPARE(GUI_GetColorPalette("Duo", 5, &block, &count, message), 0);
        QCOMPARE(decode(block, count).size(), 5);
        free(block);
        // The pointer still holds the freed address. Cleared, a call that left it alone would give
        // a null block, not freed memory to decode.
        block = nullptr;
        QCOMPARE(GUI_ListColorPalettes("qualitative", &block, &count, message), 0);
        QCOMPARE(decode(block, count), QStringList({"Duo"}));
        free(block);
        block = nullptr;
        QCOMPARE(GUI_ListColorPaletteCategories(&block, &count, nullptr), 0);
        QCOMPARE(decode(block, count), QStringList({"qualitative", "sequential"}));
        free(block);
        const std::vector<char> in = inputBlock({"#000000", "#ffffff"});
        block = nullptr;
        QCOMPARE(GUI_BlendColorPalette(in.data(), 2, 3, &block, &count, message), 0);
        free(block);
        // The buffer was passed to three of the calls, and none of them had anything to warn
        // about.
        QCOMPARE(message[0], '\0');
    }
};
ORVIK_QT_TEST(PaletteInterfaceTest)

#include "palettes_test.moc"
