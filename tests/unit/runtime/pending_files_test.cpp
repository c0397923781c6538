// The table of temporary files that a terminating signal removes: what is
// registered goes, what was dropped stays, a full table takes a new file in
// the place of one that is gone, and a path too long for it is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "pending_files.h"

namespace {

std::string scratch_file(const std::string& name) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/pending." + name;
    std::ofstream(path) << "x";
    return path;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

TEST(PendingFiles, SignalRemovesWhatIsRegisteredOnly) {
    EXPECT_FALSE(pending_file_add(std::string(5000, 'a').c_str()));

    // Fill the table with files that are there; a file that has gone since
    // (renamed by its writer without a drop) leaves its place to a new one.
    std::vector<std::string> held;
    for (int i = 0; i < 100; ++i) {
        const std::string path = scratch_file("held" + std::to_string(i));
        if (!pending_file_add(path.c_str())) {
            unlink(path.c_str());
            break;
        }
        held.push_back(path);
    }
    ASSERT_FALSE(held.empty());
    ASSERT_LT(held.size(), 100u);
    const std::string late = scratch_file("late");
    EXPECT_FALSE(pending_file_add(late.c_str()));
    unlink(held.back().c_str());
    held.pop_back();
    EXPECT_TRUE(pending_file_add(late.c_str()));
    held.push_back(late);
    for (const std::string& path : held) pending_file_drop(path.c_str());

    const std::string kept = scratch_file("kept"), removed = scratch_file("removed");
    ASSERT_TRUE(pending_file_add(kept.c_str()));
    ASSERT_TRUE(pending_file_add(removed.c_str()));
    pending_file_drop(kept.c_str());
    pending_file_drop(scratch_file("never_added").c_str());
    pending_files_remove_all();
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(removed));
    for (const std::string& path : held) {
        EXPECT_TRUE(exists(path)) << path;
        unlink(path.c_str());
    }
    unlink(kept.c_str());
    unlink((std::string(ORVIK_TEST_BINARY_DIR) + "/pending.never_added").c_str());
}

} // namespace
