// odareadsparse(filename, varname): the stored sparse matrix of that name. A
// failure comes back as a 1 x 1 sparse matrix holding the scalar error code.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"
#include "sparse_api.h"
#include "sparse_value.h"
#include "sparse_matrix.h"

// Locates the named variable, checks that it is sparse and reads it into the filename's stack
// slot. Negative statuses are raised as errors, zero returns the matrix, and positive ones become
// the 1 x 1 result built in that same slot.
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadsparse) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st == 0 && e.kind != ARCHIVE_KIND_SPARSE) st = -ERR_TYPE_MISMATCH;
    if (st == 0) st = archive_read_value(ws, a, e, &args[0], 0);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    // The matrix is already in args[0], so only the name operand is released here.
    if (st == 0) {
        value_release_typed(ws, &args[1]);
        return top - 1;
    }
    archive_release_args(ws, args, 2);
    sparseMatrix* A = sp_begin_real(1, 1);
    if (!A) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    ValueDescriptor code{};
    archive_set_error_code(&code, st);
    int lib = sp_insert_entry_real(A, 0, 0, code.inl.d);
    if (lib == 0) lib = sparse_end_result(A);
    if (lib != 0) {
        // No stack slot refers to A yet, so this path must destroy it itself.
        sp_destroy(A);
        return raise_error(ws, stack, hash, top, sparse_status_to_error(lib));
    }
    args[0].type = SPARSEMAT;
    args[0].data = A;
    // The count is in 8-byte words and covers only the sparseMatrix struct.
    args[0].count = sizeof(sparseMatrix) / 8;
    args[0].rows = 1;
    args[0].cols = 1;
    return top - 1;
}
