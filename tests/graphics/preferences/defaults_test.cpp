// Defaults of the graph properties per category and the combo-box options.
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;
using C = GraphicsUtil;

// Registers the enum as a metatype so that it can be the type of a test-data column. addColumn and
// QFETCH in the defaults test store and fetch each cell by its metatype.
Q_DECLARE_METATYPE(GPM::GraphicsProperty)

class PropertyDefaultsTest : public QObject {
    Q_OBJECT

  private slots:
    // Spot-checks the shared lists. Their order matters as much as their content, because default
    // values and combo rows refer to entries by position: inserting or moving an entry changes
    // what an index means.
    void constantLists() {
        // The position is the curve index: curve 0 takes "#fc8d62", curve 2 "#66c2a5" and curve 4
        // "#a6d854". With five entries there is no colour for curve 5, which the last row of
        // defaults_data relies on.
        QCOMPARE(GraphPreferencesData::DEFAULT_COLORS,
                 QStringList({"#fc8d62", "#8da0cb", "#66c2a5", "#e78ac3", "#a6d854"}));
        QCOMPARE(GraphPreferencesData::VIRIDIS_COLOR_MAP,
                 QStringList({"#440154", "#404387", "#29788e", "#22a784", "#79d151", "#fde724"}));
        QCOMPARE(
            GraphPreferencesData::RESERVED_THEMES,
            QStringList({"XY", "Scatter", "Polar", "Bar", "Surface", "Box", "Area", "Contour"}));
        // Entry 3 is the one the contour format default points at, so these two positions must not
        // move.
        QCOMPARE(GraphPreferencesData::SCI_FORMAT_FLAGS.at(2), QString("f ([-]9.9"));
        QCOMPARE(GraphPreferencesData::SCI_FORMAT_FLAGS.at(3),
                 QString("g (most concise of 'e' or 'f')"));
        // The 16 names pair with the data values -1 to 14 that comboOptions checks at both ends,
        // so the last name, "Hexagon", stands for 14 and not for 15.
        QCOMPARE(GraphPreferencesData::XY_SYMBOLS.size(), 16);
        QCOMPARE(GraphPreferencesData::XY_SYMBOLS.last(), QString("Hexagon"));
        QCOMPARE(GraphPreferencesData::FILL_PATTERNS.size(), 15);
        QCOMPARE(GraphPreferencesData::FILL_PATTERNS.at(12), QString("B Diag Pattern"));
        QCOMPARE(GraphPreferencesData::XY_STYLES.at(5), QString("Dash Dot Dot Line"));
        QCOMPARE(GraphPreferencesData::TEXT_ORIGIN_VERTICAL_POSITIONS,
                 QStringList({"Top", "Center", "Bottom"}));
        QCOMPARE(GraphPreferencesData::BAR_STACKED_OPTIONS,
                 QStringList({"Side by Side", "Stacked"}));
    }

    // Each row gives a property, a category number, a curve and the expected default. The numbers
    // match the row names: 1 Bar, 2 Scatter, 3 Box, 4 Polar, 5 Area, 6 XY, 8 Contour. The values
    // -1 and 42 name no category and test the fallback.
    void defaults_data() {
        QTest::addColumn<GPM::GraphicsProperty>("property");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("curve");
        QTest::addColumn<QVariant>("expected");
        // An invalid variant stands for "no default at all". It differs from "" and from 0, which
        // are real defaults in other rows.
        const QVariant none;
        const QString font = "Verdana,10,-1,5,50,0,0,0,0,0";
        QTest::newRow("line colour XY curve 2")
            << GPM::CurveLineColor << 6 << 2 << QVariant("#66c2a5");
        // The empty string is a valid default that marks a colour as following another one. Curve
        // 2 would otherwise get "#66c2a5", as it does for XY.
        QTest::newRow("line colour Bar follows fill")
            << GPM::CurveLineColor << 1 << 2 << QVariant("");
        QTest::newRow("line colour Area") << GPM::CurveLineColor << 5 << 2 << QVariant("#ffffff");
        QTest::newRow("line colour Box") << GPM::CurveLineColor << 3 << 2 << QVariant("#000000");
        // An unknown category still picks the line colour by curve: index 4 is the last entry of
        // DEFAULT_COLORS.
        QTest::newRow("line colour without category")
            << GPM::CurveLineColor << -1 << 4 << QVariant("#a6d854");
        // Fill colours work the other way round from line colours: Bar and Box take the list entry
        // of the curve, while XY and an unknown category give "".
        QTest::newRow("fill colour Bar curve 0")
            << GPM::CurveFillColor << 1 << 0 << QVariant("#fc8d62");
        QTest::newRow("fill colour Box curve 1")
            << GPM::CurveFillColor << 3 << 1 << QVariant("#8da0cb");
        QTest::newRow("fill colour XY follows line")
            << GPM::CurveFillColor << 6 << 0 << QVariant("");
        QTest::newRow("fill colour without category")
            << GPM::CurveFillColor << -1 << 0 << QVariant("");
        // -1 is the data value of the "None" symbol and 0 that of the first real one, so XY and
        // Polar start without symbols.
        QTest::newRow("symbol XY") << GPM::CurveSymbol << 6 << 0 << QVariant(-1);
        QTest::newRow("symbol Polar") << GPM::CurveSymbol << 4 << 0 << QVariant(-1);
        QTest::newRow("symbol Scatter") << GPM::CurveSymbol << 2 << 0 << QVariant(0);
        QTest::newRow("symbol Contour") << GPM::CurveSymbol << 8 << 0 << QVariant(0);
        QTest::newRow("symbol without category") << GPM::CurveSymbol << -1 << 0 << QVariant(0);
        QTest::newRow("fill pattern Scatter") << GPM::CurveFillPattern << 2 << 0 << QVariant(0);
        QTest::newRow("fill pattern Bar") << GPM::CurveFillPattern << 1 << 0 << QVariant(1);
        QTest::newRow("line width Bar") << GPM::CurveLineWidth << 1 << 0 << QVariant(1);
        QTest::newRow("line width Box") << GPM::CurveLineWidth << 3 << 0 << QVariant(1);
        QTest::newRow("line width XY") << GPM::CurveLineWidth << 6 << 0 << QVariant(2);
        QTest::newRow("line width without category")
            << GPM::CurveLineWidth << 42 << 0 << QVariant(2);
        QTest::newRow("line style") << GPM::CurveLineStyle << 3 << 0 << QVariant(1);
        QTest::newRow("symbol width Box") << GPM::CurveSymbolWidth << 3 << 0 << QVariant(5);
        QTest::newRow("symbol width XY") << GPM::CurveSymbolWidth << 6 << 0 << QVariant(10);
        QTest::newRow("symbol line width Box")
            << GPM::CurveSymbolLineWidth << 3 << 0 << QVariant(1);
        // -1 does for a number what "" does for a colour: it marks the width as following another
        // one. Box has its own width of 1 instead.
        QTest::newRow("symbol line width follows")
            << GPM::CurveSymbolLineWidth << 6 << 0 << QVariant(-1);
        QTest::newRow("bar width") << GPM::CurveBarWidth << 1 << 0 << QVariant(0.5);
        QTest::newRow("jitter") << GPM::CurveJitterRange << 2 << 0 << QVariant(0.0);
        // The sync defaults are expected as bool, whereas the axis switch further down is expected
        // as the int 1. The type check in defaults tells the two apart.
        QTest::newRow("sync line Bar") << GPM::CurveSyncLineColor << 1 << 0 << QVariant(true);
        QTest::newRow("sync line XY") << GPM::CurveSyncLineColor << 6 << 0 << QVariant(false);
        QTest::newRow("sync fill Area") << GPM::CurveSyncFillColor << 5 << 0 << QVariant(false);
        QTest::newRow("sync fill Polar") << GPM::CurveSyncFillColor << 4 << 0 << QVariant(true);
        QTest::newRow("sync symbol colour")
            << GPM::CurveSymbolSyncSymbolLineColor << 3 << 0 << QVariant(true);
        QTest::newRow("background") << GPM::GeneralBGColor << 6 << 0 << QVariant("#ffffff");
        QTest::newRow("title caption") << GPM::TitleCaption << 6 << 0 << QVariant("");
        QTest::newRow("title font") << GPM::TitleFont << 6 << 0 << QVariant(font);
        QTest::newRow("x label font") << GPM::XAxisLabelFont << 6 << 0 << QVariant(font);
        QTest::newRow("z label font as every font")
            << GPM::ZAxisLabelFont << 7 << 0 << QVariant(font);
        QTest::newRow("legend enabled") << GPM::LegendEnabled << 6 << 0 << QVariant(true);
        QTest::newRow("legend opacity") << GPM::LegendOpacity << 6 << 0 << QVariant(75);
        QTest::newRow("legend border colour")
            << GPM::LegendBorderColor << 6 << 0 << QVariant("#cccccc");
        QTest::newRow("legend border width") << GPM::LegendBorderWidth << 6 << 0 << QVariant(1);
        QTest::newRow("grid colour")
            << GPM::YAxisMinorGridLineColor << 6 << 0 << QVariant("#e2e2e2");
        QTest::newRow("grid style") << GPM::XAxisGridLineStyle << 6 << 0 << QVariant(0);
        QTest::newRow("axis show") << GPM::YAxisShow << 6 << 0 << QVariant(1);
        QTest::newRow("levels") << GPM::ZLevelCount << 8 << 0 << QVariant(10);
        QTest::newRow("level colours")
            << GPM::ZLevelColors << 8 << 0 << QVariant(GraphPreferencesData::VIRIDIS_COLOR_MAP);
        // The default is a row of SCI_FORMAT_FLAGS, not a format letter; constantLists shows that
        // row 3 is the "g" entry.
        QTest::newRow("contour format is g") << GPM::ContourLabelsFormat << 8 << 0 << QVariant(3);
        QTest::newRow("lighting") << GPM::SurfaceLighting << 7 << 0 << QVariant(5);
        // Row 12 of the camera options, which comboOptions shows to be "Isometric Left".
        QTest::newRow("camera") << GPM::SurfaceCameraAngle << 7 << 0 << QVariant(12);
        QTest::newRow("zoom") << GPM::SurfaceZoomLevel << 7 << 0 << QVariant(70);
        // From here on the rows expect no default, so only the validity of the result is compared.
        QTest::newRow("level values") << GPM::ZLevelValues << 8 << 0 << none;
        QTest::newRow("x tic format") << GPM::XAxisTicLabelFormat << 6 << 0 << none;
        QTest::newRow("range") << GPM::XAxisRangeMin << 6 << 0 << none;
        QTest::newRow("marker") << GPM::LastSync << 6 << 0 << none;
        QTest::newRow("unknown") << GPM::UnknownProperty << 6 << 0 << none;
        // Curve 5 is one past the five colours. The default does not wrap round to curve 0, unlike
        // the editor lookup, which takes the index mod 5.
        QTest::newRow("line colour of curve 5") << GPM::CurveLineColor << 6 << 5 << none;
    }
    // Asks the static function directly, so no manager or widget is involved and the result
    // depends on the three arguments alone.
    void defaults() {
        QFETCH(GPM::GraphicsProperty, property);
        QFETCH(int, category);
        QFETCH(int, curve);
        QFETCH(QVariant, expected);
        const QVariant value = GPM::propertyDefaultValue(property, C::Category(category), curve);
        // Validity comes first, so that a missing default cannot pass for an empty string or a
        // zero.
        QCOMPARE(value.isValid(), expected.isValid());
        if (expected.isValid()) {
            // QVariant equality can convert between numeric types, so a bool true might equal an
            // int 1. Comparing the types first rules that out.
            QCOMPARE(value.userType(), expected.userType());
            QCOMPARE(value, expected);
        }
    }

    // The manager has no editors here: the option lists depend on the property alone.
    void comboOptions() {
        GPM manager;
        const QStringList camera = manager.comboPropertyDefaultOptions(GPM::SurfaceCameraAngle);
        // The size and a few positions pin the order. Row 12 is the default camera, rows 17 and 18
        // are a pair that is easily swapped, and row 23 is the last.
        QCOMPARE(camera.size(), 24);
        QCOMPARE(camera.at(0), QString("Front Low"));
        QCOMPARE(camera.at(12), QString("Isometric Left"));
        QCOMPARE(camera.at(17), QString("Directly Above CW45"));
        QCOMPARE(camera.at(18), QString("Directly Above CCW45"));
        QCOMPARE(camera.at(23), QString("Directly Below"));
        // Colour and check box properties have no options and give an empty list.
        QVERIFY(manager.comboPropertyDefaultOptions(GPM::GeneralBGColor).isEmpty());
        QVERIFY(manager.comboPropertyDefaultOptions(GPM::CurveSyncLineColor).isEmpty());
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::LegendPositionHorizontal),
                 QStringList({"Right", "Center", "Left"}));
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::LegendPositionOrientation),
                 QStringList({"Best", "Horizontal", "Vertical"}));
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::ZAxisGridLineStyle),
                 QStringList({"Off", "On"}));
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::LegendBorderStyle),
                 GraphPreferencesData::XY_STYLES);
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::YAxisLineTicksDisplay),
                 QStringList({"Outside", "Inside", "Hidden"}));
        QCOMPARE(manager.comboPropertyDefaultOptions(GPM::ContourLabelsFormat),
                 GraphPreferencesData::SCI_FORMAT_FLAGS);
        // Symbol rows carry data one less than their row: row 0 gives -1 and row 15 gives 14. Line
        // styles carry no data, so their lookup is invalid and the row itself is the value.
        QCOMPARE(manager.comboDataValue(GPM::CurveSymbol, 0), QVariant(-1));
        QCOMPARE(manager.comboDataValue(GPM::CurveSymbol, 15), QVariant(14));
        QVERIFY(!manager.comboDataValue(GPM::CurveLineStyle, 1).isValid());
    }
};
// The .moc include after this line is needed because a Q_OBJECT class defined in a source file has
// its meta-object code generated into that .moc file.
ORVIK_QT_TEST(PropertyDefaultsTest)
#include "defaults_test.moc"
