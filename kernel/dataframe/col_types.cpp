// Column types: setcoltypes and dftype (converting columns between number,
// string, category and date), __getcoltypes, and setcolmetadata (names and
// types at once).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "executer/shared_stores.h"
#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_args.h"
#include "dataframe/df_internal.h"
#include "datetime.h"
#include "error_numbers.h"
#include "errors.h"

using namespace df;

namespace {

// Both texts are handed to failf behind a "%s", so they are data and not formats. The first serves
// setcoltypes and setcolmetadata alike.
constexpr const char* kConformColumns = "must conform with symbol column count.";
constexpr const char* kFewerIndices =
    "indices vector must have fewer elements than number of symbol columns";

// A type text by case-blind prefix. The category prefix is the part that
// "category" and "categorical" share, so that both name the type while a
// short form such as "cat" does not.
int type_of_text(const char* t) {
    // A null text gives -1 like an unknown one, so type_at needs one test for both. Only the
    // prefix counts: "Numbers" is a number column, and "date" matches whatever follows those four
    // letters.
    if (!t) return -1;
    if (strncasecmp(t, "number", 6) == 0) return COLUMN_NUMBER;
    if (strncasecmp(t, "string", 6) == 0) return COLUMN_STRING;
    if (strncasecmp(t, "categor", 7) == 0) return COLUMN_CATEGORY;
    if (strncasecmp(t, "date", 4) == 0) return COLUMN_DATE;
    return -1;
}

// Type k of the list: 0..3, or the handler's raised result.
int type_at(const Call& c, const ValueDescriptor* types, int64_t k, int* out) {
    // The list may hold texts or numbers, and k is a position in the list, not a column. A failure
    // has already been raised through failf here, so the handler returns it as it is and must not
    // pass it to fail again.
    const uint32_t tt = type_code(types);
    if (tt == STRING || tt == STRARRAY) {
        if (k >= string_count(types))
            return c.failf(ERR_INDEX_RANGE, "in '%s': invalid type specified.", c.name());
        *out = type_of_text(string_at(types, k));
    } else {
        int err = 0;
        const double v = value_get_double_at(types, k, &err);
        if (err) return c.failf(ERR_INDEX_RANGE, "in '%s': invalid type specified.", c.name());
        // The fraction is cut off, not rounded: 2.9 gives type 2 and -0.5 gives type 0.
        // setcolmetadata rounds instead, so 1.6 means 1 here and 2 there.
        const int64_t t = truncate_to_int64(v);
        if (t > 3)
            return c.failf(ERR_INVALID_ARGUMENT, "in '%s': '%d' is not a valid type.", c.name(),
                           int(t));
        *out = t < 0 ? -1 : int(t);
    }
    // Unknown texts and numbers of -1 or less meet here as -1. A number of 4 or more has already
    // left above with its value in the message.
    if (*out < 0)
        return c.failf(ERR_INVALID_ARGUMENT, "in '%s': invalid type specified.", c.name());
    return 0;
}

// Column i of m takes the type t, from its old record id old_id. Cells
// change only in cells. 0, 30, or -1 when the old record is gone.
int convert_column(WorkspaceInfo* ws, metainfoRecord* m, const ValueDescriptor* x, double* cells,
                   uint64_t i, uint32_t old_id, uint32_t t) {
    // Three cases follow: no old record (id 0), which makes a new column; an old record of the
    // wanted type, which is shared; and an old record of another type, which is cloned so that the
    // dataframes that still use it keep their type.
    const columnMetadata* r0 = column_lookup(ws, old_id);
    if (old_id && !r0) return -1;
    // The calls below take only m and i, so the old id must stand in its slot before they run. It
    // is replaced by the new id, or by 0, when the old record is not the one kept.
    m->ids[i] = old_id;
    columnMetadata* r = nullptr;
    if (!r0) {
        m->ids[i] = 0;
        r = column_clone(ws, m, i, CLONE_NAME);
        if (!r) return ERR_NO_MEMORY;
        m->ids[i] = r->id;
        if (!metadata_default_column_name(ws, m, i)) return ERR_NO_MEMORY;
    } else if (r0->type == t) {
        // Same type: the record is attached again under its old id, and labels, date format and
        // cells stay as they are.
        return metadata_attach_column(ws, m, i);
    } else {
        if (r0->type == COLUMN_STRING && t == COLUMN_CATEGORY) {
            int err = 0;
            // String to category is the one change that gets its record from normalizing the
            // labels against the cells, and the handler's private cells are passed for that
            // purpose. When the very record r0 comes back, no new record was made and the general
            // clone below takes over.
            columnMetadata* nr = category_column_normalize(ws, m, x, cells, i, &err);
            if (!nr) {
                m->ids[i] = 0;
                return err;
            }
            if (nr != r0) {
                nr->type = COLUMN_CATEGORY;
                m->ids[i] = nr->id;
                return 0;
            }
        }
        // The clone is asked for by CLONE_NAME; labels or a date format are put on it further
        // down. Towards a number column nothing touches the cells, so a category cell with key 2
        // becomes the number 2.
        r = column_clone(ws, m, i, CLONE_NAME);
        m->ids[i] = r ? r->id : 0;
        if (!r) return -1;
        // Between string and category the keys in the cells keep their meaning, so both records
        // point at one label table. The count must go up before the pointer is stored, because
        // each record gives up its own share later.
        if (is_text_type(t) && column_labels(r0)) {
            labelTable* labels = static_cast<labelTable*>(r0->extra);
            labels->ref.count.fetch_add(1);
            r->extra = labels;
        }
    }
    r->type = t;
    // A text type without labels to share, as when a number column becomes a category, gets a
    // table built from its cells, which may rewrite those cells. A date column needs its own heap
    // copy of the default format, since the record owns what extra points at.
    if (is_text_type(t) && !r->extra) return category_labels_from_numbers(r, x, cells, i, r0);
    if (t == COLUMN_DATE && !(r->extra = strdup(default_date_format()))) return ERR_NO_MEMORY;
    return 0;
}

} // namespace

int intrinsic_setcoltypes(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 2, 3)) return rc;
    ValueDescriptor* x = c.arg(0);
    const ValueDescriptor* types = c.arg(1);
    // Read before prepare_changing, which turns a string or string array into a dataframe matrix;
    // afterwards the type code no longer tells that x was text.
    const bool was_text = type_code(x) == STRING || type_code(x) == STRARRAY;
    if (int rc = prepare_changing(ws, x)) return c.fail(rc);
    int64_t n = 0;
    if (int rc = selector_count(types, &n)) return c.fail(rc);
    const int64_t cols = x->cols;
    std::vector<int64_t> listed;
    if (c.n == 2) {
        if (n != cols) return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "%s", kConformColumns);
        for (int64_t i = 0; i < cols; ++i) listed.push_back(i);
    } else {
        int64_t k = 0;
        if (int rc = selector_count(c.arg(2), &k)) return c.fail(rc);
        // With indices, list and types go by position: for four columns, types [0, 2] and indices
        // [2, 4] give listed {1, 3} and wanted {0, 2}. More indices than columns is refused first,
        // then a count that differs from the types.
        if (k > cols) return c.failf(ERR_INVALID_ARGUMENT, "%s", kFewerIndices);
        if (k != n)
            return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "must conform with indices argument size.");
        if (int rc = resolve_selector(ws, x, c.arg(2), &listed)) return c.fail(rc);
    }
    // Every type is read and checked before cells or records are allocated, so these early returns
    // have nothing to release. wanted is ordered as the list is, not by column.
    std::vector<int> wanted(size_t(n), 0);
    for (int64_t k = 0; k < n; ++k) {
        if (int rc = type_at(c, types, k, &wanted[size_t(k)])) return rc;
        if (was_text && (wanted[size_t(k)] == COLUMN_NUMBER || wanted[size_t(k)] == COLUMN_DATE))
            return c.failf(ERR_INVALID_ARGUMENT,
                           "in '%s': cannot convert string/string array to date or numeric "
                           "automatically.",
                           c.name());
    }
    // The cells change in a private copy, so that a failure leaves x as it was;
    // where no conversion changes a cell (a type kept, a category with labels
    // made a string column) and x owns its cells, only the column records
    // change, and the cells stay where they are.
    bool in_place = value_owns_data(x) && x->data;
    if (const metainfoRecord* old = in_place ? metainfo_of(ws, x) : nullptr) {
        for (size_t k = 0; k < listed.size() && in_place; ++k) {
            const uint64_t i = uint64_t(listed[k]);
            // The first column that needs new cells, or has no record, ends the loop with in_place
            // false. A number column made a category is such a case; a category with labels made a
            // string column is not.
            const columnMetadata* r0 = i < old->columns ? column_lookup(ws, old->ids[i]) : nullptr;
            const int t = wanted[k];
            in_place = r0 && (int(r0->type) == t || (r0->type == COLUMN_CATEGORY &&
                                                     t == COLUMN_STRING && column_labels(r0)));
        }
    } else {
        in_place = false;
    }
    double* cells = in_place
                        ? static_cast<double*>(x->data)
                        : static_cast<double*>(malloc((x->count ? x->count : 1) * sizeof(double)));
    // When cells is null no record is copied, so one test of m covers both allocations. In place,
    // cells is x's own block and no failure path may free it.
    metainfoRecord* m = cells ? metainfo_copy_of_value(ws, x) : nullptr;
    if (!m) {
        if (!in_place) free(cells);
        return c.failf(ERR_NO_MEMORY, "in '%s': could not create new metainfo.", c.name());
    }
    if (!in_place) memcpy(cells, x->data, x->count * sizeof(double));
    std::vector<bool> is_listed(size_t(cols), false);
    std::vector<uint32_t> old_ids(size_t(cols), 0);
    // The listed ids are set aside and their slots zeroed, so that m does not name a record it has
    // not attached. attach_others then serves the unlisted columns, and convert_column fills the
    // zeroed slots.
    for (int64_t i : listed) {
        is_listed[size_t(i)] = true;
        old_ids[size_t(i)] = m->ids[i];
        m->ids[i] = 0;
    }
    int rc = attach_others(ws, m, is_listed);
    int failed_column = 0;
    for (const auto& [col, pos] : sorted_pairs(listed)) {
        if (rc) break;
        const uint64_t i = uint64_t(col);
        // A column listed twice comes round again holding the record of its earlier conversion,
        // which is given up here. Equal columns keep their list order, so the type listed last is
        // the one that stays.
        if (m->ids[i]) column_release_by_id(ws, m->ids[i]);
        rc = convert_column(ws, m, x, cells, i, old_ids[i], uint32_t(wanted[size_t(pos)]));
        if (rc < 0) failed_column = int(col + 1);
    }
    // Up to here x still has its old record and cells, so undoing means dropping m and the private
    // copy. A negative rc is convert_column's mark for a missing record and gets the message with
    // the 1-based column; a positive one is an engine error number.
    if (rc) {
        metainfo_destroy(m);
        if (!in_place) free(cells);
        if (rc < 0)
            return c.failf(ERR_INVALID_ARGUMENT, "in '%s': column '%d' does not contain metadata.",
                           c.name(), failed_column);
        return c.fail(rc);
    }
    // The old record goes only now, after the columns that both records use were attached to the
    // new one. Borrowed cells belong to another value and are not freed.
    if (value_owns_data(x)) {
        value_drop_metadata(ws, x);
        if (!in_place) free(x->data);
    }
    x->data = cells;
    // The cells are now either a fresh copy or were x's own all along, so the flag can go. The
    // record's key is kept as a double in the inline word, where value_metainfo_key finds it.
    x->type &= ~tw::NOT_OWNED;
    x->type |= tw::DATAFRAME;
    x->inl.d = double(m->key);
    return finish_marked(c, 0);
}

int intrinsic_getcoltypes(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    std::vector<int64_t> listed;
    if (int rc = begin_reading(c,
                               "in 'getcoltypes': internal error. symbol marked as having "
                               "metadata but none found",
                               &listed))
        return rc;
    ValueDescriptor* x = c.arg(0);
    // At least one double is asked for, so that a null pointer can only mean lack of memory, even
    // for an empty list.
    double* out =
        static_cast<double*>(malloc((listed.empty() ? 1 : listed.size()) * sizeof(double)));
    if (!out) return c.fail(ERR_NO_MEMORY);
    for (size_t k = 0; k < listed.size(); ++k) {
        const columnMetadata* r = column_of(ws, x, uint64_t(listed[k]));
        // A column without a record counts as a number column. The loop must end before x is
        // released, because column_of reads the record through x.
        out[k] = r ? double(r->type) : double(COLUMN_NUMBER);
    }
    value_release_typed(ws, x);
    value_set_matrix(x, out, int64_t(listed.size()), 1);
    return finish_marked(c, 0);
}

int intrinsic_setcolmetadata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    if (int rc = begin_marked(c, 3, 3)) return rc;
    ValueDescriptor* x = c.arg(0);
    const ValueDescriptor* headers = c.arg(1);
    const ValueDescriptor* types = c.arg(2);
    // The header and type checks that follow use x->cols, which is the column count only once x is
    // a matrix. A string given as x therefore becomes a dataframe first.
    if (int rc = prepare_changing(ws, x)) return c.fail(rc);
    if (type_code(headers) != STRING && type_code(headers) != STRARRAY)
        return c.fail(ERR_TYPE_MISMATCH);
    if (type_code(types) != SCALAR && type_code(types) != MAT) return c.fail(ERR_TYPE_MISMATCH);
    int64_t nh = 0, nt = 0;
    if (int rc = selector_count(headers, &nh)) return c.fail(rc);
    if (int rc = selector_count(types, &nt)) return c.fail(rc);
    const int64_t cols = x->cols;
    if (nh != cols || nt != cols)
        return c.failf(ERR_INCOMPATIBLE_DIMENSIONS, "%s", kConformColumns);
    std::vector<uint32_t> wanted;
    for (int64_t k = 0; k < nt; ++k) {
        int err = 0;
        // The negated range test also refuses NaN, for which both comparisons are false. Rounding
        // makes 2.4 type 2, while 3.5 becomes 4 and is refused with its 1-based position.
        const double t = std::round(value_get_double_at(types, k, &err));
        if (err || !(t >= 0 && t <= 3))
            return c.failf(ERR_INVALID_ARGUMENT, "element %d invalid", int(k + 1));
        wanted.push_back(uint32_t(t));
    }
    metainfoRecord* m = metainfo_create(ws, uint64_t(cols));
    if (!m) return c.fail(ERR_NO_MEMORY);
    // Room made ahead rehashes the table, which no other thread may use
    // meanwhile: thread tasks share it.
    if (!shared_stores::active()) tbbUIntPtrHashIncrease(ws->metadata->metadata, long(cols));
    for (int64_t i = 0; i < cols; ++i) {
        // The record is built from nothing, not copied: each column gets a new record with the
        // given name, and the type is set on it before x learns of m.
        columnMetadata* r = metadata_named_column(ws, m, uint64_t(i), string_at(headers, i));
        if (!r) {
            metainfo_destroy(m);
            return c.fail(ERR_NO_MEMORY);
        }
        r->type = wanted[size_t(i)];
    }
    // install_metainfo destroys m itself when it fails, so this path must not destroy it again.
    if (int rc = install_metainfo(ws, x, m)) return c.fail(rc);
    return finish_marked(c, 0);
}
