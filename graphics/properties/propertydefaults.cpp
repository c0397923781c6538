// Default values of the graph properties per graph category, and the option
// lists of the combo-box properties.
#include <QtCore/QMetaEnum>
#include <QtCore/QRegularExpression>

#include "properties/graphtables.h"
#include "properties/graphicspropertymanager.h"

using GPM = GraphicsPropertyManager;

namespace {

// The comma-separated form of QFont::toString, starting with family and point size; propertyValue
// returns a font editor's value in the same form.
const QString DEFAULT_FONT = QStringLiteral("Verdana,10,-1,5,50,0,0,0,0,0");

// "CameraPresetIsometricLeftHigh" -> "Isometric Left High"; capitals after a
// capital stay together ("CW45").
QStringList cameraPresetTexts() {
    // valueToKey gives the enumerators' names at run time, so renaming a preset also changes the
    // text shown to users.
    const QMetaEnum presets = QMetaEnum::fromType<GPM::CameraPreset>();
    // The first lookbehind spares the capital at the start, the second one that follows another
    // capital. After mid(12) has dropped "CameraPreset", "IsometricLeftHigh" gets a space before L
    // and H, while the W of "CW45" gets none.
    static const QRegularExpression capital(QStringLiteral("(?<!^)(?<![A-Z])([A-Z])"));
    QStringList texts;
    // The rows follow the enum's numeric order. The combo box reports its row as the value, so row
    // and preset agree only while CameraPresetFrontLow is 0 and the presets are numbered without
    // gaps.
    for (int preset = GPM::CameraPresetFrontLow; preset <= GPM::CameraPresetDirectlyBelow; ++preset)
        texts << QString::fromLatin1(presets.valueToKey(preset))
                     .mid(12)
                     .replace(capital, QStringLiteral(" \\1"));
    return texts;
}

// Colours do not wrap round: with five entries, index 4 gives "#a6d854", while 5 or -1 gives an
// invalid QVariant, which means no default.
QVariant colorAt(int index) {
    if (index < 0 || index >= GraphTables::DEFAULT_COLORS.size()) return QVariant();
    return GraphTables::DEFAULT_COLORS[index];
}

} // namespace

// Gives the value a property has before anyone sets it, as a QVariant whose type varies with the
// property: text, int, bool, double or string list. Only the line and fill colours of curves
// depend on index; several curve properties depend on category. An invalid QVariant means there is
// no default.
QVariant GraphicsPropertyManager::propertyDefaultValue(GraphicsProperty property,
                                                       GraphicsUtil::Category category, int index) {
    using C = GraphicsUtil;
    const GraphicsUtil::StyleSymbolInfo style = GraphicsUtil::graphStyleSymbolInfo(category);
    switch (property) {
    case GeneralBGColor:
    case LegendBGColor:
        return QStringLiteral("#ffffff");
    case TitleCaption:
    case LegendTitleCaption:
    case XAxisLabel:
    case YAxisLabel:
    case ZAxisLabel:
    case CurveLabel:
    case CurveSymbolLineColor:
        return QString("");
    case TitleFont:
    case LegendFont:
    case LegendTitleFont:
    case XAxisLabelFont:
    case XAxisNumberFont:
    case YAxisLabelFont:
    case YAxisNumberFont:
    case ContourLabelsFont:
    // The z-axis label takes the same font as every other text, not the
    // application's.
    case ZAxisLabelFont:
        return DEFAULT_FONT;
    case TitleColor:
    case LegendColor:
    case LegendTitleColor:
    case XAxisLabelColor:
    case XAxisNumberColor:
    case XAxisLineColor:
    case YAxisLabelColor:
    case YAxisNumberColor:
    case YAxisLineColor:
    case ZAxisLabelColor:
        return QStringLiteral("#000000");
    case TitleInterpreter:
    case LegendInterpreter:
    case LegendTitleInterpreter:
    case XAxisLabelInterpreter:
    case YAxisLabelInterpreter:
    case LegendPositionVertical:
    case LegendPositionHorizontal:
    case LegendPositionInside:
    case LegendPositionOrientation:
    case XAxisLineTicksDisplay:
    case YAxisLineTicksDisplay:
    case XAxisGridLineStyle:
    case XAxisMinorGridLineStyle:
    case YAxisGridLineStyle:
    case YAxisMinorGridLineStyle:
    case CurveBarStacked:
        // For the combo boxes this is row 0 of the list from comboPropertyDefaultOptions: "HTML",
        // "Top", "Right", "Inside", "Best", "Outside", "None" or "Side by Side". Reordering such a
        // list changes the default too.
        return 0;
    case LegendEnabled:
    case CurveSymbolSyncSymbolLineWidth:
    case CurveSymbolSyncSymbolLineColor:
        return true;
    case LegendOpacity:
    case CurveFillOpacity:
        return 75;
    case LegendBorderStyle:
    case LegendBorderWidth:
    case XAxisShow:
    case XAxisLineStyle:
    case XAxisLineWidth:
    case XAxisGridLineWidth:
    case XAxisMinorGridLineWidth:
    case YAxisShow:
    case YAxisLineStyle:
    case YAxisLineWidth:
    case YAxisGridLineWidth:
    case YAxisMinorGridLineWidth:
    case ContourLabelsShow:
    case ZAxisGridLineStyle:
    case SurfaceWireframeShow:
        // The meaning of 1 depends on the property: a width of 1, or row 1 of a list, which is
        // "Solid Line" for axis line styles, "Default" for XAxisShow and "On" for
        // ZAxisGridLineStyle.
        return 1;
    case LegendBorderColor:
        return QStringLiteral("#cccccc");
    case XAxisGridLineColor:
    case YAxisGridLineColor:
    case XAxisMinorGridLineColor:
    case YAxisMinorGridLineColor:
    case ZAxisGridLineColor:
        return QStringLiteral("#e2e2e2");
    case ZLevelCount:
        return 10;
    case ZLevelColors:
        return GraphTables::VIRIDIS_COLOR_MAP;
    case ContourLabelsFormat:
    case ContourLabelsPrecision:
        // As a format, 3 is the row of 'g' in SCI_FORMAT_FLAGS; as a precision it is the number
        // itself.
        return 3;
    case SurfaceLighting:
        return 5;
    case SurfaceCameraAngle:
        return int(CameraPresetIsometricLeft);
    case SurfaceZoomLevel:
        return 70;
    case CurveLineColor:
        // The sync default is asked first, because a following line has no colour of its own. Bar
        // thus gives "", Area white, Box black, and Scatter with index 1 the palette's "#8da0cb".
        if (propertyDefaultValue(CurveSyncLineColor, category, index).toBool()) return QString("");
        if (category == C::Area) return QStringLiteral("#ffffff");
        if (category == C::Box) return QStringLiteral("#000000");
        return colorAt(index);
    case CurveFillColor:
        // Only Bar, Box and Area get past this test, so only their fills take palette colours; Bar
        // with index 2 gives "#66c2a5".
        if (propertyDefaultValue(CurveSyncFillColor, category, index).toBool()) return QString("");
        return colorAt(index);
    case CurveFillPattern:
        // Rows of FILL_PATTERNS: "No Fill" for scatter plots, "Solid" for the other categories.
        return category == C::Scatter ? 0 : 1;
    case CurveLineWidth:
        return int(style.lineWidth);
    case CurveLineStyle:
        return int(style.lineStyle);
    case CurveSymbol:
        // setPropertyValue compares this number with the item data, not the row, so 0 selects
        // "Ellipse" in row 1.
        return int(style.symbol);
    case CurveSymbolWidth:
        return category == C::Box ? 5 : 10;
    case CurveSymbolLineWidth:
        return category == C::Box ? 1 : -1;
    case CurveBarWidth:
        return 0.5;
    case CurveJitterRange:
    case CurveBoxGroupSpacing:
        return 0.0;
    case CurveSyncLineColor:
        return category == C::Bar;
    case CurveSyncFillColor:
        return category != C::Bar && category != C::Box && category != C::Area;
    default:
        return QVariant();
    }
}

QStringList GraphicsPropertyManager::comboPropertyDefaultOptions(GraphicsProperty property) const {
    // The type test keeps other editors from receiving options; an id outside 6 to 103 gets an
    // empty list even if its type is a combo box.
    if (propertyType(property) != GraphicsComboBoxProperty || property < 6 || property > 103)
        return QStringList();
    switch (property) {
    case TitleInterpreter:
    case LegendInterpreter:
    case LegendTitleInterpreter:
    case XAxisLabelInterpreter:
    case YAxisLabelInterpreter:
        return GraphTables::TEXT_INTERPRETERS;
    case LegendPositionVertical:
        return {"Top", "Middle", "Bottom"};
    case LegendPositionHorizontal:
        // The order is part of the stored value: the default 0 means "Right", so sorting these
        // texts from left to right would move legends.
        return {"Right", "Center", "Left"};
    case LegendPositionInside:
        return {"Inside", "Outside"};
    case LegendPositionOrientation:
        return {"Best", "Horizontal", "Vertical"};
    case LegendBorderStyle:
    case XAxisLineStyle:
    case XAxisGridLineStyle:
    case XAxisMinorGridLineStyle:
    case YAxisLineStyle:
    case YAxisGridLineStyle:
    case YAxisMinorGridLineStyle:
    case CurveLineStyle:
        return GraphTables::XY_STYLES;
    case XAxisShow:
    case YAxisShow:
        return GraphTables::AXIS_ENABLE_OPTIONS;
    case XAxisLineTicksDisplay:
    case YAxisLineTicksDisplay:
        return GraphTables::AXIS_TICS_DISPLAY_OPTIONS;
    case ContourLabelsFormat:
        return GraphTables::SCI_FORMAT_FLAGS;
    case ZAxisGridLineStyle:
        return {"Off", "On"};
    case SurfaceCameraAngle: {
        // Built on the first request and kept, so the enum lookup and the pattern replacement run
        // once.
        static const QStringList presets = cameraPresetTexts();
        return presets;
    }
    case CurveFillPattern:
        return GraphTables::FILL_PATTERNS;
    case CurveSymbol:
        return GraphTables::XY_SYMBOLS;
    case CurveBarStacked:
        return GraphTables::BAR_STACKED_OPTIONS;
    default:
        return QStringList();
    }
}

// Symbols are numbered from -1: row 0, "None", carries -1 and row 1, "Ellipse", carries 0. For
// other properties the data stays invalid, which makes propertyValue fall back to the row number.
QVariant GraphicsPropertyManager::comboDataValue(GraphicsProperty property, int index) const {
    if (property == CurveSymbol) return index - 1;
    return QVariant();
}
