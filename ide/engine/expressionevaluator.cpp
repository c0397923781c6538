/*
 * Runs one compiled program with the engine's error output diverted into this object, then puts
 * the former callbacks and hooks back. One lock covers the swap, the run and the restore, so
 * evaluations on different threads can't replace each other's callbacks.
 */
#include "engine/expressionevaluator.h"

#include <mutex>

#include "enorvik_args.h"
#include "hooks.h"

#include "engine/orvikthread.h"

namespace {

// The two error callbacks are process-wide: evaluations take turns.
std::mutex& evaluationLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

ArgList_s* ExpressionEvaluator::evaluate(ProgramHandle_struct* program) {
    std::lock_guard<std::mutex> turn(evaluationLock());
    errors.clear();
    message.clear();
    const auto previousError = engineErrorCallback;
    const auto previousFmtError = engineFmtErrorCallback;
    engineErrorCallback = [this](const char* text) { appendErrorText(text); };
    engineFmtErrorCallback = [this](const formatted_error* record) {
        appendFormattedError(record);
    };
    // Must be read before the two set calls below, which replace hooks it holds; line order
    // matters here, as the restore after the run relies on this copy.
    const HostHookSet poolHooks = get_thread_hooks();
    set_error_hook(engineErrorTrampoline);
    set_fmt_error_hook(engineFmtErrorTrampoline);

    ArgList_s* result = ORVIK_ExecuteExpression(program);

    install_thread_hooks(poolHooks);
    engineErrorCallback = previousError;
    engineFmtErrorCallback = previousFmtError;
    return result;
}

void ExpressionEvaluator::appendErrorText(const char* text) {
    if (text) message += QString::fromUtf8(text);
}

void ExpressionEvaluator::appendFormattedError(const formatted_error* record) {
    if (record) errors.append(*record);
}
