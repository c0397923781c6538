// `dllcall`: resolves the named function through the call-site cache, the
// `dlibrary` list and the default library, turns every argument into a
// pointer to the variable's own storage and calls the function with them,
// as separate parameters or as one null-terminated array (-v).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "errors.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "foreign/dllcall_trampoline.h"
#include "foreign/dynamic_libraries.h"
#include "foreign/foreign.h"
#include "foreign/foreign_errors.h"
#include "profiler.h"

namespace {
constexpr int INTERNAL_BAD_ARGUMENT_COUNT = 191;

// The compiled call site, read from the code after the opcode; slot and
// stamp are rewritten in place once the function is resolved.
struct CallSite {
    int32_t* slot;
    uint64_t* stamp; // seconds, microseconds
    const char* name;
    uint32_t flag_r, flag_v, flag_o, count;
    const char* args; // count entries {u64 operand code; u64 address}, last first
};

CallSite read_call_site(const char*& pc) {
    CallSite s;
    s.slot = reinterpret_cast<int32_t*>(const_cast<char*>(pc));
    pc += 4;
    pc = code_align8(pc);
    s.stamp = reinterpret_cast<uint64_t*>(const_cast<char*>(pc));
    pc += 16;
    const uint32_t name_length = code_read_u32(pc);
    s.name = pc;
    pc += (name_length + 3) / 4 * 4;
    s.flag_r = code_read_u32(pc);
    s.flag_v = code_read_u32(pc);
    s.flag_o = code_read_u32(pc);
    s.count = code_read_u32(pc);
    pc = code_align8(pc);
    s.args = pc;
    return s;
}

// The function of the site, from the cache or found again (and cached);
// null when no library has it. The caller holds the mutex.
void* resolve(CallSite& s) {
    if (void* f = dll_cache_get(*s.slot, s.stamp[0], s.stamp[1])) return f;
    void* f = nullptr;
    const int32_t n = dll_list_count();
    for (int32_t i = 0; i < n && !f; ++i) f = dlsym(dll_list_entry(i)->handle, s.name);
    if (!f && default_dll_handle()) f = dlsym(default_dll_handle(), s.name);
    if (f) dll_cache_add(s.slot, &s.stamp[0], &s.stamp[1], f);
    return f;
}

// Data that belongs to another holder (borrowed, or held for another call
// level) and that the function is to change only in a copy of the local.
bool needs_private_copy(const ValueDescriptor* v, int32_t depth) {
    const uint32_t marks = v->type & tw::NOT_OWNED;
    if (marks == tw::BORROWED) return true;
    if (marks != tw::FRAME_OWNED) return false;
    const uint32_t level = (v->type & tw::FRAME_LEVEL_MASK) >> tw::FRAME_LEVEL_SHIFT;
    return level != (uint32_t(depth) & 0xFFF);
}

// Gives the local a copy of its data held for the running level: 0 or 30.
int make_private_copy(WorkspaceInfo* ws, ValueDescriptor* v, int32_t depth) {
    const size_t bytes = size_t(v->count) * 8;
    void* copy = std::malloc(bytes ? bytes : 8);
    if (!copy) return ERR_NO_MEMORY;
    std::memcpy(copy, v->data, bytes);
    if (value_has_metadata(v)) metainfo_retain(ws, value_metainfo_key(v));
    v->data = copy;
    v->type = (v->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::FRAME_OWNED |
              ((uint32_t(depth) << tw::FRAME_LEVEL_SHIFT) & tw::FRAME_LEVEL_MASK);
    return 0;
}

// What went wrong before the call: the error and its detail, posted once the
// mutex is released.
struct Failure {
    int number = 0;
    char detail[40] = "";
};

// The pointer passed for one argument, or null with the failure filled in.
void* argument_pointer(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       const CallSite& s, uint64_t code, uint64_t address, Failure* failure) {
    ValueDescriptor* v = nullptr;
    // A threadfor body turns its loop temporaries into locals, strings as LSTR.
    const bool local = code == LMAT || code == LSTR;
    if (code == MAT || code == STRING) {
        v = hot::global_value(ws, address);
    } else if (local) {
        const CallFrame* frame = ctx->frame;
        if (address >= 1 && int64_t(address) <= int64_t(frame->top) - frame->base)
            v = &stack[frame->base + int64_t(address)];
    }
    if (!v) {
        failure->number = ERR_TYPE_OR_ARGS;
        return nullptr;
    }
    const uint32_t type = type_code(v);
    switch (type) {
    case SCALAR:
        return &v->inl.d;
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY:
        // The empty matrix keeps a placeholder element: it is refused too,
        // so that no procedure writes into it by a count of its own.
        if (v->rows == 0 || !v->data || (v->type & tw::EMPTY)) {
            failure->number = ERR_NOT_INITIALIZED;
            return nullptr;
        }
        if (local && !s.flag_o && needs_private_copy(v, ctx->call_depth) &&
            make_private_copy(ws, v, ctx->call_depth) != 0) {
            failure->number = ERR_NO_MEMORY;
            return nullptr;
        }
        return v->data;
    case 0:
        failure->number = ERR_NOT_INITIALIZED;
        return nullptr;
    default:
        failure->number = ERR_DLLCALL_TYPE;
        if (type == GSTRUCT)
            std::snprintf(failure->detail, sizeof failure->detail, "structure (%d)", int(type));
        else if (type == SPARSEMAT)
            std::snprintf(failure->detail, sizeof failure->detail, "sparse matrix (%d)", int(type));
        else
            std::snprintf(failure->detail, sizeof failure->detail, "(%d)", int(type));
        return nullptr;
    }
}

// Under the mutex: the function and the argument pointers in source order,
// ended by a null pointer; null with the failure filled in.
void* prepare_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, CallSite& s,
                   void** pointers, Failure* failure) {
    EngineLock lock(dll_mutex());
    void* function = resolve(s);
    if (!function) {
        failure->number = ERR_DLL_FUNCTION;
        return nullptr;
    }
    // Fewer arguments than the library says the function takes: refused, as
    // the function would read parameters that were never passed. (With -v
    // the function receives one array and counts its entries itself.)
    if (!s.flag_v && dll_declared_parameters(function, s.name) > int32_t(s.count)) {
        failure->number = ERR_WRONG_PARAMETER_COUNT;
        std::snprintf(failure->detail, sizeof failure->detail, "%s", s.name);
        return nullptr;
    }
    // The entries run last argument first, so the array fills from its end.
    for (uint32_t i = 0; i < s.count; ++i) {
        uint64_t entry[2];
        std::memcpy(entry, s.args + 16 * size_t(i), 16);
        void* p = argument_pointer(ws, ctx, stack, s, entry[0], entry[1], failure);
        if (!p) return nullptr;
        pointers[s.count - 1 - i] = p;
    }
    pointers[s.count] = nullptr;
    return function;
}
} // namespace

int op_dllcall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
               const char** cursor) {
    if (top != ctx->frame->top) return foreign_error(ctx, ERR_WRONG_PARAMETER_COUNT, nullptr);
    const char* pc = *cursor;
    CallSite s = read_call_site(pc);
    const uint32_t limit = s.flag_v ? DLLCALL_MAX_ARRAY_ARGUMENTS : DLLCALL_MAX_PARAMETERS;
    if (s.count > limit) return internal_executer_error(ws, INTERNAL_BAD_ARGUMENT_COUNT);

    void* pointers[DLLCALL_MAX_ARRAY_ARGUMENTS + 1];
    Failure failure;
    void* function = prepare_call(ws, ctx, stack, s, pointers, &failure);
    if (!function) {
        const char* detail = failure.number == ERR_DLL_FUNCTION ? s.name : failure.detail;
        return foreign_error(ctx, failure.number, detail[0] ? detail : nullptr);
    }

    ThreadRunState& keys = thread_run_state();
    ValueDescriptor* const saved_stack = keys.operand_stack;
    void* const saved_status = keys.status_word;
    int run_top = top;
    keys.operand_stack = stack;
    keys.status_word = &run_top;
    int32_t result;
    // Under profrun the call counts as a built-in call of its own name.
    const bool profiled = profiler_records(PROFILE_INTRINSICS);
    if (profiled) profiler_builtin_enter(s.name);
    if (s.count == 0)
        result = reinterpret_cast<int32_t (*)()>(function)();
    else if (s.flag_v)
        result = reinterpret_cast<int32_t (*)(void**)>(function)(pointers);
    else
        result = dllcall_trampoline(function, pointers, s.count);
    if (profiled) profiler_builtin_leave();
    keys.operand_stack = saved_stack;
    keys.status_word = saved_status;

    if (s.flag_r && result != 0) {
        intrinsic_errorf(ws, "DLLCALL - error return (%d)\n", int(result));
        return ERROR_ALREADY_POSTED;
    }
    *cursor = s.args + 16 * size_t(s.count);
    return top;
}
