// exec and execbg: start a program directly (never through a shell line),
// with its argument text split into words, and either wait for its exit
// status or return its process id at once.
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "executer/system_stmt.h"
#include "system/child_process.h"
#include "system/exec_words.h"
#include "system/system_intrinsics.h"

namespace {

constexpr size_t EXEC_TEXT_MAX = 1020;    // characters of the program or argument operand
constexpr size_t COMMAND_LINE_MAX = 1023; // program, one separator and arguments

// The negative result of a program that could not be started.
double start_failure_code(int e) {
    switch (e) {
    case ENOENT:
        return -1;
    case ENOEXEC:
        return -2;
    case ENOMEM:
        return -3;
    case E2BIG:
        return -4;
    case EACCES:
        return -5;
    case ENAMETOOLONG:
        return -6;
    default:
        return -99;
    }
}

// The result of a child that ended: its exit status, or -128 minus the
// signal that killed it, so that a killed program never reads as success.
double ended_child_code(int status) {
    if (WIFSIGNALED(status)) return -128.0 - WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -99;
}

// Runs the program of stack[top - 1] with the arguments of stack[top];
// wait 1 waits for it (exec), 0 returns its pid (execbg).
int exec_program(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, int wait) {
    if (top - int(ctx->frame->top) < 2 || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* program_arg = &stack[top - 1];
    ValueDescriptor* words_arg = &stack[top];
    std::string program, arguments;
    switch (command_operand_text(words_arg, EXEC_TEXT_MAX, &arguments)) {
    case 1:
        return raise_error(ws, stack, hash, top, ERR_EXEC_TEXT_TOO_LONG);
    case 2:
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    default:
        break;
    }
    if (type_code(program_arg) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    if (command_operand_text(program_arg, EXEC_TEXT_MAX, &program))
        return raise_error(ws, stack, hash, top, ERR_EXEC_TEXT_TOO_LONG);
    value_release_typed(ws, program_arg);
    value_release_typed(ws, words_arg);
    value_set_scalar(program_arg, 0.0);
    value_set_scalar(words_arg, 0.0);

    reap_background_children();
    if (program.empty()) {
        intrinsic_errorf(ws, "No executable specified.\n");
        raise_error(ws, stack, hash, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    double result;
    char resolved[1024];
    const char* path = nullptr;
    if (program.size() + 1 + arguments.size() > COMMAND_LINE_MAX) {
        result = -4;
    } else {
        path = resolve_program(program.c_str(), resolved);
        result = -1;
    }
    if (path) {
        std::vector<char*> argv;
        std::string message;
        if (!split_exec_words(&arguments, &argv, &message)) {
            intrinsic_errorf(ws, "%s", message.c_str());
            raise_error(ws, stack, hash, top, 0);
            return ERROR_ALREADY_POSTED;
        }
        argv.insert(argv.begin(), const_cast<char*>(path));
        argv.push_back(nullptr);
        int start_errno = 0;
        const pid_t pid = start_child(path, argv.data(), &start_errno);
        if (pid < 0) {
            result = start_failure_code(start_errno);
        } else if (wait) {
            result = ended_child_code(wait_child(pid));
        } else {
            remember_background_child(pid);
            result = double(pid);
        }
    }
    value_set_scalar(program_arg, result);
    return top - 1;
}

} // namespace

int intrinsic_exec(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    try {
        return exec_program(ws, ctx, stack, hash, top, 1);
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
}

int intrinsic_execbg(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    try {
        return exec_program(ws, ctx, stack, hash, top, 0);
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
}
