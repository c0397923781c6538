// The code-word verifier of loaded programs. A compiled program file is
// outside input: its code words are what the executer reads operands,
// constants and jump distances from, and the executer does not check them
// (its loop stays lean). So before anything runs, every item of the main
// code and of each procedure block is walked here: each word must be an
// opcode the engine knows, or an operand word whose global record or local
// slot exists; every inline constant, text and table lies inside the code;
// every jump lands on the start of an item of the same code. The item
// layouts are the ones the executer's handlers read.
#include "compiled/code_verifier.h"

#include <bitset>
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

    // An aligned 64-bit operand after the word at at: its value, and *next
    // past it; false when it runs past the end.
    bool aligned_operand(size_t at, uint64_t* value, size_t* next) const {
        const size_t slot = align8(at);
        if (!fits(slot, 8)) return false;
        *value = u64(slot);
        *next = slot + 8;
        return true;
    }

    bool jump_slot(size_t at, JumpKind kind, size_t* next) {
        const size_t slot = align8(at);
        if (!fits(slot, 8)) return false;
        jumps_.push_back({slot, kind, region_here()});
        *next = slot + 8;
        return true;
    }

    // The item of word w at p; *next is the first byte after it.
    bool item(size_t p, uint32_t w, size_t* next) {
        const size_t q = p + 4;
        uint64_t operand;
        if (w == 0) { // the padding an aligned item left
            *next = q;
            return true;
        }
        if (w < 1024) return operand_item(q, w, next);
        if (!opcode_is_known(w)) return false;
        switch (w) {
        case T_LINE:
        case T_SRCLINE:
        case ITERVAL:
        case SCREEN:
        case EDEX:
        case DOS:
        case OUTPUT:
        case COMLOG:
        case LIB:
        case RUN:
        case MASSIGN:
        case VCAT_CHAIN:
        case HCAT_CHAIN:
            return word_args(q, 1, next);
        case PRINT:
        case LPRINT:
        case WINPRINT:
        case FORMAT:
        case OPENF:
        case CREATF:
            return word_args(q, 2, next);
        case COMPILE:
            return word_args(q, 3, next);
        case SHOW:
        case LSHOW:
            return word_args(q, 10, next);
        case T_FILE:
            if (!fits(q, 8) || u32(q) > t_.source_files) return false;
            *next = q + 8;
            return true;
        case T_SRCFILE: {
            if (!fits(q, 4)) return false;
            const uint64_t n = u32(q);
            if (!fits(q + 4, n + 8)) return false;
            *next = q + 4 + size_t(n) + 8;
            return true;
        }
        case STOP:
            if (!fits(q, 4)) return false;
            return word_args(q, u32(q) != 0 ? 1 : 2, next);
        case LOAD:
        case LOADM:
        case LOADARRAY:
        case LOADS:
        case LOADF:
        case LOADP:
        case LOADK:
            if (!fits(q, 4)) return false;
            return word_args(q, u32(q) != 0 ? 2 : 1, next);
        case SAVE: {
            if (!fits(q, 8)) return false;
            if (u32(q) == 0) {
                *next = q + 8;
                return true;
            }
            if (!fits(q + 8, 4)) return false;
            const uint32_t kind = u32(q + 8);
            if (!aligned_operand(q + 12, &operand, next)) return false;
            return kind == LSTRARRAY || kind == LMAT || kind == LSTR ? local_ok(operand)
                                                                     : global_ok(operand);
        }
        case CALL_LOC:
            if (!fits(q, 4) || !local_ok(u32(q))) return false;
            *next = q + 4;
            return true;
        case PLUSMINUS_CHAIN: {
            if (!fits(q, 4)) return false;
            const uint32_t n = u32(q);
            return word_args(q, n > 0 ? n : 1, next);
        }
        case MARKER:
            return aligned_operand(q, &operand, next);
        case MATRIX_LITERAL:
            return matrix_literal(q, next);
        case STRING_ARRAY_LITERAL:
            return value_literal(q, next);
        case CONSTINDEX: {
            if (!fits(q, 8)) return false;
            const uint32_t kind = u32(q);
            if (!aligned_operand(q + 8, &operand, next)) return false;
            return kind == LMAT ? local_ok(operand) : global_ok(operand);
        }
        case LET:
        case MATRIXLET:
        case STRINGLET:
        case SPARSEMATLET:
            return inline_constant(q, w == SPARSEMATLET, next);
        case AMP_GSTRUCT:
        case AMP_LGSTRUCT:
        case STAR_LGSTRUCT:
            if (!aligned_operand(q, &operand, next) || !fits(*next, 4)) return false;
            *next += 4;
            return w == AMP_GSTRUCT ? global_ok(operand) : local_ok(operand);
        case IF:
        case GOTO:
        case GOSUB:
        case THREADBEGIN:
        case LOOPNEXTINDEX:
            return jump_slot(q, JUMP_PLAIN, next);
        case ITERATE:
            return jump_slot(q, JUMP_ITERATE, next);
        case ENDITER:
            return jump_slot(q, JUMP_HEAD, next);
        case ITERBREAK:
            return jump_slot(q, JUMP_BREAK, next);
        case ITERINIT:
            if (!fits(q, 4) || !jump_slot(q + 4, JUMP_PLAIN, next)) return false;
            loop_heads_.push_back(*next - 8);
            return true;
        case WHILE:
        case UNTIL:
            // The test's exit is the GOTO that follows, whose slot it reads.
            if (!fits(q, 4) || u32(q) != GOTO) return false;
            *next = q;
            return true;
        case THREADFOR:
            return threadfor(q, next);
        case DLLCALL:
            return dllcall(q, next);
        case DLIBRARY:
            return dlibrary(q, next);
        case PUSHARGUMENT:
        case PUSHFREEABLEARGUMENT:
            // These carry the addresses of a host's argument records: only
            // code built in memory for one call holds them, never a file.
            return false;
        default:
            *next = q;
            return true;
        }
    }

    bool word_args(size_t q, uint32_t n, size_t* next) const {
        if (!fits(q, uint64_t(n) * 4)) return false;
        *next = q + size_t(n) * 4;
        return true;
    }

    bool operand_item(size_t q, uint32_t w, size_t* next) {
        uint64_t operand;
        if (w == SCAL) return aligned_operand(q, &operand, next);
        if (w == INTSCAL) return word_args(q, 1, next);
        if (w == STRCON_ORVIK) return string_constant(q, next);
        if (is_struct_operand_word(w)) return struct_operand(q, w, next);
        switch (plain_operand(w)) {
        case GLOBAL_OPERAND:
            return aligned_operand(q, &operand, next) && global_ok(operand);
        case CODE_OPERAND:
            return aligned_operand(q, &operand, next) && global_ok(operand, true);
        case LOCAL_OPERAND:
            return aligned_operand(q, &operand, next) && local_ok(operand);
        case FN_OPERAND:
            // The caller's locals, which only a function body reads; their
            // count is checked when the function runs.
            return fn_ && aligned_operand(q, &operand, next) && operand >= 1;
        case NOT_OPERAND:
            break;
        }
        return false;
    }

    // A structure operand: its root, then for pointer words one word, for
    // the others the index-step word of the indexed forms, the path length
    // and the path.
    bool struct_operand(size_t q, uint32_t w, size_t* next) {
        const uint32_t code = w & 127;
        uint64_t root;
        size_t at;
        if (!aligned_operand(q, &root, &at)) return false;
        if (!(is_local_struct_code(code) ? local_ok(root) : global_ok(root))) return false;
        if (code == PGSTRUCT || code == LPGSTRUCT || code == SLPGSTRUCT)
            return word_args(at, 1, next);
        if (is_drix_code(code)) at += 4;
        if (!fits(at, 4)) return false;
        return word_args(at + 4, u32(at), next);
    }

    // STRCON_ORVIK: the aligned word count and byte count, the text, then
    // the next word boundary.
    bool string_constant(size_t q, size_t* next) const {
        const size_t a = align8(q);
        if (!fits(a, 16)) return false;
        // The push allocates the word count: it must be the text's own.
        const uint64_t words = u64(a), bytes = u64(a + 8);
        if (!fits(a + 16, bytes) || words != (bytes + 7) / 8) return false;
        *next = (a + 16 + size_t(bytes) + 3) & ~size_t(3);
        return *next <= end_;
    }

    bool matrix_literal(size_t q, size_t* next) const {
        if (!fits(q, 12)) return false;
        const int32_t rows = int32_t(u32(q)), cols = int32_t(u32(q + 4));
        const uint32_t flags = u32(q + 8);
        if (flags & 1) {
            *next = q + 12;
            return true;
        }
        if (rows < 0 || cols < 0) return false;
        const uint64_t words = uint64_t(rows) * uint64_t(cols) * ((flags & 2) ? 2 : 1);
        const size_t data = align8(q + 12);
        if (words > end_ / 8 || !fits(data, words * 8)) return false;
        *next = data + size_t(words) * 8;
        return true;
    }

    // STRING_ARRAY_LITERAL: rows, columns, type and byte count, then the
    // value's words, which must agree with its shape.
    bool value_literal(size_t q, size_t* next) const {
        if (!fits(q, 16)) return false;
        const int32_t rows = int32_t(u32(q)), cols = int32_t(u32(q + 4));
        const uint32_t type = u32(q + 8) & tw::TYPE_MASK;
        const uint32_t bytes = u32(q + 12);
        const size_t data = align8(q + 16);
        if (!fits(data, bytes) || (type != STRING && type != STRARRAY)) return false;
        std::vector<uint8_t> words((uint64_t(bytes) + 7) / 8 * 8, 0);
        if (bytes) std::memcpy(words.data(), b_ + data, bytes);
        ValueDescriptor v{};
        v.type = type;
        v.rows = rows;
        v.cols = cols;
        v.count = words.size() / 8;
        if (check_value_block(v, type, words.data(), words.size())) return false;
        *next = data + bytes;
        return true;
    }

    // The inline constant of the declarations: a 40-byte aligned header
    // {rows, cols, complex, empty, type, reserved, words} and its words.
    bool inline_constant(size_t q, bool sparse, size_t* next) const {
        const size_t c = align8(q);
        if (!fits(c, 40)) return false;
        uint64_t rows, cols, words;
        uint32_t flags[4];
        std::memcpy(&rows, b_ + c, 8);
        std::memcpy(&cols, b_ + c + 8, 8);
        std::memcpy(flags, b_ + c + 16, 16);
        std::memcpy(&words, b_ + c + 32, 8);
        if (words > end_ / 8 || !fits(c + 40, words * 8)) return false;
        *next = c + 40 + size_t(words) * 8;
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
    bool threadfor(size_t q, size_t* next) {
        if (!fits(q, 4)) return false;
        const size_t slot = align8(q + 4);
        if (!fits(slot, 8)) return false;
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
        jumps_.push_back({slot, JUMP_PLAIN, region_here()});
        open_.push_back({table, join, k, ++region_count_});
        locals_ += k;
        *next = slot + 8;
        return true;
    }

    // DLLCALL: the cache slot, the aligned 16-byte stamp, the function's
    // name (its length, the text to a word boundary), four flag words, the
    // argument count and, aligned, 16 bytes per argument.
    bool dllcall(size_t q, size_t* next) const {
        size_t at = align8(q + 4);
        if (!fits(at, 20)) return false;
        at += 16;
        const uint64_t length = u32(at);
        at += 4;
        const uint64_t padded = (length + 3) / 4 * 4;
        if (length == 0 || !fits(at, padded + 16)) return false;
        if (!std::memchr(b_ + at, 0, size_t(padded))) return false;
        at += size_t(padded);
        const uint64_t count = u32(at + 12);
        at = align8(at + 16);
        if (count > end_ / 16 || !fits(at, count * 16)) return false;
        *next = at + size_t(count) * 16;
        return true;
    }

    // DLIBRARY: the count and mode words, then per library its name's length
    // and the name to a word boundary.
    bool dlibrary(size_t q, size_t* next) const {
        if (!fits(q, 8)) return false;
        const uint32_t count = u32(q);
        size_t at = q + 8;
        for (uint32_t i = 0; i < count; ++i) {
            if (!fits(at, 4)) return false;
            const uint64_t padded = (uint64_t(u32(at)) + 3) / 4 * 4;
            if (!fits(at + 4, padded)) return false;
            at += 4 + size_t(padded);
        }
        *next = at;
        return true;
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
