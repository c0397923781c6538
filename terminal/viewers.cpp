// The terminal's variable viewers for matrices, N-dimensional arrays,
// strings and string arrays, and the lookup that finds a variable by name
// (a local of the running procedure first, a global second) and opens the
// viewer of its type.
#include "viewers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <new>
#include <string>
#include <vector>

#include "call_stack.h"
#include "exec_context.h"
#include "globals.h"
#include "sparse_api.h"
#include "strucsup.h"
#include "terminal.h"

namespace {

// Display settings shared by the viewers below. They live in one global object, so a width, format
// or page size chosen in one view stays in force for the next variable, including members opened
// from a struct. String arrays keep page and field sizes of their own, so changing those leaves
// the numeric pages alone.
struct ViewerSettings {
    int width = 14;
    int precision = 6;
    // The letter shown in the format question; conversion is the printf letter that really shapes
    // the number. The two must change together, as ask_format does: D with f, S with e, A with g.
    char format = 'A';
    char conversion = 'g';
    uint64_t rows = 4;
    uint64_t cols = 4;
    int string_width = 18;
    int string_chars = 14;
    uint64_t string_rows = 4;
    uint64_t string_cols = 4;
};
ViewerSettings g_view;

// Reads one reply of at most size - 1 characters, capped by the 128-byte buffer, and strips the
// newline. The flush comes first because the menus and questions end without a newline and would
// otherwise stay in the buffer. End of input or a read error comes back as "q", which the viewer
// menus take as quit.
std::string answer(size_t size) {
    fflush(stdout);
    char buffer[128] = "";
    if (!fgets(buffer, int(size < sizeof buffer ? size : sizeof buffer), stdin)) return "q";
    std::string text = buffer;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Reduces a reply to its first letter in lower case. A bare Enter becomes '\n', which the menus
// handle together with 'b', their default. The cast keeps bytes above 127 from reaching tolower as
// negative values, for which it is undefined.
char key(const std::string& text) {
    return text.empty() ? '\n' : char(std::tolower(static_cast<unsigned char>(text[0])));
}

// Looks at the sign-free top 16 bits of the double. Infinity has 0x7FF0 there and is still printed
// as a number, while a quiet NaN has at least 0x7FF8 and counts as missing.
bool missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) >= 0x7FF1;
}

// The question doubles as the printf format, so it must hold exactly one %d for the current value.
// A reply that does not begin with a digit, such as Enter or "-5", leaves the value as it was; 0
// is accepted.
void ask_number(const char* question, int* value) {
    printf(question, *value);
    const std::string a = answer(80);
    if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0]))) *value = atoi(a.c_str());
}

// Keeps a page size between 1 and most, which must be at least 1. The limit is applied even when
// Enter keeps the old value: with 4 rows set and a matrix of 2 rows, pressing Enter stores 2.
void ask_count(const char* question, uint64_t* value, uint64_t most) {
    int v = int(*value);
    ask_number(question, &v);
    uint64_t n = v < 1 ? 1 : uint64_t(v);
    *value = n > most ? most : n;
}

// Enter keeps the current format; a reply starting with d, s or a sets the letter and its
// conversion, and other replies bring the question again.
void ask_format() {
    for (;;) {
        printf("Format of numeric field:  Decimal  Scientific  Auto  [%c] ", g_view.format);
        const std::string a = answer(80);
        const char k = key(a);
        if (k == '\n') return;
        if (k == 'd' || k == 's' || k == 'a') {
            g_view.format = k == 'd' ? 'D' : k == 's' ? 'S' : 'A';
            g_view.conversion = k == 'd' ? 'f' : k == 's' ? 'e' : 'g';
            return;
        }
    }
}

// "#,#" and ",#": a start row and column, the number minus one limited to
// the last row or column (0 and negative numbers select the last).
void position_answer(const std::string& a, uint64_t* row, uint64_t* col, uint64_t rows,
                     uint64_t cols) {
    auto limited = [](const char* text, uint64_t n) {
        // The subtraction is done signed and then read as unsigned, so "0" becomes the largest
        // 64-bit value and falls to n - 1 in the next line. With n = 5, "3" gives index 2, "9" and
        // "0" both give 4. n must not be 0, since n - 1 would wrap; the viewers return early on
        // empty data for that reason.
        const uint64_t v = uint64_t(int64_t(atoi(text)) - 1);
        return v > n - 1 ? n - 1 : v;
    };
    const size_t comma = a.find(',');
    // A reply starting with a comma leaves the row where it is, and one without a comma leaves the
    // column. "3," has an empty column text, which atoi reads as 0, so it goes to the last column.
    if (a[0] != ',') *row = limited(a.c_str(), rows);
    if (comma != std::string::npos) *col = limited(a.c_str() + comma + 1, cols);
}

// One element of a plane or matrix in the number, complex or character form.
void print_element(const double* data, uint64_t at, uint64_t imag_offset, bool complex,
                   int numeric) {
    // The missing test looks at the real part alone and comes before the choice of form, so a
    // missing element prints as a dot in character form too, and a complex one prints a single
    // dot.
    const double re = data[at];
    if (missing(re)) {
        fputs("        . ", stdout);
        return;
    }
    char format[64];
    if (numeric) {
        if (complex) {
            // Builds the printf format from the current settings. With width 14, precision 6 and
            // conversion g, a real number uses "%14.6lg " and a complex one uses that field twice,
            // in parentheses with a comma between.
            snprintf(format, sizeof format, "(%%%d.%dl%c,%%%d.%dl%c)  ", g_view.width,
                     g_view.precision, g_view.conversion, g_view.width, g_view.precision,
                     g_view.conversion);
            printf(format, re, data[at + imag_offset]);
        } else {
            snprintf(format, sizeof format, "%%%d.%dl%c ", g_view.width, g_view.precision,
                     g_view.conversion);
            printf(format, re);
        }
        return;
    }
    // Character form shows the eight bytes of the double as text, left-aligned in a field two
    // wider than the numeric width, 16 by default. A complex element gives two such fields.
    snprintf(format, sizeof format, "%%-%ds", g_view.width + 2);
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        // The ninth byte stays zero and ends the string when all eight data bytes are in use; a
        // zero byte among the data ends the text earlier.
        char bytes[9] = "";
        std::memcpy(bytes, &data[at + (part ? imag_offset : 0)], 8);
        char field[512];
        // A very large width is cut to the size of field by snprintf. Unprintable bytes are
        // replaced only after this formatting, so that the padding is still counted from the
        // original bytes.
        snprintf(field, sizeof field, format, bytes);
        for (char* c = field; *c; ++c)
            if (!std::isprint(static_cast<unsigned char>(*c))) *c = '.';
        fputs(field, stdout);
    }
}

// The page of rows x cols elements of data from (row, col).
void print_plane(const double* data, uint64_t rows, uint64_t cols, uint64_t row, uint64_t col,
                 uint64_t imag_offset, bool complex, int numeric) {
    // Elements lie row by row, so (r, c) is at r * cols + c, and both loops stop at the edge of
    // the data when the page reaches past it. imag_offset is the distance from a real part to its
    // imaginary part, which for a plane of a larger array is the whole array's element count and
    // not the plane's.
    for (uint64_t r = row; r < std::min(row + g_view.rows, rows); ++r) {
        for (uint64_t c = col; c < std::min(col + g_view.cols, cols); ++c)
            print_element(data, r * cols + c, imag_offset, complex, numeric);
        fputs("\n", stdout);
    }
    fputs("\n", stdout);
}

// The commands shared by the paged viewers: 1 when the page is redrawn, 0
// back, -1 quit, 2 an unknown answer (the menu again).
int common_command(const std::string& a, uint64_t* row, uint64_t* col, uint64_t rows, uint64_t cols,
                   bool columns) {
    // An empty reply is already taken by the '\n' case, so the default branch can look at a[0]
    // knowing there is a character.
    switch (key(a)) {
    case '\n':
    case 'b':
        return 0;
    case 'q':
        return -1;
    case 'w':
        ask_number("Width of numeric field: [%d] ", &g_view.width);
        return 1;
    case 'p':
        ask_number("Precision of numeric field: [%d] ", &g_view.precision);
        return 1;
    case 'f':
        ask_format();
        return 1;
    case 'r':
        ask_count("Rows to display: [%d] ", &g_view.rows, rows);
        return 1;
    case 'c':
        // Callers whose menu has no column count pass columns as false, and 'c' then counts as an
        // unknown answer.
        if (!columns) return 2;
        ask_count("Columns to display: [%d] ", &g_view.cols, cols);
        return 1;
    default:
        if (std::isdigit(static_cast<unsigned char>(a[0])) || a[0] == ',') {
            position_answer(a, row, col, rows, cols);
            return 1;
        }
        return 2;
    }
}

const char* const MATRIX_MENU =
    "\n ( Rows  Columns  Width  Precision  Format  #,#  Back  Quit ) [b] ";

// Reads plane indices ("2 2" or "2,2"): count integers, missing ones 0.
void read_indices(const std::string& a, double* planes, int count) {
    const char* p = a.c_str();
    // Where the text has run out, strtol converts nothing, gives 0 and leaves the pointer in
    // place, so the remaining indices become 0. view_array later raises these to 1: "2" for two
    // indices ends as plane 2,1.
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == ',') ++p;
        char* end;
        planes[i] = double(strtol(p, &end, 10));
        p = end;
    }
}

// The product of no sizes is 1, and one size of 0 makes the whole product 0, which view_array uses
// to recognise an empty array.
double product(const double* sizes, int n) {
    double p = 1;
    for (int i = 0; i < n; ++i) p *= sizes[i];
    return p;
}

} // namespace

// Returns 0 for back or an empty matrix and -1 for quit, which the struct viewer passes on to
// close its own levels too. A non-zero numeric prints numbers, 0 prints the elements as
// characters.
int view_matrix(const ValueDescriptor* v, const char* name, uint32_t type, int numeric) {
    const bool scalar = type == SCALAR;
    const uint64_t rows = scalar ? 1 : uint64_t(v->rows), cols = scalar ? 1 : uint64_t(v->cols);
    // A scalar has its value inside the descriptor and not behind data, so it is shown as a 1x1
    // matrix read from there; its rows and cols fields are not consulted.
    const double* data = scalar ? &v->inl.d : static_cast<const double*>(v->data);
    if (rows == 0 || cols == 0 || !data || (v->type & tw::EMPTY)) {
        printf("\nmatrix %s is empty\n\n", name);
        return 0;
    }
    const bool complex = !scalar && (v->type & tw::COMPLEX);
    uint64_t row = 0, col = 0;
    for (bool draw = true;;) {
        if (draw) {
            printf("\n%1.0fx%1.0f matrix %s from [%1.0f,%1.0f]:\n\n", double(rows), double(cols),
                   name, double(row + 1), double(col + 1));
            // The imaginary parts of a complex matrix follow all of its real parts, hence the
            // offset of rows * cols.
            print_plane(data, rows, cols, row, col, rows * cols, complex, numeric);
        }
        fputs(MATRIX_MENU, stdout);
        const int r = common_command(answer(80), &row, &col, rows, cols, true);
        if (r <= 0) return r;
        // Only a result of 1 repaints the page; after an unknown answer the menu alone is shown
        // again.
        draw = r == 1;
    }
}

// For an array, rows holds the number of dimensions, and data starts with that many sizes stored
// as doubles, followed by the elements. planes must have room for VIEWER_PLANE_INDICES one-based
// indices, set beforehand (choose_plane does so); they are limited to the array's sizes in place.
int view_array(const ValueDescriptor* v, const char* name, double* planes, int numeric) {
    const int d = int(v->rows);
    const double* sizes = static_cast<const double*>(v->data);
    if (d < 1 || !sizes || (v->type & tw::EMPTY) || product(sizes, d) == 0) {
        printf("\narray %s is empty\n\n", name);
        return 0;
    }
    const double* elements = sizes + d;
    const uint64_t total = uint64_t(product(sizes, d));
    const bool complex = (v->type & tw::COMPLEX) != 0;
    // The last two dimensions form the plane on screen; a one-dimensional array is treated as a
    // single row.
    const uint64_t prows = d == 1 ? 1 : uint64_t(sizes[d - 2]), pcols = uint64_t(sizes[d - 1]);
    // The plane choice takes at most VIEWER_PLANE_INDICES leading indices;
    // the dimensions beyond them stay at their first index.
    const int leading = d > 2 ? d - 2 : 0;
    const int chosen = leading < VIEWER_PLANE_INDICES ? leading : VIEWER_PLANE_INDICES;
    uint64_t row = 0, col = 0;
    for (bool draw = true;;) {
        uint64_t offset = 0;
        for (int i = 0; i < leading; ++i) {
            double at = 1;
            if (i < chosen) {
                // Limits the index here, on each pass, so the replies below can be stored
                // unchecked: 0 becomes 1, and 9 becomes 3 in a dimension of size 3. The negated
                // comparison also turns a NaN into 1.
                if (!(planes[i] >= 1)) planes[i] = 1;
                if (planes[i] > sizes[i]) planes[i] = sizes[i];
                at = std::floor(planes[i]);
            }
            // Each leading index skips as many elements as the dimensions after it hold. For a
            // 2x3x4x5 array and plane 2,3 the offset is 1 * 60 + 2 * 20 = 100, where a 4x5 plane
            // starts.
            offset += uint64_t(at - 1) * uint64_t(product(sizes + i + 1, d - i - 1));
        }
        if (draw) {
            if (d == 1) {
                printf("\n1 dimensional array %s of %1.0f elements from [%1.0f]:\n\n", name,
                       sizes[0], double(col + 1));
            } else if (d == 2) {
                printf("\n%1.0fx%1.0f array %s from [%1.0f,%1.0f]:\n\n", sizes[0], sizes[1], name,
                       double(row + 1), double(col + 1));
            } else {
                printf("\n%1.0fx%1.0f plane in %1.0fx", double(prows), double(pcols), sizes[0]);
                for (int i = 1; i < d - 1; ++i) printf("%1.0fx", sizes[i]);
                printf("%1.0f array %s from [", sizes[d - 1], name);
                for (int i = 0; i < leading; ++i) printf("%1.0f,", i < chosen ? planes[i] : 1.0);
                printf("%1.0f,%1.0f]:\n\n", double(row + 1), double(col + 1));
            }
            // The imaginary part lies total elements further on, counted over the whole array,
            // since the real parts of all planes come first.
            print_plane(elements + offset, prows, pcols, row, col, total, complex, numeric);
        }
        fputs(d > 2 ? "\n ( Rows  Columns  Width  Precision  Format  pLane  #,#  Back  Quit ) [b] "
              : d == 2 ? MATRIX_MENU
                       : "\n ( Columns  Width  Precision  Format  #  Back  Quit ) [b] ",
              stdout);
        const std::string a = answer(80);
        // The plane command is its second letter, l, because p already means precision. It is
        // handled here since common_command does not know it.
        if (key(a) == 'l') {
            draw = true;
            if (d <= 2) {
                printf("Array %s contains only 1 plane", name);
                draw = false;
                continue;
            }
            if (product(sizes, leading) == 1) {
                fputs("\nArray contains only 1 plane.\n", stdout);
                continue;
            }
            if (d == 3) {
                printf("Select plane 1-%1.0f [%1.0f] ", sizes[0], planes[0]);
            } else {
                if (leading > chosen)
                    printf(
                        "\nArray of %d dimensions: the plane is chosen by its first %d indices\n",
                        d, chosen);
                printf("Select a plane using the beginning %d indices [", chosen);
                for (int i = 0; i < chosen; ++i) printf(i ? ",%1.0f" : "%1.0f", planes[i]);
                fputs("]  ", stdout);
            }
            const std::string p = answer(20);
            const char k = key(p);
            // Back and quit at this question leave the whole array viewer, not just the question.
            // Enter keeps the plane and redraws it.
            if (k == 'b') return 0;
            if (k == 'q') return -1;
            if (k == '\n') continue;
            if (d == 3)
                planes[0] = atoi(p.c_str());
            else
                read_indices(p, planes, chosen);
            continue;
        }
        // With one dimension a bare number means a column, so a comma is put in front: "7" becomes
        // ",7" and position_answer moves col to 6 and leaves row at 0.
        if (d == 1 && std::isdigit(static_cast<unsigned char>(a.empty() ? 'x' : a[0]))) {
            position_answer("," + a, &row, &col, 1, pcols);
            draw = true;
            continue;
        }
        const int r = common_command(a, &row, &col, prows, pcols, true);
        if (r <= 0) return r;
        draw = r == 1;
    }
}

// Copies the non-zero entries out of the sparse matrix once and pages through that copy. A page
// starts either at a given entry number or at a row and column, and by_entry tells which of the
// two was asked for last. The values are shown as numbers in every case.
int view_sparse_matrix(const ValueDescriptor* v, const char* name) {
    auto* A = static_cast<sparseMatrix*>(v->data);
    if (!A || (v->type & tw::EMPTY)) {
        printf("\nsparse matrix %s is empty\n\n", name);
        return 0;
    }
    const uint64_t n = sp_get_property(A, SPARSE_PROP_NONZEROS);
    if (n == 0) {
        printf("\nsparse matrix %s contains no non-zero values\n\n", name);
        return 0;
    }
    const double rows = double(v->rows), cols = double(v->cols);
    // The share of elements that are zero: a 10x10 matrix with 5 non-zero values is 95.0% sparse.
    // A non-zero n implies that rows and cols are non-zero, so the division is defined.
    const double sparsity = 100.0 * (rows * cols - double(n)) / (rows * cols);
    const bool complex = (v->type & tw::COMPLEX) != 0;
    // Values (real parts, then imaginary ones), one-based rows, columns.
    std::vector<double> buffer;
    try {
        // One block holds all the lists, each n long: three for real data, four for complex data.
        // The row list therefore starts at n or at 2n, and the column list n after it. Running out
        // of memory returns -1, the same value as quit.
        buffer.resize((complex ? 4 : 3) * n);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    double* values = buffer.data();
    double* ri = values + (complex ? 2 : 1) * n;
    double* ci = ri + n;
    if ((complex ? sp_get_nonzeros_complex(A, 1, n, values, ri, ci)
                 : sp_get_nonzeros_real(A, 1, values, ri, ci)) != 0)
        return -1;
    uint64_t row = 0, col = 0, entry = 0;
    bool by_entry = false;
    for (bool draw = true;;) {
        if (draw) {
            // The number of digits in n, so that the entry numbers line up: 250 entries give
            // floor(2.39) + 1 = 3.
            const int digits = int(std::floor(std::log10(double(n)))) + 1;
            // The row and column numbers get the width left over by the precision, 14 - 6 = 8 by
            // default. A precision of 0 or one above the width leaves the full width, which keeps
            // the result from going negative.
            const int index_width = g_view.precision != 0 && g_view.precision <= g_view.width
                                        ? g_view.width - g_view.precision
                                        : g_view.width;
            auto entry_line = [&](uint64_t e) {
                printf("  #%*.0f ", digits, double(e + 1));
                print_element(values, e, n, complex, 1);
                printf("%*.0f %*.0f \n", index_width, ri[e], index_width, ci[e]);
            };
            if (by_entry) {
                printf("\n%1.0fx%1.0f sparse matrix %s, %1.1f%% sparse, non-zero values from "
                       "#%1.0f:\n\n",
                       rows, cols, name, sparsity, double(entry + 1));
                for (uint64_t e = entry; e < std::min(entry + g_view.rows, n); ++e) entry_line(e);
            } else {
                printf("\n%1.0fx%1.0f sparse matrix %s, %1.1f%% sparse, non-zero values from "
                       "[%1.0f,%1.0f]:\n\n",
                       rows, cols, name, sparsity, double(row + 1), double(col + 1));
                uint64_t shown = 0;
                // Walks the entries in stored order and counts only those it prints, so a page is
                // filled as long as matches remain. Both limits must hold: from [2,3], an entry at
                // row 5, column 1 is left out although its row is further down.
                for (uint64_t e = 0; e < n && shown < g_view.rows; ++e)
                    if (ri[e] >= double(row + 1) && ci[e] >= double(col + 1)) {
                        entry_line(e);
                        ++shown;
                    }
            }
            fputs("\n", stdout);
        }
        fputs("\n ( Rows  Width  Precision  Format  #,#  #  Back  Quit ) [b] ", stdout);
        const std::string a = answer(80);
        // This test has to come before common_command, which would take the same number as a
        // starting row.
        if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])) &&
            a.find(',') == std::string::npos) {
            // A number alone is an entry number.
            uint64_t unused = 0;
            position_answer(a, &entry, &unused, n, 1);
            by_entry = true;
            draw = true;
            continue;
        }
        // Also caught ahead of common_command, which would limit the count by the rows of the
        // matrix instead of by its entries.
        if (key(a) == 'r') {
            // Rows here are entries: at most the non-zero count.
            ask_count("Rows to display: [%d] ", &g_view.rows, n);
            draw = true;
            continue;
        }
        // A position with a comma switches back to paging by row and column. Other commands, such
        // as a new width, keep the current way of paging.
        if (!a.empty() && (std::isdigit(static_cast<unsigned char>(a[0])) || a[0] == ','))
            by_entry = false;
        const int r = common_command(a, &row, &col, uint64_t(rows), uint64_t(cols), false);
        if (r <= 0) return r;
        draw = r == 1;
    }
}

// Returns the text in single quotes, with unprintable bytes written as their signed number: a tab
// becomes <9>, byte 200 becomes <-56>. The result lives in a static string that the next call
// overwrites, so it must be used or copied before then.
const char* quote_string_for_display(const char* text, int limit, uint64_t length) {
    static std::string out;
    out = "'";
    size_t shown = 0;
    // Stops at length, at a zero byte, or once the output is clearly past the limit, so a long
    // string is not converted in full just to be cut. Stopping for size leaves more than limit
    // characters, so the cut below applies.
    for (uint64_t i = 0; i < length && text[i] && out.size() <= size_t(limit) + 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isprint(c))
            out += char(c);
        else
            out += "<" + std::to_string(int(static_cast<signed char>(c))) + ">";
        ++shown;
    }
    // The size less one leaves out the opening quote. With a limit of 14, a text of 14 printable
    // characters gets its closing quote, while one of 16 is cut to 14 and ends in "+" instead. The
    // limit counts the converted text, so a <9> uses three places and may itself be cut.
    if (out.size() - 1 <= size_t(limit))
        out += "'";
    else
        out = out.substr(0, size_t(limit) + 1) + "+";
    return out.c_str();
}

int view_string_array(const ValueDescriptor* v, const char* name) {
    const uint64_t rows = uint64_t(v->rows), cols = uint64_t(v->cols);
    const auto* pairs = static_cast<const uint64_t*>(v->data);
    if (!pairs || rows == 0 || cols == 0) {
        printf("\nstring array %s is empty\n\n", name);
        return 0;
    }
    // The data starts with an offset and a length for each element, two 64-bit numbers apiece, and
    // the characters follow. The offsets count from the end of that table: element e has its
    // offset at pairs[2 * e] and its length right after.
    const char* texts = reinterpret_cast<const char*>(pairs + 2 * rows * cols);
    uint64_t row = 0, col = 0;
    for (bool draw = true;;) {
        if (draw) {
            printf("\n%1.0fx%1.0f string array %s from [%1.0f,%1.0f]:\n\n", double(rows),
                   double(cols), name, double(row + 1), double(col + 1));
            char format[32];
            snprintf(format, sizeof format, "%%-%ds ", g_view.string_width + 2);
            for (uint64_t r = row; r < std::min(row + g_view.string_rows, rows); ++r) {
                for (uint64_t c = col; c < std::min(col + g_view.string_cols, cols); ++c) {
                    const uint64_t e = r * cols + c;
                    printf(format, quote_string_for_display(texts + pairs[2 * e],
                                                            g_view.string_chars, pairs[2 * e + 1]));
                }
                fputs("\n", stdout);
            }
            fputs("\n", stdout);
        }
        fputs("\n ( Rows  Columns  Field  Precision  #,#  Back  Quit ) [b] ", stdout);
        const std::string a = answer(80);
        // The letters differ from the numeric menu: f is the field width and p the number of
        // characters shown, so common_command is not used here.
        switch (key(a)) {
        case '\n':
        case 'b':
            return 0;
        case 'q':
            return -1;
        case 'f':
            ask_number("Width of field: [%d] ", &g_view.string_width);
            break;
        case 'p':
            ask_number("Number of characters to show: [%d] ", &g_view.string_chars);
            break;
        case 'r':
            ask_count("Rows to display: [%d] ", &g_view.string_rows, rows);
            break;
        case 'c':
            ask_count("Columns to display: [%d] ", &g_view.string_cols, cols);
            break;
        default:
            if (!std::isdigit(static_cast<unsigned char>(a[0])) && a[0] != ',') {
                draw = false;
                continue;
            }
            position_answer(a, &row, &col, rows, cols);
        }
        draw = true;
    }
}

// cols counts one more than the length reported, and a cols of 0 gives length 0 instead of
// wrapping. The text itself is written up to its first zero byte, and null data prints as an empty
// string.
void view_string(const ValueDescriptor* v, const char* name) {
    const uint64_t length = v->cols > 0 ? uint64_t(v->cols) - 1 : 0;
    printf("%u char string %s:\n\n", unsigned(length), name);
    const char* text = static_cast<const char*>(v->data);
    terminal_output_hook(text ? text : "");
    fputs("\n\n", stdout);
    fflush(stdout);
}

namespace {

// Row and column of a struct array element from "r,c" (each limited to 1
// and the count); keep_col keeps the column when no comma is typed.
void element_answer(const std::string& a, double* row, double* col, double rows, double cols,
                    bool keep_col) {
    // Works on one-based numbers, and low values go to the first element, unlike position_answer,
    // where 0 selects the last. In a 3x4 array "2,9" gives [2,4] and "0,2" gives [1,2].
    auto limited = [](double v, double n) { return v < 1 ? 1 : v > n ? n : v; };
    *row = limited(atoi(a.c_str()), rows);
    const size_t comma = a.find(',');
    if (comma != std::string::npos)
        *col = limited(atoi(a.c_str() + comma + 1), cols);
    else if (!keep_col)
        *col = 1;
}

// Asks for the plane of an array member (or variable): false when the user
// answered "b" or "q" (quit set for "q").
bool choose_plane(const ValueDescriptor* v, const char* name, double* planes, bool* quit,
                  bool member) {
    // The indices are set to 1 before any return, so view_array gets usable values even when no
    // question is asked, as for fewer than three dimensions or a single plane.
    for (int i = 0; i < VIEWER_PLANE_INDICES; ++i) planes[i] = 1;
    const int d = int(v->rows);
    const double* sizes = static_cast<const double*>(v->data);
    if (!sizes || d < 3) return true;
    std::string a;
    if (d == 3) {
        // A member's sizes are shown only when the question is asked.
        if (!member || sizes[0] != 1)
            printf("\n%1.0fx%1.0fx%1.0f array %s\n", sizes[0], sizes[1], sizes[2], name);
        if (sizes[0] == 1) return true;
        printf("Select plane 1-%d [1] ", int(sizes[0]));
        a = answer(20);
    } else {
        // The last two dimensions are the plane itself, so d - 2 indices choose it, up to the size
        // of the planes array.
        const int chosen = d - 2 < VIEWER_PLANE_INDICES ? d - 2 : VIEWER_PLANE_INDICES;
        fputs("\n", stdout);
        for (int i = 0; i < d - 1; ++i) printf("%1.0fx", sizes[i]);
        printf("%1.0f array %s\n", sizes[d - 1], name);
        if (product(sizes, d - 2) == 1) return true;
        if (chosen < d - 2)
            printf("Array of %d dimensions: the plane is chosen by its first %d indices\n", d,
                   chosen);
        printf("Select a plane using the beginning %u indices [", unsigned(chosen));
        for (int i = 0; i < chosen; ++i) fputs(i ? ",1" : "1", stdout);
        fputs("]  ", stdout);
        a = answer(20);
        // Numbers are stored without a range check, since view_array limits them before use. Enter
        // skips this and keeps the ones set at the start.
        if (key(a) != 'b' && key(a) != 'q' && key(a) != '\n') read_indices(a, planes, chosen);
        *quit = key(a) == 'q';
        return key(a) != 'b' && key(a) != 'q';
    }
    *quit = key(a) == 'q';
    if (key(a) == 'b' || key(a) == 'q') return false;
    if (key(a) != '\n') planes[0] = atoi(a.c_str());
    return true;
}

// Declared ahead because view_member and view_struct_as call each other: a struct inside a struct
// opens one level deeper.
int view_struct_as(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, int numeric,
                   const char* star);

// Opens member m of the element in its viewer: the viewer's result (0 or -1).
int view_member(WorkspaceInfo* ws, StructMemberSlot* m, int numeric) {
    ValueDescriptor* mv = &m->value;
    switch (m->type) {
    case MAT:
        return view_matrix(mv, m->name, MAT, numeric);
    case STRING:
        view_string(mv, m->name);
        return 0;
    case STRARRAY:
        return view_string_array(mv, m->name);
    case ARRAY: {
        double planes[VIEWER_PLANE_INDICES];
        bool quit = false;
        // Back at the plane question returns 0, which brings the member list again; quit returns
        // -1, which closes that list as well.
        if (!choose_plane(mv, m->name, planes, &quit, true)) return quit ? -1 : 0;
        return view_array(mv, m->name, planes, numeric);
    }
    case GSTRUCT:
        return view_struct_as(ws, mv, m->name, numeric, "");
    // Scalars end up here too: their value already stands in the member list, so there is nothing
    // further to open.
    default:
        return 0;
    }
}

int view_struct_as(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, int numeric,
                   const char* star) {
    const double rows = double(v->rows), cols = double(v->cols);
    const int members = v->inl.st.members;
    auto* slots = static_cast<StructMemberSlot*>(v->data);
    const char* type = struct_def_name(ws, v->inl.st.def_id);
    // A 1x1 struct is not treated as an array: the element question and the reIndex command are
    // left out.
    const bool array = rows > 1 || cols >= 2;
    double row = 1, col = 1;
    if (!slots || members <= 0 || rows < 1 || cols < 1) return 0;
    if (array) {
        printf("\n%1.0fx%1.0f struct %s array %s%s\n", rows, cols, type, star, name);
        fputs("Select [r,c] element of struct array to view [1,1] ", stdout);
        const std::string a = answer(20);
        if (key(a) == 'b') return 0;
        if (key(a) == 'q') return -1;
        // Enter or a reply that does not start with a digit keeps element [1,1].
        if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])))
            element_answer(a, &row, &col, rows, cols, false);
    }
    for (;;) {
        StructMemberSlot* element =
            slots + (uint64_t(row - 1) * uint64_t(cols) + uint64_t(col - 1)) * uint64_t(members);
        if (array)
            printf("\n%1.0fx%1.0f struct %s array %s%s[%1.0f,%1.0f]\n", rows, cols, type, star,
                   name, row, col);
        else
            printf("\nstruct %s %s%s\n", type, star, name);
        for (int i = 0; i < members; ++i) {
            StructMemberSlot* m = &element[i];
            const ValueDescriptor* mv = &m->value;
            const double n = i + 1;
            switch (m->type) {
            case MAT:
                printf("%4.0f. matrix        %s\n", n, m->name);
                break;
            case STRING: {
                const char* text = mv->data ? static_cast<const char*>(mv->data) : "";
                if (strlen(text) <= 20)
                    printf("%4.0f. string        %s = '%s'\n", n, m->name, text);
                else
                    printf("%4.0f. string        %s = '%-.20s...\n", n, m->name, text);
                break;
            }
            case STRARRAY:
                printf("%4.0f. string array  %s\n", n, m->name);
                break;
            case SCALAR:
                printf("%4.0f. scalar        %s = %g\n", n, m->name, mv->inl.d);
                break;
            case ARRAY: {
                printf("%4.0f. array         %s  ", n, m->name);
                const double* sizes = static_cast<const double*>(mv->data);
                const int d = int(mv->rows);
                for (int k = 0; sizes && k < d; ++k)
                    printf(k + 1 < d ? "%1.0fx" : "%1.0f\n", sizes[k]);
                break;
            }
            case GSTRUCT:
                printf("%4.0f. struct        %s %s\n", n, struct_def_name(ws, mv->inl.st.def_id),
                       m->name);
                break;
            // A member of another type gets no line but still uses up its number, so the numbers
            // shown match the positions in element.
            default:
                break;
            }
        }
        fputs(array ? "\n ( #  reIndex  Back  Quit ) [b] " : "\n ( #  Back  Quit ) [b] ", stdout);
        const std::string a = answer(10);
        const char k = key(a);
        if (k == '\n' || k == 'b') return 0;
        if (k == 'q') return -1;
        if (k == 'i' && array) {
            printf("\n%1.0fx%1.0f struct %s array %s%s\n", rows, cols, type, star, name);
            printf("Select [r,c] element of struct array to view [%1.0f,%1.0f] ", row, col);
            const std::string e = answer(20);
            // Back at this question leaves the struct viewer rather than returning to the element
            // shown before.
            if (key(e) == 'b') return 0;
            if (key(e) == 'q') return -1;
            // Here a row typed without a comma keeps the current column, whereas the first
            // question falls back to column 1.
            if (key(e) != '\n') element_answer(e, &row, &col, rows, cols, true);
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(a.empty() ? 'x' : a[0]))) continue;
        const int number = atoi(a.c_str());
        if (number < 1 || number > members) continue;
        // Back in a member's viewer returns 0 and the loop lists the members again. A quit is
        // handed upwards, so it closes all the nested struct levels at once.
        if (view_member(ws, &element[number - 1], numeric) < 0) return -1;
    }
}

} // namespace

int view_struct(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, int numeric) {
    return view_struct_as(ws, v, name, numeric, "");
}

// Expects the struct that the pointer refers to, already resolved by the caller; the star only
// marks the name in the headings.
int view_struct_pointer(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name,
                        int numeric) {
    return view_struct_as(ws, v, name, numeric, "*");
}

// Finds the variable and opens the viewer for its type. The viewers' results are dropped, so back
// and quit both simply end the display of this one variable.
void view_variable(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                   const char* name, int numeric) {
    // Names of up to 32 characters are looked up; longer ones are turned down before any search.
    if (strlen(name) >= 33) {
        fputs("\nSymbol too long\n", stdout);
        return;
    }
    ValueDescriptor* v = nullptr;
    // Locals are searched only while a procedure is running. A positive result is the variable's
    // place counted from the frame's base on the stack; otherwise the search goes on to the
    // globals.
    if (ctx && ctx->call_depth != 0) {
        const int n = find_local_by_name(ws, ctx, ctx->frame, name);
        if (n > 0) v = &stack[ctx->frame->base + n];
    }
    if (!v) {
        const int64_t offset = global_symbol_lookup(ws, name, 0);
        GlobalSymbolRecord* rec = offset > 0 ? global_symbol_record(ws, offset) : nullptr;
        if (rec) v = &rec->value;
    }
    if (!v) {
        fputs("\nSymbol not found\n", stdout);
        return;
    }
    const uint32_t type = type_code(v);
    switch (type) {
    case MAT:
    case SCALAR:
        view_matrix(v, name, type, numeric);
        break;
    case STRING:
        view_string(v, name);
        break;
    case STRARRAY:
        view_string_array(v, name);
        break;
    case SPARSEMAT:
        view_sparse_matrix(v, name);
        break;
    case ARRAY: {
        double planes[VIEWER_PLANE_INDICES];
        bool quit = false;
        if (choose_plane(v, name, planes, &quit, false)) view_array(v, name, planes, numeric);
        break;
    }
    case GSTRUCT:
        view_struct(ws, v, name, numeric);
        break;
    case PGSTRUCT:
        // The pointer is followed first, and nothing is printed when it leads to no target or to
        // something other than a struct.
        if (ValueDescriptor* target = struct_pointer_target(v, ws, stack))
            if (type_code(target) == GSTRUCT) view_struct_pointer(ws, target, name, numeric);
        break;
    default:
        break;
    }
}

void view_variables(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                    const char* text, int numeric) {
    // Splits the text at white space and views the names in turn; null or blank text shows
    // nothing. Quitting one variable's viewer goes on to the next name.
    std::istringstream words(text ? text : "");
    for (std::string name; words >> name;) view_variable(ws, ctx, stack, name.c_str(), numeric);
}
