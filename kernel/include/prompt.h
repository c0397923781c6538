// The terminal prompt: reads one command line with in-line editing (cursor
// movement by character and word, deletion, a one-entry cut buffer), history
// recall and prefix search, "!" recall, the history list and a help screen.
// The terminal's interactive loop and its debugger read their lines through
// read_prompt; the history lives on in a file between sessions.
#pragma once

#include <cstddef>
#include <cstdint>

// A growable text, always terminated once it holds anything.
struct PromptBuffer {
    char* data;
    size_t capacity;
    size_t length;
};

// The lines entered at the prompt, oldest first; at most `limit` of them.
struct PromptHistory {
    char** entries;
    int capacity;
    int limit;
    int count;
};

struct PromptContext {
    int input;  // the descriptor read (standard input)
    int output; // the descriptor echoes, listings and the help screen go to
    int flags;  // PROMPT_UTF8: decode UTF-8 multi-byte characters
    PromptHistory history;
    PromptBuffer cut;         // the text last cut with Ctrl-k, Ctrl-u or Ctrl-x
    int64_t sequence_timeout; // microseconds to wait for the next byte of a key
    // Where the editor takes its keys from: prompt_input when null. A test
    // hands the editor a script of keys this way.
    int (*next_key)(PromptContext* context);
    void* key_script;
};

constexpr int PROMPT_UTF8 = 2;
constexpr int PROMPT_KEY = 0x40000000;    // an escape or option-key sequence
constexpr int PROMPT_CHAR = 0x20000000;   // a decoded multi-byte character
constexpr int PROMPT_REDRAW = 0x40000000; // action: redraw after history recall
constexpr int PROMPT_INSERT = 0x20000000; // action: n bytes placed at the cursor

// Key codes of the escape sequences (with PROMPT_KEY).
enum PromptKeyCode : int {
    KEY_DELETE = 128,
    KEY_UP = 208,
    KEY_DOWN = 209,
    KEY_RIGHT = 210,
    KEY_LEFT = 211,
    KEY_UNKNOWN_SEQUENCE = 212, // no table entry: rings the bell
    KEY_WORD_RIGHT = 214,
    KEY_WORD_LEFT = 215,
    KEY_SEARCH_BACK = 216,
    KEY_SEARCH_FORWARD = 217,
    KEY_END = 218,
    KEY_HOME = 219,
    KEY_HISTORY_LIST = 220,
    KEY_HELP = 221,
    KEY_F1 = 241,
    KEY_F15 = 255,
};

// Reads a line and manages the context, as the mode and the arguments say:
// without *context one is made (history limit from the configuration) and
// the history loaded from history_path when that is not empty; with a line
// out, one line is read into a heap text ending in "\n" (the empty text at
// the end of input); mode bit 1 saves the history to the path, mode 2 reloads
// it, bit 4 releases the context. 1 when the line was ended by the history
// list or the help screen (the caller discards it and prompts again), else 0.
int read_prompt(PromptContext** context, char** line, const char* history_path, int mode);

// A context reading from input and writing to output with the given history
// limit; null when memory runs out. prompt_context_free releases it.
PromptContext* prompt_context_create(int input, int output, int history_limit);
void prompt_context_free(PromptContext* context);

// One line of editing: *out receives the line ending in "\n" (empty at the
// end of input); 1 when the history list or the help screen ended it.
int prompt_edit_line(PromptContext* context, PromptBuffer* out);

int prompt_input(PromptContext* context);           // the next key code, -1 at end of input
int prompt_input_available(PromptContext* context); // a byte waits within the timeout
int prompt_raw_mode(int on);                        // 1 when it changed the mode
int prompt_apply_action(PromptContext* context, int action, int cursor, PromptBuffer* line,
                        PromptBuffer* echo);
void prompt_help(PromptContext* context);

// The trace level of the key decoder (0 off, 1, 2), set from switch files in
// the working directory on every read_prompt call.
int prompt_trace_level();

// Buffer operations; each keeps the terminator. False when memory runs out.
bool prompt_buffer_splice(PromptBuffer* b, size_t pos, size_t remove, const char* text, size_t n);
bool prompt_buffer_insert(PromptBuffer* b, size_t pos, const char* text);
bool prompt_buffer_fill(PromptBuffer* b, char byte, size_t n); // appends n copies
bool prompt_buffer_read_file(PromptBuffer* b, const char* path);
void prompt_buffer_free(PromptBuffer* b);
inline const char* prompt_buffer_text(const PromptBuffer* b) {
    return b->data ? b->data : "";
}

// History (prompt/prompt_history.cpp).
void history_load(PromptHistory* history, const char* path);
void history_save(PromptContext* context, const char* path, int reload);
void history_add(PromptHistory* history, const char* line);
void history_list(PromptContext* context);
void history_free(PromptHistory* history);
// The working copy of one line's editing: the history and one more, empty
// entry (the new-line slot); false when memory runs out.
bool history_working_copy(const PromptHistory* history, PromptHistory* work);
// Up/Down (also Ctrl-p/Ctrl-n) and the prefix searches (Page Up/Down,
// Ctrl-w/Ctrl-s): the new current index; the line, its echo and the cursor
// change with it.
int history_step(PromptContext* context, int key, int index, PromptHistory* work,
                 PromptBuffer* line, PromptBuffer* echo, int* cursor);
int history_search_prefix(PromptContext* context, int key, int index, PromptHistory* work,
                          PromptBuffer* line, PromptBuffer* echo, int* cursor);
// "!" recall of the finished line: true when the line was replaced by an
// entry (which is then written to the output with a newline).
bool history_recall(PromptContext* context, int index, const PromptHistory* work,
                    PromptBuffer* line);
