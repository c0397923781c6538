// The layouts of the code items, as the executer's handlers read them: a
// word, then its operands (32-bit words, 8-byte aligned 64-bit slots, texts
// and constant blocks to a word boundary).
#include "executer/code_items.h"

#include <bitset>
#include <cstring>

#include "executer/struct_push.h"
#include "opcodes.h"
#include "value.h"

namespace {

// Every listed opcode number must stay below this bound: the set in opcode_is_known has this many
// bits, and std::bitset::set throws for a position past them.
constexpr int OPCODE_LIMIT = 4096;

// The opcodes that compiled code may hold: the named ones and the later ones.
constexpr int KNOWN_OPCODES[] = {
#define ORVIK_KNOWN_OPCODE(name, number) number,
    ORVIK_OPCODE_LIST(ORVIK_KNOWN_OPCODE) ORVIK_LATER_OPCODE_LIST(ORVIK_KNOWN_OPCODE)
#undef ORVIK_KNOWN_OPCODE
};

// Rounds up to a multiple of 8: 12 gives 16, and 16 stays 16.
constexpr size_t align8(size_t x) {
    return (x + 7) & ~size_t(7);
}

// Reads one item at a time from the bytes [0, end) of a block. Every step returns the offset after
// what it read, or 0 for failure; 0 can't be a real result, since an item ends at least 4 bytes
// after its start. The slot and data offsets are side results of the last item() call, so read
// them before the next call, and don't share one Layout between threads.
class Layout {
  public:
    Layout(const char* block, size_t end) : b_(block), end_(end) {}

    // The end of the item at p, with slot_ and data_ where its operands
    // stand.
    size_t item(size_t p) const {
        // Cleared first, so that an item without operands does not report those of the item before
        // it.
        slot_ = data_ = 0;
        if ((p & 3) || !fits(p, 4)) return 0;
        const uint32_t w = u32(p);
        const size_t q = p + 4;
        if (w == 0) return q; // the padding an aligned item left
        // Words below 1024 are operand words and are judged by operand_item, not by the opcode
        // set.
        if (w < 1024) return operand_item(q, w);
        if (!opcode_is_known(w)) return 0;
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
        case CALL_LOC:
            return words(q, 1);
        case PRINT:
        case LPRINT:
        case WINPRINT:
        case FORMAT:
        case OPENF:
        case CREATF:
            return words(q, 2);
        case COMPILE:
            return words(q, 3);
        case SHOW:
        case LSHOW:
            return words(q, 10);
        case T_FILE:
            return words(q, 2);
        // A length word n, then n + 8 bytes: with n = 12 the item takes 4 + 4 + 20 = 28 bytes. The
        // sum is made in 64 bits, so a length near 2^32 does not wrap. The end is not rounded up,
        // so an item behind it is readable only if n is a multiple of 4.
        case T_SRCFILE: {
            if (!fits(q, 4)) return 0;
            const uint64_t n = u32(q);
            return fits(q + 4, n + 8) ? q + 4 + size_t(n) + 8 : 0;
        }
        // The first operand word picks the form: nonzero stands alone, zero is followed by one
        // more word. The LOAD family below has it the other way round.
        case STOP:
            return fits(q, 4) ? words(q, u32(q) != 0 ? 1 : 2) : 0;
        case LOAD:
        case LOADM:
        case LOADARRAY:
        case LOADS:
        case LOADF:
        case LOADP:
        case LOADK:
            return fits(q, 4) ? words(q, u32(q) != 0 ? 2 : 1) : 0;
        // A zero first word ends the item after two words; otherwise a third word and an aligned
        // slot follow.
        case SAVE:
            if (!fits(q, 8)) return 0;
            if (u32(q) == 0) return q + 8;
            return fits(q + 8, 4) ? aligned(q + 12) : 0;
        // The count includes its own word: 3 means the count and two more words. A count of 0
        // still takes up that one word.
        case PLUSMINUS_CHAIN: {
            if (!fits(q, 4)) return 0;
            const uint32_t n = u32(q);
            return words(q, n > 0 ? n : 1);
        }
        case MARKER:
            return aligned(q);
        case MATRIX_LITERAL:
            return matrix_literal(q);
        // Four words, the last a byte count, then the bytes from the next 8-byte boundary: the
        // shape that op_push_value_literal reads.
        case STRING_ARRAY_LITERAL: {
            if (!fits(q, 16)) return 0;
            const size_t data = align8(q + 16);
            const uint32_t bytes = u32(q + 12);
            data_ = data;
            return fits(data, bytes) ? data + bytes : 0;
        }
        case CONSTINDEX:
            return fits(q, 8) ? aligned(q + 8) : 0;
        // A 40-byte aligned header whose last 8 bytes count the 64-bit words behind it: n = 2 ends
        // 56 bytes after c. The data offset is that of the header, not of the words. Comparing n
        // with end_ / 8 first keeps n * 8 from overflowing.
        case LET:
        case MATRIXLET:
        case STRINGLET:
        case SPARSEMATLET: {
            const size_t c = align8(q);
            if (!fits(c, 40)) return 0;
            data_ = c;
            uint64_t n;
            std::memcpy(&n, b_ + c + 32, 8);
            if (n > end_ / 8 || !fits(c + 40, n * 8)) return 0;
            return c + 40 + size_t(n) * 8;
        }
        case AMP_GSTRUCT:
        case AMP_LGSTRUCT:
        case STAR_LGSTRUCT: {
            const size_t at = aligned(q);
            return at && fits(at, 4) ? at + 4 : 0;
        }
        case IF:
        case GOTO:
        case GOSUB:
        case THREADBEGIN:
        case LOOPNEXTINDEX:
        case ITERATE:
        case ENDITER:
        case ITERBREAK:
            return aligned(q);
        case ITERINIT:
            return fits(q, 4) ? aligned(q + 4) : 0;
        case THREADFOR:
            return fits(q, 4) ? aligned(q + 4) : 0;
        case DLLCALL:
            return dllcall(q);
        case DLIBRARY:
            return dlibrary(q);
        case PUSHARGUMENT:
        case PUSHFREEABLEARGUMENT:
            // Host argument addresses of code built in memory for one call:
            // not a layout of compiled code.
            return 0;
        // A known opcode without a case counts as a bare word, so one that carries operands needs
        // a case above; otherwise a walk would take its operands for items.
        default: // WHILE and UNTIL included: their exit GOTO is an item of its own
            return q;
        }
    }

    // Compares by subtraction, since at + n could wrap for a huge n; testing at <= end_ first
    // keeps the subtraction itself from wrapping.
    bool fits(size_t at, uint64_t n) const { return at <= end_ && n <= end_ - at; }
    // Does no bounds check: callers establish the range with fits first. The memcpy makes the read
    // valid at any alignment.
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

  private:
    size_t words(size_t q, uint64_t n) const { return fits(q, n * 4) ? q + size_t(n) * 4 : 0; }
    // Skips the padding before a 64-bit operand and records where it stands: q = 12 gives slot 16
    // and end 24.
    size_t aligned(size_t q) const {
        const size_t slot = align8(q);
        slot_ = slot;
        return fits(slot, 8) ? slot + 8 : 0;
    }

    size_t operand_item(size_t q, uint32_t w) const {
        if (w == SCAL) return aligned(q);
        if (w == INTSCAL) return words(q, 1);
        // The slot holds the word count, the next 8 bytes the byte count, then the text follows,
        // padded to a word. With a = 8 and 5 bytes, the text runs from 24 to 29 and the item ends
        // at 32. The padding can cross end even where the text fits, hence the last test.
        if (w == STRCON_ORVIK) {
            const size_t a = align8(q);
            if (!fits(a, 16)) return 0;
            slot_ = a;
            data_ = a + 16;
            const uint64_t bytes = u64(a + 8);
            if (!fits(a + 16, bytes)) return 0;
            const size_t next = (a + 16 + size_t(bytes) + 3) & ~size_t(3);
            return next <= end_ ? next : 0;
        }
        // After the slot come either one word, for the three codes named, or a count and that many
        // words. The drix codes have 4 more bytes before the count.
        if (is_struct_operand_word(w)) {
            const uint32_t code = w & 127;
            size_t at = aligned(q);
            if (!at) return 0;
            if (code == PGSTRUCT || code == LPGSTRUCT || code == SLPGSTRUCT) return words(at, 1);
            if (is_drix_code(code)) at += 4;
            if (!fits(at, 4)) return 0;
            return words(at + 4, u32(at));
        }
        return plain_operand(w) != NOT_OPERAND ? aligned(q) : 0;
    }

    size_t matrix_literal(size_t q) const {
        if (!fits(q, 12)) return 0;
        const int32_t rows = int32_t(u32(q)), cols = int32_t(u32(q + 4));
        const uint32_t flags = u32(q + 8);
        if (flags & 1) return q + 12;
        if (rows < 0 || cols < 0) return 0;
        // Two non-negative 32-bit sizes, even doubled for the complex flag, stay below 2^63. A 2x3
        // complex literal has 12 words, 96 bytes.
        const uint64_t n = uint64_t(rows) * uint64_t(cols) * ((flags & 2) ? 2 : 1);
        const size_t data = align8(q + 12);
        if (n > end_ / 8 || !fits(data, n * 8)) return 0;
        data_ = data;
        return data + size_t(n) * 8;
    }

    // Skips a word, aligns, passes 16 bytes, then reads a length and a name padded to a word (5
    // bytes take 8). Of the 16 bytes after the name, the last 4 count the 16-byte entries that
    // follow from the next 8-byte boundary.
    size_t dllcall(size_t q) const {
        size_t at = align8(q + 4);
        if (!fits(at, 20)) return 0;
        at += 16;
        const uint64_t length = u32(at);
        at += 4;
        const uint64_t padded = (length + 3) / 4 * 4;
        if (!fits(at, padded + 16)) return 0;
        data_ = at;
        at += size_t(padded);
        const uint64_t count = u32(at + 12);
        at = align8(at + 16);
        if (count > end_ / 16 || !fits(at, count * 16)) return 0;
        return at + size_t(count) * 16;
    }

    size_t dlibrary(size_t q) const {
        if (!fits(q, 8)) return 0;
        const uint32_t count = u32(q);
        size_t at = q + 8;
        // Each entry takes at least its 4-byte length, so the block's end stops the loop however
        // large the count is.
        for (uint32_t i = 0; i < count; ++i) {
            if (!fits(at, 4)) return 0;
            const uint64_t padded = (uint64_t(u32(at)) + 3) / 4 * 4;
            if (!fits(at + 4, padded)) return 0;
            at += 4 + size_t(padded);
        }
        return at;
    }

    const char* b_;
    size_t end_;
    mutable size_t slot_ = 0, data_ = 0;

  public:
    size_t slot() const { return slot_; }
    size_t data() const { return data_; }
};

} // namespace

bool opcode_is_known(uint32_t w) {
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const std::bitset<OPCODE_LIMIT> set = [] {
        std::bitset<OPCODE_LIMIT> s;
        for (int code : KNOWN_OPCODES) s.set(size_t(code));
        return s;
    }();
    // The bound is tested first because std::bitset::test throws for a position outside the set.
    return w < OPCODE_LIMIT && set.test(w);
}

// Tests by number range, so it depends on the numbering: a code inserted between these ends is
// treated as a drix code too.
bool is_drix_code(uint32_t code) {
    return (code >= DRIXGSTRUCT && code <= LDRIXGSTRUCTELEM) ||
           (code >= PRDRIXGSTRUCT && code <= LPRDRIXGSTRUCTELEM);
}

// Splits the word into a low-byte code and a group above it, so anything from 1024 up is
// NOT_OPERAND. The groups accept different codes: LARRAY has no plain form, PROC is accepted plain
// or as a target, and FARG plain or indexed.
OperandScope plain_operand(uint32_t w) {
    const uint32_t code = w & 0xFF;
    switch (w >> 8) {
    case 0:
        switch (code) {
        case MAT:
        case STRARRAY:
        case ARRAY:
        case SPARSEMAT:
        case STRING:
            return GLOBAL_OPERAND;
        case PROC:
        case FUN:
            return CODE_OPERAND;
        case LMAT:
        case LSTRARRAY:
        case LSPARSEMAT:
        case LSTR:
            return LOCAL_OPERAND;
        case FARG:
            return FN_OPERAND;
        default:
            return NOT_OPERAND;
        }
    case 1: // indexed references
    case 2: // targets
    case 3: // indexed targets
        switch (code) {
        case MAT:
        case STRING:
        case STRARRAY:
        case ARRAY:
        case SPARSEMAT:
            return GLOBAL_OPERAND;
        case PROC:
            return (w >> 8) == 2 ? CODE_OPERAND : NOT_OPERAND;
        case LSTRARRAY:
        case LMAT:
        case LSTR:
        case LARRAY:
        case LSPARSEMAT:
            return LOCAL_OPERAND;
        case FARG:
            return (w >> 8) == 1 ? FN_OPERAND : NOT_OPERAND;
        default:
            return NOT_OPERAND;
        }
    default:
        return NOT_OPERAND;
    }
}

size_t code_item_end(const char* block, size_t p, size_t end) {
    return Layout(block, end).item(p);
}

bool code_item_layout(const char* block, size_t p, size_t end, ItemLayout* out) {
    const Layout layout(block, end);
    const size_t next = layout.item(p);
    *out = {next, next ? layout.slot() : 0, next ? layout.data() : 0};
    return next != 0;
}

// Items are appended without clearing the vector, and those read before a failure stay in it.
bool code_items(const char* block, size_t begin, size_t end, std::vector<CodeItem>* items) {
    const Layout layout(block, end);
    // The entry tables of the open threadfor bodies: {table start, join}.
    std::vector<std::pair<size_t, size_t>> open;
    size_t p = begin;
    while (p < end) {
        // At a table's start the walk jumps to the join, which is then read as an ordinary item. A
        // loop, since an inner join may stand exactly where the outer table starts.
        while (!open.empty() && p == open.back().first) {
            p = open.back().second;
            open.pop_back();
        }
        // An item that ends past the table's start has overlapped the table.
        if (!open.empty() && p > open.back().first) return false;
        if (p >= end) break;
        const size_t next = layout.item(p);
        if (next <= p || next > end) return false;
        const uint32_t w = layout.u32(p);
        if (w == THREADFOR) {
            // The body's temporaries' entries lie between its THREADEND and
            // the THREADJOIN its slot leads to; the count is the word before
            // the join.
            const size_t slot = next - 8;
            const int64_t d = int64_t(layout.u64(slot));
            // The distance counts from the slot, whose 8 bytes end the item; 16 leaves just enough
            // room for THREADEND and the count word.
            if (d < 16 || uint64_t(d) > end - slot) return false;
            const size_t join = slot + size_t(d);
            if (!layout.fits(join, 4) || layout.u32(join) != THREADJOIN) return false;
            // Entries are 12 bytes each. With a count of 2, the table starts at join - 28 and
            // THREADEND must stand at join - 32.
            const uint64_t entries = uint64_t(layout.u32(join - 4)) * 12;
            if (entries + 8 > join - next) return false;
            const size_t table = join - 4 - size_t(entries);
            if ((table & 3) || layout.u32(table - 4) != THREADEND) return false;
            // An inner body must close before the enclosing body's table, which keeps the
            // innermost one at the back of open.
            if (!open.empty() && join > open.back().first) return false;
            open.emplace_back(table, join);
        }
        items->push_back({p, w, next});
        p = next;
    }
    // A table still open here means that the region ended inside a threadfor body.
    return open.empty() && p == end;
}
