// A readable listing of compiled code: one line per code item with its byte
// offset, the opcode or operand-form name and its operands (symbols by name,
// constants by value, jumps by distance and target). The debugger and the
// tests read programs through it.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler.h"
#include "compiler/literals.h"
#include "executer/code_items.h"
#include "globals.h"
#include "name_tables.h"

namespace {

// Turns a range of code words back into text, one line per item. list_program drives a Reader from
// begin to end: it reads an item's first word, picks a branch by it and reads the operands through
// the same Reader, while the other helpers render names, numbers and text. A branch has to consume
// exactly its item, or the next line starts inside an operand. Offsets and alignment count from
// base_, not from begin. word and aligned64 give zero beyond the end but still advance, so a
// cut-off item ends the loop.
class Reader {
  public:
    Reader(const char* base, const char* begin, const char* end)
        : base_(base), p_(begin), end_(end) {}
    bool more(size_t n = 4) const { return p_ + n <= end_; }
    uint32_t word() {
        uint32_t w = 0;
        if (more(4)) std::memcpy(&w, p_, 4);
        p_ += 4;
        return w;
    }
    void align8() {
        // Code words are 4 bytes, so a position that lies on a word is either aligned or one word
        // short: offset 12 becomes 16, offset 16 stays.
        if ((p_ - base_) & 7) p_ += 4;
    }
    uint64_t aligned64() {
        align8();
        uint64_t v = 0;
        if (more(8)) std::memcpy(&v, p_, 8);
        p_ += 8;
        return v;
    }
    const char* at() const { return p_; }
    void skip(size_t n) { p_ += n; }
    size_t offset() const { return size_t(p_ - base_); }

  private:
    const char* base_;
    const char* p_;
    const char* end_;
};

std::string symbol_name(const cpd* cp, uint64_t offset) {
    if (cp->ws && cp->ws->globals) {
        const GlobalSymbolTable* t = cp->ws->globals;
        // Entries are matched by record offset in a linear search that starts at 1; entry 0 is not
        // considered. Without a workspace, table or match the offset itself is shown, as in @48.
        for (uint32_t i = 1; i < t->count; ++i) {
            if (t->names[i].record_offset == offset) {
                // One byte more than the longest name, so a name that fills the field still ends
                // in a zero.
                char name[GLOBAL_NAME_LENGTH + 1] = {};
                std::memcpy(name, t->names[i].name, GLOBAL_NAME_LENGTH);
                return name;
            }
        }
    }
    char text[32];
    std::snprintf(text, sizeof(text), "@%" PRIu64, offset);
    return text;
}

std::string number(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char text[64];
    // Holds for a NaN alone. Its bits are printed in hex because %g would hide which NaN it is;
    // other values get 17 digits, enough to read back the same double.
    if (v != v)
        std::snprintf(text, sizeof(text), "0v%016" PRIx64, bits);
    else
        std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

double as_double(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string quoted(const char* s, size_t n) {
    std::string out = "\"";
    // Stops at the first zero byte, so terminators and padding counted in n are not shown. A tab
    // comes out as \x09.
    for (size_t i = 0; i < n && s[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            (out += '\\') += char(c);
        else if (c < 32 || c > 126) {
            char esc[8];
            std::snprintf(esc, sizeof(esc), "\\x%02x", c);
            out += esc;
        } else
            out += char(c);
    }
    return out + "\"";
}

// Jumps whose one operand is an aligned 64-bit distance. ITERINIT is kept out because a level word
// precedes its distance.
bool is_jump(uint32_t w) {
    return w == IF || w == GOTO || w == GOSUB || w == ITERATE;
}

bool is_declaration(uint32_t w) {
    return w == LET || w == MATRIXLET || w == STRINGLET || w == SPARSEMATLET;
}

std::string name_of(uint32_t w) {
    switch (w) {
    case CONSTINDEX:
        return "CONSTINDEX";
    case MATRIX_LITERAL:
        return "MATLIT";
    case STRING_ARRAY_LITERAL:
        return "STRLIT";
    case COLONVEC:
        return "SEQRANGE";
    case COLONSTEPVEC:
        return "SEQRANGE_STEP";
    case COLONSTEPOP:
        return "INDEXRANGE_STEP";
    case COLNAME:
        return "COLNAME";
    case DOTS:
        return "DOTS";
    default:
        break;
    }
    const char* n = opcode_name(int(w));
    // The opcode table answers an unknown code with this exact text; the intrinsic names are tried
    // next, and OPC(n) is the last resort.
    if (std::strcmp(n, "UNKNOWN !?!") == 0) {
        const char* k = intrinsic_name_by_code(int(w));
        if (k) return k;
        char text[32];
        std::snprintf(text, sizeof(text), "OPC(%u)", w);
        return text;
    }
    return n;
}

} // namespace

std::string list_program(const cpd* cp, const char* begin, const char* end) {
    std::string out;
    Reader r(cp->base, begin, end);
    char head[32];
    while (r.more()) {
        // Taken before the word is read, so the line carries the offset of the item's first word,
        // the same count that jump targets use.
        std::snprintf(head, sizeof(head), "%6zu  ", r.offset());
        uint32_t w = r.word();
        std::string line = head;
        uint32_t type = w & 0xFF;
        if (w == 0) {
            // A padding word that an aligned item did not consume.
            line += "PAD";
        } else if (w < 1024 && type >= 2 && type <= 39 && type != SCAL && type != INTSCAL &&
                   type != STRCON_ORVIK) {
            line += name_of(w) + " " + symbol_name(cp, r.aligned64());
            // Structure operands carry one more word: 0, or a definition.
            if (type == GSTRUCT || type == PGSTRUCT || type == LGSTRUCT || type == LPGSTRUCT)
                line += " " + std::to_string(r.word());
        } else if (w == INTSCAL) {
            line += "INTSCAL " + std::to_string(int32_t(r.word()));
        } else if (w == SCAL) {
            line += "SCAL " + number(as_double(r.aligned64()));
        } else if (w == STRCON_ORVIK) {
            r.aligned64();
            uint64_t bytes = r.aligned64();
            const char* s = r.at();
            size_t n = r.more(bytes) ? bytes : 0;
            line += "STRCON_ORVIK " + quoted(s, n);
            r.skip((bytes + 3) & ~uint64_t(3));
        } else if (w == CONSTINDEX) {
            uint32_t t = r.word();
            uint32_t index = r.word();
            line += "CONSTINDEX " + name_of(t) + " " + symbol_name(cp, r.aligned64()) + "[" +
                    std::to_string(index + 1) + "]";
        } else if (w == T_LINE || w == T_SRCLINE) {
            line += name_of(w) + " " + std::to_string(r.word());
        } else if (w == T_FILE) {
            // Read in a statement of its own, because the order of two word() calls within one
            // expression is not fixed.
            uint32_t id = r.word();
            line += "T_FILE " + std::to_string(id) + " " + std::to_string(r.word());
        } else if (w == T_SRCFILE) {
            uint32_t n = r.word();
            line += "T_SRCFILE " + quoted(r.at(), r.more(n) ? n : 0);
            // The count is not rounded up here, unlike that of STRCON_ORVIK, so it has to include
            // any padding. Two more words follow the text and are read without being shown.
            r.skip(n);
            r.word();
            r.word();
        } else if (w == MARKER) {
            uint64_t m = r.aligned64();
            line += "MARKER " + name_of(uint32_t(m & 0xFFFFFFFF));
        } else if (w == ITERINIT) {
            uint32_t level = r.word();
            // The distance counts from its own aligned slot, not from the opcode. With the opcode
            // at 4 and the level at 8 the slot is 16, so a distance of -8 leads to 8.
            size_t slot = (r.offset() + 7) & ~size_t(7);
            int64_t d = int64_t(r.aligned64());
            line += "ITERINIT " + std::to_string(level) + " " + std::to_string(d) + " -> " +
                    std::to_string(int64_t(slot) + d);
        } else if (is_jump(w)) {
            // Must be worked out before aligned64 moves the reader. An opcode at 8 has its slot at
            // 16, and a distance of 24 is listed as 24 -> 40.
            size_t slot = (r.offset() + 7) & ~size_t(7);
            int64_t d = int64_t(r.aligned64());
            line +=
                name_of(w) + " " + std::to_string(d) + " -> " + std::to_string(int64_t(slot) + d);
        } else if (w == MATRIX_LITERAL) {
            uint32_t rows = r.word(), cols = r.word(), flags = r.word();
            line += "MATLIT " + std::to_string(rows) + "x" + std::to_string(cols);
            if (flags & 1) line += " empty";
            if (flags & 2) line += " complex";
            if (!(flags & 1)) {
                uint64_t n = uint64_t(rows) * cols;
                std::string re, im;
                // The reader aligns only when numbers follow, since compile_brace_literal writes
                // no padding for an empty literal.
                r.align8();
                for (uint64_t i = 0; i < n && r.more(8); ++i) {
                    uint64_t b;
                    std::memcpy(&b, r.at(), 8);
                    r.skip(8);
                    re += " " + number(as_double(b));
                }
                if (flags & 2) {
                    for (uint64_t i = 0; i < n && r.more(8); ++i) {
                        uint64_t b;
                        std::memcpy(&b, r.at(), 8);
                        r.skip(8);
                        im += " " + number(as_double(b));
                    }
                    line += " re" + re + " im" + im;
                } else {
                    line += re;
                }
            }
        } else if (w == STRING_ARRAY_LITERAL) {
            uint32_t rows = r.word(), cols = r.word(), t = r.word(), bytes = r.word();
            r.align8();
            line +=
                "STRLIT " + name_of(t) + " " + std::to_string(rows) + "x" + std::to_string(cols);
            const char* data = r.at();
            if (r.more(bytes)) {
                if (t == STRING) {
                    line += " " + quoted(data, bytes);
                } else {
                    uint64_t n = uint64_t(rows) * cols;
                    // The data opens with n pairs of offset and size, 16 bytes each, and offsets
                    // count from the end of that table. For the texts ab and c the pairs are (0,3)
                    // and (3,2), so the second text starts at 32 + 3 = 35.
                    for (uint64_t i = 0; i < n && (i + 1) * 16 <= bytes; ++i) {
                        uint64_t off, size;
                        std::memcpy(&off, data + i * 16, 8);
                        std::memcpy(&size, data + i * 16 + 8, 8);
                        uint64_t at = n * 16 + off;
                        if (at + size <= bytes) line += " " + quoted(data + at, size);
                    }
                }
            }
            r.skip(bytes);
        } else if (is_declaration(w)) {
            r.align8();
            // The 40-byte header holds rows, columns, four 32-bit flags packed into h[2] and h[3],
            // and the payload length in 8-byte words. It stays zero when the range is too short
            // for it.
            int64_t h[5] = {};
            if (r.more(40)) std::memcpy(h, r.at(), 40);
            r.skip(40);
            uint32_t flags[4];
            std::memcpy(flags, &h[2], 16);
            line += name_of(w) + " " + name_of(flags[2]) + " " + std::to_string(h[0]) + "x" +
                    std::to_string(h[1]);
            if (flags[0]) line += " complex";
            if (flags[1]) line += " empty";
            int64_t words = h[4];
            if (flags[2] == MAT || flags[2] == ARRAY) {
                for (int64_t i = 0; i < words && r.more(8); ++i) {
                    uint64_t b;
                    std::memcpy(&b, r.at() + i * 8, 8);
                    line += " " + number(as_double(b));
                }
            } else if (flags[2] == STRING) {
                line += " " + quoted(r.at(), r.more(size_t(words) * 8) ? size_t(words) * 8 : 0);
            } else if (flags[2] == STRARRAY) {
                line += " [" + std::to_string(words) + " words]";
            }
            // The values were read relative to at() without moving the reader, so the payload is
            // stepped over once here.
            r.skip(size_t(words) * 8);
        } else if (w == VCAT_CHAIN || w == HCAT_CHAIN) {
            line += std::string(w == HCAT_CHAIN ? "HCAT_CHAIN " : "VCAT_CHAIN ") +
                    std::to_string(r.word());
        } else if (w == PLUSMINUS_CHAIN) {
            uint32_t n = r.word();
            line += "PLUSMINUS_CHAIN " + std::to_string(n);
            // A chain of n terms has n - 1 operators between them, hence the start at 1.
            for (uint32_t i = 1; i < n && r.more(); ++i) line += " " + name_of(r.word());
        } else if (w == CALL_LOC) {
            line += "CALL_LOC " + std::to_string(r.word());
        } else if (w == MASSIGN) {
            line += "MASSIGN " + std::to_string(r.word());
        } else {
            const size_t at = r.offset() - 4;
            line += name_of(w);
            if (w == PRINT || w == LPRINT || w == WINPRINT || w == FORMAT) {
                char masks[40];
                uint32_t mask = r.word();
                std::snprintf(masks, sizeof(masks), " 0x%X %u", mask, r.word());
                line += masks;
            } else if (w == ITERVAL) {
                line += " " + std::to_string(r.word());
            }
            // Operands that the listing does not show are stepped over by the
            // word's layout, so that none is read as a word of its own.
            const size_t next = code_item_end(cp->base, at, size_t(end - cp->base));
            // Operands shown above are already behind the reader, so just the remaining distance
            // is skipped, and nothing when none is left.
            if (next > r.offset()) r.skip(next - r.offset());
        }
        out += line + "\n";
    }
    return out;
}
