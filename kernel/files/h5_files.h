// HDF5 data files: h5open puts a one- or two-dimensional data set into a
// handle slot of kind 3, whose rows readr, writer, eof, getnamef and close
// then reach through the row functions below; h5create, h5write, h5read,
// h5readAttribute and h5writeAttribute work on whole data sets and
// attributes.
#pragma once

#include <cstdint>

#include "exec_context.h"
#include "files.h"
#include "value.h"
#include "workspace.h"

// readr on a kind-3 slot: at most *n rows from the slot's position into a
// new buffer of (rows read) x columns doubles; *n becomes the rows read.
// 0, 125 (no row left), 30 or 82.
int hdf5_read_rows(fileHandleSlot* slot, uint64_t* n, double** out);
// writer on a kind-3 slot: the rows of a MAT with the slot's column count
// at its position, extending the data set when they go past its end. 0 or
// 719 (after its message).
int hdf5_write_rows(WorkspaceInfo* ws, fileHandleSlot* slot, const ValueDescriptor* x);
// getnamef on a kind-3 slot: the "headers" attribute's texts, or X1, X2, ...
// as a STRARRAY in v. 0, 82 or 30.
int hdf5_column_names(WorkspaceInfo* ws, fileHandleSlot* slot, ValueDescriptor* v);
// The names X1 .. Xn of a slot's n columns as an n x 1 STRARRAY in v: 0 or 30.
int default_column_names(const fileHandleSlot* slot, ValueDescriptor* v);
// Closes a kind-3 slot's memory data space, file data space, data set and
// file, in that order: the file close's result.
int hdf5_close_slot(fileHandleSlot* slot);

int intrinsic_h5open(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_h5create(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_h5read(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_h5write(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_h5readattribute(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* holder, int top);
int intrinsic_h5writeattribute(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top);
