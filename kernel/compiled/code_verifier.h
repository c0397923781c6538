// The code-word verifier of loaded programs: before a compiled program that
// came from a file or an image runs, every word of its main code and of its
// procedures' blocks is walked item by item, so that the executer can trust
// the operands it reads without checking them in its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GlobalSymbolRecord;
struct ValueDescriptor;

// What the loaded program's operands may name.
struct CodeTables {
    const GlobalSymbolRecord* records; // records 1 .. globals, from records[0]
    uint64_t globals;
    uint32_t source_files; // file ids 1 .. source_files
    uint32_t struct_defs;  // definition ids below struct_defs
    // Where set, the walk adds the place of every file marker's file id, so
    // that the loader can number the files as the workspace numbers them.
    std::vector<const uint8_t*>* file_marks = nullptr;
};

// The walk of one code region [begin, end) of block (8-byte aligned):
// locals is the number of local slots of the frame the code runs in (0 for
// the main program), fn whether the block is a single-line function's (the
// only code that reads its caller's locals), procedure whether the region
// must end with a return. 0, or ERR_FILE_CORRUPTED.
int verify_code_region(const char* block, size_t begin, size_t end, uint32_t locals, bool fn,
                       bool procedure, const CodeTables& tables);

// The main code and the block of every procedure, function and keyword
// among records[0 .. count): 0, or ERR_FILE_CORRUPTED.
int verify_program(const char* code, size_t size, const GlobalSymbolRecord* records, uint64_t count,
                   const CodeTables& tables);

// Whether a plain value block of bytes bytes agrees with the shape that v
// claims for a value of type type: 0, or ERR_FILE_CORRUPTED.
int check_value_block(const ValueDescriptor& v, uint32_t type, const uint8_t* block,
                      uint64_t bytes);
