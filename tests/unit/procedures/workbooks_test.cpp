// The spreadsheet services of liborvik and the workbook layer beneath them,
// called by name as their callers do: date unpacking in both date systems,
// addresses both ways, range texts, trimming, the status rules of the
// opening services, and books made, saved and loaded again in both formats.
#include <dlfcn.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

struct Book;
struct Sheet;

template <class F> F layer(const char* name) {
    // libxl.so sits beside liborvik.so; liborvik loads it, so the names are
    // reachable through liborvik's handle.
    void* h = liborvik::handle();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

using Create = Book* (*)();
using Release = void (*)(Book*);
using AddSheet = Sheet* (*)(Book*, const char*, Sheet*);
using Unpack = int (*)(Book*, double, int*, int*, int*, int*, int*, int*, int*);
using AddrToRowCol = void (*)(Sheet*, const char*, int*, int*, int*, int*);
using RowColToAddr = const char* (*)(Sheet*, int, int, int, int);
using WriteNum = int (*)(Sheet*, int, int, double, void*);
using WriteStr = int (*)(Sheet*, int, int, const char*, void*);
using Save = int (*)(Book*, const char*);
using GetSheet = Sheet* (*)(Book*, int);
using CellType = int (*)(Sheet*, int, int);
using ReadNum = double (*)(Sheet*, int, int, void*);
using ReadStr = const char* (*)(Sheet*, int, int, void*);
using LastIndex = int (*)(Sheet*);
using RangeToRowCol = int (*)(Sheet*, const char*, int, int, int*, int*, int*, int*);
using Trim = void (*)(Sheet*, int, int, int*, int*);
using ReadInit = Book* (*)(const char*, int*);
using WriteInit = Book* (*)(const char*, int*, int*, int*);

struct Layer {
    Create xml = layer<Create>("xlCreateXMLBookCA");
    Create old = layer<Create>("xlCreateBookCA");
    Release release = layer<Release>("xlBookReleaseA");
    AddSheet add = layer<AddSheet>("xlBookAddSheetA");
    Unpack unpack = layer<Unpack>("xlBookDateUnpackA");
    AddrToRowCol to_row_col = layer<AddrToRowCol>("xlSheetAddrToRowColA");
    RowColToAddr to_addr = layer<RowColToAddr>("xlSheetRowColToAddrA");
    WriteNum write_num = layer<WriteNum>("xlSheetWriteNumA");
    WriteStr write_str = layer<WriteStr>("xlSheetWriteStrA");
    Save save = layer<Save>("xlBookSaveA");
    Save load = layer<Save>("xlBookLoadA");
    GetSheet sheet = layer<GetSheet>("xlBookGetSheetA");
    CellType cell_type = layer<CellType>("xlSheetCellTypeA");
    ReadNum read_num = layer<ReadNum>("xlSheetReadNumA");
    ReadStr read_str = layer<ReadStr>("xlSheetReadStrA");
    LastIndex last_row = layer<LastIndex>("xlSheetLastRowA");
    LastIndex last_col = layer<LastIndex>("xlSheetLastColA");
    RangeToRowCol range = liborvik::procedure<RangeToRowCol>("__oxlRangeToRowCol");
    Trim trim = liborvik::procedure<Trim>("__oxlTrimEmptyRowsCols");
    ReadInit read_init = liborvik::procedure<ReadInit>("__oxlBookReadInit");
    WriteInit write_init = liborvik::procedure<WriteInit>("__oxlBookWriteInit");

    bool complete() const {
        return xml && old && release && add && unpack && to_row_col && to_addr && write_num &&
               write_str && save && load && sheet && cell_type && read_num && read_str &&
               last_row && last_col && range && trim && read_init && write_init;
    }
};

const Layer& L() {
    static const Layer l;
    return l;
}

class Workbooks : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(L().complete()) << dlerror(); }
};

TEST_F(Workbooks, ExportedConstants) {
    const auto* format = liborvik::procedure<const char*>("XLS_DATE_FORMAT");
    const auto* length = liborvik::procedure<const int64_t*>("XLS_DATE_FORMAT_LEN");
    ASSERT_TRUE(format && length);
    EXPECT_STREQ(format, "%02d/%02d/%04d %02d:%02d:%02d.%03d");
    EXPECT_EQ(std::strlen(format) + 1, 35u);
    EXPECT_EQ(*length, 23);
    char text[64];
    EXPECT_EQ(std::snprintf(text, sizeof text, format, 3, 2, 2021, 14, 5, 9, 0), 23);
}

// Serials of both date systems, with the 1900 system's 29 February 1900;
// the expected dates are counted by hand from the systems' day 0.
TEST_F(Workbooks, DateUnpacking) {
    Book* book = L().xml();
    struct {
        double serial;
        int y, mo, d, h, mi, s, ms;
    } const cases[] = {{1, 1900, 1, 1, 0, 0, 0, 0},
                       {59, 1900, 2, 28, 0, 0, 0, 0},
                       {60, 1900, 2, 29, 0, 0, 0, 0},
                       {61, 1900, 3, 1, 0, 0, 0, 0},
                       {44257 + 50709.0 / 86400, 2021, 3, 2, 14, 5, 9, 0},
                       {43890, 2020, 2, 29, 0, 0, 0, 0},
                       {36526.5, 2000, 1, 1, 12, 0, 0, 0},
                       // 0.0004 s rounds down, 0.0006 s up to the next millisecond.
                       {2 + 0.0004 / 86400, 1900, 1, 2, 0, 0, 0, 0},
                       {2 + 0.0006 / 86400, 1900, 1, 2, 0, 0, 0, 1},
                       {2958465.9999999, 9999, 12, 31, 23, 59, 59, 991}};
    for (const auto& c : cases) {
        int y, mo, d, h, mi, s, ms;
        ASSERT_TRUE(L().unpack(book, c.serial, &y, &mo, &d, &h, &mi, &s, &ms)) << c.serial;
        EXPECT_EQ((std::array<int, 7>{y, mo, d, h, mi, s, ms}),
                  (std::array<int, 7>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
            << c.serial;
    }
    int y;
    for (double bad : {-1.0, 2958466.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(L().unpack(book, bad, &y, &y, &y, &y, &y, &y, &y)) << bad;
    L().release(book);
}

TEST_F(Workbooks, AddressesBothWays) {
    Book* book = L().xml();
    Sheet* sheet = L().add(book, "S", nullptr);
    struct {
        const char* text;
        int row, col;
    } const cases[] = {{"A1", 0, 0},
                       {"B2", 1, 1},
                       {"$C$3", 2, 2},
                       {"Z9", 8, 25},
                       {"AA1", 0, 26},
                       {"XFD1048576", 1048575, 16383},
                       {"iv65536", 65535, 255},
                       {"1A", -1, -1},
                       {"A0", -1, -1},
                       {"A", -1, -1},
                       {"", -1, -1},
                       {"A1B", -1, -1},
                       {"B-2", -1, -1},
                       {"A123456789", 123456788, 0}};
    for (const auto& c : cases) {
        int row = 7, col = 7, rr, cr;
        L().to_row_col(sheet, c.text, &row, &col, &rr, &cr);
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(col, c.col) << c.text;
    }
    EXPECT_STREQ(L().to_addr(sheet, 9, 3, 1, 1), "D10");
    EXPECT_STREQ(L().to_addr(sheet, 0, 701, 1, 1), "ZZ1");
    EXPECT_STREQ(L().to_addr(sheet, 0, 702, 1, 1), "AAA1");
    EXPECT_STREQ(L().to_addr(sheet, 1048574, 16382, 0, 0), "$XFC$1048575");
    L().release(book);
}

// A sheet with cells B2:C3 and E20, and a blank cell at G25.
Sheet* sample(Book* book) {
    Sheet* s = L().add(book, "Sample", nullptr);
    L().write_num(s, 1, 1, 1, nullptr);
    L().write_num(s, 2, 2, 2, nullptr);
    L().write_str(s, 19, 4, "end", nullptr);
    return s;
}

TEST_F(Workbooks, RangeTexts) {
    Book* book = L().xml();
    Sheet* s = sample(book);
    struct {
        const char* text;
        int status, r0, c0, r1, c1;
    } const cases[] = {{"B2:D10", 0, 1, 1, 9, 3},
                       {"d10:b2", 0, 1, 1, 9, 3},
                       {"B10:D2", 0, 1, 1, 9, 3},
                       {"B2", 0, 1, 1, 19, 4},
                       {"A1", 0, 0, 0, 19, 4},
                       {"ABCDEFGHIJKL", 5, 0, 0, 0, 0},
                       {"A1:ABCDEFGHIJKL1", 5, 0, 0, 0, 0},
                       {"2B:C3", 16, 0, 0, 0, 0},
                       {"A1:C0", 16, 0, 0, 0, 0},
                       {"A1:C1048576", 10, 0, 0, 0, 0},
                       {"A1:XFD1", 9, 0, 0, 0, 0},
                       // The last cell is parsed first: its code wins.
                       {"1A:XFD1", 9, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        const int status = L().range(s, c.text, 1048575, 16383, &r0, &c0, &r1, &c1);
        EXPECT_EQ(status, c.status) << c.text;
        if (status == 0 && c.status == 0) {
            EXPECT_EQ((std::array<int, 4>{r0, c0, r1, c1}),
                      (std::array<int, 4>{c.r0, c.c0, c.r1, c.c1}))
                << c.text;
        }
    }
    int r0, c0, r1, c1;
    Sheet* empty = L().add(book, "Empty", nullptr);
    EXPECT_EQ(L().range(empty, "A1", 1048575, 16383, &r0, &c0, &r1, &c1), 16);
    // The same sheet under the older format's limits.
    EXPECT_EQ(L().range(s, "IV1:IV2", 65535, 256, &r0, &c0, &r1, &c1), 0);
    EXPECT_EQ(L().range(s, "IW1:IW2", 65535, 256, &r0, &c0, &r1, &c1), 9);
    L().release(book);
}

TEST_F(Workbooks, TrimmingDropsTrailingEmptyColumnsAndRows) {
    Book* book = L().xml();
    Sheet* s = L().add(book, "T", nullptr);
    // Cells at C1 and A3, and an empty text (a string cell, so not empty) at
    // B5; trimmed from F10, the used end is C5.
    L().write_num(s, 0, 2, 1, nullptr);
    L().write_num(s, 2, 0, 1, nullptr);
    L().write_str(s, 4, 1, "", nullptr);
    int tr, tc;
    L().trim(s, 9, 5, &tr, &tc);
    EXPECT_EQ(tr, 4);
    EXPECT_EQ(tc, 2);
    // A sheet with nothing in it keeps row 0 and column 0.
    Sheet* e = L().add(book, "E", nullptr);
    L().trim(e, 9, 9, &tr, &tc);
    EXPECT_EQ(tr, 0);
    EXPECT_EQ(tc, 0);
    L().release(book);
}

TEST_F(Workbooks, OpeningServicesStatus) {
    int status = -5;
    EXPECT_EQ(L().read_init("book.csv", &status), nullptr);
    EXPECT_EQ(status, 13);
    status = -5;
    EXPECT_EQ(L().read_init("/nonexistent/x.XLSX", &status), nullptr);
    EXPECT_EQ(status, 2);
    int rows = -1, cols = -1;
    status = -5;
    Book* fresh = L().write_init("/nonexistent/x.xls", &status, &rows, &cols);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ((std::array<int, 3>{status, rows, cols}), (std::array<int, 3>{14, 65535, 255}));
    L().release(fresh);
    status = -5;
    EXPECT_EQ(L().write_init("x", &status, &rows, &cols), nullptr);
    EXPECT_EQ((std::array<int, 3>{status, rows, cols}), (std::array<int, 3>{13, 0, 0}));
}

// Books the layer writes and reads again, both formats: numbers, texts with
// markup characters and non-Latin letters, and the untouched status of a
// successful read.
TEST_F(Workbooks, SaveAndLoadBothFormats) {
    char dir[] = "/tmp/xlbook_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char* ext : {".xls", ".xlsx"}) {
        const std::string path = std::string(dir) + "/book" + ext;
        const bool xml = std::strcmp(ext, ".xlsx") == 0;
        Book* book = xml ? L().xml() : L().old();
        Sheet* s = L().add(book, "Numbers & <texts>", nullptr);
        ASSERT_TRUE(L().write_num(s, 0, 0, 0.1, nullptr));
        ASSERT_TRUE(L().write_num(s, 3, 2, -1e300, nullptr));
        ASSERT_TRUE(L().write_str(s, 1, 1, "a<b>&\"c\" Ωμέγα", nullptr));
        ASSERT_TRUE(L().save(book, path.c_str())) << ext;
        L().release(book);
        int status = -5;
        Book* again = L().read_init(path.c_str(), &status);
        ASSERT_NE(again, nullptr) << ext;
        EXPECT_EQ(status, -5);
        Sheet* t = L().sheet(again, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(L().last_row(t), 4);
        EXPECT_EQ(L().last_col(t), 3);
        EXPECT_EQ(L().read_num(t, 0, 0, nullptr), 0.1);
        EXPECT_EQ(L().read_num(t, 3, 2, nullptr), -1e300);
        EXPECT_EQ(L().cell_type(t, 1, 1), 2);
        EXPECT_STREQ(L().read_str(t, 1, 1, nullptr), "a<b>&\"c\" Ωμέγα");
        EXPECT_EQ(L().cell_type(t, 2, 2), 0);
        L().release(again);
        unlink(path.c_str());
    }
    rmdir(dir);
}

long peak_kilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Small packages that cost far more than their bytes when taken at their
// word: a zip directory that states gigabytes, or hundreds of megabytes, for
// a sheet part of a few hundred bytes (a damaged book), and cells in the last
// column of 400 rows (4 KB that a row of cells each would make 300 MB). A
// sheet part is read when its sheet is first asked for, so the books open and
// the damaged parts are refused there. The process's peak memory, measured in
// a child of its own, grows by little.
TEST_F(Workbooks, SmallPackagesCostLittleMemory) {
    const struct {
        const char* name;
        bool sheet_reads;
    } cases[] = {
        {"stated_4gb.xlsx", false}, {"stated_256mb.xlsx", false}, {"far_cells.xlsx", true}};
    for (const auto& c : cases) {
        const std::string path =
            std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/spreadsheets/damaged/" + c.name;
        ASSERT_EQ(access(path.c_str(), R_OK), 0) << path;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Book* book = L().xml();
            const long before = peak_kilobytes();
            const int loaded = L().load(book, path.c_str());
            const bool sheet_read = loaded == 1 && L().sheet(book, 0) != nullptr;
            const long grown = peak_kilobytes() - before;
            L().release(book);
            _exit(loaded != 1 || sheet_read != c.sheet_reads ? 1 : grown > 32 * 1024 ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.name << ": 1 loaded or read other than expected, 2 grew by more than 32 MB";
    }
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Books that read but whose sheet part has a shape the writer cannot change
// safely (a sheetData inside a cell's value, a cell between rows, a cell
// that comes again later in its row): a write into them fails with status 15
// and leaves the file byte for byte, where it used to report success and
// leave a book that no longer loads, or one whose written cell the repeated
// cell hides.
TEST_F(Workbooks, WritesRefuseSheetsOfUnusualShape) {
    using Write =
        int32_t (*)(const char*, const void*, const char*, void*, void*, void*, void*, void*);
    const auto write = liborvik::procedure<Write>("__xlsCpWrite");
    ASSERT_NE(write, nullptr);
    char dir[] = "/tmp/xlbook_shapeXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char* name :
         {"shape_nested_data.xlsx", "shape_cell_between_rows.xlsx", "shape_cells_repeat.xlsx"}) {
        const std::string fixture =
            std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/spreadsheets/damaged/" + name;
        const std::string path = std::string(dir) + "/" + name;
        const std::string before = file_bytes(fixture);
        ASSERT_FALSE(before.empty()) << fixture;
        std::ofstream(path, std::ios::binary) << before;
        int status = -5;
        Book* book = L().read_init(path.c_str(), &status);
        ASSERT_NE(book, nullptr) << name;
        L().release(book);
        double x = 9, rows = 1, cols = 1, sheet = 1, type = 6, out = -1;
        write(path.c_str(), &x, "C3", &rows, &cols, &sheet, &type, &out);
        EXPECT_EQ(out, 15) << name;
        EXPECT_EQ(file_bytes(path), before) << name;
        unlink(path.c_str());
    }
    rmdir(dir);
}

} // namespace
