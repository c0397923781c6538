// The slot that h5open fills for an HDF5 data set: rows, columns, row
// position and flags by mode, and the column character flags that the
// "odat_version" and "types" attributes give (only version 1.0 takes the
// types). The data sets and attributes are made with h5create and
// h5writeAttribute, whose forms are the ones h5open reads. And no library
// identifier stays open after the intrinsics' failures.
#include <dlfcn.h>
#include <hdf5.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_numbers.h"
#include "errors.h"
#include "exec_context.h"
#include "files.h"
#include "files/h5_files.h"
#include "ndarray.h"
#include "source_files.h"
#include "value.h"
#include "workspace.h"

namespace {

constexpr uint32_t H5CREATE_MARKER = 1979;

class H5Handle : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->source_files = source_file_list_new();
        file_handle_table_init(ws_.get());
        ctx_ = std::make_unique<ExecContext>();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        char templ[] = ORVIK_TEST_BINARY_DIR "/h5XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
        file_ = dir_ + "/t.h5";
        stack_.resize(16);
        ASSERT_EQ(create_address_hash(&holder_), 0);
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
        file_handle_table_close_all(ws_.get(), nullptr);
        source_file_list_free(ws_->source_files);
        free_address_hash(&holder_);
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    void text(int slot, const std::string& s) {
        ASSERT_EQ(value_set_string_copy(&stack_[slot], s.c_str()), 0);
    }
    void column(int slot, std::vector<double> x) {
        auto* data = static_cast<double*>(std::malloc(x.size() * 8));
        std::copy(x.begin(), x.end(), data);
        value_set_matrix(&stack_[slot], data, int64_t(x.size()), 1);
    }
    void create(const std::string& name, std::vector<double> dims) {
        value_set_marker(&stack_[1], H5CREATE_MARKER);
        text(2, file_);
        text(3, name);
        column(4, dims);
        ASSERT_EQ(intrinsic_h5create(ws_.get(), ctx_.get(), stack_.data(), nullptr, 4), 1);
    }
    void create_fails(const std::string& name, std::vector<double> dims) {
        value_set_marker(&stack_[1], H5CREATE_MARKER);
        text(2, file_);
        text(3, name);
        column(4, dims);
        call(intrinsic_h5create, 4);
    }
    void attribute(const std::string& dataset, const std::string& name, std::vector<double> x) {
        text(1, file_);
        text(2, dataset);
        text(3, name);
        column(4, x);
        ASSERT_EQ(intrinsic_h5writeattribute(ws_.get(), ctx_.get(), stack_.data(), nullptr, 4), 1);
    }
    // The slot h5open gives, or null when it failed.
    fileHandleSlot* open(const std::string& dataset, const char* mode) {
        text(1, file_);
        text(2, dataset);
        text(3, mode);
        if (intrinsic_h5open(ws_.get(), ctx_.get(), stack_.data(), nullptr, 3) != 1) return nullptr;
        return file_handle_slot(ws_.get(), int(stack_[1].inl.d));
    }
    void matrix(int slot, int64_t rows, int64_t cols, double x) {
        auto* data = static_cast<double*>(std::malloc(size_t(rows * cols) * 8));
        std::fill(data, data + rows * cols, x);
        value_set_matrix(&stack_[slot], data, rows, cols);
    }
    // Runs an intrinsic on the operands 1..top, whatever its result.
    template <typename F> void call(F f, int top) {
        f(ws_.get(), ctx_.get(), stack_.data(), holder_, top);
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
    }
    std::vector<int> flags(const fileHandleSlot* s) {
        return std::vector<int>(s->character_flags, s->character_flags + s->columns);
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    std::string dir_, file_;
    tbbAddressHash* holder_ = nullptr;
};

TEST_F(H5Handle, SlotByMode) {
    create("d", {5, 3});
    struct Case {
        const char* mode;
        uint64_t position;
        uint32_t flags;
    };
    for (const Case& c :
         {Case{"read", 0, SLOT_READABLE}, Case{"update", 0, SLOT_READABLE | SLOT_WRITABLE},
          Case{"append", 5, SLOT_READABLE | SLOT_WRITABLE}}) {
        fileHandleSlot* s = open("d", c.mode);
        ASSERT_TRUE(s) << c.mode;
        EXPECT_EQ(s->kind, SLOT_KIND_HDF5);
        EXPECT_EQ(s->state, 1u);
        EXPECT_EQ(s->rows, 5u);
        EXPECT_EQ(s->columns, 3u);
        EXPECT_EQ(s->position, c.position) << c.mode;
        EXPECT_EQ(s->flags, c.flags) << c.mode;
        EXPECT_EQ(flags(s), (std::vector<int>{1, 1, 1}));
        for (int64_t id : s->extension.hdf5) EXPECT_GT(id, 0);
        EXPECT_EQ(file_handle_close(ws_.get(), nullptr, int(stack_[1].inl.d)), 0);
    }
}

TEST_F(H5Handle, TypesTakenOnlyForVersionOne) {
    create("typed", {4, 3});
    attribute("typed", "odat_version", {1.0});
    attribute("typed", "types", {1, 0, 1});
    create("later", {4, 3});
    attribute("later", "odat_version", {2.0});
    attribute("later", "types", {1, 0, 1});
    // A types list shorter than the columns leaves the others numeric.
    create("short", {4, 3});
    attribute("short", "odat_version", {1.0});
    attribute("short", "types", {0.7});
    create("untyped", {4, 3});
    attribute("untyped", "types", {0, 0, 0});

    fileHandleSlot* s = open("typed", "read");
    ASSERT_TRUE(s);
    EXPECT_EQ(flags(s), (std::vector<int>{1, 0, 1}));
    s = open("later", "read");
    ASSERT_TRUE(s);
    EXPECT_EQ(flags(s), (std::vector<int>{1, 1, 1}));
    s = open("short", "read");
    ASSERT_TRUE(s);
    EXPECT_EQ(flags(s), (std::vector<int>{0, 1, 1}));
    s = open("untyped", "read");
    ASSERT_TRUE(s);
    EXPECT_EQ(flags(s), (std::vector<int>{1, 1, 1}));
}

TEST_F(H5Handle, OneDimensionIsAColumn) {
    create("line", {10});
    fileHandleSlot* s = open("line", "read");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rows, 10u);
    EXPECT_EQ(s->columns, 1u);
}

// The library's open identifiers of the kinds the intrinsics open.
std::vector<hsize_t> open_identifiers() {
    void* library = dlopen("libhdf5_serial.so.103", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_TRUE(library);
    if (!library) return {};
    auto members =
        reinterpret_cast<herr_t (*)(H5I_type_t, hsize_t*)>(dlsym(library, "H5Inmembers"));
    std::vector<hsize_t> counts;
    for (H5I_type_t t : {H5I_FILE, H5I_GROUP, H5I_DATATYPE, H5I_DATASPACE, H5I_DATASET, H5I_ATTR,
                         H5I_GENPROP_LST}) {
        hsize_t n = 0;
        members(t, &n);
        counts.push_back(n);
    }
    dlclose(library);
    return counts;
}

TEST_F(H5Handle, FailuresLeaveNoIdentifierOpen) {
    create("fixed", {5, 3});
    create("cube", {2, 2, 2});
    attribute("fixed", "n", {1});
    const std::vector<hsize_t> before = open_identifiers();
    // h5open: no data set, three dimensions.
    EXPECT_FALSE(open("nope", "read"));
    EXPECT_FALSE(open("cube", "read"));
    // h5create: the data set exists; three dimensions, one unlimited, no chunk.
    create_fails("fixed", {2, 2});
    create_fails("x", {HUGE_VAL, 2, 2});
    // h5read: beyond the data set.
    value_set_marker(&stack_[1], 1983);
    text(2, file_);
    text(3, "fixed");
    column(4, {6, 1});
    call(intrinsic_h5read, 4);
    // h5write: a fixed data set cannot grow; more dimensions than it has.
    text(1, file_);
    text(2, "fixed");
    matrix(3, 6, 3, 1.0);
    call(intrinsic_h5write, 3);
    text(1, file_);
    text(2, "fixed");
    ASSERT_EQ(array_value_alloc(&stack_[3], 3, std::vector<double>{1, 1, 1}.data(), 0), 0);
    call(intrinsic_h5write, 3);
    // Attributes: missing, of a name that is no text, of a value without a
    // storage form.
    text(1, file_);
    text(2, "fixed");
    text(3, "missing");
    call(intrinsic_h5readattribute, 3);
    text(1, file_);
    text(2, "fixed");
    column(3, {1});
    call(intrinsic_h5readattribute, 3);
    text(1, file_);
    text(2, "fixed");
    text(3, "s");
    value_set_marker(&stack_[4], 1);
    call(intrinsic_h5writeattribute, 4);
    // A handle whose writer cannot extend its data set, closed.
    fileHandleSlot* s = open("fixed", "update");
    ASSERT_TRUE(s);
    matrix(5, 6, 3, 1.0);
    EXPECT_EQ(hdf5_write_rows(ws_.get(), s, &stack_[5]), ERR_FILE_WRITE);
    EXPECT_EQ(file_handle_close(ws_.get(), nullptr, int(stack_[1].inl.d)), 0);
    EXPECT_EQ(open_identifiers(), before);
}

} // namespace
