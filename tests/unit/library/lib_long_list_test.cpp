// The lib command over a library whose file lines take far more than 16 KiB:
// listing shows every file and rebuilding keeps every entry, each with the
// symbols of its own file.
#include <string>
#include <vector>

#include "library_fixture.h"

namespace {

using library_test::errors;
using library_test::LibraryTest;

class LibLongList : public LibraryTest {
  protected:
    // n source files with long names, each defining one procedure, and a
    // library that lists them with stale symbol lines.
    std::vector<std::string> make_library(int n) {
        std::vector<std::string> names;
        std::string library;
        for (int i = 0; i < n; ++i) {
            std::string name = "file" + std::to_string(i) + "_" + std::string(100, 'x') + ".src";
            source(name, "proc (1) = p" + std::to_string(i) + "(x);\n    retp(x + " +
                             std::to_string(i) + ");\nendp;\n");
            library += name + "\n    stale" + std::to_string(i) + "\n";
            names.push_back(name);
        }
        write(dir_ / "big.lco", library);
        return names;
    }
};

TEST_F(LibLongList, ListAndBuildKeepEveryFile) {
    const int n = 250; // about 27 KB of file lines
    const std::vector<std::string> names = make_library(n);
    std::string expected = "Listing library:  " + (dir_ / "big.lco").string() + "\n";
    for (const std::string& name : names) expected += "    " + name + "\n";
    EXPECT_EQ(run("lib -list big;"), expected);
    EXPECT_EQ(errors(), "");

    run("lib -build big;");
    EXPECT_EQ(errors().find("truncated"), std::string::npos) << errors();
    const std::string rebuilt = read(dir_ / "big.lco");
    EXPECT_EQ(rebuilt.find("stale"), std::string::npos);
    // Every file in its place, followed by its own procedure.
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        char symbol[80];
        std::snprintf(symbol, sizeof symbol, "    %-32s : proc : 1\n",
                      ("p" + std::to_string(i)).c_str());
        const std::string entry = names[size_t(i)] + "\n" + symbol;
        const size_t found = rebuilt.find(entry, at);
        ASSERT_NE(found, std::string::npos) << "entry " << i;
        at = found + entry.size();
    }
    // The rebuilt library gives the program the last file's procedure.
    EXPECT_EQ(run("library big; print p249(1);"), "       250.00000 \n");
}

} // namespace
