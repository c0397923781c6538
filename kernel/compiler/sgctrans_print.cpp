// The print, lprint and format statements: their "/" options become the
// mask and value words that follow FORMAT, PRINT and LPRINT in the code.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler.h"
#include "compiler/sgctrans.h"
#include "compiler/sgctrans_print.h"
#include "error_numbers.h"
#include "opcodes.h"
#include "print.h"
#include "value.h"

namespace {

enum class OptionKind { plain, justify, flush_form_feed };

struct FormatOption {
    const char* word;
    uint32_t mask;
    uint32_t value;
    OptionKind kind;
};

constexpr uint32_t JUSTIFY_MASK = pfmask::STYLE | pfmask::LEFT | pfmask::SEPARATOR;
constexpr uint32_t HEADER_MASK = pfmask::ROW_HEADER | pfmask::AFTER | pfmask::ALWAYS;

constexpr uint32_t header(uint32_t code) {
    return code << pf::ROW_HEADER_SHIFT;
}

// Tried in this order; a justification option may carry a separator letter.
constexpr FormatOption OPTIONS[] = {
    {"STR", pfmask::STRING, 0, OptionKind::plain},
    {"SA", pfmask::STRARRAY, 0, OptionKind::plain},
    {"MAT", pfmask::MATRIX, 0, OptionKind::plain},
    {"LD", JUSTIFY_MASK, 4 | pf::LEFT, OptionKind::justify},
    {"LE", JUSTIFY_MASK, 3 | pf::LEFT, OptionKind::justify},
    {"LO", JUSTIFY_MASK, 2 | pf::LEFT, OptionKind::justify},
    {"LZ", JUSTIFY_MASK, 1 | pf::LEFT, OptionKind::justify},
    {"RD", JUSTIFY_MASK, 4, OptionKind::justify},
    {"RE", JUSTIFY_MASK, 3, OptionKind::justify},
    {"RO", JUSTIFY_MASK, 2, OptionKind::justify},
    {"RZ", JUSTIFY_MASK, 1, OptionKind::justify},
    {"M1", HEADER_MASK, header(1), OptionKind::plain},
    {"M2", HEADER_MASK, header(2), OptionKind::plain},
    {"M3", HEADER_MASK, header(3), OptionKind::plain},
    {"MB1", HEADER_MASK, header(1), OptionKind::plain},
    {"MB2", HEADER_MASK, header(2), OptionKind::plain},
    {"MB3", HEADER_MASK, header(3), OptionKind::plain},
    {"B1", HEADER_MASK, header(1) | pf::ALWAYS, OptionKind::plain},
    {"B2", HEADER_MASK, header(2) | pf::ALWAYS, OptionKind::plain},
    {"B3", HEADER_MASK, header(3) | pf::ALWAYS, OptionKind::plain},
    {"MA1", HEADER_MASK, header(1) | pf::AFTER, OptionKind::plain},
    {"MA2", HEADER_MASK, header(2) | pf::AFTER, OptionKind::plain},
    {"A1", HEADER_MASK, header(1) | pf::AFTER | pf::ALWAYS, OptionKind::plain},
    {"A2", HEADER_MASK, header(2) | pf::AFTER | pf::ALWAYS, OptionKind::plain},
    {"M0", pfmask::ROW_HEADER, header(0), OptionKind::plain},
    {"ON", pfmask::ON, pf::ON, OptionKind::plain},
    {"OFF", pfmask::ON, 0, OptionKind::plain},
    {"FLUSHFF", pfmask::FLUSH, pf::FLUSH, OptionKind::flush_form_feed},
    {"FLUSH", pfmask::FLUSH, pf::FLUSH, OptionKind::plain},
    {"NOFLUSH", pfmask::FLUSH, 0, OptionKind::plain},
};

constexpr uint32_t TARGET_MASK = pfmask::MATRIX | pfmask::STRING | pfmask::STRARRAY;

// The bits of a format word that the mask bits name.
uint32_t fields_of(uint32_t mask) {
    uint32_t f = 0;
    if (mask & pfmask::STYLE) f |= pf::STYLE_MASK;
    if (mask & pfmask::LEFT) f |= pf::LEFT;
    if (mask & pfmask::SEPARATOR) f |= pf::SEPARATOR_MASK;
    if (mask & pfmask::ROW_HEADER) f |= pf::ROW_HEADER_MASK;
    if (mask & pfmask::AFTER) f |= pf::AFTER;
    if (mask & pfmask::ALWAYS) f |= pf::ALWAYS;
    if (mask & pfmask::ON) f |= pf::ON;
    if (mask & pfmask::FLUSH) f |= pf::FLUSH;
    return f;
}

// Separator codes of the letters C, S, T and N; -1 for any other character.
int separator_code(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'C':
        return 2;
    case 'S':
        return 1;
    case 'T':
        return 3;
    case 'N':
        return 0;
    default:
        return -1;
    }
}

// Where the window expression of winprint ends when options follow it: at
// the blanks before a '/' and a letter outside quotes and brackets. The
// expression compiler would read "w /rd" as a division, as it reads "a / b"
// within one print item; null when no option follows.
char* window_options_start(char* text) {
    int depth = 0;
    for (char* p = text; *p; ++p) {
        if (*p == '"') {
            while (*++p && *p != '"')
                if (*p == '\\' && p[1]) ++p;
            if (!*p) return nullptr;
        } else if (*p == '(' || *p == '[' || *p == '{') {
            ++depth;
        } else if (*p == ')' || *p == ']' || *p == '}') {
            --depth;
        } else if (*p == ' ' && depth == 0) {
            const char* next = skip_blanks(p);
            if (*next == '/' && std::isalpha(static_cast<unsigned char>(next[1]))) return p;
        }
    }
    return nullptr;
}

// Reads every option at the cursor; 1, or 0 after a posted error.
int compile_format_options(cpd* cp, char** cursor, uint32_t* mask, uint32_t* value, int* form_feed,
                           uint32_t file_id, uint32_t line) {
    char* cur = skip_blanks(*cursor);
    // Options may stand apart by blanks and commas.
    for (char* next = skip_blanks_and_commas(cur); *next == '/';
         next = skip_blanks_and_commas(cur)) {
        cur = next;
        if (!compile_format_option(cp, &cur, mask, value, form_feed, file_id, line)) return 0;
        cur = skip_blanks(cur);
    }
    *cursor = cur;
    return 1;
}

} // namespace

int compile_format_option(cpd* cp, char** cursor, uint32_t* mask, uint32_t* value, int* form_feed,
                          uint32_t file_id, uint32_t line) {
    char* start = *cursor;
    // The first option whose word begins the text takes its own letters
    // only: "/rdx" is "/rd" followed by the text "x", "/flushf" is "/flush"
    // followed by "f".
    for (const FormatOption& option : OPTIONS) {
        const size_t n = std::strlen(option.word);
        if (strncasecmp(start + 1, option.word, n) != 0) continue;
        char* end = start + 1 + n;
        uint32_t v = option.value;
        if (option.kind == OptionKind::justify) {
            // A separator letter is taken when one follows; else a blank.
            int separator = separator_code(*end);
            if (separator < 0)
                separator = 1;
            else
                ++end;
            v |= uint32_t(separator) << pf::SEPARATOR_SHIFT;
        }
        *value = (*value & ~fields_of(option.mask)) | v;
        *mask |= option.mask;
        if (option.mask & pfmask::FLUSH) *form_feed = option.kind == OptionKind::flush_form_feed;
        *cursor = end;
        return 1;
    }
    const char* end = start + 1;
    while (std::isalnum(static_cast<unsigned char>(*end))) ++end;
    const size_t length = size_t(end - start);
    char text[40];
    std::snprintf(text, sizeof(text), "%.*s", int(length < 39 ? length : 39), start);
    return compiler_post_error(cp, ERR_SYNTAX, text, file_id, line);
}

int compile_format_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    uint32_t mask = 0;
    uint32_t value = 0;
    int form_feed = 0;
    char* cur = *cursor;
    if (!compile_format_options(cp, &cur, &mask, &value, &form_feed, file_id, line)) return 0;
    if (!(mask & TARGET_MASK)) mask |= pfmask::MATRIX;
    if (*cur) {
        // Width and precision: the handler checks that exactly two came.
        mask |= pfmask::OPERANDS;
        int r = compile_command(cp, &cur, pos, 0, file_id, line);
        if (r != 1) return r;
    }
    if (emit_code_word(cp, pos, FORMAT) || emit_code_word(cp, pos, mask) ||
        emit_code_word(cp, pos, value))
        return -1;
    *cursor = cur;
    return 1;
}

int compile_print_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                            uint32_t line) {
    char* cur = skip_blanks(*cursor);
    if (*cur == '\\') return compiler_post_error(cp, ERR_SYNTAX, cur, file_id, line);
    const bool window = opcode == WINPRINT;
    if (window) {
        // The window the items go to comes first.
        if (!*cur || std::strchr("/$;", *cur))
            return compiler_post_error(cp, ERR_SYNTAX, cur, file_id, line);
        cp->assign_state = 2;
        // The window's text ends where its options begin.
        char* options = window_options_start(cur);
        const char kept = options ? *options : 0;
        if (options) *options = '\0';
        int r = compile_expression(cp, &cur, pos, EXPR_LIST_ITEM, cp->proc_open, file_id, line);
        if (options) *options = kept;
        if (r != 1) return r;
        if (emit_code_word(cp, pos, BEGWINPRINT)) return -1;
    }
    uint32_t mask = 0;
    uint32_t value = 0;
    int form_feed = 0;
    if (!compile_format_options(cp, &cur, &mask, &value, &form_feed, file_id, line)) return 0;
    if (!(mask & TARGET_MASK)) mask |= pfmask::MATRIX;
    // The flush belongs to the statement's closing words only.
    const uint32_t item_mask = mask & ~pfmask::FLUSH;
    const uint32_t item_value = value & ~pf::FLUSH;
    bool ended_by_semicolon = false;
    while (true) {
        cur = skip_blanks(cur);
        if (!*cur) break;
        if (*cur == ';') {
            ended_by_semicolon = true;
            break;
        }
        uint32_t m = item_mask;
        uint32_t v = item_value;
        if (*cur == '$' && cur[1] && !std::strchr("+~|<=>!/", cur[1])) {
            // "$x" shows the element bytes as characters.
            ++cur;
            m |= pfmask::STYLE;
            v &= ~pf::STYLE_MASK;
        }
        cp->assign_state = 2;
        char* before = cur;
        int r = compile_expression(cp, &cur, pos, EXPR_LIST_ITEM, cp->proc_open, file_id, line);
        if (r != 1) return r;
        if (emit_code_word(cp, pos, uint32_t(opcode)) || emit_code_word(cp, pos, m) ||
            emit_code_word(cp, pos, v))
            return -1;
        if (*cur == ',') ++cur;
        if (cur == before) return compiler_post_error(cp, ERR_SYNTAX, cur, file_id, line);
    }
    // A window's list ended by ';' has no closing text.
    if (window && ended_by_semicolon) {
        *cursor = cur;
        return emit_code_word(cp, pos, ENDWINPRINT) ? -1 : 1;
    }
    // The closing text: the line end, if any, then the form feed of flushff.
    const char* closing = ended_by_semicolon ? (form_feed ? "\f" : "") : form_feed ? "\n\f" : "\n";
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, closing, file_id, line)) return -1;
    // The closing text prints raw (on clear) with the statement's flush.
    if (emit_code_word(cp, pos, uint32_t(opcode)) ||
        emit_code_word(cp, pos, pfmask::ON | pfmask::STRING | pfmask::FLUSH) ||
        emit_code_word(cp, pos, value & pf::FLUSH))
        return -1;
    if (window && emit_code_word(cp, pos, ENDWINPRINT)) return -1;
    *cursor = cur;
    return 1;
}
