// The translator of code blocks into their decoded form, and the cache of
// decoded blocks: a process-wide table under its mutex, keyed by the block's
// address and checked against a copy of its code, and in front of it a
// small per-thread table for the block switches of calls and returns.
#include "executer/decoded.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "exec_context.h"
#include "executer.h"
#include "executer/code_items.h"
#include "executer/executer_handlers.h"
#include "name_tables.h"
#include "opcodes.h"
#include "profiler.h"

namespace decoded {

namespace {

constexpr size_t align8(size_t x) {
    return (x + 7) & ~size_t(7);
}

// What a guarded way has set on its way so far: the local of slot slot (0:
// none yet) from parameter param (1 on), or the constant k where param is 0.
struct LeafSet {
    uint8_t slot = 0;
    uint8_t param = 0;
    double k = 0;
};

bool same_set(const LeafSet& x, const LeafSet& y) {
    return x.slot == y.slot &&
           (!x.slot || (x.param == y.param && std::memcmp(&x.k, &y.k, sizeof x.k) == 0));
}

// The plan being made: the entry of each test and outcome (-1 where none is
// yet) and what its way had set there.
struct LeafPlan {
    Block* out;
    int32_t at[LEAF_TESTS + LEAF_OUTCOMES];
    LeafSet set[LEAF_TESTS + LEAF_OUTCOMES];
};

// The number of entries from j on that set one local from a parameter or a
// constant (its slot and value in *s), 0 where they do not.
size_t leaf_assignment(const Block* out, size_t j, LeafSet* s) {
    const Entry& e = out->entries[j];
    if (e.op == E_LOCAL_COPY && e.a.u >= 1 && e.a.u <= MAX_ENTRY_ARGS && e.b.u >= 1 &&
        e.b.u <= MAX_ENTRY_ARGS && e.a.u != e.b.u) {
        *s = {uint8_t(e.a.u), uint8_t(e.b.u), 0};
        return 1;
    }
    // r = k, or r = -k: the local's target, the constant (negated: its sign
    // flipped, exactly) and the store, no markers between them.
    const size_t size = out->entries.size();
    if (e.op != E_LOCAL_TARGET || e.a.u < 1 || e.a.u > MAX_ENTRY_ARGS || j + 2 >= size) return 0;
    const Entry& c = out->entries[j + 1];
    if ((c.op != E_REAL && c.op != E_INTEGER) || c.has_line) return 0;
    double k = c.a.d;
    size_t used = 2;
    if (const Entry& n = out->entries[j + 2]; n.op == E_UNARY && n.aux == 0 && !n.has_line) {
        k = -k;
        used = 3;
    }
    if (j + used >= size) return 0;
    if (const Entry& a = out->entries[j + used]; a.op != E_ASSIGN || a.has_line) return 0;
    *s = {uint8_t(e.a.u), 0, k};
    return used + 1;
}

// The way that entry j of the plan's block gives a call that runs its
// compares in the call entry (GuardedLeaf): a test, an outcome, or LEAF_BODY
// where the body must run (any entry besides the forms below, a way back, a
// second assignment, or more tests, outcomes or passed entries than the plan
// holds). from: the entry whose way this is (-1 for the first), of which j
// must lie after; set: what the way has set before j; pass: where the
// entries that the way passes before its test or outcome are written (none
// may be passed where pass is null).
uint8_t leaf_way(LeafPlan& p, int64_t j, int64_t from, LeafSet set, LeafPass* pass) {
    Block* const out = p.out;
    GuardedLeaf& g = out->guarded;
    const Entry& first = out->entries[0];
    const int64_t size = int64_t(out->entries.size());
    // The entries that only pass the way on: a jump, markers standing alone,
    // one assignment of a local. (Each lies after the one before, so that
    // the way ends.)
    uint8_t n = 0;
    for (;;) {
        if (j <= from || j >= size) return LEAF_BODY;
        const Entry& e = out->entries[size_t(j)];
        LeafSet s;
        size_t used = 0;
        if (e.op == E_GOTO || e.op == E_LINE)
            used = 1;
        else if ((used = leaf_assignment(out, size_t(j), &s))) {
            if (set.slot) return LEAF_BODY;
            set = s;
        } else
            break;
        // (A way's markers end as its return leaves them: a file besides
        // the procedure's own on the way is the body's.)
        if (!pass || j + int64_t(used) > size || n + used > LEAF_PASSES) return LEAF_BODY;
        for (size_t k = 0; k < used; ++k) {
            const Entry& q = out->entries[size_t(j) + k];
            if ((q.has_line & MARK_FILE) && (!(first.has_line & MARK_FILE) || q.file != first.file))
                return LEAF_BODY;
            pass->entry[n++] = uint16_t(j + int64_t(k));
        }
        pass->count = n;
        from = j + int64_t(used) - 1;
        j = e.op == E_GOTO ? e.target : j + int64_t(used);
    }
    const Entry& e = out->entries[size_t(j)];
    // A way that others reach too with the same set is found again, not
    // planned twice.
    for (uint8_t t = 0; t < g.tests; ++t)
        if (p.at[t] == j && same_set(p.set[t], set)) return t;
    for (uint8_t k = 0; k < LEAF_OUTCOMES; ++k)
        if (p.at[LEAF_TESTS + k] == j && same_set(p.set[LEAF_TESTS + k], set))
            return uint8_t(LEAF_TESTS + k);
    if (e.op == E_RETURN_WITH && e.aux == RET_ARG && e.b.u < out->args.size()) {
        const ArgPush& q = out->args[size_t(e.b.u)];
        // (The return sets its line; the procedure's file comes from the
        // first entry's marker where the return has none.)
        if (q.op != ARG_AS_IS || (q.kind != ARG_CONSTANT && q.kind != ARG_LOCAL) ||
            (q.kind == ARG_LOCAL && (q.source < 1 || q.source > MAX_ENTRY_ARGS)) ||
            !(e.has_line & MARK_LINE) || !((e.has_line | first.has_line) & MARK_FILE))
            return LEAF_BODY;
        uint8_t k = 0;
        while (k < LEAF_OUTCOMES && p.at[LEAF_TESTS + k] >= 0) ++k;
        if (k == LEAF_OUTCOMES) return LEAF_BODY;
        // The local that the way has set gives its value; another local is
        // a parameter, which the call's fit finds.
        uint32_t param = q.kind == ARG_LOCAL ? q.source : 0;
        double value = q.k;
        if (set.slot && param == set.slot) {
            param = set.param;
            value = set.k;
            g.set_low = g.set_low ? std::min(g.set_low, set.slot) : set.slot;
            g.set_high = std::max(g.set_high, set.slot);
        }
        p.at[LEAF_TESTS + k] = int32_t(j);
        p.set[LEAF_TESTS + k] = set;
        g.out[k] = {param, (e.has_line & MARK_FILE) ? e.file : first.file, e.line, value};
        g.out_at[k] = uint16_t(j);
        if (param) g.params = std::max<uint8_t>(g.params, uint8_t(param));
        return uint8_t(LEAF_TESTS + k);
    }
    // A compare of a parameter with a parameter or a constant by its own
    // operands (no joined compare), its false way at target, its true way
    // at alt. (The call reads the arguments as they came: a local that the
    // way has set is not among them.)
    const unsigned left = e.operands & 3, right = (e.operands >> 2) & 3;
    if (e.op != E_OPERANDS_COMPARE_BRANCH || (e.operands & ~15u) || left != OPERAND_LOCAL ||
        (right != OPERAND_LOCAL && right != OPERAND_CONSTANT) || e.aux > REL_GTE || e.source < 1 ||
        e.source > MAX_ENTRY_ARGS ||
        (uint32_t(e.b.u) & ~uint32_t(7)) != e.source * sizeof(ValueDescriptor) ||
        (right == OPERAND_LOCAL && (e.a.u < 1 || e.a.u > MAX_ENTRY_ARGS)) ||
        g.tests == LEAF_TESTS || size > UINT16_MAX ||
        (set.slot && (e.source == set.slot || (right == OPERAND_LOCAL && e.a.u == set.slot))))
        return LEAF_BODY;
    const uint8_t t = g.tests++;
    p.at[t] = int32_t(j);
    p.set[t] = set;
    g.test_at[t] = uint16_t(j);
    LeafTest& test = g.test[t];
    test.left = uint8_t(e.source);
    test.right = right == OPERAND_LOCAL ? uint8_t(e.a.u) : 0;
    test.rel = uint8_t(e.aux);
    test.k = right == OPERAND_LOCAL ? 0 : e.a.d;
    g.params = std::max<uint8_t>(g.params, std::max(test.left, test.right));
    // (Each way lies after this test, so that a call's walk of the tests
    // ends.)
    test.ways[0] = leaf_way(p, e.target, j, set, &g.passes[t][0]);
    test.ways[1] = leaf_way(p, e.alt, j, set, &g.passes[t][1]);
    // (Each way's run ends with the entry it leads to; a way to the body
    // runs none, which a profiled run leaves to the frame.)
    for (int w = 0; w < 2; ++w) {
        LeafPass& pass = g.passes[t][w];
        const uint8_t to = test.ways[w];
        if (to == LEAF_BODY)
            pass.count = 0;
        else
            pass.entry[pass.count++] = to < LEAF_TESTS ? g.test_at[to] : g.out_at[to - LEAF_TESTS];
    }
    return t;
}

// The block's GuardedLeaf: kept only where its first entry is a test and
// some way leads to an outcome.
void plan_guarded_leaf(Block* out) {
    LeafPlan p{out, {}, {}};
    std::fill(std::begin(p.at), std::end(p.at), -1);
    out->guarded = GuardedLeaf{};
    if (out->entries.empty() || out->entries[0].op != E_OPERANDS_COMPARE_BRANCH ||
        leaf_way(p, 0, -1, LeafSet{}, nullptr) != 0 || p.at[LEAF_TESTS] < 0)
        out->guarded = GuardedLeaf{};
}

// The step of entry s on the value before it as a StringTail's (+ - .* *
// with a parameter, by a push-then entry, or with a constant, by a
// constant's operator entry): false for any other entry.
bool string_tail_entry_step(const Entry* s, StringTail& t) {
    if (s->op >= E_LOCAL_THEN && s->op < E_LOCAL_THEN + 4) {
        if (s->then != THEN_KINDS[s->op - E_LOCAL_THEN] || s->source < 1) return false;
        t.param = s->source;
        t.op = s->then == E_PLUS    ? StringTail::ADD
               : s->then == E_MINUS ? StringTail::SUBTRACT
                                    : StringTail::MULTIPLY;
        return true;
    }
    if (s->op != E_PLUS_K && s->op != E_MINUS_K && s->op != E_MULT_K && s->op != E_DOTMULT_K)
        return false;
    t.param = 0;
    t.k = s->a.d;
    t.op = s->op == E_PLUS_K    ? StringTail::ADD
           : s->op == E_MINUS_K ? StringTail::SUBTRACT
                                : StringTail::MULTIPLY;
    return true;
}

// The operator of a return of two operands (RET_ARGS_...) or of the two on
// the stack (RET_...) as a StringTail's step, or false.
bool string_tail_return_op(uint16_t form, StringTail& t) {
    if (form == RET_ARGS_PLUS || form == RET_PLUS)
        t.op = StringTail::ADD;
    else if (form == RET_ARGS_MINUS || form == RET_MINUS)
        t.op = StringTail::SUBTRACT;
    else if (form == RET_ARGS_DOTMULT || form == RET_DOTMULT)
        t.op = StringTail::MULTIPLY;
    else
        return false;
    return true;
}

// The block's StringTail, where its body compares two of its string
// parameters (WORD_STRING_PAIR_EQUALITY of two locals, as a procedure's
// parameters are) and makes one step on the truth before its return:
// `retp((a $== b) * w)`, `retp((a $/= b) + w)`, or through a local,
// `r = a $== b; retp(r * w)`, `retp(r - 3)`. The step is an operator of
// + - .* * with a parameter or a constant, in any of the forms that the
// entries give it (a push-then or a constant's operator before the return,
// the return of the local by an operator with a constant, of the local and
// an operand, or of the two on the stack). Each entry of the body as the
// block made it, no marker deferred. Whether its slots are parameters and a
// local is the call's to check (string_tail_fits), which knows their count.
void plan_string_tail(Block* out) {
    out->string_tail = StringTail{};
    const std::vector<Entry>& es = out->entries;
    if (es.size() < 4) return;
    StringTail t{};
    const Entry* const first = es.data();
    const Entry* const end = es.data() + es.size();
    const bool local = first->op == E_LOCAL_TARGET;
    const Entry* const w = local ? first + 1 : first;
    if (w + 3 >= end || w->op != E_WORD || w->aux != WORD_STRING_PAIR_EQUALITY ||
        (w->operands & 3) != OPERAND_LOCAL || ((w->operands >> 2) & 3) != OPERAND_LOCAL ||
        w->source < 1 || w->a.u < 1 || w->a.u > UINT32_MAX)
        return;
    t.compare = w;
    const Entry* last = nullptr; // the body's last entry: the return, or the step
    const Entry* x = w + 1;
    if (local) {
        t.local = first->a.u;
        if (t.local < 1 || x->op != E_ASSIGN || x->has_line) return;
        ++x;
        if (x->op == E_LOCAL && x->a.u == t.local) {
            // The local's push, then the step and a plain return.
            if (x + 2 >= end || !string_tail_entry_step(x + 1, t) || x[1].has_line ||
                x[2].op != E_RETURN || x[2].has_line)
                return;
            last = x + 1;
        } else if (x->op == E_RETURN_WITH && !(x->aux == RET_ARG && x->operands == RETURN_LOCAL) &&
                   x->b.u + (x->aux == RET_ARG ? 1 : 2) <= out->args.size()) {
            // The local's return by an operator with a constant, or of the
            // local and a parameter or a constant by one.
            const ArgPush& q = out->args[size_t(x->b.u)];
            if (q.kind != ARG_LOCAL || q.source != t.local) return;
            if (x->aux == RET_ARG) {
                if (q.op == ARG_PLUS)
                    t.op = StringTail::ADD;
                else if (q.op == ARG_MINUS)
                    t.op = StringTail::SUBTRACT;
                else if (q.op == ARG_DOTMULT || q.op == ARG_MULT)
                    t.op = StringTail::MULTIPLY;
                else
                    return;
                t.k = q.k;
            } else {
                const ArgPush& y = out->args[size_t(x->b.u) + 1];
                if (q.op != ARG_AS_IS || !string_tail_return_op(x->aux, t) ||
                    x->aux > RET_ARGS_DOTMULT)
                    return;
                if (y.kind == ARG_CONSTANT)
                    t.k = y.k;
                else if (y.kind == ARG_LOCAL && y.op == ARG_AS_IS && y.source >= 1)
                    t.param = y.source;
                else
                    return;
            }
            last = x;
        } else {
            return;
        }
    } else if (string_tail_entry_step(x, t)) {
        if (x->has_line || x[1].op != E_RETURN || x[1].has_line) return;
        last = x;
    } else if (x->op == E_LOCAL && x->a.u >= 1 && x->a.u <= UINT32_MAX && !x->has_line &&
               x[1].op == E_RETURN_WITH && x[1].aux >= RET_PLUS &&
               string_tail_return_op(x[1].aux, t)) {
        // The parameter's push, then the return of the two by an operator.
        t.param = uint32_t(x->a.u);
        last = x + 1;
    } else {
        return;
    }
    for (const Entry* m = first; m <= last; ++m) {
        if (m->dispatch != dispatch_of(*m) || (m->has_line & MARK_DEFERRED)) return;
        if (m->has_line) {
            t.marks |= MARK_LINE;
            t.line = m->line;
            if (m->has_line & MARK_FILE) {
                t.marks |= MARK_FILE;
                t.file = m->file;
            }
        }
    }
    t.params = std::max({w->source, uint32_t(w->a.u), t.param});
    out->string_tail = t;
}

uint32_t u32_at(const char* block, size_t at) {
    uint32_t v;
    std::memcpy(&v, block + at, 4);
    return v;
}
uint64_t u64_at(const char* block, size_t at) {
    uint64_t v;
    std::memcpy(&v, block + at, 8);
    return v;
}

// The relation of a compare word. The letter spellings (eq, lt, ...) and
// != share their base form's handler; the dot forms of the orderings apply
// the same rule to two scalars (their result a 1 x 1 matrix where the
// others' is a scalar, the same value).
bool relation_of(uint32_t w, uint16_t* rel) {
    switch (w) {
    case EQ:
    case EQF:
        *rel = REL_EQ;
        return true;
    case NE:
    case NEF:
    case NEC:
        *rel = REL_NE;
        return true;
    case LT:
    case LTF:
    case DOTLT:
    case DOTLTF:
        *rel = REL_LT;
        return true;
    case LTE:
    case LTEF:
    case DOTLTE:
    case DOTLTEF:
        *rel = REL_LTE;
        return true;
    case GT:
    case GTF:
    case DOTGT:
    case DOTGTF:
        *rel = REL_GT;
        return true;
    case GTE:
    case GTEF:
    case DOTGTE:
    case DOTGTEF:
        *rel = REL_GTE;
        return true;
    default:
        return false;
    }
}

// Whether x is a whole number that an int32_t holds, its sign included
// (not -0): converted back, it gives x's bits.
bool whole_int32(double x) {
    return x >= -2147483648.0 && x <= 2147483647.0 && x == double(int32_t(x)) &&
           !(x == 0 && std::signbit(x));
}

bool is_constant(uint32_t w) {
    return w == SCAL || w == INTSCAL;
}

// Whether word w reads or changes the context's loop state (its loop table,
// loop level or gosub depth), whichever way it runs: the counted loop's
// words and its loop variable, gosub and its return, loop exits, and the
// thread words (whose tasks copy the loop state).
bool touches_loop_state(uint32_t w) {
    switch (w) {
    case ITERINIT:
    case ITERATE:
    case ITERVAL:
    case ENDITER:
    case ITERBREAK:
    case LOOPNEXTINDEX:
    case BREAK:
    case CONTINUE:
    case GOSUB:
    case RET:
    case POP:
    case THREADBEGIN:
    case THREADEND:
    case THREADJOIN:
    case THREADFOR:
    case THREADENDFOR:
        return true;
    default:
        return false;
    }
}

class Translator {
  public:
    Translator(const char* block, size_t begin, size_t end)
        : b_(block), begin_(begin), end_(end), target_((end - begin) / 4 + 1, false) {}

    Block* run() {
        if ((reinterpret_cast<uintptr_t>(b_) & 7) || (begin_ & 3) || (end_ & 3) || begin_ > end_ ||
            end_ > UINT32_MAX)
            return nullptr;
        if (!code_items(b_, begin_, end_, &items_)) return nullptr;
        mark_targets();
        auto* out = new Block;
        out->block = b_;
        out->begin = begin_;
        out->end = end_;
        out->starts.assign((end_ - begin_) / 4, -1);
        out->code.assign(b_ + begin_, b_ + end_);
        out->loop_free = std::none_of(items_.begin(), items_.end(), [](const CodeItem& it) {
            return touches_loop_state(it.word);
        });
        build(out);
        resolve(out);
        profile_markers(out);
        out->args = std::move(args_);
        out->texts = std::move(texts_);
        plan_guarded_leaf(out);
        plan_element_leaf(out);
        plan_param_element_leaf(out);
        plan_string_tail(out);
        return out;
    }

  private:
    // The places a jump or a resume may land on: a following item that
    // starts there is never folded into the entry before it.
    void mark(size_t at) {
        if (at >= begin_ && at <= end_ && !(at & 3)) target_[(at - begin_) / 4] = true;
    }
    bool is_target(size_t at) const { return target_[(at - begin_) / 4]; }

    void mark_targets() {
        for (const CodeItem& it : items_) {
            switch (it.word) {
            case IF:
            case GOTO: {
                // Their handlers go to the slot's destination, or on
                // behind the slot.
                const size_t slot = it.next - 8;
                const int64_t to = jump_at(slot);
                if (to >= 0) mark(size_t(to));
                mark(it.next);
                break;
            }
            case GOSUB:
            case THREADBEGIN:
            case LOOPNEXTINDEX:
            case ITERINIT:
            case ITERATE:
            case ENDITER:
            case ITERBREAK:
            case THREADFOR: {
                const size_t slot = it.next - 8;
                const int64_t to = jump_at(slot), after = jump_at(slot, 8);
                if (to >= 0) mark(size_t(to));
                if (after >= 0) {
                    mark(align8(size_t(after)));
                    mark(size_t(after));
                }
                mark(it.next);
                break;
            }
            default:
                break;
            }
        }
    }

    // The offset that the jump distance in the slot at offset slot leads to,
    // plus extra: -1 when that lies before the block or past what an offset
    // can hold (a distance of any 64 bits must not overflow the sum).
    int64_t jump_at(size_t slot, int64_t extra = 0) const {
        int64_t to;
        if (__builtin_add_overflow(int64_t(slot), int64_t(u64_at(b_, slot)), &to) ||
            __builtin_add_overflow(to, extra, &to) || to < 0)
            return -1;
        return to;
    }

    // Whether item i + k exists, follows item i + k - 1 directly and may be
    // folded into an entry that starts before it.
    // Whether item i + k follows the one before it in the code, and can be
    // folded into an entry with it: no jump lands on it.
    bool follows(size_t i, size_t k) const {
        const size_t j = i + k;
        return j < items_.size() && items_[j].at == items_[j - 1].next;
    }
    bool foldable(size_t i, size_t k) const {
        return follows(i, k) && !is_target(items_[i + k].at);
    }
    uint32_t word_of(size_t i) const { return items_[i].word; }
    size_t operand_slot(size_t i) const { return align8(items_[i].at + 4); }
    double constant_of(size_t i) const {
        const CodeItem& it = items_[i];
        if (it.word == INTSCAL) return double(int32_t(u32_at(b_, it.at + 4)));
        double d;
        const uint64_t u = u64_at(b_, operand_slot(i));
        std::memcpy(&d, &u, 8);
        return d;
    }

    void build(Block* out) {
        bool pending = false;
        size_t pending_at = 0;
        uint32_t line = 0, file = 0;
        uint8_t markers = 0;
        std::vector<Entry>& entries = out->entries;
        for (size_t i = 0; i < items_.size(); ++i) {
            const CodeItem& it = items_[i];
            if (it.word == T_LINE || it.word == T_FILE) {
                // Line and file markers: the last of each is what the next
                // entry makes current.
                if (!pending) pending_at = it.at;
                pending = true;
                if (it.word == T_FILE) {
                    file = u32_at(b_, it.at + 4);
                    line = u32_at(b_, it.at + 8);
                    markers |= MARK_LINE | MARK_FILE;
                } else {
                    line = u32_at(b_, it.at + 4);
                    markers |= MARK_LINE;
                }
                if (foldable(i, 1)) continue;
                // A marker that the next one replaces before anything can
                // see it (the next item follows at a landing place) needs
                // no entry: its place runs the next entry. Unless a jump
                // lands on it too: a profiled run then hands both markers to
                // its hooks, a jump to the next one only that one.
                if (!is_target(pending_at) && i + 1 < items_.size() &&
                    items_[i + 1].at == it.next &&
                    (items_[i + 1].word == T_FILE ||
                     (items_[i + 1].word == T_LINE && !(markers & MARK_FILE)))) {
                    out->starts[(pending_at - begin_) / 4] = int32_t(entries.size());
                    pending = false;
                    markers = 0;
                    continue;
                }
                // The next item is a landing place (or none follows): the
                // markers stand as an entry of their own.
                Entry e{};
                e.op = E_LINE;
                e.line = line;
                e.file = file;
                e.has_line = markers;
                e.word = b_ + it.at;
                e.next = b_ + it.next;
                out->starts[(pending_at - begin_) / 4] = int32_t(entries.size());
                entries.push_back(e);
                out->marker_at.push_back(uint32_t(pending_at));
                out->loop_values.push_back(0);
                pending = false;
                markers = 0;
                continue;
            }
            Entry e{};
            e.target = e.alt = -1;
            e.word = b_ + it.at;
            if (pending) {
                e.has_line = markers;
                e.line = line;
                e.file = file;
                markers = 0;
            }
            size_t used = decode(i, &e);
            used += fold_branch(i + used, &e);
            used += fold_push(i, &e);
            mark_number_matrix_push(i, &e);
            e.next = b_ + items_[i + used - 1].next;
            out->starts[((pending ? pending_at : it.at) - begin_) / 4] = int32_t(entries.size());
            entries.push_back(e);
            out->marker_at.push_back(uint32_t(pending ? pending_at : it.at));
            uint8_t loop_values = 0;
            for (size_t k = i; k < i + used; ++k)
                if (items_[k].word == ITERVAL && loop_values < UINT8_MAX) ++loop_values;
            out->loop_values.push_back(loop_values);
            pending = false;
            if ((e.op == E_GENERIC || e.op == E_WORD) && i + used < items_.size())
                mark(items_[i + used].at);
            i += used - 1;
        }
    }

    // The markers from code offset `from` up to the first word that is none
    // (or up to stop), appended to out->markers: their first index and count.
    std::pair<uint32_t, uint16_t> marker_run(Block* out, const char* from, const char* stop) {
        const auto first = uint32_t(out->markers.size());
        uint16_t count = 0;
        for (const char* p = from; p < stop && count < UINT16_MAX; ++count) {
            Marker m{p, 0, 0, 0, 0};
            const uint32_t w = u32_at(b_, size_t(p - b_));
            if (w == T_LINE) {
                m.line = u32_at(b_, size_t(p - b_) + 4);
                m.size = 8;
            } else if (w == T_FILE) {
                m.file = u32_at(b_, size_t(p - b_) + 4);
                m.line = u32_at(b_, size_t(p - b_) + 8);
                m.has_file = 1;
                m.size = 12;
            } else {
                break;
            }
            out->markers.push_back(m);
            p += m.size;
        }
        return {first, count};
    }

    // The profiled run's table: per entry, the markers between the entry
    // before and this one's word (its next, for a marker entry), and those
    // from its first marker on; a jump's run is the tail of the flow's when
    // it starts on one of the flow's markers.
    void profile_markers(Block* out) {
        const std::vector<Entry>& entries = out->entries;
        out->profiled.resize(entries.size());
        const void* const* const profiled = profiled_handler_table.load(std::memory_order_acquire);
        for (size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            ProfiledEntry& pe = out->profiled[k];
            const char* stop = e.op == E_LINE ? e.next : e.word;
            const char* jump_from = b_ + out->marker_at[k];
            pe.loop_values = out->loop_values[k];
            // A profiled run has made the markers current before the
            // handler runs: it takes the form that sets none.
            Entry plain = e;
            plain.has_line = 0;
            pe.dispatch = uint16_t(dispatch_of(plain));
            pe.handler = profiled ? profiled[pe.dispatch] : nullptr;
            if (k > 0) {
                const auto [flow, count] = marker_run(out, entries[k - 1].next, stop);
                pe.flow = flow;
                pe.flow_count = count;
            }
            uint16_t i = 0;
            while (i < pe.flow_count && out->markers[pe.flow + i].word != jump_from) ++i;
            if (i < pe.flow_count) {
                pe.jump = pe.flow + i;
                pe.jump_count = uint16_t(pe.flow_count - i);
            } else {
                const auto [jump, count] = marker_run(out, jump_from, stop);
                pe.jump = jump;
                pe.jump_count = count;
            }
        }
        count_markers(out, profiled);
    }

    // What a profiled run that counts the block's hits per entry reads (see
    // Block::counted): each entry's own form and its last marker, and
    // whether the block can be counted so.
    static void count_markers(Block* out, const void* const* profiled) {
        const std::vector<Entry>& entries = out->entries;
        bool counted = entries.size() <= UINT32_MAX && out->markers.size() <= INT32_MAX;
        bool calls = false;
        bool back = false;
        for (size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            ProfiledEntry& pe = out->profiled[k];
            if ((e.target >= 0 && size_t(e.target) <= k) || (e.alt >= 0 && size_t(e.alt) <= k))
                back = true;
            pe.index = uint32_t(k);
            pe.counted_handler = profiled ? profiled[dispatch_of(e)] : nullptr;
            const int32_t flow_last = pe.flow_count ? int32_t(pe.flow + pe.flow_count - 1) : -1;
            const int32_t jump_last = pe.jump_count ? int32_t(pe.jump + pe.jump_count - 1) : -1;
            pe.last_marker = flow_last >= 0 ? flow_last : jump_last;
            pe.same_runs = k > 0 && pe.flow == pe.jump && pe.flow_count == pe.jump_count;
            const auto files = [&](uint32_t at, unsigned n) {
                for (; n; --n, ++at)
                    if (out->markers[at].has_file) return uint8_t(1);
                return uint8_t(0);
            };
            pe.flow_files = files(pe.flow, pe.flow_count);
            pe.jump_files = files(pe.jump, pe.jump_count);
            // (Entry 0 is never flowed to: its jump's run is its only one.)
            if (k > 0 && (flow_last < 0) != (jump_last < 0)) counted = false;
            if (flow_last >= 0 && jump_last >= 0 &&
                out->markers[size_t(flow_last)].word != out->markers[size_t(jump_last)].word)
                counted = false;
            switch (e.op) {
            // (A call ends the counting, but for a leaf call through its
            // site's kept records: a block that calls is counted from a
            // run's start only. A call word's frame is such a call's: the
            // word's leaf calls count on as call_args' do.)
            case E_FRAME_TEXT:
                counted = false;
                break;
            case E_FRAME:
            case E_CALL:
            case E_CALL_ARGS:
                calls = true;
                break;
            default:
                break;
            }
        }
        bool files = false;
        uint32_t file = 0;
        for (const Marker& m : out->markers) {
            if (!m.has_file) continue;
            if (files && m.file != file) counted = false;
            files = true;
            file = m.file;
        }
        out->counted = counted && !calls;
        out->counted_leaves = counted && calls;
        out->counted_calls = counted && calls &&
                             std::all_of(out->loop_values.begin(), out->loop_values.end(),
                                         [](uint8_t n) { return n == 0; });
        out->loops_back = back;
        out->counted_files = files;
        out->counted_file = file;
        out->counted_called = out->counted && back;
        out->to_profiled = reinterpret_cast<const char*>(out->profiled.data()) -
                           reinterpret_cast<const char*>(out->entries.data());
        out->profiled_markers =
            out->markers.size() <= UINT32_MAX ? uint32_t(out->markers.size()) : 0;
        out->lines_set = profiler_block_set(out);
    }

    // The operator of E_ITERVAL_K and E_ITERVAL_PAIR that word is, or -1.
    static int arithmetic_kind(uint32_t w) {
        return w == PLUS ? 0 : w == MINUS ? 1 : w == DOTMULT ? 2 : w == MULT ? 3 : -1;
    }

    // The operand that item i pushes when an entry can read it in place: a
    // scalar global or local (its record offset or slot in *source, which
    // entries hold in 32 bits; a global's record offset is a whole 64-byte record's)
    // or, with constants allowed, a constant (*k).
    bool in_place_operand(size_t i, bool constants, OperandKind* kind, uint64_t* source,
                          double* k) const {
        const uint32_t w = word_of(i);
        if (constants && is_constant(w)) {
            *kind = OPERAND_CONSTANT;
            *k = constant_of(i);
            return true;
        }
        if (w != MAT && w != LMAT) return false;
        *source = u64_at(b_, operand_slot(i));
        *kind = w == MAT ? OPERAND_GLOBAL : OPERAND_LOCAL;
        return *source <= UINT32_MAX && (w == LMAT || !(*source & 63));
    }

    // x rel y and x % k == c (x a scalar variable, y a variable or a
    // constant) with the branch that tests the result, as one entry that
    // reads its operands in place: the items it covers, or 0.
    size_t decode_operand_branch(size_t i, Entry* e) {
        OperandKind left, right;
        uint64_t x, y = 0;
        double k = 0;
        if (!foldable(i, 1) || !foldable(i, 2) || !in_place_operand(i, false, &left, &x, &k))
            return 0;
        Entry test = *e;
        size_t used;
        uint16_t rel;
        if (is_constant(word_of(i + 1)) && word_of(i + 2) == MODOP) {
            // The remainder's own form from the constant on.
            used = decode(i + 1, &test);
            if (test.op != E_MOD_K_EQ_K) return 0;
            ++used;
            right = OPERAND_CONSTANT;
        } else {
            if (!relation_of(word_of(i + 2), &rel) ||
                !in_place_operand(i + 1, true, &right, &y, &k))
                return 0;
            test.op = E_COMPARE;
            test.aux = rel;
            used = 3;
        }
        size_t branch = fold_branch(i + used, &test);
        uint8_t chain = 0;
        // Without a branch of its own only a compare joined to another one
        // by and or or is folded; x % k == c then takes its value entry.
        if (!branch && (test.op != E_COMPARE || !chain_compares(i, &test, &branch, &chain)))
            return 0;
        // (A compare's left local lies within 32 bits of bytes.)
        if (test.op != E_MOD_K_EQ_K_BRANCH && left == OPERAND_LOCAL &&
            x > UINT32_MAX / sizeof(ValueDescriptor))
            return 0;
        *e = test;
        e->op =
            e->op == E_MOD_K_EQ_K_BRANCH ? E_OPERAND_MOD_K_EQ_K_BRANCH : E_OPERANDS_COMPARE_BRANCH;
        e->source = uint32_t(x);
        e->operands = uint8_t(left | right << 2 | chain);
        if (e->op == E_OPERANDS_COMPARE_BRANCH) {
            e->b.u = left == OPERAND_LOCAL ? x * sizeof(ValueDescriptor) : 0;
            if (right == OPERAND_CONSTANT)
                e->a.d = k;
            else
                e->a.u = y;
        }
        return used + branch;
    }

    // Whether items j, j + 1 and j + 2 are a compare of two operands that an
    // entry reads in place (the left one a variable), each after the one
    // before.
    bool in_place_compare(size_t j) const {
        OperandKind kind;
        uint64_t source;
        double k;
        uint16_t rel;
        return foldable(j, 1) && foldable(j, 2) && in_place_operand(j, false, &kind, &source, &k) &&
               in_place_operand(j + 1, true, &kind, &source, &k) &&
               relation_of(word_of(j + 2), &rel);
    }

    // Two compares of operands read in place joined by and or or (AND, OR at
    // item j) with the IF, or the WHILE or UNTIL with its exit GOTO, that
    // tests the result, from item j + 1 on: the ways of the test's result, as
    // fold_branch leaves them in a test entry (true to alt, false to target),
    // and the items they cover more, or 0.
    size_t joined_branch(size_t j, uint16_t* logic, int32_t* if_true, int32_t* if_false) {
        if (!foldable(j - 1, 1) || (word_of(j) != AND && word_of(j) != OR)) return 0;
        Entry test{};
        test.op = E_COMPARE;
        test.word = b_ + items_[j].at;
        const size_t used = fold_branch(j + 1, &test);
        if (!used) return 0;
        *logic = word_of(j) == AND ? LOGIC_AND : LOGIC_OR;
        *if_true = test.alt;
        *if_false = test.target;
        return used + 1;
    }

    // The compare at items i ... i + 2 (its entry test, its branch not yet
    // folded) as one of two that and or or joins for a branch: the first
    // compare goes on to the second only where the second decides (its true
    // way the second's entry for and, its false way for or); the second
    // takes the join and the branch (*branch: the items it covers more) and
    // marks how it is reached (*chain CHAIN_AND or CHAIN_OR: where it leaves
    // for the words at the statement's floor, it pushes the outcome of the
    // first compare that led there, which the words' join then reads).
    // Neither compare can fail or change anything once its operands are
    // plain scalars, so the second need not run where the first decides.
    bool chain_compares(size_t i, Entry* test, size_t* branch, uint8_t* chain) {
        uint16_t logic;
        int32_t if_true, if_false;
        if (in_place_compare(i + 3) && foldable(i, 3) && foldable(i, 4) && foldable(i, 5) &&
            joined_branch(i + 6, &logic, &if_true, &if_false)) {
            const int32_t second = int32_t(items_[i + 3].at);
            test->op = E_COMPARE_BRANCH;
            test->alt = logic == LOGIC_AND ? second : if_true;
            test->target = logic == LOGIC_AND ? if_false : second;
            *branch = 0;
            *chain = CHAIN_LEAD;
            return true;
        }
        if (i < 3 || !in_place_compare(i - 3) || !foldable(i - 3, 3)) return false;
        const size_t used = joined_branch(i + 3, &logic, &if_true, &if_false);
        if (!used) return false;
        test->op = E_COMPARE_BRANCH;
        test->alt = if_true;
        test->target = if_false;
        *branch = used;
        *chain = logic == LOGIC_AND ? CHAIN_AND : CHAIN_OR;
        return true;
    }

    // v = v + x[i, j] or v - x[i, j] from the target push of v (item i; a
    // global when global) on: the items it covers, or 0.
    size_t decode_update_element(size_t i, bool global, Entry* e) {
        for (size_t k = 1; k <= 8; ++k)
            if (!foldable(i, k)) return 0;
        const uint64_t v = e->a.u;
        const uint32_t x = word_of(i + 2);
        if ((global && (v & 63)) || word_of(i + 1) != (global ? MAT : LMAT) ||
            u64_at(b_, operand_slot(i + 1)) != v || v > UINT32_MAX ||
            (x != MAT + OP_INDEXED && x != LMAT + OP_INDEXED) || word_of(i + 3) != ITERVAL ||
            word_of(i + 4) != ITERVAL || word_of(i + 5) != COMMAOP || word_of(i + 6) != RBRK ||
            (word_of(i + 7) != PLUS && word_of(i + 7) != MINUS) || word_of(i + 8) != ASSIGN)
            return 0;
        const uint64_t source = u64_at(b_, operand_slot(i + 2));
        const uint32_t row = u32_at(b_, items_[i + 3].at + 4);
        const uint32_t col = u32_at(b_, items_[i + 4].at + 4);
        if (source > UINT32_MAX || (x == MAT + OP_INDEXED && (source & 63)) ||
            row >= uint32_t(FOR_LOOP_TABLE_ENTRIES) || col >= uint32_t(FOR_LOOP_TABLE_ENTRIES))
            return 0;
        e->op = E_UPDATE_ELEMENT_LOOPS;
        e->operands = uint8_t((global ? OPERAND_GLOBAL : OPERAND_LOCAL) |
                              (x == MAT + OP_INDEXED ? OPERAND_GLOBAL : OPERAND_LOCAL) << 2);
        e->source = uint32_t(source);
        e->b.u = x == MAT + OP_INDEXED ? GLOBAL_REFERENCE : LOCAL_REFERENCE;
        e->target = int32_t(row);
        e->alt = int32_t(col);
        e->aux = word_of(i + 7) == MINUS;
        return 9;
    }

    // x[i, j] = v from the target push of the matrix x (item i) on, i and j
    // loop variables and v a constant, a loop variable, or a loop variable
    // with another or with a constant by an operator: the items it covers,
    // or 0.
    size_t decode_store_element(size_t i, Entry* e) {
        for (size_t k = 1; k <= 6; ++k)
            if (!foldable(i, k)) return 0;
        const uint32_t w = word_of(i);
        const bool global = w == MAT + OP_INDEXED + OP_TARGET;
        const uint64_t x = u64_at(b_, operand_slot(i));
        if (x > UINT32_MAX || (global && (x & 63)) || word_of(i + 1) != ITERVAL ||
            word_of(i + 2) != ITERVAL || word_of(i + 3) != COMMAOP || word_of(i + 4) != RBRK)
            return 0;
        const uint32_t row = u32_at(b_, items_[i + 1].at + 4);
        const uint32_t col = u32_at(b_, items_[i + 2].at + 4);
        const uint32_t levels = uint32_t(FOR_LOOP_TABLE_ENTRIES);
        if (row >= levels || col >= levels) return 0;
        e->operands = global ? OPERAND_GLOBAL : OPERAND_LOCAL;
        e->source = uint32_t(x);
        e->target = int32_t(row);
        e->alt = int32_t(col);
        const uint32_t first = word_of(i + 5);
        if (word_of(i + 6) == ASSIGN) {
            // v alone: a constant or a loop variable.
            if (is_constant(first)) {
                e->op = E_STORE_ELEMENT_LOOPS_VALUE;
                e->aux = 1;
                e->b.d = constant_of(i + 5);
                return 7;
            }
            if (first != ITERVAL) return 0;
            const uint32_t level = u32_at(b_, items_[i + 5].at + 4);
            if (level >= levels) return 0;
            e->op = E_STORE_ELEMENT_LOOPS_VALUE;
            e->aux = 0;
            e->a.u = level;
            return 7;
        }
        if (!foldable(i, 7) || !foldable(i, 8)) return 0;
        const int kind = arithmetic_kind(word_of(i + 7));
        const bool constant = is_constant(word_of(i + 6));
        if (first != ITERVAL || (!constant && word_of(i + 6) != ITERVAL) || kind < 0 ||
            word_of(i + 8) != ASSIGN)
            return 0;
        const uint32_t left = u32_at(b_, items_[i + 5].at + 4);
        const uint32_t right = constant ? 0 : u32_at(b_, items_[i + 6].at + 4);
        if (left >= levels || right >= levels) return 0;
        e->op = E_STORE_ELEMENT_LOOPS;
        e->a.u = left;
        if (constant)
            e->b.d = constant_of(i + 6);
        else
            e->b.u = right;
        e->aux = uint16_t(kind | (constant ? 4 : 0));
        return 9;
    }

    // t = a $+ b (or a $+ b $+ c ..., up to STRING_PARTS texts appended left
    // to right) of a target t (a global or local, target item i), each text
    // a variable or a string constant, then the store: the items it covers,
    // or 0.
    // r = x op y of locals r and x and a local or a constant y, the
    // operator one of LOCAL_OP_WORDS: the target, the pushes, the operator
    // and the store in one E_LOCAL_OP form (its words' count, or 0).
    size_t decode_local_op(size_t i, Entry* e) const {
        if (!foldable(i, 1) || word_of(i + 1) != LMAT || !foldable(i, 2) || !foldable(i, 3) ||
            !foldable(i, 4) || word_of(i + 4) != ASSIGN)
            return 0;
        const uint32_t right = word_of(i + 2);
        const bool constant = is_constant(right);
        if (!constant && right != LMAT) return 0;
        size_t k = 0;
        while (k < std::size(LOCAL_OP_WORDS) && LOCAL_OP_WORDS[k] != word_of(i + 3)) ++k;
        if (k == std::size(LOCAL_OP_WORDS)) return 0;
        const uint64_t r = u64_at(b_, operand_slot(i)), x = u64_at(b_, operand_slot(i + 1));
        if (r > INT32_MAX || x > INT32_MAX) return 0;
        e->op = Op(E_LOCAL_OP + 2 * k + (constant ? 1 : 0));
        e->source = uint32_t(r);
        e->alt = int32_t(x);
        e->a.u = 0;
        e->aux = 0;
        if (constant) {
            const double c = constant_of(i + 2);
            e->b.d = c;
            // (As E_MOD_K's: a whole divisor below 2^52, and the factor of
            // one of 2 to 2^31 - 1.)
            if (LOCAL_OP_WORDS[k] == MODOP && c > -REMAINDER_LIMIT && c < REMAINDER_LIMIT &&
                c != 0 && double(int64_t(c)) == c) {
                e->aux = MOD_WHOLE;
                if (c >= 2 && c <= INT32_MAX) e->a.u = remainder_factor(uint32_t(c));
            }
        } else {
            e->b.u = u64_at(b_, operand_slot(i + 2));
        }
        return 5;
    }

    // The member that item j pushes, one member deep, of a global (its whole
    // record's offset) or a local structure: its place, its number and
    // whether the structure is a local; false for any other item.
    bool member_push(size_t j, uint64_t* where, uint32_t* member, bool* local) const {
        const uint32_t w = word_of(j);
        if (w != GSTRUCTELEM && w != LGSTRUCTELEM) return false;
        const size_t slot = operand_slot(j);
        if (items_[j].next != slot + 16 || u32_at(b_, slot + 8) != 1) return false;
        *where = u64_at(b_, slot);
        *member = u32_at(b_, slot + 12);
        *local = w == LGSTRUCTELEM;
        return (*local || !(*where & 63)) && *member <= INT32_MAX;
    }

    // v = v op m, v = v op (m op k), v = (v op m) op k and v = m op k of a
    // global or a local v (target item i), a member m one member deep, a constant k and
    // op each one of + - .* *: the E_MEMBER_OP form (its words' count, or
    // 0).
    size_t decode_member_op(size_t i, bool global, Entry* e) const {
        const auto operator_of = [](uint32_t w) -> int {
            return w == PLUS      ? MEMBER_OP_PLUS
                   : w == MINUS   ? MEMBER_OP_MINUS
                   : w == DOTMULT ? MEMBER_OP_DOTMULT
                   : w == MULT    ? MEMBER_OP_MULT
                                  : -1;
        };
        const uint64_t v = u64_at(b_, operand_slot(i));
        // (A global's entry holds a whole record's offset.)
        if (v > INT32_MAX || (global && (v & 63))) return 0;
        size_t n = 1;
        while (n < 8 && foldable(i, n) && word_of(i + n) != ASSIGN) ++n;
        if (n == 8 || !foldable(i, n)) return 0;
        // The words between the target and the store, and the form's shape.
        const bool reads_v =
            word_of(i + 1) == (global ? MAT : LMAT) && u64_at(b_, operand_slot(i + 1)) == v;
        const size_t m_at = reads_v ? i + 2 : i + 1;
        uint64_t where;
        uint32_t member;
        bool local;
        if (!member_push(m_at, &where, &member, &local)) return 0;
        MemberOpForm form;
        int first, second = 0;
        size_t k_at = 0;
        if (reads_v && n == 4) {
            form = MEMBER_OP_UPDATE;
            first = operator_of(word_of(i + 3));
        } else if (reads_v && n == 6 && is_constant(word_of(i + 3))) {
            form = MEMBER_OP_UPDATE_K;
            k_at = i + 3;
            second = operator_of(word_of(i + 4));
            first = operator_of(word_of(i + 5));
        } else if (reads_v && n == 6 && is_constant(word_of(i + 4))) {
            form = MEMBER_OP_UPDATE_THEN;
            first = operator_of(word_of(i + 3));
            k_at = i + 4;
            second = operator_of(word_of(i + 5));
        } else if (!reads_v && n == 4 && is_constant(word_of(i + 2))) {
            form = MEMBER_OP_SET_K;
            k_at = i + 2;
            first = operator_of(word_of(i + 3));
        } else {
            return 0;
        }
        if (first < 0 || second < 0) return 0;
        e->op = E_MEMBER_OP;
        e->source = uint32_t(v);
        e->a.u = where;
        e->alt = int32_t(member);
        e->b.d = k_at ? constant_of(k_at) : 0.0;
        e->aux = uint16_t((local ? MEMBER_OP_LOCAL : 0) | (global ? MEMBER_OP_GLOBAL : 0) |
                          form << MEMBER_OP_FORM_SHIFT |
                          unsigned(first) << MEMBER_OP_FIRST_SHIFT |
                          unsigned(second) << MEMBER_OP_SECOND_SHIFT);
        return n + 1;
    }

    // m = m op x of a member m one member deep (target item i, then the
    // same member's push), x a constant k, the loop variable i or i op2 k,
    // op one of + - .* * and op2 one of + - .* * %: the E_MEMBER_UPDATE form
    // (its words' count, or 0).
    size_t decode_member_update(size_t i, Entry* e) const {
        const uint32_t w = word_of(i);
        if (w != (GSTRUCTELEM | OP_TARGET) && w != (LGSTRUCTELEM | OP_TARGET)) return 0;
        const size_t slot = operand_slot(i);
        if (items_[i].next != slot + 16 || u32_at(b_, slot + 8) != 1 || !foldable(i, 1)) return 0;
        const uint64_t where = u64_at(b_, slot);
        const uint32_t member = u32_at(b_, slot + 12);
        uint64_t pushed_where;
        uint32_t pushed;
        bool local;
        if (!member_push(i + 1, &pushed_where, &pushed, &local) || pushed_where != where ||
            pushed != member || local != (w == (LGSTRUCTELEM | OP_TARGET)) || where > UINT32_MAX)
            return 0;
        const auto operator_of = [](uint32_t op) -> int {
            return op == PLUS      ? MEMBER_OP_PLUS
                   : op == MINUS   ? MEMBER_OP_MINUS
                   : op == DOTMULT ? MEMBER_OP_DOTMULT
                   : op == MULT    ? MEMBER_OP_MULT
                   : op == MODOP   ? MEMBER_OP_MOD
                                   : -1;
        };
        size_t n = 2;
        while (n < 7 && foldable(i, n) && word_of(i + n) != ASSIGN) ++n;
        if (n == 7 || !foldable(i, n)) return 0;
        MemberUpdateForm form;
        int second = 0;
        uint32_t level = 0;
        double k = 0;
        if (n == 4 && is_constant(word_of(i + 2))) {
            form = MEMBER_UPDATE_K;
            k = constant_of(i + 2);
        } else if (n == 4 && word_of(i + 2) == ITERVAL) {
            form = MEMBER_UPDATE_LOOP;
            level = u32_at(b_, items_[i + 2].at + 4);
        } else if (n == 6 && word_of(i + 2) == ITERVAL && is_constant(word_of(i + 3))) {
            form = MEMBER_UPDATE_LOOP_K;
            level = u32_at(b_, items_[i + 2].at + 4);
            k = constant_of(i + 3);
            second = operator_of(word_of(i + 4));
        } else {
            return 0;
        }
        const int first = operator_of(word_of(i + n - 1));
        if (first < 0 || first == MEMBER_OP_MOD || second < 0 ||
            level >= uint32_t(FOR_LOOP_TABLE_ENTRIES))
            return 0;
        e->op = E_MEMBER_UPDATE;
        e->source = uint32_t(where);
        e->alt = int32_t(member);
        e->operands = uint8_t(level);
        e->b.d = k;
        e->a.u = 0;
        uint16_t aux = uint16_t((local ? MEMBER_OP_LOCAL : 0) | form << MEMBER_UPDATE_FORM_SHIFT |
                                unsigned(first) << MEMBER_UPDATE_OP_SHIFT |
                                unsigned(second) << MEMBER_UPDATE_OP2_SHIFT);
        // (As E_MOD_K's: a whole divisor below 2^52, and the factor of one
        // of 2 to 2^31 - 1.)
        if (second == MEMBER_OP_MOD && k > -REMAINDER_LIMIT && k < REMAINDER_LIMIT && k != 0 &&
            double(int64_t(k)) == k) {
            aux |= MEMBER_UPDATE_WHOLE;
            if (k >= 2 && k <= INT32_MAX) e->a.u = remainder_factor(uint32_t(k));
        }
        e->aux = aux;
        return n + 1;
    }

    size_t decode_string_append(size_t i, bool global, Entry* e) const {
        const uint64_t to = u64_at(b_, operand_slot(i));
        // (A global's entry holds a whole record's offset.)
        if (global && (to & 63)) return 0;
        uint32_t from[STRING_PARTS] = {};
        uint8_t kinds = 0;
        size_t parts = 0, j = i + 1;
        for (;;) {
            if (!foldable(i, j - i)) return 0;
            OperandKind kind;
            uint64_t at;
            switch (word_of(j)) {
            case MAT:
                kind = OPERAND_GLOBAL;
                at = u64_at(b_, operand_slot(j));
                if (at & 63) return 0;
                break;
            case LMAT:
                kind = OPERAND_LOCAL;
                at = u64_at(b_, operand_slot(j));
                break;
            case STRCON_ORVIK:
                kind = OPERAND_CONSTANT;
                at = operand_slot(j);
                break;
            default:
                return 0;
            }
            if (at > UINT32_MAX) return 0;
            from[parts] = uint32_t(at);
            kinds = uint8_t(kinds | kind << (2 * parts));
            ++parts;
            ++j;
            // The second text follows the first; each one from then on is
            // appended, and the store follows the last append.
            if (parts == 1) continue;
            if (!foldable(i, j - i) || word_of(j) != STRADD) return 0;
            ++j;
            if (!foldable(i, j - i)) return 0;
            if (word_of(j) == ASSIGN) break;
            if (parts == STRING_PARTS) return 0;
        }
        e->op = E_STRING_APPEND_ASSIGN;
        e->a.u = to;
        e->aux = uint16_t((global ? OPERAND_GLOBAL : OPERAND_LOCAL) | parts << 2);
        e->operands = kinds;
        e->source = from[0];
        e->b.u = from[1];
        e->target = int32_t(from[2]);
        e->alt = int32_t(from[3]);
        return j + 1 - i;
    }

    // The position of a fused string entry at item j: a loop's counter (of a
    // level the loop table holds, kind OPERAND_LOOP) or a variable read in
    // place, its kind and place; false for any other item.
    bool fused_position(size_t j, unsigned* kind, uint64_t* at) const {
        if (word_of(j) == ITERVAL) {
            *at = u32_at(b_, items_[j].at + 4);
            *kind = OPERAND_LOOP;
            return *at < uint64_t(FOR_LOOP_TABLE_ENTRIES);
        }
        OperandKind position;
        double k = 0;
        if (!in_place_operand(j, false, &position, at, &k)) return false;
        *kind = position;
        return true;
    }

    // strsect(t, p, 1) $== "c" ($/=, $!=) from its marker (item i) to its
    // compare: t a string variable, p a variable or a loop variable, c a
    // constant of one character other than a zero byte, as one E_WORD of
    // WORD_CHAR_COMPARE: the items it covers, or 0.
    size_t decode_char_compare(size_t i, Entry* e) const {
        // (The marker's operand holds the intrinsic's code in its low word,
        // which is what the intrinsic looks for.)
        if (word_of(i) != MARKER || uint32_t(u64_at(b_, operand_slot(i))) != STRSECT) return 0;
        for (size_t k = 1; k <= 6; ++k)
            if (!foldable(i, k)) return 0;
        OperandKind text;
        uint64_t where, at = 0;
        double k = 0;
        if (!in_place_operand(i + 1, false, &text, &where, &k)) return 0;
        unsigned position_kind;
        if (!fused_position(i + 2, &position_kind, &at)) return 0;
        if (!is_constant(word_of(i + 3)) || constant_of(i + 3) != 1.0 ||
            word_of(i + 4) != STRSECT || word_of(i + 5) != STRCON_ORVIK)
            return 0;
        const uint32_t relation = word_of(i + 6);
        if (relation != STREQ && relation != STRNE && relation != STRNEC) return 0;
        // The constant's operand: its byte count with the terminator, then
        // its bytes.
        const size_t constant = operand_slot(i + 5);
        if (u64_at(b_, constant + 8) != 2) return 0;
        const auto c = static_cast<unsigned char>(b_[constant + 16]);
        if (!c) return 0;
        e->op = E_WORD;
        e->aux = WORD_CHAR_COMPARE;
        e->operands = uint8_t(text | position_kind << 2);
        e->source = uint32_t(where);
        e->a.u = at;
        e->b.u = c | (relation == STREQ ? 0 : CHAR_COMPARE_NE);
        return 7;
    }

    // sa[p] $== "text" ($/=, $!=) from the subscript's reference (item i) to
    // its compare: sa a variable, p a variable or a loop variable, text a
    // constant, as one E_WORD of WORD_ELEMENT_COMPARE: the items it covers,
    // or 0.
    size_t decode_element_compare(size_t i, Entry* e) {
        const uint32_t w = word_of(i);
        if (w != MAT + OP_INDEXED && w != LMAT + OP_INDEXED) return 0;
        for (size_t k = 1; k <= 4; ++k)
            if (!foldable(i, k)) return 0;
        const uint64_t where = u64_at(b_, operand_slot(i));
        // (A read global's entry holds a whole record's offset.)
        if (where > UINT32_MAX || (w == MAT + OP_INDEXED && (where & 63))) return 0;
        uint64_t at = 0;
        unsigned position_kind;
        if (!fused_position(i + 1, &position_kind, &at)) return 0;
        const uint32_t relation = word_of(i + 4);
        if (word_of(i + 2) != RBRK || word_of(i + 3) != STRCON_ORVIK ||
            (relation != STREQ && relation != STRNE && relation != STRNEC) ||
            items_[i + 4].next != items_[i + 4].at + COMPARE_WORD_BYTES)
            return 0;
        Entry text{};
        constant_text(i + 3, &text);
        if (text.aux != WORD_STRING_CONSTANT || text.a.u > INT32_MAX || text.source > INT32_MAX ||
            text.source == 0)
            return 0;
        e->op = E_WORD;
        e->aux = WORD_ELEMENT_COMPARE;
        e->operands =
            uint8_t((w == MAT + OP_INDEXED ? OPERAND_GLOBAL : OPERAND_LOCAL) | position_kind << 2);
        e->source = uint32_t(where);
        e->a.u = at;
        e->b.u = relation == STREQ ? 0 : CHAR_COMPARE_NE;
        e->target = int32_t(text.a.u);
        e->alt = int32_t(text.source);
        return 5;
    }

    // a $== b ($/=, $!=) of two variables, from the left's push (item i) to
    // the compare, as one E_WORD of WORD_STRING_PAIR_EQUALITY: the items it
    // covers, or 0.
    size_t decode_string_pair_equality(size_t i, Entry* e) const {
        if (!foldable(i, 1) || !foldable(i, 2)) return 0;
        const uint32_t relation = word_of(i + 2);
        if ((relation != STREQ && relation != STRNE && relation != STRNEC) ||
            items_[i + 2].next != items_[i + 2].at + COMPARE_WORD_BYTES)
            return 0;
        OperandKind left, right;
        uint64_t left_at, right_at;
        double k = 0;
        if (!in_place_operand(i, false, &left, &left_at, &k) ||
            !in_place_operand(i + 1, false, &right, &right_at, &k))
            return 0;
        e->op = E_WORD;
        e->aux = WORD_STRING_PAIR_EQUALITY;
        e->operands = uint8_t(left | right << 2);
        e->source = uint32_t(left_at);
        e->a.u = right_at;
        e->b.u = relation == STREQ ? 0 : CHAR_COMPARE_NE;
        return 3;
    }

    // The push or target of a member of a structure variable with a path of
    // one member (`p.x` of a global or a local structure): 1, or 0 for any
    // other structure word (a pointer, an index step, a deeper path).
    size_t decode_member(size_t i, Entry* e) const {
        const CodeItem& it = items_[i];
        const uint32_t w = it.word;
        const uint32_t code = w & ~uint32_t(OP_TARGET);
        if (code != GSTRUCTELEM && code != LGSTRUCTELEM) return 0;
        const size_t slot = operand_slot(i);
        if (it.next != slot + 16 || u32_at(b_, slot + 8) != 1) return 0;
        const uint64_t where = u64_at(b_, slot);
        const uint32_t member = u32_at(b_, slot + 12);
        // (A global's entry holds a whole record's offset.)
        if (code == GSTRUCTELEM && (where & 63)) return 0;
        e->a.u = where;
        if (w & OP_TARGET) {
            // The word's own target (push_path_target): its type word, its
            // operand and its path, read from the block's code.
            e->op = E_MEMBER_TARGET;
            e->aux = uint16_t(code);
            e->b.u = uint64_t(reinterpret_cast<uintptr_t>(b_ + slot + 12));
        } else {
            e->op = E_MEMBER;
            e->aux = code == LGSTRUCTELEM;
            e->b.u = member;
            e->operands = feeds_member_store(i) ? MEMBER_INTO_MEMBER : 0;
        }
        return 1;
    }

    // Whether the member pushed by item i stands in a statement that stores
    // into a member what plain arithmetic makes of it: a member target
    // first, then pushes of variables, constants, loop variables and
    // members and the arithmetic operators, up to the ASSIGN. There a member
    // that holds a 1 x 1 matrix gives the same stored member whether it is
    // pushed as the matrix, as the words push it, or as its number (the
    // member store of a number makes a 1 x 1 matrix again).
    bool feeds_member_store(size_t i) const {
        const uint32_t target = plain_statement_target(i);
        return target == (GSTRUCTELEM | OP_TARGET) || target == (LGSTRUCTELEM | OP_TARGET);
    }

    // The target word of the statement that item i stands in where that
    // statement is plain: a target first, then pushes of variables,
    // constants, loop variables and members and the arithmetic operators,
    // up to the ASSIGN, none of them a landing place. 0 for any other.
    uint32_t plain_statement_target(size_t i) const {
        constexpr size_t MOST = 32;
        const auto plain = [](uint32_t w) {
            switch (w) {
            case MAT:
            case LMAT:
            case SCAL:
            case INTSCAL:
            case ITERVAL:
            case GSTRUCTELEM:
            case LGSTRUCTELEM:
            case PLUS:
            case MINUS:
            case DOTMULT:
            case MULT:
            case MODOP:
            case DIV:
            case NEGATE:
            case STRLENTH:
            case T_LINE:
                return true;
            default:
                return false;
            }
        };
        uint32_t target = 0;
        for (size_t j = i; j-- > 0 && j + MOST > i;) {
            if (!foldable(j, 1)) return 0;
            const uint32_t w = word_of(j);
            if (w == (GSTRUCTELEM | OP_TARGET) || w == (LGSTRUCTELEM | OP_TARGET) ||
                w == (MAT | OP_TARGET) || w == (LMAT | OP_TARGET)) {
                target = w;
                break;
            }
            if (!plain(w)) return 0;
        }
        if (!target) return 0;
        for (size_t j = i + 1; j < items_.size() && j < i + MOST; ++j) {
            if (!foldable(j - 1, 1)) return 0;
            if (word_of(j) == ASSIGN) return target;
            if (!plain(word_of(j))) return 0;
        }
        return 0;
    }

    // A push of a variable or of a member (entry e of item i) in a plain
    // statement (plain_statement_target) takes NUMBER_MATRIX_PUSH: there a
    // 1 x 1 real matrix that it finds is carried as a number matrix
    // (decoded_number_matrix.h).
    void mark_number_matrix_push(size_t i, Entry* e) const {
        size_t pushed;
        switch (e->op) {
        case E_GLOBAL:
        case E_LOCAL:
        case E_MEMBER:
            pushed = i;
            break;
        case E_GLOBAL_UPDATE:
        case E_LOCAL_UPDATE:
            pushed = i + 1;
            break;
        default:
            return;
        }
        if (plain_statement_target(pushed)) e->operands |= NUMBER_MATRIX_PUSH;
    }

    // The entry of item i (and of those folded into it): the number of
    // items it covers. Jump destinations are kept as offsets in target
    // and alt until resolve() turns them into entry indices.
    size_t decode(size_t i, Entry* e) {
        const CodeItem& it = items_[i];
        const uint32_t w = it.word;
        uint16_t rel;
        if (size_t used = decode_return(i, e)) return used;
        if (size_t used = decode_char_compare(i, e)) return used;
        if (size_t used = decode_string_pair_equality(i, e)) return used;
        if (size_t used = decode_operand_branch(i, e)) return used;
        if (size_t used = decode_member_update(i, e)) return used;
        if (size_t used = decode_member(i, e)) return used;
        switch (w) {
        case SCAL:
        case INTSCAL: {
            e->a.d = constant_of(i);
            if (foldable(i, 1)) {
                const uint32_t n = word_of(i + 1);
                if (n == MODOP && foldable(i, 2) && is_constant(word_of(i + 2)) && foldable(i, 3) &&
                    (word_of(i + 3) == EQ || word_of(i + 3) == EQF)) {
                    e->op = E_MOD_K_EQ_K;
                    e->b.d = constant_of(i + 2);
                    // A whole divisor below 2^52: the remainder of
                    // whole dividends is the integers' own.
                    const double k = e->a.d, c = e->b.d;
                    const bool whole = k > -REMAINDER_LIMIT && k < REMAINDER_LIMIT && k != 0 &&
                                       double(int64_t(k)) == k;
                    // A positive divisor and a compared constant of 32 bits:
                    // the remainder of a 32-bit dividend is the integers'.
                    const bool int32 = whole && k >= 1 && k <= INT32_MAX && c >= INT32_MIN &&
                                       c <= INT32_MAX && double(int64_t(c)) == c;
                    e->aux = uint16_t((whole ? MOD_WHOLE : 0) | (int32 ? MOD_INT32 : 0));
                    return 4;
                }
                if (n == PLUS && foldable(i, 2) && word_of(i + 2) == ASSIGN) {
                    e->op = E_PLUS_K_ASSIGN;
                    return 3;
                }
                if (n == MODOP) {
                    const double k = e->a.d;
                    e->op = E_MOD_K;
                    e->aux = k > -REMAINDER_LIMIT && k < REMAINDER_LIMIT && k != 0 &&
                                     double(int64_t(k)) == k
                                 ? MOD_WHOLE
                                 : 0;
                    // A divisor of 2 to 2^31 - 1: the remainder of a 32-bit
                    // dividend by multiplication (remainder_by).
                    if ((e->aux & MOD_WHOLE) && k >= 2 && k <= INT32_MAX)
                        e->b.u = remainder_factor(uint32_t(k));
                    return 2;
                }
                if (n == DIV) {
                    e->op = E_DIV_K;
                    return 2;
                }
                if (relation_of(n, &rel)) {
                    e->op = E_COMPARE_K;
                    e->aux = rel;
                    return 2;
                }
                switch (n) {
                case PLUS:
                    e->op = E_PLUS_K;
                    return 2;
                case MINUS:
                    e->op = E_MINUS_K;
                    return 2;
                case MULT:
                    e->op = E_MULT_K;
                    return 2;
                case DOTMULT:
                    e->op = E_DOTMULT_K;
                    return 2;
                default:
                    break;
                }
            }
            e->op = w == SCAL ? E_REAL : E_INTEGER;
            return 1;
        }
        case MAT:
            e->op = E_GLOBAL;
            e->a.u = u64_at(b_, operand_slot(i));
            return 1;
        case LMAT:
            e->op = E_LOCAL;
            e->a.u = u64_at(b_, operand_slot(i));
            return 1;
        case MAT + OP_TARGET:
        case LMAT + OP_TARGET: {
            const bool global = w == MAT + OP_TARGET;
            if (size_t used = decode_string_append(i, global, e)) return used;
            e->a.u = u64_at(b_, operand_slot(i));
            // v = v + i, v = v - i and the forms with i op k (i the loop
            // variable) of a global or a local (a threadfor task's own
            // variables): one read-modify-write.
            // (A global's entry of either form holds a whole record's
            // offset.)
            if ((!global || !(e->a.u & 63)) && foldable(i, 1) &&
                word_of(i + 1) == (global ? MAT : LMAT) &&
                u64_at(b_, operand_slot(i + 1)) == e->a.u && foldable(i, 2) &&
                word_of(i + 2) == ITERVAL) {
                uint16_t inner = 0;
                size_t k = 3;
                if (foldable(i, 3) && is_constant(word_of(i + 3)) && foldable(i, 4)) {
                    const uint32_t n = word_of(i + 4);
                    inner = n == PLUS ? 1 : n == MINUS ? 2 : n == DOTMULT ? 3 : n == MULT ? 4 : 0;
                    if (inner) {
                        e->b.d = constant_of(i + 3);
                        k = 5;
                    }
                }
                if (foldable(i, k) && (word_of(i + k) == PLUS || word_of(i + k) == MINUS) &&
                    foldable(i, k + 1) && word_of(i + k + 1) == ASSIGN) {
                    e->op = global ? E_GLOBAL_ACC : E_LOCAL_ACC;
                    e->target = int32_t(u32_at(b_, items_[i + 2].at + 4));
                    e->aux = uint16_t((word_of(i + k) == MINUS ? 1 : 0) | inner << 1);
                    return k + 2;
                }
                e->b.d = 0;
            }
            // v = v + x[i, j] and v = v - x[i, j], i and j loop variables.
            if (size_t used = decode_update_element(i, global, e)) return used;
            // v = v + k and v = v - k: one read-modify-write.
            if ((!global || !(e->a.u & 63)) && foldable(i, 1) &&
                word_of(i + 1) == (global ? MAT : LMAT) &&
                u64_at(b_, operand_slot(i + 1)) == e->a.u && foldable(i, 2) &&
                is_constant(word_of(i + 2)) && foldable(i, 3) &&
                (word_of(i + 3) == PLUS || word_of(i + 3) == MINUS) && foldable(i, 4) &&
                word_of(i + 4) == ASSIGN) {
                e->op = global ? E_GLOBAL_ADD_K : E_LOCAL_ADD_K;
                e->b.d = constant_of(i + 2);
                e->aux = word_of(i + 3) == MINUS;
                return 5;
            }
            if (size_t used = decode_member_op(i, global, e)) return used;
            if (!global)
                if (size_t used = decode_local_op(i, e)) return used;
            // r = strlen(t) of two locals.
            if (!global && foldable(i, 1) && word_of(i + 1) == LMAT && foldable(i, 2) &&
                word_of(i + 2) == STRLENTH && foldable(i, 3) && word_of(i + 3) == ASSIGN &&
                e->a.u <= INT32_MAX && u64_at(b_, operand_slot(i + 1)) <= INT32_MAX) {
                e->op = E_LOCAL_STRLEN;
                e->source = uint32_t(e->a.u);
                e->alt = int32_t(u64_at(b_, operand_slot(i + 1)));
                return 4;
            }
            // v = v + l and v = v - l of a global v and a local l.
            if (global && !(e->a.u & 63) && foldable(i, 1) && word_of(i + 1) == MAT &&
                u64_at(b_, operand_slot(i + 1)) == e->a.u && foldable(i, 2) &&
                word_of(i + 2) == LMAT && foldable(i, 3) &&
                (word_of(i + 3) == PLUS || word_of(i + 3) == MINUS) && foldable(i, 4) &&
                word_of(i + 4) == ASSIGN) {
                e->op = E_GLOBAL_ADD_LOCAL;
                e->b.u = u64_at(b_, operand_slot(i + 2));
                e->aux = word_of(i + 3) == MINUS;
                return 5;
            }
            // r = v of two locals: the pushes and the store in one.
            if (!global && foldable(i, 1) && word_of(i + 1) == LMAT && foldable(i, 2) &&
                word_of(i + 2) == ASSIGN) {
                e->op = E_LOCAL_COPY;
                e->b.u = u64_at(b_, operand_slot(i + 1));
                return 3;
            }
            if (foldable(i, 1) && word_of(i + 1) == (global ? MAT : LMAT) &&
                u64_at(b_, operand_slot(i + 1)) == e->a.u) {
                e->op = global ? E_GLOBAL_UPDATE : E_LOCAL_UPDATE;
                return 2;
            }
            e->op = global ? E_GLOBAL_TARGET : E_LOCAL_TARGET;
            return 1;
        }
        case MAT + OP_INDEXED:
        case LMAT + OP_INDEXED:
        case MAT + OP_INDEXED + OP_TARGET:
        case LMAT + OP_INDEXED + OP_TARGET:
            // x[i, j] = v of loop variables.
            if (w == MAT + OP_INDEXED + OP_TARGET || w == LMAT + OP_INDEXED + OP_TARGET)
                if (size_t used = decode_store_element(i, e)) return used;
            if (size_t used = decode_element_compare(i, e)) return used;
            // The slot type words that the words' own pushes give them.
            e->op = E_OPERAND_WORD;
            e->a.u = u64_at(b_, operand_slot(i));
            e->b.u = w == MAT + OP_INDEXED               ? GLOBAL_REFERENCE
                     : w == LMAT + OP_INDEXED            ? LOCAL_REFERENCE
                     : w == MAT + OP_INDEXED + OP_TARGET ? INDEXED_TARGET
                                                         : LOCAL_INDEXED_TARGET;
            // x[i, j] with two loop variables (of levels that the loop table
            // holds) as its subscripts: the reference or target, the two
            // loop values and the element in one.
            if (foldable(i, 1) && word_of(i + 1) == ITERVAL && foldable(i, 2) &&
                word_of(i + 2) == ITERVAL && foldable(i, 3) && word_of(i + 3) == COMMAOP &&
                foldable(i, 4) && word_of(i + 4) == RBRK) {
                const uint32_t row = u32_at(b_, items_[i + 1].at + 4);
                const uint32_t col = u32_at(b_, items_[i + 2].at + 4);
                // (A read global's entry holds a whole record's offset.)
                if (row < uint32_t(FOR_LOOP_TABLE_ENTRIES) &&
                    col < uint32_t(FOR_LOOP_TABLE_ENTRIES) &&
                    (w != MAT + OP_INDEXED || !(e->a.u & 63))) {
                    e->op = E_ELEMENT_LOOPS;
                    e->target = int32_t(row);
                    e->alt = int32_t(col);
                    return 5;
                }
            }
            return 1;
        case ITERVAL:
            e->op = E_ITERVAL;
            e->a.u = u32_at(b_, it.at + 4);
            // i op j of two loop variables (of levels the loop table holds).
            if (foldable(i, 1) && word_of(i + 1) == ITERVAL && foldable(i, 2)) {
                const int kind = arithmetic_kind(word_of(i + 2));
                const uint32_t other = u32_at(b_, items_[i + 1].at + 4);
                if (kind >= 0 && e->a.u < uint64_t(FOR_LOOP_TABLE_ENTRIES) &&
                    other < uint32_t(FOR_LOOP_TABLE_ENTRIES)) {
                    e->op = E_ITERVAL_PAIR;
                    e->aux = uint16_t(kind);
                    e->b.u = other;
                    return 3;
                }
            }
            // i op k, i the loop variable of a level that the table holds.
            if (foldable(i, 1) && is_constant(word_of(i + 1)) && foldable(i, 2) &&
                e->a.u < uint64_t(FOR_LOOP_TABLE_ENTRIES)) {
                const int kind = arithmetic_kind(word_of(i + 2));
                if (kind >= 0) {
                    e->op = E_ITERVAL_K;
                    e->aux = uint16_t(kind);
                    e->b.d = constant_of(i + 1);
                    return 3;
                }
            }
            return 1;
        case ITERATE: {
            const size_t slot = it.next - 8;
            // The body's first word: align8(slot + distance + 8).
            const int64_t to = jump_at(slot, 8);
            e->op = E_ITERATE;
            e->b.u = to >= 0 ? align8(size_t(to)) : SIZE_MAX;
            return 1;
        }
        case ITERINIT: {
            // The way past the loop: the slot's destination.
            const size_t slot = it.next - 8;
            const int64_t to = jump_at(slot);
            e->op = E_FOR_START;
            e->a.u = u32_at(b_, it.at + 4);
            e->b.u = to >= 0 ? size_t(to) : SIZE_MAX;
            return 1;
        }
        case GOTO:
        case IF: {
            const size_t slot = it.next - 8;
            const int64_t to = jump_at(slot);
            e->op = w == GOTO ? E_GOTO : E_IF;
            e->b.u = to >= 0 ? size_t(to) : SIZE_MAX;
            return 1;
        }
        case WHILE:
        case UNTIL: {
            // The exit GOTO after the test holds the way out; the test goes
            // on behind it. The GOTO keeps an entry of its own (a break
            // jumps onto it), so that it may be a landing place.
            if (!follows(i, 1) || word_of(i + 1) != GOTO) break;
            const size_t slot = items_[i + 1].next - 8;
            const int64_t to = jump_at(slot);
            e->op = w == WHILE ? E_WHILE : E_UNTIL;
            e->b.u = to >= 0 ? size_t(to) : SIZE_MAX;
            e->a.u = items_[i + 1].next;
            return 1;
        }
        case PLUS:
        case MINUS:
            if (foldable(i, 1) && word_of(i + 1) == ASSIGN) {
                e->op = w == PLUS ? E_PLUS_ASSIGN : E_MINUS_ASSIGN;
                return 2;
            }
            e->op = w == PLUS ? E_PLUS : E_MINUS;
            return 1;
        case DOTMULT:
            e->op = E_DOTMULT;
            return 1;
        case MULT:
            e->op = E_MULT;
            return 1;
        case MODOP:
            e->op = E_MOD;
            return 1;
        case DIV:
            e->op = E_DIV;
            return 1;
        case CONSTINDEX: {
            // The kind, the zero-based index, then the variable's slot or
            // record offset in the aligned word after them.
            const bool local = u32_at(b_, it.at + 4) == LMAT;
            const uint64_t where = u64_at(b_, align8(it.at + 12));
            if (where > UINT32_MAX || (!local && (where & 63))) break;
            e->op = E_CONST_INDEX;
            e->aux = local;
            e->a.u = where;
            e->b.u = uint64_t(int64_t(int32_t(u32_at(b_, it.at + 8))));
            return 1;
        }
        case RBRK:
            e->op = E_SUBSCRIPT;
            e->aux = stores_plainly(i + 1) ? SUBSCRIPT_DEFERRED : 0;
            return 1;
        case ASSIGN:
            e->op = E_ASSIGN;
            return 1;
        case AND:
        case OR:
        case XOR:
        case EQV:
            e->op = E_LOGIC;
            e->aux = w == AND ? LOGIC_AND : w == OR ? LOGIC_OR : w == XOR ? LOGIC_XOR : LOGIC_EQV;
            return 1;
        case NEGATE:
        case NOT:
            e->op = E_UNARY;
            e->aux = w == NOT;
            return 1;
        case COMMAOP:
            if (foldable(i, 1) && word_of(i + 1) == RBRK) {
                e->op = E_ELEMENT;
                return 2;
            }
            break;
        case PROC:
        case FUN:
            if (size_t used = decode_call(i, e)) return used;
            e->op = E_FRAME;
            e->a.u = u64_at(b_, operand_slot(i));
            // A constant text as the first argument: its push with the frame.
            if (foldable(i, 1) && word_of(i + 1) == STRCON_ORVIK) {
                Entry text{};
                constant_text(i + 1, &text);
                if (text.aux == WORD_STRING_CONSTANT && text.a.u <= INT32_MAX) {
                    e->op = E_FRAME_TEXT;
                    e->alt = int32_t(text.a.u);
                    e->b.u = text.b.u;
                    e->source = text.source;
                    // (Checked again once the entries stand: call_text_frames.)
                    if (foldable(i, 2) && (word_of(i + 2) == CALLPROC ||
                                           word_of(i + 2) == CALLKEY || word_of(i + 2) == CALLUDF))
                        e->aux = FRAME_TEXT_CALL;
                    return 2;
                }
            }
            return 1;
        case CALLPROC:
        case CALLUDF:
        case CALLKEY:
            e->op = E_CALL;
            return 1;
        case PROCRET:
        case FRET:
            e->op = E_RETURN;
            return 1;
        default:
            if (relation_of(w, &rel)) {
                e->op = E_COMPARE;
                e->aux = rel;
                return 1;
            }
            break;
        }
        e->op = inline_word(w) ? E_WORD : E_GENERIC;
        // (A multiple assignment runs in place in the main program's block
        // only, as the assignment does: see the entries' handlers below.)
        if (w == MASSIGN && begin_ != 0) e->op = E_GENERIC;
        // (A word's entry has no form of its own but the string equality's.)
        if (e->op == E_WORD) e->aux = 0;
        if (w == STREQ || w == STRNE || w == STRNEC) {
            e->aux = WORD_STRING_EQUALITY;
            e->b.u = w == STREQ ? 0 : CHAR_COMPARE_NE;
        }
        if (w == STRCON_ORVIK) constant_text(i, e);
        if (w == MASSIGN) {
            e->op = E_WORD;
            e->aux = WORD_MULTIPLE_ASSIGN;
            e->a.u = begin_ != 0;
            e->b.u = u32_at(b_, it.at + 4);
        }
        if (w == FLOOR && e->op == E_WORD) e->aux = WORD_FLOOR;
        if (w == STRLENTH && e->op == E_WORD) {
            e->aux = WORD_STRLEN;
            // (In a plain statement its 1 x 1 matrix of a 1 x 1 string array
            // is carried as a number matrix.)
            if (plain_statement_target(i)) e->operands |= NUMBER_MATRIX_PUSH;
        }
        if (w == STRADD && e->op == E_WORD) e->aux = WORD_TEXT_JOIN;
        if (w == NTOS && e->op == E_WORD) e->aux = WORD_NUMBER_TEXT;
        if (w == STRSECT && e->op == E_WORD) e->aux = WORD_TEXT_SECTION;
        if (w == MARKER && e->op == E_WORD) {
            e->aux = WORD_MARKER;
            e->b.u = u64_at(b_, operand_slot(i));
        }
        return 1;
    }

    // Whether the items from i on, up to the statement's ASSIGN, are pushes
    // of variables, constants and loop variables, subscripts and operators
    // only: nothing among them can change a variable (no call, no
    // intrinsic), so that an indexed target's position found before them
    // still names the element that the store's words would find.
    bool stores_plainly(size_t i) const {
        constexpr size_t MOST = 32;
        for (size_t j = i; j < items_.size() && j < i + MOST; ++j) {
            if (j > i && !foldable(j - 1, 1)) return false;
            uint16_t rel;
            switch (word_of(j)) {
            case ASSIGN:
                return true;
            case MAT:
            case LMAT:
            case SCAL:
            case INTSCAL:
            case ITERVAL:
            case CONSTINDEX:
            case MAT + OP_INDEXED:
            case LMAT + OP_INDEXED:
            case RBRK:
            case COMMAOP:
            case PLUS:
            case MINUS:
            case DOTMULT:
            case MULT:
            case MODOP:
            case DIV:
            case T_LINE:
                break;
            default:
                if (!relation_of(word_of(j), &rel)) return false;
                break;
            }
        }
        return false;
    }

    // The argument that items j... push, when it is one an entry can make:
    // a constant, or a scalar variable or the loop variable, alone or with
    // a constant by an operator. The items it covers, or 0.
    size_t decode_argument(size_t i, size_t j, ArgPush* a) const {
        if (j > i && !foldable(i, j - i)) return 0;
        const uint32_t w = word_of(j);
        *a = ArgPush{};
        if (is_constant(w)) {
            a->kind = ARG_CONSTANT;
            a->k = constant_of(j);
            // A negated constant (`-1`): its sign flipped here, as NEGATE
            // flips it.
            if (foldable(i, j + 1 - i) && word_of(j + 1) == NEGATE) {
                a->k = -a->k;
                return 2;
            }
            return 1;
        }
        uint64_t source;
        if (w == MAT || w == LMAT) {
            source = u64_at(b_, operand_slot(j));
            a->kind = w == MAT ? ARG_GLOBAL : ARG_LOCAL;
        } else if (w == ITERVAL) {
            source = u32_at(b_, items_[j].at + 4);
            a->kind = ARG_ITERVAL;
        } else {
            return 0;
        }
        // A global's offset names a whole record, which the entries then
        // read without testing it again.
        if (source > UINT32_MAX || (a->kind == ARG_GLOBAL && (source & 63))) return 0;
        a->source = uint32_t(source);
        // The operator of a constant at item at (its constant at at, the
        // operator at at + 1), or ARG_AS_IS.
        auto op_at = [&](size_t at) {
            if (!foldable(i, at - i) || !is_constant(word_of(at)) || !foldable(i, at + 1 - i))
                return ARG_AS_IS;
            const uint32_t n = word_of(at + 1);
            return n == PLUS      ? ARG_PLUS
                   : n == MINUS   ? ARG_MINUS
                   : n == DOTMULT ? ARG_DOTMULT
                   : n == MULT    ? ARG_MULT
                   : n == DIV     ? ARG_DIVIDE
                   : n == MODOP   ? ARG_MOD
                                  : ARG_AS_IS;
        };
        // A negated variable alone (`-i`), whose slot NEGATE holds to the
        // unwinding floor as the product's.
        if (foldable(i, j + 1 - i) && word_of(j + 1) == NEGATE) {
            a->op = ARG_NEGATE;
            return 2;
        }
        const ArgOp op = op_at(j + 1);
        if (op == ARG_AS_IS) return 1;
        a->op = op;
        a->k = constant_of(j + 1);
        // A whole divisor of 2 to 2^31 - 1: the remainder of a 32-bit
        // dividend by multiplication (remainder_by).
        if (op == ARG_MOD && a->k >= 2 && a->k <= INT32_MAX && double(int64_t(a->k)) == a->k)
            a->factor = remainder_factor(uint32_t(a->k));
        // A second operator of a constant on that (`i * 2 - 1`).
        const ArgOp then = op_at(j + 3);
        if (then == ARG_AS_IS) return 3;
        a->op = ARG_CHAINED;
        a->first = op;
        a->then = then;
        a->then_k = constant_of(j + 3);
        return 5;
    }

    // The block's ElementLeaf: its first entry the reference of a global
    // (a whole record's offset) that begins the items of an element of one
    // subscript, which an argument's push makes (no loop variable: the
    // callee's own levels would hold it), and the return, all folded one
    // after another.
    void plan_element_leaf(Block* out) const {
        if (out->entries.empty()) return;
        const Entry& first = out->entries[0];
        if (first.op != E_OPERAND_WORD || first.b.u != GLOBAL_REFERENCE || (first.a.u & 63)) return;
        const size_t at = size_t(first.word - b_);
        size_t i = 0;
        while (i < items_.size() && items_[i].at != at) ++i;
        if (i == items_.size() || word_of(i) != MAT + OP_INDEXED) return;
        ArgPush index;
        const size_t used = decode_argument(i, i + 1, &index);
        if (!used || index.kind == ARG_ITERVAL || !foldable(i, used + 1) ||
            word_of(i + used + 1) != RBRK || !foldable(i, used + 2) ||
            (word_of(i + used + 2) != PROCRET && word_of(i + used + 2) != FRET))
            return;
        out->element.planned = true;
        out->element.record = first.a.u;
        out->element.index = index;
    }

    // The block's ElementLeaf of a parameter (param): its first entry the
    // reference of a local that begins the items of an element of one
    // subscript, which an argument's push makes (no loop variable), then a
    // constant by an operator or nothing, and the return, all folded one
    // after another.
    void plan_param_element_leaf(Block* out) const {
        if (out->entries.empty()) return;
        const Entry& first = out->entries[0];
        if (first.op != E_OPERAND_WORD || first.b.u != LOCAL_REFERENCE || first.a.u < 1 ||
            first.a.u > UINT32_MAX)
            return;
        const size_t at = size_t(first.word - b_);
        size_t i = 0;
        while (i < items_.size() && items_[i].at != at) ++i;
        if (i == items_.size() || word_of(i) != LMAT + OP_INDEXED) return;
        ArgPush index;
        const size_t used = decode_argument(i, i + 1, &index);
        if (!used || index.kind == ARG_ITERVAL || !foldable(i, used + 1) ||
            word_of(i + used + 1) != RBRK || !foldable(i, used + 2))
            return;
        size_t j = i + used + 2;
        uint8_t op = 0;
        double k = 0;
        if (is_constant(word_of(j))) {
            if (!foldable(i, j + 1 - i)) return;
            const int kind = arithmetic_kind(word_of(j + 1));
            if (kind < 0 || !foldable(i, j + 2 - i)) return;
            op = uint8_t(kind >= 2 ? 3 : kind + 1);
            k = constant_of(j);
            j += 2;
        }
        if (word_of(j) != PROCRET && word_of(j) != FRET) return;
        ElementLeaf& l = out->element;
        l.param = uint32_t(first.a.u);
        l.param_op = op;
        std::memcpy(&l.record, &k, sizeof k);
        l.index = index;
    }

    // A call's frame (item i, PROC or FUN), the pushes of arguments that
    // decode_argument reads and the call word (CALLPROC or CALLUDF), as one
    // entry: the items it covers, or 0.
    // The string constant of item i kept in the block's texts, zero-padded
    // to its word count as the word makes its block, for the entry's push of
    // it (WORD_STRING_CONSTANT); a text too long for the entry's fields
    // stays the word's.
    void constant_text(size_t i, Entry* e) {
        const size_t slot = operand_slot(i);
        uint64_t words = u64_at(b_, slot);
        const uint64_t bytes = u64_at(b_, slot + 8);
        if (bytes > UINT32_MAX || texts_.size() > UINT32_MAX || words > bytes / 8 + 2) return;
        if (words < (bytes + 7) / 8) words = (bytes + 7) / 8;
        if (words == 0) words = 1;
        const size_t at = texts_.size();
        texts_.resize(at + words, 0);
        std::memcpy(texts_.data() + at, b_ + slot + 16, bytes);
        e->aux = WORD_STRING_CONSTANT;
        e->a.u = at;
        e->b.u = words;
        e->source = uint32_t(bytes);
    }

    size_t decode_call(size_t i, Entry* e) {
        const uint32_t call = word_of(i) == PROC ? CALLPROC : CALLUDF;
        const uint64_t record = u64_at(b_, operand_slot(i));
        const size_t first = args_.size();
        size_t j = i + 1;
        for (;;) {
            if (!foldable(i, j - i)) break;
            if (word_of(j) == call) {
                e->op = E_CALL_ARGS;
                e->a.u = record;
                e->aux = uint16_t(args_.size() - first);
                e->b.u = first;
                e->source = uint32_t(next_site_.fetch_add(1, std::memory_order_relaxed) %
                                     ENTRY_SITES * ENTRY_SITE_BYTES);
                if (e->aux == 1) {
                    const ArgPush& a = args_[first];
                    if (a.kind == ARG_LOCAL && (a.op == ARG_MINUS || a.op == ARG_PLUS) &&
                        a.source <= INT32_MAX / sizeof(ValueDescriptor) && whole_int32(a.k)) {
                        e->operands = a.op == ARG_MINUS ? CALL_LOCAL_MINUS_K : CALL_LOCAL_PLUS_K;
                        e->target = int32_t(a.source * sizeof(ValueDescriptor));
                        e->alt = int32_t(a.k);
                    }
                }
                return j + 1 - i;
            }
            ArgPush a;
            const size_t used =
                args_.size() - first < MAX_ENTRY_ARGS ? decode_argument(i, j, &a) : 0;
            if (!used) break;
            args_.push_back(a);
            j += used;
        }
        args_.resize(first);
        return 0;
    }

    // A return of one result that an entry makes (item i on, up to the
    // PROCRET or FRET): the items it covers, or 0.
    size_t decode_return(size_t i, Entry* e) {
        auto is_return = [&](size_t j) {
            return foldable(i, j - i) && (word_of(j) == PROCRET || word_of(j) == FRET);
        };
        auto form_of = [](uint32_t w, uint16_t plus) -> int {
            return w == PLUS ? plus : w == MINUS ? plus + 1 : w == DOTMULT ? plus + 2 : -1;
        };
        if (const int form = form_of(word_of(i), RET_PLUS); form >= 0) {
            if (!is_return(i + 1)) return 0;
            e->op = E_RETURN_WITH;
            e->aux = uint16_t(form);
            return 2;
        }
        ArgPush one, two;
        const size_t first = decode_argument(i, i, &one);
        if (!first) return 0;
        if (is_return(i + first)) {
            e->op = E_RETURN_WITH;
            e->aux = RET_ARG;
            e->b.u = args_.size();
            args_.push_back(one);
            if (one.kind == ARG_LOCAL && one.op == ARG_AS_IS &&
                one.source <= UINT32_MAX / sizeof(ValueDescriptor)) {
                e->operands = RETURN_LOCAL;
                e->source = uint32_t(one.source * sizeof(ValueDescriptor));
            }
            return first + 1;
        }
        const size_t second = decode_argument(i, i + first, &two);
        if (!second || !foldable(i, first + second) || !is_return(i + first + second + 1)) return 0;
        const int form = form_of(word_of(i + first + second), RET_ARGS_PLUS);
        if (form < 0) return 0;
        e->op = E_RETURN_WITH;
        e->aux = uint16_t(form);
        e->b.u = args_.size();
        args_.push_back(one);
        args_.push_back(two);
        return first + second + 2;
    }

    // A compare's entry takes the IF, or the WHILE or UNTIL with its exit
    // GOTO, that item j begins: the items it covers more. Its destinations
    // stay offsets in target and alt until resolve().
    size_t fold_branch(size_t j, Entry* e) {
        if (e->op != E_COMPARE && e->op != E_COMPARE_K && e->op != E_MOD_K_EQ_K) return 0;
        if (!foldable(j - 1, 1)) return 0;
        const uint32_t w = word_of(j);
        int64_t to, on;
        size_t used;
        if (w == IF) {
            const size_t slot = items_[j].next - 8;
            to = jump_at(slot);
            on = int64_t(items_[j].next);
            used = 1;
        } else if ((w == WHILE || w == UNTIL) && follows(j, 1) && word_of(j + 1) == GOTO) {
            const size_t slot = items_[j + 1].next - 8;
            to = jump_at(slot);
            on = int64_t(items_[j + 1].next);
            // A break in the loop jumps onto the exit GOTO: it then stands as
            // an entry of its own, which the branch never runs into.
            used = foldable(j, 1) ? 2 : 1;
        } else {
            return 0;
        }
        if (to < 0 || to > INT32_MAX || on > INT32_MAX ||
            size_t(b_ + items_[j].at - e->word) > UINT16_MAX)
            return 0;
        e->op = e->op == E_COMPARE     ? E_COMPARE_BRANCH
                : e->op == E_COMPARE_K ? E_COMPARE_K_BRANCH
                                       : E_MOD_K_EQ_K_BRANCH;
        // True goes to alt, false to target: an until's jump is taken on
        // true, the other tests' on false.
        e->target = int32_t(w == UNTIL ? on : to);
        e->alt = int32_t(w == UNTIL ? to : on);
        e->branch_at = uint16_t(size_t(b_ + items_[j].at - e->word));
        return used;
    }

    // A push of a scalar global or local (item i, entry e) takes the entry
    // of the items after it when that is one of THEN_KINDS: the items it
    // covers more.
    size_t fold_push(size_t i, Entry* e) {
        if ((e->op != E_GLOBAL && e->op != E_LOCAL) || !foldable(i, 1)) return 0;
        if (e->a.u > UINT32_MAX) return 0;
        Entry next{};
        next.target = next.alt = -1;
        next.word = e->word; // the merged entry's, which branch_at counts from
        const size_t args = args_.size();
        size_t used = decode(i + 1, &next);
        used += fold_branch(i + 1 + used, &next);
        const int k = then_index(next.op);
        if (k < 0) {
            args_.resize(args);
            return 0;
        }
        const Op push = Op((e->op == E_GLOBAL ? E_GLOBAL_THEN : E_LOCAL_THEN) + k);
        const uint32_t source = uint32_t(e->a.u);
        next.has_line = e->has_line;
        next.line = e->line;
        next.file = e->file;
        next.word = e->word;
        *e = next;
        e->op = push;
        e->then = next.op;
        e->source = source;
        return used;
    }

    // Jump offsets to entry indices; a jump whose destination starts no
    // entry is left to its handler.
    void resolve(Block* out) {
        auto index_of = [&](uint64_t at) -> int32_t {
            if (at < begin_ || at >= end_ || (at & 3)) return -1;
            return out->starts[(at - begin_) / 4];
        };
        for (size_t k = 0; k < out->entries.size(); ++k) {
            Entry& e = out->entries[k];
            switch (kind_of(e)) {
            case E_FOR_START:
                // (The body follows the word: the next entry, which must
                // start where the word ends.)
                e.target = index_of(e.b.u);
                e.alt = index_of(uint64_t(e.next - b_));
                if (e.alt != int32_t(k + 1)) e.alt = -1;
                break;
            case E_ITERATE:
            case E_GOTO:
            case E_IF:
                e.target = index_of(e.b.u);
                e.alt = int32_t(k + 1);
                // A loop's step and a jump go to their destination by its
                // distance in bytes from the entry (JUMP_DISTANCE).
                if (e.op != E_IF && e.target >= 0)
                    e.b.u = uint64_t((int64_t(e.target) - int64_t(k)) * int64_t(sizeof(Entry)));
                break;
            case E_WHILE:
            case E_UNTIL:
                e.target = index_of(e.b.u);
                e.alt = index_of(e.a.u);
                break;
            case E_COMPARE_BRANCH:
            case E_COMPARE_K_BRANCH:
            case E_MOD_K_EQ_K_BRANCH:
            case E_OPERANDS_COMPARE_BRANCH:
            case E_OPERAND_MOD_K_EQ_K_BRANCH:
                e.target = index_of(uint64_t(e.target));
                e.alt = index_of(uint64_t(e.alt));
                if (e.op == E_OPERANDS_COMPARE_BRANCH && e.target >= 0) {
                    if (e.alt == int32_t(k + 1)) e.b.u |= COMPARE_ALT_NEXT;
                    const int64_t to = (int64_t(e.target) - int64_t(k)) * int64_t(sizeof(Entry));
                    if (to < INT32_MIN || to > INT32_MAX) e.op = E_GENERIC;
                    e.b.u |= uint64_t(uint32_t(int32_t(to))) << 32;
                }
                break;
            default:
                continue;
            }
            if (e.target < 0 || e.alt < 0 || size_t(e.alt) >= out->entries.size()) e.op = E_GENERIC;
        }
        // The first of two joined compares needs the second right after it.
        for (size_t k = 0; k < out->entries.size(); ++k) {
            Entry& e = out->entries[k];
            if (e.op != E_OPERANDS_COMPARE_BRANCH || !(e.operands & CHAIN_LEAD)) continue;
            const Entry* next = k + 1 < out->entries.size() ? &out->entries[k + 1] : nullptr;
            if (!next || next->op != E_OPERANDS_COMPARE_BRANCH || !(next->operands & CHAINED))
                e.op = E_GENERIC;
        }
        mark_plain_calls(out->entries);
        call_text_frames(out->entries);
        defer_markers(out);
        for (size_t k = 0; k < out->entries.size(); ++k)
            if (steps_loop(out->entries, k) || steps_element(out->entries, k))
                out->entries[k].then = E_ITERATE;
        const void* const* handlers = handler_table.load(std::memory_order_acquire);
        for (Entry& e : out->entries) {
            uint32_t w;
            std::memcpy(&w, e.word, sizeof w);
            // (An assignment runs in place in the main program's block only:
            // a procedure's plain call returns without a look at its frame,
            // which an assignment of a matrix or a string to a local would
            // leave holding a block.)
            if (e.then == E_GENERIC && one_word_entry(e.op) && inline_word(w) &&
                (e.op != E_ASSIGN || begin_ == 0))
                e.then = E_WORD;
            e.dispatch = dispatch_of(e);
            e.handler = handlers ? handlers[e.dispatch] : nullptr;
        }
    }

    // Whether an entry leaves on the stack nothing that borrows a variable's
    // data: constants, targets and loop variables, and operators and calls
    // of the fused kinds, whose results are their own (a call's return copies
    // a result that borrows). A scalar variable's push is not: it is taken by
    // the words when the variable holds something else.
    static bool leaves_nothing_borrowed(const Entry& e) {
        if (e.op >= E_GLOBAL_THEN) return true; // the pushed scalar is the operator's operand
        switch (e.op) {
        case E_REAL:
        case E_INTEGER:
        case E_GLOBAL_TARGET:
        case E_LOCAL_TARGET:
        case E_MEMBER_TARGET:
        case E_ITERVAL:
        case E_ITERVAL_K:
        case E_ITERVAL_PAIR:
        case E_PLUS:
        case E_MINUS:
        case E_DOTMULT:
        case E_MULT:
        case E_PLUS_K:
        case E_MINUS_K:
        case E_MULT_K:
        case E_DOTMULT_K:
        case E_COMPARE:
        case E_COMPARE_K:
        case E_MOD_K_EQ_K:
        case E_LOGIC:
        case E_UNARY:
        case E_CALL_ARGS:
            return true;
        default:
            return false;
        }
    }

    // Whether an entry of kind k jumps (or may): its destinations are
    // resolved to entries.
    static bool jumps(Op k) {
        switch (k) {
        case E_ITERATE:
        case E_FOR_START:
        case E_GOTO:
        case E_IF:
        case E_WHILE:
        case E_UNTIL:
        case E_COMPARE_BRANCH:
        case E_COMPARE_K_BRANCH:
        case E_MOD_K_EQ_K_BRANCH:
        case E_OPERANDS_COMPARE_BRANCH:
        case E_OPERAND_MOD_K_EQ_K_BRANCH:
            return true;
        default:
            return false;
        }
    }

    // Whether the stack is back at its frame's floor after the entry: it
    // ends a statement (a store, a jump, a branch, a return).
    static bool ends_statement(const Entry& e) {
        if (jumps(kind_of(e)) || local_op_form(kind_of(e))) return true;
        switch (kind_of(e)) {
        case E_ASSIGN:
        case E_LOCAL_COPY:
        case E_LOCAL_STRLEN:
        case E_GLOBAL_ADD_LOCAL:
        case E_MEMBER_OP:
        case E_MEMBER_UPDATE:
        case E_PLUS_ASSIGN:
        case E_MINUS_ASSIGN:
        case E_PLUS_K_ASSIGN:
        case E_GLOBAL_ADD_K:
        case E_LOCAL_ADD_K:
        case E_GLOBAL_ACC:
        case E_LOCAL_ACC:
        case E_UPDATE_ELEMENT_LOOPS:
        case E_STORE_ELEMENT_LOOPS:
        case E_STORE_ELEMENT_LOOPS_VALUE:
        case E_STRING_APPEND_ASSIGN:
        case E_RETURN:
        case E_RETURN_WITH:
            return true;
        default:
            return false;
        }
    }

    // Marks each E_CALL_ARGS before which its statement holds nothing that
    // could borrow a variable's data (CALL_NOTHING_BORROWED): back from the
    // call, every entry leaves nothing borrowed, up to the block's first
    // entry, a statement's first (a line marker or a jump's destination)
    // or the entry after one that ends a statement. Jumps are resolved.
    // A frame with a constant text (E_FRAME_TEXT) makes its call only where
    // the call's own entry follows it, with no markers of its own, and an
    // entry after that, where the call's return goes on.
    static void call_text_frames(std::vector<Entry>& entries) {
        for (size_t k = 0; k < entries.size(); ++k) {
            Entry& e = entries[k];
            if (e.op != E_FRAME_TEXT || e.aux != FRAME_TEXT_CALL) continue;
            if (k + 2 >= entries.size() || entries[k + 1].op != E_CALL || entries[k + 1].has_line)
                e.aux = 0;
        }
    }

    static void mark_plain_calls(std::vector<Entry>& entries) {
        std::vector<bool> landing(entries.size() + 1, false);
        for (const Entry& e : entries) {
            if (!jumps(kind_of(e))) continue;
            if (e.target >= 0 && size_t(e.target) < landing.size())
                landing[size_t(e.target)] = true;
            if (e.alt >= 0 && size_t(e.alt) < landing.size()) landing[size_t(e.alt)] = true;
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].op != E_CALL_ARGS) continue;
            size_t p = k;
            while (p > 0 && !landing[p] && !(entries[p].has_line & MARK_LINE) &&
                   !ends_statement(entries[p - 1]) && leaves_nothing_borrowed(entries[p - 1]))
                --p;
            const bool start = p == 0 || landing[p] || (entries[p].has_line & MARK_LINE) ||
                               ends_statement(entries[p - 1]);
            if (start) entries[k].branch_at = CALL_NOTHING_BORROWED;
        }
    }

    // A line marker of a loop entry that nothing sees before the next entry
    // makes its own current: every entry that it goes on to has a line
    // marker (its handler sets it first, or defers it in turn). The runner
    // makes a deferred marker current where the entry leaves for the words.
    static void defer_markers(Block* out) {
        std::vector<Entry>& entries = out->entries;
        auto marked = [&](int64_t k) {
            return k >= 0 && size_t(k) < entries.size() &&
                   (entries[size_t(k)].has_line & MARK_LINE);
        };
        for (size_t k = 0; k < entries.size(); ++k) {
            Entry& e = entries[k];
            if (e.has_line != MARK_LINE || !may_defer(e.op)) continue;
            bool on;
            switch (e.op) {
            case E_GOTO:
                on = marked(e.target);
                break;
            case E_ITERATE:
            case E_OPERANDS_COMPARE_BRANCH:
            case E_OPERAND_MOD_K_EQ_K_BRANCH:
                on = marked(e.target) && marked(e.alt);
                break;
            default:
                on = marked(int64_t(k) + 1);
                break;
            }
            if (on) e.has_line |= MARK_DEFERRED;
        }
    }

    const char* b_;
    size_t begin_, end_;
    std::vector<CodeItem> items_;
    std::vector<bool> target_;
    std::vector<ArgPush> args_;
    std::vector<uint64_t> texts_;
    // The call entries' site numbers, counted across blocks so that the
    // call sites take the slots of a thread's site table in turn.
    static inline std::atomic<uint32_t> next_site_{0};
};

// ---- The cache.
std::mutex cache_mutex;
// The published forms and those retired until no run uses them; the process
// frees both at its end.
struct Cache {
    std::unordered_map<const char*, Block*> map;
    std::vector<Block*> retired;
    ~Cache() {
        for (auto& entry : map) delete entry.second;
        for (Block* d : retired) delete d;
    }
};
Cache& cache() {
    static Cache c;
    return c;
}
std::unordered_map<const char*, Block*>& published() {
    return cache().map;
}
std::vector<Block*>& retired() {
    return cache().retired;
}
std::atomic<int64_t> active_runs{0};

// The per-thread table: a block's decoded form as of a generation.
struct Slot {
    const char* block;
    uint64_t generation;
    const Block* decoded;
};
constexpr size_t SLOTS = 64;
thread_local Slot slots[SLOTS];

size_t slot_of(const char* block) {
    return (reinterpret_cast<uintptr_t>(block) >> 6) % SLOTS;
}

const Block* lookup(const char* block, size_t begin, size_t end) {
    std::lock_guard<std::mutex> lock(cache_mutex);
    auto& map = published();
    auto found = map.find(block);
    if (found != map.end()) {
        Block* d = found->second;
        if (d->begin == begin && d->end == end &&
            std::memcmp(d->code.data(), block + begin, end - begin) == 0)
            return d;
        // The block's memory holds other code now: every thread's table
        // must forget the old form.
        retired().push_back(d);
        map.erase(found);
        cache_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    Block* d = translate(block, begin, end);
    // A block that does not translate is remembered as an empty one, so
    // that it is not tried again.
    if (!d) {
        d = new Block;
        d->block = block;
        d->begin = begin;
        d->end = end;
        d->code.assign(block + begin, block + end);
    }
    map.emplace(block, d);
    return d;
}

} // namespace

bool enabled() {
    static const bool on = [] {
        const char* v = std::getenv("ORVIK_DECODED");
        return !(v && v[0] == '0' && v[1] == '\0');
    }();
    return on;
}

namespace {

std::mutex leaves_mutex;
std::unordered_map<uint32_t, uint64_t>* leave_counts;

void write_leaves() {
    std::lock_guard<std::mutex> lock(leaves_mutex);
    std::vector<std::pair<uint32_t, uint64_t>> rows(leave_counts->begin(), leave_counts->end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    uint64_t total = 0;
    for (const auto& r : rows) total += r.second;
    std::fprintf(stderr, "decoded leaves %llu\n", static_cast<unsigned long long>(total));
    for (const auto& r : rows)
        std::fprintf(stderr, "  %s %llu\n", opcode_name(int(r.first)),
                     static_cast<unsigned long long>(r.second));
}

bool leaves_wanted() {
    if (!std::getenv("ORVIK_DECODED_LEAVES")) return false;
    leave_counts = new std::unordered_map<uint32_t, uint64_t>;
    std::atexit(write_leaves);
    return true;
}

} // namespace

const bool leaves_counted = leaves_wanted();

void count_leave(uint32_t word) {
    std::lock_guard<std::mutex> lock(leaves_mutex);
    ++(*leave_counts)[word];
}

Block* translate(const char* block, size_t begin, size_t end) {
    try {
        return Translator(block, begin, end).run();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const Entry* entry_starting(const Block* d, const char* pc) {
    return d->entry_at(pc);
}

const Block* block_for(const ExecContext* ctx, const char* main_base, size_t main_length) {
    const char* block = ctx->block;
    // Without the runner's handlers no entry could be run.
    if (!block || !handler_table.load(std::memory_order_acquire)) return nullptr;
    const uint64_t now = cache_generation.load(std::memory_order_acquire);
    Slot& s = slots[slot_of(block)];
    if (s.block == block && s.generation == now) return s.decoded;
    size_t begin, end;
    if (block == main_base) {
        begin = 0;
        end = main_length & ~size_t(3);
    } else if (block == reinterpret_cast<const char*>(ctx->procedure)) {
        const auto* p = ctx->procedure;
        if (p->magic != COMPILED_PROCEDURE_MAGIC || p->table_offset < COMPILED_PROCEDURE_CODE)
            return nullptr;
        begin = COMPILED_PROCEDURE_CODE;
        end = size_t(p->table_offset) & ~size_t(3);
    } else {
        return nullptr;
    }
    const Block* d;
    try {
        d = lookup(block, begin, end);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    s = {block, now, d->entries.empty() ? nullptr : d};
    return s.decoded;
}

void forget_all() {
    std::lock_guard<std::mutex> lock(cache_mutex);
    auto& map = published();
    for (auto& [block, d] : map) retired().push_back(d);
    map.clear();
    cache_generation.fetch_add(1, std::memory_order_acq_rel);
}

void forget_block(const char* block) {
    std::lock_guard<std::mutex> lock(cache_mutex);
    auto& map = published();
    auto found = map.find(block);
    if (found == map.end()) return;
    Block* d = found->second;
    map.erase(found);
    // Every thread's table may hold the form by the block's address; none
    // runs it any more (only the thread that ran the block's code could).
    cache_generation.fetch_add(1, std::memory_order_acq_rel);
    delete d;
}

void run_begins(bool outermost) {
    active_runs.fetch_add(1, std::memory_order_acq_rel);
    if (outermost)
        for (Slot& s : slots) s = Slot{};
}

void run_ends() {
    if (active_runs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::lock_guard<std::mutex> lock(cache_mutex);
    if (active_runs.load(std::memory_order_acquire) != 0) return;
    for (Block* d : retired()) delete d;
    retired().clear();
}

} // namespace decoded
