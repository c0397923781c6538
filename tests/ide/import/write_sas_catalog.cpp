// Writes DIR/grades.sas7bdat (a column "grade" of the values 1, 2, 1 in the
// format GRADEF, a column "name" of texts) and DIR/grades.sas7bcat (the
// value labels of GRADEF: 1 "low", 2 "high") with ReadStat's writers, for the
// statistics-file reader's catalogue test.
#include <readstat.h>

#include <cstdio>
#include <string>

namespace {

// ReadStat calls this for the bytes it produces; ctx is the pointer given to
// readstat_begin_writing_*, here the open FILE. With an element size of 1, fwrite's result is a
// byte count, so a short write reaches the library as a number below len.
ssize_t writeBytes(const void* data, size_t len, void* ctx) {
    return ssize_t(std::fwrite(data, 1, len, static_cast<FILE*>(ctx)));
}

bool writeCatalog(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, writeBytes);
    readstat_label_set_t* labels = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, "GRADEF");
    readstat_label_double_value(labels, 1, "low");
    readstat_label_double_value(labels, 2, "high");
    // The end call runs only after a successful begin, and writer and file are released below on
    // either outcome.
    bool ok = readstat_begin_writing_sas7bcat(writer, f) == READSTAT_OK &&
              readstat_end_writing(writer) == READSTAT_OK;
    readstat_writer_free(writer);
    // fclose comes first in the condition, so the file is closed even if ok is false; its result
    // counts because buffered bytes may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}

bool writeData(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, writeBytes);
    readstat_variable_t* grade = readstat_add_variable(writer, "grade", READSTAT_TYPE_DOUBLE, 8);
    // This name ties the column to the label set in writeCatalog, so the two spellings have to
    // stay equal.
    readstat_variable_set_format(grade, "GRADEF");
    readstat_variable_t* name = readstat_add_variable(writer, "name", READSTAT_TYPE_STRING, 8);
    const double grades[] = {1, 2, 1};
    const char* const names[] = {"ann", "bob", "cy"};
    bool ok = readstat_begin_writing_sas7bdat(writer, f, 3) == READSTAT_OK;
    // The row count announced above, this bound and both arrays all have to say 3. The first
    // failing call ends the loop.
    for (int r = 0; ok && r < 3; ++r)
        ok = readstat_begin_row(writer) == READSTAT_OK &&
             readstat_insert_double_value(writer, grade, grades[r]) == READSTAT_OK &&
             readstat_insert_string_value(writer, name, names[r]) == READSTAT_OK &&
             readstat_end_row(writer) == READSTAT_OK;
    ok = ok && readstat_end_writing(writer) == READSTAT_OK;
    readstat_writer_free(writer);
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sas_catalog DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The data file is written only once the catalogue has succeeded.
    return writeCatalog(dir + "/grades.sas7bcat") && writeData(dir + "/grades.sas7bdat") ? 0 : 1;
}
