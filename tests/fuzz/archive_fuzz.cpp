// libFuzzer target: any bytes read as a data archive give every reader and
// query a value, a status or an engine error; none reads outside a buffer,
// crashes or leaks. Run it for a fixed time, outside CI:
//   fuzz_archive -max_total_time=600 -max_len=4096 CORPUS
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafns/datafns_intrinsics.h"
#include "exec_context.h"
#include "hooks.h"
#include "strucsup.h"
#include "value.h"
#include "workspace.h"

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

// Empties the first n slots. Each slot is reset after its value is released, so a later pass over
// the same stack meets an empty descriptor, not a value already given up.
void release(WorkspaceInfo* ws, ValueDescriptor* stack, int n) {
    for (int i = 0; i < n; ++i) {
        value_release_typed(ws, &stack[i]);
        stack[i] = ValueDescriptor{};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the life of the process, so the struct definitions are
    // made once and shared by every later input. The empty hooks drop the error and output text
    // that malformed archives cause.
    static WorkspaceInfo* ws = [] {
        set_fmt_error_hook([](const formatted_error*) {});
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
        auto* w = new WorkspaceInfo{};
        struct_defs_create(w);
        StructMemberDef inner[2] = {{STRARRAY, 0, "tags"}, {SPARSEMAT, 0, "sm"}};
        struct_def_define_quiet(struct_defs_working(w), "inner", 2, inner);
        StructMemberDef outer[3] = {{GSTRUCT, 0, "in"}, {MAT, 0, "m"}, {SCALAR, 0, "k"}};
        struct_def_define_quiet(struct_defs_working(w), "outer", 3, outer);
        return w;
    }();
    static ExecContext* ctx = [] {
        auto* c = new ExecContext{};
        c->frame = &c->frames[0];
        return c;
    }();
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/orvik_fuzz_archive_" + std::to_string(getpid());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, which the handlers need because they open the archive by
    // its path.
    fclose(f);
    // Arguments start at slot 1 and the last handler parameter is their count: odareadsome gets 4,
    // for path, name, 2 and 3 in slots 1 to 4.
    ValueDescriptor stack[8] = {};
    const char* names[] = {"m", "z", "s", "sa", "sa4", "arr", "sp", "e", "o", "r"};
    for (const char* n : names) {
        for (Handler h : {intrinsic_odaread, intrinsic_odareadsparse, intrinsic_odagetorders,
                          intrinsic_odagettype, intrinsic_odaiscplx, intrinsic_odagetstructtype}) {
            value_set_string_copy(&stack[1], path.c_str());
            value_set_string_copy(&stack[2], n);
            h(ws, ctx, stack, nullptr, 2);
            // All eight slots are released, not just the arguments, because the handler's return
            // value is ignored.
            release(ws, stack, 8);
        }
        value_set_string_copy(&stack[1], path.c_str());
        value_set_string_copy(&stack[2], n);
        // Names the struct definition registered when the workspace was built.
        value_set_string_copy(&stack[3], "outer");
        intrinsic_odareadstruct(ws, ctx, stack, nullptr, 3);
        release(ws, stack, 8);
        value_set_string_copy(&stack[1], path.c_str());
        value_set_string_copy(&stack[2], n);
        value_set_scalar(&stack[3], 2);
        value_set_scalar(&stack[4], 3);
        intrinsic_odareadsome(ws, ctx, stack, nullptr, 4);
        release(ws, stack, 8);
    }
    for (Handler h : {intrinsic_odagetnames, intrinsic_odagettypes}) {
        value_set_string_copy(&stack[1], path.c_str());
        h(ws, ctx, stack, nullptr, 1);
        release(ws, stack, 8);
    }
    // These two select by position, so they do not depend on the fixed names above.
    for (Handler h : {intrinsic_odareadbyindex, intrinsic_odagetname}) {
        value_set_string_copy(&stack[1], path.c_str());
        value_set_scalar(&stack[2], 1);
        h(ws, ctx, stack, nullptr, 2);
        release(ws, stack, 8);
    }
    return 0;
}
