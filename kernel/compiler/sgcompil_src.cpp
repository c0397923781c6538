// Source reading and the compile drivers: statements are cut from a file or
// a text (comments removed, #include followed), passed through the
// preprocessor and compiled one by one; the drivers prepare the record, run a
// pass and make the end-of-compile checks.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "compiler.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgcompil_pre.h"
#include "compiler/sgcompil_src.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans.h"
#include "files/source_reader.h"
#include "flow.h"
#include "console.h"
#include "error_text.h"
#include "errors.h"
#include "enorvik.h"
#include "interrupt.h"
#include "paths.h"
#include "library.h"
#include "source_files.h"
#include "settings_word.h"

namespace {

// Errors of the statement reader (negative, as the file statement loop
// reports them).
constexpr int READ_OPEN_BLOCK_COMMENT = -4;
constexpr int READ_OPEN_AT_COMMENT = -3;
constexpr int READ_OPEN_STRING = -97;
constexpr int READ_TOO_LONG = -8;

// Cuts the next statement from text at *cursor into out (at most
// STATEMENT_MAX_LENGTH characters): up to a ";" outside strings and braces,
// comments removed, white space collapsed to single blanks. *line counts the
// line ends passed; *start_line is the line of the statement's first
// character (comments before it are passed over). Files are read by
// read_source_statement instead; this reader cuts statements from texts.
// Returns 1 with a statement, 0 at the end of the text, or a READ_ error.
int cut_statement(const char** cursor, char* out, uint32_t* line, uint32_t* start_line) {
    const char* p = *cursor;
    size_t n = 0;
    int braces = 0;
    bool in_string = false;
    auto put = [&](char c) {
        if (n >= size_t(STATEMENT_MAX_LENGTH)) return false;
        // Comments before the statement's first character do not belong to
        // it: the statement starts on the line of that character.
        if (n == 0) *start_line = *line;
        out[n++] = c;
        return true;
    };
    auto blank = [&]() {
        if (n > 0 && out[n - 1] != ' ') return put(' ');
        return true;
    };
    // Skip blanks and line ends before the statement.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f') {
        if (*p == '\n') ++*line;
        ++p;
    }
    if (!*p) {
        *cursor = p;
        out[0] = 0;
        return 0;
    }
    *start_line = *line;
    while (*p) {
        char c = *p;
        if (in_string) {
            if (c == '\\' && (p[1] == '\\' || p[1] == '"')) {
                if (!put(c) || !put(p[1])) return READ_TOO_LONG;
                p += 2;
                continue;
            }
            if (c == '"') in_string = false;
            if (c == '\n') ++*line;
            if (!put(c)) return READ_TOO_LONG;
            ++p;
            continue;
        }
        if (c == '"') {
            in_string = true;
            if (!put(c)) return READ_TOO_LONG;
            ++p;
            continue;
        }
        if (c == '/' && p[1] == '*') {
            int depth = 0;
            while (*p) {
                if (p[0] == '/' && p[1] == '*') {
                    ++depth;
                    p += 2;
                } else if (p[0] == '*' && p[1] == '/') {
                    p += 2;
                    if (--depth == 0) break;
                } else {
                    if (*p == '\n') ++*line;
                    ++p;
                }
            }
            if (depth > 0) return READ_OPEN_BLOCK_COMMENT;
            if (!blank()) return READ_TOO_LONG;
            continue;
        }
        if (c == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
            continue;
        }
        if (c == '@') {
            const char* q = p + 1;
            while (*q && *q != '@') {
                if (*q == '\n') ++*line;
                ++q;
            }
            if (!*q) return READ_OPEN_AT_COMMENT;
            p = q + 1;
            if (!blank()) return READ_TOO_LONG;
            continue;
        }
        if (c == '{') ++braces;
        if (c == '}' && braces > 0) --braces;
        if (c == ';' && braces == 0) {
            ++p;
            if (*p == ';') {
                if (!put(';')) return READ_TOO_LONG;
                ++p;
            }
            break;
        }
        if (c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            if (c == '\n') ++*line;
            if (!blank()) return READ_TOO_LONG;
            ++p;
            continue;
        }
        if (c == ' ') {
            if (!blank()) return READ_TOO_LONG;
            ++p;
            continue;
        }
        if (!put(c)) return READ_TOO_LONG;
        ++p;
    }
    if (in_string) return READ_OPEN_STRING;
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = 0;
    *cursor = p;
    return 1;
}

// An interrupt of the compiling thread or workspace stops the statement
// loops; the break message names the line when there is one.
bool interrupt_stops(cpd* cp, uint32_t line, bool with_line) {
    if (!global_interrupt_pending() ||
        !check_interrupt(cp->ws, nullptr, nullptr, current_thread_id()))
        return false;
    cp->interrupted = 1;
    print_break_line(with_line ? int(line) : 0);
    return true;
}

int read_error_number(int r) {
    switch (r) {
    case READ_OPEN_BLOCK_COMMENT:
        return ERR_OPEN_BLOCK_COMMENT;
    case READ_OPEN_AT_COMMENT:
        return ERR_OPEN_AT_COMMENT;
    case READ_OPEN_STRING:
        return ERR_STRING_NOT_CLOSED;
    default:
        return ERR_SYNTAX;
    }
}

bool starts_nocase(const char* s, const char* prefix) {
    return strncasecmp(s, prefix, std::strlen(prefix)) == 0;
}

// A whole source file in memory, with its id.
struct SourceFile {
    std::string text;
    uint32_t id = 0;
    std::string path;
};

const char* source_path_of(const cpd* cp) {
    if (!cp->ws) return nullptr;
    return cp->ws->src_path_effective ? cp->ws->src_path_effective : cp->ws->src_path;
}

// Opens a file to read its text. A directory opens as a stream too, but
// holds no text: it is taken for a file that is not there. A name that a
// file gave (an #include line, a library index) must be a regular file: a
// FIFO or a device would be read for ever, and is refused, its path (or a
// folder's) kept in *special for the error.
FILE* open_text_file(const char* path, std::string* special) {
    FILE* f = special ? fopen_regular(path, "rb") : std::fopen(path, "rb");
    if (!f && special && (errno == ENXIO || errno == EISDIR) && special->empty()) *special = path;
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Opens name as given, else by its base name in each directory of the
// source path (relative names only); name becomes the path opened. What the
// search finds in those directories must be a regular file even for the
// user's own program, whose name as given may be any file that can be read
// (a FIFO there is passed over, as a folder is, and the search goes on).
FILE* open_on_source_path(const cpd* cp, std::string* name, std::string* special) {
    FILE* f = nullptr;
    if (!name->empty() && (*name)[0] != '/' && cp->source_dir && cp->source_dir[0]) {
        // A relative name is taken from the source directory, not from the
        // working directory.
        std::string in_dir = cp->source_dir;
        if (in_dir.back() != '/') in_dir += '/';
        in_dir += *name;
        f = open_text_file(in_dir.c_str(), special);
        if (f) *name = in_dir;
    } else {
        f = open_text_file(name->c_str(), special);
    }
    const char* list = source_path_of(cp);
    if (f || (*name)[0] == '/' || !list) return f;
    size_t slash = name->rfind('/');
    std::string base = slash == std::string::npos ? *name : name->substr(slash + 1);
    std::string dirs = list;
    size_t start = 0;
    while (!f && start <= dirs.size()) {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        std::string candidate = dir + (dir.back() == '/' ? "" : "/") + base;
        std::string passed_over;
        f = open_text_file(candidate.c_str(), special ? special : &passed_over);
        if (f) *name = candidate;
    }
    return f;
}

// Opens a source request: a file name (optionally quoted), "name|file(line)"
// (the file that defines symbol name: the one the library index gives, else
// name.g) or "#libfile|name|file(line)". 0; 2 when the file of a symbol's
// request is not found (the symbol waits for the undefined report); 14 when
// nothing opens; 30 when out of memory; 85 (the special file's path in
// *special) when the name that a file gave names a FIFO or a device. The
// program's own file (by_user) may be any file that can be read.
int open_source_file(cpd* cp, const char* request, SourceFile* out, bool by_user = false,
                     std::string* special = nullptr) {
    std::string refused;
    if (!special) special = &refused;
    special->clear();
    std::string name = request;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.empty()) return ERR_FILE_NOT_FOUND;
    cp->library_request = 0;
    size_t mark = name.find_first_of("|#");
    if (mark != std::string::npos) {
        std::string symbol, referencing;
        if (name[mark] == '#' && mark == 0) {
            size_t bar1 = name.find('|');
            size_t bar2 = bar1 == std::string::npos ? bar1 : name.find('|', bar1 + 1);
            if (bar2 != std::string::npos) {
                symbol = name.substr(bar1 + 1, bar2 - bar1 - 1);
                referencing = name.substr(bar2 + 1);
                name = name.substr(1, bar1 - 1);
                cp->library_request = 1;
            }
        } else if (name[mark] == '|') {
            symbol = name.substr(0, mark);
            referencing = name.substr(mark + 1);
            char file[1024] = "";
            name = library_symbol_file(cp, symbol.c_str(), file, nullptr) != 0 && file[0]
                       ? std::string(file)
                       : symbol + ".g";
            cp->library_request = 1;
        }
        if (cp->library_request) {
            std::snprintf(cp->pending_symbol, sizeof cp->pending_symbol, "%s", symbol.c_str());
            std::snprintf(cp->pending_file, sizeof cp->pending_file, "%s", referencing.c_str());
        }
    }
    FILE* f = open_on_source_path(cp, &name, by_user ? nullptr : special);
    if (!f) {
        if (!special->empty() && !cp->library_request) {
            struct stat st;
            // A folder an #include names stays a file that is not there.
            if (stat(special->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERR_FILE_NOT_FOUND;
            return ERR_INVALID_FILE_TYPE;
        }
        // The library names a file that cannot be its source: said once,
        // and the symbol is then undefined.
        if (!special->empty())
            compiler_post_error(cp, ERR_INVALID_FILE_TYPE, special->c_str(), 0, 0);
        if (!cp->library_request) return ERR_FILE_NOT_FOUND;
        add_unresolved_symbol(cp, cp->pending_symbol, cp->pending_file);
        cp->pending_symbol[0] = cp->pending_file[0] = 0;
        return 2;
    }
    std::string text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) text.append(chunk, got);
    std::fclose(f);
    // The statements are cut from a C text: NUL bytes are skipped, so that
    // one in the file does not end the program there.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    // A UTF-8 byte-order mark that an editor put at the start is no text of
    // the program, as the scans of procedure headers take it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    out->text = std::move(text);
    out->path = name;
    char path[KPATH_BUFFER];
    std::snprintf(path, sizeof(path), "%s", name.c_str());
    if (normalize_path(path) == 0) out->path = path;
    if (cp->ws && (cp->ws->compiler_trace == 1 || cp->ws->compiler_trace == 2)) {
        if (cp->library_request)
            compile_errorf(cp->ws->error_log_path, 3, "Opening: %s for %s from %s\n",
                           out->path.c_str(), cp->pending_symbol, cp->pending_file);
        else
            compile_errorf(cp->ws->error_log_path, 3, "Opening: %s\n", out->path.c_str());
    }
    out->id = cp->ws ? uint32_t(source_file_id(cp->ws->source_files, out->path.c_str())) : 0;
    return 0;
}

void close_source_file(cpd* cp, const SourceFile& f) {
    if (cp->ws && (cp->ws->compiler_trace == 1 || cp->ws->compiler_trace == 2))
        compile_errorf(cp->ws->error_log_path, 3, "Closing: %s\n", f.path.c_str());
}

int read_file_statements(void* context, cpd* cp, const SourceFile& file, uint32_t first_line,
                         char** pos);

// One #include statement: -1 while skipping, 0 on success, 1 on failure.
int include_file(void* context, cpd* cp, uint32_t file_id, const char* statement, uint32_t line,
                 char** pos) {
    if (cp->skip) return -1;
    std::string name = statement + 9;
    size_t a = name.find_first_not_of(" \t");
    size_t b = name.find_last_not_of(" \t");
    name = a == std::string::npos ? "" : name.substr(a, b - a + 1);
    SourceFile inc;
    std::string special;
    int err = open_source_file(cp, name.c_str(), &inc, false, &special);
    if (err == ERR_FILE_NOT_FOUND) {
        compiler_post_error(cp, ERR_FILE_NOT_FOUND, name.c_str(), file_id, line);
        return 1;
    }
    if (err == ERR_INVALID_FILE_TYPE) {
        compiler_post_error(cp, ERR_INVALID_FILE_TYPE, special.c_str(), file_id, line);
        return 1;
    }
    if (err == 2) return 1;
    if (err) {
        compiler_post_error(cp, ERR_NO_MEMORY, statement, file_id, line);
        return 1;
    }
    if (cp->proc_declarations) prescan_procedures(inc.path.c_str(), cp->proc_declarations);
    if (cp->line_markers && emit_file_marker(cp, inc.id, 1, pos)) {
        compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
        return 1;
    }
    ++cp->include_depth;
    int r = read_file_statements(context, cp, inc, 1, pos);
    close_source_file(cp, inc);
    --cp->include_depth;
    if (r) return 1;
    if (cp->line_markers && emit_file_marker(cp, file_id, line, pos)) {
        compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
        return 1;
    }
    return 0;
}

// Includes nest only as deep as the machine stack allows; a file that
// includes itself would recurse without end, so the depth is bounded.
constexpr uint32_t INCLUDE_DEPTH_LIMIT = 64;

// Compiles one statement that is not a directive; returns the loop's verdict:
// 0 go on, 1 stop after a reported error, -1 stop.
int compile_one(void* context, cpd* cp, char* stmt, uint32_t file_id, uint32_t line, char** pos,
                int origin) {
    substitute_defines(cp, stmt);
    if (cp->line_markers && origin == 2 && line != cp->last_tline) {
        cp->last_tline_position = *pos;
        cp->last_tline = line;
        if (emit_line_marker(cp, translated_line(cp, file_id, line), pos)) {
            compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
            return 1;
        }
    }
    int r = compile_statement(context, cp, stmt, file_id, line, pos, origin);
    if (r == -1) return -1;
    if (r == -3) {
        compiler_post_error(cp, ERR_COMPILER_MEMORY, nullptr, file_id, line);
        return 1;
    }
    return 0;
}

// Handles a "#" statement of a file or text: 0 go on, 1 stop.
int directive(void* context, cpd* cp, char* stmt, uint32_t file_id, uint32_t line, char** pos) {
    if (stmt[1] == 'S' || stmt[1] == 's') {
        const bool names_source = starts_nocase(stmt, "#srcfile");
        if (names_source) cp->srcfile_from = file_id;
        if (int e = source_marker_directive(cp, stmt, pos)) {
            compiler_post_error(cp, e, stmt, file_id, line, false);
            return 1;
        }
        // From here on the run's positions are the source's.
        if (names_source && cp->line_markers && emit_file_marker(cp, file_id, line, pos)) {
            compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
            return 1;
        }
        return 0;
    }
    if (includedir_directive(cp, stmt, file_id)) return 0;
    if (starts_nocase(stmt, "#include") && (stmt[8] == ' ' || stmt[8] == '\t')) {
        if (cp->include_depth >= INCLUDE_DEPTH_LIMIT) {
            compiler_post_error(cp, ERR_NESTING_TOO_DEEP, stmt, file_id, line);
            return 1;
        }
        return include_file(context, cp, file_id, stmt, line, pos) == 1 ? 1 : 0;
    }
    if (int e = dispatch_directive(cp, stmt)) {
        compiler_post_error(cp, e, stmt, file_id, line, false);
        return 1;
    }
    return 0;
}

int read_file_statements(void* context, cpd* cp, const SourceFile& file, uint32_t first_line,
                         char** pos) {
    // The statements are read from the file's text as from a stream.
    FILE* stream = fmemopen(const_cast<char*>(file.text.data()), file.text.size(), "r");
    if (!stream && !file.text.empty()) {
        compiler_post_error(cp, ERR_COMPILER_MEMORY, nullptr, file.id, first_line);
        return 0;
    }
    struct Closer {
        FILE* f;
        ~Closer() {
            if (f) std::fclose(f);
        }
    } closer{stream};
    uint32_t line = first_line;
    char* stmt = cp->stmt_buffer;
    while (true) {
        uint32_t start = line;
        int eof = 0;
        const int r = stream ? read_source_statement(stmt, stream, &start, &line, &eof,
                                                     size_t(STATEMENT_MAX_LENGTH))
                             : (eof = 1, 0);
        if (r < 0) {
            // A text left open is reported where it opens; other failures at
            // the statement's first line.
            const bool open_text = r == READ_OPEN_BLOCK_COMMENT || r == READ_OPEN_AT_COMMENT ||
                                   r == SOURCE_OPEN_AT_IN_STATEMENT;
            compiler_post_error(cp, read_error_number(r), nullptr, file.id,
                                open_text ? line : start);
            return 0;
        }
        if (r == 0 && eof) return 0;
        if (!*stmt) continue;
        if (interrupt_stops(cp, start, true)) {
            compiler_post_error(cp, ERR_SYNTAX, stmt, file.id, start);
            return 0;
        }
        update_file_dir_define(cp, file.id);
        int verdict;
        if (stmt[0] == '#') {
            verdict = directive(context, cp, stmt, file.id, start, pos);
            if (verdict) return 1;
        } else if (cp->skip) {
            continue;
        } else {
            verdict = compile_one(context, cp, stmt, file.id, start, pos, 2);
            if (verdict == 1) return 1;
            if (verdict == -1) {
                compiler_post_error(cp, ERR_SYNTAX, stmt, file.id, start);
                return 0;
            }
        }
        if (cp->status) {
            compiler_post_error(cp, ERR_SYNTAX, stmt, file.id, start);
            return 0;
        }
    }
}

uint32_t result_of(cpd* cp) {
    return cp->errors + cp->status + cp->errors2;
}

void finish_program(cpd* cp, char* pos) {
    if (cp->thread_block_open) {
        ++cp->errors;
        compiler_post_error(cp, ERR_THREAD_STATEMENT_EXPECTED, nullptr, 0, 0, false);
        cp->thread_block_open = 0;
    }
    if (cp->status == 0 && cp->stop_compile == 0 && cp->errors == 0 && cp->errors2 == 0 &&
        !cp->interrupted)
        cp->program_size = uint32_t(pos - cp->base);
    else
        cp->program_size = 0;
    cp->workspace_only = 0;
}

// The end of one file or text of a pass: AUTOSTOP closes the code that runs
// when nothing failed so far, a procedure left open is dropped. 0 go on, 1
// the pass stops.
int end_of_source(cpd* cp, char** pos, bool autostop) {
    if (autostop && cp->errors == 0 && cp->errors2 == 0 && cp->status == 0)
        emit_code_word(cp, pos, AUTOSTOP);
    if (cp->status == 1) compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, 0, 0, false);
    abandon_procedure(cp, !cp->interrupted && cp->stmt_errors == 0);
    return cp->stop_compile || cp->status || cp->interrupted || !*pos ? 1 : 0;
}

// Queues the undefined procedures of earlier compilations that this one
// referenced, when the workspace autoloads without autodelete.
void queue_referenced_globals(cpd* cp, bool after_main) {
    if (!cp->ws || cp->ws->autoload != 2) return;
    if (after_main) {
        if (scan_undefined_globals(cp, 16)) scan_undefined_globals(cp, 8);
    } else if (!cp->block_report_guard) {
        scan_undefined_globals(cp, 1);
    }
}

// A file that the undefined names of the compilation ask for is compiled
// with an error count of its own: an expression fails while the count is not
// zero, so errors of the files before it would fail every expression of the
// new file with no message of its own. The count so far moves to the second
// count, which the result adds in all the same.
void begin_requested_file(cpd* cp) {
    cp->errors2 += cp->errors;
    cp->errors = 0;
}

// A conditional that a file left open, with another file of the pass to
// follow (a library file compiled for one of its names), is reported at that
// file's end and closed there, so that the next file is not skipped by it.
// The last file's are reported by the end-of-compile checks.
void close_open_conditionals(cpd* cp, const char* file_name) {
    if (cp->cond_depth == 0) return;
    ++cp->errors;
    compile_error_message(cp->ws ? cp->ws->error_log_path : "", "#IF without #ENDIF", "",
                          file_name ? file_name : "", 0, 0, 0);
    cp->cond_depth = 0;
    std::memset(cp->cond_stack, 0, sizeof(cp->cond_stack));
    cp->skip = 0;
}

// Frees what a pass allocated for itself.
void end_pass(cpd* cp) {
    proc_declarations_free(cp->proc_declarations);
    cp->proc_declarations = nullptr;
    std::free(cp->stmt_buffer);
    cp->stmt_buffer = nullptr;
}

int compile_file_pass(void* context, cpd* cp, const char* file_name) {
    cp->stmt_buffer = static_cast<char*>(std::malloc(STATEMENT_BUFFER_SIZE));
    if (!cp->stmt_buffer) return 1;
    char* pos = cp->base;
    cp->main_file = 1;
    cp->errors = cp->errors2 = 0;
    proc_declarations_free(cp->proc_declarations);
    cp->proc_declarations = nullptr;
    std::string request = file_name, last_name = file_name;
    char next[2048];
    while (true) {
        SourceFile file;
        int err = open_source_file(cp, request.c_str(), &file, request == file_name);
        if (err == ERR_FILE_NOT_FOUND || err == ERR_NO_MEMORY) {
            compiler_post_error(cp, err, err == ERR_FILE_NOT_FOUND ? request.c_str() : nullptr, 0,
                                0);
            end_pass(cp);
            return 1;
        }
        if (err == 0) {
            // Calls may come before the procedures they call: the main file's
            // headers are known from the start.
            if (!cp->proc_declarations) {
                cp->proc_declarations =
                    static_cast<ProcDeclarationList*>(std::calloc(1, sizeof(ProcDeclarationList)));
                prescan_procedures(file.path.c_str(), cp->proc_declarations);
            }
            if (cp->main_file && cp->line_markers && emit_file_marker(cp, file.id, 1, &pos))
                compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file.id, 0);
            else
                read_file_statements(context, cp, file, 1, &pos);
            last_name = file.path;
            close_source_file(cp, file);
        }
        if (end_of_source(cp, &pos, cp->main_file)) break;
        // A compilation that writes a library index takes its symbols from
        // the one file alone.
        if (cp->lib_index_file) break;
        queue_referenced_globals(cp, cp->main_file);
        if (!resolve_next_undefined(context, cp, next, sizeof next, file.id, 0)) break;
        if (cp->main_file) {
            if (emit_code_word(cp, &pos, T_SRCLINE) || emit_code_word(cp, &pos, 0)) {
                end_pass(cp);
                return 1;
            }
            cp->main_file = 0;
        }
        close_open_conditionals(cp, last_name.c_str());
        begin_requested_file(cp);
        request = next;
    }
    if (pos) finish_program(cp, pos);
    end_pass(cp);
    return finish_compile_checks(context, cp, last_name.c_str());
}

// After the text of a string pass: the files its undefined names ask for.
// 0, or 1 when a file could not be opened.
int compile_requested_files(void* context, cpd* cp, char** pos) {
    char next[2048];
    bool after_text = true;
    std::string last_name; // the text has none
    while (true) {
        if (end_of_source(cp, pos, true)) return 0;
        queue_referenced_globals(cp, after_text);
        if (after_text) queue_referenced_globals(cp, false);
        after_text = false;
        if (!resolve_next_undefined(context, cp, next, sizeof next, 0, 0)) return 0;
        SourceFile file;
        int err = open_source_file(cp, next, &file);
        if (err == 2) continue;
        if (err) return 1;
        close_open_conditionals(cp, last_name.c_str());
        begin_requested_file(cp);
        read_file_statements(context, cp, file, 1, pos);
        last_name = file.path;
        close_source_file(cp, file);
    }
}

// Appends one statement to a log file; a file that cannot be opened is
// passed over, as is a FIFO that no one reads (O_NONBLOCK: the open would
// wait for a reader for ever).
void append_to_log(const char* path, const char* stmt) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "a");
    if (!f) {
        close(fd);
        return;
    }
    std::fprintf(f, "%s;\n", stmt);
    std::fclose(f);
}

// A statement read from a text goes, leading blanks removed, to the
// workspace's log file when one is set and to the command log while that is
// on.
void log_string_statement(cpd* cp, const char* stmt) {
    if (!cp->ws) return;
    while (*stmt == ' ') ++stmt;
    if (cp->ws->log_file[0]) append_to_log(cp->ws->log_file, stmt);
    if (setting_read(cp->ws->command_log_on) && cp->ws->command_log_name[0])
        append_to_log(cp->ws->command_log_name, stmt);
}

// The end of a pass over a text: the files its names asked for, then the
// program's closing words and the checks of the whole compilation.
int finish_text_pass(void* context, cpd* cp, char* pos) {
    if (pos && compile_requested_files(context, cp, &pos)) {
        end_pass(cp);
        return 1;
    }
    if (pos) finish_program(cp, pos);
    end_pass(cp);
    return finish_compile_checks(context, cp, nullptr);
}

int compile_string_pass(void* context, cpd* cp, const char* text) {
    cp->stmt_buffer = static_cast<char*>(std::malloc(STATEMENT_BUFFER_SIZE));
    if (!cp->stmt_buffer) return 1;
    char* pos = cp->base;
    cp->main_file = 0;
    cp->errors = cp->errors2 = 0;
    set_working_dir_define(cp);
    const char* cursor = text ? text : "";
    char* stmt = cp->stmt_buffer;
    while (!cp->stop) {
        const char* next = read_string_statement(cp, stmt, cursor);
        if (!next) break;
        cursor = next;
        if (!*stmt) continue;
        log_string_statement(cp, stmt);
        if (interrupt_stops(cp, 0, false)) break;
        if (stmt[0] == '#' && (starts_nocase(stmt, "#includedir") ||
                               (starts_nocase(stmt, "#include") && stmt[8] == ' '))) {
            if (directive(context, cp, stmt, 0, 0, &pos)) break;
            continue;
        }
        if (cp->skip && stmt[0] != '#') continue;
        if (stmt[0] == '#') {
            if (directive(context, cp, stmt, 0, 0, &pos)) break;
            continue;
        }
        int verdict = compile_one(context, cp, stmt, 0, 0, &pos, 1);
        if (verdict) break;
        if (cp->status) break;
    }
    return finish_text_pass(context, cp, pos);
}

} // namespace

int compile_include_line(void* context, cpd* cp, const char* statement, uint32_t file_id,
                         uint32_t line, char** pos) {
    // The statement that asked for the include may still be in the record's
    // statement buffer: the included file is read with a buffer of its own.
    char* own = static_cast<char*>(std::malloc(STATEMENT_BUFFER_SIZE));
    if (!own) {
        compiler_post_error(cp, ERR_NO_MEMORY, statement, file_id, line);
        return 1;
    }
    char* saved = cp->stmt_buffer;
    cp->stmt_buffer = own;
    int r = include_file(context, cp, file_id, statement, line, pos);
    cp->stmt_buffer = saved;
    std::free(own);
    return r;
}

int compile_run_text_pass(void* context, cpd* cp, const char* text) {
    cp->stmt_buffer = static_cast<char*>(std::malloc(STATEMENT_BUFFER_SIZE));
    if (!cp->stmt_buffer) return 1;
    char* pos = cp->base;
    cp->main_file = 0;
    cp->errors = cp->errors2 = 0;
    const char* cursor = text ? text : "";
    char* stmt = cp->stmt_buffer;
    while (!cp->stop) {
        const char* next = read_string_statement(cp, stmt, cursor);
        if (!next) break;
        cursor = next;
        if (!*stmt || cp->skip) continue;
        if (interrupt_stops(cp, 0, false)) break;
        if (compile_one(context, cp, stmt, 0, 0, &pos, 1) || cp->status) break;
    }
    return finish_text_pass(context, cp, pos);
}

bool find_source_file(cpd* cp, char* path, size_t size) {
    std::string name = path;
    std::string special;
    FILE* f = name.empty() ? nullptr : open_on_source_path(cp, &name, &special);
    if (!f) return false;
    std::fclose(f);
    char full[KPATH_BUFFER];
    std::snprintf(full, sizeof full, "%s", name.c_str());
    if (normalize_path(full) == 0) name = full;
    std::snprintf(path, size, "%s", name.c_str());
    return true;
}

const char* read_string_statement(cpd* cp, char* out, const char* text) {
    out[0] = 0;
    if (!text || !*text) return nullptr;
    uint32_t line = 0, start = 0;
    int r = cut_statement(&text, out, &line, &start);
    if (r == 0) return nullptr;
    if (r < 0) {
        int number =
            (r == READ_OPEN_BLOCK_COMMENT || r == READ_OPEN_AT_COMMENT) ? 92 : read_error_number(r);
        compiler_post_error(cp, number, nullptr, 0, 0, false);
        ++cp->errors2;
        return nullptr;
    }
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

namespace {
// The file an undefined label of the program is reported in: that of the
// first jump that named it (the main file, an included one or a library
// file), the source that #srcfile names for a file the data-loop translator
// wrote; for a jump in a text, the pass's file when it has one.
std::string undefined_label_file(const cpd* cp, const CompilerLabel& label, const char* file_name) {
    if (label.file_id && label.file_id == cp->srcfile_from && cp->srcfile_name[0])
        return cp->srcfile_name;
    char listed[1024];
    if (label.file_id && cp->ws &&
        source_file_name(cp->ws->source_files, int(label.file_id), listed) == 0 && listed[0])
        return listed;
    return file_name ? file_name : "";
}
} // namespace

int finish_compile_checks(void* context, cpd* cp, const char* file_name) {
    (void)context;
    abandon_procedure(cp, !cp->interrupted);
    if (cp->interrupted) return 1;
    const char* log = cp->ws ? cp->ws->error_log_path : "";
    for (int i = 0; i < cp->label_count; ++i) {
        if (cp->labels[i].target == LABEL_UNDEFINED) {
            ++cp->errors;
            compile_error_message(log, error_text(ERR_LABEL_UNDEFINED), cp->labels[i].name,
                                  undefined_label_file(cp, cp->labels[i], file_name).c_str(), 0, 0,
                                  ERR_LABEL_UNDEFINED);
        }
    }
    if (cp->mstp > 0) {
        cp->block_report_guard = 0;
        uint32_t saved = cp->stmt_errors;
        cp->stmt_errors = 0;
        report_block_mismatch(cp, -1, 0, 0, 0, file_name ? file_name : "");
        cp->stmt_errors = saved;
        cp->mstp = 0;
        ++cp->errors;
    }
    if (cp->cond_depth != 0) {
        ++cp->errors;
        compile_error_message(log, "#IF without #ENDIF", "", file_name ? file_name : "", 0, 0, 0);
    }
    return int(result_of(cp));
}

cpd* cpd_create() {
    return static_cast<cpd*>(std::calloc(1, sizeof(cpd)));
}

void cpd_free(cpd* cp) {
    if (!cp) return;
    cpd_release(cp);
    std::free(cp);
}

int compile_program(ProgramHandle_struct* ph, int mode, const char* text, const char* file_name,
                    uint32_t no_new_globals, uint32_t no_global_assign, int* interrupted) {
    ProgramInfo_struct* info = ph ? ph->info : nullptr;
    if (interrupted) *interrupted = 0;
    if (!info || !info->cpd || !info->workspace) return 1;
    // The program information keeps this compiler's record under an opaque name.
    cpd* cp = reinterpret_cast<cpd*>(info->cpd);
    cp->ws = info->workspace->info;
    // The program record owns the directory only while this compile runs.
    cp->source_dir = info->source_dir;
    const int r =
        compile_program(cp, mode, text, file_name, no_new_globals, no_global_assign, interrupted);
    cp->source_dir = nullptr;
    return r;
}

namespace {
// The tables a compilation needs only while it runs.
void release_compile_tables(cpd* cp) {
    std::free(cp->undeftab);
    std::free(cp->extfiles);
    std::free(cp->defines);
    std::free(cp->matlit_buffer);
    cp->undeftab = cp->extfiles = nullptr;
    cp->defines = nullptr;
    cp->matlit_buffer = nullptr;
    cp->define_count = 0;
    cp->lib_index_file = nullptr;
}
} // namespace

int compile_program(cpd* cp, int mode, const char* text, const char* file_name,
                    uint32_t no_new_globals, uint32_t no_global_assign, int* interrupted) {
    try {
        if (interrupted) *interrupted = 0;
        std::free(cp->base);
        cp->base = nullptr;
        cp->include_depth = 0;
        cp->interrupted = 0;
        cp->line_markers = cp->ws && cp->ws->line_numbers ? 1 : 0;
        cp->thread_block_open = 0;
        if (program_buffer_init(cp)) return 1;
        cp->extfiles = static_cast<char*>(std::calloc(1, 512));
        if (!cp->extfiles) print_message("WARNING: Allocate failed for cpd->extfiles.\n");
        cp->no_new_globals = no_new_globals;
        cp->no_global_assign = no_global_assign;
        cp->defines =
            static_cast<DefineEntry*>(std::calloc(DEFINE_TABLE_SIZE, sizeof(DefineEntry)));
        if (!cp->defines) {
            print_message("Allocate failed for DEF_array. Notify Tavmor Systems.\n");
            return 1;
        }
        cp->undeftab = static_cast<char*>(std::calloc(1, 1024));
        if (!cp->undeftab) {
            print_message("Allocate failed for undeftab. Notify Tavmor Systems.\n");
            std::free(cp->extfiles);
            std::free(cp->defines);
            cp->extfiles = nullptr;
            cp->defines = nullptr;
            return 1;
        }
        cp->undef_capacity = 1024;
        cp->resolution_started = 0;
        cp->unresolved_count = 0;
        cp->pending_symbol[0] = cp->pending_file[0] = 0;
        cp->library_usage = cp->ws && cp->ws->make ? 1 : 0;
        if (compile_load_libraries(cp)) {
            release_compile_tables(cp);
            return 1;
        }
        pLibd* libraries = cp->ws ? cp->ws->libraries : nullptr;
        cp->lib_index_file = libraries ? libraries->writing_library : nullptr;
        if (cp->ws && cp->ws->autoload) {
            scan_undefined_globals(cp, 4);
            if (cp->ws->autoload == 1) scan_undefined_globals(cp, 1);
        }
        int result = 1;
        if (define_system_memory(cp) == 0) {
            used_files_list_check(cp);
            result = mode == 2 ? compile_file_pass(nullptr, cp, file_name ? file_name : "")
                               : compile_string_pass(nullptr, cp, text);
        }
        if (interrupted && cp->interrupted) *interrupted = 1;
        for (auto& t : cp->temp_files)
            if (t[0]) {
                std::remove(t);
                t[0] = 0;
            }
        release_compile_tables(cp);
        if (cp->ws) used_files_list_write(cp->ws);
        return result;
    } catch (const std::bad_alloc&) {
        compiler_post_error(cp, ERR_NO_MEMORY, nullptr, 0, 0);
        return 1;
    }
}
