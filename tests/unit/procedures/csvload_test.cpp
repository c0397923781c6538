// dlcsvload called through dlopen of the built library, the way the IDE's
// CSV import binds it: one table of inputs, the 29 argument cells and what
// comes back (status, report rows with their texts, header names, field
// table, string and matrix results).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CsvLoad = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                        void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                        void*, void*, void*, void*, void*, void*, void*);
using BlockClaim = uint64_t (*)(const void*, int);

struct Library {
    void* handle = dlopen(LIBORVIK_PATH, RTLD_LAZY | RTLD_LOCAL);
    CsvLoad load = handle ? reinterpret_cast<CsvLoad>(dlsym(handle, "dlcsvload")) : nullptr;
    CsvLoad coded = handle ? reinterpret_cast<CsvLoad>(dlsym(handle, "__dlcsvloadcoded")) : nullptr;
    BlockClaim claim =
        handle ? reinterpret_cast<BlockClaim>(dlsym(handle, "orvik_block_claim")) : nullptr;
};
const Library& library() {
    static Library lib;
    return lib;
}

constexpr uint64_t MISSING = 0x7FFFFFFF00000000ULL;
const double NOT_GIVEN = [] {
    double x;
    std::memcpy(&x, &MISSING, 8);
    return x;
}();

uint64_t bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}

// The inputs of one call; a cell is "not given" when it holds NOT_GIVEN.
struct Args {
    std::string file = ""; // empty: the test's input file
    double mode = 2;
    double default_kind = -1;
    std::vector<double> lists[3];
    std::string separator = ",";
    std::string quote = "\"";
    double skip = 0;
    double header = 0;
    double first = 0;
    double rows = -1;
    bool coded = false; // __dlcsvloadcoded
};

struct ReportRow {
    double code, line, position, record, field;
    std::string message; // without its location number
    std::string line_text;
};

struct Result {
    int returned = -1;
    double status = -1;
    std::vector<ReportRow> report;
    std::vector<std::string> report_input; // row 1's two texts
    bool has_header = false;
    std::vector<std::string> header;
    std::vector<std::vector<double>> table; // 3 rows
    uint64_t string_rows = 0, string_cols = 0;
    std::vector<std::string> strings;
    uint64_t matrix_rows = 0, matrix_cols = 0;
    std::vector<uint64_t> matrix;
};

std::vector<std::string> string_array(const void* block, uint64_t n) {
    std::vector<std::string> out;
    const auto* e = static_cast<const uint64_t*>(block);
    const char* texts = static_cast<const char*>(block) + 16 * n;
    for (uint64_t i = 0; i < n; ++i) {
        EXPECT_EQ(texts[e[2 * i] + e[2 * i + 1] - 1], '\0');
        out.emplace_back(texts + e[2 * i], e[2 * i + 1] - 1);
    }
    return out;
}

void* address(double cell) {
    void* p;
    std::memcpy(&p, &cell, sizeof p);
    return p;
}

std::string scratch_file(const std::string& bytes) {
    static int n = 0;
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/csv_" + std::to_string(getpid()) +
                       "_" + std::to_string(n++) + ".csv";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Calls the loader and takes every block it returns (the test frees them,
// as their owner).
Result run(const Args& a, const std::string& input, bool with_file = true) {
    Result r;
    const std::string path = a.file.empty() ? scratch_file(input) : a.file;
    double status = 0, codes = 0, texts = 0, report_rows = 0;
    double mode = a.mode, kind = a.default_kind;
    double list[3][64], length[3];
    for (int k = 0; k < 3; ++k) {
        list[k][0] = 0;
        for (size_t i = 0; i < a.lists[k].size(); ++i) list[k][i] = a.lists[k][i];
        length[k] = double(a.lists[k].size());
    }
    char sep[8] = {}, quote[8] = {};
    std::memcpy(sep, a.separator.data(), std::min<size_t>(a.separator.size(), 7));
    std::memcpy(quote, a.quote.data(), std::min<size_t>(a.quote.size(), 7));
    double skip = a.skip, header = a.header, first = a.first, rows = a.rows;
    double out[10] = {};
    r.returned = (a.coded ? library().coded : library().load)(
        &status, &codes, &texts, &report_rows,
        with_file ? const_cast<char*>(path.c_str()) : nullptr, &mode, &kind, list[0], &length[0],
        list[1], &length[1], list[2], &length[2], sep, quote, &skip, &header, &first, &rows,
        &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7], &out[8], &out[9]);
    if (a.file.empty()) std::remove(path.c_str());
    r.status = status;
    const uint64_t n = uint64_t(report_rows);
    if (n) {
        const auto* c = static_cast<const double*>(address(codes));
        std::vector<std::string> t = string_array(address(texts), 2 * n);
        r.report_input = {t[0], t[1]};
        for (uint64_t i = 1; i < n; ++i) {
            std::string message = t[2 * i];
            const size_t bracket = message.rfind("   [");
            EXPECT_NE(bracket, std::string::npos) << message;
            EXPECT_EQ(message.back(), ']') << message;
            message = message.substr(0, bracket);
            r.report.push_back({c[5 * i], c[5 * i + 1], c[5 * i + 2], c[5 * i + 3], c[5 * i + 4],
                                message, t[2 * i + 1]});
        }
        for (int j = 0; j < 5; ++j) EXPECT_EQ(c[j], 0);
        EXPECT_EQ(library().claim(address(codes), 1), n * 5 * 8);
        EXPECT_GT(library().claim(address(texts), 1), 0u);
        std::free(address(codes));
        std::free(address(texts));
    } else {
        EXPECT_EQ(address(codes), nullptr);
        EXPECT_EQ(address(texts), nullptr);
    }
    if (void* h = address(out[0])) {
        r.has_header = true;
        r.header = string_array(h, uint64_t(out[1]));
        EXPECT_GT(library().claim(h, 1), 0u);
        std::free(h);
    }
    if (void* t = address(out[2])) {
        const uint64_t cols = uint64_t(out[3]);
        const auto* d = static_cast<const double*>(t);
        r.table.assign(3, {});
        for (int i = 0; i < 3; ++i) r.table[i].assign(d + i * cols, d + (i + 1) * cols);
        EXPECT_EQ(library().claim(t, 1), 3 * cols * 8);
        std::free(t);
    }
    if (void* s = address(out[4])) {
        r.string_rows = uint64_t(out[5]);
        r.string_cols = uint64_t(out[6]);
        r.strings = string_array(s, r.string_rows * r.string_cols);
        EXPECT_GT(library().claim(s, 1), 0u);
        std::free(s);
    }
    if (void* m = address(out[7])) {
        r.matrix_rows = uint64_t(out[8]);
        r.matrix_cols = uint64_t(out[9]);
        const auto* d = static_cast<const uint64_t*>(m);
        r.matrix.assign(d, d + r.matrix_rows * r.matrix_cols);
        // A block is adopted once: the library forgets it when it is claimed.
        EXPECT_EQ(library().claim(m, 0), r.matrix_rows * r.matrix_cols * 8);
        EXPECT_EQ(library().claim(m, 1), r.matrix_rows * r.matrix_cols * 8);
        EXPECT_EQ(library().claim(m, 1), 0u);
        std::free(m);
    }
    return r;
}

// Matrix elements written as text: "M" the missing value, "Z" eight zero
// bytes, "C:abc" a character element, else a number read by strtod.
uint64_t element(const std::string& e) {
    if (e == "M") return MISSING;
    if (e == "Z") return 0;
    if (e.rfind("C:", 0) == 0) {
        char b[8] = {};
        std::memcpy(b, e.data() + 2, std::min<size_t>(e.size() - 2, 8));
        uint64_t x;
        std::memcpy(&x, b, 8);
        return x;
    }
    return bits(std::strtod(e.c_str(), nullptr));
}

struct Case {
    const char* name;
    std::string input;
    Args args;
    double status;
    std::vector<ReportRow> report;
    std::vector<std::string> header; // {"<none>"}: no header block
    std::vector<std::vector<double>> table;
    uint64_t string_rows, string_cols;
    std::vector<std::string> strings;
    uint64_t matrix_rows, matrix_cols;
    std::vector<std::string> matrix;
};

Args numbers() {
    Args a;
    a.default_kind = 1;
    return a;
}
Args with(Args a, void (*f)(Args&)) {
    f(a);
    return a;
}

const std::vector<std::string> NONE = {"<none>"};

// The field table of n fields of one kind in one result, in field order.
std::vector<std::vector<double>> same_kind(double kind, int n) {
    std::vector<std::vector<double>> t(3);
    for (int j = 1; j <= n; ++j) {
        t[0].push_back(kind);
        t[1].push_back(j);
        t[2].push_back(j);
    }
    return t;
}
const char* const DIFF = "CSV_ERR_DIFF_NUMBER_FIELDS";

std::vector<Case> cases() {
    std::vector<Case> c;
    // The plain numbers file; a byte-order mark changes nothing.
    c.push_back({"numbers",
                 "1,2,3\n4,5,6\n",
                 numbers(),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 2,
                 3,
                 {"1", "2", "3", "4", "5", "6"}});
    c.push_back({"bom",
                 "\xEF\xBB\xBF"
                 "1,2,3\r\n4,5,6\r\n",
                 numbers(),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 2,
                 3,
                 {"1", "2", "3", "4", "5", "6"}});
    c.push_back({"one_byte", "7", numbers(), 0, {}, NONE, {{1}, {1}, {1}}, 0, 0, {}, 1, 1, {"7"}});
    c.push_back(
        {"two_bytes", "42", numbers(), 0, {}, NONE, {{1}, {1}, {1}}, 0, 0, {}, 1, 1, {"42"}});
    c.push_back({"bom_only", "\xEF\xBB\xBF", numbers(), 0, {}, NONE, {}, 0, 0, {}, 0, 0, {}});
    c.push_back({"empty", "", numbers(), 0, {}, NONE, {}, 0, 0, {}, 0, 0, {}});
    // Default kind -1 with only fields 2 and 4 as numbers: 1 and 3 skipped,
    // nothing after the fourth scanned (the sixth would be a bad field).
    c.push_back({"kind_list",
                 "a,1,b,2,c,\"x\n",
                 with(Args{},
                      [](Args& a) {
                          a.lists[1] = {2, 4};
                      }),
                 0,
                 {},
                 NONE,
                 {{1, 1}, {1, 2}, {2, 4}},
                 0,
                 0,
                 {},
                 1,
                 2,
                 {"1", "2"}});
    // One field in the lists of kinds 0 and 1: a collision, unless the
    // default kind is 0 (that list is then not applied).
    c.push_back({"collision",
                 "1,2,3\n",
                 with(Args{},
                      [](Args& a) {
                          a.lists[0] = {3};
                          a.lists[1] = {1, 3};
                      }),
                 17,
                 {{17, 0, 0, 0, 0, "CSV_ERR_SELECTION_COLLISION", ""}},
                 NONE,
                 {},
                 0,
                 0,
                 {},
                 0,
                 0,
                 {}});
    c.push_back({"collision_default",
                 "x,2,3\n",
                 with(Args{},
                      [](Args& a) {
                          a.default_kind = 0;
                          a.lists[0] = {3};
                          a.lists[1] = {3};
                      }),
                 0,
                 {},
                 NONE,
                 {{0, 0, 1}, {1, 2, 1}, {1, 2, 3}},
                 1,
                 2,
                 {"x", "2"},
                 1,
                 1,
                 {"3"}});
    // Mode 1: text fields become character elements (eight bytes); under
    // kind 2 a non-number too, under kind 1 the missing value.
    c.push_back({"mode1",
                 "abcdefghij,a1,a1,7\n",
                 with(Args{},
                      [](Args& a) {
                          a.mode = 1;
                          a.lists[0] = {1};
                          a.lists[1] = {2};
                          a.lists[2] = {3, 4};
                      }),
                 0,
                 {},
                 NONE,
                 {{0, 1, 2, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}},
                 0,
                 0,
                 {},
                 1,
                 4,
                 {"C:abcdefgh", "M", "C:a1", "7"}});
    // Missing numbers, spaces around a number, a plus sign before a point.
    c.push_back({"missing",
                 ",.,NA,N/A, 2.5 ,+.5,-.5e1,\"1e3\",0x10,1e400,NaN\n",
                 numbers(),
                 0,
                 {},
                 NONE,
                 same_kind(1, 11),
                 0,
                 0,
                 {},
                 1,
                 11,
                 {"M", "M", "M", "M", "2.5", "0.5", "-5", "1000", "16", "inf", "M"}});
    // Decimal commas are no numbers when the separator is a semicolon; mode
    // 0 keeps the texts, a plus sign included.
    c.push_back({"semicolon",
                 "1,5;2;+3\n",
                 with(numbers(), [](Args& a) { a.separator = ";"; }),
                 0,
                 {},
                 NONE,
                 same_kind(1, 3),
                 0,
                 0,
                 {},
                 1,
                 3,
                 {"M", "2", "3"}});
    c.push_back({"mode0",
                 "1,5;  2 ;+3\n",
                 with(numbers(),
                      [](Args& a) {
                          a.separator = ";";
                          a.mode = 0;
                      }),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 1,
                 3,
                 {"1,5", "2 ", "+3"},
                 0,
                 0,
                 {}});
    // Doubled quotes stand for one; leading white space stays in an
    // unquoted text; an unclosed quote is code 4 and keeps the rest.
    c.push_back({"quotes",
                 "\"he said \"\"hi\"\"\",  b\n\"abc,def\n",
                 with(Args{}, [](Args& a) { a.default_kind = 0; }),
                 4,
                 {{4, 2, 2, 2, 1, "CSV_ERR_BAD_CHAR_FIELD : 'abc,def'", "\"abc,def"},
                  {2, 0, 0, 2, 0, DIFF, ""}},
                 NONE,
                 {{0, 0}, {1, 2}, {1, 2}},
                 2,
                 2,
                 {"he said \"hi\"", "  b", "abc,def", ""},
                 0,
                 0,
                 {}});
    // A character after a closing quote ends the record with code 4; a
    // numeric field is code 6.
    c.push_back({"after_quote",
                 "\"a\"x,1\n2,\"3\"z\n",
                 with(Args{},
                      [](Args& a) {
                          a.lists[0] = {1};
                          a.lists[1] = {2};
                      }),
                 6,
                 {{4, 1, 4, 1, 1, "CSV_ERR_BAD_CHAR_FIELD : 'x,1'", "\"a\"x,1"},
                  {6, 2, 6, 2, 2, "CSV_ERR_BAD_NUMERIC_FIELD : 'z'", "2,\"3\"z"},
                  {2, 0, 0, 1, 0, DIFF, ""}},
                 NONE,
                 {{0, 1}, {1, 1}, {1, 2}},
                 2,
                 1,
                 {"", "2"},
                 2,
                 1,
                 {"M", "M"}});
    // After a record of three fields, a line of two fields and a separator
    // gets an empty third field.
    c.push_back({"trailing_third",
                 "1,2,3\n4,5,\n",
                 numbers(),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 2,
                 3,
                 {"1", "2", "3", "4", "5", "M"}});
    // A first line of two fields and a separator over lines of three: no
    // error, the first record padded.
    c.push_back({"trailing_first",
                 "1,2,\n3,4,5\n6,7,8\n",
                 numbers(),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 3,
                 3,
                 {"1", "2", "M", "3", "4", "5", "6", "7", "8"}});
    // Two fields between records of three: code 2 at its line and at the
    // next, and at line 0 from the final check (status unchanged).
    c.push_back(
        {"narrow_record",
         "1,2,3\n4,5\n6,7,8\n",
         numbers(),
         2,
         {{2, 2, 0, 2, 0, DIFF, "4,5"}, {2, 3, 0, 3, 0, DIFF, "6,7,8"}, {2, 0, 0, 2, 0, DIFF, ""}},
         NONE,
         {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
         0,
         0,
         {},
         3,
         3,
         {"1", "2", "3", "4", "5", "M", "6", "7", "8"}});
    // A header of two names over records of three: an empty third name,
    // code 2 for the first record, code 1 (the status), code 2 at line 0.
    c.push_back({"short_header",
                 "a,b\n1,2,3\n",
                 with(numbers(), [](Args& a) { a.header = 1; }),
                 1,
                 {{2, 2, 0, 2, 0, DIFF, "1,2,3"},
                  {1, 1, 0, 1, 0, "CSV_ERR_WRONG_NUMBER_FIELDS", "a,b"},
                  {2, 0, 0, 1, 0, DIFF, ""}},
                 {"a", "b", ""},
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 1,
                 3,
                 {"1", "2", "3"}});
    c.push_back({"short_header_separator",
                 "a,b,\n1,2,3\n",
                 with(numbers(), [](Args& a) { a.header = 1; }),
                 0,
                 {},
                 {"a", "b", ""},
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 1,
                 3,
                 {"1", "2", "3"}});
    // Runs of spaces separate like one.
    c.push_back({"spaces",
                 "   1   2  3\n4 5 6   \n",
                 with(numbers(), [](Args& a) { a.separator = " "; }),
                 0,
                 {},
                 NONE,
                 {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                 0,
                 0,
                 {},
                 2,
                 3,
                 {"1", "2", "3", "4", "5", "6"}});
    // Row count 0 with a header line: the names alone.
    c.push_back({"names_only",
                 "x,y\n1,2\n",
                 with(numbers(),
                      [](Args& a) {
                          a.header = 1;
                          a.rows = 0;
                      }),
                 0,
                 {},
                 {"x", "y"},
                 {},
                 0,
                 0,
                 {},
                 0,
                 0,
                 {}});
    // First row 3 skips two data lines; ending before them is code 10 with
    // the names still returned.
    c.push_back({"first_row",
                 "h\n1\n2\n3\n4\n",
                 with(numbers(),
                      [](Args& a) {
                          a.header = 1;
                          a.first = 3;
                      }),
                 0,
                 {},
                 {"h"},
                 {{1}, {1}, {1}},
                 0,
                 0,
                 {},
                 2,
                 1,
                 {"3", "4"}});
    c.push_back({"first_row_eof",
                 "h\n1\n",
                 with(numbers(),
                      [](Args& a) {
                          a.header = 1;
                          a.first = 3;
                      }),
                 10,
                 {{10, 3, 0, 0, 0, "CSV_ERR_UNEXPECTED_EOF", ""}},
                 {"h"},
                 {},
                 0,
                 0,
                 {},
                 0,
                 0,
                 {}});
    // Lines skipped before the header, a dropped header, a fixed row count.
    c.push_back({"skip_rows",
                 "junk\nmore\nh1,h2\n1,2\n3,4\n5,6\n",
                 with(numbers(),
                      [](Args& a) {
                          a.skip = 2;
                          a.header = -1;
                          a.rows = 2;
                      }),
                 0,
                 {},
                 NONE,
                 {{1, 1}, {1, 2}, {1, 2}},
                 0,
                 0,
                 {},
                 2,
                 2,
                 {"1", "2", "3", "4"}});
    // An empty line amid the data is a record of one empty field; one at
    // the very end is no record.
    c.push_back(
        {"empty_line",
         "1,2\n\n3,4\n\n",
         numbers(),
         2,
         {{2, 2, 0, 2, 0, DIFF, ""}, {2, 3, 0, 3, 0, DIFF, "3,4"}, {2, 0, 0, 2, 0, DIFF, ""}},
         NONE,
         {{1, 1}, {1, 2}, {1, 2}},
         0,
         0,
         {},
         3,
         2,
         {"1", "2", "M", "M", "3", "4"}});
    // Mode 2 with texts and numbers; a record short of a text column gets
    // an empty string, of a text column in mode 1 eight zero bytes.
    c.push_back({"mixed",
                 "a,1,b\nc,2\n",
                 with(Args{},
                      [](Args& a) {
                          a.lists[0] = {1, 3};
                          a.lists[1] = {2};
                      }),
                 2,
                 {{2, 2, 0, 2, 0, DIFF, "c,2"}, {2, 0, 0, 2, 0, DIFF, ""}},
                 NONE,
                 {{0, 1, 0}, {1, 1, 2}, {1, 2, 3}},
                 2,
                 2,
                 {"a", "b", "c", ""},
                 2,
                 1,
                 {"1", "2"}});
    c.push_back({"mixed_mode1",
                 "1,a\n2\n",
                 with(Args{},
                      [](Args& a) {
                          a.mode = 1;
                          a.lists[0] = {2};
                          a.lists[1] = {1};
                      }),
                 2,
                 {{2, 2, 0, 2, 0, DIFF, "2"}, {2, 0, 0, 2, 0, DIFF, ""}},
                 NONE,
                 {{1, 0}, {1, 2}, {1, 2}},
                 0,
                 0,
                 {},
                 2,
                 2,
                 {"1", "C:a", "2", "Z"}});
    // Argument checks: code, with nothing read.
    struct Bad {
        const char* name;
        void (*set)(Args&);
        double code;
    };
    const Bad bad[] = {
        {"mode_3", [](Args& a) { a.mode = 3; }, 12},
        {"default_kind", [](Args& a) { a.default_kind = -2; }, 12},
        {"no_fields", [](Args& a) { a.default_kind = -1; }, 14},
        {"separator_lf", [](Args& a) { a.separator = "\n"; }, 12},
        {"quote_cr", [](Args& a) { a.quote = "\r"; }, 12},
        {"separator_is_quote", [](Args& a) { a.separator = "\""; }, 12},
        {"skip", [](Args& a) { a.skip = -1; }, 12},
        {"header_mode", [](Args& a) { a.header = 2; }, 12},
        {"first_row_negative", [](Args& a) { a.first = -1; }, 12},
        {"row_count_below", [](Args& a) { a.rows = -2; }, 12},
        {"nothing", [](Args& a) { a.rows = 0; }, 16},
        {"element_zero",
         [](Args& a) {
             a.lists[2] = {2, 0};
         },
         15},
        {"element_negative",
         [](Args& a) {
             a.lists[2] = {2, -1};
         },
         15},
        {"element_nan",
         [](Args& a) {
             a.lists[2] = {2, std::nan("")};
         },
         15},
        {"element_huge", [](Args& a) { a.lists[2] = {2147483648.0}; }, 15},
        {"no_file", [](Args& a) { a.file = "/nonexistent/dir/x.csv"; }, 13},
    };
    for (const Bad& b : bad) {
        Args a = numbers();
        b.set(a);
        const char* names[] = {"",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "CSV_ERR_BAD_ARG_VAL",
                               "CSV_ERR_FOPEN_FAILED",
                               "CSV_ERR_NO_FIELDS_SELECTED",
                               "CSV_ERR_BAD_FIELD_INDEX",
                               "CSV_ERR_NOTHING_SELECTED"};
        c.push_back({b.name,
                     "1\n",
                     a,
                     b.code,
                     {{b.code, 0, 0, 0, 0, names[int(b.code)], ""}},
                     NONE,
                     {},
                     0,
                     0,
                     {},
                     0,
                     0,
                     {}});
    }
    // Cells not given take their defaults (mode 2, kind -1, comma, quote).
    c.push_back({"defaults",
                 "\"1\",2\n",
                 with(Args{},
                      [](Args& a) {
                          a.mode = NOT_GIVEN;
                          a.lists[1] = {1, 2};
                          a.separator = "";
                          a.quote = "";
                          a.skip = NOT_GIVEN;
                          a.header = NOT_GIVEN;
                          a.first = NOT_GIVEN;
                          a.rows = NOT_GIVEN;
                      }),
                 0,
                 {},
                 NONE,
                 {{1, 1}, {1, 2}, {1, 2}},
                 0,
                 0,
                 {},
                 1,
                 2,
                 {"1", "2"}});
    return c;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CsvLoadCase : public ::testing::TestWithParam<Case> {};

TEST_P(CsvLoadCase, Loads) {
    ASSERT_NE(library().load, nullptr) << dlerror();
    const Case& c = GetParam();
    const Result r = run(c.args, c.input);
    EXPECT_EQ(r.returned, 0);
    EXPECT_EQ(r.status, c.status);
    ASSERT_EQ(r.report.size(), c.report.size());
    for (size_t i = 0; i < c.report.size(); ++i) {
        const ReportRow& want = c.report[i];
        const ReportRow& got = r.report[i];
        EXPECT_EQ(got.code, want.code) << "row " << i + 2;
        EXPECT_EQ(got.line, want.line) << "row " << i + 2;
        EXPECT_EQ(got.position, want.position) << "row " << i + 2;
        EXPECT_EQ(got.record, want.record) << "row " << i + 2;
        EXPECT_EQ(got.field, want.field) << "row " << i + 2;
        EXPECT_EQ(got.message, want.message) << "row " << i + 2;
        EXPECT_EQ(got.line_text, want.line_text) << "row " << i + 2;
    }
    if (c.header == NONE)
        EXPECT_FALSE(r.has_header);
    else
        EXPECT_EQ(r.header, c.header);
    EXPECT_EQ(r.table, c.table);
    EXPECT_EQ(r.string_rows, c.string_rows);
    EXPECT_EQ(r.string_cols, c.string_cols);
    EXPECT_EQ(r.strings, c.strings);
    EXPECT_EQ(r.matrix_rows, c.matrix_rows);
    EXPECT_EQ(r.matrix_cols, c.matrix_cols);
    std::vector<uint64_t> want;
    for (const std::string& e : c.matrix) want.push_back(element(e));
    EXPECT_EQ(r.matrix, want);
}

INSTANTIATE_TEST_SUITE_P(Table, CsvLoadCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// The twenty-first error is not in the report (21 rows with the input's),
// but it is the status.
TEST(CsvLoad, TwentyErrorsAtMost) {
    std::string input;
    for (int i = 0; i < 20; ++i) input += "1,\"a\"x\n";
    input += "\"1\"z,2\n";
    Args a;
    a.lists[1] = {1};
    a.lists[0] = {2};
    const Result r = run(a, input);
    ASSERT_EQ(r.report.size(), 20u);
    for (const ReportRow& row : r.report) EXPECT_EQ(row.code, 4);
    EXPECT_EQ(r.report.back().line, 20);
    EXPECT_EQ(r.status, 6);
}

// The null pointers that end the call before any report exists.
TEST(CsvLoad, NullCells) {
    ASSERT_NE(library().load, nullptr);
    double cells[29];
    void* p[29];
    for (int i = 0; i < 29; ++i) {
        cells[i] = 5;
        p[i] = &cells[i];
    }
    p[4] = const_cast<char*>("x.csv");
    p[0] = nullptr;
    EXPECT_EQ(library().load(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                             p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20],
                             p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28]),
              11);
    for (int i : {1, 2, 3, 19, 21, 23, 26}) EXPECT_EQ(cells[i], 0) << i;
    EXPECT_EQ(cells[0], 5);
    p[0] = &cells[0];
    p[2] = nullptr;
    cells[1] = 5;
    EXPECT_EQ(library().load(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                             p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20],
                             p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28]),
              0);
    EXPECT_EQ(cells[0], 11);
    EXPECT_EQ(cells[1], 0);
    EXPECT_EQ(cells[3], 0);
}

// Any other required pointer null: code 11 in the report, nothing read and
// nothing returned but the report.
TEST(CsvLoad, EachRequiredPointerNull) {
    ASSERT_NE(library().load, nullptr);
    const std::string path = scratch_file("1,2\n");
    for (int missing = 5; missing < 29; ++missing) {
        double cells[29] = {};
        cells[5] = 2;   // mode
        cells[6] = 1;   // default kind
        cells[18] = -1; // row count
        std::memcpy(&cells[13], ",", 2);
        std::memcpy(&cells[14], "\"", 2);
        void* p[29];
        for (int i = 0; i < 29; ++i) p[i] = &cells[i];
        p[4] = const_cast<char*>(path.c_str());
        p[missing] = nullptr;
        EXPECT_EQ(library().load(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                 p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19],
                                 p[20], p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28]),
                  0);
        EXPECT_EQ(cells[0], 11) << "argument " << missing + 1;
        ASSERT_EQ(cells[3], 2) << "argument " << missing + 1;
        const auto* codes = static_cast<const double*>(address(cells[1]));
        EXPECT_EQ(codes[5], 11);
        for (int i : {19, 21, 23, 26})
            if (i != missing) {
                EXPECT_EQ(cells[i], 0) << "argument " << missing + 1;
            }
        for (int i : {1, 2}) {
            library().claim(address(cells[i]), 1);
            std::free(address(cells[i]));
        }
    }
    std::remove(path.c_str());
}

// A null file name: code 11, and the report's input row says so.
TEST(CsvLoad, NoFileSpecified) {
    const Result r = run(numbers(), "", false);
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.report_input, (std::vector<std::string>{"NO FILE SPECIFIED", "NO FILE SPECIFIED"}));
    ASSERT_EQ(r.report.size(), 1u);
    EXPECT_EQ(r.report[0].message, "CSV_ERR_NULL_ARG_PTR");
}

// "__stdin__", and any name that begins with it, reads standard input.
TEST(CsvLoad, StandardInput) {
    for (const char* name : {"__stdin__", "__stdin__.csv"}) {
        const std::string path = scratch_file("1,2\n3,4\n");
        const int saved = dup(0);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
        Args a = numbers();
        a.file = name;
        const Result r = run(a, "");
        dup2(saved, 0);
        close(saved);
        clearerr(stdin);
        std::remove(path.c_str());
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.matrix,
                  (std::vector<uint64_t>{element("1"), element("2"), element("3"), element("4")}))
            << name;
    }
}

// A load of a fixed number of rows from standard input leaves the lines
// after them in the stream: the next load reads on from there.
TEST(CsvLoad, StandardInputReadsOnlyItsLines) {
    const std::string path = scratch_file("1,2\n3,4\n\n5,6\n");
    const int saved = dup(0);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, 0);
    close(fd);
    clearerr(stdin);
    Args a = numbers();
    a.file = "__stdin__";
    a.rows = 1;
    const Result first = run(a, "");
    a.rows = 2;
    const Result second = run(a, "");
    a.rows = -1;
    const Result rest = run(a, "");
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    std::remove(path.c_str());
    EXPECT_EQ(first.matrix, (std::vector<uint64_t>{element("1"), element("2")}));
    // The empty line is a record of one empty field.
    EXPECT_EQ(second.matrix, (std::vector<uint64_t>{element("3"), element("4"), MISSING, MISSING}));
    EXPECT_EQ(rest.matrix, (std::vector<uint64_t>{element("5"), element("6")}));
}

// Lines longer than the first line buffer, and more lines than the sizing
// ahead estimated from the first five, from a file and through standard
// input (where the buffer grows and nothing is sized from the file size).
TEST(CsvLoad, LongLinesAndGrowth) {
    std::string input;
    for (int i = 0; i < 5; ++i) input += "1,2\n";
    std::string wide(1500000, 'w');
    input += "3,\"" + wide + "\"\n";
    for (int i = 0; i < 5000; ++i) input += std::to_string(i) + "," + std::to_string(i) + "\n";
    for (bool from_stdin : {false, true}) {
        Args a;
        a.lists[1] = {1};
        a.lists[0] = {2};
        Result r;
        if (from_stdin) {
            const std::string path = scratch_file(input);
            const int saved = dup(0);
            const int fd = open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            dup2(fd, 0);
            close(fd);
            clearerr(stdin);
            a.file = "__stdin__";
            r = run(a, "");
            dup2(saved, 0);
            close(saved);
            clearerr(stdin);
            std::remove(path.c_str());
        } else {
            r = run(a, input);
        }
        EXPECT_EQ(r.status, 0) << from_stdin;
        ASSERT_EQ(r.matrix_rows, 5006u);
        ASSERT_EQ(r.strings.size(), 5006u);
        EXPECT_EQ(r.strings[5], wide);
        EXPECT_EQ(r.strings[5005], "4999");
        EXPECT_EQ(r.matrix[5005], element("4999"));
    }
}

// From the sixth data line on, a line of plain numbers is read without a
// search for its end first; every other line is read as the first five
// are. Each input is five lines "1,2,3" and then the case's lines: their
// values (read by strtod), and the report of what does not fit the record.
TEST(CsvLoad, LinesAfterTheFirstFive) {
    struct Tail {
        const char* name;
        std::string lines;
        uint64_t cols;
        std::vector<std::string> rows; // the case's rows, cols elements each
        double status;
        std::vector<std::vector<double>> report; // code, line, position, record, field
    };
    const std::vector<Tail> tails = {
        {"crlf", "4,5,6\r\n7,8,9\r\n", 3, {"4", "5", "6", "7", "8", "9"}, 0, {}},
        {"no_final_line_feed", "4,5,6\n7,8,9", 3, {"4", "5", "6", "7", "8", "9"}, 0, {}},
        {"no_final_line_feed_crlf", "4,5,6\r\n7,8,9\r", 3, {"4", "5", "6", "7", "8", "9"}, 0, {}},
        {"several_carriage_returns",
         "4,5,6\r\r\n7,8,9\n",
         3,
         {"4", "5", "6", "7", "8", "9"},
         0,
         {}},
        {"quoted", "4,\"5\",6\n\" 7\",8,9\n", 3, {"4", "5", "6", "7", "8", "9"}, 0, {}},
        {"empty_fields", "4,,6\n,,\n", 3, {"4", "M", "6", "M", "M", "M"}, 0, {}},
        {"missing_words", "NA,.,N/A\nna,x,6\n", 3, {"M", "M", "M", "M", "M", "6"}, 0, {}},
        {"white_space", " 4,5 ,\t6\n", 3, {"4", "5", "6"}, 0, {}},
        {"signs", "+4,-5,+.5\n-0,-.25,+0\n", 3, {"4", "-5", "0.5", "-0", "-0.25", "0"}, 0, {}},
        {"general_numbers",
         "0.12345678901234567890123,1e400,0x10\n123456789012345678901,1e-30,4.9e-324\n",
         3,
         {"0.12345678901234567890123", "1e400", "16", "123456789012345678901", "1e-30", "4.9e-324"},
         0,
         {}},
        {"trailing_separator", "4,5,6,\n7,8,9\n", 3, {"4", "5", "6", "7", "8", "9"}, 0, {}},
        // 19 digits are read at once, 20 and more by the general conversion;
        // leading zeros count toward the 19.
        {"nineteen_and_twenty_digits",
         "1234567890123456789,12345678901234567890,0.1234567890123456789\n"
         "-000000000000000000.5,9007199254740993,-9007199254740992.0\n",
         3,
         {"1234567890123456789", "12345678901234567890", "0.1234567890123456789", "-0.5",
          "9007199254740993", "-9007199254740992"},
         0,
         {}},
        // Powers of ten at the edges of the exact ones, and 19 places.
        {"exponent_limits",
         "1e22,1E-22,1e23\n-0.0000000000000000001,2.5e-23,+0.0000000000000000000\n",
         3,
         {"1e22", "1e-22", "1e23", "-1e-19", "2.5e-23", "0"},
         0,
         {}},
        {"extra_field",
         "4,5,6,7\n",
         4,
         {"4", "5", "6", "7"},
         2,
         {{2, 6, 0, 6, 0}, {2, 0, 0, 1, 0}}},
        {"short_line",
         "4,5\n7,8,9\n",
         3,
         {"4", "5", "M", "7", "8", "9"},
         2,
         {{2, 6, 0, 6, 0}, {2, 7, 0, 7, 0}, {2, 0, 0, 6, 0}}},
        // Two fields, the first no number; not 4.5, 6 and 7.
        {"two_points", "4.5.6,7\n", 3, {"M", "7", "M"}, 2, {{2, 6, 0, 6, 0}, {2, 0, 0, 6, 0}}},
        {"bad_after_number", "4,5x,6\n7,8,9\n", 3, {"4", "M", "6", "7", "8", "9"}, 0, {}},
        // The record ends at the bad character: one field, the rest missing.
        {"text_after_quote",
         "4,\"5\"x,6\n",
         3,
         {"4", "M", "M"},
         6,
         {{6, 6, 6, 6, 2}, {2, 0, 0, 6, 0}}},
    };
    for (const Tail& t : tails) {
        SCOPED_TRACE(t.name);
        std::string input;
        for (int i = 0; i < 5; ++i) input += "1,2,3\n";
        const Result r = run(numbers(), input + t.lines);
        EXPECT_EQ(r.status, t.status);
        ASSERT_EQ(r.matrix_cols, t.cols);
        ASSERT_EQ(r.matrix_rows, 5 + t.rows.size() / t.cols);
        std::vector<uint64_t> want;
        for (int i = 0; i < 5; ++i)
            for (uint64_t j = 0; j < t.cols; ++j)
                want.push_back(j < 3 ? element(std::to_string(j + 1)) : MISSING);
        for (const std::string& e : t.rows) want.push_back(element(e));
        EXPECT_EQ(r.matrix, want);
        ASSERT_EQ(r.report.size(), t.report.size());
        for (size_t i = 0; i < t.report.size(); ++i)
            EXPECT_EQ((std::vector<double>{r.report[i].code, r.report[i].line, r.report[i].position,
                                           r.report[i].record, r.report[i].field}),
                      t.report[i])
                << "row " << i + 2;
    }
}

// A file of two megabytes, so that lines cross the ends of the blocks read:
// numbers of every form that strtod reads, lines ended by a line feed or a
// carriage return and a line feed, the last one by nothing; every cell is
// strtod's value of its field.
TEST(CsvLoad, ManyLinesAsStrtodReadsThem) {
    std::mt19937_64 rng(7);
    const char* const forms[] = {"%.17g", "%.15g", "%.3f", "%g", "%.25g", "%.0f", "%a", "%e"};
    std::string input;
    std::vector<uint64_t> want;
    char field[64];
    const int lines = 30000;
    for (int i = 0; i < lines; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double scale = std::ldexp(1.0, int(rng() % 200) - 100);
            const double x = (double(rng() >> 11) * 0x1p-53 - 0.25) * scale;
            std::snprintf(field, sizeof field, forms[rng() % 8], x);
            input += field;
            input += j < 3 ? "," : "";
            want.push_back(bits(std::strtod(field, nullptr)));
        }
        if (i + 1 < lines) input += rng() % 4 ? "\n" : "\r\n";
    }
    ASSERT_GT(input.size(), 2000000u);
    const Result r = run(numbers(), input);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.matrix_rows, uint64_t(lines));
    ASSERT_EQ(r.matrix_cols, 4u);
    for (size_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(r.matrix[k], want[k]) << "line " << k / 4 + 1 << " field " << k % 4 + 1;
}

// Lines ended by lone carriage returns (no line feed in the file): two
// megabytes of them, so that lines cross the ends of the blocks read and
// most are read straight from the buffer, read as the same lines ended by
// line feeds; a header line and an empty line at the end, from a file and
// through standard input. A carriage return inside a file of line feeds is
// no line end.
TEST(CsvLoad, CarriageReturnLineEnds) {
    std::mt19937_64 rng(11);
    std::string input;
    std::vector<uint64_t> want;
    char field[64];
    const int lines = 60000;
    for (int i = 0; i < lines; ++i) {
        for (int j = 0; j < 3; ++j) {
            std::snprintf(field, sizeof field, "%.17g", double(rng() >> 11) * 0x1p-40);
            input += field;
            input += j < 2 ? "," : "\r";
            want.push_back(bits(std::strtod(field, nullptr)));
        }
    }
    ASSERT_GT(input.size(), 2000000u);
    const Result r = run(numbers(), input);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.matrix_rows, uint64_t(lines));
    ASSERT_EQ(r.matrix_cols, 3u);
    EXPECT_EQ(r.matrix, want);

    Args a = numbers();
    a.header = 1;
    const Result h = run(a, "a,b\r1,2\r3,4\r\r");
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.header, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(h.matrix,
              (std::vector<uint64_t>{element("1"), element("2"), element("3"), element("4")}));

    const std::string path = scratch_file("1,2\r3,4\r");
    const int saved = dup(0);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, 0);
    close(fd);
    clearerr(stdin);
    Args in = numbers();
    in.file = "__stdin__";
    const Result s = run(in, "");
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    std::remove(path.c_str());
    EXPECT_EQ(s.matrix,
              (std::vector<uint64_t>{element("1"), element("2"), element("3"), element("4")}));

    Args t = numbers();
    t.mode = 0;
    t.default_kind = 0;
    const Result lf = run(t, "a\rb,c\nd,e\n");
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(lf.strings, (std::vector<std::string>{"a\rb", "c", "d", "e"}));
}

// A matrix of more than 16 MB, whose buffer's pages the loader makes present
// ahead of its writes: every cell is still strtod's value of its field.
TEST(CsvLoad, LargeMatrixAsStrtodReadsIt) {
    // A thousand fields and their strtod values, drawn at random.
    std::vector<std::string> fields(1000);
    std::vector<uint64_t> values(1000);
    char field[32];
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(field, sizeof field, "%.*f", i % 4, (i * 7919 % 100000) / 1000.0 - 20);
        fields[i] = field;
        values[i] = bits(std::strtod(field, nullptr));
    }
    std::mt19937_64 rng(58);
    std::string input;
    std::vector<uint64_t> want;
    const int lines = 600000;
    for (int i = 0; i < lines; ++i) {
        for (int j = 0; j < 4; ++j) {
            const size_t k = rng() % 1000;
            input += fields[k];
            input += j < 3 ? ',' : '\n';
            want.push_back(values[k]);
        }
    }
    const Result r = run(numbers(), input);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.matrix_rows, uint64_t(lines));
    ASSERT_EQ(r.matrix_cols, 4u);
    ASSERT_GT(want.size() * 8, uint64_t{16} << 20);
    if (r.matrix == want) return;
    for (size_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(r.matrix[k], want[k]) << "line " << k / 4 + 1 << " field " << k % 4 + 1;
}

// The coded loader: texts as the codes of their field's distinct texts in
// byte order (an empty text missing), numbers as numbers, one column of
// labels for each text field, the shorter padded with empty texts. Eleven
// grades take the hash table past the first eight.
TEST(CsvLoad, CodedTexts) {
    Args a;
    a.coded = true;
    a.lists[0] = {2, 3};
    a.lists[1] = {1};
    const Result r =
        run(a, "1,k,\"say \"\"hi\"\"\"\n"
               "2,j,plain\n3,i,\n4,h,plain\n5,g,plain\n6,f,plain\n7,e,plain\n"
               "8,d,plain\n9,c,plain\n10,B,plain\n11,b,plain\n12,,plain\n13,k,plain\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.matrix_rows, 13u);
    ASSERT_EQ(r.matrix_cols, 3u);
    ASSERT_EQ(r.string_rows, 11u);
    ASSERT_EQ(r.string_cols, 2u);
    const char* grades[] = {"B", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(r.strings[2 * i], grades[i]) << i;
        EXPECT_EQ(r.strings[2 * i + 1], i == 0 ? "plain" : i == 1 ? "say \"hi\"" : "") << i;
    }
    const double M = -1;
    const double want[13][3] = {{1, 10, 1}, {2, 9, 0},  {3, 8, M},  {4, 7, 0}, {5, 6, 0},
                                {6, 5, 0},  {7, 4, 0},  {8, 3, 0},  {9, 2, 0}, {10, 0, 0},
                                {11, 1, 0}, {12, M, 0}, {13, 10, 0}};
    for (size_t i = 0; i < 13; ++i)
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(r.matrix[3 * i + j], want[i][j] == M ? MISSING : bits(want[i][j]))
                << i << "," << j;
}

// A coded line after the first five, which the loader may read straight
// from its buffer, reads as the same line does first in the file, where it
// never is: its cells, the labels, the error it raises.
TEST(CsvLoad, CodedLinesAfterTheFirstFive) {
    const std::string regular = "1,ab,y\n";
    const std::string cases[] = {"7,a\"b,x\n", "7,ab,x\r\n",  "7,,x\n",
                                 "7,ab,\n",    "7,\"q\",x\n", "7, ab,x\n",
                                 "7,ab,x,\n",  "7,ab\rc,x\n", "7,ab,x"};
    Args a;
    a.coded = true;
    a.lists[0] = {2, 3};
    a.lists[1] = {1};
    for (const std::string& line : cases) {
        std::string later, first = line.back() == '\n' ? line : line + "\n";
        for (int i = 0; i < 6; ++i) {
            later += regular;
            first += regular;
        }
        later += line;
        const Result f = run(a, first), l = run(a, later);
        ASSERT_EQ(l.matrix_rows, 7u) << line;
        ASSERT_EQ(l.matrix_cols, f.matrix_cols) << line;
        const uint64_t k = l.matrix_cols;
        EXPECT_EQ(std::vector<uint64_t>(l.matrix.end() - long(k), l.matrix.end()),
                  std::vector<uint64_t>(f.matrix.begin(), f.matrix.begin() + long(k)))
            << line;
        EXPECT_EQ(l.strings, f.strings) << line;
        // The line's own error first (the records after it may differ from
        // it in the one file only).
        ASSERT_EQ(l.report.empty(), f.report.empty()) << line;
        if (!l.report.empty()) {
            EXPECT_EQ(l.report[0].code, f.report[0].code) << line;
            EXPECT_EQ(l.report[0].message, f.report[0].message) << line;
        }
    }
}

// The coding entry's modes 4 and 5 read the fields of list 2 as days
// "YYYY-MM-DD" into their seconds (calendar.timegm's): blanks may follow, a
// day past its month's end counts on, an empty field is missing. Any other
// text is missing too, and marks the field (kind 4 in the field table) for
// the caller to read its texts. Each day stands first and last in a line,
// after the lines the loader reads straight from its buffer and as the
// file's first line, ended by a line feed or a carriage return and one.
TEST(CsvLoad, DaysIntoSeconds) {
    struct Case {
        const char* text;
        double seconds; // NAN: a text that is no plain day
    };
    const double OTHER = NAN, EMPTY = -1;
    const Case cases[] = {{"1970-01-01", 0},
                          {"1969-12-31", -86400},
                          {"2000-02-29", 951782400},
                          {"0001-01-01", -62135596800},
                          {"9999-12-31", 253402214400},
                          {"2021-02-30", 1614643200},
                          {"\"2021-02-31\"", 1614729600},
                          {"2021-01-01  ", 1609459200},
                          {"", EMPTY},
                          {"\"\"", EMPTY},
                          {" 2021-01-01", OTHER},
                          {"2021-1-5", OTHER},
                          {"2021-13-01", OTHER},
                          {"2021-00-10", OTHER},
                          {"2021-01-00", OTHER},
                          {"2021-01-32", OTHER},
                          {"2021-01-01x", OTHER},
                          {"+2021-01-01", OTHER},
                          {"20210-01-01", OTHER},
                          {"2021/01/01", OTHER},
                          {"2021-01-0", OTHER},
                          {"NA", OTHER}};
    for (const Case& c : cases)
        for (const bool day_last : {false, true})
            for (const char* end : {"\n", "\r\n"})
                for (const bool first : {false, true}) {
                    SCOPED_TRACE(std::string(c.text) + (day_last ? " last" : " first") +
                                 (end[0] == '\r' ? " crlf" : "") + (first ? ", line 1" : ""));
                    const std::string regular = day_last ? "5,1999-03-04" : "1999-03-04,5";
                    const std::string line =
                        day_last ? std::string("7,") + c.text : std::string(c.text) + ",7";
                    std::string text = first ? line + end : "";
                    for (int i = 0; i < 6; ++i) text += regular + end;
                    if (!first) text += line + end;
                    Args a;
                    a.coded = true;
                    a.mode = 4;
                    a.default_kind = 0;
                    a.lists[1] = {day_last ? 1.0 : 2.0};
                    a.lists[2] = {day_last ? 2.0 : 1.0};
                    const Result r = run(a, text);
                    ASSERT_EQ(r.status, 0);
                    EXPECT_TRUE(r.report.empty());
                    ASSERT_EQ(r.matrix_rows, 7u);
                    ASSERT_EQ(r.matrix_cols, 2u);
                    ASSERT_EQ(r.table.size(), 3u);
                    const size_t day = day_last ? 1 : 0;
                    EXPECT_EQ(r.table[0][day], std::isnan(c.seconds) ? 4 : 2);
                    const uint64_t want =
                        std::isnan(c.seconds) || c.seconds == EMPTY ? MISSING : bits(c.seconds);
                    const size_t at = first ? 0 : 6, regular_at = first ? 1 : 0;
                    EXPECT_EQ(r.matrix[2 * at + day], want);
                    EXPECT_EQ(r.matrix[2 * at + 1 - day], bits(7));
                    // 1999-03-04
                    EXPECT_EQ(r.matrix[2 * regular_at + day], bits(920505600));
                }
    // A field of no day at all (empty texts only) is marked too; the modes
    // end at 5.
    Args a;
    a.coded = true;
    a.mode = 4;
    a.lists[1] = {1};
    a.lists[2] = {2};
    EXPECT_EQ(run(a, "1,\n2,\n").table[0][1], 4);
    a.mode = 6;
    EXPECT_EQ(run(a, "1,2000-01-01\n").status, 12); // CSV_ERR_BAD_ARG_VAL
}

// A file of days read in parts on four threads gives what one thread gives,
// each cell the seconds that timegm gives its day; a text that is no plain
// day in the last part marks the field as it does on one thread.
TEST(CsvLoad, DaysInPartsAsOnOneThread) {
    const int rows = 400000;
    std::string text;
    std::vector<uint64_t> want;
    char day[32];
    for (int i = 0; i < rows; ++i) {
        struct tm tm {};
        tm.tm_year = 1900 + i % 200 - 1900;
        tm.tm_mon = (i / 200) % 12;
        tm.tm_mday = 1 + (i / 2400) % 31;
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday);
        const bool empty = i % 13 == 0;
        text += std::string(empty ? "" : day) + "," + std::to_string(i) + "\n";
        want.push_back(empty ? MISSING : bits(double(timegm(&tm))));
        want.push_back(bits(double(i)));
    }
    ASSERT_GT(text.size(), size_t(6) << 20);
    Args a;
    a.coded = true;
    a.mode = 5;
    a.lists[1] = {2};
    a.lists[2] = {1};
    auto with_threads = [&](const char* n, const std::string& input) {
        setenv("OMP_NUM_THREADS", n, 1);
        Result r = run(a, input);
        unsetenv("OMP_NUM_THREADS");
        return r;
    };
    const Result one = with_threads("1", text), four = with_threads("4", text);
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(four.status, 0);
    EXPECT_TRUE(one.matrix == want);
    EXPECT_TRUE(four.matrix == want);
    EXPECT_EQ(four.table, one.table);
    EXPECT_EQ(four.table[0][0], 2);
    // The last line's day (row 399,999 is not empty) in another form.
    text.replace(text.rfind('\n', text.size() - 2) + 1, 10, "1999-1-2");
    const Result other_one = with_threads("1", text), other_four = with_threads("4", text);
    EXPECT_EQ(other_one.table[0][0], 4);
    EXPECT_EQ(other_four.table, other_one.table);
    EXPECT_TRUE(other_four.matrix == other_one.matrix);
}

// A line that holds a NUL byte is no text: it is refused at the byte (code 4,
// its line and character), whether it comes first or after lines that the
// fast path reads, and no field of it is kept cut at the NUL.
TEST(CsvLoad, LineWithNulByteIsRefused) {
    Args a;
    a.coded = true;
    a.lists[0] = {2, 3};
    a.lists[1] = {1};
    const std::string bad("7,a\0b,x\n", 8);
    std::string later;
    for (int i = 0; i < 6; ++i) later += "1,ab,y\n";
    for (const std::string& text : {bad, later + bad}) {
        const Result r = run(a, text);
        ASSERT_FALSE(r.report.empty());
        EXPECT_EQ(r.report[0].code, 4);
        EXPECT_EQ(r.report[0].line, text == bad ? 1 : 7);
        EXPECT_EQ(r.report[0].position, 4);
        EXPECT_EQ(r.matrix_rows, text == bad ? 0u : 6u);
    }
}

// UTF-16 with either byte-order mark reads as the same text in UTF-8 does:
// "a,b / c,d" and a text beyond the basic plane (a surrogate pair).
TEST(CsvLoad, Utf16WithByteOrderMark) {
    Args a;
    a.mode = 0;
    a.default_kind = 0;
    const std::u16string text = u"a,b\nc,\U0001F600\n";
    for (const bool big : {true, false}) {
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t u : text) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            bytes += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        const Result r = run(a, bytes);
        EXPECT_TRUE(r.report.empty());
        ASSERT_EQ(r.string_rows, 2u);
        ASSERT_EQ(r.string_cols, 2u);
        EXPECT_EQ(r.strings, (std::vector<std::string>{"a", "b", "c", "\xF0\x9F\x98\x80"}));
    }
}

// A column empty in every record: the separator that ends every record of
// the widest width ends an empty last field (a missing number), beside a
// trailing separator after records one field narrower.
TEST(CsvLoad, EmptyLastColumn) {
    Args a;
    a.default_kind = 1;
    const Result all = run(a, "1,2,\n3,4,\n");
    EXPECT_TRUE(all.report.empty());
    EXPECT_EQ(all.matrix_rows, 2u);
    ASSERT_EQ(all.matrix_cols, 3u);
    EXPECT_EQ(all.matrix[2], MISSING);
    EXPECT_EQ(all.matrix[5], MISSING);
    const Result trailing = run(a, "1,2\n3,4,\n");
    EXPECT_EQ(trailing.matrix_cols, 2u);
    a.separator = " ";
    EXPECT_EQ(run(a, "1 2 \n3 4 \n").matrix_cols, 2u);
}

// A file of some megabytes read in parts on four threads gives what one
// thread gives, byte for byte: the codes of texts first met in later parts,
// a byte-order mark before the first record, and a damaged line deep in the
// file, which is reported as one thread reports it.
TEST(CsvLoad, CodedInPartsAsOnOneThread) {
    const char* grades[] = {"Fair", "Good", "Very Good", "Premium", "Ideal", "Z", "a"};
    std::string text = "\xEF\xBB\xBF";
    const int rows = 900000;
    for (int i = 0; i < rows; ++i) {
        // The last grades come only in the file's second half.
        const int g = i < rows / 2 ? i % 5 : i % 7;
        text += std::to_string(i) + "," + grades[g] + "," +
                (i % 97 == 0 ? std::string() : "x" + std::to_string(i % 3)) + ",0.25\n";
    }
    ASSERT_GT(text.size(), size_t(16) << 20);
    Args a;
    a.coded = true;
    a.lists[0] = {2, 3};
    a.lists[1] = {1, 4};
    auto with_threads = [&](const char* n, const std::string& input) {
        setenv("OMP_NUM_THREADS", n, 1);
        Result r = run(a, input);
        unsetenv("OMP_NUM_THREADS");
        return r;
    };
    const Result one = with_threads("1", text);
    const Result four = with_threads("4", text);
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(four.status, 0);
    ASSERT_EQ(four.matrix_rows, uint64_t(rows));
    EXPECT_EQ(four.matrix, one.matrix);
    EXPECT_EQ(four.strings, one.strings);
    const std::vector<std::string> labels = {"Fair", "x0",      "Good", "x1",        "Ideal",
                                             "x2",   "Premium", "",     "Very Good", "",
                                             "Z",    "",        "a",    ""};
    EXPECT_EQ(four.strings, labels);
    // Row 0 read through the mark; the grade of row 899999 (899999 % 7 = 2,
    // Very Good).
    EXPECT_EQ(four.matrix[0], bits(0));
    EXPECT_EQ(four.matrix[4 * (rows - 1) + 1], bits(4));
    EXPECT_EQ(four.matrix[4 * 97 + 2], MISSING);

    const size_t at = text.size() / 8 * 7;
    const size_t line = text.find('\n', at) + 1;
    text.insert(line, "5,\"Fair,x1,0.25\n");
    const Result bad_one = with_threads("1", text);
    const Result bad_four = with_threads("4", text);
    ASSERT_FALSE(bad_one.report.empty());
    EXPECT_EQ(bad_one.report[0].line,
              double(std::count(text.begin(), text.begin() + line, '\n') + 1));
    ASSERT_EQ(bad_four.report.size(), bad_one.report.size());
    for (size_t i = 0; i < bad_one.report.size(); ++i) {
        EXPECT_EQ(bad_four.report[i].code, bad_one.report[i].code) << i;
        EXPECT_EQ(bad_four.report[i].line, bad_one.report[i].line) << i;
        EXPECT_EQ(bad_four.report[i].message, bad_one.report[i].message) << i;
    }
    EXPECT_EQ(bad_four.matrix, bad_one.matrix);
}

} // namespace

namespace {

// Files of 9 MB, read in parts on three and on four threads, give
// what one thread gives: matrix, texts, field table and report alike. The
// rows: a number, a name from a list (empty on every 11th), a field that is
// always empty, a number on every 5,000th row only, and a quarter.
struct PartsCase {
    const char* name;
    bool coded;
    bool crlf;
    bool last_line_ended;
    // Applied to the file's text before it is read.
    void (*change)(std::string*);
    bool whole_table; // a table of the coding entry, every record a row
};

constexpr int PARTS_ROWS = 380000;

std::string parts_table(bool crlf, bool last_line_ended) {
    const char* names[] = {"ash", "birch", "cedar", "elm \"old\"", "fir", "hazel", "oak, red"};
    const char* end = crlf ? "\r\n" : "\n";
    std::string text;
    const int rows = PARTS_ROWS;
    for (int i = 1; i <= rows; ++i) {
        text += std::to_string(i) + ",";
        if (i % 11 != 0) {
            const std::string name = names[i % 7];
            text += name.find_first_of(",\"") == std::string::npos
                        ? name
                        : "\"" + (name[0] == 'e' ? std::string("elm \"\"old\"\"") : name) + "\"";
        }
        text += ",,";
        if (i % 5000 == 0) text += std::to_string(i / 5000) + ".5";
        text += "," + std::to_string(i / 4) +
                (i % 4 == 1   ? ".25"
                 : i % 4 == 2 ? ".5"
                              : "") +
                (i % 4 == 3 ? ".75" : "");
        if (i < rows || last_line_ended) text += end;
    }
    return text;
}

// The line that starts at or after the given share of the text.
size_t line_after(const std::string& text, double share) {
    return text.find('\n', size_t(double(text.size()) * share)) + 1;
}

class CsvLoadParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(CsvLoadParts, AsOnOneThread) {
    const PartsCase& c = GetParam();
    std::string text = parts_table(c.crlf, c.last_line_ended);
    if (c.change) c.change(&text);
    // Three parts on three threads, four on four.
    ASSERT_GT(text.size(), size_t(8) << 20);
    Args a;
    a.coded = c.coded;
    a.lists[0] = {2, 3};
    a.lists[1] = {1, 4, 5};
    const std::string path = scratch_file(text);
    a.file = path;
    auto with_threads = [&](const char* n) {
        setenv("OMP_NUM_THREADS", n, 1);
        Result r = run(a, "");
        unsetenv("OMP_NUM_THREADS");
        return r;
    };
    const Result one = with_threads("1");
    for (const char* n : {"3", "4"}) {
        SCOPED_TRACE(std::string(n) + " threads");
        const Result r = with_threads(n);
        EXPECT_EQ(r.status, one.status);
        ASSERT_EQ(r.report.size(), one.report.size());
        for (size_t i = 0; i < one.report.size(); ++i) {
            EXPECT_EQ(r.report[i].code, one.report[i].code) << i;
            EXPECT_EQ(r.report[i].line, one.report[i].line) << i;
            EXPECT_EQ(r.report[i].message, one.report[i].message) << i;
        }
        EXPECT_EQ(r.table, one.table);
        EXPECT_EQ(r.string_rows, one.string_rows);
        EXPECT_EQ(r.strings, one.strings);
        EXPECT_EQ(r.matrix_rows, one.matrix_rows);
        EXPECT_EQ(r.matrix_cols, one.matrix_cols);
        EXPECT_TRUE(r.matrix == one.matrix);
    }
    std::remove(path.c_str());
    if (!c.whole_table) return;
    // The values themselves, from the rule that wrote them: row i's first
    // number is i, its quarter i / 4, the rare number (i / 5000).5 or missing
    // (the coding entry puts every field in the file's order).
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(one.matrix_rows, uint64_t(PARTS_ROWS));
    const uint64_t w = one.matrix_cols;
    ASSERT_EQ(w, 5u);
    int wrong = 0;
    for (uint64_t r = 0; r < one.matrix_rows && wrong < 5; ++r) {
        const uint64_t i = r + 1;
        const uint64_t* row = &one.matrix[r * w];
        const bool ok = row[0] == bits(double(i)) &&
                        row[3] == (i % 5000 == 0 ? bits(double(i / 5000) + 0.5) : MISSING) &&
                        row[4] == bits(double(i) / 4);
        wrong += !ok;
        EXPECT_TRUE(ok) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvLoadParts,
    ::testing::Values(PartsCase{"coded_lf", true, false, true, nullptr, true},
                      PartsCase{"coded_crlf_last_line_unended", true, true, false, nullptr, true},
                      PartsCase{"plain_lf_last_line_unended", false, false, false, nullptr, false},
                      PartsCase{"plain_crlf", false, true, true, nullptr, false},
                      // A quoted text over two lines where a part may start: one thread
                      // reports its unclosed quote, and so must the parts.
                      PartsCase{"quoted_line_feed_at_cut", true, false, true,
                                [](std::string* t) {
                                    for (double share : {0.25, 0.5, 0.75})
                                        t->insert(line_after(*t, share) - 1, ",\"two\nlines\"");
                                },
                                false},
                      // A blank line and a shorter record in later parts: records of
                      // another shape, read again on one thread.
                      PartsCase{"blank_and_short_lines", false, false, true,
                                [](std::string* t) {
                                    t->insert(line_after(*t, 0.6), "\n");
                                    t->insert(line_after(*t, 0.9), "7,fir\n");
                                },
                                false}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return info.param.name; });

} // namespace

namespace {

// Name columns of many distinct texts beside numbers, as the coding entry
// reads them on one thread and in parts on four: each text its rank among
// its column's distinct texts (an empty one missing), each column's labels
// those texts in byte order, each number strtod's bits, all computed here
// from the rows the test wrote. The names (seeded) run from 1 to 14 bytes, a
// few quoted with a separator or a doubled quote inside; the numbers are
// whole, eighths, negative and of 17 digits. A file of some 5 MB makes
// four parts of about a megabyte, one of 9 MB four of two megabytes.
struct NamesCase {
    const char* name;
    int distinct_a, distinct_b;
    bool crlf;
    int rows;
};

class CsvLoadNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(CsvLoadNames, CodesAndLabelsAsComputed) {
    const NamesCase& c = GetParam();
    std::mt19937_64 rng(4242 + uint64_t(c.distinct_a));
    auto pool = [&](int n, const char* prefix) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            std::string t = prefix + std::to_string(rng() % uint64_t(n * 4));
            t += std::string(rng() % 6, char('a' + rng() % 3));
            if (rng() % 200 == 0) t += rng() % 2 ? ", x" : "\"q\"";
            out.push_back(t);
        }
        return out;
    };
    const std::vector<std::string> a_names = pool(c.distinct_a, "w"),
                                   b_names = pool(c.distinct_b, "");
    const int rows = c.rows;
    const char* end = c.crlf ? "\r\n" : "\n";
    std::string text;
    std::vector<std::string> a_col, b_col;
    std::vector<double> numbers;
    char buffer[64];
    for (int i = 1; i <= rows; ++i) {
        const std::string a = i % 37 == 0 ? "" : a_names[rng() % a_names.size()];
        const std::string b = b_names[rng() % b_names.size()];
        a_col.push_back(a);
        b_col.push_back(b);
        const double x = i % 1000 / 8.0, y = i % 5 == 0 ? -3.0 * i : 3.0 * i;
        const double z = i % 101 == 0 ? 0.1 + i : double(i % 977);
        auto quoted = [](const std::string& t) {
            if (t.find_first_of(",\"") == std::string::npos) return t;
            std::string q = "\"";
            for (char ch : t) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            return q + "\"";
        };
        std::snprintf(buffer, sizeof buffer, "%.15g,%.15g,", z, x);
        text += buffer + quoted(a) + ",";
        std::snprintf(buffer, sizeof buffer, "%.17g,", y);
        text += buffer + quoted(b) + end;
        numbers.push_back(z);
        numbers.push_back(x);
        numbers.push_back(y);
    }
    ASSERT_GT(text.size(), size_t(4) << 20);
    // The labels and codes the rows call for.
    auto labels_of = [](std::vector<std::string> col) {
        std::sort(col.begin(), col.end());
        col.erase(std::unique(col.begin(), col.end()), col.end());
        if (!col.empty() && col[0].empty()) col.erase(col.begin());
        return col;
    };
    const std::vector<std::string> a_labels = labels_of(a_col), b_labels = labels_of(b_col);
    auto code_of = [](const std::vector<std::string>& labels, const std::string& t) {
        if (t.empty()) return MISSING;
        return bits(double(std::lower_bound(labels.begin(), labels.end(), t) - labels.begin()));
    };
    std::vector<uint64_t> want;
    for (int i = 0; i < rows; ++i) {
        want.push_back(bits(numbers[3 * size_t(i)]));
        want.push_back(bits(numbers[3 * size_t(i) + 1]));
        want.push_back(code_of(a_labels, a_col[size_t(i)]));
        want.push_back(bits(numbers[3 * size_t(i) + 2]));
        want.push_back(code_of(b_labels, b_col[size_t(i)]));
    }
    const size_t longest = std::max(a_labels.size(), b_labels.size());
    std::vector<std::string> want_labels;
    for (size_t r = 0; r < longest; ++r) {
        want_labels.push_back(r < a_labels.size() ? a_labels[r] : "");
        want_labels.push_back(r < b_labels.size() ? b_labels[r] : "");
    }
    Args args;
    args.coded = true;
    args.lists[0] = {3, 5};
    args.lists[1] = {1, 2, 4};
    for (const char* threads : {"1", "4"}) {
        setenv("OMP_NUM_THREADS", threads, 1);
        const Result r = run(args, text);
        unsetenv("OMP_NUM_THREADS");
        ASSERT_EQ(r.status, 0) << threads;
        ASSERT_EQ(r.matrix_rows, uint64_t(rows)) << threads;
        ASSERT_EQ(r.matrix_cols, 5u) << threads;
        // The first differing cell names its place.
        const auto at = std::mismatch(r.matrix.begin(), r.matrix.end(), want.begin(), want.end());
        EXPECT_TRUE(at.first == r.matrix.end())
            << threads << " threads: cell " << (at.first - r.matrix.begin());
        ASSERT_EQ(r.string_cols, 2u) << threads;
        EXPECT_EQ(r.strings, want_labels) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CsvLoadNames,
    ::testing::Values(NamesCase{"FiveThousand", 5000, 300, false, 240000},
                      NamesCase{"FiftyThousandCrlf", 50000, 20000, true, 240000},
                      NamesCase{"FewFirst", 9, 5000, false, 240000},
                      NamesCase{"FiveMegabytes", 5000, 5000, false, 130000}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return info.param.name; });

} // namespace

// A coded field's codes are the places of its texts in byte order whenever
// its texts come: all of them in the first lines of a long file, a new one
// long after them (which moves every code after it), one between, an empty
// text now and then, and a short record among the first lines. Each file is
// read on one thread; the first holds more than 16 MB of cells.
TEST(CsvLoad, CodedTextsInByteOrderWheneverTheyCome) {
    struct Case {
        const char* name;
        int lines;
        int new_at;     // the line (from 0) of a text met there first, or -1
        int empty_each; // every so many lines an empty text, or 0
        bool short_third;
    };
    const Case cases[] = {{"settled", 700000, -1, 0, false},
                          {"new_after_many", 300000, 200000, 0, false},
                          {"new_between", 300000, 100000, 0, false},
                          {"empty_texts", 300000, -1, 997, false},
                          {"short_record", 300000, -1, 0, true}};
    setenv("OMP_NUM_THREADS", "1", 1);
    for (const Case& c : cases) {
        std::vector<std::string> names(c.lines), places(c.lines);
        std::string input;
        for (int i = 0; i < c.lines; ++i) {
            names[i] = i == c.new_at ? "A new one" : "t" + std::to_string(int64_t(i) * 7919 % 300);
            if (c.empty_each && i % c.empty_each == 5) names[i].clear();
            places[i] = "p" + std::to_string(i * 31 % 40);
            input += std::to_string(i) + "," + names[i];
            if (!(c.short_third && i == 2)) input += "," + places[i];
            input += "\n";
        }
        if (c.short_third) places[2].clear();
        auto codes = [](const std::vector<std::string>& texts) {
            std::map<std::string, int> order;
            for (const std::string& t : texts)
                if (!t.empty()) order[t] = 0;
            int k = 0;
            for (auto& [t, code] : order) code = k++;
            return order;
        };
        const auto name_codes = codes(names), place_codes = codes(places);
        Args a;
        a.coded = true;
        a.lists[0] = {2, 3};
        a.lists[1] = {1};
        const Result r = run(a, input);
        // The short record is reported (a record of fewer fields), and read.
        ASSERT_EQ(r.status, c.short_third ? 2 : 0) << c.name;
        ASSERT_EQ(r.matrix_rows, uint64_t(c.lines)) << c.name;
        ASSERT_EQ(r.matrix_cols, 3u) << c.name;
        ASSERT_EQ(r.string_cols, 2u) << c.name;
        size_t k = 0;
        for (const auto& [t, code] : name_codes) {
            EXPECT_EQ(r.strings[2 * k++], t) << c.name;
        }
        k = 0;
        for (const auto& [t, code] : place_codes) {
            EXPECT_EQ(r.strings[2 * k++ + 1], t) << c.name;
        }
        for (int i = 0; i < c.lines; ++i) {
            const uint64_t want[3] = {
                bits(double(i)), names[i].empty() ? MISSING : bits(double(name_codes.at(names[i]))),
                places[i].empty() ? MISSING : bits(double(place_codes.at(places[i])))};
            const uint64_t* got = r.matrix.data() + 3 * size_t(i);
            if (got[1] != want[1] || got[2] != want[2]) {
                ADD_FAILURE() << c.name << ": line " << i + 1;
                break;
            }
            EXPECT_EQ(got[0], want[0]);
        }
        if (c.lines == 700000) {
            EXPECT_GE(r.matrix.size() * 8, size_t{16} << 20);
        }
    }
    unsetenv("OMP_NUM_THREADS");
}
