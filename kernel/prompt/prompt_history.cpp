// The prompt history: the bounded list of entered lines, its file, the
// working copy that one line's editing moves through, the listing, the
// Up/Down and prefix-search recall, and "!" recall.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "prompt.h"

namespace {
constexpr size_t PREFIX_MAX = 1024;

void write_all(int fd, const std::string& s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void clear_entries(PromptHistory* h) {
    for (int i = 0; i < h->count; ++i) free(h->entries[i]);
    h->count = 0;
}

bool reserve(PromptHistory* h, int n) {
    if (n <= h->capacity) return true;
    auto* p = static_cast<char**>(realloc(h->entries, sizeof(char*) * static_cast<size_t>(n)));
    if (!p) return false;
    h->entries = p;
    h->capacity = n;
    return true;
}

// Replaces entry i of the working copy by text.
void set_entry(PromptHistory* work, int i, const char* text, size_t n) {
    char* copy = static_cast<char*>(malloc(n + 1));
    if (!copy) return;
    memcpy(copy, text, n);
    copy[n] = '\0';
    free(work->entries[i]);
    work->entries[i] = copy;
}

void set_line(PromptBuffer* line, const char* text) {
    prompt_buffer_splice(line, 0, line->length, text, strlen(text));
}

// The exchange of Up, Down and the searches: the entry left keeps its stored
// text (a recalled entry) or the typed text (the new-line slot), the line
// takes the entry at to, and is redrawn over the wider of the two texts.
void exchange(PromptContext* ctx, int from, int to, PromptHistory* work, PromptBuffer* line,
              PromptBuffer* echo, int* cursor) {
    int slot = work->count - 1;
    size_t clear = line->length;
    if (from < slot) {
        const char* stored = ctx->history.entries[from];
        clear = std::max(strlen(stored), line->length);
        set_entry(work, from, stored, strlen(stored));
    } else {
        set_entry(work, from, prompt_buffer_text(line), line->length);
    }
    set_line(line, work->entries[to]);
    *cursor =
        prompt_apply_action(ctx, PROMPT_REDRAW + static_cast<int>(clear), *cursor, line, echo);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

void history_free(PromptHistory* h) {
    clear_entries(h);
    free(h->entries);
    h->entries = nullptr;
    h->capacity = 0;
}

void history_add(PromptHistory* h, const char* line) {
    if (h->limit <= 0) {
        clear_entries(h);
        return;
    }
    if (!reserve(h, h->limit + 2)) return;
    if (h->count > 0 && strcmp(h->entries[h->count - 1], line) == 0) return;
    char* copy = strdup(line);
    if (!copy) return;
    if (h->count >= h->limit) {
        free(h->entries[0]);
        memmove(h->entries, h->entries + 1, sizeof(char*) * static_cast<size_t>(h->count - 1));
        --h->count;
    }
    h->entries[h->count++] = copy;
}

void history_load(PromptHistory* h, const char* path) {
    if (h->limit <= 0) return;
    clear_entries(h);
    PromptBuffer file{};
    if (!prompt_buffer_read_file(&file, path)) {
        prompt_buffer_free(&file);
        return;
    }
    std::string text(prompt_buffer_text(&file), file.length);
    prompt_buffer_free(&file);

    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && (text[p] == '\r' || text[p] == '\n')) ++p;
        if (p >= text.size()) break;
        size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos) e = text.size();
        std::string l = text.substr(p, e - p);
        for (char& c : l)
            if (!isprint(static_cast<unsigned char>(c))) c = ' ';
        lines.push_back(std::move(l));
        p = e;
    }
    size_t skip = lines.size() > static_cast<size_t>(h->limit) ? lines.size() - h->limit : 0;
    if (!reserve(h, h->limit + 2)) return;
    for (size_t i = skip; i < lines.size(); ++i) {
        char* copy = strdup(lines[i].c_str());
        if (!copy) return;
        h->entries[h->count++] = copy;
    }
}

void history_save(PromptContext* ctx, const char* path, int reload) {
    PromptHistory* h = &ctx->history;
    if (!path || !*path) {
        if (reload) clear_entries(h);
        return;
    }
    if (reload) {
        history_load(h, path);
        return;
    }
    if (h->count == 0) return;
    // The history holds whatever was typed, passwords included: only the
    // owner may read the file, an older one included, and a symbolic link
    // planted in its place is not followed.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    fchmod(fd, 0600);
    std::string all;
    for (int i = 0; i < h->count; ++i) {
        all += h->entries[i];
        all += '\n';
    }
    write_all(fd, all);
    close(fd);
}

void history_list(PromptContext* ctx) {
    const PromptHistory* h = &ctx->history;
    if (h->count == 0) return;
    std::string all = "\n";
    char number[32];
    for (int i = 0; i < h->count; ++i) {
        snprintf(number, sizeof number, "%6d    ", i + 1);
        all += number;
        all += h->entries[i];
        all += '\n';
    }
    write_all(ctx->output, all);
}

bool history_working_copy(const PromptHistory* h, PromptHistory* work) {
    *work = PromptHistory{};
    work->limit = h->limit + 1;
    if (!reserve(work, h->count + 1)) return false;
    for (int i = 0; i < h->count; ++i) {
        work->entries[i] = strdup(h->entries[i]);
        if (!work->entries[i]) {
            history_free(work);
            return false;
        }
        work->count = i + 1;
    }
    work->entries[work->count] = strdup("");
    if (!work->entries[work->count]) {
        history_free(work);
        return false;
    }
    ++work->count;
    return true;
}

int history_step(PromptContext* ctx, int key, int index, PromptHistory* work, PromptBuffer* line,
                 PromptBuffer* echo, int* cursor) {
    if (work->count == 0) return index;
    bool up =
        key == PROMPT_KEY + KEY_UP || key == 16 || key == PROMPT_KEY + KEY_SEARCH_BACK || key == 23;
    int to = up ? std::max(index - 1, 0) : std::min(index + 1, work->count - 1);
    if (to != index) exchange(ctx, index, to, work, line, echo, cursor);
    return to;
}

int history_search_prefix(PromptContext* ctx, int key, int index, PromptHistory* work,
                          PromptBuffer* line, PromptBuffer* echo, int* cursor) {
    if (*cursor == 0) return history_step(ctx, key, index, work, line, echo, cursor);
    size_t n = std::min(static_cast<size_t>(*cursor), PREFIX_MAX);
    std::string prefix(prompt_buffer_text(line), n);
    bool back = key == PROMPT_KEY + KEY_SEARCH_BACK || key == 23;
    int found = -1;
    if (back) {
        for (int i = index - 1; i >= 0 && found < 0; --i)
            if (strncmp(work->entries[i], prefix.c_str(), n) == 0) found = i;
    } else {
        for (int i = index + 1; i < work->count && found < 0; ++i)
            if (strncmp(work->entries[i], prefix.c_str(), n) == 0) found = i;
    }
    if (found < 0) return index;
    int keep = *cursor;
    exchange(ctx, index, found, work, line, echo, cursor);
    prompt_buffer_fill(echo, 8, static_cast<size_t>(*cursor - keep));
    *cursor = keep;
    return found;
}

bool history_recall(PromptContext* ctx, int index, const PromptHistory* work, PromptBuffer* line) {
    std::string t(prompt_buffer_text(line), line->length);
    if (t.size() < 2 || t[0] != '!') return false;
    int chosen = -1;
    auto number_ok = [&](size_t first) {
        return digit(t[first]) && (first + 1 >= t.size() || digit(t[first + 1]));
    };
    if (t[1] == '!') {
        chosen = index - 1;
    } else if (t[1] == '-' && t.size() > 2 && digit(t[2])) {
        if (!number_ok(2)) return false;
        chosen = index - atoi(t.c_str() + 2);
    } else if (digit(t[1])) {
        if (!number_ok(1)) return false;
        chosen = atoi(t.c_str() + 1) - 1;
    } else {
        std::string want = t.substr(1);
        for (int i = index - 1; i >= 0 && chosen < 0; --i)
            if (strncmp(work->entries[i], want.c_str(), want.size()) == 0) chosen = i;
    }
    if (chosen < 0 || chosen >= work->count) return false;
    set_line(line, work->entries[chosen]);
    write_all(ctx->output, std::string(work->entries[chosen]) + "\n");
    return true;
}
