// The workspace's global symbol table: lookup with insertion, removal, the
// purge of undefined symbols, and the reset of a workspace by `new` with the
// cleanup handlers that programs register.
#include "globals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "dbq.h"
#include "df_metadata.h"
#include "errors.h"
#include "executer/decoded.h"
#include "profiler.h"
#include "console.h"
#include "reset_services.h"
#include "source_files.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

constexpr uint64_t RECORD_SIZE = sizeof(GlobalSymbolRecord);

GlobalSymbolTable* table_of(WorkspaceInfo* ws) {
    return ws ? ws->globals : nullptr;
}

// The name as the table keeps it: 32 bytes, NUL-padded.
void padded_name(const char* name, char out[GLOBAL_NAME_LENGTH]) {
    memset(out, 0, GLOBAL_NAME_LENGTH);
    if (name) memcpy(out, name, strnlen(name, GLOBAL_NAME_LENGTH));
}

bool is_code_kind(uint32_t kind) {
    return kind == PROC || kind == FUN || kind == KEYWORD;
}

// Frees what a global's value holds. Code symbols hold their compiled
// procedure in the data pointer (their type word carries procedure
// information, not ownership bits); data symbols are freed by type. A global
// holds its data with the borrowed bit set (so that pushes of it never free
// it); only both ownership bits mark data that belongs elsewhere.
void release_global_value(WorkspaceInfo* ws, GlobalSymbolRecord* rec) {
    ValueDescriptor* v = &rec->value;
    if (!v->data) return;
    if (is_code_kind(rec->kind)) {
        // The executer's decoded form of the block goes with it.
        decoded::forget_all();
        free(v->data);
    } else if ((v->type & tw::NOT_OWNED) != tw::NOT_OWNED) {
        switch (type_code(v)) {
        case SCALAR:
            return;
        case GSTRUCT:
            struct_value_free(ws, v);
            break;
        case SPARSEMAT:
            sparse_value_free(v);
            break;
        default:
            value_release_metadata(ws, v);
            free(v->data);
            break;
        }
    }
    v->data = nullptr;
}

// Frees the compiled procedures that data values displaced.
void free_retired(GlobalSymbolTable* t) {
    if (!t->retired) return;
    if (t->retired_count) decoded::forget_all();
    for (uint32_t i = 0; i < t->retired_count; ++i) free(t->retired[i]);
    free(t->retired);
    t->retired = nullptr;
    t->retired_count = t->retired_capacity = 0;
}

// Takes the entry out of the index and the record out of the array, moving
// the records after it down and the offsets that point at them with them.
void unlink_symbol(GlobalSymbolTable* t, uint32_t entry, uint32_t record) {
    memmove(&t->names[entry], &t->names[entry + 1],
            (t->count - entry - 1) * sizeof(GlobalNameEntry));
    const uint64_t removed = record * RECORD_SIZE;
    for (uint32_t i = 0; i + 1 < t->count; ++i)
        if (t->names[i].record_offset > removed) t->names[i].record_offset -= RECORD_SIZE;
    memmove(&t->records[record], &t->records[record + 1],
            (t->count - record - 1) * sizeof(GlobalSymbolRecord));
    --t->count;
    memset(&t->records[t->count], 0, sizeof(GlobalSymbolRecord));
}

// A symbol the purge keeps: a defined value, or code without global references.
bool symbol_is_defined(const GlobalSymbolRecord* rec) {
    const ValueDescriptor* v = &rec->value;
    switch (rec->kind) {
    case SCALAR:
        return true;
    case STRING:
        return v->cols != 0;
    case PROC:
    case FUN:
    case KEYWORD:
        return v->rows != 0 && !(v->type & tw::PROC_HAS_GLOBALS);
    default:
        return v->rows != 0;
    }
}

void collect_address(void* p, void* user) {
    static_cast<std::vector<void*>*>(user)->push_back(p);
}

// A registered handler is called as a function of one pointer-sized argument.
void run_cleanup_handler(void* address) {
    reinterpret_cast<void (*)(void*)>(address)(nullptr);
}

// Empties a workspace's set of registered handlers and calls each. The
// handlers run after the walk, as the set may not change while it is walked
// and a handler may register another one.
void run_registered_handlers(tbbAddressHash set, const char* caller) {
    if (!set) return;
    std::vector<void*> handlers;
    try {
        handlers.reserve(static_cast<size_t>(tbbAddressHashSize(set)));
        tbbAddressHashIterate(set, collect_address, &handlers);
    } catch (const std::bad_alloc&) {
        char message[128];
        std::snprintf(message, sizeof message, "Out of memory in %s(), cleanup handlers skipped\n",
                      caller);
        print_error_message(message);
    }
    tbbAddressHashClear(set);
    for (void* address : handlers)
        if (address) run_cleanup_handler(address);
}

// The handlers the engine has handed out to programs. A program registers a
// number, and the reset calls what it registered as code: only a number the
// engine gave out for a real function may get there.
tbbAddressHash handed_out_handlers() {
    static const tbbAddressHash handlers = tbbAddressHashCreate();
    return handlers;
}

} // namespace

int global_symbol_table_init(WorkspaceInfo* ws) {
    const int32_t maximum = ws->maxglobals > 0 ? ws->maxglobals : DEFAULT_MAX_GLOBALS;
    auto* t = static_cast<GlobalSymbolTable*>(calloc(1, sizeof(GlobalSymbolTable)));
    if (t) {
        t->maximum = maximum;
        t->count = 1;
        t->names = static_cast<GlobalNameEntry*>(calloc(maximum, sizeof(GlobalNameEntry)));
        t->records = static_cast<GlobalSymbolRecord*>(calloc(maximum, sizeof(GlobalSymbolRecord)));
    }
    tbbAddressHash handlers = tbbAddressHashCreate();
    if (!t || !t->names || !t->records || !handlers) {
        if (t) {
            free(t->names);
            free(t->records);
            free(t);
        }
        tbbAddressHashFree(handlers);
        return ERR_NO_MEMORY;
    }
    ws->globals = t;
    ws->cleanup_handlers = handlers;
    return 0;
}

void global_symbol_table_free(WorkspaceInfo* ws) {
    if (GlobalSymbolTable* t = table_of(ws)) {
        free_retired(t);
        free(t->names);
        free(t->records);
        free(t);
        ws->globals = nullptr;
    }
    // Handlers registered since the last reset run before the set goes, as
    // they would have at the next one.
    run_registered_handlers(ws->cleanup_handlers, "global_symbol_table_free");
    tbbAddressHashFree(ws->cleanup_handlers);
    ws->cleanup_handlers = nullptr;
}

int global_retire_code(WorkspaceInfo* ws, GlobalSymbolRecord* rec) {
    GlobalSymbolTable* t = table_of(ws);
    if (!t || !is_code_kind(rec->kind)) return 0;
    if (rec->value.data) {
        if (t->retired_count == t->retired_capacity) {
            const uint32_t capacity = t->retired_capacity ? 2 * t->retired_capacity : 4;
            void** grown = static_cast<void**>(realloc(t->retired, capacity * sizeof(void*)));
            if (!grown) return ERR_NO_MEMORY;
            t->retired = grown;
            t->retired_capacity = capacity;
        }
        t->retired[t->retired_count++] = rec->value.data;
    }
    rec->value = ValueDescriptor{};
    rec->kind = MAT;
    return 0;
}

int global_symbol_search(const GlobalSymbolTable* t, const char* name, uint32_t* position) {
    int64_t lo = 0, hi = static_cast<int64_t>(t->count) - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        int c = strncasecmp(name, t->names[mid].name, GLOBAL_NAME_LENGTH);
        if (c == 0) {
            *position = static_cast<uint32_t>(mid);
            return 1;
        }
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    *position = static_cast<uint32_t>(lo);
    return 0;
}

namespace {

// Inserts name at position: the new record's offset, or -1 when the table is full.
int64_t insert_symbol(GlobalSymbolTable* t, const char name[GLOBAL_NAME_LENGTH],
                      uint32_t position) {
    const uint32_t maximum = t->maximum > 0 ? static_cast<uint32_t>(t->maximum) : 0;
    if (t->count >= maximum || position >= maximum) return -1;
    memmove(&t->names[position + 1], &t->names[position],
            (t->count - position) * sizeof(GlobalNameEntry));
    ++t->count;
    GlobalNameEntry* e = &t->names[position];
    memcpy(e->name, name, GLOBAL_NAME_LENGTH);
    e->record_offset = (t->count - 1) * RECORD_SIZE;
    GlobalSymbolRecord* rec = &t->records[t->count - 1];
    memset(rec, 0, sizeof *rec);
    rec->kind = MAT;
    return static_cast<int64_t>(e->record_offset);
}

} // namespace

int64_t global_symbol_lookup(WorkspaceInfo* ws, const char* name, int create) {
    GlobalSymbolTable* t = table_of(ws);
    // The empty name is the sentinel's: it names no symbol.
    if (!t || !name || !name[0]) return -1;
    char key[GLOBAL_NAME_LENGTH];
    padded_name(name, key);
    uint32_t position;
    if (global_symbol_search(t, key, &position))
        return static_cast<int64_t>(t->names[position].record_offset);
    if (!create) return -1;
    return insert_symbol(t, key, position);
}

GlobalSymbolRecord* global_symbol_record(WorkspaceInfo* ws, int64_t offset) {
    GlobalSymbolTable* t = table_of(ws);
    if (!t || offset < 0 || offset % RECORD_SIZE) return nullptr;
    uint64_t index = static_cast<uint64_t>(offset) / RECORD_SIZE;
    return index < t->count ? &t->records[index] : nullptr;
}

int remove_global_symbol(WorkspaceInfo* ws, uint32_t entry, uint32_t record) {
    GlobalSymbolTable* t = table_of(ws);
    if (!t || entry == 0 || entry >= t->count || record == 0 ||
        t->names[entry].record_offset != record * RECORD_SIZE)
        return ERR_UNDEFINED_SYMBOL;
    release_global_value(ws, &t->records[record]);
    unlink_symbol(t, entry, record);
    return 0;
}

int purge_undefined_symbols(WorkspaceInfo* ws, int remove) {
    GlobalSymbolTable* t = table_of(ws);
    if (!t) return 0;
    int n = 0;
    if (!remove) {
        for (uint32_t i = 1; i < t->count; ++i) {
            const GlobalNameEntry* e = &t->names[i];
            const GlobalSymbolRecord* rec = &t->records[e->record_offset / RECORD_SIZE];
            if (!is_code_kind(rec->kind) || rec->value.data) continue;
            char line[GLOBAL_NAME_LENGTH + 40];
            snprintf(line, sizeof line, "Procedure has no definition: %.32s\n", e->name);
            print_message(line);
            ++n;
        }
        return n;
    }
    // A removal moves the following entries down, so the same position is
    // examined again.
    for (uint32_t i = 1; i < t->count;) {
        const uint32_t record = static_cast<uint32_t>(t->names[i].record_offset / RECORD_SIZE);
        GlobalSymbolRecord* rec = &t->records[record];
        if (symbol_is_defined(rec)) {
            ++i;
            continue;
        }
        release_global_value(ws, rec);
        unlink_symbol(t, i, record);
        ++n;
    }
    return n;
}

void workspace_clear_state(WorkspaceInfo* ws) {
    intrinsic_plotclearlayout(ws, 0);
    plot_canvas_size_reset(ws);
    _dbClearAll(ws->dbOwnerId);
    metadata_tables_clear(ws);
    run_registered_handlers(ws->cleanup_handlers, "workspace_clear_state");
}

int workspace_new_keep_files(WorkspaceInfo* ws) {
    workspace_clear_state(ws);
    close_all_files(ws, nullptr);
    if (GlobalSymbolTable* t = table_of(ws)) {
        for (uint32_t i = 1; i < t->count; ++i) {
            GlobalSymbolRecord* rec = &t->records[t->names[i].record_offset / RECORD_SIZE];
            release_global_value(ws, rec);
        }
        t->count = 1;
        free_retired(t);
    }
    struct_defs_free(ws);
    return -1;
}

int workspace_new(WorkspaceInfo* ws) {
    workspace_new_keep_files(ws);
    ++ws->resets;
    // A profiling session names the files of its lines from the list it was
    // given until it ends (profrun's JSON profile is written after the run):
    // that list is kept, and renewed by a later new outside the session.
    if (!ws->source_files || profiler_state().files != ws->source_files) {
        source_file_list_free(ws->source_files);
        ws->source_files = source_file_list_new();
    }
    return -1;
}

double cleanup_handler_handle(void (*handler)(void*)) {
    const tbbAddressHash known = handed_out_handlers();
    const auto address = reinterpret_cast<uintptr_t>(handler);
    const auto number = static_cast<double>(address);
    // A program holds the handle as a number: an address that a double does
    // not carry exactly is not handed out.
    if (!handler || !known || static_cast<uintptr_t>(number) != address) return 0;
    tbbAddressHashInsert(known, reinterpret_cast<void*>(handler));
    return number;
}

int intrinsic_registercleanuphandler(WorkspaceInfo* ws, ValueDescriptor* stack,
                                     tbbAddressHash* holder, int top) {
    const int floor = static_cast<int32_t>(static_cast<uint32_t>(stack[0].count));
    if (top <= floor) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* slot = &stack[top];
    if (slot->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int not_number = 0;
    const double x = value_get_scalar(slot, &not_number);
    if (not_number || !std::isfinite(x))
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const double rounded = std::round(x);
    if (rounded < 0 || rounded >= 18446744073709551616.0)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const auto address = static_cast<uintptr_t>(static_cast<uint64_t>(rounded));
    const tbbAddressHash known = handed_out_handlers();
    if (!known || !tbbAddressHashExists(known, reinterpret_cast<void*>(address)))
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (!ws->cleanup_handlers) ws->cleanup_handlers = tbbAddressHashCreate();
    if (!ws->cleanup_handlers) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    tbbAddressHashInsert(ws->cleanup_handlers, reinterpret_cast<void*>(address));
    value_release(ws, slot);
    return top - 1;
}
