// The terminal's own forms of services it needs from the engine: session and
// job banners, the file search along a path list.
#include "services.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "enorvik.h"
#include "hooks.h"
#include "paths.h"
#include "workspace.h"

namespace {
std::string now_text() {
    time_t t = time(nullptr);
    char date[64];
    strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", localtime(&t));
    return date;
}

std::string id_text() {
    const char* user = getenv("USER");
    char buf[256];
    auto tid = static_cast<unsigned long>(pthread_self());
    if (process_settings().hex_tid)
        snprintf(buf, sizeof buf, "pid=%d, tid=%lx, uid=%d ( %s )", getpid(), tid, getuid(),
                 user ? user : "unknown user");
    else
        snprintf(buf, sizeof buf, "pid=%d, tid=%lu, uid=%d ( %s )", getpid(), tid, getuid(),
                 user ? user : "unknown user");
    return buf;
}

bool regular_file(const char* path, time_t* mtime) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *mtime = st.st_mtime ? st.st_mtime : 1;
    return true;
}

} // namespace

void terminal_session_banner(WorkspaceInfo_struct* ws) {
    if (!ws->log_file[0]) return;
    FILE* f = fopen(ws->log_file, "a");
    if (!f) return;
    fprintf(f, "\nSession: %s, %s\n\n", now_text().c_str(), id_text().c_str());
    fclose(f);
}

void terminal_job_banner(WorkspaceInfo_struct*, const char* program_file) {
    std::string dir;
    if (const char* slash = strrchr(program_file, '/'))
        dir.assign(program_file, slash);
    else {
        char cwd[1024];
        dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    std::string text = "\nJob: " + std::string(program_file) + " ( " + dir + " )\n" + now_text() +
                       ", " + id_text() + "\n\n";
    call_error_hook(text.c_str());
}

long terminal_find_file(const char* directories, char* name) {
    time_t mtime = 0;
    char candidate[KPATH_BUFFER];
    snprintf(candidate, sizeof candidate, "%s", name);
    if (normalize_path(candidate) == 0 && regular_file(candidate, &mtime)) {
        strcpy(name, candidate);
        return static_cast<long>(mtime);
    }
    if (name[0] == '/' || !directories) return 0;
    const char* p = directories;
    while (*p) {
        const char* end = strchr(p, ';');
        size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
        if (n > 0) {
            std::string dir(p, n);
            if (dir.back() != '/') dir += '/';
            snprintf(candidate, sizeof candidate, "%s%s", dir.c_str(), name);
            if (normalize_path(candidate) == 0 && regular_file(candidate, &mtime)) {
                strcpy(name, candidate);
                return static_cast<long>(mtime);
            }
        }
        if (!end) break;
        p = end + 1;
    }
    return 0;
}
