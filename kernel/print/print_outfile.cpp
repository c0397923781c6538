// The output-file and printer line writers: each keeps a pending line and
// breaks lines at its width (256: no breaks). Printer pages go to a spool
// file that a configured spool command prints.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine_global.h"
#include "enorvik.h"
#include "executer.h"
#include "files.h"
#include "globals.h"
#include "print/print_internal.h"
#include "settings_word.h"

extern char** environ;

namespace {

constexpr int NO_BREAK_WIDTH = 256;

// The printer state of every workspace: two threads printing to the printer
// of one workspace must not interleave their pending lines and spool pages.
pthread_mutex_t g_printer_mutex = PTHREAD_MUTEX_INITIALIZER;

// The output-file state between runs.
pthread_mutex_t g_output_state_mutex = PTHREAD_MUTEX_INITIALIZER;
struct OutputState {
    bool initialised;
    uint32_t handle;
    int32_t pending;
    int32_t width;
    char line[OUTPUT_LINE_MAX + 1];
    char name[OUTPUT_NAME_SIZE];
} g_output_state;

int valid_width(int width) {
    return (width >= 1 && width <= NO_BREAK_WIDTH) ? width : NO_BREAK_WIDTH;
}

// The line writer both roads share; sink writes bytes and returns false
// after a short write.
template <typename Sink>
bool write_lines(char* line, int32_t* pending, int width, const char* text, bool wrap_check,
                 int length, bool ctrl_z_ends_line, Sink sink) {
    width = valid_width(width);
    auto flush_line = [&](bool newline) {
        if (*pending > 0 && !sink(line, size_t(*pending))) return false;
        *pending = 0;
        if (newline && width != NO_BREAK_WIDTH && !sink("\n", 1)) return false;
        return true;
    };
    if (wrap_check && *pending + length >= width) {
        if (!flush_line(true)) return false;
    }
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\n' || c == '\f' || (ctrl_z_ends_line && c == 0x1A)) {
            line[(*pending)++] = c;
            if (!flush_line(false)) return false;
            continue;
        }
        if (*pending >= width && !flush_line(true)) return false;
        line[(*pending)++] = c;
    }
    line[*pending] = '\0';
    return true;
}

// Shell-quotes text in single quotes; a single quote becomes '\''.
std::string shell_quote(const char* text) {
    std::string out = "'";
    for (const char* p = text; *p; ++p) {
        if (*p == '\'')
            out += "'\\''";
        else
            out += *p;
    }
    out += '\'';
    return out;
}

// Runs the command through the system shell and waits for it; its result is
// not looked at.
void run_shell_command(const char* command) {
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void spool_page_locked(WorkspaceInfo* ws) {
    if (!ws->spool_file_name[0]) return;
    if (ws->spool_file) fflush(ws->spool_file);
    struct stat st;
    if (stat(ws->spool_file_name, &st) != 0 || st.st_size == 0) return;
    char command[4096];
    build_spool_command(ws->spool_command, ws->spool_file_name, command, sizeof command);
    if (!command[0]) return;
    run_shell_command(command);
    // The page is printed: the same file (the one created for this workspace)
    // starts the next page empty.
    if (ws->spool_file) {
        if (ftruncate(fileno(ws->spool_file), 0) == 0) rewind(ws->spool_file);
    }
}

void spool_write(WorkspaceInfo* ws, const char* bytes, size_t n) {
    if (ws->spool_file && n) fwrite(bytes, 1, n, ws->spool_file);
}

void lprint_write_locked(WorkspaceInfo* ws, const char* text, int wrap_check, int length) {
    int32_t pending = ws->printer_pending;
    if (pending < 0 || pending > OUTPUT_LINE_MAX) pending = 0;
    const int width = valid_width(setting_read(ws->printer_width));
    auto sink = [ws](const char* bytes, size_t n) {
        spool_write(ws, bytes, n);
        if (n && bytes[n - 1] == '\f') spool_page_locked(ws);
        return true;
    };
    write_lines(ws->printer_line, &pending, width, text, wrap_check != 0, length, false, sink);
    ws->printer_pending = pending;
}

} // namespace

void build_spool_command(const char* command, const char* file_name, char* out, size_t size) {
    const std::string quoted = shell_quote(file_name);
    std::string cmd = command;
    const size_t at = cmd.find("$file");
    if (at != std::string::npos)
        cmd.replace(at, 5, quoted);
    else
        cmd += " " + quoted;
    if (cmd.size() >= size) {
        // A command cut short could run something else: run none.
        out[0] = '\0';
        return;
    }
    memcpy(out, cmd.c_str(), cmd.size() + 1);
}

int output_file_write(WorkspaceInfo* ws, ExecContext* ctx, uint32_t handle, const char* text,
                      int wrap_check, int length) {
    if (ctx->output_pending < 0 || ctx->output_pending > OUTPUT_LINE_MAX) ctx->output_pending = 0;
    auto sink = [ws, handle](const char* bytes, size_t n) {
        return file_handle_write(ws, int(handle), bytes, int64_t(n)) == int64_t(n);
    };
    return write_lines(ctx->output_line, &ctx->output_pending, ctx->output_width, text,
                       wrap_check != 0, length, true, sink)
               ? 1
               : 0;
}

int lprint_write(WorkspaceInfo* ws, ExecContext*, const char* text, int wrap_check, int length) {
    EngineLock lock(&g_printer_mutex);
    lprint_write_locked(ws, text, wrap_check, length);
    // The page has lost text that the spool file did not take: the caller
    // reports it. Cleared, so that a later page (with room again) is tried.
    if (ws->spool_file && std::ferror(ws->spool_file)) {
        std::clearerr(ws->spool_file);
        return 0;
    }
    return 1;
}

void printer_spool_page(WorkspaceInfo* ws) {
    EngineLock lock(&g_printer_mutex);
    spool_page_locked(ws);
}

void printer_flush_page(WorkspaceInfo* ws, ExecContext*) {
    EngineLock lock(&g_printer_mutex);
    if (ws->printer_pending > 0 && ws->printer_pending <= OUTPUT_LINE_MAX)
        spool_write(ws, ws->printer_line, size_t(ws->printer_pending));
    ws->printer_pending = 0;
    spool_page_locked(ws);
}

void printer_finish(WorkspaceInfo* ws) {
    EngineLock lock(&g_printer_mutex);
    if (ws->printer_pending > 0)
        lprint_write_locked(ws, "\n\f", 0, 2);
    else
        spool_page_locked(ws);
}

void output_write_failed(ExecContext* ctx) {
    if (!ctx) return;
    output_file_close(ctx->ws, ctx);
    print_post_error(ctx, ERR_WRITE_FAILED);
}

void output_file_flush_pending(ExecContext* ctx) {
    if (!ctx || !ctx->output_handle) return;
    const int32_t n = ctx->output_pending;
    ctx->output_pending = 0;
    if (n <= 0 || n > OUTPUT_LINE_MAX) return;
    // A task's line for its caller's file, which an `end` in another task
    // closed with every file of the run: the run is ending, nothing to report.
    if (output_handle_lent(ctx) &&
        file_handle_slot_kind(ctx->ws, int(ctx->output_handle)) != int(SLOT_DESCRIPTOR)) {
        ctx->output_handle = 0;
        return;
    }
    if (file_handle_write(ctx->ws, int(ctx->output_handle), ctx->output_line, n) != n)
        output_write_failed(ctx);
}

void output_state_load(ExecContext* ctx) {
    EngineLock lock(&g_output_state_mutex);
    OutputState& s = g_output_state;
    if (!s.initialised) {
        s.initialised = true;
        s.width = valid_width(process_settings().outwidth);
        strcpy(s.name, "output.out");
    }
    ctx->output_handle = s.handle;
    ctx->output_pending = s.pending;
    ctx->output_width = s.width;
    memcpy(ctx->output_line, s.line, sizeof s.line);
    memcpy(ctx->output_name, s.name, sizeof s.name);
}

void output_state_store(const ExecContext* ctx) {
    EngineLock lock(&g_output_state_mutex);
    OutputState& s = g_output_state;
    s.initialised = true;
    s.handle = ctx->output_handle;
    s.pending = ctx->output_pending;
    s.width = ctx->output_width;
    memcpy(s.line, ctx->output_line, sizeof s.line);
    memcpy(s.name, ctx->output_name, sizeof s.name);
}

void output_state_take_line(ExecContext* ctx) {
    EngineLock lock(&g_output_state_mutex);
    const OutputState& s = g_output_state;
    ctx->output_pending = 0;
    if (!s.initialised) return;
    // The other program closed this output file (and may have opened
    // another): its handle is not this run's any longer.
    if (s.handle != ctx->output_handle) {
        ctx->output_handle = s.handle;
        memcpy(ctx->output_name, s.name, sizeof s.name);
    }
    if (!ctx->output_handle || s.pending <= 0 || s.pending > OUTPUT_LINE_MAX) return;
    ctx->output_pending = s.pending;
    memcpy(ctx->output_line, s.line, sizeof s.line);
}

int file_handle_in_use(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame,
                       int64_t place, int is_local) {
    const ValueDescriptor* v = nullptr;
    if (is_local) {
        if (!stack || !frame) return 0;
        v = &stack[int64_t(frame->base) + place];
    } else {
        GlobalSymbolRecord* r = global_symbol_record(ws, place);
        if (!r) return 0;
        v = &r->value;
    }
    double x;
    if (type_code(v) == SCALAR) {
        x = v->inl.d;
    } else if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->count == 1 && v->data) {
        x = *static_cast<const double*>(v->data);
    } else {
        return 0;
    }
    if (!(x >= 1.0 && x < 101.0)) return 0;
    return file_handle_slot_kind(ws, int(x)) != 0 ? 1 : 0;
}
