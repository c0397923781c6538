// The source-file list: ids in first-seen order, names and directories by
// id, long names cut, concurrent adds, and the dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "source_files.h"

namespace {
// Lets a unique_ptr free the list through source_file_list_free, so a test that a failed ASSERT
// ends early still releases it.
struct ListDeleter {
    void operator()(SourceFileList* l) const { source_file_list_free(l); }
};
using ListPtr = std::unique_ptr<SourceFileList, ListDeleter>;

// The buffer starts uninitialised, so source_file_name must leave a terminated string in it even
// when it fails: the cases that expect "" together with code 1 read it all the same.
std::string name_of(SourceFileList* list, int id, int* rc = nullptr) {
    char buffer[SOURCE_NAME_MAX];
    int r = source_file_name(list, id, buffer);
    if (rc) *rc = r;
    return buffer;
}
} // namespace

TEST(SourceFiles, IdsInFirstSeenOrderNodesByName) {
    ListPtr list(source_file_list_new());
    ASSERT_TRUE(list);
    // Ids count up from 1 in the order of first adds; the second add of "a" gives back 2 and uses
    // up no number.
    EXPECT_EQ(source_file_id(list.get(), "b"), 1);
    EXPECT_EQ(source_file_id(list.get(), "a"), 2);
    EXPECT_EQ(source_file_id(list.get(), "c"), 3);
    EXPECT_EQ(source_file_id(list.get(), "a"), 2);
    EXPECT_EQ(source_file_id(list.get(), "ab"), 4);
    EXPECT_EQ(source_file_id(list.get(), "A"), 5); // exact comparison
    EXPECT_EQ(list->last_id, 5u);

    std::vector<std::string> order;
    const SourceFileNode* prev = nullptr;
    // Walks the next links and checks each prev against the node just passed, null for the first.
    // The nodes stand in byte order of their names, whatever their ids: "A" (65) comes before "a"
    // (97), and "a" before the longer "ab".
    for (const SourceFileNode* n = list->first; n; n = n->next) {
        EXPECT_EQ(n->prev, prev);
        order.push_back(n->name);
        prev = n;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "a", "ab", "b", "c"}));

    EXPECT_EQ(source_file_id_lookup(list.get(), "c"), 3);
    EXPECT_EQ(source_file_id_lookup(list.get(), "d"), 0);
    // 0 means not found, for a null list too; no name gets it, since ids start at 1.
    EXPECT_EQ(source_file_id_lookup(nullptr, "c"), 0);
    EXPECT_EQ(list->last_id, 5u); // lookups add nothing
}

TEST(SourceFiles, NamesAndDirectoriesById) {
    ListPtr list(source_file_list_new());
    int rc = -1;
    EXPECT_EQ(name_of(list.get(), 1, &rc), "");
    EXPECT_EQ(rc, 1); // empty list
    const int full = source_file_id(list.get(), "/p/q/r.orv");
    const int bare = source_file_id(list.get(), "r.orv");

    // Id 0 succeeds with an empty name, while an id past the last one or below zero gives code 1,
    // also with an empty name.
    struct {
        int id;
        int rc;
        const char* name;
    } names[] = {{full, 0, "/p/q/r.orv"}, {bare, 0, "r.orv"}, {0, 0, ""}, {99, 1, ""}, {-1, 1, ""}};
    for (const auto& c : names) {
        EXPECT_EQ(name_of(list.get(), c.id, &rc), c.name) << c.id;
        EXPECT_EQ(rc, c.rc) << c.id;
    }
    EXPECT_EQ(name_of(nullptr, 1, &rc), "");
    EXPECT_EQ(rc, 1);

    char dir[SOURCE_NAME_MAX];
    // The directory keeps its closing slash, and a last argument of 1 puts double quotes around
    // it. A name without a slash is taken whole and gets a slash added, so "r.orv" gives "r.orv/".
    EXPECT_EQ(source_file_dir(list.get(), full, dir, 0), 0);
    EXPECT_STREQ(dir, "/p/q/");
    EXPECT_EQ(source_file_dir(list.get(), full, dir, 1), 0);
    EXPECT_STREQ(dir, "\"/p/q/\"");
    EXPECT_EQ(source_file_dir(list.get(), bare, dir, 0), 0);
    EXPECT_STREQ(dir, "r.orv/");
    EXPECT_EQ(source_file_dir(list.get(), 42, dir, 0), 1);
}

TEST(SourceFiles, LongNamesAreStoredCutAndStillFound) {
    ListPtr list(source_file_list_new());
    const std::string long_name(1500, 'n');
    const int id = source_file_id(list.get(), long_name.c_str());
    // Both calls pass all 1500 characters while the list holds a cut name, so the search has to
    // match on the cut form; otherwise a repeated add would give a new id.
    EXPECT_EQ(source_file_id(list.get(), long_name.c_str()), id);
    EXPECT_EQ(source_file_id_lookup(list.get(), long_name.c_str()), id);
    EXPECT_EQ(name_of(list.get(), id), long_name.substr(0, SOURCE_NAME_MAX - 1));
    char dir[SOURCE_NAME_MAX];
    EXPECT_EQ(source_file_dir(list.get(), id, dir, 1), 0);
    EXPECT_EQ(strlen(dir), 1003u); // quote_dir keeps 1000 characters, "/" and quotes
}

TEST(SourceFiles, ConcurrentAddsGiveOneIdPerName) {
    ListPtr list(source_file_list_new());
    constexpr int kThreads = 4, kNames = 50;
    // Each thread writes only its own row, and the rows get their full size before the threads
    // start, so the table needs no lock.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i) {
                // 7 and 50 share no factor, so every thread adds each of the 50 names once. The
                // offset starts them apart: thread 0 goes 0, 7, 14 and thread 1 goes 13, 20, 27.
                int k = (i * 7 + t * 13) % kNames;
                seen[t][k] = source_file_id(list.get(), ("file" + std::to_string(k)).c_str());
            }
        });
    for (auto& th : threads) th.join();
    std::set<int> ids;
    for (int k = 0; k < kNames; ++k) {
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << k;
        ids.insert(seen[0][k]);
    }
    // Fifty different ids with 1 as the lowest and 50 as the highest leave no gap, so racing adds
    // neither skipped a number nor gave one twice.
    EXPECT_EQ(ids.size(), size_t(kNames));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), kNames);
}

TEST(SourceFiles, DumpAndPositionGoToStandardOutput) {
    ListPtr list(source_file_list_new());
    source_file_id(list.get(), "z.orv");
    source_file_id(list.get(), "m.orv");
    testing::internal::CaptureStdout();
    source_file_list_dump(list.get());
    SourcePosition pos{12, 1};
    print_source_position(list.get(), &pos);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "file: 2 m.orv\nfile: 1 z.orv\nline 12, z.orv\n");
}
