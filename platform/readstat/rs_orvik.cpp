// The rs_orvik_ functions: each runs one pass of the reader and hands its
// findings over as malloc'ed blocks in the layouts the engine takes over as
// value data (text lists as StringArrayData, numbers as doubles in row
// order); a context keeps a file's columns and value labels for the
// lookups of an open handle.
#include "rs_orvik.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rs_reader.h"

namespace {

// Atomic, because the setter and the reading calls may run on different threads.
std::atomic<rs_orvik_missing_text_fn> g_missing_text{nullptr};

// A StringArrayData block of the texts: n entries {offset, size with NUL},
// then the texts; null when there is none or memory runs out.
void* text_list(const std::vector<std::string>& texts) {
    // The texts "ab" and "c" give n = 2 and total = 3 + 2 = 5, so bytes = 37, rounded up to 40.
    // The entries are {0, 3} and {3, 2}; offsets count from the end of the entry table, not from
    // the start of the block.
    const size_t n = texts.size();
    if (n == 0) return nullptr;
    size_t total = 0;
    for (const std::string& t : texts) total += t.size() + 1;
    const size_t bytes = 16 * n + total;
    // Whole 8-byte words, zero-filled past the last text.
    auto* block = static_cast<char*>(std::calloc((bytes + 7) / 8, 8));
    if (!block) return nullptr;
    uint64_t offset = 0;
    char* area = block + 16 * n;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t size = texts[i].size() + 1;
        std::memcpy(block + 16 * i, &offset, 8);
        std::memcpy(block + 16 * i + 8, &size, 8);
        // Only the characters are copied; the NUL after each text is the zero that calloc left
        // there.
        std::memcpy(area + offset, texts[i].data(), texts[i].size());
        offset += size;
    }
    return block;
}

// A malloc'ed copy that the receiver takes over. Null stands for an empty list as well as for
// failed memory, so callers set their counts only after seeing a block.
double* number_block(const std::vector<double>& x) {
    if (x.empty()) return nullptr;
    auto* block = static_cast<double*>(std::malloc(x.size() * sizeof(double)));
    if (block) std::memcpy(block, x.data(), x.size() * sizeof(double));
    return block;
}

// The workspace's missing-value text, "." without the engine's answer.
const char* missing_text(void* workspace) {
    // Loaded once into a local, so that a callback replaced meanwhile cannot change between the
    // test and the call.
    const rs_orvik_missing_text_fn callback = g_missing_text.load();
    const char* text = callback ? callback(workspace) : nullptr;
    return text ? text : ".";
}

// The missing value the reader gives a system, tagged or user-defined
// missing cell.
bool is_missing_value(double x) {
    // This bit pattern is a NaN, which compares unequal even to itself, so the bits are compared.
    // Any other NaN does not count as missing.
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return bits == 0x7FFFFFFF00000000ull;
}

// Counts leave through int32_t out parameters, so callers test them here before narrowing.
bool fits_count(size_t n) {
    return n <= size_t(INT32_MAX);
}

// The messages of a failure as a list.
int fail(const rs::Result& r, void** messages, int32_t* count) {
    // Works on a copy and makes sure there is at least one message. Both out pointers are written
    // without a test, so they must be valid here. If the list itself cannot be allocated, the
    // count stays 0 and the status still tells of the failure.
    std::vector<std::string> m = r.messages;
    if (m.empty()) m.push_back("the file could not be read");
    *messages = text_list(m);
    *count = *messages ? int32_t(m.size()) : 0;
    return 1;
}

// Each reading call starts with this, so that a success leaves no messages from an earlier call.
void clear_messages(void** messages, int32_t* count) {
    if (messages) *messages = nullptr;
    if (count) *count = 0;
}

// What an open handle points to: the columns and label sets moved out of one reader pass. The
// lookup functions only read it, and rs_orvik_context_close deletes it.
struct Context {
    std::vector<rs::Column> columns;
    std::map<std::string, rs::LabelSet> label_sets;
};

// Finds the label set that a column, counted from 0, refers to by name. A column out of range,
// without a set name, with an unknown name or with an empty set gives null, so callers need one
// test. The result points into the context and ends with it.
const rs::LabelSet* labels_of(const Context& c, int32_t column) {
    if (column < 0 || size_t(column) >= c.columns.size()) return nullptr;
    const std::string& name = c.columns[size_t(column)].label_set;
    if (name.empty()) return nullptr;
    auto it = c.label_sets.find(name);
    return it == c.label_sets.end() || it->second.values.empty() ? nullptr : &it->second;
}

// The cells of a row range and a column selection, as numbers or texts.
int read_cells(const char* path, const char* encoding, void** messages, int32_t* message_count,
               bool as_text, const char* missing_text, const double* row_range,
               const double* selection, int32_t selection_count, rs::Result& r) {
    // Returns 0 with the cells in r, or 1 with the messages already handed over, so a caller just
    // returns 1. The row range and the selection reach the reader unchanged, unlike in
    // rs_orvik_data_ex, which converts both.
    rs::Request request;
    request.cells = true;
    request.as_text = as_text;
    request.missing_text = missing_text;
    if (row_range) {
        request.first_row = row_range[0];
        request.last_row = row_range[1];
    }
    // A null or empty selection leaves the request's list empty, so the choice of columns falls to
    // the reader.
    if (selection && selection_count > 0)
        request.selection.assign(selection, selection + selection_count);
    if (rs::read_file(path, "", encoding, request, r)) return fail(r, messages, message_count);
    // Checked after the read, when the real numbers of rows and columns are known; the message
    // replaces whatever the reader left in r.
    if (!fits_count(size_t(r.rows_read)) || !fits_count(size_t(r.selected))) {
        r.messages.assign(1, "the selection has more than 2147483647 rows or columns");
        return fail(r, messages, message_count);
    }
    return 0;
}

} // namespace

extern "C" {

// A null callback brings back the "." default. The change applies from the next lookup of the
// text.
void rs_orvik_set_missing_text(rs_orvik_missing_text_fn callback) {
    g_missing_text.store(callback);
}

int rs_orvik_context_open(const char* path, const char* second_path, const char* encoding,
                          void** messages, int32_t* message_count, int32_t* rows, int32_t* columns,
                          void** context) {
    clear_messages(messages, message_count);
    *rows = 0;
    *columns = 0;
    *context = nullptr;
    try {
        rs::Request request;
        // The row count is asked for because it is reported to the caller; no cells are requested
        // in this pass.
        request.count_rows = true;
        rs::Result r;
        if (rs::read_file(path, second_path, encoding, request, r))
            return fail(r, messages, message_count);
        // Tested before the context is made, so a file that is too large leaves nothing to delete.
        if (!fits_count(size_t(r.rows)) || !fits_count(r.columns.size())) {
            r.messages.assign(1, "the file has more than 2147483647 rows or columns");
            return fail(r, messages, message_count);
        }
        // The move empties r's columns, so the column count below is read from the new context.
        // The caller owns the handle until rs_orvik_context_close.
        auto* c = new Context{std::move(r.columns), std::move(r.label_sets)};
        *rows = int32_t(r.rows);
        *columns = int32_t(c->columns.size());
        *context = c;
        return 0;
    } catch (const std::bad_alloc&) {
        // An exception must not leave a C function, so it becomes status 1 with a message. The
        // pass's own data has been freed by now, which leaves room for the text.
        rs::Result r;
        r.messages.assign(1, "out of memory");
        return fail(r, messages, message_count);
    }
}

// The type codes go out as doubles in column order. A file without columns gives a null block and
// count 0, yet status 0; only a null context is an error. The count pointer may be null.
int rs_orvik_context_get_header_types_extended(void* context, double** types, int32_t* count,
                                               int32_t) {
    *types = nullptr;
    if (count) *count = 0;
    if (!context) return 1;
    const Context& c = *static_cast<Context*>(context);
    std::vector<double> t;
    for (const rs::Column& col : c.columns) t.push_back(col.type);
    *types = number_block(t);
    if (count && *types) *count = int32_t(t.size());
    return 0;
}

int rs_orvik_context_get_headers(void* context, void** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    if (!context) return 1;
    const Context& c = *static_cast<Context*>(context);
    // Names are copied into a new block, so they outlive the context.
    std::vector<std::string> n;
    for (const rs::Column& col : c.columns) n.push_back(col.name);
    *names = text_list(n);
    if (*names) *count = int32_t(n.size());
    return 0;
}

int rs_orvik_context_get_lookups(void* context, int32_t column, double** values,
                                 int32_t* value_count, void** labels, int32_t* label_count) {
    *values = nullptr;
    *value_count = 0;
    *labels = nullptr;
    *label_count = 0;
    if (!context) return 1;
    const rs::LabelSet* s = labels_of(*static_cast<Context*>(context), column);
    // A column without labels is an ordinary case: status 0 with both blocks null.
    if (!s) return 0;
    *values = number_block(s->values);
    // Each count follows its own block, so when one allocation fails its count stays 0 while the
    // other list may still be filled.
    if (*values) *value_count = int32_t(s->values.size());
    *labels = text_list(s->labels);
    if (*labels) *label_count = int32_t(s->labels.size());
    return 0;
}

int rs_orvik_context_get_lookup_idxs(void* context, double** indices, int32_t* count) {
    *indices = nullptr;
    *count = 0;
    if (!context) return 1;
    const Context& c = *static_cast<Context*>(context);
    // Positions count from 0, as rs_orvik_context_get_lookups expects them. With a labelled
    // number, a labelled string and an unlabelled number the list is {0}.
    std::vector<double> k;
    // A string column's labels name texts, which the lookups' numbers cannot
    // carry: the column keeps its texts.
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].type != rs::TYPE_STRING && labels_of(c, int32_t(i)))
            k.push_back(double(i));
    *indices = number_block(k);
    if (*indices) *count = int32_t(k.size());
    return 0;
}

int rs_orvik_context_get_datetime_idxs(void* context, double** indices, int32_t* count) {
    *indices = nullptr;
    *count = 0;
    if (!context) return 1;
    const Context& c = *static_cast<Context*>(context);
    std::vector<double> k;
    // Only date columns that also carry a time are listed, by position from 0; plain dates are
    // left out.
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].type == rs::TYPE_DATE && c.columns[i].datetime) k.push_back(double(i));
    *indices = number_block(k);
    if (*indices) *count = int32_t(k.size());
    return 0;
}

int rs_orvik_context_close(void* context) {
    // Deleting null does nothing, so closing a null handle also returns 0. Blocks handed out
    // earlier are separate allocations and stay valid.
    delete static_cast<Context*>(context);
    return 0;
}

int rs_orvik_headers(const char* path, const char* encoding, void** messages,
                     int32_t* message_count, void** names, int32_t* count) {
    clear_messages(messages, message_count);
    *names = nullptr;
    *count = 0;
    try {
        // The default request asks for neither cells nor a row count, as only the column names are
        // needed.
        rs::Request request;
        rs::Result r;
        if (rs::read_file(path, "", encoding, request, r)) return fail(r, messages, message_count);
        std::vector<std::string> n;
        for (const rs::Column& col : r.columns) n.push_back(col.name);
        *names = text_list(n);
        if (*names) *count = int32_t(n.size());
        return 0;
    } catch (const std::bad_alloc&) {
        rs::Result r;
        r.messages.assign(1, "out of memory");
        return fail(r, messages, message_count);
    }
}

int rs_orvik_data_only(const char* path, const char* encoding, void** messages,
                       int32_t* message_count, double** data, int32_t* rows, int32_t* columns,
                       const double* row_range, const double* selection, int32_t selection_count) {
    clear_messages(messages, message_count);
    *data = nullptr;
    *rows = 0;
    *columns = 0;
    try {
        rs::Result r;
        // No workspace is passed to this call, so "." stands in for the missing-value text; on
        // failure the messages are already set.
        if (read_cells(path, encoding, messages, message_count, false, ".", row_range, selection,
                       selection_count, r))
            return 1;
        *data = number_block(r.numbers);
        // Rows and columns are reported only along with a block: a range that matches no rows
        // gives null and 0 by 0 with status 0.
        if (*data) {
            *rows = int32_t(r.rows_read);
            *columns = int32_t(r.selected);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        rs::Result r;
        r.messages.assign(1, "out of memory");
        return fail(r, messages, message_count);
    }
}

int rs_orvik_string_data(void* workspace, const char* path, const char* encoding, void** messages,
                         int32_t* message_count, void** texts, int32_t* rows, int32_t* columns,
                         const double* row_range, const double* selection,
                         int32_t selection_count) {
    clear_messages(messages, message_count);
    *texts = nullptr;
    *rows = 0;
    *columns = 0;
    try {
        rs::Result r;
        // The workspace is asked for its missing-value text before the read, and that one text
        // serves the whole table.
        if (read_cells(path, encoding, messages, message_count, true, missing_text(workspace),
                       row_range, selection, selection_count, r))
            return 1;
        *texts = text_list(r.texts);
        // As with numbers, the dimensions stay 0 unless there is a text block to go with them.
        if (*texts) {
            *rows = int32_t(r.rows_read);
            *columns = int32_t(r.selected);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        rs::Result r;
        r.messages.assign(1, "out of memory");
        return fail(r, messages, message_count);
    }
}

int rs_orvik_data_ex(void* workspace, const char* path, const char* second_path,
                     const char* encoding, void** messages, int32_t* message_count,
                     double** numbers, int32_t* number_rows, int32_t* number_columns, void** texts,
                     int32_t* text_rows, int32_t* text_columns, int32_t names_wanted, void** names,
                     int32_t* name_count, const double* row_range, const double* string_columns,
                     int32_t string_count, const double* numeric_columns, int32_t numeric_count,
                     rs_orvik_progress_fn progress, void* context, const char* missing) {
    clear_messages(messages, message_count);
    *numbers = nullptr;
    *number_rows = *number_columns = 0;
    *texts = nullptr;
    *text_rows = *text_columns = 0;
    if (names) *names = nullptr;
    if (name_count) *name_count = 0;
    try {
        // A missing second path goes to the reader as an empty one, as in the calls that take no
        // second file.
        const char* catalog = second_path ? second_path : "";
        rs::Request request;
        request.cells = true;
        request.mixed = true;
        // {a, b} with b excluded, as the layer's {first, last} with last
        // included; b not above a reads to the end.
        if (row_range) {
            // Fractions are cut off and the start is raised to at least 1: {0, 4} reads rows 1 to
            // 3, and {2.9, 5.7} reads rows 2 to 4.
            const double a = row_range[0] < 1 ? 1 : std::trunc(row_range[0]);
            const double b = std::trunc(row_range[1]);
            request.first_row = a;
            request.last_row = b > a ? b - 1 : 0;
        }
        // Callers count columns from 1, the request from 0, so {1, 3} becomes {0, 2}. A null list
        // adds nothing.
        auto from_one = [](const double* list, int32_t n, std::vector<double>& out) {
            for (int32_t i = 0; list && i < n; ++i) out.push_back(list[i] - 1);
        };
        from_one(numeric_columns, numeric_count, request.selection);
        from_one(string_columns, string_count, request.text_selection);
        // Runs only when both lists are empty; one list alone is taken as the full choice and the
        // other stays empty.
        if (request.selection.empty() && request.text_selection.empty()) {
            // Every column by its own kind: a first pass learns the kinds.
            rs::Request look;
            rs::Result columns;
            if (rs::read_file(path, catalog, encoding, look, columns))
                return fail(columns, messages, message_count);
            // Everything but a string goes with the numbers, dates included: a number, a string
            // and a date give {0, 2} for the numbers and {1} for the texts.
            for (size_t i = 0; i < columns.columns.size(); ++i)
                (columns.columns[i].type == rs::TYPE_STRING ? request.text_selection
                                                            : request.selection)
                    .push_back(double(i));
        }
        // A text given by the caller comes before the workspace's own.
        request.missing_text = missing ? missing : missing_text(workspace);
        // Captures by value, handing the caller's context back with each share. The pass that
        // learns the column kinds reports no progress.
        if (progress) request.progress = [=](double share) { return progress(share, context); };
        rs::Result r;
        if (rs::read_file(path, catalog, encoding, request, r))
            return fail(r, messages, message_count);
        // Numbers and texts form two tables with the same rows but their own column counts, so
        // three counts are tested.
        if (!fits_count(size_t(r.rows_read)) || !fits_count(size_t(r.selected)) ||
            !fits_count(size_t(r.text_selected))) {
            r.messages.assign(1, "the selection has more than 2147483647 rows or columns");
            return fail(r, messages, message_count);
        }
        // Each table is filled on its own: a file with only string columns leaves the numbers null
        // and 0 by 0.
        if (r.selected > 0 && r.rows_read > 0) {
            *numbers = number_block(r.numbers);
            if (*numbers) {
                *number_rows = int32_t(r.rows_read);
                *number_columns = int32_t(r.selected);
            }
        }
        if (r.text_selected > 0 && r.rows_read > 0) {
            *texts = text_list(r.texts);
            if (*texts) {
                *text_rows = int32_t(r.rows_read);
                *text_columns = int32_t(r.text_selected);
            }
        }
        // Names are optional: without the flag or with either pointer null they are skipped and
        // the call still succeeds.
        if (names_wanted && names && name_count) {
            std::vector<std::string> n;
            for (const rs::Column& col : r.columns) n.push_back(col.name);
            *names = text_list(n);
            if (*names) *name_count = int32_t(n.size());
        }
        return 0;
    } catch (const std::bad_alloc&) {
        rs::Result r;
        r.messages.assign(1, "out of memory");
        return fail(r, messages, message_count);
    }
}

int32_t rs_orvik_cell_text(void* workspace, double x, int32_t kind, char* text, int32_t size) {
    std::string t;
    // The missing value is tested first, whatever the kind, or it would be formatted as a date or
    // a number. Kinds 1 and 2 are dates, differing in the flag given to date_text; every other
    // kind is a number.
    if (is_missing_value(x))
        t = missing_text(workspace);
    else if (kind == 1 || kind == 2) {
        t = rs::date_text(x, kind == 2);
    } else {
        t = rs::number_text(x);
    }
    if (text && size > 0) {
        // One byte is kept for the NUL: a text of 4 bytes with size 4 is cut to 3, and size 1
        // gives an empty text.
        const size_t n = std::min(t.size(), size_t(size) - 1);
        std::memcpy(text, t.data(), n);
        text[n] = '\0';
    }
    // The full length without the NUL, even when the text was cut. A caller can pass a null text
    // to measure, then provide one byte more than the result.
    return int32_t(t.size());
}
}
