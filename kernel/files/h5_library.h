// The HDF5 library, opened at its first use: Debian's build brings libcurl
// and its TLS stack along, which no program that leaves HDF5 alone should
// map. The header gives the types; the entry points and the predefined
// type and property-list classes come from the loaded library.
#pragma once

#include <hdf5.h>

// File access flags (the header's forms call into the library).
constexpr unsigned ACCESS_READ_ONLY = 0x0000u;
constexpr unsigned ACCESS_READ_WRITE = 0x0001u;
constexpr unsigned ACCESS_EXCLUSIVE = 0x0004u;

// The library's functions by their names without the "H5" prefix, and its
// predefined identifiers.
struct H5Library {
    herr_t (*open)(void);
    herr_t (*check_version)(unsigned, unsigned, unsigned);
    herr_t (*Eset_auto2)(hid_t, H5E_auto2_t, void*);
    hid_t (*Fcreate)(const char*, unsigned, hid_t, hid_t);
    hid_t (*Fopen)(const char*, unsigned, hid_t);
    herr_t (*Fclose)(hid_t);
    hid_t (*Dcreate2)(hid_t, const char*, hid_t, hid_t, hid_t, hid_t, hid_t);
    hid_t (*Dopen2)(hid_t, const char*, hid_t);
    hid_t (*Dget_space)(hid_t);
    herr_t (*Dread)(hid_t, hid_t, hid_t, hid_t, hid_t, void*);
    herr_t (*Dwrite)(hid_t, hid_t, hid_t, hid_t, hid_t, const void*);
    herr_t (*Dset_extent)(hid_t, const hsize_t*);
    herr_t (*Dvlen_reclaim)(hid_t, hid_t, hid_t, void*);
    herr_t (*Dclose)(hid_t);
    hid_t (*Screate)(H5S_class_t);
    hid_t (*Screate_simple)(int, const hsize_t*, const hsize_t*);
    herr_t (*Sset_extent_simple)(hid_t, int, const hsize_t*, const hsize_t*);
    herr_t (*Sselect_hyperslab)(hid_t, H5S_seloper_t, const hsize_t*, const hsize_t*,
                                const hsize_t*, const hsize_t*);
    int (*Sget_simple_extent_ndims)(hid_t);
    int (*Sget_simple_extent_dims)(hid_t, hsize_t*, hsize_t*);
    H5S_class_t (*Sget_simple_extent_type)(hid_t);
    herr_t (*Sclose)(hid_t);
    htri_t (*Aexists)(hid_t, const char*);
    hid_t (*Aopen)(hid_t, const char*, hid_t);
    hid_t (*Acreate2)(hid_t, const char*, hid_t, hid_t, hid_t, hid_t);
    herr_t (*Adelete)(hid_t, const char*);
    herr_t (*Aread)(hid_t, hid_t, void*);
    herr_t (*Awrite)(hid_t, hid_t, const void*);
    hid_t (*Aget_space)(hid_t);
    hid_t (*Aget_type)(hid_t);
    herr_t (*Aclose)(hid_t);
    H5T_class_t (*Tget_class)(hid_t);
    size_t (*Tget_size)(hid_t);
    hid_t (*Tget_native_type)(hid_t, H5T_direction_t);
    htri_t (*Tis_variable_str)(hid_t);
    hid_t (*Tcopy)(hid_t);
    herr_t (*Tset_size)(hid_t, size_t);
    herr_t (*Tset_strpad)(hid_t, H5T_str_t);
    herr_t (*Tclose)(hid_t);
    hid_t (*Pcreate)(hid_t);
    herr_t (*Pset_chunk)(hid_t, int, const hsize_t*);
    herr_t (*Pset_create_intermediate_group)(hid_t, unsigned);
    herr_t (*Pclose)(hid_t);
    // What the readers check before they read.
    hid_t (*Dget_type)(hid_t);
    hid_t (*Dget_create_plist)(hid_t);
    hsize_t (*Dget_storage_size)(hid_t);
    H5D_layout_t (*Pget_layout)(hid_t);
    int (*Pget_chunk)(hid_t, int, hsize_t*);
    size_t (*Tget_precision)(hid_t);
    int (*Tget_offset)(hid_t);
    H5T_order_t (*Tget_order)(hid_t);
    H5T_sign_t (*Tget_sign)(hid_t);
    herr_t (*Tget_fields)(hid_t, size_t*, size_t*, size_t*, size_t*, size_t*);
    hid_t (*Tget_super)(hid_t);
    herr_t (*Dget_chunk_storage_size)(hid_t, const hsize_t*, hsize_t*);
    herr_t (*Dget_num_chunks)(hid_t, hid_t, hsize_t*);
    int (*Pget_nfilters)(hid_t);
    H5Z_filter_t (*Pget_filter2)(hid_t, unsigned, unsigned*, size_t*, unsigned*, size_t, char*,
                                 unsigned*);
    hid_t (*Iget_file_id)(hid_t);
    herr_t (*Fget_filesize)(hid_t, hsize_t*);
    // Which files the library holds open.
    ssize_t (*Fget_obj_count)(hid_t, unsigned);
    ssize_t (*Fget_obj_ids)(hid_t, unsigned, size_t, hid_t*);
    herr_t (*Fget_vfd_handle)(hid_t, hid_t, void**);
    herr_t (*Pset_elink_cb)(hid_t, H5L_elink_traverse_t, void*);

    hid_t native_double;
    hid_t native_float;
    hid_t native_int64;
    hid_t native_int32;
    hid_t native_uint64;
    hid_t native_uint32;
    hid_t c_s1;
    hid_t dataset_create;
    hid_t link_create;
    // The data set access list (a link access list too) that every data set
    // is opened with: its external-link check refuses a link whose file is
    // not a regular one.
    hid_t link_access;
};

// The loaded library; valid after h5_library_open() returned true.
extern H5Library h5;

// Opens the library once per process and fills h5: false when it cannot be
// opened or lacks an entry point.
bool h5_library_open();

// The file that the external-link check of the calling thread last refused
// (a FIFO, a device or a folder that a link of a file named), or empty;
// cleared before each open that uses the check.
const char* h5_refused_link_file();
void h5_clear_refused_link_file();
