// The checks the HDF5 readers make before the library reads: the library
// trusts the type and layout messages of a file, and a damaged one (a
// precision wider than its integer, a chunk of fewer dimensions than its
// data set) makes its conversions and selection walks write past their
// buffers or divide by zero, and a damaged data space asks for gigabytes.
// What it cannot read becomes the engine's error.
#include "errors.h"
#include "files/h5_common.h"

namespace {

struct FloatFields {
    size_t size, sign, exponent_at, exponent_bits, mantissa_at, mantissa_bits;
};
// IEEE half, single and double precision.
constexpr FloatFields IEEE_FLOATS[] = {
    {2, 15, 10, 5, 0, 10}, {4, 31, 23, 8, 0, 23}, {8, 63, 52, 11, 0, 52}};

bool byte_order_known(hid_t type) {
    const H5T_order_t order = h5.Tget_order(type);
    return order == H5T_ORDER_LE || order == H5T_ORDER_BE;
}

} // namespace

bool h5_number_type_readable(hid_t type) {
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
            precision != 8 * size || !byte_order_known(type))
            return false;
        for (const FloatFields& k : IEEE_FLOATS)
            if (k.size == size && f[0] == k.sign && f[1] == k.exponent_at &&
                f[2] == k.exponent_bits && f[3] == k.mantissa_at && f[4] == k.mantissa_bits)
                return true;
        return false;
    }
    default:
        return false;
    }
}

bool h5_dataset_readable(hid_t dataset, hid_t space) {
    const int rank = h5.Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK], most[H5S_MAX_RANK];
    if (rank < 0 || h5.Sget_simple_extent_dims(space, dims, most) < 0) return false;
    // A size beyond the data set's own maximum is a damaged data space (a
    // 4 KB file that asks for a read of gigabytes of fill values).
    for (int i = 0; i < rank; ++i)
        if (most[i] != H5S_UNLIMITED && dims[i] > most[i]) return false;
    H5Id type(h5.Tclose, h5.Dget_type(dataset));
    if (!type.ok() || !h5_number_type_readable(type.get())) return false;
    H5Id plist(h5.Pclose, h5.Dget_create_plist(dataset));
    if (!plist.ok()) return false;
    const H5D_layout_t layout = h5.Pget_layout(plist.get());
    if (layout == H5D_CHUNKED) {
        hsize_t chunk[H5S_MAX_RANK];
        if (rank < 1 || h5.Pget_chunk(plist.get(), rank, chunk) != rank) return false;
        for (int i = 0; i < rank; ++i)
            if (chunk[i] == 0) return false;
        return true;
    }
    // A virtual data set reads through the data sets it maps, each checked by
    // the library as it opens them.
    if (layout == H5D_VIRTUAL) return true;
    if (layout != H5D_CONTIGUOUS && layout != H5D_COMPACT) return false;
    // Storage not yet allocated reads as the fill value; storage that is
    // there must hold every element.
    uint64_t bytes = h5.Tget_size(type.get());
    for (int i = 0; i < rank; ++i)
        if (__builtin_mul_overflow(bytes, uint64_t(dims[i]), &bytes)) return false;
    const hsize_t stored = h5.Dget_storage_size(dataset);
    if (stored == 0) return layout == H5D_CONTIGUOUS || bytes == 0;
    return stored >= bytes;
}

void h5_post_unreadable(WorkspaceInfo* ws, const char* function, const char* dataset,
                        const char* file) {
    intrinsic_errorf(ws,
                     "Error in '%s': dataset '%s' in file '%s' is damaged or holds no numbers\n",
                     function, dataset, file);
}
