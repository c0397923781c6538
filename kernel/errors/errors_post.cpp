// Posting engine messages: building formatted_error records at run time and
// at compile time, turning them into text, appending that text to the error
// logs and handing it to the host's hooks.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "errors.h"
#include "engine_global.h"
#include "error_text.h"
#include "hooks.h"
#include "paths.h"
#include "source_files.h"

namespace {

// Posting functions drop message number zero, count the message where the caller gives a counter,
// and fill a zeroed record on the stack. The record goes to print_formatted_error at run time or
// compile_log_error at compile time; each closes the fields, formats into a local buffer, appends
// to the log, then calls the text hook and last the record hook. The printf-style log functions
// and error_list_write build no record, so only the text hook hears of them. The functions keep no
// state between calls except the caller's counter.
constexpr size_t RUNTIME_TEXT_SIZE = 2048; // 2047 characters and the NUL
// A printed record holds its text, its name and its file whole, beside its
// head and its line: a message of the program's own (errorlog) fills the text
// to its last character, so a buffer of the text's size alone cut the end off
// every such entry, its line break included.
constexpr size_t RECORD_TEXT_SIZE = sizeof(formatted_error::file) + sizeof(formatted_error::text) +
                                    sizeof(formatted_error::name) + 64;
constexpr size_t COMPILE_TEXT_SIZE = 1024;

// Null counts as the empty text, and a longer source is cut to size - 1 characters. The source
// goes through "%s", so a percent sign in a name or path is copied as it stands.
void copy_field(char* dst, size_t size, const char* src) {
    if (!src) src = "";
    snprintf(dst, size, "%s", src);
}

// The formatters read these fields as C strings, so the last byte of each is forced to NUL first,
// whoever filled the record.
void terminate_fields(formatted_error* r) {
    r->file[sizeof r->file - 1] = '\0';
    r->text[sizeof r->text - 1] = '\0';
    r->name[sizeof r->name - 1] = '\0';
}

void append_to_file(const char* path, const char* text) {
    // A null or empty path means that no file is wanted. A log that can't be opened loses the text
    // without a report, and the callers go on to the hooks either way.
    if (!path || !path[0]) return;
    if (FILE* f = open_log_append(path, false)) {
        fputs(text, f);
        fclose(f);
    }
}

// Counts one more message; false once the counter passes the limit. Without a
// counter every message is shown.
bool count_message(uint32_t* counter) {
    // The counter goes on rising past the limit, so it holds the messages posted, not those shown.
    // The message that brings it exactly to MESSAGES_PER_COUNTER is still shown.
    if (!counter) return true;
    ++*counter;
    return *counter <= MESSAGES_PER_COUNTER;
}

// The name of a listed source file, or the empty text.
void listed_file_name(SourceFileList* files, uint32_t file_id, char* buffer) {
    // File id 0 stands for no file. The buffer's size isn't passed on, so the caller must provide
    // room for any listed name; the callers here give 1024 bytes. A failed lookup clears whatever
    // was written.
    buffer[0] = '\0';
    if (files && file_id > 0 && source_file_name(files, static_cast<int>(file_id), buffer) != 0)
        buffer[0] = '\0';
}

// Call-stack line: "\t<file>, Line <n> in <procedure>".
bool append_call_stack_line(char* out, size_t size, const formatted_error* r) {
    if (str_appendf(out, size, "\t%s, Line %u in", r->file, r->line)) return false;
    return !str_appendf(out, size, " %s\n", r->text[0] ? r->text : " <main>");
}

// True for records that carry only a text, as the printf-style posters make them. The kind isn't
// looked at, so both formatters must test this before they branch on the kind.
bool record_is_bare(const formatted_error* r) {
    return r->line == 0 && !r->file[0] && !r->name[0] && r->number == 0;
}

void format_runtime_record(const formatted_error* r, char* out, size_t size) {
    out[0] = '\0';
    if (record_is_bare(r)) {
        str_appendf(out, size, r->kind == ERROR_KIND_ERROR ? "error : %s\n" : "%s\n", r->text);
        return;
    }
    if (r->kind == ERROR_KIND_CALL_STACK) {
        append_call_stack_line(out, size, r);
        return;
    }
    const char* name_form = r->name_plain ? " %s" : " '%s'";
    if (r->kind != ERROR_KIND_ERROR && r->kind != ERROR_KIND_NOTE) {
        if (str_appendf(out, size, "%s\n", r->text)) return;
        if (r->name[0]) str_appendf(out, size, name_form, r->name);
        return;
    }
    if (r->kind == ERROR_KIND_NOTE) {
        if (str_appendf(out, size, " ")) return;
    } else if (r->number != 0) {
        if (str_appendf(out, size, "error G%04d : ", r->number)) return;
    } else if (str_appendf(out, size, "error : ")) {
        return;
    }
    if (r->text[0] && str_appendf(out, size, "%s", r->text)) return;
    if (r->name[0] && str_appendf(out, size, name_form, r->name)) return;
    if ((r->text[0] || r->name[0]) && str_appendf(out, size, "\n")) return;
    // The position hangs on the line number: a file without a line is left out, while a line
    // without a file still prints.
    if (r->line != 0) {
        if (r->file[0] && str_appendf(out, size, "\t%s", r->file)) return;
        if (str_appendf(out, size, ", line %u", r->line)) return;
        str_appendf(out, size, "\n");
    }
}

void format_compile_record(const formatted_error* r, char* out, size_t size) {
    out[0] = '\0';
    if (record_is_bare(r)) {
        str_appendf(out, size, r->kind != ERROR_KIND_ERROR ? "%s\n" : "error : %s\n", r->text);
        return;
    }
    if (r->kind == ERROR_KIND_CALL_STACK) {
        append_call_stack_line(out, size, r);
        return;
    }
    // Each piece is cut to what fits; the line break is kept when it fits.
    if (r->kind == ERROR_KIND_ERROR) {
        if (r->number != 0)
            str_appendf(out, size, "error G%04d : ", r->number);
        else
            str_appendf(out, size, "error : ");
    } else if (r->kind == ERROR_KIND_COMPILE_LOG) {
        str_appendf(out, size, "\t");
    }
    str_appendf(out, size, "%s", r->text);
    if (r->name[0]) str_appendf(out, size, " '%s'", r->name);
    if (r->file[0])
        str_appendf(out, size, r->kind == ERROR_KIND_COMPILE_LOG ? " %s" : "\n\t%s", r->file);
    if (r->line != 0) str_appendf(out, size, ", line %u", r->line);
    str_appendf(out, size, "\n");
}

// Zeroing makes every field that a poster doesn't set read as empty or 0, which record_is_bare
// relies on. It also makes the quoted form of a name the default.
void start_record(formatted_error* r, int number, uint32_t kind) {
    memset(r, 0, sizeof *r);
    r->number = number;
    r->kind = kind;
}

} // namespace

// Returns 0 when the whole piece went in and 1 when it was cut or refused. The buffer must already
// hold a terminated string, hence the out[0] = '\0' in the formatters. With size 10 and "abcde" in
// place, 4 characters are free: "wxyz" fits and gives 0, "vwxyz" leaves "abcdevwxy" and gives 1.
int str_appendf(char* buffer, size_t size, const char* format, ...) {
    if (size == 0) return 1;
    const size_t capacity = size - 1;
    size_t len = strnlen(buffer, capacity);
    if (len + 1 >= capacity) return 1;
    va_list ap;
    va_start(ap, format);
    // vsnprintf cuts at the room left and says how long the whole piece was.
    int n = vsnprintf(buffer + len, capacity - len + 1, format, ap);
    va_end(ap);
    // After a formatting failure the bytes past len can't be relied on, so the string is closed
    // again where it ended before the call.
    if (n < 0) {
        buffer[len] = '\0';
        return 1;
    }
    return static_cast<size_t>(n) > capacity - len ? 1 : 0;
}

// Without a workspace the log is skipped but both hooks still run. The record is changed in place,
// by terminate_fields, and stays the caller's.
void print_formatted_error(WorkspaceInfo* ws, formatted_error* record) {
    terminate_fields(record);
    char text[RECORD_TEXT_SIZE];
    format_runtime_record(record, text, sizeof text);
    if (ws) append_to_file(ws->error_log_path, text);
    call_error_hook(text);
    call_fmt_error_hook(record);
}

// The log's path comes from the caller instead of a workspace; null or empty leaves just the
// hooks.
void compile_log_error(const char* path, formatted_error* record) {
    terminate_fields(record);
    char text[COMPILE_TEXT_SIZE];
    format_compile_record(record, text, sizeof text);
    append_to_file(path, text);
    call_error_hook(text);
    call_fmt_error_hook(record);
}

// Returns -1 on every path, also when the number is 0 or the counter has passed its limit, so the
// result doesn't tell whether anything was shown.
int post_error_record(ExecContext* ctx, const char* file_name, int number, const char* name,
                      int quoted, uint32_t file_id, uint32_t line, const char* src_file,
                      uint32_t src_line, uint32_t* counter, uint32_t kind) {
    if (number == 0) return -1;
    if (!count_message(counter)) return -1;
    formatted_error r;
    start_record(&r, number, kind);
    r.name_plain = quoted ? 0 : 1;
    copy_field(r.text, sizeof r.text, error_text(number));

    char file_text[1024];
    // A given file_name wins over the lookup by file_id, even when it is empty; only null leads to
    // the list.
    if (file_name)
        copy_field(file_text, sizeof file_text, file_name);
    else if (ctx && ctx->ws)
        listed_file_name(ctx->ws->source_files, file_id, file_text);
    else
        file_text[0] = '\0';

    if (src_line != 0) {
        // A #SRCFILE/#SRCLINE position names the generated code's origin; the
        // run's own position wins when there is one.
        if (src_file && src_file[0]) {
            r.line = src_line;
            copy_field(r.file, sizeof r.file, src_file);
        }
        if (line != 0) {
            r.line = line;
            if (file_text[0]) copy_field(r.file, sizeof r.file, file_text);
        }
    } else {
        r.line = line;
        if (file_text[0]) copy_field(r.file, sizeof r.file, file_text);
    }
    if (name && name[0]) copy_field(r.name, sizeof r.name, name);
    print_formatted_error(ctx ? ctx->ws : nullptr, &r);
    return -1;
}

int post_runtime_error(ExecContext* ctx, const char* file_name, int number, const char* name,
                       uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                       uint32_t* counter) {
    return post_error_record(ctx, file_name, number, name, 1, file_id, line, src_file, src_line,
                             counter, ERROR_KIND_ERROR);
}

// Differs from post_runtime_error in the kind alone, but a warning's printed text leaves out
// number, file and line. Those reach the record hook only.
int post_runtime_error_kind2(ExecContext* ctx, const char* file_name, int number, const char* name,
                             uint32_t file_id, uint32_t line, const char* src_file,
                             uint32_t src_line, uint32_t* counter) {
    return post_error_record(ctx, file_name, number, name, 1, file_id, line, src_file, src_line,
                             counter, ERROR_KIND_WARNING);
}

namespace {

// The caller owns the va_start and va_end around ap. Only the text is set, so the bare form is
// printed: the format "bad rank %d" with 3 gives "error : bad rank 3\n" as an error and "bad rank
// 3\n" as a warning. A text longer than the field is cut.
void intrinsic_message(WorkspaceInfo* ws, uint32_t kind, const char* format, va_list ap) {
    formatted_error r;
    start_record(&r, 0, kind);
    vsnprintf(r.text, sizeof r.text, format, ap);
    print_formatted_error(ws, &r);
}

} // namespace

void intrinsic_errorf(WorkspaceInfo* ws, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    intrinsic_message(ws, ERROR_KIND_ERROR, format, ap);
    va_end(ap);
}

void intrinsic_warningf(WorkspaceInfo* ws, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    intrinsic_message(ws, ERROR_KIND_WARNING, format, ap);
    va_end(ap);
}

// The result is always -1, which op_call_loc passes on as its own.
int internal_executer_error(WorkspaceInfo* ws, int n) {
    formatted_error r;
    start_record(&r, 0, ERROR_KIND_ERROR);
    snprintf(r.text, sizeof r.text, "Internal executer error %d\n", n);
    print_formatted_error(ws, &r);
    return -1;
}

// Tests neither the number nor a counter; post_counted does both before it calls here.
void compile_error_post(SourceFileList* files, const char* path, int number, const char* name,
                        uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                        int use_src, uint32_t kind) {
    formatted_error r;
    start_record(&r, number, kind);
    char listed[1024];
    listed_file_name(files, file_id, listed);
    copy_field(r.text, sizeof r.text, error_text(number));
    if (use_src) {
        // A #srcfile/#srcline position names the source that the compiled
        // text was translated from (the translated file itself is a scratch
        // file gone after the compile): it wins over the compiled file's.
        const bool translated = src_file && src_file[0] && src_line != 0;
        if (src_file && src_file[0]) snprintf(r.file, sizeof r.file, "%.1023s", src_file);
        if (src_line != 0) r.line = src_line;
        if (line != 0 && !translated) {
            r.line = line;
            if (file_id > 0) copy_field(r.file, sizeof r.file, listed);
        }
    } else if (file_id > 0) {
        // With file_id 0 this branch is passed over, so the line is left out along with the file.
        copy_field(r.file, sizeof r.file, listed);
        r.line = line;
    }
    if (name) copy_field(r.name, sizeof r.name, name);
    compile_log_error(path, &r);
}

namespace {
// Returns 0 whether the message was posted, suppressed or had number 0, unlike the run-time
// posters' -1. Number 0 is turned away before the counter moves.
int post_counted(SourceFileList* files, const char* path, int number, const char* name,
                 uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                 uint32_t* counter, int use_src, uint32_t kind) {
    if (number == 0) return 0;
    if (count_message(counter))
        compile_error_post(files, path, number, name, file_id, line, src_file, src_line, use_src,
                           kind);
    return 0;
}
} // namespace

int post_compile_error(SourceFileList* files, const char* path, int number, const char* name,
                       uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                       uint32_t* counter, int use_src) {
    return post_counted(files, path, number, name, file_id, line, src_file, src_line, counter,
                        use_src, ERROR_KIND_ERROR);
}

// Shares the counting with post_compile_error when given the same counter. The printed warning has
// no "error" prefix and no number, but keeps its name and position.
int post_compile_warning(SourceFileList* files, const char* path, int number, const char* name,
                         uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                         uint32_t* counter, int use_src) {
    return post_counted(files, path, number, name, file_id, line, src_file, src_line, counter,
                        use_src, ERROR_KIND_WARNING);
}

// The record holds a text and a kind only, so it prints in the bare form: the error kind gets the
// "error : " prefix, and COMPILE_LOG gets no leading tab. No counter limits these messages.
void compile_errorf(const char* path, uint32_t kind, const char* format, ...) {
    formatted_error r;
    start_record(&r, 0, kind);
    va_list ap;
    va_start(ap, format);
    vsnprintf(r.text, sizeof r.text, format, ap);
    va_end(ap);
    compile_log_error(path, &r);
}

// Null for text, name or file is taken as empty. The number is only printed, not looked up, so the
// text must come from the caller.
void compile_error_message(const char* path, const char* text, const char* name, const char* file,
                           uint32_t line, uint32_t kind, int number) {
    formatted_error r;
    start_record(&r, number, kind);
    copy_field(r.text, sizeof r.text, text);
    copy_field(r.name, sizeof r.name, name);
    copy_field(r.file, sizeof r.file, file);
    r.line = line;
    compile_log_error(path, &r);
}

// Gives 1 as its result where internal_executer_error gives -1, so the two can't stand in for each
// other.
int internal_compiler_error(const char* path, int n) {
    compile_errorf(path, ERROR_KIND_ERROR, "Internal compiler error %d\n", n);
    return 1;
}

// Each piece goes out through error_log_file, so a verbose message opens the log and calls the
// text hook up to three times, while the short form does so once.
void error_list_write(SourceFileList* files, const char* path, int number, const char* name,
                      uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                      uint32_t* counter, int verbose) {
    if (number == 0) return;
    if (!count_message(counter)) return;
    const char* text = error_text(number);
    const bool named = name && name[0];
    char file[1024];
    listed_file_name(files, file_id, file);
    // The short form cuts file, name and text to 80 characters each, which keeps the line far
    // below format_log_text's limit. A named message reads "a.src(12) : error G0005 : 'x' : text".
    if (!verbose) {
        if (file_id > 0) {
            if (named)
                error_log_file(path, "%.80s(%u) : error G%04d : '%.80s' : %.80s\n", file, line,
                               number, name, text);
            else
                error_log_file(path, "%.80s(%u) : error G%04d : %.80s\n", file, line, number, text);
        } else if (named) {
            error_log_file(path, "(%u) : error G%04d : '%.80s' : %.80s\n", line, number, name,
                           text);
        } else {
            error_log_file(path, "(%u) : error G%04d : %.80s\n", line, number, text);
        }
        return;
    }
    // Both positions are written when both are known, source first, whereas a record has room for
    // one.
    if (src_line != 0 && src_file && src_file[0])
        error_log_file(path, "Line %u in %s\n", src_line, src_file);
    if (line != 0) {
        if (file_id > 0)
            error_log_file(path, "Line %u in %s\n", line, file);
        else
            error_log_file(path, "Line %u\n", line);
    }
    if (named)
        error_log_file(path, "   %s G%04d : '%.80s'\n", text, number, name);
    else
        error_log_file(path, "   %s G%04d\n", text, number);
}

namespace {

// Formats a log text; false (and engine log entry 502) when it is too long.
bool format_log_text(char* text, size_t size, const char* format, va_list ap) {
    // A text that is too long is refused whole, not cut as in intrinsic_message. The test also
    // refuses a length of size - 1, so with a 2048-byte buffer the longest text let through has
    // 2046 characters.
    int n = vsnprintf(text, size, format, ap);
    if (n < 0 || static_cast<size_t>(n) >= size - 1) {
        engine_log(502, "");
        return false;
    }
    return true;
}

} // namespace

// The text is written as formatted: no prefix and no line break are added, so the format must
// bring its own. A refused text reaches neither the log nor the hook.
void error_log(WorkspaceInfo* ws, const char* format, ...) {
    char text[RUNTIME_TEXT_SIZE];
    va_list ap;
    va_start(ap, format);
    bool ok = format_log_text(text, sizeof text, format, ap);
    va_end(ap);
    if (!ok) return;
    if (ws) append_to_file(ws->error_log_path, text);
    call_error_hook(text);
}

// As error_log, but for a path the caller names; a null or empty path still leaves the text hook.
void error_log_file(const char* path, const char* format, ...) {
    char text[RUNTIME_TEXT_SIZE];
    va_list ap;
    va_start(ap, format);
    bool ok = format_log_text(text, sizeof text, format, ap);
    va_end(ap);
    if (!ok) return;
    append_to_file(path, text);
    call_error_hook(text);
}

// Goes to engine_log alone, past the error logs and both hooks. A text over 3999 characters is cut
// here, not refused.
void engine_logf(const char* format, ...) {
    char text[4000];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    engine_log(0, text);
}
