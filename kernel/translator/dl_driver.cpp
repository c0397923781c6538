// The data-loop translation of one source file: text outside data loops is
// copied with line directives, each loop is copied into a comment followed by
// the call of its generated procedures, and the procedures, collected in a
// temporary file, are appended at the end. The engine's entry point runs it
// under the translator mutex and reports its errors as error lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "dataloop.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "error_text.h"
#include "interrupt.h"
#include "paths.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

uint32_t count_line_feeds(const char* text) {
    uint32_t n = 0;
    for (; *text; ++text) n += *text == '\n';
    return n;
}

// A stream over path opened without following a symbolic link; create makes
// the file when it is missing (mode 0600), truncate empties it.
FILE* open_no_follow(const char* path, int flags, const char* mode) {
    const int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

FILE* open_input_file(TranslatorState* st, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) post_counted(st, ERR_COULDNT_OPEN, path);
    return f;
}

// The output is handed over by name (a file the caller made with mkstemp):
// it is truncated, and never reached through a link planted in its place.
FILE* open_output_file(TranslatorState* st, const char* path) {
    FILE* f = open_no_follow(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
    if (!f) post_counted(st, ERR_COULDNT_OPEN, path);
    return f;
}

// The global interrupt stops a translation: with the stop flag, or with a
// pending interrupt of this thread (which is then taken).
bool translation_interrupted() {
    if (!global_interrupt_pending()) return false;
    if (get_stop_flag()) return true;
    const uint64_t me = current_thread_id();
    if (thread_interrupt_time(me) == 0) return false;
    remove_thread_interrupt(me);
    return true;
}

void close_file(FILE*& f) {
    if (f) std::fclose(f);
    f = nullptr;
}

// The final copy of the generated procedures: each piece between carriage
// returns on a line of its own, long pieces wrapped.
void copy_generated_procedures(TranslatorState* st) {
    std::rewind(st->temp);
    reset_readers();
    std::memset(st->statement, 0, BUFFER_BYTES);
    int r;
    while ((r = read_statement(st, st->temp, st->statement)) != READ_END) {
        char* text = st->statement;
        const size_t n = std::strlen(text);
        for (size_t start = 0; start < n;) {
            char* cr = std::strchr(text + start, '\r');
            const size_t end = cr ? size_t(cr - text) : n;
            std::string piece(text + start, end - start);
            if (piece.size() <= 79) {
                piece += '\n';
                write_text(st, st->output, piece.c_str());
            } else {
                write_wrapped_line(st, st->output, piece.data());
            }
            start = cr ? end + 2 : n;
        }
    }
}

// A piece of an over-long comment inside a data loop: stripped from where
// the pieces before it left off, keeping what it held outside the comment.
// A '/' or '*' that ends the piece may pair with the first character of the
// next one, so it waits for it.
struct CommentCarry {
    std::string code;
    StripState strip;
    char held = 0;
    bool active = false;

    std::string take(const char* text) {
        std::string s;
        if (held) s += held;
        s += text;
        held = 0;
        return s;
    }
    void add_piece(const char* text) {
        std::string s = take(text);
        if (!s.empty() && (s.back() == '/' || s.back() == '*')) {
            held = s.back();
            s.pop_back();
        }
        strip_comments(s.data(), &strip);
        code += s.c_str();
        active = true;
    }
    // The statement that ends the comment, stripped and joined to the code
    // of its pieces; false when that is longer than a statement may be.
    bool finish(char* text) {
        if (!active) {
            strip_comments(text);
            return true;
        }
        std::string s = take(text);
        strip_comments(s.data(), &strip);
        s = code + s.c_str();
        *this = CommentCarry{};
        if (s.size() > size_t(STATEMENT_LIMIT)) return false;
        std::memset(text, 0, STATEMENT_LIMIT + 1);
        s.copy(text, s.size());
        return true;
    }
};

} // namespace

void translator_post_error(TranslatorState* st, uint32_t number, const char* name, const char* file,
                           uint32_t line) {
    if (!st->errors) {
        st->errors = static_cast<TranslatorErrorRecord*>(
            std::calloc(MAX_ERROR_RECORDS, sizeof(TranslatorErrorRecord)));
        if (!st->errors) return;
    }
    if (st->error_records >= MAX_ERROR_RECORDS) return;
    TranslatorErrorRecord& r = st->errors[st->error_records++];
    r = TranslatorErrorRecord{};
    r.number = number;
    r.line = line;
    if (file) std::snprintf(r.file, sizeof r.file, "%s", file);
    if (name) std::snprintf(r.name, sizeof r.name, "%s", name);
}

void post_counted(TranslatorState* st, uint32_t number, const char* name) {
    translator_post_error(st, number, name, st->source_name, st->line);
    ++st->error_count;
}

int translator_init(TranslatorState* st) {
    st->statement = static_cast<char*>(std::calloc(1, BUFFER_BYTES));
    st->work = static_cast<char*>(std::calloc(1, BUFFER_BYTES));
    st->work2 = static_cast<char*>(std::calloc(1, BUFFER_BYTES));
    if (!st->statement || !st->work || !st->work2) {
        translator_post_error(st, ERR_BUFFER_ALLOCATION, nullptr, st->source_name, st->line);
        ++st->error_count;
        return 1;
    }
    st->phase = 0;
    st->loop_number = 1;
    for (NameList* list :
         {&st->variables, &st->locals, &st->reserved, &st->keep, &st->drop, &st->externals})
        list->clear();
    st->lags.clear();
    st->lag_pairs.clear();
    st->max_lag = 0;
    st->srcline = 0;
    st->interactive = 0;
    st->listwise_read = 0;
    reset_readers();
    return 0;
}

void translator_free(TranslatorState* st) {
    for (NameList* list :
         {&st->variables, &st->locals, &st->reserved, &st->keep, &st->drop, &st->externals})
        NameList().swap(*list);
    std::vector<LagEntry>().swap(st->lags);
    std::vector<LagPair>().swap(st->lag_pairs);
    for (char** buffer : {&st->statement, &st->work, &st->work2}) {
        std::free(*buffer);
        *buffer = nullptr;
    }
}

int dataloop_translate(TranslatorState* st, const char* input_path, const char* output_path,
                       int srcline, const char* user1, const char* user2, const char* user3,
                       const char* user4) {
    if (translator_init(st)) return st->error_count;
    st->source_name = input_path;
    st->user_string[0] = user1;
    st->user_string[1] = user2;
    st->user_string[2] = user3;
    st->user_string[3] = user4;
    st->srcline = srcline != 0;
    init_reserved_names(st);

    // The generated procedures collect in a scratch file beside the output.
    const char* slash = std::strrchr(output_path, '/');
    const std::string dir = slash ? std::string(output_path, slash) : std::string();
    char temp_name[1024];
    if (make_temp_file_name(temp_name, dir.empty() && slash ? "/" : dir.c_str(), "ttmp_")) {
        translator_post_error(st, ERR_TRANSLATOR_TEMP_FILE, nullptr, nullptr, 0);
        ++st->error_count;
        return st->error_count;
    }
    st->line = 0;
    st->input = open_input_file(st, input_path);
    st->output = open_output_file(st, output_path);
    st->temp = open_no_follow(temp_name, O_RDWR | O_TRUNC, "w+b");
    if (!st->temp) post_counted(st, ERR_COULDNT_OPEN, temp_name);
    if (!st->input || !st->output || !st->temp) {
        close_file(st->input);
        close_file(st->output);
        close_file(st->temp);
        unlink(temp_name);
        return st->error_count;
    }
    // The text starts after a UTF-8 byte-order mark, which is no statement.
    skip_byte_order_mark(st->input);
    if (st->srcline) write_format(st, st->output, "#srcfile(%s)\n", input_path);

    long before_statement = std::ftell(st->input), loop_start = 0;
    uint32_t loop_line = 0;
    bool directive_written = false;
    CommentCarry carry;
    for (;;) {
        const int r = read_statement(st, st->input, st->statement);
        if (r == READ_END || translation_interrupted()) break;
        char* text = st->statement;
        if (r == READ_COMMENT) {
            // The second reading of a loop writes only generated code.
            if (st->phase != 2) {
                if (!directive_written && st->srcline && !is_blank(text)) {
                    write_format(st, st->output, "#srcline(%u)\n", st->line);
                    directive_written = true;
                }
                // In a loop the text stands inside the loop's opening comment.
                write_text(st, st->output, st->phase == 1 ? comment_text(text).c_str() : text);
            }
            st->line += count_line_feeds(text);
            if (st->phase != 0) carry.add_piece(text);
            continue;
        }
        reset_comment_flag();
        const bool complete = r == READ_COMPLETE;
        if (complete) st->line += count_line_feeds(text);
        if (st->phase == 0) {
            if (classify_dataloop_statement(st) == DL_DATALOOP) {
                write_format(st, st->output, "/* --------- loop_%03u --------->\n%s",
                             st->loop_number, comment_text(text).c_str());
                parse_dataloop_statement(st);
                init_external_names(st);
                for (NameList* list : {&st->variables, &st->locals, &st->keep, &st->drop})
                    list->clear();
                st->lags.clear();
                st->lag_pairs.clear();
                add_keep_name(st, ' ', "*");
                loop_line = st->line;
                loop_start = before_statement;
                st->phase = 1;
                st->outtyp = 0;
                st->max_lag = st->min_lag = 0;
            } else {
                // The rest of a comment that came in pieces continues the
                // text its directive already stands before: a directive here
                // would land inside the comment.
                if (st->srcline && !directive_written && !is_blank(text))
                    write_format(st, st->output, "#srcline(%u)\n", st->line);
                // A pending statement here is what followed an endata on
                // its line: it is copied like any other statement.
                write_text(st, st->output, text);
            }
        } else {
            bool blank = false;
            if (complete) {
                if (st->phase == 1 && classify_dataloop_statement(st) != DL_ENDATA)
                    write_text(st, st->output, comment_text(text).c_str());
                if (!carry.finish(text)) {
                    print_error_message("ERROR: Statement too long.\n");
                    ++st->error_count;
                    break;
                }
                blank = is_blank(text) != 0;
                if (!blank) split_statements(st);
            }
            if (!blank) {
                const int kind = classify_dataloop_statement(st);
                if (st->phase == 1) {
                    if (kind == DL_ENDATA) {
                        char word[64];
                        first_statement_word(text, word, sizeof word);
                        emit_loop_call(st, loop_line, word);
                        std::fseek(st->input, loop_start, SEEK_SET);
                        std::memset(st->statement, 0, BUFFER_BYTES);
                        std::memset(st->work, 0, BUFFER_BYTES);
                        reset_readers();
                        build_locals_list(st);
                        st->line = loop_line - 1;
                        st->phase = 2;
                    } else {
                        parse_statement_of_kind(st, kind);
                    }
                } else {
                    generate_statement_of_kind(st, kind);
                    if (kind == DL_DATALOOP) {
                        st->variables.clear();
                        st->keep.clear();
                        st->drop.clear();
                    } else if (kind == DL_ENDATA) {
                        ++st->loop_number;
                        st->phase = 0;
                    }
                }
            }
        }
        directive_written = false;
        if (st->error_count > 0) break;
        before_statement = std::ftell(st->input);
    }

    close_file(st->input);
    std::memset(st->statement, 0, BUFFER_BYTES);
    if (st->error_count == 0) copy_generated_procedures(st);
    if (st->output && std::fclose(st->output) != 0 && st->error_count == 0)
        post_counted(st, ERR_WRITE_FAILED);
    st->output = nullptr;
    close_file(st->temp);
    unlink(temp_name);
    return st->error_count;
}

} // namespace dataloop

int translate_dataloop_file(const char* output_path, const char* input_path) {
    dataloop::TranslatorState st;
    int result;
    {
        EngineLock lock(translator_mutex());
        result = dataloop::dataloop_translate(
            &st, input_path, output_path, 1, "/* === user string one goes here === */",
            "/* === user string two goes here === */", "/* === user string three goes here === */",
            "/* === user string four goes here === */");
    }
    for (int i = 0; i < st.error_records; ++i) {
        const dataloop::TranslatorErrorRecord& r = st.errors[i];
        const char* text = error_text(int(r.number));
        char line[512];
        if (r.file[0] && r.line && r.name[0])
            std::snprintf(line, sizeof line, "%.80s(%u) : error G%04u : '%.80s' : %.80s\n", r.file,
                          r.line, r.number, r.name, text);
        else if (r.file[0] && r.line)
            std::snprintf(line, sizeof line, "%.80s(%u) : error G%04u : %.80s\n", r.file, r.line,
                          r.number, text);
        else if (r.file[0] && r.name[0])
            std::snprintf(line, sizeof line, "%.80s : error G%04u : '%.80s' : %.80s\n", r.file,
                          r.number, r.name, text);
        else if (r.name[0])
            std::snprintf(line, sizeof line, "error G%04u : '%.80s' : %.80s\n", r.number, r.name,
                          text);
        else
            std::snprintf(line, sizeof line, "error G%04u : %.80s\n", r.number, text);
        print_error_message(line);
    }
    std::free(st.errors);
    dataloop::translator_free(&st);
    return result;
}
