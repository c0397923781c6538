// Name tables: intrinsic and operator names with their precedences and
// opcodes, statement keywords, and the names of operand forms and opcodes.
#pragma once

#include <cstdint>

// An IntrinsicTable or StatementKeywordTable entry. In the IntrinsicTable the
// code is binding strength * 65536 + opcode; in the keyword table it is the
// opcode alone.
struct NameCodeEntry {
    const char* name;
    uint64_t code;
};
static_assert(sizeof(NameCodeEntry) == 16);

struct OpcodeNameEntry {
    uint32_t code;
    const char* name;
};
static_assert(sizeof(OpcodeNameEntry) == 16);

// Sorted by name ignoring case (strcasecmp order), for the halving searches.
extern const NameCodeEntry IntrinsicTable[];
extern const uint32_t IntrinsicTableCount;
extern const NameCodeEntry StatementKeywordTable[];
extern const uint32_t StatementKeywordTableCount;
// Sorted by code.
extern const OpcodeNameEntry OpcodeNameTable[];
extern const uint32_t OpcodeNameTableCount;

inline int intrinsic_opcode(const NameCodeEntry& e) {
    return static_cast<int>(e.code & 0xFFFF);
}
inline int intrinsic_strength(const NameCodeEntry& e) {
    return static_cast<int>(e.code >> 16);
}

// Index of the IntrinsicTable entry named name (case ignored), or -1. Where
// names repeat, the search stops at the first equal entry it probes: "--"
// gives the entry of COLONVEC, the empty name the entry of SICOMMAOP.
int find_intrinsic(const char* name);
// The opcode of the statement keyword named name (case ignored), or -1.
int find_statement_keyword(const char* name);
// The name of the first intrinsic whose code has these low 16 bits, else of the
// first statement keyword with that opcode, else null.
const char* intrinsic_name_by_code(int opcode);
// Copies the name into buffer (the empty text when there is none); returns buffer.
char* intrinsic_name_copy(int opcode, char* buffer);
// The OpcodeNameTable name of an operand form or opcode, or "UNKNOWN !?!".
const char* opcode_name(int code);
// The word operators that combine two operands into one truth value (and, or,
// xor, eqv and the suffixed comparisons).
bool is_truth_valued_opcode(int code);
// A call word: a procedure, a single-line function or a keyword.
bool is_call_opcode(uint32_t code);
// The functions that give a value without an argument list (csrlin, date,
// hsec, ...), after which an operator, not an operand, is expected.
bool is_argless_function_opcode(int code);
// 1 when text begins with a binary operator, 0 when it begins anything else
// (a minus directly before an operand starts a negative operand, not a
// subtraction).
int is_binary_operator_start(const char* text);
