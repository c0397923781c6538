// The stored image of a sparse matrix handle: written into archives (either
// byte order) and onto standard-I/O streams (host order), and read back into
// an equal handle, state and capacities included, after checking every count
// and index against the record and its length. A finished matrix kept sorted
// comes back with each row sorted by column and repeated columns summed, and
// every table's count is that of the entries its rows hold, whatever the
// record says.
#pragma once

#include <cstdint>
#include <cstdio>

#include "value.h"

struct sparseMatrix;

// Writes the record of A at the descriptor's position, adding every byte to
// *written: 0, 3 (short write) or -30.
int archive_write_sparse_record(int fd, const sparseMatrix* A, uint64_t* written, int isComplex,
                                bool swapped);
// Reads one record of at most budget bytes (exactly budget with exact) into a
// new handle (*out): 0; 4 for a short read or a record that does not hold
// together; 3 for a short read of the diagonal or block arrays; -30 when
// memory runs out. On failure nothing is left allocated.
int archive_read_sparse_record(int fd, sparseMatrix** out, int isComplex, uint32_t intWidth,
                               bool swapped, uint64_t budget, bool exact);
// The record's length in the 64-bit layout: 0 for a value flagged empty.
uint64_t archive_sparse_bytes(const ValueDescriptor* v);
uint64_t archive_sparse_record_bytes(const sparseMatrix* A, int isComplex);

// The same record on a stream, in host order: 0 or 3; and read back: 0, 4,
// 3, -30 as archive_read_sparse_record, into a new handle, from at most
// budget bytes (a reader of a block of known size passes it, so that no
// count in the record makes it allocate more than the block can hold).
int sparse_record_fwrite(FILE* stream, const sparseMatrix* A, uint64_t* written, int isComplex);
int sparse_record_fread(FILE* stream, sparseMatrix** out, int isComplex,
                        uint64_t budget = UINT64_MAX);
