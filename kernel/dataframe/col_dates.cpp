// Date columns: setcoldateformats and asdate (giving columns the date type
// and a format, parsing their cells into POSIX seconds) and
// getcoldateformats.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "date_text.h"
#include "datetime.h"
#include "error_numbers.h"
#include "opcodes.h"
#include "errors.h"

using namespace df;

namespace {

constexpr const char* kDefaultDateTime = "%Y-%m-%d %H:%M:%S.%L";
constexpr const char* kConformColumns = "must conform with symbol column count.";
constexpr const char* kFewerIndices =
    "indices vector must have fewer elements than number of symbol columns";

// The length of the leading part of the default date-time format that a
// text in that layout covers: 0 for a date alone, 11, 14, 17 or 20 with the
// hour, minutes, seconds and milliseconds.
size_t covered_length(const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    const size_t n = strlen(p);
    if (n <= 10) return 0;
    if (strchr(p, '.')) return 20;
    const size_t colons = size_t(std::count(p, p + n, ':'));
    return colons >= 2 ? 17 : colons == 1 ? 14 : 11;
}

// The days from 1970-01-01 to a day of the proleptic Gregorian calendar;
// linear in the day of the month, so that a day past the month's end counts
// on into the next month, as timegm counts it.
int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A text of the format "%Y-%m-%d" in its plain form (four digits, a month of
// two from 01 to 12, a day of two from 01 to 31, then blanks only): its
// seconds, as strptime and timegm give them, at a small part of their cost
// (a column of dates calls this for every cell). False for any other text,
// which the general way reads.
bool plain_iso_date(const char* t, double* out) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digit(t[i])) return false;
    if (t[4] != '-' || t[7] != '-') return false;
    const int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    const int m = (t[5] - '0') * 10 + (t[6] - '0');
    const int d = (t[8] - '0') * 10 + (t[9] - '0');
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    const char* p = t + 10;
    while (*p == ' ') ++p;
    if (*p) return false;
    *out = double(days_from_civil(y, m, d) * 86400);
    return true;
}

// Parses text under format: "%s" seconds since 1970, the default date-time
// format in any leading part, or a strftime-style format (with %L for the
// milliseconds). False when the text does not fit the format.
bool parse_with_format(const char* text, const char* format, double* out, size_t* covered) {
    *covered = 0;
    if (std::strcmp(format, "%Y-%m-%d") == 0 && std::strlen(text) >= 10 &&
        plain_iso_date(text, out))
        return true;
    if (strcmp(format, "%s") == 0) {
        char* end = nullptr;
        const double v = strtod(text, &end);
        if (end == text) return false;
        while (*end == ' ') ++end;
        if (*end) return false;
        *out = v;
        return true;
    }
    if (strcmp(format, kDefaultDateTime) == 0) {
        if (!read_default_datetime(text, out)) return false;
        *covered = covered_length(text);
        return true;
    }
    struct tm tm {};
    tm.tm_mday = 1;
    int milli = 0;
    const char* p = text;
    std::string segment;
    for (const char* f = format;; ++f) {
        const bool at_l = f[0] == '%' && f[1] == 'L';
        if (at_l || !*f) {
            if (!segment.empty()) {
                p = strptime(p, segment.c_str(), &tm);
                if (!p) return false;
                segment.clear();
            }
            if (!*f) break;
            int digits = 0;
            for (; digits < 3 && *p >= '0' && *p <= '9'; ++digits, ++p)
                milli = milli * 10 + (*p - '0');
            if (digits == 0) return false;
            while (digits++ < 3) milli *= 10;
            ++f;
            continue;
        }
        segment += *f;
    }
    while (*p == ' ') ++p;
    if (*p) return false;
    *out = double(timegm(&tm)) + milli / 1000.0;
    return true;
}

struct DateJob {
    uint64_t column;
    uint32_t old_id;
    const char* format; // the list's text, null when defaulted
};

// Column i becomes a date column; its cells are parsed when parse is set.
// 0, 30, or -1 when the old record cannot be copied.
int date_column(WorkspaceInfo* ws, metainfoRecord* m, const ValueDescriptor* x, double* cells,
                const DateJob& job, bool omitted, bool asdate) {
    const uint64_t i = job.column;
    const columnMetadata* r0 = column_lookup(ws, job.old_id);
    if (job.old_id && !r0) return -1;
    m->ids[i] = r0 ? job.old_id : 0;
    columnMetadata* r = column_clone(ws, m, i, CLONE_NAME);
    m->ids[i] = r ? r->id : 0;
    if (!r) return r0 ? -1 : ERR_NO_MEMORY;
    if (!r0 && !metadata_default_column_name(ws, m, i)) return ERR_NO_MEMORY;
    r->type = COLUMN_DATE;
    const uint32_t old_type = r0 ? r0->type : COLUMN_NUMBER;
    const bool parse = asdate ? old_type != COLUMN_DATE : is_text_type(old_type);
    const char* f = job.format;
    const bool f_empty = !f || !*f;
    const char* pf =
        (omitted && old_type == COLUMN_NUMBER) ? "%s" : (f_empty ? kDefaultDateTime : f);
    size_t largest = 0;
    if (parse) {
        const int64_t rows = x->rows, cols = x->cols;
        char buf[1024];
        // A labelled column's cells are codes of few texts: each code's text
        // is parsed once, the result kept by the code (a small whole number)
        // for the cells that repeat it.
        const bool labelled = old_type != COLUMN_NUMBER && old_type != COLUMN_DATE;
        struct Parsed {
            double date;
            uint8_t state; // 0 not yet parsed, 1 a date, 2 no date
        };
        std::vector<Parsed> seen;
        constexpr double kMostCodes = double(1 << 22);
        for (int64_t row = 0; row < rows; ++row) {
            double& cell = cells[row * cols + int64_t(i)];
            if (!finite_cell(cell)) continue;
            Parsed* memo = nullptr;
            if (labelled && cell >= 0 && cell < kMostCodes && cell == std::floor(cell)) {
                const size_t k = size_t(cell);
                if (k >= seen.size()) seen.resize(std::max(k + 1, seen.size() * 2), Parsed{0, 0});
                memo = &seen[k];
                if (memo->state) {
                    cell = memo->state == 1 ? memo->date : missing_cell();
                    continue;
                }
            }
            std::string text;
            if (!labelled) {
                text = number_text(cell).substr(0, 63);
            } else {
                const char* t = column_value_text(r0, cell, buf, sizeof buf);
                text = t ? t : "";
            }
            double date;
            size_t covered = 0;
            const bool ok = parse_with_format(text.c_str(), pf, &date, &covered);
            if (memo) *memo = Parsed{ok ? date : 0, uint8_t(ok ? 1 : 2)};
            if (ok) {
                cell = date;
                if (covered > largest) largest = covered;
            } else {
                cell = missing_cell();
            }
        }
    }
    char* kept;
    if (strcmp(pf, "%s") == 0 || (f && strcmp(f, "%s") == 0))
        kept = strdup(default_date_format());
    else if (f_empty)
        kept = df_date_format_copy(largest);
    else
        kept = strdup(f);
    if (!kept) return ERR_NO_MEMORY;
    r->extra = kept;
    return 0;
}

} // namespace

int intrinsic_setcoldateformats(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 1, 3)) return rc;
    ValueDescriptor* x = c.arg(0);
    const bool asdate = opcode == ASDATE;
    if (c.n <= 2 && (type_code(x) == STRING || type_code(x) == STRARRAY)) {
        // Texts become a dataframe of date columns: each element parsed with
        // the format (the default date-time format when there is none).
        const char* f = c.n == 2 ? string_at(c.arg(1), 0) : nullptr;
        if (c.n == 2 && type_code(c.arg(1)) != STRING && type_code(c.arg(1)) != STRARRAY)
            return c.fail(ERR_TYPE_MISMATCH);
        const char* pf = f && *f ? f : kDefaultDateTime;
        const int64_t rows = type_code(x) == STRING ? 1 : x->rows;
        const int64_t cols = type_code(x) == STRING ? 1 : x->cols;
        double* cells = static_cast<double*>(malloc(size_t(rows * cols) * sizeof(double)));
        if (!cells) return c.fail(ERR_NO_MEMORY);
        size_t largest = 0;
        for (int64_t e = 0; e < rows * cols; ++e) {
            const char* t = string_at(x, e);
            size_t covered = 0;
            if (!t || !parse_with_format(t, pf, &cells[e], &covered)) cells[e] = missing_cell();
            if (covered > largest) largest = covered;
        }
        value_release(ws, x);
        value_set_matrix(x, cells, rows, cols);
        const size_t length = f && *f ? strlen(f) : largest;
        if (int rc = dataframe_all_date_columns(ws, x, length)) return c.fail(rc);
        if (f && *f && strcmp(f, "%s") != 0) {
            // The given format is the columns' own.
            const metainfoRecord* m = metainfo_of(ws, x);
            for (uint64_t j = 0; m && j < m->columns; ++j) {
                columnMetadata* r = column_lookup(ws, m->ids[j]);
                if (r && column_set_date_format(r, f)) return c.fail(ERR_NO_MEMORY);
            }
        }
        return finish_marked(c, 0);
    }
    if (int rc = prepare_changing(ws, x)) return c.fail(rc);
    const int64_t cols = x->cols;
    const bool omitted = c.n == 1;
    if (omitted && cols > 1)
        return c.failf(ERR_BAD_EXPRESSION,
                       "'format' argument can only be omitted for column vectors.");
    const ValueDescriptor* formats = omitted ? nullptr : c.arg(1);
    int64_t n = 1;
    if (formats) {
        if (type_code(formats) != STRING && type_code(formats) != STRARRAY)
            return c.fail(ERR_TYPE_MISMATCH);
        if (int rc = selector_count(formats, &n)) return c.fail(rc);
    }
    std::vector<int64_t> listed;
    if (c.n < 3) {
        if (n != cols) return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "%s", kConformColumns);
        for (int64_t i = 0; i < cols; ++i) listed.push_back(i);
    } else {
        int64_t k = 0;
        if (int rc = selector_count(c.arg(2), &k)) return c.fail(rc);
        if (k > cols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
        if (k != n)
            return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "must conform with indices argument size.");
        if (int rc = resolve_selector(ws, x, c.arg(2), &listed)) return c.fail(rc);
    }
    // A value that owns its cells (a temporary, a moved frame) is changed in
    // place: no one else sees them, and a failure ends with an error that
    // drops the value. Any other is copied first.
    const bool in_place = value_owns_data(x) && x->data && x->count;
    double* cells = in_place
                        ? static_cast<double*>(x->data)
                        : static_cast<double*>(malloc((x->count ? x->count : 1) * sizeof(double)));
    metainfoRecord* m = cells ? metainfo_copy_of_value(ws, x) : nullptr;
    if (!m) {
        if (!in_place) free(cells);
        return c.failf(ERR_NO_MEMORY, "could not create new metainfo");
    }
    if (!in_place) memcpy(cells, x->data, x->count * sizeof(double));
    std::vector<bool> is_listed(size_t(cols), false);
    std::vector<uint32_t> old_ids(size_t(cols), 0);
    for (int64_t i : listed) {
        if (!is_listed[size_t(i)]) old_ids[size_t(i)] = m->ids[i];
        is_listed[size_t(i)] = true;
        m->ids[i] = 0;
    }
    int rc = attach_others(ws, m, is_listed);
    int failed = 0;
    for (const auto& [col, pos] : sorted_pairs(listed)) {
        if (rc) break;
        if (m->ids[col]) column_release_by_id(ws, m->ids[col]);
        const DateJob job{uint64_t(col), old_ids[size_t(col)],
                          formats ? string_at(formats, pos) : nullptr};
        rc = date_column(ws, m, x, cells, job, omitted, asdate);
        if (rc < 0) failed = col + 1;
    }
    if (rc) {
        metainfo_destroy(m);
        if (!in_place) free(cells);
        if (rc < 0)
            return c.failf(ERR_INVALID_ARGUMENT, "column '%d' does not contain metadata", failed);
        return c.fail(rc);
    }
    if (value_owns_data(x)) {
        value_drop_metadata(ws, x);
        if (!in_place) free(x->data);
    }
    x->data = cells;
    x->type = (x->type & ~tw::NOT_OWNED) | tw::DATAFRAME;
    x->inl.d = double(m->key);
    return finish_marked(c, 0);
}

int intrinsic_getcoldateformats(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    std::vector<int64_t> listed;
    if (int rc = begin_reading(
            c, "in '%s': internal error. symbol marked as having metadata but none found", &listed))
        return rc;
    ValueDescriptor* x = c.arg(0);
    std::vector<const char*> formats;
    for (int64_t i : listed) {
        const columnMetadata* r = column_of(ws, x, uint64_t(i));
        if (!r)
            return c.failf(ERR_INVALID_ARGUMENT,
                           "in 'getcoldateformats': column '%d' does not contain metadata",
                           int(i + 1));
        const char* f = r->type == COLUMN_DATE ? static_cast<const char*>(r->extra) : nullptr;
        formats.push_back(f ? f : "");
    }
    ValueDescriptor result{};
    if (int rc = value_set_string_array(&result, int64_t(formats.size()), 1, formats.data()))
        return c.fail(rc);
    value_release_typed(ws, x);
    *x = result;
    return finish_marked(c, 0);
}
