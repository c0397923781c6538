// The data-archive intrinsics: one handler per intrinsic, each in its own
// file, all with the executer's (ws, ctx, stack, freed table, top) layout.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_ARCHIVE_HANDLER(name)                                                                \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,    \
             int top)

ORVIK_ARCHIVE_HANDLER(intrinsic_odacreate);
ORVIK_ARCHIVE_HANDLER(intrinsic_odawrite);
ORVIK_ARCHIVE_HANDLER(intrinsic_odawrite32);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaread);
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadbyindex);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetindex);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetname);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetnames);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetorders);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagettype);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagettypes);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaiscplx);
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadsparse);
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadstruct);
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetstructtype);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaupdate);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaupdateandpack);
ORVIK_ARCHIVE_HANDLER(intrinsic_odapack);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaappend);
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadsome);
ORVIK_ARCHIVE_HANDLER(intrinsic_odawritesome);
ORVIK_ARCHIVE_HANDLER(intrinsic_odasave);
ORVIK_ARCHIVE_HANDLER(intrinsic_odaload);
