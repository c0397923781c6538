// Strings and string arrays in bulk: trimming white space, cutting characters
// from either end, formatting every element through a format, and joining
// the columns of each row. Every procedure makes a new block for the caller;
// the data are never changed.
//
// The first two arguments are the data (a string, or a string-array block)
// and the result cell that receives the new block's address. A type cell of
// 13 selects the single-string form; the result is then a string block.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/procedures.h"
#include "format_check.h"

namespace {

// Returned for a bad shape, a format that doesn't pass, a block that could not be made or a failed
// allocation. Success is 0. The result cell is written only in give(), after its null check, so a
// failed call leaves it as it was.
constexpr int FAILED = -1;
constexpr double STRING_TYPE = 13;

// A view of text that it does not own: it points into the caller's data or into a std::string,
// which must outlive it. Trimming and cutting only move the pointer and shorten the length, so no
// characters are copied. The text need not end in a NUL at that length.
struct Piece {
    const char* text;
    size_t length;
};

// The elements of a string-array block of n elements.
std::vector<Piece> elements(const void* block, uint64_t n) {
    std::vector<Piece> out;
    out.reserve(n);
    const auto* entries = static_cast<const procs::SaEntry*>(block);
    // The texts start right after the table of n entries, and each offset counts from there. So n
    // must be the block's real element count: a different n would move the start of every text.
    const char* texts = static_cast<const char*>(block) + n * sizeof(procs::SaEntry);
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t size = entries[i].size;
        // The stored size counts one byte more than the text, so "abc" has size 4 and length 3. An
        // entry of size 0 is taken as empty, since 0 - 1 would wrap to a huge length.
        out.push_back({texts + entries[i].offset, size ? size - 1 : 0});
    }
    return out;
}

// rows x cols of a string array, or false when either is negative or the
// product does not fit.
bool shape(const double* rows, const double* cols, uint64_t& r, uint64_t& c, uint64_t& n) {
    // The signs are checked before the casts below, because a negative count cast to unsigned
    // would become a huge one. Zero rows or columns are accepted and give n = 0.
    const int64_t rr = procs::to_count(*rows), cc = procs::to_count(*cols);
    if (rr < 0 || cc < 0) return false;
    r = uint64_t(rr);
    c = uint64_t(cc);
    // The product is checked because n sizes the tables and i * c + j indexes them. For example,
    // 2^32 x 2^32 would wrap to 0 in 64 bits; here it returns false.
    return !__builtin_mul_overflow(r, c, &n);
}

// A count to cut: a negative one acts as a very large one.
uint64_t cut_count(double x) {
    const int64_t n = procs::to_count(x);
    // UINT64_MAX is at least as long as any piece, so both cut_left and cut_right then return an
    // empty piece.
    return n < 0 ? UINT64_MAX : uint64_t(n);
}

bool single(const double* type) {
    return *type == STRING_TYPE;
}

// Hands a new block to the caller. The block is made before this call: its
// size is known only once it is.
int give(void* result, void* block, uint64_t bytes) {
    // Block makers report failure with a null block, so callers pass their result straight here
    // without a check of their own.
    if (!block) return FAILED;
    procs::hand_out(block, bytes);
    procs::set_address(result, block);
    return 0;
}

int give_pieces(void* result, const std::vector<Piece>& pieces) {
    try {
        // The block maker takes pointers and lengths as two parallel arrays, so each piece is
        // split across them at the same index.
        std::vector<const char*> texts;
        std::vector<size_t> lengths;
        texts.reserve(pieces.size());
        lengths.reserve(pieces.size());
        for (const Piece& p : pieces) {
            texts.push_back(p.text);
            lengths.push_back(p.length);
        }
        uint64_t bytes = 0;
        void* block =
            procs::make_string_array_block(texts.data(), lengths.data(), pieces.size(), &bytes);
        return give(result, block, bytes);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

int give_strings(void* result, const std::vector<std::string>& strings) {
    std::vector<Piece> pieces;
    try {
        pieces.reserve(strings.size());
        // These pieces point into the strings, so the caller's vector must stay unchanged until
        // give_pieces returns.
        for (const std::string& s : strings) pieces.push_back({s.data(), s.size()});
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
    return give_pieces(result, pieces);
}

// Narrows the piece from either end. With both sides on, " ab " gives from = 1 and to = 3, so
// length 2. In a string of only white space the left scan stops at to, and the right scan then has
// nothing to do, so the length is 0 and never wraps. The casts are needed because isspace is
// undefined for negative char values other than EOF.
Piece trimmed(Piece p, bool left, bool right) {
    size_t from = 0, to = p.length;
    if (left)
        while (from < to && std::isspace((unsigned char)p.text[from])) ++from;
    if (right)
        while (to > from && std::isspace((unsigned char)p.text[to - 1])) --to;
    return {p.text + from, to - from};
}

// Drops the first n characters: "abcdef" with n = 2 gives "cdef". The test comes before the
// subtraction, so a count beyond the length gives an empty piece instead of a wrapped length.
Piece cut_left(Piece p, uint64_t n) {
    return n <= p.length ? Piece{p.text + n, p.length - n} : Piece{p.text, 0};
}

// Drops the last n characters: "abcdef" with n = 2 gives "abcd". A count equal to or above the
// length gives an empty piece.
Piece cut_right(Piece p, uint64_t n) {
    return n < p.length ? Piece{p.text, p.length - n} : Piece{p.text, 0};
}

// Shared driver of the trimming and cutting procedures. It calls edit(piece, i, j) for each
// element and builds a block from the returned pieces. The position matters only to edits that
// look up a count per element.
template <typename Edit>
int each_element(const void* data, void* result, const double* rows, const double* cols,
                 const double* type, Edit edit) {
    try {
        // In single-string form rows and cols are not read, and the edit sees position (0, 0).
        if (single(type)) {
            const char* s = static_cast<const char*>(data);
            const Piece p = edit(Piece{s, strlen(s)}, 0, 0);
            uint64_t bytes = 0;
            void* block = procs::make_string_block(p.text, p.length, &bytes);
            return give(result, block, bytes);
        }
        uint64_t r, c, n;
        if (!shape(rows, cols, r, c, n)) return FAILED;
        std::vector<Piece> pieces = elements(data, n);
        // Elements are stored row by row, so (i, j) is at i * c + j: in a 2 x 3 array, (1, 2) is
        // element 5. Each piece is replaced in the local vector; the data block stays as it was.
        for (uint64_t i = 0; i < r; ++i)
            for (uint64_t j = 0; j < c; ++j) pieces[i * c + j] = edit(pieces[i * c + j], i, j);
        return give_pieces(result, pieces);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

// The count of element (i, j) from a count matrix that conforms to rows x
// cols: one row of counts serves every row, one column every column.
struct Counts {
    const double* values;
    uint64_t rows, cols;

    // Must hold before at() is used, since at() checks no bounds. A single string takes a 1 x 1
    // matrix. An empty count matrix is refused even when the data are empty too.
    bool conforms(uint64_t r, uint64_t c, bool one_string) const {
        if (one_string) return rows * cols == 1;
        if (rows == 0 || cols == 0) return false;
        return (rows < 2 || rows == r) && (cols < 2 || cols == c);
    }
    double at(uint64_t i, uint64_t j) const {
        // A dimension of 1 pins its index to 0. With 1 x 3 counts, element (1, 2) reads 0 * 3 + 2
        // = value 2; with 2 x 1 counts it reads 1 * 1 + 0 = value 1.
        return values[(rows == 1 ? 0 : i) * cols + (cols == 1 ? 0 : j)];
    }
};

template <typename Cut>
int cut_by_matrix(const void* data, void* result, const double* rows, const double* cols,
                  const double* counts, const double* count_rows, const double* count_cols,
                  const double* type, Cut cut) {
    const int64_t cr = procs::to_count(*count_rows), cc = procs::to_count(*count_cols);
    if (cr < 0 || cc < 0) return FAILED;
    const Counts m{counts, uint64_t(cr), uint64_t(cc)};
    // A single string counts as 1 x 1, and shape() is then skipped so that rows and cols stay
    // unread.
    uint64_t r = 1, c = 1, n = 1;
    if (!single(type) && !shape(rows, cols, r, c, n)) return FAILED;
    if (!m.conforms(r, c, single(type))) return FAILED;
    return each_element(data, result, rows, cols, type, [&](Piece p, uint64_t i, uint64_t j) {
        return cut(p, cut_count(m.at(i, j)));
    });
}

// A format of exactly one string conversion (flags, width and precision as
// digits allowed; "%%" as text). Anything else would read arguments that are
// not there.
bool one_string_conversion(const char* format) {
    return format_has_conversions(format, "s", 1, false);
}

// The element formatted, at whatever length it comes to.
bool format_into(std::string& out, const char* format, Piece p) {
    // snprintf needs a NUL-terminated argument and a piece carries only a length, hence the copy.
    // The format must have passed one_string_conversion first, because exactly one argument is
    // supplied.
    const std::string text(p.text, p.length);
    // This first pass writes nothing and returns the length needed. "%5s" with "ab" gives n = 5;
    // the buffer then gets 6 bytes, as snprintf also writes a NUL, and the last resize drops that
    // byte.
    const int n = snprintf(nullptr, 0, format, text.c_str());
    if (n < 0) return false;
    out.assign(size_t(n) + 1, '\0');
    snprintf(out.data(), out.size(), format, text.c_str());
    out.resize(size_t(n));
    return true;
}

// Appends to out, so a row can be built up by repeated calls. Only the first character of left and
// right is used; a null or empty one adds nothing.
void enclose(std::string& out, Piece p, const char* left, const char* right) {
    if (left && *left) out += *left;
    out.append(p.text, p.length);
    if (right && *right) out += *right;
}

} // namespace

ORVIK_PROCEDURE int strtrim_LR(const void* data, void* result, const double* rows,
                               const double* cols, const double* type) {
    return each_element(data, result, rows, cols, type,
                        [](Piece p, uint64_t, uint64_t) { return trimmed(p, true, true); });
}

ORVIK_PROCEDURE int strtrimL(const void* data, void* result, const double* rows, const double* cols,
                             const double* type) {
    return each_element(data, result, rows, cols, type,
                        [](Piece p, uint64_t, uint64_t) { return trimmed(p, true, false); });
}

ORVIK_PROCEDURE int strtrimR(const void* data, void* result, const double* rows, const double* cols,
                             const double* type) {
    return each_element(data, result, rows, cols, type,
                        [](Piece p, uint64_t, uint64_t) { return trimmed(p, false, true); });
}

ORVIK_PROCEDURE int strtruncLS(const void* data, void* result, const double* rows,
                               const double* cols, const double* count, const double* type) {
    // The count cell is read once, and the same count applies to every element.
    const uint64_t n = cut_count(*count);
    return each_element(data, result, rows, cols, type,
                        [n](Piece p, uint64_t, uint64_t) { return cut_left(p, n); });
}

ORVIK_PROCEDURE int strtruncRS(const void* data, void* result, const double* rows,
                               const double* cols, const double* count, const double* type) {
    const uint64_t n = cut_count(*count);
    return each_element(data, result, rows, cols, type,
                        [n](Piece p, uint64_t, uint64_t) { return cut_right(p, n); });
}

ORVIK_PROCEDURE int strtruncLM(const void* data, void* result, const double* rows,
                               const double* cols, const double* counts, const double* count_rows,
                               const double* count_cols, const double* type) {
    // Unlike strtruncLS, each element gets its own count, looked up by cut_by_matrix.
    return cut_by_matrix(data, result, rows, cols, counts, count_rows, count_cols, type, cut_left);
}

ORVIK_PROCEDURE int strtruncRM(const void* data, void* result, const double* rows,
                               const double* cols, const double* counts, const double* count_rows,
                               const double* count_cols, const double* type) {
    return cut_by_matrix(data, result, rows, cols, counts, count_rows, count_cols, type, cut_right);
}

ORVIK_PROCEDURE int satostrS(const char* data, void* result, const char* format) {
    if (!one_string_conversion(format)) return FAILED;
    try {
        std::string out;
        if (!format_into(out, format, Piece{data, strlen(data)})) return FAILED;
        uint64_t bytes = 0;
        void* block = procs::make_string_block(out.data(), out.size(), &bytes);
        return give(result, block, bytes);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

ORVIK_PROCEDURE int satostrVS(const void* data, void* result, const char* format,
                              const double* rows, const double* cols) {
    // One format serves all elements, so a single check before the loop is enough.
    if (!one_string_conversion(format)) return FAILED;
    uint64_t r, c, n;
    if (!shape(rows, cols, r, c, n)) return FAILED;
    try {
        std::vector<std::string> out(n);
        const std::vector<Piece> in = elements(data, n);
        for (uint64_t k = 0; k < n; ++k)
            if (!format_into(out[k], format, in[k])) return FAILED;
        return give_strings(result, out);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

ORVIK_PROCEDURE int satostrV(const void* data, void* result, const void* formats,
                             const double* rows, const double* cols) {
    uint64_t r, c, n;
    if (!shape(rows, cols, r, c, n)) return FAILED;
    try {
        std::vector<std::string> format_texts;
        // The formats block holds one format per column, c in all. They are copied into strings to
        // be NUL-terminated, and every one is checked before any element is formatted.
        for (const Piece& f : elements(formats, c)) format_texts.emplace_back(f.text, f.length);
        for (const std::string& f : format_texts)
            if (!one_string_conversion(f.c_str())) return FAILED;
        std::vector<std::string> out(n);
        const std::vector<Piece> in = elements(data, n);
        for (uint64_t i = 0; i < r; ++i)
            for (uint64_t j = 0; j < c; ++j)
                if (!format_into(out[i * c + j], format_texts[j].c_str(), in[i * c + j]))
                    return FAILED;
        return give_strings(result, out);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

ORVIK_PROCEDURE int strcombineS(const void* data, void* result, const char* separator,
                                const double* rows, const double* cols, const char* left,
                                const char* right, const double* type, const double* no_trailing) {
    // Nonzero puts separators only between columns; zero also puts one after the last. A row "a",
    // "b" with "," gives "a,b" or "a,b,".
    const bool between = *no_trailing != 0;
    try {
        if (single(type)) {
            const char* s = static_cast<const char*>(data);
            std::string out;
            enclose(out, Piece{s, strlen(s)}, left, right);
            // A single string is like a row of one column: there is nothing to separate, so only
            // the trailing separator can appear.
            if (!between) out += separator;
            uint64_t bytes = 0;
            void* block = procs::make_string_block(out.data(), out.size(), &bytes);
            return give(result, block, bytes);
        }
        uint64_t r, c, n;
        if (!shape(rows, cols, r, c, n)) return FAILED;
        const std::vector<Piece> in = elements(data, n);
        // One string per row, so the result has r elements. A row of no columns stays an empty
        // string.
        std::vector<std::string> out(r);
        for (uint64_t i = 0; i < r; ++i)
            for (uint64_t j = 0; j < c; ++j) {
                enclose(out[i], in[i * c + j], left, right);
                if (!between || j + 1 < c) out[i] += separator;
            }
        return give_strings(result, out);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}

ORVIK_PROCEDURE int strcombineV(const void* data, void* result, const void* separators,
                                const double* rows, const double* cols, const char* left,
                                const char* right) {
    uint64_t r, c, n;
    if (!shape(rows, cols, r, c, n)) return FAILED;
    try {
        const std::vector<Piece> in = elements(data, n);
        // One separator per column, so this block must hold c elements.
        const std::vector<Piece> seps = elements(separators, c);
        std::vector<std::string> out(r);
        for (uint64_t i = 0; i < r; ++i)
            for (uint64_t j = 0; j < c; ++j) {
                enclose(out[i], in[i * c + j], left, right);
                // Each column is followed by its own separator, the last one included: "a", "b"
                // with "-", ";" gives "a-b;".
                out[i].append(seps[j].text, seps[j].length);
            }
        return give_strings(result, out);
    } catch (const std::bad_alloc&) {
        return FAILED;
    }
}
