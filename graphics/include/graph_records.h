/* The graph records that cross from the engine to the graphics side: one
 * qwtGraph with its qwtCurve array and embedded axes, texts and lines, and
 * plotAnnotation records for shapes, arrows and text boxes. Plain C structs
 * with natural alignment and fixed widths, compiled into the engine and the
 * graphics library alike; the sizes below are the contract between them.
 *
 * Text fields hold NUL-terminated UTF-8: writers copy at most the field size
 * minus one bytes and always terminate. Zeroed storage is the empty value of
 * every field. Arrays are a pointer and a length; the records never own what
 * they point to across the hand-off (the receiver copies what it keeps). */
#ifndef ORVIK_GRAPH_RECORDS_H
#define ORVIK_GRAPH_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Graph-type codes (the type of a graph is that of its first curve). */
enum {
    GRAPH_BAR = 1,
    GRAPH_BOX = 2,
    GRAPH_CONTOUR = 3,
    GRAPH_POLAR = 6,
    GRAPH_SURFACE = 7,
    GRAPH_XY = 8,
    GRAPH_HIST_PERCENT = 10,
    GRAPH_HIST = 11,
    GRAPH_HIST_FREQUENCY = 12,
    GRAPH_SCATTER = 13,
    GRAPH_LOG_LOG = 14,
    GRAPH_LOG_X = 15,
    GRAPH_LOG_Y = 16,
    GRAPH_TIME_SERIES = 20,
    GRAPH_AREA = 21,
    GRAPH_ERROR_BAR = 22,
    GRAPH_TIME_SERIES_LOG = 23,
    GRAPH_TIME_SERIES_HF = 24,
    GRAPH_SURFACE_2D = 25,
    GRAPH_HORIZONTAL_BAR = 26,
    GRAPH_VERTICAL_SPAN_BAR = 27,
    GRAPH_HORIZONTAL_SPAN_BAR = 28,
    GRAPH_VERTICAL_SPAN_LINE = 29,
    GRAPH_HORIZONTAL_SPAN_LINE = 30
};

/* Sizes of the text fields. */
enum { GRAPH_COLOR_SIZE = 32, GRAPH_NAME_SIZE = 32, GRAPH_TEXT_SIZE = 512, GRAPH_FORMAT_SIZE = 64 };

typedef struct fontType {
    int32_t size;               /* point size */
    char face[GRAPH_NAME_SIZE]; /* family name */
} fontType;

typedef struct plotText {
    fontType font;
    char color[GRAPH_COLOR_SIZE];
    char text[GRAPH_TEXT_SIZE];
    int32_t interpreter; /* 0 HTML, 1 plain, 2 LaTeX */
} plotText;

typedef struct plotLine {
    int32_t style; /* 0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot */
    double width;
    char color[GRAPH_COLOR_SIZE];
} plotLine;

typedef struct plotAxis {
    int32_t showAxis; /* 0 never, 1 default, 2 always */
    double rangeMin;
    double rangeMax;
    double ticInterval;
    int32_t ticMajor;
    int32_t ticMinor;
    int32_t ticLabelAngle;
    double firstLabeled;
    char ticLabelFormat[GRAPH_FORMAT_SIZE];
    plotText label;
    plotText numbers;
    plotLine line;
    plotLine gridLine;
    plotLine minorGridline;
    int32_t ticsPosition; /* 0 outside, 1 inside, 2 hidden */
} plotAxis;

typedef struct qwtCurve {
    int32_t graphType;
    int16_t groupId;
    char fillColor[GRAPH_COLOR_SIZE];
    int16_t fillOpacity; /* percent */
    int16_t fillPattern;
    char lineColor[GRAPH_COLOR_SIZE];
    int16_t lineThick;
    int16_t lineStyle;
    char symbolLineColor[GRAPH_COLOR_SIZE];
    int16_t lineSymbol; /* negative: no symbol */
    int16_t symbolSize;
    int16_t symbolThick;
    int16_t barStacked;
    double barWidth;
    double jitterRange;
    double boxGroupSpacing;
    int16_t showMissGap;
    int16_t tsTimeUnit; /* 1 years, 2 months, 3 quarters, 5 days ... 9 milliseconds */
    int16_t whichYAxis;
    int16_t whichXAxis;
    int16_t useStringLabelsX; /* 1 labels from strings, 2 from dataframe text columns */
    int16_t useStringLabelsY;
    int16_t groupingBehavior;
    char legText[GRAPH_TEXT_SIZE];
    uint64_t xLength;
    uint64_t yLength;
    uint64_t zLength;
    /* doubles, or with useStringLabelsX/Y xLength (yLength) text pointers */
    void* xData;
    void* yData;
    double* zData;
    uint64_t vLength;
    double* vData;
} qwtCurve;

typedef struct qwtGraph {
    plotText title;
    plotText legendTitle;
    plotText legendItem;
    char legendBgColor[GRAPH_COLOR_SIZE];
    int32_t legendOpacity;
    plotLine legendBorder;
    plotAxis xAxis[2]; /* bottom, top */
    plotAxis yAxis[2]; /* left, right */
    plotAxis zAxis;
    char bkgColor[GRAPH_COLOR_SIZE];
    int32_t curveCount;
    int32_t newGraphTab;
    int32_t usePreferences;
    double legendEnabled;
    double legendPositionVertical;
    double legendPositionHorizontal;
    double legendPositionInside;
    double legendPositionOrientation;
    qwtCurve* curves;
    qwtCurve* curveAttributes;
    int32_t curveAttributeCount;
    int32_t applySettingsOnAdd;
    char** zColors;
    int32_t zColorCount;
    int32_t contourLabelsShow;
    int32_t contourLabelsFormat;
    int32_t contourLabelsPrecision;
    fontType contourLabelsFont;
    double* zLevels;
    int32_t zLevelCount;
    int32_t surfaceWireframeShow;
    double surfaceLighting;
    int32_t surfaceCameraAngle;
    double surfaceZoomLevel;
    int32_t canvasUnits; /* 0 inherit, 1 fill, 2 px, 3 mm, 4 in */
    double canvasWidth;
    double canvasHeight;
    double canvasDpi;
    int32_t layoutMode; /* 0 none, 1 grid, 2 custom */
    double layoutX;
    double layoutY;
    double layoutWidth;
    double layoutHeight;
} qwtGraph;

typedef struct plotPoint {
    double x;
    double y;
} plotPoint;

typedef struct plotAnnotation {
    plotText textStyle;
    char fillColor[GRAPH_COLOR_SIZE];
    int32_t opacity;
    int32_t lineStyle; /* -1: default */
    double lineWidth;  /* negative: default */
    char lineColor[GRAPH_COLOR_SIZE];
    int32_t arrowStartSize;
    int32_t arrowEndSize;
    int32_t kind; /* 0 rectangle, 1 ellipse, 2 line or arrow, 3 text box */
    int32_t sceneCoordinates;
    int32_t xAxisIndex;
    int32_t yAxisIndex;
    int32_t alignmentKey;
    int32_t count;
    char** texts;
    plotPoint* startPoints;
    plotPoint* endPoints;
    int32_t xType;
    int32_t yType;
    int32_t originHorizontalPosition;
    int32_t originVerticalPosition;
} plotAnnotation;

#ifdef __cplusplus
}
#define GRAPH_RECORD_SIZE(type, size) static_assert(sizeof(type) == size, #type " layout")
#else
#define GRAPH_RECORD_SIZE(type, size) _Static_assert(sizeof(type) == size, #type " layout")
#endif

GRAPH_RECORD_SIZE(fontType, 36);
GRAPH_RECORD_SIZE(plotText, 584);
GRAPH_RECORD_SIZE(plotLine, 48);
GRAPH_RECORD_SIZE(plotAxis, 1440);
GRAPH_RECORD_SIZE(qwtCurve, 736);
GRAPH_RECORD_SIZE(qwtGraph, 9328);
GRAPH_RECORD_SIZE(plotPoint, 16);
GRAPH_RECORD_SIZE(plotAnnotation, 736);

#undef GRAPH_RECORD_SIZE

#endif
