// The lib command: adds, updates, removes, rebuilds and lists the source
// files of a library index file. Symbols are found by compiling a source
// file in a private workspace and writing a symbol line for every global it
// defined; the library is rewritten through a temporary file beside it,
// renamed over it, with a backup of the old one beside it.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "compiler.h"
#include "files/source_reader.h"
#include "console.h"
#include "errors.h"
#include "enorvik.h"
#include "exec_context.h"
#include "executer.h"
#include "globals.h"
#include "interrupt.h"
#include "paths.h"
#include "replace_file.h"
#include "library.h"
#include "source_files.h"
#include "strucsup.h"
#include "system_services.h"
#include "value.h"
#include "workspace.h"

namespace {

// LibFlags.
constexpr unsigned PATH_MASK = 3, NOPATH = 0, LEAVEPATH = 1, ADDPATH = 2, ORVIKPATH = 3;
constexpr unsigned ACTION_MASK = 12, UPDATE = 0, BUILD = 4, DELETE = 8, LIST = 12;
constexpr unsigned DISK = 16, WEAK = 32;
constexpr int READ_LIMIT = 1020; // lines of up to 1019 characters

struct FlagWord {
    const char* word;
    unsigned clear;
    unsigned set;
};
constexpr FlagWord FLAG_WORDS[] = {
    {"ORVIKPATH", PATH_MASK, ORVIKPATH},
    {"NOPATH", PATH_MASK, NOPATH},
    {"ADDPATH", PATH_MASK, ADDPATH},
    {"LEAVEPATH", PATH_MASK, LEAVEPATH},
    {"UPDATE", ACTION_MASK, UPDATE},
    {"BUILD", ACTION_MASK, BUILD},
    {"DELETE", ACTION_MASK, DELETE},
    {"LIST", ACTION_MASK, LIST},
    {"DISK", 0, DISK},
    {"TMP", DISK, 0},
    {"STRONG", WEAK, 0},
    {"WEAK", 0, WEAK},
};

std::string file_name_of(cpd* cp, uint32_t file_id) {
    char name[KPATH_BUFFER] = "";
    if (file_id && cp->ws && cp->ws->source_files &&
        source_file_name(cp->ws->source_files, int(file_id), name) != 0)
        name[0] = 0;
    return name;
}

void flag_message(cpd* cp, const char* text, uint32_t file_id, uint32_t line) {
    ++cp->errors;
    compile_error_message(cp->ws ? cp->ws->error_log_path : "", text, "",
                          file_name_of(cp, file_id).c_str(), line, 0, 0);
}

// One string argument: a quoted text, "^" and the name of a variable that
// holds the text, or a bare word. 1, or 0 after a posted error.
int string_argument(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = *cursor;
    std::string text;
    if (*p == '^') {
        char name[40];
        char* q = skip_blanks(p + 1);
        if (!compiler_read_name(cp, &q, name, 32, file_id, line))
            return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        char* expr = name;
        cp->assign_state = 2;
        int r = compile_expression(cp, &expr, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        if (r != 1) {
            if (cp->stmt_errors == 0) ++cp->errors;
            return 0;
        }
        *cursor = q;
        return 1;
    }
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
            if (*p == '\\' && (p[1] == '\\' || p[1] == '"')) ++p;
            text += *p++;
        }
        if (*p != '"')
            return compiler_post_error(cp, ERR_STRING_NOT_CLOSED, *cursor, file_id, line);
        ++p;
    } else {
        while (*p && *p != ' ' && *p != ',' && *p != '=') text += *p++;
        if (text.empty()) return compiler_post_error(cp, ERR_SYNTAX, *cursor, file_id, line);
    }
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text.c_str(), file_id, line)) return -1;
    *cursor = p;
    return 1;
}

// ---- Run time.

struct LibRun {
    WorkspaceInfo_struct* ws; // the running workspace
    ExecContext_struct* ctx;
    unsigned flags;
};

void run_error(LibRun& run, int number, const char* name) {
    ExecContext_struct* c = run.ctx;
    if (!c) {
        error_log(run.ws, "error G%04d : %s\n", number, name ? name : "");
        return;
    }
    post_runtime_error(c, nullptr, number, name, c->file_id, c->line, c->src_file, c->src_line,
                       &c->error_counter);
}

void say(const std::string& text) {
    print_message(text.c_str());
}

// A library or source file that can be read: a FIFO, a device or a folder
// under the name is none, and is never opened for reading (which waits for
// ever on a FIFO, and never ends on /dev/zero).
bool exists(const std::string& path) {
    return regular_file_readable(path.c_str());
}

std::string normalized(const std::string& path) {
    char buf[KPATH_BUFFER];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    if (normalize_path(buf) != 0) return path;
    return buf;
}

void split(const std::string& path, std::string* dir, std::string* base) {
    size_t slash = path.rfind('/');
    *dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* source_path_of(WorkspaceInfo_struct* ws) {
    return ws->src_path_effective ? ws->src_path_effective : ws->src_path;
}

// The file line the path switch makes of a directory and base name; false
// when the file must be found and is not.
bool path_rule(LibRun& run, const std::string& dir, const std::string& base, std::string* out) {
    auto found = [&](std::string* result) {
        char name[KPATH_BUFFER];
        std::snprintf(name, sizeof name, "%s", base.c_str());
        if (!find_file_on_path(source_path_of(run.ws), name)) return false;
        *result = name;
        return true;
    };
    switch (run.flags & PATH_MASK) {
    case NOPATH:
        *out = base;
        return true;
    case LEAVEPATH:
        *out = dir + base;
        return true;
    case ADDPATH:
        if (!dir.empty()) {
            *out = normalized(dir + base);
            return true;
        }
        return found(out);
    default:
        return found(out);
    }
}

// The source file a file line or argument names, as it will be compiled.
bool resolve_source(LibRun& run, std::string* source) {
    std::string path = *source;
    if (!has_slash(path.c_str())) {
        char name[KPATH_BUFFER];
        std::snprintf(name, sizeof name, "%s", path.c_str());
        if (find_file_on_path(source_path_of(run.ws), name)) path = name;
    }
    path = normalized(path);
    *source = path;
    return exists(path);
}

bool read_line(FILE* f, std::string* line) {
    char buf[READ_LIMIT];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\n') buf[--n] = 0;
    if (n && buf[n - 1] == '\r') buf[--n] = 0;
    *line = buf;
    return true;
}

// Writes one line of the library; false when the write failed.
bool put_line(FILE* out, const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
           std::fputc('\n', out) != EOF;
}

bool is_symbol_line(const std::string& line) {
    return line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\r' || line[0] == '\n';
}
bool is_comment_line(const std::string& line) {
    return line[0] == '*' || line.compare(0, 2, "/*") == 0;
}

// A new temporary file beside the library (created exclusively, so that
// nothing placed under its name is followed), to be renamed over it; empty
// when none can be made.
std::string temp_beside(const std::string& library) {
    char temp[KPATH_BUFFER + 48];
    const int fd = replacement_open(library.c_str(), 0666, temp, sizeof temp);
    if (fd < 0) return "";
    close(fd);
    return temp;
}

// Flushes a replaced library and the directory entry that names it.
void flush_replaced(const std::string& library) {
    const int fd = open(library.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    const size_t slash = library.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : library.substr(0, slash + 1);
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

// Removes the files that a run's statements set aside (the backups that
// newer ones replaced) on a thread of its own: removing a file of some
// hundred kilobytes waits on the file system's journal for a millisecond or
// more on a busy disk, which the statements need not wait for. finish waits
// until every file is removed.
class Reaper {
  public:
    ~Reaper() { finish(); }
    void add(const std::string& path) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!started_ && !done_) start();
        if (!started_ || done_) {
            hold.unlock();
            unlink(path.c_str());
            return;
        }
        queue_.push_back(path);
        wake_.notify_one();
    }
    void finish() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    // The thread takes no signals: they stay the program's threads'.
    void start() {
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        try {
            thread_ = std::thread([this] { run(); });
            started_ = true;
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    void run() {
        std::unique_lock<std::mutex> hold(lock_);
        while (true) {
            wake_.wait(hold, [this] { return done_ || !queue_.empty(); });
            while (!queue_.empty()) {
                const std::string path = std::move(queue_.back());
                queue_.pop_back();
                hold.unlock();
                unlink(path.c_str());
                hold.lock();
            }
            if (done_) return;
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::string> queue_;
    bool started_ = false;
    bool done_ = false;
    std::thread thread_;
};

// Makes the updates of one library index follow each other, across
// processes: each statement reads the index whole and renames its new
// version over it, so two at once would each drop what the other added.
// The lock is a file "NAME.lco.lk" beside the index, locked for the
// statement and removed when it lets go; a holder always holds the file
// the name shows (one that gets the lock of a file already removed takes
// the new one). The name is opened without following a link, and only a
// regular file of this user is taken, so that no one else can make the
// statement write elsewhere, or wait on a lock they hold.
class LibraryLock {
  public:
    ~LibraryLock() { release(); }
    // 0 when held, or when the folder cannot take a file at all (the update
    // then fails on its own new file); else the errno of a name that is not
    // a usable lock file, or EINTR when the run was interrupted waiting.
    int acquire(const std::string& library) {
        path_ = library + ".lk";
        for (;;) {
            const int fd =
                open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int err = errno;
                // No file and a folder that takes none: the update fails on
                // its own new file. Something there that cannot be opened
                // (another user's file) is refused.
                struct stat there;
                if ((err == EACCES || err == EROFS || err == ENOENT) &&
                    lstat(path_.c_str(), &there) != 0)
                    return 0;
                return err;
            }
            struct stat st;
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
                close(fd);
                return EPERM;
            }
            // Waits, polling, so that an interrupt of the run still ends it.
            int locked;
            while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 &&
                   (errno == EWOULDBLOCK || errno == EINTR)) {
                if (interrupt_flag_raised()) {
                    close(fd);
                    return EINTR;
                }
                usleep(2000);
            }
            if (locked != 0) {
                const int err = errno;
                close(fd);
                return err;
            }
            struct stat named;
            if (stat(path_.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
                named.st_ino == st.st_ino) {
                fd_ = fd;
                return 0;
            }
            close(fd);
        }
    }
    const std::string& path() const { return path_; }

  private:
    void release() {
        if (fd_ < 0) return;
        // Removed while still locked: whoever waits for this file finds it
        // gone and takes a new one.
        unlink(path_.c_str());
        close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::string path_;
};

} // namespace

// What the lib statements of one run share, so that a rebuild of one
// statement per source does not pay each statement's setup again: the
// private workspace that compiles the sources (its configuration read, its
// spool file and used-files list made once), and the flush of the replaced
// indexes to the disk, made once when the run ends. Each statement still
// replaces its index whole by a rename, so that a rebuild that stops midway
// leaves a whole index: the one its last finished statement wrote. Only the
// thread that made it uses it.
struct LibRebuild {
    pthread_t thread;
    WorkspaceHandle_struct* makelib = nullptr;
    std::vector<std::string> replaced; // not flushed yet
    Reaper reaper;
};

namespace {

// Guards the workspaces' rebuild pointers: the statements of a threadfor's
// tasks may run in one workspace at once.
std::mutex g_rebuild_lock;

void rebuild_finish(LibRebuild* r) {
    r->reaper.finish();
    for (const std::string& library : r->replaced) flush_replaced(library);
    if (r->makelib) ORVIK_FreeWorkspace(r->makelib);
    delete r;
}

// The calling thread's shared state of the run, taken from the workspace
// while a statement uses it (a run that ends meanwhile, or a nested run,
// finds none to end); null when another thread's statements hold it.
LibRebuild* rebuild_take(WorkspaceInfo_struct* ws) {
    pLibd* d = workspace_libraries(ws);
    if (!d) return nullptr;
    std::lock_guard<std::mutex> hold(g_rebuild_lock);
    LibRebuild* r = d->rebuild;
    if (r) {
        if (!pthread_equal(r->thread, pthread_self())) return nullptr;
        d->rebuild = nullptr;
        return r;
    }
    r = new LibRebuild;
    r->thread = pthread_self();
    return r;
}

void rebuild_put(WorkspaceInfo_struct* ws, LibRebuild* r) {
    if (!r) return;
    {
        std::lock_guard<std::mutex> hold(g_rebuild_lock);
        pLibd* d = ws->libraries;
        if (d && !d->rebuild) {
            d->rebuild = r;
            return;
        }
    }
    rebuild_finish(r);
}

// Puts temp in the library's place: 0, or -1. Within a run the flush waits
// for the run's end; a statement without the run's state flushes at once.
int replace_library(const std::string& temp, const std::string& library, LibRebuild* r) {
    if (!r) return replacement_commit(temp.c_str(), library.c_str());
    if (std::rename(temp.c_str(), library.c_str()) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    if (std::find(r->replaced.begin(), r->replaced.end(), library) == r->replaced.end())
        r->replaced.push_back(library);
    return 0;
}

// Keeps the library as it is now under NAME.BAK. The library is only ever
// replaced by a rename, so a second name for its present file is a backup
// that no later update touches: no copy and no flush for each statement of
// a long rebuild. Within a run (r) the old backup is first set aside under
// a fresh name for the run's reaper, so that the rename replaces, and
// removes, nothing. Where the file system has no hard links, a copy.
int keep_backup(const std::string& library, LibRebuild* r) {
    const std::string backup = library + ".BAK";
    char temp[KPATH_BUFFER + 48];
    if (replacement_name(backup.c_str(), temp, sizeof temp) == 0 &&
        link(library.c_str(), temp) == 0) {
        char aside[KPATH_BUFFER + 48];
        if (r && replacement_name(backup.c_str(), aside, sizeof aside) == 0 &&
            std::rename(backup.c_str(), aside) == 0) {
            try {
                r->reaper.add(aside);
            } catch (const std::bad_alloc&) {
                unlink(aside);
            }
        }
        if (std::rename(temp, backup.c_str()) == 0) return 0;
        unlink(temp);
    }
    return copy_file(backup.c_str(), library.c_str());
}

// A stream buffer for copying the index: the index is read and written
// whole by every statement, and stdio's default buffer of a block made that
// a system call for every 4 KB.
constexpr size_t INDEX_BUFFER = size_t(1) << 16;
struct IndexBuffer {
    std::unique_ptr<char[]> bytes{new char[INDEX_BUFFER]};
    // Gives f the buffer, which must outlive f's fclose.
    void attach(FILE* f) const {
        if (f) std::setvbuf(f, bytes.get(), _IOFBF, INDEX_BUFFER);
    }
};

struct Update {
    bool created = false;
    long stop = -1; // where the copy stopped; -1 at the end of the library
    std::string temp;
};

// Copies the library into a temporary file up to the entry of source (which
// becomes the path to compile): 0, or 1 after a posted error.
int library_update_begin(LibRun& run, bool keep, std::string* source, const std::string& library,
                         Update* u) {
    std::string src_dir, src_base;
    split(*source, &src_dir, &src_base);
    const IndexBuffer lib_buffer, out_buffer;
    FILE* lib = fopen_regular(library.c_str(), "r");
    auto drop_created = [&]() {
        if (u->created) std::remove(library.c_str());
    };
    if (!lib && (errno == ENXIO || errno == EISDIR)) {
        run_error(run, ERR_INVALID_FILE_TYPE, library.c_str());
        return 1;
    }
    if (!lib) {
        // A new library: made where nothing is, so that a link left under
        // its name makes no file elsewhere.
        const int nfd =
            open(library.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        FILE* nf = nfd >= 0 ? fdopen(nfd, "w") : nullptr;
        if (!nf && nfd >= 0) close(nfd);
        if (!nf) {
            run_error(run, ERR_COULDNT_OPEN, library.c_str());
            return 1;
        }
        say("Creating library :  " + library + "\n");
        u->created = true;
        bool ok = std::fprintf(nf, "%s\n", src_base.c_str()) >= 0;
        if (std::fclose(nf) != 0 || !ok) {
            run_error(run, ERR_WRITE, library.c_str());
            if (std::remove(library.c_str()) != 0) run_error(run, ERR_FILE_DELETE, library.c_str());
            return 1;
        }
        lib = fopen_regular(library.c_str(), "r");
        if (!lib) {
            run_error(run, ERR_COULDNT_OPEN, library.c_str());
            return 1;
        }
    }
    lib_buffer.attach(lib);
    u->temp = temp_beside(library);
    if (u->temp.empty()) {
        std::fclose(lib);
        run_error(run, ERR_TEMP_FILE_CREATE, nullptr);
        drop_created();
        return 1;
    }
    FILE* out = std::fopen(u->temp.c_str(), "a");
    if (!out) {
        std::fclose(lib);
        run_error(run, ERR_TEMP_FILE_OPEN, u->temp.c_str());
        drop_created();
        return 1;
    }
    out_buffer.attach(out);
    bool skipping = false, found_entry = false;
    int result = 0;
    std::string line;
    while (true) {
        // Only the end of a replaced entry is remembered, so the position is
        // asked for only while its lines are skipped: asking at every line of
        // a long library made each update quadratic in its length.
        long at = skipping ? std::ftell(lib) : 0;
        if (at < 0) {
            run_error(run, ERR_FILE_READ, library.c_str());
            result = 1;
            break;
        }
        if (!read_line(lib, &line)) {
            if (std::ferror(lib)) {
                run_error(run, ERR_FILE_READ, library.c_str());
                result = 1;
            }
            break;
        }
        if (is_symbol_line(line)) {
            if (!skipping) put_line(out, line);
            continue;
        }
        if (is_comment_line(line)) {
            if (skipping) {
                u->stop = at;
                break;
            }
            put_line(out, line);
            continue;
        }
        if (skipping) {
            u->stop = at;
            break;
        }
        std::string dir, base;
        split(line, &dir, &base);
        if (!dir.empty() && base.empty()) {
            run_error(run, ERR_LIBRARY_SYNTAX, line.c_str());
            put_line(out, line);
            continue;
        }
        if (!src_base.empty() && strcasecmp(base.c_str(), src_base.c_str()) == 0) {
            found_entry = true;
            if (!keep) {
                say("    Deleting source file:  " + base + "\n");
                skipping = true;
                continue;
            }
            if (!src_dir.empty()) dir = src_dir;
            std::string entry;
            if (!path_rule(run, dir, base, &entry)) {
                run_error(run, ERR_FILE_NOT_FOUND, base.c_str());
                result = 1;
                break;
            }
            // The file to compile: the entry's path, else the source as given.
            std::string compile = (run.flags & PATH_MASK) == NOPATH ? *source : entry;
            if (!resolve_source(run, &compile)) {
                run_error(run, ERR_FILE_NOT_FOUND, compile.c_str());
                result = 1;
                break;
            }
            *source = compile;
            say("    Updating symbols from:  " + compile + "\n");
            put_line(out, entry);
            skipping = true;
            continue;
        }
        std::string entry;
        if (!path_rule(run, dir, base, &entry)) {
            run_error(run, ERR_FILE_NOT_FOUND, base.c_str());
            entry = line;
        }
        put_line(out, entry);
    }
    if (result == 0 && !found_entry && !src_base.empty()) {
        std::string entry;
        std::string compile = (run.flags & PATH_MASK) == NOPATH ? *source : src_dir + src_base;
        if (!path_rule(run, src_dir, src_base, &entry) || !resolve_source(run, &compile)) {
            run_error(run, ERR_FILE_NOT_FOUND, src_base.c_str());
            result = 1;
        } else {
            *source = compile;
            say("    Adding symbols from:  " + compile + "\n");
            put_line(out, entry);
        }
    }
    bool closed = std::fclose(lib) == 0;
    closed = std::fclose(out) == 0 && closed;
    if (!closed) {
        run_error(run, ERR_FILE_CLOSE, library.c_str());
        result = 1;
    }
    if (result) drop_created();
    return result;
}

// Appends the rest of the library behind the replaced entry and replaces the
// library with the temporary file.
void library_update_finish(LibRun& run, const Update& u, bool blank_line,
                           const std::string& library, LibRebuild* rebuild) {
    const IndexBuffer lib_buffer, out_buffer;
    FILE* lib = fopen_regular(library.c_str(), "r");
    if (!lib) {
        run_error(run, ERR_COULDNT_OPEN, library.c_str());
        return;
    }
    lib_buffer.attach(lib);
    FILE* out = std::fopen(u.temp.c_str(), "a");
    if (!out) {
        std::fclose(lib);
        run_error(run, ERR_TEMP_FILE_OPEN, u.temp.c_str());
        if (u.created) std::remove(library.c_str());
        return;
    }
    out_buffer.attach(out);
    bool failed = false;
    if (blank_line) std::fputc('\n', out);
    if (u.stop >= 0) {
        if (std::fseek(lib, u.stop, SEEK_SET) != 0) {
            run_error(run, ERR_FILE_READ, library.c_str());
            failed = true;
        }
    } else {
        std::fseek(lib, 0, SEEK_END);
    }
    std::string line;
    while (!failed && read_line(lib, &line)) {
        std::string text = line;
        if (!is_symbol_line(line) && !is_comment_line(line)) {
            std::string dir, base;
            split(line, &dir, &base);
            if (!dir.empty() && base.empty())
                run_error(run, ERR_LIBRARY_SYNTAX, line.c_str());
            else if (!path_rule(run, dir, base, &text)) {
                run_error(run, ERR_FILE_NOT_FOUND, base.c_str());
                text = line;
            }
        }
        if (!put_line(out, text)) {
            run_error(run, ERR_TEMP_FILE_WRITE, u.temp.c_str());
            failed = true;
        }
    }
    if (!failed && std::ferror(lib)) {
        run_error(run, ERR_FILE_READ, library.c_str());
        failed = true;
    }
    bool closed = std::fclose(lib) == 0;
    closed = std::fclose(out) == 0 && closed;
    if (!closed) {
        run_error(run, ERR_FILE_CLOSE, library.c_str());
        failed = true;
    }
    if (failed) {
        if (u.created) std::remove(library.c_str());
        std::remove(u.temp.c_str());
        return;
    }
    if (replace_library(u.temp, library, rebuild) != 0) {
        char text[2200];
        std::snprintf(text, sizeof text, "temp file %s to new lib file %s", u.temp.c_str(),
                      library.c_str());
        run_error(run, ERR_FILE_RENAME, text);
    }
}

// Statement words that define a symbol: procedure headers, declarations
// and structure definitions.
const char* const DECLARATION_WORDS[] = {"let",    "declare", "external", "sparse",
                                         "string", "matrix",  nullptr};
const char* const STRUCT_WORDS[] = {"struct", nullptr};

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the line names the symbol as a whole word, ignoring case.
bool names_symbol(const std::string& l, const std::string& name) {
    for (size_t i = 0; i + name.size() <= l.size(); ++i) {
        if (strncasecmp(l.c_str() + i, name.c_str(), name.size()) != 0) continue;
        size_t end = i + name.size();
        if ((i == 0 || !is_word_char(l[i - 1])) && (end >= l.size() || !is_word_char(l[end])))
            return true;
    }
    return false;
}

// The first line of the source that starts with one of the words and names
// the symbol after it; 0 when there is none.
int definition_line(const std::vector<std::string>& lines, const std::string& name,
                    const char* const* words) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* p = lines[i].c_str();
        while (*p == ' ' || *p == '\t') ++p;
        for (const char* const* w = words; *w; ++w) {
            size_t n = std::strlen(*w);
            if (strncasecmp(p, *w, n) == 0 && !is_word_char(p[n]) &&
                names_symbol(std::string(p + n), name))
                return int(i + 1);
        }
    }
    return 0;
}

// The structure types that source itself defines, with the line each
// definition starts on: the statements that begin "struct NAME {", as the
// loader of a library's definitions looks for them. A type the compilation
// took from an #include'd file or from another library is not among them, so
// that the library never names a file that does not hold its definition.
std::map<std::string, uint32_t> defined_structures(const std::string& source) {
    std::map<std::string, uint32_t> found;
    FILE* f = fopen_regular(source.c_str(), "r");
    if (!f) return found;
    skip_byte_order_mark(f);
    std::vector<char> statement(81872);
    uint32_t first = 1, line = 1;
    int eof = 0;
    while (!eof) {
        const int n =
            read_source_statement(statement.data(), f, &first, &line, &eof, statement.size());
        if (n < 0) break;
        const char* p = statement.data();
        if (n == 0 || strncasecmp(p, "struct ", 7) != 0) continue;
        p += 7;
        while (*p == ' ') ++p;
        std::string name;
        while (is_word_char(*p)) name += char(std::tolower(static_cast<unsigned char>(*p++)));
        while (*p == ' ') ++p;
        if (!name.empty() && *p == '{') found.emplace(name, first);
    }
    std::fclose(f);
    return found;
}

// A symbol line for every global the compilation of source defined in the
// private workspace, appended to the temporary library.
void write_symbols(WorkspaceInfo_struct* mws, const std::string& source, const std::string& temp,
                   unsigned flags) {
    std::vector<std::string> lines;
    {
        std::ifstream in(source);
        std::string l;
        while (std::getline(in, l)) lines.push_back(l);
    }
    cpd writer{};
    writer.ws = mws;
    writer.lib_index_file = const_cast<char*>(temp.c_str());
    GlobalSymbolTable* t = mws->globals;
    StructDefList* defs = struct_defs_working(mws);
    for (uint32_t i = 1; t && i < t->count; ++i) {
        if (t->names[i].record_offset == 0) continue;
        GlobalSymbolRecord* rec = global_symbol_record(mws, int64_t(t->names[i].record_offset));
        if (!rec) continue;
        std::string name(t->names[i].name, strnlen(t->names[i].name, GLOBAL_NAME_LENGTH));
        const uint32_t code = rec->value.type & tw::TYPE_MASK;
        const bool is_code = rec->kind == KEYWORD || rec->kind == PROC || rec->kind == FUN;
        int line = 0;
        if (is_code) {
            // Procedure, keyword and function headers wrote their own lines
            // while the file compiled.
            continue;
        } else if (rec->kind == PGSTRUCT) {
            // A structure pointer holds no value: the struct statement that
            // declares it is its definition.
            line = definition_line(lines, name, STRUCT_WORDS);
            if (!line) continue;
        } else {
            // Data symbols take their values when the program runs: those the
            // file declares are its definitions, plain assignments are not.
            line = definition_line(lines, name, DECLARATION_WORDS);
            if (!line && rec->kind == GSTRUCT) line = definition_line(lines, name, STRUCT_WORDS);
            if (!line && (rec->value.data || code == SCALAR)) line = 1;
            if (!line) continue;
        }
        unsigned f = flags;
        if (rec->kind == PROC) {
            if (rec->value.type & PROC_TYPED_RETURNS_MARK) f |= LIB_ENTRY_TYPED_RETURNS;
            if (rec->value.type & PROC_KEYWORD_MARK) f |= LIB_ENTRY_KEYWORDS;
        }
        const char* type_name = "";
        if ((rec->kind == GSTRUCT || rec->kind == PGSTRUCT) && defs) {
            uint32_t id = rec->value.inl.st.def_id;
            if (id < uint32_t(defs->count)) type_name = defs->defs[id].name;
        }
        write_library_entry(&writer, f, name.c_str(), rec->kind, type_name, 0, uint32_t(line));
    }
    const std::map<std::string, uint32_t> own = defined_structures(source);
    for (int32_t i = 0; defs && i < defs->count; ++i) {
        std::string key = defs->defs[i].name;
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        const auto at = own.find(key);
        if (at != own.end())
            write_library_entry(&writer, flags, defs->defs[i].name, 40, nullptr, 0, at->second);
    }
}

// Compiles source in the private workspace with its symbols going to the
// temporary library: whether a program was made.
bool compile_into(WorkspaceHandle_struct* mh, const std::string& source, const Update& u,
                  unsigned flags) {
    WorkspaceInfo_struct* mws = mh->info;
    workspace_new(mws);
    // The workspace serves every source of a run: what an earlier source's
    // library or #includedir statements left in it goes, so that each source
    // compiles as in a workspace of its own.
    if (mws->libraries || mws->includedir_paths) {
        workspace_libraries_free(mws);
        rebuild_source_path(mws);
    }
    pLibd* d = workspace_libraries(mws);
    if (d) {
        d->writing_library = const_cast<char*>(u.temp.c_str());
        d->writing_flags = flags;
    }
    std::string dir, base;
    split(source, &dir, &base);
    ProgramHandle_struct* ph =
        ORVIK_CompileFileWithPath(mh, source.c_str(), 0, 0, dir.empty() ? nullptr : dir.c_str());
    if (d) d->writing_library = nullptr;
    write_symbols(mws, source, u.temp, flags);
    if (!ph) return false;
    ORVIK_FreeProgram(ph);
    return true;
}

} // namespace

void library_rebuild_end(WorkspaceInfo_struct* ws, bool any_thread) {
    LibRebuild* r = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_rebuild_lock);
        pLibd* d = ws ? ws->libraries : nullptr;
        r = d ? d->rebuild : nullptr;
        if (!r || (!any_thread && !pthread_equal(r->thread, pthread_self()))) return;
        d->rebuild = nullptr;
    }
    rebuild_finish(r);
}

int compile_lib_flags(cpd* cp, char** cursor, unsigned* flags, uint32_t file_id, uint32_t line) {
    while (true) {
        char* p = skip_blanks(*cursor);
        *cursor = p;
        if (*p != '-') return 1;
        ++p;
        std::string name;
        while ((std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') && name.size() < 32)
            name += *p++;
        *cursor = p;
        char text[128];
        if (name.empty() || strcasecmp(name.c_str(), "d") == 0 ||
            strcasecmp(name.c_str(), "l") == 0) {
            std::snprintf(text, sizeof text, "flag '-%s' not unique for command 'LIB'",
                          name.c_str());
            flag_message(cp, text, file_id, line);
            return 0;
        }
        const FlagWord* match = nullptr;
        for (const FlagWord& w : FLAG_WORDS)
            if (name.size() <= std::strlen(w.word) &&
                strncasecmp(w.word, name.c_str(), name.size()) == 0) {
                match = &w;
                break;
            }
        if (!match) {
            std::snprintf(text, sizeof text, "flag '-%s' not defined for use with command 'LIB'.\n",
                          name.c_str());
            flag_message(cp, text, file_id, line);
            return 0;
        }
        *flags = (*flags & ~match->clear) | match->set;
    }
}

int compile_lib(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    unsigned flags = 1;
    char* p = *cursor;
    if (!compile_lib_flags(cp, &p, &flags, file_id, line)) return 0;
    if (!*p) return compiler_post_error(cp, ERR_SYNTAX, nullptr, file_id, line);
    int r = string_argument(cp, &p, pos, file_id, line);
    if (r != 1) return r;
    p = skip_blanks_and_commas(p);
    if (!compile_lib_flags(cp, &p, &flags, file_id, line)) return 0;
    if (*p) {
        r = string_argument(cp, &p, pos, file_id, line);
        if (r != 1) return r;
        if (!compile_lib_flags(cp, &p, &flags, file_id, line)) return 0;
    }
    p = skip_blanks(p);
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    *cursor = p;
    if (emit_code_word(cp, pos, LIB) || emit_code_word(cp, pos, flags)) return -1;
    return 1;
}

void print_lib_switches(int show_type, unsigned flags) {
    static const char* const PATH_TEXT[] = {"NOPATH - Removing all file paths\n",
                                            "LEAVEPATH - File paths not modified\n",
                                            "ADDPATH - Adding paths to files without paths\n",
                                            "ORVIKPATH - Resetting all file paths\n"};
    say(std::string("Path switch:  ") + PATH_TEXT[flags & PATH_MASK]);
    if (show_type)
        say(std::string("Type switch:  ") + ((flags & WEAK)
                                                 ? "WEAK - symbols not typed\n"
                                                 : "STRONG - All symbols explicitly typed\n"));
}

int op_lib(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
           tbbAddressHash* hash, const char** pc, uint32_t top) {
    const unsigned flags = code_read_u32(*pc) & 0xFF;
    const int base = ctx && ctx->frame ? ctx->frame->top : 0;
    const int nargs = int(top) - base;
    if (nargs < 1 || nargs > 2) return raise_error(ws, stack, hash, int(top), ERR_BAD_EXPRESSION);
    try {
        std::string library_arg, source;
        {
            const char* t = value_text_first(ws, &stack[top - nargs + 1]);
            library_arg = t ? t : "";
            if (nargs == 2) {
                t = value_text_first(ws, &stack[top]);
                source = t ? t : "";
            }
        }
        LibRun run{ws, ctx, flags};
        // The arguments are taken: release them now, whatever follows.
        for (int i = 0; i < nargs; ++i) value_release(ws, &stack[top - i]);
        top -= uint32_t(nargs);

        // The run's shared state, given back to the workspace however the
        // statement ends.
        struct Shared {
            WorkspaceInfo_struct* ws;
            LibRebuild* r;
            ~Shared() { rebuild_put(ws, r); }
        } shared{ws, rebuild_take(ws)};
        WorkspaceHandle_struct* mh = nullptr;
        struct Closer {
            WorkspaceHandle_struct* h = nullptr;
            ~Closer() {
                if (h) ORVIK_FreeWorkspace(h);
            }
        } closer;
        // The private workspace, made when the statement first compiles.
        auto makelib = [&]() -> WorkspaceHandle_struct* {
            if (mh) return mh;
            if (shared.r && shared.r->makelib) return mh = shared.r->makelib;
            mh = ORVIK_NewWorkspace("makelib");
            // The private workspace keeps no make list: nothing reads it, and
            // rewriting it after every compile (a truncated file written
            // again) cost more than the compile on a busy disk.
            if (mh) remove_used_files_list(mh->info);
            if (shared.r)
                shared.r->makelib = mh;
            else
                closer.h = mh;
            return mh;
        };

        std::string library = library_arg;
        const bool bare = !has_slash(library.c_str());
        if (bare && ws->lib_path[0]) library = std::string(ws->lib_path) + "/" + library;
        auto to_index = [](std::string path) {
            char buf[KPATH_BUFFER];
            std::snprintf(buf, sizeof buf, "%s", path.c_str());
            if (path.empty() || normalize_path(buf) != 0) return std::string();
            path = buf;
            if (path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, ".lco") != 0)
                path += ".lco";
            return path;
        };
        std::string first = to_index(library);
        if (first.empty()) {
            run_error(run, ERR_INVALID_FILENAME, library_arg.c_str());
            return int(top);
        }
        library = first;
        if (bare && !exists(library) && ws->extra_lib_path_effective) {
            std::string list = ws->extra_lib_path_effective;
            size_t start = 0;
            while (start <= list.size()) {
                size_t end = list.find(';', start);
                if (end == std::string::npos) end = list.size();
                std::string dir = list.substr(start, end - start);
                start = end + 1;
                if (dir.empty()) continue;
                std::string candidate = to_index(dir + "/" + library_arg);
                if (!candidate.empty() && exists(candidate)) {
                    library = candidate;
                    break;
                }
            }
        }
        if (!source.empty()) {
            char buf[KPATH_BUFFER];
            std::snprintf(buf, sizeof buf, "%s", source.c_str());
            if (normalize_path(buf) != 0) {
                run_error(run, ERR_INVALID_FILENAME, source.c_str());
                return int(top);
            }
            unsigned path = flags & PATH_MASK;
            if (has_slash(source.c_str()) && (path == NOPATH || path == ORVIKPATH)) {
                say(std::string("Warning - ") + (path == NOPATH ? "NOPATH" : "ORVIKPATH") +
                    " flag specified - ignoring supplied source file path.\n");
            }
        }
        const unsigned action = flags & ACTION_MASK;
        LibraryLock lock;
        if (action != LIST) {
            const int err = lock.acquire(library);
            if (err == EINTR) return int(top);
            if (err != 0) {
                run_error(run, ERR_COULDNT_OPEN, lock.path().c_str());
                return int(top);
            }
        }
        if (action != LIST && exists(library) && keep_backup(library, shared.r) != 0) {
            intrinsic_errorf(ws, "LIB aborted: error creating backup file\n");
            return int(top);
        }
        const char* word = action == BUILD    ? "Build"
                           : action == LIST   ? "List"
                           : action == UPDATE ? "Updat"
                                              : "Revis";
        say(std::string(word) + "ing library:  " + library + "\n");

        std::vector<std::string> files;
        if (action == LIST || action == BUILD) {
            std::string src_dir, src_base;
            split(source, &src_dir, &src_base);
            // The list grows with the library: every file line is kept, so a
            // BUILD rebuilds the whole library, however long it is.
            FILE* f = fopen_regular(library.c_str(), "r");
            if (!f && (errno == ENXIO || errno == EISDIR)) {
                run_error(run, ERR_INVALID_FILE_TYPE, library.c_str());
                return int(top);
            }
            if (!f) {
                if (!source.empty()) files.push_back(source);
            } else {
                std::string line;
                while (read_line(f, &line)) {
                    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '@' ||
                        line[0] == '*' || line.compare(0, 2, "/*") == 0)
                        continue;
                    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                        line.pop_back();
                    std::string dir, base;
                    split(line, &dir, &base);
                    if (!src_dir.empty() && strcasecmp(base.c_str(), src_base.c_str()) == 0)
                        line = source;
                    files.push_back(line);
                }
                std::fclose(f);
            }
        }
        if (action == LIST) {
            if (files.empty()) {
                intrinsic_errorf(ws, "No files found in library.\n");
                return int(top);
            }
            for (const std::string& f : files) say("    " + f + "\n");
            return int(top);
        }
        if (action == BUILD && !files.empty()) {
            print_lib_switches(1, flags);
            if (!makelib()) return raise_error(ws, stack, hash, int(top), ERR_NO_MEMORY);
            for (std::string file : files) {
                Update u;
                if (library_update_begin(run, true, &file, library, &u) != 0) {
                    if (!u.temp.empty()) std::remove(u.temp.c_str());
                    continue;
                }
                if (compile_into(mh, file, u, flags))
                    library_update_finish(run, u, true, library, shared.r);
                else
                    std::remove(u.temp.c_str());
            }
            return int(top);
        }
        // UPDATE, DELETE, and BUILD of a library without files.
        const bool keep = action != DELETE;
        print_lib_switches(!source.empty(), flags);
        Update u;
        if (library_update_begin(run, keep, &source, library, &u) != 0) {
            if (!u.temp.empty()) std::remove(u.temp.c_str());
            return int(top);
        }
        if (keep && !source.empty()) {
            if (!makelib()) {
                std::remove(u.temp.c_str());
                return raise_error(ws, stack, hash, int(top), ERR_NO_MEMORY);
            }
            compile_into(mh, source, u, flags);
        }
        library_update_finish(run, u, keep, library, shared.r);
        return int(top);
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, int(top), ERR_NO_MEMORY);
    }
}
