// { s, rc } = odareadstruct(filename, varname, structure_type): a stored
// structure, after its stored definition is matched against the workspace's
// definition of structure_type; on any status an empty instance of that type
// and the status.
#include "datafns/archive_handler.h"
#include "datafns/archive_struct.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

// Finds the workspace definition, then the stored variable, and reads the value only once both
// definitions match. Each step runs only while st is 0, so the first failure decides the outcome.
// Three operands become two results: the structure in the first slot and the status in the second.
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadstruct) {
    if (int err = archive_check_operands(ctx, stack, top, 3, 2))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 2];
    if (type_code(&args[0]) != STRING || type_code(&args[1]) != STRING ||
        type_code(&args[2]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    StructDefList* table = struct_defs_working(ws);
    const int def = table ? struct_def_find(table, archive_text(&args[2])) : -1;
    ArchiveFile a;
    archiveVarEntry e;
    ArchiveStructHead h;
    int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st == 0 && e.kind != ARCHIVE_KIND_STRUCT) st = -ERR_TYPE_MISMATCH;
    // Tested after the lookup, so a failure to locate the variable takes precedence; it also keeps
    // def from indexing the table as -1 below.
    if (st == 0 && def < 0) st = -ERR_UNDEFINED_STRUCT;
    if (st == 0) st = archive_read_struct_head(a, e, &h);
    if (st == 0 &&
        struct_defs_match(table, &table->defs[def], &h.defs, &h.defs.defs[h.value.defId]) != 0)
        st = ARCHIVE_DEFINITION_DIFFERS;
    if (st == 0) st = archive_read_struct_value(ws, a, e, h, &args[0], 0);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    value_release_typed(ws, &args[1]);
    value_release_typed(ws, &args[2]);
    archive_set_status(&args[1], st);
    if (st == 0) return top - 1;
    // Reached with a positive status, for example a failed lookup while def is -1: without a
    // definition no empty instance can be built, so an error replaces the status.
    if (def < 0) return raise_error(ws, stack, hash, top, ERR_UNDEFINED_STRUCT);
    value_release_typed(ws, &args[0]);
    if (initialize_strucdesc(ws, &args[0], &table->defs[def], table->defs[def].members))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // With the bit cleared, the result slot owns the instance's data.
    args[0].type &= ~tw::NOT_OWNED;
    return top - 1;
}
