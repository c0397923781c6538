// The decoded form of a code block: one entry per code item (or per short
// run of items that always run together), with its operands decoded once,
// its jumps resolved to entries and a pointer back to its original word.
// The executer loop runs the entries that it has a fast form for and hands
// every other word, at its original position, to the word's own handler.
//
// The form is a cache: it is made when a block first loops or is called,
// shared read-only by every thread that runs the block (threadfor workers),
// and dropped whenever code may have changed (a procedure stored or freed,
// new). ORVIK_DECODED=0 in the environment turns it off.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "exec_context.h"
#include "opcodes.h"
#include "value.h"

namespace decoded {

// The entry kinds. The runner's handler table lists them in this order.
enum Op : uint8_t {
    E_GENERIC,       // the word's own handler runs it
    E_LINE,          // a line marker that could not be folded into the next entry
    E_REAL,          // a real constant (a)
    E_INTEGER,       // an integer constant, as a real (a)
    E_GLOBAL,        // a scalar global (record offset a)
    E_LOCAL,         // a scalar local (slot a)
    E_GLOBAL_TARGET, // the target form of a global (a)
    E_LOCAL_TARGET,  // the target form of a local (a)
    E_GLOBAL_UPDATE, // target then value of one scalar global (a): v = v op ...
    E_LOCAL_UPDATE,  // as GLOBAL_UPDATE for a local
    E_ITERVAL,       // the loop variable of level a
    E_ITERATE,       // a counted loop's step: back to entry target or on
    E_GOTO,          // to entry target
    E_PLUS,
    E_MINUS,
    E_DOTMULT,
    E_MULT,
    E_PLUS_K,  // a constant (a) pushed and added
    E_MINUS_K, // a constant (a) pushed and subtracted
    E_MULT_K,  // a constant (a) pushed and multiplied (MULT)
    E_DOTMULT_K,
    E_ASSIGN,
    E_PLUS_ASSIGN,  // PLUS then ASSIGN
    E_MINUS_ASSIGN, // MINUS then ASSIGN
    E_PLUS_K_ASSIGN,
    E_COMPARE,      // two scalars by the relation's driver (aux the relation)
    E_COMPARE_K,    // a constant (a) pushed, then COMPARE
    E_MOD_K_EQ_K,   // x % a == b on a scalar x (aux: MOD_WHOLE, MOD_INT32)
    E_GLOBAL_ADD_K, // v = v + b (aux 0) or v - b (aux 1) of a scalar global (a)
    E_LOCAL_ADD_K,  // as E_GLOBAL_ADD_K for a local
    E_GLOBAL_ACC,   // v = v + t or v - t of a scalar global (a), t the loop variable
                    // of level target, or that variable and a constant (b) by an
                    // operator: aux bit 0 the outer MINUS, bits 1-3 the inner one
                    // (0 none, then PLUS, MINUS, DOTMULT, MULT)
    E_LOCAL_ACC,    // as E_GLOBAL_ACC for a local (slot a): a threadfor task's own
                    // variables are locals of the task
    E_ELEMENT,      // COMMAOP then RBRK: the element x[i, j] of a real matrix
    E_OPERAND_WORD, // the reference or target form of a variable: type word b, operand a
    E_ITERVAL_K,    // the loop variable of level a, then a constant (b) pushed and
                    // the operator of aux (0 PLUS, 1 MINUS, 2 DOTMULT, 3 MULT)
    E_ITERVAL_PAIR, // the loop variables of levels a and b pushed and the operator
                    // of aux on them (as E_ITERVAL_K's)
    // A compare of two operands that the entry reads in place (the left a
    // scalar global or local, source; the right one of those, a, or a
    // constant, a; their kinds in operands) with the IF, WHILE or UNTIL that
    // tests it, as E_COMPARE_BRANCH. b: in bits 0-31 a left local's byte
    // offset from the frame's first slot, with COMPARE_ALT_NEXT when alt is
    // the entry after this one; in bits 32-63 the distance in bytes from
    // this entry to its false way's (target).
    E_OPERANDS_COMPARE_BRANCH,
    // E_MOD_K_EQ_K_BRANCH on a scalar global or local (source, its kind in
    // operands) that the entry reads in place.
    E_OPERAND_MOD_K_EQ_K_BRANCH,
    // v = v + x[i, j] (aux 0) or v - x[i, j] (aux 1) of a scalar global or
    // local v (a, its kind in operands' bits 0-1) and a matrix variable x
    // (source, its reference's type word b, its kind in operands' bits 2-3),
    // i and j the loop variables of levels target and alt, in one.
    E_UPDATE_ELEMENT_LOOPS,
    E_IF,     // false: to entry target
    E_WHILE,  // false: to entry target; true: to entry alt
    E_UNTIL,  // true: to entry target; false: to entry alt
    E_FRAME,  // a call's frame (record offset a)
    E_CALL,   // a procedure's call
    E_RETURN, // a procedure's return
    // COMPARE, COMPARE_K and MOD_K_EQ_K with the IF, WHILE or UNTIL that
    // tests their result folded in: true goes to alt, false to target (for
    // an until the translator swaps the two).
    E_COMPARE_BRANCH,
    E_COMPARE_K_BRANCH,
    E_MOD_K_EQ_K_BRANCH,
    // A call's frame (record offset a), the pushes of its aux arguments
    // (Block::args from index b, each a scalar made from a constant, a
    // variable or the loop variable) and the call, in one: the call site's
    // checks of the record (slot source of a thread's site table) are kept
    // while the record is the same. A call of one argument that is a local
    // minus or plus a whole constant of 32 bits has operands
    // CALL_LOCAL_MINUS_K or CALL_LOCAL_PLUS_K, the local's byte offset from
    // the frame's first slot in target and the constant in alt.
    E_CALL_ARGS,
    // A procedure's return of one result, made by the entry: aux RET_ARG the
    // argument Block::args[b] pushed, RET_ARGS_PLUS ... the two from b on
    // pushed and combined by the operator, RET_PLUS ... the operator on the
    // two scalars on the stack. For RET_ARG of a local as it is, operands is
    // RETURN_LOCAL and source the local's byte offset from the frame's
    // first slot.
    E_RETURN_WITH,
    // E_OPERAND_WORD (type word b, operand a), the loop variables of levels
    // target and alt pushed and E_ELEMENT, in one.
    E_ELEMENT_LOOPS,
    // x[i, j] = v in one: the target form of the matrix variable x (source,
    // a global's record offset or a local's slot, its kind in operands), i
    // and j the loop variables of levels target and alt, and v the loop
    // variable of level a with the loop variable of level b.u (aux bit 2
    // clear) or the constant b.d (bit 2 set) by the operator of aux's bits
    // 0-1 (as E_ITERVAL_K's), stored into the element.
    E_STORE_ELEMENT_LOOPS,
    // As E_STORE_ELEMENT_LOOPS with v pushed alone: the constant b.d (aux 1)
    // or the loop variable of level a (aux 0).
    E_STORE_ELEMENT_LOOPS_VALUE,
    // t = a $+ b (or a $+ b $+ c ..., up to STRING_PARTS texts) in one: the
    // target form of t (a global's record offset or a local's slot, a; its
    // kind in aux's bits 0-1, the count of texts in the bits above), the
    // pushes of the texts (source, b, then target and alt as 32-bit
    // values), each a global, a local or a string constant (the constant's
    // operand slot as an offset from the block's first byte; text k's kind
    // in operands' bits 2k and 2k + 1), the appends and the store.
    E_STRING_APPEND_ASSIGN,
    // The remainder (%) and the division (/) of two plain scalars on the
    // stack, and their forms with a constant (a) pushed as the right operand
    // (E_MOD_K's aux: MOD_WHOLE for a whole divisor below 2^52).
    E_MOD,
    E_DIV,
    E_MOD_K,
    E_DIV_K,
    // CONSTINDEX: x[k] of a constant k (zero-based in b) of a variable (a
    // local's slot, aux 1, or a global's whole record offset, aux 0, in a)
    // pushed as a scalar.
    E_CONST_INDEX,
    // RBRK of one scalar subscript: the element of a real vector variable
    // read, or for a target with aux SUBSCRIPT_DEFERRED the position kept in
    // the subscript slot for the store (set_deferred_position).
    E_SUBSCRIPT,
    // The scalar logical operators of two plain scalars on the stack (aux:
    // LOGIC_AND, LOGIC_OR, LOGIC_XOR, LOGIC_EQV): 1 or 0 in the left one's
    // slot, each operand true unless it is a zero.
    E_LOGIC,
    // NEGATE (aux 0) or NOT (aux 1) of a plain scalar on the stack, in its
    // slot: its sign flipped, or 1 for a zero and 0 for any other number.
    E_UNARY,
    // A word of INLINE_WORDS, run by its own handler through the run's
    // WordCall without leaving the run (every other word leaves for the
    // executer loop, E_GENERIC).
    E_WORD,
    // r = v of two locals in one (E_LOCAL_TARGET of slot a, E_LOCAL of slot
    // b, E_ASSIGN): a plain scalar v stored into r, which holds a scalar or
    // is still the empty matrix of its call.
    E_LOCAL_COPY,
    // The push of a member of a structure variable, one member deep
    // (GSTRUCTELEM, LGSTRUCTELEM with one member in the path): a global's
    // record offset (aux 0) or a local's slot (aux 1) in a, the member's
    // number in b. A member of a 1 x 1 structure that holds one real number
    // (member_number) is pushed as a scalar, one of a 1 x 1 matrix only where
    // operands holds MEMBER_INTO_MEMBER (its statement stores plain
    // arithmetic of it into a member); anything else leaves for the word.
    E_MEMBER,
    // The target form of such a member, as its word makes it: its type code
    // in aux, its operand in a, the address of its path in the block's code
    // in b. The store that ends its statement writes a plain scalar into a
    // member that holds one real number in place (store_member_scalar);
    // anything else is the words' store.
    E_MEMBER_TARGET,
    // r = strlen(t) of locals r and t in one (E_LOCAL_TARGET of r, the push
    // of t, strlen and E_ASSIGN): r's slot in source, t's in alt. A string
    // that t holds and does not own (the words' push borrows it) gives its
    // length, stored into a target that frees nothing; anything else goes
    // to the words.
    E_LOCAL_STRLEN,
    // v = v + l (aux 0) or v = v - l (aux 1) of a scalar global v (a whole
    // record's offset in a) and a scalar local l (its slot in b) in one.
    E_GLOBAL_ADD_LOCAL,
    // E_FRAME (record offset a) and the push of a string constant as the
    // call's first argument (WORD_STRING_CONSTANT's push: the text from the
    // block's texts word alt on, its byte count with the NUL in source, its
    // word count in b), in one: `kw alpha beta;`.
    E_FRAME_TEXT,
    // A variable v given plain arithmetic of a member m (one member deep) of
    // a global or local structure, in one (decoded_member_op.h): v = v op m,
    // v = v op (m op k), v = (v op m) op k and v = m op k, op each one of
    // + - .* * and k a constant. v's slot in source, the structure's place
    // (a global's record offset or a local's slot) in a, the member's
    // number in alt, k in b; the form, the operators and the structure's
    // and v's kinds in aux (MEMBER_OP_*). A 1 x 1 real matrix that v or m holds is
    // worked as its number and the result stored as the words store it:
    // into v's own 1 x 1 block where it is a matrix, into its slot where
    // it is a scalar; anything else leaves at the target's word. v's slot
    // or a global's whole record offset in source.
    E_MEMBER_OP,
    // m = m op x of a member m (one member deep) of a global or local
    // structure, x a constant k, the loop variable i or i op2 k, op one of
    // + - .* * and op2 one of + - .* * % (decoded_member_op.h): the target,
    // the pushes, the operators and the store in one, as E_MEMBER_TARGET,
    // E_MEMBER and the store of a scalar into such a member make them. The
    // structure's place (a global's record offset or a local's slot) in
    // source, the member's number in alt, the loop level in operands, k in
    // b, the remainder's factor (remainder_factor) in a; x's form, the
    // operators and the structure's kind in aux (MEMBER_UPDATE_*).
    E_MEMBER_UPDATE,
    // A counted loop's start (ITERINIT of level a): the start, stop and step
    // that the three entries before it pushed, plain scalars on the frame's
    // floor, stored in the level's loop entry; on into the body (the next
    // entry), or where the loop runs no pass to entry target, past it. A
    // missing loop table, a zero or missing step, a level past the table or
    // operands that are no plain scalars leave for the word.
    E_FOR_START,
    // r = x op y of locals r and x and a local or a constant y in one
    // (E_LOCAL_TARGET of r, the pushes of x and y, the operator and
    // E_ASSIGN), with the conditions of each: x and y scalars as the
    // operator's own form takes them, into a target that frees nothing (a
    // scalar, or the empty matrix that its call gave it). r's slot in
    // source, x's in alt, y's slot or the constant in b; a remainder by a
    // constant has MOD_WHOLE in aux and its factor (remainder_factor) in a.
    // One op per operator and kind of y: E_LOCAL_OP + 2 * k for the k-th
    // operator of LOCAL_OP_WORDS with a local y, one more with a constant.
    E_LOCAL_OP,
    // The push of a scalar global (record offset source) or local (slot
    // source), then the entry of kind then on the pushed value: an operator,
    // a compare or a compare with its branch. One op per kind of THEN_KINDS,
    // so that each pair has its own dispatch.
    E_GLOBAL_THEN = E_LOCAL_OP + 12,
    E_LOCAL_THEN = E_GLOBAL_THEN + 16,
    E_OP_COUNT = E_LOCAL_THEN + 16
};

// The kinds that a push of a scalar variable may run after it, in the order
// of the push-then ops.
inline constexpr Op THEN_KINDS[] = {
    E_PLUS,
    E_MINUS,
    E_DOTMULT,
    E_MULT,
    E_PLUS_K,
    E_MINUS_K,
    E_MULT_K,
    E_DOTMULT_K,
    E_COMPARE,
    E_COMPARE_K,
    E_MOD_K_EQ_K,
    E_COMPARE_BRANCH,
    E_COMPARE_K_BRANCH,
    E_MOD_K_EQ_K_BRANCH,
    E_MOD_K,
    E_DIV_K,
};
static_assert(std::size(THEN_KINDS) == E_LOCAL_THEN - E_GLOBAL_THEN);

// The index of kind in THEN_KINDS, or -1.
inline int then_index(Op kind) {
    for (size_t k = 0; k < std::size(THEN_KINDS); ++k)
        if (THEN_KINDS[k] == kind) return int(k);
    return -1;
}

// E_MEMBER_OP's aux: the structure is a local (MEMBER_OP_LOCAL), the form
// in the two bits from MEMBER_OP_FORM_SHIFT, the first operator (v's with
// what follows it, or m's with k in MEMBER_OP_SET_K) and the second (the
// other one's) in the two bits each from MEMBER_OP_FIRST_SHIFT and
// MEMBER_OP_SECOND_SHIFT, by MemberOpOperator.
constexpr uint16_t MEMBER_OP_LOCAL = 1;
// The flag in E_MEMBER_OP's aux of a global v (its whole record's offset in
// source).
constexpr uint16_t MEMBER_OP_GLOBAL = 128;
constexpr unsigned MEMBER_OP_FORM_SHIFT = 1, MEMBER_OP_FIRST_SHIFT = 3, MEMBER_OP_SECOND_SHIFT = 5;
enum MemberOpForm : uint16_t {
    MEMBER_OP_UPDATE,      // v = v op1 m
    MEMBER_OP_UPDATE_K,    // v = v op1 (m op2 k)
    MEMBER_OP_UPDATE_THEN, // v = (v op1 m) op2 k
    MEMBER_OP_SET_K        // v = m op1 k
};
enum MemberOpOperator : uint16_t {
    MEMBER_OP_PLUS,
    MEMBER_OP_MINUS,
    MEMBER_OP_DOTMULT,
    MEMBER_OP_MULT,
    MEMBER_OP_MOD // (E_MEMBER_UPDATE's op2 only)
};
// E_MEMBER_UPDATE's aux: the structure is a local (MEMBER_OP_LOCAL, bit 0),
// x's form in the two bits from MEMBER_UPDATE_FORM_SHIFT, op in the two from
// MEMBER_UPDATE_OP_SHIFT, op2 in the three from MEMBER_UPDATE_OP2_SHIFT, and
// MEMBER_UPDATE_WHOLE where op2 is % and k a whole number below 2^52.
constexpr unsigned MEMBER_UPDATE_FORM_SHIFT = 1, MEMBER_UPDATE_OP_SHIFT = 3,
                   MEMBER_UPDATE_OP2_SHIFT = 5;
constexpr uint16_t MEMBER_UPDATE_WHOLE = 256;
enum MemberUpdateForm : uint16_t {
    MEMBER_UPDATE_K,      // m = m op k
    MEMBER_UPDATE_LOOP,   // m = m op i
    MEMBER_UPDATE_LOOP_K, // m = m op (i op2 k)
};

// The operators of the E_LOCAL_OP forms, in their order.
inline constexpr uint32_t LOCAL_OP_WORDS[] = {PLUS, MINUS, DOTMULT, MULT, DIV, MODOP};
static_assert(2 * std::size(LOCAL_OP_WORDS) == E_GLOBAL_THEN - E_LOCAL_OP);

// Whether op is one of the E_LOCAL_OP forms.
inline bool local_op_form(Op op) {
    return op >= E_LOCAL_OP && op < E_GLOBAL_THEN;
}

// The flags in a remainder entry's aux: the divisor is a whole number below
// 2^52 in magnitude (MOD_WHOLE), and also one of 1 to 2^31 - 1 with a whole
// constant of 32 bits to compare with (MOD_INT32).
constexpr uint16_t MOD_WHOLE = 1, MOD_INT32 = 2;

// The operators of an E_LOGIC, in its aux.
enum LogicOp : uint16_t { LOGIC_AND, LOGIC_OR, LOGIC_XOR, LOGIC_EQV };

// The flag in an E_SUBSCRIPT's aux: the words from the subscript on to the
// statement's store cannot change a variable (no call among them), so that
// a target's position may wait in its slot for the store.
constexpr uint16_t SUBSCRIPT_DEFERRED = 1;

// The factor that remainder_by multiplies with for a divisor d of 2 to
// 2^31 - 1 (E_MOD_K's b; 0 for any other divisor).
inline uint64_t remainder_factor(uint32_t d) {
    return UINT64_MAX / d + 1;
}

// x % d for a 32-bit x and a divisor d of 2 to 2^31 - 1 with its factor f
// (remainder_factor), the remainder of |x| by two multiplications (exact for
// every 32-bit dividend and divisor: Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019) with the dividend's sign, as the
// integers' division gives it (a zero as +0).
inline double remainder_by(int32_t x, uint64_t f, uint32_t d) {
    const uint32_t u = x < 0 ? 0u - uint32_t(x) : uint32_t(x);
    const uint64_t low = f * u;
    const auto r = int32_t(uint64_t((static_cast<unsigned __int128>(low) * d) >> 64));
    return double(x < 0 ? -r : r);
}

// The bound below which whole numbers are exact in a double's fraction.
constexpr double REMAINDER_LIMIT = 4503599627370496.0; // 2^52

// The argument of a call entry: a constant (k), a scalar global (record
// offset source, a whole record's), a scalar local (slot source) or the loop variable of level
// source, the variables' value then combined with the constant k by op; or,
// where op is ARG_CHAINED, by first with k and then by then with then_k
// (`i * 2 - 1`). factor is the remainder's factor (remainder_factor) where
// that operator with k is ARG_MOD and k a whole divisor of 2 to 2^31 - 1,
// else 0.
enum ArgKind : uint8_t { ARG_CONSTANT, ARG_GLOBAL, ARG_LOCAL, ARG_ITERVAL };
// ARG_MULT, ARG_DIVIDE and ARG_MOD (`*`, `/` and `%`) keep their left
// operand above the unwinding floor, as the words' operators do; so does
// ARG_CHAINED, whichever its two are.
enum ArgOp : uint8_t {
    ARG_AS_IS,
    ARG_PLUS,
    ARG_MINUS,
    ARG_DOTMULT,
    ARG_MULT,
    ARG_DIVIDE,
    ARG_MOD,
    ARG_CHAINED,
    ARG_NEGATE // -x: the sign flipped, as NEGATE flips it
};
struct ArgPush {
    ArgKind kind;
    ArgOp op;
    ArgOp first;
    ArgOp then;
    uint32_t source;
    double k;
    double then_k;
    uint64_t factor;
};

// The forms of E_RETURN_WITH: its result from one argument, from two by an
// operator, or from the stack by an operator.
enum ReturnForm : uint16_t {
    RET_ARG,
    RET_ARGS_PLUS,
    RET_ARGS_MINUS,
    RET_ARGS_DOTMULT,
    RET_PLUS,
    RET_MINUS,
    RET_DOTMULT
};

// The marks in an in-place compare's operands (above the kinds) of the
// second of two compares that and (CHAIN_AND) or or (CHAIN_OR) joins for
// its branch, which the first reaches only where the second decides.
// The first of the two (CHAIN_LEAD) takes its way alone only where the
// second's operands are plain scalars too, so that the words would find no
// error in the compare it leaves unrun; it runs E_OPERANDS_COMPARE_BRANCH's
// own handler, which tests that (no marked form of its kinds).
constexpr uint8_t CHAIN_AND = 16, CHAIN_OR = 32, CHAINED = CHAIN_AND | CHAIN_OR, CHAIN_LEAD = 64;

// The flag in an in-place compare's b (whose other low bits are a byte
// offset, a multiple of 8): its true way is the next entry.
constexpr uint64_t COMPARE_ALT_NEXT = 1;

// The operands of an E_CALL_ARGS whose one argument is a local minus or
// plus a constant that alt holds.
constexpr uint8_t CALL_LOCAL_MINUS_K = 1, CALL_LOCAL_PLUS_K = 2;

// The branch_at of an E_CALL_ARGS (which has no branch) when the translator
// found that nothing its statement pushed before the call can borrow a
// variable's data (only constants, targets, loop variables, operators' and
// calls' results): the call then needs no look at its pending operands.
constexpr uint16_t CALL_NOTHING_BORROWED = 1;
// An E_FRAME_TEXT entry's aux where the call entry follows it (the text is
// the call's one argument): the frame entry makes the call itself where the
// call entry's fast call would be made.
constexpr uint16_t FRAME_TEXT_CALL = 1;

// A thread's table of the call entries' sites (the runner's EntrySite):
// ENTRY_SITES slots of ENTRY_SITE_BYTES. A call entry's source is the byte
// offset of its slot in the table.
constexpr size_t ENTRY_SITES = 256, ENTRY_SITE_BYTES = 128;

// The operands of an E_RETURN_WITH whose result is a local as it is.
constexpr uint8_t RETURN_LOCAL = 1;
// E_MEMBER's operands: its statement stores plain arithmetic of the member
// into a member (feeds_member_store).
constexpr uint8_t MEMBER_INTO_MEMBER = 1;
// The mark in the operands of a push entry (E_GLOBAL, E_LOCAL,
// E_GLOBAL_UPDATE, E_LOCAL_UPDATE, E_MEMBER) of a plain statement: a
// variable or a member that holds a 1 x 1 real matrix is pushed as a number
// matrix (decoded_number_matrix.h) instead of leaving for the words.
constexpr uint8_t NUMBER_MATRIX_PUSH = 128;

// The aux of an E_WORD entry that stands for strsect(t, p, 1) $== "c" (or
// $/=, $!=) of a string variable t, a scalar variable or loop variable p and
// a constant of one character c, all of its words in one: the character at
// p compared with c where the words would take it out, without the string
// they make of it (decoded_run.h, char_compare). t's kind (an OperandKind)
// in operands' bits 0-1 and its place in source; p's kind in bits 2-3
// (OPERAND_LOOP for a loop variable) and its place (a global's record
// offset, a local's slot or a loop level) in a; c in b's low byte, and
// CHAR_COMPARE_NE in b for the inequality. Any other operand leaves for the
// words.
constexpr uint16_t WORD_CHAR_COMPARE = 1;
// The aux of an E_WORD entry of $== (b 0), $/= or $!= (b CHAR_COMPARE_NE):
// two strings are compared in the entry, anything else by the word.
constexpr uint16_t WORD_STRING_EQUALITY = 2;
// The aux of an E_WORD entry of a string constant's push: the text is a
// copy of the block's own (Block::texts from word a, its byte count with the
// NUL in source, its word count in b), pushed as a borrowed view of that
// copy, which lives as long as the block (every run that may hold it).
constexpr uint16_t WORD_STRING_CONSTANT = 3;
// The aux of an E_WORD entry of $== (b 0), $/= or $!= (b CHAR_COMPARE_NE) of
// two variables (each of OPERAND_GLOBAL or OPERAND_LOCAL, the left's kind in
// operands' low two bits, the right's in the next two): their pushes and the
// compare in one, the texts read where they lie; anything but two strings
// leaves for the words from the first push on. The left's place (a global's
// record offset or a local's slot) in source, the right's in a.
constexpr uint16_t WORD_STRING_PAIR_EQUALITY = 4;
// The aux of an E_WORD entry of sa[p] $== "text" ($/=, $!=): sa a string
// array variable, p a variable or a loop variable, text a constant, all of
// their words in one: the element's text compared where it lies, without the
// string the subscript makes of it (decoded_run.h, element_compare). sa's
// kind (an OperandKind) in operands' bits 0-1 and its place in source; p's
// kind in bits 2-3 (OPERAND_LOOP for a loop variable) and its place in a;
// CHAR_COMPARE_NE in b for the inequality; the constant's text in the
// block's texts from word target, its byte count with the NUL in alt. Any
// other operand (a string array that is no vector, a position outside it, a
// matrix) leaves for the words.
constexpr uint16_t WORD_ELEMENT_COMPARE = 5;
// The aux of an E_WORD entry of { a, b, ... } = (its target count in b; a
// 1 in a where the block is a procedure's, whose words' store the run
// leaves to the executer loop): n scalars stored into n plain variables
// that hold scalars in the entry, texts of their own among them into plain
// variables that hold scalars or single blocks (multiple_assign_texts),
// anything else by the word.
constexpr uint16_t WORD_MULTIPLE_ASSIGN = 6;
// The aux of an E_WORD entry of floor: a scalar's floor made in the
// entry, any other operand by the word.
constexpr uint16_t WORD_FLOOR = 7;
// The aux of an E_WORD entry of strlen: a string's length made in the entry
// (its block freed where the slot owns it), any other operand by the word.
constexpr uint16_t WORD_STRLEN = 8;
// The aux of an E_WORD entry of $+: a 1 x 1 string array joined with
// another or with a string in the entry (join_single_texts), any other
// operands by the word.
constexpr uint16_t WORD_TEXT_JOIN = 9;
// The aux of an E_WORD entry of ntos: the text of a whole number of a few
// digits made in the entry (number_text_digits), anything else by the word.
constexpr uint16_t WORD_NUMBER_TEXT = 10;
// The aux of an E_WORD entry of strsect: the piece of a string cut by a
// plain position and length made in the entry (text_section_fits), anything
// else by the word.
constexpr uint16_t WORD_TEXT_SECTION = 11;
// The aux of an E_WORD entry of an intrinsic's argument marker (the
// marker's word, its operand in b): pushed in the entry where the stack has
// room, else by the word.
constexpr uint16_t WORD_MARKER = 12;
// The bytes of the compare's word that ends such an entry (one without an
// operand): a profiled run leaves for it there.
constexpr size_t COMPARE_WORD_BYTES = 4;
constexpr uint8_t OPERAND_LOOP = 3;
constexpr uint64_t CHAR_COMPARE_NE = 0x100;

// The most texts that E_STRING_APPEND_ASSIGN joins.
constexpr size_t STRING_PARTS = 4;

// The most arguments a call entry pushes itself.
constexpr uint16_t MAX_ENTRY_ARGS = 16;

// Where an operand that an entry reads in place lies.
enum OperandKind : uint8_t { OPERAND_GLOBAL, OPERAND_LOCAL, OPERAND_CONSTANT };

// The markers folded into an entry. MARK_DEFERRED: the entry's handler need
// not make its line current (no MARK_FILE): nothing it runs reads it, every
// entry it goes on to makes its own current first, and where it leaves for
// the words' handlers the runner makes it current then.
constexpr uint8_t MARK_LINE = 1, MARK_FILE = 2, MARK_DEFERRED = 4;
// The handlers past the ops: an entry's markers set, then its op's handler.
constexpr uint32_t MARKED_LINE = E_OP_COUNT, MARKED_FILE = E_OP_COUNT + 1;
// The ops of loop bodies whose handlers have a form of their own that sets
// a line marker first (MARKED_FILE + 1 + k for MARKED_OPS[k]): an entry
// with a line marker alone dispatches there with one jump.
// The in-place compare with its branch (E_OPERANDS_COMPARE_BRANCH) has one
// such form per kind of its operands and class of its relation, in which
// neither is tested at run time: COMPARE_FORMS of them from MARKED_OPS' index
// COMPARE_FORMS_AT on, form (left * 3 + right) * 5 + class for the left's
// OperandKind (global or local), the right's and the class (CompareClass).
// Then the forms of the entries with MARK_DEFERRED: the ops of DEFERRED_OPS,
// from DEFERRED_AT on, and the compare's forms again from
// DEFERRED_COMPARE_AT on.
enum CompareClass : uint8_t { CLASS_LT, CLASS_LTE, CLASS_GT, CLASS_GTE, CLASS_EQ_NE };
constexpr size_t COMPARE_FORMS = 2 * 3 * 5;
constexpr size_t COMPARE_FORMS_AT = 20; // the plain marked ops before them
// (listed once, for DEFERRED_OPS and their place in MARKED_OPS)
#define ORVIK_DEFERRED_OPS                                                                         \
    E_ITERATE, E_GOTO, E_GLOBAL_ADD_K, E_LOCAL_ADD_K, E_GLOBAL_ACC, E_LOCAL_ACC,                   \
        E_OPERAND_MOD_K_EQ_K_BRANCH,
inline constexpr Op DEFERRED_OPS[] = {ORVIK_DEFERRED_OPS};
constexpr size_t DEFERRED_AT = COMPARE_FORMS_AT + COMPARE_FORMS;
constexpr size_t DEFERRED_COMPARE_AT = DEFERRED_AT + std::size(DEFERRED_OPS);
// E_GLOBAL_ACC has one form per aux (its operators; ACC_FORMS of them) for
// a loop level that the loop table holds: from ACC_FORMS_AT on, and for
// MARK_DEFERRED from DEFERRED_ACC_AT on.
constexpr size_t ACC_FORMS = 10;
constexpr size_t ACC_FORMS_AT = DEFERRED_COMPARE_AT + COMPARE_FORMS;
constexpr size_t DEFERRED_ACC_AT = ACC_FORMS_AT + ACC_FORMS;
// E_GLOBAL_ADD_K has one form per aux (plus, minus), and the in-place
// remainder test with MOD_INT32 one per kind of its variable (global,
// local): marked, then for MARK_DEFERRED, each.
constexpr size_t ADD_K_FORMS_AT = DEFERRED_ACC_AT + ACC_FORMS;
constexpr size_t DEFERRED_ADD_K_AT = ADD_K_FORMS_AT + 2;
constexpr size_t MOD_FORMS_AT = DEFERRED_ADD_K_AT + 2;
constexpr size_t DEFERRED_MOD_AT = MOD_FORMS_AT + 2;
#define ORVIK_COMPARE_FORMS_OPS(X)                                                                 \
    X X X X X X X X X X X X X X X X X X X X X X X X X X X X X X
inline constexpr Op MARKED_OPS[] = {
    E_GLOBAL_TARGET,
    E_LOCAL_TARGET,
    E_GLOBAL_UPDATE,
    E_LOCAL_UPDATE,
    E_ITERATE,
    E_GOTO,
    E_ASSIGN,
    E_PLUS_ASSIGN,
    E_OPERANDS_COMPARE_BRANCH,
    E_OPERAND_MOD_K_EQ_K_BRANCH,
    E_UPDATE_ELEMENT_LOOPS,
    E_GLOBAL_ADD_K,
    E_GLOBAL_ACC,
    E_LOCAL_ADD_K,
    E_ELEMENT_LOOPS,
    E_STORE_ELEMENT_LOOPS,
    E_STORE_ELEMENT_LOOPS_VALUE,
    E_LOCAL_ACC,
    E_CALL_ARGS,
    E_RETURN_WITH,
#define ORVIK_COMPARE_FORM_OP E_OPERANDS_COMPARE_BRANCH,
    ORVIK_COMPARE_FORMS_OPS(ORVIK_COMPARE_FORM_OP)
    ORVIK_DEFERRED_OPS
    ORVIK_COMPARE_FORMS_OPS(ORVIK_COMPARE_FORM_OP)
#undef ORVIK_COMPARE_FORM_OP
    E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC,
    E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC,
    E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC,
    E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC, E_GLOBAL_ACC,
    E_GLOBAL_ADD_K, E_GLOBAL_ADD_K, E_GLOBAL_ADD_K, E_GLOBAL_ADD_K,
    E_OPERAND_MOD_K_EQ_K_BRANCH, E_OPERAND_MOD_K_EQ_K_BRANCH,
    E_OPERAND_MOD_K_EQ_K_BRANCH, E_OPERAND_MOD_K_EQ_K_BRANCH,
};
// The ops whose handlers also have a form that sets both markers first
// (MARKED_FILE + 1 + size(MARKED_OPS) + k for FILE_MARKED_OPS[k]): the first
// entry of a procedure and the statement after a call carry a file marker.
// Then the in-place compare's forms again, from FILE_COMPARE_AT on (a
// procedure's first statement is often such a test).
constexpr size_t FILE_COMPARE_AT = 4;
inline constexpr Op FILE_MARKED_OPS[] = {
    E_CALL_ARGS,
    E_RETURN_WITH,
    E_OPERANDS_COMPARE_BRANCH,
    E_ASSIGN,
#define ORVIK_COMPARE_FORM_OP E_OPERANDS_COMPARE_BRANCH,
    ORVIK_COMPARE_FORMS_OPS(ORVIK_COMPARE_FORM_OP)
#undef ORVIK_COMPARE_FORM_OP
};
static_assert(std::size(FILE_MARKED_OPS) == FILE_COMPARE_AT + COMPARE_FORMS);
// The handlers past those: the accumulations of a global and of a local that
// run their loop's step (steps_loop), whatever their markers (no file marker).
constexpr uint32_t STEPS_GLOBAL_ACC =
    MARKED_FILE + 1 + uint32_t(std::size(MARKED_OPS) + std::size(FILE_MARKED_OPS));
constexpr uint32_t STEPS_LOCAL_ACC = STEPS_GLOBAL_ACC + 1;
// The handlers past those: E_RETURN_WITH by the form of its result, for the
// forms that a procedure's return most often takes (return_form: 0 a local
// as it is, 1 to 3 the operator on the two scalars on the stack), each
// without markers, with a line marker and with both markers: from
// RETURN_FORMS_AT on, form marks * RETURN_FORMS + k for marks 0, 1 (line)
// and 2 (file and line). Each tests only what its own form needs.
constexpr uint32_t RETURN_FORMS_AT = STEPS_LOCAL_ACC + 1;
constexpr uint32_t RETURN_FORMS = 4;
// The handler past those: an E_CALL_ARGS whose statement may hold a value
// below the call that borrows a variable's data (branch_at is not
// CALL_NOTHING_BORROWED), whatever its markers. It sets them, makes those
// values the expression's own and goes on as the call's own handler: the
// usual call, which holds nothing borrowed, tests nothing of it.
constexpr uint32_t CHECKED_CALL_ARGS = RETURN_FORMS_AT + 3 * RETURN_FORMS;
// The handlers past that: the ops of a call made as a statement and of its
// callee's statements (a keyword's text, its strlen and sum, the return)
// and the arithmetic of a member into a local or the member itself
// (E_MEMBER_OP, E_MEMBER_UPDATE), each with a form that sets a line marker first (CALL_MARKED_AT + k for
// CALL_MARKED_OPS[k]) and one that sets both (CALL_MARKED_AT + size + k):
// an entry with markers dispatches there with one jump, not two through the
// markers' stub, whose one jump on serves every op.
inline constexpr Op CALL_MARKED_OPS[] = {E_FRAME_TEXT, E_LOCAL_STRLEN, E_GLOBAL_ADD_LOCAL,
                                          E_RETURN, E_MEMBER_OP, E_MEMBER_UPDATE};
constexpr uint32_t CALL_MARKED_AT = CHECKED_CALL_ARGS + 1;
// The number of the runner's handlers.
constexpr uint32_t HANDLER_COUNT = CALL_MARKED_AT + 2 * uint32_t(std::size(CALL_MARKED_OPS));
static_assert(MARKED_OPS[COMPARE_FORMS_AT - 1] != E_OPERANDS_COMPARE_BRANCH &&
              MARKED_OPS[COMPARE_FORMS_AT] == E_OPERANDS_COMPARE_BRANCH);
static_assert(std::size(MARKED_OPS) == DEFERRED_MOD_AT + 2);

// Whether entries of op may take MARK_DEFERRED.
inline bool may_defer(Op op) {
    if (op == E_OPERANDS_COMPARE_BRANCH) return true;
    for (const Op d : DEFERRED_OPS)
        if (d == op) return true;
    return false;
}

// The relations of COMPARE and COMPARE_K.
enum Relation : uint8_t { REL_EQ, REL_NE, REL_LT, REL_LTE, REL_GT, REL_GTE };

struct Entry {
    Op op;
    uint8_t has_line; // MARK_LINE: line, MARK_FILE: also file, current before it runs
                      // (MARK_DEFERRED: or where it leaves for the words)
    uint16_t aux;
    Op then;            // a GLOBAL_THEN or LOCAL_THEN's second kind; E_ITERATE for an
                        // accumulation or an element store or update that is its
                        // loop's whole body (steps_loop, steps_element)
    uint8_t operands;   // the in-place operands' kinds: the left's OperandKind in
                        // bits 0-1, the right's in bits 2-3
    uint16_t branch_at; // a branch entry's test word, as an offset from word:
                        // where it leaves when its operand is no plain scalar
    uint32_t source;    // a push-then's variable
    // The markers' file and line, in the order of the run's context, so
    // that an entry with both makes them current by one copy.
    uint32_t file;
    uint32_t line;
    uint32_t dispatch; // the runner's handler: op, or for an entry with markers
                       // MARKED_LINE or MARKED_FILE, whose stub sets them first
    union {
        uint64_t u;
        double d;
    } a;
    union {
        uint64_t u;
        double d;
    } b;
    int32_t target;   // entry index of a jump's destination (E_ITERATE and E_GOTO
                      // also hold its distance in bytes from the entry in b)
    int32_t alt;      // entry index of a loop test's other way
    const char* word; // the original word (past folded line markers)
    const char* next; // the original code after the entry's items
    // The runner's handler of dispatch (handler_table's, when the block was
    // made), which the runner jumps to without a table look-up.
    const void* handler;
};
static_assert(sizeof(Entry) == 72);

// The runner's handler addresses by dispatch number, registered by the
// runner before it asks for its first block (null until then).
inline std::atomic<const void* const*> handler_table{nullptr};

// A line or file marker as a profiled run hands it to its hooks: its word,
// its size in bytes (8 or 12: the next word follows), and what it makes
// current.
struct Marker {
    const char* word;
    uint32_t file;
    uint32_t line;
    uint8_t has_file;
    uint8_t size;
};

// What a profiled run does on its way into an entry, found once per block:
// the markers it passes when it flows on from the entry before (from that
// entry's end) and when it jumps there (from the entry's first marker), as
// ranges of Block::markers; the loop-value words among the entry's items,
// which the profile counts as intrinsic calls; and the handler it runs then
// (the entry's form that sets no markers: they are current by then), with
// its address in the profiled runner (null in a block made before that
// runner registered its handlers). One per entry at the entry's own stride,
// so that the runner finds an entry's one by adding the same distance to
// the entry's address.
// A block whose hits a profiled run counts per entry (Block::counted) runs
// the entry's own form instead, which sets its markers as the plain run's
// does (counted_handler, null where handler is); index is the entry's
// index and last_marker the index of the last marker of its runs (both
// runs end on it), or -1 when it passes none; same_runs says that its two
// runs are one, so that its counts need not tell a jump from a flow.
// flow_files and jump_files say whether a marker of either run is a file
// marker (a run without one keeps the file that is current).
struct ProfiledEntry {
    uint32_t flow;
    uint32_t jump;
    uint16_t flow_count;
    uint16_t jump_count;
    uint16_t dispatch;
    uint8_t loop_values;
    uint8_t same_runs;
    const void* handler;
    const void* counted_handler;
    uint32_t index;
    int32_t last_marker;
    uint8_t flow_files;
    uint8_t jump_files;
    char room[30];
};
static_assert(sizeof(ProfiledEntry) == sizeof(Entry));

// The profiled runner's handler addresses by dispatch number (null until it
// first runs).
inline std::atomic<const void* const*> profiled_handler_table{nullptr};

// A procedure's body that begins with compares of its parameters (with each
// other or with constants) whose ways lead to returns of a parameter or a
// constant as it is, found at translation: a call whose arguments satisfy
// the compares' conditions gets its result from them without a frame, as a
// leaf's does (see decoded_run_calls.inc). A way may also set one local
// from a parameter or a constant (r = lo, r = 5) and pass the jumps of an
// elseif, else or endif on to a return of that local, whose outcome is
// then that parameter or constant. A way that reaches any other entry is
// the body's to run: the call then makes its frame as ever.
// Each test compares parameter left with parameter right, or with k where
// right is 0, by relation rel; ways[0] and ways[1] are its false and true
// ways: below LEAF_TESTS the index of a later test, from LEAF_TESTS on the
// index of an outcome plus LEAF_TESTS, LEAF_BODY for the body.
constexpr uint8_t LEAF_TESTS = 4, LEAF_OUTCOMES = 5, LEAF_BODY = 255;
// The most entries that a test's way passes before its next test or
// outcome (a local's assignment and the jumps).
constexpr uint8_t LEAF_PASSES = 6;
struct LeafTest {
    uint8_t left;
    uint8_t right;
    uint8_t rel;
    uint8_t ways[2];
    double k;
};
// An outcome: parameter param (1 on), or the constant k where param is 0,
// returned as it is.
struct LeafOutcome {
    uint32_t param;
    // The markers that the call leaves current: the return entry's line, and
    // its file or else the procedure's first entry's.
    uint32_t file;
    uint32_t line;
    double k;
};
// The entries that a way runs from a test up to the test or outcome it
// leads to (their indices in the block): those it passes (a local's
// assignment, the jumps), at most LEAF_PASSES, then the test's or the
// outcome's own, last. A profiled run's guarded call counts each as the
// frame's run of the way would have run it; a count of 0 (a way to the
// body) passes none.
struct LeafPass {
    uint8_t count = 0;
    uint16_t entry[LEAF_PASSES + 1];
};
// A procedure whose body compares two of its string parameters and makes
// one step on the truth before its return (plan_string_tail): the compare's
// entry, the step (the truth op the parameter's value or the constant), the
// local that holds the truth (0 for none), the highest parameter that the
// body reads, and the markers that its entries leave current. compare is
// null for any other block.
struct StringTail {
    enum StepOp : uint8_t { ADD, SUBTRACT, MULTIPLY };
    const Entry* compare = nullptr;
    double k = 0;
    uint32_t param = 0; // the step's parameter (1 on), or 0 for the constant k
    uint32_t params = 0;
    uint64_t local = 0;
    uint32_t line = 0;
    uint32_t file = 0;
    StepOp op = ADD;
    uint8_t marks = 0; // MARK_LINE: line set by the body, MARK_FILE: file too
};

struct GuardedLeaf {
    uint8_t tests = 0;  // 0: the body begins otherwise
    uint8_t params = 0; // the highest parameter that a test or outcome reads
    LeafTest test[LEAF_TESTS];
    LeafOutcome out[LEAF_OUTCOMES];
    // The locals that the ways set (their slots, the lowest and the
    // highest; 0 when none does): a call takes the plan only where they
    // lie past its arguments, among the procedure's locals.
    uint8_t set_low = 0;
    uint8_t set_high = 0;
    // The entries of each test (test_at) and each outcome's return
    // (out_at), as indices into the block's entries; passes[t][w]: what
    // test t's way w (0 false, 1 true) runs, for a run that replays their
    // markers.
    uint16_t test_at[LEAF_TESTS] = {};
    uint16_t out_at[LEAF_OUTCOMES] = {};
    LeafPass passes[LEAF_TESTS][2];
};

// A procedure whose body is one return of an element of a global by one
// subscript that an argument's push makes of the procedure's parameters
// and constants (`retp(keys[i % 100 + 1])`): the global's record offset (a
// whole record's) and the subscript, for a call that reads a string array's
// element without the callee's frame. planned: the body is so.
// Or (param, the borrowing runner's) the return of an element of one of
// the procedure's parameters by such a subscript, alone or with a constant
// by an operator (`retp(x[i] * 2)`): the parameter's slot (from 1; 0 where
// the body is not so), the operator (param_op: 0 none, else 1 plus, 2 minus,
// 3 a product, of the constant on the right, whose bits record then holds:
// param_constant), for a call given a real vector in a variable, which then
// reads the element without the callee's frame. (One record for both: the
// block keeps its size.)
struct ElementLeaf {
    bool planned = false;
    uint8_t param_op = 0;
    uint32_t param = 0;
    uint64_t record = 0;
    ArgPush index{};

    double param_constant() const {
        double k;
        std::memcpy(&k, &record, sizeof k);
        return k;
    }
};

// A decoded block: the entries and, per 4-byte word of the region, the
// index of the entry that starts there (-1 elsewhere). Immutable once
// published.
struct Block {
    const char* block; // the block's first byte (offsets count from here)
    size_t begin, end; // the code region
    std::vector<Entry> entries;
    std::vector<int32_t> starts;
    std::vector<ArgPush> args; // the call entries' arguments
    // The texts of the string constants that the block pushes
    // (WORD_STRING_CONSTANT), each zero-padded to whole words as a pushed
    // string's block is.
    std::vector<uint64_t> texts;
    std::vector<char> code;    // a copy of the region, to recognise the block
    // What a profiled run reads per entry: the offset of its first line or
    // file marker (of its word when it has none), where a jump to it starts
    // to run markers; and the loop-value words among its items, which the
    // profile counts as intrinsic calls.
    std::vector<uint32_t> marker_at;
    std::vector<uint8_t> loop_values;
    // The same, per entry, as the profiled dispatch reads it.
    std::vector<ProfiledEntry> profiled;
    std::vector<Marker> markers;
    // Whether a profiled run on the session clock may count this block's
    // marker hits per entry (see decoded_run.h, counted_enter): no entry
    // calls, each entry's two marker runs end on the same marker,
    // and its file markers (if any: counted_files) all name one file,
    // counted_file. (Counted from a point where that file is current, every
    // marker of the run is of that file.) counted_leaves: the same but for
    // call entries, so that the block is counted from a run's start only,
    // and counts on through the leaf calls that take their sites' kept
    // records (any other call ends the counting).
    bool counted = false;
    bool counted_leaves = false;
    // counted_calls: a counted_leaves block without loop values, whose
    // counting goes on through its frame calls into itself and their
    // returns to it (a recursion): the hits of the callee's markers are the
    // same block's counts, and no loop value waits to be handed to the
    // procedure it ran in.
    bool counted_calls = false;
    // Whether an entry of the block jumps back (to itself or to an entry
    // before it): a loop, which may run entries many times in one run of
    // the block. A frame call into a counted block counts it only then: a
    // call of a block without one runs each entry at most once, for which
    // the counting's start and end cost more than the markers' own hooks.
    bool loops_back = false;
    bool counted_files = false;
    uint32_t counted_file = 0;
    // Whether no word of the block touches the loop state (a counted loop's
    // words, its loop variable, gosub and its return, the thread words): no
    // entry of the block then reads or writes the context's loop table,
    // loop level or gosub depth, so that a call into it may leave them as
    // its caller had them while the callee runs in the entries (see
    // decoded_run.h, ReturnShape::kept_loops).
    bool loop_free = false;
    // The compares and returns that the block's first entries make of a
    // procedure's parameters, if any (GuardedLeaf).
    GuardedLeaf guarded;
    // What a profiled run's frame call into the block reads, found once the
    // profiled table is made: the distance from an entry's address to its
    // ProfiledEntry's, the number of markers (0 when there are none, or more
    // than a thread's table of line records holds), the pair of a thread
    // record's tables where the block's lies (profiler_block_set), and
    // whether the call counts the block's entries (counted, with a loop:
    // loops_back).
    ptrdiff_t to_profiled = 0;
    uint32_t profiled_markers = 0;
    uint32_t lines_set = 0;
    bool counted_called = false;
    // The return of a global's or a parameter's element that the block's
    // body is, if it is one (ElementLeaf).
    ElementLeaf element;
    // The compare of two string parameters with a step on its truth that
    // the block's body is, if it is one.
    StringTail string_tail;

    const Entry* entry_at(const char* pc) const {
        const size_t at = size_t(pc - block);
        if (pc < block || at < begin || at >= end || (at & 3)) return nullptr;
        const int32_t i = starts[(at - begin) / 4];
        return i < 0 ? nullptr : &entries[size_t(i)];
    }
};

// The marked form of an in-place compare with its branch: its index in
// MARKED_OPS, or -1 when its kinds have none.
inline int compare_form(const Entry& e) {
    const unsigned left = e.operands & 3, right = (e.operands >> 2) & 3;
    if (e.op != E_OPERANDS_COMPARE_BRANCH || left > OPERAND_LOCAL || right > OPERAND_CONSTANT ||
        e.aux > REL_GTE || (e.operands & CHAIN_LEAD))
        return -1;
    static constexpr uint8_t CLASSES[] = {CLASS_EQ_NE, CLASS_EQ_NE, CLASS_LT,
                                          CLASS_LTE,   CLASS_GT,    CLASS_GTE};
    return int(COMPARE_FORMS_AT + (left * 3 + right) * 5 + CLASSES[e.aux]);
}

// The form of a return entry's own handler (RETURN_FORMS_AT): 0 for the
// return of a local as it is, 1 to 3 for RET_PLUS, RET_MINUS and RET_DOTMULT
// on the two scalars on the stack; -1 for any other entry.
inline int return_form(const Entry& e) {
    if (e.op != E_RETURN_WITH) return -1;
    if (e.aux == RET_ARG) return e.operands == RETURN_LOCAL ? 0 : -1;
    if (e.aux >= RET_PLUS && e.aux <= RET_DOTMULT) return 1 + int(e.aux - RET_PLUS);
    return -1;
}

// The handler that entry e dispatches to.
inline uint32_t dispatch_of(const Entry& e) {
    if (e.op == E_CALL_ARGS && e.branch_at != CALL_NOTHING_BORROWED) return CHECKED_CALL_ARGS;
    if (e.then == E_ITERATE && (e.op == E_GLOBAL_ACC || e.op == E_LOCAL_ACC))
        return e.op == E_GLOBAL_ACC ? STEPS_GLOBAL_ACC : STEPS_LOCAL_ACC;
    if (const int k = return_form(e); k >= 0) {
        const uint32_t marks = (e.has_line & MARK_FILE) ? 2 : e.has_line ? 1 : 0;
        return RETURN_FORMS_AT + marks * RETURN_FORMS + uint32_t(k);
    }
    // (An accumulation without markers takes the form that sets none.)
    if (!e.has_line && e.op == E_GLOBAL_ACC && e.aux < ACC_FORMS &&
        uint32_t(e.target) < uint32_t(FOR_LOOP_TABLE_ENTRIES))
        return MARKED_FILE + 1 + uint32_t(DEFERRED_ACC_AT + e.aux);
    if (!e.has_line) return e.op;
    for (size_t k = 0; k < std::size(CALL_MARKED_OPS); ++k)
        if (CALL_MARKED_OPS[k] == e.op)
            return CALL_MARKED_AT + uint32_t(k) +
                   ((e.has_line & MARK_FILE) ? uint32_t(std::size(CALL_MARKED_OPS)) : 0);
    if (e.has_line & MARK_FILE) {
        if (const int form = compare_form(e); form >= 0)
            return MARKED_FILE + 1 +
                   uint32_t(std::size(MARKED_OPS) + FILE_COMPARE_AT + (form - COMPARE_FORMS_AT));
        for (size_t k = 0; k < std::size(FILE_MARKED_OPS); ++k)
            if (FILE_MARKED_OPS[k] == e.op)
                return MARKED_FILE + 1 + uint32_t(std::size(MARKED_OPS) + k);
        return MARKED_FILE;
    }
    if (e.op == E_GLOBAL_ACC && e.aux < ACC_FORMS &&
        uint32_t(e.target) < uint32_t(FOR_LOOP_TABLE_ENTRIES))
        return MARKED_FILE + 1 +
               uint32_t(((e.has_line & MARK_DEFERRED) ? DEFERRED_ACC_AT : ACC_FORMS_AT) + e.aux);
    const bool deferred = e.has_line & MARK_DEFERRED;
    if (e.op == E_GLOBAL_ADD_K && e.aux < 2)
        return MARKED_FILE + 1 + uint32_t((deferred ? DEFERRED_ADD_K_AT : ADD_K_FORMS_AT) + e.aux);
    if (e.op == E_OPERAND_MOD_K_EQ_K_BRANCH && (e.aux & MOD_INT32) &&
        (e.operands & 3) <= OPERAND_LOCAL)
        return MARKED_FILE + 1 +
               uint32_t((deferred ? DEFERRED_MOD_AT : MOD_FORMS_AT) + (e.operands & 3));
    if (e.has_line & MARK_DEFERRED) {
        if (const int form = compare_form(e); form >= 0)
            return MARKED_FILE + 1 + uint32_t(form - COMPARE_FORMS_AT + DEFERRED_COMPARE_AT);
        for (size_t k = 0; k < std::size(DEFERRED_OPS); ++k)
            if (DEFERRED_OPS[k] == e.op) return MARKED_FILE + 1 + uint32_t(DEFERRED_AT + k);
    }
    if (const int form = compare_form(e); form >= 0) return MARKED_FILE + 1 + uint32_t(form);
    for (size_t k = 0; k < std::size(MARKED_OPS); ++k)
        if (MARKED_OPS[k] == e.op) return MARKED_FILE + 1 + uint32_t(k);
    return MARKED_LINE;
}

// The most accumulations of a loop's body that the last of them runs with
// the loop's step (steps_loop).
constexpr size_t STEPPED_BODY = 4;

// Whether entry e is an E_GLOBAL_ACC or E_LOCAL_ACC of one of the fixed forms
// (its operators and loop level in range) without a file marker.
inline bool fixed_accumulation(const Entry& e) {
    return (e.op == E_GLOBAL_ACC || e.op == E_LOCAL_ACC) && e.aux < ACC_FORMS &&
           uint32_t(e.target) < uint32_t(FOR_LOOP_TABLE_ENTRIES) && !(e.has_line & MARK_FILE);
}

// Whether entry k of entries is the last of the accumulations (each of
// fixed_accumulation's forms, of different variables, at most STEPPED_BODY of
// them) that are the whole body of a counted loop: the entry after it is the
// loop's step, which jumps back to the body's first and sets no line marker
// of its own (none, or one deferred). Its handler (STEPS_GLOBAL_ACC, STEPS_LOCAL_ACC) then runs
// the step and the body itself and stays in the loop.
inline bool steps_loop(const std::vector<Entry>& entries, size_t k) {
    if (!fixed_accumulation(entries[k]) || k + 1 >= entries.size()) return false;
    const Entry& step = entries[k + 1];
    if (step.op != E_ITERATE || step.target < 0 || size_t(step.target) > k ||
        k - size_t(step.target) >= STEPPED_BODY || (step.has_line & MARK_FILE) ||
        (step.has_line && !(step.has_line & MARK_DEFERRED)))
        return false;
    // (Each of its own variable: the loop keeps each sum in a register.)
    for (size_t j = size_t(step.target); j <= k; ++j) {
        if (!fixed_accumulation(entries[j])) return false;
        for (size_t i = size_t(step.target); i < j; ++i)
            if (entries[i].op == entries[j].op && entries[i].a.u == entries[j].a.u) return false;
    }
    return true;
}

// Whether entry k of entries is an element store or update at loop
// variables' positions (E_STORE_ELEMENT_LOOPS, E_STORE_ELEMENT_LOOPS_VALUE,
// E_UPDATE_ELEMENT_LOOPS) that is the whole body of a counted loop: the
// entry after it is the loop's step, which jumps back to it and sets no line
// marker of its own (none, or one deferred). A plain run's handler then runs
// the step and the statement itself and stays in the loop.
inline bool steps_element(const std::vector<Entry>& entries, size_t k) {
    const Op op = entries[k].op;
    if ((op != E_STORE_ELEMENT_LOOPS && op != E_STORE_ELEMENT_LOOPS_VALUE &&
         op != E_UPDATE_ELEMENT_LOOPS) ||
        k + 1 >= entries.size())
        return false;
    const Entry& step = entries[k + 1];
    return step.op == E_ITERATE && step.target == int32_t(k) && !(step.has_line & MARK_FILE) &&
           (!step.has_line || (step.has_line & MARK_DEFERRED));
}

// The kind whose operands an entry holds: then for the push-then entries.
inline Op kind_of(const Entry& e) {
    return e.op >= E_GLOBAL_THEN ? e.then : e.op;
}

// The entry of block d that starts at pc, or null where none does (out of
// line: the borrowing runner's rare way on after a word that went on past
// its entry).
[[gnu::noinline]] const Entry* entry_starting(const Block* d, const char* pc);

// Whether the decoded form runs (the environment's ORVIK_DECODED, read once).
bool enabled();

// The words whose own handlers a plain run calls in place (E_WORD, and the
// cold way of the one-word entries of pushes, operators, compares,
// subscripts and assignments that find operands of other kinds: matrices,
// strings): pushes of variables, constants and argument markers; the
// arithmetic, element-wise, relational, logical, power, remainder and
// string operators, the matrix product and division, their matrix and
// string ways; transpose and the concatenations of two and of a chain, and
// those of string arrays; the
// subscripts, index lists and ranges; the assignment of a whole value and
// of several targets (in the main program's block only, where no plain
// return skips its frame); the call statement's drop of a result; and
// intrinsics of values and of stream files (ntos, fputs, fputst, fgetst,
// eof). The rule for a word to be here: its handler only
// computes from its operands and the workspace (it may make and free
// values, post its own error, store a value into a variable or hand a
// global's block to the operand that borrows it, as it does when the
// executer loop runs it), and it changes neither the frames, the code's
// flow (no jump, call, return or end), the stack's floors, the places of
// the global records nor the decoded blocks, and it runs no procedure.
// By opcode: the executer loop runs each by the handler and argument class
// that the areas' handler lists give it (WordRow, exloop.cpp), as it runs
// the word itself.
#define ORVIK_IN_PLACE_FIRST_WORDS(X)                                                              \
    X(MAT)                                                                                         \
    X(LMAT)                                                                                        \
    X(STRCON_ORVIK)                                                                                \
    X(MARKER)                                                                                      \
    X(STRADD)                                                                                      \
    X(STRLT)                                                                                       \
    X(STRGT)                                                                                       \
    X(STRLTE)                                                                                      \
    X(STRGTE)                                                                                      \
    X(STREQ)                                                                                       \
    X(STRNE)                                                                                       \
    X(STRNEC)                                                                                      \
    X(DOTEQ)                                                                                       \
    X(DOTEQF)                                                                                      \
    X(DOTNE)                                                                                       \
    X(DOTNEF)                                                                                      \
    X(DOTNEC)                                                                                      \
    X(STRSECT)                                                                                     \
    X(SPRINTF)                                                                                     \
    X(STRLENTH)                                                                                    \
    X(RBRK)                                                                                        \
    X(COLONOP)                                                                                     \
    X(SUMC)                                                                                        \
    X(FLOOR)
// (The words added to the list later, whose cases the executer loop's call
// keeps in a function of their own out of the way of the runners' code.)
#define ORVIK_IN_PLACE_MORE_WORDS(X)                                                               \
    X(SCAL)                                                                                        \
    X(INTSCAL)                                                                                     \
    X(PLUS)                                                                                        \
    X(MINUS)                                                                                       \
    X(DOTMULT)                                                                                     \
    X(DOTDIV)                                                                                      \
    X(MULT)                                                                                        \
    X(DIV)                                                                                         \
    X(DOTPOWER)                                                                                    \
    X(POWER)                                                                                       \
    X(MODOP)                                                                                       \
    X(NEGATE)                                                                                      \
    X(DOTLT)                                                                                       \
    X(DOTLTF)                                                                                      \
    X(DOTLTE)                                                                                      \
    X(DOTLTEF)                                                                                     \
    X(DOTGT)                                                                                       \
    X(DOTGTF)                                                                                      \
    X(DOTGTE)                                                                                      \
    X(DOTGTEF)                                                                                     \
    X(EQ)                                                                                          \
    X(EQF)                                                                                         \
    X(NE)                                                                                          \
    X(NEF)                                                                                         \
    X(NEC)                                                                                         \
    X(LT)                                                                                          \
    X(LTF)                                                                                         \
    X(LTE)                                                                                         \
    X(LTEF)                                                                                        \
    X(GT)                                                                                          \
    X(GTF)                                                                                         \
    X(GTE)                                                                                         \
    X(GTEF)                                                                                        \
    X(DOTAND)                                                                                      \
    X(DOTOR)                                                                                       \
    X(DOTXOR)                                                                                      \
    X(DOTEQV)                                                                                      \
    X(AND)                                                                                         \
    X(OR)                                                                                          \
    X(XOR)                                                                                         \
    X(EQV)                                                                                         \
    X(NOT)                                                                                         \
    X(DOTNOT)                                                                                      \
    X(VCAT)                                                                                        \
    X(HCAT)                                                                                        \
    X(VCAT_CHAIN)                                                                                  \
    X(HCAT_CHAIN)                                                                                  \
    X(VCATSTRARRAY)                                                                                \
    X(HCATSTRARRAY)                                                                                \
    X(TRANSPOSE)                                                                                   \
    X(COMMAOP)                                                                                     \
    X(COLONSTEPOP)                                                                                 \
    X(ASSIGN)                                                                                      \
    X(MASSIGN)                                                                                     \
    X(CALL)                                                                                        \
    X(NTOS)                                                                                        \
    X(FPUTS)                                                                                       \
    X(FPUTST)                                                                                      \
    X(FGETST)                                                                                      \
    X(FGETS)                                                                                       \
    X(FGETSA)                                                                                      \
    X(FGETSAT)                                                                                     \
    X(GEOF)                                                                                        \
    X(ROWS)                                                                                        \
    X(COLS)                                                                                        \
    X(SUMR)                                                                                        \
    X(MEAN)                                                                                        \
    X(MAXC)                                                                                        \
    X(MINC)
#define ORVIK_IN_PLACE_WORDS(X) ORVIK_IN_PLACE_FIRST_WORDS(X) ORVIK_IN_PLACE_MORE_WORDS(X)

constexpr bool inline_word(uint32_t w) {
    switch (w) {
#define ORVIK_IN_PLACE_WORD_CASE(opcode) case opcode:
        ORVIK_IN_PLACE_WORDS(ORVIK_IN_PLACE_WORD_CASE)
#undef ORVIK_IN_PLACE_WORD_CASE
        return true;
    default:
        return false;
    }
}

// The words at which a plain run that left there may go on in the borrowing
// runner (run_borrowing): a call's frame word (an argument that borrows its
// variable's data), a variable's target, and the words of inline_word (the
// first word of an entry whose form did not apply, which the borrowing
// runner calls in place with the words after it, or the word after a range
// whose colon word took the bracket). One byte per word, so that the
// executer loop's test after each run is a compare and a load; the rest is
// out of line. (In a section of its own, decoded_borrow_run.cpp, so that
// it moves none of the program's other constants: among them, a loop that
// the plain runner's code ran alone, unchanged, took 11 % longer.)
struct GoOnWords {
    uint8_t word[2112];
};
[[gnu::visibility("hidden")]] extern const GoOnWords BORROW_GOES_ON;
inline bool borrow_may_go_on(uint32_t w) {
    // (Most words that a run leaves at are in the table and none of these.)
    return __builtin_expect(w < std::size(BORROW_GOES_ON.word), 1) &&
           __builtin_expect(BORROW_GOES_ON.word[w], 0);
}

// Whether entries of kind op stand for one word alone, so that the run may
// call that word's handler where the entry's own form does not apply: the
// translator marks such an entry of a word of inline_word by then E_WORD.
constexpr bool one_word_entry(Op op) {
    switch (op) {
    case E_GLOBAL:
    case E_LOCAL:
    case E_COMPARE:
    case E_SUBSCRIPT:
    case E_LOGIC:
    case E_UNARY:
    case E_PLUS:
    case E_MINUS:
    case E_DOTMULT:
    case E_MULT:
    case E_MOD:
    case E_DIV:
    case E_ASSIGN:
        return true;
    default:
        return false;
    }
}

// How a plain run calls a word's handler in place (the executer loop's
// state, which the handlers take): run gives the handler's result (the
// new stack top, or the loop's code for an error or the run's end) with pc
// past the word's operands. A result below 0 ends the run of entries at pc,
// the result kept in failed for the executer loop to take as its own.
struct WordCall {
    int (*run)(WordCall* call, uint32_t word, const char*& pc, int top);
    int failed;
    uint32_t word;
};
// The running plain executer loop's WordCall (null outside one): each loop
// sets its own for its runs and gives the one before back at its end.
inline thread_local WordCall* in_place_words = nullptr;

// Set when the environment's ORVIK_DECODED_LEAVES is (read once at start):
// every return of the decoded runner to the executer loop, which then runs
// the word at that place with its own handler, is counted by the word, and
// the counts are written to the standard error when the process ends, one
// line "decoded leaves N" and then "  WORD COUNT" per word, most first.
// A statement form that the runner takes pass after pass leaves a count
// that does not grow with the passes of its loop.
extern const bool leaves_counted;
void count_leave(uint32_t word);

// Translates the region [begin, end) of block into its decoded form; null
// when the region cannot be read item by item (the plain loop runs it).
// The result is not yet published.
Block* translate(const char* block, size_t begin, size_t end);

// The published decoded form of the block that ctx runs, made at its first
// request; null when there is none (a block of another kind, or one that
// does not translate). main_base and main_length describe the run's main
// code.
const Block* block_for(const ExecContext* ctx, const char* main_base, size_t main_length);

// The cache's generation: it changes whenever decoded blocks are dropped
// (read inline by every call and return of the runner).
alignas(64) inline std::atomic<uint64_t> cache_generation{1};
inline uint64_t generation_now() {
    return cache_generation.load(std::memory_order_acquire);
}

// Drops every decoded block (code has changed or been freed); the blocks
// themselves are freed when no run can still be using them.
void forget_all();

// Drops and frees the decoded form of a block whose code is about to be
// freed, once the one thread that ran it has left it.
void forget_block(const char* block);

// Bracket every run of the executer loop: the last run to end frees the
// dropped blocks; the outermost run of a thread starts with an empty
// per-thread cache.
void run_begins(bool outermost);
void run_ends();

} // namespace decoded
