// The make list (the library source files a workspace's compilations used,
// so that one edited since is compiled again) and the symbol lines written
// while the lib command compiles a source file into a library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "compiler.h"
#include "errors.h"
#include "library.h"
#include "paths.h"
#include "pending_files.h"
#include "workspace.h"

namespace {

int64_t modification_time(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return int64_t(st.st_mtime);
}

const char* kind_text(int kind) {
    switch (kind) {
    case 5:
        return "keyword";
    case 6:
    case 16:
        return "matrix";
    case 9:
        return "fn";
    case 13:
    case 15:
        return "string";
    case 17:
        return "array";
    case 38:
        return "sparse matrix";
    default:
        return nullptr;
    }
}

} // namespace

void used_files_list_create(WorkspaceInfo_struct* ws) {
    if (!ws) return;
    ws->used_files_list[0] = '\0';
    // A name nobody can choose in advance, a file readable by the owner
    // alone: only a list this workspace made is ever read back. The process
    // id in it lets a later run remove the list that a killed one left.
    std::string name = ws->tmp_path;
    // The setting may name the directory without its final '/'.
    if (!name.empty() && name.back() != '/') name += '/';
    static std::once_flag swept;
    std::call_once(swept, [&] { sweep_files_of_ended_runs(name.c_str(), "orvik_used.", 0); });
    name += "orvik_used." + std::to_string(getpid()) + ".XXXXXX";
    const int fd = name.size() < sizeof ws->used_files_list ? mkostemp(name.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        engine_logf("error G0083 : Error creating temporary file %s\n", name.c_str());
        return;
    }
    close(fd);
    std::memcpy(ws->used_files_list, name.c_str(), name.size() + 1);
    pending_file_add(ws->used_files_list);
}

void used_files_list_write(WorkspaceInfo_struct* ws) {
    if (!ws || !ws->make || !ws->used_files_list[0]) return;
    const int fd = open(ws->used_files_list, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        engine_logf("error G0294 : Error opening temporary file %s\n", ws->used_files_list);
        return;
    }
    pLibd* d = ws->libraries;
    std::fprintf(f, "%lld\n", static_cast<long long>(std::time(nullptr)));
    // Another thread's program release may drop the file list meanwhile.
    if (d) {
        rwlock_read_lock(&d->lock);
        for (int32_t i = 0; i < d->file_count; ++i)
            if (d->files[i].used) std::fprintf(f, "%s\n", d->files[i].path);
        rwlock_unlock(&d->lock);
    }
    std::fclose(f);
}

void used_files_list_check(cpd* cp) {
    WorkspaceInfo_struct* ws = cp ? cp->ws : nullptr;
    // Only the list this workspace made is read: the name is recorded once
    // its file was created here.
    if (!ws || !ws->make || !ws->used_files_list[0]) return;
    const int fd = open(ws->used_files_list, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    FILE* f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return;
    }
    char line[LIBRARY_PATH_SIZE + 2];
    if (!std::fgets(line, sizeof line, f)) {
        std::fclose(f);
        return;
    }
    const int32_t recorded = int32_t(std::strtoll(line, nullptr, 10));
    pLibd* d = ws->libraries;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        if (!n) continue;
        int64_t t = modification_time(line);
        if (t && t > recorded) add_library_file_request(cp, line);
        if (!d) continue;
        rwlock_read_lock(&d->lock);
        for (int32_t i = 0; i < d->file_count; ++i)
            if (std::strcmp(d->files[i].path, line) == 0) d->files[i].used = 1;
        rwlock_unlock(&d->lock);
    }
    std::fclose(f);
}

int write_library_entry(cpd* cp, unsigned flags, const char* name, int kind, const char* type_name,
                        uint32_t file_id, uint32_t line) {
    const char* target = cp ? static_cast<const char*>(cp->lib_index_file) : nullptr;
    if (!target || !name) return 0;
    std::string text = "    ";
    char padded[40];
    std::snprintf(padded, sizeof padded, "%-32.32s", name);
    char number[16];
    std::snprintf(number, sizeof number, "%u", line);
    if (flags & 32) {
        if (kind == 40) text += "struct ";
        text += std::string(name).substr(0, 32);
    } else if (kind == 40) {
        text += std::string("struct ") + padded + " : definition : " + number;
    } else if (kind == 8) {
        text += std::string(padded) + " : proc : " + number;
        if (flags & LIB_ENTRY_TYPED_RETURNS) text += " : typed_returns";
        if (flags & LIB_ENTRY_KEYWORDS) text += " : keywords";
    } else if (kind == 19 || kind == 23) {
        text += std::string(padded) + " : struct " + (type_name ? type_name : "") +
                (kind == 23 ? " *" : "") + " : " + number;
    } else if (const char* k = kind_text(kind)) {
        text += std::string(padded) + " : " + k + " : " + number;
    } else {
        return 0;
    }
    text += "\n";
    FILE* f = std::fopen(target, "a");
    if (!f) {
        compiler_post_error(cp, ERR_TEMP_FILE_OPEN, target, file_id, line);
        return 1;
    }
    bool written = std::fputs(text.c_str(), f) >= 0;
    if (std::fclose(f) != 0) {
        compiler_post_error(cp, ERR_FILE_CLOSE, target, file_id, line);
        return 1;
    }
    if (!written) {
        compiler_post_error(cp, ERR_TEMP_FILE_WRITE, target, file_id, line);
        return 1;
    }
    return 0;
}
