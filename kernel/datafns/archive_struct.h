// The structure record of an archive: every structure definition of the
// writing workspace, the value record, and the value as a depth-first tree
// of member records and member data; the writer, the size functions and the
// checked reader that matches stored definitions against the workspace's.
#pragma once

#include <cstdint>

#include "datafns/archive_access.h"
#include "strucsup.h"

// Writes x at the current position (the variable's start), filling kind,
// defCount, rows, cols, dataBytes and isLarge: 0, 1 (no member block), 3, -30.
int archive_write_struct(WorkspaceInfo* ws, ArchiveFile& a, archiveVarEntry* e,
                         const ValueDescriptor* x);
// Bytes of the member part of x, and of its whole record in workspace ws.
uint64_t archive_struct_value_bytes(const ValueDescriptor* v);
uint64_t archive_struct_record_bytes(WorkspaceInfo* ws, const ValueDescriptor* v);

// What stands before the member tree: the stored definitions (ids as
// stored) and the value record.
struct ArchiveStructHead {
    StructDefList defs{0, nullptr};
    archiveValueRecord value{};
    ArchiveStructHead() = default;
    ArchiveStructHead(const ArchiveStructHead&) = delete;
    ArchiveStructHead& operator=(const ArchiveStructHead&) = delete;
    ~ArchiveStructHead() { struct_def_table_free(&defs); }
};

// Reads the definitions and the value record of a structure entry (the file
// at the variable's start) and checks them: 0, 4, -30.
int archive_read_struct_head(ArchiveFile& a, const archiveVarEntry& e, ArchiveStructHead* h);
// Reads the member tree behind the head into target, which becomes an owned
// (own 0) or global (own 1) structure value of the stored shape; its
// definition id and every nested one are those the stored definitions carry
// after matching (struct_defs_match). 0, 4, -30; target is left without data
// on failure.
int archive_read_struct_value(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e,
                              ArchiveStructHead& h, ValueDescriptor* target, int own);
