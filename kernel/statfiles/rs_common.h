// What the statistics-file intrinsics share: text arguments, the library's
// messages, the handing over of its blocks as values, the empty results,
// and the start of the layer (slot closer, missing-value text).
#pragma once

#include <cstdint>

#include "files/datasets.h"
#include "rs_orvik.h"
#include "value.h"
#include "workspace.h"

namespace statfiles {

// File names keep at most this many characters, encoding names 99.
constexpr size_t NAME_LIMIT = 1023;
constexpr size_t ENCODING_SIZE = 100;

// Registers the kind-4 slot closer and the missing-value text, once.
void start();
// The text of a STRING or one-element STRARRAY, or null.
const char* text_of(const ValueDescriptor* v);
// A file name copied (at most NAME_LIMIT characters) into path (KPATH_BUFFER
// bytes) and normalised: 0, not_text when v is not a text, or
// ERR_PATH_TOO_LONG when the text is longer (cut short it would name another
// file).
int file_name(const ValueDescriptor* v, char* path, int not_text);
// Posts at most four of the library's messages as they stand and frees the
// list.
void post_messages(WorkspaceInfo* ws, void* messages, int32_t count);
// v takes over a list of rows x columns texts as a STRARRAY, or becomes the
// empty string array when there is none. 0, or -1 when memory for the empty
// result cannot be had.
int take_text_list(ValueDescriptor* v, void* list, int64_t rows, int64_t columns);
// v takes over rows x columns doubles as a MAT, or becomes the empty matrix
// when there are none. 0, or -1 as above.
int take_numbers(ValueDescriptor* v, double* data, int64_t rows, int64_t columns);
// The statistics-file slot of a handle value: 0 with *slot, 80 for a value
// that is no integer, 85 for another handle.
int stats_slot(WorkspaceInfo* ws, const ValueDescriptor* v, fileHandleSlot** slot);

} // namespace statfiles
