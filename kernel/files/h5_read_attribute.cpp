// h5readAttribute: an attribute of an HDF5 data set as a matrix or array of
// doubles, or as a string array when it holds strings of fixed or variable
// length. Past the opening of the file its failures obey error trapping.
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "paths.h"

namespace {

// Reads the file name, data set name and attribute name from the top three stack slots and leaves
// the result in the lowest of them. Failures up to the opening of the file go straight to
// raise_error, later ones through the fail lambda, which may turn them into a value. Data set,
// attribute, data space and type are then opened in turn, each held by an H5Id built with its
// closing function. The type's class finally picks the string reader or a numeric read converted
// to doubles.
constexpr const char* NAME = "h5readAttribute";

} // namespace

int intrinsic_h5readattribute(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // This slot holds the file name, and later the result or the trapped error.
    ValueDescriptor* fv = &stack[top - 2];
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(fv, path)) return raise_error(ws, stack, holder, top, e);
    const char* dataset_name = h5_text(&stack[top - 1]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);

    if (!h5_start(ws, NAME)) return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    H5Id file(h5.Fclose);
    if (!h5_open_file(ws, NAME, path, dataset_name, ACCESS_READ_ONLY, file))
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    // With trapping on the result is a missing value carrying the number.
    auto fail = [&](int number) {
        // A negative r is handed back as it is; otherwise the error was trapped into fv, so only
        // the other two arguments are released here.
        const int r = raise_or_trap_error(ctx, stack, holder, top, fv, uint32_t(number), number);
        if (r < 0) return r;
        value_release(ws, &stack[top - 1]);
        value_release(ws, &stack[top]);
        return top - 2;
    };
    // Cleared right before the open, so that a refusal reported below belongs to this open and not
    // to an earlier one.
    h5_clear_refused_link_file();
    H5Id dataset(h5.Dclose, h5.Dopen2(file.get(), dataset_name, h5.link_access));
    if (!dataset.ok()) {
        if (!h5_post_refused_link(ws, NAME, dataset_name, path))
            hdf5_post_open_error(ws, NAME, dataset_name, path, nullptr, H5OpenCase::Dataset);
        return fail(ERR_FILE_OPEN);
    }
    // Tested only now, so a wrong third argument can be trapped, whereas a wrong second one
    // cannot.
    const char* attribute_name = h5_text(&stack[top]);
    if (!attribute_name) return fail(ERR_INPUT3_TYPE);
    // Zero means absent and a negative value a failed lookup; both end here.
    if (h5.Aexists(dataset.get(), attribute_name) <= 0) {
        if (trap_enabled(ctx))
            intrinsic_errorf(ws, "Attribute '%s' does not exist in '%s' '%s'\n", attribute_name,
                             path, dataset_name);
        return fail(ERR_FILE_READ);
    }
    const H5AttributeWhere where{NAME, attribute_name, path, dataset_name};
    H5Id attribute(h5.Aclose, h5.Aopen(dataset.get(), attribute_name, H5P_DEFAULT));
    if (!attribute.ok()) {
        hdf5_post_open_error(ws, NAME, dataset_name, path, attribute_name, H5OpenCase::Attribute);
        return fail(ERR_FILE_READ);
    }
    H5Id space(h5.Sclose, h5.Aget_space(attribute.get()));
    if (!space.ok()) {
        h5_post_attribute_error(ws, where, "failed to open file space for attribute");
        return fail(ERR_FILE_READ);
    }
    const int rank = h5.Sget_simple_extent_ndims(space.get());
    // A scalar data space has rank 0 and is refused too, so sizes[rank - 1] below has a valid
    // index.
    if (rank <= 0) {
        h5_post_attribute_error(ws, where,
                                "failed to find valid number of dimensions for attribute");
        return fail(ERR_FILE_READ);
    }
    hsize_t sizes[H5S_MAX_RANK];
    if (h5.Sget_simple_extent_dims(space.get(), sizes, nullptr) < 0) {
        h5_post_attribute_error(ws, where, "failed to find valid dimensions for attribute");
        return fail(ERR_FILE_READ);
    }
    H5Id type(h5.Tclose, h5.Aget_type(attribute.get()));
    if (!type.ok()) {
        h5_post_attribute_error(ws, where, "failed to determine type of data in attribute");
        return fail(ERR_FILE_READ);
    }
    const H5T_class_t type_class = h5.Tget_class(type.get());
    if (type_class == H5T_NO_CLASS) {
        h5_post_attribute_error(ws, where, "failed to get type class for attribute");
        return fail(ERR_FILE_READ);
    }

    ValueDescriptor result{};
    if (type_class == H5T_STRING) {
        // One dimension is a column; more keep the last dimension as the
        // columns and stack the rest into rows, in storage order.
        uint64_t count = 1;
        // Sizes 2, 3, 4 give count 24 and columns 4, hence 6 rows; a single size of 5 gives 5 rows
        // of 1 column.
        for (int i = 0; i < rank; ++i) count *= sizes[i];
        const uint64_t columns = rank == 1 ? 1 : sizes[rank - 1];
        // Columns is a factor of count, so this test also keeps the division below from dividing
        // by zero.
        if (count == 0) {
            h5_post_attribute_error(ws, where, "failed to find valid dimensions for attribute");
            return fail(ERR_FILE_READ);
        }
        const int e = h5_read_string_attribute(ws, attribute.get(), type.get(), space.get(),
                                               count / columns, columns, where, &result);
        if (e) return fail(e);
    } else {
        double* elements = nullptr;
        // All dimensions are passed on, leading ones of size one included, unlike in h5read.
        if (h5_numeric_result(&result, rank, sizes, &elements)) return fail(ERR_NO_MEMORY);
        // With elements still null there is nothing to read, and the type goes unchecked.
        if (elements && (!h5_number_type_readable(type.get()) ||
                         h5.Aread(attribute.get(), h5.native_double, elements) < 0)) {
            // The fail lambda knows nothing of result, so it is released first.
            value_release(ws, &result);
            h5_post_attribute_error(ws, where, "failed to read data from attribute");
            return fail(ERR_FILE_READ);
        }
    }
    // The result is stored after this loop because fv is among the slots released.
    for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
    *fv = result;
    return top - 2;
}
