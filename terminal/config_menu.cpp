// The interactive command "config": text menus that change the run and
// compile settings of the workspace for the rest of the process (nothing is
// written back to the configuration file).
#include "config_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workspace.h"

namespace {

// The sign of n chooses the line end: 20 prints twenty "=" and stays on the line, -20 prints the
// same twenty and ends it. Zero prints nothing.
void print_rule(int n) {
    for (int i = 0; i < (n < 0 ? -n : n); ++i) fputc('=', stdout);
    if (n < 0) fputc('\n', stdout);
}

// Centres the title, with a blank on each side, in a rule of the given width. "Run Menu" has 8
// characters, so a width of 50 leaves 40, 20 on each side; an odd remainder puts the extra "=" on
// the right. A width too small for title and blanks is raised to fit them, and an empty title
// gives a blank line.
void print_title_rule(int width, const char* title) {
    const int l = int(strlen(title));
    if (width <= l + 1) width = l + 2;
    if (*title) {
        const int left = (width - (l + 2)) / 2;
        print_rule(left);
        printf(" %s ", title);
        print_rule(width - left - l - 2);
    }
    fputc('\n', stdout);
}

void print_heading(int width, const char* title) {
    fputc('\n', stdout);
    print_rule(-width);
    print_title_rule(width, title);
    print_rule(-width);
}

const char* on_off_label(int value) {
    return value ? "[ On ]" : "[ Off ]";
}

// Takes the stored level, which starts at 0, not the menu number, which starts at 1.
const char* trace_label(int value) {
    switch (value) {
    case 0:
        return "[ Off ]";
    case 1:
        return "[ File ]";
    case 2:
        return "[ Line ]";
    default:
        return "[ Symbol ]";
    }
}

// The sub-menu's heading: the entry and its label framed by two rules.
void print_entry_heading(const char* entry, const char* label) {
    const std::string text = std::string(entry) + " - " + label;
    printf("\n");
    print_rule(-int(text.size()));
    printf("%s\n", text.c_str());
    print_rule(-int(text.size()));
}

} // namespace

// Returns a number from 1 to highest, or 0 to leave. An empty line, anything starting with "q" or
// "Q" and the end of input all give 0, so a menu cannot loop on exhausted input.
int read_menu_selection(int highest) {
    fputs("\n   Q - Quit\n\n", stdout);
    print_rule(-29);
    for (;;) {
        fputs("Please enter selection [ Q ]: ", stdout);
        fflush(stdout);
        char answer[10];
        if (!fgets(answer, sizeof answer, stdin)) return 0;
        const size_t n = strlen(answer);
        if (n > 0 && answer[n - 1] == '\n') answer[n - 1] = '\0';
        if (!answer[0] || answer[0] == 'q' || answer[0] == 'Q') return 0;
        // Text without a leading number becomes 0, which the range test rejects, and the question
        // is asked again.
        const int number = atoi(answer);
        if (number >= 1 && number <= highest) return number;
        fputs("[Invalid] ", stdout);
    }
}

// Returns 1 for on, 2 for off and 0 for no change. Callers must test for 0 before turning the
// answer into a setting.
int ask_on_off(const char* entry, const char* label) {
    print_entry_heading(entry, label);
    fputs("\n   1 - On\n\n   2 - Off\n", stdout);
    return read_menu_selection(2);
}

// Returns the new level plus one, so that 0 stays free to mean no change: 3 stands for "Line",
// stored as 2.
int ask_trace_level(const char* entry, const char* label) {
    print_entry_heading(entry, label);
    fputs("\n   1 - Off\n\n   2 - File\n\n   3 - Line\n\n   4 - Symbol\n", stdout);
    return read_menu_selection(4);
}

void show_run_menu(WorkspaceInfo_struct* ws) {
    struct Entry {
        const char* name;
        int32_t* value;
    };
    // The entries point into the workspace, so a choice takes effect at once and the next pass
    // shows it.
    const Entry entries[] = {
        {"Translator", &ws->translator},
        {"Translator line number tracking", &ws->transtrack},
        {"Line number tracking", &ws->line_numbers},
    };
    for (;;) {
        print_heading(50, "Run Menu");
        int i = 0;
        for (const Entry& e : entries)
            printf("\n   %i - %-35.35s %s\n", ++i, e.name, on_off_label(*e.value));
        // The limit must equal the number of entries, as the choice less one is used as the index.
        const int choice = read_menu_selection(3);
        if (choice == 0) return;
        const Entry& e = entries[choice - 1];
        const int r = ask_on_off(e.name, on_off_label(*e.value));
        if (r) *e.value = r == 1 ? 1 : 0;
    }
}

void show_compile_menu(WorkspaceInfo_struct* ws) {
    // The order here fixes the menu numbers; the labels below and the cases of the switch must
    // follow it.
    const char* names[] = {"Autoload",     "Autodelete",       "ORVIK Library",
                           "User Library", "Declare Warnings", "Compiler Trace"};
    for (;;) {
        print_heading(50, "Compile Menu");
        // Built anew on each pass, since one choice can change two labels. Autoload holds 0 for
        // off, 1 for on with autodelete and 2 for on without it.
        const char* labels[] = {on_off_label(ws->autoload != 0), on_off_label(ws->autoload == 1),
                                on_off_label(ws->orvik_lib),     on_off_label(ws->user_lib),
                                on_off_label(ws->declare_warn),  trace_label(ws->compiler_trace)};
        for (int i = 0; i < 6; ++i) printf("\n   %i - %-35.35s %s\n", i + 1, names[i], labels[i]);
        const int choice = read_menu_selection(6);
        if (choice == 0) return;
        // The trace has four levels instead of on and off, so it is dealt with before the common
        // question.
        if (choice == 6) {
            const int r = ask_trace_level(names[5], labels[5]);
            if (r) ws->compiler_trace = r - 1;
            continue;
        }
        const int r = ask_on_off(names[choice - 1], labels[choice - 1]);
        if (!r) continue;
        const bool on = r == 1;
        switch (choice) {
        case 1:
            // Autoload on keeps an autodelete setting; off turns both off.
            if (on) {
                // Only 0 moves to 2; a value of 1 is left alone so that autodelete is not lost.
                if (ws->autoload == 0) ws->autoload = 2;
            } else {
                ws->autoload = 0;
            }
            break;
        case 2:
            // Autodelete needs autoload; turning it off keeps autoload on.
            if (on)
                ws->autoload = 1;
            else
                ws->autoload = ws->autoload != 0 ? 2 : 0;
            break;
        case 3:
            ws->orvik_lib = on;
            break;
        case 4:
            ws->user_lib = on;
            break;
        // Only 5 arrives here: 0 and 6 were handled above, and read_menu_selection returns nothing
        // higher.
        default:
            ws->declare_warn = on;
            break;
        }
    }
}

// Leaving a sub-menu comes back to this loop; leaving this menu returns to the caller.
void show_config_menu(WorkspaceInfo_struct* ws) {
    for (;;) {
        print_heading(40, "Configuration Menu");
        fputs("\n   1 - Run Options\n\n   2 - Compile Options\n", stdout);
        const int choice = read_menu_selection(2);
        if (choice == 0) {
            fputc('\n', stdout);
            return;
        }
        if (choice == 1)
            show_run_menu(ws);
        else
            show_compile_menu(ws);
    }
}
