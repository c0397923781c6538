// The output and comlog statements: opening, resetting, naming, closing and
// showing the run's output file (the copy of everything printed) and the
// workspace's command log (every compiled statement appended to a file).
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "errors.h"
#include "executer.h"
#include "files.h"
#include "files/files_intrinsics.h"
#include "paths.h"
#include "print.h"
#include "replace_file.h"
#include "settings_word.h"

namespace {

enum Subcommand : uint32_t { OFF = 1, ON = 2, RESET = 3, SHOW = 4, SET_FILE = 5 };

constexpr int BAD_SUBCOMMAND = 175;

bool is_device(const char* name, bool with_nul) {
    static const char* const devices[] = {"CON",  "AUX",  "PRN",  "COM1", "COM2",
                                          "LPT1", "LPT2", "LPT3", "NUL"};
    for (const char* d : devices) {
        if (!with_nul && std::strcmp(d, "NUL") == 0) continue;
        if (strcasecmp(name, d) == 0) return true;
    }
    return false;
}

// The name made absolute and normalised; false when the path is refused.
bool normalized(const char* name, char* out, size_t size) {
    char path[KPATH_BUFFER];
    std::snprintf(path, sizeof path, "%s", name);
    if (normalize_path(path) != 0) return false;
    const size_t n = std::strlen(path);
    if (n >= size) return false;
    std::memcpy(out, path, n + 1);
    return true;
}

void post_named(ExecContext* ctx, int number, const char* name) {
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
}

// Pushes the name operand that follows in the code and takes its text (at
// most size - 1 characters): the new top, or a negative result. *text is
// empty when the value holds no data; *fits is false when the text is longer
// than that, and then the name must not be used (cut short it would name
// another file).
int take_name_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, const char** pc, int top, char* text, size_t size,
                      bool* has_data, bool* fits) {
    const char* p = *pc;
    const uint32_t operand = code_read_u32(p);
    *pc = p;
    const int t = push_statement_operand(ws, ctx, stack, holder, pc, top, operand);
    if (t < 0) return t;
    ValueDescriptor* v = &stack[t];
    const char* s = value_string_ptr(v);
    *has_data = s != nullptr && v->data != nullptr;
    *fits = !s || std::strlen(s) < size;
    std::snprintf(text, size, "%s", s ? s : "");
    value_release(ws, v);
    return t;
}

// The command log opened for appending (emptied first with truncate), made
// when missing: the descriptor, or -1. Never through a link that another
// user made, and a FIFO without a reader is refused at once instead of
// waited on.
int open_log_file(const char* name, bool truncate) {
    char resolved[OUTPUT_NAME_SIZE];
    const WriteTargetKind kind = write_target_kind(name, resolved, sizeof resolved);
    if (kind == TARGET_REFUSED) return -1;
    if (kind == TARGET_ABSENT)
        return open(name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat st;
    const bool link = lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
    const int fd = open(name,
                        O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                            (truncate ? O_TRUNC : 0) | (link ? O_CREAT : O_NOFOLLOW),
                        0666);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// In a thread task, the slot of the caller's output file when name is its
// path, else 0: a task that turns that file on again or resets it shares the
// caller's descriptor and its offset, instead of a second descriptor writing
// over the caller's lines or a new file put in the caller's file's place.
int lent_output_file(WorkspaceInfo* ws, const char* name) {
    const uint32_t lent = task_lent_output_handle();
    if (!lent) return 0;
    const fileHandleSlot* s = file_handle_slot(ws, int(lent));
    if (!s || s->state != SLOT_DESCRIPTOR || std::strcmp(s->path, name) != 0) return 0;
    return int(lent);
}

int output_file_open(WorkspaceInfo* ws, ExecContext* ctx) {
    char name[OUTPUT_NAME_SIZE];
    if (!normalized(ctx->output_name, name, sizeof name))
        std::snprintf(name, sizeof name, "%s", ctx->output_name);
    std::memcpy(ctx->output_name, name, sizeof name);
    if (ctx->output_handle) return 1;
    ctx->output_pending = 0;
    if (const int lent = lent_output_file(ws, name)) {
        ctx->output_handle = uint32_t(lent);
        return 1;
    }
    int h;
    if (is_device(name, true)) {
        h = file_handle_open(ws, ctx, name, 1);
    } else {
        // An existing file is appended to, but never through a link that
        // another user made or into another user's file in a sticky folder
        // open to all.
        char resolved[OUTPUT_NAME_SIZE];
        h = write_target_kind(name, resolved, sizeof resolved) == TARGET_REFUSED
                ? -1
                : file_handle_open(ws, ctx, name, 2);
        if (h >= 0) file_handle_seek(ws, h, 0, SEEK_END);
        if (h < 0) h = file_handle_create(ws, ctx, name);
    }
    if (h < 0) {
        post_named(ctx, ERR_COULDNT_OPEN, name);
        return 1;
    }
    ctx->output_handle = uint32_t(h);
    return 1;
}

} // namespace

int op_output(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top) {
    const char* p = *pc;
    const uint32_t sub = code_read_u32(p);
    *pc = p;
    switch (sub) {
    case OFF:
        output_file_close(ws, ctx);
        return top;
    case ON:
        output_file_open(ws, ctx);
        return top;
    case RESET: {
        if (ctx->output_handle) output_file_close(ws, ctx);
        ctx->output_pending = 0;
        char name[OUTPUT_NAME_SIZE];
        if (normalized(ctx->output_name, name, sizeof name))
            std::memcpy(ctx->output_name, name, sizeof name);
        if (const int lent = lent_output_file(ws, ctx->output_name)) {
            // The caller's file emptied where it stands: the shared offset
            // goes back to its start for the caller and every task.
            const fileHandleSlot* s = file_handle_slot(ws, lent);
            if (ftruncate(s->descriptor, 0) != 0 || lseek(s->descriptor, 0, SEEK_SET) != 0)
                post_named(ctx, ERR_COULDNT_OPEN, ctx->output_name);
            ctx->output_handle = uint32_t(lent);
            return top;
        }
        const int h = file_handle_create(ws, ctx, ctx->output_name);
        if (h < 0)
            post_named(ctx, ERR_COULDNT_OPEN, ctx->output_name);
        else
            ctx->output_handle = uint32_t(h);
        return top;
    }
    case SHOW: {
        std::string text = std::string("Output file: ") + ctx->output_name +
                           (ctx->output_handle ? " is open\n" : " is closed\n");
        print_message(text.c_str());
        return top;
    }
    case SET_FILE: {
        output_file_close(ws, ctx);
        char name[OUTPUT_NAME_SIZE];
        bool has_data = false, fits = true;
        const int t =
            take_name_operand(ws, ctx, stack, holder, pc, top, name, sizeof name, &has_data, &fits);
        if (t < 0) return t;
        if (!has_data) {
            post_named(ctx, ERR_NOT_INITIALIZED, nullptr);
            return raise_error(ws, stack, holder, t, 0);
        }
        if (!fits) {
            post_named(ctx, ERR_PATH_TOO_LONG, name);
            return raise_error(ws, stack, holder, t, 0);
        }
        char full[OUTPUT_NAME_SIZE];
        std::memcpy(ctx->output_name, normalized(name, full, sizeof full) ? full : name,
                    sizeof name);
        return t - 1;
    }
    default:
        internal_executer_error(ws, BAD_SUBCOMMAND);
        return raise_error(ws, stack, holder, top, 0);
    }
}

int op_comlog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top) {
    const char* p = *pc;
    const uint32_t sub = code_read_u32(p);
    *pc = p;
    switch (sub) {
    case OFF:
        setting_write(ws->command_log_on, 0u);
        return top;
    case ON:
        if (!ws->command_log_name[0]) {
            print_message("No command log file specified.\n");
            return raise_error(ws, stack, holder, top, 0);
        }
        setting_write(ws->command_log_on, 1u);
        return top;
    case RESET: {
        const int fd = ws->command_log_name[0] ? open_log_file(ws->command_log_name, true) : -1;
        if (fd < 0) {
            post_named(ctx, ERR_COULDNT_OPEN, ws->command_log_name);
            return raise_error(ws, stack, holder, top, 0);
        }
        close(fd);
        setting_write(ws->command_log_on, 1u);
        return top;
    }
    case SHOW: {
        if (!ws->command_log_name[0]) {
            print_message("No command log file specified\n");
            return top;
        }
        std::string text = std::string("Command log file: ") + ws->command_log_name +
                           (setting_read(ws->command_log_on) ? " is open\n" : " is closed\n");
        print_message(text.c_str());
        return top;
    }
    case SET_FILE: {
        // The compilers of the other tasks (eval) read the name as they log.
        if (in_thread_body(ctx)) return refuse_in_thread_task(ws, ctx, stack, holder, top, "comlog");
        setting_write(ws->command_log_on, 0u);
        ws->command_log_name[0] = '\0';
        char name[sizeof ws->command_log_name];
        bool has_data = false, fits = true;
        const int t =
            take_name_operand(ws, ctx, stack, holder, pc, top, name, sizeof name, &has_data, &fits);
        if (t < 0) return t;
        if (!fits) {
            post_named(ctx, ERR_PATH_TOO_LONG, name);
            return raise_error(ws, stack, holder, t, 0);
        }
        char full[sizeof ws->command_log_name];
        const size_t n = std::strlen(name);
        if (is_device(name, false) || n == 0 || name[n - 1] == '/' ||
            !normalized(name, full, sizeof full)) {
            post_named(ctx, ERR_INVALID_FILENAME, name);
            return raise_error(ws, stack, holder, t, 0);
        }
        const int fd = open_log_file(name, false);
        if (fd < 0) {
            post_named(ctx, ERR_COULDNT_OPEN, name);
            return raise_error(ws, stack, holder, t, 0);
        }
        if (close(fd) != 0) {
            post_named(ctx, ERR_FILE_CLOSE, name);
            return raise_error(ws, stack, holder, t, 0);
        }
        std::memcpy(ws->command_log_name, name, sizeof name);
        return t - 1;
    }
    default:
        internal_executer_error(ws, BAD_SUBCOMMAND);
        return raise_error(ws, stack, holder, top, 0);
    }
}
