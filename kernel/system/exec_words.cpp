// The word splitting of exec's argument text: plain, quoted and parenthesised
// words, and the messages for texts that do not split.
#include "system/exec_words.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool split_exec_words(std::string* text, std::vector<char*>* words, std::string* message) {
    char* p = text->data();
    while (words->size() < EXEC_WORDS_MAX) {
        while (is_blank(*p)) ++p;
        if (!*p) break;
        char* const start = p;
        if (*p == ')') {
            *message = "Unmatched `)'.\n";
            return false;
        }
        if (*p == '"') {
            ++p;
            while (*p && !(*p == '"' && p[-1] != '\\')) ++p;
            if (!*p) {
                *message = "Unmatched `\"'.\n";
                return false;
            }
            ++p;
        } else if (*p == '(') {
            int depth = 1;
            for (++p; *p && depth > 0; ++p) {
                if (p[-1] == '\\') continue;
                if (*p == '(') ++depth;
                if (*p == ')') --depth;
            }
            if (depth > 0) {
                *message = "Unmatched `('.\n";
                return false;
            }
        } else {
            while (*p && !is_blank(*p)) ++p;
        }
        // A quoted or parenthesised word stands alone; a plain word has
        // stopped at white space or the end anyway.
        if (*p && !is_blank(*p)) {
            *message = "Syntax error: " + std::string(p) + ".\n";
            return false;
        }
        words->push_back(start);
        if (*p) *p++ = '\0';
    }
    return true;
}
