// orvikprof: procedure and line reports from the collector files that
// profrun writes (orvikprof_NNNN.oco, one record per line).
//
// Exit status: 0 when every file was read to its end; 1 after the usage text
// or an error (a bad argument, a file that is not a collector file or cannot
// be read, a report that cannot be written), the words after it not processed; 2 when every file
// was reported but one or more of them ended early (the run that wrote it was cut short).
#include <cstdio>
#include <cstring>

#include "profile.h"

namespace {

using orvikprof::FileState;

constexpr int EXIT_ENDED_EARLY = 2;

// Options, in force for every file named after them.
std::string procedure_order = "dep";
std::string line_order = "dtf";
bool reports_selected = false;
bool want_procedures = false;
bool want_lines = false;
bool headers = true;

bool ends_with_oco(const char* name) {
    size_t n = strlen(name);
    return n >= 3 && strcmp(name + n - 3, "oco") == 0;
}

// Reads and reports one file: 0 when it was whole, 1 after an error,
// EXIT_ENDED_EARLY when its records stop before the run's end.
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
    orvikprof::Profile profile;
    const FileState state = orvikprof::read_collector_file(f, profile);
    fclose(f);
    if (state == FileState::ReadFailed) {
        fprintf(stderr, "Error: Cannot read file: %s\n", name);
        return 1;
    }
    if (state == FileState::NotCollector) {
        fprintf(stderr, "Error: Not a collector file: %s\n", name);
        return 1;
    }
    orvikprof::ReportOptions options;
    options.procedure_order = procedure_order;
    options.line_order = line_order;
    options.procedures = !reports_selected || want_procedures;
    options.lines = !reports_selected || want_lines;
    options.headers = headers;
    orvikprof::print_reports(profile, name, options);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "Error: Cannot write the report of %s\n", name);
        return 1;
    }
    if (state == FileState::EndedEarly) {
        fprintf(stderr,
                "Warning: Collector file ended early: %s. What was still open is closed at its "
                "last time.\n",
                name);
        return EXIT_ENDED_EARLY;
    }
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
    int status = 0;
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
        } else if (int rc = read_profile(word)) {
            if (rc == 1) return 1;
            status = rc;
        }
    }
    return status;
}
