// What the archive handlers share beyond the frame: ending with an engine
// error after the archive is closed, releasing the argument slots, the
// operand checks of each form of arguments, and the bodies of the handlers
// that differ only in one call or one answer.
#pragma once

#include <optional>

#include "datafns/archive_access.h"
#include "error_numbers.h"
#include "errors.h"

// Closes the archive, then raises err (a positive engine error number).
inline int archive_raise(ArchiveFile& a, WorkspaceInfo* ws, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top, int err) {
    a.close();
    return raise_error(ws, stack, hash, top, err);
}

// Releases the n argument slots from first on.
inline void archive_release_args(WorkspaceInfo* ws, ValueDescriptor* first, int n) {
    for (int i = 0; i < n; ++i) value_release_typed(ws, &first[i]);
}

// The operand checks of the handlers (filename, varname) that look a
// variable up by name: 0, or the engine error to raise.
inline int archive_name_operands(const ExecContext* ctx, const ValueDescriptor* stack, int top) {
    if (int err = archive_check_operands(ctx, stack, top, 2, 1)) return err;
    if (type_code(&stack[top - 1]) != STRING || type_code(&stack[top]) != STRING)
        return ERR_TYPE_OR_ARGS;
    return 0;
}

// The queries (filename, varname) whose answer is one number taken from the
// entry found and its directory position (from 0) differ only in that
// number: answer(e, position), or the status as an error code.
template <typename Answer>
int archive_entry_query(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top, Answer answer) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int64_t k = -1;
    const int st = archive_locate(a, &args[0], archive_text(&args[1]), &e, &k);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st)
        archive_set_error_code(&args[0], st);
    else
        value_set_scalar(&args[0], answer(e, k));
    return top - 1;
}

// The operand checks of the handlers (filename, varind) that take a
// directory position: 0 with the position's number in *index, or the engine
// error to raise.
inline int archive_index_operands(const ExecContext* ctx, const ValueDescriptor* stack, int top,
                                  double* index) {
    if (int err = archive_check_operands(ctx, stack, top, 2, 1)) return err;
    bool ok;
    *index = archive_number(&stack[top], &ok);
    if (type_code(&stack[top - 1]) != STRING || !ok) return ERR_TYPE_OR_ARGS;
    return 0;
}

// The start of the handlers (filename) that list the directory: the
// directory read into a and the file slot released. The value the handler
// returns when it ends here (an engine error, or the status as an error
// code in the file slot); nothing when a.dir is there to list.
inline std::optional<int> archive_list_start(WorkspaceInfo* ws, ExecContext* ctx,
                                             ValueDescriptor* stack, tbbAddressHash* hash, int top,
                                             ArchiveFile& a) {
    if (int err = archive_check_operands(ctx, stack, top, 1, -1))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* file = &stack[top];
    if (type_code(file) != STRING) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    int st = archive_open(a, file, false);
    if (st == 0) st = archive_read_directory(a);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    value_release_typed(ws, file);
    if (st) {
        archive_set_error_code(file, st);
        return top;
    }
    return std::nullopt;
}

// The end of odaread and odareadbyindex, which read alike once the entry
// is found: the variable e found with status st (read into the file slot;
// a sparse matrix or a structure is refused), or the status as an error
// code in that slot.
inline int archive_read_found(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                              int top, ArchiveFile& a, const archiveVarEntry& e, int st) {
    ValueDescriptor* args = &stack[top - 1];
    if (st == 0 && (e.kind == ARCHIVE_KIND_SPARSE || e.kind == ARCHIVE_KIND_STRUCT))
        st = -ERR_INVALID_ARGUMENT;
    if (st == 0) st = archive_read_value(ws, a, e, &args[0], 0);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    if (st == 0) {
        value_release_typed(ws, &args[1]);
        return top - 1;
    }
    archive_release_args(ws, args, 2);
    archive_set_error_code(&args[0], st);
    return top - 1;
}

// The handlers (filename, x, varname) differ only in the change they make,
// so the operand checks, the opening for writing and the status result are
// written once: change(a, x, name) returns a status as the archive calls do
// (negative for an engine error).
template <typename Change>
int archive_change_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top, Change change) {
    if (int err = archive_check_operands(ctx, stack, top, 3, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 2];
    if (type_code(&args[0]) != STRING || type_code(&args[2]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    int st = archive_open(a, &args[0], true);
    if (st == 0) st = change(a, &args[1], archive_text(&args[2]));
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 3);
    archive_set_status(&args[0], st);
    return top - 2;
}
