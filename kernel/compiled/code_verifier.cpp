// The code-word verifier of loaded programs. A compiled program file is
// outside input: its code words are what the executer reads operands,
// constants and jump distances from, and the executer does not check them
// (its loop stays lean). So before anything runs, every item of the main
// code and of each procedure block is walked here: each word must be an
// opcode the engine knows, or an operand word whose global record or local
// slot exists; every inline constant, text and table lies inside the code;
// every jump lands on the start of an item of the same code. Where each
// item ends and where its operands stand come from the one table of item
// layouts (executer/code_items) that the executer's translator and the
// listing read too; the checks here are of what the operands hold.
#include "compiled/code_verifier.h"

#include <cstring>
#include <vector>

#include "codeword.h"
#include "errors.h"
#include "executer.h"
#include "executer/code_items.h"
#include "executer/struct_push.h"
#include "globals.h"
#include "opcodes.h"
#include "value.h"

namespace {

constexpr size_t align8(size_t x) {
    return (x + 7) & ~size_t(7);
}

constexpr bool is_local_struct_code(uint32_t code) {
    switch (code) {
    case LGSTRUCT:
    case LGSTRUCTELEM:
    case LPGSTRUCT:
    case LPRGSTRUCTELEM:
    case SLPGSTRUCT:
    case LDRIXGSTRUCT:
    case LDRIXGSTRUCTELEM:
    case LPRGSTRUCT:
    case LPRDRIXGSTRUCT:
    case LPRDRIXGSTRUCTELEM:
        return true;
    default:
        return false;
    }
}

// The kinds of jump, by how the executer finds the place it goes on at.
enum JumpKind {
    JUMP_PLAIN,   // slot + distance
    JUMP_ITERATE, // align8(slot + distance + 8)
    JUMP_HEAD,    // align8(slot + distance): the slot of a loop head
    JUMP_BREAK,   // slot + distance: the slot of a loop head
};

struct Jump {
    size_t slot;
    JumpKind kind;
    uint32_t region;
};

// An open threadfor body: its temporaries widen the frame until the loop's
// entry table, which the walk steps over.
struct ThreadforRegion {
    size_t table; // the first byte of the temporaries' entries
    size_t join;  // the THREADJOIN the loop head leads to
    uint32_t temporaries;
    uint32_t region;
};

class Walker {
  public:
    Walker(const char* block, size_t begin, size_t end, uint32_t locals, bool fn,
           const CodeTables& tables)
        : b_(reinterpret_cast<const uint8_t*>(block)), begin_(begin), end_(end), locals_(locals),
          fn_(fn), t_(tables), starts_(end / 4 + 1, false), regions_(end / 4 + 1, 0) {}

    bool run(bool procedure) {
        if ((reinterpret_cast<uintptr_t>(b_) & 7) || (begin_ & 3) || (end_ & 3) || begin_ > end_)
            return false;
        size_t p = begin_;
        uint32_t last = 0;
        while (p < end_) {
            while (!open_.empty() && p == open_.back().table) {
                // The temporaries' entries and their count: data, not code.
                p = open_.back().join;
                locals_ -= open_.back().temporaries;
                open_.pop_back();
            }
            if (!open_.empty() && p > open_.back().table) return false;
            if (p >= end_) break;
            starts_[p / 4] = true;
            regions_[p / 4] = open_.empty() ? 0 : open_.back().region;
            const uint32_t w = u32(p);
            size_t next = 0;
            if (!item(p, w, &next) || next <= p || next > end_ || (next & 3)) return false;
            if (w != 0) last = w;
            p = next;
        }
        if (!open_.empty() || p != end_) return false;
        if (procedure && last != PROCRET && last != FRET) return false;
        return jumps_land();
    }

  private:
    bool fits(size_t at, size_t n) const { return at <= end_ && n <= end_ - at; }
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, b_ + at, 4);
        return v;
    }
    uint64_t u64(size_t at) const {
        uint64_t v;
        std::memcpy(&v, b_ + at, 8);
        return v;
    }
    uint32_t region_here() const { return open_.empty() ? 0 : open_.back().region; }

    // A record of the loaded table. Data words may not name a procedure's
    // record (its block pushed as data would be freed as data), nor calls a
    // record that holds data; a call may name a record not defined yet.
    bool global_ok(uint64_t offset, bool code = false) const {
        if (offset % sizeof(GlobalSymbolRecord) != 0 || offset < sizeof(GlobalSymbolRecord) ||
            offset / sizeof(GlobalSymbolRecord) > t_.globals)
            return false;
        const GlobalSymbolRecord& r = t_.records[offset / sizeof(GlobalSymbolRecord) - 1];
        const uint32_t type = type_code(&r.value);
        const bool holds_code = type == PROC || type == FUN || type == KEYWORD;
        return code ? holds_code || !r.value.data : !holds_code;
    }
    bool local_ok(uint64_t slot) const { return slot >= 1 && slot <= locals_; }

    void jump(size_t slot, JumpKind kind) { jumps_.push_back({slot, kind, region_here()}); }

    // The item of word w at p; *next is the first byte after it. The
    // shared layout finds where its operands stand; the checks here are of
    // what they hold.
    bool item(size_t p, uint32_t w, size_t* next) {
        ItemLayout at;
        if (!code_item_layout(reinterpret_cast<const char*>(b_), p, end_, &at)) return false;
        *next = at.next;
        const size_t q = p + 4;
        if (w == 0) return true; // the padding an aligned item left
        if (w < 1024) return operand_ok(w, at);
        switch (w) {
        case T_FILE:
            if (t_.file_marks) t_.file_marks->push_back(b_ + q);
            return u32(q) <= t_.source_files;
        case SAVE: {
            if (u32(q) == 0) return true;
            // The statement reads its record by the record's own kind: it
            // saves a procedure's, function's or keyword's code as well as
            // data.
            const uint32_t kind = u32(q + 8);
            const uint64_t slot = u64(at.slot);
            return kind == LSTRARRAY || kind == LMAT || kind == LSTR
                       ? local_ok(slot)
                       : global_ok(slot) || global_ok(slot, true);
        }
        case CALL_LOC:
            return local_ok(u32(q));
        case STRING_ARRAY_LITERAL:
            return value_literal(q, at.data);
        case CONSTINDEX:
            return u32(q) == LMAT ? local_ok(u64(at.slot)) : global_ok(u64(at.slot));
        case LET:
        case MATRIXLET:
        case STRINGLET:
        case SPARSEMATLET:
            return inline_constant(at.data, w == SPARSEMATLET);
        case AMP_GSTRUCT:
        case AMP_LGSTRUCT:
        case STAR_LGSTRUCT:
            return w == AMP_GSTRUCT ? global_ok(u64(at.slot)) : local_ok(u64(at.slot));
        case IF:
        case GOTO:
        case GOSUB:
        case THREADBEGIN:
        case LOOPNEXTINDEX:
            jump(at.slot, JUMP_PLAIN);
            return true;
        case ITERATE:
            jump(at.slot, JUMP_ITERATE);
            return true;
        case ENDITER:
            jump(at.slot, JUMP_HEAD);
            return true;
        case ITERBREAK:
            jump(at.slot, JUMP_BREAK);
            return true;
        case ITERINIT:
            jump(at.slot, JUMP_PLAIN);
            loop_heads_.push_back(at.slot);
            return true;
        case WHILE:
        case UNTIL:
            // The test's exit is the GOTO that follows, whose slot it reads.
            return fits(q, 4) && u32(q) == GOTO;
        case THREADFOR:
            return threadfor(at.slot);
        case DLLCALL:
            return foreign_name(at.data);
        default:
            return true;
        }
    }

    bool operand_ok(uint32_t w, const ItemLayout& at) const {
        if (w == SCAL || w == INTSCAL) return true;
        if (w == STRCON_ORVIK) {
            // The push allocates the word count: it must be the text's own.
            return u64(at.slot) == (u64(at.slot + 8) + 7) / 8;
        }
        if (is_struct_operand_word(w)) {
            // The root of the path; the layout has read the rest.
            const uint64_t root = u64(at.slot);
            return is_local_struct_code(w & 127) ? local_ok(root) : global_ok(root);
        }
        const uint64_t operand = u64(at.slot);
        switch (plain_operand(w)) {
        case GLOBAL_OPERAND:
            return global_ok(operand);
        case CODE_OPERAND:
            return global_ok(operand, true);
        case LOCAL_OPERAND:
            return local_ok(operand);
        case FN_OPERAND:
            // The caller's locals, which only a function body reads; their
            // count is checked when the function runs.
            return fn_ && operand >= 1;
        case NOT_OPERAND:
            break;
        }
        return false;
    }

    // STRING_ARRAY_LITERAL: rows, columns, type and byte count, then the
    // value's words at data, which must agree with its shape.
    bool value_literal(size_t q, size_t data) const {
        const int32_t rows = int32_t(u32(q)), cols = int32_t(u32(q + 4));
        const uint32_t type = u32(q + 8) & tw::TYPE_MASK;
        const uint32_t bytes = u32(q + 12);
        if (type != STRING && type != STRARRAY) return false;
        std::vector<uint8_t> words((uint64_t(bytes) + 7) / 8 * 8, 0);
        if (bytes) std::memcpy(words.data(), b_ + data, bytes);
        ValueDescriptor v{};
        v.type = type;
        v.rows = rows;
        v.cols = cols;
        v.count = words.size() / 8;
        return check_value_block(v, type, words.data(), words.size()) == 0;
    }

    // The inline constant of the declarations: a 40-byte aligned header
    // {rows, cols, complex, empty, type, reserved, words} at c and its words.
    bool inline_constant(size_t c, bool sparse) const {
        uint64_t rows, cols, words;
        uint32_t flags[4];
        std::memcpy(&rows, b_ + c, 8);
        std::memcpy(&cols, b_ + c + 8, 8);
        std::memcpy(flags, b_ + c + 16, 16);
        std::memcpy(&words, b_ + c + 32, 8);
        if (sparse) return true; // the empty sparse value is made whatever it says
        const uint32_t type = flags[2] & tw::TYPE_MASK;
        ValueDescriptor v{};
        v.type = type | ((flags[0] & 1) ? tw::COMPLEX : 0) | ((flags[1] & 1) ? tw::EMPTY : 0);
        v.rows = int64_t(rows);
        v.cols = int64_t(cols);
        v.count = words;
        if (type == MAT && (v.type & tw::EMPTY) && (rows > 1 || cols > 1)) return false;
        if (type != MAT && type != STRING && type != STRARRAY && type != ARRAY) return false;
        return check_value_block(v, type, b_ + c + 40, words * 8) == 0;
    }

    // THREADFOR: the loop level, the slot that leads to the THREADJOIN
    // behind the body, whose word before holds the number of temporaries;
    // their 12-byte entries {type, flag, definition} follow the body's
    // THREADEND.
    bool threadfor(size_t slot) {
        const int64_t d = int64_t(u64(slot));
        if (d < 16 || uint64_t(d) > end_ - slot) return false;
        const size_t join = slot + size_t(d);
        if (!fits(join, 4) || u32(join) != THREADJOIN) return false;
        const uint32_t k = u32(join - 4);
        const uint64_t entries = uint64_t(k) * 12;
        if (entries + 8 > join - (slot + 8)) return false;
        const size_t table = join - 4 - size_t(entries);
        if ((table & 3) || u32(table - 4) != THREADEND) return false;
        for (uint32_t j = 0; j < k; ++j) {
            const uint32_t type = u32(table + 12 * size_t(j));
            const int32_t definition = int32_t(u32(table + 12 * size_t(j) + 8));
            if (type == LGSTRUCT && (definition < 0 || uint32_t(definition) >= t_.struct_defs))
                return false;
        }
        if (!open_.empty() && join > open_.back().table) return false;
        jump(slot, JUMP_PLAIN);
        open_.push_back({table, join, k, ++region_count_});
        locals_ += k;
        return true;
    }

    // DLLCALL's function name at name (its length in the word before, the
    // text to a word boundary): not empty, and ended inside its words.
    bool foreign_name(size_t name) const {
        const uint64_t length = u32(name - 4);
        const uint64_t padded = (length + 3) / 4 * 4;
        return length != 0 && std::memchr(b_ + name, 0, size_t(padded));
    }

    bool starts_item(int64_t at, uint32_t region) const {
        if (at < int64_t(begin_) || at >= int64_t(end_) || (at & 3)) return false;
        return starts_[size_t(at) / 4] && regions_[size_t(at) / 4] == region;
    }
    bool is_loop_head(int64_t at) const {
        for (size_t h : loop_heads_)
            if (int64_t(h) == at) return true;
        return false;
    }

    bool jumps_land() const {
        for (const Jump& j : jumps_) {
            const int64_t d = int64_t(u64(j.slot));
            if (d < -int64_t(end_) || d > int64_t(end_)) return false;
            const int64_t s = int64_t(j.slot);
            switch (j.kind) {
            case JUMP_PLAIN:
                if (!starts_item(s + d, j.region)) return false;
                break;
            case JUMP_ITERATE:
                if (!starts_item(int64_t(align8(size_t(s + d + 8))), j.region)) return false;
                break;
            case JUMP_HEAD:
                if (s + d < 0 || !is_loop_head(int64_t(align8(size_t(s + d))))) return false;
                break;
            case JUMP_BREAK:
                if (!is_loop_head(s + d)) return false;
                break;
            }
        }
        return true;
    }

    const uint8_t* b_;
    size_t begin_, end_;
    uint32_t locals_;
    bool fn_;
    const CodeTables& t_;
    std::vector<bool> starts_;
    std::vector<uint32_t> regions_;
    std::vector<Jump> jumps_;
    std::vector<size_t> loop_heads_;
    std::vector<ThreadforRegion> open_;
    uint32_t region_count_ = 0;
};

bool mul_fits(uint64_t a, uint64_t b, uint64_t limit, uint64_t* out) {
    if (a != 0 && b > limit / a) return false;
    *out = a * b;
    return true;
}

bool is_code_record(const GlobalSymbolRecord& r) {
    const uint32_t t = type_code(&r.value);
    return t == PROC || t == FUN || t == KEYWORD;
}

} // namespace

int verify_code_region(const char* block, size_t begin, size_t end, uint32_t locals, bool fn,
                       bool procedure, const CodeTables& tables) {
    Walker w(block, begin, end, locals, fn, tables);
    return w.run(procedure) ? 0 : ERR_FILE_CORRUPTED;
}

int verify_program(const char* code, size_t size, const GlobalSymbolRecord* records, uint64_t count,
                   const CodeTables& tables) {
    if (size > 0 && verify_code_region(code, 0, size, 0, false, false, tables))
        return ERR_FILE_CORRUPTED;
    for (uint64_t i = 0; i < count; ++i) {
        const GlobalSymbolRecord& r = records[i];
        if (!is_code_record(r) || !r.value.data) continue;
        const auto* block = static_cast<const char*>(r.value.data);
        CompiledProcedure p;
        std::memcpy(&p, block, sizeof p);
        const uint64_t bytes = r.value.count * 8;
        const uint32_t params = (r.value.type >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK;
        const uint64_t frame = uint64_t(params) + p.other_locals;
        if (p.magic != COMPILED_PROCEDURE_MAGIC || p.table_offset < COMPILED_PROCEDURE_CODE ||
            p.table_offset > bytes || p.table_entries < frame)
            return ERR_FILE_CORRUPTED;
        if (verify_code_region(block, COMPILED_PROCEDURE_CODE, size_t(p.table_offset),
                               uint32_t(frame), type_code(&r.value) == FUN, true, tables))
            return ERR_FILE_CORRUPTED;
    }
    return 0;
}

int check_value_block(const ValueDescriptor& v, uint32_t type, const uint8_t* block,
                      uint64_t bytes) {
    const uint64_t words = bytes / 8;
    const bool complex = (v.type & tw::COMPLEX) != 0;
    switch (type) {
    case MAT: {
        if (v.type & tw::EMPTY) return words >= 1 ? 0 : ERR_FILE_CORRUPTED;
        if (v.rows < 0 || v.cols < 0) return ERR_FILE_CORRUPTED;
        uint64_t n;
        if (!mul_fits(uint64_t(v.rows), uint64_t(v.cols), words, &n)) return ERR_FILE_CORRUPTED;
        if (complex && n > words / 2) return ERR_FILE_CORRUPTED;
        return (complex ? 2 * n : n) <= words ? 0 : ERR_FILE_CORRUPTED;
    }
    case STRING:
        if (v.cols < 1 || uint64_t(v.cols) > bytes) return ERR_FILE_CORRUPTED;
        return block[v.cols - 1] == 0 ? 0 : ERR_FILE_CORRUPTED;
    case STRARRAY: {
        if (v.rows < 0 || v.cols < 0) return ERR_FILE_CORRUPTED;
        uint64_t n;
        if (!mul_fits(uint64_t(v.rows), uint64_t(v.cols), words, &n)) return ERR_FILE_CORRUPTED;
        if (n * sizeof(StringArrayEntry) > bytes) return ERR_FILE_CORRUPTED;
        const uint64_t text = bytes - n * sizeof(StringArrayEntry);
        const uint8_t* texts = block + n * sizeof(StringArrayEntry);
        for (uint64_t i = 0; i < n; ++i) {
            StringArrayEntry e;
            std::memcpy(&e, block + i * sizeof e, sizeof e);
            if (e.size < 1 || e.offset > text || e.size > text - e.offset)
                return ERR_FILE_CORRUPTED;
            if (texts[e.offset + e.size - 1] != 0) return ERR_FILE_CORRUPTED;
        }
        return 0;
    }
    case ARRAY: {
        if (v.rows < 0 || uint64_t(v.rows) > words) return ERR_FILE_CORRUPTED;
        uint64_t n = 1;
        for (int64_t i = 0; i < v.rows; ++i) {
            double order;
            std::memcpy(&order, block + i * 8, 8);
            if (!(order >= 0 && order <= double(words))) return ERR_FILE_CORRUPTED;
            if (!mul_fits(n, uint64_t(order), words, &n)) return ERR_FILE_CORRUPTED;
        }
        if (complex && n > words / 2) return ERR_FILE_CORRUPTED;
        return uint64_t(v.rows) + (complex ? 2 * n : n) <= words ? 0 : ERR_FILE_CORRUPTED;
    }
    case SPARSEMAT: // the empty sparse value: one plain word at least
        return words >= 1 ? 0 : ERR_FILE_CORRUPTED;
    case KEYWORD:
    case PROC:
    case FUN: {
        if (bytes < sizeof(CompiledProcedure)) return ERR_FILE_CORRUPTED;
        CompiledProcedure p;
        std::memcpy(&p, block, sizeof p);
        if (p.table_offset > bytes ||
            uint64_t(p.table_entries) * sizeof(ProcTableEntry) > bytes - p.table_offset)
            return ERR_FILE_CORRUPTED;
        if ((p.typed_returns && (p.typed_return_offset > bytes ||
                                 uint64_t(p.typed_returns) * sizeof(TypedReturnEntry) >
                                     bytes - p.typed_return_offset)) ||
            (p.keyword_defaults && p.keyword_default_offset > bytes))
            return ERR_FILE_CORRUPTED;
        return 0;
    }
    default:
        return ERR_FILE_CORRUPTED;
    }
}
