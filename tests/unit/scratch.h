// The scratch folder and configuration of a unit test that runs the engine:
// a folder of the running test's own (the tests run in parallel), emptied
// first, and an orvik.cfg in it that ORVIK26_CFG names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_scratch {

// ORVIK_TEST_BINARY_DIR/group/<the running test's name>, empty.
inline std::filesystem::path fresh_dir(const std::filesystem::path& group) {
    const std::filesystem::path dir =
        std::filesystem::path(ORVIK_TEST_BINARY_DIR) / group /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// dir/orvik.cfg holding the keys, with the per-user and engine libraries off;
// ORVIK26_CFG names dir.
inline void write_config(const std::filesystem::path& dir, const std::string& keys) {
    std::ofstream(dir / "orvik.cfg") << keys << "user_lib = off\norvik_lib = off\n";
    setenv("ORVIK26_CFG", dir.c_str(), 1);
}

// The keys of a folder that is the source, temporary and error folder at once.
inline std::string flat_paths(const std::filesystem::path& dir) {
    const std::string d = dir.string();
    return "src_path = " + d + "\ntmp_path = " + d + "\nerr_path = " + d + "\n";
}

} // namespace test_scratch
