// The savers on a real file system, in a scratch folder of the build tree:
// open and write failures, the safe save's single rename, links, permissions
// and a saver killed at random moments.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/utils/filesaver.h"
#include "framework/utils/savefile.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

using Utils::FileSaver;

namespace {

// A file that cannot be opened gives the marker text and an empty file gives an empty array, so a
// failed comparison tells the two cases apart.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The checks in here return from this helper alone: a failure is recorded, but the calling test
// goes on to its next line. The file is flushed and closed by its destructor, so the data is in
// the file system before a saver looks at it.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// The preference lives in a process-wide store and outlasts the test that sets it. The tests set
// it before they build a saver, and init() turns it on again for the next test.
void setSafeWrite(bool on) {
    PreferencesData::instance().setValue(PreferencesData::SrcSafeWrite, on);
}

// The folder's entries other than those named.
QStringList othersIn(const QString& dir, const QStringList& expected) {
    // Hidden entries are asked for as well, so that a leftover temporary file with a leading dot
    // is found too.
    QStringList found = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Removing a name that is not there does nothing, so a missing expected file goes unnoticed
    // here. The tests prove its presence through its content or type.
    for (const QString& name : expected) found.removeAll(name);
    return found;
}

} // namespace

// Each test works in an empty folder made by init(). It prepares files there, runs a saver over
// them, and then checks three things: what the saver reports, what the target holds, and through
// othersIn() that no temporary file stayed behind.
class FileSaverTest : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    // Joins the name to the folder's path and creates nothing. It reads m_dir, so it can be used
    // between init() and cleanup() but not outside them.
    QString path(const QString& name) const { return m_dir->filePath(name); }

  private slots:
    void init() {
        m_dir = new QTemporaryDir(orvik_qttest::scratchPath(QStringLiteral("saver-XXXXXX")));
        QVERIFY(m_dir->isValid());
        // Needed before every test, because some tests leave the preference off or even set to an
        // invalid value.
        setSafeWrite(true);
    }
    // Deleting the object also removes the folder with all its content, including what a failed
    // test left there.
    void cleanup() {
        delete m_dir;
        m_dir = nullptr;
    }

    void safeSaveReplacesInOneStep() {
        const QString target = path("doc.txt");
        writeFile(target, "old");
        // A file with the common backup name stands next to the target. A save that used this name
        // for its own temporary or backup file would destroy it.
        writeFile(path("doc.txt~"), "the user's own backup");
        FileSaver saver(target);
        QVERIFY(saver.isSafe());
        QVERIFY(!saver.hasError());
        // Until the commit the target keeps its old content.
        QVERIFY(saver.write(QByteArray("new ")));
        // The overload with a pointer and a length: 7 counts the letters of "content" without the
        // terminating zero. With the 4 bytes written before, the target must end as the 11 bytes
        // "new content".
        QVERIFY(saver.write("content", 7));
        QCOMPARE(contentOf(target), QByteArray("old"));
        QVERIFY(saver.finalize());
        QCOMPARE(contentOf(target), QByteArray("new content"));
        QCOMPARE(contentOf(path("doc.txt~")), QByteArray("the user's own backup"));
        // Both names were there before the save, so an empty rest means that the temporary file
        // has become the target and no copy of it remains.
        QCOMPARE(othersIn(m_dir->path(), {"doc.txt", "doc.txt~"}), QStringList());
    }

    // The first two cases leave the preference on, so the open mode alone must rule out the safe
    // save. The last two use the default mode and change the preference instead.
    void modesThatNeverUseTheSafeSave() {
        const QString target = path("log.txt");
        writeFile(target, "one\n");
        {
            // The block ends the saver's life before the next one opens the same file. A
            // replacement holding just the new line would lose "one", which the content check
            // further down would show.
            FileSaver saver(target, QIODevice::Append);
            QVERIFY(!saver.isSafe());
            QVERIFY(saver.write(QByteArray("two\n")));
            QVERIFY(saver.finalize());
        }
        {
            FileSaver saver(target, QIODevice::ReadWrite | QIODevice::Append);
            QVERIFY(!saver.isSafe());
            QVERIFY(saver.write(QByteArray("three\n")));
            QVERIFY(saver.finalize());
        }
        QCOMPARE(contentOf(target), QByteArray("one\ntwo\nthree\n"));
        setSafeWrite(false);
        FileSaver plain(target);
        QVERIFY(!plain.isSafe());
        // A value that is not a truth value counts as off.
        PreferencesData::instance().setValue(PreferencesData::SrcSafeWrite, QVariant());
        QVERIFY(!FileSaver(path("other")).isSafe());
    }

    // Both rows run the same checks, so a caller gets the same error texts whether or not the
    // preference is on.
    void openFailures_data() {
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << false;
        QTest::newRow("safe") << true;
    }
    void openFailures() {
        QFETCH(bool, safe);
        setSafeWrite(safe);
        // A folder that does not exist: the file cannot be created.
        const QString missing = path("no/such/file.txt");
        FileSaver saver(missing);
        QVERIFY(saver.hasError());
        // Just the start is compared. The part after the colon is the system's own reason, which
        // can differ between platforms.
        QVERIFY2(saver.errorString().startsWith("Cannot create file " + missing + ": "),
                 qPrintable(saver.errorString()));
        // The first error has to survive: the refused write and the reported failure that follow
        // must not replace it, and finalize() must hand out this very text.
        const QString first = saver.errorString();
        QVERIFY(!saver.write(QByteArray("x")));
        QVERIFY(!saver.recordResult(false));
        QString message;
        QVERIFY(!saver.finalize(&message));
        QCOMPARE(message, first);

        // An existing target that cannot be opened: a folder in its place.
        QVERIFY(QDir(m_dir->path()).mkdir("taken"));
        // Here the target exists, so the message speaks of overwriting, whereas the missing file
        // above gave "Cannot create file".
        FileSaver over(path("taken"));
        QVERIFY(over.hasError());
        QVERIFY2(over.errorString().startsWith("Cannot overwrite file " + path("taken") + ": "),
                 qPrintable(over.errorString()));
        QVERIFY(!over.finalize());
        // Neither failed saver may leave anything: no temporary file, and no folder "no" made on
        // the way to the missing file.
        QCOMPARE(othersIn(m_dir->path(), {"taken"}), QStringList());
    }

    // On Linux this device can be opened for writing but answers each write with "no space left on
    // device". That produces a real write error without filling a disk.
    void writeFailureOnTheFullDevice() {
        // Plain writes only: a safe save never writes a device in place.
        // Without the device, the saver would make a plain file in /dev.
        struct stat device;
        if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
            QSKIP("/dev/full is no character device here");
        setSafeWrite(false);
        FileSaver saver("/dev/full");
        QVERIFY(!saver.hasError());
        // One mebibyte is more than QFile buffers, so the data reaches the device during this call
        // and not first at the closing flush. The result is ignored on purpose: the saver has to
        // remember the failure until finalize().
        saver.write(QByteArray(1 << 20, 'x'));
        // The stream writes directly to the saver's file and bypasses saver.write(), so its
        // outcome has to be reported through recordResult().
        QTextStream stream(saver.file());
        stream << "more";
        saver.recordResult(&stream);
        QString message;
        QVERIFY(!saver.finalize(&message));
        QVERIFY2(message.startsWith("Cannot write file /dev/full: ") ||
                     message == "Cannot write file /dev/full. Disk full?",
                 qPrintable(message));
        // Either form of the message must name the cause: the system's text speaks of "space", the
        // general one ends by asking about the disk.
        QVERIFY(message.contains("space") || message.endsWith("Disk full?"));
    }

    void failedFinalRenameKeepsTheTarget() {
        const QString target = path("data.csv");
        writeFile(target, "old");
        // The saver is built while the target is still an ordinary file. The target is exchanged
        // afterwards, so that opening succeeds and the failure comes at the last step.
        FileSaver saver(target);
        QVERIFY(saver.write(QByteArray("new")));
        // A non-empty folder in the target's place makes the rename fail.
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir(m_dir->path()).mkpath("data.csv/inside"));
        QString message;
        QVERIFY(!saver.finalize(&message));
        QVERIFY2(message.startsWith("Cannot write file " + target + ": "), qPrintable(message));
        // The saver may not clear its way by removing what stands in the target's place, so both
        // the folder and the one inside it must still be there.
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QFileInfo(path("data.csv/inside")).isDir());
        QCOMPARE(othersIn(m_dir->path(), {"data.csv"}), QStringList());
    }

    // Renaming a temporary file over the link's own path would put a plain file in the link's
    // place and leave real.txt old. The save therefore has to end at the file the link points to.
    void linksStayLinks() {
        const QString real = path("real.txt");
        const QString link = path("link.txt");
        writeFile(real, "old");
        QVERIFY(QFile::link(real, link));
        FileSaver saver(link);
        QVERIFY(saver.write(QByteArray("through the link")));
        QVERIFY(saver.finalize());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(real), QByteArray("through the link"));
        QCOMPARE(othersIn(m_dir->path(), {"real.txt", "link.txt"}), QStringList());
    }

    // The numbers are octal. A new file starts from 0666 less the bits of the mask: 0666 without
    // 022 is 0644, and without 077 it is 0600.
    void permissions_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("077") << 077 << 0600;
    }
    // The umask is read once per process, so each case saves in a child.
    void permissions() {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const QString fresh = path("fresh.txt");
        const QString kept = path("kept.txt");
        writeFile(kept, "old");
        // This gives 0704: 7 for the owner, nothing for the group, 4 for others. No new file gets
        // this mode under either mask, so finding it after the save shows that the old file's
        // permissions were carried over.
        QVERIFY(QFile(kept).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther));
        const pid_t child = fork();
        if (child == 0) {
            ::umask(mode_t(mask));
            FileSaver a(fresh);
            a.write(QByteArray("a"));
            FileSaver b(kept);
            b.write(QByteArray("b"));
            // _exit() skips the destructors and exit handlers the child inherited from the test
            // program, which would otherwise act on the parent's scratch folder and output. Both
            // saves must succeed for the status 0.
            _exit(a.finalize() && b.finalize() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0704);
        QCOMPARE(contentOf(kept), QByteArray("b"));
    }

    // The file is written but not committed. After the rollback and the destructor, neither the
    // target nor a temporary file may exist.
    void pendingSaveFileRollsBack() {
        const QString target = path("pending.txt");
        {
            Utils::SaveFile file(target);
            QVERIFY(file.open());
            file.write("x");
            file.rollback();
        }
        QCOMPARE(othersIn(m_dir->path(), {}), QStringList());
        QVERIFY(!Utils::SaveFile(QString()).open());
    }

    void tempFileSaver() {
        QString kept;
        {
            // The six X are replaced by random characters, so the test can rely on the start of
            // the name but not on all of it.
            Utils::TempFileSaver saver(path("tmp-XXXXXX"));
            QVERIFY(!saver.hasError());
            QVERIFY(saver.fileName().startsWith(path("tmp-")));
            QVERIFY(saver.write(QByteArray("x")));
            QVERIFY(saver.finalize());
            // Finalizing keeps the file. It is the destructor at the end of the block that removes
            // it, so the name is copied out for the check that follows.
            QVERIFY(QFile::exists(saver.fileName()));
            kept = saver.fileName();
        }
        QVERIFY(!QFile::exists(kept));
        {
            Utils::TempFileSaver saver(path("tmp-XXXXXX"));
            // With automatic removal off the file outlives its saver, even though finalize() was
            // not called.
            saver.setAutoRemove(false);
            kept = saver.fileName();
        }
        QVERIFY(QFile::exists(kept));
        // The parent folder is missing, and the message names that folder, not the name pattern.
        Utils::TempFileSaver broken(path("none/tmp-XXXXXX"));
        QVERIFY(broken.hasError());
        QVERIFY2(broken.errorString().startsWith("Cannot create temporary file in " + path("none") +
                                                 ": "),
                 qPrintable(broken.errorString()));
    }

    // A child saves a 10 MB file again and again; the parent kills it at
    // seeded random moments. After every kill the target holds one of the
    // two contents, whole.
    void killedSaverNeverLeavesAHalfFile() {
        const QString target = path("big.txt");
        // Both contents are 10,485,760 bytes long and differ in every byte. A mixture of them has
        // the right size, so the check below compares the bytes too.
        const QByteArray first(10 << 20, 'a');
        const QByteArray second(10 << 20, 'b');
        writeFile(target, first);
        // The fixed seed repeats the same row of delays in each run. Where in a save a kill lands
        // still depends on the machine's timing.
        QRandomGenerator random(20261228);
        for (int kill = 0; kill < 200; ++kill) {
            const pid_t child = fork();
            if (child == 0) {
                // Even rounds write the second content and odd rounds the first, so successive
                // saves change the file. The loop ends by the parent's signal or by a failed save,
                // whose exit the parent reports as a failure.
                for (int round = 0;; ++round) {
                    FileSaver saver(target);
                    saver.write(round % 2 ? first : second);
                    if (!saver.finalize()) _exit(1);
                }
            }
            ::usleep(random.bounded(60000u));
            ::kill(child, SIGKILL);
            int status = 0;
            // Waiting for the child ensures that it is gone before the target is read, so the file
            // cannot change during the check.
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status), "the saver stopped by itself");
            const QByteArray now = contentOf(target);
            QVERIFY2(now == first || now == second,
                     qPrintable(QString("after kill %1: %2 bytes").arg(kill).arg(now.size())));
            // A killed save leaves its temporary file; clear it for the next.
            for (const QString& other : othersIn(m_dir->path(), {"big.txt"}))
                QFile::remove(path(other));
        }
    }
};

ORVIK_QT_TEST(FileSaverTest)
#include "filesaver_test.moc"
