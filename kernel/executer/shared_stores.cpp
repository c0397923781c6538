// Globals that thread tasks share: the store lock, the sequence count that
// lets a push read a value being replaced in one consistent piece, the
// marks of the globals replaced since the tasks began, and the blocks kept
// until the last task is collected.
#include "executer/shared_stores.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "df_metadata.h"
#include "executer.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace shared_stores {

std::atomic<int64_t> g_outstanding{0};
// Odd while a store publishes a value.
std::atomic<uint64_t> g_sequence{0};

namespace {

std::recursive_mutex g_store_mutex;
// One mark per global record (records sharing a mark are all treated as
// replaced, which only costs them a copy when pushed).
constexpr size_t MARKS = 4096;
std::atomic<uint8_t> g_marks[MARKS];

struct Kept {
    WorkspaceInfo* ws;
    ValueDescriptor value;
};
std::vector<Kept> g_kept; // under g_store_mutex
// Whether a store marked a global or kept a block since the marks were
// last cleared: a period without such stores ends with nothing to do.
std::atomic<bool> g_dirty{false};

constexpr int WORDS = sizeof(ValueDescriptor) / 8;
static_assert(sizeof(ValueDescriptor) % 8 == 0);

// The words of a value are read with acquire and written with release, so
// that a reader that sees a word of a store in progress sees the sequence
// count that says so when it reads it after them.
void load_words(const ValueDescriptor* from, ValueDescriptor* to) {
    const auto* src = reinterpret_cast<const uint64_t*>(from);
    uint64_t words[WORDS];
    for (int k = 0; k < WORDS; ++k) words[k] = __atomic_load_n(src + k, __ATOMIC_ACQUIRE);
    std::memcpy(to, words, sizeof words);
}

// Only the words that changed are written: an element store changes the
// block and its size, and the words that say what the value is stay as
// readers found them.
void store_words(const ValueDescriptor* from, const ValueDescriptor* before, ValueDescriptor* to) {
    uint64_t words[WORDS], was[WORDS];
    std::memcpy(words, from, sizeof words);
    std::memcpy(was, before, sizeof was);
    auto* dst = reinterpret_cast<uint64_t*>(to);
    for (int k = 0; k < WORDS; ++k)
        if (words[k] != was[k]) __atomic_store_n(dst + k, words[k], __ATOMIC_RELEASE);
}

// v's data copied into a block of its own; false when out of memory.
bool own_copy(WorkspaceInfo* ws, ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    if (t == SCALAR || !v->data) {
        v->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
        return true;
    }
    if (t == GSTRUCT) {
        if (struct_value_copy(ws, v)) return false;
    } else if (t == SPARSEMAT) {
        if (sparse_value_copy(v)) return false;
    } else {
        void* d = std::malloc(v->count ? v->count * 8 : 8);
        if (!d) return false;
        std::memcpy(d, v->data, v->count * 8);
        v->data = d;
        if (value_has_metadata(v)) metainfo_retain(ws, value_metainfo_key(v));
    }
    v->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    return true;
}

} // namespace

std::atomic<uint8_t>& mark_of(const GlobalSymbolRecord* rec) {
    return g_marks[(reinterpret_cast<uintptr_t>(rec) / sizeof(GlobalSymbolRecord)) % MARKS];
}

void task_added() {
    g_outstanding.fetch_add(1, std::memory_order_relaxed);
}

void tasks_collected(int64_t n, const ExecContext* ctx, ValueDescriptor* stack, int top) {
    if (n <= 0) return;
    if (g_outstanding.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    if (!g_dirty.load(std::memory_order_acquire)) return;
    std::vector<Kept> kept;
    {
        std::lock_guard<std::recursive_mutex> lock(g_store_mutex);
        kept.swap(g_kept);
        for (auto& m : g_marks) m.store(0, std::memory_order_relaxed);
        g_dirty.store(false, std::memory_order_relaxed);
    }
    // A slot of the collecting run that still borrows a kept block (the
    // argument of a procedure that started the tasks) takes it over.
    for (Kept& k : kept)
        if (!hand_block_to_borrower(k.ws, ctx, stack, top, &k.value))
            value_release_typed(k.ws, &k.value);
}

GlobalSymbolRecord* record_of(WorkspaceInfo* ws, const ValueDescriptor* v) {
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g || !g->records || !v) return nullptr;
    const auto* first = reinterpret_cast<const char*>(g->records);
    const auto* at = reinterpret_cast<const char*>(v);
    const uint64_t bytes = uint64_t(g->count) * sizeof(GlobalSymbolRecord);
    if (at < first || at >= first + bytes) return nullptr;
    const uint64_t offset = uint64_t(at - first);
    if (offset % sizeof(GlobalSymbolRecord) != offsetof(GlobalSymbolRecord, value)) return nullptr;
    return reinterpret_cast<GlobalSymbolRecord*>(const_cast<char*>(first) + offset -
                                                 offsetof(GlobalSymbolRecord, value));
}

void begin_replacement(Replacement* r) {
    g_store_mutex.lock();
    // Under the lock every earlier store is complete: the record is read as
    // it stands.
    r->working = GlobalSymbolRecord{};
    r->working.kind = __atomic_load_n(&r->rec->kind, __ATOMIC_RELAXED);
    load_words(&r->rec->value, &r->working.value);
    r->before = r->working.value;
    r->kind_before = r->working.kind;
    std::atomic<uint8_t>& mark = mark_of(r->rec);
    r->first = mark.load(std::memory_order_relaxed) == 0;
    if (r->first) {
        // The old value stays whole for whoever pushed it before: the store
        // sees a value it does not own, and the old one is kept.
        r->old = r->working.value;
        if (!r->copy_first) {
            r->working.value.type |= tw::NOT_OWNED;
        } else if (!own_copy(r->ws, &r->working.value)) {
            r->copy_failed = true;
            r->working.value = r->old;
            r->first = false;
        }
    }
}

void end_replacement(Replacement* r) {
    if (r->first) {
        // The new value is the global's own, whatever the store saw.
        ValueDescriptor& v = r->working.value;
        if (type_code(&v) != SCALAR && v.data)
            v.type = (v.type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::BORROWED;
    }
    g_dirty.store(true, std::memory_order_relaxed);
    const uint64_t s = g_sequence.load(std::memory_order_relaxed);
    g_sequence.store(s + 1, std::memory_order_relaxed);
    mark_of(r->rec).store(1, std::memory_order_release);
    store_words(&r->working.value, &r->before, &r->rec->value);
    if (r->working.kind != r->kind_before)
        __atomic_store_n(&r->rec->kind, r->working.kind, __ATOMIC_RELAXED);
    g_sequence.store(s + 2, std::memory_order_release);
    if (r->first) {
        ValueDescriptor& old = r->old;
        const bool owned = (old.type & tw::NOT_OWNED) != tw::NOT_OWNED;
        const bool kept_by_new = old.data && old.data == r->rec->value.data;
        const bool has_data = type_code(&old) != SCALAR && old.data;
        if (owned && has_data && !kept_by_new) {
            old.type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
            try {
                g_kept.push_back({r->ws, old});
            } catch (...) {
                // Not kept: left unfreed rather than freed under a reader.
            }
        }
    }
    g_store_mutex.unlock();
}

void lock_stores() {
    g_store_mutex.lock();
}

void unlock_stores() {
    g_store_mutex.unlock();
}

bool replaced_now(const ValueDescriptor* v) {
    const auto* rec = reinterpret_cast<const GlobalSymbolRecord*>(
        reinterpret_cast<const char*>(v) - offsetof(GlobalSymbolRecord, value));
    if (g_sequence.load(std::memory_order_acquire) & 1) return true;
    return mark_of(rec).load(std::memory_order_acquire) != 0;
}

bool read_for_push(WorkspaceInfo* ws, const GlobalSymbolRecord* rec, ValueDescriptor* out) {
    const std::atomic<uint8_t>& mark = mark_of(rec);
    for (;;) {
        const uint64_t s1 = g_sequence.load(std::memory_order_acquire);
        if (s1 & 1) {
            std::this_thread::yield();
            continue;
        }
        const uint8_t replaced = mark.load(std::memory_order_relaxed);
        load_words(&rec->value, out);
        if (g_sequence.load(std::memory_order_relaxed) != s1) continue;
        if (!replaced) return true;
        break;
    }
    // Replaced in this period: a copy of its own, made while no store runs.
    std::lock_guard<std::recursive_mutex> lock(g_store_mutex);
    load_words(&rec->value, out);
    if (type_code(out) == SCALAR || !out->data) return true;
    return own_copy(ws, out);
}

} // namespace shared_stores
