// The closers of slots that hold more than a descriptor: the HDF5 layer
// (kind 3) and the statistics-file layer (kind 4) register theirs when they
// start, so that file_handle_close releases their handles.
#pragma once

#include <cstdint>

#include "files.h"

// Closes what the slot holds; its result is file_handle_close's.
using SlotCloser = int (*)(fileHandleSlot* slot);
void file_handle_set_closer(uint32_t kind, SlotCloser closer);
