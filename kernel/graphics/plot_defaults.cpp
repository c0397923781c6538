// plotgetdefaults: a plotControl filled from a stored graph profile. The
// host fills a graph record of five curves from the profile; the record is
// then copied member by member into a fresh structure.
#include <new>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graph_host_calls.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_control_members.h"
#include "graphics/plot_members.h"
#include "opcodes.h"

using namespace plot;
using namespace plot::pc;

namespace {

// Builds a plotControl from a named profile and leaves it in the stack slot that held the name.
// The host fills a GraphRecord with room for this many curves, and fill_members() then writes the
// record into a newly initialised structure, largely the reverse of plotcontrol_to_graph(). Each
// step yields 0 or an error number, and the first error ends the command through Call::fail(). Two
// owners clean up on the way out: HostZArrays for the host's z arrays and GraphRecord for the
// curves.
constexpr int kProfileCurves = 5;

template <class F> std::vector<double> per_curve(const qwtGraph& g, F field) {
    std::vector<double> v;
    for (int32_t i = 0; i < g.curveCount; ++i) v.push_back(double(field(g.curves[i])));
    return v;
}

// No curves means no numbers, and the member then keeps what the initialisation gave it.
int set_column(StructMemberSlot* m, const std::vector<double>& v) {
    return v.empty() ? 0 : set_numbers(m, v.data(), int64_t(v.size()), 1);
}

// Collects pointers, not copies, so the record must outlive the result. The field functions take
// the curve by reference for the same reason: a pointer into a by-value parameter would dangle on
// return.
template <class F> std::vector<const char*> curve_texts(const qwtGraph& g, F field) {
    std::vector<const char*> v;
    for (int32_t i = 0; i < g.curveCount; ++i) v.push_back(field(g.curves[i]));
    return v;
}

// The variable e holds the first error. Every later write is guarded by it, so after a failure the
// remaining steps fall through and that error is returned, with the structure partly filled.
int fill_members(const MemberArray& m, const qwtGraph& g) {
    const int32_t n = g.curveCount;
    std::vector<const char*> colors;
    // For these two graph types the colours belong to z levels, so LINE_COLORS comes from the z
    // colour list and may differ in length from the curve count. A null list gives no colours.
    if (n > 0 &&
        (g.curves[0].graphType == GRAPH_CONTOUR || g.curves[0].graphType == GRAPH_SURFACE)) {
        for (int32_t i = 0; i < g.zColorCount && g.zColors; ++i) colors.push_back(g.zColors[i]);
    } else {
        colors = curve_texts(g, [](const qwtCurve& c) { return c.lineColor; });
    }
    int e = set_texts(m.at(LINE_COLORS), colors);
    if (!e)
        e = set_texts(m.at(FILL_COLORS),
                      curve_texts(g, [](const qwtCurve& c) { return c.fillColor; }));
    if (!e)
        e = set_texts(m.at(SYMBOL_LINE_COLORS),
                      curve_texts(g, [](const qwtCurve& c) { return c.symbolLineColor; }));
    if (!e)
        e = set_texts(m.at(LEGEND_TEXTS),
                      curve_texts(g, [](const qwtCurve& c) { return c.legText; }));
    struct Column {
        int member;
        double (*field)(const qwtCurve&);
    };
    // Each entry pairs a member position with the curve field that feeds it, so a new per-curve
    // number needs one more row here. Opacity goes back from a percentage to a fraction: 50
    // becomes 0.5, the inverse of curve_style().
    static const Column columns[] = {
        {LINE_WIDTHS, [](const qwtCurve& c) { return double(c.lineThick); }},
        {LINE_STYLES, [](const qwtCurve& c) { return double(c.lineStyle); }},
        {SYMBOLS, [](const qwtCurve& c) { return double(c.lineSymbol); }},
        {SYMBOL_SIZES, [](const qwtCurve& c) { return double(c.symbolSize); }},
        {SYMBOL_THICKS, [](const qwtCurve& c) { return double(c.symbolThick); }},
        {GROUPING, [](const qwtCurve& c) { return double(c.groupingBehavior); }},
        {FILL_PATTERNS, [](const qwtCurve& c) { return double(c.fillPattern); }},
        {TS_TIME_UNITS, [](const qwtCurve& c) { return double(c.tsTimeUnit); }},
        {SHOW_MISS_GAP, [](const qwtCurve& c) { return double(c.showMissGap); }},
        {FILL_OPACITIES, [](const qwtCurve& c) { return c.fillOpacity / 100.0; }},
        {JITTER, [](const qwtCurve& c) { return c.jitterRange; }},
        {BOX_SPACING, [](const qwtCurve& c) { return c.boxGroupSpacing; }},
    };
    for (const Column& col : columns)
        if (!e) e = set_column(m.at(col.member), per_curve(g, col.field));
    // Both axis choices are written as a single 0 and not read from the record. As curve_style()
    // cycles these members, that one number serves every curve.
    if (!e) e = set_number(m.at(WHICH_Y_AXIS), 0);
    if (!e) e = set_number(m.at(WHICH_X_AXIS), 0);
    if (!e) e = set_text(m.at(BKG_COLOR), g.bkgColor);
    if (!e) e = set_text(m.at(LEGEND_BG_COLOR), g.legendBgColor);
    if (!e) e = set_number(m.at(LEGEND_OPACITY), g.legendOpacity / 100.0);
    if (!e) e = plotcontrol_text_from_record(m, &g.title, TITLE);
    if (!e) e = plotcontrol_text_from_record(m, &g.legendTitle, LEGEND_TITLE);
    if (!e) e = plotcontrol_text_from_record(m, &g.legendItem, LEGEND_ITEM);
    if (!e) e = set_text(m.nested(TITLE).at(TEXT_TEXT), g.title.text);
    if (!e) e = set_text(m.nested(LEGEND_TITLE).at(TEXT_TEXT), g.legendTitle.text);
    const plotAxis* axes[5] = {&g.xAxis[0], &g.xAxis[1], &g.yAxis[0], &g.yAxis[1], &g.zAxis};
    // Stops at the first axis that fails. The array order must follow the member positions from
    // X_AXIS to Z_AXIS, as in axes_from_plotcontrol().
    for (int k = 0; k < 5 && !e; ++k) e = plotcontrol_axis_from_record(m, axes[k], X_AXIS + k);
    // Bar settings are single numbers in the structure, so curve 0 speaks for all of them. The
    // test on n keeps an empty record from being read.
    if (!e && n > 0) e = set_number(m.at(BAR_STACKED), g.curves[0].barStacked);
    if (!e && n > 0) e = set_number(m.at(BAR_WIDTH), g.curves[0].barWidth);
    if (!e) e = set_number(m.at(NEW_GRAPH_TAB), g.newGraphTab);
    // The order is the one plotcontrol_to_graph() reads back by index: enabled, vertical,
    // horizontal, inside, orientation.
    const double legend[5] = {g.legendEnabled, g.legendPositionVertical, g.legendPositionHorizontal,
                              g.legendPositionInside, g.legendPositionOrientation};
    if (!e) e = set_numbers(m.at(LEGEND), legend, 5, 1);
    if (!e) e = set_number(m.at(APPLY_ON_ADD), 0);
    const MemberArray contour = m.nested(CONTOUR);
    if (!e) e = set_number(contour.at(CONTOUR_LABELS_SHOW), g.contourLabelsShow);
    if (!e) e = set_number(contour.at(CONTOUR_LABELS_FORMAT), g.contourLabelsFormat);
    if (!e) e = set_number(contour.at(CONTOUR_LABELS_PRECISION), g.contourLabelsPrecision);
    if (!e) {
        // The member holds either the levels themselves or, when there is no list of them, just
        // their count. With zLevels null and zLevelCount 10 it becomes the single number 10.
        if (g.zLevels && g.zLevelCount > 0)
            e = set_numbers(contour.at(CONTOUR_LEVELS), g.zLevels, g.zLevelCount, 1);
        else
            e = set_number(contour.at(CONTOUR_LEVELS), g.zLevelCount);
    }
    if (!e) e = set_text(contour.at(CONTOUR_LABELS_FONT), g.contourLabelsFont.face);
    const MemberArray surface = m.nested(SURFACE);
    if (!e) e = set_number(surface.at(SURFACE_WIREFRAME), g.surfaceWireframeShow);
    if (!e) e = set_number(surface.at(SURFACE_LIGHTING), g.surfaceLighting);
    if (!e) e = set_number(surface.at(SURFACE_CAMERA), g.surfaceCameraAngle);
    if (!e) e = set_number(surface.at(SURFACE_ZOOM), g.surfaceZoomLevel);
    if (!e) e = plotcontrol_line_from_record(m, &g.legendBorder, LEGEND_BORDER);
    return e;
}

// The host fills the record's z levels and colours with arrays of its own
// (new[] arrays, the colours new[] texts, as all the graph library's
// record arrays are). The record owns them from then on, so they go with
// it when the command ends, whatever way it ends.
struct HostZArrays {
    qwtGraph& g;
    ~HostZArrays() {
        delete[] g.zLevels;
        g.zLevels = nullptr;
        // The texts are deleted before the array that holds their pointers, and the loop is
        // skipped for a null list, whose count alone would lead it astray.
        if (g.zColors)
            for (int32_t i = 0; i < g.zColorCount; ++i) delete[] g.zColors[i];
        delete[] g.zColors;
        g.zColors = nullptr;
    }
};

} // namespace

int intrinsic_plotgetdefaults(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTGETDEFAULTS};
    try {
        // The one argument has no marker below it, so arg(0) is stack[top].
        if (int e = c.fixed(1)) return c.fail(e);
        ValueDescriptor* name = c.arg(0);
        // The tests run in this order so that the text is fetched only from a string and its first
        // character is read only when the pointer is not null. An empty name is refused like a
        // wrong type.
        if (type_code(name) != STRING || !value_string_ptr(name) || !*value_string_ptr(name))
            return c.fail(ERR_INPUT1_WRONG_TYPE);
        auto rec = std::make_unique<GraphRecord>();
        rec->set_curves(kProfileCurves);
        const std::string profile = value_string_ptr(name);
        // Declared after rec, so it is destroyed first, while the record it refers to still
        // exists. It is in place before the host call, so the arrays are released on the error
        // returns as well.
        const HostZArrays z{rec->g};
        if (int e = graph_host::map_status(ctx,
                                           graph_host::apply_preferences(&rec->g, profile.c_str())))
            return c.fail(e);
        // The host fills the record in place; its curves stay ours, and
        // nothing the host may have attached is the engine's to free.
        rec->g.curves = rec->curves.data();
        // ~GraphRecord passes this pointer to free(); with null that does nothing.
        rec->g.curveAttributes = nullptr;
        rec->g.curveAttributeCount = 0;
        // The vector holds five curves and fill_members() indexes up to curveCount, so a count
        // outside 0 to 5 becomes 5. A count of 0 is kept.
        if (rec->g.curveCount < 0 || rec->g.curveCount > kProfileCurves)
            rec->g.curveCount = kProfileCurves;
        const StructDefList* defs = struct_defs_working(ws);
        // The definition is looked up before the name is released, so that a missing one fails
        // with the argument still intact on the stack.
        const int def = defs ? struct_def_find(defs, "plotcontrol") : -1;
        if (def < 0) return c.fail(ERR_UNDEFINED_STRUCT);
        // The result takes over the argument's slot, so the old value is released and the
        // descriptor cleared before the structure is set up there. This is also why top is
        // returned unchanged and done() is not called.
        value_release_typed(ws, name);
        *name = ValueDescriptor{};
        const StructDefinition& d = defs->defs[def];
        if (initialize_strucdesc(ws, name, &d, d.members)) return c.fail(ERR_NO_MEMORY);
        name->type &= ~tw::NOT_OWNED;
        if (int e = fill_members(MemberArray(name), rec->g)) return c.fail(e);
        return top;
    } catch (const std::bad_alloc&) {
        // The record, the strings and the vectors in fill_members() throw when memory runs out.
        // Catching that here turns it into the same engine error as a failed structure setup.
        return c.fail(ERR_NO_MEMORY);
    }
}
