// The line writer: every 2-D segment of the plotting layer is cut against
// the blank-out areas, turned for portrait pages, clipped, and written solid,
// dashed, or through the hidden-line walk of surfaces.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "hrx_3d.h"
#include "hrx_device.h"
#include "hrx_plot.h"

// Turns logical 2-D segments into coordinates written to the picture. hrx_blank_line cuts a
// segment into pieces outside the blank-out areas and passes them to hrx_write_segment, which
// turns and clips them and then writes them solid, or walks them with hrx_trace_segment for dashes
// and hidden lines. g_lines carries the pen position, dash phase and horizons from one segment to
// the next. The counter g_hrx.polyline tells the writer whether a segment continues the previous
// line, so callers raise it to begin a new one.
HrxLines g_lines;

namespace {

struct Piece {
    int x1, y1, x2, y2;
};

std::vector<Piece> g_pieces;
bool g_pending_removal = false;

// The byte makes the coordinate after it a move; further coordinates draw from there until the
// next move.
void put_move(int x, int y) {
    wqm_put_byte(WQM_GS);
    wqm_put_coordinate(x, y);
}

// The crossing of a piece with an edge from (ex1, ey1) to (ex2, ey2); false
// when there is none on both.
bool crossing(const Piece& p, double ex1, double ey1, double ex2, double ey2, int& cx, int& cy) {
    double px2 = p.x2;
    // The nudge keeps a vertical line's slope finite. For the piece (0,0)-(100,50) and an edge at
    // x 40 from y 0 to 100, the slopes are 0.5 and about 1e9, and the crossing comes out at
    // (40,20).
    if (p.x2 == p.x1) px2 = p.x1 + 0.0000001;
    if (ex2 == ex1) ex2 = ex1 + 0.0000001;
    const double m1 = (p.y2 - p.y1) / (px2 - p.x1);
    const double m2 = (ey2 - ey1) / (ex2 - ex1);
    if (m1 == m2) return false;
    const double b1 = p.y1 - m1 * p.x1;
    const double b2 = ey1 - m2 * ex1;
    const double x = (b2 - b1) / (m1 - m2);
    const double y = m1 * x + b1;
    // Nearly parallel lines can meet too far out for an int. NaN fails this test as well.
    if (!(std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0)) return false;
    const double lo_x = std::min(p.x1, p.x2), hi_x = std::max(p.x1, p.x2);
    const double lo_y = std::min(p.y1, p.y2), hi_y = std::max(p.y1, p.y2);
    // A vertical piece's x is its own; a horizontal piece's y likewise.
    const double xx = p.x1 == p.x2 ? p.x1 : x;
    const double yy = p.y1 == p.y2 ? p.y1 : y;
    if (xx < lo_x - 1e-9 || xx > hi_x + 1e-9 || yy < lo_y - 1e-9 || yy > hi_y + 1e-9) return false;
    cx = int(xx + 0.5);
    cy = int(yy + 0.5);
    const double elo_x = std::min(ex1, ex2), ehi_x = std::max(ex1, ex2);
    const double elo_y = std::min(ey1, ey2), ehi_y = std::max(ey1, ey2);
    return cx >= std::floor(elo_x) && cx <= std::ceil(ehi_x) && cy >= elo_y && cy <= ehi_y;
}

// Pieces beyond HRX_PIECE_MAX are dropped without notice.
void append(const Piece& p) {
    if (g_pieces.size() < size_t(HRX_PIECE_MAX)) g_pieces.push_back(p);
}

// Replaces pieces that enter the area by their parts outside it. A piece (0,50)-(100,50) against
// an area of x 40 to 60 and y 0 to 100 crosses the left edge at (40,50) and the right one at
// (60,50), leaving (0,50)-(40,50) and (60,50)-(100,50). New pieces join the end of g_pieces and
// are examined by the same loop, which is why i does not advance after an erase.
void cut_against(const HrxRect& a) {
    const int left = a.x, right = a.x + a.width, bottom = a.y, top = a.y + a.height;
    int cuts = 0;
    for (size_t i = 0; i < g_pieces.size();) {
        const Piece p = g_pieces[i];
        const int pl = std::min(p.x1, p.x2), pr = std::max(p.x1, p.x2);
        const int pb = std::min(p.y1, p.y2), pt = std::max(p.y1, p.y2);
        if (left >= pr || pl >= right || bottom >= pt || pb >= top) {
            ++i; // outside, touching included
            continue;
        }
        g_lines.blanked = true;
        if (pl >= left && pr <= right && pb >= bottom && pt <= top) {
            g_pieces.erase(g_pieces.begin() + ptrdiff_t(i));
            continue;
        }
        g_pending_removal = true;
        std::vector<Piece> kept;
        int cx, cy;
        if (crossing(p, left, bottom, left, top, cx, cy))
            kept.push_back(p.x1 < cx ? Piece{p.x1, p.y1, cx, cy} : Piece{p.x2, p.y2, cx, cy});
        if (crossing(p, left, bottom, right, bottom, cx, cy))
            kept.push_back(p.y1 < cy ? Piece{p.x1, p.y1, cx, cy} : Piece{cx, cy, p.x2, p.y2});
        if (crossing(p, right, bottom, right, top, cx, cy))
            kept.push_back(p.x1 >= cx ? Piece{p.x1, p.y1, cx, cy} : Piece{cx, cy, p.x2, p.y2});
        if (crossing(p, left, top, right, top, cx, cy))
            kept.push_back(p.y1 < cy ? Piece{cx, cy, p.x2, p.y2} : Piece{p.x1, p.y1, cx, cy});
        if (kept.empty()) {
            // The line passes by the area: the piece stays whole.
            g_pending_removal = false;
            ++i;
            continue;
        }
        g_pieces.erase(g_pieces.begin() + ptrdiff_t(i));
        g_pending_removal = false;
        // A crossing at the piece's own end cuts nothing off: kept, that
        // piece would come round to be cut the same way for ever. The cuts
        // are also counted, so that a line can never keep the loop going.
        for (const Piece& k : kept) {
            const bool same = (k.x1 == p.x1 && k.y1 == p.y1 && k.x2 == p.x2 && k.y2 == p.y2) ||
                              (k.x1 == p.x2 && k.y1 == p.y2 && k.x2 == p.x1 && k.y2 == p.y1);
            if (!same) append(k);
        }
        if (++cuts > HRX_PIECE_MAX) return;
    }
}

void horizon_setup() {
    // Until the surface entry sets them, the horizons hide nothing.
    if (g_lines.upper.empty() || g_lines.upper.size() != g_lines.lower.size()) {
        g_lines.upper.assign(HRX_HORIZON_COLUMNS, INT_MIN);
        g_lines.lower.assign(HRX_HORIZON_COLUMNS, INT_MAX);
    }
}

void record_dash_point(int x, int y) {
    if (g_lines.dash_points.size() >= size_t(HRX_DASH_POINT_MAX))
        hrx_error_exit("Too many dotted/dashed line segments, use a different line type.");
    g_lines.dash_points.push_back({x, y});
}

} // namespace

void hrx_reset_pieces() {
    g_pieces.clear();
    g_pending_removal = false;
}

// Areas beyond HRX_BLANKOUT_MAX are dropped without notice. The order of calls matters, since the
// first area counts as the legend's.
void hrx_add_blankout_area(int x, int y, int width, int height) {
    if (g_lines.blankouts.size() < size_t(HRX_BLANKOUT_MAX))
        g_lines.blankouts.push_back({x, y, width, height});
}

void hrx_blank_line(int x1, int y1, int x2, int y2) {
    g_lines.blanked = false;
    if (g_lines.blankouts.empty()) {
        hrx_write_segment(x1, y1, x2, y2);
        return;
    }
    hrx_reset_pieces();
    g_pieces.push_back({x1, y1, x2, y2});
    // The legend's own area is the first; the legend is drawn inside it.
    for (size_t a = g_plot.drawing_legend ? 1 : 0; a < g_lines.blankouts.size(); ++a)
        cut_against(g_lines.blankouts[a]);
    const std::vector<Piece> pieces = g_pieces;
    hrx_reset_pieces();
    for (const Piece& p : pieces) hrx_write_segment(p.x1, p.y1, p.x2, p.y2);
}

// Returns 1 for a solid segment, the number of dash points for a dashed one, and 0 when the
// segment is clipped away or traced in hidden mode.
int hrx_write_segment(int x1, int y1, int x2, int y2) {
    // On a portrait page the logical point (100,200) is written as (200,3019). Clipping comes
    // after the turn because the clip window is held in turned units.
    if (g_hrx.quarter_turn) {
        int t = x1;
        x1 = y1;
        y1 = WQM_PAGE_Y - t;
        t = x2;
        x2 = y2;
        y2 = WQM_PAGE_Y - t;
    }
    // The end is remembered before clipping. A segment cut at the window's edge leaves last_end
    // outside, so the next one, whose clipped start differs, gets its own move instead of a line
    // along the edge.
    const HrxPoint end{x2, y2};
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (hrx_clip_segment(cx1, cy1, cx2, cy2) == 4) return 0;
    if (g_lines.hidden_mode) return hrx_trace_segment(cx1, cy1, cx2, cy2);
    HrxLines& l = g_lines;
    int written = 0;
    if (g_plot.dash_pattern == 1) {
        if (!(l.has_last_end && l.last_end.x == cx1 && l.last_end.y == cy1 &&
              g_hrx.polyline == l.start_polyline)) {
            put_move(cx1, cy1);
            l.start_polyline = g_hrx.polyline;
        }
        wqm_put_coordinate(cx2, cy2);
        l.solid_last = true;
        written = 1;
    } else {
        // In dash_state 0 the pen is down and the next dash point ends a dash; in 1 the next point
        // starts one with a move.
        if (g_hrx.polyline != l.start_polyline) {
            put_move(cx1, cy1);
            l.dash_state = 0;
            l.start_polyline = g_hrx.polyline;
        }
        if (l.solid_last) {
            put_move(cx1, cy1);
            l.solid_last = false;
        }
        hrx_trace_segment(cx1, cy1, cx2, cy2);
        hrx_widen_dots();
        if (l.blanked && (g_plot.dash_pattern == 2 || g_plot.dash_pattern == 3)) l.dash_state = 1;
        for (const HrxPoint& p : l.dash_points) {
            if (l.dash_state == 1) {
                l.dash_state = 0;
                put_move(p.x, p.y);
                wqm_put_coordinate(p.x, p.y);
            } else {
                l.dash_state = 1;
                wqm_put_coordinate(p.x, p.y);
            }
        }
        // A dash still open at the segment's end is drawn to the end, so that
        // it neither ends short of a polyline's last point nor cuts across a
        // corner to the next segment's first dash point.
        if (l.dash_state == 0 && (l.dash_points.empty() || !(l.dash_points.back().x == cx2 &&
                                                             l.dash_points.back().y == cy2)))
            wqm_put_coordinate(cx2, cy2);
        // The next piece may lie beyond a blanked gap, so it must not continue this dash.
        if (l.blanked && l.dash_state == 0) l.dash_state = 1;
        written = int(l.dash_points.size());
    }
    l.has_last_end = true;
    l.last_end = end;
    return written;
}

// Steps along the longer axis, adding a step of the shorter one whenever e reaches 2 * major. From
// (0,0) to (4,2) it visits (1,1), (2,1), (3,2) and (4,2), and stops after dx + dy = 6 moves.
// Dashed lines collect dash points on the way; in hidden mode the walk works with the horizons
// instead.
int hrx_trace_segment(int x1, int y1, int x2, int y2) {
    HrxLines& l = g_lines;
    l.dash_points.clear();
    const int mode = l.hidden_mode;
    if (mode) {
        horizon_setup();
        if (g_hrx.quarter_turn) {
            // Back to the logical page: (x, y) was written as (y, 3119 - x).
            int t = x1;
            x1 = WQM_PAGE_Y - y1;
            y1 = t;
            t = x2;
            x2 = WQM_PAGE_Y - y2;
            y2 = t;
        }
        if (!(l.has_last_traced && l.last_traced.x == x1 && l.last_traced.y == y1 &&
              g_hrx.polyline == l.traced_polyline)) {
            l.pen_up = true;
            if (mode == 2) wqm_move_to(x1, y1, 1);
            l.traced_polyline = g_hrx.polyline;
        }
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const int n = dx + dy;
    if (n == 0) return 0;
    const int major = std::max(dx, dy), minor = std::min(dx, dy);
    const bool x_major = dx >= dy;
    long e = 2L * minor;
    int x = x1, y = y1;
    int count = 0;
    for (int moves = 0; moves < n;) {
        // Points are handled before the step, so a segment's last point is left to the segment
        // that starts there.
        if (mode) {
            // Columns beyond the horizons are neither tested nor set: their
            // points count as visible.
            const bool in_horizon = x >= 0 && size_t(x) < l.upper.size();
            const size_t col = in_horizon ? size_t(x) : 0;
            if (mode == 1) {
                // Hidden means strictly between the column's horizons: with lower 100 and upper
                // 300, y 200 is hidden while 100 and 300 are drawn.
                bool hidden = in_horizon && l.lower[col] < y && y < l.upper[col];
                // The previous point may just have moved this column's horizon, so a steep line
                // must not be hidden by itself.
                if (hidden && l.has_last_traced && x == l.last_traced.x && !l.no_horizon_update)
                    hidden = false;
                if (!hidden && l.pen_up) {
                    wqm_move_to(x, y, 1);
                    l.pen_up = false;
                } else if (hidden && !l.pen_up) {
                    wqm_draw_to(l.last_traced.x, l.last_traced.y);
                    l.pen_up = true;
                }
            }
            if (!l.no_horizon_update && in_horizon) {
                l.upper[col] = std::max(l.upper[col], y);
                l.lower[col] = std::min(l.lower[col], y);
            }
            if (mode == 1) {
                l.last_traced = {x, y};
                l.has_last_traced = true;
            }
        }
        e += 2L * minor;
        if (x_major)
            x += sx;
        else
            y += sy;
        ++moves;
        if (e >= 2L * major) {
            if (x_major)
                y += sy;
            else
                x += sx;
            e -= 2L * major;
            ++moves;
        }
        if (!mode && g_plot.dash_pattern != 1) hrx_dash_step(x, y, count);
    }
    if (mode && (!l.pen_up || mode == 2)) {
        wqm_draw_to(x2, y2);
        l.last_traced = {x2, y2};
        l.has_last_traced = true;
    }
    return int(l.dash_points.size());
}

// Counts steps along the polyline, so the pattern runs on across its segments. For pattern 5 at
// scale 1 the thresholds are 1, 41, 41 and 81: one point is recorded at 1, two at 41 and two at
// 81, a doubled point being a dot. The count then restarts at 1, and the next dot comes 40 steps
// later.
void hrx_dash_step(int x, int y, int& count) {
    HrxLines& l = g_lines;
    if (g_hrx.polyline != l.cycle_polyline) {
        static const int patterns[7][4] = {
            {0, 0, 0, 0},      {0, 0, 0, 0},    {81, 161, 241, 321}, {41, 81, 121, 161},
            {1, 40, 120, 159}, {1, 41, 41, 81}, {1, 21, 21, 41},
        };
        const int pattern = g_plot.dash_pattern;
        if (pattern >= 2 && pattern <= 6) {
            const double s = g_hrx.mean_scale;
            // Small scales would truncate thresholds to 0. With these floors pattern 5 at scale
            // 0.02 becomes 1, 3, 3, 5.
            static const int least[4] = {1, 3, 3, 5};
            for (int i = 0; i < 4; ++i)
                l.thresholds[i] = std::max(least[i], int(patterns[pattern][i] * s));
        }
        l.dash_count = 1;
        l.cycle_polyline = g_hrx.polyline;
    } else {
        ++l.dash_count;
    }
    for (int i = 0; i < 4; ++i)
        if (l.thresholds[i] == l.dash_count) {
            record_dash_point(x, y);
            ++count;
        }
    if (l.dash_count == l.thresholds[3]) {
        l.dash_count = 0;
        if (l.thresholds[0] == 1) {
            record_dash_point(x, y);
            ++count;
            l.dash_count = 1;
        }
    }
}

// Flag 0 selects mode 1, which hides points between the horizons. Other flags select mode 2, which
// draws segments whole while still updating the horizons unless no_horizon_update is set. Neither
// turns tracing off.
void hrx_set_hidden_mode(int flag) {
    g_lines.hidden_mode = flag == 0 ? 1 : 2;
}

void hrx_reset_line_state() {
    HrxLines fresh;
    // The list of areas is emptied, but its allocated storage is carried over for reuse.
    fresh.blankouts = std::move(g_lines.blankouts);
    fresh.blankouts.clear();
    g_lines = std::move(fresh);
    hrx_reset_pieces();
}
