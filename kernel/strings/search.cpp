// strindx and strrindx (the position of a substring, searched forward or
// backward from a start), indsav (the position of whole strings in a list)
// and strreplace (every occurrence of a substring replaced, left to right
// without overlap).
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "errors.h"
#include "name_tables.h"
#include "opcodes.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

// The range is inclusive at both ends. A single slot with the TARGET bit set is enough for
// search_handler to refuse the whole call.
bool any_target(const ValueDescriptor* stack, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (stack[i].type & tw::TARGET) return true;
    return false;
}

// Haystacks and needles of one element: a STRING, a character scalar or a
// one-element MAT.
bool single_text(const ValueDescriptor* v) {
    // A STRING of any length counts as one text, but a MAT passes only with data and exactly one
    // element. The data test comes first so that a MAT without a block is refused whatever its
    // dimensions say.
    const uint32_t t = type_code(v);
    return t == STRING || t == SCALAR || (t == MAT && v->data && v->rows * v->cols == 1);
}

} // namespace

// Returns a one-based position inside the span, with 0 for no match, so callers that start further
// in must add their own offset. An empty needle matches at 1, even in an empty span.
uint64_t find_first_in_span(const char* needle, const char* span, uint64_t needle_length,
                            uint64_t span_length) {
    if (needle_length > span_length) return 0;
    if (needle_length == 0) return 1;
    // One past the last offset where the needle still fits. For "banana" and "nan" that is 6 - 3 +
    // 1 = 4, so offsets 0 to 3 are tried and memcmp stays inside the span.
    const char* end = span + (span_length - needle_length) + 1;
    for (const char* p = span; p < end;) {
        if (memcmp(p, needle, needle_length) == 0) return uint64_t(p - span) + 1;
        // Jumps to the next place where the needle's first byte occurs instead of comparing at
        // every offset. With "banana" and "nan", offset 0 fails, memchr looks at offsets 1 to 3
        // and stops at 2, where the match gives 3. At the last offset the count is 0 and memchr
        // returns null, which ends the loop.
        p = static_cast<const char*>(memchr(p + 1, needle[0], size_t(end - p - 1)));
        if (!p) break;
    }
    return 0;
}

uint64_t find_last_from(const char* haystack, const char* needle, uint64_t length,
                        uint64_t needle_length, double start) {
    // These cases must leave first: the lengths are unsigned, so length - 1 and length -
    // needle_length below would wrap around.
    if (length == 0 || needle_length == 0 || needle_length > length) return 0;
    uint64_t s0 = length - 1;
    // start is a one-based position where a match may begin at the latest. A negative start, or
    // one past the end, leaves s0 at the last byte, so the whole text is searched.
    if (start >= 0) {
        const int64_t t = truncate_to_int64(start) - 1;
        if (t >= 0 && uint64_t(t) < length) s0 = uint64_t(t);
    }
    // A needle cannot begin later than length - needle_length. "banana" with "ana" and start -1
    // has s0 = 5, begins at 3 and returns 4; with start 3 it begins at 2, finds the match at 1 and
    // returns 2.
    uint64_t i = std::min(s0, length - needle_length);
    for (;; --i) {
        if (memcmp(haystack + i, needle, needle_length) == 0) return i + 1;
        // i is unsigned, so zero has to be tested before the loop decrements it.
        if (i == 0) return 0;
    }
}

namespace {

// The shared frame of strindx and strrindx.
int search_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, int opcode) {
    const bool backward = opcode == STRRINDX;
    const int nargs = count_marked_args(2, 3, uint32_t(opcode), ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 3, uint32_t(opcode), ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    // The arguments lie directly above the marker slot: haystack, needle, then the optional start.
    // The result finally replaces the marker, so the call leaves one value on the stack.
    const int marker = top - nargs;
    if (any_target(stack, marker + 1, top))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* hay = &stack[marker + 1];
    ValueDescriptor* needle = &stack[marker + 2];
    // Without a third argument strindx begins at position 1, and strrindx gets a negative start,
    // which find_last_from takes as the end of the text.
    double start_value = backward ? -1.0 : 1.0;
    uint64_t s0 = 0;
    if (nargs == 3) {
        if (!strs::single_number(&stack[marker + 3], &start_value))
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        if (backward) {
            if (start_value == 0.0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
        } else {
            // A negative start becomes a huge unsigned number here instead of an error. For -1, s0
            // ends up as 2^64 - 2, which is beyond any text length, so the search answers 0.
            const uint64_t s = uint64_t(strs::round_to_int64(start_value));
            if (s == 0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
            s0 = s - 1;
        }
    }
    // strrindx raises the bare type error, while strindx reports which argument was wrong. input
    // is the one-based argument number, counted from the marker.
    auto wrong_type = [&](int input) {
        if (backward) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        return report_arg_error(ctx, opcode, &stack[marker + input], nargs, 0, stack, hash, top,
                                ERR_TYPE_MISMATCH);
    };
    const bool frame = value_is_dataframe(hay);
    const bool hay_array = type_code(hay) == STRARRAY || frame;
    if (!hay_array && !single_text(hay)) return wrong_type(1);
    // A dataframe needle is the text of its first cell.
    std::string frame_needle;
    // The text is copied into frame_needle because t can point into buf, which ends with this
    // block, while the searches run further down.
    if (value_is_dataframe(needle)) {
        char buf[64];
        const char* t = dataframe_element_text(ws, needle, 0, 0, buf, sizeof buf);
        if (!t || !*t)
            return report_arg_errorf(ctx, opcode, needle, nargs, 0, stack, hash, top,
                                     ERR_INVALID_ARGUMENT, "cannot be an empty string");
        frame_needle = t;
    }
    if (frame) {
        const char* name = intrinsic_name_by_code(opcode);
        if (!strs::dataframe_has_columns(ws, hay)) {
            if (backward) return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
            return report_arg_errorf(ctx, opcode, hay, nargs, 0, stack, hash, top,
                                     ERR_INVALID_ARGUMENT, "does not contain column metainfo");
        }
        // Every column is checked before any cell is searched, so one column that is not text
        // refuses the whole dataframe, and the cell loop below can ask for column text without
        // testing the metadata again.
        for (int64_t c = 0; c < hay->cols; ++c) {
            const columnMetadata* meta = strs::dataframe_column(ws, hay, c);
            if (meta && strs::text_column(meta)) continue;
            const char* what =
                meta ? "must be a string or category type" : "does not contain metadata";
            if (backward) {
                intrinsic_errorf(ws, "%s: column %d %s", name, int(c + 1), what);
                return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
            }
            return report_arg_errorf(ctx, opcode, hay, nargs, 0, stack, hash, top,
                                     ERR_INVALID_ARGUMENT, "column %d %s", int(c + 1), what);
        }
    }
    // A dataframe needle has already been reduced to one text, so it counts as a STRING and skips
    // the shape rules for string arrays.
    const uint32_t nt = value_is_dataframe(needle) ? STRING : type_code(needle);
    if (nt == STRARRAY) {
        // Each dimension of the needle must be 1 or equal that of the haystack. A 3x2 haystack
        // takes needles of 1x1, 1x2, 3x1 or 3x2; a single text counts as 1x1, so it takes only a
        // 1x1 array.
        const int64_t hr = hay_array ? hay->rows : 1, hc = hay_array ? hay->cols : 1;
        if (needle->rows != 1 && needle->rows != hr)
            return report_arg_errorf(ctx, opcode, needle, nargs, 0, stack, hash, top,
                                     ERR_INVALID_ARGUMENT,
                                     "must have 1 row or the same number as input 1");
        if (needle->cols != 1 && needle->cols != hc)
            return report_arg_errorf(ctx, opcode, needle, nargs, 0, stack, hash, top,
                                     ERR_INVALID_ARGUMENT,
                                     "must have 1 column or the same number as input 1");
    } else if (!value_is_dataframe(needle) && !single_text(needle)) {
        return wrong_type(2);
    }
    // One text searched for one needle.
    auto search = [&](Text h, Text n, bool element_wise) -> double {
        if (backward) return double(find_last_from(h.p, n.p, h.n, n.n, start_value));
        // This test keeps h.n - s0 from wrapping below. s0 equal to h.n is allowed and searches an
        // empty span.
        if (s0 > h.n) return 0.0;
        // An empty needle finds nothing in a search with one needle. In an element-wise search it
        // goes on to find_first_in_span and matches at the start position itself.
        if (n.n == 0 && !element_wise) return 0.0;
        const uint64_t p = find_first_in_span(n.p, h.p + s0, n.n, h.n - s0);
        // Turns the position in the span back into one in the whole text. "banana" from start 3
        // has s0 = 2 and the span "nana"; "an" is found there at 2, which gives 4.
        return p ? double(p + s0) : 0.0;
    };
    int rc;
    try {
        // A 1x1 string array is treated as a single needle, including the rule for an empty one.
        const bool element_wise = nt == STRARRAY && needle->rows * needle->cols > 1;
        if (!hay_array) {
            Text h, n;
            strs::text_at(hay, 0, &h);
            if (value_is_dataframe(needle))
                n = Text{frame_needle.data(), frame_needle.size()};
            else
                strs::text_at(needle, 0, &n);
            // The number takes the place of the haystack in its own slot, and this happens only
            // after the search has read the text.
            rc = strs::store_numbers(ws, hay, 1, 1, {search(h, n, false)}, true);
        } else {
            const int64_t rows = hay->rows, cols = hay->cols;
            // The zeros also serve as the answer for dataframe cells without text, which the loop
            // skips.
            std::vector<double> out(size_t(rows * cols), 0.0);
            for (int64_t r = 0; r < rows; ++r) {
                for (int64_t c = 0; c < cols; ++c) {
                    Text h, n;
                    char cell[64];
                    if (frame) {
                        const double x = static_cast<const double*>(hay->data)[r * cols + c];
                        const char* t = column_cell_text(strs::dataframe_column(ws, hay, c), cell,
                                                         sizeof cell, nullptr, x);
                        if (!t) continue;
                        h = Text{t, strlen(t)};
                    } else {
                        strs::text_at(hay, r * cols + c, &h);
                    }
                    // Picks the needle for cell (r, c), with a dimension of 1 repeated. For the
                    // cell r = 2, c = 1, a 1x2 needle gives 0 * 2 + 1 = 1 and a 3x1 needle gives 2
                    // * 1 + 0 = 2.
                    const int64_t k = element_wise ? (needle->rows > 1 ? r : 0) * needle->cols +
                                                         (needle->cols > 1 ? c : 0)
                                                   : 0;
                    if (value_is_dataframe(needle))
                        n = Text{frame_needle.data(), frame_needle.size()};
                    else
                        strs::text_at(needle, k, &n);
                    out[size_t(r * cols + c)] = search(h, n, element_wise);
                }
            }
            rc = strs::store_numbers(ws, hay, rows, cols, out, false);
        }
    } catch (const std::exception&) {
        // A failed allocation in the strings or the vector must not leave the handler as an
        // exception, so it becomes an engine error code.
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // The release starts above the haystack, because that slot now holds the result. Its
    // descriptor moves to the marker in the next line, and releasing it would free what is being
    // returned.
    for (int i = marker + 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = *hay;
    return marker;
}

// The zero-terminated form of a text, as indsav and strreplace read them.
Text c_text(Text t) {
    // Only the view gets shorter: the bytes are neither copied nor changed, so the result lives no
    // longer than the text it came from.
    return Text{t.p, strs::bounded_length(t.p, t.n)};
}

// Bytes after the first zero do not count, so padded array elements and plain strings compare
// equal when their visible text is equal. Case matters, since the bytes are compared as they are.
bool same_text(Text a, Text b) {
    a = c_text(a);
    b = c_text(b);
    return a.n == b.n && memcmp(a.p, b.p, a.n) == 0;
}

// The search or replace argument of strreplace: its zero-terminated text, or
// an engine error.
int replace_argument(const ValueDescriptor* v, int wrong_type, Text* out) {
    // A zero-length text passes here. The caller refuses it as the search text but accepts it as
    // the replacement, which then deletes the occurrences. The wrong_type code lets the caller say
    // which input was at fault.
    if (type_code(v) == STRING) {
        if (!v->data || v->cols < 1) return ERR_NOT_INITIALIZED;
    } else if (type_code(v) == STRARRAY) {
        if (!v->data || v->rows * v->cols == 0) return ERR_NOT_INITIALIZED;
        if (v->rows * v->cols != 1) return ERR_WRONG_SIZE;
    } else {
        return wrong_type;
    }
    strs::text_at(v, 0, out);
    *out = c_text(*out);
    return 0;
}

// text with every occurrence of search replaced; the count of them.
uint64_t replace_all(Text text, Text search, Text replace, std::string& out) {
    // search must not be empty: it would match at 1 each time without moving at, and the loop
    // would never end. intrinsic_strreplace checks this before any call.
    uint64_t count = 0;
    const Text t = c_text(text);
    uint64_t at = 0;
    while (at < t.n) {
        const uint64_t p = find_first_in_span(search.p, t.p + at, search.n, t.n - at);
        if (!p) break;
        out.append(t.p + at, p - 1);
        out.append(replace.p, replace.n);
        // Continues behind the matched text, so matches do not overlap and the replacement is not
        // searched again. "aaa" with "aa" replaced by "b" has one match, at becomes 2, and the
        // rest gives "ba".
        at += p - 1 + search.n;
        ++count;
    }
    // The rest after the last match is always added, so out holds the complete text even when the
    // count is 0.
    out.append(t.p + at, t.n - at);
    return count;
}

// Both views borrow from the argument slots on the stack, which therefore must not be released
// until category_string_op has returned.
struct ReplaceArgs {
    Text search;
    Text replace;
};

// A dataframe label with every occurrence of the search text replaced (the
// label function of category_string_op); null when out of memory.
char* label_replace(const char* label, void* args) {
    const auto* a = static_cast<const ReplaceArgs*>(args);
    try {
        std::string out;
        replace_all(Text{label, std::strlen(label)}, a->search, a->replace, out);
        // strdup loses nothing here, since the label and both arguments end at their first zero
        // byte. The new block comes from malloc and passes to the caller.
        return strdup(out.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

int intrinsic_strindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    return search_handler(ws, ctx, stack, hash, top, STRINDX);
}

int intrinsic_strrindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    return search_handler(ws, ctx, stack, hash, top, STRRINDX);
}

// For each text of the first operand, gives the one-based position of the first equal text in the
// second, or the missing value if there is none. The operands are the top two slots, and the
// result replaces the lower one.
int intrinsic_indsav(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* needle = &stack[top - 1];
    ValueDescriptor* hay = &stack[top];
    if (needle->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const uint32_t nt = type_code(needle), ht = type_code(hay);
    if ((nt != STRING && nt != STRARRAY) || (ht != STRING && ht != STRARRAY))
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    if ((nt == STRARRAY && needle->cols != 1) || (ht == STRARRAY && hay->cols != 1))
        return raise_error(ws, stack, hash, top, ERR_NOT_COLUMN);
    double missing;
    const uint64_t bits = MISSING_DOT_BITS;
    // Copies the bits as they are, so that the double has exactly this pattern and no numeric
    // conversion takes place.
    memcpy(&missing, &bits, 8);
    int rc;
    try {
        const int64_t n = strs::text_count(needle), m = strs::text_count(hay);
        std::vector<double> out(size_t(n), missing);
        for (int64_t i = 0; i < n; ++i) {
            Text a;
            strs::text_at(needle, i, &a);
            for (int64_t j = 0; j < m; ++j) {
                Text b;
                strs::text_at(hay, j, &b);
                if (same_text(a, b)) {
                    // The break makes the first of several equal texts win: "b" looked up in "a",
                    // "b", "b" gives 2.
                    out[size_t(i)] = ht == STRING ? 1.0 : double(j + 1);
                    break;
                }
            }
        }
        // The needle's slot is overwritten only now, when no view into its texts is needed any
        // more.
        rc = strs::store_numbers(ws, needle, n, 1, out, nt == STRING);
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, hay);
    return top - 1;
}

// Works on the top three slots, the text, the search text and the replacement, and leaves the
// result in the slot of the text. The two upper slots are released only on success.
int intrinsic_strreplace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 3) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* str = &stack[top - 2];
    if (str->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (str->rows == 0 || str->cols == 0)
        return raise_error(ws, stack, hash, top, ERR_NOT_INITIALIZED);
    // These are views into the two upper slots, so those values must stay alive until the
    // replacing is done.
    Text search, replace;
    if (int rc = replace_argument(&stack[top - 1], ERR_INPUT2_TYPE, &search))
        return raise_error(ws, stack, hash, top, rc);
    if (int rc = replace_argument(&stack[top], ERR_INPUT3_TYPE, &replace))
        return raise_error(ws, stack, hash, top, rc);
    if (search.n == 0) return raise_error(ws, stack, hash, top, ERR_NULL_STRING);
    int rc = 0;
    try {
        if (value_is_dataframe(str)) {
            ReplaceArgs args{search, replace};
            rc = category_string_op(ws, str, label_replace, &args);
        } else if (type_code(str) == STRING) {
            Text t;
            strs::text_at(str, 0, &t);
            std::string out;
            // With no occurrence the string is left as it is and nothing is stored. Otherwise out
            // is a separate buffer, so t may lose its data when the slot is overwritten.
            if (replace_all(t, search, replace, out))
                rc = strs::store_string(ws, str, out.data(), out.size());
        } else if (type_code(str) == STRARRAY) {
            const int64_t n = str->rows * str->cols;
            std::vector<std::string> out(static_cast<size_t>(n));
            // Counts the elements that changed, not the occurrences inside them.
            uint64_t count = 0;
            for (int64_t k = 0; k < n; ++k) {
                Text t;
                strs::text_at(str, k, &t);
                // replace_all stops at the first zero byte, so an element without a match is
                // filled again from its full length and keeps the bytes behind that zero.
                if (replace_all(t, search, replace, out[size_t(k)]))
                    ++count;
                else
                    out[size_t(k)].assign(t.p, t.n);
            }
            // If no element changed, the original array stays in place and the copies are dropped.
            if (count) rc = strs::store_strarray(ws, str, str->rows, str->cols, out);
        } else {
            rc = ERR_TYPE_MISMATCH;
        }
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, &stack[top - 1]);
    value_release_typed(ws, &stack[top]);
    return top - 2;
}
