// The work file that receives the data set, the test of a data set to be
// extended, the variable table, the header and the replacement of the output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "atok.h"
#include "paths.h"

namespace atok {

namespace {

constexpr uint32_t DATASET_TYPE = 0xABCDEF02;
constexpr uint32_t OLD_FORM_MARK = 0xEECACACA;
constexpr size_t HEADER_SIZE = 128;

uint32_t word_at(const unsigned char* b, size_t offset) {
    uint32_t v;
    memcpy(&v, b + offset, 4);
    return v;
}

uint32_t reversed(uint32_t v) {
    return __builtin_bswap32(v);
}

void put_word(unsigned char* b, size_t offset, uint32_t v) {
    memcpy(b + offset, &v, 4);
}

size_t header_length(size_t variables) {
    return (HEADER_SIZE + 33 * variables + 7) / 8 * 8;
}

// Tests a data set that the run is to extend; ends the run when it cannot be.
void check_append_target(FILE* file) {
    unsigned char b[HEADER_SIZE] = {0};
    size_t got = fread(b, 1, HEADER_SIZE, file);
    if (got == HEADER_SIZE && word_at(b, 0) == 0xFFFFFFFF && word_at(b, 8) == 0xFFFFFFFF &&
        word_at(b, 16) == 0xFFFFFFFF && word_at(b, 4) == 0 && word_at(b, 12) == 0) {
        if (word_at(b, 20) == 0 && word_at(b, 28) == DATASET_TYPE) return;
        if (word_at(b, 20) != 0 && reversed(word_at(b, 28)) == DATASET_TYPE)
            fatal_exit("atok -- byte order reversed, use dsetconv before appending\n");
        fatal_exit("atok -- unrecognized output file type, cannot append\n");
    }
    if (got >= 40 && word_at(b, 4) == OLD_FORM_MARK)
        fatal_exit("atok -- v92 file format, use dsetconv before appending\n");
    fatal_exit("atok -- unrecognized output file type, cannot append\n");
}

void write_empty_header(const char* name) {
    FILE* file = fopen(name, "wb");
    if (!file) fatal_exit("ATOK - Can't create temporary output file\n");
    work.created = true;
    unsigned char zero[HEADER_SIZE] = {0};
    bool ok = fwrite(zero, 1, HEADER_SIZE, file) == HEADER_SIZE;
    ok = fclose(file) == 0 && ok;
    if (!ok) fatal_exit("ATOK - Internal error 802\n");
}

} // namespace

void prepare_work_file() {
    const std::string& output = settings.output_file;
    if (settings.append) {
        work.name = output;
        FILE* file = fopen(output.c_str(), "r+b");
        if (file) {
            check_append_target(file);
            unsigned char b[HEADER_SIZE];
            rewind(file);
            if (fread(b, 1, HEADER_SIZE, file) != HEADER_SIZE)
                fatal_exit("atok -- unrecognized output file type, cannot append\n");
            row_count = word_at(b, 80);
            work.old_variables = word_at(b, 84);
            work.old_element_size = word_at(b, 48);
            work.old_complex = word_at(b, 52);
            // What a failed run puts back: the header with the variable
            // table, and the file's old length.
            struct stat st;
            if (fstat(fileno(file), &st) == 0) work.old_size = st.st_size;
            size_t keep =
                std::min<size_t>(header_length(work.old_variables), size_t(work.old_size));
            work.old_header.assign(keep, 0);
            rewind(file);
            keep = fread(work.old_header.data(), 1, keep, file);
            work.old_header.resize(keep);
            work.restore = true;
            fclose(file);
        } else {
            write_empty_header(output.c_str());
        }
        return;
    }
    std::string dir = "./";
    size_t slash = output.rfind('/');
    if (slash != std::string::npos) dir = output.substr(0, slash + 1);
    char* name = make_temp_file(dir.c_str(), "out_");
    if (!name) fatal_exit("ATOK - Can't create temporary output file\n");
    work.name = name;
    free(name);
    // The temporary file is private; the data set gets the usual mode.
    mode_t mask = umask(0);
    umask(mask);
    chmod(work.name.c_str(), 0666 & ~mask);
    write_empty_header(work.name.c_str());
}

void write_names_and_types(FILE* file, const std::vector<std::string>& names,
                           const std::vector<uint8_t>& types, const char* names_error,
                           const char* types_error, const char* padding_error) {
    if (fseek(file, long(HEADER_SIZE), SEEK_SET) != 0) fatal_exit("%s\n", names_error);
    for (const std::string& n : names) {
        char entry[NAME_SIZE] = {0};
        memcpy(entry, n.data(), std::min(n.size(), NAME_SIZE));
        if (fwrite(entry, 1, NAME_SIZE, file) != NAME_SIZE) fatal_exit("%s\n", names_error);
    }
    if (!types.empty() && fwrite(types.data(), 1, types.size(), file) != types.size())
        fatal_exit("%s\n", types_error);
    size_t pad = (types.size() + 7) / 8 * 8 - types.size();
    static const char zero[8] = {0};
    if (pad && fwrite(zero, 1, pad, file) != pad) fatal_exit("%s\n", padding_error);
    if (fflush(file) != 0) fatal_exit("%s\n", padding_error);
}

void write_variable_table() {
    FILE* file = fopen(work.name.c_str(), "r+b");
    if (!file) fatal_exit("ATOK - Can't open temporary file 760\n");
    write_names_and_types(file, inputs.names, inputs.types,
                          "ATOK - Can't write variable names to header (1)",
                          "ATOK - Can't write variable types to header (1)",
                          "ATOK - Can't write variable types to header (1a)");
    if (fclose(file) != 0) fatal_exit("ATOK - Can't write variable types to header (1a)\n");
}

void choose_element_size() {
    if (settings.element_size == 0) settings.element_size = 8;
    if (settings.element_size == 8) return;
    bool character = false;
    const bool all = settings.layout & LAYOUT_ALL_OUTPUT;
    const auto& types = all ? inputs.types : outputs.types;
    for (uint8_t t : types) character = character || t == 0;
    if (!character) return;
    if (settings.no_check) {
        printf("ATOK - OUTput TYPe D required for character data\n");
        printf("       Character data in output file will be lost\n");
    } else {
        printf("ATOK - Character data in output file\n");
        printf("       Setting output file to double precision\n");
        settings.element_size = 8;
    }
}

// Rows appended to a data set of another shape could not be read back. The
// test runs before the new variable table is written over the old one, with
// the element size that the run will choose.
void check_append_layout(size_t count, const std::vector<uint8_t>& types) {
    if (!work.restore) return;
    int size = settings.element_size == 0 ? 8 : settings.element_size;
    if (size < 8 && !settings.no_check)
        for (uint8_t t : types)
            if (t == 0) size = 8;
    if (work.old_variables != count || work.old_element_size != uint32_t(size) ||
        work.old_complex != uint32_t(settings.values_per_variable == 2 ? 1 : 0))
        fatal_exit("atok -- data set layout differs, cannot append\n");
}

void finish_data_set(int outcome) {
    const bool all = settings.layout & LAYOUT_ALL_OUTPUT;
    const size_t count = all ? inputs.types.size() : outputs.types.size();
    bool text_in_numbers = false;
    for (size_t i = 0; i < count; ++i) {
        size_t var = all ? i : outputs.index[i];
        uint8_t mark = var < character_marks.size() ? character_marks[var] : 0;
        if (mark == 255) settings.truncated_text = true;
        if (mark != 0 && inputs.types[var] == 1) text_in_numbers = true;
    }
    if (text_in_numbers) {
        printf("ATOK - Found character data in numeric field\n");
        if (settings.element_size < 8) {
            printf("ATOK - OUTput TYPe D required for character data\n");
            printf("       Character data in output file will be lost\n");
        }
    }
    if (settings.truncated_text)
        printf("ATOK - Character data longer than 8 bytes were truncated\n");
    if (outcome == OUTCOME_MEMORY) printf("ATOK - Out of memory 2\n");
    if (outcome == OUTCOME_WRITE) printf("ATOK - Disk full - conversion incomplete\n");
    // A conversion that stopped early (its reason printed) leaves no data
    // set: the rest of the input would be lost without a trace. The old data
    // set stays as it was, an appended one is put back.
    if (outcome != OUTCOME_DONE) fatal_exit("%s", "");

    unsigned char header[HEADER_SIZE] = {0};
    put_word(header, 0, 0xFFFFFFFF);
    put_word(header, 8, 0xFFFFFFFF);
    put_word(header, 16, 0xFFFFFFFF);
    put_word(header, 28, DATASET_TYPE);
    put_word(header, 32, 1);
    put_word(header, 40, 1);
    const int size = settings.element_size;
    put_word(header, 44, size == 2 ? 12 : size == 4 ? 1004 : 1008);
    put_word(header, 48, uint32_t(size));
    put_word(header, 52, settings.values_per_variable == 2 ? 1 : 0);
    put_word(header, 56, 1);
    put_word(header, 60, 2);
    put_word(header, 64, 1);
    put_word(header, 72, uint32_t(header_length(count)));
    put_word(header, 80, row_count);
    put_word(header, 84, uint32_t(count));
    FILE* file = fopen(work.name.c_str(), "r+b");
    if (!file) fatal_exit("ATOK - Can't open temporary output file\n");
    bool ok = fwrite(header, 1, HEADER_SIZE, file) == HEADER_SIZE;
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok) fatal_exit("ATOK - Internal error 502.3\n");
    // The data set is complete: from here a failure must not undo it.
    work.restore = false;

    if (!settings.append) {
        // One step: the old data set stays whole until the new one replaces it.
        if (rename(work.name.c_str(), settings.output_file.c_str()) != 0)
            fatal_exit("ATOK - Can't rename temporary output file\n");
        work.created = false;
    }
    if (settings.report) {
        printf("Command file:  %s\n", settings.command_file.c_str());
        printf("Input file:    %s\n", settings.input_file.c_str());
        printf("Output file:   %s\n", settings.output_file.c_str());
    }
}

} // namespace atok
