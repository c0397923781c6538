// Keyword-argument binding: a call of a procedure whose last parameters have
// defaults may give arguments by position, by name (f(x, maxit = 50)) or
// leave trailing ones out. The executer receives arguments in parameter
// order only, so the call's argument text is rewritten here into that order
// with the defaults filled in; defaults are compiled at each call site.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/opemit.h"
#include "error_numbers.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"

namespace {

constexpr size_t RECORD_SIZE = 296;
constexpr size_t TEXT_LIMIT = 8181;

struct DefaultRecord {
    std::string name;
    std::string text; // empty: no default
};

struct Argument {
    std::string text;
    int record = -1; // named: the keyword record it sets
};

size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string trimmed(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return std::string(begin, size_t(end - begin));
}

// A stored default is written in the literal forms that the default checker
// reads, two of which an expression does not: the missing value as a lone
// "." (an expression writes it {.}) and a quote doubled inside a string (an
// expression writes \"). The call's text gets the expression's forms.
std::string default_as_expression(const std::string& t) {
    auto digit = [&](size_t i) {
        return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));
    };
    std::string out;
    int braces = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            out += c;
            for (++i; i < t.size(); ++i) {
                if (t[i] == '\\' && i + 1 < t.size()) {
                    out += t[i];
                    out += t[++i];
                } else if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                    out += "\\\"";
                    ++i;
                } else {
                    out += t[i];
                    if (t[i] == '"') break;
                }
            }
            continue;
        }
        if (c == '{') ++braces;
        if (c == '}') --braces;
        if (c == '.' && braces == 0 && !digit(i + 1) && !(i > 0 && digit(i - 1))) {
            out += "{.}";
            continue;
        }
        out += c;
    }
    return out;
}

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    compiler_post_error(cp, number, near, file_id, line);
    return 0;
}

} // namespace

int bind_keyword_arguments(cpd* cp, uint32_t file_id, uint32_t line, const char* cursor,
                           const void* block, uint32_t type_word, uint64_t block_length,
                           char** text, const char** end) {
    *text = nullptr;
    if (!block) return -1;
    const auto* header = static_cast<const CompiledProcedure*>(block);
    const uint32_t p_count = header->keyword_defaults;
    const int n = int((type_word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK);
    const uint64_t offset = header->keyword_default_offset;
    if (p_count < 1 || uint32_t(n) < p_count || offset < 64 ||
        (block_length > 0 && offset + RECORD_SIZE * p_count > block_length))
        return -1;
    std::vector<DefaultRecord> records(p_count);
    for (uint32_t i = 0; i < p_count; ++i) {
        const char* r = static_cast<const char*>(block) + offset + RECORD_SIZE * i;
        uint32_t len;
        std::memcpy(&len, r + 36, 4);
        records[i].name.assign(r, strnlen(r, 32));
        records[i].text = default_as_expression(std::string(r + 40, std::min<uint32_t>(len, 255)));
    }
    const int positional_only = n - int(p_count);

    const char* p = skip_blanks(cursor + 1);
    if (*p == ')') {
        if (positional_only > 0) return -1;
        std::string out = "(";
        for (uint32_t i = 0; i < p_count; ++i) {
            if (records[i].text.empty())
                return post(cp, ERR_MISSING_KEYWORD, records[i].name.c_str(), file_id, line);
            out += (i ? ", " : "") + records[i].text;
        }
        out += ")";
        *text = strdup(out.c_str());
        *end = p + 1;
        return *text ? 1 : 0;
    }

    std::vector<Argument> args;
    std::vector<bool> set(p_count, false);
    bool any_named = false;
    while (*p && *p != ')' && int(args.size()) < n) {
        char name[33];
        const char* value = nullptr;
        Argument a;
        if (match_named_argument(p, name, &value)) {
            int found = -1;
            for (uint32_t i = 0; i < p_count && found < 0; ++i)
                if (strncasecmp(records[i].name.c_str(), name, 32) == 0) found = int(i);
            if (found < 0) {
                size_t best = SIZE_MAX;
                int candidate = -1;
                for (uint32_t i = 0; i < p_count; ++i) {
                    const size_t d = edit_distance(name, records[i].name);
                    if (d < best) {
                        best = d;
                        candidate = int(i);
                    }
                }
                const size_t len = std::strlen(name);
                const size_t threshold = len <= 5 ? 2 : len / 3;
                if (candidate >= 0 && best <= threshold) {
                    char near[112];
                    std::snprintf(near, sizeof near, "%s (did you mean %s?)", name,
                                  records[size_t(candidate)].name.c_str());
                    return post(cp, ERR_UNKNOWN_KEYWORD, near, file_id, line);
                }
                return post(cp, ERR_UNKNOWN_KEYWORD, name, file_id, line);
            }
            if (set[size_t(found)]) return post(cp, ERR_DUPLICATE_KEYWORD, name, file_id, line);
            set[size_t(found)] = true;
            any_named = true;
            const char* stop = find_argument_end(value);
            a.text = trimmed(value, stop);
            a.record = found;
            p = stop;
        } else {
            if (any_named) return post(cp, ERR_POSITIONAL_AFTER_KEYWORD, nullptr, file_id, line);
            const char* stop = find_argument_end(p);
            a.text = trimmed(p, stop);
            p = stop;
        }
        args.push_back(a);
        if (*p == ',') p = skip_blanks(p + 1);
    }
    if (*p == ')')
        *end = p + 1;
    else
        *end = p;
    const int m = int(args.size());
    if (!any_named && (m == n || m < positional_only)) return -1;

    std::string out = "(";
    auto append = [&](const std::string& t) {
        if (out.size() > 1) out += ", ";
        out += t;
        return out.size() <= TEXT_LIMIT;
    };
    for (int q = 0; q < positional_only; ++q) {
        if (q < m && args[size_t(q)].record < 0) {
            if (!append(args[size_t(q)].text))
                return post(cp, ERR_STATEMENT_TOO_LONG, nullptr, file_id, line);
            continue;
        }
        if (!any_named) return -1;
        char near[96];
        std::snprintf(near, sizeof near, "argument %d has no default value", q + 1);
        return post(cp, ERR_MISSING_REQUIRED_ARGUMENT, near, file_id, line);
    }
    for (uint32_t i = 0; i < p_count; ++i) {
        const int q = positional_only + int(i);
        const std::string* chosen = nullptr;
        for (const Argument& a : args)
            if (a.record == int(i)) chosen = &a.text;
        if (!chosen && q < m && args[size_t(q)].record < 0) chosen = &args[size_t(q)].text;
        if (!chosen) {
            if (records[i].text.empty())
                return post(cp, ERR_MISSING_KEYWORD, records[i].name.c_str(), file_id, line);
            chosen = &records[i].text;
        }
        if (!append(*chosen)) return post(cp, ERR_STATEMENT_TOO_LONG, nullptr, file_id, line);
    }
    out += ")";
    *text = strdup(out.c_str());
    return *text ? 1 : 0;
}

int compile_bound_arguments(cpd* cp, int64_t record, char** cursor, char** pos, uint32_t in_proc,
                            uint32_t file_id, uint32_t line) {
    const GlobalSymbolRecord* rec = cp->ws ? global_symbol_record(cp->ws, record) : nullptr;
    if (!rec || !rec->value.data || !(rec->value.type & 0x40000000u)) return 2;
    char* text = nullptr;
    const char* end = nullptr;
    int r = bind_keyword_arguments(cp, file_id, line, *cursor, rec->value.data, rec->value.type,
                                   uint64_t(rec->value.rows), &text, &end);
    if (r == -1) return 2;
    if (r == 0) return 0;
    char* c = text;
    r = compile_expression(cp, &c, pos, EXPR_ARGUMENTS, in_proc, file_id, line);
    std::free(text);
    if (r != 1) return r == 0 ? 0 : -1;
    *cursor = const_cast<char*>(end);
    return 1;
}
