// The interactive command "browse": finds where a symbol of the active
// libraries is defined (names may hold wildcards; several matches are listed
// and one is picked by its number) and opens that source file in the user's
// editor at the symbol's heading. The editor is started with an argument
// vector, the file its own argument, so that no file name read from a
// library index can change the command.
#include "browse.h"

#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "enorvik.h"
#include "library.h"
#include "paths.h"
#include "workspace.h"

namespace {
constexpr int PATTERN_MAX = 255;
constexpr size_t HEADING_NAME_MAX = 32;

WorkspaceInfo_struct* program_workspace(ProgramHandle_struct* program) {
    if (!program || !program->info || !program->info->workspace) return nullptr;
    return program->info->workspace->info;
}

bool starts_with_nocase(const char* line, const std::string& prefix) {
    return strncasecmp(line, prefix.c_str(), prefix.size()) == 0;
}

// One line of standard input (at most 255 characters), its line end
// removed; false at the end of input.
bool read_browse_line(std::string* text) {
    char buffer[PATTERN_MAX + 2];
    if (!fgets(buffer, sizeof buffer, stdin)) return false;
    size_t n = strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') {
        buffer[--n] = '\0';
    } else {
        // The rest of an overlong line is not a second answer.
        int c;
        while ((c = getchar()) != EOF && c != '\n') {
        }
    }
    text->assign(buffer, n);
    return true;
}

bool is_list_number(const std::string& text, size_t count, size_t* index) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const unsigned long n = strtoul(text.c_str(), nullptr, 10);
    if (n < 1 || n > count) return false;
    *index = n - 1;
    return true;
}

// Opens the editor at a located symbol or at a file found by name: true
// when either was found.
bool open_name(const std::string& name, ProgramHandle_struct* program) {
    WorkspaceInfo_struct* ws = program_workspace(program);
    std::string file;
    int line = 0;
    if (locate_symbol_source(&file, &line, name.c_str(), program) != 0) {
        if (!ws || find_source_file(&file, name.c_str(), ws) != 0) return false;
        line = 0;
    }
    edit_source_file(ws && ws->alt_editor[0] ? ws->alt_editor : "vi", file.c_str(), line);
    return true;
}
} // namespace

int match_wildcard(const char* pattern, const char* text) {
    for (;;) {
        char p = *pattern;
        if (p == '*') {
            // "*?" is "?*": each ? among the stars takes one character first.
            for (; *pattern == '*' || *pattern == '?'; ++pattern)
                if (*pattern == '?' && !*text++) return 0;
            if (!*pattern) return 1;
            for (const char* t = text;; ++t) {
                if (match_wildcard(pattern, t)) return 1;
                if (!*t) return 0;
            }
        }
        if (!p) return *text == '\0';
        if (!*text) return 0;
        if (p == '?') {
            ++pattern;
            ++text;
            continue;
        }
        if (p == '\\' && (pattern[1] == '*' || pattern[1] == '?' || pattern[1] == '\\'))
            p = *++pattern;
        if (std::tolower(static_cast<unsigned char>(p)) !=
            std::tolower(static_cast<unsigned char>(*text)))
            return 0;
        ++pattern;
        ++text;
    }
}

std::string trim_copy(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> collect_matching_names(const char* pattern,
                                                ProgramHandle_struct* program) {
    std::vector<std::string> names;
    const std::string trimmed = trim_copy(pattern ? pattern : "");
    WorkspaceInfo_struct* ws = program_workspace(program);
    if (trimmed.empty() || !ws || !ws->libraries) return names;
    pLibd* libd = ws->libraries;
    rwlock_read_lock(&libd->lock);
    for (int32_t i = 0; i < libd->symbol_count; ++i)
        if (match_wildcard(trimmed.c_str(), libd->symbols[i].name))
            names.emplace_back(libd->symbols[i].name);
    rwlock_unlock(&libd->lock);
    auto nocase_less = [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    };
    std::stable_sort(names.begin(), names.end(), nocase_less);
    // Of neighbours equal but for letter case the later one stays.
    std::vector<std::string> unique;
    for (size_t i = 0; i < names.size(); ++i)
        if (i + 1 == names.size() || strcasecmp(names[i].c_str(), names[i + 1].c_str()) != 0)
            unique.push_back(names[i]);
    return unique;
}

int find_source_file(std::string* out, const char* name, WorkspaceInfo_struct* ws) {
    char path[KPATH_BUFFER];
    if (strlen(name) >= sizeof path - 1) return 1;
    snprintf(path, sizeof path, "%s", name);
    if (strchr(name, '/')) {
        if (normalize_path(path) != 0 || access(path, F_OK) != 0) return 1;
    } else if (find_file_on_path(ws->src_path_effective ? ws->src_path_effective : ws->src_path,
                                 path) == 0) {
        return 1;
    }
    *out = path;
    return 0;
}

int locate_symbol_source(std::string* file, int* line, const char* name,
                         ProgramHandle_struct* program) {
    WorkspaceInfo_struct* ws = program_workspace(program);
    if (!ws) return 1;
    std::string source;
    bool found = false;
    if (pLibd* libd = ws->libraries) {
        LibraryIndexEntry key{};
        snprintf(key.name, sizeof key.name, "%s", name);
        rwlock_read_lock(&libd->lock);
        const LibraryIndexEntry* e = library_index_symbol(ws->declare_warn, libd, &key, 0);
        if (e && e->file >= 0 && e->file < libd->file_count) {
            source = libd->files[e->file].path;
            found = true;
        }
        rwlock_unlock(&libd->lock);
    }
    if (!found) {
        // Autoload (with autodelete) finds a symbol in the file of its name.
        if (ws->autoload != 1 || strchr(name, '/') || strchr(name, '.')) return 1;
        if (find_source_file(&source, (std::string(name) + ".o").c_str(), ws) != 0) return 1;
    }
    FILE* f = fopen(source.c_str(), "r");
    if (!f) return 1;
    *file = source;
    *line = 0;
    const std::string short_name(name, strnlen(name, HEADING_NAME_MAX));
    const std::string star = "**> " + short_name, slash = "//> " + short_name;
    char text[1024];
    for (int n = 1; fgets(text, sizeof text, f); ++n) {
        if (starts_with_nocase(text, star) || starts_with_nocase(text, slash)) {
            *line = n;
            break;
        }
        // A line longer than the buffer counts once.
        while (!strchr(text, '\n') && fgets(text, sizeof text, f)) {
        }
    }
    fclose(f);
    return 0;
}

std::vector<std::string> editor_arguments(const char* editor, const char* file, int line) {
    std::vector<std::string> args;
    if (strcmp(editor, "vi") == 0) {
        args = {"vi", "-c", std::to_string(line)};
    } else {
        // The setting may name the editor with options of its own.
        std::istringstream words(editor);
        for (std::string w; words >> w;) args.push_back(w);
    }
    args.emplace_back(file);
    return args;
}

int edit_source_file(const char* editor, const char* file, int line) {
    std::vector<std::string> args = editor_arguments(editor, file, line);
    if (args.size() < 2) return -1;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void browse_symbols(const char* pattern, ProgramHandle_struct* program) {
    if (!program) return;
    std::string text = pattern ? pattern : "";
    std::vector<std::string> pending;
    bool prompt = text.empty();
    for (;;) {
        if (prompt) {
            fputs("\nBrowse: ", stdout);
            fflush(stdout);
            if (!read_browse_line(&text)) break;
            fputs("\n", stdout);
            if (text.empty()) break;
        }
        prompt = true;
        size_t pick;
        if (!pending.empty() && is_list_number(text, pending.size(), &pick)) text = pending[pick];
        pending.clear();
        std::vector<std::string> names = collect_matching_names(text.c_str(), program);
        if (names.empty()) {
            if (!open_name(text, program)) printf("%s: no match found\n", text.c_str());
        } else if (names.size() == 1) {
            if (!open_name(names[0], program))
                printf("%s: no source file found\n", names[0].c_str());
        } else {
            for (size_t i = 0; i < names.size(); ++i)
                printf("%4d. %s\n", int(i + 1), names[i].c_str());
            pending = std::move(names);
        }
        fflush(stdout);
    }
}
