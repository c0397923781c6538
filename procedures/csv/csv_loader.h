// The delimited-text loader's state: the growing buffers a read fills, the
// records' shapes, the report, and the Loader that reads a file (or a part
// of one, on a thread of its own) into them. csvload.cpp reads records;
// csv_parts.cpp reads a large file in parts and joins them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/procedures.h"
#include "csv/csv_coder.h"
#include "csv/csv_lines.h"

namespace csvload {

using csv::Coder;
using procs::SaEntry;

// The place of each check, shown in its message so that two checks that
// raise one code can be told apart.
enum Where : int {
    AT_FILE_NAME = 101,
    AT_MODE = 102,
    AT_DEFAULT_KIND = 103,
    AT_LIST_0 = 104,
    AT_LIST_1 = 105,
    AT_LIST_2 = 106,
    AT_NO_FIELDS = 107,
    AT_SEPARATOR = 108,
    AT_QUOTE = 109,
    AT_SEPARATOR_IS_QUOTE = 110,
    AT_SKIP = 111,
    AT_HEADER_MODE = 112,
    AT_FIRST_ROW = 113,
    AT_ROW_COUNT = 114,
    AT_NOTHING = 115,
    AT_HEADER_CELLS = 116,
    AT_TABLE_CELLS = 117,
    AT_STRING_CELLS = 118,
    AT_MATRIX_CELLS = 119,
    AT_LIST_ELEMENT = 120,
    AT_COLLISION_0_1 = 121,
    AT_COLLISION_0_2 = 122,
    AT_COLLISION_1_2 = 123,
    AT_KIND_TABLE = 124,
    AT_OPEN = 201,
    AT_LINE_BUFFER = 202,
    AT_SKIPPED_LINES = 203,
    AT_HEADER_LINE = 204,
    AT_FIRST_ROWS = 205,
    AT_DATA_LINE = 206,
    AT_UNCLOSED_TEXT = 301,
    AT_AFTER_TEXT = 302,
    AT_UNCLOSED_NUMBER = 303,
    AT_AFTER_NUMBER = 304,
    AT_FIELD_STORE = 305,
    AT_TABLE_GROWTH = 306,
    AT_RECORD_STORE = 307,
    AT_NUL_BYTE = 308,
    AT_PREVIOUS_RECORD = 401,
    AT_HEADER_NAMES = 402,
    AT_FINAL_CHECK = 403,
    AT_RESULTS = 404,
};

constexpr uint64_t LINE_BUFFER = 1000000;

// A size grown by factor/10 plus extra, saturating instead of wrapping.
inline uint64_t grown(uint64_t capacity, int factor, uint64_t extra) {
    const double g = double(capacity) * factor / 10.0 + double(extra);
    return g >= 1.8e19 ? UINT64_MAX : uint64_t(g);
}

inline void* resize(void* p, uint64_t count, uint64_t elem) {
    uint64_t bytes;
    if (__builtin_mul_overflow(count ? count : 1, elem, &bytes)) return nullptr;
    return std::realloc(p, bytes);
}

// One record's counts: fields sent to the string result, to the matrix, all
// selected fields, and whether the line ended with a separator not followed
// by a field.
struct RecordEntry {
    int64_t strings;
    int64_t cells;
    int64_t total;
    int32_t trailing;
    int32_t unused;
};
static_assert(sizeof(RecordEntry) == 32);

// Equal record entries one after another are kept once with their number:
// a rectangular file is a single run.
struct RecordRun {
    RecordEntry entry;
    uint64_t count;
};

// The report: codes r x 5 and texts r x 2, in the caller's cells.
struct Report {
    double* codes = nullptr;
    char* texts = nullptr;
    uint64_t rows = 0;
    uint64_t text_elements = 0;
};

// Appends one report row and returns code (3 when the row cannot be made).
int csv_record_error(void* code_cell, void* text_cell, void* count_cell, Report* report, int code,
                     int64_t line, int64_t position, int64_t record, int64_t field,
                     std::string_view line_text, int location);

// The whole pages of a block about to be written made present in one call.
void populate(void* p, uint64_t bytes);

// A fresh cell block of 16 MB or more advised for 2 MiB pages where free ones
// are at hand; true when it was (see populate_ahead).
bool advise_cells(void* p, uint64_t bytes);

// The arguments, in their order.
enum Arg {
    A_STATUS,
    A_REPORT_CODES,
    A_REPORT_TEXTS,
    A_REPORT_ROWS,
    A_FILE,
    A_MODE,
    A_DEFAULT_KIND,
    A_LIST0,
    A_LIST0_N,
    A_LIST1,
    A_LIST1_N,
    A_LIST2,
    A_LIST2_N,
    A_SEPARATOR,
    A_QUOTE,
    A_SKIP,
    A_HEADER_MODE,
    A_FIRST_ROW,
    A_ROW_COUNT,
    A_HEADER,
    A_HEADER_N,
    A_TABLE,
    A_TABLE_N,
    A_STRINGS,
    A_STRINGS_ROWS,
    A_STRINGS_COLS,
    A_MATRIX,
    A_MATRIX_ROWS,
    A_MATRIX_COLS,
    ARG_COUNT
};

// A field number list: its elements and length; empty when the first
// element is 0 or either cell is not given.
struct FieldList {
    const double* elements = nullptr;
    int64_t length = 0;
};

// A growable array of trivially copyable elements: grown by factor/10 of
// its capacity plus 1000 elements (factor 11, or 13 after an advance sizing
// failed). A borrowed array is a window of another's block: it is never
// sized ahead nor freed, and to grow it moves into a block of its own.
template <class T> struct Growth {
    T* data = nullptr;
    uint64_t count = 0;
    uint64_t capacity = 0;
    int factor = 11;
    bool borrowed = false;

    bool reserve(uint64_t need) {
        if (need <= capacity) return true;
        uint64_t cap = grown(capacity, factor, 1000);
        if (cap < need) cap = need;
        return set_capacity(cap);
    }
    bool set_capacity(uint64_t cap) {
        T* d = static_cast<T*>(resize(borrowed ? nullptr : data, cap, sizeof(T)));
        if (!d) return false;
        if (borrowed) std::memcpy(static_cast<void*>(d), data, std::min(count, cap) * sizeof(T));
        borrowed = false;
        data = d;
        capacity = cap;
        return true;
    }
    // Sizing ahead: a failure keeps the size and grows faster from then on.
    void enlarge_to(double estimate) {
        if (borrowed || !(estimate > double(capacity)) || estimate >= 1.8e19) return;
        if (!set_capacity(uint64_t(estimate))) factor = 13;
    }
    ~Growth() {
        if (!borrowed) std::free(data);
    }
};

// The text buffer grows by its capacity times factor/10 plus the bytes
// needed plus 1000.
struct TextGrowth : Growth<char> {
    bool reserve_bytes(uint64_t more) {
        if (count + more <= capacity) return true;
        const uint64_t cap = grown(capacity, factor, 1000);
        uint64_t with_need;
        if (__builtin_add_overflow(cap, more, &with_need)) return false;
        return set_capacity(with_need);
    }
};

// The block that the parts of a file write their cells into, each part from
// the place its lines start at, once the first record read shows the
// width (cells of a record) that every part must share.
struct SharedCells {
    std::once_flag made;
    uint64_t* block = nullptr;
    uint64_t capacity = 0;
    uint64_t width = 0;
    // The whole's cells before the parts', and every part's lines (but the
    // last's) and the lines of the parts before it.
    uint64_t front = 0, lines = 0;
    std::vector<uint64_t> part_lines, lines_before;
    uint64_t last_bytes = 0; // the last part's (its lines are not counted)
    ~SharedCells() { std::free(block); }
};

// The members marked inline are called in csvload.cpp alone, where they are
// defined, each from a hot loop that it is inlined into.
class Loader {
  public:
    Loader(void** a, bool coded) : args_(a), coded_(coded) {}
    ~Loader() {
        if (args_ == part_args_) {
            std::free(report_.codes);
            std::free(report_.texts);
        }
        std::free(kinds_);
        release_input();
        std::free(header_texts_);
        if (stream_ && stream_ != stdin) fclose(stream_);
    }
    void run();

  private:
    void release_input() {
        std::free(input_.data);
        std::free(input_.piece);
        input_.data = input_.piece = nullptr;
    }
    double* cell(Arg a) const { return static_cast<double*>(args_[a]); }
    void set_status(int code) { procs::set_double(args_[A_STATUS], code); }
    int status() const { return int(*cell(A_STATUS)); }
    // Records an error and makes its code (or 3) the status.
    void error(int code, int64_t line, int64_t position, int64_t record, int64_t field,
               std::string_view text, int where) {
        set_status(record_error(code, line, position, record, field, text, where));
    }
    int record_error(int code, int64_t line, int64_t position, int64_t record, int64_t field,
                     std::string_view text, int where) {
        return csv_record_error(args_[A_REPORT_CODES], args_[A_REPORT_TEXTS], args_[A_REPORT_ROWS],
                                &report_, code, line, position, record, field, text, where);
    }
    void argument_error(int code, int where) { error(code, 0, 0, 0, 0, "", where); }

    bool check_arguments();
    bool make_kind_table();
    bool grow_kind_table(int64_t need);
    bool open_input();
    bool open_utf16();
    int read_line();
    bool read_leading_lines();
    void read_rows();
    void read_data();
    bool read_in_parts();
    bool open_part(const Loader& whole, const char* name, uint64_t begin, uint64_t length);
    void take_window();
    // The codes of a part's texts in the whole, by matrix column and field
    // position.
    struct Recode {
        uint64_t column;
        int64_t position;
        std::vector<uint32_t> to;
    };
    using Recoding = std::vector<Recode>;
    bool merge_part(Loader& part, Recoding* recode);
    bool code_parts(const std::vector<std::unique_ptr<Loader>>& parts,
                    std::vector<Recoding>* recodes);
    // Parses the line in line_ as the next record; false when storing
    // failed for want of memory (the reading ends).
    bool parse_record(bool header);
    [[gnu::always_inline]] inline bool fast_record();
    [[gnu::always_inline]] inline int store_field(int kind, int64_t position, const char* text,
                                                  uint64_t length, bool collapse, bool numeric,
                                                  bool header);
    [[gnu::always_inline]] inline bool code_text(int64_t position, const char* text,
                                                 uint64_t length, bool collapse, uint64_t* bits);
    bool code_plain(int64_t position, const char* text, uint64_t length, uint64_t* bits);
    bool store_text(const char* text, uint64_t length, bool collapse, bool header);
    [[gnu::always_inline]] inline uint64_t char_element(const char* text, uint64_t length,
                                                        bool collapse) const;
    void collapse_quotes(const char** text, uint64_t* length);
    bool convert(const char* text, uint64_t length, bool collapse, double* x);
    void size_ahead();
    void sort_settled_labels();
    [[gnu::always_inline]] inline void populate_ahead();
    void take_last_empty_field();
    void finish_results();
    void build_field_table(uint64_t string_cols, uint64_t matrix_cols, int64_t* matrix_kinds);
    void build_strings(uint64_t rows, uint64_t cols);
    void build_matrix(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds);
    void build_labels(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds);
    void mark_dayless(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds);
    void build_header();
    void final_check();
    void publish();
    int kind_at(int64_t position) const {
        return position < kind_count_ ? kinds_[position] : default_kind_;
    }
    // Where a selected field of a kind goes.
    bool to_matrix(int kind) const { return coded_ || (kind == 0 ? mode_ == 1 : mode_ != 0); }

    void** args_;
    // Texts coded into the matrix (__dlcsvloadcoded), by their field
    // positions; coded_texts_ when a text field is selected.
    bool coded_ = false, coded_texts_ = false;
    // The coding entry's modes 4 and 5 (modes 2 and 3 with days): its kind 2
    // fields are days "YYYY-MM-DD" read into their seconds (csv_days.h), a
    // field with a text that is no such day (or with no day) marked for the
    // caller to read its texts (kind 4 in the field table, the cell missing).
    bool days_ = false;
    // The coding entry's mode 3 (declining): at data line 4,096 a field
    // position whose texts are nearly all distinct (all but 64 of the lines
    // read), or at line 20,000 one with more distinct texts than seven
    // eighths of the lines, gives the file back (CSV_DECLINED, no result),
    // for the caller to read its texts as texts; the table of codes would
    // cost more than it saves. A column of names drawn from some ten
    // thousands (nine in ten of 4,096 lines distinct, three in five of
    // 20,000) repeats each many times over a long file: coded, it reads in
    // a third of the time that its texts take.
    bool declining_ = false;
    bool texts_hardly_repeat() const {
        const int64_t limit = data_lines_ == 4096 ? 4032 : data_lines_ == 20000 ? 17500 : -1;
        if (limit < 0) return false;
        for (const auto& c : coders_)
            if (c && int64_t(c->size()) > limit) return true;
        return false;
    }
    bool declined_ = false;
    // The field positions of numbers where a field held a text that is no
    // number and no missing value (1), which the coding entry's field table
    // shows (kind 3), so that only those columns' texts need a look.
    std::vector<uint8_t> other_texts_;
    bool note_other_text(int64_t position) {
        try {
            if (uint64_t(position) >= other_texts_.size())
                other_texts_.resize(size_t(position) + 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        other_texts_[size_t(position)] = 1;
        return true;
    }
    // A part of the file read beside others: it starts on a line of its own,
    // and its cells go to its window of the parts' shared block once its
    // first record shows how many a record has.
    bool at_file_start_ = true;
    struct SharedCells* shared_ = nullptr;
    size_t part_index_ = 0;
    double part_cells_[4] = {};
    void* part_args_[ARG_COUNT] = {};
    std::vector<std::unique_ptr<Coder>> coders_;
    // The data line at which sort_settled_labels looks next, and each
    // coder's count of texts when it looked last.
    int64_t sort_check_ = 65536;
    std::vector<size_t> checked_sizes_;
    std::vector<int64_t> matrix_positions_;
    uint64_t* matrix_ = nullptr;
    double* field_table_ = nullptr; // once made, its n columns
    uint64_t field_count_ = 0;
    Report report_;
    int mode_ = 2, default_kind_ = -1;
    FieldList lists_[3];
    char separator_ = ',', quote_ = '"';
    int64_t skip_ = 0, header_mode_ = 0, first_row_ = 0, row_count_ = -1;
    int32_t* kinds_ = nullptr;
    int64_t kind_count_ = 0;
    int64_t largest_position_ = 0;

    FILE* stream_ = nullptr;
    // The UTF-8 of a UTF-16 file, which stream_ then reads.
    std::string utf8_;
    LineBuffer input_;
    char* line_ = nullptr;
    uint64_t len_ = 0;
    int64_t line_no_ = 0;

    // The four growth buffers.
    Growth<RecordRun> records_;
    uint64_t record_count_ = 0; // records in all runs
    Growth<SaEntry> string_entries_;
    TextGrowth texts_;
    Growth<uint64_t> cells_;
    uint64_t populated_ = 0;  // cells_ is present up to here (see populate_ahead)
    bool huge_cells_ = false; // cells_ asks for huge pages (see populate_ahead)
    bool has_header_record_ = false;
    // Header names: entries into their own text buffer.
    Growth<SaEntry> header_entries_;
    char* header_texts_ = nullptr;
    uint64_t header_used_ = 0, header_capacity_ = 0;
    std::string header_line_;
    int64_t header_line_no_ = 0;

    // Largest and smallest counts over all records.
    int64_t max_strings_ = 0, max_cells_ = 0, max_total_ = 0;
    int64_t min_total_ = INT64_MAX;
    // Sizing ahead after the fifth data line.
    int64_t data_lines_ = 0;
    uint64_t five_bytes_ = 0;
    double bytes_left_ = -1;
    std::string scratch_;
    // The result blocks made, to be handed out at the end.
    struct Made {
        void* block;
        uint64_t bytes;
    };
    Made made_[4] = {};
    int made_count_ = 0;
    void made(void* block, uint64_t bytes) { made_[made_count_++] = {block, bytes}; }
};

} // namespace csvload
