// Paths and the file utilities, by tables; tree removal and copy on a real
// file system with links in and out of the tree.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include "framework/utils/fileutils.h"
#include "framework/utils/hostosinfo.h"
#include "qttest.h"

using Utils::FileName;
using Utils::FileUtils;

namespace {

// Short form that keeps the tables of expected paths readable.
FileName fn(const QString& text) {
    return FileName::fromText(text);
}

// Permission bits with setuid, setgid and sticky, without the file type: 0100444 becomes 0444. On
// failure the result is -1, which no mode can equal. stat() follows links, so a link reports the
// mode of its target.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Creates the file or replaces its content; the data is on disk when the local QFile closes on
// return. A failed QVERIFY marks the test as failed but leaves only this helper, not its caller.
void touch(const QString& path, const QByteArray& data = "x") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// Compares path functions with literal results and runs the tree functions on real files. Every
// test that touches the disk makes its own QTemporaryDir, which removes its content at the end, so
// permissions taken away inside one have to be given back. Errors come back through a QString
// pointer next to a bool, and the exact wording is part of what is checked. The case-sensitivity
// override is the one process-wide setting here, and its test clears it again.
class FileUtilsTest : public QObject {
    Q_OBJECT

  private slots:
    void insideAndParents() {
        QVERIFY(fn("/a/b/c").isInside(fn("/a/b")));
        QVERIFY(fn("/a/b/c").isInside(fn("/a/b/")));
        // Whole components count, not leading characters: /a/bc begins with /a/b but is its
        // neighbour. A path is not inside itself, and nothing is inside an empty name.
        QVERIFY(!fn("/a/bc").isInside(fn("/a/b")));
        QVERIFY(!fn("/a/b").isInside(fn("/a/b")));
        QVERIFY(!fn("/a/b").isInside(FileName()));
        QCOMPARE(fn("/a/b/c").pathInside(fn("/a/b")), fn("c"));
        QCOMPARE(fn("/a/b/c").pathInside(fn("/a/b/")), fn("c"));
        // An empty result means not inside.
        QCOMPARE(fn("/a/bc").pathInside(fn("/a/b")), FileName());
        QCOMPARE(fn("/").parentDirectory(), FileName());
        QCOMPARE(fn("/a").parentDirectory(), fn("/"));
        // A relative name without a folder has the current directory as its parent, while root and
        // the empty name have none.
        QCOMPARE(fn("x").parentDirectory(), fn("."));
        QCOMPARE(FileName().parentDirectory(), FileName());
        // The common part is found although none of these paths exists.
        QCOMPARE(FileUtils::commonParentDir(fn("/nonexistent/a/b"), fn("/nonexistent/a/x")),
                 fn("/nonexistent/a"));
    }

    // Qt Test runs this first and then calls lastComponents() once for each row. The number n
    // tells how many folders to keep in front of the last name, so 0 gives the bare name.
    void lastComponents_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("result");
        QTest::newRow("x/a/b/c 1") << "x/a/b/c" << 1 << "b/c";
        QTest::newRow("/a/b/c 1") << "/a/b/c" << 1 << "b/c";
        // A relative path of just three parts comes back whole for n = 1, while a leading slash or
        // one more part in front gives b/c.
        QTest::newRow("a/b/c 1") << "a/b/c" << 1 << "a/b/c";
        QTest::newRow("a//b 1") << "a//b" << 1 << "a//b";
        QTest::newRow("0") << "/a/b/c" << 0 << "c";
        QTest::newRow("no separator") << "c" << 0 << "c";
        // A negative count returns the path unchanged.
        QTest::newRow("negative") << "/a/b" << -1 << "/a/b";
        QTest::newRow("double run") << "x/a//b/c" << 1 << "b/c";
    }
    void lastComponents() {
        QFETCH(QString, path);
        QFETCH(int, n);
        QFETCH(QString, result);
        QCOMPARE(fn(path).lastComponents(n), result);
    }

    void constructionAndNames() {
        const QString home = QDir::homePath();
        // The home folder replaces the leading ~/ and the dots are resolved, so x/.. drops out. A
        // tilde on its own stays a plain name.
        QCOMPARE(FileName::fromTypedPath("~/x/../y"), fn(home + "/y"));
        QCOMPARE(FileName::fromTypedPath("~"), fn("~"));
        // The length is given because the literal would otherwise end at its zero byte. The name
        // stops there all the same: five bytes in, two characters out.
        QCOMPARE(FileName::fromLatin1(QByteArray("ab\0cd", 5)), fn("ab"));
        QVERIFY(FileName::fromLatin1(QByteArray()).isEmpty());
        QCOMPARE(FileName::fromUtf8("\xC3\xA9t\xC3\xA9"), fn(QString::fromUtf8("été")));
        QVERIFY(!FileName().exists());
        FileName p = fn("/a");
        // appendComponent() adds a separator where one is needed and ignores an empty part, while
        // append() adds bare text: /a, /a/b, /a/b, /a/bc, /a/bc.d.
        p.appendComponent("b").appendComponent("").append('c').append(".d");
        QCOMPARE(p, fn("/a/bc.d"));
        QCOMPARE(fn("/").appendComponent("x"), fn("/x"));
        QCOMPARE(FileName().appendComponent("x"), fn("x"));
        QCOMPARE(FileUtils::homeRelativeNativePath(fn(home + "/src/a.ov")), QString("~/src/a.ov"));
        QCOMPARE(FileUtils::homeRelativeNativePath(fn("/etc/x")), QString("/etc/x"));
        QCOMPARE(FileUtils::resolvePathAgainst("/base/dir", "../x/./y"), fn("/base/x/y"));
        // An absolute path wins over the base but is still cleaned up. An empty one gives an empty
        // name and not the base.
        QCOMPARE(FileUtils::resolvePathAgainst("/base", "/abs//z"), fn("/abs/z"));
        QCOMPARE(FileUtils::resolvePathAgainst("/base", ""), FileName());
        // The dot in the folder name does not count as a suffix, and the missing dot before txt is
        // added. A name that already has a suffix, such as file.tar, is left alone.
        QCOMPARE(FileUtils::withDefaultSuffix("docs.old/file", "txt"),
                 QString("docs.old/file.txt"));
        QCOMPARE(FileUtils::withDefaultSuffix("file.tar", ".gz"), QString("file.tar"));
        QCOMPARE(FileUtils::withDefaultSuffix("file", ".gz"), QString("file.gz"));
        QCOMPARE(FileUtils::toSafeFileName("  hello, world! "), QString("hello_world"));
        // Nothing usable is left of the name, so a fixed word stands in for it.
        QCOMPARE(FileUtils::toSafeFileName("!?*"), QString("unknown"));
        QCOMPARE(FileUtils::toSafeIdentifierName("a b.c-d"), QString("a_b_c_d"));
    }

    void caseInsensitiveOverride() {
        QVERIFY(fn("/A/b") != fn("/a/B"));
        // Applies to the whole process, so it has to be cleared before other tests compare paths.
        Utils::HostOsInfo::setPathCaseSensitivityOverride(Qt::CaseInsensitive);
        QVERIFY(fn("/A/b") == fn("/a/B"));
        // Equal names must have equal hashes, or a lookup in a QHash would miss them.
        QCOMPARE(qHash(fn("/A/b")), qHash(fn("/a/B")));
        QVERIFY(fn("/A/b/c").isInside(fn("/a/B")));
        QVERIFY(fn("/x/FILE.TXT").endsWith(".txt"));
        Utils::HostOsInfo::clearPathCaseSensitivityOverride();
        QVERIFY(!fn("/x/FILE.TXT").endsWith(".txt"));
    }

    void followLinks() {
        QTemporaryDir dir(orvik_qttest::scratchPath(QStringLiteral("links-XXXXXX")));
        QVERIFY(dir.isValid());
        touch(dir.filePath("target"));
        QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("l0")));
        // Builds a chain in which l0 points to the file and every further link to the one before
        // it, so l13 is 14 steps away from the file.
        for (int i = 1; i <= 15; ++i)
            QVERIFY(QFile::link(dir.filePath(QString("l%1").arg(i - 1)),
                                dir.filePath(QString("l%1").arg(i))));
        QCOMPARE(FileUtils::followSymlinks(fn(dir.filePath("target"))), fn(dir.filePath("target")));
        // l13 needs 14 links to reach the file, l14 needs 15.
        QCOMPARE(FileUtils::followSymlinks(fn(dir.filePath("l13"))), fn(dir.filePath("target")));
        // Too long a chain and a cycle have the same result, an empty name; the limit is what ends
        // the walk.
        QCOMPARE(FileUtils::followSymlinks(fn(dir.filePath("l14"))), FileName());
        QVERIFY(QFile::link(dir.filePath("cycleB"), dir.filePath("cycleA")));
        QVERIFY(QFile::link(dir.filePath("cycleA"), dir.filePath("cycleB")));
        QCOMPARE(FileUtils::followSymlinks(fn(dir.filePath("cycleA"))), FileName());
        // A path that does not exist cannot be resolved and comes back as it was given.
        QCOMPARE(FileUtils::canonicalOrSame(fn(dir.filePath("nothing"))),
                 fn(dir.filePath("nothing")));
    }

    // A link in the tree to a folder outside it goes as a link: the folder,
    // its file and their permissions stay.
    void removeTreeLeavesLinkTargetsAlone() {
        QTemporaryDir outside(orvik_qttest::scratchPath(QStringLiteral("outside-XXXXXX")));
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("tree-XXXXXX")));
        QVERIFY(outside.isValid() && scratch.isValid());
        touch(outside.filePath("keep.txt"));
        QVERIFY(::chmod(QFile::encodeName(outside.filePath("keep.txt")).constData(), 0444) == 0);
        // Comes after the file is made, since a folder without write permission takes no new
        // entries. The unusual modes 0555 and 0444 would give away any change made through the
        // links.
        QVERIFY(::chmod(QFile::encodeName(outside.path()).constData(), 0555) == 0);
        const QString tree = scratch.filePath("tree");
        // The hidden folder must be found as well, because a directory can be removed only when it
        // is empty.
        QVERIFY(QDir().mkpath(tree + "/sub/.hidden"));
        touch(tree + "/sub/file.txt");
        // A read-only file inside the tree must not stop the removal.
        QVERIFY(::chmod(QFile::encodeName(tree + "/sub/file.txt").constData(), 0444) == 0);
        QVERIFY(QFile::link(outside.path(), tree + "/sub/toOutside"));
        QVERIFY(QFile::link(outside.filePath("keep.txt"), tree + "/fileLink"));
        // Points to nothing, so a check that follows links would take it for absent and leave it
        // behind.
        QVERIFY(QFile::link(tree + "/missing", tree + "/dangling"));

        QString error;
        QVERIFY2(FileUtils::removeTree(fn(tree), &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(tree));
        QCOMPARE(modeOf(outside.path()), 0555);
        QCOMPARE(modeOf(outside.filePath("keep.txt")), 0444);
        QVERIFY(QFileInfo::exists(outside.filePath("keep.txt")));
        // Gives the write permission back so that QTemporaryDir can delete the file inside.
        QVERIFY(::chmod(QFile::encodeName(outside.path()).constData(), 0755) == 0);

        // A tree that is not there counts as removed.
        QVERIFY(FileUtils::removeTree(fn(scratch.filePath("never-was")), &error));
        QVERIFY(QFile::link(scratch.filePath("gone"), scratch.filePath("lonely")));
        QVERIFY(FileUtils::removeTree(fn(scratch.filePath("lonely")), &error));
        // Asks about the link itself, because exists() follows it and would be false for this one
        // even if it were still there.
        QVERIFY(!QFileInfo(scratch.filePath("lonely")).isSymLink());
    }

    void removeTreeRefusesHomeAndRoot() {
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("home-XXXXXX")));
        const QString home = QDir::homePath();
        const int homeMode = modeOf(home);
        const QString link = scratch.filePath("myhome");
        QVERIFY(QFile::link(home, link));
        // The same folder in four spellings: direct, through a link, and each with a trailing
        // slash.
        for (const QString& name : {home, home + "/", link, link + "/"}) {
            QString error;
            QVERIFY(!FileUtils::removeTree(fn(name), &error));
            QCOMPARE(error, QString("Refusing to remove your home directory."));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        // An unchanged mode shows that the refusal comes before any permission is touched.
        QCOMPARE(modeOf(home), homeMode);
        QString error;
        QVERIFY(!FileUtils::removeTree(fn("/"), &error));
        QCOMPARE(error, QString("Refusing to remove root directory."));
    }

    // A link back up the tree would make the walks recurse without end.
    void copyAndNewerEndAtLinkCycles() {
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("copy-XXXXXX")));
        const QString source = scratch.filePath("src");
        QVERIFY(QDir().mkpath(source + "/a"));
        touch(source + "/a/one.txt", "one");
        // Leads from the folder a back to the top of the source, so src/a/up/a/up and so on would
        // never end.
        QVERIFY(QFile::link(source, source + "/a/up"));
        QString error;
        QVERIFY2(FileUtils::copyTree(fn(source), fn(scratch.filePath("dst")), &error),
                 qPrintable(error));
        QFile copied(scratch.filePath("dst/a/one.txt"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("one"));
        // Nothing is newer than tomorrow, so no early hit can end the search and the walk has to
        // get past the link. Compared with yesterday the new files count as newer.
        QVERIFY(!FileUtils::isTreeNewerThan(fn(source), QDateTime::currentDateTime().addDays(1)));
        QVERIFY(FileUtils::isTreeNewerThan(fn(source), QDateTime::currentDateTime().addDays(-1)));
        // A missing path counts as newer, even against a null date.
        QVERIFY(FileUtils::isTreeNewerThan(fn(scratch.filePath("none")), QDateTime()));

        // Missing parent folders are not created on the way, so the copy fails and the message
        // names the target.
        QVERIFY(!FileUtils::copyTree(fn(source), fn(scratch.filePath("no/such/dst")), &error));
        QCOMPARE(error, "Failed to create directory \"" + scratch.filePath("no/such/dst") + "\".");
        // The source may also be a single file; here its copy fails because the folder x does not
        // exist.
        QVERIFY(
            !FileUtils::copyTree(fn(source + "/a/one.txt"), fn(scratch.filePath("x/y")), &error));
        QCOMPARE(error, "Could not copy file \"" + source + "/a/one.txt\" to \"" +
                            scratch.filePath("x/y") + "\".");
    }

    void readAll() {
        QTemporaryDir scratch(orvik_qttest::scratchPath(QStringLiteral("read-XXXXXX")));
        const QString file = scratch.filePath("f.txt");
        touch(file, "content");
        Utils::FileContentReader reader;
        // Text alone is enough, as the reader adds the read mode itself.
        QVERIFY(reader.readAll(file, QIODevice::Text));
        QCOMPARE(reader.data(), QByteArray("content"));
        // A write mode is refused before the file is touched.
        Utils::FileContentReader writer;
        QVERIFY(!writer.readAll(file, QIODevice::WriteOnly));
        // Read again from disk, because opening for writing would have emptied the file.
        QFile check(file);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("content"));
        QString error;
        QVERIFY(!reader.readAll(scratch.filePath("none"), QIODevice::ReadOnly, &error));
        // Only the start is compared; the reason after the colon comes from the system and may
        // differ.
        QVERIFY2(error.startsWith("Cannot open " + scratch.filePath("none") + " for reading: "),
                 qPrintable(error));
        // A name that is no resource path and a resource that does not exist both give empty data.
        QVERIFY(Utils::FileContentReader::readResource("not-a-resource").isEmpty());
        QVERIFY(Utils::FileContentReader::readResource(":/no/such").isEmpty());
    }
};

ORVIK_QT_TEST(FileUtilsTest)
#include "fileutils_test.moc"
