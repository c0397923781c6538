// The parser's state for one parse, and the threadfor bookkeeping that the
// grammar's reductions call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner/scan_internal.h"

// An indexed or member reference read or assigned inside a threadfor block.
struct IndexedRef {
    std::string text; // token texts, each followed by one blank
    int32_t first, last;
    int32_t start_line, start_column, end_line, end_column;
    int32_t uses_threadfor;
};

struct ParseContext {
    void* compile_state;
    ScanResult* result;
    int32_t next_token;
    int32_t last_read;
    int32_t in_threadfor;
    int32_t loop_depth;
    int32_t threadfor_level;
    std::vector<int32_t> assigned_vars, read_vars;
    std::vector<IndexedRef> assigned_refs, read_refs;
};

void loop_enter(ParseContext* ctx);
void loop_leave(ParseContext* ctx);
void threadfor_begin(ParseContext* ctx);
void threadfor_end(ParseContext* ctx);
void tf_assigned_var(ParseContext* ctx, int token);
void tf_read_var(ParseContext* ctx, int token);
void tf_assigned_ref(ParseContext* ctx, int first, int last);
void tf_read_ref(ParseContext* ctx, int first, int last);

// The grammar terminal of the next token, its number in *value.
int next_parser_token(int* value, ParseContext* ctx);
// Marks the last token read with error 8 and the message.
void mark_syntax_error(ParseContext* ctx, const char* message);
