// Compact text form of a token list for comparisons in tests.
#pragma once

#include <string>

#include "scan.h"

// "text@kind" per token joined by "|", "!n" after a token with error n.
inline std::string token_stream(const ScanResult* r) {
    std::string out;
    for (int i = 0; i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (i) out += '|';
        out += t.text;
        out += '@' + std::to_string(t.kind);
        if (t.error) out += '!' + std::to_string(t.error);
    }
    return out;
}
