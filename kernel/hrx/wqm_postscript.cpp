// PostScript and EPS pages of a vector graphics file: its lines as moveto and
// lineto paths, with the colours of its colour map and its line widths.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hrx_device.h"

namespace {

// Marks an empty push-back slot. Bytes from fgetc run from 0 to 255, so none can be mistaken for
// it.
constexpr int NONE = -1;

// Reads the stream of a vector graphics file byte by byte.
class StreamReader {
  public:
    // The stream is borrowed: Converter::paths opens and closes it.
    explicit StreamReader(FILE* in) : in_(in) {}

    int next() {
        if (pushed_ != NONE) {
            int c = pushed_;
            pushed_ = NONE;
            return c;
        }
        return fgetc(in_);
    }
    // Holds one byte only; a second push before next() would overwrite the first.
    void push_back(int c) { pushed_ = c; }

    // One integer parameter; a control byte ends it and is pushed back.
    int64_t integer(bool comma_ends = false, bool* ended = nullptr) {
        int64_t groups = 0;
        bool any = false;
        for (;;) {
            int c = next();
            if (c == EOF) return any ? groups * 16 : 0;
            // A comma is 0x2C, which would otherwise be a closing byte worth -12, so callers must
            // ask for it to act as an end. The comma is consumed, while a control byte goes back
            // for the main loop.
            if (c < 0x20 || (comma_ends && c == ',')) {
                if (c != ',') push_back(c);
                if (ended) *ended = true;
                return any ? groups * 16 : 0;
            }
            if (c >= 0x40) {
                groups = wqm_append_group(groups, c);
                any = true;
                continue;
            }
            // The closing byte, 0x20 to 0x3F, carries the low four bits and the sign: alone, 0x35
            // gives 5 and 0x25 gives -5.
            const int64_t value = groups * 16 + (c & 15);
            return c < 0x30 ? -value : value;
        }
    }

    // Printable bytes up to the next control byte, which is pushed back.
    void skip() {
        int c;
        while ((c = next()) != EOF && c >= 0x20) {
        }
        if (c != EOF) push_back(c);
    }

  private:
    FILE* in_;
    int pushed_ = NONE;
};

// Keeps the drawing state while paths() feeds it points and commands. wqm_to_postscript fills the
// first five fields by position, so their order matters.
struct Converter {
    FILE* out;
    double black_and_white;
    double default_width;
    int white_substitute;
    const double (*colours)[3];
    int classes[16] = {};
    int colour = 0;
    double width = 0;
    // has_current says that cx, cy hold a point of the input; has_pen says that the unpainted
    // output path ends at px, py. Every stroke empties that path, so has_pen must be cleared with
    // it.
    bool has_current = false, has_pen = false;
    int cx = 0, cy = 0, px = 0, py = 0;
    // Both counters start at 1 and wrap past 3, which breaks the output line after every third
    // item.
    int line_items = 1, pair_items = 1;

    void set_colour_row(int number) {
        // PostScript applies the colour when a path is painted, so the lines collected so far are
        // stroked before it changes. The number must be 0 to 16, the rows of the table.
        fprintf(out, "\nstroke %3.2f %3.2f %3.2f setcolor\n", colours[number][0],
                colours[number][1], colours[number][2]);
    }

    void point(int x, int y, bool move) {
        if (move || !has_current) {
            cx = x;
            cy = y;
            has_current = true;
            return;
        }
        // Continues the open path where possible. A move to (0,0), then points (4,0) and (4,8),
        // writes "0 0 moveto 4 0 lineto" and then only "4 8 lineto".
        if (has_pen && px == cx && py == cy) {
            fprintf(out, "%d %d lineto ", x, y);
            if (++line_items > 3) {
                fputc('\n', out);
                line_items = 1;
            }
        } else {
            fprintf(out, "%d %d moveto %d %d lineto ", cx, cy, x, y);
            if (++pair_items > 3) {
                fputc('\n', out);
                pair_items = 1;
            }
        }
        cx = px = x;
        cy = py = y;
        has_pen = true;
    }

    void select_index(int64_t index) {
        int number = index >= 0 && index <= 15 ? classes[index] : 0;
        // In black and white every index becomes row 0, and nothing is written if that row is
        // already set.
        if (black_and_white != 0) {
            if (colour == 0) return;
            number = 0;
        } else if (number == 15) {
            number = white_substitute;
        }
        if (!black_and_white && number == colour) return;
        // The white substitute comes from the caller unchecked, so a number outside the table
        // falls back to row 0 before it is used as an index.
        if (number < 1 || number > 16) number = 0;
        set_colour_row(number);
        colour = number;
        has_pen = false;
    }

    void select_width(double w) {
        // The default acts as a minimum: with a default of 5, a request for 3 still gives 5.
        const double chosen = w > default_width ? w : default_width;
        if (chosen == width) return;
        // Like the colour, the width counts at painting time, so older lines are stroked with the
        // old width first.
        fprintf(out, " stroke %1.16lf setlinewidth ", chosen);
        width = chosen;
        has_pen = false;
    }

    // Runs one escape command and reads its parameters from the stream. b is 0 when no capital
    // second letter followed.
    void command(StreamReader& r, char a, char b) {
        if (a == 'T' && b == 'G') {
            bool ended = false;
            int64_t part[6] = {};
            // A comma or control byte ends the list early, and the parts not read stay 0.
            for (int i = 0; i < 6 && !ended; ++i) part[i] = r.integer(true, &ended);
            const int64_t index = part[2];
            // Entries for indices outside the map are dropped.
            if (index >= 0 && index <= 15)
                classes[index] = wqm_colour_class(part[3], part[4], part[5]);
        } else if (a == 'M' && b == 'L') {
            select_index(r.integer());
        } else if (a == 'M') {
            // These values are thrown away, but they must be read, or their bytes would be taken
            // for coordinates.
            const int n = b == 'C' ? 3 : b == 'R' ? 2 : 1;
            for (int i = 0; i < n; ++i) r.integer();
        } else if (a == 'R' && b == 'A') {
            r.integer();
            r.integer();
        } else if (a == 'G') {
            select_width(b == 'T' ? double(r.integer()) : default_width);
        } else if (a == 'L' && b == 'T') {
            // The text is passed over byte by byte, at most 80, so control bytes within the count
            // do not act as commands.
            int64_t n = r.integer();
            for (int64_t i = 0; i < n && i < 80; ++i)
                if (r.next() == EOF) return;
        } else {
            r.skip();
        }
    }

    // Turns the stream into path operators until end of file or BEL. Returns -1 if the input
    // cannot be opened, otherwise 0.
    int paths(const char* input) {
        FILE* in = fopen(input, "rb");
        if (!in) return -1;
        set_colour_row(0);
        colour = 0;
        // Matches the setlinewidth that prolog has already written, so an unchanged width is not
        // written again.
        width = default_width;
        StreamReader r(in);
        bool escape = false, move = false;
        char letters[2] = {};
        int nletters = 0;
        // These keep their values from point to point, so a point may leave out bytes that have
        // not changed.
        int high_y = 0, low_y = 0, high_x = 0, extra = 0;
        int sixties = 0, first_sixty = 0;
        for (;;) {
            int c = r.next();
            if (c == EOF || c == WQM_BEL) break;
            if (c == WQM_ESC) {
                if (escape) {
                    // ESC ESC: what was collected runs, the next starts afresh.
                    if (nletters == 1) command(r, letters[0], 0);
                    escape = false;
                    r.push_back(c);
                    continue;
                }
                escape = true;
                nletters = 0;
                sixties = 0;
                continue;
            }
            if (escape) {
                if (c == WQM_GS) {
                    if (nletters == 1) command(r, letters[0], 0);
                    escape = false;
                    move = true;
                    continue;
                }
                const bool capital = c >= 'A' && c <= 'Z';
                if (nletters == 0) {
                    if (!capital) {
                        escape = false; // ESC FF, ESC "%": ignored
                        continue;
                    }
                    letters[nletters++] = char(c);
                    continue;
                }
                escape = false;
                command(r, letters[0], capital ? char(c) : 0);
                continue;
            }
            if (c == WQM_GS) {
                move = true;
                continue;
            }
            if (c < 0x20 || c > 0x7F) continue;
            if (c >= 0x60) {
                // A single byte from 0x60 up is the low y part. If a second follows, the first
                // turns out to have been the extra bits and the second is low y.
                if (sixties == 0) {
                    first_sixty = c;
                    low_y = c;
                } else {
                    extra = first_sixty;
                    low_y = c;
                }
                ++sixties;
            } else if (c < 0x40) {
                // The same byte range serves both high parts; what tells them apart is whether a
                // low y byte has come since the last point.
                if (sixties > 0)
                    high_x = c;
                else
                    high_y = c;
            } else {
                // A byte from 0x40 to 0x5F completes the point. Bytes 0x21 0x63 0x22 0x44 with no
                // extra bits give x = 4 * (64 + 4) = 272 and y = 4 * (32 + 3) = 140. The extra
                // bits add 0 to 3 to each.
                const int x = 4 * (32 * (high_x & 31) + (c & 31)) + (extra & 3);
                const int y = 4 * (32 * (high_y & 31) + (low_y & 31)) + ((extra >> 2) & 3);
                sixties = 0;
                point(x, y, move);
                // A GS covers only the first point after it; later points draw lines.
                move = false;
            }
        }
        fclose(in);
        return 0;
    }
};

void prolog(FILE* out, double width, const double scale[2], const double translate[2],
            double rotate) {
    fprintf(out, "/DeviceRGB setcolorspace 0 setlinecap 0.0 0.0 0.0 setcolor 0 setlinejoin 30 "
                 "setmiterlimit\n");
    fprintf(out, "%1.16lf setlinewidth\n", width);
    // Each operator works in the coordinates left by the one before, so the translation is in
    // scaled units and the rotation turns about the translated origin.
    fprintf(out, "%1.16lf %1.16lf scale\n", scale[0], scale[1]);
    fprintf(out, "%1.16lf %1.16lf translate\n", translate[0], translate[1]);
    fprintf(out, "%1.16lf rotate\n", rotate);
}

int truncated(double v) {
    // Converting a double outside the int range is undefined, so such values and NaN give 0; 3.9
    // gives 3 and -3.9 gives -3.
    return v > -2147483648.0 && v < 2147483648.0 ? int(v) : 0;
}

} // namespace

// Returns -1 if either file cannot be opened. The output is opened first, so a failed input still
// leaves a page without lines. bbox is read only when eps is set.
int wqm_to_postscript(const char* input, const char* output, const double scale[2],
                      const double translate[2], double rotate, double black_and_white,
                      double line_width, double white_substitute, const double colours[17][3],
                      const double* bbox, bool eps) {
    FILE* out = fopen(output, "w");
    if (!out) return -1;
    if (eps) {
        fprintf(out, "%%!PS-Adobe-3.0 EPSF-3.0\n");
        fprintf(out, "%%%%Creator: Tavmor Systems, Inc.\n");
        fprintf(out, "%%%%Title:   Encapsulated PostScript\n");
        fprintf(out, "%%%%BoundingBox: %d %d %d %d\n", truncated(bbox[0]), truncated(bbox[1]),
                truncated(bbox[3]), truncated(bbox[2]));
    } else {
        fprintf(out, "%%!PS\n");
        fprintf(out, "%%%%Creator: Tavmor Systems, Inc.\n");
        fprintf(out, "%%%%Title:   PostScript\n");
    }
    prolog(out, line_width, scale, translate, rotate);
    Converter c{out, double(truncated(black_and_white)), line_width, truncated(white_substitute),
                colours};
    const int result = c.paths(input);
    // Paints the last path, which no later colour or width change has stroked.
    fprintf(out, "\nstroke\n");
    if (!eps) {
        fprintf(out, "\nshowpage\n");
        fprintf(out, "%%%%Trailer\n");
        fprintf(out, "%%%%EOF\n");
    }
    fclose(out);
    return result;
}
