// Dataframe cells in string work: the text of a cell for comparisons, label
// equality and ordering, string operands turned into the keys (or dates) of a
// column, dataframes turned into string arrays, and string functions applied
// to the labels of every column.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "date_text.h"
#include "df_internal.h"
#include "error_numbers.h"
#include "print.h"

using namespace df;

namespace {

// The column of a cell: its element index modulo the column count.
uint64_t cell_column(const ValueDescriptor* v, const double* cell) {
    // The element index is taken over the whole matrix, so this relies on a row's cells lying side
    // by side: with 3 columns, index 7 is column 1 of row 2.
    const double* data = static_cast<const double*>(v->data);
    // Column 0 is also the answer for a null matrix, a cell before its start or a column count
    // that would make the modulo divide by zero.
    if (!data || cell < data || v->cols <= 0) return 0;
    return static_cast<uint64_t>(cell - data) % static_cast<uint64_t>(v->cols);
}

// Up to 8 bytes of character data ending at the first zero byte.
const char* char_data_text(const double* cell, char* buf, size_t size) {
    if (!buf || size == 0) return nullptr;
    // One byte is kept for the terminator: a 5-byte buffer takes 4 bytes of the cell, and from 9
    // bytes on the full 8 are copied.
    const size_t n = size - 1 < 8 ? size - 1 : 8;
    memcpy(buf, cell, n);
    buf[n] = '\0';
    return buf;
}

} // namespace

// Picks the text of one cell: string values give back the cell pointer itself, numeric cells their
// raw bytes, and other columns their special-value, label or date text. The result may therefore
// point into buf, which must outlive its use. is_text is only ever set to 1, never cleared, so the
// caller starts it at 0.
const char* dataframe_cell_text(WorkspaceInfo* ws, const ValueDescriptor* v, const double* cell,
                                int* is_text, char* buf, size_t size) {
    const uint32_t t = type_code(v);
    if (t == STRING || t == STRARRAY) return reinterpret_cast<const char*>(cell);
    const columnMetadata* meta =
        value_has_metadata(v) ? column_of(ws, v, cell_column(v, cell)) : nullptr;
    // A cell without a text of its own is its 8 bytes of character data,
    // copied so that the text ends.
    if (!meta || meta->type == COLUMN_NUMBER) return char_data_text(cell, buf, size);
    // Set before the text is looked for, so a cell of a non-number column counts as text even when
    // it falls back to its raw bytes below.
    if (is_text) *is_text = 1;
    double out;
    if (size > 1 && format_special_value(ws, *cell, &out, buf, static_cast<int>(size - 1), "%.*s"))
        return buf;
    if (const char* text = column_value_text(meta, *cell, buf, size)) return text;
    return char_data_text(cell, buf, size);
}

// Returns 1 for equal, 0 for different and -1 when the comparison does not apply, so the result
// can't be used as a plain truth value. It applies only if at least one side is a cell of a
// non-number column. The two buffers must be distinct, since both texts can be held in them at
// once.
int category_labels_equal(WorkspaceInfo* ws, const ValueDescriptor* a, const double* cell_a,
                          const ValueDescriptor* b, const double* cell_b, char* buf_a, char* buf_b,
                          size_t size) {
    if (size) buf_a[0] = buf_b[0] = '\0';
    if (!value_has_metadata(a) && !value_has_metadata(b)) return -1;
    int from_a = 0, from_b = 0;
    const char* ta = dataframe_cell_text(ws, a, cell_a, &from_a, buf_a, size);
    const char* tb = dataframe_cell_text(ws, b, cell_b, &from_b, buf_b, size);
    if (!(from_a || from_b) || !ta || !tb) return -1;
    return strcmp(ta, tb) == 0 ? 1 : 0;
}

// Returns 1 when it has written order, and 0, with order untouched, when neither side is a cell of
// a non-number column. The limit n counts only if exactly one side is such a cell: with n = 3,
// "abcd" against "abc" then gives 0, while two such cells are compared in full. An n of 0 also
// means a full comparison.
int category_labels_compare(WorkspaceInfo* ws, const ValueDescriptor* a, const double* cell_a,
                            const ValueDescriptor* b, const double* cell_b, size_t n, char* buf_a,
                            char* buf_b, size_t size, int* order) {
    if (size) buf_a[0] = buf_b[0] = '\0';
    if (!value_has_metadata(a) && !value_has_metadata(b)) return 0;
    int from_a = 0, from_b = 0;
    const char* ta = dataframe_cell_text(ws, a, cell_a, &from_a, buf_a, size);
    const char* tb = dataframe_cell_text(ws, b, cell_b, &from_b, buf_b, size);
    if (!(from_a || from_b) || !ta || !tb) return 0;
    *order = (from_a != from_b && n >= 1) ? strncmp(ta, tb, n) : strcmp(ta, tb);
    return 1;
}

// Replaces the strings in s by the doubles that column j would store for them: label keys, or
// dates for a date column. A missing string becomes a missing cell. With add false an unknown
// label yields DF_NO_LABEL_KEY; with add true it is added to the column first. On an error s keeps
// its strings, though labels already added to the column stay.
int string_to_column_keys(WorkspaceInfo* ws, ValueDescriptor* df, uint64_t j, ValueDescriptor* s,
                          bool add) {
    const columnMetadata* meta = column_of(ws, df, j);
    if (!meta) return ERR_NOT_DATAFRAME;
    if (meta->type == COLUMN_NUMBER) return ERR_DATAFRAME_COLUMN_TYPE;
    const bool dates = meta->type == COLUMN_DATE;
    const int64_t count = string_count(s);
    if (count == 0) return ERR_TYPE_MISMATCH;
    auto date_of = [](const char* text, double* out) {
        return read_default_datetime(text, out) ? 0 : ERR_DATE_FORMAT;
    };
    // A single string is looked up directly in the column's labels, which spares building a
    // reverse map, and s becomes a scalar.
    if (count == 1) {
        const char* text = string_at(s, 0);
        double x = missing_cell();
        if (text && dates) {
            if (int rc = date_of(text, &x)) return rc;
        } else if (text) {
            tbbIntStrHash labels = column_labels(meta);
            int32_t key = labels ? tbbIntStrHashKeyFromValue(labels, text) : DF_NO_LABEL_KEY;
            if (key == DF_NO_LABEL_KEY && add) {
                if (int rc = category_column_add_labels(ws, df, j, s)) return rc;
                // The column is looked up again, not read through meta, because adding labels may
                // have changed what it holds.
                labels = column_labels(column_of(ws, df, j));
                key = labels ? tbbIntStrHashKeyFromValue(labels, text) : DF_NO_LABEL_KEY;
                if (key == DF_NO_LABEL_KEY) return ERR_INVALID_ARGUMENT;
            }
            x = key;
        }
        value_release(ws, s);
        value_set_scalar(s, x);
        return 0;
    }
    // The shape is read now because s is released before the matrix is put in its place.
    const int64_t rows = s->rows, cols = s->cols;
    double* out = static_cast<double*>(malloc(static_cast<size_t>(count) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    tbbGenericStrIntHash reverse = nullptr;
    auto build = [&]() {
        tbbIntStrHash labels = column_labels(column_of(ws, df, j));
        // A column without a label table still gets a map, so that the loop below has one to
        // search.
        reverse = labels ? tbbIntStrHashReverseMapShallow(labels) : tbbGenericStrIntHashCreate();
        return reverse != nullptr;
    };
    int rc = (dates || build()) ? 0 : ERR_NO_MEMORY;
    bool extended = false;
    for (int64_t e = 0; e < count && !rc; ++e) {
        const char* text = string_at(s, e);
        if (!text) {
            out[e] = missing_cell();
        } else if (dates) {
            rc = date_of(text, &out[e]);
        } else {
            int32_t key = tbbGenericStrIntHashValue(reverse, text);
            // The first unknown label hands the whole of s to the column, so one extension serves
            // all later elements and the flag keeps it from being repeated. For keys of "a", "x",
            // "y" with only "a" known, "x" triggers the extension and "y" is then found in the
            // rebuilt map.
            if (key == DF_NO_LABEL_KEY && add && !extended) {
                extended = true;
                // This map was built from the old labels and can't find the new ones. The pointer
                // is cleared so that a failed extension does not lead to a second free after the
                // loop.
                tbbGenericStrIntHashFree(reverse);
                reverse = nullptr;
                if (!(rc = category_column_add_labels(ws, df, j, s)))
                    rc = build() ? 0 : ERR_NO_MEMORY;
                if (!rc) key = tbbGenericStrIntHashValue(reverse, text);
            }
            out[e] = key;
        }
    }
    tbbGenericStrIntHashFree(reverse);
    if (rc) {
        free(out);
        return rc;
    }
    value_release(ws, s);
    value_set_matrix(s, out, rows, cols);
    return 0;
}

// One key set must serve the entire dataframe, so its columns have to agree in type and, for text
// columns, share the same label table, compared by pointer. Differing types return 1, differing
// tables ERR_TYPE_MISMATCH. Column 0 then stands for all of them.
int dataframe_string_to_keys(WorkspaceInfo* ws, ValueDescriptor* s, const ValueDescriptor* df) {
    const metainfoRecord* m = metainfo_of(ws, df);
    if (!m) return ERR_NOT_DATAFRAME;
    const columnMetadata* first = nullptr;
    for (uint64_t j = 0; j < m->columns; ++j) {
        const columnMetadata* c = column_lookup(ws, m->ids[j]);
        if (!c) continue;
        if (!first) {
            first = c;
            continue;
        }
        if (c->type != first->type) return 1;
        if (is_text_type(c->type) && c->extra != first->extra) return ERR_TYPE_MISMATCH;
    }
    // The const_cast holds because add is false: the dataframe is only read on that path.
    return string_to_column_keys(ws, const_cast<ValueDescriptor*>(df), 0, s, false);
}

// Whichever operand holds the strings is converted in place; the dataframe stays as it is.
int check_dataframe_string_operands(WorkspaceInfo* ws, ValueDescriptor* a, ValueDescriptor* b) {
    auto is_string = [](const ValueDescriptor* v) {
        return type_code(v) == STRING || type_code(v) == STRARRAY;
    };
    if (value_has_metadata(a) && is_string(b)) return dataframe_string_to_keys(ws, b, a);
    if (value_has_metadata(b) && is_string(a)) return dataframe_string_to_keys(ws, a, b);
    return ERR_NOT_DATAFRAME;
}

int value_to_strings(WorkspaceInfo* ws, ValueDescriptor* v, int precision, bool numbers_as_text) {
    const uint32_t t = type_code(v);
    if ((t != SCALAR && t != MAT) || value_is_complex(v)) return ERR_TYPE_MISMATCH;
    const int64_t rows = t == MAT ? v->rows : 1, cols = t == MAT ? v->cols : 1;
    // For a scalar this points into v itself, so v must not be released until the cells have been
    // read.
    const double* data = t == MAT ? static_cast<const double*>(v->data) : &v->inl.d;
    if (!data || rows <= 0 || cols <= 0) return ERR_TYPE_MISMATCH;
    std::vector<const columnMetadata*> meta(static_cast<size_t>(cols), nullptr);
    if (t == MAT && metainfo_of(ws, v))
        for (int64_t c = 0; c < cols; ++c) meta[size_t(c)] = column_of(ws, v, uint64_t(c));
    try {
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(rows * cols));
        char buf[1024];
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t c = 0; c < cols; ++c) {
                const double x = data[r * cols + c];
                const columnMetadata* m = meta[size_t(c)];
                const bool number = !m || m->type == COLUMN_NUMBER;
                // Without numbers_as_text, a number cell is read as up to 8 characters of text,
                // not formatted as a number.
                if (!numbers_as_text && number) {
                    texts.emplace_back(char_data_text(&x, buf, sizeof buf));
                    continue;
                }
                double out;
                if (format_special_value(ws, x, &out, buf, int(sizeof buf - 1), "%.*s")) {
                    texts.emplace_back(buf);
                } else if (!number) {
                    const char* text = column_cell_text(m, buf, sizeof buf, "", x);
                    texts.emplace_back(text ? text : "");
                } else {
                    texts.push_back(number_text(x, precision));
                }
            }
        }
        ValueDescriptor result{};
        int rc;
        // A single cell gives a plain string instead of a 1 by 1 string array.
        if (texts.size() == 1) {
            rc = value_set_string_copy(&result, texts[0].c_str());
        } else {
            std::vector<const char*> ptrs;
            ptrs.reserve(texts.size());
            // The pointers are gathered only once texts is complete, as growing it could move the
            // strings they point to.
            for (const auto& s : texts) ptrs.push_back(s.c_str());
            rc = value_set_string_array(&result, rows, cols, ptrs.data());
        }
        if (rc) return rc;
        // v is released only after the result exists, so a failure before this leaves it
        // unchanged.
        value_release(ws, v);
        *v = result;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int value_to_strings_formatted(WorkspaceInfo* ws, ValueDescriptor* v, int precision) {
    return value_to_strings(ws, v, precision, true);
}

// Answers COLUMN_CATEGORY for yes and 0 for no; the value doesn't tell string columns from
// category ones.
int dataframe_all_text_columns(WorkspaceInfo* ws, const ValueDescriptor* v) {
    if (!value_has_metadata(v) || (v->type & tw::EMPTY)) return 0;
    const metainfoRecord* m = metainfo_of(ws, v);
    if (!m) return 0;
    for (uint64_t j = 0; j < m->columns; ++j) {
        const columnMetadata* c = column_lookup(ws, m->ids[j]);
        if (!c || !is_text_type(c->type)) return 0;
    }
    return COLUMN_CATEGORY;
}

uint32_t dataframe_column_type(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t j) {
    if (!value_has_metadata(v) || (v->type & tw::EMPTY)) return COLUMN_NUMBER;
    // The sign is tested first, since a negative count cast to unsigned would let almost every j
    // pass.
    if (v->cols < 0 || j >= static_cast<uint64_t>(v->cols)) return COLUMN_NUMBER;
    const columnMetadata* c = column_of(ws, v, j);
    return c ? c->type : COLUMN_NUMBER;
}

// Builds a second metainfo with transformed labels and installs it only when every column is done,
// so a failure leaves the dataframe with its old one. The cells are not touched here.
int category_string_op(WorkspaceInfo* ws, ValueDescriptor* df, LabelTransform t, void* args) {
    if (!value_has_metadata(df) || (df->type & tw::EMPTY)) return ERR_NOT_DATAFRAME;
    if (dataframe_all_text_columns(ws, df) != COLUMN_CATEGORY) return ERR_DATAFRAME_COLUMN_TYPE;
    // The copy carries the source's column ids without taking references on them; each pass of the
    // loop swaps one for a new record that it does own.
    metainfoRecord* m = metainfo_copy_of_value(ws, df);
    if (!m) return ERR_INVALID_ARGUMENT;
    for (uint64_t j = 0; j < m->columns; ++j) {
        const columnMetadata* old = column_lookup(ws, m->ids[j]);
        columnMetadata* c = old ? metadata_named_column(ws, m, j, old->name) : nullptr;
        int rc = c ? 0 : ERR_NO_MEMORY;
        if (c) {
            c->type = old->type;
            if (tbbIntStrHash labels = column_labels(old))
                rc = label_table_adopt(c, tbbIntStrHashCopyApply(labels, t, args));
        }
        // metainfo_destroy drops a reference for each id it can find, which would take the
        // source's columns from it. Failing at column 1 of 3, ids 1 and 2 are cleared if no new
        // record was made, but only id 2 if one was, since id 1 then names the new record to be
        // released.
        if (rc) {
            // The ids not yet replaced hold no references of this metainfo.
            for (uint64_t k = c ? j + 1 : j; k < m->columns; ++k) m->ids[k] = 0;
            metainfo_destroy(m);
            return ERR_NO_MEMORY;
        }
    }
    return install_metainfo(ws, df, m);
}
