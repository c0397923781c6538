// The contour tracer. Heights become integers once per picture, so that every
// test of the tracer is an integer comparison and lying exactly on a level is
// an equality. Each level marks the super cells it crosses, then traces from
// starts on the grid's borders first and inside it last; traced cells stay
// marked, so a stretch is drawn once.
#include "hrx_contour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hrx_device.h"
#include "hrx_entries.h"
#include "hrx_plot.h"

namespace {

// Longest label or label format in bytes; cut shortens longer ones.
constexpr int LABEL_MAX = 30;
// How often next_start may return to the same interior cell before it marks the cell as done.
constexpr int REPEAT_LIMIT = 50;

// The first four are directions of travel and index ENTRY and the tables after it. From AT_BL on,
// the trace stands on a corner of the cell, and the value less AT_BL is the index into corner:
// bottom left, bottom right, top right, top left. Code tests direction >= AT_BL, so the two groups
// must stay apart and in this order.
enum Direction {
    UP = 0,
    LEFT = 1,
    DOWN = 2,
    RIGHT = 3,
    AT_BL = 10,
    AT_BR = 11,
    AT_TR = 12,
    AT_TL = 13
};
enum Edge { BOTTOM = 0, EDGE_RIGHT = 1, TOP = 2, EDGE_LEFT = 3 };

// Work arrays owned by g_c. add_point grows xc and yc with realloc and hrx_free_contour_arrays
// releases all with free, so whatever allocates them has to use the C heap. A null marks tells
// hrx_draw_contours that nothing is allocated.
struct Arrays {
    int* x_units = nullptr;
    int* y_units = nullptr;
    int* xc = nullptr;
    int* yc = nullptr;
    size_t points_room = 0;
    int* z = nullptr;
    int32_t* marks = nullptr;
};

// Everything the tracer carries from step to step. A super cell is 3 by 3 grid nodes and shares
// its border nodes with its neighbours; nsx and nsy count these cells. count, first and second are
// indexed by Edge, corner by corner number. label_counter is 0 while the current level is to be
// labelled, and a label_spot of 0 means that no place has been found.
struct Contour {
    Arrays a;
    std::vector<double> colours; // pairs of level and colour
    int64_t colour = 0;
    int label_counter = 0;
    std::string label_format;
    std::string label;
    int margin = 0;
    int safe[4] = {};
    int nx = 0, ny = 0, nsx = 0, nsy = 0;
    int dx = 0, dy = 0, ox = 0, oy = 0;
    int level = 0;
    int row = 0, col = 0;
    int direction = -1;
    int count[4] = {}, first[4] = {}, second[4] = {};
    bool corner[4] = {};
    int on_corners = 0;
    size_t points = 0;
    size_t label_spot = 0;
    double best = 1000.0, previous = 0, older = 0;
    int bottom_cursor = 0, left_cursor = 0, top_cursor = 0, right_cursor = 0;
    int interior_cell = 0;
    int repeat_cell = -1, repeats = 0;
    bool ended = false, need_start = false;
    size_t steps = 0;
};

Contour g_c;

[[noreturn]] void out_of_memory(const char* message) {
    hrx_error_exit(message);
}

bool inside(int r, int c) {
    return r >= 0 && r < g_c.nsy && c >= 0 && c < g_c.nsx;
}

// Marks are 0 for a cell the level doesn't cross, 2 for one still to be traced and 1 for one that
// has been traced. There is no range check, so the caller has to know the cell is inside.
int32_t& mark(int r, int c) {
    return g_c.a.marks[size_t(r) * size_t(g_c.nsx) + size_t(c)];
}

// For looking at neighbours on the border: a cell outside the grid counts as not crossed.
int mark_or_zero(int r, int c) {
    return inside(r, c) ? mark(r, c) : 0;
}

// Node (i, j) of the current super cell, i and j in 0..2.
int node(int r, int c, int i, int j) {
    return g_c.a.z[size_t(2 * r + j) * size_t(g_c.nx) + size_t(2 * c + i)];
}

int node_x(int c, int i) {
    return g_c.a.x_units[2 * c + i];
}
int node_y(int r, int j) {
    return g_c.a.y_units[2 * r + j];
}

void add_point(int x, int y) {
    Arrays& a = g_c.a;
    if (g_c.points >= a.points_room) {
        // The lists grow with a long contour instead of running past their end.
        const size_t room = a.points_room ? 2 * a.points_room : 64;
        // Each new pointer is stored as soon as it is known to be good, since realloc has already
        // released the old block.
        auto* nx = static_cast<int*>(realloc(a.xc, room * sizeof(int)));
        if (nx) a.xc = nx;
        auto* ny = static_cast<int*>(realloc(a.yc, room * sizeof(int)));
        if (ny) a.yc = ny;
        if (!nx || !ny) out_of_memory("Out of memory for temporary Xc array.");
        a.points_room = room;
    }
    a.xc[g_c.points] = x;
    a.yc[g_c.points] = y;
    ++g_c.points;
}

// The point on edge e of the current cell at position pos along it.
void edge_point(int e, int pos) {
    const int r = g_c.row, c = g_c.col;
    if (e == BOTTOM)
        add_point(pos, node_y(r, 0));
    else if (e == TOP)
        add_point(pos, node_y(r, 2));
    else if (e == EDGE_LEFT)
        add_point(node_x(c, 0), pos);
    else
        add_point(node_x(c, 2), pos);
}

void corner_point(int k) {
    const int r = g_c.row, c = g_c.col;
    // Corners run anticlockwise from the bottom left, so 0 and 3 lie on the left side, 0 and 1 at
    // the bottom.
    const int i = k == 0 || k == 3 ? 0 : 2, j = k < 2 ? 0 : 2;
    add_point(node_x(c, i), node_y(r, j));
}

// Marks each cell with nodes on both sides of the level. A cell touched from one side still counts
// when three of its nodes on the level form a full row, column or diagonal, because a contour then
// runs along them. need_start ends up false when no cell is crossed, and the level is skipped.
void mark_cells() {
    Contour& s = g_c;
    const int L = s.level;
    bool any = false;
    for (int r = 0; r < s.nsy; ++r)
        for (int c = 0; c < s.nsx; ++c) {
            mark(r, c) = 0;
            bool above = false, below = false;
            bool on[3][3];
            int on_count = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const int h = node(r, c, i, j);
                    above |= h > L;
                    below |= h < L;
                    on[i][j] = h == L;
                    on_count += h == L;
                }
            bool crossed = above && below;
            if (!crossed && on_count >= 3) {
                const auto row = [&](int j) { return on[0][j] && on[1][j] && on[2][j]; };
                const auto column = [&](int i) { return on[i][0] && on[i][1] && on[i][2]; };
                // The right column and the top row are shared with the next cell, which tests them
                // as its own left column or bottom row. Here they count in the last column or row
                // of cells only, where no such neighbour exists.
                crossed = row(0) || column(0) || row(1) || column(1) ||
                          (on[0][0] && on[1][1] && on[2][2]) ||
                          (on[0][2] && on[1][1] && on[2][0]) || (c == s.nsx - 1 && column(2)) ||
                          (r == s.nsy - 1 && row(2));
            }
            if (crossed) {
                mark(r, c) = 2;
                any = true;
            }
        }
    s.need_start = any;
}

// The crossings of the current cell's four edges with the level.
void cell_crossings() {
    Contour& s = g_c;
    const int r = s.row, c = s.col;
    const double L = s.level;
    const int corners[4] = {node(r, c, 0, 0), node(r, c, 2, 0), node(r, c, 2, 2), node(r, c, 0, 2)};
    s.on_corners = 0;
    int total = 0;
    for (int e = 0; e < 4; ++e) {
        double a, b, cc;
        int mp, d;
        if (e == BOTTOM || e == TOP) {
            const int j = e == BOTTOM ? 0 : 2;
            a = node(r, c, 0, j), b = node(r, c, 1, j), cc = node(r, c, 2, j);
            mp = node_x(c, 1), d = s.dx;
        } else {
            const int i = e == EDGE_LEFT ? 0 : 2;
            a = node(r, c, i, 0), b = node(r, c, i, 1), cc = node(r, c, i, 2);
            mp = node_y(r, 1), d = s.dy;
        }
        s.count[e] = s.first[e] = s.second[e] = 0;
        s.corner[e] = corners[e] == s.level;
        s.on_corners += s.corner[e];
        // The middle node lies on the straight line between the outer two, so the crossing is
        // found by proportion. The comparison is strict, which leaves a crossing at an end to the
        // corner flags and also rules out a == cc, where the division would be by zero.
        if (b == (a + cc) / 2) {
            if (!s.corner[e] && std::fabs(L - b) < std::fabs(cc - b)) {
                s.count[e] = 1;
                s.first[e] = hrx_trunc(mp + 2.0 * d * (L - b) / (cc - a) + 0.5);
            }
        } else {
            // Otherwise a parabola runs through the three nodes, b + B t + A t² / 2 with t from -1
            // to 1 along the edge. Heights 3000, 4000 and 6000 at level 4500 give A = 1000, B =
            // 1500 and roots near -3.30 and 0.30; the second alone lies on the edge, about 0.3 of
            // d past its middle.
            const double A = a + cc - 2 * b, B = (cc - a) / 2;
            const double D = B * B - 2 * A * (b - L);
            // The parabola just touches the level within the edge. It is entered as two equal
            // crossings, so that the edge counts as left and re-entered.
            if (D == 0 && std::fabs(A) > std::fabs(B)) {
                s.count[e] = 2;
                s.first[e] = s.second[e] = hrx_trunc(mp - d * B / A + 0.5);
            } else if (D > 0) {
                const double root = std::sqrt(D);
                int found[2], n = 0;
                if (std::fabs(B + root) < std::fabs(A))
                    found[n++] = hrx_trunc(mp + d * (-(B + root) / A) + 0.5);
                if (std::fabs(B - root) < std::fabs(A))
                    found[n++] = hrx_trunc(mp + d * ((root - B) / A) + 0.5);
                s.count[e] = n;
                if (n >= 1) s.first[e] = found[0];
                if (n == 2) {
                    // Kept in rising order, which both_crossings relies on.
                    s.first[e] = std::min(found[0], found[1]);
                    s.second[e] = std::max(found[0], found[1]);
                }
            }
        }
        total += s.count[e];
    }
    // A contour passing through a cell needs a way in and a way out. One crossing at most with no
    // corner on the level, or three or more corners on it, gives no path to follow, and the caller
    // drops the trace.
    if (s.on_corners >= 3 || (s.on_corners == 0 && total <= 1)) s.need_start = true;
}

void begin_trace() {
    g_c.points = 0;
    g_c.label_spot = 0;
    g_c.best = 1000.0;
    g_c.direction = -1;
    g_c.steps = 0;
}

void start_at(int r, int c) {
    g_c.row = r;
    g_c.col = c;
    g_c.need_start = false;
    cell_crossings();
}

void started(int direction) {
    g_c.direction = direction;
    g_c.need_start = false;
}

// Finds the next start of a trace of the current level; false when none is left.
bool next_start() {
    // Border cells come first so that open contours are traced from one end to the other; what is
    // left inside is mostly closed. Each border cursor moves past its cell whether or not a trace
    // starts, so each border cell is tried once per side and level. A start records its first
    // point and the direction into the cell.
    Contour& s = g_c;
    begin_trace();
    for (; s.bottom_cursor < s.nsx;) {
        const int c = s.bottom_cursor++;
        if (mark(0, c) != 2) continue;
        start_at(0, c);
        if (s.corner[0]) {
            corner_point(0);
            started(AT_BL);
            return true;
        }
        if (s.count[BOTTOM] == 1) {
            edge_point(BOTTOM, s.first[BOTTOM]);
            started(UP);
            return true;
        }
    }
    for (; s.left_cursor < s.nsy;) {
        const int r = s.left_cursor++;
        if (mark(r, 0) != 2) continue;
        start_at(r, 0);
        if (s.count[EDGE_LEFT] == 1) {
            edge_point(EDGE_LEFT, s.first[EDGE_LEFT]);
            started(RIGHT);
            return true;
        }
    }
    for (; s.top_cursor < s.nsx;) {
        const int c = s.top_cursor++;
        if (mark(s.nsy - 1, c) != 2) continue;
        start_at(s.nsy - 1, c);
        if (s.count[TOP] == 1) {
            edge_point(TOP, s.first[TOP]);
            started(DOWN);
            return true;
        }
    }
    for (; s.right_cursor < s.nsy;) {
        const int r = s.right_cursor++;
        if (mark(r, s.nsx - 1) != 2) continue;
        start_at(r, s.nsx - 1);
        if (s.corner[1]) {
            corner_point(1);
            started(AT_BR);
            return true;
        }
        if (s.count[EDGE_RIGHT] == 1) {
            edge_point(EDGE_RIGHT, s.first[EDGE_RIGHT]);
            started(LEFT);
            return true;
        }
    }
    const int cells = s.nsx * s.nsy;
    for (;;) {
        while (s.interior_cell < cells && s.a.marks[s.interior_cell] != 2) ++s.interior_cell;
        if (s.interior_cell >= cells) {
            // Rewound here for the next level, as hrx_draw_contours resets the four border cursors
            // but not this one.
            s.interior_cell = 0;
            return false;
        }
        // The cell index isn't advanced: the cell is passed once its mark is no longer 2. If
        // cell_crossings drops the trace straight after the start, the mark stays 2 and the same
        // cell comes up again, which is what the repeat count is for.
        const int cell = s.interior_cell;
        if (cell == s.repeat_cell) {
            // A crossed cell from which no trace starts is given up.
            if (++s.repeats > REPEAT_LIMIT) s.a.marks[cell] = 1;
        } else {
            s.repeat_cell = cell;
            s.repeats = 0;
        }
        begin_trace();
        start_at(cell / s.nsx, cell % s.nsx);
        if (s.count[TOP] >= 1) {
            edge_point(TOP, s.first[TOP]);
            started(DOWN);
        } else if (s.corner[3]) {
            corner_point(3);
            started(AT_TL);
        } else if (s.corner[0]) {
            corner_point(0);
            started(AT_BL);
        } else if (s.count[EDGE_LEFT] >= 1) {
            edge_point(EDGE_LEFT, s.first[EDGE_LEFT]);
            started(RIGHT);
        } else if (s.count[EDGE_RIGHT] >= 1) {
            edge_point(EDGE_RIGHT, s.first[EDGE_RIGHT]);
            started(LEFT);
        } else if (s.count[BOTTOM] >= 1) {
            edge_point(BOTTOM, s.first[BOTTOM]);
            started(UP);
        } else {
            continue;
        }
        return true;
    }
}

// The edges of a direction of travel: entry, right-hand, straight ahead,
// left-hand; and the direction that leaves through each edge.
const int ENTRY[4] = {BOTTOM, EDGE_RIGHT, TOP, EDGE_LEFT};
// Going UP, the right-hand edge is EDGE_RIGHT; going LEFT it is TOP.
const int RIGHT_HAND[4] = {EDGE_RIGHT, TOP, EDGE_LEFT, BOTTOM};
const int AHEAD[4] = {TOP, EDGE_LEFT, BOTTOM, EDGE_RIGHT};
const int LEFT_HAND[4] = {EDGE_LEFT, BOTTOM, EDGE_RIGHT, TOP};
const int BACK[4] = {DOWN, RIGHT, UP, LEFT};
const int LEAVING[4] = {DOWN, RIGHT, UP, LEFT}; // by edge: bottom, right, top, left

// The previous point's coordinate along edge e.
int along(int e) {
    const size_t n = g_c.points;
    // No coordinate can equal this in practice, so without a previous point the first crossing is
    // taken.
    if (n == 0) return INT32_MIN;
    return e == BOTTOM || e == TOP ? g_c.a.xc[n - 1] : g_c.a.yc[n - 1];
}

void both_crossings(int e, int direction) {
    // In the order of travel: rising when going up or right.
    if (direction == UP || direction == RIGHT) {
        edge_point(e, g_c.first[e]);
        edge_point(e, g_c.second[e]);
    } else {
        edge_point(e, g_c.second[e]);
        edge_point(e, g_c.first[e]);
    }
}

// Picks the way out of a cell entered through an edge, adds the point there and sets the new
// direction. Two crossings on the entry edge mean that the contour turns back through it.
// Otherwise a single crossing on the right is preferred to one ahead, and that to one on the left,
// so a cell with several ways out is always resolved in the same way.
void exit_rule() {
    Contour& s = g_c;
    const int d = s.direction;
    const int entry = ENTRY[d], right = RIGHT_HAND[d], ahead = AHEAD[d], left = LEFT_HAND[d];
    if (s.count[entry] == 2) {
        // One of the two is where the trace came in, already the last point; the other is the way
        // out.
        const int pos = s.first[entry] == along(entry) ? s.second[entry] : s.first[entry];
        edge_point(entry, pos);
        s.direction = BACK[d];
    } else if (s.count[right] == 1) {
        edge_point(right, s.first[right]);
        s.direction = LEAVING[right];
    } else if (s.count[ahead] == 1) {
        edge_point(ahead, s.first[ahead]);
    } else if (s.count[left] == 1) {
        edge_point(left, s.first[left]);
        s.direction = LEAVING[left];
    } else if (s.count[right] == 2 || s.count[left] == 2) {
        const int side = s.count[right] == 2 ? right : left;
        // The contour bulges out through the side edge and comes back. Both points are added, but
        // the direction stays, and the trace goes on ahead.
        both_crossings(side, d);
        if (s.count[ahead] >= 1) edge_point(ahead, s.first[ahead]);
    }
}

// Looks along the direction just chosen by exit_rule. It ends the trace when the cell ahead, the
// one beyond it and the two beside the cell ahead are all marked, while the cells on either side
// of the one beyond are not. Near the border, where one of these would lie outside, the trace goes
// on.
void blocked_ahead() {
    Contour& s = g_c;
    s.ended = false;
    const int d = s.direction;
    if (d < 0 || d > 3) return;
    static const int step_r[4] = {1, 0, -1, 0}, step_c[4] = {0, -1, 0, 1};
    const int dr = step_r[d], dc = step_c[d];
    const int r1 = s.row + dr, c1 = s.col + dc, r2 = s.row + 2 * dr, c2 = s.col + 2 * dc;
    // The sides lie across the direction of travel.
    const int sr = dc, sc = dr;
    if (!inside(r2, c2) || !inside(r1 + sr, c1 + sc) || !inside(r1 - sr, c1 - sc)) return;
    const auto marked = [](int r, int c) { return mark(r, c) == 1 || mark(r, c) == 2; };
    if (marked(r1, c1) && marked(r2, c2) && marked(r1 + sr, c1 + sc) && marked(r1 - sr, c1 - sc) &&
        mark_or_zero(r2 + sr, c2 + sc) == 0 && mark_or_zero(r2 - sr, c2 - sc) == 0 &&
        inside(r2 + sr, c2 + sc) && inside(r2 - sr, c2 - sc))
        s.ended = true;
}

// Turns standing on a corner into a direction of travel, as if the cell had been entered through
// one of the two edges meeting there. An edge without crossings is chosen, so that exit_rule
// doesn't take the entry for a turn back. If both edges are crossed, the direction stays a corner
// and corner_move handles it.
void corner_entry() {
    Contour& s = g_c;
    static const int tries[4][2] = {
        {BOTTOM, EDGE_LEFT}, {BOTTOM, EDGE_RIGHT}, {EDGE_RIGHT, TOP}, {TOP, EDGE_LEFT}};
    static const int into[4] = {UP, LEFT, DOWN, RIGHT}; // moving in from each edge
    for (int k = 0; k < 4; ++k) {
        if (!s.corner[k]) continue;
        for (int e : tries[k])
            if (s.count[e] == 0) {
                s.direction = into[e];
                return;
            }
    }
}

void corner_exit() {
    Contour& s = g_c;
    // The corner the trace stands on is left out, or it would be chosen again and the trace would
    // not move. A trace coming through an edge stands on none, so -1 admits all four.
    const int standing = s.direction >= AT_BL ? s.direction - AT_BL : -1;
    for (int k = 0; k < 4; ++k)
        if (s.corner[k] && k != standing) {
            corner_point(k);
            s.direction = AT_BL + k;
            return;
        }
}

// Moves through the corner the trace stands on; false when it leaves the grid.
bool corner_move() {
    Contour& s = g_c;
    struct Option {
        int dr, dc, as;
    };
    // The three other cells that share each corner, with the name the same corner has in them: the
    // bottom left of this cell is the top right of the one diagonally below. Cells already traced
    // are accepted too. When none of the three is marked, the result is false as well.
    static const Option options[4][3] = {
        {{-1, -1, AT_TR}, {0, -1, AT_BR}, {-1, 0, AT_TL}},
        {{-1, 1, AT_TL}, {0, 1, AT_BL}, {-1, 0, AT_TR}},
        {{1, 1, AT_BL}, {0, 1, AT_TL}, {1, 0, AT_BR}},
        {{1, 0, AT_BL}, {1, -1, AT_BR}, {0, -1, AT_TR}},
    };
    for (const Option& o : options[s.direction - AT_BL]) {
        const int r = s.row + o.dr, c = s.col + o.dc;
        if (inside(r, c) && (mark(r, c) == 1 || mark(r, c) == 2)) {
            s.row = r, s.col = c;
            s.direction = o.as;
            return true;
        }
    }
    return false;
}

// Records the quietest straight stretch seen so far as the label's spot;
// true when the trace has come back to where it was four points before.
bool label_spot() {
    Contour& s = g_c;
    const size_t n = s.points;
    const int* x = s.a.xc;
    const int* y = s.a.yc;
    if (x[n - 1] == x[n - 5] && y[n - 1] == y[n - 5]) return true;
    const double dx = x[n - 1] - x[n - 5], dy = y[n - 1] - y[n - 5];
    const double u = x[n - 3] - x[n - 5], w = y[n - 3] - y[n - 5];
    // Measures how far the middle point lies off the chord over the last five points. For a chord
    // of 40 by 20, a middle point at (20, 10) gives 0, one at (20, 20) gives 400 / 2000 = 0.2. The
    // early return above has ruled out a chord of length zero.
    const double deviation = std::fabs(u * dy + w * dx - dx * dy) / (dx * dx + dy * dy);
    const double p = s.previous, o = s.older;
    s.older = p;
    s.previous = deviation;
    if (n >= 7) {
        const double mean = (deviation + p + o) * 0.33333333333333;
        if (mean < s.best) {
            s.best = mean;
            // Three overlapping chords cover seven points. draw_contour starts the label at index
            // label_spot - 2, which is n - 7, the first of the seven. As n is at least 7 here, the
            // stored value is never 0.
            s.label_spot = n - 5;
        }
    }
    return false;
}

void segment(size_t i, size_t j) {
    const int* x = g_c.a.xc;
    const int* y = g_c.a.yc;
    hrx_line(x[i] + g_c.ox, y[i] + g_c.oy, x[j] + g_c.ox, y[j] + g_c.oy);
}

void polyline(size_t from, size_t to) {
    ++g_hrx.polyline;
    for (size_t k = from; k < to; ++k) segment(k, k + 1);
}

// Writes the label centred between the two points and turned along them. The angle comes from
// atan, so it stays within a quarter turn either way and the text is never upside down. The start
// is half the text's length back from the middle, then moved by half a digit's width at right
// angles, below the line.
void label_along(int x1, int y1, int x2, int y2) {
    const Contour& s = g_c;
    const double q = 1.570796313445772;
    const double a = x1 != x2 ? std::atan(double(y2 - y1) / double(x2 - x1)) : q;
    const double size = 0.6 * g_hrx.number_factor[g_hrx.current_font];
    const int h = hrx_text_half_width(s.label.c_str(), size);
    const int h0 = hrx_text_half_width("0", size);
    const int sx0 = hrx_trunc((x1 + x2) / 2 - h * std::cos(a));
    const int sy0 = hrx_trunc((y1 + y2) / 2 - h * std::sin(a));
    const int x = a > 0 ? hrx_trunc(sx0 + h0 * std::cos(q - a))
                        : hrx_trunc(sx0 - h0 * std::cos(q - std::fabs(a)));
    const int y = hrx_trunc(sy0 - h0 * std::sin(q - std::fabs(a)));
    ++g_hrx.polyline;
    hrx_draw_text(x + s.ox, y + s.oy, s.label.c_str(), hrx_trunc(a * 57.29578), size);
}

void draw_contour() {
    Contour& s = g_c;
    if (s.points == 0) return;
    wqm_set_colour(s.colour);
    // Index of the last point, so a single point gives 0 and draws nothing.
    const long n = long(s.points) - 1;
    const long m = s.margin;
    long spot = long(s.label_spot) - 1;
    const int* x = s.a.xc;
    const int* y = s.a.yc;
    // The test of label_spot has to come before the coordinates: without a spot the index is -1.
    // Short contours and spots near the grid's border go unlabelled.
    const bool labelled = s.label_counter == 0 && n > 3 * m && s.label_spot != 0 &&
                          x[spot] > s.safe[0] && y[spot] > s.safe[1] && x[spot] < s.safe[2] &&
                          y[spot] < s.safe[3];
    if (!labelled) {
        if (n >= 1) polyline(0, size_t(n));
        return;
    }
    // Keeps the label at least margin points from either end. With n = 40 and a margin of 2, a
    // spot of 1 becomes 3 and one of 39 becomes 37.
    if (spot <= m) spot = m + 1;
    if (spot >= n - m) spot = n - m - 1;
    if (spot < 1) spot = 1;
    if (spot > 1) polyline(0, size_t(spot - 1));
    const int cx = x[spot - 1], cy = y[spot - 1];
    const double size = 0.6 * g_hrx.number_factor[g_hrx.current_font];
    // One and a quarter times the label's full width. The line resumes at the first point farther
    // away than this; if there is none, the label runs to the last point and nothing follows it.
    const double gap = 1.25 * 2 * hrx_text_half_width(s.label.c_str(), size);
    long i = spot;
    while (i <= n && std::hypot(double(x[i] - cx), double(y[i] - cy)) <= gap) ++i;
    const long end = i <= n ? i : n;
    if (i > n) i = n + 1;
    label_along(cx, cy, x[end], y[end]);
    if (i < n) polyline(size_t(i), size_t(n));
}

bool degenerate() {
    const int* x = g_c.a.xc;
    const int* y = g_c.a.yc;
    // Out and straight back along a horizontal line, which encloses nothing.
    return g_c.points == 3 && y[0] == y[1] && y[1] == y[2] && x[0] == x[2];
}

// Takes the trace through one cell: finds the way out, marks the cell, moves on, and draws the
// contour if that ended it. cell_crossings must have been called for the current cell, since all
// choices rest on its counts and corners.
void contour_step() {
    Contour& s = g_c;
    s.need_start = false;
    s.ended = false;
    const int k = s.on_corners;
    if (s.direction >= AT_BL) {
        if (k <= 1) {
            corner_entry();
            if (s.direction <= RIGHT) {
                exit_rule();
                blocked_ahead();
            }
        } else {
            corner_exit();
        }
    } else {
        if (k == 0) {
            exit_rule();
            blocked_ahead();
        } else if (k == 1) {
            corner_exit();
        } else {
            // Two corners on the level here, as three or more have already dropped the trace. What
            // has been collected is drawn and the cell retired, so it can't be a start again.
            draw_contour();
            mark(s.row, s.col) = 1;
            s.need_start = true;
            return;
        }
    }
    // Back in a traced cell with no open neighbour, so there is nothing left to follow. This has
    // to be tested before the cell is marked below, or the first visit would look like a return.
    if (mark(s.row, s.col) == 1 && mark_or_zero(s.row - 1, s.col) != 2 &&
        mark_or_zero(s.row + 1, s.col) != 2 && mark_or_zero(s.row, s.col - 1) != 2 &&
        mark_or_zero(s.row, s.col + 1) != 2)
        s.ended = true;
    mark(s.row, s.col) = 1;
    bool in_grid = true;
    switch (s.direction) {
    case UP:
        ++s.row;
        break;
    case LEFT:
        --s.col;
        break;
    case DOWN:
        --s.row;
        break;
    case RIGHT:
        ++s.col;
        break;
    default:
        in_grid = corner_move();
        break;
    }
    in_grid = in_grid && inside(s.row, s.col);
    // Spots are looked for on labelled levels alone. label_spot reads five points back, hence the
    // count.
    if (s.label_counter == 0 && s.points > 4 && label_spot()) s.ended = true;
    // A trace longer than four visits of every cell cannot be a contour of
    // this level: it is ended rather than followed round for ever.
    if (++s.steps > 4 * size_t(s.nsx) * size_t(s.nsy) + 8) s.ended = true;
    if (!s.ended && in_grid) return;
    if (s.ended) {
        // The cell the trace was about to enter belongs to the contour just closed; left at 2, it
        // would start the same contour again.
        if (in_grid && mark(s.row, s.col) == 2) mark(s.row, s.col) = 1;
        if (!degenerate()) draw_contour();
    } else {
        draw_contour();
    }
    s.need_start = true;
}

// Super cells take two intervals each and share their borders: 5 values make 2 cells, while an
// even number would leave one interval over.
void check_grid(int nx, int ny) {
    if (nx < 3 || ny < 3 || nx % 2 == 0 || ny % 2 == 0)
        hrx_error_exit("Contour grid needs an odd number of at least 3 values along each axis.");
}

std::string cut(const char* text) {
    return std::string(text, strnlen(text, LABEL_MAX));
}

} // namespace

void hrx_alloc_contour_arrays(int nx, int ny) {
    check_grid(nx, ny);
    Arrays& a = g_c.a;
    // Releases the arrays of an earlier picture first, so calling this again doesn't leak.
    hrx_free_contour_arrays();
    const size_t s = size_t(nx) + size_t(ny);
    if (!(a.x_units = static_cast<int*>(hrx_calloc(size_t(nx), sizeof(int)))))
        out_of_memory("Out of memory for temporary X array.");
    if (!(a.y_units = static_cast<int*>(hrx_calloc(size_t(ny), sizeof(int)))))
        out_of_memory("Out of memory for temporary Y array.");
    if (!(a.xc = static_cast<int*>(hrx_calloc(s + s / 2, sizeof(int)))))
        out_of_memory("Out of memory for temporary Xc array.");
    if (!(a.yc = static_cast<int*>(hrx_calloc(s + s / 2, sizeof(int)))))
        out_of_memory("Out of memory for temporary Yc array.");
    a.points_room = s + s / 2;
    if (!(a.z = static_cast<int*>(hrx_calloc(size_t(nx) * size_t(ny), sizeof(int)))))
        out_of_memory("Out of memory for Z contour array.");
    // One 32-bit mark per super cell fits in nx * ny bytes.
    if (!(a.marks = static_cast<int32_t*>(hrx_calloc(size_t(nx) * size_t(ny), 1))))
        out_of_memory("Not enough memory for cell matrix.");
}

void hrx_free_contour_arrays() {
    Arrays& a = g_c.a;
    free(a.x_units);
    free(a.y_units);
    free(a.xc);
    free(a.yc);
    free(a.z);
    free(a.marks);
    // Clearing the pointers makes a second call harmless and lets hrx_draw_contours see that it
    // has to allocate.
    a = Arrays();
}

void hrx_set_level_colours(const double* table, int count) {
    g_c.colours.assign(table, table + 2 * std::max(count, 0));
}

// Takes the colour of the last pair whose level isn't above the value: with levels 0, 10 and 20,
// the value 12 gets the colour of 10. Values below the first level get the first colour. The
// search stops at the first higher level, so the pairs must be in rising order. With fewer than
// two pairs the colour stays as it is.
void hrx_contour_level_colour(double value) {
    const std::vector<double>& t = g_c.colours;
    const size_t pairs = t.size() / 2;
    if (pairs < 2) return;
    int64_t colour = int64_t(t[1]);
    for (size_t k = 0; k < pairs; ++k) {
        if (t[2 * k] > value) break;
        colour = int64_t(t[2 * k + 1]);
    }
    g_c.colour = colour;
}

const std::string& hrx_contour_label_text() {
    return g_c.label;
}

void hrx_contours_by_step(const double* heights, const double* x, int nx, const double* y, int ny,
                          int label_interval, double first, double step, double last) {
    // The null list is what selects levels by step in hrx_draw_contours.
    hrx_draw_contours(heights, x, nx, y, ny, nullptr, 0, label_interval, "", first, step, last);
}

void hrx_contours_by_list(const double* heights, const double* x, int nx, const double* y, int ny,
                          const double* levels, int count, int label_interval, const char* format) {
    hrx_draw_contours(heights, x, nx, y, ny, levels, count, label_interval, format, 0, 0, 0);
}

void hrx_draw_contours(const double* heights, const double* x, int nx, const double* y, int ny,
                       const double* levels, int count, int label_interval, const char* format,
                       double first, double step, double last) {
    Contour& s = g_c;
    check_grid(nx, ny);
    // The contour entry allocates the work arrays before the picture; a
    // caller that did not gets them here, freed with the layer's state.
    if (!s.a.marks) hrx_alloc_contour_arrays(nx, ny);
    const bool listed = levels != nullptr;
    if (!s.colours.empty()) s.colour = int64_t(s.colours[1]);
    // Set so that the first level is labelled. With an interval of 3 it starts at 2, and the
    // levels then count 0, 1, 2, 0. With 0 it starts at 1 and rises without ever being 0 again, so
    // nothing is labelled.
    s.label_counter = label_interval == 0 ? 1 : label_interval - 1;
    int n;
    double F, Last;
    if (listed) {
        n = count;
        F = n > 0 ? levels[0] : 0;
        Last = n > 0 ? levels[n - 1] : 0;
    } else {
        // Number of levels, both ends included: 0 to 10 by 2.5 gives 5. The small excess over 1
        // saves the last level when the quotient falls just short. A quotient that isn't finite or
        // positive gives no levels.
        const double q = (last - first) / step + 1.0000000000001;
        n = std::isfinite(q) && q > 0 ? hrx_trunc(q) : 0;
        F = first < 0 ? (first / step - 1e-14) * step : (first / step + 1e-14) * step;
        Last = (n - 1) * step + F;
        const int decimals = hrx_number_digits(step).decimals;
        char made[32];
        if (decimals > 0)
            snprintf(made, sizeof made, "%%-1.%df", decimals);
        else
            snprintf(made, sizeof made, "%%-d");
        // "%-d" is a marker for whole-number labels rather than a format to use: hrx_format_number
        // turns integer conversions down, so those labels come from to_string below.
        s.label_format = made;
    }
    const double R = Last - F;
    // A single level has no range: every height counts by its side of it.
    const double scale = R != 0 ? 56000 / R : 0;
    s.nx = nx, s.ny = ny, s.nsx = nx / 2, s.nsy = ny / 2;
    for (int k = 0; k < nx * ny; ++k) {
        const double h = heights[k];
        // The levels fill 4000 to 60000. With levels from 0 to 100, a height of 50 becomes 32000.
        // Heights up to 7 percent of the range outside still keep their place, and 107 becomes
        // 63920; beyond that they are flattened to 0 or 64000, which stay on the right side of all
        // levels.
        if (h > Last + 0.07 * R)
            s.a.z[k] = 64000;
        else if (h < F - 0.07 * R)
            s.a.z[k] = 0;
        else
            s.a.z[k] = hrx_trunc((h - F) * scale + 4000);
    }
    const HrxPlot& p = g_plot;
    const double sx = p.x_length / (p.x_max - p.x_min), sy = p.y_length / (p.y_max - p.y_min);
    // Places the grid's first column at the plot's origin. The true distance from the axis minimum
    // is kept apart in ox and added when a line or label is drawn, so traced points and the safe
    // rectangle are both without it.
    const int qx = hrx_trunc(p.x_origin + 0.5 - x[0] * sx);
    const int qy = hrx_trunc(p.y_origin + 0.5 - y[0] * sy);
    for (int i = 0; i < nx; ++i) s.a.x_units[i] = hrx_trunc(x[i] * sx + qx);
    for (int j = 0; j < ny; ++j) s.a.y_units[j] = hrx_trunc(y[j] * sy + qy);
    s.ox = hrx_trunc((x[0] - p.x_min) * sx);
    s.oy = hrx_trunc((y[0] - p.y_min) * sy);
    // Taken from the first interval and used for all edges, so the grid must be evenly spaced.
    s.dx = hrx_trunc((x[1] - x[0]) * sx + 0.5);
    s.dy = hrx_trunc((y[1] - y[0]) * sy + 0.5);
    s.margin = g_hrx.quarter_turn ? ny / 32 : nx / 32;
    s.safe[0] = s.a.x_units[0] + 100;
    s.safe[1] = s.a.y_units[0] + 100;
    s.safe[2] = s.a.x_units[nx - 1] - 100;
    s.safe[3] = s.a.y_units[ny - 1] - 100;
    double value = F;
    for (int k = 0; k < n; ++k) {
        double v;
        if (listed) {
            v = levels[k];
            s.level = hrx_trunc((levels[k] - levels[0]) * scale + 4000);
        } else {
            // Running value for the label and colour. The integer level is computed from k
            // instead, so summing errors don't reach the tracer.
            if (k > 0) value += step;
            v = value;
            s.level = hrx_trunc(k * step * scale + 4000);
        }
        // Steps that should meet at zero may leave a tiny remainder, which could print as -0.0.
        if (std::fabs(v) <= 1e-14) v = 0;
        hrx_contour_level_colour(v);
        // Counted before levels without a crossing are skipped, so the interval refers to the
        // levels asked for and not to those drawn.
        s.label_counter = s.label_counter + 1 == label_interval ? 0 : s.label_counter + 1;
        if (listed)
            s.label = cut(hrx_format_number(cut(format ? format : "").c_str(), v).c_str());
        else if (s.label_format != "%-d")
            s.label = cut(hrx_format_number(s.label_format.c_str(), v).c_str());
        else
            s.label = cut(std::to_string(hrx_trunc(v)).c_str());
        mark_cells();
        if (!s.need_start) continue;
        s.bottom_cursor = s.left_cursor = s.top_cursor = s.right_cursor = 0;
        // Alternates between finding a start and moving one cell. need_start links the parts:
        // cell_crossings raises it to drop a trace and contour_step raises it when one is
        // finished. next_start returning false ends the level.
        for (;;) {
            if (s.need_start && !next_start()) break;
            cell_crossings();
            if (s.need_start) continue; // the trace is dropped
            contour_step();
        }
    }
    hrx_surface_legend(int(s.colours.size() / 2), s.colours.data());
}

void hrx_reset_contour_state() {
    // The arrays must go first, since the assignment overwrites the pointers to them.
    hrx_free_contour_arrays();
    g_c = Contour();
}
