// profrun's collector: one profiling session around each run, the collector
// file that the executer writes its records to (orvikprof_NNNN.oco in the
// working directory) and the JSON profile written when the session ends;
// with -profile-json only the JSON profile, the records going to the null
// device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "profile_json.h"
#include "profiler.h"
#include "services.h"
#include "workspace.h"

namespace {
constexpr size_t JSON_PATH_MAX = 1023;
constexpr size_t JSON_STEM_MAX = 1018;
constexpr int COLLECTOR_FILE_LAST = 9999;

std::string g_json_path;
// Where the JSON profile is written: g_json_path taken from the working
// folder it was named in, so that a program that changes its working
// folder leaves its profile where the path said.
std::string g_json_target;
std::string g_collector_name; // the collector file of the session, if any
bool g_json_only = false;
// Set by a collector_open that started a session, for its collector_close.
bool g_session = false;

// The path read from the working folder as it is now: as it stands when it
// is absolute or the folder cannot be told.
std::string from_working_folder(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* here = getcwd(nullptr, 0);
    if (!here) return path;
    std::string full(here);
    free(here);
    return full + "/" + path;
}

// The companion JSON name of a collector file: its name up to the last "."
// (at most 1018 characters of it), then ".json".
std::string json_companion(const char* file) {
    std::string stem(file, strnlen(file, JSON_STEM_MAX));
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    return stem + ".json";
}
// Whether the JSON profile can go under the companion name of a collector
// file: nothing there, or a plain file of the user's own (which it
// replaces).
bool json_name_usable(const std::string& json) {
    struct stat st;
    if (lstat(json.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// The collector file: the first orvikprof_NNNN.oco that can be created
// anew, its name in name. Created exclusively and without following a
// link, so that nothing placed in the working folder under such a name (a
// link, a FIFO, another user's file) is written through, waited on or
// taken over: a name that is taken, or whose JSON companion is, is passed
// by. Null when none can be made (the run then reports that it cannot
// create the profiler data file).
FILE* create_collector_file(char* name, size_t size) {
    for (int n = 1; n <= COLLECTOR_FILE_LAST; ++n) {
        snprintf(name, size, "orvikprof_%04d.oco", n);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        if (!json_name_usable(json_companion(name))) {
            close(fd);
            unlink(name);
            continue;
        }
        FILE* f = fdopen(fd, "w");
        if (f) return f;
        close(fd);
        unlink(name);
        return nullptr;
    }
    return nullptr;
}
} // namespace

void collector_set_json_path(const char* path) {
    if (!path || !*path) return;
    g_json_path.assign(path, strnlen(path, JSON_PATH_MAX));
    g_json_target = from_working_folder(g_json_path);
    g_json_only = true;
}

FILE* collector_open(WorkspaceInfo_struct* ws) {
    g_session = false;
    FILE* stream = nullptr;
    if (g_json_only) {
        printf("\nProfile output: %s (JSON only, .oco suppressed)\n\n", g_json_path.c_str());
        stream = fopen("/dev/null", "w");
        if (!stream) return nullptr;
        collector_discard_stream(stream);
    } else {
        collector_discard_stream(nullptr);
        char name[32];
        stream = create_collector_file(name, sizeof name);
        if (!stream) return nullptr;
        printf("\nCollector data file: %s\n\n", name);
        g_collector_name = name;
        collector_write_file_table(stream, ws ? ws->source_files : nullptr);
        g_json_path = json_companion(name);
        g_json_target = from_working_folder(g_json_path);
    }
    profiler_clear_state();
    // Procedures and intrinsics are timed by the counter's own readings. A
    // profile without records times its lines by the session clock: a line
    // hook then costs a load where a reading of the counter costs more than
    // a pass of a small loop, and a line's time over its hits is its share
    // of the clock's ticks. The collector file's records print each marker's
    // own reading, so their lines read the counter.
    profiler_start(PROFILE_PROCEDURES | PROFILE_LINES | PROFILE_INTRINSICS |
                   (g_json_only ? uint32_t(PROFILE_NO_RECORDS | PROFILE_SESSION_CLOCK) : 0u));
    profiler_set_file_list(ws ? ws->source_files : nullptr);
    g_session = true;
    return stream;
}

void collector_close(WorkspaceInfo_struct*) {
    if (!g_session) return;
    g_session = false;
    profiler_stop();
    if (!g_json_path.empty()) {
        const ProfilerState& s = profiler_state();
        printf("Writing profile data to: %s\n", g_json_path.c_str());
        printf("  Procedures: %d, Lines: %d, Edges: %d\n", s.proc_count, s.line_count,
               s.edge_count);
        fflush(stdout);
        errno = 0;
        if (write_profile_json(g_json_target.c_str()) != 0)
            fprintf(stderr, "Cannot write the profile data to %s%s%s\n", g_json_path.c_str(),
                    errno ? ": " : "", errno ? strerror(errno) : "");
    }
    profiler_free();
}

int collector_close_stream(FILE* stream) {
    if (!stream) return 0;
    const bool failed = ferror(stream) != 0;
    int err = errno;
    const int closed = fclose(stream);
    if (closed != 0) err = errno;
    if (closed == 0 && !failed) return 0;
    // The null device of the JSON-only mode has no name to report.
    if (!g_json_only)
        fprintf(stderr, "Cannot write the collector data file %s: %s\n", g_collector_name.c_str(),
                strerror(err ? err : EIO));
    return -1;
}
