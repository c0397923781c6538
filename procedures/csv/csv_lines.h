// The CSV loader's line reader: the input read in blocks, lines handed out
// in place.
#pragma once

#include <cstdint>
#include <cstdio>

// The loader's status codes (its report names them).
enum Code : int {
    CSV_OK = 0,
    CSV_ERR_WRONG_NUMBER_FIELDS = 1,
    CSV_ERR_DIFF_NUMBER_FIELDS = 2,
    CSV_ERR_MALLOC_FAILED = 3,
    CSV_ERR_BAD_CHAR_FIELD = 4,
    CSV_ERR_BAD_NUMERIC_FIELD = 6,
    CSV_ERR_FGETS_FAILED = 9,
    CSV_ERR_UNEXPECTED_EOF = 10,
    CSV_ERR_NULL_ARG_PTR = 11,
    CSV_ERR_BAD_ARG_VAL = 12,
    CSV_ERR_FOPEN_FAILED = 13,
    CSV_ERR_NO_FIELDS_SELECTED = 14,
    CSV_ERR_BAD_FIELD_INDEX = 15,
    CSV_ERR_NOTHING_SELECTED = 16,
    CSV_ERR_SELECTION_COLLISION = 17,
    // The coding entry gave the file back: its texts hardly repeat (mode 3).
    CSV_DECLINED = 18,
};

// The input's bytes as read in blocks: lines are handed out in place, the
// unread rest moves to the front before the next block is read, and the
// buffer grows to six fifths of its capacity while a line does not fit.
struct LineBuffer {
    char* data = nullptr;
    uint64_t capacity = 0; // one byte more is allocated, for a terminating NUL
    uint64_t begin = 0, end = 0;
    bool at_end = false;
    // The bytes of the stream that may still be read (a part of the file).
    uint64_t limit = UINT64_MAX;
    // Standard input is read a line at a time, so that what follows the
    // lines the loader reads stays in the stream for whoever reads next.
    bool by_line = false;
    char* piece = nullptr;
    size_t piece_capacity = 0;
    // The byte that ends a line: a line feed, or a carriage return in a
    // file of classic Mac line ends (its first block holds carriage returns
    // and no line feed). Decided once, when the first block that holds
    // either is read.
    char line_end = '\n';
    bool line_end_known = false;
};

// Whether input follows what the buffer holds: 0, or 10 at its end (9, 3
// when reading fails). Standard input is asked for one character, which goes
// back.
int csv_input_follows(LineBuffer* b, FILE* stream);

// Reads the next line (up to the buffer's line end), counts it, and removes
// every carriage return and line feed at its end; *line points into the
// buffer, terminated by a NUL. 0, 3 (allocation failed), 9 (read failed) or
// 10 (end of input).
int csv_read_line(int64_t* line_counter, LineBuffer* b, FILE* stream, char** line,
                  uint64_t* length);
