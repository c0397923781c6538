// The package manager with the real engine in-process: the package directory
// from a scratch configuration, the scan of installed packages, removal, and
// the library index files it writes and rebuilds.
#include <gtest/gtest.h>

// The engine's headers come before Qt's (a record member is named like a Qt
// keyword macro).
#include "enorvik.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../scratch.h"
#include "manager.h"

namespace fs = std::filesystem;
using ovpkg::Manager;
using ovpkg::Package;

namespace {

// The parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed when the statement ends and the next call already
// sees all of it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened yields an empty string, so a missing index shows up as a failed
// comparison and not as an exception.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both arguments go into the JSON text unescaped. A name must therefore already be spelled as JSON
// wants it, and `more` has to start with its own comma. The fixed version is what the "Solver :
// 1.0" lines and the index headers expect.
std::string json(const std::string& name, const std::string& more = "") {
    return "{\"name\": \"" + name + "\", \"version\": \"1.0\"" + more + "}";
}

// Both engine hooks append here, and only SetUp clears it, so a test sees the output of all its
// steps together. Being thread_local, it holds just what the hooks receive on the test's own
// thread.
thread_local std::string t_output;

// Gives each test a fresh tree with a home folder, a package folder and a configuration pointing
// at them. Tests prepare files first, then construct a Manager, then call listen, so messages_
// holds nothing a constructor may have emitted.
class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("manager");
        home_ = dir_ / "home";
        packages_ = dir_ / "packages";
        // Removal looks for this folder under the home directory and fails without it, as
        // RemovalNeedsTheHomeDlibFolder shows.
        fs::create_directories(home_ / "dlib");
        fs::create_directories(packages_);
        set_log_stream(nullptr);
        // The configuration has to be in place before a test constructs its Manager. Tests that
        // want other keys call configure again ahead of that point.
        configure("PACKAGEDIR = " + packages_.string() + "\n");
        ASSERT_EQ(set_home_dir(home_.c_str()), 0);
        Manager::setOutputHook([](const char* t) { t_output += t; });
        Manager::setErrorHook([](const char* t) { t_output += t; });
        t_output.clear();
    }
    void TearDown() override {
        // The hooks are set on the class and not on one Manager, so they outlive the test's object
        // and have to be taken off here.
        Manager::setOutputHook(nullptr);
        Manager::setErrorHook(nullptr);
    }
    // The keys are put directly in front of the scratch paths, so a non-empty text must end with
    // its own newline or it would run into the first path line.
    void configure(const std::string& keys) {
        test_scratch::write_config(dir_, keys + test_scratch::flat_paths(dir_));
    }
    // Every message of the manager, as "info: ...", "warning: ..." and "error: ...".
    void listen(Manager& m) {
        messages_.clear();
        // Each call adds connections and removes none: after a second listen on the same Manager,
        // one signal is recorded twice. Exact comparisons of messages_ therefore need a Manager
        // that was listened to once. The lambdas hold the fixture, which outlives the Managers
        // local to a test body.
        QObject::connect(&m, &Manager::info, [this](const QString& t) { add("info", t); });
        QObject::connect(&m, &Manager::warning, [this](const QString& t) { add("warning", t); });
        QObject::connect(&m, &Manager::error, [this](const QString& t) { add("error", t); });
    }
    void add(const char* kind, const QString& text) {
        messages_.push_back(std::string(kind) + ": " + text.toStdString());
    }
    // An installed package written straight into the package directory.
    void installed(const std::string& folder, const std::string& packageJson) {
        // This bypasses the install and its checks: no index is written and no name refused. The
        // folder and the name inside the JSON may differ, which the scan tests use to put a
        // package called "." into a folder called "dot".
        write(packages_ / folder / "package.json", packageJson);
    }
    // Debian's zip of the files under a folder of the scratch directory.
    QString archive(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& files) {
        // The tree is named after the archive and is not emptied first, so two calls with one name
        // in the same test would mix their files. Tests that loop over cases add a running number
        // for this reason.
        const fs::path tree = dir_ / ("tree_" + name);
        for (const auto& [path, text] : files) write(tree / path, text);
        const fs::path zip = dir_ / (name + ".zip");
        // Changing into the tree makes the entry names relative to it, such as src/a.src, and the
        // && keeps zip from packing another folder if cd fails. The zip lies beside the tree, so
        // it cannot include itself. The single quotes carry blanks in the paths.
        const std::string command =
            "cd '" + tree.string() + "' && zip -q -r -X '" + zip.string() + "' . >/dev/null";
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return QString::fromStdString(zip.string());
    }
    fs::path dir_, home_, packages_;
    std::vector<std::string> messages_;
};

TEST_F(ManagerTest, FindsItsDirectories) {
    Manager m;
    EXPECT_EQ(m.packageDirectory().toStdString(), packages_.string());
    listen(m);
    // Setting the directory already in use still reports it, which gives the listener a message to
    // check after construction.
    m.setPackageDirectory(QString::fromStdString(packages_.string()));
    EXPECT_EQ(messages_,
              std::vector<std::string>{"info: Package path located: " + packages_.string()});
}

TEST_F(ManagerTest, RelativePackageDirectoryIsMadeAbsolute) {
    configure("PACKAGEDIR = rel/pk\n");
    const Manager m;
    EXPECT_EQ(m.packageDirectory(), QDir::current().absoluteFilePath("rel/pk"));
    // rmpath removes pk and then rel as long as they are empty, so no folder stays behind in the
    // working directory.
    QDir::current().rmpath("rel/pk");
}

TEST_F(ManagerTest, WithoutPackageDirectoryNothingIsDone) {
    configure("");
    Manager m;
    EXPECT_TRUE(m.packageDirectory().isEmpty());
    listen(m);
    const QString zip = archive("solver", {{"package.json", json("solver")}});
    EXPECT_TRUE(m.install({zip}).isEmpty());
    EXPECT_FALSE(m.remove(QString("solver")));
    EXPECT_FALSE(m.buildPackageLibraries({"solver"}));
    // Install, remove and rebuild each report the same error exactly once, hence three copies.
    EXPECT_EQ(messages_, std::vector<std::string>(3, "error: No package directory is configured"));
    // An empty package directory joined with a name would give a relative path, so an unwanted
    // install would land here.
    EXPECT_FALSE(fs::exists(fs::current_path() / "solver"));
    // Nor is the working directory (which holds folders) scanned instead.
    messages_.clear();
    m.rescan();
    m.list();
    EXPECT_EQ(messages_, std::vector<std::string>{"info: Found 0 installed packages"});
}

TEST_F(ManagerTest, ScanFindsValidPackagesOnly) {
    installed("solver", json("Solver"));
    fs::create_directories(packages_ / "nojson");
    // Valid JSON, but an array and not an object, so it carries no name.
    installed("broken", "[1]");
    installed("dot", json("."));
    installed("empty", json(""));
    installed("climb", json("a/../.."));
    installed("slash", json("a/b"));
    installed(".hidden", json("hidden"));
    write(packages_ / "file.txt", "not a folder");
    // The link is scanned like a folder of its own, which is why the list below shows Solver
    // twice.
    fs::create_directory_symlink(packages_ / "solver", packages_ / "linked");

    Manager m;
    listen(m);
    m.rescan();
    // A multiset compares the warnings without relying on the order in which folders are read, yet
    // still counts duplicates. The hidden folder, the plain file and the two Solver entries must
    // add nothing to it. The warnings name the folder, not the package.
    const std::multiset<std::string> got(messages_.begin(), messages_.end());
    const std::string missing = "warning: File package.json is missing from ORVIK packages "
                                "directory: ";
    const std::string invalid = "warning: Found invalid package in ORVIK packages directory: ";
    EXPECT_EQ(
        got, (std::multiset<std::string>{missing + "nojson", invalid + "broken", invalid + "dot",
                                         invalid + "empty", invalid + "climb", invalid + "slash"}));

    // The folder and its symbolic link both hold Solver.
    messages_.clear();
    m.list();
    EXPECT_EQ(messages_,
              (std::vector<std::string>{"info: Found 2 installed packages", "info: \tSolver : 1.0",
                                        "info: \tSolver : 1.0"}));

    // The lookup ignores case but returns the name as package.json spells it.
    EXPECT_EQ(m.findPackage("SOLVER").name(), "Solver");
    // The result has one entry per requested name, in the same order. A well-formed unknown name
    // comes back as a placeholder with version 0.0.0 and state 0, while "." comes back invalid.
    const QList<Package> info = m.packageInfo({"solver", "nope", "."});
    ASSERT_EQ(info.size(), 3);
    EXPECT_TRUE(info[0].isValid());
    EXPECT_EQ(info[1].name(), "nope");
    EXPECT_EQ(info[1].version(), "0.0.0");
    EXPECT_EQ(info[1].state(), 0);
    EXPECT_FALSE(info[2].isValid());
}

// Joined to the package folder, "." and "" mean that folder itself, while ".." and "a/../.." mean
// the scratch directory above it. The scan does not list such names, so removal ends at "not
// found" before any path is formed from them. The package "keep" and outside.txt would disappear
// if that changed.
TEST_F(ManagerTest, RemovalNeverReachesBeyondThePackage) {
    installed("dot", json("."));
    installed("empty", json(""));
    installed("climb", json("a/../.."));
    installed("keep", json("keep"));
    write(dir_ / "outside.txt", "stays");
    Manager m;
    listen(m);
    for (const char* name : {".", "", "a/../..", ".."}) {
        EXPECT_FALSE(m.remove(QString(name))) << name;
    }
    EXPECT_EQ(messages_, (std::vector<std::string>{"error: Package '.' not found",
                                                   "error: Package '' not found",
                                                   "error: Package 'a/../..' not found",
                                                   "error: Package '..' not found"}));
    for (const char* folder : {"dot", "empty", "climb", "keep"})
        EXPECT_TRUE(fs::exists(packages_ / folder / "package.json")) << folder;
    EXPECT_EQ(read(dir_ / "outside.txt"), "stays");
}

TEST_F(ManagerTest, RemovalLeavesTheTemporaryFallbackAlone) {
    // The package's folder turns into a file after the scan: its directory
    // cannot be made, and the temporary directory handed back instead is
    // not removed.
    installed("solver", json("solver"));
    const fs::path temp = dir_ / "temp";
    write(temp / "keep.txt", "mine");
    // On Unix, Qt takes its temporary directory from TMPDIR, so the fallback becomes a folder
    // whose content the test can check.
    setenv("TMPDIR", temp.c_str(), 1);
    Manager m;
    listen(m);
    // This must come after the Manager is constructed: the package is already in its list by then,
    // so remove gets past the lookup and meets the file.
    fs::remove_all(packages_ / "solver");
    write(packages_ / "solver", "a file");
    EXPECT_FALSE(m.remove(QString("solver")));
    // The environment belongs to the whole process, so the variable is dropped before later tests
    // could pick up a path in this scratch tree.
    unsetenv("TMPDIR");
    EXPECT_EQ(messages_,
              (std::vector<std::string>{
                  "error: Could not create directory 'solver' in '" + packages_.string() + "'",
                  "error: Could not fully remove package 'solver' directory: " +
                      (packages_ / "solver").string()}));
    EXPECT_EQ(read(temp / "keep.txt"), "mine");
    EXPECT_EQ(read(packages_ / "solver"), "a file");
}

TEST_F(ManagerTest, RemovesAListUntilOneFails) {
    // Only the first dlib entry is a plain file name. ../outside.so and sub/x.so do exist relative
    // to home/dlib, so their "could not find" warnings come from the form of the name and not from
    // a missing file.
    installed("alpha",
              json("alpha", R"(, "dlib": ["alpha.so", "../outside.so", "sub/x.so", ".."])"));
    installed("gamma", json("gamma"));
    write(home_ / "dlib" / "alpha.so", "a");
    write(home_ / "outside.so", "o");
    write(home_ / "dlib" / "sub" / "x.so", "x");
    Manager m;
    listen(m);
    // ALPHA matches alpha regardless of case, ghost stops the list, and gamma is never reached.
    // What was removed before the failure stays removed.
    EXPECT_FALSE(m.remove(QStringList{"ALPHA", "ghost", "gamma"}));
    EXPECT_EQ(
        messages_,
        (std::vector<std::string>{
            "info: Successfully removed directory for package alpha",
            "info: [2/2] Successfully removed dlibrary for package alpha",
            "warning: [2/2] Could not find dlibrary '../outside.so' for package 'alpha'. Ignoring",
            "warning: [2/2] Could not find dlibrary 'sub/x.so' for package 'alpha'. Ignoring",
            "warning: [2/2] Could not find dlibrary '..' for package 'alpha'. Ignoring",
            "error: Package 'ghost' not found"}));
    EXPECT_FALSE(fs::exists(packages_ / "alpha"));
    EXPECT_FALSE(fs::exists(home_ / "dlib" / "alpha.so"));
    EXPECT_TRUE(fs::exists(home_ / "outside.so"));
    EXPECT_TRUE(fs::exists(home_ / "dlib" / "sub" / "x.so"));
    EXPECT_TRUE(fs::exists(home_ / "dlib"));
    EXPECT_TRUE(fs::exists(packages_ / "gamma" / "package.json"));

    // The list is not rescanned after a removal.
    messages_.clear();
    m.list();
    EXPECT_EQ(messages_.front(), "info: Found 2 installed packages");
    // An empty list has nothing that can fail, so it counts as success.
    EXPECT_TRUE(m.remove(QStringList{}));
}

// The package folder goes first and the dynamic libraries second, so a home without dlib makes the
// call return false although the package is already gone.
TEST_F(ManagerTest, RemovalNeedsTheHomeDlibFolder) {
    installed("solver", json("solver"));
    fs::remove_all(home_ / "dlib");
    Manager m;
    listen(m);
    EXPECT_FALSE(m.remove(QString("solver")));
    EXPECT_EQ(messages_, (std::vector<std::string>{
                             "info: Successfully removed directory for package solver",
                             "error: ORVIK Home is either incorrectly specified or corrupt. Could "
                             "not 'cd' to 'dlib' directory: " +
                                 home_.string()}));
    EXPECT_FALSE(fs::exists(packages_ / "solver"));
}

TEST_F(ManagerTest, InstallWritesTheIndexAndRebuildsIt) {
    const std::string source = "proc (1) = twice(x);\n    retp(2*x);\nendp;\n";
    const QString zip = archive(
        "solver",
        {{"package.json",
          json(
              "solver",
              R"(, "author": "Ann \u00c5", "description": "Doubles", "src": ["solver.src", "../escape.src", "/etc/passwd", "sub/more.src"])")},
         {"src/solver.src", source},
         {"src/sub/more.src", "proc (1) = more(x);\n    retp(x+1);\nendp;\n"}});
    Manager m;
    listen(m);
    EXPECT_EQ(m.install({zip}), QStringList{"solver"});
    const fs::path src = packages_ / "solver" / "src";
    const fs::path lco = packages_ / "solver" / "lib" / "solver.lco";
    const std::string outside1 = "warning: Source '../escape.src' of package 'solver' lies "
                                 "outside its src directory. Ignoring";
    const std::string outside2 = "warning: Source '/etc/passwd' of package 'solver' lies "
                                 "outside its src directory. Ignoring";
    // Gives the position of a message's first occurrence, or messages_.size() when it is absent.
    // An absent right-hand message would satisfy EXPECT_LT, so the chain closes with a comparison
    // against the size: only then are all three proved present and in order.
    const auto at = [this](const std::string& m) {
        return std::find(messages_.begin(), messages_.end(), m) - messages_.begin();
    };
    // The library build is the install's last step, before its closing line.
    EXPECT_LT(at("info: Building package solver..."),
              at("info: Successfully built package solver"));
    EXPECT_LT(at("info: Successfully built package solver"),
              at("info: Package 'solver' installed successfully (3 files)"));
    EXPECT_LT(at("info: Package 'solver' installed successfully (3 files)"),
              long(messages_.size()));
    // One install reports each ignored path exactly twice, so a step that filters the sources
    // cannot be added or dropped without changing these counts.
    EXPECT_EQ(std::count(messages_.begin(), messages_.end(), outside1), 2);
    EXPECT_EQ(std::count(messages_.begin(), messages_.end(), outside2), 2);
    EXPECT_NE(t_output.find("Resetting source paths"), std::string::npos);

    // After the rebuild the index lists each source with its procedures.
    const std::string index = read(lco);
    // The bytes c3 85 are the UTF-8 form of U+00C5, so the index is expected in UTF-8 whatever the
    // spelling in package.json.
    const std::string header =
        "/*\n** Package: solver\n** Version: 1.0\n** Author: Ann \xc3\x85\n** Description: "
        "Doubles\n*/\n\n";
    EXPECT_EQ(index.substr(0, header.size()), header);
    EXPECT_NE(index.find((src / "solver.src").string()), std::string::npos) << index;
    EXPECT_NE(index.find((src / "sub" / "more.src").string()), std::string::npos) << index;
    // The word "twice" occurs in no source name and no metadata, so finding it means the procedure
    // names were taken from the source itself.
    EXPECT_NE(index.find("twice"), std::string::npos) << index;
    EXPECT_NE(index.find("more"), std::string::npos) << index;
    EXPECT_EQ(index.find("escape"), std::string::npos) << index;
    EXPECT_EQ(index.find("passwd"), std::string::npos) << index;
}

TEST_F(ManagerTest, IndexFileBeforeTheRebuild) {
    const QString zip =
        archive("solver", {{"package.json", json("solver", R"(, "src": ["a.src", "b c.src"])")},
                           {"src/a.src", "proc (1) = a(x); retp(x); endp;\n"},
                           {"src/b c.src", "proc (1) = b(x); retp(x); endp;\n"}});
    Manager m;
    listen(m);
    // With false the library is not rebuilt, and the index stays a plain list: the header, then
    // one full path per line in package.json's order. A blank in a name is written without quotes,
    // and empty fields keep their header lines.
    EXPECT_EQ(m.installPackage(zip, false), "solver");
    const fs::path src = packages_ / "solver" / "src";
    EXPECT_EQ(read(packages_ / "solver" / "lib" / "solver.lco"),
              "/*\n** Package: solver\n** Version: 1.0\n** Author: \n** Description: \n*/\n\n" +
                  (src / "a.src").string() + "\n" + (src / "b c.src").string() + "\n");
}

TEST_F(ManagerTest, PackagesThatCannotHoldTheirIndexAreRefused) {
    // A listed source missing from the archive, and a plain file where the
    // index's folder belongs: refused before anything is in place, and no
    // index is written anywhere else (the temporary directory above all).
    const std::string meta = json("solver", R"(, "src": ["a.src", "b c.src"])");
    const std::string a = "proc (1) = a(x); retp(x); endp;\n";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string error;
    };
    const Case cases[] = {
        {{{"package.json", meta}, {"src/a.src", a}},
         "error: Source 'b c.src' of package 'solver' is missing from its src directory"},
        {{{"package.json", meta}, {"src/a.src", a}, {"src/b c.src", a}, {"lib", "a file"}},
         "error: Could not create directory 'lib' in '" + (packages_ / "solver").string() + "'"},
    };
    const fs::path tmp = QDir::tempPath().toStdString();
    // A file left by an earlier run would fail the check below, so it is cleared first.
    fs::remove(tmp / "solver.lco");
    int n = 0;
    for (const Case& c : cases) {
        const QString zip = archive("case" + std::to_string(++n), c.files);
        Manager m;
        listen(m);
        EXPECT_EQ(m.install({zip}), QStringList{}) << c.error;
        EXPECT_NE(std::find(messages_.begin(), messages_.end(), c.error), messages_.end())
            << c.error << "\n"
            << messages_.back();
        // Checks that even the solver folder is gone, which also means the next case starts from
        // an empty package directory.
        EXPECT_TRUE(fs::is_empty(packages_)) << c.error;
        EXPECT_FALSE(fs::exists(tmp / "solver.lco")) << c.error;
    }
}

TEST_F(ManagerTest, EmptyRebuildDoesNothing) {
    Manager m;
    listen(m);
    // No names means success without a message and without entering the engine, whose rebuild
    // would otherwise print to t_output.
    EXPECT_TRUE(m.buildPackageLibraries({}));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(t_output.empty());
}

TEST_F(ManagerTest, PackageWithoutSourcesRebuilds) {
    installed("bare", json("bare"));
    Manager m;
    listen(m);
    EXPECT_TRUE(m.buildPackageLibrary("bare"));
    EXPECT_EQ(messages_, (std::vector<std::string>{"info: Building package bare...",
                                                   "info: Successfully built package bare"}));
    // Position 0 and not merely present: nothing may be printed before the source paths are reset.
    EXPECT_EQ(t_output.find("Resetting source paths"), 0u) << t_output;
}

TEST_F(ManagerTest, FailedRebuildsRestoreTheWorkingDirectory) {
    // A path that would end the quoted word of the lib statement, or that the
    // word cannot carry, is not compiled at all; a package not installed
    // stops the rebuild before anything is compiled. The packages after a
    // failed one are not built.
    installed("quote", json("quote", R"(, "src": ["a\";system(\"touch pwned\");\".src"])"));
    installed("backslash", json("backslash", R"(, "src": ["a\\b.src"])"));
    installed("control", json("control", R"(, "src": ["a\nb.src"])"));
    installed("qname", json(R"(q\"x)"));
    // This package has no sources and would build without trouble, so a missing "Building package
    // after..." can only mean that the list stopped at the failure before it.
    installed("after", json("after"));
    const fs::path before = fs::current_path();
    struct Case {
        QStringList names;
        std::string error;
    };
    const Case cases[] = {
        {{"quote", "after"}, "error: Could not refresh (compile) library for package 'quote'"},
        {{"backslash", "after"},
         "error: Could not refresh (compile) library for package 'backslash'"},
        {{"control", "after"}, "error: Could not refresh (compile) library for package 'control'"},
        // A name with a quotation mark is no package name: not listed.
        {{"q\"x", "after"}, "error: Could not locate installed package q\"x"},
        {{"ghost", "after"}, "error: Could not locate installed package ghost"},
    };
    Manager m;
    for (const Case& c : cases) {
        // The same Manager is connected again for each case, so later cases record every message
        // several times. The checks below allow for that: they look at the last message and at a
        // count of zero.
        listen(m);
        EXPECT_FALSE(m.buildPackageLibraries(c.names)) << c.error;
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.back(), c.error);
        EXPECT_EQ(std::count(messages_.begin(), messages_.end(), "info: Building package after..."),
                  0);
        EXPECT_EQ(fs::current_path(), before);
    }
    // A compile begins by printing "Resetting source paths", so empty output over all cases shows
    // that none was started.
    EXPECT_TRUE(t_output.empty()) << t_output;
    EXPECT_FALSE(fs::exists(packages_ / "quote" / "src" / "pwned"));
    EXPECT_FALSE(fs::exists(before / "pwned"));
}

TEST_F(ManagerTest, InstallOfTwoWhereTheFirstFails) {
    const QString bad = archive("bad", {{"package.json", json("..")}});
    const QString good = archive("good", {{"package.json", json("good")}});
    Manager m;
    listen(m);
    // Unlike remove, install goes on after a failure and returns only the names that succeeded.
    EXPECT_EQ(m.install({bad, good}), QStringList{"good"});
    EXPECT_NE(std::find(messages_.begin(), messages_.end(),
                        "error: The package name '..' contains invalid characters"),
              messages_.end());
    // One "Building" line in all: the refused package never reaches the library build.
    EXPECT_EQ(std::count_if(messages_.begin(), messages_.end(),
                            [](const std::string& s) { return s.rfind("info: Building", 0) == 0; }),
              1);
    EXPECT_EQ(messages_.back(), "info: Package 'good' installed successfully (1 files)");
}

// Every entry of a folder, hidden ones included.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    // Folders are listed as well as files, so an empty folder left behind is noticed. Relative
    // paths and the sort make two listings comparable whatever order the iterator gives.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ManagerTest, NamesThatALaterStepRefusesAreRefusedFirst) {
    // Hidden from the scan, or refused by the engine's library build: none
    // may leave a folder behind. The names as package.json spells them.
    struct Case {
        // `json` is the spelling inside package.json and `shown` the decoded name in the error:
        // "a\\nb" reaches the file as a backslash and an n, and is reported with a real newline.
        const char* json;
        const char* shown;
    };
    const Case cases[] = {
        {".hid", ".hid"}, {"*", "*"},     {"a;b", "a;b"}, {"a\\nb", "a\nb"},
        {"c++", "c++"},   {"a?b", "a?b"}, {"...", "..."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString zip = archive("name" + std::to_string(++n),
                                    {{"package.json", json(c.json, R"(, "src": ["a.src"])")},
                                     {"src/a.src", "proc (1) = a(x); retp(x); endp;\n"}});
        Manager m;
        listen(m);
        EXPECT_EQ(m.install({zip}), QStringList{}) << c.shown;
        EXPECT_EQ(m.failedInstalls(), 1) << c.shown;
        EXPECT_NE(std::find(messages_.begin(), messages_.end(),
                            std::string("error: The package name '") + c.shown +
                                "' contains invalid characters"),
                  messages_.end())
            << c.shown;
        EXPECT_EQ(entries(packages_), std::vector<std::string>{}) << c.shown;
        // The refusal must come before the engine is called at all, so its output stays empty.
        EXPECT_TRUE(t_output.empty()) << t_output;
    }
}

TEST_F(ManagerTest, ALibraryThatDoesNotBuildUndoesItsInstall) {
    const std::string good = "proc (1) = twice(x);\n    retp(2*x);\nendp;\n";
    // The product lacks its second operand, so the package unpacks normally and fails only when
    // its library is compiled.
    const std::string bad = "proc (1) = twice(x);\n    retp(2*);\nendp;\n";
    // Builds a complete package whose contents reveal their version: the dynamic library holds "so
    // " plus the version, and the optional extra file holds the version alone. The version is part
    // of the archive name too, which keeps the file trees apart.
    const auto version = [&](const std::string& v, const std::string& source,
                             const std::string& extra) {
        std::vector<std::pair<std::string, std::string>> files = {
            {"package.json", "{\"name\": \"solver\", \"version\": \"" + v +
                                 "\", \"src\": [\"solver.src\"], \"dlib\": [\"libsolver.so\"]}"},
            {"src/solver.src", source},
            {"dlib/libsolver.so", "so " + v}};
        if (!extra.empty()) files.push_back({extra, v});
        return archive("solver" + v, files);
    };
    Manager m;
    listen(m);

    // A new package: nothing of it stays, its dynamic library included.
    EXPECT_EQ(m.install({version("0.9", bad, "")}), QStringList{});
    EXPECT_EQ(m.failedInstalls(), 1);
    EXPECT_EQ(messages_.back(), "info: The package 'solver' was removed again");
    EXPECT_EQ(entries(packages_), std::vector<std::string>{});
    EXPECT_EQ(entries(home_ / "dlib"), std::vector<std::string>{});
    messages_.clear();
    m.list();
    EXPECT_EQ(messages_, std::vector<std::string>{"info: Found 0 installed packages"});

    // A replacement: the version installed before comes back whole, its
    // index, its dynamic library and its own files included.
    EXPECT_EQ(m.install({version("1.0", good, "old.txt")}), QStringList{"solver"});
    // The count covers the latest install call only: it was 1 after version 0.9 and is 0 again
    // here.
    EXPECT_EQ(m.failedInstalls(), 0);
    const std::string index = read(packages_ / "solver" / "lib" / "solver.lco");
    // Taken after the working install, this listing is the state the failed replacement has to
    // return to.
    const std::vector<std::string> before = entries(packages_);
    EXPECT_NE(index.find("twice"), std::string::npos) << index;
    EXPECT_EQ(m.install({version("2.0", bad, "new.txt")}), QStringList{});
    EXPECT_EQ(m.failedInstalls(), 1);
    EXPECT_EQ(messages_.back(), "info: The package 'solver' was put back as it was before");
    // Equal listings mean that old.txt is back, new.txt is gone, and no backup copy, hidden or
    // not, remains among the packages.
    EXPECT_EQ(entries(packages_), before);
    EXPECT_EQ(read(packages_ / "solver" / "lib" / "solver.lco"), index);
    EXPECT_EQ(read(packages_ / "solver" / "old.txt"), "1.0");
    // Both versions ship a library of the same name, so only its content tells whether version 1.0
    // was restored.
    EXPECT_EQ(read(home_ / "dlib" / "libsolver.so"), "so 1.0");
    EXPECT_EQ(entries(home_ / "dlib"), std::vector<std::string>{"libsolver.so"});
    // The Manager's own list has to return to the old version as well, not just the files.
    EXPECT_EQ(m.findPackage("solver").version(), "1.0");
}

TEST_F(ManagerTest, AnArchiveWithoutMetadataIsAnInstall) {
    const QString zip = archive("plain", {{"examples/plain.ov", "print 1;\n"}});
    Manager m;
    listen(m);
    // There is no package name to return, so the list is empty just as after a failure;
    // failedInstalls tells the two apart. The files go into the home folder and not into the
    // package directory.
    EXPECT_EQ(m.install({zip}), QStringList{});
    EXPECT_EQ(m.failedInstalls(), 0);
    EXPECT_EQ(read(home_ / "examples" / "plain.ov"), "print 1;\n");
    EXPECT_EQ(messages_.back(), "info: Archive extracted '" + zip.toStdString() + "' successfully");
}

} // namespace
