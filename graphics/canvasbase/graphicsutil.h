// Static helpers of the graphics library: deep copy and release of graph
// records, the tables relating graph types, categories and theme names, axis
// alignments, tolerant comparisons, date conversions for time axes, the
// style-slot count of a graph and its contour colours.
//
// Records made by copyGraph (and by anything else that hands records to
// clearGraph) are allocated with `new qwtGraph`; every array and text inside
// them with new[].
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "graph_records.h"

class GraphicsUtil {
  public:
    // Whether a value or logarithmic axis may show its labels with the
    // format: those axes hand it to printf-style formatting together with
    // one number, of the type its first conversion names, so only a format
    // with exactly one conversion of a number is taken ("%%" is text). A
    // format without any conversion is a date format or plain text.
    static bool isNumberLabelFormat(const QString& format);
    enum Category {
        NoCategory = -1,
        Bar = 1,
        Scatter = 2,
        Box = 3,
        Polar = 4,
        Area = 5,
        XY = 6,
        Surface = 7,
        Contour = 8
    };

    // The default curve style of a category.
    struct StyleSymbolInfo {
        int32_t lineStyle = 1;
        int32_t lineWidth = 1;
        int32_t symbol = 0;
        double number = 0.0;
        QString text1;
        QString text2;
    };

    static const QList<Qt::Alignment> X_AXIS_ALIGNMENTS;
    static const QList<Qt::Alignment> Y_AXIS_ALIGNMENTS;
    static const QList<Qt::Alignment> ALL_AXIS_ALIGNMENTS;
    static const QList<int> FILLABLE_GRAPH_TYPES;
    static const QList<int> ZCOLOR_GRAPH_TYPES;

    // Longest label and z-colour texts a copy keeps, in bytes.
    static constexpr int LABEL_MAX = 63;
    static constexpr int ZCOLOR_MAX = 31;
    static constexpr double TOLERANCE = 1e-12;

    // Record copy and release. copyGraph releases what `dest` points to and
    // makes it a copy of `source` that shares no array with it (the style
    // cycle is not copied). Allocation failures raise std::bad_alloc (or
    // std::bad_array_new_length); `dest` then holds a partial copy that
    // clearGraph releases.
    static void copyGraph(qwtGraph*& dest, const qwtGraph* source);
    // Gives `dest` the z levels, colours and contour and surface settings of
    // `source`. The z arrays `dest` held are its own (made with new[], as in
    // every record copied here) and are freed first.
    static void copyZInfo(qwtGraph* dest, const qwtGraph* source);
    // Copies every curve of `source` into dest->curves[start + i]; the
    // destination array must hold start + source->curveCount entries.
    static void copyCurves(qwtGraph* dest, const qwtGraph* source, int start);
    static void clearGraph(qwtGraph* graph);
    // Frees a record's z levels and colours and leaves it without them (the
    // counts stay).
    static void clearZInfo(qwtGraph* graph);

    // Colours, fonts and opacity.
    static QColor getColor(const char* name, const QColor& fallback);
    static QFont parseFont(const fontType& font);
    static int calculateOpacity(int percent);

    // What is drawn of the sizes a record holds, which keeps them as they
    // were given (a graph file gives them back as written): a font size
    // outside 1 .. MAX_FONT_SIZE points draws at the default size (0 here),
    // widths and sizes of lines and symbols at most MAX_LINE_SIZE pixels and
    // never below 0, so that no setting makes a chart lay out or paint
    // without end.
    static constexpr int MAX_FONT_SIZE = 500;
    static constexpr int MAX_LINE_SIZE = 100;
    static int drawnFontSize(int size);
    static int drawnWidth(int width);
    static double drawnWidth(double width);

    // Axis alignments.
    static Qt::Alignment curveAlignmentX(int axis);
    static Qt::Alignment curveAlignmentY(int axis);
    static Qt::Alignment curveAlignmentX(const qwtCurve* curve);
    static Qt::Alignment curveAlignmentY(const qwtCurve* curve);
    static QList<Qt::Alignment> graphAlignments(const qwtGraph* graph);

    // Comparisons within an absolute tolerance of 1e-12.
    static bool safeEquals(double a, double b);
    static bool safeLessThan(double a, double b);
    static bool safeLessThanEqual(double a, double b);
    static bool safeMoreThan(double a, double b);
    static bool safeMoreThanEqual(double a, double b);

    // Graph types, categories and themes.
    static Category graphCategory(int graphType);
    static QString graphTypeDisplayName(int graphType);
    static Category graphCategoryFromTheme(const QString& theme);
    static int graphProfileTypeFromTheme(const QString& theme);
    static QString graphProfileThemeFromCategory(int category);
    static QString graphProfileThemeFromType(int graphType);
    static StyleSymbolInfo graphStyleSymbolInfo(Category category);
    static StyleSymbolInfo graphStyleSymbolInfo(const QString& theme);
    // True when `graph` cannot join a window showing `windowGraph`: a polar
    // graph joins only a polar one, a surface only a surface.
    static bool validateGraphCompatibility(const qwtGraph* graph, const qwtGraph* windowGraph);

    // Dates for time axes. A date number is YYYYMMDDhhmmss.
    static void extractDate(double date, int* year, int* month, int* day, int* hour, int* minute,
                            int* second);
    static QDateTime dateTimeFromORVIK(double date);
    static double filterCurveValue(double value, const qwtCurve* curve);
    static qint64 msecsToEpoch(int count, double msecs, int timeUnit);
    static int monthsDifference(const QDateTime& a, const QDateTime& b);
    static qint64 calculateTickCount(const QDateTime& a, const QDateTime& b, int timeUnit);

    // The style slots the curves of a graph use: with flag >= 0 those of the
    // first curve's category only, with a negative flag all of them.
    static int countGraphAttributeOffset(const qwtGraph* graph, int flag);
    // The z colours from the last to the first; the fallback alone when none.
    static QList<QColor> getContourColors(const qwtGraph* graph, const QColor& fallback);
};
