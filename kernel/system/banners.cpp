// The banners that identify a batch job and an interactive session in logs.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "paths.h"
#include "system_services.h"
#include "workspace.h"

namespace {

// The current time as ctime_r writes it, without its line feed.
std::string now_text() {
    const time_t t = time(nullptr);
    char buf[64] = {};
    if (!ctime_r(&t, buf)) return "";
    buf[strcspn(buf, "\n")] = '\0';
    return buf;
}

// "pid=..., tid=..., uid=... ( user )", the thread id in hexadecimal under
// the hex_tid setting.
std::string ids_text() {
    const char* user = getenv("USER");
    const auto tid = static_cast<unsigned long>(pthread_self());
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  process_settings().hex_tid ? "pid=%d, tid=%lx, uid=%d ( %s )"
                                             : "pid=%d, tid=%lu, uid=%d ( %s )",
                  int(getpid()), tid, int(getuid()), user ? user : "unknown user");
    return buf;
}

} // namespace

void write_job_banner(WorkspaceInfo_struct* ws, const char* path, int short_form) {
    const char* log = ws ? ws->error_log_path : nullptr;
    std::string name = path, dir;
    if (const char* slash = std::strrchr(path, '/')) {
        name = slash + 1;
        dir = slash == path ? std::string("/") : std::string(path, slash);
    } else {
        char cwd[1024];
        dir = get_current_dir(cwd, sizeof cwd);
    }
    if (short_form) {
        compile_errorf(log, 3, "\nJob: %s\n\n", name.c_str());
        return;
    }
    compile_errorf(log, 3, "\nJob: %s ( %s )\n%s, %s\n\n", name.c_str(), dir.c_str(),
                   now_text().c_str(), ids_text().c_str());
}

void write_session_banner(WorkspaceInfo_struct* ws) {
    if (!ws->log_file[0]) return;
    FILE* f = open_log_append(ws->log_file, false);
    if (!f) {
        engine_log(ERR_CANNOT_OPEN_LOG_FILE, ws->log_file);
        return;
    }
    std::fprintf(f, "\nSession: %s, %s\n\n", now_text().c_str(), ids_text().c_str());
    std::fclose(f);
}
