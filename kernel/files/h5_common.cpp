// The pieces the HDF5 intrinsics share: library start, text and file-name
// arguments, the open-failure and attribute messages, and the attribute
// readers (numeric as doubles, strings of fixed or variable length).
#include "files/h5_common.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "files/h5_files.h"
#include "files/slot_closers.h"
#include "ndarray.h"
#include "paths.h"

namespace {

// The longest file name the intrinsics take.
constexpr size_t NAME_LIMIT = 1031;

// Guards the steps that belong to the whole process; the error-printing switch is per thread and
// so stays outside it.
std::once_flag g_library_checked;

} // namespace

bool h5_start(WorkspaceInfo* ws, const char* function) {
    // The library comes first because everything below calls through the h5 table. A failed open
    // returns before the once-flag is used up, so a later successful start still runs the one-time
    // steps.
    if (!h5_library_open()) {
        intrinsic_errorf(ws, "'%s': the HDF5 library could not be opened\n", function);
        return false;
    }
    // Concurrent first calls wait here until one of them has finished, so no thread goes on with
    // the version unchecked or the slot closer unregistered.
    std::call_once(g_library_checked, [] {
        h5.check_version(H5_VERS_MAJOR, H5_VERS_MINOR, H5_VERS_RELEASE);
        file_handle_set_closer(SLOT_KIND_HDF5, hdf5_close_slot);
    });
    h5_thread_quiet();
    return true;
}

void h5_thread_quiet() {
    thread_local bool quiet = false;
    if (!quiet) {
        // A null callback on the default error stack stops the automatic printing. Failures still
        // show in the return values, from which the callers here post their own messages.
        h5.Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        quiet = true;
    }
}

const char* h5_text(const ValueDescriptor* v) {
    char* text = nullptr;
    if (value_get_string_ptr(v, &text) != 0) return nullptr;
    return text;
}

int h5_file_name(const ValueDescriptor* v, char* path) {
    const char* text = h5_text(v);
    if (!text) return ERR_INPUT1_NOT_STRING;
    // Looking one character past the limit is enough to tell the cases apart: a text of 1031 gives
    // 1031 and passes, while one of 1032 or of 5000 gives 1032 and is refused.
    const size_t n = strnlen(text, NAME_LIMIT + 1);
    if (n > NAME_LIMIT) return ERR_PATH_TOO_LONG;
    std::memcpy(path, text, n);
    // With the longest name this writes path[1031], so the buffer needs 1032 bytes even before
    // normalising.
    path[n] = '\0';
    // A name that cannot be normalised stays as given: the library's open
    // then refuses it with the open message.
    normalize_path(path);
    return 0;
}

void hdf5_post_open_error(WorkspaceInfo* ws, const char* function, const char* dataset,
                          const char* file, const char* attribute, H5OpenCase which) {
    switch (which) {
    case H5OpenCase::File:
        intrinsic_errorf(ws, "Error in '%s': Could not open file '%s'\n", function, file);
        break;
    case H5OpenCase::Dataset:
        intrinsic_errorf(ws, "Error in '%s': Could not open dataset '%s' in file '%s'\n", function,
                         dataset, file);
        break;
    case H5OpenCase::Dataspace:
        intrinsic_errorf(ws,
                         "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n",
                         function, dataset, file);
        break;
    case H5OpenCase::Attribute:
        // The file comes before the data set here, unlike in the cases above. A null data set
        // prints as empty text, since a null pointer must not reach %s.
        intrinsic_errorf(ws, "'%s' failed to open attribute '%s' in '%s' '%s'\n", function,
                         attribute, file, dataset ? dataset : "");
        break;
    }
}

bool h5_post_refused_link(WorkspaceInfo* ws, const char* function, const char* dataset,
                          const char* file) {
    const char* refused = h5_refused_link_file();
    if (!refused[0]) return false;
    // The message still reads the refused name, so the record is cleared after it is posted;
    // clearing it keeps this refusal from being reported for a later failure.
    intrinsic_errorf(ws,
                     "Error in '%s': dataset '%s' in file '%s' is an external link to '%s', "
                     "which is not a regular file\n",
                     function, dataset, file, refused);
    h5_clear_refused_link_file();
    return true;
}

void h5_post_damaged_file(WorkspaceInfo* ws, const char* function, const char* file) {
    intrinsic_errorf(ws, "Error in '%s': file '%s' is damaged\n", function, file);
}

// Compares device and inode numbers rather than names, so a file opened through another spelling,
// a symbolic link or a hard link is still recognised.
bool h5_open_here(const char* path) {
    struct stat st {};
    // H5F_OBJ_ALL in the file's place asks about every open file, and H5F_OBJ_FILE limits the
    // answer to file identifiers.
    const ssize_t n = h5.Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
    if (n <= 0 || stat(path, &st) != 0) return false;
    std::vector<hid_t> files(static_cast<size_t>(n));
    const ssize_t got = h5.Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_FILE, files.size(), files.data());
    // A failed listing gives a negative count, so the loop does not run and the answer is false.
    for (ssize_t i = 0; i < got; ++i) {
        // The default driver's handle is its file descriptor.
        void* handle = nullptr;
        struct stat open {};
        if (h5.Fget_vfd_handle(files[size_t(i)], H5P_DEFAULT, &handle) >= 0 && handle &&
            fstat(*static_cast<int*>(handle), &open) == 0 && open.st_dev == st.st_dev &&
            open.st_ino == st.st_ino)
            return true;
    }
    return false;
}

bool h5_open_file(WorkspaceInfo* ws, const char* function, const char* path, const char* object,
                  unsigned access, H5Id& file) {
    if (!h5_open_here(path) && !h5_structure_sound(path, object)) {
        h5_post_damaged_file(ws, function, path);
        return false;
    }
    // Assigning an identifier closes whatever the owner held before. A failed open stores a
    // negative one, which ok() reports and the destructor leaves alone.
    file = h5.Fopen(path, access, H5P_DEFAULT);
    if (!file.ok()) {
        hdf5_post_open_error(ws, function, object, path, nullptr, H5OpenCase::File);
        return false;
    }
    return true;
}

bool h5_open_dataset(WorkspaceInfo* ws, const char* function, const char* path,
                     const char* dataset_name, unsigned access, H5Id& file, H5Id& dataset) {
    if (!h5_open_file(ws, function, path, dataset_name, access, file)) return false;
    // Forgets a refusal left by an earlier open, which would otherwise be blamed for a failure of
    // this one.
    h5_clear_refused_link_file();
    dataset = h5.Dopen2(file.get(), dataset_name, h5.link_access);
    if (!dataset.ok()) {
        // The refused link is tried first because its message is more exact; the general one is
        // posted when no refusal was recorded. Either way the file stays open in the caller's
        // owner.
        if (!h5_post_refused_link(ws, function, dataset_name, path))
            hdf5_post_open_error(ws, function, dataset_name, path, nullptr, H5OpenCase::Dataset);
        return false;
    }
    return true;
}

void h5_post_attribute_error(WorkspaceInfo* ws, const H5AttributeWhere& where, const char* what) {
    if (where.dataset)
        intrinsic_errorf(ws, "'%s' %s '%s' in '%s' '%s'\n", where.function, what, where.attribute,
                         where.file, where.dataset);
    else
        intrinsic_errorf(ws, "'%s' %s '%s' in '%s'\n", where.function, what, where.attribute,
                         where.file);
}

// Builds one block: n entries of 16 bytes, then the texts end to end. For two cells of width 4
// holding "ab" and "wxyz", the texts take 3 + 5 = 8 bytes and the block 32 + 8 = 40, with offsets
// 0 and 3 and sizes 3 and 5.
int fixed_strings_to_strarray(ValueDescriptor* v, uint64_t rows, uint64_t columns,
                              const char* cells, size_t width) {
    const uint64_t n = rows * columns;
    uint64_t total = 0;
    // The width bounds the search because a full cell has no NUL; the extra byte is for the
    // terminator each text gets in the block.
    for (uint64_t i = 0; i < n; ++i) total += strnlen(cells + i * width, width) + 1;
    const uint64_t words = words_for_bytes(16 * n + total);
    // The zero fill supplies the terminators, as the copy below moves the characters alone. At
    // least one word is requested, so a null result means out of memory even when there are no
    // cells.
    auto* block = static_cast<char*>(std::calloc(words ? words : 1, 8));
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* area = block + 16 * n;
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const char* cell = cells + i * width;
        const size_t len = strnlen(cell, width);
        // Offsets count from the start of the text area, not from the start of the block.
        entries[i].offset = offset;
        entries[i].size = len + 1;
        std::memcpy(area + offset, cell, len);
        offset += len + 1;
    }
    // The value is written once nothing can fail any more, so an allocation failure leaves it as
    // it was.
    v->type = STRARRAY;
    v->count = words;
    v->data = block;
    v->rows = int64_t(rows);
    v->cols = int64_t(columns);
    v->extra = 0;
    return 0;
}

int h5_read_string_attribute(WorkspaceInfo* ws, hid_t attribute, hid_t file_type, hid_t space,
                             uint64_t rows, uint64_t columns, const H5AttributeWhere& where,
                             ValueDescriptor* v) {
    const size_t width = h5.Tget_size(file_type);
    if (width == 0) {
        h5_post_attribute_error(ws, where, "failed to get length of string data in attribute");
        return ERR_FILE_READ;
    }
    H5Id native(h5.Tclose, h5.Tget_native_type(file_type, H5T_DIR_ASCEND));
    if (!native.ok()) {
        h5_post_attribute_error(ws, where, "failed to get native type of data in attribute");
        return ERR_FILE_READ;
    }
    H5AttributeWhere read_where = where;
    if (!read_where.dataset) read_where.dataset = "";
    const uint64_t n = rows * columns;
    if (h5.Tis_variable_str(native.get()) > 0) {
        // The library allocates each text; the array of pointers is ours.
        std::vector<char*> texts;
        // An element count too large for the vector throws; caught here, it becomes an ordinary
        // error code.
        try {
            texts.assign(n, nullptr);
        } catch (...) {
            return ERR_NO_MEMORY;
        }
        if (h5.Aread(attribute, native.get(), texts.data()) < 0) {
            h5_post_attribute_error(ws, read_where, "failed to read data from attribute");
            return ERR_FILE_READ;
        }
        // Null texts are replaced in a second array, so that texts keeps the library's own
        // pointers for the reclaim.
        std::vector<const char*> view(n);
        for (uint64_t i = 0; i < n; ++i) view[i] = texts[i] ? texts[i] : "";
        const int e = value_set_string_array(v, int64_t(rows), int64_t(columns), view.data());
        // Runs after the copy and before its result is looked at, so the library's texts are given
        // back whether or not the copy succeeded.
        h5.Dvlen_reclaim(native.get(), space, H5P_DEFAULT, texts.data());
        return e ? ERR_NO_MEMORY : 0;
    }
    // Dividing avoids the overflow that testing n * width itself could suffer.
    if (n > SIZE_MAX / width) return ERR_NO_MEMORY;
    auto* cells = static_cast<char*>(std::calloc(n ? n * width : 1, 1));
    if (!cells) return ERR_NO_MEMORY;
    if (h5.Aread(attribute, native.get(), cells) < 0) {
        std::free(cells);
        h5_post_attribute_error(ws, read_where, "failed to read data from attribute");
        return ERR_FILE_READ;
    }
    const int e = fixed_strings_to_strarray(v, rows, columns, cells, width);
    std::free(cells);
    return e;
}

int hdf5_read_numeric_attribute(hid_t dataset, const char* name, double** out, uint64_t* count) {
    *out = nullptr;
    *count = 0;
    if (h5.Aexists(dataset, name) <= 0) return -1;
    // The owners close the type, the data space and the attribute, in that order, on whichever
    // return is taken.
    H5Id attribute(h5.Aclose, h5.Aopen(dataset, name, H5P_DEFAULT));
    if (!attribute.ok()) return ERR_FILE_READ;
    H5Id space(h5.Sclose, h5.Aget_space(attribute.get()));
    if (!space.ok()) return ERR_FILE_READ;
    const int rank = h5.Sget_simple_extent_ndims(space.get());
    if (rank <= 0) return ERR_FILE_READ;
    hsize_t dims[H5S_MAX_RANK];
    if (h5.Sget_simple_extent_dims(space.get(), dims, nullptr) < 0) return ERR_FILE_READ;
    H5Id type(h5.Tclose, h5.Aget_type(attribute.get()));
    if (!type.ok() || !h5_number_type_readable(type.get())) return ERR_FILE_READ;
    uint64_t n = 1;
    for (int i = 0; i < rank; ++i) n *= dims[i];
    auto* data = static_cast<double*>(std::calloc(n ? n : 1, sizeof(double)));
    if (!data) return ERR_NO_MEMORY;
    h5.Aread(attribute.get(), h5.native_double, data);
    *out = data;
    *count = n;
    return 0;
}

// The value is changed after the allocation has succeeded. The numeric buffer is not cleared, so
// the caller has to fill every element.
int h5_numeric_result(ValueDescriptor* v, int rank, const hsize_t* sizes, double** elements) {
    uint64_t n = 1;
    // With rank 0 the loop does not run and n stays 1, the single element of a scalar data space.
    for (int i = 0; i < rank; ++i)
        if (__builtin_mul_overflow(n, uint64_t(sizes[i]), &n)) return ERR_NO_MEMORY;
    // Nothing to read: the empty matrix, for the engine has no matrix of
    // zero rows or columns.
    if (n == 0) {
        *elements = nullptr;
        return value_set_empty(v) ? ERR_NO_MEMORY : 0;
    }
    if (rank > 2) {
        double orders[H5S_MAX_RANK];
        for (int i = 0; i < rank; ++i) orders[i] = double(sizes[i]);
        if (array_value_alloc(v, rank, orders, 0)) return ERR_NO_MEMORY;
        *elements = array_elements(v);
        return 0;
    }
    // The product of the sizes may fit in 64 bits while its size in bytes does not, hence a second
    // test.
    if (n > SIZE_MAX / sizeof(double)) return ERR_NO_MEMORY;
    auto* data = static_cast<double*>(std::malloc(n * sizeof(double)));
    if (!data) return ERR_NO_MEMORY;
    // Missing sizes count as 1: none gives 1 x 1, {5} gives 5 x 1 and {2, 3} gives 2 x 3.
    const int64_t rows = rank == 0 ? 1 : int64_t(sizes[0]);
    const int64_t cols = rank == 2 ? int64_t(sizes[1]) : 1;
    // The value now holds the buffer and *elements points to the same memory, so the caller fills
    // it but must not free it separately.
    value_set_matrix(v, data, rows, cols);
    *elements = data;
    return 0;
}
