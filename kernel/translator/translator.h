// The data-loop translator: rewrites the `dataloop` ... `endata` blocks of a
// source file into calls of generated procedures that run each block over a
// data set, and copies everything else unchanged. The state of one
// translation, its name tables and the reader, writer, parser and generator
// routines that share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dataloop {

// The statement and work buffers: allocated with a little slack, used up to
// STATEMENT_LIMIT characters.
constexpr int STATEMENT_LIMIT = 81871;
constexpr int BUFFER_BYTES = 81891;
// Longest name a name table keeps.
constexpr int LOOP_NAME_MAX = 32;
// At most this many errors are stored; all are counted.
constexpr int MAX_ERROR_RECORDS = 3;

// Results of read_statement.
enum ReadResult : int {
    READ_PENDING = 0, // the next statement of a split text
    READ_END = 1,     // end of input (or a failure that stops reading)
    READ_COMPLETE = 10,
    READ_COMMENT = 20, // a piece of an over-long comment
};

// Kinds of the statements inside a data loop.
enum DataLoopStatementKind : int {
    DL_OTHER = 0,
    DL_DATALOOP = 1,
    DL_ENDATA = 2,
    DL_MAKE = 3,
    DL_MAKE_STRING = 4,
    DL_KEEP = 5,
    DL_DROP = 6,
    DL_SELECT = 7,
    DL_DELETE = 8,
    DL_EXTERN = 9,
    DL_PASSTHROUGH = 10,
    DL_OUTTYP = 11,
    DL_VECTOR = 12,
    DL_VECTOR_STRING = 13,
    DL_CODE = 14,
    DL_CODE_STRING = 15,
    DL_RECODE = 16,
    DL_RECODE_STRING = 17,
    DL_LISTWISE = 18,
    DL_LAG = 19,
};

struct TranslatorErrorRecord {
    uint32_t number;
    uint32_t line;   // 0 when none
    char file[1024]; // empty when none
    char name[128];  // the offending word, empty when none
};

struct LoopVariableEntry {
    char name[LOOP_NAME_MAX + 1];
    char kind;
};

struct LagEntry {
    char name[36];
    int32_t lag; // > 0 rows before, < 0 rows after
};

struct LagPair {
    char name[34];
    char source[34];
};

using NameList = std::vector<LoopVariableEntry>;

struct TranslatorState {
    TranslatorErrorRecord* errors = nullptr;
    int32_t error_records = 0;
    const char* source_name = nullptr;
    const char* user_string[4] = {};
    char* statement = nullptr;
    char* work = nullptr;
    char* work2 = nullptr;
    NameList variables, locals, reserved, keep, drop, externals;
    std::vector<LagEntry> lags;
    std::vector<LagPair> lag_pairs;
    uint32_t interactive = 0;
    uint32_t loop_number = 0;
    uint32_t phase = 0; // 0 copying, 1 collecting a loop, 2 generating it
    uint32_t line = 0;
    uint32_t srcline = 0;
    uint32_t outtyp = 0;
    uint32_t listwise_read = 0, listwise_write = 0;
    int32_t max_lag = 0, min_lag = 0;
    int32_t error_count = 0;
    char in_name[1024] = {};
    char out_name[1024] = {};
    FILE* input = nullptr;
    FILE* output = nullptr;
    FILE* temp = nullptr;
};

// ---- Driver ----
int dataloop_translate(TranslatorState* st, const char* input_path, const char* output_path,
                       int srcline, const char* user1, const char* user2, const char* user3,
                       const char* user4);
int translator_init(TranslatorState* st);
// Stores a record while fewer than three are stored; the caller counts.
void translator_post_error(TranslatorState* st, uint32_t number, const char* name, const char* file,
                           uint32_t line);
// Posts with the translation's source name and line and counts the error.
void post_counted(TranslatorState* st, uint32_t number, const char* name = nullptr);
void translator_free(TranslatorState* st);

// ---- Reader and text normalisation ----
constexpr int END_MARKER = 1;
int read_statement(TranslatorState* st, FILE* stream, char* buffer);
int statement_end_step(int c);
int comment_state_step(int c); // c < 0 resets
int string_state_step(int c);  // c < 0 resets
int paren_depth_step(int c);   // c < 0 resets
void reset_readers();
void reset_comment_flag();
// Where comment stripping stands at the end of a text, so that the text that
// follows (the rest of a comment that came in pieces) is stripped from there.
struct StripState {
    bool escaped = false, line = false, in_string = false, at = false;
    int32_t depth = 0;
};
void strip_comments(char* text, StripState* state = nullptr);
void split_statements(TranslatorState* st);
int is_blank(const char* text);

// ---- Writer ----
int write_text(TranslatorState* st, FILE* stream, const char* text);
// Text that is written inside a block comment of the output (the copy of a
// loop's statements): its "/*" and "*/", in strings or comments of its own,
// are written apart ("/ *", "* /"), so that they neither open a nested comment
// nor end the one they stand in; a "/" or "*" at its end is followed by a blank.
std::string comment_text(const char* text);
void write_wrapped_line(TranslatorState* st, FILE* stream, char* line);
// A generated line: wrapped when it is 140 characters or longer.
void write_line_maybe_wrapped(TranslatorState* st, FILE* stream, char* line);
// printf-style write_text.
int write_format(TranslatorState* st, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- Statements and name tables ----
int classify_dataloop_statement(TranslatorState* st);
// The first word of a statement (case-folded when names fold), cut to size.
void first_statement_word(const char* text, char* out, size_t size);
void parse_dataloop_statement(TranslatorState* st);
void parse_statement_of_kind(TranslatorState* st, int kind); // the phase 1 parser
void parse_make(TranslatorState* st);
void parse_make_string(TranslatorState* st);
void parse_vector(TranslatorState* st);
void parse_vector_string(TranslatorState* st);
void parse_code(TranslatorState* st);
void parse_code_string(TranslatorState* st);
void parse_recode(TranslatorState* st);
void parse_recode_string(TranslatorState* st);
void parse_keep(TranslatorState* st);
void parse_drop(TranslatorState* st);
void parse_select(TranslatorState* st);
void parse_delete(TranslatorState* st);
void parse_extern(TranslatorState* st);
void parse_outtyp(TranslatorState* st);
void parse_listwise(TranslatorState* st);
void parse_lag(TranslatorState* st);
void parse_other(TranslatorState* st);

void add_loop_name(TranslatorState* st, char kind, const char* token);
void add_variable(TranslatorState* st, char kind, const char* name);
void add_keep_name(TranslatorState* st, char kind, const char* name);
void add_drop_name(TranslatorState* st, const char* name);
void add_local_name(TranslatorState* st, const char* name);
void add_external_name(TranslatorState* st, const char* name);
void add_lag(TranslatorState* st, const char* name, int32_t lag);
void add_lag_pair(TranslatorState* st, const char* name, const char* source);
void init_reserved_names(TranslatorState* st);
void init_external_names(TranslatorState* st);
void build_locals_list(TranslatorState* st);
void compact_keep_list(TranslatorState* st);

bool in_list(const NameList& list, const char* name); // exact comparison
int is_new_variable(const TranslatorState* st, const char* name);
int is_plain_variable(const TranslatorState* st, const char* name);
char first_assigned_kind(const TranslatorState* st, const char* name);
void set_kind_of_name(TranslatorState* st, char kind, const char* name);
void clear_kind_of_name(TranslatorState* st, const char* name, char kind);
void clear_kind(TranslatorState* st, char kind);

bool fold_case_enabled();
void fold_case_outside_strings(char* text);
void mask_string_contents(char* text);
void mark_code_keywords(char* text);
int check_loop_name(TranslatorState* st, const char* name);
// Copies the (case-folded) statement buffer into the first work buffer.
void prepare_work_copy(TranslatorState* st, bool mask);

// ---- Code generation ----
void generate_statement_of_kind(TranslatorState* st, int kind); // the phase 2 generator
void emit_index_lookup(TranslatorState* st, const char* names, const char* list,
                       const char* indent);
void emit_statement_comment(TranslatorState* st);
void emit_column_fetches(TranslatorState* st);
void emit_column_store_back(TranslatorState* st);
void emit_new_column_append(TranslatorState* st);
void emit_skip_empty_block(TranslatorState* st);
void dot_logical_words(TranslatorState* st);
void emit_elementwise_statement(const char* text, TranslatorState* st, int mode);
// The text written for a data set variable name inside a string literal.
void dataset_name_literal(const char* name, char* out /* 36 bytes */);

// ---- Procedure frames ----
void emit_loop_call(TranslatorState* st, uint32_t start_line, const char* endata_word);
void emit_loop_procedure_head(TranslatorState* st);
void emit_loop_procedure_tail(TranslatorState* st);
void emit_lag_procedure(TranslatorState* st);

} // namespace dataloop
