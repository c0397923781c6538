// h5writeAttribute: a matrix, scalar or array as a double attribute of its
// shape, a string or string array as a two-dimensional attribute of
// fixed-length, NUL-terminated strings; an attribute of the same name is
// replaced.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "ndarray.h"
#include "paths.h"

namespace {

constexpr const char* NAME = "h5writeAttribute";

} // namespace

// Expects four arguments in stack[top - 3] to stack[top]: file, data set, attribute name, value.
// The value is first reduced to a memory type, a rank with sizes, and a pointer to its bytes; one
// common tail then creates and writes the attribute from these. Failures leave through
// raise_error, and only a completed write reaches the release loop at the end.
int intrinsic_h5writeattribute(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 4))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The file name's slot is also the result slot, so it is overwritten only once the path is no
    // longer needed.
    ValueDescriptor* fv = &stack[top - 3];
    ValueDescriptor* value = &stack[top];
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(fv, path)) return raise_error(ws, stack, holder, top, e);
    const char* dataset_name = h5_text(&stack[top - 2]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);

    if (!h5_start(ws, NAME)) return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    H5Id file(h5.Fclose), dataset(h5.Dclose);
    if (!h5_writable_name(path)) {
        hdf5_post_open_error(ws, NAME, dataset_name, path, nullptr, H5OpenCase::File);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    if (!h5_open_dataset(ws, NAME, path, dataset_name, ACCESS_READ_WRITE, file, dataset))
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    // Checked only after the data set is open, so a bad file or data set is reported ahead of a
    // name of the wrong type.
    const char* attribute_name = h5_text(&stack[top - 1]);
    if (!attribute_name) return raise_error(ws, stack, holder, top, ERR_INPUT3_TYPE);

    // The memory type, the shape and the bytes to write, by the value's type.
    const uint32_t t = type_code(value);
    // Declared outside the string branch because memory_type merely borrows its id, which has to
    // stay open until Awrite is done.
    H5Id string_type(h5.Tclose);
    hid_t memory_type = h5.native_double;
    int rank = 2;
    // A scalar and a single string keep this 1 by 1 shape.
    hsize_t sizes[H5S_MAX_RANK] = {1, 1};
    const void* bytes = nullptr;
    std::vector<char> cells;
    if (t == SCALAR) {
        bytes = &value->inl.d;
    } else if (t == MAT && value->data && !value_is_complex(value)) {
        sizes[0] = hsize_t(value->rows);
        sizes[1] = hsize_t(value->cols);
        bytes = value->data;
    } else if (t == ARRAY && value->data && !value_is_complex(value) &&
               value->rows <= H5S_MAX_RANK) {
        // For an array, rows holds the number of dimensions and data starts with their sizes: rows
        // 3 with leading values 2, 3, 4 gives rank 3 and sizes {2, 3, 4}. The limit in the
        // condition keeps the loop inside sizes; an array beyond it ends in the type error below.
        rank = int(value->rows);
        for (int i = 0; i < rank; ++i)
            sizes[i] = hsize_t(truncate_to_int64(static_cast<const double*>(value->data)[i]));
        bytes = array_elements(value);
    } else if ((t == STRING || t == STRARRAY) && value->data) {
        // Cells as wide as the longest text with its NUL, zero-filled.
        const int64_t n = t == STRING ? 1 : value->rows * value->cols;
        if (t == STRARRAY) {
            sizes[0] = hsize_t(value->rows);
            sizes[1] = hsize_t(value->cols);
        }
        // Starting at 1 leaves room for the NUL even if all texts are empty. Texts of lengths 2, 0
        // and 4 give width 5 and 15 bytes, with cells starting at 0, 5 and 10.
        size_t width = 1;
        for (int64_t i = 0; i < n; ++i) {
            const size_t size = size_t(value_string_length_at(value, i)) + 1;
            if (size > width) width = size;
        }
        try {
            cells.assign(size_t(n) * width, '\0');
        } catch (...) {
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        // Only the characters are copied; the zero fill supplies each terminator and the padding.
        for (int64_t i = 0; i < n; ++i)
            std::memcpy(&cells[size_t(i) * width], value_string_ptr_at(value, i),
                        size_t(value_string_length_at(value, i)));
        // The library's predefined string type is immutable, so the size and padding are set on a
        // copy.
        string_type = h5.Tcopy(h5.c_s1);
        if (!string_type.ok() || h5.Tset_size(string_type.get(), width) < 0) {
            intrinsic_errorf(ws, "'%s' could not set string attribute size to %zd in '%s'\n", NAME,
                             static_cast<ssize_t>(width), path);
            return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
        }
        if (h5.Tset_strpad(string_type.get(), H5T_STR_NULLTERM) < 0) {
            intrinsic_errorf(ws,
                             "'%s' could not set string attribute to be null terminated in '%s'\n",
                             NAME, path);
            return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
        }
        memory_type = string_type.get();
        bytes = cells.data();
    } else {
        return raise_error(ws, stack, holder, top, ERR_FOURTH_INPUT_TYPE);
    }

    H5Id space(h5.Sclose, h5.Screate(H5S_SIMPLE));
    if (!space.ok()) {
        intrinsic_errorf(ws, "'%s' failed to create attribute dataspace in '%s'\n", NAME, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    if (h5.Sset_extent_simple(space.get(), rank, sizes, nullptr) < 0) {
        intrinsic_errorf(ws, "'%s' failed to set attribute dataspace extent in '%s'\n", NAME, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    // Creation fails on a name that exists, hence the delete first. It comes after the value has
    // been checked and its type and space built, so a value of the wrong type leaves the old
    // attribute untouched.
    if (h5.Aexists(dataset.get(), attribute_name) > 0 &&
        h5.Adelete(dataset.get(), attribute_name) < 0) {
        intrinsic_errorf(ws, "'%s' failed to delete existing attribute '%s' for file '%s'\n", NAME,
                         attribute_name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    // The same type describes the file and the memory side, so the write needs no conversion.
    H5Id attribute(h5.Aclose, h5.Acreate2(dataset.get(), attribute_name, memory_type, space.get(),
                                          H5P_DEFAULT, H5P_DEFAULT));
    if (!attribute.ok()) {
        intrinsic_errorf(ws, "'%s' failed to create attribute '%s' for file '%s'\n", NAME,
                         attribute_name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    if (h5.Awrite(attribute.get(), memory_type, bytes) < 0) {
        intrinsic_errorf(ws, "'%s' failed to write attribute '%s' to '%s'\n", NAME, attribute_name,
                         path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    // By default HDF5 puts off the real close of a file while objects in it are open. Closing the
    // attribute and data set first lets the result of file.close() cover the final flush.
    attribute.close();
    dataset.close();
    if (file.close() < 0) {
        intrinsic_errorf(ws, "'%s' failed to write attribute '%s' to '%s'\n", NAME, attribute_name,
                         path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    // Not earlier, since bytes may point straight into the value's own storage.
    for (int i = top - 3; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(fv, 0);
    // The result replaces all four arguments: with top 7, slots 4 to 7 are released and the 0 is
    // in slot 4.
    return top - 3;
}
