#include "plotfile/graphjsonloader.h"

#include <QtCore/QFile>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "plotfile/graphfilejson.h"
#include "preferences/graphpreferencesdata.h"

namespace {

// The missing value of code 0, which null elements read as; the graph file
// reader keeps nulls of number blocks as the same bits.
using graphfilejson::missingValue;

// The records are built by the same code from QJsonDocument's values and
// from the graph file reader's (graphfilejson), whose classes answer the
// same calls: V is the value type, O the object type, A the array type.

// Copies a JSON string into a character field of `size` bytes; the store
// of graph preferences exists from the first text read on.
template <size_t N, class V> void readText(char (&field)[N], const V& value) {
    GraphPreferencesData::instance();
    GraphPreferencesData::copyToField(field, N, value.toString());
}

// A number truncated toward zero into an int, saturating where it does not fit.
int32_t truncated(double d) {
    if (!(d > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(d < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(std::trunc(d));
}

// Counts that size what the loader allocates or the charts lay out are
// bounded as they are read; sizes and widths come back as written and are
// bounded where they are drawn (GraphicsUtil::drawnWidth, drawnFontSize).
constexpr int MAX_Z_LEVELS = 1000;

double finiteOr0(double value) {
    return std::isfinite(value) ? value : 0.0;
}

template <class O> void readFontObject(fontType& font, const O& o) {
    if (o.contains(QLatin1String("font-size")))
        font.size = o.value(QLatin1String("font-size")).toInt();
    if (o.contains(QLatin1String("font-face")))
        readText(font.face, o.value(QLatin1String("font-face")));
}

template <class O> void readTextObject(plotText& text, const O& o) {
    readFontObject(text.font, o);
    if (o.contains(QLatin1String("color"))) readText(text.color, o.value(QLatin1String("color")));
    if (o.contains(QLatin1String("text"))) readText(text.text, o.value(QLatin1String("text")));
    if (o.contains(QLatin1String("interpreter")))
        text.interpreter = o.value(QLatin1String("interpreter")).toInt();
}

template <class O> void readLineObject(plotLine& line, const O& o) {
    if (o.contains(QLatin1String("style"))) line.style = o.value(QLatin1String("style")).toInt();
    if (o.contains(QLatin1String("width"))) line.width = o.value(QLatin1String("width")).toDouble();
    if (o.contains(QLatin1String("color"))) readText(line.color, o.value(QLatin1String("color")));
}

template <class O> O objectAt(const O& o, const char* key) {
    return o.value(QLatin1String(key)).toObject();
}

template <class O> int16_t low16(const O& o, const char* key, int defaultValue = 0) {
    return int16_t(uint16_t(uint32_t(o.value(QLatin1String(key)).toInt(defaultValue))));
}

template <class O> void readAxis(plotAxis& axis, const O& x) {
    axis.showAxis = x.value(QLatin1String("showAxis")).toInt();
    axis.ticInterval = x.value(QLatin1String("ticInterval")).toDouble();
    axis.ticMajor = x.value(QLatin1String("ticMajor")).toInt();
    axis.ticMinor = x.value(QLatin1String("ticMinor")).toInt();
    axis.ticLabelAngle = x.value(QLatin1String("ticLabelAngle")).toInt();
    readText(axis.ticLabelFormat, x.value(QLatin1String("ticLabelFormat")));
    axis.firstLabeled = x.value(QLatin1String("firstLabeled")).toDouble();
    axis.rangeMin = x.value(QLatin1String("rangeMin")).toDouble();
    axis.rangeMax = x.value(QLatin1String("rangeMax")).toDouble();
    if (x.contains(QLatin1String("text")))
        readText(axis.label.text, x.value(QLatin1String("text")));
    if (x.contains(QLatin1String("ticsPosition")))
        axis.ticsPosition = x.value(QLatin1String("ticsPosition")).toInt();
    if (x.contains(QLatin1String("label"))) readTextObject(axis.label, objectAt(x, "label"));
    if (x.contains(QLatin1String("numbers"))) readTextObject(axis.numbers, objectAt(x, "numbers"));
    if (x.contains(QLatin1String("line"))) readLineObject(axis.line, objectAt(x, "line"));
    if (x.contains(QLatin1String("gridLine")))
        readLineObject(axis.gridLine, objectAt(x, "gridLine"));
    // The graph writer names the minor grid line "minorGridline"; older files
    // spell it "minorGridLine". Either is read, the second spelling first.
    if (x.contains(QLatin1String("minorGridLine")))
        readLineObject(axis.minorGridline, objectAt(x, "minorGridLine"));
    else if (x.contains(QLatin1String("minorGridline")))
        readLineObject(axis.minorGridline, objectAt(x, "minorGridline"));
}

template <class O> SceneSettings readScene(const O& p, qwtGraph* graph) {
    SceneSettings s;
    if (p.contains(QLatin1String("zOrder"))) s.zOrder = p.value(QLatin1String("zOrder")).toDouble();
    if (p.contains(QLatin1String("pairId")))
        s.pairId = truncated(p.value(QLatin1String("pairId")).toDouble());
    if (p.contains(QLatin1String("position"))) {
        const O r = objectAt(p, "position");
        s.y = r.value(QLatin1String("y")).toDouble();
        s.x = r.value(QLatin1String("x")).toDouble();
        s.h = r.value(QLatin1String("h")).toDouble();
        s.w = r.value(QLatin1String("w")).toDouble();
    }
    if (p.contains(QLatin1String("legend-position"))) {
        const O r = objectAt(p, "legend-position");
        graph->legendEnabled = r.value(QLatin1String("en")).toInt();
        s.legendY = r.value(QLatin1String("y")).toDouble();
        s.legendX = r.value(QLatin1String("x")).toDouble();
        s.legendH = r.value(QLatin1String("h")).toDouble();
        s.legendW = r.value(QLatin1String("w")).toDouble();
    }
    return s;
}

// The array's elements as doubles (null: the missing value of code 0;
// anything but a number: 0); null for an empty array.
double* dataOf(const QJsonArray& array) {
    if (array.isEmpty()) return nullptr;
    double* data = new double[size_t(array.size())];
    for (int i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        data[i] = v.isNull() ? missingValue() : v.toDouble();
    }
    return data;
}

double* dataOf(const graphfilejson::Array& array) {
    if (array.isEmpty()) return nullptr;
    double* data = new double[size_t(array.size())];
    // A block of numbers and nulls holds its nulls as the missing value.
    if (const double* numbers = array.numbers()) {
        memcpy(data, numbers, size_t(array.size()) * sizeof(double));
        return data;
    }
    for (int i = 0; i < array.size(); ++i) {
        const graphfilejson::Value v = array.at(i);
        data[i] = v.isNull() ? missingValue() : v.toDouble();
    }
    return data;
}

// The first `count` elements (all when fewer) as new[]'ed UTF-8 strings (a
// non-string gives ""); null when that is none.
template <class A> char** labelsOf(const A& array, int count) {
    const int n = std::min(array.size(), std::max(count, 0));
    if (n == 0) return nullptr;
    char** labels = new char*[size_t(n)]();
    for (int i = 0; i < n; ++i) {
        GraphPreferencesData::instance();
        const QByteArray text = GraphPreferencesData::toEncoding(array.at(i).toString());
        labels[i] = new char[size_t(text.size()) + 1];
        memcpy(labels[i], text.constData(), size_t(text.size()));
        labels[i][text.size()] = '\0';
    }
    return labels;
}

// The default when the key is absent, else the value as a QVariant.
template <class O>
QVariant valueOr(const O& object, const char* key, const QVariant& defaultValue) {
    const auto value = object.value(QLatin1String(key));
    if (value.isUndefined()) return defaultValue;
    return value.toVariant();
}

// The length of a vector whose "data" holds `size` elements: "length" where
// it fits the array, else the array's size, so that no reader of the record
// goes past what was allocated. Without "data" a negative length is 0.
uint64_t vectorLength(int length, bool hasData, int size) {
    if (!hasData) return length > 0 ? uint64_t(length) : 0;
    return length >= 0 && length <= size ? uint64_t(length) : uint64_t(size);
}

// A number vector, or with `labels` a string vector: string vectors get no
// more texts than their length, as their release frees that many.
template <class O>
void readVector(const O& curve, const char* key, bool labels, uint64_t& length, void*& data) {
    if (!curve.contains(QLatin1String(key))) return;
    const O v = objectAt(curve, key);
    const int given = v.value(QLatin1String("length")).toInt();
    if (!v.contains(QLatin1String("data"))) {
        length = vectorLength(given, false, 0);
        return;
    }
    const auto array = v.value(QLatin1String("data")).toArray();
    length = vectorLength(given, true, array.size());
    if (labels)
        data = labelsOf(array, int(length));
    else
        data = dataOf(array);
}

// A picture curve's x data: the vector file's bytes as base64 text, in as
// many 8-byte words as they fill (the last one padded with zeros). Files
// written before hold the words as numbers under "data" and read as any
// number vector.
template <class O> bool readPicture(const O& curve, uint64_t& length, void*& data) {
    const O v = objectAt(curve, "x");
    if (!v.value(QLatin1String("base64")).isString()) return false;
    const QByteArray bytes =
        QByteArray::fromBase64(v.value(QLatin1String("base64")).toString().toLatin1());
    length = uint64_t(bytes.size() + 7) / 8;
    if (length == 0) return true;
    auto* words = new double[length]();
    memcpy(words, bytes.constData(), size_t(bytes.size()));
    data = words;
    return true;
}

// "z" and "v": the length is the size of "data" when it is there.
template <class O>
void readValues(const O& curve, const char* key, uint64_t& length, double*& data) {
    if (!curve.contains(QLatin1String(key))) return;
    const O v = objectAt(curve, key);
    if (!v.contains(QLatin1String("data"))) {
        length = vectorLength(v.value(QLatin1String("length")).toInt(), false, 0);
        return;
    }
    const auto array = v.value(QLatin1String("data")).toArray();
    length = uint64_t(array.size());
    data = dataOf(array);
}

// A vector given by its length without data stands for the indices 1 ..
// length, and the charts make a point of each: the length is a number in
// the file, not values it holds, so a few bytes could ask for billions of
// points. Such a length goes as far as the curve's data do (the longest
// vector that holds values), and in a curve without any data to
// GraphJSONLoader::MaxPointsWithoutData.
void boundLengthsWithoutData(qwtCurve& c) {
    uint64_t held = 0;
    if (c.xData) held = std::max(held, c.xLength);
    if (c.yData) held = std::max(held, c.yLength);
    if (c.zData) held = std::max(held, c.zLength);
    if (c.vData) held = std::max(held, c.vLength);
    const uint64_t bound = held > 0 ? held : GraphJSONLoader::MaxPointsWithoutData;
    for (auto [length, data] : {std::pair<uint64_t*, const void*>{&c.xLength, c.xData},
                                {&c.yLength, c.yData},
                                {&c.zLength, c.zData},
                                {&c.vLength, c.vData}})
        if (!data) *length = std::min(*length, bound);
}

template <class O> void readCurve(qwtCurve& c, const O& o) {
    c.graphType = o.value(QLatin1String("graphType")).toInt();
    c.groupId = low16(o, "groupId");
    readText(c.lineColor, o.value(QLatin1String("lineColor")));
    readText(c.fillColor, o.value(QLatin1String("fillColor")));
    c.fillOpacity = low16(o, "fillOpacity");
    c.fillPattern = low16(o, "fillPattern");
    readText(c.legText, o.value(QLatin1String("legText")));
    c.lineThick = low16(o, "lineThick");
    c.lineStyle = low16(o, "lineStyle");
    c.lineSymbol = low16(o, "lineSymbol");
    readText(c.symbolLineColor, o.value(QLatin1String("symbolLineColor")));
    c.symbolSize = low16(o, "symbolSize");
    c.symbolThick = low16(o, "symbolThick");
    c.barStacked = low16(o, "barStacked");
    c.barWidth = finiteOr0(o.value(QLatin1String("barWidth")).toDouble());
    c.jitterRange = finiteOr0(o.value(QLatin1String("jitterRange")).toDouble());
    c.boxGroupSpacing = finiteOr0(o.value(QLatin1String("boxGroupSpacing")).toDouble());
    c.showMissGap = low16(o, "showMissGap", 1);
    c.tsTimeUnit = low16(o, "tsTimeUnit");
    c.whichXAxis = low16(o, "whichXAxis");
    c.whichYAxis = low16(o, "whichYAxis");
    c.useStringLabelsX = low16(o, "useStringLabelsX");
    c.useStringLabelsY = low16(o, "useStringLabelsY");
    if (o.contains(QLatin1String("groupingBehavior")))
        c.groupingBehavior = low16(o, "groupingBehavior");
    if (c.graphType != GRAPH_SURFACE_2D || c.useStringLabelsX != 0 ||
        !readPicture(o, c.xLength, c.xData))
        readVector(o, "x", c.useStringLabelsX != 0, c.xLength, c.xData);
    readVector(o, "y", c.useStringLabelsY != 0, c.yLength, c.yData);
    readValues(o, "z", c.zLength, c.zData);
    readValues(o, "v", c.vLength, c.vData);
    boundLengthsWithoutData(c);
}

template <class O> qwtGraph* readGraph(const O& g, SceneSettings& scene) {
    auto* graph = new qwtGraph();
    readText(graph->bkgColor, g.value(QLatin1String("bkgColor")));
    graph->zLevelCount = std::clamp(g.value(QLatin1String("zLevelCount")).toInt(), 0, MAX_Z_LEVELS);

    const O contour = objectAt(g, "contour");
    graph->contourLabelsShow = valueOr(contour, "contourLabelsShow", 1).toInt();
    // The format is one character, written as its code; codes beyond
    // Latin-1 read as 0.
    const int format = valueOr(contour, "contourLabelsFormat", 103).toInt();
    graph->contourLabelsFormat = format >= 0 && format < 256 ? format : 0;
    graph->contourLabelsPrecision =
        std::clamp(valueOr(contour, "contourLabelsPrecision", 3).toInt(), 0, 17);
    if (contour.contains(QLatin1String("contourLabelsFont")))
        readFontObject(graph->contourLabelsFont, objectAt(contour, "contourLabelsFont"));

    const auto zLevels = g.value(QLatin1String("zLevels")).toArray();
    if (!zLevels.isEmpty()) {
        graph->zLevelCount = zLevels.size();
        graph->zLevels = dataOf(zLevels);
    }

    const O surface = objectAt(g, "surface");
    graph->surfaceWireframeShow = valueOr(surface, "surfaceWireframeShow", 1).toInt();
    graph->surfaceLighting = valueOr(surface, "surfaceLighting", 5.0).toDouble();
    graph->surfaceCameraAngle = valueOr(surface, "surfaceCameraAngle", 12).toInt();
    graph->surfaceZoomLevel = valueOr(surface, "surfaceZoomLevel", 70.0).toDouble();

    const auto zColors = g.value(QLatin1String("zColors")).toArray();
    if (!zColors.isEmpty()) {
        graph->zColorCount = zColors.size();
        graph->zColors = labelsOf(zColors, zColors.size());
    }

    if (g.contains(QLatin1String("title"))) readTextObject(graph->title, objectAt(g, "title"));
    if (g.contains(QLatin1String("legend"))) {
        const O l = objectAt(g, "legend");
        if (l.contains(QLatin1String("title")))
            readTextObject(graph->legendTitle, objectAt(l, "title"));
        if (l.contains(QLatin1String("item")))
            readTextObject(graph->legendItem, objectAt(l, "item"));
        if (l.contains(QLatin1String("border")))
            readLineObject(graph->legendBorder, objectAt(l, "border"));
        if (l.contains(QLatin1String("background"))) {
            const O b = objectAt(l, "background");
            if (b.contains(QLatin1String("opacity")))
                graph->legendOpacity =
                    std::clamp(b.value(QLatin1String("opacity")).toInt(), 0, 100);
            if (b.contains(QLatin1String("color")))
                readText(graph->legendBgColor, b.value(QLatin1String("color")));
        }
        graph->legendPositionOrientation = l.value(QLatin1String("orientation")).toInt();
    }

    plotAxis* axes[5] = {&graph->xAxis[0], &graph->yAxis[0], &graph->xAxis[1], &graph->yAxis[1],
                         &graph->zAxis};
    if (g.contains(QLatin1String("axesLabels")))
        for (plotAxis* a : axes) readTextObject(a->label, objectAt(g, "axesLabels"));
    if (g.contains(QLatin1String("axesNumbers")))
        for (plotAxis* a : axes) readTextObject(a->numbers, objectAt(g, "axesNumbers"));
    if (g.contains(QLatin1String("axesLine")))
        for (plotAxis* a : axes) readLineObject(a->line, objectAt(g, "axesLine"));
    if (g.contains(QLatin1String("axes"))) {
        for (const auto& value : g.value(QLatin1String("axes")).toArray()) {
            const O x = value.toObject();
            const QString type = x.value(QLatin1String("type")).toString();
            const int index = x.value(QLatin1String("index")).toInt();
            plotAxis* axis = nullptr;
            // There are two x and two y axes: other indexes are skipped.
            if (type == QLatin1String("z-axis"))
                axis = &graph->zAxis;
            else if (index == 0 || index == 1) {
                if (type == QLatin1String("x-axis"))
                    axis = &graph->xAxis[index];
                else if (type == QLatin1String("y-axis"))
                    axis = &graph->yAxis[index];
            }
            if (axis) readAxis(*axis, x);
        }
    }

    scene = g.contains(QLatin1String("scene")) ? readScene(objectAt(g, "scene"), graph)
                                               : SceneSettings();

    // The curve count is the number of curve objects, whatever
    // "curveCount" says, so that every record of the array is filled.
    const auto curves = g.value(QLatin1String("curves")).toArray();
    graph->curveCount = curves.size();
    if (!curves.isEmpty()) {
        graph->curves = new qwtCurve[size_t(curves.size())]();
        for (int k = 0; k < curves.size(); ++k)
            readCurve(graph->curves[k], curves.at(k).toObject());
    }
    return graph;
}

template <class A> QList<QPair<qwtGraph*, SceneSettings>> readGraphArray(const A& graphs) {
    QList<QPair<qwtGraph*, SceneSettings>> result;
    for (const auto& element : graphs) {
        SceneSettings scene;
        qwtGraph* graph = readGraph(element.toObject(), scene);
        result.append(qMakePair(graph, scene));
    }
    return result;
}

} // namespace

GraphJSONLoader::GraphJSONLoader(QObject* owner) : QObject(owner) {}

QString GraphJSONLoader::refusal(const qwtGraph* graph) {
    if (!graph) return QString();
    const plotAxis* axes[5] = {&graph->xAxis[0], &graph->xAxis[1], &graph->yAxis[0],
                               &graph->yAxis[1], &graph->zAxis};
    for (const plotAxis* a : axes)
        if (!std::isfinite(a->rangeMin) || !std::isfinite(a->rangeMax))
            return tr("an axis range is not a pair of finite numbers");
    bool polar = false, secondAxis = false;
    for (int i = 0; graph->curves && i < graph->curveCount; ++i) {
        const qwtCurve& c = graph->curves[i];
        if (c.graphType == GRAPH_POLAR)
            polar = true;
        else if (c.whichXAxis != 0 || c.whichYAxis != 0)
            secondAxis = true;
        // A grid's z values are one for every x and y: where it holds any,
        // its lengths must agree, and its x and y hold at least their first
        // coordinate.
        if ((c.graphType == GRAPH_CONTOUR || c.graphType == GRAPH_SURFACE) && c.zLength > 0 &&
            (c.useStringLabelsX || c.useStringLabelsY || !c.xData || !c.yData || !c.zData ||
             c.xLength < 1 || c.yLength < 1 || c.zLength / c.xLength != c.yLength ||
             c.zLength % c.xLength != 0))
            return tr("curve %1 is a grid whose z values do not fill its x and y "
                      "(%2 x values, %3 y values, %4 z values)")
                .arg(i + 1)
                .arg(c.xLength)
                .arg(c.yLength)
                .arg(c.zLength);
    }
    // The circle of a polar graph has one angle and one radius axis.
    if (polar && secondAxis)
        return tr("a polar curve cannot share its graph with a curve on a second axis");
    return QString();
}

QVariant GraphJSONLoader::objectValue(const QJsonObject& object, const QString& key,
                                      const QVariant& defaultValue) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) return defaultValue;
    return value.toVariant();
}

char** GraphJSONLoader::readLabels(const QJsonArray& array) {
    return labelsOf(array, array.size());
}

double* GraphJSONLoader::readData(const QJsonArray& array) {
    return dataOf(array);
}

QList<QPair<qwtGraph*, SceneSettings>> GraphJSONLoader::readGraphs(const QJsonArray& graphs,
                                                                   int /*version*/) {
    return readGraphArray(graphs);
}

GraphFileContents GraphJSONLoader::readGraphFile(const QByteArray& bytes) {
    GraphFileContents contents;
    const graphfilejson::Document doc =
        graphfilejson::Document::fromJson(bytes.constData(), size_t(bytes.size()), &contents.error);
    if (contents.error.error != QJsonParseError::NoError || !doc.isObject()) return contents;
    contents.isObject = true;
    const graphfilejson::Object top = doc.object();
    // Everything but the graph entries as JSON values, for the readers of
    // the canvas and its items; the entries straight into records.
    contents.document = top.toJsonObject(QLatin1String("graphs"));
    const graphfilejson::Value graphs = top.value(QLatin1String("graphs"));
    if (graphs.isArray()) {
        contents.hasGraphs = true;
        contents.graphs = readGraphArray(graphs.toArray());
    }
    return contents;
}

bool GraphJSONLoader::readFile(const QString& fileName, QByteArray* bytes, QString* errorString) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (errorString) *errorString = f.errorString();
        return false;
    }
    // One read of the whole file where its size is known; then whatever
    // follows is read to the end (a file that grew, or one whose size the
    // system does not tell).
    QByteArray data;
    const qint64 size = f.size();
    // A QByteArray holds somewhat less than 2 GiB.
    if (size > std::numeric_limits<int>::max() - 4096) {
        if (errorString) *errorString = QStringLiteral("File too large");
        return false;
    }
    if (size > 0) {
        data.resize(int(size));
        qint64 done = 0;
        while (done < size) {
            const qint64 n = f.read(data.data() + done, size - done);
            if (n < 0) {
                if (errorString) *errorString = f.errorString();
                return false;
            }
            if (n == 0) break;
            done += n;
        }
        data.resize(int(done));
    }
    const QByteArray rest = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (errorString) *errorString = f.errorString();
        return false;
    }
    data += rest;
    *bytes = data;
    return true;
}
