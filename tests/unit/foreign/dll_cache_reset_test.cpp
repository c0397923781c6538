// When resolved functions are forgotten: `new` and a change of the dlibrary
// list clear the call-site cache, a listing alone does not; the default
// library's failure to open and the unsupported-function message go to the
// engine log, not to standard output.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../executer/statements_fixture.h"
#include "enorvik.h"
#include "engine_global.h"
#include "foreign/dynamic_libraries.h"
#include "foreign/foreign.h"

namespace {

struct Site {
    int32_t slot = -1;
    uint64_t seconds = 0, microseconds = 0;
};

int resolved() {
    return 7;
}

Site cached_site() {
    Site s;
    EngineLock lock(dll_mutex());
    dll_cache_add(&s.slot, &s.seconds, &s.microseconds, reinterpret_cast<void*>(resolved));
    return s;
}

bool still_cached(const Site& s) {
    EngineLock lock(dll_mutex());
    return dll_cache_get(s.slot, s.seconds, s.microseconds) != nullptr;
}

// The text a log stream received.
std::string text_of(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    return text;
}

class DllCacheReset : public Statements {
  protected:
    void TearDown() override {
        dlibrary(DLIBRARY_CLOSE, "");
        Statements::TearDown();
    }
    // One dlibrary statement with at most one name.
    void dlibrary(uint32_t mode, const std::string& name) {
        Code c;
        c.u32(name.empty() ? 0 : 1).u32(mode);
        if (!name.empty()) {
            c.u32(uint32_t(name.size()));
            std::string padded = name;
            padded.resize((name.size() + 3) / 4 * 4, '\0');
            for (size_t i = 0; i < padded.size(); i += 4) {
                uint32_t w;
                std::memcpy(&w, padded.data() + i, 4);
                c.u32(w);
            }
        }
        const char* cursor = reinterpret_cast<const char*>(c.data());
        EXPECT_EQ(op_dlibrary(&ws_, ctx_.get(), stack_.data(), 0, &cursor), 0) << error_text();
    }
};

TEST_F(DllCacheReset, NewForgetsEveryResolvedFunction) {
    const Site s = cached_site();
    ASSERT_TRUE(still_cached(s));
    Code c;
    c.u32(NEW);
    run(c);
    EXPECT_FALSE(still_cached(s));
}

TEST_F(DllCacheReset, AChangedLibraryListForgetsThemAListingDoesNot) {
    // The C library, by the path the process loaded it from.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fclose), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    const Site s = cached_site();
    dlibrary(DLIBRARY_LIST, "");
    EXPECT_TRUE(still_cached(s));
    dlibrary(DLIBRARY_ADD, info.dli_fname);
    EXPECT_FALSE(still_cached(s));
    // Naming a library already listed changes nothing.
    const Site again = cached_site();
    dlibrary(DLIBRARY_ADD, info.dli_fname);
    EXPECT_TRUE(still_cached(again));
}

TEST(DefaultLibrary, MessagesGoToTheEngineLog) {
    char home[1100];
    get_home_dir(home);
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    set_log_stream(log);
    ASSERT_EQ(set_home_dir("/nonexistent/orvik/"), 0);
    testing::internal::CaptureStdout();
    open_default_dll();
    EXPECT_EQ(dll_not_supported("fancy"), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    set_home_dir(home);
    set_log_stream(nullptr);
    const std::string logged = text_of(log);
    std::fclose(log);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(default_dll_handle(), nullptr);
    EXPECT_NE(
        logged.find("ERROR: Opening default dynamic library /nonexistent/orvik/liborvik.so\n"),
        std::string::npos)
        << logged;
    EXPECT_NE(logged.find("liborvik.so: cannot open shared object file"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("ERROR: Dynamically linked library function fancy not yet supported on "
                          "this platform.\n"),
              std::string::npos)
        << logged;
}

} // namespace
