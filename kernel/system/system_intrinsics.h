// The console, file, directory and environment intrinsics of the system area.
#pragma once

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_renamefile(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_deletefile(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_getf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_files(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top);
// filesa: the names matching a pattern; fileinfo: the names and their file
// status matrix (one row of 13 stat fields per name, or the scalar 0).
int intrinsic_filesa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_fileinfo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_envget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_cdir(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_changedir(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);

int intrinsic_csrcol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_csrlin(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_csrtype(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int op_cls(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);
int intrinsic_con(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                  int top);
int intrinsic_cons(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_coreleft(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_ndpcntrl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_ndpchk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_tab(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                  int top);
// exec (program, arguments): the program's exit status, or a negative code
// when it cannot be started; execbg: the pid of the program left running.
int intrinsic_exec(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_execbg(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
