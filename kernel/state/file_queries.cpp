// Queries of data-file handles (rowsf, colsf, typef, vartypef, iscplxf,
// seekr) and of complex values (iscplx, hasimag), answered from the slots
// of the file handle table.
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "files/datasets.h"
#include "print.h"
#include "state/state_intrinsics.h"

namespace {

// The five handle queries share one path: handle_query takes the handle through read_handle, finds
// its slot, asks query_accepts whether the file kind can answer, and overwrites the operand with
// the result. seekr uses read_handle too, but it has its own kind tests and is the one that
// changes a slot, moving its position. iscplx and hasimag look at a value on the stack instead of
// a file. All of them leave their answer in the lowest operand's slot and report failure through
// raise_error.
enum class HandleQuery { Rows, Cols, Type, VarType, Complex };

// Matrix files in their current and older forms.
bool is_matrix_kind(uint32_t kind) {
    return kind == MAGIC_MATRIX_FILE || kind == 0xEECDCDCD || kind == 0xEEDD || kind == 0xDDDD;
}

// Which slot kinds each query answers.
bool query_accepts(HandleQuery query, uint32_t kind) {
    if (kind == 0) return false;
    switch (query) {
    case HandleQuery::Rows:
    case HandleQuery::Cols:
        // Rows, columns, type and complexity name the kinds they refuse, so a newly added kind
        // answers them at once; the column types below name the kinds they accept, and a new kind
        // must be added there.
        return kind != SLOT_KIND_STREAM;
    case HandleQuery::Type:
    case HandleQuery::Complex:
        return kind != SLOT_KIND_STREAM && kind != SLOT_KIND_STATS_FILE;
    case HandleQuery::VarType:
        return is_dataset_kind(kind) || kind == MAGIC_MATRIX_FILE || kind == SLOT_KIND_HDF5 ||
               kind == SLOT_KIND_STATS_FILE;
    }
    return false;
}

// The handle operand: 0 and the handle, or the engine error number. name is
// set for the queries that need a scalar handle.
int read_handle(WorkspaceInfo* ws, ValueDescriptor* v, const char* name, int* handle) {
    double x;
    if (type_code(v) == SCALAR) {
        x = v->inl.d;
    } else {
        if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
        // Without a name a larger matrix passes, and its first element is taken as the handle.
        if (name && v->rows * v->cols != 1) {
            intrinsic_errorf(ws, "Error in '%s': input must be a scalar file handle\n", name);
            return ERR_INCORRECT_INPUT;
        }
        // The element is read before the release, and the slot then becomes a scalar. From here on
        // callers can store a result over it with no buffer left to free.
        x = static_cast<const double*>(v->data)[0];
        value_release(ws, v);
        value_set_scalar(v, x);
    }
    const int32_t h = truncate_to_int32(x);
    // Comparing the converted number with the original catches fractions: 2.5 becomes 2 and
    // differs. NaN equals nothing, so the negated test refuses it as well.
    if (!(static_cast<double>(h) == x)) return ERR_HANDLE_NOT_INTEGER;
    *handle = h;
    return 0;
}

int handle_query(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                 const uint32_t* frame_base, int top, const char* name, HandleQuery query) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int h = 0;
    if (int e = read_handle(ws, &stack[top], name, &h))
        return raise_error(ws, stack, holder, top, e);
    // The range is tested first, so the slot table is asked only about handles 1 to 100.
    if (h < 1 || h > 100 || !file_handle_slot_kind(ws, h))
        return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    const fileHandleSlot* slot = file_handle_slot(ws, h);
    if (!slot || !query_accepts(query, slot->kind))
        return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
    ValueDescriptor* v = &stack[top];
    switch (query) {
    case HandleQuery::Rows:
        value_set_scalar(v, double(int64_t(slot->rows)));
        return top;
    case HandleQuery::Cols:
        value_set_scalar(v, double(int64_t(slot->columns)));
        return top;
    case HandleQuery::Type:
        value_set_scalar(v, double(slot->element_size));
        return top;
    case HandleQuery::Complex:
        value_set_scalar(v, (slot->flags & SLOT_COMPLEX) ? 1.0 : 0.0);
        return top;
    case HandleQuery::VarType: {
        const uint64_t n = slot->columns;
        // With no columns 8 bytes are still requested, because malloc(0) may return null and would
        // look like a lack of memory.
        auto* data = static_cast<double*>(std::malloc(n ? n * 8 : 8));
        if (!data) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // Without a column-type table a matrix file's columns are numeric
        // (1); other kinds answer zeros.
        const double untyped = is_matrix_kind(slot->kind) ? 1.0 : 0.0;
        for (uint64_t i = 0; i < n; ++i)
            data[i] = slot->character_flags ? double(slot->character_flags[i]) : untyped;
        value_release(ws, v);
        value_set_matrix(v, data, int64_t(n), 1);
        return top;
    }
    }
    // Each query above returns by itself; this serves only a value outside the enumeration.
    return raise_error(ws, stack, holder, top, ERR_INVALID_FILE_TYPE);
}

// The first |imaginary part| above the run's tolerance; NaN never is.
bool has_large_imag(const ExecContext* ctx, const ValueDescriptor* v) {
    const auto* d = static_cast<const double*>(v->data);
    // Real parts come first and the imaginary parts fill the second half: a matrix with count 6
    // has n 3 and its imaginary parts start at element 3. An ARRAY has rows further words in
    // front, so rows 2 and count 10 give skip 2, n 4 and a start at element 6. The value must be
    // complex, or the second half of its real data would be tested.
    uint64_t skip = 0, n = v->count / 2;
    if (type_code(v) == ARRAY) {
        skip = static_cast<uint64_t>(v->rows);
        n = (v->count - skip) / 2;
    }
    const double* imag = d + skip + n;
    for (uint64_t i = 0; i < n; ++i)
        if (std::fabs(imag[i]) > ctx->imag_tolerance) return true;
    return false;
}

} // namespace

int intrinsic_rowsf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return handle_query(ws, stack, holder, frame_base, top, "rowsf", HandleQuery::Rows);
}
int intrinsic_colsf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return handle_query(ws, stack, holder, frame_base, top, "colsf", HandleQuery::Cols);
}
int intrinsic_typef(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    // No name is passed, so typef, vartypef and iscplxf take the first element of a matrix as the
    // handle, while rowsf and colsf insist on a single one.
    return handle_query(ws, stack, holder, frame_base, top, nullptr, HandleQuery::Type);
}
int intrinsic_vartypef(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    return handle_query(ws, stack, holder, frame_base, top, nullptr, HandleQuery::VarType);
}
int intrinsic_iscplxf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    return handle_query(ws, stack, holder, frame_base, top, nullptr, HandleQuery::Complex);
}

int intrinsic_seekr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    // Two operands are needed: the handle at top - 1 and the row at top.
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* r = &stack[top];
    // The row is reduced to an inline scalar, so dropping its slot by returning top - 1 leaves no
    // buffer behind.
    if (type_code(r) == MAT) {
        const double x = static_cast<const double*>(r->data)[0];
        value_release(ws, r);
        value_set_scalar(r, x);
    } else if (type_code(r) != SCALAR) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    int h = 0;
    if (int e = read_handle(ws, &stack[top - 1], nullptr, &h))
        return raise_error(ws, stack, holder, top, e);
    if (h < 0 || h > 100) return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    fileHandleSlot* slot = file_handle_slot(ws, h);
    const int64_t row = truncate_to_int64(r->inl.d);
    if (slot && slot->kind == SLOT_KIND_HDF5) {
        // HDF5 files keep a row index instead of a byte position.
        if (row < -1) return raise_error(ws, stack, holder, top, ERR_NEGATIVE_ROW);
        // The position counts rows from 0: row 5 stores 4, and row 0 moves past the last row, so a
        // file of 10 rows answers 11. Row -1 changes nothing and only reports the current row.
        if (row == 0)
            slot->position = slot->rows;
        else if (row >= 1)
            slot->position = uint64_t(row - 1);
        value_set_scalar(&stack[top - 1], double(slot->position + 1));
        return top - 1;
    }
    if (!slot || !(is_dataset_kind(slot->kind) || is_matrix_kind(slot->kind)))
        return raise_error(ws, stack, holder, top, ERR_CANT_SEEKR);
    if (row < -1) return raise_error(ws, stack, holder, top, ERR_NEGATIVE_ROW);
    // The bytes of one row: 3 columns of 8 bytes make 24, or 48 in a complex dataset. Matrix files
    // are not doubled.
    const uint64_t row_size = uint64_t(slot->element_size) * slot->columns *
                              (is_dataset_kind(slot->kind) && (slot->flags & SLOT_COMPLEX) ? 2 : 1);
    // row_size is the divisor of the answer below, so zero must not get past this point.
    if (row_size == 0) return raise_error(ws, stack, holder, top, ERR_CANT_SEEKR);
    uint64_t position = slot->position;
    // Row 0 goes to the end of the file and row -1 keeps the position. With a 128-byte header and
    // 24-byte rows, row 5 starts at 128 + 4 * 24 = 224.
    if (row == 0)
        position = slot->file_size;
    else if (row >= 1)
        position = slot->header_length + uint64_t(row - 1) * row_size;
    if (file_handle_seek(ws, h, int64_t(position), SEEK_SET) < 0)
        return raise_error(ws, stack, holder, top, ERR_BAD_FILE_HANDLE);
    // The slot is updated only after the seek has succeeded, so a failed one leaves the recorded
    // position as it was.
    slot->position = position;
    // The reverse of the step above: (224 - 128) / 24 + 1 gives 5 again. The division is on
    // integers, so a position inside a row reports that row.
    value_set_scalar(&stack[top - 1], double((position - slot->header_length) / row_size + 1));
    return top - 1;
}

int intrinsic_iscplx(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = 0.0;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(v) != MAT && type_code(v) != ARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // No tolerance is applied here; hasimag is the query that weighs the size of the imaginary
    // parts.
    const double r = value_is_complex(v) ? 1.0 : 0.0;
    value_release(ws, v);
    value_set_scalar(v, r);
    return top;
}

int intrinsic_hasimag(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = 0.0;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(v) != MAT && type_code(v) != ARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // value_is_complex must come first, since has_large_imag takes the second half of the data to
    // be imaginary. The answer is ready before the release because the scan reads the value's
    // buffer.
    const double r = value_is_complex(v) && has_large_imag(ctx, v) ? 1.0 : 0.0;
    value_release(ws, v);
    value_set_scalar(v, r);
    return top;
}
