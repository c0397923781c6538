// Constant initialisers: numeric and string lists read into a work buffer,
// with the shape and type written into a symbol record.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "globals.h"

// A bracketed list of dimension sizes into a new malloc'd array: the count, or
// -1 (nothing posted).
int read_array_dims(char** cursor, double** array);
// Numbers (with an optional declared shape in *rows, *cols) into work: real
// parts from work[0], imaginary parts from work[capacity]; the target record
// gets type, shape and word count. 1, or 0 after a posted and counted error.
int parse_numeric_constant(cpd* cp, char** cursor, double* work, GlobalSymbolRecord* target,
                           int64_t capacity, int64_t* rows, int64_t* cols, uint32_t file_id,
                           uint32_t line);
// Strings into work (capacity bytes): a STRING for one item, else the element
// table and the texts of a STRARRAY.
int parse_string_array_constant(cpd* cp, char** cursor, GlobalSymbolRecord* target, char* work,
                                int64_t capacity, int64_t* rows, int64_t* cols, uint32_t file_id,
                                uint32_t line);
int read_quoted_string_item(cpd* cp, char** cursor, int64_t* length, char* dest, int64_t room,
                            uint32_t file_id, uint32_t line);
int read_bare_string_item(cpd* cp, char** cursor, int64_t* length, char* dest, int64_t room,
                          uint32_t file_id, uint32_t line);
// Moves a finished constant from source into target (the target's own data
// is freed unless it owns none); returns 1.
int move_constant_value(GlobalSymbolRecord* target, GlobalSymbolRecord* source);
