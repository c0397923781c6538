// The console matrix editor of con: the user walks a rows x cols matrix one
// element at a time, typing values, texts and movement commands through the
// thread's line-input hook; prompts and messages go to its output hook, so
// the terminal and the IDE's console serve it alike.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine_global.h"
#include "hooks.h"
#include "print/console_input.h"
#include "system_services.h"

namespace {

constexpr int LINE_MAX_CHARS = 78;
constexpr double VALUE_E = 2.718281828459045;

enum class Walk { Horizontal, Vertical, Diagonal };

struct Editor {
    double* block;
    int64_t rows, cols, n;
    int* complex_flag;
    int64_t row = 0, col = 0;
    Walk walk = Walk::Horizontal;
    // The straight walking that character input follows while walking is
    // diagonal: the one that was active when diagonal walking was chosen.
    Walk straight = Walk::Horizontal;
    bool character = false;
    bool done = false;

    double& real() { return block[row * cols + col]; }
    double& imag() { return block[n + row * cols + col]; }
    bool is_vector() const { return rows == 1 || cols == 1; }
};

void out(const char* text) {
    call_output_hook(text);
}

void prompt(Editor& e) {
    if (e.n == 1) {
        out("? ");
        return;
    }
    const char* mode = e.walk == Walk::Horizontal ? "-" : e.walk == Walk::Vertical ? "|" : "\\";
    const int r = int(e.row + 1), c = int(e.col + 1);
    const double re = e.real(), im = e.imag();
    uint64_t bits;
    std::memcpy(&bits, &re, 8);
    char text[200];
    if (re == 0 && im == 0) {
        std::snprintf(text, sizeof text, "%s (%d,%d) ", mode, r, c);
    } else if (((bits >> 48) & 0x7FFF) > 0x7FF0) {
        std::snprintf(text, sizeof text, "%s (%d,%d) [ . ] ", mode, r, c);
    } else if (im != 0) {
        if (im < 0)
            std::snprintf(text, sizeof text, "%s (%d,%d) [ %1.15le - %1.15lei ] ", mode, r, c, re,
                          -im);
        else
            std::snprintf(text, sizeof text, "%s (%d,%d) [ %1.15le + %1.15lei ] ", mode, r, c, re,
                          im);
    } else if (e.character) {
        char chars[9] = {};
        std::memcpy(chars, &re, 8);
        std::snprintf(text, sizeof text, "%s (%d,%d) [ '%.8s' ] ", mode, r, c, chars);
    } else {
        std::snprintf(text, sizeof text, "%s (%d,%d) [ %1.15le ] ", mode, r, c, re);
    }
    out(text);
}

// One step of the walk; past the last element a vector is finished and a
// matrix stays on its last element.
void advance(Editor& e, Walk walk) {
    bool past_end = false;
    switch (walk) {
    case Walk::Horizontal:
        if (++e.col == e.cols) {
            e.col = 0;
            past_end = ++e.row == e.rows;
        }
        break;
    case Walk::Vertical:
        if (++e.row == e.rows) {
            e.row = 0;
            past_end = ++e.col == e.cols;
        }
        break;
    case Walk::Diagonal:
        if (e.row + 1 < e.rows && e.col + 1 < e.cols) {
            ++e.row;
            ++e.col;
        }
        break;
    }
    if (!past_end) return;
    if (e.is_vector()) e.done = true;
    e.row = e.rows - 1;
    e.col = e.cols - 1;
}

// "g r,c" or "g n": the rest of the line after the g.
void go_to(Editor& e, const char* rest) {
    char* end;
    const long first = std::strtol(rest, &end, 10);
    if (*end == ',') {
        const long c = std::strtol(end + 1, nullptr, 10);
        if (first < 1 || first > e.rows)
            out("Row out of range\n");
        else if (c < 1 || c > e.cols)
            out("Column out of range\n");
        else {
            e.row = first - 1;
            e.col = c - 1;
        }
        return;
    }
    if (!e.is_vector()) out("Indexing matrix as vector\n");
    if (first < 1 || first > e.n) {
        out("Index out of range\n");
        return;
    }
    // Elements are counted row by row, as a row or column vector has them.
    e.row = (first - 1) / e.cols;
    e.col = (first - 1) % e.cols;
}

void run_commands(Editor& e, const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        switch (line[i]) {
        case 'U':
            e.row = 0;
            break;
        case 'D':
            e.row = e.rows - 1;
            break;
        case 'L':
            e.col = 0;
            break;
        case 'R':
            e.col = e.cols - 1;
            break;
        case 'u':
            if (e.row > 0) --e.row;
            break;
        case 'd':
            if (e.row + 1 < e.rows) ++e.row;
            break;
        case 'l':
            if (e.col > 0) --e.col;
            break;
        case 'r':
            if (e.col + 1 < e.cols) ++e.col;
            break;
        case 'g':
            go_to(e, line.c_str() + i + 1);
            return;
        case 'h':
            e.walk = e.straight = Walk::Horizontal;
            return;
        case 'v':
            e.walk = e.straight = Walk::Vertical;
            return;
        case 's': {
            char text[80];
            std::snprintf(text, sizeof text, "%d rows, %d columns\n", int(e.rows), int(e.cols));
            out(text);
            return;
        }
        case 'n':
            out("Display element as numeric\n");
            e.character = false;
            return;
        case 'c':
            out("Display element as character\n");
            e.character = true;
            return;
        case 'x':
            e.done = true;
            return;
        default:
            break;
        }
    }
}

// The first sign after the first character that is not an exponent's: where
// the imaginary part starts, '-' looked for before '+'.
const char* imaginary_start(const std::string& line) {
    for (char sign : {'-', '+'}) {
        for (size_t i = 1; i < line.size(); ++i)
            if (line[i] == sign && line[i - 1] != 'e' && line[i - 1] != 'E') return &line[i];
    }
    return nullptr;
}

void store_value(Editor& e, const std::string& line) {
    double re = std::strtod(line.c_str(), nullptr), im = 0;
    if (const char* start = imaginary_start(line)) {
        im = std::strtod(start, nullptr);
        *e.complex_flag = 1;
    }
    e.real() = re;
    e.imag() = im;
}

// One typed line that is not empty.
void handle_line(Editor& e, std::string line) {
    if (line[0] == '\'') {
        char chars[8] = {};
        std::memcpy(chars, line.c_str() + 1, std::min<size_t>(8, line.size() - 1));
        std::memcpy(&e.real(), chars, 8);
        advance(e, e.walk == Walk::Diagonal ? e.straight : e.walk);
        return;
    }
    bool value_e = false, missing = false;
    switch (line[0]) {
    case '\\':
        if (e.walk != Walk::Diagonal) e.straight = e.walk;
        e.walk = Walk::Diagonal;
        return;
    case '?':
        console_editor_help();
        return;
    case 'b':
        line = "DR";
        break;
    case 't':
        line = "UL";
        break;
    case 'e':
        value_e = true;
        break;
    case 'p':
        line = "3.1415926535897931";
        break;
    default:
        missing = line == ".";
        break;
    }
    std::string packed;
    for (char ch : line)
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\f' && ch != '\v')
            packed += ch;
    if (value_e || missing) {
        e.real() = value_e ? VALUE_E : missing_value_base();
        e.imag() = 0;
    } else if (!packed.empty() &&
               ((packed[0] >= 'a' && packed[0] <= 'z') || (packed[0] >= 'A' && packed[0] <= 'Z'))) {
        run_commands(e, packed);
        return;
    } else {
        store_value(e, packed);
    }
    advance(e, e.walk);
}

} // namespace

void console_editor_help() {
    static const char* const lines[] = {
        "\n",
        "   u   up one row               U   first row\n",
        "   d   down one row             D   last row\n",
        "   l   left one column          L   first column\n",
        "   r   right one column         R   last column\n",
        "\n",
        "   t   first element\n",
        "   b   last element\n",
        "\n",
        "   g #, #   goto element\n",
        "   g #      goto element of vector\n",
        "\n",
        "   h   move horizontally, default\n",
        "   v   move vertically\n",
        "   \\   move diagonally\n",
        "\n",
        "   s   show size of matrix\n",
        "   n   display element as numeric, default\n",
        "   c   display element as character\n",
        "\n",
        "   e   exp(1)\n",
        "   p   pi\n",
        "   .   missing value\n",
        "\n",
        "   ?   help\n",
        "   x   exit\n",
        "\n",
        "\n   Use a leading single quote for character input.\n\n",
    };
    for (const char* l : lines) out(l);
}

int console_matrix_editor(double* block, int64_t rows, int64_t cols, int* complex_flag) {
    Editor e{block, rows, cols, rows * cols, complex_flag};
    while (!e.done) {
        prompt(e);
        char line[LINE_MAX_CHARS + 2] = {};
        // Without more input (end of file, no line-input hook, an interrupt)
        // the editor gives up: a matrix would otherwise wait on its last
        // element for ever. A line typed, even an empty one, has its line
        // end: a count of 0 is the end of input.
        if (read_input_line(line, LINE_MAX_CHARS + 1) <= 0) return 0;
        line[std::strcspn(line, "\r\n")] = '\0';
        try {
            if (!line[0])
                advance(e, e.walk);
            else
                handle_line(e, line);
        } catch (const std::bad_alloc&) {
            // Out of memory for a line's text: the editor is left with what
            // has been typed so far.
            break;
        }
    }
    return 1;
}
