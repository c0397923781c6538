// h5create: a new, empty data set of a chosen element type in a new or an
// existing HDF5 file, with the groups of its path made on the way. A
// dimension of positive infinity starts at 0 and may grow without limit,
// which makes the data set chunked; chunk sizes are given or chosen here.
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "paths.h"
#include "replace_file.h"

namespace {

// The code of the argument marker (the library's headers take the opcode
// names' H5 prefix for macros of their own).
constexpr uint32_t MARKER_CODE = 1979;
constexpr const char* NAME = "h5create";
constexpr int MAX_DIMENSIONS = 32;
// The elements a default chunk aims at.
constexpr hsize_t CHUNK_ELEMENTS = 512;

// The element types of the type names, by their leading characters.
struct ElementType {
    const char* name;
    size_t compared;
    hid_t H5Library::*type;
};
constexpr ElementType ELEMENT_TYPES[] = {
    {"double", 6, &H5Library::native_double}, {"float", 5, &H5Library::native_float},
    {"int64", 5, &H5Library::native_int64},   {"int32", 5, &H5Library::native_int32},
    {"uint64", 6, &H5Library::native_uint64}, {"uint32", 6, &H5Library::native_uint32},
};

// The entry a type name begins with, or null.
const ElementType* element_type(const char* name) {
    for (const ElementType& e : ELEMENT_TYPES)
        if (std::strncmp(name, e.name, e.compared) == 0) return &e;
    return nullptr;
}

// A numeric vector's elements: a scalar is one; a matrix must have one row
// or one column. False for anything else.
bool numeric_vector(ValueDescriptor* v, int64_t* n, const double** data) {
    if (type_code(v) == SCALAR) {
        *n = 1;
        *data = &v->inl.d;
        return true;
    }
    if (type_code(v) != MAT || !v->data || value_is_complex(v)) return false;
    if (v->rows * v->cols != (v->rows > v->cols ? v->rows : v->cols)) return false;
    *n = v->rows * v->cols;
    *data = static_cast<const double*>(v->data);
    return true;
}

// The chunk of a one- or two-dimensional data set when none is given: about
// CHUNK_ELEMENTS elements, never below one along any dimension, and never
// beyond a fixed dimension's size (the library refuses such a chunk).
void default_chunk(int rank, const hsize_t* current, const hsize_t* maximum, hsize_t* chunk) {
    const hsize_t c0 = current[0];
    const hsize_t c1 = rank == 2 ? current[1] : 0;
    if (c1 != 0) {
        chunk[0] = c1 > CHUNK_ELEMENTS ? 1 : CHUNK_ELEMENTS / c1;
        chunk[1] = c1;
    } else if (c0 != 0) {
        const hsize_t s = static_cast<hsize_t>(std::sqrt(double(CHUNK_ELEMENTS / c0)));
        chunk[0] = chunk[1] = s < 1 ? 1 : s;
    } else {
        chunk[0] = chunk[1] = 8;
    }
    for (int i = 0; i < rank; ++i)
        if (maximum[i] != H5S_UNLIMITED && maximum[i] > 0 && chunk[i] > maximum[i])
            chunk[i] = maximum[i];
}

} // namespace

bool h5_writable_name(const char* path) {
    char resolved[KPATH_BUFFER];
    const WriteTargetKind kind = write_target_kind(path, resolved, sizeof resolved);
    if (kind == TARGET_REFUSED) return false;
    struct stat st;
    return kind != TARGET_IN_PLACE || stat(path, &st) != 0 || S_ISREG(st.st_mode);
}

int intrinsic_h5create(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    const int k = count_marked_args(3, 5, MARKER_CODE, ctx->frame->top, stack, top);
    if (k < 0) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int marker = top - k;
    ValueDescriptor* args = &stack[marker + 1];

    int64_t chunk_count = 0;
    const double* chunk_sizes = nullptr;
    if (k == 5 && !numeric_vector(&args[4], &chunk_count, &chunk_sizes)) {
        intrinsic_errorf(ws, "Error in '%s': input 5 'chunksize' must be a numeric vector\n", NAME);
        return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    }
    const ElementType* type = &ELEMENT_TYPES[0];
    if (k >= 4) {
        const char* type_name = h5_text(&args[3]);
        if (!type_name) {
            intrinsic_errorf(ws, "Error in '%s': input 4 'datatype' must be a string\n", NAME);
            return raise_error(ws, stack, holder, top, ERR_INPUT4_TYPE);
        }
        type = element_type(type_name);
        if (!type) {
            intrinsic_errorf(ws,
                             "Error in '%s': datatype '%s' is not a supported type for HDF5 data "
                             "sets\n",
                             NAME, type_name);
            return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
        }
    }
    ValueDescriptor* dims = &args[2];
    if (type_code(dims) == SCALAR && value_scalar_to_matrix(dims))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (type_code(dims) != MAT || !dims->data)
        return raise_error(ws, stack, holder, top, ERR_THIRD_INPUT_TYPE);
    const int64_t rank = dims->rows;
    if (rank > MAX_DIMENSIONS) {
        intrinsic_errorf(ws, "Error in '%s': HDF5 data sets may not have more than 32 dimensions\n",
                         NAME);
        return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    }
    hsize_t current[MAX_DIMENSIONS], maximum[MAX_DIMENSIONS];
    bool unlimited = false;
    for (int64_t i = 0; i < rank; ++i) {
        const double d = static_cast<const double*>(dims->data)[i];
        if (d == HUGE_VAL) {
            current[i] = 0;
            maximum[i] = H5S_UNLIMITED;
            unlimited = true;
        } else if (std::isfinite(d) && d >= 0) {
            current[i] = maximum[i] = static_cast<hsize_t>(d);
        } else {
            return raise_error(ws, stack, holder, top, ERR_THIRD_INPUT_POSITIVE);
        }
    }
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(&args[0], path)) return raise_error(ws, stack, holder, top, e);
    const char* dataset_name = h5_text(&args[1]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    if (chunk_sizes && chunk_count != rank) {
        intrinsic_errorf(ws,
                         "Error in '%s': input 5 'chunksize' must have one element for each "
                         "dataset dimension\n",
                         NAME);
        return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    }

    if (!h5_start(ws, NAME)) return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    H5Id space(h5.Sclose, h5.Screate_simple(int(rank), current, maximum));
    if (!space.ok()) {
        intrinsic_errorf(ws, "Error in '%s': failed to create dataspace in file '%s'\n", NAME,
                         path);
        return raise_error(ws, stack, holder, top, ERR_CANNOT_CREATE_FILE);
    }
    if (!h5_writable_name(path)) {
        intrinsic_errorf(ws, "Error in '%s': could not create or open file '%s'\n", NAME, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    H5Id file(h5.Fclose, h5.Fcreate(path, ACCESS_EXCLUSIVE, H5P_DEFAULT, H5P_DEFAULT));
    if (!file.ok()) {
        // The new data set goes into the groups of the file that is there.
        if (!h5_open_here(path) && !h5_structure_sound(path, dataset_name, true)) {
            h5_post_damaged_file(ws, NAME, path);
            return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
        }
        file = h5.Fopen(path, ACCESS_READ_WRITE, H5P_DEFAULT);
    }
    if (!file.ok()) {
        intrinsic_errorf(ws, "Error in '%s': could not create or open file '%s'\n", NAME, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    H5Id creation(h5.Pclose, h5.Pcreate(h5.dataset_create));
    if (!creation.ok()) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (chunk_sizes || unlimited) {
        hsize_t chunk[MAX_DIMENSIONS];
        if (chunk_sizes) {
            for (int64_t i = 0; i < rank; ++i) {
                const int64_t c = truncate_to_int64(chunk_sizes[i]);
                chunk[i] = c > 0 ? hsize_t(c) : 0;
            }
        } else if (rank > 2) {
            intrinsic_errorf(ws,
                             "Error in '%s': input 5 'chunksize' must be passed in for datasets "
                             "with more than 2 dimensions and one infinite dimension\n",
                             NAME);
            return raise_error(ws, stack, holder, top, ERR_MISSING_ARGUMENT);
        } else {
            default_chunk(int(rank), current, maximum, chunk);
        }
        // A chunk the library refuses makes the creation below fail.
        h5.Pset_chunk(creation.get(), int(rank), chunk);
    }
    H5Id links(h5.Pclose, h5.Pcreate(h5.link_create));
    if (!links.ok() || h5.Pset_create_intermediate_group(links.get(), 1) < 0)
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    H5Id dataset(h5.Dclose, h5.Dcreate2(file.get(), dataset_name, h5.*type->type, space.get(),
                                        links.get(), creation.get(), H5P_DEFAULT));
    if (!dataset.ok()) {
        H5Id existing(h5.Dclose, h5.Dopen2(file.get(), dataset_name, h5.link_access));
        if (existing.ok())
            intrinsic_errorf(ws, "Error in '%s': dataset '%s' in file '%s' already exists\n", NAME,
                             dataset_name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    dataset.close();
    if (file.close() < 0) return raise_error(ws, stack, holder, top, ERR_FILE_WRITE);
    for (int i = marker + 1; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(&stack[marker], 0);
    return marker;
}
