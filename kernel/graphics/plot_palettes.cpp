// The colour-list intrinsics: named palettes from the graphics library
// (getcolorpalette, listcolorpalettes, blendcolorpalette) and evenly spaced
// hues in HSL and HSLuv computed here (gethslpalette, gethsluvpalette).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_palettes.h"
#include "opcodes.h"

// The palette functions of the graphics library. They are bound weakly:
// a program linked to neither the library nor its stubs has no palettes,
// which is the stub library's answer.
extern "C" {
// Answers the palette intrinsics with string arrays of one column. Each handler wraps its
// arguments in a Call, checks them, obtains the texts and ends in fail or done_with. Library
// palettes arrive as a malloc block that adopt_block turns into the result's data without copying
// it. Computed palettes go through hsl_to_rgb or hsluv_to_rgb, then rgb_text, and store_texts
// builds the result. A library status of zero means success; any other status is reported with its
// sign dropped.
int GUI_GetColorPalette(const char* name, int wanted, void** list, int* count, char* message)
    __attribute__((weak));
int GUI_ListColorPalettes(const char* category, void** list, int* count, char* message)
    __attribute__((weak));
int GUI_BlendColorPalette(const void* colours, int count, int wanted, void** list, int* out_count,
                          char* message) __attribute__((weak));
}

using namespace plot;

namespace {

// Size of the message buffer lent to the library. The handlers write a zero into its last byte
// after the call, so the text ends inside the buffer whatever was written.
constexpr size_t kMessageSize = 1024;

// A string-array block of count entries made by the library, adopted as
// the data of an n x 1 string array; an empty string array without one.
int adopt_block(ValueDescriptor* out, void* block, int count) {
    // The block belongs to this function on either path: freed here when there is nothing to
    // adopt, otherwise owned by the result. A caller must not free it afterwards.
    if (!block || count <= 0) {
        free(block);
        const char* empty[] = {""};
        return value_set_string_array(out, 1, 1, empty) ? ERR_NO_MEMORY : 0;
    }
    const auto* entries = static_cast<const StringArrayEntry*>(block);
    // Offsets count from the end of the entry table, so the text area reaches as far as the
    // largest offset + size. With entries (0, 8) and (8, 5) end is 13, and the block is two
    // entries plus 13 bytes, rounded to words. Taking the maximum means the entries need not be in
    // text order.
    uint64_t end = 0;
    for (int i = 0; i < count; ++i) end = std::max(end, entries[i].offset + entries[i].size);
    *out = ValueDescriptor{};
    out->type = STRARRAY;
    out->data = block;
    out->rows = count;
    out->cols = 1;
    out->count = words_for_bytes(uint64_t(count) * sizeof(StringArrayEntry) + end);
    return 0;
}

// The pointers in p borrow from texts, so texts must stay unchanged until the array has been
// built.
int store_texts(ValueDescriptor* out, const std::vector<std::string>& texts) {
    std::vector<const char*> p;
    for (const std::string& s : texts) p.push_back(s.c_str());
    return value_set_string_array(out, int64_t(p.size()), 1, p.data()) ? ERR_NO_MEMORY : 0;
}

// A number (a scalar or a matrix's first element) as an integer.
bool integer_of(const ValueDescriptor* v, int* out) {
    double d;
    if ((type_code(v) != SCALAR && type_code(v) != MAT) || value_get_double(v, &d) != 0)
        return false;
    *out = to_i32(d);
    return true;
}

// Null for a value that is neither a string nor a string array; the callers turn null into a type
// mismatch.
const char* text_of(WorkspaceInfo* ws, const ValueDescriptor* v) {
    if (type_code(v) != STRING && type_code(v) != STRARRAY) return nullptr;
    return value_text_first(ws, v);
}

// Brings t into one turn of the circle: 1.2 becomes 0.2, and -0.25 becomes 0.75 because floor
// rounds down to -1.
double wrap(double t) {
    t -= std::floor(t);
    return t;
}

// One colour component at hue offset t: it rises from p to q over the first sixth, stays at q to
// one half, falls back to p by two thirds and rests there.
double hsl_part(double p, double q, double t) {
    t = wrap(t);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// The published HSLuv conversion: the largest chroma inside the sRGB gamut
// for a lightness and hue, then CIELUV, CIE XYZ (D65) and sRGB.
constexpr double kM[3][3] = {{3.240969941904521, -1.537383177570093, -0.498610760293},
                             {-0.96924363628087, 1.87596750150772, 0.041555057407175},
                             {0.055630079696993, -0.20397695888897, 1.056971514242878}};
// The u' and v' of the white point, added back when chroma is turned into chromaticity in
// hsluv_to_rgb.
constexpr double kRefU = 0.19783000664283, kRefV = 0.46831999493879;
// The CIE lightness curve is linear near black and cubic above; the pieces meet at L = 8, where 8
// / kKappa is about kEpsilon.
constexpr double kKappa = 903.2962962, kEpsilon = 0.0088564516;

// At a fixed lightness each sRGB channel reaches its limits 0 and 1 along two straight lines in
// the U, V plane. The three rows of kM thus give six lines, and the nearest one met by the ray at
// angle H is the edge of the gamut.
double max_chroma(double L, double H) {
    const double hrad = H / 360.0 * 2 * M_PI;
    // 1560896 is 116 cubed, so sub1 is the relative luminance ((L + 16) / 116)^3, replaced by the
    // linear piece for dark colours.
    const double sub1 = std::pow(L + 16, 3) / 1560896;
    const double sub2 = sub1 > kEpsilon ? sub1 : L / kKappa;
    double best = INFINITY;
    for (const auto& m : kM)
        for (int t = 0; t < 2; ++t) {
            const double top1 = (284517 * m[0] - 94839 * m[2]) * sub2;
            const double top2 =
                (838422 * m[2] + 769860 * m[1] + 731718 * m[0]) * L * sub2 - 769860.0 * t * L;
            const double bottom = (632260 * m[2] - 126452 * m[1]) * sub2 + 126452.0 * t;
            const double slope = top1 / bottom, intercept = top2 / bottom;
            const double length = intercept / (std::sin(hrad) - slope * std::cos(hrad));
            // A negative length means the line is crossed behind the origin, in the opposite hue,
            // and does not limit this one.
            if (length >= 0) best = std::min(best, length);
        }
    return best;
}

// The sRGB transfer curve. Slightly negative input takes the linear branch, so pow never gets a
// negative base.
double from_linear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

} // namespace

void hsl_to_rgb(double h, double s, double l, double rgb[3]) {
    // Without saturation the three components equal the lightness, so the hue has no effect.
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // q is the largest component and p the smallest, with l midway between them. For h = 0, s = 1,
    // l = 0.5, q is 1 and p is 0; the offsets of a third of a turn then give red 1, green 0 and
    // blue 0.
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    rgb[0] = hsl_part(p, q, h + 1.0 / 3);
    rgb[1] = hsl_part(p, q, h);
    rgb[2] = hsl_part(p, q, h - 1.0 / 3);
}

void hsluv_to_rgb(double H, double S, double L, double rgb[3]) {
    // White and black are answered directly: hue and saturation have no effect there, and the
    // division by 13 * L below needs an L above zero.
    if (L > 99.9999999) {
        rgb[0] = rgb[1] = rgb[2] = 1;
        return;
    }
    if (L < 1e-8) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // S is a percentage of the largest chroma available at this L and H, which keeps the colour
    // inside the gamut.
    const double C = max_chroma(L, H) / 100 * S;
    const double hrad = H / 360.0 * 2 * M_PI;
    const double U = std::cos(hrad) * C, V = std::sin(hrad) * C;
    const double var_u = U / (13 * L) + kRefU, var_v = V / (13 * L) + kRefV;
    const double Y = L <= 8 ? L / kKappa : std::pow((L + 16) / 116, 3);
    // The denominator reduces to -4 * var_v, so X is 9 * Y * var_u / (4 * var_v).
    const double X = 0 - (9 * Y * var_u) / ((var_u - 4) * var_v - var_u * var_v);
    const double Z = (9 * Y - 15 * var_v * Y - var_v * X) / (3 * var_v);
    for (int i = 0; i < 3; ++i) rgb[i] = from_linear(kM[i][0] * X + kM[i][1] * Y + kM[i][2] * Z);
}

std::string rgb_text(const double rgb[3]) {
    int c[3];
    // Rounding in the conversions can leave a component just outside [0, 1]. The clamp keeps each
    // at two hex digits, so seven characters and the terminator fill text exactly. 0.5 gives
    // floor(128.0) = 128, written 80.
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(int(std::floor(255 * rgb[i] + 0.5)), 0, 255);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    return text;
}

int intrinsic_gethslpalette(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const bool luv = opcode == GETHSLUVPALETTE;
    try {
        if (int e = c.count(1, 4)) return c.fail(e);
        // Defaults for first hue, saturation and lightness; arguments two to four replace them in
        // that order.
        double hsl[3] = {0.01, luv ? 0.9 : 0.65, luv ? 0.65 : 0.6};
        for (int i = 1; i < c.nargs; ++i) {
            const ValueDescriptor* v = c.arg(i);
            if ((type_code(v) != SCALAR && type_code(v) != MAT) || value_get_double(v, &hsl[i - 1]))
                return c.fail(ERR_TYPE_MISMATCH);
            // Written as a negated range test so that NaN is refused too.
            if (!(hsl[i - 1] >= 0 && hsl[i - 1] <= 1)) return c.fail(ERR_NOT_BETWEEN_0_AND_1);
        }
        int n;
        if (!integer_of(c.arg(0), &n)) return c.fail(ERR_TYPE_MISMATCH);
        if (n < 1) return c.fail(ERR_POSITIVE_INTEGER_VALUE);
        // The result block holds an entry and eight bytes of text per colour;
        // a count the memory cannot hold is refused before any colour is made.
        const size_t block = size_t(n) * (sizeof(StringArrayEntry) + 8);
        void* probe = std::malloc(block);
        if (!probe) return c.fail(ERR_NO_MEMORY);
        std::free(probe);
        std::vector<std::string> texts;
        texts.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            // Hues are spaced 1 / n apart from the first one, and the whole turn is dropped. With
            // n = 4 and the default start they are 0.01, 0.26, 0.51 and 0.76.
            double h = double(i) / n + hsl[0];
            h -= std::trunc(h);
            if (h < 0) h += 1;
            double rgb[3];
            if (luv)
                hsluv_to_rgb(h * 359, hsl[1] * 99, hsl[2] * 99, rgb);
            else
                hsl_to_rgb(h, hsl[1], hsl[2], rgb);
            texts.push_back(rgb_text(rgb));
        }
        ValueDescriptor result{};
        if (int e = store_texts(&result, texts)) return c.fail(e);
        return c.done_with(result);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

int intrinsic_getcolorpalette(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, GETCOLORPALETTE};
    if (int e = c.count(1, 2)) return c.fail(e);
    const char* name = text_of(ws, c.arg(0));
    if (!name) return c.fail(ERR_TYPE_MISMATCH);
    int wanted = 6;
    if (c.nargs == 2) {
        if (!integer_of(c.arg(1), &wanted)) return c.fail(ERR_TYPE_MISMATCH);
        if (wanted < 1) return c.fail(ERR_POSITIVE_INTEGER_VALUE);
    }
    char message[kMessageSize] = "";
    void* list = nullptr;
    int count = 0;
    const int status = GUI_GetColorPalette
                           ? GUI_GetColorPalette(name, wanted, &list, &count, message)
                           : -ERR_GRAPH_STUB_LIBRARY;
    message[kMessageSize - 1] = '\0';
    if (status != 0) {
        // The library may have allocated a list before it failed; free accepts null if it did not.
        free(list);
        return c.fail(status < 0 ? -status : status);
    }
    // A message that comes with success is passed on as a warning, and the palette is still
    // returned.
    if (message[0]) c.warn(0, message);
    ValueDescriptor result{};
    if (int e = adopt_block(&result, list, count)) return c.fail(e);
    return c.done_with(result);
}

int intrinsic_listcolorpalettes(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, LISTCOLORPALETTES};
    if (int e = c.count(0, 1)) return c.fail(e);
    // Null tells the library that no category was given.
    const char* category = nullptr;
    if (c.nargs == 1) {
        category = text_of(ws, c.arg(0));
        if (!category) return c.fail(ERR_TYPE_MISMATCH);
    }
    char message[kMessageSize] = "";
    void* list = nullptr;
    int count = 0;
    const int status = GUI_ListColorPalettes
                           ? GUI_ListColorPalettes(category, &list, &count, message)
                           : -ERR_GRAPH_STUB_LIBRARY;
    message[kMessageSize - 1] = '\0';
    if (status != 0) {
        free(list);
        if (message[0]) intrinsic_errorf(ws, "listColorPalettes: %s", message);
        return c.fail(status < 0 ? -status : status);
    }
    ValueDescriptor result{};
    if (int e = adopt_block(&result, list, count)) return c.fail(e);
    return c.done_with(result);
}

int intrinsic_blendcolorpalette(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, BLENDCOLORPALETTE};
    if (int e = c.fixed(2)) return c.fail(e);
    int wanted;
    if (!integer_of(c.arg(1), &wanted)) return c.fail(ERR_TYPE_MISMATCH);
    if (wanted < 3)
        return c.failf(ERR_INVALID_ARGUMENT,
                       "blendColorPalette: second input, 'ncolors', must be greater than 2\n");
    const ValueDescriptor* colours = c.arg(0);
    // The library receives the raw entry table of the array, so a single string, stored
    // differently, is refused.
    if (type_code(colours) != STRARRAY) return c.fail(ERR_TYPE_MISMATCH);
    if (elements(colours) < 2) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
    if (colours->cols != 1) return c.fail(ERR_NOT_COLUMN);
    // Blending must add colours: two colours can become three, but five cannot become five. This
    // bound also ensures that the element count fits the int passed below.
    if (elements(colours) >= wanted) return c.fail(ERR_INVALID_ARGUMENT);
    char message[kMessageSize] = "";
    void* list = nullptr;
    int count = 0;
    const int status = GUI_BlendColorPalette
                           ? GUI_BlendColorPalette(colours->data, int(elements(colours)), wanted,
                                                   &list, &count, message)
                           : -ERR_GRAPH_STUB_LIBRARY;
    message[kMessageSize - 1] = '\0';
    if (status != 0) {
        free(list);
        if (message[0]) intrinsic_errorf(ws, "blendColorPalette: %s", message);
        return c.fail(status < 0 ? -status : status);
    }
    ValueDescriptor result{};
    if (int e = adopt_block(&result, list, count)) return c.fail(e);
    return c.done_with(result);
}
