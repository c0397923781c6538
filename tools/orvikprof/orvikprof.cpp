// orvikprof: procedure and line reports from the collector files that
// profrun writes (orvikprof_NNNN.oco, one record per line).
//
// Records: "! file N path" names source file N; "+ name T" and "- name T"
// enter and leave a procedure at T microseconds; ". file line T" starts a
// source line. Times of a procedure are total (entry to exit) and exclusive
// (less what the procedures it called took); a line's time runs from its
// record to the next line record.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Procedure {
    std::string name;
    double total = 0;
    double exclusive = 0;
    double calls = 0;
};

struct StackEntry {
    std::string name;
    double entry = 0;
    long file = 0;
    long line = 0;
};

struct LineRecord {
    long file = 0;
    long line = 0;
    double time = 0;
    double start = 0;
    double count = 0;
};

// Options, in force for every file named after them.
std::string procedure_order = "dep";
std::string line_order = "dtf";
bool reports_selected = false;
bool want_procedures = false;
bool want_lines = false;
bool headers = true;

// The call stack carries over from one file to the next.
std::vector<StackEntry> call_stack;

// What one file's records build.
struct Reader {
    std::unordered_map<long, std::string> files;
    std::vector<Procedure> procedures;
    std::unordered_map<std::string, size_t> procedure_index; // by lower-case name
    std::map<std::pair<long, long>, LineRecord> lines;
    long current_file = 0;
    long current_line = 0;
    LineRecord* current = nullptr;
    bool has_return_site = false;
    long return_file = 0;
    long return_line = 0;
    bool just_entered = false;

    static std::string folded(const std::string& name) {
        std::string key = name;
        for (char& c : key) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        return key;
    }

    Procedure& procedure(const std::string& name) {
        auto [it, added] = procedure_index.emplace(folded(name), procedures.size());
        if (added) procedures.push_back(Procedure{name});
        return procedures[it->second];
    }

    LineRecord& line_record(long file, long line) {
        LineRecord& r = lines[{file, line}];
        r.file = file;
        r.line = line;
        return r;
    }

    void close_current(double t) {
        if (current) current->time += t - current->start;
    }

    void enter(const std::string& name, double t) {
        procedure(name).calls += 1;
        call_stack.push_back(StackEntry{name, t, current_file, current_line});
        just_entered = true;
    }

    void leave(const std::string& name, double t, bool nested) {
        if (call_stack.empty()) return;
        const bool main_entry = name[0] == '(';
        if (!nested && main_entry) {
            while (!call_stack.empty() && call_stack.back().name[0] != '(')
                leave(call_stack.back().name, t, true);
            if (call_stack.empty()) return;
        }
        StackEntry e = std::move(call_stack.back());
        call_stack.pop_back();
        const double elapsed = t - e.entry;
        if (!nested) {
            has_return_site = true;
            return_file = e.file;
            return_line = e.line;
        }
        Procedure& p = procedure(name);
        p.exclusive += elapsed;
        p.total += elapsed;
        if (!call_stack.empty()) procedure(call_stack.back().name).exclusive -= elapsed;
        if (!nested && main_entry && current) {
            close_current(t);
            current = nullptr;
        }
    }

    void line(long file, long number, double t) {
        current_file = file;
        if (file == 0) return;
        current_line = number;
        if (has_return_site && file == return_file && number == return_line && number != 0) {
            has_return_site = false;
            close_current(t);
            LineRecord& r = line_record(file, number);
            r.start = t;
            current = &r;
        } else if (just_entered) {
            line_record(file, number).start = t;
            just_entered = false;
        } else {
            close_current(t);
            LineRecord& r = line_record(file, number);
            r.start = t;
            r.count += 1;
            current = &r;
        }
    }

    void record(const std::string& text) {
        if (text.empty()) return;
        switch (text[0]) {
        case '!': {
            if (text.compare(0, 7, "! file ") != 0) return;
            char* end = nullptr;
            long n = strtol(text.c_str() + 7, &end, 10);
            const char* blank = strchr(end, ' ');
            if (!blank || end == text.c_str() + 7) return;
            std::string name = blank + 1;
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            files[n] = name;
            return;
        }
        case '+':
        case '-': {
            if (text.size() < 3 || text[1] != ' ') return;
            size_t blank = text.find(' ', 2);
            if (blank == std::string::npos || blank == 2) return;
            std::string name = text.substr(2, blank - 2);
            double t = strtod(text.c_str() + blank, nullptr);
            if (text[0] == '+') {
                enter(name, t);
            } else {
                leave(name, t, false);
                just_entered = false;
            }
            return;
        }
        case '.': {
            char* p = nullptr;
            long file = strtol(text.c_str() + 1, &p, 10);
            if (p == text.c_str() + 1) return;
            char* q = nullptr;
            long number = strtol(p, &q, 10);
            if (file != 0 && q == p) return;
            double t = strtod(q, nullptr);
            line(file, number, t);
            return;
        }
        default:
            return;
        }
    }
};

std::string format_field(const char* format, double v) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

int compare_folded(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Sorts items by their key texts, ascending when the order holds "a".
template <typename T>
void sort_by_keys(std::vector<std::pair<std::string, const T*>>& keyed, const std::string& order) {
    const bool ascending = order.find('a') != std::string::npos;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        int c = compare_folded(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
}

const char* const RULE_EQUALS =
    "==============================================================================";
const char* const RULE_DASHES =
    "------------------------------------------------------------------------------";

void report(Reader& r, const char* profile_name) {
    const bool show_procedures = !reports_selected || want_procedures;
    const bool show_lines = !reports_selected || want_lines;
    if (show_procedures) {
        if (headers) {
            printf("%s\n", RULE_EQUALS);
            auto program = r.files.find(1);
            if (program != r.files.end())
                printf("   Program file:        %s\n", program->second.c_str());
            printf("   Collector data file: %s\n", profile_name);
            printf("%s\n\n", RULE_EQUALS);
            printf("      exclusive       total           times       procedure\n");
            printf("      time            time            called      name\n");
            printf("%s\n", RULE_DASHES);
        }
        // The table in name order, then sorted by the chosen keys.
        std::vector<const Procedure*> by_name;
        for (const Procedure& p : r.procedures) by_name.push_back(&p);
        std::stable_sort(by_name.begin(), by_name.end(),
                         [](const Procedure* a, const Procedure* b) {
                             return compare_folded(a->name, b->name) < 0;
                         });
        std::vector<std::pair<std::string, const Procedure*>> keyed;
        for (const Procedure* p : by_name) {
            std::string key;
            for (char c : procedure_order) {
                if (c == 'e') key += format_field("%14.6f ", p->exclusive / 1e6);
                if (c == 't') key += format_field("%14.6f ", p->total / 1e6);
                if (c == 'c') key += format_field("%14.0f ", p->calls);
                if (c == 'p') {
                    std::string name = p->name; // "%-40s " without a length limit
                    if (name.size() < 40) name.append(40 - name.size(), ' ');
                    key += name + " ";
                }
            }
            keyed.emplace_back(std::move(key), p);
        }
        sort_by_keys(keyed, procedure_order);
        for (const auto& [key, p] : keyed)
            printf("%14.6f  %14.6f  %12.0f      %s\n", p->exclusive / 1e6, p->total / 1e6, p->calls,
                   p->name.c_str());
    }
    if (show_lines && !r.lines.empty()) {
        if (headers) {
            printf("\n        time         count   line   file\n");
            printf("%s\n", RULE_DASHES);
        }
        std::vector<std::pair<std::string, const LineRecord*>> keyed;
        for (const auto& [where, l] : r.lines) {
            auto name_it = r.files.find(l.file);
            const std::string name = name_it == r.files.end() ? std::string() : name_it->second;
            std::string key;
            for (char c : line_order) {
                if (c == 't') key += format_field("%14.6f ", l.time / 1e6);
                if (c == 'c') key += format_field("%14.0f ", l.count);
                if (c == 'l') {
                    char buffer[32];
                    snprintf(buffer, sizeof buffer, "%6ld ", l.line);
                    key += buffer;
                }
                if (c == 'f') {
                    std::string padded = name;
                    if (padded.size() < 1025) padded.append(1025 - padded.size(), ' ');
                    key += padded + " ";
                }
            }
            keyed.emplace_back(std::move(key), &l);
        }
        sort_by_keys(keyed, line_order);
        for (const auto& [key, l] : keyed) {
            if (l->count <= 0) continue;
            auto name_it = r.files.find(l->file);
            printf("%14.6f  %10.0f  %5ld   %s\n", l->time / 1e6, l->count, l->line,
                   name_it == r.files.end() ? "" : name_it->second.c_str());
        }
    }
    if (headers) printf("\n");
}

bool ends_with_oco(const char* name) {
    size_t n = strlen(name);
    return n >= 3 && strcmp(name + n - 3, "oco") == 0;
}

int read_profile(const char* name) {
    if (!ends_with_oco(name)) {
        fprintf(stderr,
                "Error: Incorrect file type: %s. orvikprof acts on files ending in .oco created by "
                "profrun.\n",
                name);
        return 1;
    }
    FILE* f = fopen(name, "r");
    if (!f) {
        fprintf(stderr, "Error: Cannot open file: %s\n", name);
        return 1;
    }
    Reader reader;
    std::string line;
    char chunk[4096];
    while (fgets(chunk, sizeof chunk, f)) {
        line += chunk;
        if (line.back() != '\n' && !feof(f)) continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        reader.record(line);
        line.clear();
    }
    if (!line.empty()) reader.record(line);
    fclose(f);
    report(reader, name);
    fflush(stdout);
    return 0;
}

void usage() {
    static const char* const lines[] = {
        "Usage: orvikprof [flags] profile_data_file ...",
        "",
        "          -p         # profile procedure calls",
        "          -l         # profile by line numbers",
        "          -h         # suppress headers",
        "",
        "          -sp order  # procedure call sort order where order",
        "                     # contains one or more of the folllowing:",
        "",
        "                e     exclusive time",
        "                t     total time",
        "                c     number of times called",
        "                p     procedure name",
        "",
        "                a     ascending order",
        "                d     descending order (default)",
        "",
        "                Columns are sorted all ascending or all descending.",
        "",
        "          -sl order  # line number sort order where order",
        "                     # contains one or more of the folllowing:",
        "",
        "                t     time spent on line",
        "                c     number of times line was executed",
        "                f     file name",
        "                l     line number",
        "",
        "                a     ascending order",
        "                d     descending order (default)",
        "",
        "                Columns are sorted all ascending or all descending.",
        "",
        "       The default, with no flags is:  -pl -sp dep -sl dtf",
        "",
    };
    fprintf(stderr, "\n");
    fprintf(stderr, "ORVIK Profiler (orvikprof) Version 26.1, build " __DATE__ "\n");
    fprintf(stderr, "Copyright (C) 2026 the Orvik developers.\n");
    fprintf(stderr, "\n");
    for (const char* l : lines) fprintf(stderr, "%s\n", l);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (strcmp(word, "-sp") == 0 || strcmp(word, "-sl") == 0) {
            const char* order = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!order || strlen(order) > 5) {
                fprintf(stderr, "Illegal argument: %s %s\n", word, order ? order : "(null)");
                return 1;
            }
            (word[2] == 'p' ? procedure_order : line_order) = order;
            ++i;
        } else if (word[0] == '-') {
            if (strchr(word, 'p')) {
                want_procedures = true;
                reports_selected = true;
            }
            if (strchr(word, 'l')) {
                want_lines = true;
                reports_selected = true;
            }
            if (strchr(word, 'h')) headers = false;
        } else if (read_profile(word) != 0) {
            return 1;
        }
    }
    return 0;
}
