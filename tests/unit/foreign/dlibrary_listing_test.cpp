// The listing of `dlibrary` alone: the path setting (or "./"), then the
// listed libraries and the default one aligned under one another, or
// "(none)"; "-d" empties the list unless libraries are kept open; an unknown
// mode word stops the run.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "../executer/statements_fixture.h"
#include "enorvik.h"
#include "engine_global.h"
#include "foreign/dynamic_libraries.h"
#include "foreign/foreign.h"

namespace {

class DlibraryListing : public Statements {
  protected:
    void TearDown() override {
        run(DLIBRARY_CLOSE);
        Statements::TearDown();
    }
    // Runs one dlibrary statement without names; the screen text.
    std::string run(uint32_t mode, int expect = 0) {
        const uint32_t words[2] = {0, mode};
        const char* cursor = reinterpret_cast<const char*>(words);
        output_text().clear();
        EXPECT_EQ(op_dlibrary(&ws_, ctx_.get(), stack_.data(), 0, &cursor), expect);
        if (expect == 0) {
            EXPECT_EQ(cursor, reinterpret_cast<const char*>(words + 2));
        }
        return output_text();
    }
    // A list entry over a handle of the running program itself.
    static void add_entry(const char* path) {
        EngineLock lock(dll_mutex());
        ASSERT_EQ(dll_list_add(dlopen(nullptr, RTLD_LAZY), path), 0);
    }
};

} // namespace

TEST_F(DlibraryListing, ShowsThePathSettingAndAlignsTheLibraries) {
    // No engine start in this process, so no default library.
    ASSERT_EQ(default_dll_handle(), nullptr);
    EXPECT_EQ(run(DLIBRARY_LIST), "Dynamic library path: ./\n\nLibraries:   (none)\n\n");

    std::strcpy(ws_.dlib_path, "/opt/dl/");
    add_entry("/opt/dl/liba.so");
    add_entry("/opt/dl/libb.so");
    EXPECT_EQ(run(DLIBRARY_LIST), "Dynamic library path: /opt/dl/\n\n"
                                  "Libraries:   /opt/dl/liba.so\n"
                                  "             /opt/dl/libb.so\n\n");

    EXPECT_EQ(run(DLIBRARY_CLOSE), "");
    EXPECT_EQ(run(DLIBRARY_LIST), "Dynamic library path: /opt/dl/\n\nLibraries:   (none)\n\n");
}

TEST_F(DlibraryListing, UnknownModeIsAnInternalError) {
    EXPECT_EQ(run(4, -1), "");
}

TEST_F(DlibraryListing, KeptOpenLibrariesStayListed) {
    add_entry("/opt/dl/liba.so");
    process_settings().no_dlclose = 1;
    EXPECT_EQ(run(DLIBRARY_CLOSE), "");
    const std::string kept = run(DLIBRARY_LIST);
    process_settings().no_dlclose = 0;
    EXPECT_EQ(kept, "Dynamic library path: ./\n\nLibraries:   /opt/dl/liba.so\n\n");
}
