// mkhrxfonts: writes the stroke font files and the symbol file of the old
// plotting layer into a folder: simplex.fnt, complex.fnt, microb.fnt and
// simgrma.fnt from the Hershey glyphs of Debian's hershey-fonts-data (".jhf"
// files, one glyph for each character 0x20-0x7E in order), and symbol.opc
// with seven symbol shapes and their filled forms.
//
//   mkhrxfonts HERSHEY_DIR OUTPUT_DIR
//
// Font file: 96 little-endian 16-bit offsets into the stroke data, the height
// plus 0x40, then 95 glyph records (4 unused bytes; the advance plus 0x40 and
// an unused byte; the strokes, "!" lifting the pen and every other byte a
// coordinate plus 0x41, y upwards from the baseline; the descender and the
// ascender plus 0x41 each after an unused byte; two unused extenders).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hershey glyphs: y grows downwards, 'R' is 0; the baseline of the Roman
// fonts lies at 9 and their capitals reach up to -12.
constexpr int BASELINE = 9;
constexpr int HEIGHT = 21;
constexpr size_t GLYPH_MAX = 300;

std::vector<std::vector<std::pair<int, int>>>
read_strokes(const std::string& path, std::vector<std::pair<int, int>>& bounds) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "mkhrxfonts: cannot read %s\n", path.c_str());
        exit(1);
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<std::pair<int, int>>> glyphs;
    size_t p = 0;
    while (p < text.size() && glyphs.size() < 95) {
        while (p < text.size() && (text[p] == '\n' || text[p] == '\r')) ++p;
        if (p + 8 > text.size()) break;
        const int count = std::atoi(text.substr(p + 5, 3).c_str());
        p += 8;
        std::vector<std::pair<int, int>> pairs;
        while (int(pairs.size()) < count && p + 1 < text.size()) {
            if (text[p] == '\n' || text[p] == '\r') {
                ++p;
                continue;
            }
            pairs.push_back({text[p] - 'R', text[p + 1] - 'R'});
            p += 2;
        }
        if (pairs.empty()) break;
        bounds.push_back(pairs.front());
        pairs.erase(pairs.begin());
        glyphs.push_back(pairs);
        while (p < text.size() && text[p] != '\n') ++p;
    }
    return glyphs;
}

void put16(std::string& out, int v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void write_font(const std::string& jhf, const std::string& out_path) {
    std::vector<std::pair<int, int>> bounds;
    auto glyphs = read_strokes(jhf, bounds);
    while (glyphs.size() < 95) {
        glyphs.push_back({});
        bounds.push_back({-8, 8});
    }
    std::vector<std::string> strokes;
    std::vector<int> advances, descenders, ascenders;
    for (size_t g = 0; g < 95; ++g) {
        const int left = bounds[g].first;
        std::string s = "!";
        int lo = 0, hi = 0;
        bool first = true;
        for (auto [x, y] : glyphs[g]) {
            if (x == ' ' - 'R' && y == 'R' - 'R') {
                s += "!";
                continue;
            }
            const int fx = x - left, fy = BASELINE - y;
            s.push_back(char(fx + 0x41));
            s.push_back(char(fy + 0x41));
            lo = first ? fy : std::min(lo, fy);
            hi = first ? fy : std::max(hi, fy);
            first = false;
        }
        if (s.size() > GLYPH_MAX) {
            fprintf(stderr, "mkhrxfonts: glyph %zu of %s has %zu stroke bytes\n", g, jhf.c_str(),
                    s.size());
            exit(1);
        }
        strokes.push_back(s);
        advances.push_back(bounds[g].second - bounds[g].first);
        descenders.push_back(lo);
        ascenders.push_back(hi);
    }
    std::string out;
    int offset = 0;
    put16(out, 0);
    for (const std::string& s : strokes) {
        offset += int(s.size());
        put16(out, offset);
    }
    out.push_back(char(HEIGHT + 0x40));
    for (size_t g = 0; g < 95; ++g) {
        out.append(4, '\0');
        out.push_back(char(advances[g] + 0x40));
        out.push_back('\0');
        out += strokes[g];
        out.push_back('\0');
        out.push_back(char(descenders[g] + 0x41));
        out.push_back('\0');
        out.push_back(char(ascenders[g] + 0x41));
        out.append(4, '\0');
    }
    std::ofstream(out_path, std::ios::binary) << out;
}

// Symbol shapes as closed polygons (or open strokes) in symbol units around
// the centre; the filled forms are horizontal chords across the polygon.
struct Shape {
    std::vector<std::pair<double, double>> corners;
    bool closed;
    std::vector<std::array<int, 4>> extra_fill; // for shapes without an inside
};

std::vector<std::array<int, 4>> outline(const Shape& s) {
    std::vector<std::array<int, 4>> segments;
    const size_t n = s.corners.size();
    const size_t edges = s.closed ? n : n / 2;
    for (size_t i = 0; i < edges; ++i) {
        auto a = s.corners[s.closed ? i : 2 * i];
        auto b = s.corners[s.closed ? (i + 1) % n : 2 * i + 1];
        segments.push_back({int(std::lround(a.first)), int(std::lround(a.second)),
                            int(std::lround(b.first)), int(std::lround(b.second))});
    }
    return segments;
}

std::vector<std::array<int, 4>> chords(const Shape& s) {
    if (!s.closed) return s.extra_fill;
    std::vector<std::array<int, 4>> fill;
    double lo = 1e9, hi = -1e9;
    for (auto [x, y] : s.corners) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    for (int y = int(std::ceil(lo)); y <= int(std::floor(hi)) && fill.size() < 88; ++y) {
        double xmin = 1e9, xmax = -1e9;
        const size_t n = s.corners.size();
        for (size_t i = 0; i < n; ++i) {
            auto a = s.corners[i], b = s.corners[(i + 1) % n];
            if ((a.second - y) * (b.second - y) > 0 || a.second == b.second) continue;
            const double x = a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second);
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        if (xmin <= xmax) fill.push_back({int(std::lround(xmin)), y, int(std::lround(xmax)), y});
    }
    return fill;
}

void write_symbols(const std::string& path) {
    std::vector<Shape> shapes;
    Shape circle{{}, true, {}};
    for (int i = 0; i < 16; ++i)
        circle.corners.push_back({15 * std::cos(i * M_PI / 8), 15 * std::sin(i * M_PI / 8)});
    shapes.push_back(circle);
    shapes.push_back({{{-12, -12}, {12, -12}, {12, 12}, {-12, 12}}, true, {}});
    shapes.push_back({{{-14, -10}, {14, -10}, {0, 15}}, true, {}});
    std::vector<std::array<int, 4>> plus_fill;
    for (int d = -2; d <= 2; ++d) {
        plus_fill.push_back({-15, d, 15, d});
        plus_fill.push_back({d, -15, d, 15});
    }
    shapes.push_back({{{-15, 0}, {15, 0}, {0, -15}, {0, 15}}, false, plus_fill});
    shapes.push_back({{{0, -15}, {15, 0}, {0, 15}, {-15, 0}}, true, {}});
    shapes.push_back({{{-14, 10}, {14, 10}, {0, -15}}, true, {}});
    std::vector<std::array<int, 4>> star_fill;
    for (int d = -2; d <= 2; ++d) {
        star_fill.push_back({-11 + d, -11, 11 + d, 11});
        star_fill.push_back({-11 + d, 11, 11 + d, -11});
    }
    shapes.push_back(
        {{{-11, -11}, {11, 11}, {-11, 11}, {11, -11}, {-15, 0}, {15, 0}, {0, -15}, {0, 15}},
         false,
         star_fill});
    std::string out(64, '\0');
    out.replace(0, 19, "symbol shapes 1.0\n\x1a");
    for (const Shape& s : shapes) {
        std::string record(434, '\0');
        auto o = outline(s);
        auto f = chords(s);
        record[0] = char(o.size());
        record[1] = char(f.size());
        for (size_t i = 0; i < o.size() && i < 20; ++i)
            for (int k = 0; k < 4; ++k) record[2 + 4 * i + k] = char(int8_t(o[i][k]));
        for (size_t i = 0; i < f.size() && i < 88; ++i)
            for (int k = 0; k < 4; ++k) record[82 + 4 * i + k] = char(int8_t(f[i][k]));
        out += record;
    }
    std::ofstream(path, std::ios::binary) << out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mkhrxfonts HERSHEY_DIR OUTPUT_DIR\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    const struct {
        const char* font;
        const char* glyphs;
    } fonts[] = {{"simplex", "rowmans"},
                 {"complex", "rowmand"},
                 {"microb", "futuram"},
                 {"simgrma", "greeks"}};
    for (const auto& f : fonts)
        write_font(in + "/" + f.glyphs + ".jhf", out + "/" + f.font + ".fnt");
    write_symbols(out + "/symbol.opc");
    return 0;
}
