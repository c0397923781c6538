// The compiler: source text, statement by statement, into code words.
// Statement compilers take the record, the address of the text cursor, the
// address of the code position, the source file id and line; they return 1
// (compiled), 0 (an error was posted) or -1 (a code word could not be emitted).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "codeword.h"
#include "globals.h"

struct ProgramHandle_struct;
struct ExecContext_struct;

// ---- Cursor routines: only the space character is a blank here.
char* skip_blanks(char* pos);
const char* skip_blanks(const char* pos);
char* skip_blanks_and_commas(char* pos);
// The word that names a value type in declarations and listings ("matrix",
// "string", "string array", "array", "sparse matrix"); null for other types.
const char* value_type_word(uint32_t type);
// value_type_word, and "procedure", "function" and "keyword" for the code
// symbols; null for other types.
const char* symbol_type_word(uint32_t type);
int skip_blanks_match_char(char** cursor, char c);
// True when the text at p starts with word, letters compared without case.
bool starts_with_nocase(const char* p, const char* word);

// ---- Messages. Posts a compile error for the current statement (at most
// three reach the host per statement); `counted` raises the error count.
int compiler_post_error(cpd* cp, int number, const char* name, uint32_t file_id, uint32_t line,
                        bool counted = true);
// A message of the given kind (3 note, 2 warning) without number.
void compiler_note(cpd* cp, int kind, const char* text);

// ---- Program buffer and emitters (0 ok; 1 with status 1 on failure).
char* program_buffer_grow(cpd* cp, char* pos, int64_t need);
int emit_code_word(cpd* cp, char** pos, uint32_t word);
int emit_aligned_word(cpd* cp, char** pos, uint64_t word);
int emit_byte(cpd* cp, char** pos, uint8_t byte);
int emit_raw_word(cpd* cp, char** pos, uint64_t word);
int emit_raw_double(cpd* cp, char** pos, double value);
int emit_aligned_double(cpd* cp, char** pos, double value);
int emit_operand(cpd* cp, char** pos, const char* after_name, const char* name, uint32_t flags,
                 uint64_t offset, uint32_t type, uint32_t file_id, uint32_t line);
int emit_indexed_constant_operand(cpd* cp, char** pos, const char* name, uint64_t offset,
                                  uint32_t type, uint32_t index, uint32_t file_id, uint32_t line);
int record_symbol_reference(cpd* cp, const char* name, uint64_t offset, uint32_t code_word,
                            uint32_t file_id, uint32_t line, uint32_t extra, uint64_t code_pos,
                            uint64_t offset_pos);
// Allocates the program buffer (1 MiB, zero-filled) of a fresh record; 0 ok.
int program_buffer_init(cpd* cp);
// Frees everything a record owns, including its code.
void cpd_release(cpd* cp);

// ---- Operator and literal tokens.
bool is_truth_valued_opcode(int code);
bool is_argless_function_opcode(int code);
int compiler_read_operator(cpd* cp, char** cursor, char* token, uint32_t* word, int report,
                           uint32_t file_id, uint32_t line);
int operator_stack_push(cpd* cp, const char* text, int opcode, int precedence, uint32_t extra,
                        uint32_t file_id, uint32_t line);
double parse_hex_bit_pattern(const char* digits, const char** end);
bool numeric_literal_is_zero(WorkspaceInfo* ws, const char* text);
int emit_numeric_constant(WorkspaceInfo* ws, cpd* cp, char** cursor, char** pos);
char* statement_last_nonblank(cpd* cp, char* pos);

// ---- Number and comment scanning.
const char* skip_comments(const char* text);
const char* skip_space_and_comments(const char* text);
const char* skip_blanks_and_comments(const char* text);
const char* scan_number_or_chars(WorkspaceInfo* ws, const char* text, double* value);
const char* scan_numeric_literal(WorkspaceInfo* ws, const char* text, double* real, double* imag,
                                 int* complex_mark);

// ---- Control-statement stack and markers.
int control_stack_push(cpd* cp, uint32_t kind, char* position, uint32_t line);
bool control_stack_top_is(cpd* cp, std::initializer_list<uint32_t> kinds);
int count_open_for_loops(cpd* cp);
int report_block_mismatch(cpd* cp, int found, int in_file, uint32_t file_id, uint32_t line,
                          const char* file_name);
int emit_line_marker(cpd* cp, uint32_t line, char** pos);
int emit_file_marker(cpd* cp, uint32_t file_id, uint32_t line, char** pos);

// ---- Statement text readers and small emitters.
int compiler_read_name(cpd* cp, char** cursor, char* buffer, int max_len, uint32_t file_id,
                       uint32_t line);
// After compiler_read_name failed: true, with the statement's error counted,
// when the reader already posted one for this statement (a name too long).
bool name_error_posted(cpd* cp);
int read_file_name_token(cpd* cp, char** cursor, char* buffer, uint32_t file_id, uint32_t line);
int emit_string_operand(cpd* cp, char** pos, uint32_t code, uint64_t reference, const char* text,
                        uint32_t file_id, uint32_t line);
bool has_file_extension(const char* path);
char* find_assignment_operator(char* text);
bool is_assignment_equals(const char* eq);
int emit_on_word(cpd* cp, char** pos, uint32_t value);
int emit_off_word(cpd* cp, char** pos, uint32_t value);
bool needs_arg_marker(int opcode);
// What read_name_ctx posts through: the workspace (its source-file list),
// the log file, the statement's position and its error counter.
struct NameReadContext {
    WorkspaceInfo* ws;
    const char* log;
    uint32_t file_id;
    uint32_t line;
    uint32_t* counter;
};
// compiler_read_name for callers without a compiled-program record: 1 with
// the name read; 0 when no name starts at the cursor (nothing posted) or the
// name is longer than max_len (error 91 posted when post_too_long is set; the
// counter is raised either way).
int read_name_ctx(const NameReadContext& ctx, char** cursor, char* buffer, int max_len,
                  int post_too_long);

// ---- Preprocessor.
int define_add(cpd* cp, const char* name, const char* value, bool case_sensitive);
int define_number(cpd* cp, const char* name, uint64_t value);
int parse_define_directive(cpd* cp, const char* statement, bool case_sensitive);
int undefine(cpd* cp, const char* name);
int is_defined(cpd* cp, const char* statement, int* error);
void substitute_defines(cpd* cp, char* statement);
int define_system_memory(cpd* cp);
void update_file_dir_define(cpd* cp, uint32_t file_id);
// The string pass's __FILE_DIR: the quoted working directory.
void set_working_dir_define(cpd* cp);
int dispatch_directive(cpd* cp, const char* statement);
int source_marker_directive(cpd* cp, const char* statement, char** pos);
int includedir_directive(cpd* cp, const char* statement, uint32_t file_id);

// ---- Local symbol table of the procedure being compiled.
// Flags: 1 create a missing name, 2 count an assignment, 4 count nothing.
constexpr int LOCAL_CREATE = 1;
constexpr int LOCAL_ASSIGN = 2;
constexpr int LOCAL_NO_COUNT = 4;
constexpr uint64_t LOCAL_NOT_FOUND = ~uint64_t(0);
// The 1-based slot of name, or LOCAL_NOT_FOUND.
uint64_t local_symbol_lookup(cpd* cp, ProcTableEntry* table, const char* name, int flags,
                             uint32_t* kind, int32_t* struct_index, uint32_t file_id,
                             uint32_t line);
void xref_write_line(cpd* cp, const char* name, uint32_t kind, uint32_t file_id, uint32_t line);
int compile_local_statement(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);

// ---- Operator emitter and expression-text helpers.
// Writes a popped operator, or folds it into a pending chain; opcode 0 only
// flushes the chains whose precedence is at least `precedence`. 0, or 1 when
// a word could not be emitted.
int emit_operator(cpd* cp, char** pos, int opcode, int precedence);
void chain_level_open(cpd* cp);
void chain_level_close(cpd* cp);
// The 8-byte aligned constants behind SCAL (pi) and MARKER; they return the
// position after the constant.
char* emit_pi_constant(char* pos);
char* emit_marker_constant(char* pos, uint32_t opcode);
const char* find_argument_end(const char* text);
const char* find_closing_paren(const char* text);
int match_named_argument(const char* text, char* name, const char** value);
int has_named_argument(const char* text);
void blank_comments_in_line(char* line, int* block_depth, int* in_at, int* in_string);
// Counts and posts "Invalid keyword default for '<name>': <reason> near
// '<text>'" (at most 95 characters of the text from start to end) as a
// message without number, naming the source file and line. Returns 0.
int report_invalid_keyword_default_in_file(cpd* cp, const char* name, const char* start,
                                           const char* end, uint32_t reason, const char* file_name,
                                           uint32_t line);

// ---- Keyword default expressions: literal values only.
struct KeywordDefaultCheck {
    const char* error_start;
    const char* error_end;
    uint32_t reason; // 0 while no error was found
};
// 1 when text starts with a valid default. Modes 0 and 1 allow a "," or ")"
// of the parameter list after it; mode 2 allows nothing but blanks.
int check_keyword_default(const char* text, int mode, const char** end, const char** error_start,
                          const char** error_end, uint32_t* reason);
const char* keyword_default_reason_text(uint32_t code);
int parse_default_element(KeywordDefaultCheck* st, const char** cursor);
int parse_default_literal(KeywordDefaultCheck* st, const char** cursor);
int parse_default_number(KeywordDefaultCheck* st, const char** cursor);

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

// ---- Constant initialisers and declarations.
struct GlobalSymbolRecord;
// "[r,c]", "[n]" (one column) or no bracket (both 0): 1; 0 when a number or
// the "]" is missing.
int read_matrix_dims(char** cursor, int64_t* rows, int64_t* cols);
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
int compile_declaration(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                        uint32_t line);

// ---- Dispatcher, source loop and drivers.
int compile_statement(void* context, cpd* cp, char* statement, uint32_t file_id, uint32_t line,
                      char** pos, int origin);
int compile_command(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                    uint32_t line);
// screen [on | off | out]: SCREEN and its mode word (the query without an
// option). closeall: CLOSEA; handle variables after it are cleared as by
// clear.
int compile_screen_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_closeall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// dos [command] and ed [file | = editor]: the operand (the rest of the
// statement as a string constant, or "^" and an expression), the opcode (DOS
// or EDEX) and its mode word. `dos` alone is DOS 0; `ed` alone edits the file
// the last `ed` named.
int compile_ed_dos_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line);
// ---- Procedure listing of the symbol trace (`compiler_trace` = symbol)
// and of bodies that use «local *». Every piece is a plain compile message.
// Creates the global- and local-reference files of a procedure ("glob1_" and
// "loc1_" in the workspace's temporary directory) into the given buffers of
// 1024 bytes (either may be null); a file that cannot be made leaves its
// name empty.
void proc_listing_create_files(cpd* cp, char* global_path, char* local_path);
// Deletes a cross-reference file and clears its name; nothing when empty.
void drop_reference_file(char* path);
// The box at a procedure or keyword header: name, argument and return
// counts from the type word, file and line.
void proc_listing_header(cpd* cp, const char* name, uint32_t kind, uint32_t type_word,
                         uint32_t file_id, uint32_t line);
// What the listing at endp reads of the procedure being compiled.
struct ProcListing {
    const char* name;
    uint32_t kind; // PROC or KEYWORD
    uint32_t file_id;
    uint32_t type_word;           // parameter count; bit 8: the body refers to globals
    const ProcTableEntry* locals; // parameters, then the other locals
    uint32_t other_locals;
    bool local_star;        // the reduced listing, after the one-time banner
    uint32_t* banner_shown; // set once the banner has been shown
    char* global_xref_path; // read, deleted and cleared (may be null)
    char* local_xref_path;
};
// The listing at endp: name lists of the parameters and other locals; then,
// unless «local *» was used, the global and local references and the locals
// never used or only set. Both reference files are deleted.
void proc_listing_print(cpd* cp, const ProcListing& listing);
// show and lshow [/letters ...] [pattern]: the opcode, the listing flags
// (show_flags of every option letter; 1023 without options) and a 36-byte
// name field holding the pattern. A pattern over 32 characters is error 8.
int compile_show(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id, uint32_t line);
// setarray name, arguments: the target operand, then the arguments and SETARRAY.
int compile_setarray(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// Print statements (print, lprint and expression statements): the "/"
// options, then per item its code, the opcode and the mask and value words;
// then the closing text (a newline, none after a ";") and its words.
int compile_print_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                            uint32_t line);
// One option ("/" and a word) at the cursor into the mask and value words of
// a format override; *form_feed tells whether the flush option added a form
// feed. 1, or 0 after posting error 444 for an unknown option.
int compile_format_option(cpd* cp, char** cursor, uint32_t* mask, uint32_t* value, int* form_feed,
                          uint32_t file_id, uint32_t line);
// format: options (matrices unless a target is named), then optional width
// and precision expressions, then FORMAT with its two words.
int compile_format_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
const char* read_string_statement(cpd* cp, char* out, const char* text);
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
int finish_compile_checks(void* context, cpd* cp, const char* file_name);
// The run-text pass: statements of a text compiled without directive
// handling, on a record prepared as for compile_program (buffer and tables).
int compile_run_text_pass(void* context, cpd* cp, const char* text);

// Marks in the type word of a procedure record: its header has keyword
// defaults; it returns structures.
constexpr uint32_t PROC_KEYWORD_MARK = 0x40000000u;
constexpr uint32_t PROC_TYPED_RETURNS_MARK = 0x80000000u;

// ---- Autoloading. The pre-scan records the procedure headers of a source
// file; a later header of the same name wins.
void prescan_procedures(const char* path, ProcDeclarationList* list);
const ProcDeclaration* find_proc_declaration(const ProcDeclarationList* list, const char* name);
void proc_declarations_free(ProcDeclarationList* list);
// The undefined-reference text of a compilation: entries "name|file(line)?"
// (load the source file named after the symbol), "#libfile|name|file(line)?"
// (the file that defines it is known), "*name|file(line)?" (a request that
// failed, kept for the report) and "@file?" (compile that file next). 0, or 1
// when the text could not grow (status 2).
int add_undefined_symbol(cpd* cp, const char* name, uint32_t file_id, uint32_t line);
int register_undefined_procedure(cpd* cp, const char* name, uint32_t file_id, uint32_t line);
int add_undefined_reference(cpd* cp, const char* name, const char* library_file, uint32_t file_id,
                            uint32_t line);
int add_unresolved_symbol(cpd* cp, const char* name, const char* referencing);
int add_library_file_request(cpd* cp, const char* file);
// The kind under which the library index lists name (0: not listed), with
// its file and structure type name.
int library_symbol_file(cpd* cp, const char* name, char* file_out, char* type_out);
// 1 with the next source request in request, or 0 when nothing is left to
// compile; the names no file defined are then reported as undefined.
int resolve_next_undefined(void* context, cpd* cp, char* request, size_t request_size,
                           uint32_t file_id, uint32_t line);
// The scan of the global table: mode 0 asks whether an undefined symbol is
// waiting, 1 queues those, 4 clears the reference marks, 8 queues every
// undefined procedure, 16 asks whether a library symbol was referenced.
int scan_undefined_globals(cpd* cp, int mode);
// Completes a file name along the workspace's source path (as given first,
// then by its base name in each directory) and normalises it; false when no
// file is found.
bool find_source_file(cpd* cp, char* path, size_t size);

// ---- Program run: the executer over the program's code in a fresh
// execution context. The caller makes the operand stack (its first slot's
// word count 0) and the freed-address holder; *top is 0 on entry and the
// final stack top on return. Returns the executer's end code.
int run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                uint32_t* top);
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

// What the global symbol table's compile-time lookup reads and changes of this
// compilation: its workspace, log, error counters, status and settings.
GlobalCompileState compile_global_state(cpd* cp);

// ---- Declaration and clearing statements, and the data-set statements.
struct StructDefinition;
// declare [matrix | string | array | sparse matrix | struct] name [dims]
// [?= | := | != | =] [initialiser], ...: the globals get their values while
// compiling; no code is emitted. 1, 0 after a posted error, -1 when the
// compilation must stop.
int compile_declare(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// external kind names: declares globals, procedures, keywords, functions or
// structures defined elsewhere; no code is emitted.
int compile_external_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// The text behind "sparse": "matrix" and a list of names, declared as sparse
// locals inside a procedure, else as globals holding the empty 1 x 1
// placeholder. No code is emitted.
int compile_sparse_declaration(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);
// The word of a symbol kind in redefinition messages ("matrix", "proc", ...).
const char* symbol_kind_name(uint32_t kind);
// Counts and posts "redefinition of <old> '<name>' being declared as <new>";
// returns 0.
int report_redefinition(cpd* cp, const char* name, uint32_t old_kind, uint32_t new_kind,
                        uint32_t file_id, uint32_t line);
// Counts and prints the two lines of an external structure whose type differs
// from the existing global's (pointer set: the pointer form); returns 0.
int report_external_struct_mismatch(cpd* cp, const char* name, const StructDefinition* old_def,
                                    const StructDefinition* new_def, uint32_t file_id,
                                    uint32_t line, int pointer);
// clear (global 0) and clearg (global 1) name, ...: each target is assigned
// 0, or spzeros(1, 1) when it is a sparse matrix.
int compile_clear_statement(cpd* cp, char** cursor, char** pos, int global, uint32_t file_id,
                            uint32_t line);
// create [-v92 | -v96] [complex] handle = file (with names, columns, type |
// using commandfile) and open handle = file [for read | append | update]
// [varindx [expr] | varindxi [expr]]: the operands, CREATF or OPENF with its
// option words, then the handle assignment whose constant 100 the run-time
// handler replaces by the new file handle.
int compile_create_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_open_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
