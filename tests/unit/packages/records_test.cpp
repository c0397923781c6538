// Package records and their package.json form, the legacy XML conversion,
// and the three rules that every archive entry passes.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

#include <string>
#include <vector>

#include "entry_rules.h"
#include "install.h"
#include "package.h"

using ovpkg::Package;

namespace {

// Critical messages logged while a scope lives.
class CriticalLog {
  public:
    CriticalLog() {
        // The list is static and outlives any one scope, so lines left by an earlier test are
        // dropped before the handler goes in.
        lines().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // reach the list through the static lines(). The call returns the handler it replaces,
        // which the destructor needs.
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // Messages of other types are swallowed while the scope lives; they are not passed
                // on to previous_.
                if (type == QtCriticalMsg) lines().append(text);
            });
    }
    // Scopes must end in reverse order of creation, or a stale handler stays installed.
    ~CriticalLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

  private:
    QtMessageHandler previous_;
};

} // namespace

// Empty text, an array, a bare string, a cut object and a number: only a complete JSON object
// makes a record. State 0 goes with invalid, as state 1 goes with valid in the tests below.
TEST(PackageJson, InputsThatGiveNoRecord) {
    for (const char* text : {"", "[1, 2]", "\"name\"", "{\"name\": ", "42"}) {
        const Package p = Package::fromJson(QByteArray(text));
        EXPECT_FALSE(p.isValid()) << text;
        EXPECT_EQ(p.state(), 0) << text;
        EXPECT_TRUE(p.name().isEmpty()) << text;
    }
}

// Being valid comes from having parsed an object, not from its content, so a valid record can
// still give empty bytes from toJson().
TEST(PackageJson, EmptyObjectIsValidButWritesNothing) {
    const Package p = Package::fromJson("{}");
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p.state(), 1);
    // QString compares null and empty as equal, so this check does not tell the two apart.
    EXPECT_EQ(p.name(), QString());
    EXPECT_EQ(p.version(), QString()); // absent reads empty, not "0.0.0"
    EXPECT_TRUE(p.toJson().isEmpty());
}

TEST(PackageJson, ReadsEveryMemberWithItsRules) {
    CriticalLog log;
    const Package p = Package::fromJson(R"({
        "name": "solver", "version": "1.2", "author": "A. Person", "repo": "r",
        "description": "Solves", "license": "MIT",
        "keywords": ["opt", 7, "lp"],
        "src": ["solver.src", null],
        "dlib": ["libsolver.so"],
        "deps": [{"zeta": "9", "alpha": "1.0"}, 5, {}, ["x"], {"core": 2}, {"base": "0.1"}],
        "Name": "shadow", "extra": true
    })");
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.name(), "solver");
    EXPECT_EQ(p.version(), "1.2");
    EXPECT_EQ(p.author(), "A. Person");
    EXPECT_EQ(p.repo(), "r");
    EXPECT_EQ(p.description(), "Solves");
    EXPECT_EQ(p.license(), "MIT");
    // An element that is no string keeps its place as an empty string: 7 becomes the middle entry,
    // and the null in "src" the second. Positions therefore match the JSON array, unlike in
    // "deps", where unusable elements vanish.
    EXPECT_EQ(p.keywords(), (QStringList{"opt", "", "lp"}));
    EXPECT_EQ(p.sources(), (QStringList{"solver.src", ""}));
    EXPECT_EQ(p.dlibs(), QStringList{"libsolver.so"});
    // The first member in key order names a dependency; elements that are no
    // objects or have no member are passed over; a version that is no
    // string reads empty.
    const QList<Package> deps = p.dependencies();
    // Of six elements, 5, {} and ["x"] are dropped, which leaves alpha, core and base in array
    // order. The assertion stops the test before a shorter list is indexed out of range.
    ASSERT_EQ(deps.size(), 3);
    EXPECT_EQ(deps[0].name(), "alpha");
    EXPECT_EQ(deps[0].version(), "1.0");
    EXPECT_EQ(deps[1].name(), "core");
    EXPECT_EQ(deps[1].version(), "");
    EXPECT_EQ(deps[2].name(), "base");
    for (const Package& d : deps) EXPECT_TRUE(d.isValid());
    // Unknown keys are reported in key order, and upper case sorts before lower, so 'Name'
    // precedes 'extra'. Keys are case-sensitive: "Name" is logged and does not replace the value
    // of "name".
    EXPECT_EQ(log.lines(), (QStringList{"Unknown key found in package data 'Name'",
                                        "Unknown key found in package data 'extra'"}));
}

// A known key with a value of the wrong type neither invalidates the record nor logs anything. A
// lone string such as "a" is not taken as a list of one.
TEST(PackageJson, MembersOfTheWrongTypeReadEmpty) {
    CriticalLog log;
    const Package p = Package::fromJson(
        R"({"name": 12, "version": [], "keywords": "a", "src": {"a": 1}, "deps": "x"})");
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p.name(), "");
    EXPECT_EQ(p.version(), "");
    EXPECT_TRUE(p.keywords().isEmpty());
    EXPECT_TRUE(p.sources().isEmpty());
    EXPECT_TRUE(p.dependencies().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(PackageJson, WritesAllTenMembersSortedAndIndented) {
    // The empty version is deliberate: it is written as "0.0.0", and that is also what reading
    // back gives.
    Package p("solver", "");
    p.setSources({"a.src", "b.src"});
    p.setDependencies({Package("core", "2.0")});
    const QByteArray json = p.toJson();
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    // keys() sorts whatever order the text has, so this proves only which members exist. The scan
    // of the raw lines below proves their order.
    EXPECT_EQ(o.keys(), (QStringList{"author", "deps", "description", "dlib", "keywords", "license",
                                     "name", "repo", "src", "version"}));
    EXPECT_EQ(o.value("version").toString(), "0.0.0");
    EXPECT_EQ(o.value("deps").toArray().at(0).toObject().value("core").toString(), "2.0");
    EXPECT_EQ(o.value("src").toArray().size(), 2);
    // The members one per line, in key order, four blanks in.
    std::vector<std::string> members;
    // In a line such as `    "author": ...` the quote stands at index 4 and the name starts at 5;
    // the closing quote at 11 gives length 6. Deeper lines have more blanks where the quote is
    // expected and do not match.
    for (const QByteArray& line : json.split('\n'))
        if (line.startsWith("    \""))
            members.push_back(line.mid(5, line.indexOf('"', 5) - 5).toStdString());
    EXPECT_EQ(members,
              (std::vector<std::string>{"author", "deps", "description", "dlib", "keywords",
                                        "license", "name", "repo", "src", "version"}));
    // Read back, the record is the same.
    const Package back = Package::fromJson(json);
    EXPECT_EQ(back.name(), "solver");
    EXPECT_EQ(back.version(), "0.0.0");
    EXPECT_EQ(back.sources(), p.sources());

    // Name and version are both set, so the empty output can come only from invalidate().
    Package invalid("x", "1");
    invalid.invalidate();
    EXPECT_TRUE(invalid.toJson().isEmpty());
}

TEST(PackageRecord, CopiesShareUntilWritten) {
    Package original("solver", "1.0");
    EXPECT_EQ(original.state(), 1);
    Package copy(original);
    Package assigned;
    assigned = original;
    // The writes come after both copies are made, while data may still be shared. Each write must
    // detach first, or it would show in original as well.
    copy.setName("other");
    // Invalidating counts as a write too: original stays valid, and assigned keeps its name.
    assigned.invalidate();
    EXPECT_EQ(original.name(), "solver");
    EXPECT_TRUE(original.isValid());
    EXPECT_EQ(copy.name(), "other");
    EXPECT_EQ(assigned.name(), "solver");
    EXPECT_FALSE(assigned.isValid());
    EXPECT_EQ(copy.parent(), nullptr);

    // A default record is the reverse of one read from "{}": it has version "0.0.0" but is
    // invalid.
    Package fresh;
    EXPECT_EQ(fresh.version(), "0.0.0");
    EXPECT_FALSE(fresh.isValid());
    fresh.setName("");
    EXPECT_TRUE(fresh.isValid()); // naming, even with nothing, makes it valid
}

TEST(PackageRecord, FromFileOfMissingFileIsInvalid) {
    EXPECT_FALSE(Package::fromFile("/nonexistent/dir/package.json").isValid());
}

TEST(LegacyXml, Conversions) {
    struct Case {
        const char* xml;
        const char* name; // nullptr: no result
        QStringList sources;
        bool parseError;
    };
    // The last name wins, while sources add up in document order. Elements are found at any depth
    // and their names are case-sensitive. An empty name counts as none, and without a name there
    // is no result even if sources exist. Text cut off in mid-tag still yields what was read
    // before the cut.
    const Case cases[] = {
        {"<app><name>first</name><source>a.src</source><name>second</name>"
         "<source>b.src</source></app>",
         "second",
         {"a.src", "b.src"},
         false},
        {"<app><x><name>deep</name></x></app>", "deep", {}, false},
        {"<app><source>a.src</source><source>b.src</source></app>", nullptr, {}, false},
        {"<app><name></name><source>a.src</source></app>", nullptr, {}, false},
        {"<app><name>cut</name><source>a.src</source><source>b.src</source><sour",
         "cut",
         {"a.src", "b.src"},
         true},
        {"<app><Name>upper</Name></app>", nullptr, {}, false},
    };
    for (const Case& c : cases) {
        ovpkg::Install installer("/tmp", "/tmp");
        QStringList errors;
        // Connected without a context object, the lambda runs directly inside the emit, so errors
        // is filled by the time convertLegacyXml() returns.
        QObject::connect(&installer, &ovpkg::Install::error,
                         [&errors](const QString& e) { errors.append(e); });
        const QByteArray json = installer.convertLegacyXml(c.xml);
        if (!c.name) {
            EXPECT_TRUE(json.isEmpty()) << c.xml;
        } else {
            const Package p = Package::fromJson(json);
            EXPECT_EQ(p.name(), c.name) << c.xml;
            EXPECT_EQ(p.sources(), c.sources) << c.xml;
            EXPECT_EQ(p.version(), "0.0.0");
            EXPECT_EQ(p.description(), "Auto-generated package from legacy XML application");
            EXPECT_TRUE(p.dlibs().isEmpty());
        }
        // This runs for cases without a result too: a missing name emits no error, whereas the cut
        // document gives both a record and one error. The assertion also guards errors[0].
        ASSERT_EQ(errors.size(), c.parseError ? 1 : 0) << c.xml;
        if (c.parseError) {
            EXPECT_TRUE(errors[0].startsWith("XML Parse Error: ")) << c.xml;
        }
    }
}

TEST(EntryRules, Sanitize) {
    struct Case {
        const char* stored;
        const char* path;
        bool safe;
    };
    // Backslashes become slashes and leading slashes are all stripped, but inner and trailing ones
    // stay. Only a whole ".." component is unsafe: "a\..\b" turns into "a/../b" and is refused,
    // though "..a/b.." passes. "/" strips down to nothing, and an empty path is refused.
    const Case cases[] = {
        {"src/a.src", "src/a.src", true},
        {"/abs/path.txt", "abs/path.txt", true},
        {"\\abs\\path.txt", "abs/path.txt", true},
        {"///x", "x", true},
        {"./a.txt", "./a.txt", true},
        {"a//b/", "a//b/", true},
        {"..a/b..", "..a/b..", true},
        {"../evil", "../evil", false},
        {"a/../../b", "a/../../b", false},
        {"a\\..\\b", "a/../b", false},
        {"x/..", "x/..", false},
        {"/", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const ovpkg::SanitizedPath s = ovpkg::sanitizeEntryPath(c.stored);
        // The rewritten path is checked for refused entries as well, since it is filled in either
        // way.
        EXPECT_EQ(s.path, c.path) << c.stored;
        EXPECT_EQ(s.safe, c.safe) << c.stored;
    }
}

TEST(EntryRules, Containment) {
    const QDir target("/srv/pkg/solver");
    struct Case {
        const char* name;
        const char* destination;
        bool inside;
    };
    // The destination keeps its dots, but the verdict follows the resolved path: "a/./../b" ends
    // at /srv/pkg/solver/b, inside, and "a/../.." at /srv/pkg, outside. The target itself counts
    // as inside. /srv/pkg/solver2/x begins with the same characters as the target, so a bare
    // prefix comparison would wrongly admit it.
    const Case cases[] = {
        {"src/a.src", "/srv/pkg/solver/src/a.src", true},
        {"./a.txt", "/srv/pkg/solver/./a.txt", true},
        {".", "/srv/pkg/solver/.", true},
        {"a/./../b", "/srv/pkg/solver/a/./../b", true},
        {"a/../..", "/srv/pkg/solver/a/../..", false},
        {"../solver2/x", "/srv/pkg/solver/../solver2/x", false},
        {"../solver", "/srv/pkg/solver/../solver", true},
    };
    for (const Case& c : cases) {
        const ovpkg::ContainedPath r = ovpkg::containEntry(target, c.name);
        EXPECT_EQ(r.destination, c.destination) << c.name;
        EXPECT_EQ(r.inside, c.inside) << c.name;
    }
}

TEST(EntryRules, PlatformFilter) {
    struct Case {
        const char* name;
        const char* result; // nullptr: refused
    };
    // Expected results are those of 64-bit Linux. An accepted tag is cut from the name, and one
    // fitting tag among several is enough, in either order; all of them are then cut. Tags are
    // case-sensitive, and one after the first dot, as in "data.old-win64.csv", is left alone.
    const Case cases[] = {
        {"solver-linux64.so", "solver.so"},
        {"solver-any.src", "solver.src"},
        {"solver-linux.src", "solver.src"},
        {"solver-any64.src", "solver.src"},
        {"solver-win64.dll", nullptr},
        {"solver-macosx.dylib", nullptr},
        {"solver-linux32.so", nullptr},
        {"solver-any32.so", nullptr},
        {"solver-win64-linux64.so", "solver.so"},
        {"solver-linux64-win64.so", "solver.so"},
        {"solver-win32-macosx64.so", nullptr},
        {"data.old-win64.csv", "data.old-win64.csv"},
        {"solver-Linux64.so", "solver-Linux64.so"},
        {"Lib-Linux64.so", "Lib-Linux64.so"},
        // Words that begin like a tag are no tags.
        {"setup-window.src", "setup-window.src"},
        {"setup-anything.src", "setup-anything.src"},
        {"tool-linux64x.so", "tool-linux64x.so"},
        {"tool-linux64-extra.so", "tool-extra.so"},
        {"plain", "plain"},
        {"lib-linux64", "lib"},
    };
    const ovpkg::PlatformFilter filter;
    for (const Case& c : cases) {
        // accept() rewrites its argument in place, so each case needs a fresh string. After a
        // refusal its content is not checked.
        QString destination = QStringLiteral("/srv/pkg/solver/src/") + c.name;
        const bool accepted = filter.accept(destination);
        EXPECT_EQ(accepted, c.result != nullptr) << c.name;
        if (c.result) {
            EXPECT_EQ(destination, QStringLiteral("/srv/pkg/solver/src/") + c.result) << c.name;
        }
    }
    // The tag is looked for in the file name only, never in its directories.
    QString inFolder = "/srv/pkg/solver/bin-win64/tool.so";
    EXPECT_TRUE(filter.accept(inFolder));
    EXPECT_EQ(inFolder, "/srv/pkg/solver/bin-win64/tool.so");
}

TEST(EntryRules, UsablePackageNames) {
    // A name is refused when any later step could not handle it: the scan
    // skips hidden folders, the engine refuses paths with wildcards,
    // separators of its lists and control characters, and the index file
    // "NAME.lco" must fit a file name's 255 bytes.
    const std::string longest(251, 'a');
    // Names are std::string so that the one with an embedded null arrives with all three
    // characters. Some literals below are split after a hex escape because a following "b" would
    // be read as another hex digit.
    const std::vector<std::string> good = {"solver", "my package", "\xc3\xa9tude", "a.b",
                                           "-x",     "a-b_c~d",    longest};
    for (const std::string& name : good)
        EXPECT_TRUE(ovpkg::isUsablePackageName(QString::fromStdString(name))) << name;
    // clang-format off
    const std::vector<std::string> bad = {
        "", ".", "..", "...", ".hid", "a/b", "a\\b", "/", "a/../..", "*", "a;b", "a\nb", "a\rb",
        "a\tb", "a\x7f" "b", "a\xc2\x85" "b", "a\xe2\x80\xa8" "b", "q\"x", "a?", "a:b", "a,b",
        "a|b", "a<b", "a>b", "c++", "a=b", "[a]", std::string("a\0b", 3), longest + "a"};
    // clang-format on
    for (const std::string& name : bad)
        EXPECT_FALSE(ovpkg::isUsablePackageName(QString::fromStdString(name))) << name;
}
