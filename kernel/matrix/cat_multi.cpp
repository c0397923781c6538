// Folded chains of "|" and "~": n operands stacked or placed side by side in
// one step. Three kinds of result: a dense matrix (from matrices, scalars and
// strings), a structure array (structures of one definition) or a sparse
// matrix; any mixture is refused.

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"
#include "matrix_intrinsics.h"
#include "ops/grow_in_place.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// Classifies the operands on top of the evaluation stack, builds one joined value in a fresh block
// and leaves it in the slot of the first operand. The four entry points at the end go through
// cat_multi, which reads the operand count from the instruction stream, has classify fill a
// CatPlan and passes the plan to the builder for its kind. The plan must be complete first,
// because the builders size the result from it and do not check shapes again. Operand buffers are
// released or handed over along the way, so each descriptor is marked as not owning data it has
// given up.
enum class Kind { none, dense, structure, sparse };

// Sizes of the result: "along" is the direction of the join (rows for "|",
// columns for "~"), "across" the other one, which every operand must share.
struct CatPlan {
    // Set by the first operand classified. Each accepted operand sets it, so with at least one
    // operand it is no longer none once classify succeeds.
    Kind kind = Kind::none;
    int64_t along = 0;
    int64_t across = 0; // 0: not known yet
    // One complex operand that is not empty makes the whole result complex; real operands then
    // contribute zeros as imaginary parts.
    bool complex = false;
    bool dataframe = false;
    bool have_def = false;
    uint32_t def_id = 0;
    bool have_members = false;
    // Member slots per structure element, so a row of the result takes cols * members slots.
    int32_t members = 0;
};

int64_t along_of(const ValueDescriptor* v, bool vertical) {
    return vertical ? v->rows : v->cols;
}
int64_t across_of(const ValueDescriptor* v, bool vertical) {
    return vertical ? v->cols : v->rows;
}

// Three signs of emptiness count alike: the flag, a zero dimension, or no data. The flag alone
// would let a structure without data reach the memcpy calls in structure_result.
bool struct_is_empty(const ValueDescriptor* v) {
    return (v->type & tw::EMPTY) || v->rows * v->cols == 0 || !v->data;
}

// Adds the extent of operand v (in the join's terms) to the plan.
int add_operand_extent(CatPlan* p, const ValueDescriptor* v, bool vertical, int mismatch) {
    const int64_t along = along_of(v, vertical), across = across_of(v, vertical);
    // A zero across accepts whatever comes and takes its value from it. For 2x3 | 4x3 the first
    // call sets across to 3, the second passes the test, and along ends at 6.
    if (p->across && p->across != across) return mismatch;
    p->along += along;
    p->across = across;
    return 0;
}

// The plan takes operands of kind k: false when it holds operands of another.
bool join_kind(CatPlan* p, Kind k) {
    if (p->kind != Kind::none && p->kind != k) return false;
    p->kind = k;
    return true;
}

// The classification pass, from the last operand to the first, so that an
// error is reported for the highest operand that shows one.
int classify(const ValueDescriptor* ops, int n, bool vertical, CatPlan* p) {
    // Stacking needs equal column counts and placing side by side needs equal row counts, so the
    // direction picks the error code.
    const int mismatch = vertical ? ERR_COLUMNS_MISMATCH : ERR_ROWS_MISMATCH;
    for (int i = n - 1; i >= 0; --i) {
        const ValueDescriptor* v = &ops[i];
        switch (type_code(v)) {
        case SCALAR:
        case STRING:
            if (!join_kind(p, Kind::dense)) return ERR_TYPE_OR_ARGS;
            // A scalar or string counts as 1x1 and is not spread over a wider partner. In 5 |
            // (2x3) the matrix has set across to 3, so the scalar is refused.
            if (p->across > 1) return mismatch;
            p->along += 1;
            p->across = 1;
            break;
        case MAT:
            if (!join_kind(p, Kind::dense)) return ERR_TYPE_OR_ARGS;
            // An empty matrix still fixes the kind as dense, but adds no extent and makes the
            // result neither complex nor a dataframe.
            if (v->type & tw::EMPTY) break;
            if (int e = add_operand_extent(p, v, vertical, mismatch)) return e;
            p->complex |= value_is_complex(v);
            // Stacked results keep the metadata of the first operand, so the merge is needed for
            // "~" alone.
            if (!vertical) p->dataframe |= value_is_dataframe(v);
            break;
        case GSTRUCT: {
            if (!join_kind(p, Kind::structure)) return ERR_TYPE_OR_ARGS;
            if (!p->have_def) {
                p->have_def = true;
                p->def_id = v->inl.st.def_id;
                // Side by side, the first structure seen fixes the members even
                // when it is empty.
                if (!vertical) {
                    p->have_members = true;
                    p->members = v->inl.st.members;
                }
            } else if (v->inl.st.def_id != p->def_id) {
                // This test stands ahead of the exit for empty structures, so even an empty one
                // must share the definition.
                return ERR_STRUCT_ARGUMENT;
            }
            if (struct_is_empty(v)) break;
            if (int e = add_operand_extent(p, v, vertical, mismatch)) return e;
            // Reached when stacking: the last operand that holds data gives the member count,
            // since the pass runs backwards. If all are empty, members stays 0.
            if (!p->have_members) {
                p->have_members = true;
                p->members = v->inl.st.members;
            }
            break;
        }
        case SPARSEMAT:
            if (!join_kind(p, Kind::sparse)) return ERR_TYPE_OR_ARGS;
            if (v->type & tw::EMPTY) break;
            if (int e = add_operand_extent(p, v, vertical, mismatch)) return e;
            p->complex |= value_is_complex(v);
            break;
        default:
            return ERR_TYPE_OR_ARGS;
        }
    }
    return 0;
}

// The 8-byte character element of a string: its first eight bytes, zero-padded.
double string_element(const ValueDescriptor* v) {
    char bytes[8] = {};
    int64_t len = v->cols < 8 ? v->cols : 8;
    if (v->data && len > 0) memcpy(bytes, v->data, static_cast<size_t>(len));
    double x;
    // The bits are copied as they are, with no numeric conversion: "abc" becomes a double whose
    // bytes are a, b, c and five zeros.
    memcpy(&x, bytes, 8);
    return x;
}

// Lets go of an operand's buffer while its metadata stays for later.
void drop_buffer(ValueDescriptor* v) {
    // Frees the block itself and nothing that its contents point to. structure_result depends on
    // this, because the member slots it copied out still refer to those blocks.
    if (value_owns_data(v)) free(v->data);
    v->data = nullptr;
    v->type |= tw::NOT_OWNED;
}

// Overwrites the first operand's type and extents, so it must run after everything that still
// reads them. Other type bits survive, among them the DATAFRAME bit set by merge_column_metadata.
// The count is in doubles: a complex 2x3 result has 12.
void become_matrix(ValueDescriptor* first, double* data, int64_t rows, int64_t cols, bool complex) {
    first->type = (first->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) | MAT |
                  (complex ? tw::COMPLEX : 0);
    first->rows = rows;
    first->cols = cols;
    first->count = static_cast<uint64_t>(rows * cols) * (complex ? 2 : 1);
    first->data = data;
}

// Default names for columns [from, from + n) of the new record; 0 or 30.
int default_columns(WorkspaceInfo* ws, metainfoRecord* m, uint64_t from, uint64_t n) {
    for (uint64_t j = 0; j < n; ++j)
        if (!metadata_default_column_name(ws, m, from + j)) return ERR_NO_MEMORY;
    return 0;
}

// The column metadata of every operand merged into one new record, in the
// order of the operands; the first operand's slot takes it. 0 or 30.
int merge_column_metadata(WorkspaceInfo* ws, ValueDescriptor* ops, int n, uint64_t columns) {
    metainfoRecord* rec = metainfo_create(ws, columns);
    if (!rec) return ERR_NO_MEMORY;
    uint64_t at = 0;
    for (int i = 0; i < n; ++i) {
        ValueDescriptor* v = &ops[i];
        int err = 0;
        // Relies on type, cols and metadata key outliving the data: dense_result has already
        // dropped the buffers, but drop_buffer leaves these fields alone.
        uint32_t tc = type_code(v);
        if (tc == SCALAR || tc == STRING) {
            err = default_columns(ws, rec, at, 1);
            at += 1;
        } else if (tc == MAT && !(v->type & tw::EMPTY)) {
            const uint64_t c = v->cols;
            if (!value_is_dataframe(v)) {
                err = default_columns(ws, rec, at, c);
            } else {
                metainfoRecord* src = metainfo_lookup(ws, value_metainfo_key(v));
                if (!src) {
                    fputs("internal error\n", stdout);
                } else {
                    for (uint64_t j = 0; j < c && !err; ++j) {
                        // An id of 0 stands for a column without a name of its own. With three
                        // matrix columns and a record of two, the third gets 0 here and a default
                        // name in the next step.
                        rec->ids[at + j] = j < src->columns ? src->ids[j] : 0;
                        err = rec->ids[at + j] ? metadata_attach_column(ws, rec, at + j)
                                               : default_columns(ws, rec, at + j, 1);
                    }
                }
                if ((v->type & tw::NOT_OWNED) == tw::NOT_OWNED) metainfo_drop_unreferenced(ws, v);
            }
            at += c;
        }
        if (err) {
            // The operands keep their own records when this fails, as the first slot is switched
            // over only after the loop.
            metainfo_destroy(rec);
            return ERR_NO_MEMORY;
        }
    }
    // The old metadata has to go before the new key is written, because the key is stored in the
    // inline field of the same slot.
    value_drop_metadata(ws, &ops[0]);
    ops[0].type |= tw::DATAFRAME;
    ops[0].inl.d = static_cast<double>(rec->key);
    return 0;
}

int dense_result(WorkspaceInfo* ws, ValueDescriptor* ops, int n, bool vertical, const CatPlan& p) {
    // Nothing but empty matrices: a scalar or string would have added 1 to along.
    if (p.along == 0) {
        for (int i = 0; i < n; ++i) value_release(ws, &ops[i]);
        return value_set_empty(&ops[0]);
    }
    const int64_t rows = vertical ? p.along : p.across, cols = vertical ? p.across : p.along;
    uint64_t elements;
    // Checked before any operand is touched, so a refusal leaves them intact. The limit also keeps
    // the byte count below in range: 2^52 complex elements are 2^53 words or 2^56 bytes.
    if (__builtin_mul_overflow(static_cast<uint64_t>(rows), static_cast<uint64_t>(cols),
                               &elements) ||
        elements > (uint64_t{1} << 52))
        return ERR_TOO_LARGE;
    const uint64_t words = elements * (p.complex ? 2 : 1);
    auto* out = static_cast<double*>(malloc(words * 8));
    if (!out) return ERR_NO_MEMORY;
    // All real parts come first, then all imaginary parts. For a real result this is the end of
    // the block and is not written through.
    double* out_im = out + elements;

    int64_t at = 0; // rows placed ("|") or columns placed ("~")
    for (int i = 0; i < n; ++i) {
        ValueDescriptor* v = &ops[i];
        const uint32_t tc = type_code(v);
        double one = 0.0;
        // Pointing at a local double lets scalars and strings pass through the same copy code as a
        // 1x1 matrix.
        const double* re = &one;
        const double* im = nullptr;
        int64_t r = 1, c = 1;
        if (tc == SCALAR) {
            one = v->inl.d;
        } else if (tc == STRING) {
            one = string_element(v);
        } else if (v->type & tw::EMPTY) {
            // Zero extents skip the copy, so the data pointer of an empty matrix is not read.
            r = c = 0;
        } else {
            re = static_cast<const double*>(v->data);
            r = v->rows;
            c = v->cols;
            if (value_is_complex(v)) im = re + r * c;
        }
        if (r * c > 0) {
            if (vertical) {
                // Storage is row-major and all operands share cols, so one operand lands as a
                // single run. After a 2x3 matrix, at is 2 and the next operand starts at element
                // 6.
                memcpy(out + at * cols, re, static_cast<size_t>(r * c) * 8);
                // The block comes from malloc uninitialised, so a real operand must have its
                // imaginary part zeroed explicitly.
                if (p.complex) {
                    if (im)
                        memcpy(out_im + at * cols, im, static_cast<size_t>(r * c) * 8);
                    else
                        memset(out_im + at * cols, 0, static_cast<size_t>(r * c) * 8);
                }
                at += r;
            } else {
                // Side by side, the rows of the operands interleave and must be copied one by one.
                // With a 2x2 beside a 2x1, cols is 3 and at is 2 for the second, so its row 1 goes
                // to element 1 * 3 + 2 = 5.
                for (int64_t row = 0; row < r; ++row) {
                    memcpy(out + row * cols + at, re + row * c, static_cast<size_t>(c) * 8);
                    if (p.complex) {
                        if (im)
                            memcpy(out_im + row * cols + at, im + row * c,
                                   static_cast<size_t>(c) * 8);
                        else
                            memset(out_im + row * cols + at, 0, static_cast<size_t>(c) * 8);
                    }
                }
                at += c;
            }
        }
        if (tc == MAT && vertical)
            // Only the first operand's column metadata stays with the result.
            value_free_data(ws, v, i == 0 ? 0 : 1);
        else if (tc == MAT || tc == STRING)
            drop_buffer(v);
    }
    // Has to follow the copy loop, when cols is used up, and precede become_matrix, which
    // overwrites the type and width of the first operand that the merge still reads.
    if (!vertical && p.dataframe) {
        if (int err = merge_column_metadata(ws, ops, n, static_cast<uint64_t>(cols))) {
            free(out);
            return err;
        }
    }
    become_matrix(&ops[0], out, rows, cols, p.complex);
    return 0;
}

int structure_result(WorkspaceInfo* ws, ValueDescriptor* ops, int n, bool vertical,
                     const CatPlan& p) {
    const int64_t rows = vertical ? p.along : p.across, cols = vertical ? p.across : p.along;
    const int64_t members = p.members;
    const uint64_t slots = static_cast<uint64_t>(rows * cols * members);
    // Zeroed memory matters for the error paths: struct_members_release walks all slots of out,
    // including those not filled yet. At least one slot is requested, so a null return means
    // failure.
    auto* out = static_cast<StructMemberSlot*>(calloc(slots ? slots : 1, sizeof(StructMemberSlot)));
    if (!out) return ERR_NO_MEMORY;
    int64_t at = 0; // slots placed ("|") or member columns placed ("~")
    for (int i = 0; i < n; ++i) {
        ValueDescriptor* v = &ops[i];
        if (struct_is_empty(v)) {
            // An empty structure may still own a block, which is freed here since it adds nothing
            // to the result.
            if (value_owns_data(v) && v->data) drop_buffer(v);
            continue;
        }
        // Slots in one row of this operand: 2 columns of 3 members make 6.
        const int64_t width = v->cols * v->inl.st.members;
        if (vertical) {
            StructMemberSlot* place = out + at;
            memcpy(place, v->data, static_cast<size_t>(v->rows * width) * sizeof(StructMemberSlot));
            // Slots of an owned operand simply move to the result. Those of a borrowed one still
            // point to another value's members and need copies of their own.
            if (!value_owns_data(v) && struct_members_copy(ws, place, v->rows * width)) {
                // The slots whose copy failed are blanked first, so that releasing out does not
                // free members that belong to the borrowed operand.
                memset(place, 0, static_cast<size_t>(v->rows * width) * sizeof(StructMemberSlot));
                struct_members_release(ws, out, static_cast<int64_t>(slots));
                free(out);
                return ERR_NO_MEMORY;
            }
            at += v->rows * width;
        } else {
            // Here the operand itself is copied before its slots are spread over the rows. On
            // failure none of its slots are in out yet, so there is nothing to blank.
            if (!value_owns_data(v) && struct_value_copy(ws, v)) {
                struct_members_release(ws, out, static_cast<int64_t>(slots));
                free(out);
                return ERR_NO_MEMORY;
            }
            const auto* src = static_cast<const StructMemberSlot*>(v->data);
            // With 2 rows, 3 columns and 2 members, a result row has 6 slots. An operand placed at
            // slot 2 has its row 1 copied to 1 * 6 + 2 = 8.
            for (int64_t r = 0; r < rows; ++r)
                memcpy(out + r * cols * members + at, src + r * width,
                       static_cast<size_t>(width) * sizeof(StructMemberSlot));
            at += width;
        }
        // The member slots, with everything they point to, now belong to the result.
        drop_buffer(v);
    }
    ValueDescriptor* first = &ops[0];
    first->type =
        (first->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) | GSTRUCT;
    first->inl.st.def_id = p.def_id;
    first->inl.st.members = p.members;
    first->rows = rows;
    first->cols = cols;
    first->count = slots * STRUCT_SLOT_WORDS;
    first->data = out;
    return 0;
}

// Stored entries of one sparse operand, its rows or columns moved by offset,
// appended to the entry lists (values: real parts; imag: imaginary parts).
int gather_entries(const ValueDescriptor* v, bool vertical, double offset,
                   std::vector<double>* values, std::vector<double>* imag,
                   std::vector<double>* rows, std::vector<double>* cols) {
    const auto* h = static_cast<const sparseMatrix*>(v->data);
    const uint64_t n = sparse_get_property(h, 253);
    // Entries of earlier operands stay in front; this operand fills the lists from base on, and
    // all four lists keep the same length.
    const size_t base = values->size();
    values->resize(base + n);
    imag->resize(base + n, 0.0);
    rows->resize(base + n);
    cols->resize(base + n);
    int st;
    if (value_is_complex(v)) {
        // The complex call delivers n real parts followed by n imaginary parts in one buffer,
        // which is split over the two lists afterwards.
        std::vector<double> both(2 * n);
        st = sparse_entries(h, true, SPARSE_ONE_BASED, n, both.data(), rows->data() + base,
                            cols->data() + base);
        if (!st)
            for (uint64_t e = 0; e < n; ++e) {
                (*values)[base + e] = both[e];
                (*imag)[base + e] = both[n + e];
            }
    } else {
        st = sparse_entries(h, false, SPARSE_ONE_BASED, 0, values->data() + base,
                            rows->data() + base, cols->data() + base);
    }
    if (st) return sparse_status_to_error(st);
    std::vector<double>& moved = vertical ? *rows : *cols;
    // Indices are one-based and count within the operand. Stacked below 2 rows, the offset is 2
    // and an entry of row 1 moves to row 3.
    for (uint64_t e = 0; e < n; ++e) moved[base + e] += offset;
    return 0;
}

int sparse_result(ValueDescriptor* ops, int n, bool vertical, const CatPlan& p) {
    // A single operand already is the result and stays as it is, whether it owns its data or not.
    if (n == 1) return 0;
    ValueDescriptor* first = &ops[0];
    if (p.along == 0) {
        // Every operand empty: the first stays, with a block of its own.
        if (!value_owns_data(first)) {
            void* copy = memdup(first->data, first->count * 8);
            if (!copy) return ERR_NO_MEMORY;
            first->data = copy;
            first->type &= ~tw::NOT_OWNED;
        }
        for (int i = 1; i < n; ++i)
            if (value_owns_data(&ops[i])) {
                sparse_value_free(&ops[i]);
                ops[i].data = nullptr;
                ops[i].type |= tw::NOT_OWNED;
            }
        return 0;
    }
    const int64_t rows = vertical ? p.along : p.across, cols = vertical ? p.across : p.along;
    std::vector<double> values, imag, ri, ci;
    // A double, because the index lists it is added to hold doubles.
    double at = 0;
    for (int i = 0; i < n; ++i) {
        const ValueDescriptor* v = &ops[i];
        if (v->type & tw::EMPTY) continue;
        if (int err = gather_entries(v, vertical, at, &values, &imag, &ri, &ci)) return err;
        at += static_cast<double>(along_of(v, vertical));
    }
    const uint64_t entries = values.size();
    sparseMatrix* t = p.complex ? sparse_begin_complex(rows, cols) : sparse_begin_real(rows, cols);
    if (!t) return ERR_NO_MEMORY;
    int st = 0;
    if (entries && p.complex) {
        // Back to the layout with all real parts ahead of all imaginary ones: entries values, then
        // entries more. The count was taken before this, while values held real parts alone.
        values.insert(values.end(), imag.begin(), imag.end());
        st = sp_insert_entries_complex(t, entries, values.data(), ri.data(), ci.data(),
                                       SPARSE_ONE_BASED);
    } else if (entries) {
        st = sp_insert_entries_real(t, entries, values.data(), ri.data(), ci.data(),
                                    SPARSE_ONE_BASED);
    }
    if (!st) st = sparse_end_result(t);
    // The operands have only been read so far, so a failure discards the new matrix and leaves
    // them unchanged.
    if (st) {
        sparse_destroy(t);
        return sparse_status_to_error(st);
    }
    for (int i = 0; i < n; ++i) {
        if (value_owns_data(&ops[i])) sparse_value_free(&ops[i]);
        ops[i].data = nullptr;
        ops[i].type |= tw::NOT_OWNED;
    }
    first->type = (first->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) |
                  SPARSEMAT | (p.complex ? tw::COMPLEX : 0);
    first->rows = rows;
    first->cols = cols;
    first->count = 1;
    first->data = t;
    return 0;
}

// Returns the new stack top, which is the slot of the result, or what raise_error returns. The
// cursor moves past the operand count in either case.
int cat_multi(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
              tbbAddressHash* holder, const uint32_t* frame_base, const uint32_t** cursor, int top,
              bool vertical) {
    const int32_t n = static_cast<int32_t>(**cursor);
    ++*cursor;
    // All n operands must lie above the frame base. With a base of 4 and n = 3 they fill slots 5
    // to 7, so a top of 6 is refused.
    if (static_cast<int64_t>(*frame_base) + n > top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // `a = a | x`: x appended in a's own block when the store follows.
    if (ctx && n == 2 && **cursor == ASSIGN && grow::append_dense(ws, ctx, stack, top, vertical))
        return top - 1;
    if (n < 1)
        return raise_error(ws, stack, holder, top,
                           (stack[top].type & tw::TARGET) ? ERR_BAD_EXPRESSION : ERR_TYPE_OR_ARGS);
    ValueDescriptor* ops = &stack[top - n + 1];
    CatPlan plan;
    // Runs ahead of the target check below, so a type or size error takes precedence over it.
    if (int err = classify(ops, n, vertical, &plan))
        return raise_error(ws, stack, holder, top, err);
    if (ops[0].type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int err;
    try {
        switch (plan.kind) {
        case Kind::structure:
            err = structure_result(ws, ops, n, vertical, plan);
            break;
        case Kind::sparse:
            err = sparse_result(ops, n, vertical, plan);
            break;
        default:
            err = dense_result(ws, ops, n, vertical, plan);
            break;
        }
    } catch (const std::bad_alloc&) {
        // The growing entry lists of the sparse path can throw; this turns the exception into the
        // same code as a failed malloc.
        err = ERR_NO_MEMORY;
    }
    if (err) return raise_error(ws, stack, holder, top, err);
    return top - n + 1;
}

} // namespace

// Passing no context keeps the in-place append of cat_multi from being tried.
int op_vcat_multi(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, const uint32_t** cursor, int top) {
    return cat_multi(ws, nullptr, stack, holder, frame_base, cursor, top, true);
}

int op_hcat_multi(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, const uint32_t** cursor, int top) {
    return cat_multi(ws, nullptr, stack, holder, frame_base, cursor, top, false);
}

// With a context, a two-operand join that is followed by an assignment may grow the left operand's
// block instead of building a new one.
int op_vcat_chain(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, const uint32_t* frame_base, const uint32_t** cursor,
                  int top) {
    return cat_multi(ws, ctx, stack, holder, frame_base, cursor, top, true);
}

int op_hcat_chain(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, const uint32_t* frame_base, const uint32_t** cursor,
                  int top) {
    return cat_multi(ws, ctx, stack, holder, frame_base, cursor, top, false);
}

// Joins real data only, into a block of rows * (lc + rc) doubles that the caller provides and that
// must not overlap the inputs. Returns 0 with out untouched when the row counts differ, otherwise
// 1.
int hcat_copy_rows(const ValueDescriptor* left, const ValueDescriptor* right, double* out) {
    if (left->rows != right->rows) return 0;
    const int64_t rows = left->rows, lc = left->cols, rc = right->cols;
    const auto* l = static_cast<const double*>(left->data);
    const auto* r = static_cast<const double*>(right->data);
    for (int64_t i = 0; i < rows; ++i) {
        memcpy(out + i * (lc + rc), l + i * lc, static_cast<size_t>(lc) * 8);
        // The right part follows the left within each row: for 2x2 and 2x1, row 1 starts at 3 and
        // its right element goes to 5.
        memcpy(out + i * (lc + rc) + lc, r + i * rc, static_cast<size_t>(rc) * 8);
    }
    return 1;
}
