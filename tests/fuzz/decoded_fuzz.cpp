// libFuzzer target: any bytes, taken as a code block, translate into the
// decoded form or are refused; the translation reads nothing outside the
// block (AddressSanitizer watches the exact allocation) and every entry
// points back at an item start inside it, with its jumps resolved to
// entries. The seeds are the code of real compiled files
// (tests/unit/compiled/seeds/*.ocg). Run it for a fixed time, outside CI:
//   fuzz_decoded -max_total_time=300 -max_len=4096 CORPUS tests/unit/compiled/seeds
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "executer/code_items.h"
#include "executer/decoded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t n = size & ~size_t(3);
    // An allocation of exactly the block (malloc's alignment is the code's
    // 8 bytes), so that a read past its end is a reported overflow.
    char* block = static_cast<char*>(std::malloc(n ? n : 1));
    if (!block) return 0;
    if (n) std::memcpy(block, data, n);
    std::unique_ptr<decoded::Block> b(decoded::translate(block, 0, n));
    if (b) {
        std::vector<CodeItem> items;
        if (!code_items(block, 0, n, &items)) std::abort();
        std::set<const char*> starts;
        for (const CodeItem& it : items) starts.insert(block + it.at);
        const char* last = block;
        for (const decoded::Entry& e : b->entries) {
            if (!starts.count(e.word) || e.next <= e.word || e.next > block + n || e.word < last)
                std::abort();
            last = e.next;
            // Every kind that jumps, also as the second kind of a push-then
            // entry.
            const decoded::Op kind = decoded::kind_of(e);
            const bool jump = kind == decoded::E_ITERATE || kind == decoded::E_GOTO ||
                              kind == decoded::E_IF || kind == decoded::E_WHILE ||
                              kind == decoded::E_UNTIL || kind == decoded::E_COMPARE_BRANCH ||
                              kind == decoded::E_COMPARE_K_BRANCH ||
                              kind == decoded::E_MOD_K_EQ_K_BRANCH ||
                              kind == decoded::E_OPERANDS_COMPARE_BRANCH ||
                              kind == decoded::E_OPERAND_MOD_K_EQ_K_BRANCH;
            if (jump && (e.target < 0 || size_t(e.target) >= b->entries.size() || e.alt < 0 ||
                         size_t(e.alt) >= b->entries.size()))
                std::abort();
            // A loop's step and a jump hold their destination's distance,
            // which their handlers jump by.
            if ((e.op == decoded::E_ITERATE || e.op == decoded::E_GOTO) &&
                int64_t(e.b.u) != (int64_t(e.target) - (&e - b->entries.data())) *
                                      int64_t(sizeof(decoded::Entry)))
                std::abort();
            // The loop levels that an element entry reads lie in the loop
            // table.
            if ((e.op == decoded::E_ELEMENT_LOOPS || e.op == decoded::E_UPDATE_ELEMENT_LOOPS) &&
                (uint32_t(e.target) >= uint32_t(FOR_LOOP_TABLE_ENTRIES) ||
                 uint32_t(e.alt) >= uint32_t(FOR_LOOP_TABLE_ENTRIES)))
                std::abort();
            if (e.op == decoded::E_ITERVAL_PAIR && (e.a.u >= uint64_t(FOR_LOOP_TABLE_ENTRIES) ||
                                                    e.b.u >= uint64_t(FOR_LOOP_TABLE_ENTRIES)))
                std::abort();
            // A branch's test word, where it leaves for a result that is no
            // plain scalar, lies in the entry's items.
            if ((kind == decoded::E_COMPARE_BRANCH || kind == decoded::E_COMPARE_K_BRANCH ||
                 kind == decoded::E_MOD_K_EQ_K_BRANCH) &&
                (e.branch_at == 0 || e.word + e.branch_at >= e.next))
                std::abort();
            // The handler an entry dispatches to is its op's, the stub of its
            // markers or its op's marked form.
            if (e.dispatch != decoded::dispatch_of(e) || e.op >= decoded::E_OP_COUNT ||
                e.dispatch > decoded::MARKED_FILE + std::size(decoded::MARKED_OPS) +
                                 std::size(decoded::FILE_MARKED_OPS))
                std::abort();
            // The arguments that call and return entries make lie in the
            // block's list.
            size_t args = 0;
            if (e.op == decoded::E_CALL_ARGS)
                args = e.aux;
            else if (e.op == decoded::E_RETURN_WITH)
                args = e.aux == decoded::RET_ARG ? 1 : e.aux < decoded::RET_PLUS ? 2 : 0;
            if (args && (e.b.u > b->args.size() || b->args.size() - e.b.u < args)) std::abort();
            // A call entry's site is a slot of the thread's table, by its
            // byte offset.
            if (e.op == decoded::E_CALL_ARGS &&
                (e.source % decoded::ENTRY_SITE_BYTES ||
                 e.source >= decoded::ENTRY_SITES * decoded::ENTRY_SITE_BYTES))
                std::abort();
        }
        for (size_t w = 0; w < b->starts.size(); ++w)
            if (b->starts[w] >= 0 &&
                (size_t(b->starts[w]) >= b->entries.size() || !starts.count(block + 4 * w)))
                std::abort();
    }
    std::free(block);
    return 0;
}
