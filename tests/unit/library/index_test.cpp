// Reading library index files into a descriptor, checked against a plain
// model of the format's rules on large generated libraries: every distinct
// name once (the first definition over the active libraries in list order
// wins, duplicates reported only when asked), the index sorted by name
// without regard to case, one file-list entry per distinct file line in the
// order first met, and structure definitions indexed apart.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "hooks.h"
#include "library.h"
#include "workspace.h"
#include "../scratch.h"

namespace {

namespace fs = std::filesystem;

struct ModelEntry {
    std::string file;
    int kind;
    int line;
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class IndexRead : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("index_read");
        ws_ = static_cast<WorkspaceInfo_struct*>(std::calloc(1, sizeof(WorkspaceInfo_struct)));
        ASSERT_NE(ws_, nullptr);
        d_ = workspace_libraries(ws_);
        ASSERT_NE(d_, nullptr);
        messages().clear();
        set_output_hook([](const char* t) { messages() += t; });
    }
    void TearDown() override {
        set_output_hook(nullptr);
        workspace_libraries_free(ws_);
        std::free(ws_);
    }
    static std::string& messages() {
        static std::string text;
        return text;
    }
    // Writes a library of `files` file lines drawn from a shared pool (so
    // that libraries share files) and `symbols` entries, with names drawn
    // from a pool small enough to repeat in mixed case; the model keeps the
    // first definition of each name, as the reader must.
    void generate(const std::string& name, int files, int symbols, std::mt19937& rng) {
        std::ofstream out(dir_ / name);
        std::uniform_int_distribution<int> pool(0, 4 * files);
        std::uniform_int_distribution<int> names(0, 3 * symbols);
        std::uniform_int_distribution<int> flip(0, 1);
        int line_no = 0;
        std::string current;
        for (int i = 0; i < symbols; ++i) {
            if (i % std::max(1, symbols / files) == 0) {
                current = "src/pool" + std::to_string(pool(rng)) + ".src";
                out << current << "\n";
                if (!std::count(file_order_.begin(), file_order_.end(), current))
                    file_order_.push_back(current);
            }
            std::string symbol = "sym" + std::to_string(names(rng));
            if (flip(rng)) symbol[0] = 'S';
            const int kind = flip(rng) ? 8 : 6;
            ++line_no;
            if (i % 7 == 0) {
                // A definition line of its own.
                out << "    struct " << symbol << " : definition : " << line_no << "\n";
                auto& slot = defs_[lower(symbol)];
                if (slot.file.empty())
                    slot = {current, 40, line_no};
                else
                    ++duplicates_;
                continue;
            }
            out << "    " << symbol << " : " << (kind == 8 ? "proc" : "matrix") << " : " << line_no
                << "\n";
            auto& slot = model_[lower(symbol)];
            if (slot.file.empty())
                slot = {current, kind, line_no};
            else
                ++duplicates_;
        }
    }
    int load(const std::vector<std::string>& libraries, int warn) {
        std::string names;
        for (const std::string& l : libraries) names += (dir_ / l).string() + " ";
        char* cursor = names.data();
        return set_active_libraries(nullptr, dir_.c_str(), 0, 0, 0, nullptr, warn, d_, &cursor);
    }
    void expect_matches_model(const LibraryIndexEntry* v, int32_t count,
                              const std::map<std::string, ModelEntry>& model) {
        ASSERT_EQ(size_t(count), model.size());
        for (int32_t i = 1; i < count; ++i)
            ASSERT_LT(strncasecmp(v[i - 1].name, v[i].name, 32), 0) << "at " << i;
        for (int32_t i = 0; i < count; ++i) {
            auto it = model.find(lower(v[i].name));
            ASSERT_NE(it, model.end()) << v[i].name;
            ASSERT_GE(v[i].file, 0);
            ASSERT_LT(v[i].file, d_->file_count);
            EXPECT_EQ(d_->files[v[i].file].path, it->second.file) << v[i].name;
            EXPECT_EQ(v[i].kind, it->second.kind) << v[i].name;
            EXPECT_EQ(v[i].line, it->second.line) << v[i].name;
        }
    }

    fs::path dir_;
    WorkspaceInfo_struct* ws_ = nullptr;
    pLibd* d_ = nullptr;
    std::map<std::string, ModelEntry> model_, defs_;
    std::vector<std::string> file_order_;
    int duplicates_ = 0;
};

TEST_F(IndexRead, LargeLibrariesAgreeWithTheModel) {
    std::mt19937 rng(20261227);
    generate("one.lco", 3000, 30000, rng);
    generate("two.lco", 2000, 20000, rng);
    generate("three.lco", 500, 5000, rng);
    ASSERT_EQ(load({"one.lco", "two.lco", "three.lco"}, 0), 0);
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(d_->active_count, 3);
    expect_matches_model(d_->symbols, d_->symbol_count, model_);
    expect_matches_model(d_->defs, d_->def_count, defs_);
    // One file-list entry per distinct file line, in the order first met.
    ASSERT_EQ(size_t(d_->file_count), file_order_.size());
    for (size_t i = 0; i < file_order_.size(); ++i) EXPECT_EQ(d_->files[i].path, file_order_[i]);
    // Lookups find each name in any case.
    for (const auto& [name, entry] : model_) {
        LibraryIndexEntry key{};
        std::snprintf(key.name, sizeof key.name, "%s", name.c_str());
        key.name[0] = char(std::toupper(static_cast<unsigned char>(key.name[0])));
        const LibraryIndexEntry* e = library_index_symbol(0, d_, &key, 0);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(d_->files[e->file].path, entry.file);
    }
}

TEST_F(IndexRead, DuplicatesAreReportedOnlyWithTheWarnFlag) {
    std::mt19937 rng(7);
    generate("one.lco", 50, 400, rng);
    generate("two.lco", 50, 400, rng);
    ASSERT_EQ(load({"one.lco", "two.lco"}, 1), 0);
    int reported = 0;
    for (size_t at = 0; (at = messages().find("Symbol defined in more than one active library.",
                                              at)) != std::string::npos;
         ++at)
        ++reported;
    EXPECT_EQ(reported, duplicates_);
    EXPECT_GT(duplicates_, 0);
    expect_matches_model(d_->symbols, d_->symbol_count, model_);
}

TEST_F(IndexRead, ASyntaxErrorKeepsWhatWasReadInOrder) {
    std::ofstream(dir_ / "bad.lco") << "a.src\n    zeta : proc : 3\n    Alpha\n    mid : matrix\n"
                                    << "    1bad\n    after\n";
    ASSERT_EQ(load({"bad.lco"}, 0), 1);
    EXPECT_NE(messages().find("Syntax error in library"), std::string::npos) << messages();
    ASSERT_EQ(d_->symbol_count, 3);
    EXPECT_STREQ(d_->symbols[0].name, "Alpha");
    EXPECT_STREQ(d_->symbols[1].name, "mid");
    EXPECT_STREQ(d_->symbols[2].name, "zeta");
    EXPECT_EQ(d_->symbols[2].line, 3);
}

} // namespace
