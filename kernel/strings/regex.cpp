// __regex_match and __regex_replace over RE2, called directly: every call
// compiles its patterns case-insensitively (UTF-8, errors logged, an 8 MiB
// budget per expression) and passes texts with their full length, so zero
// bytes inside a text count. A pattern RE2 rejects matches nothing.
#include <re2/re2.h>

#include <memory>
#include <exception>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "enorvik.h"
#include "errors.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

// From this many texts on, __regex_replace runs on the worker threads.
constexpr int64_t PARALLEL_FROM_TEXTS = 8192;

// A pattern whose compiled form outgrows the budget fails to compile, so it leaves ok() false just
// as a malformed pattern does.
RE2::Options regex_options() {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingUTF8);
    o.set_log_errors(true);
    o.set_max_mem(int64_t{8} << 20);
    o.set_case_sensitive(false);
    return o;
}

// The result is non-null even for a rejected pattern; the failure shows only in ok(), which
// callers test before use.
std::unique_ptr<RE2> compile(Text pattern, const RE2::Options& options) {
    return std::make_unique<RE2>(re2::StringPiece(pattern.p, pattern.n), options);
}

// The search is unanchored: pattern "b" matches "ABC", and an empty pattern matches every text.
// Testing ok() first keeps a rejected expression out of PartialMatch.
bool matches(const RE2& re, Text text) {
    return re.ok() && RE2::PartialMatch(re2::StringPiece(text.p, text.n), re);
}

struct Shape {
    int64_t rows, cols;
};

// A STRING counts as one text, so its own rows and cols are not consulted here.
Shape shape_of(const ValueDescriptor* v) {
    return type_code(v) == STRING ? Shape{1, 1} : Shape{v->rows, v->cols};
}

} // namespace

// Patterns lie at top - 1 and texts at top. The matrix of 1s and 0s replaces the patterns, whose
// slot becomes the new top of the stack.
int intrinsic_regex_match(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* pats = &stack[top - 1];
    ValueDescriptor* texts = &stack[top];
    if ((pats->type | texts->type) & tw::TARGET)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    for (const ValueDescriptor* v : {pats, texts})
        if ((type_code(v) != STRING && type_code(v) != STRARRAY) || !v->data)
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const Shape p = shape_of(pats), t = shape_of(texts);
    const int64_t np = p.rows * p.cols, nt = t.rows * t.cols;
    int rc;
    try {
        const RE2::Options options = regex_options();
        std::vector<double> out;
        Shape r;
        auto text = [&](const ValueDescriptor* v, int64_t k) {
            Text x;
            strs::text_at(v, k, &x);
            return x;
        };
        // Equal shapes are tested first and pair element k with element k, so two 1 x 3 arrays
        // give 1 x 3 and not a table. Two empty arrays of the same shape also end here, with no
        // results.
        if (p.rows == t.rows && p.cols == t.cols) {
            r = p;
            for (int64_t k = 0; k < np; ++k)
                out.push_back(matches(*compile(text(pats, k), options), text(texts, k)));
        } else if (np == 1) {
            // One pattern is compiled once, outside the loop, and the result takes the shape of
            // the texts.
            r = t;
            const auto re = compile(text(pats, 0), options);
            for (int64_t k = 0; k < nt; ++k) out.push_back(matches(*re, text(texts, k)));
        } else if (nt == 1) {
            r = p;
            for (int64_t k = 0; k < np; ++k)
                out.push_back(matches(*compile(text(pats, k), options), text(texts, 0)));
        } else if (p.cols == 1 && t.rows == 1) {
            // A column of patterns against a row of texts gives a table filled row by row: 3
            // patterns and 4 texts make 3 x 4, and pattern 2 with text 1 lands at 2 * 4 + 1 = 9.
            r = Shape{p.rows, t.cols};
            for (int64_t i = 0; i < p.rows; ++i) {
                const auto re = compile(text(pats, i), options);
                for (int64_t j = 0; j < t.cols; ++j) out.push_back(matches(*re, text(texts, j)));
            }
        } else if (p.rows == 1 && t.cols == 1) {
            // Here patterns run along the columns. Looping over them on the outside compiles each
            // once, but results then arrive column by column, so out is sized beforehand and
            // written by index: with 3 patterns, text 1 and pattern 2 go to 1 * 3 + 2 = 5.
            r = Shape{t.rows, p.cols};
            out.assign(size_t(r.rows * r.cols), 0.0);
            for (int64_t j = 0; j < p.cols; ++j) {
                const auto re = compile(text(pats, j), options);
                for (int64_t i = 0; i < t.rows; ++i)
                    out[size_t(i * r.cols + j)] = matches(*re, text(texts, i));
            }
        } else {
            return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
        }
        // Storing waits until the matching is over, because it overwrites the slot the patterns
        // are read from.
        rc = strs::store_numbers(ws, pats, r.rows, r.cols, out, false);
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, texts);
    return top - 1;
}

// The texts lie at top - 2, the pattern at top - 1 and the rewrite at top; the result takes the
// slot of the texts.
int intrinsic_regex_replace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 3) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* str = &stack[top - 2];
    for (int i = top - 2; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    Text pattern, rewrite;
    // Only element 0 of a pattern or rewrite array is used.
    for (int i = 1; i <= 2; ++i) {
        const ValueDescriptor* v = &stack[top - 2 + i];
        if ((type_code(v) != STRING && type_code(v) != STRARRAY) || !v->data ||
            !strs::text_at(v, 0, i == 1 ? &pattern : &rewrite))
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    if ((type_code(str) != STRING && type_code(str) != STRARRAY) || !str->data)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    int rc;
    try {
        const RE2 re(re2::StringPiece(pattern.p, pattern.n), regex_options());
        // RE2 reads \0 in the rewrite as the whole match and \1 to \9 as groups: pattern "(a)(b)"
        // with rewrite "\2\1" turns "xAB" into "xBA".
        const re2::StringPiece with(rewrite.p, rewrite.n);
        auto replaced_by = [&](const RE2& expression, int64_t k) {
            Text x;
            strs::text_at(str, k, &x);
            std::string s(x.p, x.n);
            // With a rejected expression the copy is returned unchanged.
            if (expression.ok()) RE2::GlobalReplace(&s, expression, with);
            return s;
        };
        auto replaced = [&](int64_t k) { return replaced_by(re, k); };
        if (type_code(str) == STRING) {
            const std::string s = replaced(0);
            rc = strs::store_string(ws, str, s.data(), s.size());
        } else {
            const int64_t n = str->rows * str->cols;
            std::vector<std::string> out(static_cast<size_t>(n));
            // Each text is replaced on its own, so a long array is shared
            // out over the worker threads, each with the expression compiled
            // for itself (the threads of one compiled expression would queue
            // for its cache of matching states); every text comes out as it
            // would one by one.
            const int threads = n < PARALLEL_FROM_TEXTS ? 1 : engine_max_threads();
            // A rejected expression stays on this path whatever the length, since its texts are
            // merely copied and compiling it again per worker would gain nothing.
            if (threads <= 1 || !re.ok()) {
                for (int64_t k = 0; k < n; ++k) out[size_t(k)] = replaced(k);
            } else {
                // Each thread's pointer starts empty and is filled by the first range that thread
                // takes, then reused for its later ranges.
                tbb::enumerable_thread_specific<std::unique_ptr<RE2>> own;
                tbb::task_arena arena{threads};
                arena.execute([&] {
                    // Ranges of more than 1024 texts may be split, so 8192 texts make at most 8
                    // ranges. Workers write to separate elements of the presized out and need no
                    // lock; an exception in one of them reaches the catch below.
                    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024),
                                      [&](const tbb::blocked_range<int64_t>& r) {
                                          std::unique_ptr<RE2>& mine = own.local();
                                          if (!mine) mine = compile(pattern, regex_options());
                                          for (int64_t k = r.begin(); k < r.end(); ++k)
                                              out[size_t(k)] = replaced_by(*mine, k);
                                      });
                });
            }
            // An array comes back as a single column: 2 x 3 texts are stored as 6 x 1.
            rc = strs::store_strarray(ws, str, n, 1, out);
        }
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // The pattern and rewrite operands are released only now, because the workers compile from
    // pattern and each replacement reads the rewrite text.
    value_release_typed(ws, &stack[top - 1]);
    value_release_typed(ws, &stack[top]);
    return top - 2;
}
