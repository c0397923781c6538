// Opening the HDF5 library at its first use and taking its entry points and
// predefined identifiers.
#include "files/h5_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

H5Library h5;

namespace {

// The run-time name first; the development link as a fallback.
constexpr const char* LIBRARY_NAMES[] = {"libhdf5_serial.so.103", "libhdf5_serial.so"};

std::once_flag g_once;
bool g_opened = false;

template <typename F> bool resolve(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

bool identifier(void* handle, const char* name, hid_t& out) {
    const auto* p = static_cast<const hid_t*>(dlsym(handle, name));
    if (!p) return false;
    out = *p;
    return true;
}

// HDF5 1.10 keeps the identifier of a file whose close failed (its last
// flush or its final size did not fit: a write past the file size limit, a
// full disk) with the file's structures already freed, and its own clean-up
// at the process's exit closes that identifier again and crashes. After such
// a failure the engine closes the other files itself at exit and ends the
// process before that clean-up, with the exit status it was given.
herr_t (*g_library_fclose)(hid_t) = nullptr;
std::mutex g_failed_mutex;
std::vector<hid_t> g_failed_files; // kept to the end of the process
bool g_exit_guarded = false;

void end_before_library_cleanup(int status, void*) {
    std::vector<hid_t> failed;
    {
        std::lock_guard<std::mutex> lock(g_failed_mutex);
        failed = g_failed_files;
    }
    const ssize_t n = h5.Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
    if (n > 0) {
        std::vector<hid_t> open(static_cast<size_t>(n));
        const ssize_t got = h5.Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_FILE, open.size(), open.data());
        for (ssize_t i = 0; i < got; ++i)
            if (std::find(failed.begin(), failed.end(), open[size_t(i)]) == failed.end())
                g_library_fclose(open[size_t(i)]);
    }
    std::fflush(nullptr);
    _exit(status);
}

herr_t close_file(hid_t id) {
    const herr_t r = g_library_fclose(id);
    if (r >= 0) return r;
    std::lock_guard<std::mutex> lock(g_failed_mutex);
    try {
        g_failed_files.push_back(id);
    } catch (const std::bad_alloc&) {
        // Without its entry the file is closed once more at exit.
    }
    // Registered after the library's own clean-up, so run before it.
    if (!g_exit_guarded) g_exit_guarded = on_exit(end_before_library_cleanup, nullptr) == 0;
    return r;
}

bool load() {
    void* handle = nullptr;
    for (const char* name : LIBRARY_NAMES)
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) return false;
    H5Library l{};
    const bool found =
        resolve(handle, "H5open", l.open) && resolve(handle, "H5check_version", l.check_version) &&
        resolve(handle, "H5Eset_auto2", l.Eset_auto2) && resolve(handle, "H5Fcreate", l.Fcreate) &&
        resolve(handle, "H5Fopen", l.Fopen) && resolve(handle, "H5Fclose", l.Fclose) &&
        resolve(handle, "H5Dcreate2", l.Dcreate2) && resolve(handle, "H5Dopen2", l.Dopen2) &&
        resolve(handle, "H5Dget_space", l.Dget_space) && resolve(handle, "H5Dread", l.Dread) &&
        resolve(handle, "H5Dwrite", l.Dwrite) && resolve(handle, "H5Dset_extent", l.Dset_extent) &&
        resolve(handle, "H5Dvlen_reclaim", l.Dvlen_reclaim) &&
        resolve(handle, "H5Dclose", l.Dclose) && resolve(handle, "H5Screate", l.Screate) &&
        resolve(handle, "H5Screate_simple", l.Screate_simple) &&
        resolve(handle, "H5Sset_extent_simple", l.Sset_extent_simple) &&
        resolve(handle, "H5Sselect_hyperslab", l.Sselect_hyperslab) &&
        resolve(handle, "H5Sget_simple_extent_ndims", l.Sget_simple_extent_ndims) &&
        resolve(handle, "H5Sget_simple_extent_dims", l.Sget_simple_extent_dims) &&
        resolve(handle, "H5Sget_simple_extent_type", l.Sget_simple_extent_type) &&
        resolve(handle, "H5Sclose", l.Sclose) && resolve(handle, "H5Aexists", l.Aexists) &&
        resolve(handle, "H5Aopen", l.Aopen) && resolve(handle, "H5Acreate2", l.Acreate2) &&
        resolve(handle, "H5Adelete", l.Adelete) && resolve(handle, "H5Aread", l.Aread) &&
        resolve(handle, "H5Awrite", l.Awrite) && resolve(handle, "H5Aget_space", l.Aget_space) &&
        resolve(handle, "H5Aget_type", l.Aget_type) && resolve(handle, "H5Aclose", l.Aclose) &&
        resolve(handle, "H5Tget_class", l.Tget_class) &&
        resolve(handle, "H5Tget_size", l.Tget_size) &&
        resolve(handle, "H5Tget_native_type", l.Tget_native_type) &&
        resolve(handle, "H5Tis_variable_str", l.Tis_variable_str) &&
        resolve(handle, "H5Tcopy", l.Tcopy) && resolve(handle, "H5Tset_size", l.Tset_size) &&
        resolve(handle, "H5Tset_strpad", l.Tset_strpad) && resolve(handle, "H5Tclose", l.Tclose) &&
        resolve(handle, "H5Pcreate", l.Pcreate) && resolve(handle, "H5Pset_chunk", l.Pset_chunk) &&
        resolve(handle, "H5Pset_create_intermediate_group", l.Pset_create_intermediate_group) &&
        resolve(handle, "H5Pclose", l.Pclose) && resolve(handle, "H5Dget_type", l.Dget_type) &&
        resolve(handle, "H5Dget_create_plist", l.Dget_create_plist) &&
        resolve(handle, "H5Dget_storage_size", l.Dget_storage_size) &&
        resolve(handle, "H5Pget_layout", l.Pget_layout) &&
        resolve(handle, "H5Pget_chunk", l.Pget_chunk) &&
        resolve(handle, "H5Tget_precision", l.Tget_precision) &&
        resolve(handle, "H5Tget_offset", l.Tget_offset) &&
        resolve(handle, "H5Tget_order", l.Tget_order) &&
        resolve(handle, "H5Tget_sign", l.Tget_sign) &&
        resolve(handle, "H5Tget_fields", l.Tget_fields) &&
        resolve(handle, "H5Tget_super", l.Tget_super) &&
        resolve(handle, "H5Dget_chunk_storage_size", l.Dget_chunk_storage_size) &&
        resolve(handle, "H5Dget_num_chunks", l.Dget_num_chunks) &&
        resolve(handle, "H5Pget_nfilters", l.Pget_nfilters) &&
        resolve(handle, "H5Pget_filter2", l.Pget_filter2) &&
        resolve(handle, "H5Iget_file_id", l.Iget_file_id) &&
        resolve(handle, "H5Fget_filesize", l.Fget_filesize) &&
        resolve(handle, "H5Fget_obj_count", l.Fget_obj_count) &&
        resolve(handle, "H5Fget_obj_ids", l.Fget_obj_ids) &&
        resolve(handle, "H5Fget_vfd_handle", l.Fget_vfd_handle);
    // The predefined identifiers are set when the library starts.
    if (!found || l.open() < 0) {
        dlclose(handle);
        return false;
    }
    const bool predefined = identifier(handle, "H5T_NATIVE_DOUBLE_g", l.native_double) &&
                            identifier(handle, "H5T_NATIVE_FLOAT_g", l.native_float) &&
                            identifier(handle, "H5T_NATIVE_INT64_g", l.native_int64) &&
                            identifier(handle, "H5T_NATIVE_INT32_g", l.native_int32) &&
                            identifier(handle, "H5T_NATIVE_UINT64_g", l.native_uint64) &&
                            identifier(handle, "H5T_NATIVE_UINT32_g", l.native_uint32) &&
                            identifier(handle, "H5T_C_S1_g", l.c_s1) &&
                            identifier(handle, "H5P_CLS_DATASET_CREATE_ID_g", l.dataset_create) &&
                            identifier(handle, "H5P_CLS_LINK_CREATE_ID_g", l.link_create);
    if (!predefined) {
        dlclose(handle);
        return false;
    }
    g_library_fclose = l.Fclose;
    l.Fclose = close_file;
    h5 = l;
    return true;
}

} // namespace

bool h5_library_open() {
    std::call_once(g_once, [] { g_opened = load(); });
    return g_opened;
}
