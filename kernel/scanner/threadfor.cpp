// Syntax error marks and the threadfor checks: inside a threadfor block the
// parser collects the variables and indexed references that the block reads
// and assigns, and at threadendfor marks assignments that every iteration
// would make to the same data (711) and slices that iterations could share
// (712).
#include <strings.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdlib>
#include <cstring>

#include "scanner/parse_internal.h"
#include "scanner/scan_env.h"
#include "error_numbers.h"

namespace {

// The seed is fixed at 0, so equal token texts give equal hashes and index_signature can compare
// them across references.
uint32_t hash32(const char* text) {
    return XXH32(text, strlen(text), 0);
}

// Comments and cancelled tokens stay in the token array, so code that walks a reference has to
// step over them.
bool skipped(const TokenEntry& t) {
    return t.kind == TK_COMMENT || t.kind == TK_CANCELLED;
}

bool is_punct(const TokenEntry& t, const char* text) {
    return t.kind == TK_PUNCT && !strcmp(t.text, text);
}

// The call vfor($n) starting at token i names the loop counter of level n.
bool is_vfor_of_level(const ScanResult* r, int32_t i, int32_t last, int32_t level) {
    // The call takes five tokens, "vfor", "(", "$", the number and ")", and has to end within the
    // reference. They must be adjacent: a comment between them prevents the match.
    if (i + 4 > last) return false;
    const TokenEntry* t = r->tokens + i;
    return t[0].kind == TK_FUNCTION && !strcasecmp(t[0].text, "vfor") && is_punct(t[1], "(") &&
           is_punct(t[2], "$") && t[3].kind == TK_NUMBER && atoi(t[3].text) == level &&
           is_punct(t[4], ")");
}

// Builds the record that the checks compare. The text joins the tokens with a blank after each one
// and leaves comments out, so x[i,1] becomes "x [ i , 1 ] " however it was spaced in the source.
IndexedRef make_ref(const ParseContext* ctx, int32_t first, int32_t last) {
    const ScanResult* r = ctx->result;
    IndexedRef ref{};
    ref.first = first;
    ref.last = last;
    ref.start_line = static_cast<int32_t>(r->tokens[first].start_line);
    ref.start_column = static_cast<int32_t>(r->tokens[first].start_column);
    ref.end_line = static_cast<int32_t>(r->tokens[last].end_line);
    ref.end_column = static_cast<int32_t>(r->tokens[last].end_column);
    // Depth counts square brackets only. The loop variable has to stand directly in the outermost
    // pair to count: x[i] sets uses_threadfor, while in x[y[i]] the i is at depth 2 and does not.
    int depth = 0;
    for (int32_t i = first; i <= last; i++) {
        const TokenEntry& t = r->tokens[i];
        if (skipped(t)) continue;
        ref.text += t.text;
        ref.text += ' ';
        if (is_punct(t, "["))
            depth++;
        else if (is_punct(t, "]"))
            depth--;
        else if (depth == 1 &&
                 (t.kind == TK_THREADFOR_VAR || is_vfor_of_level(r, i, last, ctx->threadfor_level)))
            ref.uses_threadfor = 1;
    }
    return ref;
}

// The " [" searched for is the blank that make_ref puts after the name plus the bracket, so "x [ i
// ] " gives "x".
std::string base_name(const IndexedRef& ref) {
    size_t at = ref.text.find(" [");
    return at == std::string::npos ? ref.text : ref.text.substr(0, at);
}

bool same_name(const char* a, const std::string& b) {
    return !strcasecmp(a, b.c_str());
}

// low holds the hash of a dependent dimension before the last comma, or of the sole dimension;
// high holds that of the last dimension after a comma. Zero means that no dependent dimension
// stands there, which is why slice_check ignores zeros when it compares.
struct Signature {
    uint32_t low, high;
};

// A hash of the index dimensions that depend on the threadfor variable.
Signature index_signature(const ScanResult* r, const IndexedRef& ref) {
    // h runs over the current dimension and saved keeps the last finished one that depends on the
    // loop variable. With i as that variable, x[i,1] gives {hash of i, 0}, x[1,i] gives {0, hash
    // of i} and x[i] gives {hash of i, 0}.
    uint32_t h = 0, saved = 0;
    bool depends = false, comma = false;
    int depth = 0;
    for (int32_t i = ref.first; i <= ref.last; i++) {
        const TokenEntry& t = r->tokens[i];
        if (skipped(t)) continue;
        if (is_punct(t, "[")) {
            // The outermost bracket opens the index and is not hashed itself.
            if (++depth == 1) continue;
        } else if (is_punct(t, "]")) {
            if (--depth == 0) {
                if (depends) return comma ? Signature{saved, h} : Signature{h, 0};
                return Signature{saved, 0};
            }
        }
        if (depth != 1) continue;
        if (is_punct(t, ",")) {
            if (h != 0 && depends) saved = h;
            h = 0;
            depends = false;
            comma = true;
            continue;
        }
        // Multiplying between steps makes the hash depend on token order, and adding the kind
        // separates tokens that have the same text but different kinds.
        h = (h * 17 + hash32(t.text)) * 17 + static_cast<uint32_t>(t.kind);
        if (t.kind == TK_THREADFOR_VAR) depends = true;
    }
    return Signature{saved, 0};
}

// Both ends are included, and an error set earlier on these tokens is overwritten.
void mark_ref(ScanResult* r, const IndexedRef& ref, uint64_t error) {
    for (int32_t i = ref.first; i <= ref.last; i++) r->tokens[i].error = error;
}

// Looks at the first assignment to each plain variable, names compared without case. A value read
// before or within the assigning statement is marked 711, as in s = s + i; a read in a later
// statement is not, so t = i; y[i] = t; passes.
void broadcast_check(ParseContext* ctx) {
    ScanResult* r = ctx->result;
    for (size_t a = 0; a < ctx->assigned_vars.size(); a++) {
        int32_t v = ctx->assigned_vars[a];
        const char* name = r->tokens[v].text;
        bool seen = false;
        for (size_t b = 0; b < a && !seen; b++)
            seen = !strcasecmp(r->tokens[ctx->assigned_vars[b]].text, name);
        if (seen) continue;
        // e is the semicolon that ends the assigning statement, or the token count when none
        // follows. The early breaks below rely on the lists being in token order.
        int32_t e = r->token_count;
        for (int32_t i = v + 1; i < r->token_count; i++)
            if (r->tokens[i].text[0] == ';') {
                e = i;
                break;
            }
        uint64_t mark = 0;
        for (int32_t t : ctx->read_vars) {
            if (t > e) break;
            if (!strcasecmp(r->tokens[t].text, name)) {
                mark = 711;
                break;
            }
        }
        for (size_t i = 0; !mark && i < ctx->read_refs.size(); i++) {
            const IndexedRef& ref = ctx->read_refs[i];
            if (ref.first > e) break;
            if (!strcasecmp(r->tokens[ref.first].text, name)) mark = 711;
        }
        // Reached without a mark only if no read was found, so 711 takes precedence over 712 here.
        for (size_t i = 0; !mark && i < ctx->assigned_refs.size(); i++) {
            const IndexedRef& ref = ctx->assigned_refs[i];
            if (ref.first > e) break;
            if (!strcasecmp(r->tokens[ref.first].text, name)) mark = 712;
        }
        if (mark) r->tokens[v].error = mark;
    }
}

void slice_check(ParseContext* ctx) {
    ScanResult* r = ctx->result;
    for (const IndexedRef& x : ctx->assigned_refs) {
        if (!x.uses_threadfor) continue;
        std::string b = base_name(x);
        Signature s = index_signature(r, x);
        // A variable that is assigned by slices may not also be used whole in the block, before or
        // after the slice: both the whole uses and the slice are marked.
        bool whole_use = false;
        for (int32_t t : ctx->assigned_vars)
            if (same_name(r->tokens[t].text, b)) {
                r->tokens[t].error = ERR_THREADFOR_SLICE;
                whole_use = true;
            }
        for (int32_t t : ctx->read_vars)
            if (same_name(r->tokens[t].text, b)) {
                r->tokens[t].error = ERR_THREADFOR_SLICE;
                whole_use = true;
            }
        if (whole_use) mark_ref(r, x, 712);
        for (const IndexedRef& y : ctx->assigned_refs) {
            // Two assignments to the same variable with identical text address the same slice and
            // need no comparison.
            if (&y == &x || base_name(y) != b || y.text == x.text) continue;
            Signature t = index_signature(r, y);
            // One dependent dimension in common, in the same position, is enough to keep
            // iterations apart: x[i,1] and x[i,2] agree in low. x[i,1] and x[1,i] agree in neither
            // half, so x is marked; y is judged when the outer loop reaches it.
            bool shared = (t.low != 0 && t.low == s.low) || (t.high != 0 && t.high == s.high);
            if (!shared) mark_ref(r, x, 712);
        }
        for (const IndexedRef& z : ctx->read_refs) {
            // A read that lies strictly inside the tokens of x is part of its index, as y[1] in
            // x[i,y[1]], and marks x whatever variable it reads.
            if (x.first < z.first && z.last < x.last) {
                mark_ref(r, x, 712);
            } else if (base_name(z) == b && z.text != x.text) {
                // Reads are compared by text and not by signature: x[i] = x[i] passes, x[i] =
                // x[i+1] marks both sides.
                mark_ref(r, x, 712);
                mark_ref(r, z, 712);
            }
        }
    }
}

void add_ref(ParseContext* ctx, std::vector<IndexedRef>& list, int first, int last) {
    if (!ctx->in_threadfor || first < 0 || last >= ctx->result->token_count) return;
    while (last > first && skipped(ctx->result->tokens[last])) last--;
    // The trimming of trailing comments above stops at first, so this catches a range that came in
    // reversed.
    if (last < first) return;
    list.push_back(make_ref(ctx, first, last));
}

void add_var(ParseContext* ctx, std::vector<int32_t>& list, int token) {
    if (!ctx->in_threadfor || token < 0 || token >= ctx->result->token_count) return;
    list.push_back(token);
}

} // namespace

void loop_enter(ParseContext* ctx) {
    ctx->loop_depth++;
}

// The depth stops at zero, so a surplus loop end does not make it negative.
void loop_leave(ParseContext* ctx) {
    if (ctx->loop_depth > 0) ctx->loop_depth--;
}

void threadfor_begin(ParseContext* ctx) {
    ctx->in_threadfor = 1;
    // The depth is raised before the level is read, so that the threadfor counts as a loop itself:
    // inside one open loop the level becomes 2 and vfor($2) is its counter. make_ref reads the
    // level, which therefore has to be set before references are recorded.
    ctx->loop_depth++;
    ctx->threadfor_level =
        ctx->compile_state ? scan_compile_open_loops(ctx->compile_state) : ctx->loop_depth;
}

void threadfor_end(ParseContext* ctx) {
    loop_leave(ctx);
    ctx->in_threadfor = 0;
    ctx->threadfor_level = 0;
    // The checks need the complete lists, so they run at the end of the block and before the lists
    // are cleared. slice_check runs second and may replace a mark that broadcast_check set.
    broadcast_check(ctx);
    slice_check(ctx);
    ctx->assigned_vars.clear();
    ctx->read_vars.clear();
    ctx->assigned_refs.clear();
    ctx->read_refs.clear();
}

// The four recorders store token indexes, and do nothing outside a threadfor block or for an index
// out of range.
void tf_assigned_var(ParseContext* ctx, int token) {
    add_var(ctx, ctx->assigned_vars, token);
}
void tf_read_var(ParseContext* ctx, int token) {
    add_var(ctx, ctx->read_vars, token);
}
void tf_assigned_ref(ParseContext* ctx, int first, int last) {
    add_ref(ctx, ctx->assigned_refs, first, last);
}
void tf_read_ref(ParseContext* ctx, int first, int last) {
    add_ref(ctx, ctx->read_refs, first, last);
}

void mark_syntax_error(ParseContext* ctx, const char* message) {
    // The error goes to the token before next_token; when next_token is 0 there is no such token
    // and nothing is marked.
    int32_t i = ctx->next_token - 1;
    if (i < 0 || i >= ctx->result->token_count) return;
    TokenEntry& t = ctx->result->tokens[i];
    t.error = ERR_SYNTAX;
    set_token_message(&t, message);
}
