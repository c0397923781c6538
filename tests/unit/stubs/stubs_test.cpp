// The stub libraries, opened by path so that their names are not bound to
// the real database library that the engine links: every status is -19 for
// the database interface and -726 for the graphics one, whatever the
// arguments, and no out-argument is written.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

#include "dbq.h"

namespace {

class Stub {
  public:
    explicit Stub(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Stub() {
        if (handle_) dlclose(handle_);
    }
    template <class F> F get(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    bool open() const { return handle_ != nullptr; }

  private:
    void* handle_;
};

TEST(DbqStubs, EveryStatusIsDisabled) {
    Stub lib(DBQ_STUBS_PATH);
    ASSERT_TRUE(lib.open()) << dlerror();
    using IdStatus = int (*)(int64_t, int64_t);
    for (const char* name : {"_dbClose", "_dbOpen", "_dbCommit", "_dbIsOpen", "_dbGetPort",
                             "_dbQuerySeekNext", "_dbQueryRows", "_dbQueryDelete"}) {
        SCOPED_TRACE(name);
        auto f = lib.get<IdStatus>(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f(1, 1), DB_DISABLED);
    }
    auto add = lib.get<int64_t (*)(int64_t, const char*)>("_dbAddDatabase");
    EXPECT_EQ(add(1, nullptr), DB_DISABLED);
    auto drivers = lib.get<int (*)(char***, int*)>("_dbGetDrivers");
    char** list = reinterpret_cast<char**>(0x1);
    int count = 7;
    EXPECT_EQ(drivers(&list, &count), DB_DISABLED);
    EXPECT_EQ(list, reinterpret_cast<char**>(0x1));
    EXPECT_EQ(count, 7);
    auto fetch =
        lib.get<DbFetchResult (*)(int64_t, int64_t, int, const char* const*)>("_dbQueryFetchAll");
    const DbFetchResult r = fetch(1, 1, 6, nullptr);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.rows | r.cols | r.filled, 0);
    EXPECT_EQ(r.status, DB_DISABLED);
    // The owner calls do nothing for any owner.
    lib.get<void (*)(int64_t)>("_dbClearAll")(12345);
    lib.get<void (*)(int64_t)>("_dbFreeDBQ")(12345);
}

TEST(GraphicsStubs, EveryCallReportsTheStubLibrary) {
    Stub lib(OVGRAPHICS_STUBS_PATH);
    ASSERT_TRUE(lib.open()) << dlerror();
    EXPECT_EQ(lib.get<int (*)(int*, char**)>("GUI_InitApplication")(nullptr, nullptr), -726);
    for (const char* name : {"GUI_QuitApplication", "GUI_ClearGraphList", "GUI_CloseAllGraphs"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lib.get<int (*)()>(name)(), -726);
    }
    for (const char* name : {"GUI_AddGraph", "GUI_AddCurveToLastGraph", "GUI_AddGraphAnnotation",
                             "GUI_ExistingCurveCount"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lib.get<int (*)(void*)>(name)(nullptr), -726);
    }
    EXPECT_EQ(lib.get<int (*)(const char*)>("GUI_SetColorPalettePath")(nullptr), -726);
    // The mangled form of the palette path setter is exported too.
    EXPECT_EQ(lib.get<int (*)(const char*)>("_Z23GUI_SetColorPalettePathPKc")(nullptr), -726);
    int count = 3;
    EXPECT_EQ(lib.get<int (*)(const char*, int, void**, int*, char*)>("GUI_GetColorPalette")(
                  nullptr, 5, nullptr, &count, nullptr),
              -726);
    EXPECT_EQ(count, 3);
}

} // namespace
