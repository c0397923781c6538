// h5read: a whole HDF5 data set, or a hyperslab of it, read as doubles
// straight into a matrix or an N-dimensional array. Without a count the
// leading dimensions of size one are dropped from the shape; a count of k
// elements applies to the last k dimensions, the ones before read one
// element each. A data set without elements (a dimension of size 0, or a
// null data space) reads as the empty matrix.
#include <cmath>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "paths.h"

namespace {

// The code of the argument marker (the library's headers take the opcode
// names' H5 prefix for macros of their own).
constexpr uint32_t MARKER_CODE = 1983;
constexpr const char* NAME = "h5read";
constexpr int MAX_DIMENSIONS = 32;

// The elements of a matrix argument (a scalar counts as 1 x 1), or null.
const double* matrix_elements(ValueDescriptor* v, int64_t* n) {
    if (type_code(v) == SCALAR) {
        *n = 1;
        return &v->inl.d;
    }
    if (type_code(v) != MAT || !v->data) return nullptr;
    *n = v->rows * v->cols;
    return static_cast<const double*>(v->data);
}

int too_many_dimensions(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        int top) {
    intrinsic_errorf(ws, "Error in '%s': HDF5 data sets may not have more than 32 dimensions\n",
                     NAME);
    return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
}

} // namespace

int intrinsic_h5read(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    const int k_args = count_marked_args(2, 4, MARKER_CODE, ctx->frame->top, stack, top);
    if (k_args < 0) {
        report_arg_count_error(2, 4, MARKER_CODE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - k_args;
    ValueDescriptor* args = &stack[marker + 1];

    hsize_t offset[MAX_DIMENSIONS] = {};
    if (k_args == 4) {
        int64_t n = 0;
        const double* x = matrix_elements(&args[3], &n);
        if (!x) return raise_error(ws, stack, holder, top, ERR_FOURTH_INPUT_TYPE);
        if (n > MAX_DIMENSIONS) return too_many_dimensions(ws, stack, holder, top);
        for (int64_t i = 0; i < n; ++i) {
            // A start before the first element can lie nowhere inside the
            // data set: the bounds test below refuses it.
            const double t = std::trunc(x[i]);
            offset[i] = t >= 0 && t < 1.8e19 ? hsize_t(t) : ~hsize_t{0};
        }
    }
    int k = -1;
    hsize_t counts[MAX_DIMENSIONS];
    if (k_args >= 3) {
        int64_t n = 0;
        const double* x = matrix_elements(&args[2], &n);
        if (!x) return raise_error(ws, stack, holder, top, ERR_THIRD_INPUT_TYPE);
        if (n > MAX_DIMENSIONS) return too_many_dimensions(ws, stack, holder, top);
        for (int64_t i = 0; i < n; ++i) {
            const double r = std::nearbyint(x[i]);
            if (!(r >= 1)) return raise_error(ws, stack, holder, top, ERR_THIRD_INPUT_POSITIVE);
            counts[i] = r < 1.8e19 ? hsize_t(r) : ~hsize_t{0};
        }
        k = int(n);
    }
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(&args[0], path)) return raise_error(ws, stack, holder, top, e);
    const char* dataset_name = h5_text(&args[1]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);

    if (!h5_start(ws, NAME)) return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    H5Id file(h5.Fclose), dataset(h5.Dclose);
    if (!h5_open_dataset(ws, NAME, path, dataset_name, ACCESS_READ_ONLY, file, dataset))
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    H5Id space(h5.Sclose, h5.Dget_space(dataset.get()));
    const int rank = space.ok() ? h5.Sget_simple_extent_ndims(space.get()) : -1;
    hsize_t sizes[H5S_MAX_RANK];
    if (rank < 0 || h5.Sget_simple_extent_dims(space.get(), sizes, nullptr) < 0) {
        hdf5_post_open_error(ws, NAME, dataset_name, path, nullptr, H5OpenCase::Dataspace);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    const char* unsupported = nullptr;
    if (h5_dataset_check(dataset.get(), space.get(), &unsupported) != H5Verdict::Readable) {
        h5_post_unreadable(ws, NAME, dataset_name, path, unsupported);
        return raise_error(ws, stack, holder, top, ERR_FILE_READ);
    }

    // The per-dimension counts of the selection and the result's k sizes.
    hsize_t selection[H5S_MAX_RANK];
    // A null data space holds no element (a scalar one, of the same rank 0,
    // holds one).
    const bool null_space = k < 0 && h5.Sget_simple_extent_type(space.get()) == H5S_NULL;
    if (k < 0) {
        // A leading size of 0 stays: dropped, it would become a read of one
        // element that is not there.
        int first = 0;
        while (first < rank && sizes[first] == 1) ++first;
        k = rank - first;
        for (int i = 0; i < rank; ++i) selection[i] = i < first ? 1 : sizes[i];
    } else {
        bool fits = k <= rank;
        for (int i = 0; fits && i < rank; ++i) {
            selection[i] = i < rank - k ? 1 : counts[i - (rank - k)];
            // Every dimension holds its start plus its count, so that no
            // part of the selection lies outside the data set.
            fits = offset[i] <= sizes[i] && selection[i] <= sizes[i] - offset[i];
        }
        if (!fits) {
            intrinsic_errorf(ws,
                             "Error in '%s': one or more of the requested dimensions plus the "
                             "offset exceed the size of dataset '%s' in file %s'\n",
                             NAME, dataset_name, path);
            return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
        }
    }

    // The chunks the selection reads, before the library filters them.
    if (rank > 0 && !h5_chunks_sound(dataset.get(), rank, offset, selection)) {
        h5_post_unreadable(ws, NAME, dataset_name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_READ);
    }

    ValueDescriptor result{};
    double* elements = nullptr;
    if (null_space ? value_set_empty(&result) != 0
                   : h5_numeric_result(&result, k, selection + (rank - k), &elements) != 0)
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (elements) {
        // A scalar data space has no hyperslab: its one element is read whole.
        if (rank > 0 && h5.Sselect_hyperslab(space.get(), H5S_SELECT_SET, offset, nullptr,
                                             selection, nullptr) < 0) {
            value_release(ws, &result);
            intrinsic_errorf(ws, "Error in '%s': dataset hyperslab selection failed\n", NAME);
            return raise_error(ws, stack, holder, top, ERR_FILE_READ);
        }
        H5Id memory(h5.Sclose, rank > 0 ? h5.Screate_simple(rank, selection, nullptr)
                                        : h5.Screate(H5S_SCALAR));
        if (!memory.ok()) {
            value_release(ws, &result);
            intrinsic_errorf(ws, "Error in '%s': failed to create memory dataspace\n", NAME);
            return raise_error(ws, stack, holder, top, ERR_FILE_READ);
        }
        // A selection of the whole data set is read as the whole of both
        // spaces, which the library moves chunk by chunk without walking it.
        bool whole = true;
        for (int i = 0; i < rank; ++i) whole = whole && offset[i] == 0 && selection[i] == sizes[i];
        if (h5.Dread(dataset.get(), h5.native_double, whole ? H5S_ALL : memory.get(),
                     whole ? H5S_ALL : space.get(), H5P_DEFAULT, elements) < 0) {
            value_release(ws, &result);
            intrinsic_errorf(ws, "Error in '%s': 'H5Dread' failed\n", NAME);
            // The library fails a read of damaged chunks without naming
            // them: the file is named here.
            h5_post_unreadable(ws, NAME, dataset_name, path);
            return raise_error(ws, stack, holder, top, ERR_FILE_READ);
        }
    }
    for (int i = marker + 1; i <= top; ++i) value_release(ws, &stack[i]);
    stack[marker] = result;
    return marker;
}
