// atok's command line and the order of a run: the three passes over the
// command file, the work file, the conversion and the finished data set.
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "atok.h"

namespace atok {

ConversionSettings settings;
InputVariables inputs;
OutputVariables outputs;
std::vector<uint8_t> character_marks;
InputBuffer input;
FILE* input_stream = nullptr;
int64_t line_counter = 1;
uint32_t row_count = 0;
WorkFile work;

namespace {

// Puts a data set that a failed append had started to change back as it was.
void restore_append_target() {
    FILE* file = fopen(work.name.c_str(), "r+b");
    if (!file) return;
    if (!work.old_header.empty()) fwrite(work.old_header.data(), 1, work.old_header.size(), file);
    fflush(file);
    if (ftruncate(fileno(file), off_t(work.old_size)) == 0) fsync(fileno(file));
    fclose(file);
}

} // namespace

void fatal_exit(const char* format, ...) {
    close_command_file();
    if (work_stream) {
        fclose(work_stream);
        work_stream = nullptr;
    }
    if (input_stream) {
        fclose(input_stream);
        input_stream = nullptr;
    }
    if (!work.name.empty()) {
        if (work.restore)
            restore_append_target();
        else if (work.created)
            unlink(work.name.c_str());
    }
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
#ifdef ATOK_IN_PROCESS
    throw FatalExit{};
#else
    exit(255);
#endif
}

void (*after_pass1_hook)() = nullptr;
FILE* (*open_input_hook)(const char* name) = nullptr;

void reset_state() {
    settings = ConversionSettings();
    inputs = InputVariables();
    outputs = OutputVariables();
    character_marks.assign(INITIAL_CAPACITY, 0);
    input = InputBuffer();
    input.data.assign(BUFFER_SIZE + 1, 0);
    input_stream = nullptr;
    work_stream = nullptr;
    line_counter = 1;
    row_count = 0;
    work = WorkFile();
}

int run(int argc, char** argv) {
    try {
        outputs.index.reserve(INITIAL_CAPACITY);
        character_marks.assign(INITIAL_CAPACITY, 0);
        input.data.assign(BUFFER_SIZE + 1, 0);
    } catch (const std::bad_alloc&) {
        fatal_exit("ATOK - Insufficient memory (1)\n");
    }
    settings.missing_symbol = '.';
    line_counter = 1;

    if (argc < 2) {
        print_banner();
        print_command_summary();
        return 0;
    }
    if (argc >= 3 && strncmp(argv[2], "-noc", 4) == 0) settings.report = false;
    if (settings.report) print_banner();

    open_command_file(argv[1]);
    return convert_all();
}

int convert_all() {
    run_pass1();
    if (after_pass1_hook) after_pass1_hook();
    prepare_work_file();
    rewind_command_file();
    run_pass2();
    rewind_command_file();
    run_pass3();

    if (settings.input_mode == MODE_PACKED || outputs.names.empty()) {
        settings.layout |= LAYOUT_ALL_OUTPUT;
        check_append_layout(inputs.names.size(), inputs.types);
        write_variable_table();
    }
    choose_element_size();

    input_stream = open_input_hook ? open_input_hook(settings.input_file.c_str())
                                   : fopen(settings.input_file.c_str(), "rb");
    if (!input_stream) fatal_exit("ATOK - Can't open input file\n");
    if (inputs.names.size() > character_marks.size()) {
        try {
            character_marks.assign(inputs.names.size(), 0);
        } catch (const std::bad_alloc&) {
            fatal_exit("ATOK - Insufficient memory (2)\n");
        }
    }
    work_stream = fopen(work.name.c_str(), "ab");
    if (!work_stream) fatal_exit("ATOK - Can't open temporary output file\n");

    int outcome;
    if (settings.input_mode == MODE_PACKED) {
        outcome = convert_packed();
    } else {
        input.length = 0;
        input.base = 0;
        input.more = true;
        refill_buffer(0);
        outcome = convert_delimited();
    }
    bool closed = fflush(work_stream) == 0 && fsync(fileno(work_stream)) == 0;
    closed = fclose(work_stream) == 0 && closed;
    work_stream = nullptr;
    if (!closed && outcome == OUTCOME_DONE) outcome = OUTCOME_WRITE;
    fclose(input_stream);
    input_stream = nullptr;
    finish_data_set(outcome);
    return 0;
}

} // namespace atok

#ifndef ATOK_IN_PROCESS
int main(int argc, char** argv) {
    return atok::run(argc, argv);
}
#endif
