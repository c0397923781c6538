// The value labels at the end of a Stata file, walked table by table: the
// library reads them until a read fails and takes a file cut short inside
// them for one that ends there, so that a labelled column loses its labels
// without a word.
#pragma once

namespace rs {

enum class StataTail {
    Whole,   // every table is whole (or the file is of a release not walked)
    Cut,     // the file ends inside a table, or before the labels
    Damaged, // a table's bytes do not fit the layout of the format
};

// The state of the value labels of the Stata file at path, of the format
// release given (113 to 115, 117 to 119 are walked).
StataTail stata_value_labels(const char* path, int release);

} // namespace rs
