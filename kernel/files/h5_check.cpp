// The checks the HDF5 readers make before the library reads: the library
// trusts the type and layout messages of a file, and a damaged one (a
// precision wider than its integer, a chunk of fewer dimensions than its
// data set, a chunk whose stored size is not what its filters give) makes
// its conversions, filters and selection walks write or read past their
// buffers or divide by zero, and a damaged data space asks for gigabytes.
// What it cannot read becomes the engine's error; a type that is sound but
// holds no numbers (compound, array, string ...) is one the readers do not
// take, which they say as such.
#include "errors.h"
#include "files/h5_common.h"

namespace {

struct FloatFields {
    size_t size, precision, sign, exponent_at, exponent_bits, mantissa_at, mantissa_bits;
};
// IEEE half, single and double precision, and the 80-bit extended precision
// of x86's long double in its 16 or 12 bytes (NumPy's float128 and
// float96), which the library converts to doubles like the others.
constexpr FloatFields KNOWN_FLOATS[] = {{2, 16, 15, 10, 5, 0, 10},
                                        {4, 32, 31, 23, 8, 0, 23},
                                        {8, 64, 63, 52, 11, 0, 52},
                                        {16, 80, 79, 64, 15, 0, 64},
                                        {12, 80, 79, 64, 15, 0, 64}};

bool byte_order_known(hid_t type) {
    const H5T_order_t order = h5.Tget_order(type);
    return order == H5T_ORDER_LE || order == H5T_ORDER_BE;
}

// The name of a sound type class that holds no numbers, for the message;
// null for the number classes and for a class the library cannot tell.
const char* unsupported_class(hid_t type) {
    switch (h5.Tget_class(type)) {
    case H5T_STRING:
        return h5.Tis_variable_str(type) > 0 ? "variable-length string" : "fixed-length string";
    case H5T_COMPOUND:
        return "compound";
    case H5T_ARRAY:
        return "array";
    case H5T_VLEN:
        return "variable-length sequence";
    case H5T_OPAQUE:
        return "opaque";
    case H5T_BITFIELD:
        return "bitfield";
    case H5T_REFERENCE:
        return "reference";
    case H5T_TIME:
        return "time";
    default:
        return nullptr;
    }
}

} // namespace

bool h5_number_type_readable(hid_t type) {
    // An enum's values are integers of its base type, which the library
    // converts to doubles as it converts the base type itself.
    if (h5.Tget_class(type) == H5T_ENUM) {
        H5Id base(h5.Tclose, h5.Tget_super(type));
        return base.ok() && h5.Tget_class(base.get()) == H5T_INTEGER &&
               h5.Tget_size(base.get()) == h5.Tget_size(type) &&
               h5_number_type_readable(base.get());
    }
    const size_t size = h5.Tget_size(type);
    const size_t precision = h5.Tget_precision(type);
    const int offset = h5.Tget_offset(type);
    if (offset < 0 || precision == 0 || size_t(offset) + precision > 8 * size) return false;
    switch (h5.Tget_class(type)) {
    case H5T_INTEGER: {
        if (size != 1 && size != 2 && size != 4 && size != 8) return false;
        const H5T_sign_t sign = h5.Tget_sign(type);
        return (sign == H5T_SGN_NONE || sign == H5T_SGN_2) && byte_order_known(type);
    }
    case H5T_FLOAT: {
        size_t f[5];
        if (h5.Tget_fields(type, &f[0], &f[1], &f[2], &f[3], &f[4]) < 0 || offset != 0 ||
            !byte_order_known(type))
            return false;
        for (const FloatFields& k : KNOWN_FLOATS)
            if (k.size == size && k.precision == precision && f[0] == k.sign &&
                f[1] == k.exponent_at && f[2] == k.exponent_bits && f[3] == k.mantissa_at &&
                f[4] == k.mantissa_bits)
                return true;
        return false;
    }
    default:
        return false;
    }
}

H5Verdict h5_dataset_check(hid_t dataset, hid_t space, const char** unsupported) {
    *unsupported = nullptr;
    const H5Verdict damaged = H5Verdict::Damaged;
    const int rank = h5.Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK], most[H5S_MAX_RANK];
    if (rank < 0 || h5.Sget_simple_extent_dims(space, dims, most) < 0) return damaged;
    // A size beyond the data set's own maximum is a damaged data space (a
    // 4 KB file that asks for a read of gigabytes of fill values).
    for (int i = 0; i < rank; ++i)
        if (most[i] != H5S_UNLIMITED && dims[i] > most[i]) return damaged;
    H5Id type(h5.Tclose, h5.Dget_type(dataset));
    if (!type.ok()) return damaged;
    if ((*unsupported = unsupported_class(type.get()))) return H5Verdict::Unsupported;
    if (!h5_number_type_readable(type.get())) return damaged;
    H5Id plist(h5.Pclose, h5.Dget_create_plist(dataset));
    if (!plist.ok()) return damaged;
    const H5D_layout_t layout = h5.Pget_layout(plist.get());
    if (layout == H5D_CHUNKED) {
        hsize_t chunk[H5S_MAX_RANK];
        if (rank < 1 || h5.Pget_chunk(plist.get(), rank, chunk) != rank) return damaged;
        for (int i = 0; i < rank; ++i)
            if (chunk[i] == 0) return damaged;
        return H5Verdict::Readable;
    }
    // A virtual data set reads through the data sets it maps, each checked by
    // the library as it opens them.
    if (layout == H5D_VIRTUAL) return H5Verdict::Readable;
    if (layout != H5D_CONTIGUOUS && layout != H5D_COMPACT) return damaged;
    // Storage not yet allocated reads as the fill value; storage that is
    // there must hold every element.
    uint64_t bytes = h5.Tget_size(type.get());
    for (int i = 0; i < rank; ++i)
        if (__builtin_mul_overflow(bytes, uint64_t(dims[i]), &bytes)) return damaged;
    const hsize_t stored = h5.Dget_storage_size(dataset);
    if (stored == 0) return layout == H5D_CONTIGUOUS || bytes == 0 ? H5Verdict::Readable : damaged;
    return stored >= bytes ? H5Verdict::Readable : damaged;
}

bool h5_chunks_sound(hid_t dataset, int rank, const hsize_t* start, const hsize_t* count) {
    H5Id plist(h5.Pclose, h5.Dget_create_plist(dataset));
    if (!plist.ok()) return false;
    if (h5.Pget_layout(plist.get()) != H5D_CHUNKED) return true;
    hsize_t chunk[H5S_MAX_RANK];
    if (rank < 1 || rank > H5S_MAX_RANK || h5.Pget_chunk(plist.get(), rank, chunk) != rank)
        return false;
    H5Id type(h5.Tclose, h5.Dget_type(dataset));
    if (!type.ok()) return false;
    // The bytes of one chunk as the filters give it back.
    uint64_t bytes = h5.Tget_size(type.get());
    for (int i = 0; i < rank; ++i) {
        if (chunk[i] == 0 || __builtin_mul_overflow(bytes, uint64_t(chunk[i]), &bytes))
            return false;
        if (count[i] == 0) return true;
    }
    // The filters in the order they were applied when the chunks were
    // written (the read undoes them from the last).
    constexpr int MAX_FILTERS = 32;
    const int nfilters = h5.Pget_nfilters(plist.get());
    if (nfilters < 0 || nfilters > MAX_FILTERS) return false;
    H5Z_filter_t filters[MAX_FILTERS];
    for (int i = 0; i < nfilters; ++i) {
        unsigned flags = 0, config = 0;
        size_t values = 0;
        filters[i] = h5.Pget_filter2(plist.get(), unsigned(i), &flags, &values, nullptr, 0, nullptr,
                                     &config);
        if (filters[i] < 0) return false;
    }
    // Unfiltered chunks all hold the chunk's bytes: the library reads them
    // by their stored sizes, which only the walk of the whole chunk index
    // gives (and the total of which is the data set's storage size), while
    // the lookup of one chunk gives its computed size.
    if (nfilters == 0) {
        hsize_t chunks = 0;
        // (The library takes no H5S_ALL here, only the data set's space.)
        H5Id space(h5.Sclose, h5.Dget_space(dataset));
        if (!space.ok() || h5.Dget_num_chunks(dataset, space.get(), &chunks) < 0) return false;
        uint64_t total = 0;
        return !__builtin_mul_overflow(uint64_t(chunks), bytes, &total) &&
               h5.Dget_storage_size(dataset) == total;
    }
    // Shuffling keeps a chunk's size and a checksum adds four bytes: without
    // other filters the stored size is known exactly. Other filters
    // (compression) leave at least one byte besides the checksums, which the
    // checksum filter takes off without looking at how many bytes there are.
    uint64_t checksums = 0;
    bool sized = true;
    for (int i = 0; i < nfilters; ++i) {
        if (filters[i] == H5Z_FILTER_FLETCHER32)
            checksums += 4;
        else if (filters[i] != H5Z_FILTER_SHUFFLE)
            sized = false;
    }
    H5Id file(h5.Fclose, h5.Iget_file_id(dataset));
    hsize_t file_size = 0;
    if (!file.ok() || h5.Fget_filesize(file.get(), &file_size) < 0) return false;

    // Every chunk that the box touches, its offset walked like an odometer.
    hsize_t first[H5S_MAX_RANK], last[H5S_MAX_RANK], at[H5S_MAX_RANK], offset[H5S_MAX_RANK];
    for (int i = 0; i < rank; ++i) {
        first[i] = start[i] / chunk[i];
        last[i] = (start[i] + (count[i] - 1)) / chunk[i];
        at[i] = first[i];
    }
    for (;;) {
        for (int i = 0; i < rank; ++i) offset[i] = at[i] * chunk[i];
        // The stored size through the chunk index's lookup (the lookup that
        // gives the address too walks every chunk); a failure is a chunk
        // never written, which reads as the fill value.
        hsize_t size = 0;
        if (h5.Dget_chunk_storage_size(dataset, offset, &size) >= 0 &&
            (size > file_size || (sized ? size != bytes + checksums : size < checksums + 1)))
            return false;
        int i = rank - 1;
        for (; i >= 0 && at[i] == last[i]; --i) at[i] = first[i];
        if (i < 0) return true;
        ++at[i];
    }
}

void h5_post_unreadable(WorkspaceInfo* ws, const char* function, const char* dataset,
                        const char* file, const char* unsupported) {
    if (unsupported)
        intrinsic_errorf(ws,
                         "Error in '%s': dataset '%s' in file '%s' holds %s elements, which are "
                         "not supported: only integer, float and enum data sets are read\n",
                         function, dataset, file, unsupported);
    else
        intrinsic_errorf(
            ws, "Error in '%s': dataset '%s' in file '%s' is damaged or holds no numbers\n",
            function, dataset, file);
}
