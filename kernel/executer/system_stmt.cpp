// The system statement, the dos and ed statements and the name services that
// call-stack listings and the translator's name lists share.
#include "executer/system_stmt.h"

#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "errors.h"
#include "globals.h"
#include "print.h"
#include "system/child_process.h"

namespace {

constexpr size_t SHELL_TEXT_MAX = 1023;   // characters of a shell name or command
constexpr size_t OPERAND_TEXT_MAX = 1020; // characters of a dos or ed operand

bool is_executable_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

void report_failed_command(WorkspaceInfo* ws, const char* shell, const char* command) {
    if (*command)
        intrinsic_errorf(ws, "Error executing shell command: %s -c %s\n", shell, command);
    else
        intrinsic_errorf(ws, "Error executing shell: %s\n", shell);
}

void report_start_failure(WorkspaceInfo* ws, int start_errno, const char* shell,
                          const char* command) {
    switch (start_errno) {
    case ENOENT:
        intrinsic_errorf(ws, "File not found: %s\n", shell);
        break;
    case E2BIG:
        intrinsic_errorf(ws, "Arg list too long\n");
        break;
    case ENOEXEC:
        intrinsic_errorf(ws, "Exec format error: %s\n", shell);
        break;
    case ENOMEM:
        intrinsic_errorf(ws, "Not enough memory\n");
        break;
    case EACCES:
        intrinsic_errorf(ws, "Access denied: %s\n", shell);
        break;
    case ENOTDIR:
        intrinsic_errorf(ws, "Path not found: %s\n", shell);
        break;
    case ENAMETOOLONG:
        intrinsic_errorf(ws, "File name too long: %s\n", shell);
        break;
    default:
        report_failed_command(ws, shell, command);
        break;
    }
}

} // namespace

void global_name_by_offset(WorkspaceInfo* ws, uint64_t record_offset, char* buffer) {
    const GlobalSymbolTable* t = ws ? ws->globals : nullptr;
    if (!t || !t->names) return;
    for (uint32_t i = 0; i < t->count; ++i) {
        if (t->names[i].record_offset != record_offset) continue;
        std::memset(buffer, 0, GLOBAL_NAME_LENGTH + 1);
        std::memcpy(buffer, t->names[i].name, strnlen(t->names[i].name, GLOBAL_NAME_LENGTH));
        return;
    }
}

int compare_name_entry(const char* key, const void* entry) {
    return std::strcmp(key, static_cast<const char*>(entry));
}

int names_equal_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return 0;
        if (!x) return 1;
    }
}

int32_t system_exit_code(double x) {
    return truncate_to_int32(x);
}

int op_system(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
              const CallFrame* frame, int top) {
    int32_t code = 0;
    if (top > frame->top) {
        ValueDescriptor* v = &stack[top];
        if (type_code(v) == SCALAR) {
            code = system_exit_code(v->inl.d);
        } else {
            // An empty value has no number to end with.
            double x = __builtin_nan("");
            if (v->data && v->count >= 1) std::memcpy(&x, v->data, 8);
            code = system_exit_code(x);
        }
    }
    // The statement's operands, the code among them, go with the workspace.
    StackWhack(ws, stack, hash, top);
    workspace_new(ws);
    ws->exit_code = code;
    ws->exit_requested = 1;
    return 0;
}

int command_operand_text(const ValueDescriptor* v, size_t max_length, std::string* out) {
    const uint32_t code = type_code(v);
    if (code == STRING) {
        const char* s = static_cast<const char*>(v->data);
        const size_t n = s ? strnlen(s, v->cols > 0 ? size_t(v->cols) : 0) : 0;
        if (n > max_length) return 1;
        out->assign(s ? s : "", n);
        return 0;
    }
    if (code == SCALAR || code == MAT) {
        char bytes[8] = {};
        if (code == SCALAR)
            std::memcpy(bytes, &v->inl.d, 8);
        else if (v->data && v->count >= 1)
            std::memcpy(bytes, v->data, 8);
        out->assign(bytes, strnlen(bytes, 8));
        return 0;
    }
    return 2;
}

char* find_on_path(const char* name, char* out) {
    const char* path = std::getenv("PATH");
    if (!path) return nullptr;
    std::string list(path, strnlen(path, 4095));
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (dir.empty()) break;
        std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
        if (candidate.size() < 1024 && is_executable_file(candidate.c_str())) {
            std::memcpy(out, candidate.c_str(), candidate.size() + 1);
            return out;
        }
        start = end + 1;
    }
    return nullptr;
}

const char* resolve_program(const char* name, char* out) {
    if (std::strchr(name, '/')) return is_executable_file(name) ? name : nullptr;
    return find_on_path(name, out);
}

void run_shell_command(WorkspaceInfo* ws, ExecContext*, const char* command) {
    const char* shell = ws->unix_shell;
    if (!*shell) {
        shell = std::getenv("SHELL");
        while (shell && *shell == ' ') ++shell;
    }
    if (!shell || !*shell) {
        intrinsic_errorf(ws, "Shell to use not specified.\n");
        return;
    }
    // A cut shell name or command would run something else than was asked.
    if (std::strlen(shell) > SHELL_TEXT_MAX || std::strlen(command) > SHELL_TEXT_MAX) {
        intrinsic_errorf(ws, "Command line too long.\n");
        return;
    }
    const std::string shell_name(shell);
    const std::string cmd(command);
    char resolved[1024];
    const char* program = resolve_program(shell_name.c_str(), resolved);
    if (!program) {
        intrinsic_errorf(ws, "Executable file not found: '%s'\n", shell_name.c_str());
        return;
    }
    // The command goes to the shell as one argument: the shell interprets
    // it, nothing else does.
    const char* argv[4] = {shell_name.c_str(), nullptr, nullptr, nullptr};
    if (!cmd.empty()) {
        argv[1] = "-c";
        argv[2] = cmd.c_str();
    }
    int start_errno = 0;
    const pid_t pid = start_child(program, const_cast<char* const*>(argv), &start_errno);
    if (pid < 0) {
        // The shell itself did not start: the reason is the errno of the
        // failure, which no exit status of a command can be mistaken for.
        report_start_failure(ws, start_errno, shell_name.c_str(), cmd.c_str());
        return;
    }
    const int w = wait_child(pid);
    int status = 0;
    if (WIFEXITED(w))
        status = WEXITSTATUS(w);
    else if (WIFSIGNALED(w))
        status = 128 + WTERMSIG(w);
    if (status != 0) report_failed_command(ws, shell_name.c_str(), cmd.c_str());
}

int op_edex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            const CallFrame* frame, const char** code, int top) {
    uint32_t mode;
    std::memcpy(&mode, *code, 4);
    std::string text;
    if (mode != 0 && top > frame->top) {
        switch (command_operand_text(&stack[top], OPERAND_TEXT_MAX, &text)) {
        case 1:
            intrinsic_errorf(ws, "Command line too long.\n");
            raise_error(ws, stack, hash, top, 0);
            return ERROR_ALREADY_POSTED;
        case 2:
            return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        default:
            break;
        }
    }
    switch (mode) {
    case 0:
    case 1:
        run_shell_command(ws, ctx, text.c_str());
        break;
    case 2: {
        // The file name is quoted for the shell, so that it stays one name
        // whatever characters it holds.
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        std::string command = std::string(ws->alt_editor) + " " + quoted;
        // The shell gets at most SHELL_TEXT_MAX characters: a longer command
        // would be cut, and the editor open another file.
        if (command.size() > SHELL_TEXT_MAX) {
            intrinsic_errorf(ws, "Command line too long.\n");
            raise_error(ws, stack, hash, top, 0);
            return ERROR_ALREADY_POSTED;
        }
        run_shell_command(ws, ctx, command.c_str());
        break;
    }
    case 3:
        std::snprintf(ws->alt_editor, sizeof ws->alt_editor, "%s", text.c_str());
        break;
    case 4: {
        std::string line = "alt_editor = '" + std::string(ws->alt_editor) + "'\n";
        print_message(line.c_str());
        break;
    }
    default:
        break;
    }
    *code += 4;
    return op_call(ws, stack, frame, top);
}
