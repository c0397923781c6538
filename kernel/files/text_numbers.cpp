// Text files of numbers. The fast reader streams the file in 64 KiB blocks
// and handles numbers, lone dots and short words between white space; on
// anything else (a comma or a '+' included) it gives up and the general
// reader scans the whole mapped text with the compiler's number scanner.
// A file that is nothing but plain numbers between white space and commas
// reads as the general reader would read it, so the fast reader reads such a
// file itself (and gives the general reader's result shape): it goes on past
// a comma while every token so far was one that the general reader takes the
// same way, and gives up at the first that is not.
#include "files/text_numbers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "compiler/saveload_numscan.h"
#include "errors.h"
#include "files.h"
#include "files/mapfile.h"
#include "plain_decimal.h"

namespace {

constexpr size_t BLOCK = 65536;
constexpr size_t NEAR_END = 80;      // a number starting closer to the end refills first
constexpr size_t GENERAL_STEP = 500; // the general reader's values grow by this many

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_separator(char c) {
    return c == ',' || c == '\0' || is_white(c);
}

double from_bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool starts_with_byte_order_mark(const char* p, const char* end) {
    return end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
}

// The block buffer: the unread rest moves to the front before each refill, so
// that a token already begun is never split.
class BlockReader {
  public:
    explicit BlockReader(int fd) : fd_(fd), buf_(BLOCK + 1, '\0') {}
    char* pos = nullptr;
    char* end() { return buf_.data() + len_; }
    bool more() const { return !eof_; }
    // Moves the rest to the front and reads as much as fits; false when the
    // read fails.
    bool refill() {
        const size_t rest = pos ? size_t(end() - pos) : 0;
        if (rest) std::memmove(buf_.data(), pos, rest);
        len_ = rest;
        pos = buf_.data();
        if (rest >= BLOCK) {
            // A token as long as the block: nothing more can join it.
            eof_ = true;
        } else {
            const int64_t n = fd_read_all(fd_, buf_.data() + rest, int64_t(BLOCK - rest));
            if (n < 0) return false;
            len_ += size_t(n);
            if (size_t(n) < BLOCK - rest) eof_ = true;
        }
        buf_[len_] = '\0';
        return true;
    }

  private:
    int fd_;
    std::vector<char> buf_;
    size_t len_ = 0;
    bool eof_ = false;
};

// The values read so far, in a block of their own that grows by its step
// or by half its size, whichever is more (a long column is grown a few dozen
// times, not once per step: each growth of a large block is a system call):
// the finished block becomes the result's data, cut to its size, so that no
// copy of the values is made (large blocks grow in place).
class Column {
  public:
    explicit Column(size_t step) : step_(step) {}
    ~Column() { std::free(data_); }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;
    size_t size() const { return n_; }
    const double* data() const { return data_; }
    // false when memory runs out.
    bool push(double x) {
        if (n_ == cap_ && !grow(cap_ + (cap_ / 2 > step_ ? cap_ / 2 : step_))) return false;
        data_[n_++] = x;
        return true;
    }
    bool fill_zeros(size_t n) {
        if (n > cap_ && !grow((n / step_ + 1) * step_)) return false;
        if (n) std::memset(data_, 0, n * 8);
        n_ = n;
        return true;
    }
    // The block cut to words values (at least the values held), given away.
    double* take(size_t words) {
        double* d = static_cast<double*>(std::realloc(data_, (words ? words : 1) * 8));
        if (!d) return nullptr;
        data_ = nullptr;
        n_ = cap_ = 0;
        return d;
    }

  private:
    bool grow(size_t cap) {
        auto* d = static_cast<double*>(std::realloc(data_, cap * 8));
        if (!d) return false;
        data_ = d;
        cap_ = cap;
        return true;
    }
    double* data_ = nullptr;
    size_t n_ = 0, cap_ = 0, step_;
};

// A number converted as strtod converts it. Short plain decimals take the
// exact product or quotient of plain_decimal, the other decimal forms
// from_chars, which gives the same correctly rounded double several times
// faster than strtod; what neither takes the same way (hexadecimal numbers,
// infinities and NaNs, values out of range) goes to strtod. *plain tells
// whether the value came the way the general reader takes a number (the first
// two, a finite value).
double convert_number(char* p, char* end, char** stop, bool* plain) {
    double x;
    const char* s;
    *plain = true;
    if (plain_decimal::parse(p, end, end, &x, &s) && *s != 'x' && *s != 'X') {
        *stop = const_cast<char*>(s);
        return x;
    }
    const auto r = std::from_chars(p, end, x);
    if (r.ec == std::errc() && *r.ptr != 'x' && *r.ptr != 'X') {
        *stop = const_cast<char*>(r.ptr);
        *plain = std::isfinite(x);
        return x;
    }
    *plain = false;
    return std::strtod(p, stop);
}

// 0 with the values, or 1 (cannot open, a read error, or a character the fast
// reader does not handle). With commas set, a comma separates like white
// space as long as every token read is a plain number that a separator or
// the end ends (*comma_seen then tells that one was met); a token of any
// other kind in a file with a comma gives up, so that the general reader
// reads that file.
int fast_read(WorkspaceInfo* ws, const char* path, Column* values, bool commas, bool* comma_seen) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    BlockReader r(fd);
    const char miss = ws->missing_value_text[0] ? ws->missing_value_text[0] : '.';
    // Every token so far read as the general reader reads it.
    bool plain = true;
    bool comma = false;
    // A token that the general reader may read otherwise: false when the file
    // has a comma, so that reading stops.
    auto not_plain = [&] {
        plain = false;
        return !comma;
    };
    int result = r.refill() ? 0 : 1;
    // A UTF-8 byte-order mark that an editor put at the start is no token.
    if (result == 0 && starts_with_byte_order_mark(r.pos, r.end())) r.pos += 3;
    while (result == 0) {
        for (;;) {
            if (is_white(*r.pos)) {
                ++r.pos;
            } else if (*r.pos == ',' && commas && plain) {
                comma = true;
                ++r.pos;
            } else {
                break;
            }
        }
        if (r.pos == r.end()) {
            if (!r.more()) break;
            if (!r.refill()) result = 1;
            continue;
        }
        const char c = *r.pos;
        const char next = r.pos[1];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            if ((c == '.' || c == miss) &&
                (next == '\0' || next == '\t' || next == '\n' || next == '\r' || next == ' ' ||
                 next == ',' || next == 'I' || next == '}')) {
                if (!not_plain() || !values->push(from_bits(MISSING_DOT_BITS))) result = 1;
                ++r.pos;
                continue;
            }
            if (size_t(r.end() - r.pos) < NEAR_END && r.more() && !r.refill()) {
                result = 1;
                break;
            }
            char* stop;
            bool exact;
            double x = convert_number(r.pos, r.end(), &stop, &exact);
            if (stop == r.end() && r.more()) {
                if (!r.refill()) {
                    result = 1;
                    break;
                }
                x = convert_number(r.pos, r.end(), &stop, &exact);
            }
            if (stop == r.pos) {
                if (!not_plain()) result = 1;
                ++r.pos;
                continue;
            }
            const bool separated = stop == r.end() ? !r.more() : is_white(*stop) || *stop == ',';
            if ((!exact || !separated) && !not_plain())
                result = 1;
            else if (!values->push(x))
                result = 1;
            r.pos = stop;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            if (!not_plain()) {
                result = 1;
                break;
            }
            if (c == miss && (next == ' ' || next == ',' || next == '\t' || next == '\n' ||
                              next == '\r' || next == '\0')) {
                if (!values->push(from_bits(MISSING_DOT_BITS))) result = 1;
                ++r.pos;
                continue;
            }
            uint64_t bytes = 0;
            size_t k = 0;
            for (;;) {
                const char w = *r.pos;
                if (w == '\0' && r.pos == r.end() && r.more()) {
                    // The word goes on in the next block; its first bytes are kept.
                    if (!r.refill()) {
                        result = 1;
                        break;
                    }
                    continue;
                }
                if (w == '\0' || w == ' ' || w == '\t' || w == '\n' || w == '\r' || w == ',') break;
                if (k < 8) reinterpret_cast<char*>(&bytes)[k++] = w;
                ++r.pos;
            }
            if (!values->push(from_bits(bytes))) result = 1;
        } else {
            result = 1;
        }
    }
    close(fd);
    if (comma_seen) *comma_seen = comma;
    return result;
}

// The general reader over a zero-terminated text: real parts, and the
// imaginary parts once the first complex token was met.
// false when memory runs out.
bool general_read(WorkspaceInfo* ws, const char* text, const char* end, Column* re, Column* im,
                  bool* complex_flag) {
    const char* p = text;
    for (;;) {
        p = skip_blanks_and_comments(p);
        if (!p || !*p) break;
        double real = 0, imag = 0;
        int mark = 0;
        // A plain decimal number that a separator ends reads as the number
        // scanner reads it; anything else (signs apart, a lone dot, radix,
        // complex parts, words, infinities, a comment right after) goes to the
        // scanner.
        const char* q = nullptr;
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') {
            const char* s;
            if (plain_decimal::parse(p, end, end, &real, &s)) {
                if (s == end || is_separator(*s)) q = s;
            } else {
                const auto r = std::from_chars(p, end, real);
                if (r.ec == std::errc() && std::isfinite(real) &&
                    (r.ptr == end || is_separator(*r.ptr)))
                    q = r.ptr;
            }
        }
        if (!q) q = scan_numeric_literal(ws, p, &real, &imag, &mark);
        if (!q || q == p) break;
        if (mark && !*complex_flag) {
            *complex_flag = true;
            if (!im->fill_zeros(re->size())) return false;
        }
        if (!re->push(real)) return false;
        if (*complex_flag && !im->push(mark ? imag : 0.0)) return false;
        p = q;
    }
    return true;
}

// n x 1 matrix of the values (real parts, then imaginary parts); 0 or 30.
int column_of(ValueDescriptor* out, Column* re, const Column* im) {
    const size_t n = re->size();
    double* data = re->take(im ? 2 * n : n);
    if (!data) return ERR_NO_MEMORY;
    if (im) std::memcpy(data + n, im->data(), n * 8);
    value_set_matrix(out, data, int64_t(n), 1);
    out->count = im ? 2 * n : n;
    if (im) out->type |= tw::COMPLEX;
    return 0;
}

bool is_default_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0 && (bits & 0xFFFFFFFFull) == 0x0000FFFF;
}

} // namespace

namespace {

// The fast reader with or without commas: 0 with the result in *out (one
// value of a file with a comma is a scalar, as the general reader makes it),
// or 1 with *out untouched.
int fast_numbers(WorkspaceInfo* ws, ValueDescriptor* out, const char* path, bool commas) {
    try {
        Column values(BLOCK);
        bool comma = false;
        if (fast_read(ws, path, &values, commas, &comma)) return 1;
        if (values.size() == 0) return value_set_empty(out) ? 1 : 0;
        if (comma && values.size() == 1) {
            value_set_scalar(out, values.data()[0]);
            return 0;
        }
        return column_of(out, &values, nullptr) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

} // namespace

int ascii_read_numbers(WorkspaceInfo* ws, ValueDescriptor* out, const char* path) {
    return fast_numbers(ws, out, path, false);
}

int read_text_numbers(WorkspaceInfo* ws, const char* path, ValueDescriptor* out) {
    if (fast_numbers(ws, out, path, true) != 0) {
        mappedFile f{};
        std::snprintf(f.path, sizeof f.path, "%s", path);
        const char* text = map_text_file(&f);
        if (!text) return f.status == MAP_STATUS_OPEN ? ERR_FILE_NOT_FOUND : ERR_CANT_MAP_FILE;
        int e = 0;
        try {
            Column re(GENERAL_STEP), im(GENERAL_STEP);
            bool complex_flag = false;
            const char* start = text + (starts_with_byte_order_mark(text, text + f.size) ? 3 : 0);
            if (!general_read(ws, start, text + f.size, &re, &im, &complex_flag))
                e = ERR_NO_MEMORY;
            else if (re.size() == 0)
                e = value_set_empty(out);
            else if (re.size() == 1 && !complex_flag)
                value_set_scalar(out, re.data()[0]);
            else
                e = column_of(out, &re, complex_flag ? &im : nullptr);
        } catch (const std::bad_alloc&) {
            e = ERR_NO_MEMORY;
        }
        mapped_file_release(&f);
        if (e) return e;
    }
    if (type_code(out) == MAT && !value_is_complex(out) && out->rows == 1 && out->cols == 1 &&
        is_default_missing(*static_cast<const double*>(out->data)))
        out->type |= tw::EMPTY;
    return 0;
}

int intrinsic_asciiload(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const char* text = value_string_ptr(&stack[top]);
    if (!text) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    char path[FILE_PATH_SIZE];
    size_t n = 0;
    for (; text[n] && n + 1 < sizeof path; ++n) path[n] = text[n] == '\\' ? '/' : text[n];
    path[n] = '\0';
    ValueDescriptor result{};
    if (int e = read_text_numbers(ws, path, &result)) return raise_error(ws, stack, holder, top, e);
    value_release(ws, &stack[top]);
    stack[top] = result;
    return top;
}
