// The string utilities, the macro expander, the soft assertion and the host
// queries.
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QProcess>

#include "framework/utils/hostosinfo.h"
#include "framework/utils/qtcassert.h"
#include "framework/utils/stringutils.h"
#include "qttest.h"

namespace {

// Answers macro names from a fixed map. An unknown name returns false and leaves the result string
// untouched, which is what lets a test tell an unresolved macro from a resolved one. Lookups never
// go on to another expander, so the set argument is ignored.
class MapExpander : public Utils::AbstractMacroExpander {
  public:
    explicit MapExpander(QMap<QString, QString> values) : m_values(std::move(values)) {}
    bool resolve(const QString& name, QString* ret, QSet<AbstractMacroExpander*>&) override {
        // Looking up an iterator keeps a missing name apart from a name that maps to an empty
        // string; value() would return an empty string for both.
        const auto found = m_values.constFind(name);
        if (found == m_values.constEnd()) return false;
        *ret = found.value();
        return true;
    }

  private:
    QMap<QString, QString> m_values;
};

} // namespace

// Slots with a _data partner are table driven: Qt Test runs the _data slot first, then calls the
// test once per row, and QFETCH reads the columns by name. A column name must therefore match in
// both places.
class StringUtilsTest : public QObject {
    Q_OBJECT

  private slots:
    void accelerators() {
        QCOMPARE(Utils::removeAccelerators("&File"), QString("File"));
        QCOMPARE(Utils::removeAccelerators("Save && &Close"), QString("Save & Close"));
        // The first two ampersands collapse into a literal one; the third has nothing to mark and
        // is dropped.
        QCOMPARE(Utils::removeAccelerators("&&&"), QString("&"));
        QCOMPARE(Utils::doubleAmpersands("A & B&"), QString("A && B&&"));
    }

    void prefixesAndDirectories_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("directory");
        QTest::newRow("empty") << QStringList() << ""
                               << "";
        QTest::newRow("one") << QStringList{"/a/b/c"} << "/a/b/c"
                             << "/a/b/c";
        // The first two strings share "ab", but the third shares nothing with them, and the prefix
        // has to hold for the whole list.
        QTest::newRow("three, none shared") << QStringList{"abc", "abd", "xyz"} << ""
                                            << "";
        // The prefix "ab" contains no separator, so there is no common directory.
        QTest::newRow("two") << QStringList{"abc", "abd"} << "ab"
                             << "";
        QTest::newRow("paths") << QStringList{"/a/b/c", "/a/b/d"} << "/a/b/"
                               << "/a/b";
        // For the root the separator is kept, since cutting it off as in the row above would leave
        // an empty path.
        QTest::newRow("root") << QStringList{"/x", "/y"} << "/"
                              << "/";
        QTest::newRow("relative") << QStringList{"a", "b"} << ""
                                  << "";
        QTest::newRow("backslashes") << QStringList{"c:\\a\\x", "c:\\a\\y"} << "c:\\a\\"
                                     << "c:\\a";
    }
    void prefixesAndDirectories() {
        QFETCH(QStringList, input);
        QFETCH(QString, prefix);
        QFETCH(QString, directory);
        QCOMPARE(Utils::commonPrefix(input), prefix);
        QCOMPARE(Utils::commonDirectory(input), directory);
    }

    void homeAndKeys() {
        const QString home = QDir::homePath();
        // The path is cleaned before the home directory is replaced: src/.. cancels out and leaves
        // home/x.ov.
        QCOMPARE(Utils::homeAbbreviated(home + "/src/../x.ov"), QString("~/x.ov"));
        // A path outside the home directory comes back exactly as given, with its double slash and
        // dots not cleaned.
        QCOMPARE(Utils::homeAbbreviated("/nowhere//a/../b"), QString("/nowhere//a/../b"));
        // One character followed by a dot is a prefix and is cut off, and the space becomes an
        // underscore. In "XY.Z" the dot comes one place too late, and in "A." nothing follows it,
        // so both keep their letters and only the dot is replaced.
        QCOMPARE(Utils::keyFromCategory("X.My Category"), QString("My_Category"));
        QCOMPARE(Utils::keyFromCategory("XY.Z"), QString("XY_Z"));
        QCOMPARE(Utils::keyFromCategory("A."), QString("A_"));
        QVERIFY(Utils::compareIgnoringCaseFirst("abc", "ABD") < 0);
        // Equal apart from case, so a case-sensitive comparison breaks the tie: 'a' (97) sorts
        // after 'A' (65).
        QVERIFY(Utils::compareIgnoringCaseFirst("abc", "ABC") > 0);
        QCOMPARE(Utils::compareIgnoringCaseFirst("abc", "abc"), 0);
    }

    void jsonText() {
        QString out = "unchanged";
        QVERIFY(Utils::jsonValueToText(QJsonValue("one"), &out));
        QCOMPARE(out, QString("one"));
        QVERIFY(Utils::jsonValueToText(QJsonArray{"a", "b"}, &out));
        QCOMPARE(out, QString("a\nb"));
        out = "unchanged";
        // The first element is a valid string, yet the output must not receive it: a failed
        // conversion leaves no partial result.
        QVERIFY(!Utils::jsonValueToText(QJsonArray{"a", 1}, &out));
        QVERIFY(!Utils::jsonValueToText(QJsonValue(3), &out));
        QCOMPARE(out, QString("unchanged"));
        // A null output pointer is refused even though the value itself could be converted.
        QVERIFY(!Utils::jsonValueToText(QJsonValue("x"), nullptr));
    }

    void netstatPorts_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("port");
        // The port comes from the first address, 135, and not from the second one, whose port is
        // 0. The colons inside the brackets must not be taken for the port separator.
        QTest::newRow("upper, bracketed")
            << QByteArray("  TCP    [::]:135   [::]:0   LISTENING  884") << 135;
        QTest::newRow("upper, plain") << QByteArray("UDP 0.0.0.0:5353 *:*") << 5353;
        // In this layout a dot separates address and port, so the port is what follows the last
        // dot of the first address.
        QTest::newRow("lower") << QByteArray("tcp4  0  0  127.0.0.1.8080  *.*  LISTEN") << 8080;
        QTest::newRow("lower, star") << QByteArray("udp4  0  0  *.*  *.*") << -1;
        QTest::newRow("lower, six") << QByteArray("tcp6  0  0  *.22  *.*  LISTEN") << 22;
        // Ports in this table are hexadecimal: 1F90 is 4096 + 3840 + 144 = 8080.
        QTest::newRow("kernel table")
            << QByteArray("   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000") << 8080;
        QTest::newRow("no separator") << QByteArray("garbage") << -1;
        QTest::newRow("not a number") << QByteArray("TCP 1.2.3.4:ab x") << -1;
        // The number must be followed by a space; a line that ends right after the digits yields
        // no port.
        QTest::newRow("no space after") << QByteArray("TCP 1.2.3.4:80") << -1;
    }
    void netstatPorts() {
        QFETCH(QByteArray, line);
        QFETCH(int, port);
        QCOMPARE(Utils::portFromNetstatLine(line), port);
    }

    void macros_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("plain") << "a %{name} b"
                               << "a Value b";
        QTest::newRow("two") << "%{name}%{name}"
                             << "ValueValue";
        QTest::newRow("unknown stays") << "%{nope} x"
                                       << "%{nope} x";
        QTest::newRow("default") << "%{nope:-fallback}"
                                 << "fallback";
        QTest::newRow("known ignores default") << "%{name:-fallback}"
                                               << "Value";
        // Empty braces stand for a plain percent sign.
        QTest::newRow("empty braces") << "100%{}"
                                      << "100%";
        QTest::newRow("first match") << "%{path/o/0}"
                                     << "f0o/bar";
        QTest::newRow("every match") << "%{path//o/0}"
                                     << "f00/bar";
        // On "foo/bar" the groups capture "f" and "oo"; swapping them gives "oof", and the
        // unmatched "/bar" stays.
        QTest::newRow("back reference") << "%{path/(f)(o+)/\\2\\1}"
                                        << "oof/bar";
        // The inner macro is expanded first and yields "name", which then completes the outer
        // macro.
        QTest::newRow("nested") << "%{%{which}}"
                                << "Value";
        // The escaped brace does not end the macro, and its backslash is removed from the default
        // text.
        QTest::newRow("escaped brace") << "%{nope:-a\\}b}"
                                       << "a}b";
        QTest::newRow("unterminated") << "x %{name"
                                      << "x %{name";
        // The pattern is a lone opening parenthesis, which is not a valid regular expression, so
        // the value is returned without any replacement.
        QTest::newRow("bad pattern") << "%{path/(/x}"
                                     << "foo/bar";
        // The value of "raw" itself looks like a macro. It is inserted as it is, so a value cannot
        // set off further expansion.
        QTest::newRow("expansion not rescanned") << "%{raw}"
                                                 << "%{name}";
    }
    void macros() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        MapExpander expander(
            {{"name", "Value"}, {"path", "foo/bar"}, {"which", "name"}, {"raw", "%{name}"}});
        QCOMPARE(Utils::expandAllMacros(input, &expander), output);
    }

    void hostQueries() {
        QCOMPARE(Utils::HostOsInfo::pathCaseSensitivity(), Qt::CaseSensitive);
        // The override is static state shared by the whole process. It has to be cleared again, or
        // later tests would compare paths without regard to case.
        Utils::HostOsInfo::setPathCaseSensitivityOverride(Qt::CaseInsensitive);
        QCOMPARE(Utils::HostOsInfo::pathCaseSensitivity(), Qt::CaseInsensitive);
        Utils::HostOsInfo::clearPathCaseSensitivityOverride();
        QCOMPARE(Utils::HostOsInfo::pathCaseSensitivity(), Qt::CaseSensitive);
        QCOMPARE(Utils::HostOsInfo::platformCode(), 4);
        QString message;
        // A machine without OpenGL is acceptable; only the message for that case is checked.
        if (!Utils::HostOsInfo::openGLAvailable(&message))
            QCOMPARE(message, QString("Cannot create OpenGL context."));
    }

    // The soft assertion is silent by default and ends the process when
    // QTC_FATAL_ASSERTS is set, even to an empty value. The child is this
    // program asked to run the helper below.
    void softAssertFatalOnlyWhenAsked_data() {
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << false;
        QTest::newRow("set empty") << true;
    }
    void softAssertFatalOnlyWhenAsked() {
        QFETCH(bool, set);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable may be inherited from the environment of the test run, so it is removed
        // before the row decides whether to set it.
        env.remove("QTC_FATAL_ASSERTS");
        if (set) env.insert("QTC_FATAL_ASSERTS", "");
        // Tells the child that softAssertChild should really run instead of skipping itself.
        env.insert("ORVIK_SOFT_ASSERT_CHILD", "1");
        child.setProcessEnvironment(env);
        // The test library prints the fatal message on standard output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"StringUtilsTest", "softAssertChild"});
        QVERIFY(child.waitForFinished(20000));
        const QByteArray err = child.readAll();
        // A fatal message may end the process as a crash or with a non-zero exit code, so either
        // is accepted as long as the message is there too.
        if (set) {
            QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
            QVERIFY2(err.contains("SOFT ASSERT made fatal: \"x\" in file ZUvir/t, line 1"),
                     err.constData());
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QVERIFY2(!err.contains("SOFT ASSERT"), err.constData());
        }
    }
    void softAssertChild() {
        // In an ordinary run of all slots this helper skips itself; otherwise a QTC_FATAL_ASSERTS
        // set by the caller would end the whole test program here.
        if (!qEnvironmentVariableIsSet("ORVIK_SOFT_ASSERT_CHILD")) QSKIP("run by the test above");
        Utils::softAssert("\"x\" in file ZUvir/t, line 1");
    }
};

ORVIK_QT_TEST(StringUtilsTest)
#include "stringutils_test.moc"
