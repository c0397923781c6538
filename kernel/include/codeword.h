// Compiled code: the 32-bit code word stream, the marker words the compiler
// writes, and the compiled-program record `cpd` that holds the program buffer
// and all the state that the stages of one compilation share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "executer.h"
#include "opcodes.h"
#include "value.h"
#include "workspace.h"

using CodeWord = uint32_t;

// The constant-index element CONSTINDEX (opcodes.h) carries the type, the
// zero-based index and the aligned 64-bit offset.

// Program buffer sizes: the first allocation, the growth step and the margin
// below the true end that lets an emitter write a small item after one check.
constexpr int32_t PROGRAM_BUFFER_INITIAL = 1 << 20;
constexpr int32_t PROGRAM_BUFFER_STEP = 1 << 20;
constexpr int32_t PROGRAM_BUFFER_MARGIN = 128;

// Statement buffer of a pass and the longest statement it accepts.
constexpr int32_t STATEMENT_BUFFER_SIZE = 81891;
constexpr int32_t STATEMENT_MAX_LENGTH = 81871;

struct OperatorStackEntry {
    uint16_t opcode;
    uint16_t precedence;
    uint32_t extra;
};
static_assert(sizeof(OperatorStackEntry) == 8, "operator stack entry is 8 bytes");

constexpr int OPERATOR_STACK_SIZE = 200; // entries 1-199 are used
constexpr int BRACKET_STACK_SIZE = 201;  // entries 1-200; entry 0 is the outside
constexpr int CONTROL_STACK_SIZE = 300;  // entries 1-299

// One open block statement: where its jump slot lies and which statement
// opened it. The position follows the program buffer when it moves.
struct ControlStackEntry {
    char* position;
    uint32_t kind;
    uint32_t line; // of the opening statement
    char counter[33];
    uint32_t file_id; // of the opening statement, 0 for a text
};

struct BracketStackEntry {
    char bracket;   // '(' or '['; entry 0 holds neither
    uint8_t commas; // commas seen inside it
};

constexpr int DEFINE_TABLE_SIZE = 300;
struct DefineEntry {
    char name[32];
    char value[1024];
    uint8_t active;         // 0 when the name and the value are the same text
    uint8_t case_sensitive; // #DEFINECS
};

// A label of the program and a goto/gosub reference to one; both carry code
// positions that follow the program buffer when it moves.
struct CompilerLabel {
    char name[33];
    uint32_t file_id; // the file of the first jump that named it, 0 for a text
    char* target;     // all ones while the label is undefined
};
struct LabelReference {
    uint64_t label; // index into the label table
    char* position; // the reference's jump slot
    uint64_t line;
};
static_assert(sizeof(LabelReference) == 24, "a label reference record is 24 bytes");
inline char* const LABEL_UNDEFINED = reinterpret_cast<char*>(~uintptr_t{0});

// One symbol reference recorded while reference recording is on.
struct SymbolReference {
    char name[32];
    uint64_t offset;
    uint32_t code_word;
    uint32_t file_id;
    uint32_t line;
    uint32_t extra; // 0xFFFFFFFF, or XREF_PARTIAL_TARGET
    uint32_t counter;
    uint64_t code_position;
    uint64_t offset_position;
};
static_assert(sizeof(SymbolReference) == 80, "a symbol reference record is 80 bytes");

// The extra word of a target that its statement writes only in part (the
// variable of setarray): the threadfor pass takes it as an indexed target,
// which makes no temporary of a global but follows one made before.
inline constexpr uint32_t XREF_PARTIAL_TARGET = 1;

// A statement collected while a thread-for body is open.
struct ThreadForStatement {
    char* text;
    uint32_t file_id;
    uint32_t line;
};

// A global that a thread-for body assigns as a whole, made a temporary of
// the loop from its first plain assignment on.
struct ThreadforLocalEntry {
    const SymbolReference* reference; // that first assignment's record (valid during the pass)
    uint64_t offset;                  // the global's record offset
    uint32_t statement;               // that record's statement ordinal
    uint32_t index;                   // that record's position in the reference list
    uint64_t slot;                    // the local slot given to the variable
    uint32_t code;                    // the local operand word written into the code
};

// Operator chains: pending members of each chain at one bracket level.
constexpr int CHAIN_COUNT = 3;
constexpr int CHAIN_PENDING_LIMIT = 1000;
struct ChainLevel {
    int32_t count[CHAIN_COUNT];
    uint16_t members[CHAIN_PENDING_LIMIT]; // of the one chain with several members
};

// Locals a procedure may have while the workspace sets no other limit.
constexpr uint32_t DEFAULT_MAX_PROC_LOCALS = 2000;

// Targets of a multiple assignment reported by the expression compiler.
struct MultiTargetReport {
    int32_t scope; // -1 none, 0 global, otherwise local
    int64_t symbol;
    int32_t definition;
};

// One procedure header found by the pre-scan of a source file: what a call
// compiled before the procedure itself needs to know of it.
struct ProcDeclaration {
    char name[32]; // lower case, zero-padded, not terminated at 32 characters
    uint32_t reserved;
    uint32_t assignment;     // the argument list holds a default "="
    uint32_t returns_struct; // the return list holds a "struct " item
};
static_assert(sizeof(ProcDeclaration) == 44, "procedure declaration is 44 bytes");

struct ProcDeclarationList {
    ProcDeclaration* entries;
    int32_t count;
    int32_t capacity;
};
static_assert(sizeof(ProcDeclarationList) == 16, "procedure declaration list is 16 bytes");

// What one value a procedure returns is: its type code (6 matrix, 19 a
// structure) and, for a structure, its definition index; all bits set when
// not known. The compiled procedure stores these as its typed returns.
struct TypedReturnEntry {
    uint32_t type;
    int32_t definition;
};
static_assert(sizeof(TypedReturnEntry) == 8, "typed-return entry is 8 bytes");
constexpr int RETURN_SIGNATURE_SIZE = 64;

// The compiled-program record: one per program handle, zero-filled when the
// handle is created. It outlives the compile as the holder of the program's
// code (base, program_size) that the executer runs.
struct cpd {
    // Reference recording.
    uint32_t xref_on;
    uint32_t xref_error;
    SymbolReference* xrefs;
    int32_t xref_count;
    int32_t xref_capacity;
    uint32_t xref_counter;

    uint32_t thread_block_open;
    WorkspaceInfo* ws;

    // Operator stack of the expression compiler.
    OperatorStackEntry opstack[OPERATOR_STACK_SIZE];
    int32_t opstack_depth;

    uint32_t proc_open;
    uint32_t no_new_globals;
    uint32_t no_global_assign;
    uint32_t alt_executer;
    char* proc_position;

    // Control-statement stack.
    ControlStackEntry ctl[CONTROL_STACK_SIZE];
    int32_t mstp;
    int32_t proc_base;

    uint32_t library_usage;
    char* extfiles;
    char pending_symbol[36];
    char pending_file[1024];
    char proc_name[36];
    uint32_t subst_in_string;
    char* stmt_buffer;
    uint32_t profile;

    // Preprocessor.
    int32_t cond_depth;
    uint32_t skip;
    int32_t define_count;
    DefineEntry* defines;
    uint8_t cond_stack[500];

    uint32_t stop;
    uint32_t resolution_started;
    uint32_t main_file;
    uint32_t stmt_errors;
    uint32_t stop_compile;
    char* undeftab;
    int32_t undef_capacity;
    char srcfile_name[1024];
    uint32_t srcline;
    uint32_t srcline_pending;
    // The file whose #srcfile directive named srcfile_name (a data-loop
    // translation): its line markers name that source and its lines.
    uint32_t srcfile_from;
    void* lib_index_file;
    uint32_t errors;
    uint32_t errors2;
    uint32_t line_markers;

    // Program buffer.
    char* base;
    char* saved_base;
    char* end_mark;
    char* saved_end_mark;
    uint32_t program_size;
    int32_t capacity;
    uint32_t status; // 0 ok, 1 program memory exhausted, 2 undefined list full
    // The code came from a compiled file that holds none (a saved
    // workspace): a run of it has nothing to do and finishes at once.
    uint32_t workspace_only;

    // Labels and goto/gosub references.
    CompilerLabel* labels;
    int32_t label_count;
    LabelReference* label_refs;
    int32_t label_ref_count;

    char temp_files[2][1024];
    uint32_t block_report_guard;
    char* saved_main_position;
    char* last_tline_position;
    uint32_t last_tline;
    uint32_t include_depth;
    uint32_t file_dir_id;
    // While a compile with a source directory runs: that directory, which
    // stands in for the working directory (relative includes, __FILE_DIR of
    // a text, the base of #includedir); null or empty otherwise.
    const char* source_dir;
    uint32_t option_bits;

    // Expression compiler state shared by nested compilations.
    BracketStackEntry brackets[BRACKET_STACK_SIZE];
    int32_t bracket_depth;
    int32_t expr_nesting;
    uint32_t assign_state; // 0 none, 1 target, 2 value side
    uint32_t fail_mark;    // 1 code not emitted, 2 an operand missing
    double* matlit_buffer;
    ChainLevel* chains; // one per bracket level, allocated on first use
    int32_t chain_level;
    int32_t matlit_capacity; // doubles per half of the buffer

    // Statement dispatcher state.
    uint32_t threadfor_collecting;
    ThreadForStatement* threadfor_body;
    int32_t threadfor_count;
    int32_t threadfor_capacity;
    uint32_t expect_thread_statement;
    ThreadforLocalEntry* threadfor_locals; // the localised globals of the body, in order
    int32_t threadfor_local_count;
    int32_t threadfor_local_capacity;
    uint32_t assignment_mode;
    uint32_t proc_flags;
    int32_t nesting_errors;
    int32_t target_kind;    // -1 none, 0 a global matrix, 1 an untyped or matrix local
    uint64_t target_offset; // its record offset or local slot
    uint32_t struct_target_flag;
    int32_t struct_target_definition;
    int32_t struct_target_scope;
    int64_t struct_target_symbol;
    uint32_t multi_target_count;
    uint32_t multi_target_flag;
    MultiTargetReport multi_targets[16];
    uint32_t label_seen;

    // Local symbol table of the procedure being compiled.
    ProcTableEntry* locals;
    uint32_t proc_type_word;  // bits 19-28: the parameter count
    uint32_t other_locals;    // locals after the parameters
    uint32_t max_proc_locals; // 0: DEFAULT_MAX_PROC_LOCALS
    uint32_t local_star;      // set by "local *"
    char local_xref_path[1024];
    char global_xref_path[1024];            // the symbol trace's global references of the body
    uint32_t local_star_banner;             // the «local *» warning was shown in this compilation
    char* stmt_start;                       // start of the statement text being compiled
    uint32_t interrupted;                   // an interrupt stopped the compilation
    ProcDeclarationList* proc_declarations; // headers pre-scanned in the file pass
    uint32_t library_request;               // the file opened last was asked for a symbol
    uint32_t unresolved_count;              // names left undefined without autoloading

    // Return signature of the procedure being compiled: what its retp lists
    // return. While one list compiles, the recording flag is set and the
    // item table describes its top-level items.
    uint32_t retp_recording;
    int32_t retp_item_count; // index of the last item recorded (items - 1)
    TypedReturnEntry retp_items[RETURN_SIGNATURE_SIZE];
    uint32_t retp_signature_count; // items of the procedure's first retp list; 0 none yet
    TypedReturnEntry retp_signature[RETURN_SIGNATURE_SIZE];
    uint32_t retp_mismatch; // a later retp list differs from the first
};

// Align a code position to the next 8-byte boundary relative to the base
// (the base itself is 8-byte aligned).
inline bool code_aligned8(const char* pos) {
    return (reinterpret_cast<uintptr_t>(pos) & 7) == 0;
}
