// The compiler as the other areas call it: source text, statement by
// statement, into code words. Statement compilers take the record, the
// address of the text cursor, the address of the code position, the source
// file id and line; they return 1 (compiled), 0 (an error was posted) or -1
// (a code word could not be emitted). The rest of the compiler's routines
// are private to the compiler area (kernel/compiler/).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codeword.h"

struct ProgramHandle_struct;
struct ExecContext_struct;

// ---- Cursor routines: only the space character is a blank here.
char* skip_blanks(char* pos);
const char* skip_blanks(const char* pos);
char* skip_blanks_and_commas(char* pos);

// ---- Messages. Posts a compile error for the current statement (at most
// three reach the host per statement); `counted` raises the error count.
int compiler_post_error(cpd* cp, int number, const char* name, uint32_t file_id, uint32_t line,
                        bool counted = true);
// Inside a for loop's body its counter's name reads "vfor($k)" (the define
// that the loop statement made): messages show the user's own name. The
// name of a counter when name, read just before after, is that call's
// name; otherwise name itself.
std::string loop_counter_shown(const cpd* cp, const char* name, const char* after);
// Every "vfor($k)" of text given back as its counter's name.
void show_loop_counter_names(const cpd* cp, std::string* text);

// ---- Program buffer and code words (0 ok; 1 with status 1 on failure).
char* program_buffer_grow(cpd* cp, char* pos, int64_t need);
int emit_code_word(cpd* cp, char** pos, uint32_t word);
// Allocates the program buffer (1 MiB, zero-filled) of a fresh record; 0 ok.
int program_buffer_init(cpd* cp);
// Frees everything a record owns, including its code.
void cpd_release(cpd* cp);

// ---- Statement text readers.
int compiler_read_name(cpd* cp, char** cursor, char* buffer, int max_len, uint32_t file_id,
                       uint32_t line);
int read_file_name_token(cpd* cp, char** cursor, char* buffer, uint32_t file_id, uint32_t line);
int emit_string_operand(cpd* cp, char** pos, uint32_t code, uint64_t reference, const char* text,
                        uint32_t file_id, uint32_t line);

// ---- Expression compiler. Modes of compile_expression.
enum ExpressionMode : int {
    EXPR_PLAIN = 0,
    EXPR_TARGET = 1,
    EXPR_ARGUMENTS = 2,
    EXPR_LIST_ITEM = 4,
    EXPR_MULTI_TARGET = 5,
    EXPR_STRUCT_INDEX = 8,
};
int compile_expression(cpd* cp, char** cursor, char** pos, int mode, uint32_t in_proc,
                       uint32_t file_id, uint32_t line);

// show and lshow [/letters ...] [pattern]: the opcode, the listing flags
// (show_flags of every option letter; 1023 without options) and a 36-byte
// name field holding the pattern. A pattern over 32 characters is error 8.
int compile_show(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id, uint32_t line);

// ---- Compiling a program.
int compile_program(cpd* cp, int mode, const char* text, const char* file_name,
                    uint32_t no_new_globals, uint32_t no_global_assign, int* interrupted);
// The same for a program handle: its compiled-program record (made by
// cpd_create) and its workspace. 1 when the handle has no record.
int compile_program(ProgramHandle_struct* ph, int mode, const char* text, const char* file_name,
                    uint32_t no_new_globals, uint32_t no_global_assign, int* interrupted);
// A zero-filled compiled-program record, or null; cpd_free releases one with
// everything it owns.
cpd* cpd_create();
void cpd_free(cpd* cp);

// Marks in the type word of a procedure record: its header has keyword
// defaults; it returns structures.
constexpr uint32_t PROC_KEYWORD_MARK = 0x40000000u;
constexpr uint32_t PROC_TYPED_RETURNS_MARK = 0x80000000u;

// Queues a library file for compiling next (an "@file?" entry of the
// undefined-reference text). 0, or 1 when the text could not grow (status 2).
int add_library_file_request(cpd* cp, const char* file);

// ---- Program run: the executer over the program's code in a fresh
// execution context. The caller makes the operand stack (its first slot's
// word count 0) and the freed-address holder; *top is 0 on entry and the
// final stack top on return. Returns the executer's end code. A profile
// stream runs the program with the collector's records going to it.
int run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                uint32_t* top, FILE* profile = nullptr);
// Zeroes a context and fills what a run starts with: the program, the
// workspace, the interrupt word and the tolerances (the workspace's Crout and
// Cholesky settings, 1e-14 for the sparse solve, the workspace's comparison
// tolerance for negligible imaginary parts).
void exec_context_start(ExecContext_struct* ctx, ProgramHandle_struct* ph, WorkspaceInfo* ws,
                        int32_t* exit_status);
// A worker thread's private copy of a running context: its own frame stack
// and loop table, the interrupt word and freed-address holder shared. Null
// when it cannot be made; exec_context_free releases it.
ExecContext_struct* exec_context_copy(const ExecContext_struct* parent);
void exec_context_free(ExecContext_struct* ctx);

// ---- Listing: one line per code item, opcode names from the opcode table.
std::string list_program(const cpd* cp, const char* begin, const char* end);
