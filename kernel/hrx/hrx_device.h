// The device side of the old plotting layer: the state of the one plot that
// runs at a time, the vector graphics file (".wqm", a Tektronix-style byte
// stream of addresses and escape commands) it is written into, colours and
// line widths as commands, the page geometry, the error exit and the error
// log. Callers hold the graphics mutex around a whole picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Plot kinds that change how colours are written.
constexpr int HRX_KIND_SURFACE = 8;          // the 3-D surface picture
constexpr int HRX_KIND_SURFACE_PICTURE = 11; // the RGB picture of _plotsurface2d

constexpr int HRX_FONT_MAX = 4;
constexpr size_t WQM_BUFFER_SIZE = 16416;
constexpr size_t WQM_WRITE_CHUNK = 16384;
constexpr int WQM_PAGE_X = 4095;
constexpr int WQM_PAGE_Y = 3119;
constexpr int WQM_UNITS_PER_INCH = 455;

constexpr unsigned char WQM_BEL = 0x07;
constexpr unsigned char WQM_SYN = 0x16;
constexpr unsigned char WQM_ESC = 0x1B;
constexpr unsigned char WQM_GS = 0x1D; // the next address is a move

struct HrxState {
    // Output.
    FILE* file = nullptr;
    std::string file_name;
    int write_flag = 1;
    int append_flag = 0;
    int progress_flag = 0;
    unsigned char* buffer = nullptr;
    size_t buffer_size = 0;
    size_t count = 0;
    uint64_t progress_count = 0;
    uint64_t progress_total = 0;
    std::string font_dir;

    // Address encoder.
    int32_t polyline = 0;
    int last_high_y = -1;
    int last_low_y = -1;
    int last_high_x = -1;
    int last_x3 = -1;
    int last_y3 = -1;
    bool force = true;
    int32_t last_polyline = -1;

    // Commands last written.
    int last_width = -100;
    int64_t last_colour = -1;
    int64_t background = 0;
    int64_t text_colour = 0;
    int64_t graphics_colour = 0;

    // Page.
    int plot_kind = 0;
    int quarter_turn = 0;
    int page_x = WQM_PAGE_X;
    int page_y = WQM_PAGE_Y;
    int plot_width = WQM_PAGE_X;
    int plot_height = WQM_PAGE_Y;
    int offset_x = 0;
    int offset_y = 0;
    double x_ratio = 1.0;
    double y_ratio = 1.0;
    double scale = 1.0;
    double mean_scale = 1.0;
    int tick_length = 32;
    double symbol_size = 5.0;

    // Fonts.
    int font_count = 0;
    int current_font = 0;
    double font_height[HRX_FONT_MAX] = {15, 15, 15, 15};
    double number_factor[HRX_FONT_MAX] = {4.55, 4.55, 4.55, 4.55};
    double title_factor[HRX_FONT_MAX] = {9.1, 9.1, 9.1, 9.1};
    double label_factor[HRX_FONT_MAX] = {6.07, 6.07, 6.07, 6.07};
    unsigned char* font_buffer[HRX_FONT_MAX] = {};
    size_t font_buffer_size[HRX_FONT_MAX] = {};

    // Settings passed down by the entry points.
    bool tick_labels_x = false;
    bool tick_labels_y = false;
    const char* tick_texts_x = nullptr; // entries of 10 bytes
    const char* tick_texts_y = nullptr;
    size_t tick_bytes_x = 0; // the length of the caller's texts
    size_t tick_bytes_y = 0;
    int axes_shown[3] = {1, 1, 1};
    int numbers_shown[3] = {1, 1, 1};
    int clip_switches[5] = {};
};

// The layer's state; one plot at a time.
extern HrxState g_hrx;

// Thrown by hrx_error_exit after it has logged the message and released the
// picture's storage; the plot entry point catches it and returns 1.
struct HrxErrorExit {};

// Runs one picture: 0 when it finished, 1 when it ended through the error exit.
template <typename F> int hrx_run_picture(F&& draw) {
    try {
        draw();
        return 0;
    } catch (const HrxErrorExit&) {
        return 1;
    }
}

// Memory of the layer's buffers; a test may replace it to make allocations fail.
extern void* (*hrx_calloc)(size_t count, size_t size);

// Output set-up and the picture's frame.
void hrx_init_output(int font_count, const double* font_sizes, const char* file_name);
void wqm_begin(const char* file_name, int append, const char* font_dir);
void wqm_open_file(const char* file_name, int append);
void wqm_close();

// Bytes, addresses and integers.
void wqm_put_byte(int byte);
void wqm_put_string(const char* text);
void wqm_flush();
void wqm_progress();
void wqm_put_coordinate(int x, int y);
void wqm_move_to(int x, int y, int move);
void wqm_draw_to(int x, int y);
// Writes value in the escape commands' integer form into buffer (at least 8
// bytes) as a NUL-terminated text; returns buffer.
char* wqm_encode_int(int64_t value, char* buffer);
// Decodes one integer parameter at p and moves p past it; one beyond the int
// range reads as the nearest value within it.
int64_t decodeq(const unsigned char*& p);
// The high groups of an integer parameter with the 6-bit group of byte c
// appended: they stop growing where the whole value would leave the int
// range, since a damaged file may run any number of groups together.
int64_t wqm_append_group(int64_t groups, int c);

// Colours and widths.
void wqm_set_line_width(double width);
void wqm_emit_colour(char kind, int64_t value);
void wqm_set_background(int64_t colour);
void wqm_define_colour_index(int index);
void wqm_set_colour(int64_t colour);
// The colour-map index written for colour number n (0 outside 1..15).
int wqm_colour_index(int64_t number);
// The colour number (0..15) of a colour-map entry of hue, lightness and
// saturation, as the readers class it.
int wqm_colour_class(int64_t hue, int64_t lightness, int64_t saturation);

// Page and state.
void hrx_set_page(double width, double height, double x_offset, double y_offset);
void wqm_reset_state();
void hrx_reset_modules();
void hrx_free_fonts();
void hrx_trim_buffer();
// Tick texts in cells of 10 bytes (the first cell is not shown); bytes is
// the length of the caller's texts.
void hrx_set_tick_labels_x(const char* texts, size_t bytes);
void hrx_set_tick_labels_y(const char* texts, size_t bytes);
void hrx_set_axes_shown(const double* axes, const double* numbers);
void hrx_set_clip_switches(const double* switches);

// Closes a font file that a failed load left open.
void hrx_close_font_file();

// Failures.
[[noreturn]] void hrx_error_exit(const char* message);
void hrx_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void hrx_status(const char* text);
// The error log's path: "grapherr.log.<pid>" in the temporary directory.
std::string hrx_log_path();

// PostScript (eps false) or EPS (eps true) of a vector graphics file. colours
// holds 17 rows of red, green and blue in 0..1; bbox (EPS only) four values.
// Returns 0, or -1 when the output cannot be created or the input read.
int wqm_to_postscript(const char* input, const char* output, const double scale[2],
                      const double translate[2], double rotate, double black_and_white,
                      double line_width, double white_substitute, const double colours[17][3],
                      const double* bbox, bool eps);
