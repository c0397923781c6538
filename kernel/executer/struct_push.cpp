// Structure operand pushes: a structure variable or pointer with its member
// path (members, and index steps that select one element of a structure
// array), pushed as a value, as a reference for an index that follows, or as
// an assignment target that hands the path to the assignment engine; and the
// address-of and dereference operators of structure pointers.
//
// Member values are pushed borrowed: the structure keeps owning them, so the
// consumer of the slot never frees member data.
#include "executer/struct_push.h"

#include <cstdlib>

#include "errors.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "globals.h"
#include "indexing.h"
#include "strucsup.h"

namespace {

constexpr uint32_t INDEX_STEP = 0x8000;

enum Root { ROOT_GLOBAL, ROOT_LOCAL, ROOT_GLOBAL_POINTER, ROOT_LOCAL_POINTER };

struct Form {
    Root root;
    bool element; // the path ends on a member that is no structure
    bool drix;    // the path holds index steps
};

bool form_of(uint32_t code, Form* f) {
    switch (code) {
    case GSTRUCT:
        *f = {ROOT_GLOBAL, false, false};
        return true;
    case LGSTRUCT:
        *f = {ROOT_LOCAL, false, false};
        return true;
    case GSTRUCTELEM:
        *f = {ROOT_GLOBAL, true, false};
        return true;
    case LGSTRUCTELEM:
        *f = {ROOT_LOCAL, true, false};
        return true;
    case PRGSTRUCTELEM:
        *f = {ROOT_GLOBAL_POINTER, true, false};
        return true;
    case LPRGSTRUCTELEM:
        *f = {ROOT_LOCAL_POINTER, true, false};
        return true;
    case DRIXGSTRUCT:
        *f = {ROOT_GLOBAL, false, true};
        return true;
    case LDRIXGSTRUCT:
        *f = {ROOT_LOCAL, false, true};
        return true;
    case DRIXGSTRUCTELEM:
        *f = {ROOT_GLOBAL, true, true};
        return true;
    case LDRIXGSTRUCTELEM:
        *f = {ROOT_LOCAL, true, true};
        return true;
    case PRGSTRUCT:
        *f = {ROOT_GLOBAL_POINTER, false, false};
        return true;
    case LPRGSTRUCT:
        *f = {ROOT_LOCAL_POINTER, false, false};
        return true;
    case PRDRIXGSTRUCT:
        *f = {ROOT_GLOBAL_POINTER, false, true};
        return true;
    case LPRDRIXGSTRUCT:
        *f = {ROOT_LOCAL_POINTER, false, true};
        return true;
    case PRDRIXGSTRUCTELEM:
        *f = {ROOT_GLOBAL_POINTER, true, true};
        return true;
    case LPRDRIXGSTRUCTELEM:
        *f = {ROOT_LOCAL_POINTER, true, true};
        return true;
    default:
        return false;
    }
}

struct Push {
    WorkspaceInfo* ws;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    const CallFrame* frame;
    int top;
    int fail(int e) const { return raise_error(ws, stack, hash, top, e); }
};

// The structure a pointer value designates, or null.
ValueDescriptor* pointee(const Push& p, const ValueDescriptor* P) {
    const uint32_t kind = uint32_t(P->inl.u >> 32);
    if (kind == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(p.ws, P->rows);
        return rec ? &rec->value : nullptr;
    }
    if (kind == 2 && P->rows >= 0 && P->rows <= p.top) return &p.stack[P->rows];
    return nullptr;
}

// The root variable of a path: 0 and *out, or an engine error number.
int resolve_root(const Push& p, uint32_t code, Root root, uint64_t operand, ValueDescriptor** out) {
    switch (root) {
    case ROOT_GLOBAL: {
        GlobalSymbolRecord* rec = global_symbol_record(p.ws, int64_t(operand));
        if (!rec) return ERR_NOT_INITIALIZED;
        *out = &rec->value;
        return 0;
    }
    case ROOT_LOCAL: {
        const int64_t at = int64_t(p.frame->base) + int64_t(operand);
        if (code == LGSTRUCTELEM && at > p.top) return ERR_WRONG_PARAMETER_COUNT;
        if (at > p.top || p.stack[at].rows == 0) return ERR_NOT_INITIALIZED;
        *out = &p.stack[at];
        return 0;
    }
    case ROOT_GLOBAL_POINTER: {
        GlobalSymbolRecord* rec = global_symbol_record(p.ws, int64_t(operand));
        if (!rec) return ERR_NOT_INITIALIZED;
        ValueDescriptor* v = &rec->value;
        if (code == PRGSTRUCTELEM) {
            // Chains of global pointers are followed to the first non-pointer.
            for (int hops = 0; type_code(v) == PGSTRUCT; ++hops) {
                if (hops > 1024) return ERR_NOT_INITIALIZED;
                GlobalSymbolRecord* next = global_symbol_record(p.ws, v->rows);
                if (!next) return ERR_NOT_INITIALIZED;
                v = &next->value;
            }
        } else {
            if (type_code(v) != PGSTRUCT) return ERR_NOT_INITIALIZED;
            v = pointee(p, v);
            if (!v) return ERR_NOT_INITIALIZED;
        }
        *out = v;
        return 0;
    }
    case ROOT_LOCAL_POINTER: {
        const int64_t at = int64_t(p.frame->base) + int64_t(operand);
        if (at > p.top) return ERR_NOT_INITIALIZED;
        ValueDescriptor* v = &p.stack[at];
        for (int hops = 0; type_code(v) == PGSTRUCT; ++hops) {
            v = hops > 1024 ? nullptr : pointee(p, v);
            if (!v) return ERR_NOT_INITIALIZED;
        }
        if (v->rows == 0) return ERR_NOT_INITIALIZED;
        *out = v;
        return 0;
    }
    }
    return ERR_NOT_INITIALIZED;
}

// The member slot at position j of the element that starts at base, for
// a structure value cur that is reached by the walk.
bool member_ok(const ValueDescriptor* cur, uint32_t j) {
    return type_code(cur) == GSTRUCT && cur->data && j < uint32_t(cur->inl.st.members);
}

void borrowed_copy(ValueDescriptor* dst, const ValueDescriptor* src) {
    *dst = *src;
    dst->type = (dst->type & ~tw::FRAME_OWNED & ~tw::TARGET) | tw::BORROWED;
}

// Writes the result of a walk that reached value v (member slot m, when the
// path ended on a member) into dst.
int store_result(ValueDescriptor* dst, const Form& f, bool reference, bool exact,
                 ValueDescriptor* v, const StructMemberSlot* m) {
    if (reference) {
        if (f.element && m && m->type != MAT && m->type != STRARRAY && m->type != ARRAY)
            return ERR_ILLEGAL_INDEX;
        dst->type = f.element ? 0x18815u : 0x18813u;
        dst->rows = int64_t(reinterpret_cast<intptr_t>(v));
        return 0;
    }
    if (f.element && m && m->type == SCALAR) {
        dst->inl = v->inl;
        dst->type = tw::SCALAR_WORD;
        dst->count = 0;
        dst->data = nullptr;
        dst->rows = dst->cols = 1;
        return 0;
    }
    if (exact && !f.element)
        *dst = *v;
    else
        borrowed_copy(dst, v);
    return 0;
}

int push_path(const Push& p, const char** code, uint32_t word) {
    const bool reference = (word & 256) != 0;
    const uint32_t base_code = word & 0xFF;
    Form f;
    if (!form_of(base_code, &f)) return p.fail(ERR_TYPE_OR_ARGS);
    const uint64_t operand = code_read_aligned_u64(*code);
    const uint32_t q = f.drix ? code_read_u32(*code) : 0;
    const uint32_t n = code_read_u32(*code);
    const uint32_t* path = reinterpret_cast<const uint32_t*>(*code);
    *code += 4 * size_t(n);

    if (!f.drix && hot::stack_full(p.ws, p.top)) return p.fail(ERR_STACK_FULL);
    if (f.drix && int64_t(p.frame->top) + int64_t(q) > int64_t(p.top))
        return p.fail(ERR_BAD_EXPRESSION);

    ValueDescriptor* cur = nullptr;
    if (int e = resolve_root(p, base_code, f.root, operand, &cur)) return p.fail(e);
    const int first = p.top - int(q) + 1;
    int next = first;
    int64_t element = 0;
    bool indexed = false;
    const StructMemberSlot* last = nullptr;
    int error = 0;
    for (uint32_t k = 0; k < n && !error; ++k) {
        if (path[k] == INDEX_STEP) {
            if (next > p.top) {
                error = ERR_BAD_EXPRESSION;
                break;
            }
            const int64_t e = struct_element_index(cur, &p.stack[next++]);
            if (e == -204) {
                raise_error(p.ws, p.stack, p.hash, p.top, 0);
                return internal_executer_error(p.ws, 204);
            }
            if (e < 0) {
                error = int(-e);
                break;
            }
            element = e;
            indexed = true;
            continue;
        }
        if (!indexed && (cur->rows > 1 || cur->cols > 1)) {
            error = ERR_STRUCT_ARRAY_DEREF;
            break;
        }
        if (!member_ok(cur, path[k])) {
            error = ERR_NOT_INITIALIZED;
            break;
        }
        auto* slots = static_cast<StructMemberSlot*>(cur->data);
        last = &slots[element * cur->inl.st.members + path[k]];
        cur = const_cast<ValueDescriptor*>(&last->value);
        element = 0;
        indexed = false;
    }
    if (error) return p.fail(error);
    if (indexed) {
        // An index step must be followed by a member; the compiler never
        // ends a path on one, so such code is not ours.
        return p.fail(ERR_TYPE_OR_ARGS);
    }
    if (f.element && !last) return p.fail(ERR_TYPE_OR_ARGS);

    ValueDescriptor result{};
    const bool exact = !f.drix && (f.root == ROOT_LOCAL || f.root == ROOT_LOCAL_POINTER);
    if (int e = store_result(&result, f, reference, exact, cur, last)) {
        if (f.drix) {
            for (int i = first; i <= p.top; ++i) {
                if (value_owns_data(&p.stack[i])) free(p.stack[i].data);
                p.stack[i].data = nullptr;
                p.stack[i].type |= tw::NOT_OWNED;
            }
        }
        return p.fail(e);
    }
    if (!f.drix) {
        p.stack[p.top + 1] = result;
        return p.top + 1;
    }
    // The index operands are consumed; the result takes the first one's slot.
    for (int i = first; i <= p.top; ++i) {
        if (value_owns_data(&p.stack[i])) free(p.stack[i].data);
        p.stack[i].data = nullptr;
        p.stack[i].type |= tw::NOT_OWNED;
    }
    p.stack[first] = result;
    return first;
}

int push_path_target(const Push& p, const char** code, uint32_t word) {
    const uint32_t base_code = word & 0xFF;
    Form f;
    if (!form_of(base_code, &f)) return p.fail(ERR_TYPE_OR_ARGS);
    if (hot::stack_full(p.ws, p.top)) return p.fail(ERR_STACK_FULL);
    ValueDescriptor* dst = &p.stack[p.top + 1];
    dst->rows = int64_t(code_read_aligned_u64(*code));
    dst->pad_ = f.drix ? code_read_u32(*code) : 0;
    const uint32_t n = code_read_u32(*code);
    dst->data = const_cast<char*>(*code);
    dst->count = n;
    dst->type = (word & 127) | ((word & 256) ? 0x19800u : 0x19000u);
    *code += 4 * size_t(n);
    return p.top + 1;
}

int push_pointer(const Push& p, const char** code, uint32_t word) {
    const uint64_t operand = code_read_aligned_u64(*code);
    const uint32_t extra = code_read_u32(*code);
    const bool local = (word & 127) == LPGSTRUCT || (word & 127) == SLPGSTRUCT;
    if (hot::stack_full(p.ws, p.top)) return p.fail(ERR_STACK_FULL);
    ValueDescriptor* dst = &p.stack[p.top + 1];
    if (word & 512) {
        if (!local) {
            dst->type = 0x19017;
            dst->rows = int64_t(operand);
            dst->count = extra;
        } else {
            dst->type = (word & 127) == SLPGSTRUCT ? 0x1901Bu : 0x19018u;
            dst->rows = int64_t(p.frame->base) + int64_t(operand);
            dst->count = extra;
            dst->data = nullptr;
        }
        return p.top + 1;
    }
    if (!local) {
        GlobalSymbolRecord* rec = global_symbol_record(p.ws, int64_t(operand));
        if (!rec || rec->value.rows == 0) return p.fail(ERR_NOT_INITIALIZED);
        borrowed_copy(dst, &rec->value);
        return p.top + 1;
    }
    const int64_t at = int64_t(p.frame->base) + int64_t(operand);
    if (at > p.top || p.stack[at].rows == 0) return p.fail(ERR_NOT_INITIALIZED);
    *dst = p.stack[at];
    dst->type = (dst->type & ~tw::TYPE_MASK & ~tw::BORROWED) | tw::FRAME_OWNED | PGSTRUCT;
    return p.top + 1;
}

} // namespace

int op_struct_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                      const CallFrame* frame, const char** code, int top, uint32_t word) {
    const Push p{ws, stack, hash, frame, top};
    const uint32_t base_code = word & 127;
    if (base_code == PGSTRUCT || base_code == LPGSTRUCT || base_code == SLPGSTRUCT)
        return push_pointer(p, code, word);
    if (word & 512) return push_path_target(p, code, word);
    return push_path(p, code, word);
}

int op_amp_gstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                   const char** code, int top) {
    const uint64_t offset = code_read_aligned_u64(*code);
    (void)code_read_u32(*code);
    if (hot::stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(offset));
    if (!rec) return raise_error(ws, stack, hash, top, ERR_NOT_INITIALIZED);
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl.u = uint64_t(rec->value.inl.st.def_id) | (uint64_t(1) << 32);
    dst->type = PGSTRUCT | tw::BORROWED;
    dst->rows = int64_t(offset);
    dst->cols = 0;
    dst->count = 0;
    dst->data = nullptr;
    return top + 1;
}

int op_amp_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const CallFrame* frame, const char** code, int top) {
    const uint64_t k = code_read_aligned_u64(*code);
    (void)code_read_u32(*code);
    if (hot::stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const int64_t at = int64_t(frame->base) + int64_t(k);
    const ValueDescriptor* local = &stack[at];
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl.u = uint64_t(local->inl.st.def_id) | (uint64_t(2) << 32);
    dst->type = PGSTRUCT | (local->type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK));
    dst->rows = at;
    dst->cols = 0;
    dst->count = 0;
    dst->data = nullptr;
    return top + 1;
}

int op_star_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                     const CallFrame* frame, const char** code, int top) {
    const uint64_t k = code_read_aligned_u64(*code);
    const uint32_t expected = code_read_u32(*code);
    const Push p{ws, stack, hash, frame, top};
    if (hot::stack_full(ws, top)) return p.fail(ERR_STACK_FULL);
    const ValueDescriptor* target = pointee(p, &stack[int64_t(frame->base) + int64_t(k)]);
    if (!target || target->rows == 0 || target->inl.st.def_id != expected)
        return p.fail(ERR_NOT_INITIALIZED);
    stack[top + 1] = *target;
    return top + 1;
}
