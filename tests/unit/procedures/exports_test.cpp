// The names liborvik exports, read from the built library with nm: each one
// is a procedure of the family table, one of the engine core's growable
// array and string copy functions, or the block hand-over query; no BLAS or
// LAPACK routine is among them (their 32-bit integers are the process's
// OpenBLAS's, which a 64-bit-integer caller would misread).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Serves two tests: as the set of names the library may export, and as the list of procedures that
// must have an entry in orvik_parameter_counts. A new export outside the prefixes below therefore
// has to be added here, and needs a parameter count too unless the last test skips its name. A
// name that stands here but is not exported passes the first test, unless it is among the few
// names looked up there one by one.
const char* const FAMILY_TABLE[] = {"lncdfndll",
                                    "lncdfncdll",
                                    "lncdfbvndll",
                                    "lncdfn2dll",
                                    "cdfn2dll",
                                    "cdfmvndll",
                                    "lncdfmvndll",
                                    "sparseFDdll",
                                    "sparseFPdll",
                                    "sparseOnesdll",
                                    "isSparsedll",
                                    "sparseRowsdll",
                                    "sparseColsdll",
                                    "sparseNZEdll",
                                    "sparseVConcatdll",
                                    "sparseHConcatdll",
                                    "denseSubmatdll",
                                    "sparseEyedll",
                                    "sparseSubmatRowsdll",
                                    "sparseSubmatdll",
                                    "sparseTDdll",
                                    "sparseTrTDdll",
                                    "sparseTransposedll",
                                    "sparseTscalardll",
                                    "sparseScaledll",
                                    "sparseSolvedll",
                                    "__dqelg",
                                    "qrdc",
                                    "qrsl",
                                    "putf",
                                    "varmadll",
                                    "fftpaddll",
                                    "fftmdll",
                                    "otof",
                                    "ftoo",
                                    "trans",
                                    "ctrans",
                                    "ribesldll",
                                    "_dgesvd",
                                    "_zgesvd",
                                    "_dsyevx",
                                    "_zheevx",
                                    "_dsygv",
                                    "_zhegv",
                                    "_dgegv",
                                    "_zgegv",
                                    "_dgegs",
                                    "_zgegs",
                                    "_dggsvd",
                                    "_zggsvd",
                                    "recsermndll",
                                    "recsermn2dll",
                                    "recserexdll",
                                    "recserex2dll",
                                    "recseregdll",
                                    "recserfidll",
                                    "simple_moving_average",
                                    "pdtimediffdll",
                                    "pddiffdll",
                                    "pdlagdll",
                                    "pdisconsecutivedll",
                                    "dll_ts_fill",
                                    "dotaxpy",
                                    "upmat_dll",
                                    "dlcsvload",
                                    "__dlcsvloadcoded",
                                    "__xlsBookCleanup",
                                    "__xlsDoCleanup",
                                    "__xlsCpOpenHandle",
                                    "__xlsCpCloseHandle",
                                    "__xlsCpLoadRefusal",
                                    "__xlsCpWrite",
                                    "__xlsCpGetSheetCount",
                                    "__xlsCpGetSheetCountF",
                                    "__xlsCpGetSheetSize",
                                    "__xlsCpGetSheetSizeF",
                                    "__xlsCpGetSheetTypes",
                                    "__xlsCpGetSheetTypesF",
                                    "__xlsCpReadM",
                                    "__xlsCpReadMF",
                                    "__xlsCpReadSA",
                                    "__xlsCpReadSAF",
                                    "__xlsCpReadKindsF",
                                    "__xlsCpMakeRange",
                                    "__xlsGetCleanupFnAddress",
                                    "XLS_DATE_FORMAT",
                                    "XLS_DATE_FORMAT_LEN",
                                    "__oxlBookWriteInit",
                                    "__oxlBookReadInit",
                                    "__oxlRangeToRowCol",
                                    "__oxlTrimEmptyRowsCols",
                                    "strtrim_LR",
                                    "strtrimL",
                                    "strtrimR",
                                    "strtruncLS",
                                    "strtruncLM",
                                    "strtruncRS",
                                    "strtruncRM",
                                    "satostrS",
                                    "satostrV",
                                    "satostrVS",
                                    "strcombineS",
                                    "strcombineV",
                                    "rndbetadll_KM",
                                    "rndgamdll_KM",
                                    "rndnbdll_KM",
                                    "rndpdll_KM",
                                    "rndvmdll_KM",
                                    "rndbetadll_LC",
                                    "rndgamdll_LC",
                                    "rndnbdll_LC",
                                    "rndpdll_LC",
                                    "rndvmdll_LC",
                                    "copy_string",
                                    "copy_string_ex",
                                    "copy_string_for_symbol",
                                    "copy_string_for_symbol_ex",
                                    "g_strlcpy",
                                    "orvik_block_claim",
                                    "orvik_parameter_counts"};

// Matched as prefixes, so a further function of one of these families needs no entry of its own.
// The closing underscore is part of the match: dynamic_int_ does not let a name such as
// dynamic_integer through. The two spellings with ssize are separate entries because neither is a
// prefix of the other.
const char* const COPY_FAMILIES[] = {"dynamic_str_",        "dynamic_sa_",     "dynamic_int_",
                                     "dynamic_double_",     "dynamic_ssizet_", "dynamic_ssize_t_",
                                     "dynamic_cstringlist_"};

// Returns an empty set when the pipe cannot be opened. The exit status of nm is not looked at
// either, so a run that prints nothing gives the same empty set, and the caller has to tell that
// apart from a good result.
std::set<std::string> exported_names() {
    std::set<std::string> names;
    // With -D nm reads the dynamic symbol table, the one a loader sees, and --defined-only drops
    // the symbols the library merely imports, which would otherwise show up as names outside the
    // table.
    const std::string command = std::string("nm -D --defined-only ") + LIBORVIK_PATH;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // A line of nm holds address, type and name, so the name is what follows the last space:
        // "0000000000001130 T putf" gives "putf". A line without a space is passed over.
        const size_t space = s.rfind(' ');
        if (space != std::string::npos) names.insert(s.substr(space + 1));
    }
    pclose(p);
    return names;
}

TEST(Exports, OnlyTheFamilyTable) {
    const std::set<std::string> names = exported_names();
    // With no names the loop below would run zero times and find nothing to object to, so a failed
    // nm has to stop the test here.
    ASSERT_FALSE(names.empty());
    const std::set<std::string> table(std::begin(FAMILY_TABLE), std::end(FAMILY_TABLE));
    for (const std::string& name : names) {
        bool copy_family = false;
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a starts-with test: dynamic_sa_add matches dynamic_sa_, while a name with
        // that text further in does not.
        for (const char* prefix : COPY_FAMILIES) copy_family |= name.rfind(prefix, 0) == 0;
        EXPECT_TRUE(copy_family || table.count(name)) << name << " is exported";
        // Fortran compilers commonly append an underscore to routine names, as in dgemm_. This
        // check also holds for names that a copy family prefix has let through.
        EXPECT_NE(name.back(), '_') << name << " looks like a BLAS or LAPACK routine";
    }
    // The loop above finds names too many, this one names too few. It is also the place where
    // members of the dynamic_sa_ family are required by their full names, since the prefix list
    // demands none of them.
    for (const char* name :
         {"dlcsvload", "orvik_block_claim", "dynamic_sa_init_ex", "dynamic_sa_add",
          "dynamic_sa_squeeze", "dynamic_sa_free", "copy_string", "g_strlcpy"})
        EXPECT_TRUE(names.count(name)) << name << " is not exported";
    // The loader's own routines stay inside the library.
    for (const char* name : {"csv_read_line", "csv_record_error", "csv_sa_append"})
        EXPECT_FALSE(names.count(name)) << name;
}

// The engine core's string copies are there under their C names and behave
// as the engine's own: at most size - 1 characters and a NUL, the count
// copied returned.
TEST(Exports, StringCopiesByName) {
    // RTLD_LOCAL keeps the library's symbols out of the process-wide lookup, so the function below
    // has to be fetched through this handle.
    void* lib = dlopen(LIBORVIK_PATH, RTLD_LAZY | RTLD_LOCAL);
    // The test must stop on a null handle: glibc takes one as RTLD_DEFAULT, and dlsym would then
    // search the process's global symbols instead of failing.
    ASSERT_NE(lib, nullptr) << dlerror();
    using Copy = size_t (*)(char*, const char*, size_t);
    // dlsym returns an untyped address, so nothing checks this signature against the library. It
    // has to be changed together with the function.
    auto copy = reinterpret_cast<Copy>(dlsym(lib, "g_strlcpy"));
    ASSERT_NE(copy, nullptr);
    // Filled with x so that the terminator must come from the copy: if only 'h' and 'e' were
    // written, the buffer would read "hexxxxx" and the string comparison would fail.
    char buffer[8] = "xxxxxxx";
    // A size of 3 leaves room for two characters and the NUL. The result is the 2 copied, not the
    // source length of 5 that strlcpy returns in BSD and GLib.
    EXPECT_EQ(copy(buffer, "hello", 3), 2u);
    EXPECT_STREQ(buffer, "he");
    dlclose(lib);
}

// The table of parameter counts that the engine's dllcall reads: the
// procedures with the counts their descriptions give (dlcsvload's 29 cells,
// the LAPACK drivers' arguments), each name once, no count beyond what a
// call can pass.
TEST(Exports, ParameterCountsOfTheProcedures) {
    void* lib = dlopen(LIBORVIK_PATH, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // Must mirror the layout of the library's entries, as the cast below is unchecked. With 8-byte
    // pointers an entry takes 16 bytes, 4 of them padding after the count, and a different field
    // order or width would make the walk read wrong addresses.
    struct Entry {
        const char* name;
        int32_t count;
    };
    // This symbol is data, not a function: the address dlsym returns is that of the first entry.
    const auto* table = static_cast<const Entry*>(dlsym(lib, "orvik_parameter_counts"));
    ASSERT_NE(table, nullptr);
    // Keyed by std::string so that names compare by their text; a map keyed by the table's
    // pointers would compare addresses.
    std::map<std::string, int32_t> counts;
    // The table carries no length; an entry with a null name ends it. The loop moves the pointer
    // itself, so afterwards it stands on that last entry and the checks below work from the map.
    for (; table->name; ++table) {
        // emplace leaves an existing key as it is and reports false, so a name listed twice fails
        // here and keeps its first count.
        EXPECT_TRUE(counts.emplace(table->name, table->count).second) << table->name;
        EXPECT_GE(table->count, 0) << table->name;
        EXPECT_LE(table->count, 100) << table->name;
    }
    const std::pair<const char*, int32_t> known[] = {
        {"dlcsvload", 29}, {"_dgesvd", 9}, {"_dsygv", 6}, {"orvik_block_claim", 2},
        {"qrdc", 8},       {"putf", 6}};
    for (const auto& [name, count] : known) {
        // The lookup with count has to come before the subscript below: operator[] would insert a
        // missing name with a count of 0, and the last loop would then take it as listed.
        ASSERT_TRUE(counts.count(name)) << name;
        EXPECT_EQ(counts[name], count) << name;
    }
    // Every procedure of the family table that Orvik code calls is listed.
    for (const char* name : FAMILY_TABLE) {
        const std::string n = name;
        // These names are exempt from having a count. The first prefix also covers
        // XLS_DATE_FORMAT_LEN, the second all four copy_string functions. The check runs one way
        // only: an entry of the count table that FAMILY_TABLE lacks is not reported.
        if (n.rfind("XLS_DATE_FORMAT", 0) == 0 || n.rfind("copy_string", 0) == 0 ||
            n == "g_strlcpy" || n == "orvik_parameter_counts")
            continue;
        EXPECT_TRUE(counts.count(n)) << n << " has no parameter count";
    }
    // Closed last, because the entries and the names they point to were read from the library's
    // own memory.
    dlclose(lib);
}

} // namespace
