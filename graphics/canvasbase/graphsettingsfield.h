// The numbered settings of graph windows, views, shapes and text boxes. The
// values 1-120 are those of the graph property manager's properties of the
// same names, so a setting passes between the two by its number. GfxWindow
// derives from GraphSettings, so the enum reads as GfxWindow::GraphSettingsField;
// code that needs only the numbers includes this header alone.
#pragma once

#include <QtCore/QObject>

class GraphSettings {
    Q_GADGET

  public:
    // Gaps are numbers no setting uses; the meta-object lists the keys in
    // this order.
    enum GraphSettingsField {
        FirstSetting = 1,
        GeneralBGColor = 2,
        TitleCaption = 3,
        TitleFont = 4,
        TitleColor = 5,
        TitleInterpreter = 6,

        LegendEnabled = 7,
        LegendFont = 8,
        LegendColor = 9,
        LegendBGColor = 10,
        LegendOpacity = 11,
        LegendOrientation = 15,
        LegendInterpreter = 16,
        LegendBorderStyle = 17,
        LegendBorderColor = 18,
        LegendBorderWidth = 19,
        LegendTitleCaption = 20,
        LegendTitleFont = 21,
        LegendTitleColor = 22,
        LegendTitleInterpreter = 23,

        XAxisLabel = 25,
        XAxisEnabled = 26,
        XAxisRangeMin = 115,
        XAxisRangeMax = 116,
        XAxisLabelFont = 27,
        XAxisLabelColor = 28,
        XAxisLabelInterpreter = 29,
        XAxisNumberFont = 30,
        XAxisNumberColor = 31,
        XAxisLineStyle = 32,
        XAxisLineWidth = 33,
        XAxisLineColor = 34,
        XAxisLineTicksDisplay = 35,
        XAxisGridLineStyle = 36,
        XAxisGridLineWidth = 37,
        XAxisGridLineColor = 38,
        XAxisMinorGridLineStyle = 39,
        XAxisMinorGridLineWidth = 40,
        XAxisMinorGridLineColor = 41,

        YAxisLabel = 45,
        YAxisEnabled = 46,
        YAxisRangeMin = 117,
        YAxisRangeMax = 118,
        YAxisLabelFont = 47,
        YAxisLabelColor = 48,
        YAxisLabelInterpreter = 49,
        YAxisNumberFont = 50,
        YAxisNumberColor = 51,
        YAxisLineStyle = 52,
        YAxisLineWidth = 53,
        YAxisLineColor = 54,
        YAxisLineTicksDisplay = 55,
        YAxisGridLineStyle = 56,
        YAxisGridLineWidth = 57,
        YAxisGridLineColor = 58,
        YAxisMinorGridLineStyle = 59,
        YAxisMinorGridLineWidth = 60,
        YAxisMinorGridLineColor = 61,

        ZAxisLabel = 78,
        ZAxisLabelFont = 79,
        ZAxisLabelColor = 80,
        ZAxisGridLineStyle = 81,
        ZAxisGridLineColor = 82,
        ZAxisRangeMin = 119,
        ZAxisRangeMax = 120,

        // Settings above this one rebuild a 2-D window's whole item.
        StartFullRefreshSettings = 66,
        ZLevelCount = 67,
        ZLevelValues = 68,
        ContourLabelsShow = 72,
        ContourLabelsFormat = 73,
        ContourLabelsPrecision = 74,
        ContourLabelsFont = 75,
        SurfaceWireframeShow = 85,
        SurfaceLighting = 86,
        SurfaceCameraAngle = 87,
        SurfaceZoomLevel = 88,
        ZLevelColors = 69,

        CurveLabel = 92,
        CurveColor = 93,
        CurveFillColor = 94,
        CurveFillOpacity = 95,
        CurveFillPattern = 96,
        CurveLineWidth = 97,
        CurveStyle = 98,
        CurveSymbol = 99,
        CurveSymbolWidth = 100,
        CurveSymbolLineWidth = 101,
        CurveSymbolLineColor = 102,
        CurveBarStacked = 103,
        CurveBarWidth = 104,
        CurveJitterRange = 105,
        CurveBoxGroupSpacing = 106,

        SceneFirstSetting = 123,
        SceneFixedSize = 123,
        SceneWidth = 124,
        SceneHeight = 125,
        SceneUnits = 126,
        SceneFixedRatio = 127,
        SceneDPI = 128,
        SceneBGColor = 129,
        SceneLastSetting = 129,

        BorderStyle = 130,
        BorderWidth = 131,
        BorderColor = 132,
        FillColor = 133,
        FillOpacity = 134,
        ArrowEnabled = 135,
        ArrowStartSize = 136,
        ArrowEndSize = 137,
        TextFont = 138,
        TextColor = 139,
        TextAlignment = 140,
        TextInterpreter = 141,
        TextContent = 142,
        TextOriginHorizontalPosition = 143,
        TextOriginVerticalPosition = 144
    };
    Q_ENUM(GraphSettingsField)

    // The key name of a setting ("TitleFont"); a null string for a number
    // that is no key.
    static QString graphSettingString(int setting);
};
