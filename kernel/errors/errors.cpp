// Raising engine errors at run time: unwinding the operand-stack temporaries
// of a failing handler (each buffer freed once, through the run's
// freed-address table), error trapping, argument-error reports and the
// `error` intrinsic.
#include "errors.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "df_metadata.h"
#include "engine_global.h"
#include "executer.h"
#include "hooks.h"
#include "name_tables.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// The floor of the running statement: the executer keeps it, as a signed
// 32-bit index, in the count field of slot 0.
int stack_floor(const ValueDescriptor* stack) {
    return static_cast<int32_t>(static_cast<uint32_t>(stack[0].count));
}

void make_plain_scalar(ValueDescriptor* v, uint64_t bits) {
    v->inl.u = bits;
    v->type = tw::SCALAR_WORD;
    v->count = 0;
    v->data = nullptr;
    v->rows = 1;
    v->cols = 1;
}

void print_local_free_banner() {
    static const char* const rule = "==================================================\n";
    fputs(rule, stdout);
    fputs(rule, stdout);
    fputs("=========== local free list encountered ==========\n", stdout);
    fputs(rule, stdout);
    fputs(rule, stdout);
}

// Adds p to the table; 1 when it was there already. Without a table nothing
// can be tracked and every address counts as new.
int table_insert(tbbAddressHash* table, const void* p) {
    if (!table || !*table) return 0;
    return tbbAddressHashInsert(*table, p) ? 0 : 1;
}

// The conversion of a double to an unsigned integer that the `error`
// intrinsic applies: negative values wrap like signed integers, NaN is 0 and
// values beyond the range saturate.
uint64_t to_unsigned(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 18446744073709551616.0) return UINT64_MAX;
    if (x >= 0) return static_cast<uint64_t>(x);
    if (x <= -9223372036854775808.0) return 0x8000000000000000ull;
    return static_cast<uint64_t>(static_cast<int64_t>(x));
}

} // namespace

int create_address_hash(tbbAddressHash** holder) {
    EngineLock lock(freed_hash_mutex());
    if (*holder && **holder) return ADDRESS_HASH_EXISTS;
    tbbAddressHash* word = *holder;
    if (!word) word = static_cast<tbbAddressHash*>(malloc(sizeof(tbbAddressHash)));
    if (!word) return ERR_NO_MEMORY;
    *word = tbbAddressHashCreate();
    if (!*word) {
        if (word != *holder) free(word);
        return ERR_NO_MEMORY;
    }
    *holder = word;
    return 0;
}

void free_address_hash(tbbAddressHash** holder) {
    EngineLock lock(freed_hash_mutex());
    if (!*holder) return;
    tbbAddressHashFree(**holder);
    free(*holder);
    *holder = nullptr;
}

int free_once(WorkspaceInfo*, tbbAddressHash* holder, tbbAddressHash* table, void* p) {
    if (!p) return 1;
    if (holder && holder == table) {
        EngineLock lock(freed_hash_mutex());
        if (table_insert(table, p)) return 1;
        free(p);
        return 0;
    }
    print_local_free_banner();
    if (table_insert(table, p)) return 1;
    free(p);
    return 0;
}

int record_freed(WorkspaceInfo*, tbbAddressHash* holder, tbbAddressHash* table, const void* p) {
    if (holder && holder == table) {
        EngineLock lock(freed_hash_mutex());
        return table_insert(table, p);
    }
    return table_insert(table, p);
}

int was_freed(tbbAddressHash* holder, tbbAddressHash* table, const void* p) {
    if (!table || !*table) return 0;
    if (holder && holder == table) {
        EngineLock lock(freed_hash_mutex());
        return tbbAddressHashExists(*table, p) ? 1 : 0;
    }
    return tbbAddressHashExists(*table, p) ? 1 : 0;
}

void StackWhack(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (!stack) return;
    tbbAddressHash* table = nullptr;
    bool local = false;
    {
        EngineLock lock(freed_hash_mutex());
        if (holder && *holder) {
            table = holder;
        } else {
            local = true;
            table = static_cast<tbbAddressHash*>(malloc(sizeof(tbbAddressHash)));
            if (table) {
                *table = tbbAddressHashCreate();
                if (!*table) {
                    free(table);
                    table = nullptr;
                }
            }
        }
    }
    if (!table) {
        call_error_hook("\nOut of memory in StackWhack(), cannot reclaim stack memory, memory "
                        "will be leaked...\n");
        return;
    }

    {
        EngineLock lock(stack_whack_mutex());
        const int floor = stack_floor(stack);
        for (int i = top; i > floor; --i) {
            ValueDescriptor* slot = &stack[i];
            const uint32_t code = type_code(slot);
            if (code == SCALAR || (slot->type & (tw::TARGET | tw::BORROWED)) || !slot->data)
                continue;
            void* p = slot->data;
            // A thread task's copy of a variable of the code that started it
            // (a local or an argument of the enclosing procedure) holds that
            // code's block: the parent frees it, and the join merges back
            // only what the task changed.
            if (task_received_block(p)) continue;
            if (code == GSTRUCT) {
                struct_value_free_tracked(ws, holder, table, slot);
            } else if (code == SPARSEMAT) {
                sparse_value_free_tracked(ws, holder, table, slot);
            } else if (free_once(ws, holder, table, p) == 0) {
                value_drop_metadata(ws, slot);
            }
            slot->type &= ~tw::DATAFRAME;
            slot->data = nullptr;
            slot->type |= tw::NOT_OWNED;
            // Other temporaries below may share the buffer just freed.
            for (int j = 1; j < i; ++j) {
                ValueDescriptor* other = &stack[j];
                if ((other->type & tw::TARGET) || type_code(other) == SCALAR) continue;
                if (other->data != p) continue;
                other->type &= ~tw::DATAFRAME;
                other->data = nullptr;
            }
        }
    }

    if (local) {
        EngineLock lock(freed_hash_mutex());
        tbbAddressHashFree(*table);
        free(table);
    }
}

int raise_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                int number) {
    StackWhack(ws, stack, holder, top);
    if (number == 0) return -1;
    return number < 0 ? number : -number;
}

void store_error_code(WorkspaceInfo* ws, ValueDescriptor* slot, uint32_t code) {
    // Whatever the slot held goes, a sparse matrix or a structure included.
    value_release_typed(ws, slot);
    make_plain_scalar(slot, missing_with_code(code));
}

int raise_or_trap_error(ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                        ValueDescriptor* slot, uint32_t code, int number) {
    WorkspaceInfo* ws = ctx ? ctx->ws : nullptr;
    if (trap_enabled(ctx) && slot) {
        store_error_code(ws, slot, code);
        return top;
    }
    return raise_error(ws, stack, holder, top, number);
}

namespace {

const char* ordinal_suffix(int n) {
    int last_two = ((n % 100) + 100) % 100;
    if (last_two >= 11 && last_two <= 13) return "th";
    switch (last_two % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// The detail of an argument error: the intrinsic's name, the position of the
// offending operand and the caller's own text.
void build_arg_detail(char* text, size_t size, int code, const ValueDescriptor* slot, int nargs,
                      const ValueDescriptor* stack, int top, const char* format, va_list ap) {
    text[0] = '\0';
    if (code) {
        char name[256];
        intrinsic_name_copy(code, name);
        if (name[0])
            snprintf(text, size, ": %s", name);
        else
            snprintf(text, size, ": OPC(%d)", code);
    }
    if (slot && stack) {
        int n = static_cast<int>(slot - stack) - (top - nargs);
        size_t len = strlen(text);
        snprintf(text + len, size - len, "%s: %d%s input", len ? " " : "", n, ordinal_suffix(n));
    }
    if (format && format[0]) {
        size_t len = strlen(text);
        if (len) {
            snprintf(text + len, size - len, " : ");
            len = strlen(text);
        }
        vsnprintf(text + len, size - len, format, ap);
    }
}

int report_arg_va(ExecContext* ctx, int code, const ValueDescriptor* slot, int nargs,
                  ValueDescriptor* stack, tbbAddressHash* holder, int top, int number,
                  const char* format, va_list ap) {
    WorkspaceInfo* ws = ctx ? ctx->ws : nullptr;
    // The detail is built before unwinding, as its arguments may point into
    // the temporaries that the unwinding frees.
    char text[1024];
    if (number != 0) build_arg_detail(text, sizeof text, code, slot, nargs, stack, top, format, ap);
    StackWhack(ws, stack, holder, top);
    if (number == 0) return -1;
    if (ctx)
        post_error_record(ctx, nullptr, number, text, 0, ctx->file_id, ctx->line, ctx->src_file,
                          ctx->src_line, &ctx->error_counter, ERROR_KIND_ERROR);
    else
        post_error_record(nullptr, nullptr, number, text, 0, 0, 0, nullptr, 0, nullptr,
                          ERROR_KIND_ERROR);
    return ERROR_ALREADY_POSTED;
}

} // namespace

int report_arg_errorf(ExecContext* ctx, int code, const ValueDescriptor* slot, int nargs, int,
                      ValueDescriptor* stack, tbbAddressHash* holder, int top, int number,
                      const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int rc = report_arg_va(ctx, code, slot, nargs, stack, holder, top, number, format, ap);
    va_end(ap);
    return rc;
}

int report_arg_error(ExecContext* ctx, int code, const ValueDescriptor* slot, int nargs, int,
                     ValueDescriptor* stack, tbbAddressHash* holder, int top, int number) {
    return report_arg_errorf(ctx, code, slot, nargs, 0, stack, holder, top, number, nullptr);
}

int intrinsic_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (!stack || top <= stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* slot = &stack[top];
    if (slot->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    switch (type_code(slot)) {
    case STRING: {
        const char* text = static_cast<const char*>(slot->data);
        if (!text) text = "";
        uint64_t bits = MISSING_DOT_BITS;
        if (!strcasecmp(text, "+inf") || !strcasecmp(text, "inf"))
            bits = 0x7FF0000000000000ull;
        else if (!strcasecmp(text, "-inf"))
            bits = 0xFFF0000000000000ull;
        else if (!strcasecmp(text, "+indef"))
            bits = 0x7FF8000000000000ull;
        else if (!strcasecmp(text, "indef") || !strcasecmp(text, "-indef"))
            bits = 0xFFF8000000000000ull;
        value_release(ws, slot);
        make_plain_scalar(slot, bits);
        return top;
    }
    case SCALAR:
        store_error_code(ws, slot, static_cast<uint32_t>(to_unsigned(slot->inl.d)));
        return top;
    default: {
        // The first element of a matrix; a sparse matrix or a structure
        // holds a record, not numbers, at its data.
        double x = 0.0;
        if (type_code(slot) != SPARSEMAT && type_code(slot) != GSTRUCT && slot->data &&
            slot->count > 0)
            memcpy(&x, slot->data, sizeof x);
        store_error_code(ws, slot, static_cast<uint32_t>(to_unsigned(x)));
        return top;
    }
    }
}
