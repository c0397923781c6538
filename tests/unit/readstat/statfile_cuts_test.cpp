// Statistics files cut short and with bytes changed: each reads whole,
// reads as a shorter whole file, or is refused with a message that names
// the file; never read in part without a word (rows or labels lost). The
// files: Stata files with value labels as pandas and haven write them
// (make_labelled.py, run once into the build tree; NAME.cuts lists the
// lengths at which a cut one is a shorter whole file), and the fixtures of
// tests/lang/statfiles.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rs_orvik.h"
#include "../file_bytes.h"

namespace {

const std::string kOut = std::string(ORVIK_TEST_BINARY_DIR) + "/stata_labelled/";

std::vector<std::string> texts_of(const void* block, int32_t n) {
    std::vector<std::string> out;
    const auto* p = static_cast<const char*>(block);
    for (int32_t i = 0; i < n; ++i) {
        uint64_t offset;
        std::memcpy(&offset, p + 16 * i, 8);
        out.emplace_back(p + 16 * n + offset);
    }
    return out;
}

struct Read {
    bool ok = false;
    std::string value;   // what the file reads as, when ok
    std::string message; // the first message, when refused
};

// Everything a user gets of the file: rows, names, types, each labelled
// column's labels, and every cell.
Read read_file(const std::string& path) {
    Read r;
    void* messages = nullptr;
    int32_t count = 0, rows = 0, cols = 0;
    void* context = nullptr;
    if (rs_orvik_context_open(path.c_str(), "", "", &messages, &count, &rows, &cols, &context)) {
        if (messages && count > 0) r.message = texts_of(messages, count)[0];
        std::free(messages);
        return r;
    }
    std::ostringstream v;
    v << rows << "x" << cols << ":";
    void* names = nullptr;
    int32_t n = 0;
    rs_orvik_context_get_headers(context, &names, &n);
    for (const std::string& s : texts_of(names, n)) v << s << ",";
    std::free(names);
    double* indices = nullptr;
    rs_orvik_context_get_lookup_idxs(context, &indices, &n);
    for (int32_t i = 0; i < n; ++i) {
        double* values = nullptr;
        void* labels = nullptr;
        int32_t vn = 0, ln = 0;
        rs_orvik_context_get_lookups(context, int32_t(indices[i]), &values, &vn, &labels, &ln);
        v << " [" << indices[i] << "]";
        const std::vector<std::string> texts = texts_of(labels, ln);
        for (int32_t k = 0; k < vn && k < ln; ++k) v << values[k] << "=" << texts[size_t(k)] << ";";
        std::free(values);
        std::free(labels);
    }
    std::free(indices);
    rs_orvik_context_close(context);
    double* data = nullptr;
    const double range[2] = {1, 0};
    if (rs_orvik_data_only(path.c_str(), "", &messages, &count, &data, &rows, &cols, range, nullptr,
                           0)) {
        if (messages && count > 0) r.message = texts_of(messages, count)[0];
        std::free(messages);
        return r;
    }
    v << " |";
    for (int32_t i = 0; i < rows * cols; ++i) v << " " << data[i];
    std::free(data);
    r.ok = true;
    r.value = v.str();
    return r;
}


// Each test writes the files into a folder of its own: CTest runs the
// tests of this suite in processes of their own, side by side.
class StatfileCuts : public ::testing::Test {
  protected:
    void SetUp() override {
        out = kOut + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        const std::string command =
            "/usr/bin/python3 '" ORVIK_TEST_SOURCE_DIR "/make_labelled.py' '" + out + "'";
        made = std::system(command.c_str()) == 0;
    }
    bool made = false;
    std::string out;
    const std::vector<std::string> files = {"pandas114", "haven115",  "pandas117",
                                            "haven117",  "pandas118", "haven118"};
};

// The message of a refused copy names it.
void expect_named(const Read& r, const std::string& path, const std::string& what) {
    EXPECT_EQ(r.message.rfind("'" + path + "' cannot be read: ", 0), 0u)
        << what << ": " << r.message;
}

TEST_F(StatfileCuts, EveryLength) {
    ASSERT_TRUE(made);
    for (const std::string& name : files) {
        const std::string path = out + name + ".dta";
        const std::vector<char> whole = file_bytes::bytes_of(path);
        ASSERT_GT(whole.size(), 100u) << name;
        const Read all = read_file(path);
        ASSERT_TRUE(all.ok) << name << ": " << all.message;
        // Both columns with their labels.
        EXPECT_NE(all.value.find("[1]1=low;2=mid;3=high; [2]1=small;2=large;"), std::string::npos)
            << all.value;
        std::set<size_t> shorter_whole;
        std::ifstream cuts(out + name + ".cuts");
        for (size_t n; cuts >> n;) shorter_whole.insert(n);
        ASSERT_FALSE(shorter_whole.empty()) << name;
        const std::string cut = out + "cut_" + name + ".dta";
        int refused = 0;
        for (size_t n = 0; n < whole.size(); ++n) {
            file_bytes::write(cut, whole, n);
            const Read r = read_file(cut);
            const std::string what = name + " cut to " + std::to_string(n) + " bytes";
            if (!r.ok) {
                expect_named(r, cut, what);
                ++refused;
            } else if (!shorter_whole.count(n)) {
                EXPECT_EQ(r.value, all.value) << what;
            }
        }
        // Every length but those of a shorter whole file.
        EXPECT_GE(refused, int(whole.size() - shorter_whole.size())) << name;
    }
}

// Each byte of the value labels replaced by two others: the copy reads with
// the same rows and the same number of labels in each set (a label's text
// or value may change), or is refused with its name.
TEST_F(StatfileCuts, ChangedBytesOfTheLabels) {
    ASSERT_TRUE(made);
    for (const std::string& name : files) {
        const std::string path = out + name + ".dta";
        const std::vector<char> whole = file_bytes::bytes_of(path);
        const Read all = read_file(path);
        ASSERT_TRUE(all.ok) << name;
        std::ifstream cuts(out + name + ".cuts");
        size_t labels_start = 0;
        cuts >> labels_start;
        // For the tagged formats the tables lie between the tags.
        const std::string text(whole.begin(), whole.end());
        const size_t tag = text.rfind("<value_labels>");
        const size_t begin = tag != std::string::npos ? tag + 14 : labels_start;
        const size_t end = tag != std::string::npos ? text.rfind("</value_labels>") : whole.size();
        ASSERT_LT(begin, end) << name;
        const auto shape = [](const std::string& v) {
            // The rows, names and cells, and the count of labels per set.
            std::string s;
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == '[') {
                    const size_t close = v.find(' ', i);
                    const std::string set =
                        v.substr(i, close == std::string::npos ? v.npos : close - i);
                    s += set.substr(0, set.find(']') + 1) +
                         std::to_string(std::count(set.begin(), set.end(), ';'));
                    i = close == std::string::npos ? v.size() : close - 1;
                } else {
                    s += v[i];
                }
            }
            return s;
        };
        // The name fields of the tables: a changed name makes a table that
        // no column names (and a column whose set the file does not
        // define, which Stata allows), so there only the cells must stay.
        const bool tagged = tag != std::string::npos;
        const size_t name_bytes =
            tagged && text.find("<release>118") != std::string::npos ? 129 : 33;
        std::vector<std::pair<size_t, size_t>> name_fields;
        for (size_t at = begin; at + 4 <= end;) {
            const size_t table = tagged ? at + 5 : at;
            if (tagged && text.compare(at, 5, "<lbl>") != 0) break;
            uint32_t length;
            std::memcpy(&length, whole.data() + table, 4);
            name_fields.emplace_back(table + 4, table + 4 + name_bytes);
            at = table + 4 + name_bytes + 3 + length + (tagged ? 6 : 0);
        }
        ASSERT_EQ(name_fields.size(), 2u) << name;
        const auto in_name = [&](size_t at) {
            for (const auto& f : name_fields)
                if (at >= f.first && at < f.second) return true;
            return false;
        };
        const auto cells = [](const std::string& v) { return v.substr(v.find('|')); };
        const std::string changed = out + "changed_" + name + ".dta";
        for (size_t at = begin; at < end; ++at) {
            for (const char b : {char(whole[at] ^ 0x40), char(0xFF)}) {
                if (b == whole[at]) continue;
                std::vector<char> copy = whole;
                copy[at] = b;
                file_bytes::write(changed, copy, copy.size());
                const Read r = read_file(changed);
                const std::string what = name + " with byte " + std::to_string(at) + " changed";
                if (!r.ok)
                    expect_named(r, changed, what);
                else if (in_name(at))
                    EXPECT_EQ(cells(r.value), cells(all.value)) << what << "\n" << r.value;
                else
                    EXPECT_EQ(shape(r.value), shape(all.value)) << what << "\n" << r.value;
            }
        }
    }
}

// Every fixture of the language tests (SAS, SPSS and Stata files of other
// writers) cut at every length (at 2000 lengths drawn from a fixed start
// for a larger file): refused with its name, or read whole. A transport
// file (.xpt) counts no rows: one cut at the end of an 80-byte record is a
// shorter whole file, with the rows that the records before hold whole.
// The other formats count their rows or records in their headers.
TEST(StatfileFixtureCuts, EveryLength) {
    const std::string dir = std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/statfiles/";
    const std::string out = std::string(ORVIK_TEST_BINARY_DIR) + "/statfile_cuts/";
    ASSERT_EQ(std::system(("mkdir -p '" + out + "'").c_str()), 0);
    for (const char* name : {"people.dta", "values.dta", "periods.dta", "leap.dta", "people.sav",
                             "strings.sav", "people.xpt", "people.sas7bdat"}) {
        const std::vector<char> whole = file_bytes::bytes_of(dir + name);
        const Read all = read_file(dir + name);
        ASSERT_TRUE(all.ok) << name << ": " << all.message;
        const std::string cut = out + "cut_" + name;
        std::vector<size_t> lengths;
        if (whole.size() <= 6000) {
            for (size_t n = 0; n < whole.size(); ++n) lengths.push_back(n);
        } else {
            uint64_t state = 0x9E3779B97F4A7C15ull;
            for (int i = 0; i < 2000; ++i) {
                state ^= state << 13, state ^= state >> 7, state ^= state << 17;
                lengths.push_back(size_t(state % whole.size()));
            }
        }
        const bool records = std::string(name).find(".xpt") != std::string::npos;
        std::vector<size_t> silent;
        for (const size_t n : lengths) {
            file_bytes::write(cut, whole, n);
            const Read r = read_file(cut);
            if (!r.ok)
                expect_named(r, cut, std::string(name) + " cut to " + std::to_string(n));
            else if (r.value != all.value && !(records && n % 80 == 0))
                silent.push_back(n);
        }
        EXPECT_TRUE(silent.empty()) << name << ": " << silent.size() << " lengths read in part, "
                                    << "the first " << silent.front() << ", the last "
                                    << silent.back() << " of " << whole.size();
    }
}

} // namespace
