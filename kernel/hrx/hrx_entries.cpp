// The plot entries of the old plotting layer: the skeleton every picture
// follows (reset, output, fonts, page, layout, axes, labels, data,
// annotations, legend, date text, close) and what each graph type draws as
// its data. The order of the steps decides what covers what.
#include "hrx_entries.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hrx_3d.h"
#include "hrx_contour.h"
#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Graph-type codes and the argument number (1-based) of each standard
// setting; 0 where the type does not pass the setting.
struct Range {
    // Both ends are inclusive and at belongs to first, so {7, 52, 13} puts setting 7 at argument
    // 13 and setting 52 at 13 + 45 = 58.
    int first, last, at; // settings first..last from argument number at
};

// Positions 0 to 52 are cleared first, so the caller's array needs 53 ints and a setting that no
// range covers stays 0, which hrx_settings_from leaves as a null pointer.
void fill(int* positions, std::initializer_list<Range> ranges) {
    for (int k = 0; k <= 52; ++k) positions[k] = 0;
    for (const Range& r : ranges)
        for (int k = r.first; k <= r.last; ++k) positions[k] = r.at + (k - r.first);
}

// The settings of the surface list (code 7) and the 3-D curve list (code 9)
// that the standard sequence also has, as (setting, argument) pairs.
const int SURFACE_PAIRS[][2] = {
    {2, 7},   {3, 8},   {4, 9},   {5, 11},  {7, 12},  {8, 13},  {9, 14},  {12, 18},
    {13, 19}, {14, 15}, {15, 17}, {16, 21}, {17, 22}, {18, 23}, {19, 35}, {20, 36},
    {21, 24}, {22, 25}, {23, 26}, {24, 27}, {25, 28}, {26, 29}, {27, 30}, {28, 31},
    {30, 39}, {31, 40}, {32, 43}, {33, 44}, {36, 34}, {37, 47}, {42, 48}, {43, 49},
    {44, 50}, {45, 53}, {46, 54}, {47, 55}, {48, 56}, {49, 57}, {50, 58}, {52, 59},
};
// Neither pair table has setting 1, because the 3-D scaling comes through ThreeD instead. Settings
// 10, 11, 29, 34, 35, 40, 41 and 51 are absent from both too: HrxSettings::v gives 0 for them, but
// d and t give null, so the 3-D path must not dereference them.
const int XYZ_PAIRS[][2] = {
    {2, 13},  {3, 14},  {4, 15},  {5, 17},  {6, 7},   {7, 18},  {8, 19},  {9, 20},  {12, 24},
    {13, 25}, {14, 21}, {15, 23}, {16, 27}, {17, 28}, {18, 29}, {19, 40}, {20, 41}, {21, 30},
    {22, 31}, {23, 32}, {24, 33}, {25, 34}, {26, 35}, {27, 36}, {28, 37}, {30, 44}, {31, 45},
    {32, 48}, {33, 49}, {36, 39}, {37, 50}, {42, 51}, {43, 52}, {44, 53}, {45, 54}, {46, 55},
    {47, 56}, {48, 57}, {49, 58}, {50, 59}, {52, 62},
};

// The 3-D settings outside the standard sequence.
struct ThreeD {
    // The members hold 1-based argument numbers, not values; picture_3d passes them to arg, darg
    // and targ.
    int scaling, proportions, viewpoint, z_label, z_format, box, tick_direction, symbols3,
        symbols3_count, lines3, lines3_count, arrows3, arrows3_count;
};
// These numbers fall in the gaps of SURFACE_PAIRS. Settings 4 and 5 sit at arguments 9 and 11, for
// example, and argument 10 between them is the z label. A change to the argument list must keep
// both tables in step.
const ThreeD SURFACE_3D = {4, 5, 6, 10, 20, 16, 33, 37, 38, 41, 42, 45, 46};
const ThreeD XYZ_3D = {6, 11, 12, 16, 26, 22, 38, 42, 43, 46, 47, 60, 61};

int flag(double v) {
    return std::isnan(v) ? 1 : v != 0;
}

// The factor is the wanted height in device units divided by the font's own height. If an inch is
// 455 units, 0.2 inches at scale 1 with a font height of 15 gives 91 / 15 = 6.07. Zero inches
// keeps the current factors, and a font of height 0 is skipped to avoid the division. It reads the
// loaded fonts and the page scale, so the pictures call it after both steps.
void set_role_size(double (&factors)[HRX_FONT_MAX], double inches) {
    if (inches == 0) return;
    for (int i = 0; i < hrx_loaded_fonts() && i < HRX_FONT_MAX; ++i) {
        const double h = hrx_font_height(i);
        if (h != 0) factors[i] = hrx_inches_to_units(inches) * g_hrx.scale / h;
    }
}

// Steps 4 to 16 of the 2-D skeleton and their 3-D counterparts: flags,
// output, fonts, page and the character heights.
void begin_picture(const HrxSettings& s, int kind) {
    // The reset has to come before the assignments below, which put this picture's settings on top
    // of the fresh state.
    hrx_reset_modules();
    g_hrx.plot_kind = kind;
    g_hrx.append_flag = hrx_trunc(s.v(46));
    g_hrx.progress_flag = flag(s.v(45));
    // The pointer is tested, not the value: a type without setting 51 keeps what the reset left,
    // while a setting that is passed as 0 turns the outside ticks off.
    if (s.s[51]) g_plot.ticks_outside = s.v(51) != 0 ? 32 : 0;
    g_plot.x_exponent = hrx_trunc(s.v(40));
    g_plot.y_exponent = hrx_trunc(s.v(41));
    hrx_set_clip_switches(s.d(50));
    hrx_init_output(hrx_trunc(s.v(8)), s.d(9), s.t(5));
}

void open_picture(const HrxSettings& s) {
    wqm_begin(s.t(5), g_hrx.append_flag, s.t(52));
    // Setting 36 must hold at least nine values. By index they colour the axes (0), tick numbers
    // (1), x, y and z labels (2 to 4), title (5), 3-D box (6), date text (7) and background (8).
    wqm_set_background(int64_t(s.d(36)[8]));
    hrx_set_axes_shown(s.d(15), s.d(42));
    hrx_status("Loading fonts:  ");
    hrx_load_fonts(hrx_trunc(s.v(8)), s.t(7));
    hrx_status("Generating WQM file:              ");
    hrx_select_font(HRX_FONT_CODE_FIRST);
}

// The byte length of a text setting: the caller's, else up to its first NUL.
size_t text_bytes(const HrxSettings& s, int k) {
    // The fallback counts the closing NUL and stops at the first one, so texts with NULs inside
    // their cells need the caller's length. The setting must not be null here; page_and_heights
    // checks that first.
    return s.bytes[k] ? s.bytes[k] : strlen(s.t(k)) + 1;
}

// Only the orientation, tick texts and page are set here; the character heights follow in
// apply_heights, which uses the scale in g_hrx.
void page_and_heights(const HrxSettings& s) {
    hrx_set_orientation(hrx_trunc(s.v(28)));
    if (s.s[34]) hrx_set_tick_labels_x(s.t(34), text_bytes(s, 34));
    if (s.s[35]) hrx_set_tick_labels_y(s.t(35), text_bytes(s, 35));
    hrx_set_page(s.d(24)[0], s.d(24)[1], s.d(25)[0], s.d(25)[1]);
}

void apply_heights(const HrxSettings& s) {
    hrx_set_title_size(s.v(23));
    hrx_set_label_size(s.v(21));
    hrx_set_number_size(s.v(22));
}

void origin_offset(const HrxSettings& s) {
    const double* o = s.d(27);
    g_plot.origin_offset[0] = o[0];
    g_plot.origin_offset[1] = o[1];
    // Offsets of up to 1e-5 in size count as none: (0, 0.5) switches the offset on, (0.000001, 0)
    // does not.
    g_plot.origin_offset_used = std::fabs(o[0]) > 1e-5 || std::fabs(o[1]) > 1e-5;
}

void annotations_2d(const HrxSettings& s) {
    hrx_draw_messages(s.t(16), hrx_trunc(s.v(18)), s.d(17));
    hrx_draw_symbol_annotations(hrx_trunc(s.v(20)), s.d(19));
    hrx_draw_shapes(hrx_trunc(s.v(31)), s.d(30));
    hrx_draw_arrows(hrx_trunc(s.v(33)), s.d(32));
}

enum Axes2d { LINEAR_AXES, LOG_AXES, NO_AXES };

// A switch must be off where the type's map lacks the settings behind it. hrx_plot_draw turns the
// legend off because code 4 passes neither setting 43 nor 44, and the legend layout would
// otherwise be handed null pointers.
struct Entry2d {
    int kind;
    const double* legend_styles = nullptr;
    int legend_count = 0;
    bool legend = true;
    bool clip_data = true;
    bool grid = true;
    bool box = true;
    bool error_bars = true;
};

// The 31 steps of the 2-D skeleton around the entry's data step.
template <typename Data, typename Before>
int picture_2d(const HrxSettings& s, const Entry2d& e, Before&& before_layout, Data&& data) {
    // before_layout runs three times: with 0 after the reset but before open_picture, for storage
    // and colours; with 1 just before the layout, for scaling; and with 2 after the layout, to
    // draw the axes. The data step runs once, after the labels and title.
    return hrx_run_picture([&] {
        begin_picture(s, e.kind);
        before_layout(0);
        open_picture(s);
        page_and_heights(s);
        if (e.box && s.s[29]) {
            g_plot.box = hrx_trunc(s.d(29)[0]);
            g_plot.box_ticks = hrx_trunc(s.d(29)[1]);
        }
        apply_heights(s);
        g_plot.axes_through_zero = hrx_trunc(s.v(10));
        origin_offset(s);
        before_layout(1);
        // The layout comes after the page, heights, box, zero-axes and origin settings, so those
        // must be stored above this call to be in place for it.
        hrx_layout_plot(s.d(1), s.t(2), s.t(12), s.t(3), s.t(13), s.t(4), s.t(37), s.d(47),
                        s.d(26)[0], s.d(26)[1]);
        if (e.grid && s.s[11]) {
            const double* g = s.d(11);
            g_plot.grid_style = hrx_trunc(g[0]);
            g_plot.minor_style = hrx_trunc(g[1]);
            g_plot.x_minor_divisions = hrx_trunc(g[2]);
            g_plot.y_minor_divisions = hrx_trunc(g[3]);
        }
        const double* colours = s.d(36);
        g_plot.axes_colour = int64_t(colours[0]);
        wqm_set_colour(g_plot.axes_colour);
        g_plot.tick_number_colour = int64_t(colours[1]);
        // The cast drops const from the caller's legend array because the layout takes a writable
        // pointer, so treat that argument as one that may be modified.
        if (e.legend)
            hrx_legend_layout(const_cast<double*>(s.d(43)), s.t(44), e.legend_count,
                              e.legend_styles);
        hrx_add_blankouts(s.d(48), hrx_trunc(s.v(49)));
        before_layout(2); // the axes
        // This writes into the caller's own tick texts: each one passed must be writable and reads
        // as an empty string afterwards. It has to wait until step 2 has drawn the axes.
        if (s.s[34]) *const_cast<char*>(s.t(34)) = '\0';
        if (s.s[35]) *const_cast<char*>(s.t(35)) = '\0';
        // Clearing the stored pointers ends the layer's use of the caller's texts before the
        // remaining steps run.
        hrx_set_tick_labels_x(nullptr, 0);
        hrx_set_tick_labels_y(nullptr, 0);
        hrx_draw_border(s.d(14));
        hrx_draw_x_label(s.t(3), int64_t(colours[2]));
        hrx_draw_y_label(s.t(4), int64_t(colours[3]));
        hrx_draw_title(s.t(2), int64_t(colours[5]));
        // The clip window is set after the border, labels and title, and before the data. The bar,
        // box and draw entries leave it out.
        if (e.clip_data) hrx_set_clip_window(g_hrx.clip_switches[0]);
        data();
        annotations_2d(s);
        if (e.error_bars) hrx_draw_error_bars(hrx_trunc(s.v(39)), s.d(38));
        if (e.legend) hrx_legend_frame();
        wqm_set_colour(int64_t(colours[7]));
        hrx_draw_date_text(s.t(37));
        // Reached only if the steps above finished. The error exit throws past this call, having
        // already released the picture's storage.
        wqm_close();
    });
}

// The curve data step of the xy, log and polar entries.
void draw_curves(void* const* a, const HrxSettings& s) {
    const double* x = static_cast<const double*>(a[0]);
    const double* y = static_cast<const double*>(a[1]);
    const int c = hrx_trunc(*static_cast<const double*>(a[2]));
    const int p = hrx_trunc(*static_cast<const double*>(a[3]));
    // The flags become 0 or 1 and multiply the row offset: 1 gives each curve its own row, 0 makes
    // all curves share the first. With 2 curves of 100 points, fx = 0 and fy = 1, the second curve
    // reads x[0..99] and y[100..199].
    const int fx = hrx_trunc(*static_cast<const double*>(a[4])) != 0;
    const int fy = hrx_trunc(*static_cast<const double*>(a[5])) != 0;
    const double* styles = s.d(6);
    // Saved so that a curve with size 0 gets the picture's symbol size, not the size its
    // predecessor set.
    const double size = g_hrx.symbol_size;
    for (int i = 0; i < c; ++i) {
        // Each curve takes six style values: symbol, symbol size, line type, colour, a mode passed
        // to both the curve and its legend entry, and line width.
        const double* r = styles + 6 * i;
        hrx_set_symbol(hrx_trunc(r[0]));
        if (r[1] != 0) hrx_set_symbol_size(r[1]);
        hrx_set_line_type(hrx_trunc(r[2]));
        wqm_set_colour(int64_t(r[3]));
        wqm_set_line_width(r[5]);
        // The product is formed in size_t so that a large curve count times a large point count
        // does not overflow int.
        const size_t o = size_t(i) * size_t(p);
        hrx_draw_curve(x + o * fx, y + o * fy, p, hrx_trunc(r[4]));
        // The legend entry is made while this curve's symbol, line type, colour and width are
        // still in force, so it must stay before the size is restored.
        hrx_legend_entry(i, hrx_trunc(r[4]));
        g_hrx.symbol_size = size;
    }
}

void linear_axes(const HrxSettings& s) {
    hrx_draw_linear_axes(s.t(12), s.t(13));
}

int curve_count(void* const* a) {
    return hrx_trunc(*static_cast<const double*>(a[2]));
}

// k is the 1-based argument number, as in the settings maps, so argument 1 is a[0]. The pointer is
// dereferenced without a test and must not be null.
double arg(void* const* a, int k) {
    return *static_cast<const double*>(a[k - 1]);
}
const double* darg(void* const* a, int k) {
    return static_cast<const double*>(a[k - 1]);
}
const char* targ(void* const* a, int k) {
    return static_cast<const char*>(a[k - 1]);
}

// The 16 steps of the 3-D skeleton.
int picture_3d(void* const* a, int code, int kind) {
    const HrxSettings s = hrx_settings_from(code, a);
    const ThreeD& t = code == 9 ? XYZ_3D : SURFACE_3D;
    const bool surface = code != 9;
    const int r = hrx_run_picture([&] {
        begin_picture(s, kind);
        if (surface) {
            hrx_set_height_colours(darg(a, 51), hrx_trunc(arg(a, 52)));
        } else {
            g_plot.x_exponent = g_plot.y_exponent = 0;
        }
        // Storage is requested before open_picture, and after the reset in begin_picture.
        if (surface) hrx_alloc_surface_vectors(hrx_trunc(arg(a, 2)), hrx_trunc(arg(a, 3)));
        open_picture(s);
        hrx_set_orientation(hrx_trunc(s.v(28)));
        hrx_set_page(s.d(24)[0], s.d(24)[1], s.d(25)[0], s.d(25)[1]);
        apply_heights(s);
        const double* colours = s.d(36);
        g_plot.axes_colour = int64_t(colours[0]);
        wqm_set_colour(g_plot.axes_colour);
        g_plot.tick_number_colour = int64_t(colours[1]);
        hrx_set_x_axis_label_3d(s.t(3), int64_t(colours[2]));
        hrx_set_y_axis_label_3d(s.t(4), int64_t(colours[3]));
        hrx_set_z_axis_label_3d(targ(a, t.z_label), int64_t(colours[4]));
        origin_offset(s);
        hrx_layout_3d(darg(a, t.scaling), s.t(2), s.t(37), s.d(47), s.t(12), s.t(13),
                      targ(a, t.z_format), s.d(26)[0], s.d(26)[1]);
        static const double no_styles[6] = {};
        // A surface has one legend entry per height colour (argument 52), a curve picture one per
        // curve (argument 4). SURFACE_PAIRS has no setting 6, so the surface passes six zeros in
        // place of a null style pointer.
        const int legend_count = hrx_trunc(arg(a, surface ? 52 : 4));
        hrx_legend_layout(const_cast<double*>(s.d(43)), s.t(44), legend_count,
                          surface ? no_styles : s.d(6));
        hrx_add_blankouts(s.d(48), hrx_trunc(s.v(49)));
        hrx_set_3d_tick_direction(arg(a, t.tick_direction));
        const double* box = darg(a, t.proportions);
        hrx_set_box_proportions(box[0], box[1], box[2]);
        const double* vp = darg(a, t.viewpoint);
        hrx_set_viewpoint(hrx_trunc(vp[0]), vp[1], vp[2], vp[3]);
        if (surface) {
            hrx_set_surface_options(darg(a, 32));
            hrx_init_horizons();
        } else {
            g_lines.hidden_mode = 2;
        }
        // The tick direction, box proportions, viewpoint and the surface or line mode are all
        // stored before this call. The data and the box are drawn after it, so a new view setting
        // belongs above this line.
        hrx_setup_view();
        const int box_flag = hrx_trunc(arg(a, t.box)) != 0;
        if (surface) {
            hrx_surface_from_grid(darg(a, 1), hrx_trunc(arg(a, 2)), hrx_trunc(arg(a, 3)), box_flag);
        } else {
            hrx_draw_3d_curves(hrx_trunc(arg(a, 4)), hrx_trunc(arg(a, 5)), darg(a, 1), darg(a, 2),
                               darg(a, 3), hrx_trunc(arg(a, 8)) != 0, hrx_trunc(arg(a, 9)) != 0,
                               hrx_trunc(arg(a, 10)) != 0, s.d(6), box_flag);
        }
        wqm_set_colour(int64_t(colours[6]));
        hrx_draw_3d_box(box_flag);
        hrx_draw_title(s.t(2), int64_t(colours[5]));
        hrx_draw_messages(s.t(16), hrx_trunc(s.v(18)), s.d(17));
        hrx_draw_symbol_annotations(hrx_trunc(s.v(20)), s.d(19));
        hrx_draw_3d_symbols(hrx_trunc(arg(a, t.symbols3_count)), darg(a, t.symbols3));
        hrx_draw_shapes(hrx_trunc(s.v(31)), s.d(30));
        hrx_draw_3d_lines(hrx_trunc(arg(a, t.lines3_count)), darg(a, t.lines3));
        hrx_draw_arrows(hrx_trunc(s.v(33)), s.d(32));
        hrx_draw_3d_arrows(hrx_trunc(arg(a, t.arrows3_count)), darg(a, t.arrows3));
        hrx_legend_frame();
        wqm_set_colour(int64_t(colours[7]));
        hrx_draw_date_text(s.t(37));
        // Here the border is drawn last, whereas picture_2d draws it before the data.
        hrx_draw_border(s.d(14));
        wqm_close();
        if (kind == HRX_SURFACE_PICTURE) hrx_trim_buffer();
    });
    // Outside hrx_run_picture, so the vectors are released after a finished picture and after an
    // error exit alike. It also runs for curve pictures, which allocated none.
    hrx_free_surface_vectors();
    return r;
}

} // namespace

// Gaps between ranges are arguments of the type's own, which its entry reads by number. Code 5
// maps setting 41 to argument 47 and setting 42 to 49, leaving 48 for the log type. Changing a
// range here means checking those numbers in the entry.
void hrx_settings_map(int code, int* positions) {
    switch (code) {
    case 1:
        fill(positions, {{1, 5, 8}, {7, 52, 13}});
        break;
    case 2:
        fill(positions, {{1, 45, 8}, {46, 52, 54}});
        break;
    case 3:
        fill(positions, {{1, 2, 11}, {3, 5, 15}, {7, 52, 18}});
        break;
    case 4:
        fill(positions, {{1, 5, 3}, {7, 42, 9}, {45, 52, 45}});
        break;
    case 5:
        fill(positions, {{1, 41, 7}, {42, 52, 49}});
        break;
    case 6:
        // Settings 11 and 29 are not passed by this type, which is why hrx_plot_polar switches
        // grid and box off. Argument 17, between settings 10 and 12, goes to the polar grid.
        fill(positions, {{1, 10, 7}, {12, 28, 18}, {30, 52, 35}});
        break;
    case 8:
        fill(positions, {{1, 52, 7}});
        break;
    case 7:
    case 9: {
        fill(positions, {});
        if (code == 7)
            for (const auto& p : SURFACE_PAIRS) positions[p[0]] = p[1];
        else
            for (const auto& p : XYZ_PAIRS) positions[p[0]] = p[1];
        break;
    }
    default:
        fill(positions, {});
        break;
    }
}

namespace {
const size_t* g_argument_bytes = nullptr;
} // namespace

// Only the pointer is kept, so the array must stay alive until it is cleared. It is indexed like
// args, by argument number minus one, and applies to every hrx_settings_from call in the meantime.
void hrx_set_argument_bytes(const size_t* bytes) {
    g_argument_bytes = bytes;
}

HrxSettings hrx_settings_from(int code, void* const* args) {
    int positions[53];
    hrx_settings_map(code, positions);
    HrxSettings s;
    for (int k = 1; k <= 52; ++k)
        if (positions[k]) {
            // The settings borrow the caller's pointers without copying. For code 5, setting 42 is
            // at position 49 and so takes args[48].
            s.s[k] = args[positions[k] - 1];
            if (g_argument_bytes) s.bytes[k] = g_argument_bytes[positions[k] - 1];
        }
    return s;
}

void hrx_set_title_size(double inches) {
    set_role_size(g_hrx.title_factor, inches);
}

void hrx_set_number_size(double inches) {
    set_role_size(g_hrx.number_factor, inches);
}

void hrx_set_label_size(double inches) {
    set_role_size(g_hrx.label_factor, inches);
}

int hrx_plot_xy(void* const* a) {
    const HrxSettings s = hrx_settings_from(8, a);
    Entry2d e{HRX_XY};
    e.legend_styles = s.d(6);
    e.legend_count = curve_count(a);
    return picture_2d(
        s, e,
        [&](int step) {
            if (step == 2) linear_axes(s);
        },
        [&] { draw_curves(a, s); });
}

int hrx_plot_log(void* const* a) {
    const HrxSettings s = hrx_settings_from(5, a);
    const int type = hrx_trunc(arg(a, 48));
    // A type other than 1, 2 or 3 leaves kind 0: the log scaling and the axes are both skipped,
    // while the curves are still drawn.
    const int kind = type == 1 ? HRX_LOGX : type == 2 ? HRX_LOGY : type == 3 ? HRX_LOGLOG : 0;
    Entry2d e{kind};
    e.legend_styles = s.d(6);
    e.legend_count = curve_count(a);
    return picture_2d(
        s, e,
        [&](int step) {
            // Done at step 1 because the layout follows directly, and after the reset, which comes
            // before step 0.
            if (step == 1 && kind) hrx_set_log_scaling(kind, s.d(1));
            if (step == 2) {
                if (kind == HRX_LOGX)
                    hrx_draw_logx_axes(s.t(13));
                else if (kind == HRX_LOGY)
                    hrx_draw_logy_axes(s.t(12));
                else if (kind == HRX_LOGLOG)
                    hrx_draw_loglog_axes();
            }
        },
        [&] { draw_curves(a, s); });
}

int hrx_plot_polar(void* const* a) {
    const HrxSettings s = hrx_settings_from(6, a);
    Entry2d e{HRX_POLAR};
    e.legend_styles = s.d(6);
    e.legend_count = curve_count(a);
    e.grid = false;
    e.box = false;
    return picture_2d(
        s, e,
        [&](int step) {
            if (step == 2) {
                linear_axes(s);
                hrx_draw_polar_grid(hrx_trunc(arg(a, 17)));
            }
        },
        [&] {
            draw_curves(a, s);
            // Puts the width back to 0 so that the annotations do not start with the last curve's
            // width.
            wqm_set_line_width(0);
        });
}

int hrx_plot_draw(void* const* a) {
    const HrxSettings s = hrx_settings_from(4, a);
    Entry2d e{HRX_XY};
    e.legend = false;
    e.clip_data = false;
    return picture_2d(
        s, e,
        [&](int step) {
            if (step == 2) linear_axes(s);
        },
        [] {});
}

int hrx_plot_bar(void* const* a) {
    const HrxSettings s = hrx_settings_from(1, a);
    Entry2d e{HRX_BAR};
    e.legend_count = hrx_trunc(arg(a, 4));
    e.clip_data = false;
    return picture_2d(
        s, e,
        [&](int step) {
            if (step == 2) linear_axes(s);
        },
        [&] {
            hrx_draw_bars(darg(a, 1), darg(a, 2), hrx_trunc(arg(a, 3)), hrx_trunc(arg(a, 4)),
                          darg(a, 5), darg(a, 6), arg(a, 7));
        });
}

int hrx_plot_box(void* const* a) {
    const HrxSettings s = hrx_settings_from(2, a);
    Entry2d e{HRX_BOX};
    e.legend_styles = s.d(6);
    e.legend_count = hrx_trunc(arg(a, 4));
    e.clip_data = false;
    return picture_2d(
        s, e,
        [&](int step) {
            if (step == 2) linear_axes(s);
        },
        [&] {
            // Argument 53 is the one that the map for code 2 skips between settings 45 (argument
            // 52) and 46 (argument 54).
            hrx_draw_boxes(darg(a, 1), hrx_trunc(arg(a, 4)), darg(a, 2), hrx_trunc(arg(a, 3)),
                           darg(a, 5), darg(a, 53), s.d(6));
        });
}

int hrx_plot_contour(void* const* a) {
    const HrxSettings s = hrx_settings_from(3, a);
    static const double no_styles[6] = {};
    Entry2d e{HRX_CONTOUR};
    e.legend_styles = no_styles;
    e.legend_count = hrx_trunc(arg(a, 14));
    const int nx = hrx_trunc(arg(a, 9)), ny = hrx_trunc(arg(a, 10));
    const int r = picture_2d(
        s, e,
        [&](int step) {
            // Step 0 falls after the module reset and before open_picture, so a failed allocation
            // takes the error exit before open_picture runs.
            if (step == 0) {
                hrx_set_level_colours(darg(a, 13), hrx_trunc(arg(a, 14)));
                hrx_alloc_contour_arrays(nx, ny);
            }
            if (step == 2) linear_axes(s);
        },
        [&] {
            const double* levels = darg(a, 4);
            // Argument 6 decides how argument 4 is read: nonzero means a list of levels whose
            // count is argument 5, zero means that just its first three values are used, so it
            // must hold at least three.
            if (arg(a, 6) != 0)
                hrx_contours_by_list(darg(a, 3), darg(a, 1), nx, darg(a, 2), ny, levels,
                                     hrx_trunc(arg(a, 5)), hrx_trunc(arg(a, 8)), targ(a, 7));
            else
                hrx_contours_by_step(darg(a, 3), darg(a, 1), nx, darg(a, 2), ny,
                                     hrx_trunc(arg(a, 8)), levels[0], levels[1], levels[2]);
        });
    // Placed after picture_2d so that the arrays are released whether the picture finished or
    // ended through the error exit.
    hrx_free_contour_arrays();
    return r;
}

int hrx_plot_surface(void* const* a) {
    return picture_3d(a, 7, HRX_SURFACE);
}

// Takes the same argument list as hrx_plot_surface; only the kind differs, and with it the buffer
// trim after closing.
int hrx_plot_surface_picture(void* const* a) {
    return picture_3d(a, 7, HRX_SURFACE_PICTURE);
}

int hrx_plot_xyz(void* const* a) {
    return picture_3d(a, 9, HRX_XYZ);
}
