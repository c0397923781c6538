// The command file: statements, the three passes over them, and the parsers
// of each statement with its variable lists, ranges and type toggles.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "atok.h"
#include "paths.h"

namespace atok {

namespace {

// Set by open_command_file or set_command_stream and read to its end by each pass, so it must be
// rewound before the next pass starts. close_command_file closes it whichever way it was set.
FILE* command_stream = nullptr;
// The statement being read; it never holds a zero byte of its own, so its
// C text ends where the statement ends.
std::string statement;

// More variables than this are refused like an allocation that fails: a range
// such as x[1:99999999999] would otherwise try to fill the machine.
constexpr size_t VARIABLES_MAX = 10000000;

// Changes ASCII letters only, whatever the locale. Callers cast their bytes to unsigned char
// first, so bytes of 128 and up stay positive and pass through unchanged.
int upper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}
int lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
bool is_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_name_char(int c) {
    return is_letter(c) || is_digit(c) || c == '_';
}
// A newline counts as a separator, so a statement and its variable list may run over several
// lines.
bool is_separator(int c) {
    return c == ' ' || c == ',' || c == '\n';
}

// Reads the next statement into `statement`: 1 when it ended with ';', 0 at
// the end of the file (text after the last ';' is dropped).
int read_statement() {
    statement.clear();
    size_t since_line = 0;
    for (;;) {
        int c = getc(command_stream);
        if (c == EOF) return 0;
        // A comment leaves nothing behind, not even a blank: "ab@note@cd" reads as "abcd". A ';'
        // inside it does not end the statement.
        if (c == '@') {
            do {
                c = getc(command_stream);
                if (c == EOF) fatal_exit("ATOK - Open comment\n");
            } while (c != '@');
            continue;
        }
        // White space before a statement is dropped because keyword_matches compares from byte 0.
        if (statement.empty() && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) continue;
        // A lone ';' also returns 1, with an empty statement. It matches no keyword, so run_pass1
        // counts it as an illegal command.
        if (c == ';') return 1;
        if (c == '\t') {
            size_t n = since_line % 8;
            if (n == 0) n = 8;
            if (statement.size() + n > BUFFER_SIZE) fatal_exit("ATOK - Statement too long\n");
            statement.append(n, ' ');
            since_line += n;
            continue;
        }
        // A zero byte would end the statement's text early; it cannot be
        // part of a name or keyword, so it reads as a blank.
        if (c == 0) c = ' ';
        // The test comes before the byte is added, so a statement can hold exactly BUFFER_SIZE
        // bytes but not one more.
        if (statement.size() + 1 > BUFFER_SIZE) fatal_exit("ATOK - Statement too long\n");
        statement.push_back(char(c));
        since_line = c == '\n' ? 0 : since_line + 1;
    }
}

// Compares the statement's first `length` bytes with the keyword, without
// regard to case; 0 when they agree.
int keyword_matches(const char* keyword, size_t length) {
    // Only a prefix is compared, so text that runs on after the keyword still matches. A statement
    // shorter than the keyword differs at its terminating zero byte, and the loop stops there
    // without reading further.
    const char* s = statement.c_str();
    for (size_t i = 0; i < length; ++i) {
        int a = upper((unsigned char)s[i]);
        int b = upper((unsigned char)keyword[i]);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
    return 0;
}

// Where a command's argument starts: the byte after the keyword is passed
// over unread.
size_t argument_start(size_t keyword_length) {
    // The minimum covers a command without an argument: for "INPUT" alone, 5 + 1 would lie past
    // the terminating zero byte, so the result is 5 and the argument reads as empty.
    return std::min(keyword_length + 1, statement.size());
}

// The terminating zero byte is not a separator, so the loop stops at the end of the statement at
// the latest.
size_t skip_separators(const char* s, size_t p) {
    while (is_separator((unsigned char)s[p])) ++p;
    return p;
}
// Unlike skip_separators, this stops at a comma. Positions and the DELIMIT clause need that, since
// a comma has a meaning of its own there.
size_t skip_blanks(const char* s, size_t p) {
    while (s[p] == ' ' || s[p] == '\n') ++p;
    return p;
}

// Ends the run, so a caller that holds an open file must close it first.
[[noreturn]] void syntax_error(const char* s, size_t p) {
    fatal_exit("ATOK - Syntax error at: %s\n", s + p);
}

// Prints the same text as syntax_error but returns. The packed field list uses it, then clears the
// inputs so that run_pass2 ends the run.
void print_syntax_error(const char* s, size_t p) {
    printf("ATOK - Syntax error at: %s\n", s + p);
}

// Unless case is preserved, the type shows in the name: numeric names become upper case, character
// names lower case.
std::string apply_case(std::string name, bool numeric) {
    if (settings.preserve_case) return name;
    for (char& c : name) c = char(numeric ? upper((unsigned char)c) : lower((unsigned char)c));
    return name;
}

// Reads a name at p after separators: letters, digits and '_' (a letter or
// '_' first when letter_first), at most max characters. Returns its length,
// 0 when none is there or when one more name character follows; p is left at
// the name's first byte (on failure at the offending byte).
size_t read_variable_name(const char* s, size_t& p, size_t max, bool letter_first,
                          std::string& name) {
    p = skip_separators(s, p);
    name.clear();
    if (letter_first ? !(is_letter((unsigned char)s[p]) || s[p] == '_')
                     : !is_name_char((unsigned char)s[p]))
        return 0;
    size_t q = p;
    while (is_name_char((unsigned char)s[q])) {
        // The name is too long only when yet another name character follows. With max 8,
        // "temperature" fails with p at its ninth character, so the error message shows "ure".
        if (q - p == max) {
            p = q;
            return 0;
        }
        ++q;
    }
    name.assign(s + p, q - p);
    size_t n = q - p;
    p = q;
    return n;
}

// A range such as [5], [2-8] or [01:3] after a name. Returns false on a
// syntax error with p at the offending byte; otherwise p is past the ']'.
struct Range {
    // Both ends are included. digits is the least width of the number in the name, filled with
    // zeros; 0 means no filling.
    uint64_t first = 0;
    uint64_t last = 0;
    int digits = 0;
};

// An overload private to the command parser, apart from the floating-point read_number in atok.h.
// written counts all the digits, leading zeros included, because that count sets the width of the
// names.
bool read_number(const char* s, size_t& p, uint64_t& value, bool& leading_zero, int& written) {
    if (!is_digit((unsigned char)s[p])) return false;
    leading_zero = s[p] == '0';
    value = 0;
    written = 0;
    while (is_digit((unsigned char)s[p])) {
        // Any number past the variable limit is refused later anyway; stop
        // growing before the value can overflow.
        if (value < VARIABLES_MAX * 10) value = value * 10 + uint64_t(s[p] - '0');
        ++written;
        ++p;
    }
    return true;
}

// Zero has one digit, as have 1 to 9.
int decimal_digits(uint64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Expects p at the '['. The range is filled in only when the whole text is valid.
bool read_range(const char* s, size_t& p, Range& range) {
    ++p; // '['
    p = skip_blanks(s, p);
    uint64_t a = 0;
    bool leading_zero = false;
    int written = 0;
    if (!read_number(s, p, a, leading_zero, written)) return false;
    p = skip_blanks(s, p);
    // A single number is the upper end of a range from 1: [5] gives 1 to 5, while [0] fails the
    // first > last test below.
    uint64_t first = 1, last = a;
    if (s[p] == '-' || s[p] == ':') {
        ++p;
        p = skip_blanks(s, p);
        uint64_t b = 0;
        bool lz = false;
        int w = 0;
        if (!read_number(s, p, b, lz, w)) return false;
        p = skip_blanks(s, p);
        first = a;
        last = b;
    }
    if (s[p] != ']') return false;
    if (first > last) return false;
    ++p;
    range.first = first;
    range.last = last;
    // Only the first number's leading zero sets the width. [01:3] gives 01, 02, 03 and [005] gives
    // 001 to 005, even with digit filling off. Without a leading zero the last number decides:
    // [1:12] gives 01 to 12 with filling on, and 1 to 12 with it off.
    if (leading_zero)
        range.digits = written;
    else
        range.digits = settings.digit_filling ? decimal_digits(last) : 0;
    return true;
}

std::string range_name(const std::string& base, const Range& range, uint64_t index) {
    // The base name gives way to the number. With two digits, 32 - 2 = 30 characters are kept, so
    // a longer base is cut there and the names of the range still differ in their endings.
    size_t keep = NAME_SIZE - size_t(range.digits);
    std::string name = base.substr(0, std::min(base.size(), keep));
    char digits[32];
    snprintf(digits, sizeof digits, "%0*llu", range.digits, (unsigned long long)index);
    name += digits;
    if (name.size() > NAME_SIZE) name.resize(NAME_SIZE);
    return name;
}

// needed is the total count, not the number to add. The limit is tested before memory is
// requested, so a huge range ends the run instead of exhausting the machine.
void reserve_inputs(size_t needed, const char* message) {
    if (needed > VARIABLES_MAX) fatal_exit("%s\n", message);
    try {
        if (inputs.names.capacity() < needed) {
            inputs.names.reserve(needed);
            inputs.types.reserve((needed + 7) / 8 * 8);
        }
    } catch (const std::bad_alloc&) {
        fatal_exit("%s\n", message);
    }
}

// Has no handler for a failed allocation, so callers go through reserve_inputs first. names and
// types must grow together, as one index serves both.
void add_input_variable(const std::string& name, uint8_t type) {
    inputs.names.push_back(name);
    inputs.types.push_back(type);
}

// --- INPUT, OUTPUT, MSYM, OUTTYP -------------------------------------------

std::string make_absolute(const std::string& name) {
    // The path is worked on in a fixed buffer; snprintf cuts a longer name to fit and always adds
    // the terminating zero byte.
    char buffer[KPATH_BUFFER];
    snprintf(buffer, sizeof buffer, "%s", name.c_str());
    normalize_path(buffer);
    return buffer;
}

size_t parse_file_name(size_t keyword_length, std::string& target) {
    const char* s = statement.c_str();
    size_t p = skip_separators(s, argument_start(keyword_length));
    // The name is the whole rest of the statement, so it may contain blanks, and blanks or
    // newlines written before the ';' belong to it too.
    std::string name(s + p);
    if (name.size() > DATA_NAME_MAX) fatal_exit("ATOK - File name too long: %s\n", name.c_str());
    target = name;
    return name.size();
}

int parse_input_command() {
    std::string name;
    size_t n = parse_file_name(5, name);
    // A later INPUT statement replaces an earlier one, and one without a name withdraws it, which
    // run_pass1 then reports as a missing input file.
    settings.input_given = n != 0;
    settings.input_file = n ? make_absolute(name) : std::string();
    return int(n);
}

int parse_output_command() {
    std::string name;
    size_t n = parse_file_name(6, name);
    settings.output_given = n != 0;
    if (!n) {
        settings.output_file.clear();
        return 0;
    }
    // The text from the last dot is replaced only if no '/' follows that dot: "out/run.txt"
    // becomes "out/run.dat", while "v1.2/run" keeps its directory and becomes "v1.2/run.dat".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    name += ".dat";
    settings.output_file = make_absolute(name);
    return int(n);
}

int parse_msym_command() {
    const char* s = statement.c_str();
    size_t p = skip_separators(s, argument_start(4));
    // Separators were skipped, so neither a blank nor a comma can be the symbol. The 0 returned
    // here makes run_pass1 end the run after its other checks.
    if (!s[p]) {
        printf("ATOK - Missing value symbol not found\n");
        return 0;
    }
    settings.missing_symbol = s[p];
    return 1;
}

// Only the first character of the argument counts, so "D" and "double" both give 8. An invalid
// type is reported but not counted as an error, and the run goes on with 8.
int parse_outtyp_command() {
    const char* s = statement.c_str();
    size_t p = skip_separators(s, argument_start(6));
    int c = upper((unsigned char)s[p]);
    if (c == 'I' || c == '2') return 2;
    if (c == 'F' || c == '4') return 4;
    if (c == 'D' || c == '8') return 8;
    if (c)
        printf("ATOK - Invalid output type %c\n\n", c);
    else
        printf("ATOK - Invalid output type \n\n");
    printf("       Use: I or 2 - for 2 byte integer\n");
    printf("            F or 4 - for 4 byte floating point\n");
    printf("            D or 8 - for 8 byte floating point\n\n");
    printf("       Defaulting to 8 byte floating point...\n");
    return 8;
}

// --- INVAR ------------------------------------------------------------------

bool word_matches(const char* s, size_t p, const char* word) {
    // Only the statement's byte is put in upper case, so word must be given in upper case. The
    // zero byte at the statement's end differs from each letter of word and stops the loop.
    for (size_t i = 0; word[i]; ++i)
        if (upper((unsigned char)s[p + i]) != word[i]) return false;
    return true;
}

// The DELIMIT clause at p (just past the word): 1, or 0 for an invalid
// delimiter with p left at the backslash.
int parse_delimit_clause(const char* s, size_t& p) {
    settings.layout |= LAYOUT_HARD;
    settings.terminated_rows = false;
    p = skip_blanks(s, p);
    // Without a parenthesis the clause is just the word: the delimiter is a comma and the rows are
    // not marked as terminated.
    if (s[p] != '(') {
        settings.delimiter = ',';
        return 1;
    }
    ++p;
    p = skip_blanks(s, p);
    // An escape is a backslash and one letter in either case. \r sets a comma and also the row
    // layout flag. A backslash at the very end pairs with the terminating zero byte and is
    // reported as invalid.
    if (s[p] == '\\') {
        int c = upper((unsigned char)s[p + 1]);
        if (c == 'N') {
            settings.delimiter = '\n';
        } else if (c == 'C') {
            settings.delimiter = ',';
        } else if (c == 'R') {
            settings.delimiter = ',';
            settings.layout |= LAYOUT_ROWS;
        } else if (c == '\\') {
            settings.delimiter = '\\';
        } else {
            printf("ATOK - Invalid delimiter\n");
            return 0;
        }
        p += 2;
    } else if (s[p]) {
        // Any other byte stands for itself, a comma included. A blank or newline cannot be given
        // this way because it was skipped above, hence \n.
        settings.delimiter = s[p];
        ++p;
    }
    // Commas are skipped here too, so both (,N) and (|,N) reach the N: the first has ',' as its
    // delimiter, the second '|'.
    p = skip_separators(s, p);
    if (upper((unsigned char)s[p]) == 'N') {
        settings.terminated_rows = true;
        ++p;
        p = skip_blanks(s, p);
    }
    if (s[p] == ')') {
        ++p;
    } else {
        // Only a warning: one byte is passed over in place of the parenthesis and the variable
        // list is read from there.
        printf("ATOK WARNING: missing ' )' at: %s\n", s + p);
        if (s[p]) ++p;
    }
    return 1;
}

// A soft- or hard-delimited list of names with toggles and ranges.
int parse_delimited_list(const char* s, size_t p) {
    // A toggle holds for all names after it until the next one: in "age $sex #pay", age and pay
    // are numeric and sex is character.
    uint8_t type = 1;
    reserve_inputs(INITIAL_CAPACITY, "ATOK - Out of memory 5");
    for (;;) {
        p = skip_separators(s, p);
        if (!s[p]) break;
        if (s[p] == '$' || s[p] == '#') {
            type = s[p] == '$' ? 0 : 1;
            ++p;
        }
        std::string name;
        if (!read_variable_name(s, p, NAME_SIZE, false, name)) syntax_error(s, p);
        name = apply_case(name, type == 1);
        if (s[p] == '[') {
            Range range;
            if (!read_range(s, p, range)) syntax_error(s, p);
            // The room for the whole range is requested before its first name is made, so too
            // large a range is refused at once.
            reserve_inputs(inputs.names.size() + size_t(range.last - range.first + 1),
                           "ATOK - Too many input variables");
            for (uint64_t i = range.first; i <= range.last; ++i)
                add_input_variable(range_name(name, range, i), type);
        } else {
            reserve_inputs(inputs.names.size() + 1, "ATOK - Too many input variables");
            add_input_variable(name, type);
        }
    }
    settings.input_mode = MODE_DELIMITED;
    return int(inputs.names.size());
}

// One of the three parts of a position: a number or '*'.
bool read_spec_number(const char* s, size_t& p, uint32_t& value) {
    // A '*' leaves value untouched, so the caller must have put the default there beforehand.
    if (s[p] == '*') {
        ++p;
        return true;
    }
    if (!is_digit((unsigned char)s[p])) return false;
    uint64_t v = 0;
    while (is_digit((unsigned char)s[p])) {
        // Growth stops once v exceeds 262144, and the result is capped at 262145. That is beyond
        // the longest record, so field_fits refuses such a number instead of seeing a wrapped one.
        if (v <= BUFFER_SIZE * 2) v = v * 10 + uint64_t(s[p] - '0');
        ++p;
    }
    value = uint32_t(std::min<uint64_t>(v, BUFFER_SIZE * 2 + 1));
    return true;
}

// The settings carried from one field to the next. A name without a position of its own takes the
// type, width and decimals in force and starts where the field before it ended.
struct PackedState {
    uint8_t type = 1;
    uint32_t start = 0; // 0-based
    uint32_t width = 8;
    uint32_t decimals = 0;
};

// '(' start ',' width [ '.' decimals ] ')'.
bool read_position(const char* s, size_t& p, PackedState& st) {
    ++p; // '('
    p = skip_blanks(s, p);
    // The written column counts from 1 and start from 0. After a field of width 1 at column 1,
    // start is 1, so in (*,8.2) the '*' gives column 2.
    uint32_t column = st.start + 1;
    if (!read_spec_number(s, p, column)) return false;
    p = skip_blanks(s, p);
    if (s[p] != ',') return false;
    ++p;
    p = skip_blanks(s, p);
    uint32_t width = st.width;
    if (!read_spec_number(s, p, width)) return false;
    p = skip_blanks(s, p);
    // A position without a decimals part means 0 decimals, not the previous count; that is kept
    // only by writing '*', as in (*,8.*).
    uint32_t decimals = 0;
    if (s[p] != ')') {
        decimals = st.decimals;
        if (s[p] == '.') ++p;
        if (!read_spec_number(s, p, decimals)) return false;
        p = skip_blanks(s, p);
        if (s[p] != ')') return false;
    }
    ++p;
    // Column 0 must be refused before the subtraction, which would wrap the unsigned value. The
    // state is changed only from here on, so a failed position leaves it as it was.
    if (column < 1) return false;
    st.start = column - 1;
    st.width = width;
    st.decimals = decimals;
    if (st.type == 0 && width > 8) settings.truncated_text = true;
    return true;
}

// A field must fit its record and, when numeric, the field text with its
// inserted point; its implied decimals must leave a digit before the point.
bool field_fits(const PackedState& st) {
    // The sum is made in 64 bits so it cannot wrap. In a record of 80 bytes, start 72 with width 8
    // just fits and start 73 does not.
    if (uint64_t(st.start) + st.width > settings.record_length) return false;
    if (st.type == 1) {
        // With FIELD_TEXT_SIZE at 80, a numeric field may be 79 bytes wide without decimals, or 78
        // with them, since the inserted point takes one byte.
        if (st.width + (st.decimals > 0 ? 1 : 0) + 1 > FIELD_TEXT_SIZE) return false;
        if (st.decimals > 0 && st.decimals >= st.width) return false;
    }
    return st.decimals <= 255;
}

// Callers run field_fits first; its limit of 255 is what keeps the cast of decimals to one byte
// from losing anything.
bool add_packed_field(const std::string& name, PackedState& st, bool in_range) {
    if (inputs.names.size() + 1 > VARIABLES_MAX) {
        fatal_exit(in_range ? "ATOK - Too many variables (1)\n"
                            : "ATOK - Too many variables (2)\n");
    }
    try {
        inputs.names.push_back(name);
        inputs.types.push_back(st.type);
        inputs.fields.push_back(PackedField{st.type, uint8_t(st.decimals), st.start, st.width});
    } catch (const std::bad_alloc&) {
        fatal_exit(in_range ? "ATOK - Too many variables (1)\n"
                            : "ATOK - Too many variables (2)\n");
    }
    // Moves on to the byte after this field, which makes adjoining fields the default.
    st.start += st.width;
    return true;
}

// The packed field list after 'RECORD = length'. Returns the field count, 0
// after a syntax error (which it prints).
int parse_record_fields(const char* s, size_t p) {
    while (is_digit((unsigned char)s[p])) ++p;
    // Starts as a numeric field of width 8 at the first byte of the record.
    PackedState st;
    std::string last_name;
    // True while a position has been read that no field has used yet.
    bool pending_spec = false;
    bool after_toggle = false;
    try {
        inputs.names.reserve(INITIAL_CAPACITY);
    } catch (const std::bad_alloc&) {
        fatal_exit("ATOK - Out of memory 4\n");
    }
    // Dropping the fields read so far leaves inputs.names empty, which is how run_pass2 learns of
    // the failure and ends the run.
    auto fail = [&](size_t at) {
        print_syntax_error(s, at);
        inputs = InputVariables();
        return 0;
    };
    for (;;) {
        p = skip_separators(s, p);
        char c = s[p];
        if (!c) break;
        if (c == '#' || c == '$' || c == '(') {
            // Two toggles in a row leave the first without its name.
            if (c != '(' && after_toggle) return fail(p);
            // A position followed by another one, or by a toggle,
            // defines one more field under the name read last.
            if (pending_spec) {
                // This field must be added before the toggle or the new position is read: it still
                // needs the old type, and a '*' in the new position counts from its end.
                if (!field_fits(st)) return fail(p);
                add_packed_field(last_name, st, false);
                pending_spec = false;
            }
            after_toggle = false;
            if (c != '(') {
                st.type = c == '$' ? 0 : 1;
                ++p;
                p = skip_blanks(s, p);
                // A toggle may be followed directly by a name, which then uses the current
                // position; the flag lets the next turn refuse a second toggle.
                if (s[p] != '(') {
                    after_toggle = true;
                    continue;
                }
            }
            size_t at = p;
            if (!read_position(s, p, st)) return fail(p > at ? p : at);
            pending_spec = true;
            continue;
        }
        std::string name;
        if (!read_variable_name(s, p, 8, true, name)) return fail(p);
        // p is already past the name, so its first byte is kept for the error message when the
        // field does not fit.
        const size_t at = p - name.size();
        name = apply_case(name, st.type == 1);
        last_name = name;
        pending_spec = false;
        after_toggle = false;
        if (s[p] == '[') {
            Range range;
            if (!read_range(s, p, range)) return fail(p);
            // No room is reserved here, because each field moves the start on by its width and a
            // range that runs past the record fails field_fits. With (*,8.2) at start 1, vol[4]
            // takes the starts 1, 9, 17 and 25.
            for (uint64_t i = range.first; i <= range.last; ++i) {
                if (!field_fits(st)) return fail(at);
                add_packed_field(range_name(name, range, i), st, true);
            }
        } else {
            if (!field_fits(st)) return fail(at);
            add_packed_field(name, st, false);
        }
    }
    settings.input_mode = MODE_PACKED;
    return int(inputs.fields.size());
}

int parse_invar_command() {
    const char* s = statement.c_str();
    size_t p = skip_blanks(s, argument_start(5));
    // Each INVAR statement starts afresh, so the last one stands.
    inputs = InputVariables();
    if (word_matches(s, p, "RECORD")) {
        // The value was set by run_pass1, so COMPLEX counts even when it is written after INVAR.
        if (settings.values_per_variable == 2)
            fatal_exit("ATOK - Can't read packed ASCII (COMPLEX specified)\n");
        size_t q = skip_blanks(s, p + 6);
        if (s[q] == '=') q = skip_blanks(s, q + 1);
        if (is_digit((unsigned char)s[q])) {
            uint64_t length = 0;
            for (size_t r = q; is_digit((unsigned char)s[r]); ++r)
                if (length <= BUFFER_SIZE) length = length * 10 + uint64_t(s[r] - '0');
            // The loop above stops growing the number once it is over BUFFER_SIZE, so a very long
            // one cannot overflow and is still refused here.
            if (length < 1 || length > BUFFER_SIZE) {
                printf("ATOK - Record length must be 1-%d bytes\n", int(BUFFER_SIZE));
                return 0;
            }
            settings.record_length = size_t(length);
            return parse_record_fields(s, q);
        }
        // Without a length after it, RECORD is an ordinary variable name; p still points at it, so
        // the list begins with it.
        return parse_delimited_list(s, p);
    }
    if (word_matches(s, p, "DELIMIT")) {
        p += 7;
        // The result is not needed: after an invalid delimiter p stays at the backslash, which
        // parse_delimited_list cannot read as a name, so the run ends with a syntax error.
        parse_delimit_clause(s, p);
        return parse_delimited_list(s, p);
    }
    return parse_delimited_list(s, p);
}

// --- OUTVAR -----------------------------------------------------------------

void add_output_variable(const std::string& written) {
    // The number of outputs so far is the hint: when OUTVAR repeats the INVAR order, each name is
    // found at that index at once.
    int k = find_input_variable(written, outputs.names.size());
    if (k < 0) {
        printf("ATOK - Undefined variable %s\n", written.c_str());
        // Counted rather than fatal, so that further undefined names are also reported before
        // run_pass3 ends the run.
        ++settings.undefined_count;
        return;
    }
    if (outputs.names.size() + 1 > VARIABLES_MAX) fatal_exit("ATOK - Out of memory 770\n");
    try {
        // The data set gets the spelling used in OUTVAR, with the case that belongs to the input
        // variable's type.
        outputs.names.push_back(apply_case(written, inputs.types[size_t(k)] == 1));
        outputs.types.push_back(inputs.types[size_t(k)]);
        outputs.index.push_back(uint32_t(k));
    } catch (const std::bad_alloc&) {
        fatal_exit("ATOK - Out of memory 770\n");
    }
}

int parse_outvar_command() {
    // A packed field list takes no OUTVAR, and only the first OUTVAR is used; others are reported
    // and skipped without counting as errors.
    if (settings.input_mode == MODE_PACKED || settings.outvar_seen) {
        printf("IGNORING: %s\n", statement.c_str());
        return 0;
    }
    settings.outvar_seen = true;
    const char* s = statement.c_str();
    size_t p = argument_start(6);
    outputs = OutputVariables();
    // This mode needs an existing file and keeps its contents, so the work file must have been
    // made before this pass.
    FILE* file = fopen(work.name.c_str(), "r+b");
    if (!file) fatal_exit("ATOK - Can't open temporary file 6\n");
    for (;;) {
        p = skip_separators(s, p);
        if (!s[p]) break;
        std::string name;
        if (!read_variable_name(s, p, NAME_SIZE, false, name)) {
            fclose(file);
            syntax_error(s, p);
        }
        if (s[p] == '[') {
            Range range;
            if (!read_range(s, p, range)) {
                fclose(file);
                syntax_error(s, p);
            }
            // Compared without adding 1: a difference of VARIABLES_MAX - 1 is exactly
            // VARIABLES_MAX names and still passes.
            if (range.last - range.first >= VARIABLES_MAX) fatal_exit("ATOK - Out of memory 770\n");
            for (uint64_t i = range.first; i <= range.last; ++i)
                add_output_variable(range_name(name, range, i));
        } else {
            add_output_variable(name);
        }
    }
    // Reached by an empty list and also by one whose names were all undefined.
    if (outputs.names.empty()) {
        fclose(file);
        fatal_exit("ATOK - Can't write variable names to header (2)\n");
    }
    check_append_layout(outputs.names.size(), outputs.types);
    write_names_and_types(file, outputs.names, outputs.types,
                          "ATOK - Can't write variable names to header (2)",
                          "ATOK - Can't write variable types to header (2)",
                          "ATOK - Can't write variable types to header (2a)");
    fclose(file);
    return int(outputs.names.size());
}

// Names compare without regard to case, over their first NAME_SIZE bytes
// and up to a zero byte: the key holds just that.
std::string name_key(const std::string& name) {
    std::string key;
    for (size_t i = 0; i < name.size() && i < NAME_SIZE && name[i]; ++i)
        key += char(upper((unsigned char)name[i]));
    return key;
}

} // namespace

// Tries the hint first, then a table of keys, and returns -1 for an unknown name. The hint matters
// when a name occurs twice: for inputs A, B, A, looking up "a" with hint 2 gives 2, without a
// fitting hint 0.
int find_input_variable(const std::string& name, size_t hint) {
    const std::string key = name_key(name);
    if (hint < inputs.names.size() && name_key(inputs.names[hint]) == key) return int(hint);
    // Fewer names than were indexed means the list has been replaced, so the old keys must go.
    if (inputs.indexed > inputs.names.size()) {
        inputs.lookup.clear();
        inputs.indexed = 0;
    }
    try {
        // Only names added since the last lookup are entered. emplace leaves an existing key
        // alone, so the lowest index of a repeated name wins.
        for (; inputs.indexed < inputs.names.size(); ++inputs.indexed)
            inputs.lookup.emplace(name_key(inputs.names[inputs.indexed]), uint32_t(inputs.indexed));
    } catch (const std::bad_alloc&) {
        fatal_exit("ATOK - Out of memory 770\n");
    }
    const auto it = inputs.lookup.find(key);
    return it == inputs.lookup.end() ? -1 : int(it->second);
}

void open_command_file(const char* argument) {
    std::string name = argument;
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // Only a dot after the last '/' counts as an extension: "jobs.d/run" becomes "jobs.d/run.cmd".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".cmd";
    if (name.size() > COMMAND_NAME_MAX) fatal_exit("ATOK - File name too long: %s\n", name.c_str());
    settings.command_file = make_absolute(name);
    command_stream = fopen(name.c_str(), "rb");
    if (!command_stream) fatal_exit("ATOK - Command file <%s> not found\n", name.c_str());
}

// Hands the stream over: close_command_file will close it, so the caller must not.
void set_command_stream(FILE* stream) {
    command_stream = stream;
    settings.command_file = "(memory)";
}

// Also clears the end-of-file mark that the previous pass left on the stream.
void rewind_command_file() {
    rewind(command_stream);
}

// May be called again after the file is closed, since the pointer is then null.
void close_command_file() {
    if (command_stream) fclose(command_stream);
    command_stream = nullptr;
}

// Collects the settings that do not depend on the variables, so that PRESERVECASE or NOVPAD
// affects an INVAR written before it. For opposites such as APPEND and NOAPPEND, the last one
// wins.
void run_pass1() {
    struct Keyword {
        const char* word;
        void (*apply)();
    };
    // No word here is the beginning of another, so their order does not matter; a new word must
    // keep to that or stand before its shorter form. INVAR, V96 and OUTVAR are listed only so they
    // are not reported as illegal.
    static const Keyword keywords[] = {
        {"INPUT", [] { parse_input_command(); }},
        {"OUTPUT", [] { parse_output_command(); }},
        {"OUTTYP", [] { settings.element_size = parse_outtyp_command(); }},
        {"COMPLEX", [] { settings.values_per_variable = 2; }},
        {"MSYM", [] { settings.missing_symbol_failed = parse_msym_command() == 0; }},
        {"APPEND", [] { settings.append = true; }},
        {"CHECK", [] { settings.no_check = false; }},
        {"DATA", [] { settings.no_data = false; }},
        {"VPAD", [] { settings.digit_filling = true; }},
        {"PRESERVECASE", [] { settings.preserve_case = true; }},
        {"NOAPPEND", [] { settings.append = false; }},
        {"NOCHECK", [] { settings.no_check = true; }},
        {"NODATA", [] { settings.no_data = true; }},
        {"NOVPAD", [] { settings.digit_filling = false; }},
        {"NOPRESERVECASE", [] { settings.preserve_case = false; }},
        {"INVAR", [] {}},
        {"V96", [] {}},
        {"OUTVAR", [] {}},
    };
    while (read_statement()) {
        bool known = false;
        for (const Keyword& k : keywords) {
            if (keyword_matches(k.word, strlen(k.word)) == 0) {
                k.apply();
                known = true;
                break;
            }
        }
        if (!known) {
            printf("ATOK - Illegal command: %s\n", statement.c_str());
            ++settings.error_count;
        }
    }
    // The checks wait until all statements are read, since INPUT, OUTPUT and DATA may come in any
    // order.
    if (!settings.input_given && !settings.no_data) {
        printf("ATOK - No input file\n");
        ++settings.error_count;
    }
    if (!settings.output_given) {
        printf("ATOK - No output file\n");
        ++settings.error_count;
    }
    if (settings.no_data) {
        printf("ATOK - NODATA command not supported.\n");
        ++settings.error_count;
    }
    // The messages are already printed, so the run ends without another one.
    if (settings.error_count || settings.missing_symbol_failed) fatal_exit("%s", "");
}

// Reads the variables with all settings of the first pass in force. OUTVAR has to wait for the
// next pass, as an INVAR may still follow it.
void run_pass2() {
    while (read_statement()) {
        if (keyword_matches("INVAR", 5) == 0)
            parse_invar_command();
        else if (keyword_matches("V96", 3) == 0)
            settings.format_version = 96;
    }
    // Also catches a packed list that failed, since its errors leave no names behind.
    if (inputs.names.empty()) fatal_exit("ATOK - No input variables\n");
}

// Needs the finished input list and the work file. The command file is closed here because no
// later pass reads it.
void run_pass3() {
    while (read_statement())
        if (keyword_matches("OUTVAR", 6) == 0) parse_outvar_command();
    if (settings.undefined_count) fatal_exit("%s", "");
    close_command_file();
}

void print_banner() {
    printf("\n");
    printf("ATOK Version 26.1 (" __DATE__ ")\n");
    printf("ASCII Conversion Utility\n");
    printf("Converts ASCII data files into ORVIK data sets.\n");
    printf("Run atok without arguments for a summary of its commands.\n");
    printf("\n");
}

void print_command_summary() {
    static const char* const lines[] = {
        "",
        " =========================== ATOK command summary ============================",
        "",
        "INput VARiables:        $ character,  # numeric(default) toggle",
        "  soft delimited -> INVAR age $sex #pay nvar[1:10] $svar[005];",
        "  hard delimited -> INVAR DELIMIT(,N) age $sex svar[01:3];",
        "  packed ASCII   -> INVAR RECORD = 80 $(1,1) sex #(*,8.2) vol[4] (60,10) total;",
        "",
        "OUTput VARiables for delimited input files:",
        "  OUTVAR age svar001 svar003 nvar[02-6];",
        "",
        "INPUT input_file;                  ASCII input file",
        "OUTPUT output_file;                ORVIK data set",
        "OUTTYP D;      [ D ]               I - integer,  F - float,  D - double",
        "APPEND;        [ NOAPPEND ]        append data to existing data file",
        "NOCHECK;       [ CHECK ]           don't check/reset record length and type",
        "PRESERVECASE;  [ NOPRESERVECASE ]  preserve case of variable names",
        "MSYM &;        [ . ]               missing value character",
        "COMPLEX;       [ REAL ]            convert as complex data ( x + yi )",
        "",
    };
    // Each line is passed as an argument, not as the format, so a percent sign in the summary
    // would print as it is.
    for (const char* line : lines) printf("%s\n", line);
}

} // namespace atok
