// The lengths of the code items: where each word's operands end. One table
// of layouts, read by the translator of the decoded form, the listing and
// the tests, so that none of them steps over an operand in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first byte after the item whose word stands at offset p of block
// (offsets from the block's 8-byte aligned start; aligned operands sit at
// 8-byte aligned offsets), or 0 when the word is not one compiled code may
// hold or its operands run past end. Pure layout: no operand is checked
// against the workspace's tables.
size_t code_item_end(const char* block, size_t p, size_t end);

// Where the operands of an item stand, as its handler reads them: the offset
// of its aligned 64-bit operand (a record offset, a local slot, a jump
// distance, a real constant, a string constant's word count) and of its
// inline data (the words of a literal or a declared constant, a foreign
// call's name); 0 where the item has none.
struct ItemLayout {
    size_t next;
    size_t slot;
    size_t data;
};

// The layout of the item whose word stands at offset p: false, as
// code_item_end's 0, when it has none.
bool code_item_layout(const char* block, size_t p, size_t end, ItemLayout* out);

// One item of a walk: its offset, word and end.
struct CodeItem {
    size_t at;
    uint32_t word;
    size_t next;
};

// The items of the region [begin, end) of block in order, stepping over the
// entry tables of threadfor bodies (data, not code). False when an item
// cannot be read or the region does not end on an item's end.
bool code_items(const char* block, size_t begin, size_t end, std::vector<CodeItem>* items);

// What the one aligned 64-bit operand of a plain operand word names: a
// global record offset, a procedure's record, a local slot or a function
// argument; NOT_OPERAND for the other words.
enum OperandScope { NOT_OPERAND, GLOBAL_OPERAND, CODE_OPERAND, LOCAL_OPERAND, FN_OPERAND };
OperandScope plain_operand(uint32_t w);

// Whether w is an opcode that compiled code may hold: a named one or a later one.
bool opcode_is_known(uint32_t w);

// The structure-path words that carry 4 more bytes of index count.
bool is_drix_code(uint32_t code);
