// Thread tasks and their pool: a thread block or a chunk of a threadfor loop
// runs as a task on a private copy of the running context (its own frames
// and loop table) and of the operand stack (the slots by value, so that the
// data blocks are shared with the parent). A join waits for the run's tasks
// and copies back every frame slot a task changed, the last task in creation
// order winning.
#include "executer/thread_ops.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "compiler.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "executer/kept_blocks.h"
#include "executer/shared_stores.h"
#include "flow.h"
#include "hooks.h"
#include "mkl.h"
#include "opcodes.h"
#include "print.h"

namespace {

// The frame's slots first ... last as they are now; null when out of memory
// (or when there are none: count is then 0).
ValueDescriptor* copy_slots(const ValueDescriptor* stack, int first, int last, int32_t* count) {
    *count = last >= first ? last - first + 1 : 0;
    if (*count == 0) return nullptr;
    auto* copy =
        static_cast<ValueDescriptor*>(std::malloc(size_t(*count) * sizeof(ValueDescriptor)));
    if (copy) std::memcpy(copy, stack + first, size_t(*count) * sizeof(ValueDescriptor));
    return copy;
}

bool append_task(ThreadRun* run, ThreadTask* task) {
    if (run->count == run->capacity) {
        const int32_t capacity = run->capacity < 8 ? 8 : run->capacity * 2;
        auto* grown = static_cast<ThreadTask**>(
            std::realloc(run->tasks, size_t(capacity) * sizeof(ThreadTask*)));
        if (!grown) return false;
        run->tasks = grown;
        run->capacity = capacity;
    }
    run->tasks[run->count] = task;
    return true;
}

// Forgets the run's tasks after they were collected; the array stays for
// the next ones while the pool that frees it with the run is there.
void clear_tasks(ThreadRun* run) {
    run->count = 0;
    if (run->pool) return;
    std::free(run->tasks);
    run->tasks = nullptr;
    run->capacity = 0;
}

// Text e of string array v and its size with the NUL.
const char* text_at(const ValueDescriptor* v, int64_t e, uint64_t* size) {
    const auto* entries = static_cast<const StringArrayEntry*>(v->data);
    const char* area = reinterpret_cast<const char*>(entries + v->rows * v->cols);
    *size = entries[e].size;
    return area + entries[e].offset;
}

bool same_shape_strings(const ValueDescriptor* a, const ValueDescriptor* b) {
    return type_code(a) == STRARRAY && type_code(b) == STRARRAY && a->data && b->data &&
           a->rows == b->rows && a->cols == b->cols && a->rows > 0 && a->cols > 0;
}

// The string array the parent holds (cur) with every element that a task
// changed (mine differs from start, the value the task began with) taken
// from the task: the tasks of a threadfor store into elements of their own,
// and each of them comes back. False when out of memory (cur unchanged).
bool merge_string_elements(ValueDescriptor* cur, const ValueDescriptor* start,
                           const ValueDescriptor* mine) {
    const int64_t n = cur->rows * cur->cols;
    std::vector<std::pair<const char*, uint64_t>> texts;
    try {
        texts.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint64_t bytes = 0;
    for (int64_t e = 0; e < n; ++e) {
        uint64_t a = 0, b = 0;
        const char* t0 = text_at(start, e, &a);
        const char* t1 = text_at(mine, e, &b);
        uint64_t c = 0;
        const char* now = text_at(cur, e, &c);
        if (a != b || std::memcmp(t0, t1, a))
            texts[size_t(e)] = {t1, b};
        else
            texts[size_t(e)] = {now, c};
        bytes += texts[size_t(e)].second;
    }
    const uint64_t words = 2 * uint64_t(n) + (bytes + 7) / 8;
    auto* d = static_cast<char*>(std::calloc(words ? words : 1, 8));
    if (!d) return false;
    auto* entries = reinterpret_cast<StringArrayEntry*>(d);
    char* area = reinterpret_cast<char*>(entries + n);
    uint64_t at = 0;
    for (int64_t e = 0; e < n; ++e) {
        entries[e].offset = at;
        entries[e].size = texts[size_t(e)].second;
        std::memcpy(area + at, texts[size_t(e)].first, texts[size_t(e)].second);
        at += texts[size_t(e)].second;
    }
    cur->data = d;
    cur->count = words;
    return true;
}

void run_task(void* task) {
    worker_thread_entry(static_cast<ThreadTask*>(task));
}

// Frees what the private slots a threadfor task leaves at the top of its
// stack hold, as a returning procedure frees its locals.
void free_private_slots(WorkspaceInfo* ws, ThreadTask* task, int privates) {
    const int depth = task->context->call_depth;
    for (int s = task->stack_top - privates + 1; s <= task->stack_top; ++s) {
        ValueDescriptor* v = &task->stack[s];
        const bool owned = value_owns_data(v);
        if ((owned || hot::owned_by_depth(v, depth)) && v->data) release_level_slot(ws, v, owned);
    }
}

// Steps v by step, n times, by repeated addition as the loop itself counts.
double advance(double v, double step, int64_t n) {
    for (int64_t i = 0; i < n; ++i) v += step;
    return v;
}

// Task stacks of finished tasks. A kept block holds above the new task's
// top what earlier tasks left there, which is what the running executer's own
// stack holds above its top after its first expression: every push writes
// its slot before anything reads it, so the slots above the top need no
// zeroing. Each block has one slot in front of it that holds its slot count,
// since the capacity may change between runs.
KeptBlocks g_stack_blocks;

size_t& block_slots(ValueDescriptor* stack) {
    return *reinterpret_cast<size_t*>(stack - 1);
}

// A block of slots slots: a kept one, else a fresh zero-filled one. Null
// when out of memory.
ValueDescriptor* take_stack_block(size_t slots) {
    const size_t bytes = (slots + 1) * sizeof(ValueDescriptor);
    auto* raw = static_cast<ValueDescriptor*>(g_stack_blocks.take(bytes));
    if (!raw) raw = static_cast<ValueDescriptor*>(std::calloc(slots + 1, sizeof(ValueDescriptor)));
    if (!raw) return nullptr;
    block_slots(raw + 1) = slots;
    return raw + 1;
}

// Slots 1 ... top of the running stack into a task's block, slot 0's count
// word holding top.
void fill_task_stack(ValueDescriptor* copy, const ValueDescriptor* stack, int top) {
    if (top > 0) std::memcpy(copy + 1, stack + 1, size_t(top) * sizeof(ValueDescriptor));
    copy[0] = ValueDescriptor{};
    copy[0].count = top;
}

// What a task runs and where it starts, for a new task and a reused one.
void set_task_start(ThreadTask* task, WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                    const char* code_base, uint32_t code_length, const char* code_position,
                    tbbAddressHash* hash, int top) {
    task->hooks = get_thread_hooks();
    task->workspace = workspace;
    task->info = info;
    task->code_base = code_base;
    task->code_length = code_length;
    task->code_position = code_position;
    task->hash = hash;
    task->stack_top = top;
}

} // namespace

ValueDescriptor* task_stack_copy(WorkspaceInfo* ws, const ValueDescriptor* stack, int top) {
    const int64_t slots = int64_t(ws ? ws->local_slot_limit : 0) + 12;
    if (top < 0 || top >= slots) return nullptr;
    ValueDescriptor* copy = take_stack_block(size_t(slots));
    if (!copy) return nullptr;
    fill_task_stack(copy, stack, top);
    return copy;
}

void task_stack_release(ValueDescriptor* stack) {
    if (stack) g_stack_blocks.keep(stack - 1, (block_slots(stack) + 1) * sizeof(ValueDescriptor));
}

ThreadTask* thread_task_create(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                               const ExecContext* ctx, const char* code_base, uint32_t code_length,
                               const char* code_position, const ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    auto* task = static_cast<ThreadTask*>(std::calloc(1, sizeof(ThreadTask)));
    if (!task) return nullptr;
    set_task_start(task, workspace, info, code_base, code_length, code_position, hash, top);
    task->context = exec_context_copy(ctx);
    task->stack = task_stack_copy(ctx->ws, stack, top);
    task->start_base = ctx->frame->base + 1;
    task->start_slots = copy_slots(stack, task->start_base, top, &task->start_count);
    if (!task->context || !task->stack || (task->start_count && !task->start_slots)) {
        thread_task_free(task);
        return nullptr;
    }
    task->start_capacity = task->start_count;
    return task;
}

void thread_task_free(ThreadTask* task) {
    if (!task) return;
    exec_context_free(task->context);
    task_stack_release(task->stack);
    std::free(task->start_slots);
    std::free(task);
}

namespace {

// The task this thread runs, for task_received_block.
thread_local const ThreadTask* t_running_task = nullptr;
// The output file's slot the running task was started with: its caller's.
thread_local uint32_t t_lent_output_handle = 0;

} // namespace

bool running_thread_task() {
    return t_running_task != nullptr;
}

bool in_thread_body(const ExecContext* ctx) {
    return t_running_task != nullptr || (ctx && ctx->stepped_thread_blocks > 0);
}

bool output_handle_lent(const ExecContext* ctx) {
    const ThreadTask* task = t_running_task;
    return task && ctx && task->context == ctx && ctx->output_handle != 0 &&
           ctx->output_handle == t_lent_output_handle;
}

int refuse_in_thread_task(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, const char* name) {
    raise_error(ws, stack, hash, top, 0);
    post_runtime_error(ctx, nullptr, ERR_THREADING, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return -1;
}

uint32_t task_lent_output_handle() {
    return t_running_task ? t_lent_output_handle : 0;
}

bool task_received_block(const void* block) {
    const ThreadTask* task = t_running_task;
    if (!task || !block) return false;
    for (int32_t k = 0; k < task->start_count; ++k) {
        const ValueDescriptor& v = task->start_slots[k];
        if (v.data == block && type_code(&v) != SCALAR) return true;
    }
    return false;
}

namespace {

// A task's output reaches the host a whole line at a time: the tasks of a
// threadfor print side by side, and a line that one of them writes in pieces
// (a matrix row, element by element) would otherwise take in pieces of the
// lines of the others. What is left without a line end goes out before the
// task asks for input or flushes, and when it ends.
struct TaskOutput {
    HostHookSet host{};
    std::string pending;
    bool active = false;
};
thread_local TaskOutput t_task_output;

void task_emit_pending() {
    TaskOutput& t = t_task_output;
    if (t.pending.empty()) return;
    std::string text;
    text.swap(t.pending);
    if (t.host.output) t.host.output(text.c_str());
}

void task_output(const char* text) {
    TaskOutput& t = t_task_output;
    t.pending += text;
    const size_t end = t.pending.rfind('\n');
    if (end == std::string::npos) return;
    std::string lines = t.pending.substr(0, end + 1);
    t.pending.erase(0, end + 1);
    if (t.host.output) t.host.output(lines.c_str());
}

void task_flush() {
    task_emit_pending();
    if (t_task_output.host.flush) t_task_output.host.flush();
}

int task_line_input(char* buffer, int size) {
    task_emit_pending();
    return t_task_output.host.line_input(buffer, size);
}

} // namespace

ThreadTask* worker_thread_entry(ThreadTask* task) {
    // The waiting thread of a join may run a task itself: what the task's
    // run sets on the thread is put back afterwards.
    const HostHookSet hooks = get_thread_hooks();
    const ThreadRunState keys = thread_run_state();
    if (t_task_output.active) task_emit_pending();
    TaskOutput outer = std::move(t_task_output);
    t_task_output = TaskOutput{};
    t_task_output.host = task->hooks;
    t_task_output.active = true;
    HostHookSet task_hooks = task->hooks;
    if (task_hooks.output) task_hooks.output = task_output;
    task_hooks.flush = task_flush;
    if (task_hooks.line_input) task_hooks.line_input = task_line_input;
    install_thread_hooks(task_hooks);
    // The task's BLAS calls run on the workspace's worker setting (one
    // thread in a new workspace), not on the whole pool from every worker.
    const WorkspaceInfo* ws = task->context ? task->context->ws : nullptr;
    const int blas_before = mkl::mkl_set_num_threads_local(ws ? ws->blas_worker_threads : 1);
    // Under an address-space limit, only as many tasks as there is room for
    // their BLAS work buffers run at once.
    mkl::mkl_blas_room_enter();
    int32_t top = task->stack_top;
    const ThreadTask* outer_task = t_running_task;
    const uint32_t outer_lent = t_lent_output_handle;
    t_running_task = task;
    t_lent_output_handle = task->context ? task->context->output_handle : 0;
    const int r = exloop_run(task->workspace, task->info, task->context, nullptr, task->code_base,
                             task->code_length, task->code_position, task->stack, task->hash, &top);
    task->result = r;
    // The task's text without a line end, as its screen output below; an
    // output file the task opened itself is closed with the task.
    if (task->context) {
        output_file_flush_pending(task->context);
        if (task->context->output_handle && !output_handle_lent(task->context))
            output_file_close(task->context->ws, task->context);
    }
    t_lent_output_handle = outer_lent;
    t_running_task = outer_task;
    mkl::mkl_blas_room_leave();
    mkl::mkl_set_num_threads_local(blas_before);
    thread_run_state() = keys;
    task_emit_pending();
    t_task_output = std::move(outer);
    install_thread_hooks(hooks);
    return task;
}

namespace {

// The most collected tasks a run keeps for reuse; the join frees the rest.
constexpr int32_t SPARE_LIMIT = 64;

// A spare task of the run made over for a new start: its context, loop
// table, stack and slot copies are written over where they are. Null when
// out of memory (the spare is then freed).
ThreadTask* reuse_task(ThreadRun* run, WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                       const ExecContext* ctx, const char* code_base, uint32_t code_length,
                       const char* code_position, const ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    ThreadTask* task = run->spares;
    run->spares = task->next_spare;
    --run->spare_count;
    task->next_spare = nullptr;
    set_task_start(task, workspace, info, code_base, code_length, code_position, hash, top);
    task->result = 0;
    task->context = exec_context_copy_into(task->context, ctx);
    // The stack block stays when the stack's capacity is what it was.
    const int64_t slots = int64_t(ctx->ws ? ctx->ws->local_slot_limit : 0) + 12;
    if (task->stack && (int64_t(block_slots(task->stack)) != slots || top < 0 || top >= slots)) {
        task_stack_release(task->stack);
        task->stack = nullptr;
    }
    if (task->stack) {
        fill_task_stack(task->stack, stack, top);
    } else {
        task->stack = task_stack_copy(ctx->ws, stack, top);
    }
    task->start_base = ctx->frame->base + 1;
    const int32_t count = top >= task->start_base ? top - task->start_base + 1 : 0;
    if (count > task->start_capacity) {
        std::free(task->start_slots);
        task->start_slots = nullptr;
        task->start_capacity = 0;
        task->start_slots = copy_slots(stack, task->start_base, top, &task->start_count);
        if (task->start_slots) task->start_capacity = count;
    } else {
        task->start_count = count;
        if (count > 0)
            std::memcpy(task->start_slots, stack + task->start_base,
                        size_t(count) * sizeof(ValueDescriptor));
    }
    if (!task->context || !task->stack || (task->start_count && !task->start_slots)) {
        thread_task_free(task);
        return nullptr;
    }
    return task;
}

// A collected task: kept for the run's next tasks while the run has a pool
// (whose end frees the spares) and the limit allows, else freed.
void retire_task(ThreadRun* run, ThreadTask* task) {
    if (!task) return;
    if (!run->pool || run->spare_count >= SPARE_LIMIT || !task->context) {
        thread_task_free(task);
        return;
    }
    exec_context_recycle(task->context);
    task->next_spare = run->spares;
    run->spares = task;
    ++run->spare_count;
}

// Adds a task of the run on a copy of the context and stack as they are
// now, to be started on the pool or, with here, run on this thread (the
// join then only collects it). Null after an error posted.
ThreadTask* add_task(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                     const char* code_base, uint32_t code_length, const char* code_position,
                     const ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
                     bool here) {
    if (ctx->frame->top != top) return nullptr;
    // What waits of the output file's line goes to the file before the
    // task's copy of the context is made, so that neither writes it again.
    output_file_flush_pending(ctx);
    ThreadTask* task = run->spares
                           ? reuse_task(run, workspace, info, ctx, code_base, code_length,
                                        code_position, stack, hash, top)
                           : thread_task_create(workspace, info, ctx, code_base, code_length,
                                                code_position, stack, hash, top);
    if (task && !here && !run->pool) run->pool = tbb_pool_create();
    if (!task || (!here && !run->pool) || !append_task(run, task)) {
        thread_task_free(task);
        post_runtime_error(ctx, nullptr, ERR_NO_MEMORY, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return nullptr;
    }
    ++run->count;
    shared_stores::task_added();
    return task;
}

// Starts a task of the run at once: on the pool, or with here on this
// thread before it returns. -1 after an error posted.
int start_task(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
               const char* code_base, uint32_t code_length, const char* code_position,
               const ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
               bool here) {
    ThreadTask* task = add_task(workspace, info, ctx, code_base, code_length, code_position, stack,
                                hash, top, run, here);
    if (!task) return -1;
    if (here) {
        worker_thread_entry(task);
    } else if (tbb_pool_run(run->pool, run_task, task) != 0) {
        // Not started: the entry stays empty, and the join reports it.
        thread_task_free(task);
        run->tasks[run->count - 1] = nullptr;
    }
    return top;
}

} // namespace

int op_threadbegin(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                   const char* code_base, uint32_t code_length, const char* code_position,
                   const ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run) {
    return start_task(workspace, info, ctx, code_base, code_length, code_position, stack, hash, top,
                      run, false);
}

int op_threadjoin(int status, int* status_out, WorkspaceInfo* ws, ExecContext* ctx,
                  ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
                  int privates) {
    bool posted = false;
    auto post = [&](int number) {
        post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
        posted = true;
    };
    if (ctx->frame->top != top) post(ERR_BAD_EXPRESSION);
    int first_result = 0;
    if (run->count > 0) {
        // A task waiting for its own tasks needs no room for BLAS meanwhile.
        const int takes = mkl::mkl_blas_room_suspend();
        tbb_pool_join(run->pool);
        mkl::mkl_blas_room_resume(takes);
        const int last = top - privates;
        const int32_t collected = run->count;
        // A task frees no block it was given (task_received_block): the
        // values of the parent's slots that the tasks replace are released
        // here once every task is merged, and so are the blocks of the
        // tasks' string arrays merged element by element.
        std::vector<ValueDescriptor> released;
        auto release_later = [&](const ValueDescriptor& v) {
            if (!v.data || type_code(&v) == SCALAR) return;
            if (!value_owns_data(&v) && !hot::owned_by_depth(&v, ctx->call_depth)) return;
            try {
                released.push_back(v);
            } catch (const std::bad_alloc&) {
                // Left unreleased rather than freed under a holder.
            }
        };
        for (int32_t i = 0; i < run->count; ++i) {
            ThreadTask* task = run->tasks[i];
            if (!task) {
                post(ERR_THREAD_JOIN_FAILED);
                continue;
            }
            if (!first_result && task->result) first_result = task->result;
            // Only what the task changed since it started comes back, so that
            // a slot the parent changed meanwhile keeps the parent's value.
            for (int s = task->start_base; s <= last && s <= task->stack_top; ++s) {
                const int k = s - task->start_base;
                if (k >= task->start_count) break;
                const ValueDescriptor& start = task->start_slots[k];
                ValueDescriptor& mine = task->stack[s];
                if (!std::memcmp(&mine, &start, sizeof(ValueDescriptor))) continue;
                ValueDescriptor& cur = stack[s];
                if (cur.data == mine.data) {
                    cur = mine;
                    continue;
                }
                // A string array whose elements the task stored into: those
                // elements come back, the others stay as the parent has them.
                if (same_shape_strings(&cur, &start) && same_shape_strings(&mine, &start) &&
                    start.rows == cur.rows && start.cols == cur.cols) {
                    ValueDescriptor before = cur;
                    if (merge_string_elements(&cur, &start, &mine)) {
                        release_later(before);
                        release_later(mine);
                        continue;
                    }
                }
                release_later(cur);
                cur = mine;
            }
            if (privates > 0) free_private_slots(ws, task, privates);
            retire_task(run, task);
        }
        // Each replaced block once, unless a slot holds it still.
        for (size_t j = 0; j < released.size(); ++j) {
            ValueDescriptor& v = released[j];
            bool held = false;
            for (size_t q = 0; q < j && !held; ++q) held = released[q].data == v.data;
            for (int s = ctx->frame->base + 1; s <= top && !held; ++s)
                held = stack[s].data == v.data;
            if (!held) release_level_slot(ws, &v, value_owns_data(&v));
        }
        shared_stores::tasks_collected(collected, ctx, stack, top);
    }
    clear_tasks(run);
    if (status_out) *status_out = first_result;
    thread_run_state().context = ctx;
    if (status || posted || first_result) return raise_error(ws, stack, hash, top, 0);
    return top;
}

int threadfor_thread_count(WorkspaceInfo* ws) {
    EngineLock lock(thread_settings_mutex());
    // The pool size that sysstate sets, else the count found at engine
    // start; then the pool's cap and the thread limit, where they are set.
    int n = ws->thread_pool_size > 0 ? ws->thread_pool_size : ws->max_threads;
    if (ws->thread_pool_cap > 0 && n > ws->thread_pool_cap) n = ws->thread_pool_cap;
    if (ws->thread_limit > 0 && n > ws->thread_limit) n = ws->thread_limit;
    return n;
}

bool threadfor_affinity(WorkspaceInfo* ws) {
    EngineLock lock(thread_settings_mutex());
    return ws->threadfor_affinity != 0;
}

int64_t threadfor_chunk(int64_t n, int64_t t, int64_t i) {
    if (t <= 0) return 0;
    return n / t + (i <= n % t ? 1 : 0);
}

int op_threadfor(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                 const char* code_base, uint32_t code_length, const char** pc,
                 ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
                 int thread_count) {
    WorkspaceInfo* ws = ctx->ws;
    if (!ctx->for_table) {
        ctx->for_table =
            static_cast<ForLoopEntry*>(std::calloc(FOR_LOOP_TABLE_ENTRIES, sizeof(ForLoopEntry)));
        if (!ctx->for_table) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    const char* p = *pc;
    const uint32_t level = code_read_u32(p);
    ctx->for_level = int32_t(level);
    if (top != ctx->frame->top + 3) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (level >= uint32_t(FOR_LOOP_TABLE_ENTRIES))
        return raise_error(ws, stack, hash, top, ERR_FOR_TOO_DEEP);
    ForLoopEntry& e = ctx->for_table[level];
    const double start = for_loop_operand(ws, &stack[top - 2]);
    const double stop = for_loop_operand(ws, &stack[top - 1]);
    const double step = for_loop_operand(ws, &stack[top]);
    top -= 3;
    const char* slot = code_align8(p);
    const char* join = slot + hot::loop_distance_at(slot);
    if (!(step > 0) && !(step < 0)) {
        post_runtime_error(ctx, nullptr, ERR_ZERO_STEP, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    e = {start, stop, step};
    if (hot::loop_ended(e)) {
        ctx->for_level = int32_t(level) - 1;
        *pc = join + 4;
        return ctx->frame->top;
    }
    int64_t n = 0;
    for (double v = start; step > 0 ? v <= stop : v >= stop; ++n) {
        const double next = v + step;
        if (next == v) break; // a step below the counter's resolution
        v = next;
    }

    // The loop's temporaries, over the three control values.
    const char* at = join - 4;
    const uint32_t k = code_read_u32(at);
    const char* entries = join - 4 - 12 * int64_t(k);
    if (int64_t(ctx->frame->top) + k >= int64_t(ws->local_slot_limit))
        return raise_error(ws, stack, hash, top, ERR_TOO_MANY_ACTIVE_LOCALS);
    const uint32_t mark = hot::frame_mark(ctx->call_depth);
    for (uint32_t j = 0; j < k; ++j) {
        const char* entry = entries + 12 * j;
        uint32_t type;
        int32_t definition;
        std::memcpy(&type, entry, 4);
        std::memcpy(&definition, entry + 8, 4);
        ValueDescriptor* v = &stack[ctx->frame->top + 1 + int(j)];
        *v = ValueDescriptor{};
        if (type == LGSTRUCT) {
            v->type = GSTRUCT | mark;
            v->inl.st.def_id = uint32_t(definition);
        } else {
            v->type = MAT | mark;
        }
    }
    ctx->frame->top += int(k);
    top = ctx->frame->top;
    sync_frame_bounds(ctx);

    const int64_t tasks = thread_count < n ? thread_count : n;
    // With the affinity setting the loop holds an affinity partitioner for
    // its duration, as the pool hands out work by it.
    tbbAffinityPartitioner partitioner =
        tasks > 0 && threadfor_affinity(ws) ? tbb_affinity_partitioner_create() : nullptr;
    bool failed = false;
    double v = start;
    // The workers that sleep are woken first, so that their wake-up overlaps
    // the making of the tasks; each task starts as soon as it is made, so
    // that an awake worker runs it while the next one is made. The last
    // chunk runs on this thread while the workers run the others, as the
    // join would otherwise only wait for them.
    if (tasks > 1) {
        if (!run->pool) run->pool = tbb_pool_create();
        tbb_pool_wake(run->pool, int(tasks - 1));
    }
    for (int64_t i = 1; i <= tasks; ++i) {
        const int64_t chunk = threadfor_chunk(n, tasks, i);
        e.counter = v;
        v = advance(v, step, chunk - 1);
        e.stop = v;
        v += step;
        if (start_task(workspace, info, ctx, code_base, code_length, slot + 8, stack, hash, top,
                       run, i == tasks) < 0) {
            failed = true;
            break;
        }
    }
    int status = 0;
    const int r = op_threadjoin(failed ? -1 : 0, &status, ws, ctx, stack, hash, top, run, int(k));
    tbb_affinity_partitioner_destroy(partitioner);
    ctx->frame->top -= int(k);
    sync_frame_bounds(ctx);
    ctx->for_level = int32_t(level) - 1;
    if (r < 0) return -1;
    *pc = join;
    return ctx->frame->top;
}

void thread_run_finish(ExecContext* ctx, ThreadRun* run) {
    if (run->count > 0) {
        // The run has already ended: the tasks are collected, not merged.
        const int takes = mkl::mkl_blas_room_suspend();
        tbb_pool_join(run->pool);
        mkl::mkl_blas_room_resume(takes);
        for (int32_t i = 0; i < run->count; ++i) thread_task_free(run->tasks[i]);
        shared_stores::tasks_collected(run->count, ctx, nullptr, -1);
    }
    std::free(run->tasks);
    run->tasks = nullptr;
    run->count = 0;
    run->capacity = 0;
    while (ThreadTask* spare = run->spares) {
        run->spares = spare->next_spare;
        thread_task_free(spare);
    }
    run->spare_count = 0;
    tbb_pool_free(run->pool);
    run->pool = nullptr;
    thread_run_state().context = ctx;
}

int op_threadbegin_word(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                        ExecContext* ctx, const char* code_base, uint32_t code_length,
                        const char** pc, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                        ThreadRun* run) {
    const char* slot = code_align8(*pc);
    const int r = op_threadbegin(workspace, info, ctx, code_base, code_length, slot + 8, stack,
                                 hash, top, run);
    if (r < 0) {
        // What was started is joined before the run ends.
        int status = 0;
        op_threadjoin(-1, &status, ctx->ws, ctx, stack, hash, top, run);
        return -1;
    }
    *pc = slot + hot::loop_distance_at(slot);
    return r;
}

int op_threadjoin_word(WorkspaceHandle_struct*, ProgramInfo_struct*, ExecContext* ctx, const char*,
                       uint32_t, const char**, ValueDescriptor* stack, tbbAddressHash* hash,
                       int top, ThreadRun* run) {
    int status = 0;
    return op_threadjoin(0, &status, ctx->ws, ctx, stack, hash, top, run);
}

int op_threadfor_word(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                      const char* code_base, uint32_t code_length, const char** pc,
                      ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run) {
    return op_threadfor(workspace, info, ctx, code_base, code_length, pc, stack, hash, top, run,
                        threadfor_thread_count(ctx->ws));
}
