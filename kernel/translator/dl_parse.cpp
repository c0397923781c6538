// The statements of a data loop: their classification, the parsers of each
// kind, and the name tables they fill (the loop's variables with their
// kinds, the procedures it calls, the columns it keeps and drops, its
// external names and its lags). Each loop is parsed twice: once to collect
// the names of the whole loop, once more statement by statement while its
// code is generated.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "enorvik.h"
#include "error_numbers.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

// Token delimiters: set A separates the names of an expression; set B adds
// the byte 1 that marks the keywords and top-level commas of code statements.
// The braces of a literal ({1 2}) delimit too, so that its elements are read
// as the numbers or names they are, never "{1" as a column's name.
const char SET_A[] = "( .*+-/%!#$<>|[]~^'=,;\t\r\n){}";
// The mark byte must be a delimiter here, so that next_word steps over a marked "with" or "for"
// exactly as it does over a blank.
const char SET_B[] = "( .*+-/%!#$<>|[]~^'=,;\t\r\n){}\x01";
const char WORD_DELIMS[] = " ;\t\r\n";
const char KEYWORD_DELIMS[] = " \t\r\n";

const char* const RESERVED_WORDS[] = {
    "code", "dataloop", "default", "delete", "drop",   "endata", "extern", "for",  "keep",
    "lag",  "listwise", "make",    "outtyp", "recode", "select", "vector", "with",
};

// These names go into the externals table before a loop is parsed, which keeps add_read_names and
// reads_column from taking them for columns of the input.
const char* const EXTERNAL_NAMES[] = {
    "x_in",  "x_out",  "x_name", "x_vname",  "x_tname", "x_fpin", "x_fpout", "x_cv",
    "x_keep", "x_drop", "x_x",    "x_nrow",   "x_ncol",  "x_outtyp", "x_shft", "x_lvar",
    "x_lval", "x_plag", "x_nlag", "x_i",      "x_iptr",  "x_n",    "x_ptrim", "x_ntrim",
};

// The next word of p between delimiters, NUL-terminated in place (strtok's
// way, so that a word's offset in the work buffer is its offset in the
// statement); null at the end.
char* next_word(char*& p, const char* delims) {
    // Leading delimiters are skipped, so empty words never come back: "a, , b" gives "a" and then
    // "b". The delimiter after a word is overwritten and lost, which is why add_loop_name looks
    // for a '(' in st->statement and not in the work buffer.
    p += std::strspn(p, delims);
    if (!*p) return nullptr;
    char* word = p;
    p += std::strcspn(p, delims);
    if (*p) *p++ = '\0';
    return word;
}

bool starts_with_digit(const char* w) {
    return std::isdigit(static_cast<unsigned char>(w[0])) != 0;
}

void copy_name(char* out, size_t size, const char* name) {
    std::strncpy(out, name, size - 1);
    out[size - 1] = '\0';
}

// Appends to a name table; an allocation failure is error 30.
template <class List, class Entry> void append(TranslatorState* st, List& list, const Entry& e) {
    // On failure the entry is simply missing from the list and the caller carries on; only the
    // posted error tells of it.
    try {
        list.push_back(e);
    } catch (const std::bad_alloc&) {
        post_counted(st, ERR_NO_MEMORY);
    }
}

// Rejects overlong and reserved names before copying, but does not look for duplicates. Callers
// that want unique names test in_list first; the variables table relies on repeats, since one name
// may hold both a '-' and an 'N' entry.
void add_named(TranslatorState* st, NameList& list, char kind, const char* name) {
    if (check_loop_name(st, name)) return;
    LoopVariableEntry e{};
    copy_name(e.name, sizeof e.name, name);
    e.kind = kind;
    append(st, list, e);
}

// The keyword of a statement, its first word delimited by white space and
// the form's marker, compared ignoring case.
bool keyword_is(char*& p, const char* keyword, char marker) {
    // The four white space characters fill places 0 to 3, the marker takes place 4, and the zeros
    // behind it still end the string. With '#' as the marker, "make# x" and "make #x" both yield
    // the keyword "make".
    char delims[8] = " \t\r\n";
    if (marker) delims[4] = marker;
    const char* w = next_word(p, delims);
    return w && strcasecmp(w, keyword) == 0;
}

// What a name must not be, in the order the assignment statements test it.
struct NameErrors {
    // The values are error numbers. A zero in existing switches that test off, for statements
    // whose target may already be a variable.
    uint32_t number, procedure, existing, external, string_constant;
};

// 0 when target may be the target, else the error posted.
uint32_t check_target(TranslatorState* st, const char* target, const NameErrors& e) {
    // The first test that matches decides, so one target posts at most one error. "2x" counts as a
    // number because only its first character is looked at.
    uint32_t error = 0;
    if (starts_with_digit(target))
        error = e.number;
    else if (in_list(st->reserved, target))
        error = e.procedure;
    else if (e.existing && in_list(st->variables, target))
        error = e.existing;
    else if (in_list(st->externals, target))
        error = e.external;
    else if (target[0] == '"')
        error = e.string_constant;
    if (error) post_counted(st, error, target);
    return error;
}

// Words that are no columns: numbers, strings, procedures, externals and
// names the table holds already.
bool is_listed_or_constant(const TranslatorState* st, const char* w) {
    return starts_with_digit(w) || w[0] == '"' || in_list(st->reserved, w) ||
           in_list(st->variables, w) || in_list(st->externals, w);
}

// The words after the target of an assignment: each name not yet known is
// a column the statement reads.
void add_read_names(TranslatorState* st, char*& p, const char* delims, bool known_tests) {
    // In "make x = a + a * 2" the target x is already in the table and is skipped, the first a is
    // added as '-', the second a is then found, and 2 is passed over as a number. With known_tests
    // set, a name that differs from a known variable only in case is passed over too.
    while (char* w = next_word(p, delims)) {
        if (is_listed_or_constant(st, w)) continue;
        if (known_tests && (is_new_variable(st, w) || is_plain_variable(st, w))) continue;
        add_loop_name(st, '-', w);
    }
}

struct AssignmentForm {
    const char* keyword;
    char kind; // '#' numeric, '$' string
    bool code; // the code statements mark their keywords
    uint32_t invalid;
    NameErrors errors;
};

// Shared by make, vector and code. The target is entered before the rest is read, so a target that
// appears in its own expression is not also recorded as a column to read.
void parse_assignment(TranslatorState* st, const AssignmentForm& f) {
    prepare_work_copy(st, true);
    // Masking has to come first: a "with" inside a string literal has by now become "!!!!" and
    // cannot be mistaken for the keyword.
    if (f.code) mark_code_keywords(st->work);
    char* p = st->work;
    if (!keyword_is(p, f.keyword, f.kind)) {
        post_counted(st, f.invalid);
        return;
    }
    const char* delims = f.code ? SET_B : SET_A;
    char* target = next_word(p, delims);
    if (!target) {
        post_counted(st, f.invalid);
        return;
    }
    if (check_target(st, target, f.errors)) return;
    add_loop_name(st, f.kind, target);
    // Limited to the first phase because add_keep_name accepts duplicates; a second parse would
    // list the target twice.
    if (st->phase == 1) add_keep_name(st, f.kind, target);
    add_read_names(st, p, delims, true);
}

constexpr NameErrors MAKE_ERRORS{ERR_MAKE_NUMBER, ERR_MAKE_PROCEDURE, ERR_MAKE_EXISTING,
                                 ERR_MAKE_EXTERNAL, ERR_MAKE_STRING_CONSTANT};
constexpr NameErrors VECTOR_ERRORS{ERR_VECTOR_NUMBER, ERR_VECTOR_PROCEDURE, ERR_VECTOR_EXISTING,
                                   ERR_VECTOR_EXTERNAL, ERR_VECTOR_STRING_CONSTANT};
constexpr NameErrors CODE_ERRORS{ERR_CODE_NUMBER, ERR_CODE_PROCEDURE, ERR_CODE_EXISTING,
                                 ERR_CODE_EXTERNAL, ERR_CODE_STRING_CONSTANT};
// The zero turns off the existing-variable test, since recoding a variable that is already in the
// table is the normal case.
constexpr NameErrors RECODE_ERRORS{ERR_RECODE_NUMBER, ERR_RECODE_PROCEDURE, 0,
                                   ERR_RECODE_EXTERNAL, ERR_RECODE_STRING_CONSTANT};
constexpr NameErrors LAG_ERRORS{ERR_LAG_NUMBER, ERR_LAG_PROCEDURE, 0, ERR_LAG_EXTERNAL,
                                ERR_LAG_STRING_CONSTANT};

// new_kind ('#' or '$') belongs to a variable the loop itself made, existing_kind ('N' or 'S') to
// one that is read and then changed. new_kind also serves as the marker of the keyword.
void parse_recode_form(TranslatorState* st, char new_kind, char existing_kind) {
    prepare_work_copy(st, true);
    // Looks at the masked copy, so the word inside a string literal does not count. It must run
    // before mark_code_keywords, which overwrites a free-standing "default" with mark bytes.
    if (std::strstr(st->work, "default")) {
        post_counted(st, ERR_RECODE_DEFAULT);
        return;
    }
    mark_code_keywords(st->work);
    char* p = st->work;
    if (!keyword_is(p, "recode", new_kind)) {
        post_counted(st, ERR_INVALID_RECODE);
        return;
    }
    char* target = next_word(p, SET_B);
    if (!target) {
        post_counted(st, ERR_INVALID_RECODE);
        return;
    }
    if (check_target(st, target, RECODE_ERRORS)) return;
    // An unknown target gets two entries, '-' because it must be read and then 'N' or 'S' because
    // it is assigned. A variable made earlier in the loop keeps its entries and only has their
    // kind set. A column already known gains the assigned entry next to the one it has.
    if (!in_list(st->variables, target)) {
        add_loop_name(st, '-', target);
        add_loop_name(st, existing_kind, target);
    } else if (is_new_variable(st, target)) {
        set_kind_of_name(st, new_kind, target);
    } else {
        add_loop_name(st, existing_kind, target);
    }
    add_read_names(st, p, SET_B, false);
}

// A word of a select or delete condition, or a later word of an ordinary
// statement, that names a column to read.
bool reads_column(const TranslatorState* st, const char* w) {
    // Unlike is_listed_or_constant this leaves out the variables table, because parse_other goes
    // on to look at the kinds: a name held only as 'N' or 'S' still needs a '-' entry.
    return !starts_with_digit(w) && w[0] != '"' && !in_list(st->reserved, w) &&
           !in_list(st->externals, w);
}

// There is no target here, so each word after the keyword is a candidate column.
void parse_row_choice(TranslatorState* st, const char* keyword, uint32_t invalid) {
    prepare_work_copy(st, true);
    char* p = st->work;
    if (!keyword_is(p, keyword, 0)) {
        post_counted(st, invalid);
        return;
    }
    add_read_names(st, p, SET_A, true);
}

} // namespace

bool fold_case_enabled() {
    return process_settings().dataloop_case != 0;
}

// Only A to Z change, one byte for one byte, so offsets into the text stay valid: X = "Ab" becomes
// x = "Ab".
void fold_case_outside_strings(char* text) {
    bool quoted = false;
    for (char* p = text; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
    }
}

// The length does not change and the quotes at both ends stay. An escaped quote inside the string
// is masked as well, so "a\"b" turns into "!!!!".
void mask_string_contents(char* text) {
    // The tracker's state is process-wide, so it is reset before use and again afterwards; a
    // string left open would otherwise carry over into the next text.
    string_state_step(-1);
    bool before = false;
    for (char* p = text; *p; ++p) {
        const bool after = string_state_step(static_cast<unsigned char>(*p)) != 0;
        // '!' is a delimiter in both sets, so a masked literal falls apart into words that begin
        // with a quote, and the parsers skip or refuse those by testing the first character.
        if (after && before) *p = '!';
        before = after;
    }
    string_state_step(-1);
}

// Works in place without changing the length. Unmarked, these three words would reach
// check_loop_name as column names and be refused as reserved words.
void mark_code_keywords(char* text) {
    auto separates = [](char c) {
        return c == ' ' || c == ',' || c == ';' || c == '\n' || c == '\r' || c == '\0';
    };
    for (const char* word : {"with", "default", "for"}) {
        const size_t n = std::strlen(word);
        for (char* p = std::strstr(text, word); p; p = std::strstr(p + n, word)) {
            // Both neighbours must be separators, so "forward" and "x_for" stay whole. The test
            // for the start of the text comes first because p[-1] does not exist there.
            if ((p == text || separates(p[-1])) && separates(p[n])) std::memset(p, 1, n);
        }
    }
    paren_depth_step(-1);
    string_state_step(-1);
    for (char* p = text; *p; ++p) {
        // Both trackers must see every character, so they are stepped before the test that skips
        // to the next one.
        const int depth = paren_depth_step(static_cast<unsigned char>(*p));
        const bool quoted = string_state_step(static_cast<unsigned char>(*p)) != 0;
        // A comma between the arguments of a call is left alone: in "f(a,b), 2" only the comma
        // after the closing parenthesis is marked, together with the blank that follows it.
        if (*p != ',' || depth != 0 || quoted) continue;
        *p = 1;
        for (char* q = p + 1; *q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'; ++q) *q = 1;
    }
    string_state_step(-1);
}

// Folding changes st->statement itself, not just the copy, so both texts agree. Every later change
// to the copy must keep its length, because add_loop_name uses a word's offset in st->work as its
// offset in st->statement.
void prepare_work_copy(TranslatorState* st, bool mask) {
    if (fold_case_enabled()) fold_case_outside_strings(st->statement);
    std::memcpy(st->work, st->statement, STATEMENT_LIMIT + 1);
    if (mask) mask_string_contents(st->work);
}

// Returns 1 when the name is refused, with the error already posted. The comparison is exact,
// against lower-case words.
int check_loop_name(TranslatorState* st, const char* name) {
    if (std::strlen(name) > size_t(LOOP_NAME_MAX)) {
        post_counted(st, ERR_INVALID_DATA, name);
        return 1;
    }
    for (const char* r : RESERVED_WORDS) {
        if (std::strcmp(r, name) == 0) {
            post_counted(st, ERR_RESERVED_WORD, name);
            return 1;
        }
    }
    return 0;
}

// Compares exactly, while the functions below that deal with kinds ignore case. The two can differ
// on the same name when case folding is off.
bool in_list(const NameList& list, const char* name) {
    for (const LoopVariableEntry& e : list)
        if (std::strcmp(e.name, name) == 0) return true;
    return false;
}

void add_variable(TranslatorState* st, char kind, const char* name) {
    add_named(st, st->variables, kind, name);
}
void add_keep_name(TranslatorState* st, char kind, const char* name) {
    add_named(st, st->keep, kind, name);
}
void add_drop_name(TranslatorState* st, const char* name) {
    add_named(st, st->drop, ' ', name);
}
void add_local_name(TranslatorState* st, const char* name) {
    add_named(st, st->locals, ' ', name);
}
void add_external_name(TranslatorState* st, const char* name) {
    add_named(st, st->externals, ' ', name);
}

void add_lag(TranslatorState* st, const char* name, int32_t lag) {
    if (check_loop_name(st, name)) return;
    LagEntry e{};
    copy_name(e.name, sizeof e.name, name);
    e.lag = lag;
    append(st, st->lags, e);
    // The range only ever widens: starting from 0 and 0, lags of 1, -2 and 3 leave max_lag at 3
    // and min_lag at -2.
    if (lag > st->max_lag) st->max_lag = lag;
    if (lag < st->min_lag) st->min_lag = lag;
}

// Both names are checked before anything is stored, so a pair is never entered with one refused
// name.
void add_lag_pair(TranslatorState* st, const char* name, const char* source) {
    if (check_loop_name(st, name) || check_loop_name(st, source)) return;
    LagPair e{};
    copy_name(e.name, sizeof e.name, name);
    copy_name(e.source, sizeof e.source, source);
    append(st, st->lag_pairs, e);
}

// st->reserved holds procedures and word operators, not the statement keywords of RESERVED_WORDS.
// Clearing it also forgets the procedures that add_loop_name collected from an earlier loop.
void init_reserved_names(TranslatorState* st) {
    st->reserved.clear();
    for (const char* name : {"pi", "not", "and", "or", "xor", "eqv"})
        add_named(st, st->reserved, ' ', name);
}

void init_external_names(TranslatorState* st) {
    st->externals.clear();
    for (const char* name : EXTERNAL_NAMES) add_external_name(st, name);
}

// A variable can have several entries of different kinds; here it appears once, at the place of
// its first entry and without a kind.
void build_locals_list(TranslatorState* st) {
    st->locals.clear();
    for (const LoopVariableEntry& e : st->variables)
        if (!in_list(st->locals, e.name)) add_local_name(st, e.name);
}

// An entry whose name is empty counts as removed; the others keep their order.
void compact_keep_list(TranslatorState* st) {
    NameList kept;
    for (const LoopVariableEntry& e : st->keep)
        if (e.name[0]) kept.push_back(e);
    st->keep.swap(kept);
}

int is_new_variable(const TranslatorState* st, const char* name) {
    for (const LoopVariableEntry& e : st->variables)
        if ((e.kind == '#' || e.kind == '$') && strcasecmp(e.name, name) == 0) return 1;
    return 0;
}

int is_plain_variable(const TranslatorState* st, const char* name) {
    // strchr also finds the terminating zero of its string, so a kind of 0 would match without the
    // separate test of e.kind.
    for (const LoopVariableEntry& e : st->variables)
        if (std::strchr("-+ns ", e.kind) && e.kind && strcasecmp(e.name, name) == 0) return 1;
    return 0;
}

// Table order decides when a name has several assigned kinds. 0 means that the name is absent or
// is only read.
char first_assigned_kind(const TranslatorState* st, const char* name) {
    for (const LoopVariableEntry& e : st->variables)
        if (e.kind != ' ' && e.kind != '-' && strcasecmp(e.name, name) == 0) return e.kind;
    return 0;
}

// Changes each entry of the name, '-' entries included, and the keep list as well, so that both
// tables agree on the type.
void set_kind_of_name(TranslatorState* st, char kind, const char* name) {
    for (NameList* list : {&st->variables, &st->keep})
        for (LoopVariableEntry& e : *list)
            if (strcasecmp(e.name, name) == 0) e.kind = kind;
}

void clear_kind_of_name(TranslatorState* st, const char* name, char kind) {
    for (LoopVariableEntry& e : st->variables)
        if (e.kind == kind && strcasecmp(e.name, name) == 0) e.kind = ' ';
}

// Entries are blanked, not erased: in_list still finds the name and is_plain_variable still
// accepts it.
void clear_kind(TranslatorState* st, char kind) {
    for (LoopVariableEntry& e : st->variables)
        if (e.kind == kind) e.kind = ' ';
}

// token must point into st->work, as next_word returns it; a pointer from elsewhere is refused
// with ERR_TOKEN_VERIFY. What follows the name in st->statement then decides between procedure and
// variable.
void add_loop_name(TranslatorState* st, char kind, const char* token) {
    const ptrdiff_t at = token - st->work;
    if (at < 0 || at >= STATEMENT_LIMIT) {
        post_counted(st, ERR_TOKEN_VERIFY, token);
        return;
    }
    // A name followed by '(' in the statement is a procedure.
    const char* after = st->statement + at + std::strlen(token);
    while (*after == ' ' || *after == '\t' || *after == '\r' || *after == '\n') ++after;
    // In "make x = sum (a)" the blank after sum is skipped and '(' is found, so sum joins
    // st->reserved and later uses of it are not read as columns. A '#' or '$' target in that
    // position is an error instead.
    if (*after == '(') {
        if (kind == '#' || kind == '$')
            post_counted(st, ERR_PROC_DEFINITION_NOT_ALLOWED, token);
        else if (!in_list(st->reserved, token))
            add_named(st, st->reserved, ' ', token);
    } else {
        add_variable(st, kind, token);
    }
    // A new string variable forces the output type to 8. An earlier choice of 2 or 4 is overridden
    // with an error posted; the kinds 's' and 'S' do not come here.
    if (kind == '$') {
        if (st->outtyp == 2 || st->outtyp == 4) post_counted(st, ERR_OUTTYP_OVERRIDE);
        st->outtyp = 8;
    }
}

void parse_make(TranslatorState* st) {
    parse_assignment(st, {"make", '#', false, ERR_INVALID_MAKE, MAKE_ERRORS});
}
void parse_make_string(TranslatorState* st) {
    parse_assignment(st, {"make", '$', false, ERR_INVALID_MAKE, MAKE_ERRORS});
}
void parse_vector(TranslatorState* st) {
    parse_assignment(st, {"vector", '#', false, ERR_INVALID_VECTOR, VECTOR_ERRORS});
}
void parse_vector_string(TranslatorState* st) {
    parse_assignment(st, {"vector", '$', false, ERR_INVALID_VECTOR, VECTOR_ERRORS});
}
void parse_code(TranslatorState* st) {
    parse_assignment(st, {"code", '#', true, ERR_INVALID_CODE, CODE_ERRORS});
}
void parse_code_string(TranslatorState* st) {
    parse_assignment(st, {"code", '$', true, ERR_INVALID_CODE, CODE_ERRORS});
}
void parse_recode(TranslatorState* st) {
    parse_recode_form(st, '#', 'N');
}
void parse_recode_string(TranslatorState* st) {
    parse_recode_form(st, '$', 'S');
}

void parse_keep(TranslatorState* st) {
    prepare_work_copy(st, false);
    char* p = st->work;
    if (!keyword_is(p, "keep", 0)) {
        post_counted(st, ERR_INVALID_KEEP);
        return;
    }
    // The statement replaces the list, including targets that make, vector and code have appended
    // so far.
    st->keep.clear();
    while (char* w = next_word(p, " ,;\t\r\n")) {
        if (in_list(st->keep, w)) continue;
        char kind = ' ';
        // Only the first entry of the name counts. The kind is taken over when it is '#' or '$'; a
        // column that is merely read stays ' '.
        for (const LoopVariableEntry& e : st->variables) {
            if (std::strcmp(e.name, w) != 0) continue;
            if (e.kind == '#' || e.kind == '$') kind = e.kind;
            break;
        }
        add_keep_name(st, kind, w);
    }
}

void parse_drop(TranslatorState* st) {
    prepare_work_copy(st, false);
    char* p = st->work;
    if (!keyword_is(p, "drop", 0)) {
        post_counted(st, ERR_INVALID_DROP);
        return;
    }
    // In phase 2 the list holds the names of the current statement alone; in the other phase the
    // names of several drop statements add up.
    if (st->phase == 2) st->drop.clear();
    while (char* w = next_word(p, " ,;\t\r\n"))
        if (!in_list(st->drop, w)) add_drop_name(st, w);
}

void parse_select(TranslatorState* st) {
    parse_row_choice(st, "select", ERR_INVALID_SELECT);
}
void parse_delete(TranslatorState* st) {
    parse_row_choice(st, "delete", ERR_INVALID_DELETE);
}

void parse_extern(TranslatorState* st) {
    prepare_work_copy(st, false);
    char* p = st->work;
    if (!keyword_is(p, "extern", 0)) {
        post_counted(st, ERR_INVALID_EXTERN);
        return;
    }
    while (char* w = next_word(p, SET_A)) {
        if (starts_with_digit(w)) {
            post_counted(st, ERR_EXTERN_NUMBER, w);
            return;
        }
        // A procedure name is reported and skipped, while the other errors end the statement.
        // Names accepted before an error stay in the table.
        if (in_list(st->reserved, w)) {
            post_counted(st, ERR_EXTERN_PROCEDURE, w);
            continue;
        }
        if (in_list(st->variables, w)) {
            post_counted(st, ERR_EXTERN_LOCAL, w);
            return;
        }
        if (w[0] == '"') {
            post_counted(st, ERR_EXTERN_STRING_CONSTANT, w);
            return;
        }
        if (!in_list(st->externals, w)) add_external_name(st, w);
    }
}

void parse_outtyp(TranslatorState* st) {
    prepare_work_copy(st, true);
    char* p = st->work;
    if (!keyword_is(p, "outtyp", 0)) {
        post_counted(st, ERR_INVALID_OUTTYP);
        return;
    }
    const char* w = next_word(p, WORD_DELIMS);
    // A missing or non-numeric word gives 0, which the next test refuses.
    const long value = w ? std::strtol(w, nullptr, 10) : 0;
    if (value != 2 && value != 4 && value != 8) {
        post_counted(st, ERR_OUTTYP_VALUE);
        return;
    }
    // Once the type is 8 it cannot be lowered: after a make$ statement, "outtyp 4" posts an error
    // and leaves 8 in place.
    if (st->outtyp == 8 && value != 8)
        post_counted(st, ERR_OUTTYP_DEFAULTED);
    else
        st->outtyp = uint32_t(value);
}

void parse_listwise(TranslatorState* st) {
    prepare_work_copy(st, true);
    char* p = st->work;
    if (!keyword_is(p, "listwise", 0)) {
        post_counted(st, ERR_INVALID_LISTWISE);
        return;
    }
    const char* w = next_word(p, WORD_DELIMS);
    // The bare keyword means read. The flags are only ever set here, so a read and a write
    // statement in one loop both take effect.
    if (!w || strcasecmp(w, "read") == 0)
        st->listwise_read = 1;
    else if (strcasecmp(w, "write") == 0)
        st->listwise_write = 1;
    else
        post_counted(st, ERR_INVALID_LISTWISE, w);
}

void parse_lag(TranslatorState* st) {
    prepare_work_copy(st, true);
    char* p = st->work;
    if (!keyword_is(p, "lag", 0)) {
        post_counted(st, ERR_INVALID_LAG);
        return;
    }
    // Each round takes one name, source and lag. "lag x1 = x:1, y2 = y:2;" gives x1, x, 1 and then
    // y2, y, 2; the last ';' is consumed as a delimiter, so the next round finds no name and
    // returns.
    for (;;) {
        const char* name = next_word(p, " =,\t\r\n");
        if (!name) return;
        const char* source = next_word(p, " =:\t\r\n");
        const char* lag = source ? next_word(p, " ;:,\t\r\n") : nullptr;
        if (!lag) {
            post_counted(st, ERR_INVALID_LAG);
            return;
        }
        if (check_target(st, name, LAG_ERRORS) || check_target(st, source, LAG_ERRORS)) return;
        add_lag(st, name, int32_t(std::strtol(lag, nullptr, 10)));
        // "x = x:1" lags a variable under its own name, so there is a lag to record but no pair.
        if (std::strcmp(name, source) != 0) add_lag_pair(st, name, source);
    }
}

void parse_other(TranslatorState* st) {
    prepare_work_copy(st, true);
    // The first of the three characters decides: '#' in "x# = 1", but '=' in "x = 1". This has to
    // be read before next_word puts zeros into the buffer and cuts the search short.
    const char* mark = std::strpbrk(st->work, "#$=");
    const char marker = mark ? *mark : 0;
    char* p = st->work;
    char* target = next_word(p, SET_A);
    if (!target) return;
    if (in_list(st->reserved, target)) {
        post_counted(st, ERR_PROC_DEFINITION_NOT_ALLOWED, target);
        return;
    }
    if (starts_with_digit(target)) {
        post_counted(st, ERR_DEFINE_NUMBER, target);
        return;
    }
    if (target[0] == '"') {
        post_counted(st, ERR_DEFINE_STRING, target);
        return;
    }
    // The right side is entered before the target. For "y = y + 1" with y unknown, y first becomes
    // '-', then the code below finds it listed without an assigned kind and adds '+', so it is
    // both read and assigned.
    while (char* w = next_word(p, SET_A)) {
        if (!reads_column(st, w)) continue;
        if (in_list(st->variables, w) && (is_new_variable(st, w) || is_plain_variable(st, w)))
            continue;
        add_loop_name(st, '-', w);
    }
    if (in_list(st->variables, target)) {
        if (is_new_variable(st, target)) {
            if (marker == '#' || marker == '$') set_kind_of_name(st, marker, target);
            return;
        }
        // A further entry is added only if it tells something new: '$' on a variable so far
        // unassigned, 'n' or '+' adds 'S', and '#' on one unassigned, 's' or '+' adds 'N'.
        const char k = first_assigned_kind(st, target);
        if (marker == '$' && (k == 0 || k == 'n' || k == '+'))
            add_loop_name(st, 'S', target);
        else if (marker == '#' && (k == 0 || k == 's' || k == '+'))
            add_loop_name(st, 'N', target);
        else if (marker != '#' && marker != '$' && k == 0)
            add_loop_name(st, '+', target);
        return;
    }
    add_loop_name(st, marker == '#' ? 'n' : marker == '$' ? 's' : '+', target);
}

void parse_dataloop_statement(TranslatorState* st) {
    // Copied directly and not through prepare_work_copy, so that the file names keep their case.
    std::memcpy(st->work, st->statement, STATEMENT_LIMIT + 1);
    st->in_name[0] = st->out_name[0] = '\0';
    char* p = st->work;
    next_word(p, WORD_DELIMS);
    const char* in = next_word(p, WORD_DELIMS);
    if (in && std::strcmp(in, "-i") == 0) {
        st->interactive = 1;
        in = next_word(p, WORD_DELIMS);
    }
    const char* out = in ? next_word(p, WORD_DELIMS) : nullptr;
    if (!in || !out) {
        post_counted(st, ERR_DATALOOP_FILE_NAME);
        return;
    }
    copy_name(st->in_name, sizeof st->in_name, in);
    copy_name(st->out_name, sizeof st->out_name, out);
    // The comparison ignores case, so "Data" and "data" count as the same file. Both names stay
    // set after the error.
    if (strcasecmp(st->in_name, st->out_name) == 0)
        post_counted(st, ERR_FILE_NOT_OPEN_FOR_WRITE, st->out_name);
}

void first_statement_word(const char* text, char* out, size_t size) {
    const char* p = text + std::strspn(text, WORD_DELIMS);
    // Longer words are cut to size - 1 characters, so size must be at least 1. Folding touches
    // only this copy, not the statement.
    const size_t n = std::min(std::strcspn(p, WORD_DELIMS), size - 1);
    std::memcpy(out, p, n);
    out[n] = '\0';
    if (fold_case_enabled()) fold_case_outside_strings(out);
}

int classify_dataloop_statement(TranslatorState* st) {
    char word[64];
    first_statement_word(st->statement, word, sizeof word);
    if (!word[0]) return DL_OTHER;
    struct Form {
        const char* word;
        int kind;
    };
    static const Form FORMS[] = {
        {"dataloop", DL_DATALOOP},     {"endata", DL_ENDATA},       {"make#", DL_MAKE},
        {"make$", DL_MAKE_STRING},     {"keep", DL_KEEP},           {"drop", DL_DROP},
        {"select", DL_SELECT},         {"delete", DL_DELETE},       {"extern", DL_EXTERN},
        {"#", DL_PASSTHROUGH},         {"outtyp", DL_OUTTYP},       {"vector#", DL_VECTOR},
        {"vector$", DL_VECTOR_STRING}, {"code#", DL_CODE},          {"code$", DL_CODE_STRING},
        {"recode#", DL_RECODE},        {"recode$", DL_RECODE_STRING}, {"listwise", DL_LISTWISE},
        {"lag", DL_LAG},
    };
    for (const Form& f : FORMS)
        if (strcasecmp(word, f.word) == 0) return f.kind;
    // make, vector, code and recode without their marker: the next word's
    // '$' chooses the string form.
    static const Form BARE[] = {
        {"make", DL_MAKE}, {"vector", DL_VECTOR}, {"code", DL_CODE}, {"recode", DL_RECODE}};
    for (const Form& f : BARE) {
        if (strcasecmp(word, f.word) != 0) continue;
        const char* p = st->statement + std::strspn(st->statement, WORD_DELIMS);
        p += std::strcspn(p, WORD_DELIMS);
        p += std::strspn(p, KEYWORD_DELIMS);
        // Relies on each string form being numbered directly after its numeric form: "make $s = a"
        // gives DL_MAKE + 1.
        return *p == '$' ? f.kind + 1 : f.kind;
    }
    return DL_OTHER;
}

void parse_statement_of_kind(TranslatorState* st, int kind) {
    using Parser = void (*)(TranslatorState*);
    // Indexed by the statement kind, so the order must follow the DL_ values. The assertion below
    // checks the number of entries, not their order; a null entry means that nothing is parsed for
    // that kind.
    static const Parser PARSERS[] = {
        parse_other,      parse_other,   nullptr,        parse_make,        parse_make_string,
        parse_keep,       parse_drop,    parse_select,   parse_delete,      parse_extern,
        nullptr,          parse_outtyp,  parse_vector,   parse_vector_string, parse_code,
        parse_code_string, parse_recode, parse_recode_string, parse_listwise, parse_lag,
    };
    static_assert(std::size(PARSERS) == DL_LAG + 1);
    if (kind >= 0 && kind <= DL_LAG && PARSERS[kind]) PARSERS[kind](st);
}

} // namespace dataloop
