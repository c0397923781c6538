// Where a run is: the break line, the active-call report posted after an
// error, a break, stop or end, the short and full call listings, and the
// call-stack snapshot with its variable and member lookup, built from the
// executer's call records and the global symbol table.
#include "call_stack.h"

#include <pthread.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "executer.h"
#include "globals.h"
#include "hooks.h"
#include "name_tables.h"
#include "print.h"
#include "reset_services.h"
#include "source_files.h"
#include "strucsup.h"

namespace {

// Buffers passed to file_name_of have this size; source_file_name receives no length, so a smaller
// one could be overrun.
constexpr size_t FILE_NAME_SIZE = 1024;

// The buffer starts as an empty string, so without a workspace the callers see an empty name and
// not stale text.
void file_name_of(WorkspaceInfo* ws, uint32_t file_id, char* buffer) {
    buffer[0] = '\0';
    if (ws) source_file_name(ws->source_files, int(file_id), buffer);
}

// The frame of the procedure running at call level i (1 .. depth): the live
// frame for the deepest level, else the frame that level i + 1 saved.
const CallFrame* level_frame(const ExecContext* ctx, int i) {
    // At depth 3, level 3 is ctx->frame and level 2 is levels[3].caller_frame. An i outside 1 ..
    // depth would read an unrelated level.
    return i == ctx->call_depth ? ctx->frame : ctx->levels[i + 1].caller_frame;
}

// Record 0 means that the frame has no procedure record, so it gives null like a missing frame.
const GlobalSymbolRecord* procedure_record(WorkspaceInfo* ws, const CallFrame* frame) {
    if (!ws || !frame || frame->record == 0) return nullptr;
    return global_symbol_record(ws, int64_t(frame->record));
}

// The compiled block of a procedure record, when it holds one.
const CompiledProcedure* compiled_block(const GlobalSymbolRecord* rec) {
    // Both the type code and the magic number must fit before the data is used as a compiled
    // block; callers treat null as a procedure without a local table.
    if (!rec || !rec->value.data) return nullptr;
    const uint32_t code = type_code(&rec->value);
    if (code != PROC && code != FUN && code != KEYWORD) return nullptr;
    const auto* block = static_cast<const CompiledProcedure*>(rec->value.data);
    return block->magic == COMPILED_PROCEDURE_MAGIC ? block : nullptr;
}

void post_note(WorkspaceInfo* ws, uint32_t kind, const char* text, const char* file,
               uint32_t line) {
    formatted_error r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    // The text goes through "%s" so that a percent sign in it is not read as a format, and a long
    // text is cut to the field.
    std::snprintf(r.text, sizeof r.text, "%s", text);
    if (file) std::snprintf(r.file, sizeof r.file, "%s", file);
    r.line = line;
    print_formatted_error(ws, &r);
}

// The source need not be terminated within max characters; the copy is. The caller owns the copy
// and must free it; null means that memory ran out.
char* copy_text(const char* text, size_t max) {
    const size_t n = strnlen(text, max);
    auto* out = static_cast<char*>(malloc(n + 1));
    if (!out) return nullptr;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

// Also works on a half-filled frame: the frames and name arrays come from calloc, so whatever was
// not reached is null, which free accepts. The frame itself lies in the snapshot's array and is
// not freed here.
void free_frame(CallStackFrame* f) {
    free(f->name);
    free(f->file);
    if (f->argument_names)
        for (int32_t i = 0; i < f->argument_count; ++i) free(f->argument_names[i]);
    if (f->local_names)
        for (int32_t i = 0; i < f->local_count; ++i) free(f->local_names[i]);
    free(f->argument_names);
    free(f->local_names);
}

// n name texts copied from a local table (32 characters each); false when
// memory runs out.
bool copy_table_names(const ProcTableEntry* table, int32_t n, char*** out) {
    *out = static_cast<char**>(calloc(size_t(n > 0 ? n : 1), sizeof(char*)));
    // At least one pointer is allocated even for n = 0, so that null here means lack of memory. If
    // a later name fails, the partial array stays in the frame for free_frame to release.
    if (!*out) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!((*out)[i] = copy_text(table[i].name, GLOBAL_NAME_LENGTH))) return false;
    return true;
}

// Describes the main program as frame 0, with the global symbols in the place of locals. False
// means that memory ran out, and the caller then frees the whole snapshot.
bool fill_main_frame(WorkspaceInfo* ws, const ExecContext* ctx, CallStackFrame* f) {
    if (!(f->name = copy_text("main", 4))) return false;
    uint32_t file = ctx->file_id, line = ctx->line;
    // While a procedure runs, ctx->line belongs to that procedure. The main program stands at its
    // own call, whose position is in the frame saved by level 1.
    if (ctx->call_depth > 0 && ctx->levels[1].caller_frame) {
        file = ctx->levels[1].caller_frame->call_file;
        line = ctx->levels[1].caller_frame->call_line;
    }
    char name[FILE_NAME_SIZE];
    file_name_of(ws, file, name);
    // Without a file name the field stays null, and the listing shows "?" instead.
    if (name[0] && !(f->file = copy_text(name, FILE_NAME_SIZE))) return false;
    f->line = int32_t(line);
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    // Entry 0 of the global name table is left out: a count of 5 yields 4 names, taken from
    // entries 1 to 4.
    const int32_t n = g && g->count > 0 ? int32_t(g->count) - 1 : 0;
    f->local_names = static_cast<char**>(calloc(size_t(n > 0 ? n : 1), sizeof(char*)));
    if (!f->local_names) return false;
    // The count is set before the names are copied, so that cleanup after a failed copy visits the
    // names already made.
    f->local_count = n;
    for (int32_t i = 0; i < n; ++i)
        if (!(f->local_names[i] = copy_text(g->names[i + 1].name, GLOBAL_NAME_LENGTH)))
            return false;
    return true;
}

// Fills the frame of call level i, where i runs from 1 to the call depth. As in fill_main_frame,
// false means that memory ran out.
bool fill_procedure_frame(WorkspaceInfo* ws, const ExecContext* ctx, int i, CallStackFrame* f) {
    const CallFrame* frame = level_frame(ctx, i);
    // The frame pointer is borrowed from the running context and is used later to find variables,
    // so the snapshot must not outlive that run state.
    f->frame = frame;
    char name[FILE_NAME_SIZE];
    global_name_by_record(ws, frame ? frame->record : 0, name);
    if (!(f->name = copy_text(name, GLOBAL_NAME_LENGTH))) return false;
    uint32_t file = ctx->file_id, line = ctx->line;
    // The deepest level stands at the context's current line; a shallower one stands at the call
    // it made. At depth 3, level 2 shows the line from which it called level 3.
    if (i < ctx->call_depth && frame) {
        file = frame->call_file;
        line = frame->call_line;
    }
    // The name buffer is reused for the file, which is possible because the procedure name has
    // been copied already.
    file_name_of(ws, file, name);
    if (name[0] && !(f->file = copy_text(name, FILE_NAME_SIZE))) return false;
    f->line = int32_t(line);
    const GlobalSymbolRecord* rec = procedure_record(ws, frame);
    if (rec) {
        // The numbers of results and arguments are packed as bit fields in the record's type word.
        f->return_count = int32_t((rec->value.type >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK);
        f->argument_count = int32_t((rec->value.type >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK);
    }
    const CompiledProcedure* block = compiled_block(rec);
    const int32_t entries = block ? int32_t(block->table_entries) : 0;
    // The local table holds the arguments first and the other locals behind them, so both counts
    // are limited to its entries. With 5 entries, 2 arguments and 4 other locals, 3 locals are
    // listed. Without a compiled block both counts become 0.
    if (f->argument_count > entries) f->argument_count = entries;
    int32_t locals = block ? int32_t(block->other_locals) : 0;
    if (locals > entries - f->argument_count) locals = entries - f->argument_count;
    const ProcTableEntry* table = block ? procedure_local_table(block) : nullptr;
    if (!copy_table_names(table, f->argument_count, &f->argument_names)) return false;
    f->local_count = locals;
    // A null table goes with a count of 0, so it is not read.
    return copy_table_names(table ? table + f->argument_count : nullptr, locals, &f->local_names);
}

// The text the listings show for a value (null: a name the lookup did not
// find); plain_other: "%d" instead of "(%d)" for a type without a text of
// its own.
std::string value_text(const ValueDescriptor* v, int scalar, bool plain_other) {
    char buf[64];
    if (!v) return "<not found>";
    // The flag comes from the lookup when a structure member's slot is marked SCALAR. The number
    // is then read directly and the descriptor's own type is not consulted.
    if (scalar) {
        std::snprintf(buf, sizeof buf, "%.3lf", v->inl.d);
        return buf;
    }
    const uint32_t code = type_code(v);
    switch (code) {
    case KEYWORD:
        return "(keyword)";
    case MAT:
        // A matrix is shown by its first element alone, and one without rows or data as
        // uninitialized.
        if (v->rows == 0 || !v->data) return "<uninit>";
        std::snprintf(buf, sizeof buf, "%.3lf", static_cast<const double*>(v->data)[0]);
        return buf;
    case PROC:
        return "(proc)";
    case FUN:
        return "(function)";
    case STRING:
        if (v->rows == 0 || !v->data) return "\"<uninit>\"";
        // count is in words of 8 bytes, so the search for the terminator stops at the end of the
        // data even when the text fills it.
        return "\"" +
               std::string(static_cast<const char*>(v->data),
                           strnlen(static_cast<const char*>(v->data), size_t(v->count) * 8)) +
               "\"";
    case STRARRAY:
        return "string array";
    case SCALAR:
        std::snprintf(buf, sizeof buf, "%.3lf", v->inl.d);
        return buf;
    case GSTRUCT:
        return "(struct)";
    case PGSTRUCT:
        return "(struct ptr)";
    case SPARSEMAT:
        return "(sparse matrix)";
    default:
        std::snprintf(buf, sizeof buf, plain_other ? "%d" : "(%d)", int(code));
        return buf;
    }
}

// The lookup starts again from the name, so the text shows the value at the time of listing, not
// one stored in the snapshot.
std::string named_value(CallStackSnapshot* s, int frame, const char* name, bool plain_other) {
    int scalar = 0;
    const ValueDescriptor* v = debug_variable_lookup(s, frame, name, &scalar);
    return std::string(name) + " = " + value_text(v, scalar, plain_other);
}

// Reads the decimal number at p (none or zero: 1); p moves past it.
int64_t read_index(const char*& p) {
    while (*p == ' ') ++p;
    // The bound ends the loop once n reaches 2^40, long before another digit could overflow 64
    // bits.
    int64_t n = 0;
    while (*p >= '0' && *p <= '9' && n < (int64_t(1) << 40)) n = n * 10 + (*p++ - '0');
    return n ? n : 1;
}

// The full listing of a snapshot, deepest frame first.
std::string listing_text(CallStackSnapshot* s) {
    std::string out = "\n------------\n Call Stack\n------------\n\n";
    char buf[256];
    // Numbers are the frame index plus 1, so the main program is 001 and is printed last. A
    // procedure's head line reads like "003.  (1) = name<2>(a = 1.000, b = 2.000) :: file : 0012".
    for (int i = s->frame_count - 1; i >= 0; --i) {
        const CallStackFrame& f = s->frames[i];
        std::snprintf(buf, sizeof buf, "%03d.  (%d) = %s<%d>(", i + 1, f.return_count, f.name,
                      f.argument_count);
        out += buf;
        for (int32_t a = 0; a < f.argument_count; ++a) {
            if (a) out += ", ";
            out += named_value(s, i, f.argument_names[a], false);
        }
        std::snprintf(buf, sizeof buf, ") :: %s : %04d\n\n", f.file ? f.file : "?", f.line);
        out += buf;
        if (f.local_count > 0) {
            std::snprintf(buf, sizeof buf, "%*slocals <%d> ", 9, "", f.local_count);
            // Frame 0 holds the global symbols, so its heading replaces the one just written to
            // the buffer.
            if (i == 0) std::snprintf(buf, sizeof buf, "%*sglobals <%d> ", 9, "", f.local_count);
            out += buf;
            bool first = true;
            for (int32_t l = 0; l < f.local_count; ++l) {
                if (!f.local_names[l]) continue;
                if (!first) out += ", ";
                // The separator depends on a flag and not on the index, so a skipped name leaves
                // no stray comma.
                first = false;
                out += named_value(s, i, f.local_names[l], true);
            }
            out += "\n\n";
        }
    }
    out += "===========\n\n";
    return out;
}

} // namespace

void print_break_message(const ExecContext* ctx) {
    char text[511];
    const unsigned long tid = static_cast<unsigned long>(pthread_self());
    // Decides between hexadecimal and decimal for the thread number in both forms of the message.
    const bool hex = process_settings().hex_tid != 0;
    if (ctx && ctx->line) {
        char file[FILE_NAME_SIZE];
        file_name_of(ctx->ws, ctx->file_id, file);
        std::snprintf(text, sizeof text,
                      hex ? "\n<Break in line %d>, %s, tid=[%lx]\n"
                          : "\n<Break in line %d>, %s, tid=[%lu]\n",
                      int(ctx->line), file, tid);
    } else {
        std::snprintf(text, sizeof text, hex ? "\n<Break> tid=[%lx]\n" : "\n<Break> tid=[%lu]\n",
                      tid);
    }
    print_message(text);
}

// Posts the active procedure and then its callers from the deepest outward. At main level the
// report ends after the optional break line and the newline to the output file.
void report_active_call(WorkspaceInfo* ws, ExecContext* ctx, int with_break_line) {
    if (!ctx) return;
    // The lock is held over the whole report so that other threads taking the same mutex cannot
    // mix their lines into it. The one early return comes before it.
    pthread_mutex_lock(global_mutex());
    if (with_break_line) print_break_message(ctx);
    if (ctx->output_handle) output_file_write(ws, ctx, ctx->output_handle, "\n", 0, 1);
    if (ctx->call_depth > 0 && ctx->frame) {
        char name[GLOBAL_NAME_LENGTH + 1];
        char file[FILE_NAME_SIZE];
        char text[128];
        global_name_by_record(ws, ctx->frame->record, name);
        // A run compiled from one line of text (line 1 of file 1) has no
        // positions worth showing.
        const bool positions = !(ctx->line == 1 && ctx->file_id == 1) && ctx->line != 0;
        if (!positions) {
            std::snprintf(text, sizeof text, "Currently active call: %.*s", GLOBAL_NAME_LENGTH,
                          name);
            post_note(ws, ERROR_KIND_NOTE, text, nullptr, 0);
        } else {
            post_note(ws, ERROR_KIND_NOTE, "Currently active call:", nullptr, 0);
            file_name_of(ws, ctx->file_id, file);
            post_note(ws, ERROR_KIND_CALL_STACK, name, file, ctx->line);
        }
        post_note(ws, ERROR_KIND_NOTE, "Traceback:", nullptr, 0);
        // levels[d].caller_frame is the frame that called level d. At depth 3 the loop therefore
        // names the procedures of levels 2 and 1 and then the frame that called level 1.
        for (int d = ctx->call_depth; d > 0; --d) {
            const CallFrame* saved = ctx->levels[d].caller_frame;
            if (!saved) continue;
            global_name_by_record(ws, saved->record, name);
            // A caller is shown without file and line when its call line is 0 or when the run has
            // no positions worth showing.
            if (positions && saved->call_line) {
                file_name_of(ws, saved->call_file, file);
                post_note(ws, ERROR_KIND_CALL_STACK, name, file, saved->call_line);
            } else {
                post_note(ws, ERROR_KIND_CALL_STACK, name, nullptr, 0);
            }
        }
    }
    pthread_mutex_unlock(global_mutex());
}

// Prints plain message lines where report_active_call posts error records, and takes no lock
// itself.
void print_active_calls(WorkspaceInfo* ws, const ExecContext* ctx) {
    if (!ctx || ctx->call_depth <= 0 || !ctx->frame) return;
    char name[GLOBAL_NAME_LENGTH + 1];
    char file[FILE_NAME_SIZE];
    char line[1400];
    global_name_by_record(ws, ctx->frame->record, name);
    file_name_of(ws, ctx->file_id, file);
    if (ctx->line)
        std::snprintf(line, sizeof line, "Currently active call: %.*s [%d] %s\n",
                      GLOBAL_NAME_LENGTH, name, int(ctx->line), file);
    else
        std::snprintf(line, sizeof line, "Currently active call: %.*s\n", GLOBAL_NAME_LENGTH, name);
    print_message(line);
    for (int i = ctx->call_depth; i > 0; --i) {
        // The name is that of level i, while the position comes from the frame that called it, so
        // a line says where this procedure was called from.
        global_name_by_record(ws, level_frame(ctx, i)->record, name);
        const CallFrame* saved = ctx->levels[i].caller_frame;
        if (saved && saved->call_line) {
            file_name_of(ws, saved->call_file, file);
            std::snprintf(line, sizeof line, "   %s called from %s, line %d\n", name, file,
                          int(saved->call_line));
        } else {
            std::snprintf(line, sizeof line, "   %s\n", name);
        }
        print_message(line);
    }
}

// Copies the names, files and counts of the active calls into a new snapshot: element 0 is the
// main program and element i is call level i. Values are not copied; ws, ctx and stack are
// borrowed and must stay valid while variables are looked up. The caller releases the result with
// call_stack_snapshot_free; null means no context or no memory.
CallStackSnapshot* call_stack_snapshot(WorkspaceInfo* ws, ExecContext* ctx,
                                       ValueDescriptor* stack) {
    if (!ctx) return nullptr;
    const int depth = ctx->call_depth > 0 && ctx->frame ? ctx->call_depth : 0;
    auto* s = static_cast<CallStackSnapshot*>(calloc(1, sizeof(CallStackSnapshot)));
    if (!s) return nullptr;
    s->ws = ws;
    s->ctx = ctx;
    s->stack = stack;
    // Zeroed memory matters here, because cleanup after a failure walks frames that were not
    // filled.
    s->frames = static_cast<CallStackFrame*>(calloc(size_t(depth) + 1, sizeof(CallStackFrame)));
    if (!s->frames) {
        free(s);
        return nullptr;
    }
    // Set before the filling starts, so that the free routine reaches whatever a failed fill has
    // allocated.
    s->frame_count = depth + 1;
    bool ok = fill_main_frame(ws, ctx, &s->frames[0]);
    for (int i = 1; ok && i <= depth; ++i) ok = fill_procedure_frame(ws, ctx, i, &s->frames[i]);
    if (!ok) {
        call_stack_snapshot_free(s);
        return nullptr;
    }
    return s;
}

// Accepts null and partly built snapshots. The workspace, context and stack it points to are left
// alone.
int call_stack_snapshot_free(CallStackSnapshot* snapshot) {
    if (!snapshot) return 0;
    if (snapshot->frames)
        for (int32_t i = 0; i < snapshot->frame_count; ++i) free_frame(&snapshot->frames[i]);
    free(snapshot->frames);
    free(snapshot);
    return 0;
}

// The result counts from 1, because the caller adds it to the frame's base: table entry 0 is the
// slot at base + 1. Case is ignored, the first of equal names wins, and -1 means not found.
int find_local_by_name(WorkspaceInfo* ws, const ExecContext* ctx, const CallFrame* frame,
                       const char* name) {
    if (!ctx || ctx->call_depth <= 0 || !name) return -1;
    const CompiledProcedure* block = compiled_block(procedure_record(ws, frame));
    if (!block) return -1;
    const ProcTableEntry* table = procedure_local_table(block);
    for (uint32_t i = 0; i < block->table_entries; ++i)
        if (strncasecmp(table[i].name, name, GLOBAL_NAME_LENGTH) == 0) return int(i) + 1;
    return -1;
}

// Follows one structure pointer to the value it names. A value of another type comes back
// unchanged, so callers can pass whatever they have found.
ValueDescriptor* struct_pointer_target(ValueDescriptor* value, WorkspaceInfo* ws,
                                       ValueDescriptor* stack) {
    if (!value || type_code(value) != PGSTRUCT) return value;
    // The upper half of the word tells what rows means: with 1 it is the offset of a global symbol
    // record, with 2 an index into the value stack.
    const uint32_t kind = uint32_t(value->inl.u >> 32);
    if (kind == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(ws, value->rows);
        return rec ? &rec->value : nullptr;
    }
    if (kind == 2) {
        const int64_t limit = ws ? int64_t(ws->local_slot_limit) + 12 : 0;
        // The index is checked at both ends before use; one outside the stack's range gives null.
        return stack && value->rows >= 0 && value->rows < limit ? &stack[value->rows] : nullptr;
    }
    return value;
}

// The text starts with the structure's own name, which is skipped without comparing. For
// "s[2,3].x.y" the search finds x and then calls itself with "x.y", where x plays the part of the
// structure's name. Without a dot there is no member to find, and the result is null.
ValueDescriptor* struct_member_by_path(const char* text, ValueDescriptor* value, int* scalar) {
    if (!text || !value || type_code(value) != GSTRUCT || !value->data) return nullptr;
    const char* dot = std::strchr(text, '.');
    const char* bracket = std::strchr(text, '[');
    int64_t element = 0;
    // A bracket counts as this structure's index if it stands before the first dot; in "s.a[2]" it
    // belongs to a and element 0 of s is used.
    if (bracket && (!dot || bracket < dot)) {
        const char* p = bracket + 1;
        const int64_t r = read_index(p);
        const char* comma = std::strchr(p, ',');
        // The column stays 1 when there is no comma before the dot, so "s[2].x" means row 2,
        // column 1.
        int64_t c = 1;
        if (comma && (!dot || comma < dot)) {
            p = comma + 1;
            c = read_index(p);
        }
        // An element outside the structure's shape is not followed.
        if (r > value->rows || c > value->cols) return nullptr;
        // Indices count from 1 and elements lie row by row: in a 2 x 3 structure, [2,3] is element
        // 1 * 3 + 2 = 5.
        element = (r - 1) * value->cols + (c - 1);
    }
    if (!dot) return nullptr;
    const char* name = dot + 1;
    size_t len = std::strcspn(name, ".[");
    const int32_t members = value->inl.st.members;
    // The length must be below the size of the name field, or the terminator test in the loop
    // would read behind it.
    if (members <= 0 || len == 0 || len >= sizeof(StructMemberSlot::name)) return nullptr;
    // The members of one element lie side by side, so with 4 members element 5 starts at slot 20.
    auto* slots = static_cast<StructMemberSlot*>(value->data) + element * members;
    for (int32_t j = 0; j < members; ++j) {
        StructMemberSlot* m = &slots[j];
        // Comparing len characters accepts a longer name that starts alike, so the character
        // behind them must be the terminator: "ab" does not find "abc".
        if (strncasecmp(m->name, name, len) != 0 || m->name[len] != '\0') continue;
        if (m->type == GSTRUCT) {
            ValueDescriptor* deeper = struct_member_by_path(name, &m->value, scalar);
            // When the path ends here or its next name is unknown, the inner structure itself is
            // the answer.
            return deeper ? deeper : &m->value;
        }
        if (m->type == SCALAR && scalar) *scalar = 1;
        return &m->value;
    }
    return nullptr;
}

// Finds the live value for a name or member path as seen from one frame of the snapshot. The
// result points into the symbol table, the stack or a structure's data, so it is not to be freed.
// scalar may be null; otherwise it is cleared first and becomes 1 for a member whose slot is
// marked SCALAR.
ValueDescriptor* debug_variable_lookup(CallStackSnapshot* snapshot, int frame_index,
                                       const char* text, int* scalar) {
    if (scalar) *scalar = 0;
    if (!snapshot || !text || frame_index < 0 || frame_index >= snapshot->frame_count)
        return nullptr;
    char name[GLOBAL_NAME_LENGTH + 1];
    // The part before the first dot or bracket is the variable; "s[2].x" looks up "s". An empty or
    // overlong name is refused before it is copied to the fixed buffer.
    const size_t len = std::strcspn(text, ".[");
    if (len == 0 || len > GLOBAL_NAME_LENGTH) return nullptr;
    std::memcpy(name, text, len);
    name[len] = '\0';
    WorkspaceInfo* ws = snapshot->ws;
    ValueDescriptor* v = nullptr;
    if (frame_index == 0) {
        const int64_t offset = global_symbol_lookup(ws, name, 0);
        GlobalSymbolRecord* rec = offset >= 0 ? global_symbol_record(ws, offset) : nullptr;
        if (!rec) return nullptr;
        v = &rec->value;
    } else {
        const CallFrame* frame = snapshot->frames[frame_index].frame;
        const int position = find_local_by_name(ws, snapshot->ctx, frame, name);
        if (position < 0 || !frame || !snapshot->stack) return nullptr;
        // A frame with base 100 keeps its third table entry in stack slot 103.
        const int64_t at = int64_t(frame->base) + position;
        // A slot above the frame's top is not part of the frame, so the name counts as not found.
        if (at > int64_t(frame->top)) return nullptr;
        v = &snapshot->stack[at];
    }
    // The pointer must be followed before the member path is tried, since struct_member_by_path
    // accepts nothing but a GSTRUCT. A pointer without a target makes v null.
    v = struct_pointer_target(v, ws, snapshot->stack);
    if (v && type_code(v) == GSTRUCT && v->data) {
        ValueDescriptor* member = struct_member_by_path(text, v, scalar);
        // If no member is found, the structure itself is returned and scalar stays 0.
        if (member) return member;
    }
    return v;
}

// The text owns copies of whatever it shows, so the snapshot is freed before the output hook runs.
// Catching bad_alloc here also ensures that the snapshot is freed when building the listing fails.
void print_call_stack(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack) {
    CallStackSnapshot* s = call_stack_snapshot(ws, ctx, stack);
    if (!s) return;
    std::string out;
    try {
        out = listing_text(s);
    } catch (const std::bad_alloc&) {
        out.clear(); // nothing is printed when the listing does not fit in memory
    }
    call_stack_snapshot_free(s);
    if (!out.empty()) call_output_hook(out.c_str());
}

// Compares the current frame with the one in before, the position held ahead of this word. A
// higher frame address means that a procedure was entered, a lower one that one was left, and an
// equal one changes nothing.
void debug_call_sites_track(DebugCallSites* calls, const ExecContext* ctx, uint32_t word,
                            const DebugCallSite& before) {
    const CallFrame* frame = ctx->frame;
    if (frame > before.frame) {
        // A frame can also rise through a word that is not a call; such a rise is not recorded as
        // a call site.
        if (!is_call_opcode(word)) return;
        if (calls->count == calls->capacity) {
            const int32_t capacity = calls->capacity ? calls->capacity * 2 : 16;
            // The result goes to a separate pointer first, so when memory runs out the old list
            // stays valid and just this site is dropped. The capacity grows 16, 32, 64 and so on.
            void* grown = std::realloc(calls->sites, size_t(capacity) * sizeof(DebugCallSite));
            if (!grown) return;
            calls->sites = static_cast<DebugCallSite*>(grown);
            calls->capacity = capacity;
        }
        calls->sites[calls->count++] = before;
        return;
    }
    if (frame == before.frame) return;
    // One step may leave several procedures. With sites in frames A and B, where A called B and B
    // called a third, a return straight to A pops B's site and then A's, so resumed ends as the
    // site in A.
    while (calls->count > 0 && calls->sites[calls->count - 1].frame >= frame) {
        calls->resumed = calls->sites[--calls->count];
        calls->returned = 1;
    }
}

// Tells whether execution is back on the line and file of the call that has just returned. The
// flag is cleared whatever the answer, so one return is reported at most once.
bool debug_call_sites_resumes(DebugCallSites* calls, const ExecContext* ctx) {
    const bool resumes = calls->returned && ctx->frame == calls->resumed.frame &&
                         ctx->line == calls->resumed.line && ctx->file_id == calls->resumed.file_id;
    calls->returned = 0;
    return resumes;
}

// Keeps the array and its capacity for further calls; resumed need not be cleared, because it is
// read only when returned is set.
void debug_call_sites_clear(DebugCallSites* calls) {
    calls->count = 0;
    calls->returned = 0;
}

// Releases the array of sites; the structure itself remains the caller's and is set back to its
// initial state.
void debug_call_sites_free(DebugCallSites* calls) {
    std::free(calls->sites);
    *calls = DebugCallSites{};
}
