// The procedure and line reports of one collector file, each sorted by the
// key texts that the order letters build.
#include <algorithm>
#include <cstdio>

#include "profile.h"

namespace orvikprof {

namespace {

// Numbers are right-aligned with blanks, so comparing the texts compares the numbers as long as
// they fit the width. With "%14.6f ", 2.5 gets six leading blanks and 10.25 five; in the sixth
// column a blank meets "1" and 2.5 sorts lower.
std::string format_field(const char* format, double v) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Folds only the letters A to Z and compares bytes as unsigned, so bytes above 127 sort after
// ASCII. When one text is the start of the other, the shorter one comes first.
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
    // Only "a" is looked for, at any place in the order: "d" is never tested, and an order with
    // neither letter sorts descending.
    const bool ascending = order.find('a') != std::string::npos;
    // Stability matters: items with equal keys keep the order they came in, in both directions, so
    // the callers decide ties by how they fill the list.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        int c = compare_folded(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
}

const char* const RULE_EQUALS =
    "==============================================================================";
const char* const RULE_DASHES =
    "------------------------------------------------------------------------------";

void print_procedures(const Profile& r, const char* profile_name, const ReportOptions& options) {
    if (options.headers) {
        printf("%s\n", RULE_EQUALS);
        // Source file number 1 is taken as the program; without a record for it the line is left
        // out.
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
    std::stable_sort(by_name.begin(), by_name.end(), [](const Procedure* a, const Procedure* b) {
        return compare_folded(a->name, b->name) < 0;
    });
    std::vector<std::pair<std::string, const Procedure*>> keyed;
    for (const Procedure* p : by_name) {
        std::string key;
        // The first letter weighs most, and letters without a test here, such as "d", add nothing.
        // "dep" compares exclusive time first and then the name, and since one direction covers
        // the whole key, equal times list their names from Z to A.
        for (char c : options.procedure_order) {
            if (c == 'e') key += format_field("%14.6f ", p->exclusive / 1e6);
            if (c == 't') key += format_field("%14.6f ", p->total / 1e6);
            if (c == 'c') key += format_field("%14.0f ", p->calls);
            if (c == 'p') {
                std::string name = p->name; // "%-40s " without a length limit
                // Padding keeps the fields of later letters in the same columns for names of up to
                // 40 characters.
                if (name.size() < 40) name.append(40 - name.size(), ' ');
                key += name + " ";
            }
        }
        keyed.emplace_back(std::move(key), p);
    }
    sort_by_keys(keyed, options.procedure_order);
    for (const auto& [key, p] : keyed)
        printf("%14.6f  %14.6f  %12.0f      %s\n", p->exclusive / 1e6, p->total / 1e6, p->calls,
               p->name.c_str());
}

void print_lines(const Profile& r, const ReportOptions& options) {
    if (options.headers) {
        printf("\n        time         count   line   file\n");
        printf("%s\n", RULE_DASHES);
    }
    auto file_name = [&r](long file) {
        auto it = r.files.find(file);
        return it == r.files.end() ? std::string() : it->second;
    };
    std::vector<std::pair<std::string, const LineRecord*>> keyed;
    // The map runs by file number, then line number, which is the order that lines with equal keys
    // keep.
    for (const auto& [where, l] : r.lines) {
        std::string key;
        for (char c : options.line_order) {
            if (c == 't') key += format_field("%14.6f ", l.time / 1e6);
            if (c == 'c') key += format_field("%14.0f ", l.count);
            if (c == 'l') {
                char buffer[32];
                snprintf(buffer, sizeof buffer, "%6ld ", l.line);
                key += buffer;
            }
            if (c == 'f') {
                std::string padded = file_name(l.file);
                // Blanks bring the names to one width so that a letter after "f" still compares
                // column by column. Each key holds over a thousand bytes when the order has an
                // "f".
                if (padded.size() < 1025) padded.append(1025 - padded.size(), ' ');
                key += padded + " ";
            }
        }
        keyed.emplace_back(std::move(key), &l);
    }
    sort_by_keys(keyed, options.line_order);
    for (const auto& [key, l] : keyed) {
        // The reader makes an entry without counting it for the first line record after a
        // procedure entry. A line seen only that way has count 0 and gets no row.
        if (l->count <= 0) continue;
        printf("%14.6f  %10.0f  %5ld   %s\n", l->time / 1e6, l->count, l->line,
               file_name(l->file).c_str());
    }
}

} // namespace

void print_reports(const Profile& profile, const char* profile_name, const ReportOptions& options) {
    if (options.procedures) print_procedures(profile, profile_name, options);
    // Without line records even the headers of the line report are left out.
    if (options.lines && !profile.lines.empty()) print_lines(profile, options);
    if (options.headers) printf("\n");
}

} // namespace orvikprof
