// Small text helpers: in-place case and order changes, a list of distinct
// texts addressed by index, escape sequences of string literals and the
// whole-number test.
#include "text_util.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dynarray.h"

char* str_toupper(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) *p = char(toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* str_reverse(char* text) {
    if (!text) return text;
    size_t n = strlen(text);
    for (size_t i = 0; i < n / 2; ++i) {
        char c = text[i];
        text[i] = text[n - 1 - i];
        text[n - 1 - i] = c;
    }
    return text;
}

int string_index_find_or_add(StringIndexList* list, const char* text) {
    if (!list || !text) return -1;
    for (int32_t i = 0; i < list->count; ++i)
        if (strcmp(list->texts[i], text) == 0) return i;
    char* copy = copy_string(text);
    if (!copy) return -1;
    auto* texts =
        static_cast<char**>(realloc(list->texts, sizeof(char*) * (size_t(list->count) + 1)));
    if (!texts) {
        free(copy);
        return -1;
    }
    list->texts = texts;
    list->texts[list->count] = copy;
    return list->count++;
}

void string_index_free(StringIndexList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) free(list->texts[i]);
    free(list->texts);
    list->texts = nullptr;
    list->count = 0;
}

int decode_escape_sequence(const char** cursor) {
    const char* p = *cursor;
    const char c = p[1];
    if (c == '\0') {
        *cursor = p + 1;
        return '\\';
    }
    if (isdigit(static_cast<unsigned char>(c))) {
        int value = 0;
        int n = 0;
        while (n < 3 && isdigit(static_cast<unsigned char>(p[1 + n])))
            value = value * 10 + (p[1 + n++] - '0');
        *cursor = p + 1 + n;
        return static_cast<int8_t>(static_cast<uint8_t>(value));
    }
    *cursor = p + 2;
    switch (c) {
    case '"':
        return 34;
    case 'b':
    case 'B':
        return 8;
    case 'e':
    case 'E':
        return 27;
    case 'f':
    case 'F':
        return 12;
    case 'g':
    case 'G':
        return 7;
    case 'l':
    case 'L':
    case 'n':
    case 'N':
        return 10;
    case 'r':
    case 'R':
        return 13;
    case 't':
    case 'T':
        return 9;
    case '\\':
        return 92;
    default:
        return static_cast<unsigned char>(c);
    }
}

int decode_escape_sequence(char** cursor) {
    const char* p = *cursor;
    int code = decode_escape_sequence(&p);
    *cursor += p - *cursor;
    return code;
}

const char* decode_quoted_text(const char* open, std::string* text) {
    const char* q = open + 1;
    while (*q && *q != '"') {
        if (*q == '\\')
            *text += char(decode_escape_sequence(&q));
        else
            *text += *q++;
    }
    return *q == '"' ? q : nullptr;
}

int is_int32_value(double x) {
    return std::trunc(x) == x && std::fabs(x) <= 2147483647.0 ? 1 : 0;
}
