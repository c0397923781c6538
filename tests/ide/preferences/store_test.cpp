// The preferences store: its 70 keys and their defaults, the settings file
// it reads and writes (a real one, in a fresh folder of this process), the
// grouping by dialog page, the text codec and the editor font.
#include <QtCore/QDir>
#include <QtCore/QMetaEnum>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTextCodec>
#include <QtGui/QFontInfo>

#include <algorithm>

#include "preferences/codecname.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "prefs_env.h"
#include "qttest.h"

using P = PreferencesData;

// Set during static initialization, ahead of any test in this file, so the environment is prepared
// before these tests first reach the store. init() checks the flag, so a failed preparation fails
// each test at its start.
static const bool environmentReady = prefs_test::prepareEnvironment();

namespace {

// One expected row. The rows are written out by hand, apart from the store, so a changed default
// in the store shows up as a mismatch here.
struct KeyDefault {
    int key;
    const char* name;
    // The variant's type is part of the expectation: QVariant(4) and QVariant(QString("4")) are
    // different rows to keysAndDefaults().
    QVariant value;
};

// The key table: number, name and built-in default with its type.
const QList<KeyDefault>& keyTable() {
    // Built on the first call and then shared by reference. Keys run from 1 to 70 without gaps,
    // and each dialog page owns one unbroken stretch of them, which lets setDefaults_data()
    // describe a page by its first and last key. A new key therefore touches this table, the
    // counts of 70, the LastProperty value of 71 and the page ranges.
    static const QList<KeyDefault> table = {
        {1, "CmdBufferSize", QVariant(20000)},
        {2, "CmdOrvikHome", QVariant(QString())},
        {3, "CmdSwitchPageOnExecute", QVariant(false)},
        {4, "CmdAutocompleteManual", QVariant(true)},
        {5, "CmdAutocompleteThreshold", QVariant(3)},
        {6, "CmdNotifyWaitForInput", QVariant(true)},
        {7, "CmdNotifyError", QVariant(true)},
        {8, "CmdNotifyEndJob", QVariant(false)},
        {9, "CmdSoundWaitForInput", QVariant(false)},
        {10, "CmdSoundError", QVariant(false)},
        {11, "CmdSoundEndJob", QVariant(false)},
        {12, "CmdRunDebugButtonBehavior", QVariant(0)},
        {13, "CmdSaveFilesBehavior", QVariant(1)},
        {14, "SrcTabSize", QVariant(4)},
        {15, "SrcUseTabs", QVariant(false)},
        {16, "SrcAutoIndent", QVariant(true)},
        {17, "SrcLineNumbers", QVariant(true)},
        {18, "SrcLineHighlight", QVariant(true)},
        {19, "SrcAutocompleteManual", QVariant(false)},
        {20, "SrcAutocompleteSource", QVariant(1)},
        {21, "SrcAutocompleteThreshold", QVariant(2)},
        {22, "SrcProjectViewFilters",
         QVariant(QString("src, sdf, dec, oss, o, prg, ext, e, plot, ocg"))},
        {23, "SrcProjectViewLocateMaxItems", QVariant(10000)},
        {24, "SrcProjectViewLocateTimeout", QVariant(5000)},
        {25, "SrcProjectViewWatcherRefreshDelay", QVariant(2000)},
        {26, "SrcProjectViewWatcherAuditDelay", QVariant(2000)},
        {27, "SrcProjectViewShowCurrentWorkingDir", QVariant(true)},
        {28, "SrcColorFunctionsBold", QVariant(true)},
        {29, "SrcColorCurrentLine", QVariant(QString("#e6e6e6"))},
        {30, "SrcColorForeground", QVariant(QString("#222222"))},
        {31, "SrcColorBackground", QVariant(QString("#ffffff"))},
        {32, "SrcColorKeywords", QVariant(QString("#0000ff"))},
        {33, "SrcColorFunctions", QVariant(QString("#00557f"))},
        {34, "SrcColorComments", QVariant(QString("#007f00"))},
        {35, "SrcColorNumbers", QVariant(QString("#00007f"))},
        {36, "SrcColorOperator", QVariant(QString("#ff0000"))},
        {37, "SrcColorStrings", QVariant(QString("#7f007f"))},
        {38, "SrcColorPreProcessor", QVariant(QString("#7f7f00"))},
        {39, "SrcColorSelBackground", QVariant(QString("#c0c0c0"))},
        {40, "SrcColorFindHighlight", QVariant(QString("#ff0000"))},
        {41, "SrcColorFindMatchBackground", QVariant(QString("#000000"))},
        {42, "SrcColorWordHighlight", QVariant(QString("#00ff00"))},
        {43, "SrcHighlightGlobals", QVariant(false)},
        {44, "SrcDefaultTextEncoding", QVariant(QString("System"))},
        {45, "SrcSafeWrite", QVariant(true)},
        {46, "SrcFileOpenBehavior", QVariant(0)},
        {47, "MtxPrecision", QVariant(15)},
        {48, "MtxFormat", QVariant(3)},
        {49, "DbgCenterEditor", QVariant(true)},
        {50, "DbgCloseTempSourceFiles", QVariant(false)},
        {51, "DbgUseTooltips", QVariant(true)},
        {52, "DbgRevertMode", QVariant(true)},
        {53, "DbgColorCurrentLine", QVariant(QString("#ffff00"))},
        {54, "GfxActiveTheme", QVariant(QString("XY"))},
        {55, "GfxNewGraphTabBehavior", QVariant(0)},
        {56, "GfxNewGraphNotification", QVariant(0)},
        {57, "GfxNewGraphUndockPage", QVariant(true)},
        {58, "GfxTiffCompression", QVariant(true)},
        {59, "OptUserLib", QVariant(true)},
        {60, "OptOrvikLib", QVariant(true)},
        {61, "OptAutoLoad", QVariant(true)},
        {62, "OptAutoDelete", QVariant(true)},
        {63, "OptTranslate", QVariant(false)},
        {64, "OptTranslateTrack", QVariant(true)},
        {65, "OptLineDebug", QVariant(true)},
        {66, "OptDeclareWarn", QVariant(false)},
        {67, "OptTrace", QVariant(0)},
        {68, "OptUseSystemProxy", QVariant(true)},
        {69, "OptCondaHome", QVariant(QString())},
        {70, "OptCondaAutoClearCache", QVariant(true)},
    };
    return table;
}

// Runs the probe once and returns what it printed, without the closing newline. Any failure comes
// back as the text "<failed>", which no test expects, so it surfaces as an ordinary mismatch in
// the caller's QCOMPARE.
QString runProbe(const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess probe;
    // The environment applies to the child alone, so a test can choose the probe's locale without
    // changing its own process.
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(PREFS_STORE_PROBE), args);
    // The wait is limited to 20 seconds. The exit code is read only after the process has
    // finished; the probe returns 2 for an unknown command or preference name.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) return QStringLiteral("<failed>");
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// The page indices as the dialog's builders leave them.
void setBuiltPageIndices() {
    // These are static members shared by the whole process, and the store compares the page number
    // it is given with them. With six distinct values, each page number selects one group of keys.
    OrvikPreferences::commandPageIndex = 0;
    OrvikPreferences::editPageIndex = 1;
    OrvikPreferences::dataPageIndex = 2;
    OrvikPreferences::debugPageIndex = 3;
    OrvikPreferences::graphicsPageIndex = 4;
    OrvikPreferences::advancedPageIndex = 5;
}

} // namespace

// All tests work on the one store of this process, so whatever a test changes is still there for
// the next one unless init() or the test itself puts it back. Cases that need an untouched store
// go through runProbe(). Qt Test finds the private slots by name and feeds each test from the slot
// of the same name ending in _data.
class PreferencesStoreTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before every test function and again before every data row. The file goes
    // first and the values second, so a test begins with no saved settings and with defaults in
    // memory. Page -1 stands for all groups whatever the page indices hold, so it works even after
    // a test has changed them.
    void init() {
        QVERIFY(environmentReady);
        prefs_test::removeSettingsFile();
        P::instance().setDefaults(-1);
    }

    void keysAndDefaults() {
        const QMetaEnum names = QMetaEnum::fromType<P::PreferenceProperty>();
        // Equal counts on both sides, together with the lookup of every row below, show that the
        // store holds these keys and no others.
        QCOMPARE(keyTable().size(), 70);
        const QHash<int, QVariant> values = P::instance().values();
        QCOMPARE(values.size(), 70);
        for (const KeyDefault& row : keyTable()) {
            QCOMPARE(QString(names.valueToKey(row.key)), QString(row.name));
            const QVariant held = values.value(row.key);
            // The type is compared as well because QVariant's == converts between types:
            // QVariant(1) equals QVariant(true). A key missing from the store yields an invalid
            // variant, which fails the type check.
            QVERIFY2(held == row.value && held.userType() == row.value.userType(), row.name);
        }
        // The two markers sit just outside the real keys, 0 below 1 and 71 above 70.
        // valueFallsBackOutsideTheTable() uses them as keys that have no value.
        QCOMPARE(names.keyToValue("FirstProperty"), 0);
        QCOMPARE(names.keyToValue("LastProperty"), 71);
    }

    void extensionLists() {
        QCOMPARE(P::sourceFileExtensions,
                 QStringList({"src", "sdf", "dec", "oss", "o", "prg", "ext", "e"}));
        // The filters are the source extensions plus two more, in this order. Joined with ", "
        // they give the same text as the SrcProjectViewFilters default in the key table.
        QCOMPARE(P::projectViewFileFilters, P::sourceFileExtensions + QStringList({"plot", "ocg"}));
    }

    void saveWritesEveryKeyUnderItsName() {
        P::instance().save();
        QSettings settings;
        // The saved keys sit under this nested group, and childKeys() lists only the entries
        // directly in it.
        settings.beginGroup("26/x64/Preferences");
        QStringList stored = settings.childKeys();
        QStringList expected;
        for (const KeyDefault& row : keyTable()) expected << row.name;
        // The table is in key order while childKeys() has its own order, so both lists are sorted
        // first. Comparing whole lists catches a key that is missing as well as one too many.
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(stored, expected);
        QCOMPARE(settings.value("CmdBufferSize").toInt(), 20000);
        QCOMPARE(settings.value("SrcColorKeywords").toString(), QString("#0000ff"));
    }

    // A second process makes its store from what this one saved.
    void anotherProcessReadsWhatWasSaved() {
        P& store = P::instance();
        store.setValue(P::SrcTabSize, 8);
        store.setValue(P::CmdOrvikHome, QStringLiteral("/opt/orvik/"));
        store.setValue(P::SrcUseTabs, true);
        // The save has to come before the probes start, since each probe fills its store from the
        // settings file and sees nothing of this process's memory.
        store.save();
        QCOMPARE(runProbe({"get", "SrcTabSize"}), QString("8"));
        QCOMPARE(runProbe({"get", "CmdOrvikHome"}), QString("/opt/orvik/"));
        QCOMPARE(runProbe({"get", "SrcUseTabs"}), QString("true"));
        // This key was not changed here, so the probe must report its default: changing some
        // values leaves the others intact in the saved file.
        QCOMPARE(runProbe({"get", "SrcLineNumbers"}), QString("true"));
    }

    // Entries come back as text, of another type, null or under no key name.
    void loadKeepsWhatItCannotUse() {
        {
            // The inner block matters: the QSettings destructor writes out pending changes, so the
            // entries are in place before load() runs.
            QSettings settings;
            settings.setValue("26/x64/Preferences/SrcTabSize", "8");
            settings.setValue("26/x64/Preferences/SrcUseTabs", "true");
            settings.setValue("26/x64/Preferences/CmdBufferSize", "lots");
            settings.setValue("26/x64/Preferences/SrcLineNumbers", QVariant());
            settings.setValue("26/x64/Preferences/NoSuchPreference", 1);
        }
        P& store = P::instance();
        store.load();
        // The text "8" still converts to 8 and "true" to true. "lots" is kept as it is although
        // the default is a number, so a caller using toInt() on it would get 0. The null entry
        // leaves the default true standing, and the unknown name adds no key, so the count remains
        // 70.
        QCOMPARE(store.value(P::SrcTabSize).toInt(), 8);
        QCOMPARE(store.value(P::SrcUseTabs).toBool(), true);
        QCOMPARE(store.value(P::CmdBufferSize).toString(), QString("lots"));
        QCOMPARE(store.value(P::SrcLineNumbers), QVariant(true));
        QCOMPARE(store.values().size(), 70);
    }

    void valueFallsBackOutsideTheTable() {
        // For a key without a value the caller's fallback is returned, here 42. Without a fallback
        // the result is an invalid variant, not a zero or an empty string.
        QCOMPARE(P::instance().value(P::FirstProperty, 42), QVariant(42));
        QVERIFY(!P::instance().value(P::LastProperty).isValid());
    }

    // Each row names a page and the inclusive range of keys it resets. The six pages cover 13, 33,
    // 2, 5, 5 and 12 keys, 70 in total, so no key is left without a page. The range 0 to -1 is
    // empty: no key can satisfy both bounds, so page 6 must reset nothing.
    void setDefaults_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("command") << 0 << 1 << 13;
        QTest::newRow("edit") << 1 << 14 << 46;
        QTest::newRow("data") << 2 << 47 << 48;
        QTest::newRow("debug") << 3 << 49 << 53;
        QTest::newRow("graphics") << 4 << 54 << 58;
        QTest::newRow("advanced") << 5 << 59 << 70;
        QTest::newRow("every page") << -1 << 1 << 70;
        QTest::newRow("no such page") << 6 << 0 << -1;
    }

    // Exactly the keys of the page's group go back to their defaults.
    void setDefaults() {
        QFETCH(int, page);
        QFETCH(int, first);
        QFETCH(int, last);
        // Needed before setDefaults(), because the indices are shared and
        // setDefaultsBeforeTheDialog() sets them all to 0.
        setBuiltPageIndices();
        P& store = P::instance();
        // Every key first gets the text "x", which is no row's default, so that the loop after the
        // reset can check both the keys that must change and those that must not.
        for (const KeyDefault& row : keyTable())
            store.setValue(P::PreferenceProperty(row.key), "x");
        store.setDefaults(page);
        for (const KeyDefault& row : keyTable()) {
            const QVariant held = store.value(P::PreferenceProperty(row.key));
            // For page 1 the range is 14 to 46: SrcTabSize (14) must be back at 4, while
            // CmdSaveFilesBehavior (13) and MtxPrecision (47) must still hold "x".
            if (row.key >= first && row.key <= last)
                QVERIFY2(held == row.value, row.name);
            else
                QVERIFY2(held == QVariant("x"), row.name);
        }
    }

    // Before any dialog every page index is 0: page 0 is every group.
    void setDefaultsBeforeTheDialog() {
        // The loop goes over pointers so that it clears the shared indices themselves and not
        // copies of them.
        for (int* index :
             {&OrvikPreferences::commandPageIndex, &OrvikPreferences::editPageIndex,
              &OrvikPreferences::dataPageIndex, &OrvikPreferences::debugPageIndex,
              &OrvikPreferences::graphicsPageIndex, &OrvikPreferences::advancedPageIndex})
            *index = 0;
        P& store = P::instance();
        for (const KeyDefault& row : keyTable())
            store.setValue(P::PreferenceProperty(row.key), "x");
        // With all indices at 0 no group matches page 3, so nothing is reset. Page 0 then matches
        // all six groups, and a single call restores all 70 keys.
        store.setDefaults(3);
        QCOMPARE(store.value(P::SrcTabSize), QVariant("x"));
        store.setDefaults(0);
        for (const KeyDefault& row : keyTable())
            QVERIFY2(store.value(P::PreferenceProperty(row.key)) == row.value, row.name);
        setBuiltPageIndices();
    }

    // Non-negative MIBs ascending, then the negative ones ascending; the
    // locale's codec is there, in front when Qt does not list it.
    void codecList() {
        // The expected list is built here from Qt's own list of MIBs and compared by pointer, so
        // order, content and repeats all have to agree.
        const QList<QTextCodec*> codecs = P::instance().codecs();
        QVERIFY(!codecs.isEmpty());
        QTextCodec* locale = QTextCodec::codecForLocale();
        QVERIFY(codecs.contains(locale));
        QList<int> ascending = QTextCodec::availableMibs();
        std::sort(ascending.begin(), ascending.end());
        QList<QTextCodec*> expected;
        // Two passes over the sorted MIBs, first the non-negative and then the negative ones. MIBs
        // of -5, 4 and 106 would come out as 4, 106, -5. A MIB for which Qt returns no codec is
        // skipped.
        for (bool negative : {false, true})
            for (int mib : ascending)
                if ((mib < 0) == negative)
                    if (QTextCodec* c = QTextCodec::codecForMib(mib)) expected << c;
        if (!expected.contains(locale)) expected.prepend(locale);
        QCOMPARE(codecs, expected);
    }

    // The display text is an optional tag in square brackets, the codec name, then aliases
    // separated by " / ". "[Default] ISO-8859-1 / latin1 / l1" must give "ISO-8859-1". A tag
    // without its closing bracket is treated as part of the name, and a tag with nothing after it
    // gives an empty name.
    void codecNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("aliases") << "UTF-8 / utf8"
                                 << "UTF-8";
        QTest::newRow("tagged") << "[Default] ISO-8859-1 / latin1 / l1"
                                << "ISO-8859-1";
        QTest::newRow("plain") << "System"
                               << "System";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("unclosed tag") << "[Default ISO-8859-1"
                                      << "[Default ISO-8859-1";
        QTest::newRow("tag only") << "[x]"
                                  << "";
    }

    void codecNames() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(codecNameFromDisplayText(text), name);
    }

    // Each in a store of its own, whose codec is not resolved yet; the
    // locale there is UTF-8.
    void codecChosen_data() {
        // The probe prints the codec's own name, so the alias "latin9" is expected as
        // "ISO-8859-15". "System", an empty text and an unknown name all end at the locale's
        // codec, which is UTF-8 here.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codec");
        QTest::newRow("name and alias") << "UTF-8 / utf8"
                                        << "UTF-8";
        QTest::newRow("tagged") << "[Default] ISO-8859-1 / latin1"
                                << "ISO-8859-1";
        QTest::newRow("alias only") << "latin9"
                                    << "ISO-8859-15";
        QTest::newRow("system") << "System"
                                << "UTF-8";
        QTest::newRow("empty") << ""
                               << "UTF-8";
        QTest::newRow("unknown") << "no-such-codec"
                                 << "UTF-8";
    }

    void codecChosen() {
        QFETCH(QString, text);
        QFETCH(QString, codec);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides the other locale variables, so the fallback codec is the same whatever
        // locale the tests are started in.
        env.insert("LC_ALL", "C.UTF-8");
        QCOMPARE(runProbe({"codec", text}, env), codec);
    }

    // Two threads making the first encode at once agree on the codec.
    void firstEncodeFromTwoThreads() { QCOMPARE(runProbe({"race"}), QString("e9 e9")); }

    void encodeAndDecode() {
        P& store = P::instance();
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows: "\x9fe" would be read as one escape instead of a byte and a letter. The same
        // goes for the other split literals below.
        const QString text = QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                               "e \xc3\xa9t\xc3\xa9");
        store.setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));
        QCOMPARE(store.encode(text), QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                "e \xc3\xa9t\xc3\xa9"));
        // decode() takes a plain char pointer. The temporary byte array behind it lives until the
        // end of the full expression, so the pointer is valid for the whole call.
        QCOMPARE(store.decode(store.encode(text).constData()), text);
        store.setDefaultTextCodec(QTextCodec::codecForName("ISO-8859-1"));
        // The same text now takes one byte per character: the u with umlaut is fc here and c3 bc
        // in UTF-8. This shows that encode() follows the codec set last.
        QCOMPARE(store.encode(text), QByteArray("Gr\xfc\xdf"
                                                "e \xe9t\xe9"));
        QCOMPARE(store.decode("Gr\xfc\xdf"
                              "e"),
                 QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                   "e"));
        // A null pointer is accepted and gives an empty string. QCOMPARE does not tell a null
        // QString from an empty one, so only emptiness is pinned.
        QCOMPARE(store.decode(nullptr), QString());
        // The held codec stays until it is replaced, whatever the preference says.
        store.setValue(P::SrcDefaultTextEncoding, QStringLiteral("UTF-8"));
        QCOMPARE(store.defaultTextCodec()->name(), QByteArray("ISO-8859-1"));
        // Passing null changes nothing: the codec held before stays in use.
        store.setDefaultTextCodec(nullptr);
        QCOMPARE(store.defaultTextCodec()->name(), QByteArray("ISO-8859-1"));
    }

    void editorFont() {
        P& store = P::instance();
        // init() has removed the settings file, so no font is stored and the built-in one is
        // returned.
        const QFont plain = store.editorFont();
        QCOMPARE(plain.family(), QString("Source Code Pro"));
        QCOMPARE(plain.pointSize(), 10);
        QCOMPARE(plain.styleHint(), QFont::TypeWriter);
        QCOMPARE(plain.styleStrategy(), QFont::PreferDefault);
        QVERIFY(!plain.italic());
        // weight() returns an int, and QCOMPARE wants both sides of the same type, hence the cast.
        QCOMPARE(plain.weight(), int(QFont::Normal));

        // The temporary QSettings is gone by the end of the statement. The fields are in QFont's
        // own text form: family, point size 13, pixel size unset (-1), style hint, then weight 75,
        // which is bold on Qt 5's scale. No load() is needed before the next call, as editorFont()
        // picks up the stored font by itself.
        QSettings().setValue("26/x64/Main/Font", "DejaVu Sans,13,-1,5,75,0,0,0,0,0");
        const QFont stored = store.editorFont();
        QCOMPARE(stored.family(), QString("DejaVu Sans"));
        QCOMPARE(stored.pointSize(), 13);
        QVERIFY(stored.bold());

        // Text that does not parse as a font gives the same result as having no entry: the default
        // font at size 10.
        QSettings().setValue("26/x64/Main/Font", "x,y,z");
        QCOMPARE(store.editorFont(), P::defaultEditorFont(10));
    }

    // The font is compiled in: the family is really there.
    void editorFontIsInstalled() {
        // The result is dropped on purpose; the call is there so that the store exists before the
        // font is looked up.
        P::instance();
        // QFontInfo reports the font that was really matched, while QFont::family() would only
        // repeat the requested name even if another font had been substituted.
        QCOMPARE(QFontInfo(P::defaultEditorFont(10)).family(), QString("Source Code Pro"));
    }

    void metaTypesRegistered() {
        P::instance();
        // The types are looked up by name at run time, so each must be registered under exactly
        // this spelling, including the class prefix.
        for (const char* name :
             {"PreferencesData::SaveOnRun", "PreferencesData::FileOpenBehavior",
              "PreferencesData::GraphTabBehavior", "PreferencesData::GraphNotification",
              "PreferencesData::TraceOption", "QsciScintilla::AutoCompletionSource"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
        // This one is expected to be unregistered, so registering it would fail the test.
        QCOMPARE(QMetaType::type("PreferencesData::RunDebugToolbarBehavior"),
                 int(QMetaType::UnknownType));
    }

    // A value from the command line holds for the run and is never saved;
    // one the user stores is saved as before.
    void runValuesAreNotSaved() {
        P& store = P::instance();
        store.setRunValue(P::OptTranslate, true);
        QCOMPARE(store.value(P::OptTranslate).toBool(), true);
        // Invoking the signal by name runs the directly connected slots at once, without ending
        // the application, so the save done at quitting can be checked here.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(QSettings().value("26/x64/Preferences/OptTranslate").toBool(), false);
        // A missing entry would also read as false in the line above. Finding another key in the
        // file shows that a save did take place.
        QVERIFY(QSettings().contains("26/x64/Preferences/SrcTabSize"));
        // An ordinary setValue() ends the special treatment of the run value: the same true is now
        // written by save().
        store.setValue(P::OptTranslate, true);
        store.save();
        QCOMPARE(QSettings().value("26/x64/Preferences/OptTranslate").toBool(), true);
        store.setValue(P::OptTranslate, false);
    }

    // A settings file that cannot be written (a folder stands in its place)
    // leaves the store working in memory.
    void unwritableSettings() {
        const QString file = prefs_test::settingsFile();
        // mkpath() creates a folder at the exact path of the settings file, so the file cannot be
        // opened for writing there.
        QVERIFY(QDir().mkpath(file));
        P& store = P::instance();
        store.setValue(P::SrcTabSize, 6);
        store.save();
        QCOMPARE(store.value(P::SrcTabSize).toInt(), 6);
        // Loading finds nothing to read and must leave the 6 in memory alone, neither clearing it
        // nor going back to the default 4.
        store.load();
        QCOMPARE(store.value(P::SrcTabSize).toInt(), 6);
        // The folder has to go again, or it would keep blocking the settings path for whatever
        // runs next in this process.
        QVERIFY(QDir(file).removeRecursively());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included here,
// after the class definition.
ORVIK_QT_TEST(PreferencesStoreTest)
#include "store_test.moc"
