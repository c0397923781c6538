// The intrinsics of the old plotting layer and the old window interface.
#pragma once

#include "errors.h"
#include "exec_context.h"
#include "value.h"

int intrinsic_graphsev3(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_plotsurface2d(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top);
int intrinsic_graphgpg(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_doswinopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_doswincloseall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top);
int intrinsic_showhrx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_wingetactive(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top);
int intrinsic_winsetactive(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top);
int intrinsic_winrefresh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_winopenhrx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int statement_plotsym(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);

// Posts error 463 with a text of its own in place of the number's usual one.
void post_graph_failure_text(ExecContext* ctx, const char* text);
// 0 when the four stroke-font files open for reading under the directory
// prefix (joined without a separator), else 672.
int hrx_check_font_files(const char* directory);
