// The vector graphics file writer: the output buffer and file, addresses and
// integers in the stream's byte form, colours, widths, the page set-up, the
// error exit and the error log.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console.h"
#include "engine_global.h"
#include "hrx_3d.h"
#include "hrx_contour.h"
#include "hrx_device.h"
#include "hrx_plot.h"
#include "paths.h"

// Turns drawing calls into the byte stream of a vector graphics file, with one picture's state
// shared in g_hrx. Commands, integers and coordinates all pass through wqm_put_byte into a growing
// buffer; with write_flag set, full chunks and wqm_flush move it to the file, otherwise the
// picture stays in memory. hrx_init_output comes first, wqm_begin then opens the file and writes
// the start of the stream, and wqm_close adds the trailer and releases storage. Repeated colours,
// widths and coordinate bytes are left out, so the remembered values must match what was sent.
// Failures go through hrx_error_exit, which throws.
HrxState g_hrx;
// Whatever is put here must return memory that free and realloc accept, because those are called
// directly on the output and font buffers.
void* (*hrx_calloc)(size_t count, size_t size) = calloc;

namespace {

// Colour number -> colour-map index.
constexpr int COLOUR_INDEX[16] = {0, 4, 3, 5, 2, 6, 8, 15, 14, 11, 9, 10, 13, 12, 7, 1};

// The colour map: hue (blue at 0), lightness, saturation of each index.
constexpr int COLOUR_MAP[16][3] = {
    {0, 0, 0},     {0, 100, 0},    {120, 50, 100}, {240, 50, 100}, {0, 50, 100},   {300, 50, 100},
    {60, 50, 100}, {180, 50, 100}, {150, 50, 100}, {210, 50, 100}, {270, 50, 100}, {330, 50, 100},
    {30, 50, 100}, {90, 50, 100},  {0, 33, 0},     {0, 60, 0},
};

void put_int(int64_t value) {
    // Room enough: wqm_encode_int keeps 28 bits, so it writes at most four group characters, one
    // low digit and the NUL.
    char text[16];
    wqm_put_string(wqm_encode_int(value, text));
}

void write_buffer() {
    if (g_hrx.count == 0) return;
    if (!g_hrx.file || fwrite(g_hrx.buffer, 1, g_hrx.count, g_hrx.file) != g_hrx.count)
        hrx_error_exit("Error writing output file.");
    g_hrx.count = 0;
}

void expand_buffer() {
    size_t size = g_hrx.buffer_size + WQM_BUFFER_SIZE;
    auto* grown = static_cast<unsigned char*>(realloc(g_hrx.buffer, size));
    // The old pointer is still in g_hrx.buffer at this point, so the error exit can free it when
    // realloc fails.
    if (!grown) hrx_error_exit("Out of memory trying to expand buffer.");
    memset(grown + g_hrx.buffer_size, 0, WQM_BUFFER_SIZE);
    g_hrx.buffer = grown;
    g_hrx.buffer_size = size;
}

void free_buffer() {
    free(g_hrx.buffer);
    g_hrx.buffer = nullptr;
    g_hrx.buffer_size = 0;
    g_hrx.count = 0;
}

void close_file() {
    if (g_hrx.file) fclose(g_hrx.file);
    g_hrx.file = nullptr;
}

} // namespace

void hrx_init_output(int font_count, const double* font_sizes, const char* file_name) {
    // The name notek, in any letter case, selects memory-only output: wqm_open_file then opens
    // nothing and wqm_put_byte enlarges the buffer instead of emptying it.
    g_hrx.write_flag = (file_name && strcasecmp(file_name, "notek") == 0) ? 0 : 1;
    // Storage that an earlier picture left (one that never reached its
    // close) is released first.
    free_buffer();
    for (int i = 0; i < HRX_FONT_MAX; ++i) {
        free(g_hrx.font_buffer[i]);
        g_hrx.font_buffer[i] = nullptr;
        g_hrx.font_buffer_size[i] = 0;
    }
    g_hrx.buffer = static_cast<unsigned char*>(hrx_calloc(WQM_BUFFER_SIZE, 1));
    if (!g_hrx.buffer) hrx_error_exit("Out of memory for WQM file buffer");
    g_hrx.buffer_size = WQM_BUFFER_SIZE;
    g_hrx.count = 0;
    g_hrx.font_count = std::max(0, std::min(font_count, HRX_FONT_MAX));
    for (int i = 0; i < g_hrx.font_count; ++i) {
        double requested = font_sizes ? font_sizes[i] : 0;
        size_t size = requested > 0 && requested < 1e9 ? size_t(requested) : 0;
        // A zero, negative, NaN or huge request becomes size 0 but still gets one byte, so a null
        // pointer can only mean that memory ran out.
        g_hrx.font_buffer[i] = static_cast<unsigned char*>(hrx_calloc(size ? size : 1, 1));
        if (!g_hrx.font_buffer[i]) hrx_error_exit("Out of memory for fonts");
        g_hrx.font_buffer_size[i] = size;
    }
}

void wqm_begin(const char* file_name, int append, const char* font_dir) {
    g_hrx.text_colour = 0;
    g_hrx.graphics_colour = 0;
    g_hrx.font_dir = font_dir ? std::string(font_dir).substr(0, 1024) : std::string();
    // The file must be open before the first byte goes out: a chunk that fills up is written at
    // once, and write_buffer stops with an error when there is no file.
    wqm_open_file(file_name, append);
    for (int i = 0; i < 16; ++i) wqm_define_colour_index(i);
    wqm_emit_colour('b', 0);
    wqm_emit_colour('t', 0);
    wqm_emit_colour('g', 0);
    wqm_put_byte(WQM_ESC);
    wqm_put_string("%!0");
    wqm_put_byte(WQM_ESC);
    wqm_put_string("GU");
    // Puts back the full page, no quarter turn and the default font factors, so a page set-up made
    // before wqm_begin is lost.
    wqm_reset_state();
}

void wqm_open_file(const char* file_name, int append) {
    if (!g_hrx.write_flag) return;
    g_hrx.file_name =
        file_name && *file_name ? std::string(file_name).substr(0, 1024) : "graphic.wqm";
    g_hrx.append_flag = append;
    const char* name = g_hrx.file_name.c_str();
    close_file();
    if (append >= 1) {
        g_hrx.file = fopen(name, "rb+");
        if (g_hrx.file) {
            // Continue the stream at the last BEL, so that the new picture
            // overwrites the old trailer.
            long at = 0;
            if (fseek(g_hrx.file, 0, SEEK_END) == 0) {
                // Searches backwards because the trailer from wqm_close, a BEL and ten SYN bytes,
                // lies at the end and is found within eleven reads. When there is no BEL, at stays
                // 0 and the new stream overwrites the file from its start.
                for (long p = ftell(g_hrx.file) - 1; p >= 1; --p) {
                    if (fseek(g_hrx.file, p, SEEK_SET) != 0) break;
                    if (fgetc(g_hrx.file) == WQM_BEL) {
                        at = p;
                        break;
                    }
                }
            }
            // Needed even right after a match: fgetc has moved one byte past the BEL, and C
            // requires a seek between reading a stream and writing to it.
            fseek(g_hrx.file, at, SEEK_SET);
            return;
        }
        hrx_log_error("Can't open tekfile for append, creating: %s", name);
    }
    g_hrx.file = fopen(name, "wb");
    if (!g_hrx.file) {
        std::string message = "Can't open tekfile for write: " + g_hrx.file_name;
        hrx_error_exit(message.c_str());
    }
}

void wqm_put_byte(int byte) {
    if (g_hrx.count >= g_hrx.buffer_size) expand_buffer();
    g_hrx.buffer[g_hrx.count++] = (unsigned char)byte;
    if (g_hrx.progress_flag) wqm_progress();
    // In file mode write_buffer sets count back to 0, so this happens once per chunk. In memory
    // mode count keeps growing and the buffer is enlarged at each multiple of the chunk size.
    if (g_hrx.count % WQM_WRITE_CHUNK == 0) {
        if (g_hrx.write_flag)
            write_buffer();
        else
            expand_buffer();
    }
}

void wqm_put_string(const char* text) {
    for (const char* p = text; *p; ++p) wqm_put_byte((unsigned char)*p);
}

void wqm_flush() {
    if (!g_hrx.write_flag || g_hrx.count == 0) return;
    write_buffer();
    if (g_hrx.file) fflush(g_hrx.file);
}

void wqm_progress() {
    // Called once per byte, so the total moves in steps of 512: after 1300 bytes the last text
    // shown was "1024 bytes".
    if (++g_hrx.progress_count < 512) return;
    g_hrx.progress_total += g_hrx.progress_count;
    g_hrx.progress_count = 0;
    char text[32];
    snprintf(text, sizeof text, "%lu bytes", (unsigned long)g_hrx.progress_total);
    hrx_status(text);
}

// Packs a 12-bit point into up to five bytes: high y, the two lowest bits of both axes, low y,
// high x, low x. Bytes the reader already has are dropped. From a fresh state (100, 200) gives hex
// 21 60 72 20 59; (104, 200) after it needs only 5A.
void wqm_put_coordinate(int x, int y) {
    // A value beyond 12 bits would spill into the bits that tell the byte kinds apart, so it is
    // held at the edge.
    x = std::max(0, std::min(x, 4095));
    y = std::max(0, std::min(y, 4095));
    const int high_y = 0x20 + (y >> 7);
    const int extra = 0x60 + 4 * (y & 3) + (x & 3);
    const int low_y = 0x60 + ((y >> 2) & 31);
    const int high_x = 0x20 + (x >> 7);
    const int low_x = 0x40 + ((x >> 2) & 31);
    HrxState& s = g_hrx;
    // A new polyline number forgets the remembered bytes, so its first point is sent in full.
    if (s.polyline != s.last_polyline) {
        s.last_high_y = s.last_low_y = s.last_high_x = -1;
        s.force = true;
        s.last_polyline = s.polyline;
    }
    if ((x & 3) != s.last_x3 || (y & 3) != s.last_y3) s.force = true;
    if (high_y != s.last_high_y) {
        wqm_put_byte(high_y);
        s.last_high_y = high_y;
    }
    if (s.force) wqm_put_byte(extra);
    // The extra byte shares its range with low y, and high x with high y, so a reader tells them
    // apart by order. That is why low y is sent again, even unchanged, whenever the extra byte or
    // a new high x goes out.
    if (low_y == s.last_low_y && high_x == s.last_high_x && !s.force) {
        wqm_put_byte(low_x);
    } else {
        wqm_put_byte(low_y);
        s.last_low_y = low_y;
        s.force = false;
        if (high_x != s.last_high_x) {
            wqm_put_byte(high_x);
            s.last_high_x = high_x;
        }
        wqm_put_byte(low_x);
    }
    s.last_x3 = x & 3;
    s.last_y3 = y & 3;
}

void wqm_move_to(int x, int y, int move) {
    // The quarter turn maps (x, y) to (y, WQM_PAGE_Y - x). wqm_draw_to has to use the same
    // mapping, or lines would not join their start points.
    if (g_hrx.quarter_turn) {
        const int t = x;
        x = y;
        y = WQM_PAGE_Y - t;
    }
    if (!move) return;
    // GS starts a new vector: the point after it only moves, and the points that wqm_draw_to sends
    // next draw.
    wqm_put_byte(WQM_GS);
    wqm_put_coordinate(x, y);
}

void wqm_draw_to(int x, int y) {
    if (g_hrx.quarter_turn) {
        const int t = x;
        x = y;
        y = WQM_PAGE_Y - t;
    }
    wqm_put_coordinate(x, y);
}

// Writes 6-bit groups from 0x40 up, highest first and without leading zero groups, then a 4-bit
// digit that also carries the sign: based at 0x30 for zero and above, at 0x20 for negatives. 300
// is 18 * 16 + 12 and gives R<, while -5 gives %.
char* wqm_encode_int(int64_t value, char* buffer) {
    const uint64_t magnitude = uint64_t(value < 0 ? -value : value) & ((uint64_t(1) << 28) - 1);
    const uint64_t groups = magnitude >> 4;
    char* p = buffer;
    bool started = false;
    for (int shift = 18; shift >= 0; shift -= 6) {
        const int g = int((groups >> shift) & 63);
        if (g || started) {
            *p++ = char(0x40 + g);
            started = true;
        }
    }
    *p++ = char((value < 0 ? 0x20 : 0x30) + int(magnitude & 15));
    *p = 0;
    return buffer;
}

int64_t wqm_append_group(int64_t groups, int c) {
    // The value is groups * 16 and a low digit of up to 15.
    constexpr int64_t MAX_GROUPS = (INT32_MAX - 15) / 16;
    // Saturates before the shift can pass the limit. The largest group value is 134217727, and
    // 134217727 * 16 + 15 is exactly INT32_MAX, so decodeq stays within 32 bits however many group
    // characters come.
    if (groups > MAX_GROUPS >> 6) return MAX_GROUPS;
    return std::min(MAX_GROUPS, (groups << 6) | (c & 63));
}

// Reads back one integer of wqm_encode_int and moves p past it. In R< the R adds 18 groups and the
// < is digit 12 in the positive range, so the result is 300.
int64_t decodeq(const unsigned char*& p) {
    int64_t groups = 0;
    while (*p >= 0x40) groups = wqm_append_group(groups, *p++);
    const unsigned char low = *p;
    // A NUL is not stepped over, so p stays on the end of the text.
    if (low) ++p;
    const int64_t value = groups * 16 + (low & 15);
    return low < 0x30 ? -value : value;
}

void wqm_set_line_width(double width) {
    // Truncates, so 2.9 after 2 counts as a repeat and sends nothing. The bound comes before the
    // cast because converting NaN or a too large double to int is undefined.
    const int w = std::isfinite(width) && std::fabs(width) < 1e9 ? int(width) : 0;
    if (w == g_hrx.last_width) return;
    wqm_put_byte(WQM_ESC);
    if (w < 1) {
        wqm_put_string("GU");
        g_hrx.last_width = 0;
        return;
    }
    wqm_put_string("GT");
    put_int(w);
    g_hrx.last_width = w;
}

int wqm_colour_index(int64_t number) {
    return number >= 1 && number <= 15 ? COLOUR_INDEX[number] : 0;
}

// A surface picture sends the value as it is; other plot kinds send its colour-map index. A kind
// other than b or t counts as graphics. last_colour is not updated here, so wqm_set_colour does
// not know of a graphics colour sent by a direct call.
void wqm_emit_colour(char kind, int64_t value) {
    wqm_put_byte(WQM_ESC);
    if (g_hrx.plot_kind == HRX_KIND_SURFACE_PICTURE) {
        if (kind == 'b') {
            wqm_put_string("ZR1");
            put_int(value);
            wqm_put_string("1");
        } else {
            wqm_put_string(kind == 't' ? "ZT" : "ZL");
            put_int(value);
        }
    } else {
        const int index = wqm_colour_index(value);
        wqm_put_string(kind == 'b' ? "RA1" : kind == 't' ? "MT" : "ML");
        // Index 0 as a negative zero.
        if (index == 0)
            wqm_put_byte(0x20);
        else
            put_int(index);
        if (kind == 'b') wqm_put_string("1");
        if (g_hrx.plot_kind != HRX_KIND_SURFACE) wqm_put_byte(WQM_GS);
    }
    if (kind == 'b')
        g_hrx.background = value;
    else if (kind == 't')
        g_hrx.text_colour = value;
    else
        g_hrx.graphics_colour = value;
}

void wqm_set_background(int64_t colour) {
    // The background goes out before ESC FF erases the page, so that the erase uses the new
    // colour.
    wqm_emit_colour('b', colour);
    wqm_put_byte(WQM_ESC);
    wqm_put_byte(0x0C);
    wqm_put_byte(WQM_GS);
}

void wqm_define_colour_index(int index) {
    if (index < 0 || index > 15) return;
    wqm_put_byte(WQM_ESC);
    wqm_put_string("TG14");
    put_int(index);
    for (int c = 0; c < 3; ++c) put_int(COLOUR_MAP[index][c]);
}

void wqm_set_colour(int64_t colour) {
    if (colour == g_hrx.last_colour) return;
    if (g_hrx.plot_kind == HRX_KIND_SURFACE_PICTURE) {
        if (colour < 0 || colour > 0xFFFFFF)
            hrx_error_exit("Color value must be between 0 and 0xffffff");
    } else if (colour < 0 || colour > 15) {
        hrx_error_exit("Color value must be between 0 and 15");
    }
    wqm_emit_colour('g', colour);
    g_hrx.last_colour = colour;
}

// Picks a colour number. Near-greys are split by lightness alone, the rest by hue alone, in
// 30-degree sectors centred on the hues of COLOUR_MAP. Hue 120 gives (120 - 15) / 30 = 3 and so
// class 4, which COLOUR_INDEX maps to index 2, the entry with hue 120.
int wqm_colour_class(int64_t hue, int64_t lightness, int64_t saturation) {
    if (saturation <= 9) {
        if (lightness <= 9) return 0;
        if (lightness < 35) return 8;
        // Lightness 80 sits between the two greys of the table; it counts as
        // the light grey below it.
        if (lightness <= 80) return 7;
        return 15;
    }
    const int64_t h = hue;
    // The sector around 0 wraps, so both its ends are taken here. That leaves hues 15 to 344,
    // which give table positions 0 to 10.
    if (h < 15 || h >= 345) return 1;
    static const int classes[] = {13, 5, 12, 4, 6, 14, 10, 2, 11, 3, 9};
    return classes[(h - 15) / 30];
}

void wqm_close() {
    // This BEL is the mark that wqm_open_file looks for when a later picture is appended.
    wqm_put_byte(WQM_BEL);
    for (int i = 0; i < 10; ++i) wqm_put_byte(WQM_SYN);
    // Must come before hrx_free_fonts, which in file mode frees the buffer with whatever it still
    // holds.
    wqm_flush();
    if (g_hrx.write_flag) close_file();
    hrx_free_fonts();
    hrx_close_font_file();
}

void hrx_set_page(double width, double height, double x_offset, double y_offset) {
    HrxState& s = g_hrx;
    // quarter_turn has to be set before this call, since the page limits and both ratios depend on
    // it.
    s.page_x = s.quarter_turn ? WQM_PAGE_Y : WQM_PAGE_X;
    s.page_y = s.quarter_turn ? WQM_PAGE_X : WQM_PAGE_Y;
    auto units = [](double inches) {
        double u = inches * WQM_UNITS_PER_INCH + 0.5;
        // Non-finite and huge sizes become plus or minus 1e9 and are then limited: an infinite
        // width gives the full page, NaN gives 0.
        return std::isfinite(u) && std::fabs(u) < 1e9 ? int(u) : (u > 0 ? 1000000000 : -1000000000);
    };
    s.plot_width = std::min(std::max(units(width), 0), s.page_x);
    s.plot_height = std::min(std::max(units(height), 0), s.page_y);
    auto offset = [&](double inches) {
        return std::fabs(inches) > 0.00001 ? std::max(units(inches) - 1, 0) : 0;
    };
    s.offset_x = offset(x_offset);
    s.offset_y = offset(y_offset);
    s.x_ratio = double(s.plot_width) / s.page_x;
    s.y_ratio = double(s.plot_height) / s.page_y;
    s.scale = std::min(s.x_ratio, s.y_ratio);
    // The smaller ratio plus half the difference is the mean of the two: 0.5 and 0.8 give 0.5 +
    // 0.15 = 0.65.
    s.mean_scale = s.scale + std::fabs(s.x_ratio - s.y_ratio) / 2;
    s.tick_length = int(s.scale * 32);
    s.symbol_size = s.scale * 5.0;
    for (int f = 0; f < HRX_FONT_MAX; ++f) {
        const double h = s.font_height[f];
        if (h == 0) continue;
        s.number_factor[f] = s.scale * 60 / h;
        s.title_factor[f] = s.scale * 70 / h;
        s.label_factor[f] = s.scale * 70 / h;
    }
}

void wqm_reset_state() {
    HrxState& s = g_hrx;
    s.polyline = 0;
    s.tick_labels_x = s.tick_labels_y = false;
    s.tick_texts_x = s.tick_texts_y = nullptr;
    s.plot_width = s.page_x = WQM_PAGE_X;
    s.plot_height = s.page_y = WQM_PAGE_Y;
    s.offset_x = s.offset_y = 0;
    s.x_ratio = s.y_ratio = s.scale = s.mean_scale = 1.0;
    s.quarter_turn = 0;
    s.current_font = 0;
    for (int f = 0; f < HRX_FONT_MAX; ++f) {
        s.font_height[f] = 15;
        s.number_factor[f] = 4.55;
        s.title_factor[f] = 9.1;
        s.label_factor[f] = 6.07;
    }
    s.tick_length = 32;
    s.symbol_size = 5.0;
}

void hrx_reset_modules() {
    HrxState& s = g_hrx;
    s.font_count = 0;
    // These start values differ from ordinary widths, colours and coordinate bytes, so the first
    // of each after a reset is sent and not taken for a repeat.
    s.last_width = -100;
    s.last_colour = -1;
    s.count = 0;
    s.last_high_y = s.last_low_y = s.last_high_x = -1;
    s.last_x3 = s.last_y3 = -1;
    s.force = true;
    s.last_polyline = -1;
    s.progress_count = s.progress_total = 0;
    hrx_reset_plot_state();
    hrx_reset_line_state();
    hrx_reset_text_state();
    hrx_reset_3d_state();
    hrx_reset_surface_state();
    hrx_reset_contour_state();
}

void hrx_free_fonts() {
    // In memory mode the buffer holds the finished picture and must survive this call.
    if (g_hrx.write_flag) free_buffer();
    // Walks every slot and not just font_count, because hrx_reset_modules sets that count to 0
    // without freeing the buffers.
    for (int i = 0; i < HRX_FONT_MAX; ++i) {
        free(g_hrx.font_buffer[i]);
        g_hrx.font_buffer[i] = nullptr;
        g_hrx.font_buffer_size[i] = 0;
    }
    if (g_hrx.font_count < 0) g_hrx.font_count = 0;
}

// Cuts the buffer to the bytes used, rounded up to a multiple of 8: a count of 13 gives 16 bytes,
// the last 3 zero. An empty picture keeps 8 bytes, and if realloc fails the old buffer stays in
// use.
void hrx_trim_buffer() {
    if (!g_hrx.buffer) return;
    const size_t bytes = (g_hrx.count + 7) / 8 * 8;
    auto* trimmed = static_cast<unsigned char*>(realloc(g_hrx.buffer, bytes ? bytes : 8));
    if (!trimmed) return;
    // The tail of the last word is zero.
    memset(trimmed + g_hrx.count, 0, (bytes ? bytes : 8) - g_hrx.count);
    g_hrx.buffer = trimmed;
    g_hrx.buffer_size = bytes ? bytes : 8;
}

// Keeps the caller's pointer without copying, so the texts must stay alive as long as g_hrx refers
// to them. A null pointer, zero bytes or an empty first text turns the labels off.
void hrx_set_tick_labels_x(const char* texts, size_t bytes) {
    g_hrx.tick_labels_x = texts && bytes > 0 && texts[0];
    g_hrx.tick_texts_x = g_hrx.tick_labels_x ? texts : nullptr;
    g_hrx.tick_bytes_x = g_hrx.tick_labels_x ? bytes : 0;
}

void hrx_set_tick_labels_y(const char* texts, size_t bytes) {
    g_hrx.tick_labels_y = texts && bytes > 0 && texts[0];
    g_hrx.tick_texts_y = g_hrx.tick_labels_y ? texts : nullptr;
    g_hrx.tick_bytes_y = g_hrx.tick_labels_y ? bytes : 0;
}

namespace {
int truncated(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : 0;
}
} // namespace

void hrx_set_axes_shown(const double* axes, const double* numbers) {
    for (int i = 0; i < 3; ++i) {
        g_hrx.axes_shown[i] = truncated(axes[i]);
        g_hrx.numbers_shown[i] = truncated(numbers[i]);
    }
}

void hrx_set_clip_switches(const double* switches) {
    for (int i = 0; i < 5; ++i) g_hrx.clip_switches[i] = truncated(switches[i]);
}

std::string hrx_log_path() {
    char dir[1100];
    process_temp_dir(dir, sizeof dir);
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    char name[40];
    snprintf(name, sizeof name, "grapherr.log.%u", unsigned(getpid()));
    return path + name;
}

void hrx_log_error(const char* format, ...) {
    char message[1100];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, not the length stored. A message of 1050
    // characters is cut after 1020 and ends in ***.
    if (n >= 1024) {
        memcpy(message + 1020, "***\n", 5);
        n = 1024;
    }
    // Also catches a negative n from a failed format, before message is read.
    if (n <= 1 || strncmp(message, "------", 6) == 0) return;
    FILE* log = open_log_append(hrx_log_path().c_str(), true);
    if (!log) return;
    char date[32] = "", time_text[32] = "";
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local)) {
        strftime(date, sizeof date, "%Y/%m/%d", &local);
        strftime(time_text, sizeof time_text, "%T", &local);
    }
    fprintf(log, "%s %s %s\n", date, time_text, message);
    fclose(log);
}

void hrx_status(const char* text) {
    if (g_hrx.progress_flag == 1 && g_hrx.write_flag) debug_message(text);
}

// Does not return, so callers go on without checking again. The message is used before the throw
// because unwinding can destroy the string behind it, as with the local one in wqm_open_file.
void hrx_error_exit(const char* message) {
    debug_message(message);
    hrx_log_error("%s", message);
    hrx_free_fonts();
    // hrx_free_fonts keeps the buffer in memory mode, so it is freed here too; in file mode this
    // second call only meets a null pointer.
    free_buffer();
    close_file();
    hrx_close_font_file();
    throw HrxErrorExit{};
}
