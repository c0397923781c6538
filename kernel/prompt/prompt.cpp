// The prompt line editor: raw terminal input for the time of one line, key
// decoding with a timing rule for escape sequences, the editing actions and
// their echo. The history side is in prompt_history.cpp.
#include "prompt.h"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "enorvik.h"

namespace {
constexpr int BELL = 7;
constexpr int BS = 8;
constexpr int ESC = 0x1b;
constexpr size_t SEQUENCE_MAX = 40;

int g_trace_level = 0;

// The escape sequences after ESC and their key codes.
struct KeySequence {
    const char* bytes;
    int code;
};
constexpr KeySequence PROMPT_KEYS[] = {
    {"[3~", KEY_DELETE},
    {"[A", KEY_UP},
    {"[B", KEY_DOWN},
    {"[C", KEY_RIGHT},
    {"[D", KEY_LEFT},
    {"\x1b[C", KEY_WORD_RIGHT},
    {"[1;3C", KEY_WORD_RIGHT},
    {"[1;5C", KEY_WORD_RIGHT},
    {"[5C", KEY_WORD_RIGHT},
    {"\x1b[D", KEY_WORD_LEFT},
    {"[1;3D", KEY_WORD_LEFT},
    {"[1;5D", KEY_WORD_LEFT},
    {"[5D", KEY_WORD_LEFT},
    {"[5~", KEY_SEARCH_BACK},
    {"[6~", KEY_SEARCH_FORWARD},
    {"[4~", KEY_END},
    {"[F", KEY_END},
    {"[1~", KEY_HOME},
    {"[H", KEY_HOME},
    {"h", KEY_HISTORY_LIST},
    {"?", KEY_HELP},
    {"/", KEY_HELP},
    {"OP", 241},
    {"OQ", 242},
    {"OR", 243},
    {"OS", 244},
    {"[15~", 245},
    {"[17~", 246},
    {"[18~", 247},
    {"[19~", 248},
    {"[20~", 249},
    {"[21~", 250},
    {"[23~", 251},
    {"[24~", 252},
    {"[25~", 253},
    {"[26~", 254},
    {"[28~", 255},
    {"[2~", 0},
};

void trace(int level, const char* text) {
    if (g_trace_level >= level) {
        fputs(text, stdout);
        fflush(stdout);
    }
}

void tracef(int level, const char* format, long value) {
    if (g_trace_level < level) return;
    printf(format, static_cast<int>(value));
    fflush(stdout);
}

void trace_text(int level, const char* format, const char* text) {
    if (g_trace_level < level) return;
    printf(format, text);
    fflush(stdout);
}

void write_all(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// One byte of input; -1 at the end of input or on an error.
int read_byte(PromptContext* ctx) {
    unsigned char b;
    for (;;) {
        ssize_t r = read(ctx->input, &b, 1);
        if (r == 1) {
            if (g_trace_level >= 1) {
                char one[2] = {static_cast<char>(b), '\0'};
                printf("\n\n\tbyte: \t%-4d\t%4s", b, one);
                fflush(stdout);
            }
            return b;
        }
        if (r < 0 && errno == EINTR) continue;
        return -1;
    }
}

int leave(int code) {
    trace(1, "\nLeaving prompt_input\n\n");
    return code;
}

// Matches the collected bytes of an escape sequence with the key table.
int match_sequence(const unsigned char* seq, size_t n) {
    for (size_t i = 0; i < std::size(PROMPT_KEYS); ++i) {
        const char* k = PROMPT_KEYS[i].bytes;
        size_t len = strlen(k);
        bool equal = len == n && memcmp(k, seq, n) == 0;
        tracef(2, "\n\n\t\tindex: %-4d", static_cast<long>(i));
        tracef(2, "\n\t\tlength: %-4d", static_cast<long>(len));
        tracef(2, "\n\t\tequal: %-4d", equal ? 1 : 0);
        trace_text(2, "\n\t\t*a: %-4s", k);
        if (equal) {
            tracef(1, "\n\tFound sequence -- index: %-4d\n", static_cast<long>(i));
            return PROMPT_KEY + PROMPT_KEYS[i].code;
        }
    }
    return PROMPT_KEY + KEY_UNKNOWN_SEQUENCE;
}

// True when the collected bytes are a whole key sequence that no longer one
// begins with: the key is complete, and the bytes after it (keys typed or
// repeated faster than they are read) belong to the next keys.
bool sequence_complete(const unsigned char* seq, size_t n) {
    bool whole = false;
    for (const KeySequence& key : PROMPT_KEYS) {
        const size_t len = strlen(key.bytes);
        if (len < n || memcmp(key.bytes, seq, n) != 0) continue;
        if (len > n) return false;
        whole = true;
    }
    return whole;
}

bool grow(PromptBuffer* b, size_t need) {
    if (need < b->capacity) return true;
    size_t cap = std::max<size_t>(b->capacity, 256);
    while (cap <= need) cap *= 2;
    auto* p = static_cast<char*>(realloc(b->data, cap));
    if (!p) return false;
    if (!b->data) p[0] = '\0';
    b->data = p;
    b->capacity = cap;
    return true;
}

void append(PromptBuffer* b, const char* text, size_t n) {
    prompt_buffer_splice(b, b->length, 0, text, n);
}

void append_repeat(PromptBuffer* echo, char c, size_t n) {
    prompt_buffer_fill(echo, c, n);
}

bool is_separator(char c) {
    return c == ' ' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=';
}

// Replaces [from, from+n) of the line by text and keeps the line released
// when it becomes empty.
void set_cut(PromptContext* ctx, const char* text, size_t n) {
    prompt_buffer_splice(&ctx->cut, 0, ctx->cut.length, text, n);
}

struct RawState {
    int state = 0; // 0 not yet saved, 1 normal, 2 raw
    termios saved{};
};
RawState g_raw;

void restore_at_exit() {
    prompt_raw_mode(0);
}

void update_trace_level() {
    if (access(".orvik_read_prompt_debug_on_level_2", F_OK) == 0)
        g_trace_level = 2;
    else if (access(".orvik_read_prompt_debug_on", F_OK) == 0)
        g_trace_level = 1;
}
} // namespace

bool prompt_buffer_splice(PromptBuffer* b, size_t pos, size_t remove, const char* text, size_t n) {
    if (pos > b->length) pos = b->length;
    remove = std::min(remove, b->length - pos);
    size_t new_length = b->length - remove + n;
    if (new_length == 0 && b->length > 0) {
        prompt_buffer_free(b);
        return true;
    }
    if (!grow(b, new_length)) return false;
    memmove(b->data + pos + n, b->data + pos + remove, b->length - pos - remove);
    if (n) memcpy(b->data + pos, text, n);
    b->length = new_length;
    b->data[new_length] = '\0';
    return true;
}

bool prompt_buffer_insert(PromptBuffer* b, size_t pos, const char* text) {
    return prompt_buffer_splice(b, pos, 0, text, strlen(text));
}

bool prompt_buffer_fill(PromptBuffer* b, char byte, size_t n) {
    if (!grow(b, b->length + n)) return false;
    memset(b->data + b->length, byte, n);
    b->length += n;
    b->data[b->length] = '\0';
    return true;
}

bool prompt_buffer_read_file(PromptBuffer* b, const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        ok = prompt_buffer_splice(b, b->length, 0, chunk, n);
    fclose(f);
    return ok;
}

void prompt_buffer_free(PromptBuffer* b) {
    free(b->data);
    *b = PromptBuffer{};
}

int prompt_trace_level() {
    return g_trace_level;
}

int prompt_raw_mode(int on) {
    if (g_raw.state == 0) {
        if (tcgetattr(0, &g_raw.saved) != 0) return 0;
        g_raw.state = 1;
        atexit(restore_at_exit);
    }
    if (on) {
        if (g_raw.state != 1) return 0;
        termios raw = g_raw.saved;
        raw.c_iflag &=
            ~static_cast<tcflag_t>(INPCK | ISTRIP | INLCR | ICRNL | IXON | IXANY | IXOFF);
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        setvbuf(stdout, nullptr, _IONBF, 0);
        if (tcsetattr(0, TCSADRAIN, &raw) != 0) return 0;
        g_raw.state = 2;
        return 1;
    }
    if (g_raw.state != 2) return 0;
    tcsetattr(0, TCSANOW, &g_raw.saved);
    g_raw.state = 1;
    return 1;
}

int prompt_input_available(PromptContext* ctx) {
    fd_set read_set, except_set;
    FD_ZERO(&read_set);
    FD_ZERO(&except_set);
    FD_SET(ctx->input, &read_set);
    FD_SET(ctx->input, &except_set);
    timeval tv{static_cast<time_t>(ctx->sequence_timeout / 1000000),
               static_cast<suseconds_t>(ctx->sequence_timeout % 1000000)};
    int r = select(ctx->input + 1, &read_set, nullptr, &except_set, &tv);
    return r > 0 ? 1 : 0;
}

int prompt_input(PromptContext* ctx) {
    trace(1, "\n\nEntering prompt_input\n");
    int b = read_byte(ctx);
    if (b < 0) return leave(-1);
    if (b == 0) return leave(0);
    trace(2, "\n\tEntering case: state < 1");
    trace(2, "\n\t\tEntering subcase: prompt_input_available");
    int more = prompt_input_available(ctx);
    tracef(2, "\n\tmoreinput: %-4d", more);
    if (!more) return leave(b);

    if (b == ESC) {
        unsigned char seq[SEQUENCE_MAX];
        size_t n = 0;
        bool overlong = false;
        trace(2, "\n\tEntering case: length > 0");
        do {
            int c = read_byte(ctx);
            if (c < 0) break;
            // A sequence longer than the buffer (pasted text that starts with
            // ESC) is read to its end and discarded as a whole.
            if (n < SEQUENCE_MAX)
                seq[n++] = static_cast<unsigned char>(c);
            else
                overlong = true;
            if (!overlong && sequence_complete(seq, n)) break;
        } while (prompt_input_available(ctx));
        trace(2, "\n\tEntering subcase: !moreinput");
        if (overlong) return leave(PROMPT_KEY + KEY_UNKNOWN_SEQUENCE);
        // Only the end of input followed: a lone ESC.
        if (n == 0) return leave(ESC);
        return leave(match_sequence(seq, n));
    }
    if (b == 0xc2 || b == 0xc3 || b == 0xcb) {
        int c = read_byte(ctx);
        if (c < 0) return leave(b);
        if ((b == 0xc2 && c == 0xbf) || (b == 0xc3 && (c == 0xb7 || c == 0x93)) ||
            (b == 0xcb && c == 0x99))
            return leave(PROMPT_KEY + KEY_HISTORY_LIST);
        return leave(PROMPT_CHAR + (((b & 0x1f) << 6) | (c & 0x3f)));
    }
    if ((ctx->flags & PROMPT_UTF8) && b >= 0xc1) {
        int follow, code;
        if (b < 0xe0) {
            follow = 1;
            code = b & 0x1f;
        } else if (b < 0xf0) {
            follow = 2;
            code = b & 0x0f;
        } else if (b < 0xf8) {
            follow = 3;
            code = b & 0x07;
        } else {
            follow = 4;
            code = b & 0x03;
        }
        for (int i = 0; i < follow; ++i) {
            tracef(2, "\n\tstate: %-4d", follow - i);
            trace(2, "\n\tEntering case: --state < 11");
            if (i > 0 && !prompt_input_available(ctx)) return leave(code);
            int c = read_byte(ctx);
            if (c < 0) return leave(code);
            code = code * 64 + (c & 0x3f);
        }
        return leave(PROMPT_CHAR + code);
    }
    return leave(b);
}

int prompt_apply_action(PromptContext* ctx, int action, int cursor, PromptBuffer* line,
                        PromptBuffer* echo) {
    size_t c = static_cast<size_t>(cursor);
    size_t len = line->length;
    const char* text = prompt_buffer_text(line);
    auto back = [&](size_t n) { append_repeat(echo, BS, n); };
    auto delete_at_cursor = [&]() {
        if (c < line->length) {
            prompt_buffer_splice(line, c, 1, nullptr, 0);
            append(echo, prompt_buffer_text(line) + c, line->length - c);
            append(echo, " ", 1);
            back(line->length - c + 1);
        }
    };

    if (action & PROMPT_INSERT) {
        size_t n = static_cast<size_t>(action & ~PROMPT_INSERT);
        append(echo, text + c, len - c);
        c += n;
        back(len - c);
        return static_cast<int>(c);
    }
    if (action & PROMPT_REDRAW) {
        size_t n = static_cast<size_t>(action & ~PROMPT_REDRAW);
        back(c);
        append(echo, text, len);
        if (len < n) {
            append_repeat(echo, ' ', n - len);
            back(n - len);
        }
        return static_cast<int>(len);
    }
    switch (action) {
    case 1: // Ctrl-a
    case KEY_HOME:
        back(c);
        return 0;
    case 2: // Ctrl-b
    case KEY_LEFT:
        if (c > 0) {
            back(1);
            --c;
        }
        return static_cast<int>(c);
    case 4: // Ctrl-d
    case KEY_DELETE:
        delete_at_cursor();
        return static_cast<int>(c);
    case 5: // Ctrl-e
    case KEY_END:
        append(echo, text + c, len - c);
        return static_cast<int>(len);
    case 6: // Ctrl-f
    case KEY_RIGHT:
        if (c < len) {
            append(echo, text + c, 1);
            ++c;
        }
        return static_cast<int>(c);
    case 8: // Ctrl-h
    case 127:
        if (c > 0) {
            back(1);
            --c;
            delete_at_cursor();
        }
        return static_cast<int>(c);
    case 11: // Ctrl-k
        if (c < len) {
            set_cut(ctx, text + c, len - c);
            append_repeat(echo, ' ', len - c);
            back(len - c);
            prompt_buffer_splice(line, c, len - c, nullptr, 0);
        }
        return static_cast<int>(c);
    case 12: // Ctrl-l
        return static_cast<int>(c);
    case 20: // Ctrl-t
        if (c > 0 && len >= 2) {
            size_t i = c == len ? c - 2 : c - 1;
            std::swap(line->data[i], line->data[i + 1]);
            back(c - i);
            append(echo, line->data + i, 2);
            return static_cast<int>(i + 2);
        }
        return static_cast<int>(c);
    case 21: // Ctrl-u
        if (c > 0) {
            set_cut(ctx, text, c);
            prompt_buffer_splice(line, 0, c, nullptr, 0);
            size_t rest = line->length;
            back(c);
            append(echo, prompt_buffer_text(line), rest);
            append_repeat(echo, ' ', c);
            back(rest + c);
        }
        return 0;
    case 22: // Ctrl-v
        if (ctx->cut.length > 0) {
            std::string pasted(ctx->cut.data, ctx->cut.length);
            prompt_buffer_splice(line, c, 0, pasted.data(), pasted.size());
            return prompt_apply_action(ctx, PROMPT_INSERT + static_cast<int>(pasted.size()), cursor,
                                       line, echo);
        }
        return static_cast<int>(c);
    case 24: // Ctrl-x
        if (len > 0) {
            set_cut(ctx, text, len);
            back(c);
            append_repeat(echo, ' ', len);
            back(len);
            prompt_buffer_splice(line, 0, len, nullptr, 0);
        }
        return 0;
    case KEY_WORD_RIGHT: {
        size_t n = c;
        while (n < len && !is_separator(text[n])) ++n;
        while (n < len && is_separator(text[n])) ++n;
        append(echo, text + c, n - c);
        return static_cast<int>(n);
    }
    case KEY_WORD_LEFT: {
        size_t n = c;
        while (n > 0 && is_separator(text[n - 1])) --n;
        while (n > 0 && !is_separator(text[n - 1])) --n;
        back(c - n);
        return static_cast<int>(n);
    }
    default:
        append_repeat(echo, BELL, 1);
        return static_cast<int>(c);
    }
}

int prompt_edit_line(PromptContext* ctx, PromptBuffer* out) {
    int switched = prompt_raw_mode(1);
    PromptBuffer line{}, echo{};
    int cursor = 0;
    PromptHistory work{};
    history_working_copy(&ctx->history, &work);
    int index = work.count - 1;
    int result = 0;
    bool ended_by_enter = false, end_of_input = false;

    auto insert_text = [&](const char* text, size_t n) {
        prompt_buffer_splice(&line, static_cast<size_t>(cursor), 0, text, n);
        cursor =
            prompt_apply_action(ctx, PROMPT_INSERT + static_cast<int>(n), cursor, &line, &echo);
    };
    for (;;) {
        int key = ctx->next_key ? ctx->next_key(ctx) : prompt_input(ctx);
        bool done = false;
        if (key < 0) {
            end_of_input = true;
            done = true;
        } else if (key & PROMPT_CHAR && !(key & PROMPT_KEY)) {
            char u[8];
            snprintf(u, sizeof u, "\\u%04X", (key & ~PROMPT_CHAR) & 0xffff);
            insert_text(u, 6);
        } else if (key >= PROMPT_KEY + KEY_F1 && key <= PROMPT_KEY + KEY_F15) {
            char f[4];
            snprintf(f, sizeof f, "F%d", key & 0xf);
            insert_text(f, strlen(f));
        } else if (key == PROMPT_KEY + KEY_UP || key == PROMPT_KEY + KEY_DOWN || key == 16 ||
                   key == 14) {
            index = history_step(ctx, key, index, &work, &line, &echo, &cursor);
        } else if (key == PROMPT_KEY + KEY_SEARCH_BACK || key == PROMPT_KEY + KEY_SEARCH_FORWARD ||
                   key == 23 || key == 19) {
            index = history_search_prefix(ctx, key, index, &work, &line, &echo, &cursor);
        } else if (key == PROMPT_KEY + KEY_HISTORY_LIST || key == PROMPT_KEY + KEY_HELP) {
            if (key == PROMPT_KEY + KEY_HISTORY_LIST)
                history_list(ctx);
            else
                prompt_help(ctx);
            prompt_buffer_splice(&line, static_cast<size_t>(cursor), 0, "\n", 1);
            cursor = static_cast<int>(line.length);
            append(&echo, "\n", 1);
            result = 1;
            done = true;
        } else if (key == 10 || key == 13) {
            if (line.length == 0) {
                char c = static_cast<char>(key);
                prompt_buffer_splice(&line, 0, 0, &c, 1);
            }
            cursor = prompt_apply_action(ctx, 5, cursor, &line, &echo);
            append(&echo, "\n", 1);
            ended_by_enter = true;
            done = true;
        } else if (key == BELL) {
            append(&echo, "\a", 1);
        } else if (key == 0 || key == PROMPT_KEY) {
            // NUL and Insert are ignored.
        } else if (key >= 32 && key < 127) {
            char c = static_cast<char>(key);
            insert_text(&c, 1);
        } else if (key & PROMPT_KEY) {
            cursor = prompt_apply_action(ctx, key & ~PROMPT_KEY, cursor, &line, &echo);
        } else if (key < 32 || key == 127) {
            cursor = prompt_apply_action(ctx, key, cursor, &line, &echo);
        } else {
            // A lone byte above 127 that starts no character (a stray
            // continuation byte): not a key, so it only rings the bell.
            append(&echo, "\a", 1);
        }
        if (echo.length) {
            write_all(ctx->output, echo.data, echo.length);
            prompt_buffer_splice(&echo, 0, echo.length, nullptr, 0);
        }
        if (done) break;
    }
    if (ended_by_enter) history_recall(ctx, work.count - 1, &work, &line);
    if (switched) prompt_raw_mode(0);
    history_free(&work);
    prompt_buffer_free(&echo);

    prompt_buffer_free(out);
    if (!end_of_input) {
        const char* t = prompt_buffer_text(&line);
        if (line.length > 0 && t[0] != '\n' && t[0] != '\r') history_add(&ctx->history, t);
        prompt_buffer_splice(out, 0, 0, t, line.length);
        prompt_buffer_splice(out, out->length, 0, "\n", 1);
    }
    prompt_buffer_free(&line);
    return result;
}

PromptContext* prompt_context_create(int input, int output, int history_limit) {
    auto* ctx = static_cast<PromptContext*>(calloc(1, sizeof(PromptContext)));
    if (!ctx) return nullptr;
    ctx->input = input;
    ctx->output = output;
    ctx->flags = PROMPT_UTF8;
    ctx->history.limit = history_limit;
    ctx->sequence_timeout = 1000;
    return ctx;
}

void prompt_context_free(PromptContext* ctx) {
    if (!ctx) return;
    history_free(&ctx->history);
    prompt_buffer_free(&ctx->cut);
    free(ctx);
}

int read_prompt(PromptContext** context, char** line, const char* history_path, int mode) {
    update_trace_level();
    const char* path = history_path ? history_path : "";
    if (!*context) {
        *context = prompt_context_create(0, 1, process_settings().prompt_hist_num);
        if (!*context) return 0;
        if (*path) history_load(&(*context)->history, path);
    }
    PromptContext* ctx = *context;
    int result = 0;
    if (line) {
        PromptBuffer out{};
        result = prompt_edit_line(ctx, &out);
        *line = out.data ? out.data : static_cast<char*>(calloc(1, 1));
    }
    if (mode & 1)
        history_save(ctx, path, 0);
    else if (mode & 2)
        history_save(ctx, path, 1);
    if (mode & 4) {
        prompt_context_free(ctx);
        *context = nullptr;
    }
    return result;
}

void prompt_help(PromptContext* ctx) {
    static const char* const lines[] = {
        "\n",
        "\n",
        "Command Line Editing and History Retrieval",
        "\n",
        "\n  Movement",
        "\n",
        "\n    Left Arrow",
        "\n    Ctrl-b             Moves cursor left one character",
        "\n",
        "\n    Right Arrow",
        "\n    Ctrl-f             Moves cursor right one character",
        "\n",
        "\n    Home",
        "\n    Ctrl-a             Moves cursor to beginning of line",
        "\n",
        "\n    End",
        "\n    Ctrl-e             Moves cursor to end of line",
        "\n",
        "\n    Alt-Left Arrow",
        "\n    Ctrl-Left Arrow    Moves cursor left one word",
        "\n",
        "\n    Alt-Right Arrow",
        "\n    Ctrl-Right Arrow   Moves cursor right one word",
        "\n",
        "\n  Editing",
        "\n",
        "\n    Delete",
        "\n    Ctrl-d             Deletes character at cursor",
        "\n",
        "\n    Backspace",
        "\n    Ctrl-h             Deletes character left of cursor",
        "\n",
        "\n    Ctrl-u             Cuts all characters left of cursor",
        "\n",
        "\n    Ctrl-k             Cuts all characters right of cursor,",
        "\n                         including cursor",
        "\n",
        "\n    Ctrl-x             Cuts whole line",
        "\n",
        "\n    Esc (Win only)     Deletes whole line",
        "\n",
        "\n    Ctrl-v             Pastes text from buffer to left of cursor",
        "\n",
        "\n    Ctrl-t             Transposes character at cursor and",
        "\n                         character left of cursor",
        "\n",
        "\n  History Retrieval",
        "\n",
        "\n    Up Arrow",
        "\n    Ctrl-p             Retrieves previous line in history",
        "\n",
        "\n    Down Arrow",
        "\n    Ctrl-n             Retrieves next line in history",
        "\n",
        "\n    Page Up            Retrieves last line in history that",
        "\n    Ctrl-w               matches text to left of cursor",
        "\n",
        "\n    Page Down          Retrieves next line in history that",
        "\n    Ctrl-s               matches text to left of cursor",
        "\n",
        "\n    Alt-h",
        "\n    Opt-h (MAC only)   Prints prompt history to screen",
        "\n",
        "\n    !!                 Runs last line in history",
        "\n",
        "\n    !NUM               Runs the NUM line in history",
        "\n",
        "\n    !-NUM              Runs the line NUM before current line",
        "\n                         in history; !-1 is equivalent to !!",
        "\n",
        "\n    !TEXT              Runs last line in history that begins",
        "\n                         with TEXT",
        "\n",
        "\n    Alt-/",
        "\n    Alt-?",
        "\n    Opt-/ (MAC only)   Prints help screen",
        "\n",
    };
    std::string all;
    for (const char* l : lines) all += l;
    write_all(ctx->output, all.data(), all.size());
}
