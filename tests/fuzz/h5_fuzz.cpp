// libFuzzer target: any bytes read as an HDF5 file give h5read, its
// hyperslabs, h5readAttribute and the rows of an h5open handle a value or an
// engine error; none crashes, reads outside a buffer or leaks. Run it for a
// fixed time, outside CI:
//   fuzz_h5 -max_total_time=600 -max_len=16384 tests/fuzz/seeds/h5
// (the seeds: files torvik wrote, tests/fuzz/make_h5_seeds.ov).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "exec_context.h"
#include "files.h"
#include "files/datasets.h"
#include "files/h5_files.h"
#include "errors.h"
#include "hooks.h"
#include "source_files.h"
#include "value.h"
#include "workspace.h"

namespace {

constexpr uint32_t H5READ_MARKER = 1983;

struct Engine {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    tbbAddressHash* holder;
    ValueDescriptor stack[8];
    // After each call: the operands released and the table of freed blocks
    // emptied (a later block at an address it holds would be taken as freed).
    void clear() {
        for (ValueDescriptor& v : stack) {
            value_release(ws, &v);
            v = ValueDescriptor{};
        }
        free_address_hash(&holder);
        create_address_hash(&holder);
    }
    void column(int slot, std::initializer_list<double> x) {
        auto* data = static_cast<double*>(std::malloc(x.size() * 8));
        std::copy(x.begin(), x.end(), data);
        value_set_matrix(&stack[slot], data, int64_t(x.size()), 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine e = [] {
        set_fmt_error_hook([](const formatted_error*) {});
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
        auto* ws = new WorkspaceInfo{};
        ws->source_files = source_file_list_new();
        file_handle_table_init(ws);
        auto* ctx = new ExecContext{};
        ctx->frame = &ctx->frames[0];
        // The table of freed blocks that an error's stack cleanup keeps.
        tbbAddressHash* holder = nullptr;
        create_address_hash(&holder);
        return Engine{ws, ctx, holder, {}};
    }();
    static const std::string path = "/tmp/orvik_fuzz_h5_" + std::to_string(getpid()) + ".h5";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    for (const char* name : {"d", "/g/d"}) {
        // The whole data set, then a hyperslab of it.
        value_set_marker(&e.stack[1], H5READ_MARKER);
        value_set_string_copy(&e.stack[2], path.c_str());
        value_set_string_copy(&e.stack[3], name);
        intrinsic_h5read(e.ws, e.ctx, e.stack, e.holder, 3);
        e.clear();
        value_set_marker(&e.stack[1], H5READ_MARKER);
        value_set_string_copy(&e.stack[2], path.c_str());
        value_set_string_copy(&e.stack[3], name);
        e.column(4, {2, 1});
        e.column(5, {1, 0});
        intrinsic_h5read(e.ws, e.ctx, e.stack, e.holder, 5);
        e.clear();
        for (const char* attribute : {"odat_version", "types", "names"}) {
            value_set_string_copy(&e.stack[1], path.c_str());
            value_set_string_copy(&e.stack[2], name);
            value_set_string_copy(&e.stack[3], attribute);
            intrinsic_h5readattribute(e.ws, e.ctx, e.stack, e.holder, 3);
            e.clear();
        }
        // The rows of a handle, a few and then the rest.
        value_set_string_copy(&e.stack[1], path.c_str());
        value_set_string_copy(&e.stack[2], name);
        value_set_string_copy(&e.stack[3], "read");
        if (intrinsic_h5open(e.ws, e.ctx, e.stack, e.holder, 3) == 1) {
            const double handle = e.stack[1].inl.d;
            for (double n : {5.0, 1e6}) {
                value_set_scalar(&e.stack[1], handle);
                value_set_scalar(&e.stack[2], n);
                intrinsic_readr(e.ws, e.ctx, e.stack, e.holder, 2);
                e.clear();
            }
        }
        e.clear();
        file_handle_table_close_all(e.ws, nullptr);
    }
    unlink(path.c_str());
    return 0;
}
