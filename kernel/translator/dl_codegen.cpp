// Code generation for the statements of a data loop: each statement becomes
// Orvik text in the body of the generated loop procedure, which runs once per
// block of rows held in x_x. Columns are fetched into locals of the same name
// before the first statement that reads them, assigned columns are stored
// back and new ones appended, and operators become their element-wise forms.
#include <strings.h>

#include <cstring>
#include <iterator>
#include <string>

#include "error_numbers.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

constexpr size_t REWRITE_LIMIT = 81869;

// The text after the first marker character, or after the keyword when the
// statement has no marker.
char* text_after_marker(char* text, char marker, const char* keyword) {
    if (char* m = marker ? std::strchr(text, marker) : nullptr) return m + 1;
    if (char* k = strcasestr(text, keyword)) return k + std::strlen(keyword);
    return text;
}

std::string literal_of(const char* name) {
    char lit[36];
    dataset_name_literal(name, lit);
    return lit;
}

bool kind_in(char kind, const char* kinds) {
    return kind && std::strchr(kinds, kind);
}

// Writes a built line, wrapped when it is long.
void write_built(TranslatorState* st, std::string line) {
    write_line_maybe_wrapped(st, st->temp, line.data());
}

// "a"$|"b"$| ... for the names, with the last "$|" replaced by ";\n".
std::string quoted_list(std::string head, const std::vector<std::string>& names) {
    for (const std::string& n : names) head += "\"" + n + "\"$|";
    head.replace(head.size() - 2, 2, ";\n");
    return head;
}

void gen_assignment(TranslatorState* st, void (*parser)(TranslatorState*), char marker,
                    const char* keyword, int mode) {
    const int errors = st->error_count;
    parser(st);
    if (st->error_count != errors) return;
    emit_column_fetches(st);
    prepare_work_copy(st, false);
    dot_logical_words(st);
    emit_elementwise_statement(text_after_marker(st->work, marker, keyword), st, mode);
}

void gen_make(TranslatorState* st) {
    gen_assignment(st, parse_make, '#', "make", 0);
}
void gen_make_string(TranslatorState* st) {
    gen_assignment(st, parse_make_string, '$', "make", 0);
}
void gen_vector(TranslatorState* st) {
    gen_assignment(st, parse_vector, '#', "vector", 12);
}
void gen_vector_string(TranslatorState* st) {
    gen_assignment(st, parse_vector_string, '$', "vector", 13);
}

void gen_other(TranslatorState* st) {
    const int errors = st->error_count;
    parse_other(st);
    if (st->error_count != errors) return;
    emit_column_fetches(st);
    prepare_work_copy(st, false);
    // The type marker of a typed assignment is not Orvik: it becomes a blank.
    string_state_step(-1);
    for (char* p = st->work; *p; ++p) {
        const bool quoted = string_state_step(static_cast<unsigned char>(*p)) != 0;
        if (quoted || !std::strchr("#$=", *p)) continue;
        if (*p != '=') *p = ' ';
        break;
    }
    string_state_step(-1);
    dot_logical_words(st);
    emit_elementwise_statement(st->work, st, 0);
}

void gen_passthrough(TranslatorState* st) {
    const char* p = st->statement;
    while (*p == ' ' || *p == '#') ++p;
    write_format(st, st->temp, "        %s", p);
}

void gen_row_choice(TranslatorState* st, void (*parser)(TranslatorState*), const char* keyword,
                    const char* call) {
    const int errors = st->error_count;
    parser(st);
    if (st->error_count != errors) return;
    emit_column_fetches(st);
    emit_column_store_back(st);
    emit_new_column_append(st);
    st->variables.clear();
    if (fold_case_enabled()) fold_case_outside_strings(st->statement);
    const char* rest = text_after_marker(st->statement, '\0', keyword);
    std::string text = std::string(call) + rest;
    const size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) text.replace(semicolon, std::string::npos, ");\n");
    std::memset(st->work, 0, STATEMENT_LIMIT + 1);
    text.copy(st->work, std::min(text.size(), size_t(STATEMENT_LIMIT)));
    dot_logical_words(st);
    emit_elementwise_statement(st->work, st, 0);
    emit_skip_empty_block(st);
}

void gen_select(TranslatorState* st) {
    gen_row_choice(st, parse_select, "select", "x_x = selif (x_x,");
}
void gen_delete(TranslatorState* st) {
    gen_row_choice(st, parse_delete, "delete", "x_x = delif (x_x,");
}

// Blanks the new and assigned entries whose name is (or is not) listed.
void blank_assigned(TranslatorState* st, const NameList& list, bool listed) {
    for (LoopVariableEntry& e : st->variables)
        if (kind_in(e.kind, "#$+NS") && in_list(list, e.name) == listed) e.kind = ' ';
}

void gen_keep(TranslatorState* st) {
    const int errors = st->error_count;
    parse_keep(st);
    if (st->error_count != errors) return;
    blank_assigned(st, st->keep, false);
    emit_new_column_append(st);
    std::vector<std::string> names;
    for (const LoopVariableEntry& e : st->keep)
        names.push_back(e.kind == '$' ? std::string(e.name) : literal_of(e.name));
    if (names.empty()) return;
    write_built(st, quoted_list("        x_keep = ", names));
    emit_index_lookup(st, "x_keep", "x_vname", "    ");
    write_text(st, st->temp, "        x_x = x_x[.,x_cv];\n");
    write_text(st, st->temp, "        x_vname = x_keep;\n");
}

void gen_drop(TranslatorState* st) {
    const int errors = st->error_count;
    parse_drop(st);
    if (st->error_count != errors) return;
    blank_assigned(st, st->drop, true);
    emit_new_column_append(st);
    std::vector<std::string> names;
    for (const LoopVariableEntry& e : st->drop) names.push_back(literal_of(e.name));
    if (names.empty()) return;
    if (names.size() == 1) names.emplace_back();
    write_built(st, quoted_list("        x_drop = ", names));
    write_text(st, st->temp, "        x_keep = setdifsa( upper(x_vname), upper(x_drop) );\n");
    emit_index_lookup(st, "x_keep", "x_vname", "    ");
    write_text(st, st->temp, "        x_keep = x_keep[uniqindx(x_cv,1)];\n");
    emit_index_lookup(st, "x_keep", "x_vname", "    ");
    write_text(st, st->temp, "        x_x = x_x[.,x_cv];\n");
    write_text(st, st->temp, "        x_vname = x_keep;\n");
}

std::string trim_blanks(const char* w) {
    std::string s(w);
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// code and recode: a target, values and conditions become a call of the
// library's code or recode procedure.
void gen_conditional(TranslatorState* st, void (*parser)(TranslatorState*), char marker,
                     const char* keyword, bool recode, const char* no_default) {
    const int errors = st->error_count;
    parser(st);
    if (st->error_count != errors) return;
    emit_column_fetches(st);
    prepare_work_copy(st, false);
    char* text = text_after_marker(st->work, marker, keyword);
    const bool has_default = std::strstr(text, "default") != nullptr;
    mark_code_keywords(text);
    char* save = nullptr;
    const char* target = strtok_r(text, "\x01", &save);
    if (!target) {
        post_counted(st, recode ? ERR_RECODE_SYNTAX : ERR_CODE_SYNTAX);
        return;
    }
    std::string s = recode ? std::string(target) + " = recode( " + target + ",\n\n"
                           : std::string(target) + " = code(\n\n";
    std::string values;
    if (!recode) {
        const char* d = has_default ? strtok_r(nullptr, "\x01", &save) : nullptr;
        values = d ? "(" + std::string(d) + ")|" : std::string(no_default);
    }
    for (;;) {
        const char* value = strtok_r(nullptr, "\x01", &save);
        const char* condition = value ? strtok_r(nullptr, "\x01", &save) : nullptr;
        if (!condition) {
            post_counted(st, recode ? ERR_RECODE_SYNTAX : ERR_CODE_SYNTAX);
            return;
        }
        values += "(" + trim_blanks(value) + ")|";
        while (*condition == ' ') ++condition;
        if (const char* semicolon = std::strchr(condition, ';')) {
            s += "(" + std::string(condition, semicolon) + "),\n";
            break;
        }
        s += "(" + std::string(condition) + ")~\n";
    }
    if (recode) {
        values.pop_back();
        s += "\n            " + values + " );\n";
    } else {
        const size_t bar = values.find('|');
        s += "\n            " + values.substr(bar + 1) + values.substr(0, bar) + " );\n";
    }
    std::memset(st->work, 0, STATEMENT_LIMIT + 1);
    s.copy(st->work, std::min(s.size(), size_t(STATEMENT_LIMIT)));
    dot_logical_words(st);
    emit_elementwise_statement(st->work, st, 0);
}

void gen_code(TranslatorState* st) {
    gen_conditional(st, parse_code, '#', "code", false, "(999)|");
}
void gen_code_string(TranslatorState* st) {
    gen_conditional(st, parse_code_string, '$', "code", false, "(\"999\")|");
}
void gen_recode(TranslatorState* st) {
    gen_conditional(st, parse_recode, '#', "recode", true, "");
}
void gen_recode_string(TranslatorState* st) {
    gen_conditional(st, parse_recode_string, '$', "recode", true, "");
}

bool word_char(char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

void dataset_name_literal(const char* name, char* out) {
    std::strncpy(out, name, 35);
    out[35] = '\0';
    if (fold_case_enabled())
        for (char* p = out; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}

void emit_index_lookup(TranslatorState* st, const char* names, const char* list,
                       const char* indent) {
    write_format(st, st->temp, "%s    x_cv = x_indsav(%s,%s,%u);\n", indent, names, list, st->line);
    write_format(st, st->temp, "%s    if ismiss(x_cv); end; endif;\n", indent);
}

void emit_statement_comment(TranslatorState* st) {
    std::string text = comment_text(st->statement);
    if (text.size() >= 2)
        text.replace(text.size() - 2, 2, " */\n");
    else
        text += " */\n";
    write_text(st, st->temp, ("\n        /* " + text).c_str());
    if (st->srcline) write_format(st, st->temp, "        #srcline(%u)\n", st->line);
}

void emit_column_fetches(TranslatorState* st) {
    for (size_t i = 0; i < st->variables.size(); ++i) {
        if (st->variables[i].kind != '-') continue;
        const std::string name = st->variables[i].name;
        clear_kind_of_name(st, name.c_str(), '-');
        emit_index_lookup(st, ("\"" + name + "\"").c_str(), "x_vname", "    ");
        write_format(st, st->temp, "        %s = x_x[.,x_cv];\n", name.c_str());
    }
    clear_kind(st, '-');
}

void emit_column_store_back(TranslatorState* st) {
    for (LoopVariableEntry& e : st->variables) {
        if (!kind_in(e.kind, "+nsNS")) continue;
        if (is_new_variable(st, e.name)) {
            e.kind = ' ';
            continue;
        }
        emit_index_lookup(st, ("\"" + std::string(e.name) + "\"").c_str(), "x_vname", "    ");
        write_format(st, st->temp, "        x_x[.,x_cv] = %s;\n", e.name);
    }
    clear_kind(st, '+');
}

void emit_new_column_append(TranslatorState* st) {
    std::string data = "        x_x = x_x", names = "        x_vname = x_vname";
    bool any = false;
    for (const LoopVariableEntry& e : st->variables) {
        if (!is_new_variable(st, e.name)) continue;
        data += "~" + std::string(e.name);
        names += "$|\"" + (e.kind == '#' ? literal_of(e.name) : std::string(e.name)) + "\"";
        any = true;
    }
    if (any) {
        write_built(st, data + ";\n");
        write_built(st, names + ";\n");
    }
    clear_kind(st, '#');
    clear_kind(st, '$');
}

void emit_skip_empty_block(TranslatorState* st) {
    write_text(st, st->temp, "        if scalmiss(x_x);\n");
    write_text(st, st->temp, "            continue;\n");
    write_text(st, st->temp, "        endif;\n");
}

void dot_logical_words(TranslatorState* st) {
    char* text = st->work;
    for (const char* word : {"not", "and", "or", "xor", "eqv"}) {
        const size_t n = std::strlen(word);
        string_state_step(-1);
        size_t fed = 0;
        bool in_string = false;
        for (char* p = std::strstr(text, word); p; p = std::strstr(p, word)) {
            const size_t at = size_t(p - text);
            for (; fed < at; ++fed)
                in_string = string_state_step(static_cast<unsigned char>(text[fed])) != 0;
            const char before = at ? text[at - 1] : ' ';
            if (before != '.' && !word_char(before) && !word_char(p[n]) && !in_string &&
                std::strlen(text) + 1 < size_t(STATEMENT_LIMIT)) {
                std::memmove(p + 1, p, std::strlen(p) + 1);
                *p = '.';
                // The inserted '.' is no string character: step past it.
                in_string = string_state_step('.') != 0;
                ++fed;
            }
            p = text + at + 2;
        }
        string_state_step(-1);
    }
}

void emit_elementwise_statement(const char* text, TranslatorState* st, int mode) {
    while (*text == ' ') ++text;
    std::string out = "        ";
    const char* p = text;
    if (mode == 12 || mode == 13) {
        if (const char* eq = std::strchr(text, '=')) {
            out.append(text, size_t(eq - text) + 1);
            out += " zeros(rows(x_x),1) ";
            out += mode == 13 ? "$+" : "+";
            p = eq + 1;
        }
    }
    string_state_step(-1);
    for (; *p && out.size() < REWRITE_LIMIT; ++p) {
        const char c = *p;
        const bool quoted = string_state_step(static_cast<unsigned char>(c)) != 0;
        if (!quoted && std::strchr("/<>*$=", c) && c) {
            const char before = p > text ? p[-1] : '\0';
            const char after = p[1];
            const bool lone_assign = c == '=' && after != '=';
            if (before != '$' && before != '.' && before != '=' && after != '+' && after != '-' &&
                !lone_assign)
                out += '.';
        }
        out += c;
    }
    string_state_step(-1);
    write_text(st, st->temp, out.c_str());
}

void generate_statement_of_kind(TranslatorState* st, int kind) {
    using Generator = void (*)(TranslatorState*);
    static const Generator GENERATORS[] = {
        gen_other,       gen_other,      nullptr,        gen_make,          gen_make_string,
        gen_keep,        gen_drop,       gen_select,     gen_delete,        nullptr,
        gen_passthrough, nullptr,        gen_vector,     gen_vector_string, gen_code,
        gen_code_string, gen_recode,     gen_recode_string, nullptr,        nullptr,
    };
    static_assert(std::size(GENERATORS) == DL_LAG + 1);
    if (kind == DL_DATALOOP) {
        emit_loop_procedure_head(st);
        return;
    }
    if (kind == DL_ENDATA) {
        emit_loop_procedure_tail(st);
        return;
    }
    if (kind < 0 || kind > DL_LAG || !GENERATORS[kind]) return;
    emit_statement_comment(st);
    GENERATORS[kind](st);
}

} // namespace dataloop
