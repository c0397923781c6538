// The compiler's text cursor routines. Only the space character is a blank:
// tabs and line ends have been turned into spaces by the statement readers.
#include "compiler.h"
#include "compiler/cursor.h"

char* skip_blanks(char* pos) {
    while (*pos == ' ') ++pos;
    return pos;
}

const char* skip_blanks(const char* pos) {
    while (*pos == ' ') ++pos;
    return pos;
}

char* skip_blanks_and_commas(char* pos) {
    while (*pos == ' ' || *pos == ',') ++pos;
    return pos;
}

int skip_blanks_match_char(char** cursor, char c) {
    char* p = skip_blanks(*cursor);
    if (*p == c) {
        *cursor = p + 1;
        return 1;
    }
    *cursor = p;
    return 0;
}
