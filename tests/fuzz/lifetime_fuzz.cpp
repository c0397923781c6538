// libFuzzer target: the input's bytes choose a small program in which
// procedures reassign, grow, shrink and clear the globals (matrices, a
// string, a string array, a structure's members), or store into elements
// of the string, the string array and the structure, that the calling
// expressions read: as operators' operands, in concatenations, through
// indexing, as arguments of procedures and intrinsics, with $+ and through
// structure members, at the top level and inside a called procedure (the
// executer's translated form); and procedures that change those globals
// while the arguments they were given, read from them, are still to be used
// (via, via2, viatext, viamove); procedures given one global twice (a
// member also through a pointer, a structure with its member, a variable
// beside its own move) that change the globals and then assign or store
// into one argument and return the other (share, sharetext and the like);
// and moves of the globals, into a procedure's local and back, while the
// arguments still borrow them. The program runs twice, as generated and with every
// such read taken through a fresh copy first (an operator's result, made
// before any call can run); the two outputs, errors included, must be the
// same. AddressSanitizer watches the reads of the first. Run it for a fixed
// time, outside CI:
//   fuzz_lifetime -max_total_time=300 CORPUS tests/fuzz/seeds/lifetime
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "enorvik.h"
#include "engine_global.h"
#include "hooks.h"

namespace {

// The input's bytes as a stream of choices; 0 once they run out.
struct Choices {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned pick(unsigned n) { return at < size ? data[at++] % n : 0; }
};

// What one program writes, its errors included.
thread_local std::string t_output;

// The program's text in its two forms, written side by side: fresh is the
// form whose reads of globals go through a copy.
struct Program {
    std::string plain, fresh;
    void both(const std::string& text) {
        plain += text;
        fresh += text;
    }
};

// A read of a matrix, string or string-array global (or a structure
// member) in its two forms.
struct Read {
    std::string plain, fresh;
};

Read matrix_read(Choices& c) {
    static const char* const names[] = {"g0", "g1", "st.m", "pp->m"};
    const std::string name = names[c.pick(4)];
    switch (c.pick(3)) {
    case 0:
        return {name, "(" + name + " + 0)"};
    case 1:
        return {name + "[1]", "(" + name + " + 0)[1]"};
    default:
        return {name + "[cols(" + name + ")]", "(" + name + " + 0)[cols(" + name + ")]"};
    }
}

Read text_read(Choices& c) {
    static const char* const names[] = {"s0", "st.t", "a0"};
    const std::string name = names[c.pick(3)];
    return {name, "(" + name + " $+ \"\")"};
}

// A call whose result is a scalar (p0 ... p3 change the globals) or a text.
std::string number_call(Choices& c) {
    const unsigned p = c.pick(4);
    switch (c.pick(3)) {
    case 0:
        return "p" + std::to_string(p) + "()";
    case 1:
        return "twice(p" + std::to_string(p) + "())";
    default:
        return "sumc((p" + std::to_string(p) + "() ~ 1)')";
    }
}

std::string text_call(Choices& c) {
    return "tag(p" + std::to_string(c.pick(4)) + "())";
}

// A row (or scalar) expression over matrix reads and calls, both forms.
// A read handed to a procedure that changes the globals before it returns
// the argument (via), or hands it on to one that does (via2).
// Or to one that moves g0 into a local first (viamove).
Read argument_read(Read r, Choices& c) {
    static const char* const procs[] = {"via(", "via2(", "viamove("};
    const std::string f = procs[c.pick(3)];
    return {f + r.plain + ")", f + r.fresh + ")"};
}

// One variable given twice to a procedure that changes the globals and
// then assigns or stores into one of its arguments and returns the other
// (share ... shares): the same global, a member and the same member through
// the pointer pp, the structure with its member, or the variable and then
// its own move. The fresh form gives copies of the same reads.
Read shared_number(Choices& c) {
    static const char* const pairs[][2] = {{"g0", "g0"},      {"g1", "g1"},      {"st.m", "st.m"},
                                           {"st.m", "pp->m"}, {"pp->m", "st.m"}, {"g0", "move(g0)"},
                                           {"g1", "move(g1)"}};
    static const char* const procs[] = {"share(", "share2(", "sharee(", "sharemove("};
    const unsigned k = c.pick(8);
    if (k == 7) {
        // The structure and its member: the structure goes as it is.
        const std::string m = c.pick(2) ? "st.m" : "pp->m";
        return {"shares(st, " + m + ")", "shares(st, (" + m + " + 0))"};
    }
    const std::string f = procs[c.pick(4)];
    const std::string a = pairs[k][0], b = pairs[k][1];
    return {f + a + ", " + b + ")", f + "(" + a + " + 0), (" + b + " + 0))"};
}

// The texts given twice; a text beside its own move goes to a procedure
// that gives the global its moved value back (a missing value, which the
// move leaves, is no text that the fresh form's $+ would copy as it is).
Read shared_text(Choices& c) {
    static const char* const pairs[][2] = {
        {"s0", "s0"}, {"a0", "a0"}, {"st.t", "st.t"}, {"st.t", "pp->t"}};
    static const char* const procs[] = {"sharetext(", "sharetexte(", "sharetextmove("};
    const unsigned k = c.pick(6);
    std::string f, a, b;
    if (k >= 4) {
        a = k == 4 ? "s0" : "a0";
        b = "move(" + a + ")";
        f = k == 4 ? "movedtext(" : "movedtexts(";
    } else {
        a = pairs[k][0];
        b = pairs[k][1];
        f = procs[c.pick(3)];
    }
    return {f + a + ", " + b + ")", f + "(" + a + " $+ \"\"), (" + b + " $+ \"\"))"};
}

Read number_expression(Choices& c, int depth) {
    const unsigned k = depth > 2 ? c.pick(2) : c.pick(10);
    switch (k) {
    case 0:
        return matrix_read(c);
    case 7:
        return argument_read(matrix_read(c), c);
    case 8:
    case 9:
        return shared_number(c);
    case 1: {
        const std::string call = number_call(c);
        return {call, call};
    }
    case 2:
    case 3: {
        Read a = number_expression(c, depth + 1), b = number_expression(c, depth + 1);
        return {"(" + a.plain + " ~ " + b.plain + ")", "(" + a.fresh + " ~ " + b.fresh + ")"};
    }
    case 4: {
        // A row plus a scalar: always conformable.
        Read a = number_expression(c, depth + 1);
        const std::string call = number_call(c);
        return {"(" + a.plain + " + " + call + ")", "(" + a.fresh + " + " + call + ")"};
    }
    case 5: {
        Read a = number_expression(c, depth + 1), b = number_expression(c, depth + 1);
        return {"join2(" + a.plain + ", " + b.plain + ")",
                "join2(" + a.fresh + ", " + b.fresh + ")"};
    }
    default: {
        Read a = number_expression(c, depth + 1);
        return {"sumc((" + a.plain + ")')", "sumc((" + a.fresh + ")')"};
    }
    }
}

Read text_expression(Choices& c, int depth) {
    const unsigned k = depth > 2 ? 0 : c.pick(7);
    Read a = text_read(c);
    switch (k) {
    case 0:
        return a;
    case 5:
    case 6:
        return shared_text(c);
    case 4: {
        const std::string f = c.pick(2) ? "via(" : "viatext(";
        return {f + a.plain + ")", f + a.fresh + ")"};
    }
    case 1: {
        const std::string call = text_call(c);
        return {"(" + a.plain + " $+ " + call + ")", "(" + a.fresh + " $+ " + call + ")"};
    }
    case 2: {
        Read b = text_expression(c, depth + 1);
        return {"(" + a.plain + " $+ " + b.plain + ")", "(" + a.fresh + " $+ " + b.fresh + ")"};
    }
    default: {
        const std::string call = text_call(c);
        return {"(" + a.plain + " $~ " + call + ")", "(" + a.fresh + " $~ " + call + ")"};
    }
    }
}

// One change of a global, as a procedure's statement; its values stay of
// the global's kind (rows for g0, g1 and st.m, texts for s0, st.t and a0).
// Element stores only where they rebuild the variable's block (a string, a
// string array, a structure): a matrix's element store writes in place,
// which an argument that borrows the matrix sees. The moves hand the
// variable's block to its result, which the store replaces.
std::string change(Choices& c) {
    const std::string n = std::to_string(1 + c.pick(40));
    switch (c.pick(19)) {
    case 0:
        return "g0 = seqa(" + n + ", 1, " + n + ")';";
    case 1:
        return "g1 = g1 ~ seqa(" + n + ", 2, 3)';";
    case 2:
        return "clear g0, g1;";
    case 3:
        return "g1 = " + n + ";";
    case 4:
        return "s0 = s0 $+ \"" + std::string(1 + c.pick(60), 'x') + "\";";
    case 5:
        return "s0 = \"" + n + "\";";
    case 6:
        return "a0 = a0 $~ \"" + n + "\";";
    case 7:
        return "a0 = \"" + n + "\";";
    case 8:
        return "st.m = seqa(" + n + ", 3, " + n + ")';";
    case 9:
        return "st.t = \"" + std::string(1 + c.pick(50), 'y') + "\";";
    case 10:
        return "swap();";
    case 11:
        return "a0[1] = \"" + std::string(1 + c.pick(40), 'e') + "\";";
    case 12:
        return "s0[1] = \"" + n + "\";";
    case 13:
        return "swapelement();";
    case 15:
        return "g0 = move(g0) ~ " + n + ";";
    case 16:
        return "g1 = move(g0) + " + n + ";";
    case 17:
        return "s0 = move(s0) $+ \"" + n + "\";";
    case 18:
        return "a0 = move(a0) $~ \"" + n + "\";";
    default:
        return "call varput(seqa(" + n + ", 1, 5)', \"g0\");";
    }
}

Program generate(Choices& c) {
    Program p;
    p.both("struct lt { matrix m; string t; };\nstruct lt st;\nstruct lt *pp;\npp = &st;\n"
           "g0 = { 1 2 3 };\ng1 = 5;\ns0 = \"abc\";\na0 = \"a\" $~ \"bb\";\n"
           "st.m = { 4 5 };\nst.t = \"member\";\n"
           "proc (1) = twice(v);\n    retp(2 * v);\nendp;\n"
           "proc (1) = tag(v);\n    retp(\"t\");\nendp;\n"
           "proc (1) = join2(a, b);\n    retp(a ~ b);\nendp;\n"
           "proc (0) = swap();\n    struct lt other;\n    other.m = seqa(7, 1, 9)';\n"
           "    other.t = \"whole\";\n    st = other;\nendp;\n"
           "proc (0) = swapelement();\n    struct lt other;\n    other.m = seqa(3, 1, 6)';\n"
           "    other.t = \"element\";\n    st[1] = other;\nendp;\n");
    // p3 changes only; each other one may call those after it.
    for (int k = 3; k >= 0; --k) {
        p.both("proc (1) = p" + std::to_string(k) + "();\n");
        const unsigned n = 1 + c.pick(4);
        for (unsigned i = 0; i < n; ++i) {
            if (k < 3 && c.pick(4) == 0)
                p.both("    call p" + std::to_string(k + 1 + int(c.pick(unsigned(3 - k)))) +
                       "();\n");
            else
                p.both("    " + change(c) + "\n");
        }
        p.both("    retp(" + std::to_string(c.pick(5)) + ");\nendp;\n");
    }
    // The procedures whose arguments outlive the changes they make.
    const std::string changer = "    call p" + std::to_string(c.pick(4)) + "();\n";
    p.both("proc (1) = via(v);\n" + changer + "    retp(v);\nendp;\n");
    p.both("proc (1) = via2(v);\n    retp(via(v) ~ v);\nendp;\n");
    p.both("proc (1) = viatext(v);\n    retp(via(v) $+ v);\nendp;\n");
    p.both("proc (1) = viamove(v);\n    local y;\n    y = move(g0);\n    y = { 5 6 };\n" + changer +
           "    g0 = y;\n    retp(v);\nendp;\n");
    // The procedures given one variable twice.
    const std::string changer2 = "    call p" + std::to_string(c.pick(4)) + "();\n";
    p.both("proc (1) = share(v, w);\n" + changer2 + "    v = 0;\n    retp(w);\nendp;\n");
    p.both("proc (1) = share2(v, w);\n" + changer2 + "    w = 0;\n    retp(v);\nendp;\n");
    p.both("proc (1) = sharee(v, w);\n" + changer2 + "    v[1] = 99;\n    retp(w ~ v);\nendp;\n");
    p.both("proc (1) = sharemove(v, w);\n    local y;\n    y = move(g0);\n    y = { 5 6 };\n" +
           changer2 + "    v = 1;\n    g0 = y;\n    retp(w ~ v);\nendp;\n");
    p.both("proc (1) = shares(struct lt v, w);\n    struct lt o;\n    o.m = 9;\n"
           "    o.t = \"o\";\n" +
           changer2 + "    v = o;\n    retp(w ~ v.m);\nendp;\n");
    p.both("proc (1) = sharetext(v, w);\n" + changer2 +
           "    v = \"q\";\n    retp(w $+ v);\nendp;\n");
    p.both("proc (1) = sharetexte(v, w);\n" + changer2 +
           "    v[1] = \"q\";\n    retp(w $+ v);\nendp;\n");
    p.both("proc (1) = sharetextmove(v, w);\n    local y;\n    y = move(s0);\n    y = \"m\";\n" +
           changer2 + "    v = \"q\";\n    s0 = y;\n    retp(w $+ v);\nendp;\n");
    p.both("proc (1) = movedtext(v, w);\n" + changer2 +
           "    v = \"q\";\n    s0 = w;\n    retp(w $+ v);\nendp;\n");
    p.both("proc (1) = movedtexts(v, w);\n" + changer2 +
           "    v[1] = \"q\";\n    a0 = w;\n    retp(w $+ v);\nendp;\n");
    std::string body_plain, body_fresh;
    const unsigned statements = 1 + c.pick(6);
    for (unsigned i = 0; i < statements; ++i) {
        Read e = c.pick(3) == 0 ? text_expression(c, 0) : number_expression(c, 0);
        body_plain += "    print " + e.plain + ";\n";
        body_fresh += "    print " + e.fresh + ";\n";
    }
    // The statements once at the top level and twice in a called procedure.
    p.plain += "proc (0) = body();\n" + body_plain + "endp;\n";
    p.fresh += "proc (0) = body();\n" + body_fresh + "endp;\n";
    p.plain += body_plain;
    p.fresh += body_fresh;
    p.both("body();\nbody();\n");
    return p;
}

std::string run(WorkspaceHandle_struct* wh, const std::string& text) {
    t_output.clear();
    if (ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0)) {
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
    }
    return t_output;
}

} // namespace

// The workspaces read an empty configuration, made in the folder the target
// runs in (the build tree's, under CTest).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = "lifetime_fuzz_cfg";
    mkdir(folder.c_str(), 0755);
    if (FILE* f = std::fopen((folder + "/orvik.cfg").c_str(), "w")) std::fclose(f);
    char* path = realpath(folder.c_str(), nullptr);
    if (path) setenv("ORVIK26_CFG", path, 1);
    std::free(path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool hooks_set = [] {
        set_log_stream(nullptr);
        set_output_hook([](const char* text) { t_output += text; });
        set_error_hook([](const char* text) { t_output += text; });
        return true;
    }();
    (void)hooks_set;
    Choices c{data, size};
    const Program p = generate(c);
    // Each form in a workspace of its own, so that nothing of one run is
    // left for the other.
    std::string outputs[2];
    const std::string* texts[2] = {&p.plain, &p.fresh};
    for (int k = 0; k < 2; ++k) {
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("lifetime");
        if (!wh) {
            std::fprintf(stderr, "no workspace\n");
            std::abort();
        }
        outputs[k] = run(wh, *texts[k]);
        ORVIK_FreeWorkspace(wh);
    }
    // LIFETIME_FUZZ_SHOW in the environment shows every program and its output.
    static const bool show = std::getenv("LIFETIME_FUZZ_SHOW") != nullptr;
    if (show)
        std::fprintf(stderr, "--- program:\n%s--- output:\n%s", p.plain.c_str(),
                     outputs[0].c_str());
    if (outputs[0] != outputs[1]) {
        std::fprintf(stderr,
                     "--- program:\n%s--- with fresh copies:\n%s--- output:\n%s--- "
                     "with fresh copies:\n%s",
                     p.plain.c_str(), p.fresh.c_str(), outputs[0].c_str(), outputs[1].c_str());
        std::abort();
    }
    return 0;
}
