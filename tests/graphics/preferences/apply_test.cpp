// Styling graph records from the profiles of the store.
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>

#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;

namespace {

// Owns a zeroed graph with count curves, of which the first gets the graph type; count must
// therefore be at least 1. The destructor hands the graph and what hangs on it to clearGraph, so
// arrays put into the record must belong to it alone.
struct Record {
    qwtGraph* g;
    explicit Record(int type, int count = 5) : g(new qwtGraph()) {
        g->curves = new qwtCurve[count]();
        g->curveCount = count;
        g->curves[0].graphType = type;
    }
    ~Record() { GraphicsUtil::clearGraph(g); }
    qwtGraph* operator->() const { return g; }
    // The raw bytes include the pointers, so a replaced array shows as a change even if its
    // contents are equal. What the arrays hold is not covered, which is why curveBytes exists
    // beside it.
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(g), sizeof *g); }
    QByteArray curveBytes() const {
        return QByteArray(reinterpret_cast<const char*>(g->curves),
                          g->curveCount * sizeof(qwtCurve));
    }
};

} // namespace

class ApplyGraphPreferencesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The store is one shared instance, so changes made by one test would reach the next; init()
    // resets it before each of them.
    GraphPreferencesData* store = nullptr;

    // Gives the template of a profile five distinguishable curves and
    // recognisable graph-level settings.
    static void mark(qwtGraph* t) {
        // Curve 3, for example, gets colour "#000003", label "curve 3" and symbol width 13, so a
        // styled curve tells which template curve it came from. Templates must have at least five
        // curves.
        for (int i = 0; i < 5; ++i) {
            GPM::writeSetting(t, QString("#00000%1").arg(i), GPM::CurveLineColor, i);
            GPM::writeSetting(t, QString("curve %1").arg(i), GPM::CurveLabel, i);
            GPM::writeSetting(t, 10 + i, GPM::CurveSymbolWidth, i);
        }
        GPM::writeSetting(t, "Template title", GPM::TitleCaption, 0);
        GPM::writeSetting(t, "Legend title", GPM::LegendTitleCaption, 0);
        GPM::writeSetting(t, "#123456", GPM::GeneralBGColor, 0);
        // This and several values below are set so that the tests can see them not being copied:
        // orientation 1, the label "top", the tick values, the range and the legend item text must
        // not turn up in a styled record.
        GPM::writeSetting(t, 1, GPM::LegendPositionOrientation, 0);
        GPM::writeSetting(t, "bottom", GPM::XAxisLabel, 0);
        GPM::writeSetting(t, "top", GPM::XAxisLabel, 1);
        GPM::writeSetting(t, "left", GPM::YAxisLabel, 0);
        GPM::writeSetting(t, 2, GPM::XAxisLineTicksDisplay, 0);
        t->xAxis[0].ticMajor = 9;
        t->xAxis[0].firstLabeled = 5;
        t->xAxis[0].rangeMax = 99;
        std::strcpy(t->xAxis[0].ticLabelFormat, "%g");
        std::strcpy(t->legendItem.text, "template item");
    }

  private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName("OrvikTest");
        QCoreApplication::setApplicationName("apply-profiles");
        // The names and the path must be set before the store is created and before any QSettings
        // object is made. Otherwise the settings would be looked up under other names or outside
        // the temporary directory, and the clear() in init() would empty them there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        store = GraphPreferencesData::instance();
    }
    void init() {
        // The order matters: the saved settings are emptied first, then the profiles in memory,
        // and readSettings rebuilds the profiles from that known state. The marks come last
        // because the rebuild would drop them.
        QSettings().clear();
        store->setProfiles({});
        store->readSettings();
        // A GraphProfile holds a pointer to its graph, so writing through it changes the template
        // that the store applies.
        for (const GraphProfile& p : store->profiles()) mark(p.graph);
    }

    void stylesGraphLevelFields() {
        Record r(GRAPH_XY);
        std::strcpy(r->legendItem.text, "item text");
        std::strcpy(r->xAxis[0].ticLabelFormat, "%d");
        r->xAxis[1].rangeMin = -3;
        r->newGraphTab = 1;
        // Tick values differing from both the template and the expected result, so that the checks
        // can tell a reset from a copy and from a field left alone.
        for (plotAxis* a : {&r->xAxis[0], &r->xAxis[1], &r->yAxis[0], &r->yAxis[1], &r->zAxis}) {
            a->ticMajor = 4;
            a->ticMinor = 2;
            a->ticInterval = 3;
            a->ticLabelAngle = 45;
        }
        // With an empty name the profile is chosen by the type of the first curve, here GRAPH_XY.
        QCOMPARE(store->applyGraphPreferences(r.g, QString(), 0), 0);
        QCOMPARE(QByteArray(r->title.text), QByteArray("Template title"));
        QCOMPARE(QByteArray(r->title.font.face), QByteArray("Verdana"));
        QCOMPARE(QByteArray(r->legendTitle.text), QByteArray("Legend title"));
        // The item's text belongs to the graph and stays, while its font comes from the profile.
        QCOMPARE(QByteArray(r->legendItem.text), QByteArray("item text"));
        QCOMPARE(QByteArray(r->legendItem.font.face), QByteArray("Verdana"));
        QCOMPARE(QByteArray(r->bkgColor), QByteArray("#123456"));
        QCOMPARE(QByteArray(r->legendBorder.color), QByteArray("#cccccc"));
        QCOMPARE(r->legendOpacity, 75);
        QCOMPARE(r->legendEnabled, 1.0);
        // The template holds 1 here; the record keeps its own 0.
        QCOMPARE(r->legendPositionOrientation, 0.0);
        QCOMPARE(r->newGraphTab, 0);
        for (plotAxis* a : {&r->xAxis[0], &r->xAxis[1], &r->yAxis[0], &r->yAxis[1], &r->zAxis}) {
            // Tick settings are reset to fixed values and not taken over: ticMajor was 4 in the
            // record and 9 in the template's first x axis, and ends as -1.
            QCOMPARE(a->ticMajor, -1);
            QCOMPARE(a->ticMinor, -1);
            QCOMPARE(a->ticInterval, 0.0);
            QCOMPARE(a->ticLabelAngle, 0);
            QCOMPARE(a->firstLabeled, -6857222400000.0);
        }
        // Both x axes take the primary x style; ranges and formats stay.
        QCOMPARE(QByteArray(r->xAxis[0].label.text), QByteArray("bottom"));
        QCOMPARE(QByteArray(r->xAxis[1].label.text), QByteArray("bottom"));
        QCOMPARE(QByteArray(r->yAxis[1].label.text), QByteArray("left"));
        QCOMPARE(r->xAxis[1].ticsPosition, 2);
        QCOMPARE(QByteArray(r->xAxis[1].gridLine.color), QByteArray("#e2e2e2"));
        QCOMPARE(QByteArray(r->xAxis[0].ticLabelFormat), QByteArray("%d"));
        QCOMPARE(r->xAxis[1].rangeMin, -3.0);
        // The template's 99 must not arrive, since a range belongs to the data and not to the
        // style.
        QCOMPARE(r->xAxis[0].rangeMax, 0.0);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(QByteArray(r->curves[i].lineColor), QString("#00000%1").arg(i).toLatin1());
            QCOMPARE(r->curves[i].showMissGap, int16_t(1));
        }
    }

    // A host zero-fills its record and sets only the type and data: what it
    // left wholly unset takes the profile's style, what it styled keeps its
    // own settings and gains only the colours it left empty.
    void fillsWhatAHostLeftUnset() {
        Record r(GRAPH_XY, 2);
        // A label does not count as styling: this curve is still treated as unset and takes the
        // whole template style, but keeps its text.
        std::strcpy(r->curves[0].legText, "mine");
        r->curves[1].lineThick = 3; // styled: no line colour given
        r->curves[1].lineSymbol = -1;
        // A line width alone makes the axis count as styled. Its showAxis of 0 is then taken as a
        // choice and is not overwritten.
        r->yAxis[0].line.width = 2; // styled: kept hidden
        r->xAxis[0].rangeMax = 7;
        const qwtGraph* t = nullptr;
        for (const GraphProfile& p : store->profiles())
            if (p.name.compare("XY", Qt::CaseInsensitive) == 0) t = p.graph;
        QVERIFY(t != nullptr);
        QCOMPARE(store->fillUnsetColors(r.g, 0), 0);

        const qwtCurve& plain = r->curves[0];
        QCOMPARE(QByteArray(plain.lineColor), QByteArray("#000000"));
        QCOMPARE(plain.lineThick, t->curves[0].lineThick);
        QCOMPARE(plain.lineStyle, t->curves[0].lineStyle);
        // Curve 0 takes template curve 0, marked with symbol width 10 + 0.
        QCOMPARE(plain.symbolSize, int16_t(10));
        QCOMPARE(plain.fillOpacity, t->curves[0].fillOpacity);
        QCOMPARE(QByteArray(plain.legText), QByteArray("mine"));
        // Guards the comparison with the template above, which would also hold if both sides were
        // 0.
        QVERIFY(plain.lineThick > 0);
        const qwtCurve& styled = r->curves[1];
        QCOMPARE(QByteArray(styled.lineColor), QByteArray("#000001"));
        QCOMPARE(styled.lineThick, int16_t(3));
        QCOMPARE(styled.lineSymbol, int16_t(-1));
        // A styled curve gets missing colours but no missing numbers, so the symbol thickness
        // stays 0.
        QCOMPARE(styled.symbolThick, int16_t(0));

        const plotAxis& bottom = r->xAxis[0];
        QCOMPARE(bottom.showAxis, t->xAxis[0].showAxis);
        QVERIFY(bottom.showAxis != 0);
        QCOMPARE(bottom.ticsPosition, 2);
        QCOMPARE(bottom.line.width, t->xAxis[0].line.width);
        // The template's "bottom" is not copied: filling an unset axis gives it a look, not a
        // caption.
        QCOMPARE(QByteArray(bottom.label.text), QByteArray());
        QCOMPARE(bottom.rangeMax, 7.0);
        const plotAxis& left = r->yAxis[0];
        QCOMPARE(left.showAxis, 0);
        QCOMPARE(left.line.width, 2.0);
        QCOMPARE(QByteArray(left.line.color), QByteArray(t->yAxis[0].line.color));
        QCOMPARE(QByteArray(r->bkgColor), QByteArray("#123456"));
    }

    // The result is 0 on success, -1 when the type of the first curve has no theme, and -722 when
    // the named profile is not found. typeAfter is the type of the first curve afterwards, and
    // from is the key of the profile that must have been used.
    void profileByNameOrType_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("typeAfter");
        QTest::addColumn<QString>("from");
        // Names are matched without regard to case, and a histogram name leads to the bar profile.
        // A first curve of type 0 receives a type from the profile, here 1; the next row shows
        // that a type already set, 11, is kept.
        QTest::newRow("HIST is Bar") << "HIST" << 0 << 0 << 1 << "bar";
        QTest::newRow("hist keeps its type") << "hist" << 11 << 0 << 11 << "bar";
        QTest::newRow("histogram type by type") << "" << 11 << 0 << 11 << "bar";
        QTest::newRow("named XY on type 0") << "xy" << 0 << 0 << 8 << "xy";
        QTest::newRow("named Box keeps 13") << "Box" << 13 << 0 << 13 << "box";
        QTest::newRow("type 4 has no theme") << "" << 4 << -1 << 4 << "";
        QTest::newRow("type 0 has no theme") << "" << 0 << -1 << 0 << "";
        QTest::newRow("type 31 has no theme") << "" << 31 << -1 << 31 << "";
        QTest::newRow("unknown name") << "Nothing" << 8 << -722 << 8 << "";
    }
    void profileByNameOrType() {
        QFETCH(QString, profile);
        QFETCH(int, type);
        QFETCH(int, result);
        QFETCH(int, typeAfter);
        QFETCH(QString, from);
        // Tell the profiles apart by their titles.
        for (const GraphProfile& p : store->profiles())
            GPM::writeSetting(p.graph, p.name, GPM::TitleCaption, 0);
        Record r(type);
        // Both snapshots are needed: the record holds just a pointer to its curves, so a changed
        // curve would not show in the bytes of the record.
        const QByteArray before = r.bytes(), curvesBefore = r.curveBytes();
        QCOMPARE(store->applyGraphPreferences(r.g, profile, 0), result);
        QCOMPARE(r->curves[0].graphType, typeAfter);
        if (result != 0) {
            QCOMPARE(r.bytes(), before);
            QCOMPARE(r.curveBytes(), curvesBefore);
        } else {
            // The map is keyed by lower-case names, while the title holds the name as the profile
            // spells it.
            QCOMPARE(QString(r->title.text), store->profiles()[from].name);
        }
    }

    void curvesCycleThroughTheTemplateCurves_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("templates");
        // Curve i takes template curve (offset + i) modulo 5. With offset 2, curve 2 takes
        // template 4 and curve 3 wraps to template 0.
        QTest::newRow("offset 2, seven curves") << 2 << 7 << QList<int>{2, 3, 4, 0, 1, 2, 3};
        QTest::newRow("offset 0, six curves") << 0 << 6 << QList<int>{0, 1, 2, 3, 4, 0};
        QTest::newRow("negative offset") << -1 << 3 << QList<int>{4, 0, 1};
        // The index must be brought back into 0 to 4: -7 % 5 is -2 in C++, and adding 5 gives
        // template 3 for the first curve.
        QTest::newRow("offset -7") << -7 << 2 << QList<int>{3, 4};
    }
    void curvesCycleThroughTheTemplateCurves() {
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QList<int>, templates);
        Record r(GRAPH_SCATTER, count);
        // Mixed types, to show that each curve keeps its own type although the profile is chosen
        // by the first one.
        for (int i = 1; i < count; ++i) r->curves[i].graphType = GRAPH_XY;
        r->curves[1].whichYAxis = 1;
        QCOMPARE(store->applyGraphPreferences(r.g, QString(), offset), 0);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(QByteArray(r->curves[i].legText),
                     QString("curve %1").arg(templates[i]).toLatin1());
            QCOMPARE(r->curves[i].symbolSize, int16_t(10 + templates[i]));
        }
        QCOMPARE(r->curves[0].graphType, int(GRAPH_SCATTER));
        QCOMPARE(r->curves[1].graphType, int(GRAPH_XY));
        QCOMPARE(r->curves[1].whichYAxis, int16_t(1));
    }

    void noCurvesStylesTheGraphOnly() {
        Record r(GRAPH_XY);
        // The array still has five curves; with a count of 0 they must be left untouched, as the
        // checks on curve 0 show.
        r->curveCount = 0;
        QCOMPARE(store->applyGraphPreferences(r.g, "XY", 0), 0);
        QCOMPARE(QByteArray(r->title.text), QByteArray("Template title"));
        QCOMPARE(r->curves[0].lineColor[0], '\0');
        QCOMPARE(r->curves[0].showMissGap, int16_t(0));
        // Restores the allocated count so that the record's destructor releases it in the state in
        // which it was built.
        r->curveCount = 5;
    }

    void missingRecordOrCurveArray() {
        QCOMPARE(store->applyGraphPreferences(nullptr, "XY", 0), 1);
        Record r(GRAPH_XY);
        // curveCount stays 5 while the array is gone. That combination is refused with 1, as a
        // null record is, and nothing is written.
        delete[] r->curves;
        r->curves = nullptr;
        const QByteArray before = r.bytes();
        QCOMPARE(store->applyGraphPreferences(r.g, "XY", 0), 1);
        QCOMPARE(r.bytes(), before);
    }

    // After a map without the theme was installed, applying by graph type
    // is an error and the record stays as it was.
    void storeWithoutTheTheme() {
        // The map has just "bar", so the type GRAPH_XY has a theme but no profile to go with it.
        // That gives -722, as for an unknown name, and not the -1 of a type without a theme.
        QMap<QString, GraphProfile> own;
        auto* t = new qwtGraph();
        t->curves = new qwtCurve[5]();
        t->curveCount = 5;
        own.insert("bar", GraphProfile{"Bar", "Bar", t, 1});
        store->setProfiles(own);
        Record r(GRAPH_XY);
        const QByteArray before = r.bytes();
        QCOMPARE(store->applyGraphPreferences(r.g, QString(), 0), -722);
        QCOMPARE(r.bytes(), before);
    }

    void contourTemplateGivesItsLevels() {
        Record r(GRAPH_CONTOUR);
        QCOMPARE(store->applyGraphPreferences(r.g, QString(), 0), 0);
        QCOMPARE(r->zLevelCount, 10);
        QCOMPARE(r->zColorCount, 6);
        // The record needs its own copy of the colours: its destructor clears the graph, and
        // sharing the template's array would leave the store with released memory.
        QVERIFY(r->zColors != store->profiles()["contour"].graph->zColors);
        QCOMPARE(QByteArray(r->zColors[0]), QByteArray("#440154"));
        QCOMPARE(r->contourLabelsFormat, int('g'));
    }

    // The engine thread applies profiles while the GUI thread replaces them:
    // every application sees a whole template, old or new.
    void applyingWhileProfilesAreReplaced() {
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0}, applied{0};
        QThread* reader = QThread::create([&] {
            // Seven curves, more than the template has, so each application also goes round the
            // end of the template's curves.
            Record r(GRAPH_XY, 7);
            while (!stop) {
                // The counter moves the offset through 0 to 4, so the starting curve varies
                // between applications.
                if (store->applyGraphPreferences(r.g, "xy", applied % 5) != 0) ++bad;
                const QByteArray title(r->title.text);
                // Two titles are possible: the one from mark(), before the first replacement, and
                // "Round n" after it. Anything else would mean a title read while it was being
                // replaced.
                if (title != "Template title" && !title.startsWith("Round ")) ++bad;
                ++applied;
            }
        });
        reader->start();
        // Runs at least 1000 rounds, and longer if the reader has not yet applied 100 times, so a
        // reader that starts late still works against replacements.
        for (int round = 0; round < 1000 || applied < 100; ++round) {
            QMap<QString, GraphProfile> copies;
            for (const GraphProfile& p : store->profiles()) {
                qwtGraph* copy = nullptr;
                // Each round installs deep copies and not the graphs that the store already holds,
                // because setProfiles replaces the old set while the reader may be applying from
                // it.
                GraphicsUtil::copyGraph(copy, p.graph);
                GPM::writeSetting(copy, QString("Round %1").arg(round), GPM::TitleCaption, 0);
                copies.insert(p.name.toLower(), GraphProfile{p.name, p.theme, copy, p.category});
            }
            store->setProfiles(copies);
            store->gfxAddNewProfile("xy", "XY", "xy");
        }
        stop = true;
        // The wait must come before the delete, as a QThread may not be destroyed while it runs,
        // and before the final check, so that the last application is counted.
        reader->wait();
        delete reader;
        QCOMPARE(bad.load(), 0);
    }
};
ORVIK_QT_TEST(ApplyGraphPreferencesTest)
#include "apply_test.moc"
