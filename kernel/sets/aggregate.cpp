// modec (the most frequent value of every column) and __aggregate (one
// statistic of every column within the groups of rows that share a key
// column's value). Values are counted and groups found through the hash
// tables of the concurrent-containers layer; only the distinct keys are
// sorted, so the result rows come out in ascending key order.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "conc_sets.h"
#include "df_metadata.h"
#include "df_convert.h"
#include "error_numbers.h"
#include "errors.h"
#include "mkl.h"
#include "opcodes.h"
#include "ops/ew_parallel.h"
#include "sets/set_intrinsics.h"
#include "sort_orders.h"

namespace {

// The bit pattern is copied as it is, without a numeric conversion.
const double kMissing = [] {
    double d;
    std::memcpy(&d, &MISSING_DOT_BITS, sizeof d);
    return d;
}();

// The shift leaves the sign, the 11 exponent bits and the top four fraction bits, and the mask
// drops the sign. Infinity gives exactly 0x7FF0 and so counts as an ordinary value; a quiet NaN
// gives at least 0x7FF8.
inline bool nan_class(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

// The mode of every column of a row-major rows x cols array; 0 or 30.
int column_modes(const double* data, int64_t rows, int64_t cols, double* out) {
    // One table serves the whole call. It has to be cleared before each column, or counts from the
    // column before would enter the next mode.
    tbbGenericDoubleCountedDoubleHash table = tbbGenericDoubleCountedDoubleHashCreate();
    if (!table) return ERR_NO_MEMORY;
    for (int64_t j = 0; j < cols; ++j) {
        tbbGenericDoubleCountedDoubleHashClear(table);
        for (int64_t i = 0; i < rows; ++i) {
            const double v = data[i * cols + j];
            if (!nan_class(v) && tbbGenericDoubleCountedDoubleHashInsert(table, v, 0.0) < 0) {
                tbbGenericDoubleCountedDoubleHashFree(table);
                return ERR_NO_MEMORY;
            }
        }
        int32_t status = 0;
        double mode = kMissing;
        tbbGenericDoubleCountedDoubleHashMode(table, &mode, &status);
        // A zero status means that no mode was delivered, and the column's result is then the
        // missing value.
        out[j] = status ? mode : kMissing;
    }
    tbbGenericDoubleCountedDoubleHashFree(table);
    return 0;
}

enum class Method { Mean, Sum, Variance, Sd, Max, Min, Mode, Median };

// The method by the beginning of its text, in the order the names are tried.
bool method_of(const char* text, Method* m) {
    struct Name {
        const char* prefix;
        Method method;
    };
    static const Name names[] = {{"mean", Method::Mean},         {"sum", Method::Sum},
                                 {"variance", Method::Variance}, {"sd", Method::Sd},
                                 {"max", Method::Max},           {"min", Method::Min},
                                 {"mode", Method::Mode},         {"median", Method::Median}};
    for (const Name& n : names)
        if (std::strncmp(text, n.prefix, std::strlen(n.prefix)) == 0) {
            *m = n.method;
            return true;
        }
    return false;
}

// This text is spliced into a format string that is then formatted once more, so it must not
// contain a percent sign.
constexpr const char* kOptions = "Supported options: \"mean\", \"min\", \"max\", \"median\", "
                                 "\"mode\", \"sum\", \"variance\" and \"sd\"";

// Posts a message formatted once into a 255-byte buffer, as finished text
// (a % in a user's method text is shown as typed).
void post_message(WorkspaceInfo* ws, const char* format, const char* a, const char* b) {
    char buf[255];
    // Arguments that the format does not use are ignored, which lets callers pass "" for b. Longer
    // text is cut to 254 characters.
    std::snprintf(buf, sizeof buf, format, a, b);
    intrinsic_errorf(ws, "%s", buf);
}

// The statistic of column j over each group into column c of the g x k
// result, group r's in row rank[r]; 0 or 30.
int group_statistic(const double* x, int64_t rows, int64_t cols, int64_t j, const int32_t* group,
                    const int64_t* rank, int64_t g, Method method, bool take_all, double* out,
                    int64_t k, int64_t c) {
    // Both are indexed by group number, in order of discovery; only at() translates to the sorted
    // result row.
    std::vector<double> sum(size_t(g), 0.0), count(size_t(g), 0.0);
    // With rank[r] = 2, k = 3 and c = 1 the cell is out[7]: the result is row-major, and c selects
    // the column being filled.
    auto at = [&](int64_t r) -> double& { return out[rank[r] * k + c]; };
    switch (method) {
    case Method::Mean:
    case Method::Sum:
    case Method::Variance:
    case Method::Sd: {
        for (int64_t i = 0; i < rows; ++i) {
            const double v = x[i * cols + j];
            // With take_all a NaN enters the sum and makes that group's result NaN; without it the
            // row counts neither in the sum nor in the count.
            if (!take_all && nan_class(v)) continue;
            sum[size_t(group[i])] += v;
            count[size_t(group[i])] += 1;
        }
        if (method == Method::Sum) {
            // A group whose values were all skipped has the sum 0, unlike the mean and the
            // variance, which are missing there.
            for (int64_t r = 0; r < g; ++r) at(r) = sum[size_t(r)];
            return 0;
        }
        std::vector<double> mean(static_cast<size_t>(g)), dev(static_cast<size_t>(g), 0.0);
        // An empty group divides 0 by 0 here. The quotient is not used: both branches below test
        // the count and store the missing value instead.
        for (int64_t r = 0; r < g; ++r) mean[size_t(r)] = sum[size_t(r)] / count[size_t(r)];
        if (method == Method::Mean) {
            for (int64_t r = 0; r < g; ++r)
                at(r) = count[size_t(r)] > 0 ? mean[size_t(r)] : kMissing;
            return 0;
        }
        // The variance needs a second pass because the means have to be complete first. The filter
        // must be the same as in the first pass, or the deviations would not match the counts.
        for (int64_t i = 0; i < rows; ++i) {
            const double v = x[i * cols + j];
            if (!take_all && nan_class(v)) continue;
            const double d = mean[size_t(group[i])] - v;
            dev[size_t(group[i])] += d * d;
        }
        for (int64_t r = 0; r < g; ++r) {
            const double n = count[size_t(r)];
            if (n == 0) {
                at(r) = kMissing;
                continue;
            }
            // The divisor is n - 1, so the values 1, 2, 3 with mean 2 and squared deviations 2
            // give the variance 1. A single value divides by 1 and gives 0 for a finite value.
            const double var = dev[size_t(r)] / (n > 1 ? n - 1 : 1);
            at(r) = method == Method::Sd ? std::sqrt(var) : var;
        }
        return 0;
    }
    case Method::Max:
    case Method::Min: {
        // The first ordinary value starts a group; a NaN never enters.
        std::vector<char> started(size_t(g), 0);
        // A group without an ordinary value keeps this. The started flags, not the cell's content,
        // decide whether best may be compared.
        for (int64_t r = 0; r < g; ++r) at(r) = kMissing;
        for (int64_t i = 0; i < rows; ++i) {
            const double v = x[i * cols + j];
            if (nan_class(v)) continue;
            double& best = at(group[i]);
            // The comparison is strict, so among equal values the first one stays. take_all plays
            // no part in this branch.
            if (!started[size_t(group[i])] || (method == Method::Max ? v > best : v < best)) {
                best = v;
                started[size_t(group[i])] = 1;
            }
        }
        return 0;
    }
    case Method::Median: {
        // The values gathered group by group, each stretch sorted in place.
        std::vector<int64_t> start(size_t(g) + 1, 0);
        for (int64_t i = 0; i < rows; ++i) {
            const double v = x[i * cols + j];
            // The count goes one place further on, so that the running sum turns counts into
            // starts: groups of 2, 0 and 3 values give start = 0, 2, 2, 5, and group r occupies
            // start[r] up to but not including start[r + 1].
            if (take_all || !nan_class(v)) ++start[size_t(group[i]) + 1];
        }
        for (int64_t r = 0; r < g; ++r) start[size_t(r) + 1] += start[size_t(r)];
        std::vector<double> values(static_cast<size_t>(start[size_t(g)]));
        // next moves forward as values are placed, while start has to stay intact for the sorting
        // loop.
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        for (int64_t i = 0; i < rows; ++i) {
            const double v = x[i * cols + j];
            // This condition has to match the one in the counting loop; otherwise a group would
            // write past its stretch.
            if (take_all || !nan_class(v)) values[size_t(next[size_t(group[i])]++)] = v;
        }
        for (int64_t r = 0; r < g; ++r) {
            double* v = values.data() + start[size_t(r)];
            const int64_t m = start[size_t(r) + 1] - start[size_t(r)];
            if (m == 0) {
                at(r) = kMissing;
                continue;
            }
            sort_doubles(v, m);
            // The two positions coincide for an odd count: m = 5 takes v[2] twice, m = 4 takes
            // v[1] and v[2]. Testing v[0] for a NaN relies on sort_doubles putting such values
            // first.
            at(r) = nan_class(v[0]) ? kMissing : (v[(m + 1) / 2 - 1] + v[(m + 2) / 2 - 1]) * 0.5;
        }
        return 0;
    }
    case Method::Mode: {
        // One table per group is held at the same time, so that a single pass over the rows fills
        // them together.
        std::vector<tbbGenericDoubleCountedDoubleHash> tables(size_t(g), nullptr);
        int err = 0;
        for (auto& t : tables)
            if (!(t = tbbGenericDoubleCountedDoubleHashCreate())) err = ERR_NO_MEMORY;
        // A failure ends the loops through err instead of returning, so that control still reaches
        // the release of the tables.
        for (int64_t i = 0; i < rows && !err; ++i) {
            const double v = x[i * cols + j];
            if (!take_all && nan_class(v)) continue;
            if (tbbGenericDoubleCountedDoubleHashInsert(tables[size_t(group[i])], v, 0.0) < 0)
                err = ERR_NO_MEMORY;
        }
        for (int64_t r = 0; r < g && !err; ++r) {
            int32_t status = 0;
            double mode = kMissing;
            tbbGenericDoubleCountedDoubleHashMode(tables[size_t(r)], &mode, &status);
            at(r) = status ? mode : kMissing;
        }
        for (auto t : tables) tbbGenericDoubleCountedDoubleHashFree(t);
        return err;
    }
    }
    return 0;
}

// No folded key (conc_key_bits) has these bits, a NaN other than the NaN
// key: a free slot.
constexpr uint64_t kFreeSlot = ~uint64_t(0);

// The groups of a key column in the order their keys first come: an open
// table of the folded key bits, linear probing, doubled when half full. A
// row costs one probe of a table that the distinct keys alone fill.
class KeyGroups {
  public:
    KeyGroups() { rehash(1024); }
    // The group of a key, a new one for a key not seen yet.
    inline int32_t group_of(uint64_t key) {
        // Probing ends because the table is at most half full between calls: a free slot exists on
        // the way round. The stored key is compared in full, since different keys may start at the
        // same slot.
        size_t i = slot(key);
        for (;;) {
            if (keys_[i] == key) return ids_[i];
            if (keys_[i] == kFreeSlot) break;
            i = (i + 1) & mask_;
        }
        // The number of keys seen so far becomes the new id, so ids run from 0 without gaps and
        // equal positions in order_.
        const auto id = int32_t(order_.size());
        keys_[i] = key;
        ids_[i] = id;
        // The key has to be in order_ before the growth test, because rehash rebuilds the table
        // from order_ alone. With 1024 slots the 513th key triggers the doubling to 2048.
        order_.push_back(key);
        if (order_.size() * 2 > keys_.size()) rehash(keys_.size() * 2);
        return id;
    }
    // The position of a key is its group number. The reference stays tied to this object, and
    // adding a new key may move the elements.
    const std::vector<uint64_t>& keys() const { return order_; }

  private:
    // The product's top bits select the slot; with 1024 slots shift_ is 54 and ten bits remain.
    // The shifts fold high bits into low ones first, because doubles such as 1.0 and 2.0 differ
    // only in their high bits and would otherwise barely affect the product.
    size_t slot(uint64_t k) const {
        return size_t(((k ^ (k >> 29) ^ (k >> 47)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    // The capacity has to be a power of two above 1: mask_ wraps the probe and shift_ is derived
    // from the single set bit. Ids survive the move, so group numbers already given out remain
    // valid.
    void rehash(size_t capacity) {
        keys_.assign(capacity, kFreeSlot);
        ids_.assign(capacity, 0);
        mask_ = capacity - 1;
        shift_ = 64 - __builtin_ctzll(capacity);
        for (size_t id = 0; id < order_.size(); ++id) {
            // Keys in order_ are distinct, so looking for a free slot is enough and no comparison
            // is needed.
            size_t i = slot(order_[id]);
            while (keys_[i] != kFreeSlot) i = (i + 1) & mask_;
            keys_[i] = order_[id];
            ids_[i] = int32_t(id);
        }
    }
    // keys_ and ids_ run in parallel, and an id has meaning only where the key is not kFreeSlot.
    std::vector<uint64_t> keys_;
    std::vector<int32_t> ids_;
    std::vector<uint64_t> order_;
    size_t mask_ = 0;
    int shift_ = 0;
};

// The group of every row (0 .. g-1), the keys in ascending order and the
// rank of each group among them; 0 or 30. A long key column is read in
// pieces on the worker threads, each with a table of its own, whose groups
// are then joined into one numbering: the groups' numbers may differ from a
// serial read, their keys and rows do not.
int build_group_index(const double* x, int64_t rows, int64_t cols, int64_t column,
                      std::vector<int32_t>* group, std::vector<double>* keys,
                      std::vector<int64_t>* rank) {
    const int threads = rows < ew::PARALLEL_MIN_ELEMENTS ? 1 : mkl::mkl_get_max_threads();
    const int64_t pieces = threads <= 1 ? 1 : threads;
    group->resize(size_t(rows));
    int32_t* g_of = group->data();
    // Neighbouring pieces share their boundary, so rows are neither lost nor read twice: 10 rows
    // in 4 pieces start at 0, 2, 5 and 7 and end at 10.
    auto piece_start = [&](int64_t p) { return rows * p / pieces; };
    std::vector<KeyGroups> local(static_cast<size_t>(pieces));
    auto read_piece = [&](int64_t p) {
        // Each piece writes its own range of g_of and its own table, so the workers need no lock.
        // In the parallel case the numbers stored here are local and are replaced below.
        KeyGroups& groups = local[size_t(p)];
        for (int64_t i = piece_start(p), end = piece_start(p + 1); i < end; ++i)
            g_of[i] = groups.group_of(conc_key_bits(x[i * cols + column]));
    };
    KeyGroups all;
    if (pieces == 1) {
        read_piece(0);
        all = std::move(local[0]);
    } else {
        tbb::task_arena arena(threads);
        arena.execute([&] { tbb::parallel_for(int64_t(0), pieces, read_piece); });
        // to_all[p] turns local group numbers into joint ones. If piece 0 found the keys 5, 3 and
        // piece 1 found 3, 7, the joint order is 5, 3, 7 and the maps are {0, 1} and {1, 2}.
        std::vector<std::vector<int32_t>> to_all(static_cast<size_t>(pieces));
        for (int64_t p = 0; p < pieces; ++p)
            for (uint64_t key : local[size_t(p)].keys())
                to_all[size_t(p)].push_back(all.group_of(key));
        // The renumbering may start only after the maps are complete. It uses the same piece
        // limits as the first pass, since a row's local number makes sense only with its own
        // piece's map.
        arena.execute([&] {
            tbb::parallel_for(int64_t(0), pieces, [&](int64_t p) {
                const int32_t* map = to_all[size_t(p)].data();
                for (int64_t i = piece_start(p), end = piece_start(p + 1); i < end; ++i)
                    g_of[i] = map[g_of[i]];
            });
        });
    }
    const std::vector<uint64_t>& first = all.keys();
    const int64_t g = int64_t(first.size());
    keys->resize(size_t(g));
    // The folded bits are turned back into doubles, so the keys can be sorted by value and
    // returned.
    for (int64_t r = 0; r < g; ++r) std::memcpy(&(*keys)[size_t(r)], &first[size_t(r)], 8);
    sort_doubles(keys->data(), g);
    rank->resize(size_t(g));
    // Sorting loses the group numbers, so each key is looked up again; folding a stored key has to
    // give the same bits for this to find its group. Keys first met as 5, 3, 7 sort to 3, 5, 7 and
    // give rank = {1, 0, 2}.
    for (int64_t r = 0; r < g; ++r)
        (*rank)[size_t(all.group_of(conc_key_bits((*keys)[size_t(r)])))] = r;
    return 0;
}

} // namespace

int intrinsic_modec(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    // The frame's top is the limit below which the caller's values lie, so at least one value has
    // to stand above it.
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    // A scalar is its own mode and stays in its slot.
    if (type_code(x) == SCALAR) return top;
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_NOT_DENSE_MATRIX);
    if (value_is_complex(x)) return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    const int64_t cols = x->cols;
    // At least one element is requested, because malloc(0) may return null and would look like a
    // failure.
    auto* out = static_cast<double*>(std::malloc(size_t(cols > 0 ? cols : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (int err = column_modes(static_cast<const double*>(x->data), x->rows, cols, out)) {
        std::free(out);
        return raise_error(ws, stack, holder, top, err);
    }
    // The argument is released only after the modes are computed, since column_modes reads its
    // data directly and the result reuses the slot.
    value_release(ws, x);
    if (cols == 1) {
        value_set_scalar(x, out[0]);
        std::free(out);
    } else {
        // The buffer is not freed on this path: it becomes the data of the result, a column vector
        // with one mode per input column.
        value_set_matrix(x, out, cols, 1);
    }
    return top;
}

int intrinsic_internal_aggregate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* holder, int top) {
    static const char* const kName = "__aggregate";
    if (top - 2 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(2, 4, INTERNAL_AGGREGATE, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 4, INTERNAL_AGGREGATE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    // The arguments lie above the marker in the order data, method, key column, take-all flag, the
    // last two optional. The marker's slot later receives the result.
    const int marker = top - nargs;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[marker + 1];
    ValueDescriptor* method_arg = &stack[marker + 2];
    if (type_code(x) != MAT || value_is_complex(x))
        return report_arg_error(ctx, INTERNAL_AGGREGATE, x, nargs, 0, stack, holder, top,
                                ERR_INPUT1_DENSE);
    // One column serves as the key, so at least one more is needed to have something to aggregate.
    if (x->cols < 2) {
        post_message(ws, "Error in '%s': first input must have more than one column\n", kName, "");
        return report_arg_error(ctx, INTERNAL_AGGREGATE, x, nargs, 0, stack, holder, top,
                                ERR_INCORRECT_INPUT);
    }
    const char* text = type_code(method_arg) == STRING     ? value_string_ptr(method_arg)
                       : type_code(method_arg) == STRARRAY ? value_string_ptr_at(method_arg, 0)
                                                           : nullptr;
    if (!text) {
        char format[255];
        // The text is formatted in two steps: %%s survives this one as %s and is filled with the
        // function name by post_message.
        std::snprintf(format, sizeof format, "Error in '%%s': second input must be a string. %s\n",
                      kOptions);
        post_message(ws, format, kName, "");
        return report_arg_error(ctx, INTERNAL_AGGREGATE, method_arg, nargs, 0, stack, holder, top,
                                ERR_INPUT2_TYPE);
    }
    const int64_t rows = x->rows, cols = x->cols;
    // Zero-based; without a third argument the first column is the key.
    int64_t column = 0;
    if (nargs >= 3) {
        ValueDescriptor* c = &stack[marker + 3];
        if (type_code(c) == STRING || type_code(c) == STRARRAY) {
            // A text names a dataframe column, or a generic column X1, X2, ...
            const int64_t index = column_index_from_value(ws, x, c, 0);
            // A negative index carries an error number with its sign reversed.
            if (index < 0)
                return report_arg_error(ctx, INTERNAL_AGGREGATE, c, nargs, 0, stack, holder, top,
                                        int(-index));
            column = index;
        } else {
            int bad = 0;
            const double v = value_get_scalar(c, &bad);
            // The number is one-based and its fraction is cut off, so 2.9 selects the second
            // column. A value that cannot be read becomes 0 and appears as such in the message.
            const int64_t n = bad ? 0 : truncate_to_int64(v);
            if (bad || n < 1 || n > cols) {
                char number[32];
                std::snprintf(number, sizeof number, "%lld", static_cast<long long>(n));
                post_message(ws, "column '%s' is invalid\n", number, "");
                return report_arg_error(ctx, INTERNAL_AGGREGATE, c, nargs, 0, stack, holder, top,
                                        ERR_INDEX_RANGE);
            }
            column = n - 1;
        }
    }
    bool take_all = false;
    if (nargs == 4) {
        int bad = 0;
        const double v = value_get_scalar(&stack[top], &bad);
        if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
        // The flag is rounded before the test: 0.4 counts as off, 0.5 as on.
        take_all = truncate_to_int32(std::round(v)) != 0;
    }
    Method method;
    // The method's text is tested after the column and the flag, so an error in one of those is
    // reported first.
    if (!method_of(text, &method)) {
        char format[255];
        std::snprintf(format, sizeof format,
                      "Error in '%%s': requested method: \"%%s\" invalid. %s\n", kOptions);
        post_message(ws, format, kName, text);
        return report_arg_error(ctx, INTERNAL_AGGREGATE, method_arg, nargs, 0, stack, holder, top,
                                ERR_INCORRECT_INPUT);
    }
    const auto* data = static_cast<const double*>(x->data);
    std::vector<int32_t> group;
    std::vector<double> keys;
    std::vector<int64_t> rank;
    double* out = nullptr;
    int err = 0;
    // The vectors report a lack of memory by throwing, also from the worker threads, whose
    // exceptions TBB passes on to the caller. It is turned into an error number here, so that the
    // intrinsic ends through raise_error.
    try {
        err = build_group_index(data, rows, cols, column, &group, &keys, &rank);
    } catch (...) {
        err = ERR_NO_MEMORY;
    }
    const int64_t g = int64_t(keys.size());
    if (!err) {
        // The result has as many columns as the input, the key first and the others after it, and
        // one row per group.
        out = static_cast<double*>(
            std::malloc(size_t(g > 0 ? g : 1) * size_t(cols) * sizeof(double)));
        if (!out) err = ERR_NO_MEMORY;
    }
    if (!err) {
        // keys is sorted already, so its position is the result row, the same row that rank gives
        // to the group.
        for (int64_t r = 0; r < g; ++r) out[r * cols] = keys[size_t(r)];
        // c advances only for columns that are aggregated. With 4 columns and key column 2, the
        // input columns 0, 1 and 3 go to the result columns 1, 2 and 3.
        int64_t c = 1;
        try {
            for (int64_t j = 0; j < cols && !err; ++j)
                if (j != column)
                    err = group_statistic(data, rows, cols, j, group.data(), rank.data(), g, method,
                                          take_all, out, cols, c++);
        } catch (...) {
            err = ERR_NO_MEMORY;
        }
    }
    if (err) {
        // out may still be null here, which free accepts.
        std::free(out);
        return raise_error(ws, stack, holder, top, err);
    }
    // A dataframe keeps its column metadata, the group column's moved to the
    // front as the result's columns are.
    if (int rc = aggregate_result_install(ws, x, uint64_t(column), out, g))
        return raise_error(ws, stack, holder, top, rc);
    // Starts after the data argument, because that slot now holds the result.
    for (int i = marker + 2; i <= top; ++i) value_release(ws, &stack[i]);
    // The result moves down to the marker's slot by a plain copy of the descriptor. The old slot
    // is then made a scalar, so that the data is not held by two descriptors, and the marker's
    // position becomes the new top.
    stack[marker] = *x;
    x->type = tw::SCALAR_WORD;
    return marker;
}
