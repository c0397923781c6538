// The executer area's handler list: X(opcode, handler, argument class) for
// the general operand pushes (variables, their references and targets,
// structures, constants, host arguments), procedure calls, branches, loop
// steps and the statements the executer carries out. The executer loop's
// dispatch is generated from this list and the other areas' lists
// (argument classes: executer/dispatch.h). A row's opcode may be a case
// range of one operand family.
#pragma once

#include "executer.h"
#include "executer/struct_push.h"
#include "executer/system_stmt.h"
#include "executer/thread_ops.h"
#include "flow.h"
#include "print.h"
#include "reset_services.h"
#include "run_text.h"

// The slot type words of the reference and target forms.
constexpr uint32_t GLOBAL_REFERENCE = tw::NOT_OWNED | tw::REFERENCE | MAT;
// Stands for the whole dense local family: the rows for LMAT, LSTR, LSTRARRAY and LARRAY with
// OP_INDEXED all pass this one word to op_push_operand_word through OperandWord. An indexed LSTR,
// for example, gets NOT_OWNED | REFERENCE | LMAT, and nothing in the word says LSTR. The slot's
// type therefore tells local from global, but not which of the four kinds the operand word named.
constexpr uint32_t LOCAL_REFERENCE = tw::NOT_OWNED | tw::REFERENCE | LMAT;
// Sparse operands keep a base of their own instead of sharing MAT, so a slot's type word alone
// separates them from the dense global family. Folding this into GLOBAL_REFERENCE would lose that
// distinction, since the opcode is not part of the word.
constexpr uint32_t SPARSE_REFERENCE = tw::NOT_OWNED | tw::REFERENCE | SPARSEMAT;
// Differs from LOCAL_REFERENCE only in its base, and from SPARSE_REFERENCE only in being local.
// Both facts are carried by the single base LSPARSEMAT, not by separate flags, so a test for
// sparse operands has to accept SPARSEMAT and LSPARSEMAT.
constexpr uint32_t LOCAL_SPARSE_REFERENCE = tw::NOT_OWNED | tw::REFERENCE | LSPARSEMAT;
// Has the base of GLOBAL_REFERENCE with TARGET in place of REFERENCE. The rows for MAT, STRING,
// STRARRAY and ARRAY with OP_TARGET share it, so here too the word gives the scope and not the
// variable's kind. The indexed global target below is built from this constant, so a flag added
// here reaches that form as well.
constexpr uint32_t GLOBAL_TARGET = tw::NOT_OWNED | tw::TARGET | MAT;
// The local counterpart, shared by the LMAT, LSTR, LSTRARRAY and LARRAY rows with OP_TARGET. The
// word has to match the scope of the row's opcode: a local opcode given GLOBAL_TARGET would still
// compile and run the same handler, but its slot would be marked as a global.
constexpr uint32_t LOCAL_TARGET = tw::NOT_OWNED | tw::TARGET | LMAT;
// Used by PROC + OP_TARGET alone, and the only target word here without an indexed counterpart.
// The plain PROC opcode takes a quite different road: its row runs op_frame_setup, while the
// OP_TARGET form only pushes an operand word like the variable targets do.
constexpr uint32_t PROC_TARGET = tw::NOT_OWNED | tw::TARGET | PROC;
// Keeps the sparse base for the same reason as the reference form: whatever reads the slot later
// has only this word to tell a sparse global target from a dense one.
constexpr uint32_t SPARSE_TARGET = tw::NOT_OWNED | tw::TARGET | SPARSEMAT;
// Chosen by the LSPARSEMAT + OP_TARGET row, and the base of the indexed form at the end of this
// group. A change to its flags therefore alters two of the pushed words.
constexpr uint32_t LOCAL_SPARSE_TARGET = tw::NOT_OWNED | tw::TARGET | LSPARSEMAT;
// An indexed target carries both flags: MAT + OP_INDEXED + OP_TARGET pushes NOT_OWNED | TARGET |
// REFERENCE | MAT, which is GLOBAL_REFERENCE and GLOBAL_TARGET combined. A test of the REFERENCE
// flag alone therefore matches this word as well as a plain reference, and a test of TARGET alone
// matches it as well as a plain target. Code that must tell the three forms apart has to look at
// both flags.
constexpr uint32_t INDEXED_TARGET = GLOBAL_TARGET | tw::REFERENCE;
// Again one word for four opcodes, the LMAT, LSTR, LSTRARRAY and LARRAY rows that add both
// OP_INDEXED and OP_TARGET. It equals LOCAL_REFERENCE with TARGET added, so the two differ in that
// flag alone.
constexpr uint32_t LOCAL_INDEXED_TARGET = LOCAL_TARGET | tw::REFERENCE;
// Built from the sparse target, so the base stays SPARSEMAT and an indexed store into a sparse
// global remains distinguishable from one into a dense global.
constexpr uint32_t SPARSE_INDEXED_TARGET = SPARSE_TARGET | tw::REFERENCE;
// As an argument of OperandWord this is part of a type, which is why it and the words above must
// be compile-time constants: each distinct value selects its own instantiation around the one
// handler op_push_operand_word.
constexpr uint32_t LOCAL_SPARSE_INDEXED_TARGET = LOCAL_SPARSE_TARGET | tw::REFERENCE;

// Each row becomes a case label in the loop's switch and in row_of, so an opcode may appear once
// across all lists and must not be one the loop handles itself, such as ITERATE or GOTO; a
// duplicate fails to compile. A handler's result of 0 or more becomes the new stack top, -1 ends
// the run, and other negative values are errors. The MAT, LMAT, SCAL and INTSCAL rows are reached
// only when the loop's fast push declines. A new call or return opcode also needs adding to the
// loop's test that resumes the decoded form.
#define ORVIK_EXECUTER_HANDLERS(X)                                                                 \
    /* Variables, their references and targets, frames. */                                         \
    X(MAT, op_push_global, Code)                                                                   \
    X(STRARRAY, op_push_global, Code)                                                              \
    X(ARRAY, op_push_global, Code)                                                                 \
    X(SPARSEMAT, op_push_global, Code)                                                             \
    X(STRING, op_push_global_string, Code)                                                         \
    X(LMAT, op_push_local, FrameCode)                                                              \
    X(LSTRARRAY, op_push_local, FrameCode)                                                         \
    X(LSPARSEMAT, op_push_local, FrameCode)                                                        \
    X(LSTR, op_push_local_string, FrameCode)                                                       \
    X(FARG, op_push_fn_argument, ContextCode)                                                      \
    X(PROC, op_frame_setup, ContextCode)                                                           \
    X(FUN, op_frame_setup, ContextCode)                                                            \
    X(MAT + OP_INDEXED, op_push_operand_word, OperandWord<GLOBAL_REFERENCE>)                       \
    X(STRING + OP_INDEXED, op_push_operand_word, OperandWord<GLOBAL_REFERENCE>)                    \
    X(STRARRAY + OP_INDEXED, op_push_operand_word, OperandWord<GLOBAL_REFERENCE>)                  \
    X(ARRAY + OP_INDEXED, op_push_operand_word, OperandWord<GLOBAL_REFERENCE>)                     \
    X(LSTRARRAY + OP_INDEXED, op_push_operand_word, OperandWord<LOCAL_REFERENCE>)                  \
    X(LMAT + OP_INDEXED, op_push_operand_word, OperandWord<LOCAL_REFERENCE>)                       \
    X(LSTR + OP_INDEXED, op_push_operand_word, OperandWord<LOCAL_REFERENCE>)                       \
    X(LARRAY + OP_INDEXED, op_push_operand_word, OperandWord<LOCAL_REFERENCE>)                     \
    X(FARG + OP_INDEXED, op_push_fn_argument_reference, ContextCode)                               \
    X(SPARSEMAT + OP_INDEXED, op_push_operand_word, OperandWord<SPARSE_REFERENCE>)                 \
    X(LSPARSEMAT + OP_INDEXED, op_push_operand_word, OperandWord<LOCAL_SPARSE_REFERENCE>)          \
    X(MAT + OP_TARGET, op_push_operand_word, OperandWord<GLOBAL_TARGET>)                           \
    X(STRING + OP_TARGET, op_push_operand_word, OperandWord<GLOBAL_TARGET>)                        \
    X(STRARRAY + OP_TARGET, op_push_operand_word, OperandWord<GLOBAL_TARGET>)                      \
    X(ARRAY + OP_TARGET, op_push_operand_word, OperandWord<GLOBAL_TARGET>)                         \
    X(LSTRARRAY + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_TARGET>)                      \
    X(LMAT + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_TARGET>)                           \
    X(LSTR + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_TARGET>)                           \
    X(LARRAY + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_TARGET>)                         \
    X(PROC + OP_TARGET, op_push_operand_word, OperandWord<PROC_TARGET>)                            \
    X(SPARSEMAT + OP_TARGET, op_push_operand_word, OperandWord<SPARSE_TARGET>)                     \
    X(LSPARSEMAT + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_SPARSE_TARGET>)              \
    X(MAT + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<INDEXED_TARGET>)             \
    X(STRING + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<INDEXED_TARGET>)          \
    X(STRARRAY + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<INDEXED_TARGET>)        \
    X(ARRAY + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<INDEXED_TARGET>)           \
    X(LSTRARRAY + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_INDEXED_TARGET>) \
    X(LMAT + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_INDEXED_TARGET>)      \
    X(LSTR + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_INDEXED_TARGET>)      \
    X(LARRAY + OP_INDEXED + OP_TARGET, op_push_operand_word, OperandWord<LOCAL_INDEXED_TARGET>)    \
    X(SPARSEMAT + OP_INDEXED + OP_TARGET, op_push_operand_word,                                    \
      OperandWord<SPARSE_INDEXED_TARGET>)                                                          \
    X(LSPARSEMAT + OP_INDEXED + OP_TARGET, op_push_operand_word,                                   \
      OperandWord<LOCAL_SPARSE_INDEXED_TARGET>)                                                    \
    /* Structure operands, their references and targets: the forms of     */                       \
    /* GSTRUCT ... LPRDRIXGSTRUCTELEM that the compiler emits, by range.   */                      \
    X(GSTRUCT... LPRGSTRUCTELEM, op_struct_operand, FrameCodeOpcode)                               \
    X(DRIXGSTRUCT... LPRDRIXGSTRUCTELEM, op_struct_operand, FrameCodeOpcode)                       \
    X(GSTRUCT + OP_INDEXED... LGSTRUCTELEM + OP_INDEXED, op_struct_operand, FrameCodeOpcode)       \
    X(PRGSTRUCTELEM + OP_INDEXED, op_struct_operand, FrameCodeOpcode)                              \
    X(LPRGSTRUCTELEM + OP_INDEXED, op_struct_operand, FrameCodeOpcode)                             \
    X(DRIXGSTRUCT + OP_INDEXED... LPRDRIXGSTRUCTELEM + OP_INDEXED, op_struct_operand,              \
      FrameCodeOpcode)                                                                             \
    X(GSTRUCT + OP_TARGET... LPRDRIXGSTRUCTELEM + OP_TARGET, op_struct_operand, FrameCodeOpcode)   \
    X(GSTRUCT + OP_INDEXED + OP_TARGET... LGSTRUCTELEM + OP_INDEXED + OP_TARGET,                   \
      op_struct_operand, FrameCodeOpcode)                                                          \
    X(PRGSTRUCTELEM + OP_INDEXED + OP_TARGET, op_struct_operand, FrameCodeOpcode)                  \
    X(LPRGSTRUCTELEM + OP_INDEXED + OP_TARGET, op_struct_operand, FrameCodeOpcode)                 \
    X(DRIXGSTRUCT + OP_INDEXED + OP_TARGET... LPRDRIXGSTRUCTELEM + OP_INDEXED + OP_TARGET,         \
      op_struct_operand, FrameCodeOpcode)                                                          \
    X(AMP_LGSTRUCT, op_amp_lgstruct, FrameCode)                                                    \
    X(AMP_GSTRUCT, op_amp_gstruct, Code)                                                           \
    X(STAR_LGSTRUCT, op_star_lgstruct, FrameCode)                                                  \
    /* Constants and host arguments. */                                                            \
    X(SCAL, op_push_real, Code)                                                                    \
    X(INTSCAL, op_push_integer, Code)                                                              \
    X(STRCON_ORVIK, op_push_string_constant, Code)                                                 \
    X(HSEC, op_hsec, Short)                                                                        \
    X(PUSHARGUMENT, op_pushargument, Code)                                                         \
    X(PUSHFREEABLEARGUMENT, op_pushfreeableargument, Code)                                         \
    X(MARKER, op_marker, Code)                                                                     \
    X(CONSTINDEX, op_push_constant_index, FrameCode)                                               \
    X(MATRIX_LITERAL, op_push_matrix_literal, Code)                                                \
    X(STRING_ARRAY_LITERAL, op_push_value_literal, Code)                                           \
    X(DOTS, op_push_extra_args, StatementFrame)                                                    \
    /* Procedure calls. */                                                                         \
    X(CALLPROC, op_callproc, ContextCode)                                                          \
    X(CALLUDF, op_callproc, ContextCode)                                                           \
    X(CALLKEY, op_callproc, ContextCode)                                                           \
    X(PROCRET, op_procret, ContextCode)                                                            \
    X(FRET, op_procret, ContextCode)                                                               \
    X(CURRENTPROCNAME, intrinsic_currentprocname, WithContextOpcode)                               \
    X(EVAL, op_eval, WithContext)                                                                  \
    X(CALL, op_call, StackFrame)                                                                   \
    X(CALL_LOC, op_call_loc, ContextBaseCode)                                                      \
    /* Branches, loops and gosub. */                                                               \
    X(IF, branch_if, FrameCode)                                                                    \
    X(WHILE, branch_while, FrameCode)                                                              \
    X(UNTIL, branch_until, FrameCode)                                                              \
    X(ITERINIT, op_iterinit, ContextTopCode)                                                       \
    X(ITERVAL, op_iterval, ContextCode)                                                            \
    X(ENDITER, op_enditer, Polled<Jump>)                                                           \
    X(ITERBREAK, op_iterbreak, Jump)                                                               \
    X(GOSUB, op_gosub, FlowCode)                                                                   \
    X(RET, op_return, FlowCode)                                                                    \
    X(STOP, op_stop, ContextCode)                                                                  \
    /* Statements. */                                                                              \
    X(SCREEN, op_screen, CodeOnly)                                                                 \
    X(CLOSEA, close_all_files, ContextOnly)                                                        \
    X(SHOW, op_show, ProgramBytesCode)                                                             \
    X(LSHOW, op_lshow, ProgramBytesCode)                                                           \
    X(LOCATE, op_locate, WithContext)                                                              \
    X(PRINTDOS, op_printdos, WithFrame)                                                            \
    X(DOS, op_edex, ContextFrameCode)                                                              \
    X(EDEX, op_edex, ContextFrameCode)                                                             \
    /* Thread blocks and threadfor loops. */                                                       \
    X(THREADBEGIN, op_threadbegin_word, Threads)                                                   \
    X(THREADJOIN, op_threadjoin_word, Threads)                                                     \
    X(THREADFOR, op_threadfor_word, Threads)
