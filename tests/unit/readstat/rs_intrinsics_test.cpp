// The engine's side of the statistics-file layer: the library's messages
// posted as they stand (at most four, percent signs and all), a failed
// __rsopen that leaves no slot taken, the slot a good one fills (kind 4,
// the counts, one character flag per column from the type values) and its
// close.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors.h"
#include "exec_context.h"
#include "files.h"
#include "hooks.h"
#include "source_files.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"
#include "value.h"
#include "workspace.h"

namespace {

std::vector<std::string> g_posted;

void capture(const formatted_error* record) {
    g_posted.emplace_back(record->text);
}

// A StringArrayData list of the texts, malloc'ed as the layer hands it out.
void* text_list(const std::vector<std::string>& texts) {
    size_t total = 0;
    for (const std::string& t : texts) total += t.size() + 1;
    auto* block = static_cast<char*>(std::calloc(16 * texts.size() + total, 1));
    uint64_t offset = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const uint64_t size = texts[i].size() + 1;
        std::memcpy(block + 16 * i, &offset, 8);
        std::memcpy(block + 16 * i + 8, &size, 8);
        std::memcpy(block + 16 * texts.size() + offset, texts[i].c_str(), size);
        offset += size;
    }
    return block;
}

class RsIntrinsics : public ::testing::Test {
  protected:
    void SetUp() override {
        g_posted.clear();
        set_fmt_error_hook(capture);
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->source_files = source_file_list_new();
        file_handle_table_init(ws_.get());
        ctx_ = std::make_unique<ExecContext>();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        stack_.resize(8);
        ASSERT_EQ(create_address_hash(&holder_), 0);
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
        file_handle_table_close_all(ws_.get(), nullptr);
        source_file_list_free(ws_->source_files);
        free_address_hash(&holder_);
        set_fmt_error_hook(nullptr);
    }
    // __rsopen of a fixture: its result.
    int open(const char* name) {
        const std::string path =
            std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/statfiles/" + name;
        EXPECT_EQ(value_set_string_copy(&stack_[1], path.c_str()), 0);
        EXPECT_EQ(value_set_string_copy(&stack_[2], ""), 0);
        EXPECT_EQ(value_set_string_copy(&stack_[3], ""), 0);
        return intrinsic_rsopen(ws_.get(), ctx_.get(), stack_.data(), holder_, 3);
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* holder_ = nullptr;
};

TEST_F(RsIntrinsics, AtMostFourMessagesPostedAsTheyStand) {
    statfiles::post_messages(ws_.get(),
                             text_list({"one %s", "two %d%%", "three", "four", "five", "six"}), 6);
    EXPECT_EQ(g_posted, (std::vector<std::string>{"one %s\n", "two %d%%\n", "three\n", "four\n"}));
    // No list: nothing posted.
    g_posted.clear();
    statfiles::post_messages(ws_.get(), nullptr, 0);
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(RsIntrinsics, AFailedOpenTakesNoSlot) {
    EXPECT_EQ(open("people_pspp.por"), -ERR_INVALID_ARGUMENT);
    // One message, the layer's: the library's own notes are not posted.
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_NE(g_posted[0].find("people_pspp.por' cannot be read: it is no SPSS portable file"),
              std::string::npos);
    EXPECT_EQ(file_handle_slot(ws_.get(), FIRST_FILE_HANDLE)->state, SLOT_FREE);

    ASSERT_EQ(open("people.dta"), 1);
    EXPECT_EQ(stack_[1].inl.d, double(FIRST_FILE_HANDLE));
    const fileHandleSlot* s = file_handle_slot(ws_.get(), FIRST_FILE_HANDLE);
    EXPECT_EQ(s->kind, SLOT_KIND_STATS_FILE);
    EXPECT_EQ(s->state, 1u);
    EXPECT_EQ(s->rows, 4u);
    ASSERT_EQ(s->columns, 5u);
    EXPECT_EQ(std::vector<int>(s->character_flags, s->character_flags + 5),
              (std::vector<int>{1, 0, 1, 1, 3}));
    EXPECT_NE(s->extension.stats_context, nullptr);
    EXPECT_EQ(file_handle_close(ws_.get(), nullptr, FIRST_FILE_HANDLE), 0);
    EXPECT_EQ(s->state, SLOT_FREE);
}

} // namespace
