// The CSV dialect sniffer: quote and delimiter from four quote patterns, the
// delimiter from per-line character frequencies, and the reading of a file's
// first lines with the two guesses combined.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string_view>

#include "import_sniff.h"
#include "utf16_text.h"

namespace {

struct QuotePattern {
    const char* text;
    std::map<SniffRole, int> groups;
    std::regex compiled = {}; // text, made once
};

std::vector<QuotePattern> g_quote_patterns;
std::once_flag g_quote_patterns_once;

const std::vector<char> kPreferredDelimiters = {',', '\t', ';', ' ', ':'};

// Lines longer than this are left out of the text the quote patterns see:
// libstdc++'s regex recurses once per character that `.*` consumes, and `.`
// never crosses a line end, so bounding the line bounds the depth.
constexpr size_t kMaxPatternLine = 4096;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view strip(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// White space but the tab removed at both ends.
std::string_view strip_but_tabs(std::string_view s) {
    auto blank = [](char c) { return c != '\t' && is_blank(c); };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string without_long_lines(const std::string& sample) {
    std::string out;
    out.reserve(sample.size());
    size_t pos = 0;
    while (pos < sample.size()) {
        size_t end = sample.find('\n', pos);
        end = end == std::string::npos ? sample.size() : end + 1;
        if (end - pos <= kMaxPatternLine + 1) out.append(sample, pos, end - pos);
        pos = end;
    }
    return out;
}

bool allowed_char(const std::vector<char>& allowed, char c) {
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), c) != allowed.end();
}

// The key with the largest count; ties go to the smaller (signed) character.
char most_frequent(const std::map<signed char, int>& counts, int* count) {
    char best = 0;
    *count = -1;
    for (const auto& [c, n] : counts)
        if (n > *count) {
            best = char(c);
            *count = n;
        }
    return best;
}

// Lines of the sample cut at every run of carriage returns and line feeds.
std::vector<std::string_view> split_lines(const std::string& sample) {
    std::vector<std::string_view> lines;
    const std::string_view s(sample);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(s.substr(pos));
            break;
        }
        lines.push_back(s.substr(pos, end - pos));
        pos = s.find_first_not_of("\r\n", end);
        if (pos == std::string_view::npos) break;
    }
    return lines;
}

// 1 when every occurrence of c in the line is followed by a space.
int initial_space(std::string_view line, char c) {
    const auto all = std::count(line.begin(), line.end(), c);
    const std::string pair{c, ' '};
    long spaced = 0;
    for (size_t p = line.find(pair); p != std::string_view::npos; p = line.find(pair, p + 2))
        ++spaced;
    return all == spaced ? 1 : 0;
}

} // namespace

void csv_dialect_defaults(CSVDialect* d) {
    d->delimiter = 0;
    d->quoteChar = '"';
    d->doubleQuote = 0;
    d->skipInitialSpace = -1;
    d->skippedLines = 0;
}

AbstractSniffer::~AbstractSniffer() = default;

CSVSniffer::CSVSniffer() {
    std::call_once(g_quote_patterns_once, buildPatternTable);
}

CSVSniffer::~CSVSniffer() = default;

void CSVSniffer::buildPatternTable() {
    using R = SniffRole;
    g_quote_patterns = {
        {R"(([^\w\r\n"'])( ?)(["']).*\3\1)", {{R::Delimiter, 1}, {R::Space, 2}, {R::Quote, 3}}},
        {R"((?:^|\r?\n)(["']).*\1([^\w\r\n"'])( ?))",
         {{R::Delimiter, 2}, {R::Space, 3}, {R::Quote, 1}}},
        {R"(([^\w\r\n"'])( ?)(["']).*\3(?:$|\r?\n))",
         {{R::Delimiter, 1}, {R::Space, 2}, {R::Quote, 3}}},
        {R"((?:^|\r?\n)(["']).*\1(?:$|\r?\n))", {{R::Quote, 1}}},
    };
    for (QuotePattern& p : g_quote_patterns)
        p.compiled = std::regex(p.text, std::regex::ECMAScript);
}

std::string escapeRegexChar(char c) {
    if (c == '\0') return "\\0";
    static const std::string_view special = "\\.^$|?*+()[]{}/";
    if (special.find(c) != std::string_view::npos) return std::string{'\\', c};
    return std::string(1, c);
}

CSVDialect CSVSniffer::sniff(const std::string& sample, const std::vector<char>& allowed) const {
    CSVDialect d;
    csv_dialect_defaults(&d);
    if (g_quote_patterns.empty()) return d;
    const std::string text = without_long_lines(sample);
    // Every pattern takes a quote: a text without one matches none of them.
    if (text.find_first_of("\"'") == std::string::npos) return d;
    std::map<signed char, int> quotes, delimiters;
    int spaces = 0;
    for (const QuotePattern& p : g_quote_patterns) {
        quotes.clear();
        delimiters.clear();
        spaces = 0;
        const std::regex& re = p.compiled;
        std::smatch m;
        auto from = text.cbegin();
        while (std::regex_search(from, text.cend(), m, re)) {
            for (const auto& [role, group] : p.groups) {
                const auto& g = m[size_t(group)];
                if (!g.matched || g.length() == 0 || *g.first == '\0') continue;
                const char c = *g.first;
                if (role == SniffRole::Delimiter) {
                    if (allowed_char(allowed, c)) ++delimiters[static_cast<signed char>(c)];
                } else if (role == SniffRole::Quote) {
                    ++quotes[static_cast<signed char>(c)];
                } else {
                    ++spaces;
                }
            }
            from = m[0].second;
        }
        if (!quotes.empty()) break;
    }
    if (quotes.empty()) return d;
    int count = 0;
    d.quoteChar = most_frequent(quotes, &count);
    if (delimiters.empty()) {
        d.delimiter = 0;
        d.skipInitialSpace = 0;
        d.doubleQuote = 0;
        return d;
    }
    d.delimiter = most_frequent(delimiters, &count);
    d.skipInitialSpace = count == spaces ? 1 : 0;
    const std::string D = escapeRegexChar(d.delimiter), Q = escapeRegexChar(d.quoteChar);
    const std::string doubled = "((" + D + R"()|^|\r?\n)\W*)" + Q + "[^" + D + R"(\r\n]*)" + Q +
                                "[^" + D + R"(\r\n]*)" + Q + R"(\W*(()" + D + R"()|\r?\n|$))";
    d.doubleQuote = std::regex_search(text, std::regex(doubled, std::regex::ECMAScript)) ? 1 : 0;
    return d;
}

CSVDialect CSVSniffer::guessDelimiter(const std::string& sample,
                                      const std::vector<char>& allowed) const {
    CSVDialect d;
    csv_dialect_defaults(&d);
    const std::vector<std::string_view> lines = split_lines(sample);
    const size_t n = lines.size();
    if (n == 0) {
        d.delimiter = 0;
        d.skipInitialSpace = 0;
        return d;
    }
    const size_t k = std::min<size_t>(10, n);
    using Pair = std::pair<int64_t, int64_t>; // (frequency, adjusted count)
    std::vector<std::map<int64_t, int64_t>> frequency(127);
    std::map<int, Pair> mode, candidates;
    size_t start = 0, end = k, total = k;
    while (start < n) {
        for (size_t i = start; i < end; ++i) {
            // Tabs are kept: at the ends of a line of tab-separated text they
            // stand for its empty first and last fields, which stripping them
            // would take out of the count (a line "3<tab>cy<tab>" then shows
            // one tab where the others show two, and no tab is consistent).
            const std::string_view line = strip_but_tabs(lines[i]);
            if (line.empty()) continue;
            int64_t counts[127] = {};
            for (char ch : line) {
                const auto u = static_cast<unsigned char>(ch);
                if (u < 127) ++counts[u];
            }
            for (int c = 0; c < 127; ++c) ++frequency[size_t(c)][counts[c]];
        }
        for (int c = 0; c < 127; ++c) {
            const auto& f = frequency[size_t(c)];
            if (f.empty()) continue;
            if (f.size() == 1) {
                if (f.begin()->first == 0) continue;
                mode[c] = {f.begin()->first, f.begin()->second};
                continue;
            }
            auto top = f.begin();
            int64_t lines_total = 0;
            for (auto it = f.begin(); it != f.end(); ++it) {
                lines_total += it->second;
                if (it->second > top->second) top = it;
            }
            mode[c] = {top->first, top->second - (lines_total - top->second)};
        }
        if (candidates.empty()) {
            double consistency = 1.0;
            for (int pass = 0; pass < 30 && candidates.empty() && !mode.empty(); ++pass) {
                for (const auto& [c, fa] : mode)
                    if (fa.first > 0 && fa.second > 0 &&
                        double(fa.second) / double(total) >= consistency &&
                        allowed_char(allowed, char(c)))
                        candidates[c] = fa;
                consistency -= 0.01;
            }
        }
        if (candidates.size() == 1) {
            d.delimiter = char(candidates.begin()->first);
            d.skipInitialSpace = initial_space(lines[0], d.delimiter);
            return d;
        }
        start = end;
        end = std::min(end + k, n);
        total += k;
    }
    if (candidates.empty()) {
        d.delimiter = 0;
        d.skipInitialSpace = 0;
        return d;
    }
    for (char p : kPreferredDelimiters)
        if (candidates.count(int(static_cast<unsigned char>(p)))) {
            d.delimiter = p;
            d.skipInitialSpace = initial_space(lines[0], p);
            return d;
        }
    auto best = candidates.begin();
    for (auto it = candidates.begin(); it != candidates.end(); ++it)
        if (it->second > best->second) best = it;
    d.delimiter = char(best->first);
    d.skipInitialSpace = initial_space(lines[0], d.delimiter);
    return d;
}

namespace {
// The byte that ends the lines of a text, as the CSV loader decides it: a
// line feed, or a carriage return where the first block the loader reads
// (a megabyte, more while it holds neither) holds carriage returns and no
// line feed (classic Mac line ends). The stream is left at its start.
char line_end_of(std::istream& in) {
    constexpr size_t kFirstBlock = 1000000, kPiece = size_t{1} << 16;
    char piece[kPiece];
    bool returns = false;
    for (size_t seen = 0; in && !(returns && seen >= kFirstBlock);) {
        in.read(piece, std::streamsize(kPiece));
        const size_t got = size_t(in.gcount());
        if (got == 0) break;
        if (std::memchr(piece, '\n', got)) {
            returns = false;
            break;
        }
        returns = returns || std::memchr(piece, '\r', got);
        seen += got;
    }
    in.clear();
    in.seekg(0);
    return returns ? '\r' : '\n';
}
} // namespace

CSVDialect CSVSniffer::sniffFile(const std::string& path, int maxLines) const {
    CSVDialect d;
    csv_dialect_defaults(&d);
    if (path.empty()) return d;
    std::ifstream file(path, std::ios::binary);
    // A text in UTF-16 with its byte-order mark is sniffed in its UTF-8, as
    // the loader reads it: its first megabytes are enough for the lines.
    std::istringstream converted;
    std::istream* source = &file;
    unsigned char mark[2] = {};
    if (file.read(reinterpret_cast<char*>(mark), 2) && utf16_text::byte_order_mark(mark, 2)) {
        std::string bytes(size_t{4} << 20, '\0');
        file.read(bytes.data(), std::streamsize(bytes.size()));
        std::string text;
        utf16_text::to_utf8(reinterpret_cast<const unsigned char*>(bytes.data()),
                            size_t(file.gcount()) & ~size_t{1},
                            utf16_text::byte_order_mark(mark, 2), &text);
        converted.str(std::move(text));
        source = &converted;
    } else {
        file.clear();
        file.seekg(0);
    }
    std::istream& in = *source;
    const char line_end = line_end_of(in);
    std::string sample, line;
    int skipped = 0;
    bool started = false;
    for (int read = 0; in && read < maxLines && std::getline(in, line, line_end); ++read) {
        // A UTF-8 byte-order mark is no part of the first line.
        if (read == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!started && strip(line).empty()) {
            ++skipped;
            continue;
        }
        started = true;
        sample += line;
        sample += '\n';
    }
    if (sample.empty()) return d;
    const CSVDialect f = guessDelimiter(sample, kPreferredDelimiters);
    const CSVDialect r = sniff(sample, {});
    const bool preferred =
        f.delimiter != 0 && std::find(kPreferredDelimiters.begin(), kPreferredDelimiters.end(),
                                      f.delimiter) != kPreferredDelimiters.end();
    if (r.delimiter == f.delimiter) {
        d.delimiter = r.delimiter;
        d.quoteChar = r.quoteChar;
        d.doubleQuote = r.doubleQuote;
    } else if (preferred) {
        d.delimiter = f.delimiter;
        d.quoteChar = f.quoteChar;
        d.doubleQuote = f.doubleQuote;
    } else {
        d.delimiter = r.delimiter;
        d.quoteChar = f.quoteChar;
        d.doubleQuote = f.doubleQuote;
    }
    d.skipInitialSpace = f.skipInitialSpace;
    if (d.quoteChar == 0) d.quoteChar = '"';
    d.skippedLines = skipped;
    return d;
}

void sniff_csv_text(CSVDialect* out, const char* text) {
    csv_dialect_defaults(out);
    if (!text) return;
    try {
        // The quote patterns find a delimiter only next to a quoted field; a
        // sample without quoted fields (a;b;c) takes the delimiter its lines'
        // counts show, as a file's sample does. A sample the patterns did
        // read (a line that is one quoted field) keeps their answer, no
        // delimiter: the blanks inside its quotes are no separators.
        const CSVSniffer sniffer;
        *out = sniffer.sniff(text, {});
        const bool quoted_field_seen = out->skipInitialSpace != -1;
        if (out->delimiter == 0 && !quoted_field_seen) {
            const CSVDialect f = sniffer.guessDelimiter(text, kPreferredDelimiters);
            if (f.delimiter != 0) {
                out->delimiter = f.delimiter;
                out->skipInitialSpace = f.skipInitialSpace;
                out->doubleQuote = 0;
            }
        }
    } catch (const std::exception&) {
        csv_dialect_defaults(out);
    }
}

void sniff_csv_file(CSVDialect* out, const char* path, int max_lines) {
    csv_dialect_defaults(out);
    if (!path) return;
    try {
        *out = CSVSniffer().sniffFile(path, max_lines);
    } catch (const std::exception&) {
        csv_dialect_defaults(out);
    }
}
