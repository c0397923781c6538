// h5write: a matrix, scalar or array written at the origin of an existing
// HDF5 data set, straight from the value's data. Data of fewer dimensions
// than the data set line up with its last dimensions; a data set whose
// dimensions are extendable grows to take data larger than it is.
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "ndarray.h"
#include "paths.h"

namespace {

constexpr const char* NAME = "h5write";

} // namespace

int intrinsic_h5write(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* fv = &stack[top - 2];
    ValueDescriptor* data = &stack[top];
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(fv, path)) return raise_error(ws, stack, holder, top, e);
    const char* dataset_name = h5_text(&stack[top - 1]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);

    if (!h5_start(ws, NAME)) return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    H5Id file(h5.Fclose), dataset(h5.Dclose);
    if (!h5_writable_name(path)) {
        hdf5_post_open_error(ws, NAME, dataset_name, path, nullptr, H5OpenCase::File);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    if (!h5_open_dataset(ws, NAME, path, dataset_name, ACCESS_READ_WRITE, file, dataset))
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    H5Id space(h5.Sclose, h5.Dget_space(dataset.get()));
    const int rank = space.ok() ? h5.Sget_simple_extent_ndims(space.get()) : -1;
    hsize_t current[H5S_MAX_RANK];
    if (rank < 0 || h5.Sget_simple_extent_dims(space.get(), current, nullptr) < 0) {
        hdf5_post_open_error(ws, NAME, dataset_name, path, nullptr, H5OpenCase::Dataspace);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }

    // The data's sizes, slowest dimension first, and their elements. A
    // complex value is refused: only its real parts would reach the file.
    const uint32_t t = type_code(data);
    int data_rank = 2;
    hsize_t data_sizes[H5S_MAX_RANK] = {1, 1};
    const double* elements = nullptr;
    if (t == SCALAR) {
        elements = &data->inl.d;
    } else if (t == MAT && data->data && !value_is_complex(data)) {
        data_sizes[0] = hsize_t(data->rows);
        data_sizes[1] = hsize_t(data->cols);
        elements = static_cast<const double*>(data->data);
    } else if (t == ARRAY && data->data && !value_is_complex(data)) {
        // More dimensions than any data set can have are refused below
        // before the sizes are read.
        data_rank = data->rows > H5S_MAX_RANK ? H5S_MAX_RANK + 1 : int(data->rows);
        for (int i = 0; i < data_rank && i < H5S_MAX_RANK; ++i)
            data_sizes[i] = hsize_t(truncate_to_int64(static_cast<const double*>(data->data)[i]));
        elements = array_elements(data);
    } else {
        intrinsic_errorf(ws, "Error in '%s': data must be numeric matrix or array\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_INPUT3_TYPE);
    }
    if (data_rank > rank) {
        intrinsic_errorf(ws, "Error in '%s': dataset has fewer dimensions than incoming data\n",
                         NAME);
        return raise_error(ws, stack, holder, top, ERR_OUT_OF_RANGE);
    }
    hsize_t extent[H5S_MAX_RANK];
    hsize_t count[H5S_MAX_RANK];
    bool grows = false;
    for (int i = 0; i < rank; ++i) {
        const int j = i - (rank - data_rank);
        count[i] = j < 0 ? 1 : data_sizes[j];
        extent[i] = current[i];
        if (count[i] > current[i]) {
            extent[i] = count[i];
            grows = true;
        }
    }
    if (grows) {
        if (h5.Dset_extent(dataset.get(), extent) < 0) {
            intrinsic_errorf(ws, "Error in '%s': dataset dimensions cannot be expanded\n", NAME);
            return raise_error(ws, stack, holder, top, ERR_OUT_OF_RANGE);
        }
        space = h5.Dget_space(dataset.get());
    }
    const hsize_t origin[H5S_MAX_RANK] = {};
    // A write of part of a chunk reads the chunk first.
    if (!h5_chunks_sound(dataset.get(), rank, origin, count)) {
        h5_post_unreadable(ws, NAME, dataset_name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    if (!space.ok() ||
        h5.Sselect_hyperslab(space.get(), H5S_SELECT_SET, origin, nullptr, count, nullptr) < 0) {
        intrinsic_errorf(ws, "Error in '%s': dataset hyperslab selection failed\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    H5Id memory(h5.Sclose, h5.Screate_simple(rank, count, nullptr));
    if (!memory.ok()) {
        intrinsic_errorf(ws, "Error in '%s': could not create memory dataspace\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    // Data covering the whole data set go as the whole of both spaces, which
    // the library moves chunk by chunk without walking the selection.
    bool whole = true;
    for (int i = 0; i < rank; ++i) whole = whole && count[i] == extent[i];
    if (h5.Dwrite(dataset.get(), h5.native_double, whole ? H5S_ALL : memory.get(),
                  whole ? H5S_ALL : space.get(), H5P_DEFAULT, elements) < 0) {
        intrinsic_errorf(ws, "Error in '%s': data write failed\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    memory.close();
    space.close();
    dataset.close();
    if (file.close() < 0) {
        intrinsic_errorf(ws, "Error in '%s': data write failed\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    }
    for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(fv, 0);
    return top - 2;
}
