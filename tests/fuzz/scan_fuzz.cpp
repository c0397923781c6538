// Fuzz target: every road into the scanner ends its scan. The input is
// scanned as it is, and its bytes also choose a short text from the pieces
// that the scanner's start conditions wait for (directives, command words
// and their options, quotes, comments, brackets, line ends); each text goes
// through every entry that runs the scanner: the bare scan (sysstate's
// token table), the scan and parse (tokenizeinstruction, sysstate's file
// check and dumps, the IDE's document parser, which takes it without
// waiting) and the compiler, which scans the body of a threadfor block.
// The scanner counts every scan that stopped making progress (matches that
// keep beginning at one place); one such scan is a failure, reported with
// its text. Before the first input every pair of pieces is scanned (an
// eighth of them compiled too), so that each start condition meets each
// piece that may follow it, and each piece before a run of one character
// longer than the generator's buffer.
//   fuzz_scan -max_total_time=300 CORPUS tests/fuzz/seeds/scan
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "compiler.h"
#include "globals.h"
#include "hooks.h"
#include "library.h"
#include "scan.h"
#include "scanner/scan_internal.h"
#include "source_files.h"

namespace {

// clang-format off
const char* const pieces[] = {
    // directives
    "#define ", "#definecs ", "#ifdef ", "#ifndef ", "#undef ", "#include ", "#srcfile(",
    "#SRCFILE(", "#srcfile", "#srcline(", "#ifminkernelversion(", "#ifunix", "#ifmac", "#else",
    "#endif", "#lineson", "#foo", "#",
    // command words that open start conditions, and their options
    "output ", "comlog ", "file", "compile ", "create ", "dlibrary ", "dllcall ", "dos ", "msym ",
    "fn ", "format ", "goto ", "gosub ", "keyword ", "let ", "local ", "new ", "open ", "print ",
    "? ", "proc ", "endp", "save ", "show ", "sparse ", "struct ", "threadfor ", "edit ", "debug ",
    "declare ", "delete ", "ed ", "external ", "lib ", "library ", "load ", "loadm ", "run ",
    "use ", "saveall ", "stop ", "matrix ", "with ", "using ", "for ", "read ", "varindxi",
    "path", "on", "off", "reset", "complex", "-v96", "-w32", "-r", "-c", "-m", "-a", "-f",
    "-addp", "/rd", "/flush", "/l",
    // quotes
    "\"", "\"a b\"", "\"x\\\"", "\\", "\"a\"\\",
    // comments
    "/*", "*/", "//", "///", "@", "@ c @",
    // brackets, operators, separators
    "(", ")", "[", "]", "{", "}", ",", ";", ";;", ":", "^", "^nm", "*", "-", "+", "/", ".",
    "=", "!=", ":=", "$+", "->", "...", "'", "$",
    // names, numbers, file words
    "x", "lbl:", "a.src", "a(1).src", "1", "-2", "1.5e3", "0x1F", "2i", "1 + 2i", "(1, 2)",
    "abc_def_ghi_jkl_mno_pqr_stu_vwx_yz0",
    // blanks and line ends; the empty piece stands for a NUL byte
    " ", "\t", "\n", "\r\n", "\r", "",
};
// clang-format on
constexpr size_t piece_count = std::size(pieces);

size_t piece_length(size_t i) {
    return pieces[i][0] ? std::strlen(pieces[i]) : 1;
}

std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += char(c);
    }
    return out;
}

// Fails when the entry's scans did not all make progress.
void check(uint64_t before, const char* entry, const std::string& text) {
    if (scan_stuck_count() == before) return;
    std::fprintf(stderr, "scan made no progress (%s) on \"%s\"\n", entry, shown(text).c_str());
    std::abort();
}

// The compiler's road: the text as the body of a threadfor block, compiled
// in a bare workspace (as the compiler's own fuzz target has it).
void compile_body(const std::string& body) {
    WorkspaceInfo ws;
    std::memset(&ws, 0, sizeof(ws));
    ws.maxglobals = 1501;
    if (global_symbol_table_init(&ws) != 0) return;
    ws.source_files = source_file_list_new();
    std::strcpy(ws.error_log_path, "/dev/null");
    std::string text = "threadfor i(1, 2, 1);\n" + body + "\nthreadendfor;\n";
    cpd cp{};
    cp.ws = &ws;
    int interrupted = 0;
    compile_program(&cp, 1, text.c_str(), nullptr, 0, 0, &interrupted);
    cpd_release(&cp);
    workspace_new(&ws);
    workspace_libraries_free(&ws);
    std::free(ws.src_path);
    std::free(ws.src_path_effective);
    std::free(ws.includedir_paths);
    source_file_list_free(ws.source_files);
    global_symbol_table_free(&ws);
}

// Every entry that runs the scanner, on one text.
void scan_everywhere(const std::string& text, bool compile) {
    uint64_t before = scan_stuck_count();
    free_parse_result(scan_text(nullptr, "<buffer>", text.data(), int64_t(text.size())));
    check(before, "scan", text);
    free_parse_result(
        scan_and_parse(nullptr, nullptr, "<buffer>", text.data(), int64_t(text.size())));
    check(before, "scan and parse", text);
    int busy = 0;
    free_parse_result(scan_and_parse_nowait(nullptr, nullptr, "<buffer>", text.data(),
                                            int64_t(text.size()), &busy));
    check(before, "scan and parse without waiting", text);
    // The compiler takes its statements up to a NUL byte.
    if (compile && text.find('\0') == std::string::npos) {
        compile_body(text);
        check(before, "compiler", text);
    }
}

void add_piece(std::string& text, size_t i) {
    text.append(pieces[i], piece_length(i));
}

// Each piece after each other piece, with and without a line after them.
void scan_all_pairs() {
    for (size_t a = 0; a < piece_count; ++a)
        for (size_t b = 0; b < piece_count; ++b) {
            std::string text;
            add_piece(text, a);
            add_piece(text, b);
            scan_everywhere(text, false);
            text += "\nx = 1;\n";
            scan_everywhere(text, (a + b) % 8 == 0);
        }
}

// Each piece followed by a run of one character longer than the generator's
// 16K buffer: a token that long, or a match that looks through it (a string,
// a name, a line, an "@" comment left open), has its states kept for the
// whole run; a run of "@" is a run of comments.
void scan_long_runs() {
    const char fillers[] = {'a', '1', ' ', '\n', '\t', ';', '/', '-', ',', '(', '"', '@'};
    for (size_t a = 0; a < piece_count; ++a)
        for (char c : fillers) {
            std::string text;
            add_piece(text, a);
            text.append(20000, c);
            scan_everywhere(text, false);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver reports skipped parses on standard output, the compiler its errors.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    set_fmt_error_hook([](const formatted_error*) {});
    set_error_hook([](const char*) {});
    set_output_hook([](const char*) {});
    scan_all_pairs();
    scan_long_runs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string raw(reinterpret_cast<const char*>(data), size);
    scan_everywhere(raw, false);
    // At most 48 pieces: short texts keep each state's neighbours close.
    std::string text;
    for (size_t i = 0; i < size && i < 48; ++i) add_piece(text, data[i] % piece_count);
    scan_everywhere(text, true);
    return 0;
}
