// Date-format guessing: a fixed table of 42 date patterns and their formats,
// compiled once into one anchored, case-insensitive RE2 set; the format of one
// cell, the format of a column chosen by a vote with a threshold, and the
// engine's entry over a string or string-array value.
#include <re2/re2.h>
#include <re2/set.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "dynarray.h"
#include "import_sniff.h"

namespace {

// Four-digit years run from 1800 to 2299; two-digit years and bare times are
// not range-checked.
const char* const kPatternTable[][2] = {
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01]))", "%Y%m%d"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012]))", "%Y%m"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2})", "%d-%m-%Y"},
    {R"((0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])-(1[89]|2[0-2])\d{2})", "%m-%d-%Y"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01]))", "%Y-%m-%d"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012]))", "%Y-%m"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2})", "%m/%d/%Y"},
    {R"((0?[1-9]|[12][0-9]|3[01])/(0?[1-9]|1[012])/(1[89]|2[0-2])\d{2})", "%d/%m/%Y"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/\d{2})", "%m/%d/%y"},
    {R"((0?[1-9]|[12][0-9]|3[01])/(0?[1-9]|1[012])/\d{2})", "%d/%m/%y"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01]))", "%Y/%m/%d"},
    {R"((0?[1-9]|[12][0-9]|3[01])\s[a-z]{3,}\s(1[89]|2[0-2])\d{2})", "%d %B %Y"},
    {R"((1[89]|2[0-2])\d{2}Q\d)", "%YQ%q"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{9})", "%Y%m%d %H%M%S%L"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\d{4})", "%Y%m%d%H%M"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{4})", "%Y%m%d %H%M"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})",
     "%d-%m-%Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2})",
     "%Y-%m-%d %H:%M"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})",
     "%m/%d/%Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2})",
     "%Y/%m/%d %H:%M"},
    {R"(\d{1,2}\s[a-z]{3,}\s(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})", "%d %B %Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\d{6})", "%Y%m%d%H%M%S"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{6})", "%Y%m%d %H%M%S"},
    {R"(\d{1,2}:\d{2}:\d{2})", "%H:%M:%S"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})",
     "%d-%m-%Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2})",
     "%Y-%m-%d %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2}[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%Y-%m-%d %H:%M:%S%z"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2}\.\d{1,3})",
     "%Y-%m-%d %H:%M:%S.%L"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2}\s[AP]M)",
     "%m/%d/%Y %I:%M:%S %p"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})",
     "%m/%d/%Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2})",
     "%Y/%m/%d %H:%M:%S"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2}\.\d{1,3})",
     "%m/%d/%Y %H:%M:%S.%L"},
    {R"((0?[1-9]|[12][0-9]|3[01])\s[a-z]{3,}\s(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})",
     "%d %B %Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2})", "%FT%H:%M"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%MT%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2})",
     "%FT%H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%ST%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%S%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d{1,3})",
     "%FT%H:%M:%S.%L"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d{1,3}[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%S.%L%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d{1,3}T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%S.%LT%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d{1,3}Z)",
     "%FT%H:%M:%S.%LZ"},
};
constexpr int kPatternCount = int(sizeof kPatternTable / sizeof kPatternTable[0]);

// The compiled patterns and, at the same index, the format each stands for. Both members follow
// the order of the table, so an index reported by the set can be used directly on formats.
struct DatePatternSet {
    std::unique_ptr<RE2::Set> set;
    std::vector<std::string> formats;
};

// Written once by date_pattern_set_init and only read afterwards, which is why matching takes no
// lock. The set pointer is null until then, so a function that matches has to run the
// initialisation first.
DatePatternSet g_patterns;
std::once_flag g_patterns_once;

// Case is ignored so that [a-z]{3,} accepts "March" or "MAR" and [AP]M accepts "pm". The
// parentheses in the table serve alternation only and nothing reads a submatch, so capturing is
// off. With error logging off, a pattern that RE2 rejects shows up only in the result and error
// text of Add.
RE2::Options pattern_options() {
    RE2::Options o;
    o.set_case_sensitive(false);
    o.set_never_capture(true);
    o.set_log_errors(false);
    return o;
}

// Indices of the patterns matching the whole text, into matches (reused).
void match_patterns(std::string_view text, std::vector<int>* matches) {
    matches->clear();
    // The set is anchored at both ends, so a blank before or after a date is enough to match
    // nothing. One text can match several patterns: "03-04-2024" fits both %d-%m-%Y and %m-%d-%Y.
    g_patterns.set->Match(re2::StringPiece(text.data(), text.size()), matches);
}

// The format with the highest count; ties go to the pattern earlier in the
// table, so the outcome does not depend on a hash table's order.
const std::string* best_format(const std::map<int, int32_t>& counts, int32_t* best_count) {
    const std::string* best = nullptr;
    *best_count = 0;
    for (const auto& [index, count] : counts) {
        // The map is walked in ascending index and only a strictly larger count replaces the best,
        // which is what favours the earlier row. Using >= here would turn every tie round, for
        // instance reading "03/04/2024" as %d/%m/%Y instead of %m/%d/%Y.
        if (!best || count > *best_count) {
            best = &g_patterns.formats[size_t(index)];
            *best_count = count;
        }
    }
    // Points into g_patterns.formats, so it stays valid after the call and must not be freed; null
    // when no pattern was counted.
    return best;
}

} // namespace

// Pairs of pattern and format in table order. Reads the constant table alone, so it works without
// the compiled set.
std::vector<std::pair<std::string, std::string>> date_format_patterns() {
    std::vector<std::pair<std::string, std::string>> table;
    table.reserve(kPatternCount);
    for (const auto& row : kPatternTable) table.emplace_back(row[0], row[1]);
    return table;
}

// Cheap to repeat: callers after the first find the work done, and threads arriving during it wait
// until it is finished.
void date_pattern_set_init() {
    std::call_once(g_patterns_once, [] {
        auto set = std::make_unique<RE2::Set>(pattern_options(), RE2::ANCHOR_BOTH);
        std::vector<std::string> formats;
        for (const auto& row : kPatternTable) {
            std::string error;
            // Add numbers the patterns from 0 in the order they are added, and that number is what
            // Match reports. A rejected pattern gets no number, so each row has to be valid RE2
            // syntax (no look-around or back-references) for the formats pushed below to stay
            // aligned.
            set->Add(row[0], &error);
            formats.emplace_back(row[1]);
        }
        // Has to come after the last Add and before the first Match.
        set->Compile();
        // The globals are filled only at the end: if an allocation throws earlier, they stay
        // empty, and call_once lets the next caller try again.
        g_patterns.formats = std::move(formats);
        g_patterns.set = std::move(set);
    });
}

// Each matching pattern counts once here, so the choice is simply the matching row that stands
// first in the table. An empty string means no match. Only the shape is checked, not the calendar:
// "2024-02-31" still yields %Y-%m-%d.
std::string cell_date_format(std::string_view text) {
    date_pattern_set_init();
    std::vector<int> matches;
    matches.reserve(kPatternCount);
    match_patterns(text, &matches);
    std::map<int, int32_t> counts;
    for (int i : matches) ++counts[i];
    int32_t count = 0;
    const std::string* best = best_format(counts, &count);
    return best ? *best : std::string();
}

// Each value votes for every pattern it matches, so unambiguous values settle the ambiguous ones.
// For "03-04-2024" and "04-25-2024", %d-%m-%Y gets one vote and %m-%d-%Y two, so the latter wins
// although it stands later in the table.
std::string guess_date_formats(const std::vector<std::string>& values, double share) {
    date_pattern_set_init();
    std::vector<int> matches;
    matches.reserve(kPatternCount);
    std::map<int, int32_t> counts; // all formats are distinct: one count per pattern
    for (const std::string& v : values) {
        match_patterns(v, &matches);
        for (int i : matches) ++counts[i];
    }
    int32_t count = 0;
    const std::string* best = best_format(counts, &count);
    if (!best) return {};
    // The share is taken of all values, including empty and unmatched ones, and is cut to a whole
    // number: 30 values at 0.15 give 4.5, so 4 votes suffice. With 6 values the threshold is 0,
    // but the null check above still demands one match.
    const auto threshold = int32_t(double(values.size()) * share);
    return count >= threshold ? *best : std::string();
}

// Returns the size of the chosen format including its terminator, so 1 stands for "no format
// found". For a missing value or one that is neither a string nor a string array it returns -1 and
// leaves *format untouched.
int32_t guess_value_date_format(const ValueDescriptor* value, char** format) {
    if (!value || !value->data) return -1;
    const int code = type_code(value);
    if (code != STRING && code != STRARRAY) return -1;
    std::vector<std::string> texts;
    try {
        if (code == STRING) {
            const auto* p = static_cast<const char*>(value->data);
            // For a single string cols counts the terminator, which must be left out because the
            // anchored patterns would not match past it. A cols of 0 gives an empty text.
            texts.emplace_back(p, size_t(value->cols > 0 ? value->cols - 1 : 0));
        } else {
            const int64_t n = value->rows * value->cols;
            texts.reserve(size_t(n));
            for (int64_t k = 0; k < n; ++k)
                texts.emplace_back(value_string_ptr_at(value, k),
                                   size_t(value_string_length_at(value, k)));
        }
        // For a single string the threshold comes to int(1 * 0.15) = 0, so one matching pattern is
        // enough.
        const std::string chosen = guess_date_formats(texts, 0.15);
        *format = copy_string_for_symbol_ex(chosen.c_str(), chosen.size() + 1);
        return int32_t(chosen.size() + 1);
    } catch (const std::bad_alloc&) {
        *format = nullptr;
        // Running out of memory gives the same size as an empty format; the null pointer tells the
        // two apart.
        return 1;
    }
}
