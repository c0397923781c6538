// Compilers of the screen and closeall statements: an opcode and, for screen,
// its mode word.
#include <strings.h>

#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>

#include "compiler.h"
#include "compiler/saveload.h"
#include "compiler/sgctrans_clear.h"
#include "compiler/sgctrans_screen.h"
#include "error_numbers.h"
#include "executer.h"
#include "globals.h"
#include "opcodes.h"
#include "text_util.h"

// The mode starts as the query, so a bare statement needs no branch of its own: it emits SCREEN
// and SCREEN_MODE_QUERY, while "screen off" emits SCREEN and SCREEN_MODE_OFF. The mode word is
// emitted before the check for trailing text, so a statement refused there has already written
// both words.
int compile_screen_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    if (emit_code_word(cp, pos, SCREEN)) return -1;
    char* p = skip_blanks(*cursor);
    // The options are matched as prefixes, without regard to case.
    static const struct {
        const char* word;
        uint32_t mode;
    } options[] = {{"ON", SCREEN_MODE_ON}, {"OFF", SCREEN_MODE_OFF}, {"OUT", SCREEN_MODE_OUT}};
    uint32_t mode = SCREEN_MODE_QUERY;
    if (*p) {
        bool known = false;
        // None of the three words is a prefix of another, so the table order does not affect the
        // match. An added word that begins with an existing one would have to stand before it.
        for (const auto& o : options) {
            const size_t n = std::strlen(o.word);
            if (strncasecmp(p, o.word, n) == 0) {
                mode = o.mode;
                p += n;
                known = true;
                break;
            }
        }
        if (!known) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    if (emit_code_word(cp, pos, mode)) return -1;
    p = skip_blanks(p);
    *cursor = p;
    // Prefix matching lets "only" pass as ON; the leftover "ly" is caught here, as is a second
    // option.
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}

// Each pass of the loop emits the opcode again with one option word, so every option is a complete
// instruction: "off, reset" becomes opcode, 1, opcode, 3.
int compile_output_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line) {
    // The option words of output and comlog, each with its own opcode word.
    enum : uint32_t { OFF = 1, ON = 2, RESET = 3, SHOW = 4, SET_FILE = 5 };
    char* p = skip_blanks(*cursor);
    bool first = true;
    do {
        if (emit_code_word(cp, pos, uint32_t(opcode))) return -1;
        // Text can be empty on the first pass alone, because the loop condition ends the later
        // ones. The bare statement becomes the opcode and 4.
        if (first && !*p) return emit_code_word(cp, pos, SHOW) ? -1 : 1;
        first = false;
        if (strncasecmp(p, "OFF", 3) == 0) {
            p += 3;
            if (emit_code_word(cp, pos, OFF)) return -1;
        } else if (strncasecmp(p, "ON", 2) == 0) {
            p += 2;
            if (emit_code_word(cp, pos, ON)) return -1;
        } else if (strncasecmp(p, "FILE", 4) == 0) {
            p = skip_blanks(p + 4);
            // Without "=", the word asks for the state and p stays on the text that follows, which
            // the next pass reads as an option: "file reset" gives opcode, 4, opcode, 3.
            if (*p != '=') {
                if (emit_code_word(cp, pos, SHOW)) return -1;
            } else {
                p = skip_blanks(p + 1);
                // The returned pointer must replace *pos before anything more is emitted, as the
                // buffer may have moved. When it is null, the status is set and no message is
                // posted here.
                char* room = program_buffer_grow(cp, *pos, 90);
                if (!room) {
                    cp->status = 1;
                    return 0;
                }
                *pos = room;
                if (emit_code_word(cp, pos, SET_FILE)) return -1;
                // The file: "^" and a string variable, or a file-name token.
                char name[1024];
                // These defaults describe a literal file name. The caret branch overwrites both,
                // so one operand call below serves the two forms.
                uint32_t code = STRCON_ORVIK;
                uint64_t reference = 0;
                if (*p == '^') {
                    ++p;
                    // The variable name is limited to 32 although the buffer is larger; the buffer
                    // is shared with the file-name branch.
                    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
                        compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
                        *cursor = p;
                        return 0;
                    }
                    reference = compile_string_name_ref(cp, name, GLOBAL_FIND_ONLY, &code,
                                                        file_id, line);
                    if (!reference) {
                        *cursor = p;
                        return 0;
                    }
                } else if (!read_file_name_token(cp, &p, name, file_id, line)) {
                    compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
                    *cursor = p;
                    return 0;
                }
                if (!emit_string_operand(cp, pos, code, reference, name, file_id, line)) return -1;
            }
        } else if (strncasecmp(p, "RESET", 5) == 0) {
            p += 5;
            if (emit_code_word(cp, pos, RESET)) return -1;
        } else {
            compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
            *cursor = p;
            return 0;
        }
        // Blanks and commas both separate options, and the cursor moves on after each one
        // compiled.
        p = skip_blanks_and_commas(p);
        *cursor = p;
    } while (*p);
    return 1;
}

// CLOSEA is emitted ahead of the code for clear, so the files are closed before the handle
// variables are cleared. The cursor is moved to the first name beforehand because the clear
// compiler reads from there.
int compile_closeall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                               uint32_t line) {
    if (emit_code_word(cp, pos, CLOSEA)) return -1;
    char* p = skip_blanks(*cursor);
    *cursor = p;
    // The handle variables that may follow are cleared as by clear.
    if (*p) return compile_clear_statement(cp, cursor, pos, 0, file_id, line);
    return 1;
}

namespace {

// The last file given to `ed` without "=": a bare `ed` edits it again.
// Compilations are serialised by the compile mutex, so it needs no lock.
char remembered_edit_file[1024];

} // namespace

// The operand's code precedes the opcode and mode. The modes are 1 for dos with a command, 2 for
// ed with a file, 3 for "=" with text and 4 for "=" alone; "ed = x" thus gives the string "x",
// EDEX, 3.
int compile_ed_dos_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line) {
    char* p = skip_blanks(*cursor);
    const bool ed = opcode == EDEX;
    uint32_t mode = ed ? 2 : 1;
    if (*p == '^') {
        // The operand is the value of the expression after the caret.
        char* e = p + 1;
        cp->assign_state = 2;
        int r = compile_expression(cp, &e, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        // Results 0 and -1 pass through unchanged, so the caller can still tell a compile error
        // from a failed emit.
        if (r != 1) return r;
        e = skip_blanks(e);
        *cursor = e;
        if (*e) return compiler_post_error(cp, ERR_SYNTAX, e, file_id, line);
        return (emit_code_word(cp, pos, uint32_t(opcode)) || emit_code_word(cp, pos, mode)) ? -1
                                                                                            : 1;
    }
    const char* text = p;
    if (!*p) {
        // Mode 0 is the one form with no operand before the opcode.
        if (!ed) {
            *cursor = p;
            return (emit_code_word(cp, pos, DOS) || emit_code_word(cp, pos, 0)) ? -1 : 1;
        }
        // The mode stays 2, as for a named file. Until an ed has named a file, the remembered text
        // is empty.
        text = remembered_edit_file;
    } else if (ed && *p == '=') {
        // The "=" form leaves the remembered file alone, so a later bare ed still edits the last
        // file named.
        text = skip_blanks(p + 1);
        mode = *text ? 3 : 4;
    } else if (ed) {
        // A name given through a caret returns earlier and is not remembered. The copy holds at
        // most 1023 characters; the operand below is made from the statement text itself.
        std::snprintf(remembered_edit_file, sizeof remembered_edit_file, "%s", p);
    }
    *cursor = p + std::strlen(p);
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text, file_id, line)) return 0;
    return (emit_code_word(cp, pos, uint32_t(opcode)) || emit_code_word(cp, pos, mode)) ? -1 : 1;
}

// All three forms leave one string operand ahead of MISSTRNG. Only the quoted form decodes
// escapes; a bare word is taken as written.
int compile_msym_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (*p == '^') {
        char* e = p + 1;
        cp->assign_state = 2;
        int r = compile_expression(cp, &e, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        if (r != 1) return r;
        e = skip_blanks(e);
        *cursor = e;
        if (*e) return compiler_post_error(cp, ERR_SYNTAX, e, file_id, line);
        return emit_code_word(cp, pos, MISSTRNG) ? -1 : 1;
    }
    std::string text;
    char* end = p;
    if (*p == '"') {
        const char* s = p + 1;
        while (*s && *s != '"') {
            // The test of s[1] keeps a backslash at the very end from being decoded past the
            // terminator. An escaped quote is consumed by the decoder and so does not close the
            // literal.
            if (*s == '\\' && s[1])
                text += char(decode_escape_sequence(&s));
            else
                text += *s++;
        }
        if (*s != '"') return compiler_post_error(cp, ERR_STRING_NOT_CLOSED, p, file_id, line);
        end = const_cast<char*>(s + 1);
    } else {
        while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
        text.assign(p, end);
    }
    char* rest = skip_blanks(end);
    *cursor = rest;
    // Empty text covers both a bare msym and a pair of quotes with nothing between. A second bare
    // word also ends here: "a b" takes "a" and leaves "b".
    if (text.empty() || *rest) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text.c_str(), file_id, line)) return 0;
    return emit_code_word(cp, pos, MISSTRNG) ? -1 : 1;
}
