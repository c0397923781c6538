// atok: converts ASCII data files into data sets under a small command
// language. One run, one thread: the settings, the variable tables and the
// buffers are process-wide records, filled by the command passes and read by
// the conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace atok {

// The statement buffer and the input window hold this many bytes (plus a
// terminating zero byte).
constexpr size_t BUFFER_SIZE = 131072;
// The longest input or output file name a statement may give, and the
// longest command file name.
constexpr size_t DATA_NAME_MAX = 1020;
constexpr size_t COMMAND_NAME_MAX = 1023;
constexpr size_t NAME_SIZE = 32;
constexpr size_t INITIAL_CAPACITY = 1000;
// A packed field's text: the field's bytes, an inserted decimal point and a
// terminating zero byte.
constexpr size_t FIELD_TEXT_SIZE = 80;

// Layout flags.
constexpr int LAYOUT_HARD = 2;
constexpr int LAYOUT_ROWS = 4;
constexpr int LAYOUT_ALL_OUTPUT = 8;

constexpr int MODE_DELIMITED = 1;
constexpr int MODE_PACKED = 2;

// The engine's missing value whose low word is 0.
constexpr uint64_t MISSING_BITS = 0x7FFFFFFF00000000ULL;

// Outcomes of a conversion.
constexpr int OUTCOME_DONE = 0;
constexpr int OUTCOME_MEMORY = 1;
constexpr int OUTCOME_WRITE = 2;
constexpr int OUTCOME_DATA = 3;

struct ConversionSettings {
    std::string command_file;
    std::string input_file;
    std::string output_file;
    bool input_given = false;
    bool output_given = false;
    char missing_symbol = '.';
    bool missing_symbol_failed = false;
    int values_per_variable = 1;
    int element_size = 0;
    bool append = false;
    bool no_check = false;
    bool no_data = false;
    bool digit_filling = true;
    bool preserve_case = false;
    int format_version = 96;
    int input_mode = MODE_DELIMITED;
    int layout = 0;
    char delimiter = ',';
    bool terminated_rows = false;
    size_t record_length = 0;
    bool report = true;
    int error_count = 0;
    int undefined_count = 0;
    bool truncated_text = false;
    bool outvar_seen = false;
};

struct PackedField {
    uint8_t type;
    uint8_t decimals;
    uint32_t start;
    uint32_t width;
};
static_assert(sizeof(PackedField) == 12);

struct InputVariables {
    std::vector<std::string> names;
    std::vector<uint8_t> types; // 1 numeric, 0 character
    std::vector<PackedField> fields;
    // The first of the names by their comparison key, filled as the names
    // are looked up, so that an OUTVAR list costs no scan per name.
    std::unordered_map<std::string, uint32_t> lookup;
    size_t indexed = 0; // names[0, indexed) are in lookup
};

struct OutputVariables {
    std::vector<std::string> names;
    std::vector<uint8_t> types;
    std::vector<uint32_t> index;
};

struct InputBuffer {
    std::vector<char> data; // capacity + 1 bytes; data[length] is 0
    size_t length = 0;
    size_t fill_size = BUFFER_SIZE;
    bool more = true;
    int64_t base = 0; // file bytes that lay before the window
};

extern ConversionSettings settings;
extern InputVariables inputs;
extern OutputVariables outputs;
extern std::vector<uint8_t> character_marks;
extern InputBuffer input;
extern FILE* input_stream;
extern int64_t line_counter;
extern uint32_t row_count;

// The work file: its name, whether this run made it, and (when appending to
// a data set that existed) what to put back on a fatal error.
struct WorkFile {
    std::string name;
    bool created = false;
    bool restore = false;
    int64_t old_size = 0;
    std::vector<char> old_header;
    uint32_t old_variables = 0;
    uint32_t old_element_size = 0;
    uint32_t old_complex = 0;
};
extern WorkFile work;

// Ends the run with exit status 255 after printing the message and removing
// (or, for an append, restoring) the work file. Built in-process (the fuzz
// target), it throws FatalExit instead, for the harness to catch.
[[noreturn]] void fatal_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));
struct FatalExit {};

// The run after the command file is open: the passes, the conversion and the
// data set. The hooks let an in-process harness redirect the files.
int run(int argc, char** argv);
int convert_all();
void reset_state();
extern void (*after_pass1_hook)();
extern FILE* (*open_input_hook)(const char* name);
void set_command_stream(FILE* stream);

// Command file (commands.cpp).
void open_command_file(const char* argument);
void rewind_command_file();
void close_command_file();
void run_pass1();
void run_pass2();
void run_pass3();
void print_banner();
void print_command_summary();
int find_input_variable(const std::string& name, size_t hint);

// Delimited conversion (ascii.cpp).
// Reads a number as strtod in the C locale does, with the same result and end.
double read_number(const char* text, char** end);
char* refill_buffer(size_t rest);
int convert_delimited();
int store_row(const uint64_t* slots);
void dump_bytes(const char* bytes, size_t count);
void reset_output_rows();
int flush_output_rows();
bool make_output_buffer();
// Writes one value as an element of the given size: the delimited layouts
// round 2-byte integers to the nearest, the packed layout cuts toward zero.
void put_element(char* out, uint64_t bits, int size, bool truncate);
extern FILE* work_stream;
extern std::vector<char> output_rows;
extern size_t output_used;
extern size_t row_bytes;

// Packed conversion (packed.cpp).
int convert_packed();

// Work file and data set (dataset.cpp).
void prepare_work_file();
void write_variable_table();
void choose_element_size();
void check_append_layout(size_t count, const std::vector<uint8_t>& types);
void finish_data_set(int outcome);
void write_names_and_types(FILE* file, const std::vector<std::string>& names,
                           const std::vector<uint8_t>& types, const char* names_error,
                           const char* types_error, const char* padding_error);

} // namespace atok
