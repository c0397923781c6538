// Plot symbols of the old plotting layer: seven shapes from symbol.opc, each
// hollow (0-6) and filled (7-13), drawn as short segments around a point.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

constexpr size_t HEADER = 64;
// A record is two counts, 20 outline segments and 88 fill segments, with four signed bytes (x1,
// y1, x2, y2) to a segment: 2 + 80 + 352 = 434. That puts the fill at byte 82, the offset
// hrx_draw_symbol reads from, so the slot counts and that offset must change together.
constexpr size_t RECORD = 434;
constexpr int RECORDS = 7;
constexpr int OUTLINE_SLOTS = 20;
constexpr int FILL_SLOTS = 88;

signed char g_symbols[RECORDS][RECORD];
bool g_symbols_loaded = false;

int truncate_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647;
    return int(v);
}

} // namespace

// Reads into local arrays and copies them to g_symbols after the count check, so a short or bad
// file returns 1 and leaves the earlier table as it was. A file that can't be opened goes to
// hrx_error_exit instead.
int hrx_load_symbol_file() {
    const std::string path = g_hrx.font_dir + "symbol.opc";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) hrx_error_exit("Error opening symbol.opc");
    unsigned char header[HEADER];
    signed char records[RECORDS][RECORD];
    const bool ok = fread(header, 1, HEADER, f) == HEADER &&
                    fread(records, 1, sizeof records, f) == sizeof records;
    fclose(f);
    if (!ok) return 1;
    // Counts beyond their slots would be read past the record.
    for (const auto& r : records)
        if (r[0] < 0 || r[0] > OUTLINE_SLOTS || r[1] < 0 || r[1] > FILL_SLOTS) return 1;
    memcpy(g_symbols, records, sizeof records);
    g_symbols_loaded = true;
    return 0;
}

void hrx_set_symbol(int number) {
    g_plot.symbol_number = number;
}

void hrx_set_symbol_size(double size) {
    g_hrx.symbol_size = size;
}

void hrx_draw_symbol(int x, int y) {
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    // Numbers above 13 wrap by 13, so 14 becomes 1, not 0. Hollow and filled forms share a record:
    // 2 and 9 both use record 2.
    uint32_t s = uint32_t(g_plot.symbol_number);
    while (s > 13) s -= 13;
    const double scale = g_hrx.symbol_size / 5.0 * g_hrx.scale;
    const signed char* outline = g_symbols[s <= 6 ? s : s - 7];
    ++g_hrx.polyline;
    if (g_symbols_loaded) {
        for (int i = 0; i < outline[0]; ++i) {
            const signed char* seg = outline + 2 + 4 * i;
            ++g_hrx.polyline;
            hrx_line(x + truncate_int(seg[0] * scale), y + truncate_int(seg[1] * scale),
                     x + truncate_int(seg[2] * scale), y + truncate_int(seg[3] * scale));
        }
    }
    ++g_hrx.polyline;
    // The centre mark needs no symbol table, so a point still shows when none is loaded.
    hrx_line(x, y, x + 1, y);
    if (g_symbols_loaded && s >= 7) {
        const int record = int(s) - 7;
        const signed char* fill = g_symbols[record];
        // At half scale or below every second fill segment is enough; above 1.01 the segments are
        // doubled one unit higher to close the gaps, except in records 3 and 6 and for the first
        // segment.
        const int step = scale > 0.5 ? 1 : 2;
        bool first = true;
        for (int i = 0; i < fill[1]; i += step) {
            const signed char* seg = fill + 82 + 4 * i;
            const int x1 = x + truncate_int(seg[0] * scale + 0.5),
                      y1 = y + truncate_int(seg[1] * scale + 0.5);
            const int x2 = x + truncate_int(seg[2] * scale + 0.5),
                      y2 = y + truncate_int(seg[3] * scale + 0.5);
            ++g_hrx.polyline;
            hrx_line(x1, y1, x2, y2);
            if (record != 3 && record != 6 && scale > 1.01 && !first) {
                ++g_hrx.polyline;
                hrx_line(x1, y1 + 1, x2, y2 + 1);
            }
            first = false;
        }
    }
    g_plot.dash_pattern = saved;
}

void hrx_plot_symbol_at(int number, double x, double y) {
    // The cast turns a negative number into a large one, so one test covers both ends of the
    // range.
    if (uint32_t(number) > 13) hrx_error_exit("Invalid symbol number");
    const HrxPoint p{hrx_map_x(x), hrx_map_y(y)};
    hrx_set_symbol(number);
    hrx_draw_symbol(p.x, p.y);
}

void hrx_draw_symbol_annotations(int count, const double* table) {
    hrx_set_dash(1);
    hrx_set_clip_window(g_hrx.clip_switches[4]);
    const double size = g_hrx.symbol_size;
    for (int i = 0; i < count; ++i) {
        // Row layout: x, y, symbol, size, colour, mode, line width. Mode 1 takes x and y as data
        // values, mode 2 as page positions.
        const double* row = table + 7 * i;
        if (hrx_is_missing(row[0]) || hrx_is_missing(row[1])) continue;
        hrx_set_symbol(truncate_int(row[2]));
        wqm_set_colour(int64_t(row[4]));
        wqm_set_line_width(row[6]);
        // A zero size keeps the size of the row before; the caller's size comes back after the
        // loop.
        if (row[3] != 0) hrx_set_symbol_size(row[3]);
        const int mode = truncate_int(row[5]);
        if (mode == 1)
            hrx_plot_symbol_at(truncate_int(row[2]), row[0], row[1]);
        else if (mode == 2)
            hrx_draw_symbol(hrx_page_x(row[0]), hrx_page_y(row[1]));
    }
    g_hrx.symbol_size = size;
    hrx_set_clip_window(0);
    wqm_set_line_width(0);
}
