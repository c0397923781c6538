// Shared set-up of the runtime tests: everything the engine writes (log,
// spool files, configuration) stays under the test's scratch folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "enorvik.h"

namespace rt {

inline std::string scratch(const std::string& name = "") {
    return std::string(ORVIK_TEST_BINARY_DIR) + (name.empty() ? "" : "/" + name);
}

// A name of this process's own: the tests of one area run as parallel
// processes in the same scratch folder.
inline std::string own(const std::string& name) {
    return scratch(name + "." + std::to_string(getpid()));
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A home directory holding a run-time procedure library file with its
// execute bits (not a loadable library: the engine says so and goes on).
inline std::string make_home() {
    std::string home = own("home");
    mkdir(home.c_str(), 0755);
    write_file(home + "/liborvik.so", "not a library\n");
    chmod((home + "/liborvik.so").c_str(), 0755);
    return home;
}

// Points the configuration directory at dir (without a trailing slash) and
// writes its orvik.cfg.
inline void use_config(const std::string& text, const std::string& dir = own("cfg")) {
    mkdir(dir.c_str(), 0755);
    write_file(dir + "/orvik.cfg", text);
    setenv("ORVIK26_CFG", dir.c_str(), 1);
}

// Process-wide settings the tests rely on: temporary files under the
// scratch folder and no log lines on standard error.
inline void quiet_process() {
    setenv("TMPDIR", scratch().c_str(), 1);
    set_log_stream(nullptr);
}

} // namespace rt
