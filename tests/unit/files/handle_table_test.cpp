// The workspace's file handle table and the descriptor layer under it: handle
// numbering and reuse, the limit of 97 open files, trace lines, the mode of
// created files, and the block read and write loops.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hooks.h"
#include "exec_context.h"
#include "files.h"
#include "source_files.h"
#include "workspace.h"

namespace {

// Runs the handle table against real files. The fixture gives each test a newly initialised
// workspace and a temporary directory, so the first open of a test that has nothing else open
// takes handle 4. Tests pass a handle back to the file_handle calls, then look at its slot for
// what the table recorded and at the disk for what reached the file. Umask and the output hook
// belong to the whole process, so a test that changes one puts it back. The last two tests need no
// workspace: they call the descriptor functions and the header check directly.
int open_descriptors() {
    int n = 0;
    // The count takes in the entries . and .. and the descriptor opendir holds itself, so only the
    // difference between two counts means anything.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// The fixture owns the workspace, the statement context and the directory. Tests may return early
// or leave handles open, because TearDown closes the table and removes the directory with all its
// files.
class HandleTable : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->file_permissions = 0666;
        // Trace lines name a source file by an id from this list, so it has to exist before a test
        // asks for one.
        ws_->source_files = source_file_list_new();
        file_handle_table_init(ws_.get());
        ctx_ = std::make_unique<ExecContext>();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = ORVIK_TEST_BINARY_DIR "/tableXXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
    }
    void TearDown() override {
        // Handles a test left open, such as the 97 of the limit test, are closed while the
        // workspace that holds them still exists.
        file_handle_table_close_all(ws_.get(), nullptr);
        source_file_list_free(ws_->source_files);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    // The four bytes matter to callers: a create that truncates shows as size 0 or as other text,
    // and a refused one leaves "data". The mode comes from the umask in force at the call.
    std::string make_file(const char* name) const {
        const std::string p = path(name);
        FILE* f = std::fopen(p.c_str(), "w");
        std::fputs("data", f);
        std::fclose(f);
        return p;
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::string dir_;
};

TEST_F(HandleTable, StandardStreamsFillTheFirstThreeSlots) {
    const char* names[] = {"__stdin__", "__stdout__", "__stderr__"};
    for (int h = 1; h <= 3; ++h) {
        const fileHandleSlot* s = file_handle_slot(ws_.get(), h);
        EXPECT_EQ(s->kind, SLOT_KIND_STREAM);
        EXPECT_EQ(s->state, SLOT_STREAM);
        EXPECT_STREQ(s->path, names[h - 1]);
        // The standard streams are never closed through the table.
        EXPECT_EQ(file_handle_fclose(ws_.get(), ctx_.get(), h), -1);
        EXPECT_EQ(file_handle_close(ws_.get(), ctx_.get(), h), -1);
    }
    // Slot 0 stays free although no open hands it out: handles start at 1 with the standard
    // streams, and at 4 for files.
    EXPECT_EQ(file_handle_slot(ws_.get(), 0)->state, SLOT_FREE);
}

// With a in 4 and b in 5, closing 4 makes the next open return 4 and not 6, and the slot then
// carries the path of c.
TEST_F(HandleTable, TheLowestFreeHandleIsReused) {
    const std::string a = make_file("a"), b = make_file("b"), c = make_file("c");
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 0), 4);
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), b.c_str(), 2), 5);
    EXPECT_EQ(file_handle_slot(ws_.get(), 4)->open_mode, 0u);
    EXPECT_EQ(file_handle_slot(ws_.get(), 5)->open_mode, 2u);
    EXPECT_EQ(file_handle_close(ws_.get(), ctx_.get(), 4), 0);
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), c.c_str(), 1), 4);
    EXPECT_STREQ(file_handle_slot(ws_.get(), 4)->path, c.c_str());
    // Closing a closed handle, or a mode the table does not know.
    EXPECT_EQ(file_handle_close(ws_.get(), ctx_.get(), 6), -1);
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 3), -1);
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), path("missing").c_str(), 0), -1);
}

TEST_F(HandleTable, The98thOpenFailsAndLeavesNoDescriptor) {
    const std::string a = make_file("a");
    // The opens take handles 4 to 100, which fills the table; none is closed before TearDown.
    for (int i = 0; i < 97; ++i)
        ASSERT_EQ(file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 0), 4 + i);
    // Counted with the table full, so a refused open that kept its descriptor or stream would
    // raise the second count by one.
    const int before = open_descriptors();
    EXPECT_EQ(file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 0), -1);
    EXPECT_EQ(file_handle_fopen(ws_.get(), ctx_.get(), a.c_str(), "r"), -1);
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(HandleTable, StreamsHaveTheirOwnSlotsAndCloses) {
    const std::string a = make_file("a");
    const int h = file_handle_fopen(ws_.get(), ctx_.get(), a.c_str(), "r");
    ASSERT_EQ(h, 4);
    const fileHandleSlot* s = file_handle_slot(ws_.get(), h);
    EXPECT_EQ(s->kind, SLOT_KIND_STREAM);
    EXPECT_STREQ(s->stream_mode, "r");
    // A stream is not a descriptor: neither read nor closed as one.
    char buf[4];
    EXPECT_EQ(file_handle_read(ws_.get(), h, buf, 4), -1);
    EXPECT_EQ(file_handle_close(ws_.get(), ctx_.get(), h), -1);
    // The refused close above must have left the stream open, or this fclose could not succeed.
    EXPECT_EQ(file_handle_fclose(ws_.get(), ctx_.get(), h), 0);
    EXPECT_EQ(file_handle_slot(ws_.get(), h)->state, SLOT_FREE);
}

TEST_F(HandleTable, AFailedStreamOpenKeepsItsErrorAndTheTable) {
    // Cleared first, so that ENOENT below can only come from this open.
    ctx_->saved_errno = 0;
    // A stream that cannot be opened gives 0, while a full table gives -1 as in the limit test;
    // callers can tell the two apart.
    EXPECT_EQ(file_handle_fopen(ws_.get(), ctx_.get(), path("no/such").c_str(), "r"), 0);
    EXPECT_EQ(ctx_->saved_errno, ENOENT);
    for (int h = FIRST_FILE_HANDLE; h <= LAST_FILE_HANDLE; ++h)
        EXPECT_EQ(file_handle_slot(ws_.get(), h)->state, SLOT_FREE);
}

TEST_F(HandleTable, ReadWriteAndSeekNeedAnOpenDescriptor) {
    const int h = file_handle_create(ws_.get(), ctx_.get(), path("rw").c_str());
    ASSERT_EQ(h, 4);
    EXPECT_EQ(file_handle_write(ws_.get(), h, "abcdef", 6), 6);
    EXPECT_EQ(file_handle_seek(ws_.get(), h, 2, SEEK_SET), 2);
    EXPECT_EQ(file_handle_close(ws_.get(), ctx_.get(), h), 0);
    char buf[8] = {};
    // One handle of each bad sort: negative, the unused slot 0, a standard stream, the descriptor
    // just closed, and one past the last handle, 100.
    for (int bad : {-1, 0, 2, 4, 101}) {
        EXPECT_EQ(file_handle_read(ws_.get(), bad, buf, 1), -1) << bad;
        // A refused write reports 0 bytes, unlike read and seek, which report -1.
        EXPECT_EQ(file_handle_write(ws_.get(), bad, buf, 1), 0) << bad;
        EXPECT_EQ(file_handle_seek(ws_.get(), bad, 0, SEEK_SET), -1) << bad;
    }
    const int r = file_handle_open(ws_.get(), ctx_.get(), path("rw").c_str(), 0);
    EXPECT_EQ(file_handle_read(ws_.get(), r, buf, 0), 0);
    // Eight bytes are asked for and the file holds six. The buffer began as zeros, so the two
    // bytes left over end the string for the comparison below.
    EXPECT_EQ(file_handle_read(ws_.get(), r, buf, 8), 6);
    EXPECT_STREQ(buf, "abcdef");
}

// The output hook catches what print_message writes.
std::string g_printed;
// The hook is a plain function that receives only the text, so what it collects has to live
// outside the fixture.
void capture(const char* text) {
    g_printed += text;
}

TEST_F(HandleTable, TraceLinesNameThePathLineFileAndHandle) {
    const std::string a = make_file("a.dat");
    ctx_->file_id = uint32_t(source_file_id(ws_->source_files, "x.src"));
    ctx_->line = 12;
    const OutputHookFn previous = get_output_hook();
    set_output_hook(capture);
    g_printed.clear();
    ws_->trace_files = 0;
    int h = file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 0);
    file_handle_close(ws_.get(), ctx_.get(), h);
    EXPECT_EQ(g_printed, "");
    ws_->trace_files = 1;
    h = file_handle_open(ws_.get(), ctx_.get(), a.c_str(), 0);
    file_handle_close(ws_.get(), ctx_.get(), h);
    h = file_handle_create(ws_.get(), ctx_.get(), path("n").c_str());
    file_handle_close(ws_.get(), ctx_.get(), h);
    h = file_handle_fopen(ws_.get(), ctx_.get(), a.c_str(), "r");
    file_handle_fclose(ws_.get(), ctx_.get(), h);
    // No statement context: no trace line.
    h = file_handle_open(ws_.get(), nullptr, a.c_str(), 0);
    file_handle_close(ws_.get(), nullptr, h);
    set_output_hook(previous);
    const std::string n = path("n");
    // Each handle is closed before the next open, so all six lines say 4. The spacing is part of
    // the check: the descriptor calls pad the verb to seven columns, while the stream open has a
    // single space after it.
    EXPECT_EQ(g_printed, "open   " + a + " at line 12 in x.src with handle 4\n" + "close  " + a +
                             " at line 12 in x.src with handle 4\n" + "create " + n +
                             " at line 12 in x.src with handle 4\n" + "close  " + n +
                             " at line 12 in x.src with handle 4\n" + "open " + a +
                             " at line 12 in x.src with handle 4\n" + "close  " + a +
                             " at line 12 in x.src with handle 4\n");
}

// Keeps the permission, set-id and sticky bits and drops the file type, so the result compares
// directly with an octal mode.
mode_t mode_of(const std::string& p) {
    struct stat st;
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(HandleTable, CreatedFilesFollowTheUmaskUnlessAModeWasSet) {
    // Set before the file is made, so the file starts at 0600. The workspace's 0666 under this
    // umask also gives 0600.
    const mode_t old = umask(077);
    const std::string p = make_file("made");
    int h = file_handle_create(ws_.get(), ctx_.get(), p.c_str());
    ASSERT_GE(h, 4);
    file_handle_close(ws_.get(), ctx_.get(), h);
    EXPECT_EQ(mode_of(p), mode_t(0600));
    struct stat st;
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_size, 0); // the old file was replaced by an empty one
    // Under the umask 0644 would shrink to 0600. Finding 0644 at the end shows that a mode set
    // explicitly goes past the umask and also applies to a file that already exists.
    ws_->file_permissions = 0644;
    ws_->file_permissions_set = 1;
    h = file_handle_create(ws_.get(), ctx_.get(), p.c_str());
    file_handle_close(ws_.get(), ctx_.get(), h);
    umask(old);
    EXPECT_EQ(mode_of(p), mode_t(0644));
}

// A file that cannot be opened reads as empty, the same as one without bytes.
std::string file_text(const std::string& p) {
    std::string text;
    if (FILE* f = std::fopen(p.c_str(), "r")) {
        char buf[64];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Create truncates what a link of the user's own names and keeps the link;
// a link that another user made is refused and its target left alone.
TEST_F(HandleTable, CreateWritesThroughTheUsersOwnLinkAndRefusesAStrangersLink) {
    const std::string target = make_file("target");
    const std::string link = path("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    int h = file_handle_create(ws_.get(), ctx_.get(), link.c_str());
    ASSERT_GE(h, 4);
    file_handle_write(ws_.get(), h, "new", 3);
    file_handle_close(ws_.get(), ctx_.get(), h);
    struct stat st;
    // lstat describes the link itself; stat would follow it and report the target's type.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Also shows the truncation: writing three bytes over "data" without it would leave "newa".
    EXPECT_EQ(file_text(target), "new");
    EXPECT_EQ(file_handle_create(ws_.get(), ctx_.get(), path("no/dir/x").c_str()), -1);
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
    const std::string other = make_file("other");
    const std::string planted = path("planted");
    ASSERT_EQ(symlink(other.c_str(), planted.c_str()), 0);
    // lchown changes the owner of the link and not of its target, so the link's owner alone can
    // cause the refusal.
    ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
    EXPECT_EQ(file_handle_create(ws_.get(), ctx_.get(), planted.c_str()), -1);
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_text(other), "data");
}

// A FIFO and a device are opened where they stand, never replaced by a
// plain file; a FIFO without a reader is refused at once, not waited on.
TEST_F(HandleTable, CreateKeepsFifosAndDevices) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(file_handle_create(ws_.get(), ctx_.get(), fifo.c_str()), -1);
    // Without O_NONBLOCK this open would wait for a writer, and the writer is only opened
    // afterwards by the same thread.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int h = file_handle_create(ws_.get(), ctx_.get(), fifo.c_str());
    ASSERT_GE(h, 4);
    EXPECT_EQ(file_handle_write(ws_.get(), h, "abc", 3), 3);
    file_handle_close(ws_.get(), ctx_.get(), h);
    char got[8] = {};
    // The bytes stay in the pipe after the writer has closed, because the reader is still open.
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A null device of the test's own where the test may make one, the
    // system's otherwise (which a process without root cannot remove).
    std::string dev = path("null");
    if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) dev = "/dev/null";
    h = file_handle_create(ws_.get(), ctx_.get(), dev.c_str());
    ASSERT_GE(h, 4);
    file_handle_close(ws_.get(), ctx_.get(), h);
    ASSERT_EQ(lstat(dev.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FdLayer, OpenModesAndLocks) {
    const std::string p = std::string(ORVIK_TEST_BINARY_DIR) + "/fd_layer.bin";
    EXPECT_EQ(fd_open_locked((std::string(ORVIK_TEST_BINARY_DIR) + "/no/dir/x").c_str(), FD_CREATE),
              -1);
    int fd = fd_open_locked(p.c_str(), FD_CREATE);
    ASSERT_GE(fd, 0);
    std::vector<char> block(1 << 20);
    // The pattern repeats every 256 bytes, so a piece lost, doubled or moved by any other distance
    // shows in the comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
    EXPECT_EQ(fd_write_all(fd, block.data(), int64_t(block.size())), int64_t(block.size()));
    EXPECT_EQ(fd_write_all(fd, block.data(), 0), 0);
    EXPECT_EQ(fd_close(fd), 0);
    fd = fd_open_locked(p.c_str(), FD_READ);
    // Ten bytes more than the file holds, so the read loop must meet the end of the file and
    // return the shorter count.
    std::vector<char> back(block.size() + 10);
    // End of file: the bytes read so far.
    EXPECT_EQ(fd_read_all(fd, back.data(), int64_t(back.size())), int64_t(block.size()));
    EXPECT_EQ(std::memcmp(back.data(), block.data(), block.size()), 0);
    EXPECT_EQ(fd_seek(fd, 10, SEEK_SET), 10);
    fd_close(fd);
    fd = fd_open_locked(p.c_str(), FD_READ_WRITE);
    EXPECT_EQ(fd_truncate(fd, 5), 0);
    fd_close(fd);
    struct stat st;
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_size, 5);
    // A descriptor that cannot read: the first call's -1.
    EXPECT_EQ(fd_read_all(-1, back.data(), 4), -1);
    unlink(p.c_str());
}

TEST(BinaryHeader, SignatureAndOrderWords) {
    binaryFileHeader h;
    binary_header_init(&h, MAGIC_MATRIX_FILE, 1);
    // Neither 0 nor 1, so the zeros expected below must have been written by the check.
    int swapped = -1, reversed = -1;
    EXPECT_EQ(check_file_signature(&h, &swapped, &reversed), 1);
    EXPECT_EQ(swapped, 0);
    EXPECT_EQ(reversed, 0);
    // A word with all bits set reads the same in either byte order, so it can be recognised before
    // the order is known.
    h.byte_order = 0xFFFFFFFF;
    EXPECT_EQ(check_file_signature(&h, &swapped, &reversed), 1);
    EXPECT_EQ(swapped, 1);
    h.bit_order = 0xFFFFFFFF;
    EXPECT_EQ(check_file_signature(&h, &swapped, &reversed), 1);
    EXPECT_EQ(reversed, 1);
    h.byte_order = 1; // only 0 and FFFFFFFF are order words
    EXPECT_EQ(check_file_signature(&h, &swapped, &reversed), 0);
    // Starts from a valid header again, so that the signature word alone causes the refusal.
    binary_header_init(&h, MAGIC_MATRIX_FILE, 1);
    h.signature[4] = 0xFFFFFFFE;
    EXPECT_EQ(check_file_signature(&h, &swapped, &reversed), 0);
}

} // namespace
