// The plotControl structure as a graph record. The engine reads the
// structure by member position, never by name; each member is checked for
// its type and element count before it is read, so a structure of another
// shape (a user's own definition, an emptied member) leaves the fields it
// cannot give at zero, the receiver's default.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "format_check.h"
#include "graphics/plot_common.h"
#include "graphics/plot_control_members.h"
#include "graphics/plot_settings.h"

using namespace plot;
using namespace plot::pc;

// Fills a graph record, first from the workspace's layout and canvas settings and then from a
// plotControl. plotcontrol_to_graph() styles the curves, attaches a style cycle and ends with the
// axes, while plotcontrol_text_styles() adds the title and legend texts in a separate call.
// Reading goes through Members, so a member that is absent or of the wrong type normally leaves
// its field as it was. The record owns the style cycle until graph_release_attributes() frees it.
void graph_record_init(qwtGraph* graph, WorkspaceInfo* ws) {
    *graph = qwtGraph{};
    // The reset above also clears the curve pointer and count and forgets a style cycle without
    // freeing it, so this function must run before either is attached.
    PlotLayoutSetting layout;
    CanvasSizeSetting canvas;
    read_settings(ws, &layout, &canvas);
    graph->canvasUnits = int32_t(canvas.units);
    graph->canvasWidth = canvas.width;
    graph->canvasHeight = canvas.height;
    graph->canvasDpi = canvas.dpi;
    graph->layoutMode = int32_t(layout.mode);
    graph->layoutX = layout.x;
    graph->layoutY = layout.y;
    graph->layoutWidth = layout.width;
    graph->layoutHeight = layout.height;
}

namespace {

// Each field is written only if its member gives a value, so the caller's earlier contents survive
// otherwise. A nested structure that is missing arrives as an empty Members and changes nothing.
void text_style(plotText* t, const Members& m) {
    double size;
    if (m.first(TEXT_SIZE, &size)) t->font.size = to_i32(size);
    if (const char* s = m.first_text(TEXT_FACE)) put_text(t->font.face, s);
    if (const char* s = m.first_text(TEXT_COLOR)) put_text(t->color, s);
    if (const char* s = m.first_text(TEXT_TEXT)) put_text(t->text, s);
    double interpreter;
    if (m.first(TEXT_INTERPRETER, &interpreter)) t->interpreter = to_i32(interpreter);
}

void line_style(plotLine* l, const Members& m) {
    double v;
    if (m.first(LINE_STYLE, &v)) l->style = to_i32(v);
    if (m.first(LINE_WIDTH, &v)) l->width = v;
    if (const char* s = m.first_text(LINE_COLOR)) put_text(l->color, s);
}

// The style fields of one curve from style slot s. With fallback the
// colours follow the rule of the drawn curves (a line colour alone also
// fills; a fill colour alone also draws the line); the style cycle takes
// both as they stand.
void curve_style(qwtCurve* c, const Members& m, int64_t s, bool fallback) {
    const char* a = m.cycled_text(LINE_COLORS, s);
    const char* b = m.cycled_text(FILL_COLORS, s);
    // An empty text counts as no colour here. Line "red" with no fill gives red for both; fill
    // "blue" with no line also gives blue for both; with neither, both fields stay untouched.
    if (fallback) {
        const bool has_a = a && *a, has_b = b && *b;
        if (has_a) {
            put_text(c->lineColor, a);
            put_text(c->fillColor, has_b ? b : a);
        } else if (has_b) {
            put_text(c->lineColor, b);
            put_text(c->fillColor, b);
        }
    } else {
        if (a) put_text(c->lineColor, a);
        if (b) put_text(c->fillColor, b);
    }
    if (const char* t = m.cycled_text(SYMBOL_LINE_COLORS, s)) put_text(c->symbolLineColor, t);
    double v;
    if (m.cycled(LINE_WIDTHS, s, &v)) c->lineThick = to_i16(v);
    if (m.cycled(LINE_STYLES, s, &v)) c->lineStyle = to_i16(v);
    if (m.cycled(SYMBOLS, s, &v)) c->lineSymbol = to_i16(v);
    if (m.cycled(SYMBOL_SIZES, s, &v)) c->symbolSize = to_i16(v);
    if (m.cycled(SYMBOL_THICKS, s, &v)) c->symbolThick = to_i16(v);
    if (m.cycled(WHICH_Y_AXIS, s, &v)) c->whichYAxis = to_i16(v);
    if (m.cycled(WHICH_X_AXIS, s, &v)) c->whichXAxis = to_i16(v);
    if (m.cycled(GROUPING, s, &v)) c->groupingBehavior = to_i16(v);
    if (m.cycled(FILL_PATTERNS, s, &v)) c->fillPattern = to_i16(v);
    if (m.cycled(TS_TIME_UNITS, s, &v)) c->tsTimeUnit = to_i16(v);
    // The structure holds opacity as a fraction and the record as a whole percentage: 0.5 becomes
    // 50. fill_members() divides by 100 on the way back.
    if (m.cycled(FILL_OPACITIES, s, &v)) c->fillOpacity = to_i16(100.0 * v);
    if (m.cycled(JITTER, s, &v)) c->jitterRange = v;
    if (m.cycled(BOX_SPACING, s, &v)) c->boxGroupSpacing = v;
    // These three are read with first(), not cycled(): one setting serves all curves, whatever the
    // slot.
    if (m.first(BAR_STACKED, &v)) c->barStacked = to_i16(v);
    if (m.first(BAR_WIDTH, &v)) c->barWidth = v;
    if (m.first(SHOW_MISS_GAP, &v)) c->showMissGap = to_i16(v);
    // Legend texts do not cycle. With 2 texts, slot 2 gets "" instead of repeating the first text,
    // and the field is written even when the member is absent.
    put_text(c->legText, s < m.texts(LEGEND_TEXTS) ? m.text(LEGEND_TEXTS, s) : "");
}

} // namespace

int plotcontrol_to_graph(const ValueDescriptor* control, qwtGraph* graph, qwtCurve* curves,
                         int32_t count) {
    const Members m(control);
    // The legend is taken as a whole or not at all: with fewer than five numbers none of its
    // fields change.
    if (m.numbers(LEGEND) >= 5) {
        graph->legendEnabled = m.number(LEGEND, 0);
        graph->legendPositionVertical = m.number(LEGEND, 1);
        graph->legendPositionHorizontal = m.number(LEGEND, 2);
        graph->legendPositionInside = m.number(LEGEND, 3);
        graph->legendPositionOrientation = m.number(LEGEND, 4);
    }
    // For this graph type all curves take style slot 0; otherwise curve i takes slot i. The type
    // must therefore be in curve 0 before the call, which apply_control() sees to.
    const bool box = count > 0 && curves[0].graphType == 2;
    for (int32_t i = 0; i < count; ++i) curve_style(&curves[i], m, box ? 0 : i, true);
    // A cycle from an earlier conversion is freed first, since the pointer is about to be
    // overwritten and would leak. It also leaves no stale cycle when this control gives no styles.
    graph_release_attributes(graph);
    if (count > 0) {
        // The cycle is as long as the longest style member, and shorter ones repeat within it.
        // With 3 line colours and 2 line widths n is 3, and slot 2 takes the third colour and the
        // first width.
        int64_t n = 0;
        for (int k : {LINE_WIDTHS, LINE_STYLES, SYMBOL_SIZES, SYMBOL_THICKS, SYMBOLS, WHICH_Y_AXIS,
                      WHICH_X_AXIS, FILL_OPACITIES, FILL_PATTERNS, GROUPING, JITTER, BOX_SPACING,
                      TS_TIME_UNITS})
            n = std::max(n, m.numbers(k));
        for (int k : {LINE_COLORS, FILL_COLORS, SYMBOL_LINE_COLORS, LEGEND_TEXTS})
            n = std::max(n, m.texts(k));
        if (n > 0) {
            // curveAttributeCount is an int32_t, so a longer cycle could not be counted and is
            // refused before anything is allocated.
            if (n > INT32_MAX) return ERR_NO_MEMORY;
            auto* cycle = static_cast<qwtCurve*>(calloc(size_t(n), sizeof(qwtCurve)));
            if (!cycle) return ERR_NO_MEMORY;
            // calloc() zeroed the slots, so fields without a member stay 0. Here the colours are
            // not filled in from each other, and a box graph still gets all its slots.
            for (int64_t k = 0; k < n; ++k) curve_style(&cycle[k], m, k, false);
            graph->curveAttributes = cycle;
            graph->curveAttributeCount = int32_t(n);
        }
    }
    graph->usePreferences = 0;
    double v;
    if (m.first(APPLY_ON_ADD, &v)) graph->applySettingsOnAdd = to_i32(v);
    if (m.first(NEW_GRAPH_TAB, &v)) graph->newGraphTab = to_i32(v);
    if (const char* s = m.first_text(BKG_COLOR)) put_text(graph->bkgColor, s);
    graph->curves = curves;
    graph->curveCount = count;
    if (const char* s = m.first_text(LEGEND_BG_COLOR)) put_text(graph->legendBgColor, s);
    if (m.first(LEGEND_OPACITY, &v)) graph->legendOpacity = to_i32(100.0 * v);
    line_style(&graph->legendBorder, m.nested(LEGEND_BORDER));
    return axes_from_plotcontrol(graph, control);
}

void plotcontrol_text_styles(qwtGraph* graph, const ValueDescriptor* control) {
    const Members m(control);
    text_style(&graph->title, m.nested(TITLE));
    text_style(&graph->legendTitle, m.nested(LEGEND_TITLE));
    text_style(&graph->legendItem, m.nested(LEGEND_ITEM));
}

bool tick_label_format_accepted(const char* format) {
    // Without a percent sign nothing is converted and the text passes. Otherwise
    // format_has_conversions() decides, asked for one conversion out of the listed number letters.
    return !std::strchr(format, '%') || format_has_conversions(format, "dieEfFgG", 1, true);
}

int axis_from_struct(plotAxis* axis, const Members& a) {
    double v;
    if (a.first(AXIS_SHOW, &v)) axis->showAxis = to_i32(v);
    // Exactly three numbers are needed, because a shorter or longer member gives no certain
    // meaning to its positions. The range below likewise needs exactly two.
    if (a.numbers(AXIS_TICS) == 3) {
        axis->ticMajor = to_i32(a.number(AXIS_TICS, 0));
        axis->ticMinor = to_i32(a.number(AXIS_TICS, 1));
        axis->ticInterval = a.number(AXIS_TICS, 2);
    }
    if (a.first(AXIS_FIRST_LABELED, &v)) axis->firstLabeled = v;
    if (a.first(AXIS_LABEL_ANGLE, &v)) axis->ticLabelAngle = to_i32(v);
    // The format is checked as the field keeps it: a cut can split a
    // conversion.
    if (const char* s = a.first_text(AXIS_LABEL_FORMAT)) {
        put_text(axis->ticLabelFormat, s);
        if (!tick_label_format_accepted(axis->ticLabelFormat)) {
            // The refused format is wiped, so the record does not keep it. The axis stays partly
            // filled: the fields above are set, those below are not.
            axis->ticLabelFormat[0] = '\0';
            return ERR_INVALID_FORMAT;
        }
    }
    if (a.numbers(AXIS_RANGE) == 2) {
        axis->rangeMin = a.number(AXIS_RANGE, 0);
        axis->rangeMax = a.number(AXIS_RANGE, 1);
    }
    text_style(&axis->label, a.nested(AXIS_LABEL));
    text_style(&axis->numbers, a.nested(AXIS_NUMBERS));
    line_style(&axis->line, a.nested(AXIS_LINE));
    line_style(&axis->gridLine, a.nested(AXIS_GRID));
    line_style(&axis->minorGridline, a.nested(AXIS_MINOR_GRID));
    if (a.first(AXIS_TICS_POSITION, &v)) axis->ticsPosition = to_i32(v);
    return 0;
}

int axes_from_plotcontrol(qwtGraph* graph, const ValueDescriptor* control) {
    const Members m(control);
    // The order has to match the member positions from X_AXIS on: k = 3 reads member 11 into the
    // right y axis, and k = 4 reads member 12, Z_AXIS, into zAxis.
    plotAxis* axes[5] = {&graph->xAxis[0], &graph->xAxis[1], &graph->yAxis[0], &graph->yAxis[1],
                         &graph->zAxis};
    for (int k = 0; k < 5; ++k)
        if (int e = axis_from_struct(axes[k], m.nested(X_AXIS + k))) return e;
    return 0;
}

void graph_release_attributes(qwtGraph* graph) {
    // free() matches the calloc() in plotcontrol_to_graph(). Clearing the pointer makes a second
    // call harmless, which matters because both the next conversion and ~GraphRecord call this.
    free(graph->curveAttributes);
    graph->curveAttributes = nullptr;
    graph->curveAttributeCount = 0;
}
