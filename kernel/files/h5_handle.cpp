// h5open and the rows of an HDF5 handle: a one- or two-dimensional data set
// held open in a slot of kind 3 (data set, file, file data space and a
// memory data space reshaped for each transfer), read and written row by
// row from the slot's row position, its column names from the "headers"
// attribute, and the closing of the four identifiers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_common.h"
#include "files/h5_files.h"
#include "paths.h"

namespace {

// The enumerators index extension.hdf5, so their values fix which array element holds which
// identifier for the life of the slot.
enum SlotId { DATASET = 0, FILE_ID = 1, FILE_SPACE = 2, MEMORY_SPACE = 3 };

// Returns a reference rather than a copy, because select_rows and hdf5_write_rows replace an
// identifier in place and the slot must keep the new one.
hid_t& id_of(fileHandleSlot* slot, SlotId which) {
    return slot->extension.hdf5[which];
}

// The rows x columns block at row `first` selected on the slot's file data
// space (of rank 1 or 2), and the memory data space shaped to match.
int select_rows(fileHandleSlot* slot, uint64_t first, uint64_t rows) {
    // Both selections made here stay on the slot's data spaces until the next call, so each Dread
    // or Dwrite has to follow its own select_rows. With position 10, 5 rows and 3 columns, the
    // file selection starts at {10, 0} with count {5, 3}, and the memory space becomes 5 x 3: 15
    // elements on either side.
    const hid_t space = id_of(slot, FILE_SPACE);
    const int rank = h5.Sget_simple_extent_ndims(space);
    if (rank < 1 || rank > 2) return -1;
    // For a data set of rank 1 the library reads only the first element of start and count, so the
    // column entries do no harm there.
    const hsize_t start[2] = {first, 0};
    const hsize_t count[2] = {rows, slot->columns};
    if (h5.Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0) return -1;
    hid_t& memory = id_of(slot, MEMORY_SPACE);
    if (memory <= 0) memory = h5.Screate(H5S_SIMPLE);
    if (memory < 0) return -1;
    // The memory space has rank 2 even for a one-dimensional data set, where it is rows x 1. HDF5
    // asks for equal numbers of selected elements in a transfer, not for equal ranks.
    return h5.Sset_extent_simple(memory, 2, count, nullptr) < 0 ? -1 : 0;
}

// The character flags from the data set's conventions: "types" counts only
// when "odat_version" begins with 1.0.
void read_column_types(hid_t dataset, unsigned char* flags, uint64_t columns) {
    // The caller fills flags with 1 beforehand, so each early return leaves all columns at that
    // default.
    double* version = nullptr;
    uint64_t n = 0;
    if (hdf5_read_numeric_attribute(dataset, "odat_version", &version, &n) != 0) return;
    const bool typed = n >= 1 && version[0] == 1.0;
    std::free(version);
    if (!typed) return;
    double* types = nullptr;
    if (hdf5_read_numeric_attribute(dataset, "types", &types, &n) != 0) return;
    // Bounded by both lengths: a "types" attribute shorter than the column count leaves the
    // remaining flags as they were, and surplus entries are ignored.
    for (uint64_t i = 0; i < n && i < columns; ++i)
        flags[i] = static_cast<unsigned char>(truncate_to_int64(types[i]));
    std::free(types);
}

} // namespace

int intrinsic_h5open(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    static const char* const name = "h5open";
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The arguments lie at top - 2 (file), top - 1 (data set) and top (mode). The handle later
    // replaces the file name, so the result index is top - 2.
    ValueDescriptor* fv = &stack[top - 2];
    char path[KPATH_BUFFER];
    if (int e = h5_file_name(fv, path)) return raise_error(ws, stack, holder, top, e);
    const char* mode = h5_text(&stack[top]);
    if (!mode) return raise_error(ws, stack, holder, top, ERR_INPUT3_TYPE);
    bool writable;
    uint64_t start_at_end = 0;
    // Only the leading characters are compared, and case matters: "readonly" opens like "read",
    // while "Read" is refused.
    if (std::strncmp(mode, "read", 4) == 0) {
        writable = false;
    } else if (std::strncmp(mode, "append", 6) == 0) {
        writable = true;
        start_at_end = 1;
    } else if (std::strncmp(mode, "update", 6) == 0) {
        writable = true;
    } else {
        intrinsic_errorf(ws,
                         "'%s': '%s' is not a valid open mode. Use 'read', 'update' or 'append'\n",
                         name, mode);
        return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    }
    const char* dataset_name = h5_text(&stack[top - 1]);
    if (!dataset_name) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);

    if (!h5_start(ws, name)) return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    // These guards carry the matching close function, which is why the error returns below close
    // nothing by hand. They keep ownership until the release calls at the end.
    H5Id file(h5.Fclose), dataset(h5.Dclose);
    if (!h5_open_dataset(ws, name, path, dataset_name,
                         writable ? ACCESS_READ_WRITE : ACCESS_READ_ONLY, file, dataset))
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    H5Id space(h5.Sclose, h5.Dget_space(dataset.get()));
    if (!space.ok()) {
        hdf5_post_open_error(ws, name, dataset_name, path, nullptr, H5OpenCase::Dataspace);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    // A scalar data space gives no row count: refused like a rank above two.
    const int rank = h5.Sget_simple_extent_ndims(space.get());
    if (rank == 0 || rank > 2) {
        intrinsic_errorf(ws,
                         "'%s': is supported only for files with 1 or 2 dimensions.\n\tFile '%s' "
                         "has %d dimensions\n",
                         name, path, rank);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    // A one-dimensional data set fills only dims[0], so the preset 1 stands as its column count in
    // the chunk check.
    hsize_t dims[2] = {0, 1};
    if (rank < 0 || h5.Sget_simple_extent_dims(space.get(), dims, nullptr) < 0) {
        intrinsic_errorf(ws,
                         "'H5Sget_simple_extent_dims' failed to get %d dims in function '%s' from "
                         "file '%s'\n",
                         rank, name, path);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    const char* unsupported = nullptr;
    // The chunks of the whole data set, once: the rows read and written
    // later touch them (chunks the handle writes are the library's own).
    const hsize_t origin[2] = {0, 0};
    if (h5_dataset_check(dataset.get(), space.get(), &unsupported) != H5Verdict::Readable ||
        !h5_chunks_sound(dataset.get(), rank, origin, dims)) {
        h5_post_unreadable(ws, name, dataset_name, path, unsupported);
        return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);
    }
    // Created without an extent; select_rows gives it one before each transfer.
    H5Id memory(h5.Sclose, h5.Screate(H5S_SIMPLE));
    if (!memory.ok()) return raise_error(ws, stack, holder, top, ERR_FILE_OPEN);

    fileHandleSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.kind = SLOT_KIND_HDF5;
    slot.state = SLOT_DESCRIPTOR;
    slot.rows = dims[0];
    slot.columns = rank == 2 ? dims[1] : 1;
    // In append mode the position starts past the last row, so a read straight after opening finds
    // no row left, and the first write extends the data set.
    slot.position = start_at_end ? slot.rows : 0;
    slot.flags = SLOT_READABLE | (writable ? SLOT_WRITABLE : 0);
    slot.open_mode = writable ? 2 : 0;
    // Copies at most FILE_PATH_SIZE - 1 bytes and no terminator; the zero byte after the text
    // comes from the memset above.
    std::memcpy(slot.path, path, strnlen(path, FILE_PATH_SIZE - 1));
    // One byte is requested for zero columns, since malloc(0) may return null and would then be
    // taken for a lack of memory.
    slot.character_flags =
        static_cast<unsigned char*>(std::malloc(slot.columns ? slot.columns : 1));
    if (!slot.character_flags) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    std::memset(slot.character_flags, 1, slot.columns);
    read_column_types(dataset.get(), slot.character_flags, slot.columns);
    id_of(&slot, DATASET) = dataset.get();
    id_of(&slot, FILE_ID) = file.get();
    id_of(&slot, FILE_SPACE) = space.get();
    id_of(&slot, MEMORY_SPACE) = memory.get();
    // Installing comes before the guards are released: on failure they still own the identifiers,
    // and only the flag buffer has to be freed by hand.
    const int handle = file_handle_install(ws, ctx, &slot);
    if (handle < 0) {
        std::free(slot.character_flags);
        return raise_error(ws, stack, holder, top, ERR_TOO_MANY_FILES);
    }
    // The slot owns the four identifiers from here on.
    memory.release();
    space.release();
    dataset.release();
    file.release();
    // The arguments are released before the handle is stored, because fv is itself one of the
    // three slots.
    for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(fv, handle);
    return top - 2;
}

int hdf5_read_rows(fileHandleSlot* slot, uint64_t* n, double** out) {
    h5_thread_quiet();
    *out = nullptr;
    // A position at or past the end counts as zero rows left instead of wrapping round in the
    // unsigned subtraction. With 100 rows, position 95 and a request for 10, left is 5, so 5 rows
    // are read and the next call returns ERR_READ_PAST_END.
    const uint64_t left = slot->position < slot->rows ? slot->rows - slot->position : 0;
    const uint64_t rows = *n < left ? *n : left;
    if (rows == 0 || slot->columns == 0) return ERR_READ_PAST_END;
    // Tests rows * columns * 8 by division, so the check cannot overflow itself. Columns is known
    // to be nonzero from the line above.
    if (rows > SIZE_MAX / 8 / slot->columns) return ERR_NO_MEMORY;
    const uint64_t count = rows * slot->columns;
    auto* data = static_cast<double*>(std::malloc(count * 8));
    if (!data) return ERR_NO_MEMORY;
    // The library converts the stored element type to double during the read.
    if (select_rows(slot, slot->position, rows) < 0 ||
        h5.Dread(id_of(slot, DATASET), h5.native_double, id_of(slot, MEMORY_SPACE),
                 id_of(slot, FILE_SPACE), H5P_DEFAULT, data) < 0) {
        std::free(data);
        return ERR_FILE_READ;
    }
    // Position, count and buffer are handed over only after a successful read, so a failed one
    // leaves the slot at the same row.
    slot->position += rows;
    *n = rows;
    *out = data;
    return 0;
}

int hdf5_write_rows(WorkspaceInfo* ws, fileHandleSlot* slot, const ValueDescriptor* x) {
    h5_thread_quiet();
    const uint64_t rows = uint64_t(x->rows);
    // The unsigned difference relies on position not exceeding rows, which h5open and the row
    // transfers here maintain. With 100 rows, position 98 and 5 rows to write, only 2 fit, so the
    // data set grows to 103.
    if (rows > slot->rows - slot->position) {
        const uint64_t total = slot->position + rows;
        const int rank = h5.Sget_simple_extent_ndims(id_of(slot, FILE_SPACE));
        const hsize_t size[2] = {total, slot->columns};
        // HDF5 can resize only chunked data sets, and only up to their maximum dimensions;
        // otherwise this call fails and the message is posted.
        if (rank < 1 || h5.Dset_extent(id_of(slot, DATASET), size) < 0) {
            intrinsic_errorf(ws, "'writer' could not expand dataset in file '%s' to %lld rows\n",
                             slot->path, static_cast<long long>(total));
            return ERR_FILE_WRITE;
        }
        // A data space describes the extent at the time it was fetched. The old one would not
        // cover the added rows, so it is closed and fetched again before rows are selected.
        h5.Sclose(id_of(slot, FILE_SPACE));
        id_of(slot, FILE_SPACE) = h5.Dget_space(id_of(slot, DATASET));
        if (id_of(slot, FILE_SPACE) < 0) return ERR_FILE_WRITE;
        slot->rows = total;
    }
    if (select_rows(slot, slot->position, rows) < 0 ||
        h5.Dwrite(id_of(slot, DATASET), h5.native_double, id_of(slot, MEMORY_SPACE),
                  id_of(slot, FILE_SPACE), H5P_DEFAULT, x->data) < 0)
        return ERR_FILE_WRITE;
    slot->position += rows;
    return 0;
}

int default_column_names(const fileHandleSlot* slot, ValueDescriptor* v) {
    try {
        // Sized once before the loop, so no reallocation moves the strings and the pointers kept
        // in texts stay valid.
        std::vector<std::string> names(slot->columns);
        std::vector<const char*> texts(slot->columns);
        for (uint64_t i = 0; i < slot->columns; ++i) {
            names[i] = "X" + std::to_string(i + 1);
            texts[i] = names[i].c_str();
        }
        return value_set_string_array(v, int64_t(slot->columns), 1, texts.data()) ? ERR_NO_MEMORY
                                                                                  : 0;
    } catch (...) {
        // Exceptions from the vectors and strings end here and become an error number.
        return ERR_NO_MEMORY;
    }
}

int hdf5_column_names(WorkspaceInfo* ws, fileHandleSlot* slot, ValueDescriptor* v) {
    h5_thread_quiet();
    static const char* const function = "getnamef";
    static const char* const headers = "headers";
    const hid_t dataset = id_of(slot, DATASET);
    // A negative answer, meaning the lookup itself failed, is treated like a missing attribute and
    // also leads to the default names.
    if (h5.Aexists(dataset, headers) <= 0) {
        if (slot->columns == 0) {
            intrinsic_errorf(ws, "'%s' failed. Dataset in '%s' has no columns\n", function,
                             slot->path);
            return ERR_FILE_READ;
        }
        return default_column_names(slot, v);
    }
    const H5AttributeWhere where{function, headers, slot->path, nullptr};
    H5Id attribute(h5.Aclose, h5.Aopen(dataset, headers, H5P_DEFAULT));
    if (!attribute.ok()) {
        hdf5_post_open_error(ws, function, nullptr, slot->path, headers, H5OpenCase::Attribute);
        return ERR_FILE_READ;
    }
    H5Id space(h5.Sclose, h5.Aget_space(attribute.get()));
    if (!space.ok()) {
        h5_post_attribute_error(ws, where, "failed to open file space for attribute");
        return ERR_FILE_READ;
    }
    const int rank = h5.Sget_simple_extent_ndims(space.get());
    if (rank <= 0) {
        h5_post_attribute_error(ws, where,
                                "failed to find valid number of dimensions for attribute");
        return ERR_FILE_READ;
    }
    // Must come before the dimensions are fetched: the library writes one entry per dimension, and
    // dims has room for two.
    if (rank != 2) return ERR_FILE_READ;
    hsize_t dims[2];
    if (h5.Sget_simple_extent_dims(space.get(), dims, nullptr) < 0) {
        h5_post_attribute_error(ws, where, "failed to find valid dimensions for attribute");
        return ERR_FILE_READ;
    }
    H5Id type(h5.Tclose, h5.Aget_type(attribute.get()));
    if (!type.ok()) {
        h5_post_attribute_error(ws, where, "failed to determine type of data in attribute");
        return ERR_FILE_READ;
    }
    const H5T_class_t type_class = h5.Tget_class(type.get());
    if (type_class == H5T_NO_CLASS) {
        h5_post_attribute_error(ws, where, "failed to get type class for attribute");
        return ERR_FILE_READ;
    }
    // Names have to be strings, and an attribute with no elements is refused too.
    if (type_class != H5T_STRING || dims[0] * dims[1] == 0) return ERR_FILE_READ;
    return h5_read_string_attribute(ws, attribute.get(), type.get(), space.get(), dims[0], dims[1],
                                    where, v);
}

// The objects inside the file go first: by default HDF5 puts off the real closing of a file while
// objects in it are open. Only the file's own result is reported.
int hdf5_close_slot(fileHandleSlot* slot) {
    if (id_of(slot, MEMORY_SPACE) > 0) h5.Sclose(id_of(slot, MEMORY_SPACE));
    if (id_of(slot, FILE_SPACE) > 0) h5.Sclose(id_of(slot, FILE_SPACE));
    if (id_of(slot, DATASET) > 0) h5.Dclose(id_of(slot, DATASET));
    const int result = id_of(slot, FILE_ID) > 0 ? h5.Fclose(id_of(slot, FILE_ID)) : -1;
    // With all identifiers at -1, a second call closes nothing and returns -1.
    for (hid_t& id : slot->extension.hdf5) id = -1;
    return result;
}
