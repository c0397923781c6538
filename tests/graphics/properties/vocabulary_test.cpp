// The property vocabulary: every number with its key names, editor kind and
// group, read back through the meta-object; the visiting order of apply; the
// sync pairs and key lookups.
#include <QtCore/QMetaEnum>

#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;

namespace {

// value, key names (the first is the value's key name), editor kind
// (l line edit, c combo box, k check box, s slider, o colour, f font,
// u custom, - none), group flag (0: never visited).
struct Row {
    int value;
    // Several names for one number are separated by spaces, in the order the enumeration declares
    // them. The first must be the one valueToKey returns.
    const char* keys;
    char kind;
    // A single bit from 1 to 64, the same bits that targets() combines. Properties with 0 may
    // still have a field, as the axis ranges do, but apply passes them by.
    int group;
};

// Rows stand in the order in which the enumeration declares its keys, because the key lists are
// compared as a whole. A new property needs its row at the matching place, and one with a group
// also changes the call counts expected further down.
const Row TABLE[] = {
    {-1, "UnknownProperty", '-', 0},
    {1, "FirstSetting", '-', 0},
    {2, "GeneralBGColor", 'o', 1},
    {3, "TitleCaption", 'l', 1},
    {4, "TitleFont", 'f', 1},
    {5, "TitleColor", 'o', 1},
    {6, "TitleInterpreter", 'c', 1},
    {7, "LegendEnabled", 'k', 1},
    {8, "LegendFont", 'f', 1},
    {9, "LegendColor", 'o', 1},
    {10, "LegendBGColor", 'o', 1},
    {11, "LegendOpacity", 's', 1},
    {12, "LegendPositionVertical", 'c', 1},
    {13, "LegendPositionHorizontal", 'c', 1},
    {14, "LegendPositionInside", 'c', 1},
    {15, "LegendPositionOrientation", 'c', 1},
    {16, "LegendInterpreter", 'c', 1},
    {17, "LegendBorderStyle", 'c', 1},
    {18, "LegendBorderColor", 'o', 1},
    {19, "LegendBorderWidth", 'l', 1},
    {20, "LegendTitleCaption", 'l', 1},
    {21, "LegendTitleFont", 'f', 1},
    {22, "LegendTitleColor", 'o', 1},
    {23, "LegendTitleInterpreter", 'c', 1},
    {24, "FirstXAxisSetting", '-', 0},
    {25, "XAxisLabel", 'l', 2},
    {26, "XAxisShow", 'c', 2},
    {27, "XAxisLabelFont", 'f', 2},
    {28, "XAxisLabelColor", 'o', 2},
    {29, "XAxisLabelInterpreter", 'c', 2},
    {30, "XAxisNumberFont", 'f', 2},
    {31, "XAxisNumberColor", 'o', 2},
    {32, "XAxisLineStyle", 'c', 2},
    {33, "XAxisLineWidth", 'l', 2},
    {34, "XAxisLineColor", 'o', 2},
    {35, "XAxisLineTicksDisplay", 'c', 2},
    {36, "XAxisGridLineStyle", 'c', 2},
    {37, "XAxisGridLineWidth", 'l', 2},
    {38, "XAxisGridLineColor", 'o', 2},
    {39, "XAxisMinorGridLineStyle", 'c', 2},
    {40, "XAxisMinorGridLineWidth", 'l', 2},
    {41, "XAxisMinorGridLineColor", 'o', 2},
    {42, "XAxisTicLabelFormat", '-', 0},
    {43, "XAxisTicLabelAngle", '-', 0},
    {44, "LastXAxisSetting FirstYAxisSetting", '-', 0},
    {45, "YAxisLabel", 'l', 4},
    {46, "YAxisShow", 'c', 4},
    {47, "YAxisLabelFont", 'f', 4},
    {48, "YAxisLabelColor", 'o', 4},
    {49, "YAxisLabelInterpreter", 'c', 4},
    {50, "YAxisNumberFont", 'f', 4},
    {51, "YAxisNumberColor", 'o', 4},
    {52, "YAxisLineStyle", 'c', 4},
    {53, "YAxisLineWidth", 'l', 4},
    {54, "YAxisLineColor", 'o', 4},
    {55, "YAxisLineTicksDisplay", 'c', 4},
    {56, "YAxisGridLineStyle", 'c', 4},
    {57, "YAxisGridLineWidth", 'l', 4},
    {58, "YAxisGridLineColor", 'o', 4},
    {59, "YAxisMinorGridLineStyle", 'c', 4},
    {60, "YAxisMinorGridLineWidth", 'l', 4},
    {61, "YAxisMinorGridLineColor", 'o', 4},
    {62, "YAxisTicLabelFormat", '-', 0},
    {63, "YAxisTicLabelAngle", '-', 0},
    {64, "LastYAxisSetting Last2DProperty", '-', 0},
    {65, "First3DGeneral", '-', 0},
    {66, "StartFullRefreshSettings", '-', 0},
    {67, "ZLevelCount", 'l', 8},
    {68, "ZLevelValues", 'u', 8},
    {69, "ZLevelColors", 'u', 8},
    {70, "Last3DGeneral", '-', 0},
    {71, "ContourFirst", '-', 0},
    {72, "ContourLabelsShow", 'k', 16},
    {73, "ContourLabelsFormat", 'c', 16},
    {74, "ContourLabelsPrecision", 'l', 16},
    {75, "ContourLabelsFont", 'f', 16},
    {76, "ContourLast", '-', 0},
    {77, "SurfaceFirst", '-', 0},
    {78, "ZAxisLabel", 'l', 32},
    {79, "ZAxisLabelFont", 'f', 32},
    {80, "ZAxisLabelColor", 'o', 32},
    {81, "ZAxisGridLineStyle", 'c', 32},
    {82, "ZAxisGridLineColor", 'o', 32},
    {83, "ZAxisTicLabelFormat", '-', 0},
    {84, "ZAxisTicLabelAngle", '-', 0},
    {85, "SurfaceWireframeShow", 'k', 32},
    {86, "SurfaceLighting", 's', 32},
    {87, "SurfaceCameraAngle", 'c', 32},
    {88, "SurfaceZoomLevel", 's', 32},
    {89, "SurfaceLast", '-', 0},
    {90, "Last3DProperty LastSetting", '-', 0},
    {91, "CurveFirst", '-', 0},
    {92, "CurveLabel", 'l', 64},
    {93, "CurveLineColor", 'o', 64},
    {94, "CurveFillColor", 'o', 64},
    {95, "CurveFillOpacity", 's', 64},
    {96, "CurveFillPattern", 'c', 64},
    {97, "CurveLineWidth", 'l', 64},
    {98, "CurveLineStyle", 'c', 64},
    {99, "CurveSymbol", 'c', 64},
    {100, "CurveSymbolWidth", 'l', 64},
    {101, "CurveSymbolLineWidth", 'l', 64},
    {102, "CurveSymbolLineColor", 'o', 64},
    {103, "CurveBarStacked", 'c', 64},
    {104, "CurveBarWidth", 'l', 64},
    {105, "CurveJitterRange", 'l', 64},
    {106, "CurveBoxGroupSpacing", 'l', 64},
    {107, "CurveLast", '-', 0},
    {108, "FirstSync", '-', 0},
    {109, "CurveSyncLineColor", 'k', 0},
    {110, "CurveSyncFillColor", 'k', 0},
    {111, "CurveSymbolSyncSymbolLineWidth", 'k', 0},
    {112, "CurveSymbolSyncSymbolLineColor", 'k', 0},
    {113, "LastSync", '-', 0},
    {114, "FirstRange", '-', 0},
    {115, "XAxisRangeMin", '-', 0},
    {116, "XAxisRangeMax", '-', 0},
    {117, "YAxisRangeMin", '-', 0},
    {118, "YAxisRangeMax", '-', 0},
    {119, "ZAxisRangeMin", '-', 0},
    {120, "ZAxisRangeMax", '-', 0},
    {121, "LastRange", '-', 0},
    {122, "UserCustom", '-', 0},
};

// The position in the string is the number of the editor kind: '-' is 0, 'l' is 1 and 'f' is 6.
// The letters must therefore stay in the order of GraphicsPropertyType.
int kindNumber(char kind) {
    return int(QByteArray("-lcksofu").indexOf(kind));
}

using Calls = QList<QPair<int, int>>;

// Runs apply with a callback that only notes property and index, so a test can compare both the
// set of calls and their order.
Calls visit(GPM::GraphicsApplyTargets flags, int curves) {
    Calls calls;
    GPM::apply([&](GPM::GraphicsProperty p, int i) { calls << qMakePair(int(p), i); }, flags,
               curves);
    return calls;
}

// Builds the expected calls for first to last, both included, with one index for the whole run.
// Numbers in skip are left out, which serves groups with gaps.
Calls range(int first, int last, QList<int> skip = {}, int index = 0) {
    Calls calls;
    for (int p = first; p <= last; ++p)
        if (!skip.contains(p)) calls << qMakePair(p, index);
    return calls;
}

} // namespace

class PropertyVocabularyTest : public QObject {
    Q_OBJECT

  private slots:
    void enumerationMatchesTheTable() {
        const QMetaEnum e = QMetaEnum::fromType<GPM::GraphicsProperty>();
        QCOMPARE(QByteArray(e.name()), QByteArray("GraphicsProperty"));
        QStringList expectedKeys;
        for (const Row& row : TABLE) {
            const QStringList keys = QString(row.keys).split(' ');
            expectedKeys << keys;
            // Each alias must lead to the number, while the way back yields only the first. For 44
            // both names resolve, but valueToKey gives "LastXAxisSetting".
            for (const QString& key : keys)
                QCOMPARE(e.keyToValue(key.toLatin1().constData()), row.value);
            QCOMPARE(QString(e.valueToKey(row.value)), keys.first());
            QCOMPARE(GPM::keyName(GPM::GraphicsProperty(row.value)), keys.first());
            QCOMPARE(int(GPM::propertyType(GPM::GraphicsProperty(row.value))),
                     kindNumber(row.kind));
        }
        // No key beyond the table, and none left out.
        QStringList actualKeys;
        // The lookups above would not notice an extra key in the enumeration. Comparing the full
        // lists does, and it also fixes the declaration order.
        for (int i = 0; i < e.keyCount(); ++i) actualKeys << e.key(i);
        QCOMPARE(actualKeys, expectedKeys);
        // 0 lies between UnknownProperty and FirstSetting without a name. Like 123, just past the
        // end, it must still give the "none" kind, 0, when asked for its editor.
        QVERIFY(e.valueToKey(0) == nullptr);
        QCOMPARE(int(GPM::propertyType(GPM::GraphicsProperty(0))), 0);
        QCOMPARE(int(GPM::propertyType(GPM::GraphicsProperty(123))), 0);
    }

    void otherEnumerationsAreRegistered() {
        QCOMPARE(QByteArray(QMetaEnum::fromType<GPM::GraphicsPropertyType>().name()),
                 QByteArray("GraphicsPropertyType"));
        const QMetaEnum types = QMetaEnum::fromType<GPM::GraphicsPropertyType>();
        // 6 is also the position of 'f' in kindNumber, which ties the letters of the table to the
        // real enumeration.
        QCOMPARE(QByteArray(types.valueToKey(6)), QByteArray("GraphicsFontProperty"));
        const QMetaEnum camera = QMetaEnum::fromType<GPM::CameraPreset>();
        QCOMPARE(QByteArray(camera.name()), QByteArray("CameraPreset"));
        // The values from -1 to 23 make 25, the same as the number of keys.
        QCOMPARE(camera.keyCount(), 25);
        QCOMPARE(camera.keyToValue("CameraPresetNone"), -1);
        QCOMPARE(camera.keyToValue("CameraPresetIsometricLeft"), 12);
        QCOMPARE(camera.keyToValue("CameraPresetDirectlyBelow"), 23);
    }

    // Each group holds the properties of the table with its flag, in value
    // order; all seven flags with five curves make 147 calls.
    void groupsMatchTheTable() {
        // The flags double from 1 to 32. The curve flag, 64, is not part of this loop because its
        // properties are visited once per curve and not once in all.
        for (int flag = 1; flag <= 32; flag <<= 1) {
            Calls expected;
            for (const Row& row : TABLE)
                if (row.group == flag) expected << qMakePair(row.value, 0);
            QCOMPARE(visit(GPM::GraphicsApplyTargets(flag), 0), expected);
        }
        // 127 sets all seven flags, and a curve count of -1 stands for five curves. That gives 72
        // calls outside the curves, from 22 + 17 + 17 + 3 + 4 + 9, plus 15 * 5 = 75, so 147.
        Calls all = visit(GPM::GraphicsApplyTargets(127), -1);
        QCOMPARE(all.size(), 147);
        QCOMPARE(all.first(), qMakePair(2, 0));
        QCOMPARE(all.last(), qMakePair(106, 4));
    }

    void applyVisitsInFlagThenValueOrder() {
        QCOMPARE(visit(GPM::ApplyTargetXAxis, 0), range(25, 41));
        // 83 and 84, the tick label format and angle of the z axis, sit inside the span but belong
        // to no group. The x axis range ends at 41 for the same reason.
        QCOMPARE(visit(GPM::ApplyTargetSurface, 0), range(78, 88, {83, 84}));
        Calls three;
        // The curve is the outer loop and the property the inner one: curve 0 gets 92 to 106
        // before curve 1 begins.
        for (int curve = 0; curve < 3; ++curve) three << range(92, 106, {}, curve);
        QCOMPARE(visit(GPM::ApplyTargetCurves, 3), three);
        // -1 means the default of five curves and gives 75 calls, while 0 really means none. The
        // two must not be mixed up.
        QCOMPARE(visit(GPM::ApplyTargetCurves, -1).size(), 75);
        QVERIFY(visit(GPM::ApplyTargetCurves, 0).isEmpty());
        // Flags are taken in ascending order whatever the order they are given in.
        QCOMPARE(visit(GPM::ApplyTargetYAxis | GPM::ApplyTargetGeneral, 0),
                 range(2, 23) + range(45, 61));
    }

    void targetsPerCategory_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("without");
        QTest::addColumn<int>("with");
        // 47 is 1 + 2 + 4 + 8 + 32: general, both axes, levels and surface. Adding the curve flag,
        // 64, gives 111.
        QTest::newRow("surface") << 7 << 47 << 111;
        // Contour takes the label flag, 16, where surface takes 32, so 31 without curves and 95
        // with them.
        QTest::newRow("contour") << 8 << 31 << 95;
        // The remaining categories, and the unknown one, -1, get general and both axes only: 1 + 2
        // + 4 = 7, or 71 with curves.
        for (int c : {1, 2, 3, 4, 5, 6, -1})
            QTest::newRow(qPrintable(QString("category %1").arg(c))) << c << 7 << 71;
    }
    void targetsPerCategory() {
        QFETCH(int, category);
        QFETCH(int, without);
        QFETCH(int, with);
        QCOMPARE(int(GPM::targets(GraphicsUtil::Category(category), false)), without);
        QCOMPARE(int(GPM::targets(GraphicsUtil::Category(category), true)), with);
    }

    void singletonsAndLookups() {
        // Singletons are CurveBarStacked, 103, and the four sync switches from 109 to 112. The
        // loop also checks that no other number in the span is reported as one.
        for (int p = -1; p <= 122; ++p)
            QCOMPARE(GPM::isSingletonProperty(GPM::GraphicsProperty(p)),
                     p == 103 || (p >= 109 && p <= 112));
        GPM manager;
        QCOMPARE(int(manager.propertyFromString("TitleCaption")), 3);
        // Lookup by name is case-sensitive. A miss, like an empty name, gives -1, which is
        // UnknownProperty, so callers can test for that value.
        QCOMPARE(int(manager.propertyFromString("titlecaption")), -1);
        // A second name of a number is found as well, although keyName would answer 44 with the
        // first one.
        QCOMPARE(int(manager.propertyFromString("FirstYAxisSetting")), 44);
        QCOMPARE(int(manager.propertyFromString("")), -1);
        QCOMPARE(int(manager.propertyFromString("NoSuchProperty")), -1);
    }
};
ORVIK_QT_TEST(PropertyVocabularyTest)
#include "vocabulary_test.moc"
