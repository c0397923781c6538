// Where each property lives in a graph record, how values are converted on
// the way in and out, and whole records stored in a settings store under the
// property key names.
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>

#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "properties/graphtables.h"
#include "properties/fonttext.h"
#include "properties/graphicspropertymanager.h"

using GPM = GraphicsPropertyManager;

namespace {

// The contour label format is stored as the letter of a number format; the
// editor and the defaults speak of the option index in this order.
constexpr char FORMAT_LETTERS[] = "eEfgG";

// The size N is deduced from the array itself, so a caller cannot pass a length that differs from
// the field's; a plain char pointer does not compile here.
template <std::size_t N> void setText(char (&field)[N], const QVariant& value) {
    GraphTables::copyToField(field, N, value.toString());
}

template <std::size_t N> QString text(const char (&field)[N]) {
    // Fields are NUL-terminated by their writers; strnlen guards a record
    // filled by other means.
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

// Integers from a settings store may arrive as "true"/"false" texts.
int intOf(const QVariant& value) {
    // The text "12" converts directly to 12. "true" fails toInt() and becomes 1 through toBool(),
    // which is false only for an empty text, "0" or "false". A value of another type that cannot
    // be converted gives 0.
    bool ok = false;
    int n = value.toInt(&ok);
    if (!ok && value.userType() == QMetaType::QString) return value.toBool() ? 1 : 0;
    return n;
}

// Accepts a ready QFont or the text form of one, so both kinds of value that readSetting() returns
// for fonts can be written back. The application's font is handed to the text parser as its base.
QFont fontOf(const QVariant& value) {
    if (value.userType() == QMetaType::QFont) return value.value<QFont>();
    // The application's font needs a GUI application; a plain core
    // application (or none) gives Qt's default font.
    QFont font = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                     ? QGuiApplication::font()
                     : QFont();
    return fontFromText(value.toString(), font);
}

// Only the family and the point size are written; weight, slant and other attributes of the font
// are not carried into the record. Qt reports a point size of -1 for a font that was sized in
// pixels.
void setFont(fontType& font, const QVariant& value) {
    const QFont f = fontOf(value);
    GraphTables::copyToField(font.face, sizeof font.face, f.family());
    font.size = f.pointSize();
}

// The stored size passes through drawnFontSize() first, so the font read back has the size used
// for drawing. Where that is not positive, -1 makes QFont take its default size.
QFont font(const fontType& f) {
    const int size = GraphicsUtil::drawnFontSize(f.size);
    return QFont(text(f.face), size > 0 ? size : -1);
}

// Picks the axis by property number and, for x and y, by index: 117 with index 1 gives yAxis[1],
// and any index but 0 or 1 gives null. Every other number falls through to the single z axis with
// the index ignored, so callers must first have found a field with axisField().
plotAxis* axisOf(qwtGraph* graph, int property, int index) {
    const bool x = (property >= 25 && property <= 43) || property == 115 || property == 116;
    const bool y = (property >= 45 && property <= 63) || property == 117 || property == 118;
    if (x || y) {
        if (index != 0 && index != 1) return nullptr;
        return x ? &graph->xAxis[index] : &graph->yAxis[index];
    }
    return &graph->zAxis;
}

// Decides whether an index means a curve: writeSetting() and readSetting() then check it against
// curveCount, and settingsKey() appends it to the key.
bool isCurveProperty(int property) {
    return property >= 92 && property <= 106;
}

// The axis properties by their offset from the first of their axis: x (25),
// y (45) or the z axis's own numbers; -1 where a property has no field.
enum AxisField {
    // Has the value 0, so the real fields start at 1 and axisField() adds AxisLabel to its offset.
    NoAxisField,
    // From here to AxisAngle the order must match the 19 consecutive property numbers of the x
    // axis (25 to 43) and the y axis (45 to 63), because axisField() computes these values instead
    // of looking them up. Inserting or moving an entry shifts the fields after it.
    AxisLabel,
    AxisShow,
    AxisLabelFont,
    AxisLabelColor,
    AxisLabelInterpreter,
    AxisNumberFont,
    AxisNumberColor,
    AxisLineStyle,
    AxisLineWidth,
    AxisLineColor,
    AxisTicksDisplay,
    AxisGridStyle,
    AxisGridWidth,
    AxisGridColor,
    AxisMinorStyle,
    AxisMinorWidth,
    AxisMinorColor,
    AxisFormat,
    AxisAngle,
    // The range limits lie outside the computed run; axisField() assigns them case by case for all
    // three axes.
    AxisRangeMin,
    AxisRangeMax
};

// Maps a property number to the field it means on whichever axis it belongs to; axisOf() finds the
// axis itself. NoAxisField tells the callers to treat the property as one of the whole graph.
AxisField axisField(int property) {
    // Both 27 and 47 have offset 2 and give 2 + 1 = 3, AxisLabelFont; the last ones, 43 and 63,
    // give 18 + 1 = 19, AxisAngle.
    if ((property >= 25 && property <= 43) || (property >= 45 && property <= 63))
        return AxisField((property - (property >= 45 ? 45 : 25)) + AxisLabel);
    // The z axis has fewer properties and its numbers follow no common offset, so each is listed.
    // The range limits of x, y and z share the cases below.
    switch (property) {
    case 78:
        return AxisLabel;
    case 79:
        return AxisLabelFont;
    case 80:
        return AxisLabelColor;
    case 81:
        return AxisGridStyle;
    case 82:
        return AxisGridColor;
    case 83:
        return AxisFormat;
    case 84:
        return AxisAngle;
    case 115:
    case 117:
    case 119:
        return AxisRangeMin;
    case 116:
    case 118:
    case 120:
        return AxisRangeMax;
    default:
        return NoAxisField;
    }
}

// Converts the value to the type of the field and stores it without a range check. The result is
// false only for NoAxisField, so true means that the field exists, not that the value was
// sensible.
bool writeAxis(plotAxis& a, AxisField field, const QVariant& v) {
    switch (field) {
    case AxisLabel:
        setText(a.label.text, v);
        break;
    case AxisShow:
        a.showAxis = intOf(v);
        break;
    case AxisLabelFont:
        setFont(a.label.font, v);
        break;
    case AxisLabelColor:
        setText(a.label.color, v);
        break;
    case AxisLabelInterpreter:
        a.label.interpreter = intOf(v);
        break;
    case AxisNumberFont:
        setFont(a.numbers.font, v);
        break;
    case AxisNumberColor:
        setText(a.numbers.color, v);
        break;
    case AxisLineStyle:
        a.line.style = intOf(v);
        break;
    case AxisLineWidth:
        a.line.width = v.toDouble();
        break;
    case AxisLineColor:
        setText(a.line.color, v);
        break;
    case AxisTicksDisplay:
        a.ticsPosition = intOf(v);
        break;
    case AxisGridStyle:
        a.gridLine.style = intOf(v);
        break;
    case AxisGridWidth:
        a.gridLine.width = v.toDouble();
        break;
    case AxisGridColor:
        setText(a.gridLine.color, v);
        break;
    case AxisMinorStyle:
        a.minorGridline.style = intOf(v);
        break;
    case AxisMinorWidth:
        a.minorGridline.width = v.toDouble();
        break;
    case AxisMinorColor:
        setText(a.minorGridline.color, v);
        break;
    case AxisFormat:
        setText(a.ticLabelFormat, v);
        break;
    case AxisAngle:
        a.ticLabelAngle = intOf(v);
        break;
    case AxisRangeMin:
        a.rangeMin = v.toDouble();
        break;
    case AxisRangeMax:
        a.rangeMax = v.toDouble();
        break;
    case NoAxisField:
        return false;
    }
    return true;
}

// The counterpart of writeAxis(): a field added to one needs its case in the other, or values will
// not survive a save and a load.
QVariant readAxis(const plotAxis& a, AxisField field) {
    switch (field) {
    case AxisLabel:
        return text(a.label.text);
    case AxisShow:
        return a.showAxis;
    case AxisLabelFont:
        // Axis fonts are returned as QFont values, while readGraph() returns the text of a font;
        // fontOf() takes either.
        return font(a.label.font);
    case AxisLabelColor:
        return text(a.label.color);
    case AxisLabelInterpreter:
        return a.label.interpreter;
    case AxisNumberFont:
        return font(a.numbers.font);
    case AxisNumberColor:
        return text(a.numbers.color);
    case AxisLineStyle:
        return a.line.style;
    case AxisLineWidth:
        return a.line.width;
    case AxisLineColor:
        return text(a.line.color);
    case AxisTicksDisplay:
        return a.ticsPosition;
    case AxisGridStyle:
        return a.gridLine.style;
    case AxisGridWidth:
        return a.gridLine.width;
    case AxisGridColor:
        return text(a.gridLine.color);
    case AxisMinorStyle:
        return a.minorGridline.style;
    case AxisMinorWidth:
        return a.minorGridline.width;
    case AxisMinorColor:
        return text(a.minorGridline.color);
    case AxisFormat:
        return text(a.ticLabelFormat);
    case AxisAngle:
        return a.ticLabelAngle;
    case AxisRangeMin:
        return a.rangeMin;
    case AxisRangeMax:
        return a.rangeMax;
    case NoAxisField:
        break;
    }
    return QVariant();
}

// Integers are narrowed to 16 bits, so a value has to lie between -32768 and 32767 to be kept.
// False means that the property has no curve field.
bool writeCurve(qwtCurve& c, int property, const QVariant& v) {
    switch (property) {
    case GPM::CurveLabel:
        setText(c.legText, v);
        break;
    case GPM::CurveLineColor:
        setText(c.lineColor, v);
        break;
    case GPM::CurveFillColor:
        setText(c.fillColor, v);
        break;
    case GPM::CurveFillOpacity:
        c.fillOpacity = int16_t(intOf(v));
        break;
    case GPM::CurveFillPattern:
        c.fillPattern = int16_t(intOf(v));
        break;
    case GPM::CurveLineWidth:
        c.lineThick = int16_t(intOf(v));
        break;
    case GPM::CurveLineStyle:
        c.lineStyle = int16_t(intOf(v));
        break;
    case GPM::CurveSymbol:
        c.lineSymbol = int16_t(intOf(v));
        break;
    case GPM::CurveSymbolWidth:
        c.symbolSize = int16_t(intOf(v));
        break;
    case GPM::CurveSymbolLineWidth:
        c.symbolThick = int16_t(intOf(v));
        break;
    case GPM::CurveSymbolLineColor:
        setText(c.symbolLineColor, v);
        break;
    case GPM::CurveBarStacked:
        c.barStacked = int16_t(intOf(v));
        break;
    case GPM::CurveBarWidth:
        c.barWidth = v.toDouble();
        break;
    case GPM::CurveJitterRange:
        c.jitterRange = v.toDouble();
        break;
    case GPM::CurveBoxGroupSpacing:
        c.boxGroupSpacing = v.toDouble();
        break;
    default:
        return false;
    }
    return true;
}

// Reads one curve only, with the 16-bit numbers widened to int. A property without a curve field
// gives an invalid QVariant.
QVariant readCurve(const qwtCurve& c, int property) {
    switch (property) {
    case GPM::CurveLabel:
        return text(c.legText);
    case GPM::CurveLineColor:
        return text(c.lineColor);
    case GPM::CurveFillColor:
        return text(c.fillColor);
    case GPM::CurveFillOpacity:
        return int(c.fillOpacity);
    case GPM::CurveFillPattern:
        return int(c.fillPattern);
    case GPM::CurveLineWidth:
        return int(c.lineThick);
    case GPM::CurveLineStyle:
        return int(c.lineStyle);
    case GPM::CurveSymbol:
        return int(c.lineSymbol);
    case GPM::CurveSymbolWidth:
        return int(c.symbolSize);
    case GPM::CurveSymbolLineWidth:
        return int(c.symbolThick);
    case GPM::CurveSymbolLineColor:
        return text(c.symbolLineColor);
    case GPM::CurveBarStacked:
        return int(c.barStacked);
    case GPM::CurveBarWidth:
        return c.barWidth;
    case GPM::CurveJitterRange:
        return c.jitterRange;
    case GPM::CurveBoxGroupSpacing:
        return c.boxGroupSpacing;
    default:
        return QVariant();
    }
}

// A box plot takes part in a group when its groupingBehavior is 0; writeSetting() uses this to
// find runs of curves that share a value.
bool isGroupedBox(const qwtCurve& c) {
    return c.graphType == GRAPH_BOX && c.groupingBehavior == 0;
}

// Each string and the array of pointers must come from new[], and zColorCount must match the
// array. Pointer and count are reset together, so a second call does nothing and readGraph() finds
// an empty list.
void freeColors(qwtGraph* g) {
    if (g->zColors)
        for (int i = 0; i < g->zColorCount; ++i) delete[] g->zColors[i];
    delete[] g->zColors;
    g->zColors = nullptr;
    g->zColorCount = 0;
}

// Handles the properties that belong to the graph as a whole. False means that the property is
// unknown here or that its value was refused, in which case the record keeps what it had.
bool writeGraph(qwtGraph* g, int property, const QVariant& v) {
    switch (property) {
    case GPM::GeneralBGColor:
        setText(g->bkgColor, v);
        break;
    case GPM::TitleCaption:
        setText(g->title.text, v);
        break;
    case GPM::TitleFont:
        setFont(g->title.font, v);
        break;
    case GPM::TitleColor:
        setText(g->title.color, v);
        break;
    case GPM::TitleInterpreter:
        g->title.interpreter = intOf(v);
        break;
    case GPM::LegendEnabled:
        g->legendEnabled = intOf(v);
        break;
    case GPM::LegendFont:
        setFont(g->legendItem.font, v);
        break;
    case GPM::LegendColor:
        setText(g->legendItem.color, v);
        break;
    case GPM::LegendBGColor:
        setText(g->legendBgColor, v);
        break;
    case GPM::LegendOpacity:
        g->legendOpacity = intOf(v);
        break;
    case GPM::LegendPositionVertical:
        g->legendPositionVertical = intOf(v);
        break;
    case GPM::LegendPositionHorizontal:
        g->legendPositionHorizontal = intOf(v);
        break;
    case GPM::LegendPositionInside:
        g->legendPositionInside = intOf(v);
        break;
    case GPM::LegendPositionOrientation:
        g->legendPositionOrientation = intOf(v);
        break;
    case GPM::LegendInterpreter:
        g->legendItem.interpreter = intOf(v);
        break;
    case GPM::LegendBorderStyle:
        g->legendBorder.style = intOf(v);
        break;
    case GPM::LegendBorderColor:
        setText(g->legendBorder.color, v);
        break;
    case GPM::LegendBorderWidth:
        g->legendBorder.width = v.toDouble();
        break;
    case GPM::LegendTitleCaption:
        setText(g->legendTitle.text, v);
        break;
    case GPM::LegendTitleFont:
        setFont(g->legendTitle.font, v);
        break;
    case GPM::LegendTitleColor:
        setText(g->legendTitle.color, v);
        break;
    case GPM::LegendTitleInterpreter:
        g->legendTitle.interpreter = intOf(v);
        break;
    case GPM::ZLevelCount: {
        const int count = intOf(v);
        // A count below 1 is refused before anything is changed, so the old count and levels stay
        // together.
        if (count < 1) return false;
        g->zLevelCount = count;
        // The old values belong to the old count, so they are dropped. A caller that sets both
        // must therefore write the count before ZLevelValues, or the new array is deleted here.
        delete[] g->zLevels;
        g->zLevels = nullptr;
        break;
    }
    case GPM::ZLevelValues: {
        // The record adopts the array (allocated with new[]).
        auto* levels =
            v.userType() == QMetaType::VoidStar ? static_cast<double*>(v.value<void*>()) : nullptr;
        // Writing back the pointer the record already holds must not free it. Any other pointer
        // replaces the old array, and a variant that holds no void pointer clears the levels.
        if (levels != g->zLevels) delete[] g->zLevels;
        g->zLevels = levels;
        break;
    }
    case GPM::ZLevelColors: {
        // The old list goes first, so an empty new list leaves the record without colours and
        // still counts as written.
        freeColors(g);
        const QStringList colors = v.toStringList();
        if (colors.isEmpty()) break;
        // The trailing parentheses set all entries to null. Should a later allocation throw,
        // freeColors() can still run over the full count, since deleting a null entry does
        // nothing.
        g->zColors = new char*[colors.size()]();
        g->zColorCount = colors.size();
        for (int i = 0; i < colors.size(); ++i) {
            const QByteArray bytes = GraphTables::toEncoding(colors[i]);
            // One byte more than the text for its NUL, which QByteArray keeps behind its data and
            // the copy below takes along: "red" needs 4 bytes.
            g->zColors[i] = new char[bytes.size() + 1];
            std::memcpy(g->zColors[i], bytes.constData(), std::size_t(bytes.size()) + 1);
        }
        break;
    }
    case GPM::ContourLabelsShow:
        g->contourLabelsShow = intOf(v);
        break;
    case GPM::ContourLabelsFormat: {
        // An option index of the format list, or a text whose first
        // character is the letter itself.
        const int type = v.userType();
        // Texts have to be excluded by type, because a QString counts as convertible to int
        // whatever it contains: "f" would become option 0 and be stored as 'e'.
        if (type != QMetaType::QString && type != QMetaType::QByteArray &&
            type != QMetaType::QChar && v.canConvert<int>()) {
            const int option = v.toInt();
            // The five letters have the indices 0 to 4, so option 2 stores 'f'. Index 5 would
            // already be the terminating NUL of the array.
            if (option < 0 || option > 4) return false;
            g->contourLabelsFormat = FORMAT_LETTERS[option];
        } else {
            const QString s = v.toString();
            // An empty text, or a first character beyond Latin-1, stores 0, which readGraph()
            // turns into an empty text.
            g->contourLabelsFormat = !s.isEmpty() && s[0].unicode() < 256 ? s[0].unicode() : 0;
        }
        break;
    }
    case GPM::ContourLabelsPrecision:
        g->contourLabelsPrecision = intOf(v);
        break;
    case GPM::ContourLabelsFont:
        setFont(g->contourLabelsFont, v);
        break;
    case GPM::SurfaceWireframeShow:
        g->surfaceWireframeShow = intOf(v);
        break;
    case GPM::SurfaceLighting:
        g->surfaceLighting = v.toDouble();
        break;
    case GPM::SurfaceCameraAngle:
        g->surfaceCameraAngle = intOf(v);
        break;
    case GPM::SurfaceZoomLevel:
        g->surfaceZoomLevel = v.toDouble();
        break;
    default:
        return false;
    }
    return true;
}

// The counterpart of writeGraph(). Fonts leave as text and lists as copies, so the caller owns
// nothing of the record. Properties without a case, ZLevelValues among them, give an invalid
// QVariant.
QVariant readGraph(const qwtGraph* g, int property) {
    switch (property) {
    case GPM::GeneralBGColor:
        return text(g->bkgColor);
    case GPM::TitleCaption:
        return text(g->title.text);
    case GPM::TitleFont:
        return font(g->title.font).toString();
    case GPM::TitleColor:
        return text(g->title.color);
    case GPM::TitleInterpreter:
        return g->title.interpreter;
    case GPM::LegendEnabled:
        return int(g->legendEnabled);
    case GPM::LegendFont:
        return font(g->legendItem.font).toString();
    case GPM::LegendColor:
        return text(g->legendItem.color);
    case GPM::LegendBGColor:
        return text(g->legendBgColor);
    case GPM::LegendOpacity:
        return g->legendOpacity;
    case GPM::LegendPositionVertical:
        return int(g->legendPositionVertical);
    case GPM::LegendPositionHorizontal:
        return int(g->legendPositionHorizontal);
    case GPM::LegendPositionInside:
        return int(g->legendPositionInside);
    case GPM::LegendPositionOrientation:
        return int(g->legendPositionOrientation);
    case GPM::LegendInterpreter:
        return g->legendItem.interpreter;
    case GPM::LegendBorderStyle:
        return g->legendBorder.style;
    case GPM::LegendBorderColor:
        return text(g->legendBorder.color);
    case GPM::LegendBorderWidth:
        return g->legendBorder.width;
    case GPM::LegendTitleCaption:
        return text(g->legendTitle.text);
    case GPM::LegendTitleFont:
        return font(g->legendTitle.font).toString();
    case GPM::LegendTitleColor:
        return text(g->legendTitle.color);
    case GPM::LegendTitleInterpreter:
        return g->legendTitle.interpreter;
    case GPM::ZLevelCount:
        return g->zLevelCount;
    case GPM::ZLevelColors: {
        QStringList colors;
        // Ends at the first null entry as well as at the count, so a partly filled list yields the
        // colours before the gap.
        for (int i = 0; g->zColors && i < g->zColorCount && g->zColors[i]; ++i)
            colors << GraphTables::fromEncoding(g->zColors[i]);
        return colors;
    }
    case GPM::ContourLabelsShow:
        return g->contourLabelsShow;
    case GPM::ContourLabelsFormat:
        // Gives the letter and not the option index. Option 3 is stored as 'g' and read as "g";
        // writing that back takes the text branch of writeGraph() and stores 'g' again.
        return g->contourLabelsFormat > 0 && g->contourLabelsFormat < 256
                   ? QString(QChar(g->contourLabelsFormat))
                   : QString("");
    case GPM::ContourLabelsPrecision:
        return g->contourLabelsPrecision;
    case GPM::ContourLabelsFont:
        return font(g->contourLabelsFont).toString();
    case GPM::SurfaceWireframeShow:
        return g->surfaceWireframeShow;
    case GPM::SurfaceLighting:
        return g->surfaceLighting;
    case GPM::SurfaceCameraAngle:
        return g->surfaceCameraAngle;
    case GPM::SurfaceZoomLevel:
        return g->surfaceZoomLevel;
    default:
        return QVariant();
    }
}

// Only curve properties have their index in the key, directly after the name; for every other
// property the key is the same whatever the index. Saving and loading both build keys here, so a
// change makes settings stored earlier unreachable.
QString settingsKey(const QString& prefix, GPM::GraphicsProperty property, int index) {
    QString key = prefix + GPM::keyName(property);
    if (isCurveProperty(property)) key += QString::number(index);
    return key;
}

// The first curve decides for the whole record. Without curves the result is NoCategory, and
// graphCategory() is not asked.
GraphicsUtil::Category categoryOf(const qwtGraph* graph) {
    return graph->curves && graph->curveCount > 0
               ? GraphicsUtil::graphCategory(graph->curves[0].graphType)
               : GraphicsUtil::NoCategory;
}

// The properties a record of its first curve's category keeps in a store:
// the groups of the category, then five curves unless it is a surface.
void visitStored(GraphicsUtil::Category category, const GPM::Visitor& visit) {
    // Saving, loading and filling with defaults all use this one visit, so they cover the same
    // properties.
    GPM::apply(visit, GPM::targets(category, false), 0);
    if (category != GraphicsUtil::Surface) GPM::apply(visit, GPM::ApplyTargetCurves, -1);
}

} // namespace

// Tries the three places in turn: a curve, an axis, then the graph itself. False means that
// nothing was written, be it for a null record, a number outside 0 to 120, an index out of range
// or a refused value.
bool GraphicsPropertyManager::writeSetting(qwtGraph* graph, const QVariant& value,
                                           GraphicsProperty property, int index) {
    if (graph == nullptr || property < 0 || property > 120) return false;
    if (isCurveProperty(property)) {
        if (graph->curves == nullptr || index < 0 || index >= graph->curveCount) return false;
        // A run of adjacent box plots grouped together takes one value: write
        // the run's end first, back to the curve asked for.
        int last = index;
        // With grouped boxes at 2, 3 and 4, a write to curve 2 sets 4, 3 and 2, while a write to
        // curve 3 sets 4 and 3 and leaves 2 alone. For any other curve last stays at index and one
        // curve is written.
        while (isGroupedBox(graph->curves[last]) && last + 1 < graph->curveCount &&
               isGroupedBox(graph->curves[last + 1]))
            ++last;
        for (int i = last; i >= index; --i) writeCurve(graph->curves[i], property, value);
        return true;
    }
    const AxisField field = axisField(property);
    if (field != NoAxisField) {
        plotAxis* axis = axisOf(graph, property, index);
        // The axis is null for an x or y index other than 0 and 1.
        return axis != nullptr && writeAxis(*axis, field, value);
    }
    return writeGraph(graph, property, value);
}

// Looks in the same three places as writeSetting(), but reads just the curve asked for, without
// regard to its group. An invalid QVariant stands for anything that cannot be found.
QVariant GraphicsPropertyManager::readSetting(const qwtGraph* graph, GraphicsProperty property,
                                              int index) {
    if (graph == nullptr || property < 0 || property > 120) return QVariant();
    if (isCurveProperty(property)) {
        if (graph->curves == nullptr || index < 0 || index >= graph->curveCount) return QVariant();
        return readCurve(graph->curves[index], property);
    }
    const AxisField field = axisField(property);
    if (field != NoAxisField) {
        // The cast only lets axisOf() serve both directions; the result is held as a pointer to
        // const and nothing is written through it.
        const plotAxis* axis = axisOf(const_cast<qwtGraph*>(graph), property, index);
        return axis != nullptr ? readAxis(*axis, field) : QVariant();
    }
    return readGraph(graph, property);
}

// Takes its values from propertyDefaultValue() and opens no settings store. Curve indexes the
// record does not have are turned down by writeSetting(), whose result is ignored here.
void GraphicsPropertyManager::loadBaseFromSettings(qwtGraph* graph) {
    if (graph == nullptr) return;
    const auto category = categoryOf(graph);
    visitStored(category, [&](GraphicsProperty p, int i) {
        writeSetting(graph, propertyDefaultValue(p, category, i), p, i);
    });
}

// Without a record or a store nothing changes. Otherwise each visited property is written, so what
// the record held before does not show through where a key is missing.
void GraphicsPropertyManager::loadFromSettings(qwtGraph* graph, const SettingsPtr& settings,
                                               const QString& prefix) {
    if (graph == nullptr || settings.isNull()) return;
    const auto category = categoryOf(graph);
    visitStored(category, [&](GraphicsProperty p, int i) {
        const QString key = settingsKey(prefix, p, i);
        // A missing key falls back to the default of the record's own category, which is
        // determined once before the visit.
        const QVariant value =
            settings->contains(key) ? settings->value(key) : propertyDefaultValue(p, category, i);
        writeSetting(graph, value, p, i);
    });
}

// Values are stored in the form readSetting() gives them: axis fonts as QFont, the other fonts as
// text. The load accepts both.
void GraphicsPropertyManager::saveToSettings(const qwtGraph* graph, SettingsPtr& settings,
                                             const QString& prefix) {
    if (graph == nullptr || settings.isNull()) return;
    visitStored(categoryOf(graph), [&](GraphicsProperty p, int i) {
        settings->setValue(settingsKey(prefix, p, i), readSetting(graph, p, i));
    });
}
