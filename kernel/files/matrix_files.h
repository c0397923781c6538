// Files of single values: matrix and array files (".fmt"), string and
// string-array files (".fst") and saved procedure files (".fco"), in the
// current layout (the common binary header), the legacy one (magic at offset
// 4) and, for reading, the oldest 16-byte one. The save and load statements
// and datasave/dataload stand on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

constexpr uint32_t LEGACY_MATRIX_MAGIC = 0xEECDCDCD;
constexpr uint32_t LEGACY_STRING_MAGIC = 0xEECFCFCF;
constexpr uint32_t LEGACY_PROCEDURE_MAGIC = 0xEECECECE;
constexpr int SAVE_LEVEL_LEGACY = 92;
constexpr int SAVE_LEVEL_CURRENT = 96;

// What a save writes: the header (with the dimensions) and the data block.
struct SaveImage {
    std::vector<unsigned char> head; // the header and the dimensions after it
    const void* data;
    uint64_t data_bytes;
    const char* extension; // ".fmt", ".fst" or ".fco"
};

// The image of a matrix, string, array or compiled procedure at format level
// 92 or 96 (a scalar must have been made a 1 x 1 matrix first). 0; 120 for a
// type the level cannot write (string arrays have their own writer); 162 for
// a procedure with global references. A procedure's last data word is
// cleared past its block length, so v is written to.
int build_save_image(ValueDescriptor* v, int level, SaveImage* out);
// Creates path through the handle table and writes the image: 0, 534 when the
// file cannot be created, 132 when a write comes short.
int write_save_image(WorkspaceInfo* ws, ExecContext* ctx, const char* path, const SaveImage& image);

// Writes name + ".fst" as a string-array file and releases v's owned data
// whatever happens: 0, 30, 534 or 132.
int write_string_array_file(WorkspaceInfo* ws, ExecContext* ctx, const char* name,
                            ValueDescriptor* v);

// What a reader expects of the file it reads.
struct LoadRequest {
    int kind;                // 5, 6, 8, 9, 13 or 17 for the load statements
    bool explicit_extension; // the name carried its own extension
    bool dataload;           // the rules of dataload (kind from the extension)
};

// Reads the value of an open file (handle) into *out (an owned value): 0, or
// 85, 302, 439, 66 or 30. A real 1 x 1 matrix holding the default missing
// value comes back flagged empty.
int read_value_file(WorkspaceInfo* ws, int handle, const LoadRequest& request,
                    ValueDescriptor* out);

// The name of a file to save: text with backslashes turned into slashes, cut
// at the first '.' after its last '/', put after dir (a '/' between when
// needed) unless it holds a '/'. False when the text or the joined name does
// not fit (a name cut short would be another file's).
bool save_file_name(const char* text, const char* dir, char* out, size_t size);
// The directory text of a path form: backslashes turned into slashes and a
// '/' appended when not empty and missing; at most size - 1 characters.
void set_directory(char* dir, size_t size, const char* text);
