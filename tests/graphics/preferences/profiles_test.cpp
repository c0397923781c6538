// The profile store against a real settings file in a scratch folder: the
// built-in profiles of a first run, own profiles written and read back, the
// stored layout version, and new profiles from a base.
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;

namespace {

// Prefix of the settings keys that the tests read and write directly, past the store. It ends in a
// slash so that key names can be appended as they are.
const QString P = "26/x64/Preferences/";

QString title(const GraphProfile& p) {
    return QString::fromUtf8(p.graph->title.text);
}

} // namespace

// Qt calls initTestCase once and init before each test function and each data row, so every test
// starts from an empty settings file and the built-in profiles, whatever the one before it left in
// the store.
class GraphProfilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The store that instance() returns, the same one for all tests. It is fetched in initTestCase
    // and not deleted here.
    GraphPreferencesData* store = nullptr;

    // The caller owns the object and puts it in a QScopedPointer. It finds its file through the
    // organisation and application names, so it is of use only after initTestCase has set them.
    QSettings* settings() { return new QSettings(); }

    // Back to an empty settings file and the built-in profiles.
    void reset() {
        // The file is cleared before the store is read again; otherwise profiles written by an
        // earlier test would come back with readSettings().
        QSettings().clear();
        store->setProfiles({});
        store->readSettings();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCoreApplication::setOrganizationName("OrvikTest");
        QCoreApplication::setApplicationName("graph-profiles");
        // setPath acts only on QSettings objects created later, so it has to come before
        // instance() and the first reset().
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        store = GraphPreferencesData::instance();
        QCOMPARE(GraphPreferencesData::instance(), store);
    }
    void init() { reset(); }

    void firstRunHoldsTheEightBuiltIns() {
        const auto profiles = store->profiles();
        // The keys are the lower-case names, in sorted order; name and theme inside a profile keep
        // their capitals.
        QCOMPARE(profiles.keys(), QStringList({"area", "bar", "box", "contour", "polar", "scatter",
                                               "surface", "xy"}));
        const QList<QPair<QString, int>> types = {{"XY", 8},    {"Scatter", 13}, {"Polar", 6},
                                                  {"Bar", 1},   {"Surface", 7},  {"Box", 2},
                                                  {"Area", 21}, {"Contour", 3}};
        for (auto [theme, type] : types) {
            const GraphProfile p = profiles.value(theme.toLower());
            QCOMPARE(p.name, theme);
            QCOMPARE(p.theme, theme);
            QCOMPARE(p.graph->curveCount, 5);
            QCOMPARE(p.graph->curves[0].graphType, type);
            QCOMPARE(p.category, int(GraphicsUtil::graphCategoryFromTheme(theme)));
        }
        // Filled with the defaults of their categories.
        const qwtGraph* xy = profiles["xy"].graph;
        QCOMPARE(QByteArray(xy->curves[2].lineColor), QByteArray("#66c2a5"));
        QCOMPARE(QByteArray(xy->title.font.face), QByteArray("Verdana"));
        QCOMPARE(xy->legendOpacity, 75);
        QCOMPARE(QByteArray(profiles["bar"].graph->curves[0].lineColor), QByteArray(""));
        QCOMPARE(profiles["contour"].graph->zLevelCount, 10);
        QCOMPARE(profiles["contour"].graph->zColorCount, 6);
        QCOMPARE(profiles["contour"].graph->contourLabelsFormat, int('g'));
        QCOMPARE(profiles["surface"].graph->surfaceCameraAngle, 12);
    }

    void newProfiles() {
        // An unknown base is no error: the profile is added, but without the defaults of its
        // category. Only curve 0 gets the type of the theme, and the title font has no face, where
        // the built-in profiles have Verdana.
        qwtGraph* a = store->gfxAddNewProfile("A", "Bar", "no such base");
        QCOMPARE(a->curveCount, 5);
        QCOMPARE(a->curves[0].graphType, 1);
        QCOMPARE(a->curves[1].graphType, 0);
        QCOMPARE(a->title.font.face[0], '\0');
        QCOMPARE(store->profiles()["a"].category, 1);
        // The returned pointer is the record the store itself holds, so writing through it changes
        // the profile without a further call.
        QCOMPARE(store->profiles()["a"].graph, a);

        // A theme that is not known still gives a profile, with curve type 0 and category -1.
        qwtGraph* odd = store->gfxAddNewProfile("Odd", "Histogram", QString());
        QCOMPARE(odd->curves[0].graphType, 0);
        QCOMPARE(store->profiles()["odd"].category, -1);

        // A copy of its base that shares none of its storage.
        qwtGraph* c = store->gfxAddNewProfile("C", "Scatter", "CONTOUR");
        const qwtGraph* contour = store->profiles()["contour"].graph;
        // The type follows the theme asked for, Scatter with 13, although the rest is copied from
        // the contour profile. The base is found whatever its case.
        QCOMPARE(c->curves[0].graphType, 13);
        QCOMPARE(QByteArray(c->curves[1].lineColor), QByteArray(contour->curves[1].lineColor));
        QCOMPARE(c->zColorCount, 6);
        // Different pointers show that the arrays were copied too; with shared ones, an edit of
        // one profile would change the other.
        QVERIFY(c->zColors != contour->zColors);
        QVERIFY(c->curves != contour->curves);
        QCOMPARE(QByteArray(c->zColors[5]), QByteArray("#fde724"));

        // The same name in another case replaces the profile.
        store->gfxAddNewProfile("a", "XY", QString());
        QCOMPARE(store->profiles()["a"].theme, QString("XY"));
        // Eight built-ins plus "a", "odd" and "c" make 11; the second "a" took the place of the
        // first.
        QCOMPARE(store->profiles().size(), 11);
    }

    void ownProfilesAreWrittenAndReadBack() {
        qwtGraph* mine = store->gfxAddNewProfile("My XY", "XY", "xy");
        GPM::writeSetting(mine, "Mine", GPM::TitleCaption, 0);
        // Named as its theme: stored as the built-in profile.
        qwtGraph* xy = store->gfxAddNewProfile("xy", "XY", "xy");
        GPM::writeSetting(xy, "Changed", GPM::TitleCaption, 0);
        store->writeSettings();

        // QSettings objects of one process see each other's changes at once, so no sync() is
        // needed before this one reads what the store wrote.
        QScopedPointer<QSettings> s(settings());
        QCOMPARE(s->value(P + "GfxBaseVersion").toULongLong(), quint64(1704196));
        // Only "My XY" counts as an own profile, since "xy" went to Themes/Default/XY. Settings
        // arrays number their entries from 1, hence the 1 in the keys below.
        QCOMPARE(s->value(P + "Themes/Custom/size").toInt(), 1);
        QCOMPARE(s->value(P + "Themes/Custom/1/GfxThemeName").toString(), QString("My XY"));
        QCOMPARE(s->value(P + "Themes/Custom/1/GfxThemeType").toString(), QString("XY"));
        QCOMPARE(s->value(P + "Themes/Custom/1/TitleCaption").toString(), QString("Mine"));
        QCOMPARE(s->value(P + "Themes/Default/XY/TitleCaption").toString(), QString("Changed"));
        s->beginGroup(P + "Themes/Custom/1");
        // childKeys() lists only the keys directly in the group. The 2 stands for GfxThemeName and
        // GfxThemeType, so a change to the set of stored properties has to change the 131.
        QCOMPARE(s->childKeys().size(), 131 + 2);
        s->endGroup();

        // Emptied first, so that whatever is found after readSettings() came from the file or the
        // built-ins and not from memory.
        store->setProfiles({});
        QVERIFY(store->profiles().isEmpty());
        store->readSettings();
        const auto profiles = store->profiles();
        // Eight built-ins and "My XY"; the changed "xy" fills the built-in's place and adds none.
        QCOMPARE(profiles.size(), 9);
        QCOMPARE(profiles["my xy"].name, QString("My XY"));
        QCOMPARE(profiles["my xy"].theme, QString("XY"));
        QCOMPARE(title(profiles["my xy"]), QString("Mine"));
        QCOMPARE(title(profiles["xy"]), QString("Changed"));
        // The profile was added as "xy" but comes back with the spelling of its theme, under which
        // it was stored.
        QCOMPARE(profiles["xy"].name, QString("XY"));
    }

    void storedVersionDecidesOverBuiltIns_data() {
        QTest::addColumn<quint64>("version");
        QTest::addColumn<QString>("title");
        // Just below the current version, the stored title of the built-in is ignored and the
        // title stays empty.
        QTest::newRow("one below") << quint64(1704195) << "";
        QTest::newRow("current") << quint64(1704196) << "Stored";
        // The low 32 bits of 2^40 are all zero, so a version cut to 32 bits would read as 0 and
        // lose the stored title.
        QTest::newRow("beyond 32 bits") << (quint64(1) << 40) << "Stored";
    }
    void storedVersionDecidesOverBuiltIns() {
        QFETCH(quint64, version);
        // This local hides the helper of the same name, which is why the helper is called as
        // ::title below.
        QFETCH(QString, title);
        {
            // The inner scope destroys the settings object, and so hands its values over, before
            // the store reads them.
            QScopedPointer<QSettings> s(settings());
            s->setValue(P + "GfxBaseVersion", version);
            s->setValue(P + "Themes/Default/Bar/TitleCaption", "Stored");
            s->beginWriteArray(P + "Themes/Custom");
            s->setArrayIndex(0);
            s->setValue("GfxThemeName", "Mine");
            s->setValue("GfxThemeType", "Box");
            s->setValue("TitleCaption", "Own");
            // An entry with a name but no type: reading has to skip it and still keep the one
            // before it.
            s->setArrayIndex(1);
            s->setValue("GfxThemeName", "No type");
            s->endArray();
        }
        store->setProfiles({});
        store->readSettings();
        const auto profiles = store->profiles();
        QCOMPARE(::title(profiles["bar"]), title);
        // Own profiles are read in every row, also with the old version; only the built-ins depend
        // on it.
        QCOMPARE(::title(profiles["mine"]), QString("Own"));
        QCOMPARE(profiles["mine"].graph->curves[0].graphType, 2);
        QVERIFY(!profiles.contains("no type"));
        QCOMPARE(profiles.size(), 9);
    }

    void cleanupWritesThenEmpties() {
        GPM::writeSetting(store->gfxAddNewProfile("Z", "Area", "area"), "Zed", GPM::TitleCaption,
                          0);
        store->cleanup();
        QVERIFY(store->profiles().isEmpty());
        QScopedPointer<QSettings> s(settings());
        QCOMPARE(s->value(P + "Themes/Custom/1/TitleCaption").toString(), QString("Zed"));
        // The Area profile was not changed here, so this shows that built-ins are written along
        // with own profiles.
        QCOMPARE(s->value(P + "Themes/Default/Area/CurveLineColor0").toString(),
                 QString("#ffffff"));
    }
};
ORVIK_QT_TEST(GraphProfilesTest)
#include "profiles_test.moc"
