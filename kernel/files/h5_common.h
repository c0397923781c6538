// What the HDF5 intrinsics share: starting the library, owners that close
// its identifiers on every path, file and text arguments, the open-failure
// and attribute messages, and the reading of numeric and string attributes.
// h5open keeps a data set open in a handle slot (kind 3); the other five
// intrinsics open, work and close before they return.
#pragma once

#include <cstdint>
#include <type_traits>

#include "files.h"
#include "files/datasets.h"
#include "files/h5_library.h"
#include "value.h"
#include "workspace.h"

// The slot keeps its four identifiers in 64-bit fields; so does the library.
static_assert(std::is_same_v<hid_t, int64_t>, "HDF5 identifiers are 64-bit");

// Before the first library call on a thread: the library opened and its
// version checked against the headers (once per process), the slot closer
// of kind 3 registered, and the library's own error printing switched off
// (the thread-safe library keeps that setting per thread, so each engine
// thread switches it off once). False, after a message naming the
// intrinsic, when the library cannot be opened.
bool h5_start(WorkspaceInfo* ws, const char* function);
// The library's error printing off on this thread; for the row functions of
// a handle, which may run on another thread than the h5open that started
// the library.
void h5_thread_quiet();

// One identifier with the call that closes it; closed when the owner goes,
// unless it was handed on with release().
class H5Id {
  public:
    using Closer = herr_t (*)(hid_t);
    explicit H5Id(Closer closer, hid_t id = -1) : closer_(closer), id_(id) {}
    H5Id(const H5Id&) = delete;
    H5Id& operator=(const H5Id&) = delete;
    ~H5Id() { close(); }
    hid_t get() const { return id_; }
    bool ok() const { return id_ >= 0; }
    // Takes a new identifier (the old one is closed first).
    H5Id& operator=(hid_t id) {
        close();
        id_ = id;
        return *this;
    }
    hid_t release() {
        const hid_t id = id_;
        id_ = -1;
        return id;
    }
    // The closing call's result, 0 when nothing was open.
    herr_t close() {
        herr_t r = 0;
        if (id_ >= 0) r = closer_(id_);
        id_ = -1;
        return r;
    }

  private:
    Closer closer_;
    hid_t id_;
};

// The text of a STRING or a one-element STRARRAY; null for anything else.
const char* h5_text(const ValueDescriptor* v);
// A file-name argument's text, copied (at most 1031 characters) into path (a
// buffer of KPATH_BUFFER bytes) and normalised against the current
// directory: 0, ERR_INPUT1_NOT_STRING when the value is not a text, or
// ERR_PATH_TOO_LONG when the text is longer (cut short it would name
// another file).
int h5_file_name(const ValueDescriptor* v, char* path);

// After an open that the external-link check refused: posts the error that
// names the file the link leads to, and true; false when nothing was refused.
bool h5_post_refused_link(WorkspaceInfo* ws, const char* function, const char* dataset,
                          const char* file);

// The four open failures.
enum class H5OpenCase { File, Dataset, Dataspace, Attribute };
// Posts the open-failure message of a case (function name first).
void hdf5_post_open_error(WorkspaceInfo* ws, const char* function, const char* dataset,
                          const char* file, const char* attribute, H5OpenCase which);

// False when the group structure of the HDF5 file at path, from its
// superblock down the groups on the path of object (a data set's name, or
// null for the root group alone), points outside the file or contradicts
// itself: the library trusts those fields, and one damaged address or size
// in the names heap or B-tree of an old-style group ends the process. The
// groups are checked along the library's way to each name, or whole when
// inserting (an insertion may split and rewrite any node of them). True for
// a sound file and for what the check cannot read (a missing file, a format
// it does not know), which the library's open then judges.
bool h5_structure_sound(const char* path, const char* object, bool inserting = false);
// True when the library holds the file at path open already (through an
// h5open handle, whose open checked it): the library then reads its groups
// through its own cache, which the file on disk may not show yet.
bool h5_open_here(const char* path);
// Whether a writer may open or create the HDF5 file at path: nothing there,
// a regular file, or a link of this user's to one. A FIFO (which the open
// would wait on for ever), a device, a folder or a link that another user
// made is refused.
bool h5_writable_name(const char* path);
// Posts that the file is damaged: "Error in '%s': file '%s' is damaged\n".
void h5_post_damaged_file(WorkspaceInfo* ws, const char* function, const char* file);
// Opens the file at path with access (ACCESS_READ_ONLY or ACCESS_READ_WRITE)
// into file (an owner made by the caller after h5_start), once its structure
// down to object proved sound (unless the library holds it open already).
// False after the damaged-file or the open-failure message.
bool h5_open_file(WorkspaceInfo* ws, const char* function, const char* path, const char* object,
                  unsigned access, H5Id& file);
// Opens the file at path with access (ACCESS_READ_ONLY or ACCESS_READ_WRITE)
// into file, then its data set into dataset, both owners made by the caller
// after h5_start, since their closers come from the loaded library. False
// after the message of the step that failed (h5_open_file's, then the data
// set's open failure).
bool h5_open_dataset(WorkspaceInfo* ws, const char* function, const char* path,
                     const char* dataset_name, unsigned access, H5Id& file, H5Id& dataset);

// Names an attribute in its failure messages: "'function' what 'attribute'
// in 'file'", followed by " 'dataset'" when dataset is not null.
struct H5AttributeWhere {
    const char* function;
    const char* attribute;
    const char* file;
    const char* dataset;
};
void h5_post_attribute_error(WorkspaceInfo* ws, const H5AttributeWhere& where, const char* what);

// A STRARRAY of rows x columns texts in v from a block of fixed-width cells
// (each text up to its first NUL or the cell's end): 0, or 30.
int fixed_strings_to_strarray(ValueDescriptor* v, uint64_t rows, uint64_t columns,
                              const char* cells, size_t width);

// Reads an open string attribute of count elements into a STRARRAY of rows x
// columns in v: fixed-length cells as they are, variable-length strings
// through the library's own buffers (reclaimed after the copy; a null string
// reads as the empty text). A failure's message names where; the read
// failure always has the data set field (empty when where has none).
// 0, 82 or 30.
int h5_read_string_attribute(WorkspaceInfo* ws, hid_t attribute, hid_t file_type, hid_t space,
                             uint64_t rows, uint64_t columns, const H5AttributeWhere& where,
                             ValueDescriptor* v);

// The attribute of a data set with every element read as a double: 0 with
// a new malloc'd buffer (and its element count); -1 when the data set has no
// attribute of that name; 82 on a library failure or an attribute without
// dimensions; 30 when out of memory.
int hdf5_read_numeric_attribute(hid_t dataset, const char* name, double** out, uint64_t* count);

// A numeric result of the given sizes in v, its elements left for the
// caller to fill through *elements: no size gives a 1 x 1 MAT, one an n x 1
// MAT, two a MAT of both, more an ARRAY of them; no element at all gives
// the empty matrix and *elements null. 0, or 30 (v unchanged).
int h5_numeric_result(ValueDescriptor* v, int rank, const hsize_t* sizes, double** elements);

// True when type is a number that the library converts to doubles inside
// its own bounds: an integer of 1, 2, 4 or 8 bytes whose bits lie inside
// it, an IEEE float of 2, 4 or 8 bytes with the standard fields, in either
// byte order, or an enum over such an integer. A damaged type message (a
// 544-bit precision in a 4-byte integer) would make the conversion write
// past its buffers.
bool h5_number_type_readable(hid_t type);
// What the readers find of an open data set before they read it.
enum class H5Verdict { Readable, Damaged, Unsupported };
// Readable when the open data set (of data space space) can be read as
// doubles: sizes within its maximum sizes, its type as above, chunks (if
// any) of its own rank and none of size 0, and stored data (if any) that
// holds every element. Unsupported, with *unsupported the name of its type
// class ("compound", "fixed-length string" ...), for a sound type that
// holds no numbers; Damaged for everything else.
H5Verdict h5_dataset_check(hid_t dataset, hid_t space, const char** unsupported);
// True when every chunk of a chunked data set (of the given rank) that the
// box of count elements from start touches has the stored size its filters
// allow, and no more than the file's: exactly the chunk's bytes (and four
// for a checksum) when no filter compresses, more than its checksums
// otherwise. A changed size makes the checksum filter read before its
// buffer and the library copy past a chunk shorter than it expects, or
// leave part of it unread. Unfiltered chunks are checked all at once, by
// the data set's storage size, since the library gives their stored sizes
// only through a walk of every chunk. True for a data set of another layout
// and for chunks never written.
bool h5_chunks_sound(hid_t dataset, int rank, const hsize_t* start, const hsize_t* count);
// Posts that the data set cannot be read: "Error in '%s': dataset '%s' in
// file '%s' is damaged or holds no numbers\n", or, with the name of an
// unsupported type class, that its elements are not supported.
void h5_post_unreadable(WorkspaceInfo* ws, const char* function, const char* dataset,
                        const char* file, const char* unsupported = nullptr);
