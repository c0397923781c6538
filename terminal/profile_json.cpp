// The JSON profile: one member or element per line, two blanks per level,
// times in milliseconds, members in a fixed order, written from the merged
// arrays of the profiler's last session.
#include "profile_json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "profiler.h"
#include "source_files.h"

namespace {
double milliseconds(uint64_t ns) {
    return static_cast<double>(ns) / 1000000.0;
}

// The file at path, created or emptied for writing; null when it cannot be
// made, or is anything but a regular file that belongs to the user.
FILE* create_profile_file(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

const char* separator(int32_t i, int32_t count) {
    return i + 1 < count ? "," : "";
}
} // namespace

namespace {
// The length of the well-formed UTF-8 sequence that starts at p, or, when
// none starts there, minus the length of its longest well-formed beginning
// (at least one byte): that part is written as one U+FFFD, so that a file
// name holding bytes that are not UTF-8 still gives valid JSON.
int utf8_sequence(const unsigned char* p) {
    const unsigned char c = p[0];
    int need;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;      // no overlong forms
        else if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;      // no overlong forms
        else if (c == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        const unsigned char b = p[k]; // the terminating NUL fails every test
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return -k;
    }
    return need + 1;
}
} // namespace

void json_write_string(FILE* f, const char* text) {
    fputc('"', f);
    for (const char* p = text ? text : ""; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const int n = utf8_sequence(reinterpret_cast<const unsigned char*>(p));
            if (n > 0) {
                fwrite(p, 1, size_t(n), f);
                p += n;
            } else {
                fputs("\\ufffd", f);
                p += -n;
            }
            continue;
        }
        switch (c) {
        case '\t':
            fputs("\\t", f);
            break;
        case '\n':
            fputs("\\n", f);
            break;
        case '\r':
            fputs("\\r", f);
            break;
        case '"':
            fputs("\\\"", f);
            break;
        case '\\':
            fputs("\\\\", f);
            break;
        default:
            // Any other control character is written as its \u escape: JSON
            // allows none of them as they stand, and a file name may hold
            // one.
            if (c < 0x20)
                fprintf(f, "\\u%04x", c);
            else
                fputc(c, f);
        }
        ++p;
    }
    fputc('"', f);
}

int write_profile_json(const char* path) {
    const ProfilerState& s = profiler_state();
    if (!path || !*path || s.active || s.merging) return -1;
    ProfileSessionSummary sum;
    if (profiler_summary(&sum) != 0) return -1;
    FILE* f = create_profile_file(path);
    if (!f) return -1;
    fputs("{\n  \"version\": 1,\n  \"session\": {\n", f);
    fprintf(f, "    \"duration_ms\": %.2f,\n", milliseconds(sum.duration_ns));
    fprintf(f, "    \"total_calls\": %llu,\n", static_cast<unsigned long long>(sum.total_calls));
    fprintf(f, "    \"unique_procs\": %d,\n", sum.unique_procs);
    fprintf(f, "    \"unique_lines\": %d,\n", sum.unique_lines);
    fprintf(f, "    \"peak_stack_depth\": %d,\n", sum.peak_nesting);
    fprintf(f, "    \"num_threads\": %d,\n", sum.threads);
    fprintf(f, "    \"profiler_overhead_ms\": %.2f\n", milliseconds(sum.overhead_ns));
    fputs("  },\n  \"files\": {\n", f);
    if (SourceFileList* files = s.files) {
        pthread_mutex_lock(&files->mutex);
        for (const SourceFileNode* n = files->first; n; n = n->next) {
            fprintf(f, "    \"%u\": ", n->id);
            json_write_string(f, n->name);
            fputs(n->next ? ",\n" : "\n", f);
        }
        pthread_mutex_unlock(&files->mutex);
    }
    fputs("  },\n  \"procedures\": [\n", f);
    for (int32_t i = 0; i < s.proc_count; ++i) {
        const ProfileProcRecord& p = s.procs[i];
        fprintf(f,
                "    {\"name\": \"%s\", \"file_idx\": %u, \"line\": %u, \"calls\": %llu, "
                "\"cumulative_ms\": %.3f, \"self_ms\": %.3f, \"max_depth\": %u}%s\n",
                p.name, p.file_id, p.line, static_cast<unsigned long long>(p.calls),
                milliseconds(p.cumulative_ns), milliseconds(p.self_ns), p.deepest_nesting,
                separator(i, s.proc_count));
    }
    fputs("  ],\n  \"lines\": [\n", f);
    for (int32_t i = 0; i < s.line_count; ++i) {
        const ProfileLineRecord& l = s.lines[i];
        fprintf(f,
                "    {\"file_idx\": %u, \"line\": %u, \"calls\": %llu, \"cumulative_ms\": %.3f, "
                "\"self_ms\": %.3f}%s\n",
                l.file_id, l.line, static_cast<unsigned long long>(l.hits),
                milliseconds(l.cumulative_ns), milliseconds(l.self_ns), separator(i, s.line_count));
    }
    fputs("  ],\n  \"edges\": [\n", f);
    for (int32_t i = 0; i < s.edge_count; ++i) {
        const ProfileEdgeRecord& e = s.edges[i];
        fputs("    {\"caller\": ", f);
        if (e.caller_hash == 0)
            fputs("null", f);
        else
            json_write_string(f, e.caller);
        fputs(", \"callee\": ", f);
        json_write_string(f, e.callee);
        fprintf(f, ", \"calls\": %llu, \"cumulative_ms\": %.3f}%s\n",
                static_cast<unsigned long long>(e.calls), milliseconds(e.cumulative_ns),
                separator(i, s.edge_count));
    }
    fputs("  ]\n}\n", f);
    // A write that failed on the way (a full disk, the file size limit) is
    // the profile's failure, with its errno.
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    if (fclose(f) != 0) return -1;
    if (failed) {
        errno = err ? err : EIO;
        return -1;
    }
    return 0;
}
