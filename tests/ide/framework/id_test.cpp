// Interned ids: numbering, the name hash, settings and streams by name.
#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "framework/id.h"
#include "qttest.h"

using Core::Id;

// An Id is a number that stands for a name in a registry shared by the whole process. The number
// depends on the order of first use, so names and not numbers are what settings and streams may
// hold.
class IdTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test function runs in a process of its own, so this one sees the
    // registry empty.
    void numbersFollowFirstUse() {
        // This has to be the first name used in the process, since numbering starts at 10000000.
        // The repeated name two lines below gets its old number back and not 10000002.
        QCOMPARE(Id("Numbering.First").uniqueIdentifier(), quint64(10000000));
        QCOMPARE(Id("Numbering.Second").uniqueIdentifier(), quint64(10000001));
        QCOMPARE(Id("Numbering.First").uniqueIdentifier(), quint64(10000000));
        // Invalid names register nothing and leave the counter alone.
        QVERIFY(!Id("").isValid());
        QVERIFY(!Id(static_cast<const char*>(nullptr)).isValid());
        QVERIFY(!Id::fromName(QByteArray()).isValid());
        QVERIFY(!Id::fromString(QString()).isValid());
        QVERIFY(!Id::fromSetting(QVariant()).isValid());
        // The five invalid attempts above took no number: "Third" follows directly on "Second",
        // which had 10000001.
        QCOMPARE(Id("Numbering.Third").uniqueIdentifier(), quint64(10000002));
        QVERIFY(!Id().isValid());
        QCOMPARE(Id().uniqueIdentifier(), quint64(0));
    }

    void nameHash_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("hash");
        // The byte 0xC3 read as a signed char is -61, or 0xFFFFFFC3 in 32 bits. Folding its top
        // four bits back in 23 places lower (an exclusive or with 0x1E0) and then clearing them
        // gives 0x0FFFFE23. Read as unsigned, the byte would simply give 0xC3.
        QTest::newRow("high byte counts as negative") << QByteArray("\xC3") << 0x0FFFFE23u;
        // ((0x61 << 4) + 0x62) << 4) + 0x63 without any fold.
        QTest::newRow("abc") << QByteArray("abc") << 0x6783u;
        QTest::newRow("single") << QByteArray("a") << 0x61u;
    }
    void nameHash() {
        QFETCH(QByteArray, name);
        QFETCH(uint, hash);
        // QCOMPARE needs the same type on both sides, hence the cast to uint.
        QCOMPARE(uint(Core::idNameHash(name.constData(), name.size())), hash);
    }

    void collidingNamesStayApart() {
        // 0x41 * 16 + 0x51 == 0x42 * 16 + 0x41 == 0x461.
        const QByteArray a("AQ");
        const QByteArray c("BA");
        QCOMPARE(Core::idNameHash(a.constData(), 2), 0x461u);
        QCOMPARE(Core::idNameHash(c.constData(), 2), 0x461u);
        // Both names are registered before the lookups at the end. Each of those then meets two
        // names with one hash and has to compare the text to find the right id.
        const Id first = Id::fromName(a);
        const Id second = Id::fromName(c);
        QVERIFY(first != second);
        QCOMPARE(first.name(), a);
        QCOMPARE(second.name(), c);
        QCOMPARE(Id::fromName(a), first);
        QCOMPARE(Id::fromName(c), second);
    }

    void textsOfIds() {
        const Id invalid;
        QVERIFY(invalid.name().isEmpty());
        QVERIFY(invalid.toString().isNull());
        // An invalid id has no name, so it equals no text, not even the empty one.
        QVERIFY(!invalid.equalsName(""));
        QVERIFY(!invalid.equalsName("x"));
        QVERIFY(!Id("Texts.A").equalsName(nullptr));
        QVERIFY(Id("Texts.A").equalsName("Texts.A"));
        // 12345 lies below the first number given out, so no id can have it. The answer is a null
        // pointer and not an empty string.
        QCOMPARE(Id::nameOf(12345), static_cast<const char*>(nullptr));
        // The name is kept as UTF-8 bytes. The comparison with the plain literal holds as long as
        // this source file is compiled as UTF-8.
        QCOMPARE(Id::fromString(QString::fromUtf8("Größe")).name(), QByteArray("Größe"));
        QCOMPARE(Id::fromSetting(QVariant(QStringLiteral("Set.Name"))), Id("Set.Name"));
        QCOMPARE(Id("Set.Name").toSetting(), QVariant(QStringLiteral("Set.Name")));
    }

    void derivedIds() {
        const Id edit("Edit");
        QCOMPARE(edit.withPrefix("ORVIK.Mode."), Id("ORVIK.Mode.Edit"));
        QCOMPARE(Id("ORVIK.Mode.Edit").suffixAfter(Id("ORVIK.Mode.")), QString("Edit"));
        QVERIFY(Id("ORVIK.Mode.Edit").suffixAfter(Id("Other.")).isNull());
        // An invalid id as prefix removes nothing and returns the whole name, whereas a prefix
        // that does not match, as in the line above, gives a null string.
        QCOMPARE(Id("ORVIK.Mode.Edit").suffixAfter(Id()), QString("ORVIK.Mode.Edit"));
        QCOMPARE(edit.withSuffix(3), Id("Edit3"));
        QCOMPARE(edit.withSuffix(".x"), Id("Edit.x"));
        // The cast picks the const char* overload among those for numbers and strings. A null
        // suffix leaves the id as it was.
        QCOMPARE(edit.withSuffix(static_cast<const char*>(nullptr)), edit);
        QCOMPARE(edit.withSuffix(QStringLiteral("ß")), Id::fromString(QString::fromUtf8("Editß")));
        QCOMPARE(Id::versioned("A.B", 2), Id("A.B.2"));
        QCOMPARE(Id::versioned("A.B", 2, 5), Id("A.B.2.5"));
        // A negative major version means no version at all, so the minor 5 is left out as well.
        QCOMPARE(Id::versioned("A.B", -1, 5), Id("A.B"));
        // Nothing to build on: the result is invalid, not a crash.
        QVERIFY(!Id().withSuffix("").isValid());
    }

    void orderingByName() {
        QVERIFY(Id("Data").lessByName(Id("edit")));
        QVERIFY(!Id("edit").lessByName(Id("Data")));
        const Id z("Order.z"), a("Order.a"), m("Order.M");
        // The result follows the numbers, which follow the order of the declarations above: z, a,
        // M. Neither the order of the arguments nor the alphabet would give this list.
        QCOMPARE(Id::namesOf({a, m, z}), QStringList({"Order.z", "Order.a", "Order.M"}));
        // Four names make three ids: the repeated name counts once, and the empty one becomes the
        // invalid id, which is a member of the set like any other.
        const QSet<Id> ids = Id::setFromNames({"Order.a", "Order.a", "", "Order.new"});
        QCOMPARE(ids, QSet<Id>({a, Id(), Id("Order.new")}));
    }

    // The stream carries the name: a process that numbered its ids in another
    // order reads the same name back under its own number.
    void streamBetweenProcesses() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("ids.bin");
        // The child starts with a copy of this process's registry. From here on the two number
        // their new names independently.
        const pid_t child = fork();
        if (child == 0) {
            // Takes the next free number, so "Stream.Shared" is the second new name in the child.
            // In the parent it becomes the fourth, after the three ids made below.
            Id("Child.Only");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) _exit(2);
            QDataStream out(&file);
            out << Id("Stream.Shared") << Id();
            file.close();
            // _exit() runs no destructors. A normal return would let the child's copy of the
            // QTemporaryDir delete the directory before the parent reads the file. It also means
            // that the file has to be closed by hand first.
            _exit(out.status() == QDataStream::Ok ? 0 : 3);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The exit code means something only if the child ended by itself. Code 2 then stands for
        // a file that did not open and 3 for a failed stream.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        const Id mine1("Parent.One"), mine2("Parent.Two"), mine3("Parent.Three");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        // Starts out valid, so the check at the end shows that reading an invalid id really
        // overwrites the old value.
        Id shared, empty = mine1;
        in >> shared >> empty;
        QCOMPARE(shared.name(), QByteArray("Stream.Shared"));
        // Reading registered the name here for the first time, so it got the number right after
        // "Parent.Three", whatever number the child had written it under.
        QCOMPARE(shared.uniqueIdentifier(), mine3.uniqueIdentifier() + 1);
        QVERIFY(!empty.isValid());
    }
};

ORVIK_QT_TEST(IdTest)
#include "id_test.moc"
