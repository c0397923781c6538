// The stream intrinsics as the executer calls them: the checks of their
// arguments with the engine error each raises, the end of a file told from a
// read error, the refusal of a line longer than fgetsa's free space, errno
// kept across calls that succeed, and the lines that fgets, fgetst and eof
// read against a model of the file's bytes.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_numbers.h"
#include "exec_context.h"
#include "files.h"
#include "files/datasets.h"
#include "files/streams.h"
#include "source_files.h"
#include "value.h"
#include "workspace.h"

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

class Streams : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->source_files = source_file_list_new();
        ws_->local_slot_limit = 30;
        file_handle_table_init(ws_.get());
        ctx_ = std::make_unique<ExecContext>();
        ctx_->ws = ws_.get();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        stack_.resize(40);
        char templ[] = ORVIK_TEST_BINARY_DIR "/streamsXXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
        file_handle_table_close_all(ws_.get(), nullptr);
        source_file_list_free(ws_->source_files);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string file(const char* name, const std::string& text) const {
        const std::string p = dir_ + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }
    int open(const std::string& path, const char* mode) {
        return file_handle_fopen(ws_.get(), ctx_.get(), path.c_str(), mode);
    }
    void num(int slot, double x) { value_set_scalar(&stack_[slot], x); }
    void str(int slot, const char* text) {
        ASSERT_EQ(value_set_string_copy(&stack_[slot], text), 0);
    }
    void mat(int slot, int64_t rows, int64_t cols, double x, bool complex = false) {
        const int64_t n = rows * cols * (complex ? 2 : 1);
        auto* d = static_cast<double*>(std::malloc(8 * n));
        for (int64_t i = 0; i < n; ++i) d[i] = x;
        value_set_matrix(&stack_[slot], d, rows, cols);
        if (complex) {
            stack_[slot].type |= tw::COMPLEX;
            stack_[slot].count = uint64_t(n);
        }
    }
    void empty(int slot) { ASSERT_EQ(value_set_empty(&stack_[slot]), 0); }
    int call(Handler h, int args) { return h(ws_.get(), ctx_.get(), stack_.data(), nullptr, args); }
    std::string result_text() const {
        const char* s = value_string_ptr(&stack_[1]);
        return s ? s : "";
    }

    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    std::string dir_;
};

TEST_F(Streams, ModeGrammar) {
    for (const char* good : {"r", "w", "a", "rb", "wb", "ab", "r+", "w+", "a+", "rb+", "wb+", "ab+",
                             "r+b", "w+b", "a+b"})
        EXPECT_EQ(stream_mode_valid(good), 1) << good;
    for (const char* bad : {"", "rt", "bb", "r+b+", "rb+x", "++", "x", "R", "br", "r++", "rbb"})
        EXPECT_EQ(stream_mode_valid(bad), 0) << bad;
}

TEST_F(Streams, OpenArguments) {
    const std::string p = file("a.txt", "x\n");
    struct Case {
        const char* mode;
        int expected;
    };
    for (const Case& c : {Case{"rt", -ERR_INVALID_MODE}, Case{"r+b+", -ERR_INVALID_MODE},
                          Case{"bb", -ERR_INVALID_MODE}}) {
        str(1, p.c_str());
        str(2, c.mode);
        EXPECT_EQ(call(intrinsic_fopen, 2), c.expected) << c.mode;
    }
    str(1, "");
    str(2, "r");
    EXPECT_EQ(call(intrinsic_fopen, 2), -ERR_INVALID_FILENAME);
    empty(1);
    str(2, "r");
    EXPECT_EQ(call(intrinsic_fopen, 2), -ERR_EMPTY_MATRIX);
    const char* texts[] = {"a", "b"};
    ASSERT_EQ(value_set_string_array(&stack_[1], 2, 1, texts), 0);
    str(2, "r");
    EXPECT_EQ(call(intrinsic_fopen, 2), -ERR_TYPE_OR_ARGS);
    str(1, p.c_str());
    EXPECT_EQ(call(intrinsic_fopen, 1), -ERR_BAD_EXPRESSION);
}

TEST_F(Streams, FullTableIsARunTimeError) {
    const std::string p = file("a.txt", "x\n");
    for (int h = FIRST_FILE_HANDLE; h <= LAST_FILE_HANDLE; ++h) ASSERT_EQ(open(p, "r"), h);
    str(1, p.c_str());
    str(2, "r");
    EXPECT_EQ(call(intrinsic_fopen, 2), -1);
}

TEST_F(Streams, HandleChecks) {
    const std::string p = file("a.txt", "line\n");
    const int h = open(p, "r");
    ASSERT_EQ(h, 4);
    const int fd = file_handle_open(ws_.get(), ctx_.get(), p.c_str(), 0);
    ASSERT_EQ(fd, 5);
    struct Case {
        const char* what;
        std::function<void()> put;
        Handler handler;
        int expected;
    };
    const std::vector<Case> cases = {
        {"handle 0", [&] { num(1, 0); }, intrinsic_fgets, -ERR_BAD_FILE_HANDLE},
        {"handle 101", [&] { num(1, 101); }, intrinsic_fgets, -ERR_BAD_FILE_HANDLE},
        {"free slot", [&] { num(1, 50); }, intrinsic_fgets, -ERR_FILE_HANDLE_NOT_OPEN},
        {"descriptor slot", [&] { num(1, fd); }, intrinsic_fgets, -ERR_INVALID_FILE_TYPE},
        {"fraction", [&] { num(1, 4.5); }, intrinsic_fgets, -ERR_HANDLE_NOT_INTEGER},
        {"2 x 1", [&] { mat(1, 2, 1, 4); }, intrinsic_fgets, -ERR_HANDLE_NOT_SCALAR},
        {"empty", [&] { empty(1); }, intrinsic_fgets, -ERR_EMPTY_MATRIX},
        {"string", [&] { str(1, "4"); }, intrinsic_fgets, -ERR_TYPE_OR_ARGS},
        {"complex for fputs", [&] { mat(1, 1, 1, 4, true); }, intrinsic_fputs, -ERR_MUST_BE_REAL},
    };
    for (const Case& c : cases) {
        c.put();
        num(2, 5);
        EXPECT_EQ(call(c.handler, 2), c.expected) << c.what;
    }
    // The fgets family takes a complex 1 x 1 handle by its real part.
    mat(1, 1, 1, h, true);
    num(2, 3);
    ASSERT_EQ(call(intrinsic_fgets, 2), 1);
    EXPECT_EQ(result_text(), "li");
    value_release(ws_.get(), &stack_[1]);
    num(1, h);
    num(2, 0);
    EXPECT_EQ(call(intrinsic_fgets, 2), -ERR_NOT_POSITIVE);
    num(1, h);
    num(2, 5);
    EXPECT_EQ(call(intrinsic_fgetsa, 1), -ERR_BAD_EXPRESSION);
    num(1, h);
    num(2, 5);
    EXPECT_EQ(call(intrinsic_fputs, 2), -ERR_TYPE_OR_ARGS);
}

TEST_F(Streams, SeekArgumentOrder) {
    const int h = open(file("a.txt", "abc"), "r");
    struct Case {
        double handle, base;
        int expected;
    };
    // The handle's form comes first, the base next, the handle's range last.
    for (const Case& c :
         {Case{4.5, 3, -ERR_HANDLE_NOT_INTEGER}, Case{200, 3, -ERR_ARGUMENT_OUT_OF_RANGE},
          Case{200, 1.5, -ERR_NOT_INTEGER}, Case{200, 0, -ERR_BAD_FILE_HANDLE},
          Case{double(h), -1, -ERR_ARGUMENT_OUT_OF_RANGE}}) {
        num(1, c.handle);
        num(2, 0);
        num(3, c.base);
        EXPECT_EQ(call(intrinsic_fseek, 3), c.expected) << c.handle << " " << c.base;
    }
    num(1, h);
    mat(2, 1, 1, 1, true);
    num(3, 0);
    EXPECT_EQ(call(intrinsic_fseek, 3), -ERR_MUST_BE_REAL);
    num(1, h);
    str(2, "1");
    num(3, 0);
    EXPECT_EQ(call(intrinsic_fseek, 3), -ERR_TYPE_OR_ARGS);
}

TEST_F(Streams, EndOfFileAndReadErrors) {
    const int r = open(file("a.txt", "z"), "r");
    num(1, r);
    num(2, 10);
    ASSERT_EQ(call(intrinsic_fgets, 2), 1);
    EXPECT_EQ(result_text(), "z");
    value_release(ws_.get(), &stack_[1]);
    for (Handler h : {intrinsic_fgets, intrinsic_fgetst, intrinsic_fgetsa, intrinsic_fgetsat}) {
        num(1, r);
        num(2, 10);
        EXPECT_EQ(call(h, 2), -ERR_READ_PAST_END);
    }
    // A stream open for writing only fails to read: a read error with its errno.
    const int w = open(dir_ + "/w.txt", "w");
    ctx_->saved_errno = 0;
    num(1, w);
    num(2, 10);
    EXPECT_EQ(call(intrinsic_fgets, 2), -ERR_FILE_READ);
    EXPECT_EQ(ctx_->saved_errno, EBADF);
}

TEST_F(Streams, LongLineDoesNotFitFgetsa) {
    const std::string long_line(20000, 'x');
    const int h = open(file("a.txt", "short\n" + long_line + "\nafter\n"), "r");
    num(1, h);
    num(2, 1);
    ASSERT_EQ(call(intrinsic_fgetsat, 2), 1);
    EXPECT_EQ(result_text(), "short");
    value_release(ws_.get(), &stack_[1]);
    num(1, h);
    num(2, 5);
    EXPECT_EQ(call(intrinsic_fgetsa, 2), -ERR_NO_MEMORY);
    // The stream is set back to the start of the line that did not fit.
    FILE* f = file_handle_slot(ws_.get(), h)->stream;
    EXPECT_EQ(std::ftell(f), 6);
    // fgets with a length that holds it reads it whole.
    num(1, h);
    num(2, 20002);
    ASSERT_EQ(call(intrinsic_fgetst, 2), 1);
    EXPECT_EQ(result_text(), long_line);
}

// A line that does not fit after lines that did, in the same call: the
// stream goes back to that line's own start, also where the call began
// inside the file, and the lines before it are read again by the next call.
TEST_F(Streams, LongLineAfterShortOnesSetsTheStreamBackToIt) {
    // Longer than the free space after a few lines (between 16 and 32 KB).
    const std::string long_line(40000, 'x');
    const std::string before = "one\ntwo\r\n\nthree\n";
    const int h = open(file("b.txt", "skip\n" + before + long_line + "\nafter\n"), "r");
    num(1, h);
    num(2, 1);
    ASSERT_EQ(call(intrinsic_fgetsat, 2), 1);
    value_release(ws_.get(), &stack_[1]);
    for (Handler read : {intrinsic_fgetsa, intrinsic_fgetsat}) {
        num(1, h);
        num(2, 10);
        EXPECT_EQ(call(read, 2), -ERR_NO_MEMORY);
        FILE* f = file_handle_slot(ws_.get(), h)->stream;
        EXPECT_EQ(std::ftell(f), long(5 + before.size()));
        std::fseek(f, 5, SEEK_SET);
    }
    num(1, h);
    num(2, 4);
    ASSERT_EQ(call(intrinsic_fgetsat, 2), 1);
    EXPECT_EQ(stack_[1].rows, 4);
}

TEST_F(Streams, ErrnoKeptAcrossCalls) {
    const int h = open(file("a.txt", "one\ntwo\n"), "r");
    errno = 1234;
    ctx_->saved_errno = 0;
    num(1, h);
    num(2, 2);
    ASSERT_EQ(call(intrinsic_fgetsa, 2), 1);
    EXPECT_EQ(stack_[1].type, uint32_t(STRARRAY));
    EXPECT_EQ(stack_[1].rows, 2);
    EXPECT_EQ(std::string(value_string_ptr_at(&stack_[1], 1)), "two\n");
    value_release(ws_.get(), &stack_[1]);
    num(1, h);
    ASSERT_EQ(call(intrinsic_ftell, 1), 1);
    EXPECT_EQ(stack_[1].inl.d, 8);
    EXPECT_EQ(errno, 1234);
    EXPECT_EQ(ctx_->saved_errno, 0);
    // A failed open keeps its errno; fstrerror reads it once.
    str(1, (dir_ + "/missing").c_str());
    str(2, "r");
    ASSERT_EQ(call(intrinsic_fopen, 2), 1);
    EXPECT_EQ(stack_[1].inl.d, 0);
    EXPECT_EQ(ctx_->saved_errno, ENOENT);
    ASSERT_EQ(call(intrinsic_fstrerror, 1), 2);
    EXPECT_EQ(std::string(value_string_ptr(&stack_[2])), std::strerror(ENOENT));
    EXPECT_EQ(ctx_->saved_errno, 0);
    value_release(ws_.get(), &stack_[2]);
    ws_->local_slot_limit = 1;
    EXPECT_EQ(call(intrinsic_fstrerror, 1), -ERR_EXEC_STACK_TOO_DEEP);
}

// A line's zero byte ends its text (the stream goes on past the newline), a
// carriage return stays, a last line without a newline comes whole, and eof
// says 1 only after it; none of them touches errno.
TEST_F(Streams, ZeroBytesLineEndsAndTheLastLine) {
    const int h = open(file("z.txt", std::string("ab\0cd\nx\r\ny", 10)), "r");
    errno = 4321;
    const auto read = [&](Handler fn, double n) {
        num(1, h);
        num(2, n);
        EXPECT_EQ(call(fn, 2), 1);
        std::string text = result_text();
        EXPECT_EQ(stack_[1].cols, int64_t(text.size() + 1));
        value_release(ws_.get(), &stack_[1]);
        return text;
    };
    const auto at_end = [&]() {
        num(1, h);
        EXPECT_EQ(call(intrinsic_eof, 1), 1);
        return stack_[1].inl.d;
    };
    EXPECT_EQ(read(intrinsic_fgetst, 100), "ab");
    EXPECT_EQ(at_end(), 0);
    EXPECT_EQ(std::ftell(file_handle_slot(ws_.get(), h)->stream), 6);
    EXPECT_EQ(read(intrinsic_fgets, 100), "x\r\n");
    EXPECT_EQ(at_end(), 0);
    EXPECT_EQ(read(intrinsic_fgetst, 100), "y");
    EXPECT_EQ(at_end(), 1);
    EXPECT_EQ(at_end(), 1);
    num(1, h);
    num(2, 100);
    EXPECT_EQ(call(intrinsic_fgetst, 2), -ERR_READ_PAST_END);
    EXPECT_EQ(errno, 4321);
    // A file of no lines is at its end at once.
    const int e = open(file("e.txt", ""), "r");
    num(1, e);
    ASSERT_EQ(call(intrinsic_eof, 1), 1);
    EXPECT_EQ(stack_[1].inl.d, 1);
    num(1, e);
    num(2, 100);
    EXPECT_EQ(call(intrinsic_fgetst, 2), -ERR_READ_PAST_END);
}

// Seeded files of lines of every length (empty, a few bytes, past the stream's
// buffer, with carriage returns and zero bytes, the last with a newline or
// without), read by a seeded mix of fgets and fgetst of maximum lengths that
// cut lines or do not, one-line fgetsa and fgetsat, eof, ftell and fseek: each
// call's text, length and error, and the position, as a model of the bytes
// gives them.
TEST_F(Streams, LinesAgainstAModelOfTheBytes) {
    std::mt19937 rng(178);
    for (int round = 0; round < 6; ++round) {
        std::string bytes;
        const int lines = 200 + int(rng() % 200);
        for (int k = 0; k < lines; ++k) {
            const unsigned kind = rng() % 20;
            const size_t length = kind == 0 ? 0 : kind == 1 ? 4000 + rng() % 9000 : rng() % 60;
            for (size_t j = 0; j < length; ++j) {
                const unsigned c = rng() % 40;
                bytes += c == 0 ? '\0' : c == 1 ? '\r' : char('a' + c % 26);
            }
            if (k + 1 < lines || round % 2) bytes += '\n';
        }
        const std::string name = "m" + std::to_string(round) + ".txt";
        const int h = open(file(name.c_str(), bytes), "r");
        FILE* f = file_handle_slot(ws_.get(), h)->stream;
        size_t p = 0;
        for (int op = 0; op < 1500; ++op) {
            const unsigned what = rng() % 10;
            SCOPED_TRACE("round " + std::to_string(round) + ", call " + std::to_string(op) + " (" +
                         std::to_string(what) + ") at " + std::to_string(p));
            if (what <= 5) {
                // fgets (keeps the newline) or fgetst, at most n - 1 bytes.
                const bool strip = what % 2;
                const size_t n = what < 2 ? 1 + rng() % 8 : what < 4 ? 20000 : 1 + rng() % 100;
                num(1, h);
                num(2, double(n));
                const int r = call(strip ? intrinsic_fgetst : intrinsic_fgets, 2);
                if (n > 1 && p >= bytes.size()) {
                    ASSERT_EQ(r, -ERR_READ_PAST_END);
                    continue;
                }
                ASSERT_EQ(r, 1);
                size_t take = 0;
                while (n > 1 && take < n - 1 && p + take < bytes.size())
                    if (bytes[p + take++] == '\n') break;
                std::string want = bytes.substr(p, take);
                p += take;
                want = want.substr(0, want.find('\0'));
                if (strip && !want.empty() && want.back() == '\n') want.pop_back();
                ASSERT_EQ(result_text(), want);
                ASSERT_EQ(stack_[1].cols, int64_t(want.size() + 1));
                value_release(ws_.get(), &stack_[1]);
            } else if (what == 6) {
                // One whole line of fgetsa or fgetsat, short ones only (a line
                // longer than their free space is refused, above).
                const size_t nl = bytes.find('\n', p);
                const size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
                if (p >= bytes.size() || end - p > 10000) continue;
                const bool strip = rng() % 2;
                num(1, h);
                num(2, 1);
                ASSERT_EQ(call(strip ? intrinsic_fgetsat : intrinsic_fgetsa, 2), 1);
                std::string want = bytes.substr(p, end - p);
                p = end;
                if (strip && !want.empty() && want.back() == '\n') want.pop_back();
                ASSERT_EQ(result_text(), want.substr(0, want.find('\0')));
                value_release(ws_.get(), &stack_[1]);
            } else if (what == 7) {
                num(1, h);
                ASSERT_EQ(call(intrinsic_eof, 1), 1);
                ASSERT_EQ(stack_[1].inl.d, p >= bytes.size() ? 1 : 0);
            } else if (what == 8) {
                num(1, h);
                ASSERT_EQ(call(intrinsic_ftell, 1), 1);
                ASSERT_EQ(stack_[1].inl.d, double(p));
            } else if (rng() % 4 == 0) {
                p = rng() % (bytes.size() + 1);
                num(1, h);
                num(2, double(p));
                num(3, 0);
                ASSERT_EQ(call(intrinsic_fseek, 3), 1);
                ASSERT_EQ(stack_[1].inl.d, 0);
            }
        }
        ASSERT_EQ(std::ftell(f), long(p));
    }
}

} // namespace
