"""The refusals of the HDF5 intrinsics and of HDF5 handles, one small Orvik
program per case (run by tests/lang/error_cases.py): each stops with its
engine error (or goes on under trapping) with exactly the messages given.
The HDF5 files are written with h5py into the scratch folder where the
programs run; file names in messages are shown relative to it."""
import os
import struct
import sys

import h5py
import numpy as np

# (name, program, expected messages and error line, expected standard output)
CASES = [
    # h5open
    ("open_name", 'h = h5open(1, "fixed", "read");', ["error G0638 : Input 1 must be a string"], ""),
    ("open_mode_type", 'h = h5open("e.h5", "fixed", 3);', ["error G0642 : Input 3 of wrong type "], ""),
    ("open_mode", 'h = h5open("e.h5", "fixed", "write");',
     ["error : 'h5open': 'write' is not a valid open mode. Use 'read', 'update' or 'append'",
      "error G0709 : Incorrect input"], ""),
    ("open_dataset_type", 'h = h5open("e.h5", 5, "read");', ["error G0643 : Input 2 of wrong type "], ""),
    ("open_file", 'h = h5open("absent.h5", "fixed", "read");',
     ["error : Error in 'h5open': Could not open file 'absent.h5'", "error G0720 : File open error"], ""),
    ("open_not_hdf5", 'h = h5open("notes.txt", "fixed", "read");',
     ["error : Error in 'h5open': Could not open file 'notes.txt'", "error G0720 : File open error"], ""),
    ("open_dataset", 'h = h5open("e.h5", "nope", "read");',
     ["error : Error in 'h5open': Could not open dataset 'nope' in file 'e.h5'",
      "error G0720 : File open error"], ""),
    ("open_rank", 'h = h5open("e.h5", "cube", "read");',
     ["error : 'h5open': is supported only for files with 1 or 2 dimensions.",
      "\tFile 'e.h5' has 3 dimensions", "error G0720 : File open error"], ""),
    ("open_97", 'i = 0; do while i < 97; h = h5open("e.h5", "fixed", "read"); i = i + 1; endo;\n'
     'print h;\nh = h5open("e.h5", "fixed", "read");',
     ["error G0072 : Too many files open"], "       100.00000 \n"),
    # rows of an HDF5 handle
    ("readr_past_end", 'h = h5open("e.h5", "fixed", "read");\nx = readr(h, 10);\nprint rows(x);\n'
     'x = readr(h, 1);', ["error G0125 : Read past end of file"], "       5.0000000 \n"),
    ("writer_read_only", 'h = h5open("e.h5", "fixed", "read");\ncall writer(h, ones(1, 3));',
     ["error G0127 : File not open for write"], ""),
    ("writer_columns", 'h = h5open("e.h5", "fixed", "update");\ncall writer(h, ones(1, 2));',
     ["error G0046 : Columns don't match"], ""),
    ("writer_fixed", 'h = h5open("e.h5", "fixed", "update");\ncall writer(h, ones(6, 3));',
     ["error : 'writer' could not expand dataset in file 'e.h5' to 6 rows",
      "error G0719 : File write error"], ""),
    ("writer_complex", 'h = h5open("e.h5", "grow", "append");\ncall writer(h, complex(ones(1, 3), 1));',
     ["error G0045 : Attempt to write complex data to real data set"], ""),
    ("getnamef_numeric_headers", 'h = h5open("e.h5", "numhead", "read");\nx = getnamef(h);',
     ["error G0082 : Error reading file"], ""),
    ("getnamef_flat_headers", 'h = h5open("e.h5", "flathead", "read");\nx = getnamef(h);',
     ["error G0082 : Error reading file"], ""),
    # h5create
    ("create_count", 'call h5create("n.h5", "x");', ["error G0105 : Bad expression or missing arguments"],
     ""),
    ("create_chunk_shape", 'call h5create("n.h5", "x", 2|2, "double", { 1 2, 3 4 });',
     ["error : Error in 'h5create': input 5 'chunksize' must be a numeric vector",
      "error G0709 : Incorrect input"], ""),
    ("create_type_type", 'call h5create("n.h5", "x", 2|2, 5);',
     ["error : Error in 'h5create': input 4 'datatype' must be a string", "error G0658 : Input 4 of wrong type "],
     ""),
    ("create_type", 'call h5create("n.h5", "x", 2|2, "int16");',
     ["error : Error in 'h5create': datatype 'int16' is not a supported type for HDF5 data sets",
      "error G0709 : Incorrect input"], ""),
    ("create_dims_type", 'call h5create("n.h5", "x", "2");', ["error G0632 : Third input of wrong type"], ""),
    ("create_33", 'call h5create("n.h5", "x", ones(33, 1));',
     ["error : Error in 'h5create': HDF5 data sets may not have more than 32 dimensions",
      "error G0709 : Incorrect input"], ""),
    ("create_negative", 'call h5create("n.h5", "x", 2|-1);', ["error G0635 : Third input must be positive"], ""),
    ("create_minus_inf", 'call h5create("n.h5", "x", 2|(-1/0));',
     ["error G0635 : Third input must be positive"], ""),
    ("create_name", 'call h5create(1, "x", 2);', ["error G0638 : Input 1 must be a string"], ""),
    ("create_dataset_type", 'call h5create("n.h5", 2, 2);', ["error G0643 : Input 2 of wrong type "], ""),
    ("create_chunk_count", 'call h5create("n.h5", "x", 2|2, "double", 2);',
     ["error : Error in 'h5create': input 5 'chunksize' must have one element for each dataset dimension",
      "error G0709 : Incorrect input"], ""),
    ("create_exists", 'call h5create("e.h5", "fixed", 2|2);',
     ["error : Error in 'h5create': dataset 'fixed' in file 'e.h5' already exists",
      "error G0720 : File open error"], ""),
    ("create_no_chunk_3d", 'call h5create("n.h5", "x", (1/0)|2|2);',
     ["error : Error in 'h5create': input 5 'chunksize' must be passed in for datasets with more than 2 "
      "dimensions and one infinite dimension", "error G0034 : Missing argument"], ""),
    ("create_not_hdf5", 'call h5create("notes.txt", "x", 2);',
     ["error : Error in 'h5create': could not create or open file 'notes.txt'",
      "error G0720 : File open error"], ""),
    # h5read
    ("read_count_args", 'x = h5read("e.h5");',
     ["error : 'h5read' requires 2-4 arguments, got 1", "error G0105 : Bad expression or missing arguments"],
     ""),
    ("read_offset_type", 'x = h5read("e.h5", "m", 2|2, "a");', ["error G0633 : Fourth input of wrong type"], ""),
    ("read_count_type", 'x = h5read("e.h5", "m", "a");', ["error G0632 : Third input of wrong type"], ""),
    ("read_count_rounded", 'x = h5read("e.h5", "m", 1|0.4);', ["error G0635 : Third input must be positive"],
     ""),
    ("read_count_33", 'x = h5read("e.h5", "m", ones(33, 1));',
     ["error : Error in 'h5read': HDF5 data sets may not have more than 32 dimensions",
      "error G0709 : Incorrect input"], ""),
    ("read_exceed", 'x = h5read("e.h5", "m", 3|4, 8|16);',
     ["error : Error in 'h5read': one or more of the requested dimensions plus the offset exceed the size "
      "of dataset 'm' in file e.h5'", "error G0720 : File open error"], ""),
    ("read_too_many_counts", 'x = h5read("e.h5", "m", 1|1|1);',
     ["error : Error in 'h5read': one or more of the requested dimensions plus the offset exceed the size "
      "of dataset 'm' in file e.h5'", "error G0720 : File open error"], ""),
    ("read_negative_offset", 'x = h5read("e.h5", "m", 1|1, -1|0);',
     ["error : Error in 'h5read': one or more of the requested dimensions plus the offset exceed the size "
      "of dataset 'm' in file e.h5'", "error G0720 : File open error"], ""),
    # A count of a data set without elements asks for what is not there.
    ("read_empty_count", 'x = h5read("e.h5", "empty", 1|1);',
     ["error : Error in 'h5read': one or more of the requested dimensions plus the offset exceed the size "
      "of dataset 'empty' in file e.h5'", "error G0720 : File open error"], ""),
    ("read_name", 'x = h5read(1, "m");', ["error G0638 : Input 1 must be a string"], ""),
    ("read_dataset", 'x = h5read("e.h5", "nope");',
     ["error : Error in 'h5read': Could not open dataset 'nope' in file 'e.h5'",
      "error G0720 : File open error"], ""),
    # Damaged files: a type or layout that the library would read past its
    # buffers with is refused before the read.
    ("read_damaged_precision", 'x = h5read("bad_precision.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'bad_precision.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("read_damaged_exponent", 'x = h5read("bad_exponent.h5", "d", 2|3);',
     ["error : Error in 'h5read': dataset 'd' in file 'bad_exponent.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("read_damaged_chunk", 'x = h5read("bad_chunk.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'bad_chunk.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("read_damaged_extent", 'x = h5read("bad_extent.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'bad_extent.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("open_damaged_chunk", 'h = h5open("bad_chunk.h5", "d", "read");',
     ["error : Error in 'h5open': dataset 'd' in file 'bad_chunk.h5' is damaged or holds no numbers",
      "error G0720 : File open error"], ""),
    # A data set of a type that holds no numbers is not supported, never
    # damaged.
    ("read_compound", 'x = h5read("types.h5", "compound");',
     ["error : Error in 'h5read': dataset 'compound' in file 'types.h5' holds compound elements, which are "
      "not supported: only integer, float and enum data sets are read", "error G0082 : Error reading file"], ""),
    ("read_array_type", 'x = h5read("types.h5", "array");',
     ["error : Error in 'h5read': dataset 'array' in file 'types.h5' holds array elements, which are "
      "not supported: only integer, float and enum data sets are read", "error G0082 : Error reading file"], ""),
    ("read_fixed_strings", 'x = h5read("types.h5", "fixed_strings");',
     ["error : Error in 'h5read': dataset 'fixed_strings' in file 'types.h5' holds fixed-length string "
      "elements, which are not supported: only integer, float and enum data sets are read",
      "error G0082 : Error reading file"], ""),
    ("read_strings", 'x = h5read("types.h5", "strings");',
     ["error : Error in 'h5read': dataset 'strings' in file 'types.h5' holds variable-length string "
      "elements, which are not supported: only integer, float and enum data sets are read",
      "error G0082 : Error reading file"], ""),
    ("open_compound", 'h = h5open("types.h5", "compound", "read");',
     ["error : Error in 'h5open': dataset 'compound' in file 'types.h5' holds compound elements, which are "
      "not supported: only integer, float and enum data sets are read", "error G0720 : File open error"], ""),
    # A chunk's stored size changed in the chunk index: 2 bytes made the
    # checksum filter read before its buffer (a crash), 63 left a chunk
    # shorter than the library copies from. Chunks the read does not touch
    # still read.
    ("read_chunk_size_2", 'x = h5read("chunk_2.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'chunk_2.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("read_chunk_size_63", 'x = h5read("chunk_63.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'chunk_63.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    # Without filters the library reads a chunk by its stored size too: 8
    # bytes left the rest of the chunk as whatever memory held.
    ("read_plain_chunk_size", 'x = h5read("plain_chunk_8.h5", "d");',
     ["error : Error in 'h5read': dataset 'd' in file 'plain_chunk_8.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], ""),
    ("read_chunk_hyperslab", 'print sumc(h5read("chunk_2.h5", "d", 5|3));\nx = h5read("chunk_2.h5", "d", 1|3, 5|0);',
     ["error : Error in 'h5read': dataset 'd' in file 'chunk_2.h5' is damaged or holds no numbers",
      "error G0082 : Error reading file"], "\n       30.000000 \n       35.000000 \n       40.000000 \n"),
    # A handle checks the chunks of the whole data set when it opens, for
    # the rows it reads and writes later.
    ("open_chunk_size", 'h = h5open("chunk_2.h5", "d", "read");',
     ["error : Error in 'h5open': dataset 'd' in file 'chunk_2.h5' is damaged or holds no numbers",
      "error G0720 : File open error"], ""),
    ("open_chunk_size_update", 'h = h5open("chunk_63.h5", "d", "update");',
     ["error : Error in 'h5open': dataset 'd' in file 'chunk_63.h5' is damaged or holds no numbers",
      "error G0720 : File open error"], ""),
    ("write_chunk_size", 'call h5write("chunk_2.h5", "d", ones(7, 3));',
     ["error : Error in 'h5write': dataset 'd' in file 'chunk_2.h5' is damaged or holds no numbers",
      "error G0719 : File write error"], ""),
    ("read_attribute_damaged", 'print h5read("bad_attribute.h5", "d", 1|1);\n'
     'x = h5readAttribute("bad_attribute.h5", "d", "a");',
     ["error : 'h5readAttribute' failed to read data from attribute 'a' in 'bad_attribute.h5' 'd'",
      "error G0082 : Error reading file"], "       0.0000000 \n"),
    # One 8-byte field of an old-style group's names heap or B-tree set to
    # all ones made the library copy a negative size or read through a wild
    # address: the file is refused before the library reads it, by every
    # intrinsic that opens it (h5open for loadd too), and its sound neighbour
    # still reads.
    ("read_root_heap_size", 'x = h5read("root_heap_size.h5", "d");',
     ["error : Error in 'h5read': file 'root_heap_size.h5' is damaged", "error G0720 : File open error"], ""),
    ("read_root_heap_address", 'x = h5read("root_heap_address.h5", "d");',
     ["error : Error in 'h5read': file 'root_heap_address.h5' is damaged", "error G0720 : File open error"],
     ""),
    ("read_root_btree_child", 'x = h5read("root_btree_child.h5", "d");',
     ["error : Error in 'h5read': file 'root_btree_child.h5' is damaged", "error G0720 : File open error"],
     ""),
    ("read_group_heap_size", 'print h5read("group_heap_size.h5", "d");\nx = h5read("group_heap_size.h5", "g/e");',
     ["error : Error in 'h5read': file 'group_heap_size.h5' is damaged", "error G0720 : File open error"],
     "\n       0.0000000        1.0000000        2.0000000 \n       3.0000000        4.0000000        5.0000000 \n"),
    ("read_soft_link_heap", 'x = h5read("group_heap_size.h5", "soft/e");',
     ["error : Error in 'h5read': file 'group_heap_size.h5' is damaged", "error G0720 : File open error"], ""),
    ("open_root_heap_size", 'h = h5open("root_heap_size.h5", "d", "read");',
     ["error : Error in 'h5open': file 'root_heap_size.h5' is damaged", "error G0720 : File open error"], ""),
    ("write_root_btree_child", 'call h5write("root_btree_child.h5", "d", ones(2, 3));',
     ["error : Error in 'h5write': file 'root_btree_child.h5' is damaged", "error G0719 : File write error"],
     ""),
    ("create_root_heap_address", 'call h5create("root_heap_address.h5", "n", 2|2);',
     ["error : Error in 'h5create': file 'root_heap_address.h5' is damaged", "error G0720 : File open error"],
     ""),
    # A file the library holds open is read through its own cache: damage
    # made on disk meanwhile counts once the handle is closed.
    ("read_while_open", 'h = h5open("live.h5", "d", "read");\ncall exec("./damage.sh", "");\n'
     'print sumc(sumc(h5read("live.h5", "d")));\ncall close(h);\nx = h5read("live.h5", "d");',
     ["error : Error in 'h5read': file 'live.h5' is damaged", "error G0720 : File open error"],
     "       15.000000 \n"),
    ("read_attribute_root_heap_size", 'x = h5readAttribute("root_heap_size.h5", "d", "a");',
     ["error : Error in 'h5readAttribute': file 'root_heap_size.h5' is damaged",
      "error G0720 : File open error"], ""),
    ("write_attribute_root_heap_size", 'call h5writeAttribute("root_heap_size.h5", "d", "a", 1);',
     ["error : Error in 'h5writeAttribute': file 'root_heap_size.h5' is damaged",
      "error G0719 : File write error"], ""),
    # h5write
    ("write_data_type", 'call h5write("e.h5", "fixed", "abc");',
     ["error : Error in 'h5write': data must be numeric matrix or array", "error G0642 : Input 3 of wrong type "],
     ""),
    ("write_complex", 'call h5write("e.h5", "fixed", complex(1, 2));',
     ["error : Error in 'h5write': data must be numeric matrix or array", "error G0642 : Input 3 of wrong type "],
     ""),
    ("write_fixed", 'call h5write("e.h5", "fixed", ones(6, 3));',
     ["error : Error in 'h5write': dataset dimensions cannot be expanded", "error G0176 : Argument out of range"],
     ""),
    ("write_fewer_dims", 'call h5write("e.h5", "line", 5);',
     ["error : Error in 'h5write': dataset has fewer dimensions than incoming data",
      "error G0176 : Argument out of range"], ""),
    ("write_file", 'call h5write("absent.h5", "x", 1);',
     ["error : Error in 'h5write': Could not open file 'absent.h5'", "error G0719 : File write error"], ""),
    ("write_args", 'call h5write("e.h5", "fixed");', ["error G0105 : Bad expression or missing arguments"], ""),
    # attributes
    ("write_attribute_value", 'call h5writeAttribute("e.h5", "fixed", "a", complex(1, 2));',
     ["error G0633 : Fourth input of wrong type"], ""),
    ("write_attribute_name", 'call h5writeAttribute("e.h5", "fixed", 3, 1);',
     ["error G0642 : Input 3 of wrong type "], ""),
    ("write_attribute_dataset", 'call h5writeAttribute("e.h5", "nope", "a", 1);',
     ["error : Error in 'h5writeAttribute': Could not open dataset 'nope' in file 'e.h5'",
      "error G0719 : File write error"], ""),
    ("read_attribute_missing", 'x = h5readAttribute("e.h5", "fixed", "nope");',
     ["error G0082 : Error reading file"], ""),
    ("read_attribute_name", 'x = h5readAttribute("e.h5", "fixed", 3);', ["error G0642 : Input 3 of wrong type "],
     ""),
    ("read_attribute_trapped_dataset", 'trap 1;\nx = h5readAttribute("e.h5", "nope", "a");\nprint scalerr(x);',
     ["error : Error in 'h5readAttribute': Could not open dataset 'nope' in file 'e.h5'"], "       720.00000 \n"),
    ("read_attribute_file", 'trap 1;\nx = h5readAttribute("absent.h5", "d", "a");',
     ["error : Error in 'h5readAttribute': Could not open file 'absent.h5'", "error G0720 : File open error"],
     ""),
]


def make_fixtures(source_dir):
    with h5py.File("e.h5", "w") as f:
        f.create_dataset("grow", data=np.zeros((5, 3)), maxshape=(None, 3))
        f.create_dataset("fixed", data=np.zeros((5, 3)))
        f.create_dataset("cube", data=np.zeros((2, 2, 2)))
        f.create_dataset("line", data=np.zeros(3))
        f.create_dataset("m", data=np.zeros((10, 20)))
        f.create_dataset("empty", data=np.zeros((0, 5)))
        f.create_dataset("numhead", data=np.zeros((1, 2))).attrs["headers"] = np.ones((1, 2))
        f.create_dataset("flathead", data=np.zeros((1, 2))).attrs["headers"] = np.array([b"a", b"b"])
    with open("notes.txt", "w") as f:
        f.write("not an HDF5 file\n")
    x = np.arange(60.0).reshape(20, 3)
    # A 4-byte integer type whose precision says 544 bits.
    int_type = bytes.fromhex("1008000004000000 00002000")
    wide_int = bytes.fromhex("1008000004000000 00002002")
    damaged("bad_precision.h5", lambda f: f.create_dataset("d", data=x.astype("<i4")), int_type, wide_int)
    # A double whose exponent says 96 bits.
    damaged("bad_exponent.h5", lambda f: f.create_dataset("d", data=x), bytes.fromhex("340b0034"),
            bytes.fromhex("34600034"))
    # Chunks of one dimension (the layout counts the element as one more) in
    # a data set of two.
    damaged("bad_chunk.h5", lambda f: f.create_dataset("d", data=x, chunks=(5, 3)), bytes.fromhex("030203"),
            bytes.fromhex("030202"))
    # A data space of 20 x 8388608 whose maximum is unlimited x 3: a 4 KB file
    # that would read 1.3 GB of fill values.
    u64 = lambda *v: b"".join(n.to_bytes(8, "little") for n in v)
    damaged("bad_extent.h5", lambda f: f.create_dataset("d", data=x, chunks=(5, 3), maxshape=(None, 3)),
            u64(20, 3, 2**64 - 1, 3), u64(20, 2**23, 2**64 - 1, 3))
    with h5py.File("types.h5", "w") as f:
        f.create_dataset("compound", data=np.zeros(3, dtype=[("a", "f8"), ("b", "i4")]))
        h5py.h5d.create(f.id, b"array", h5py.h5t.array_create(h5py.h5t.IEEE_F64LE, (2,)),
                        h5py.h5s.create_simple((3,)))
        f.create_dataset("fixed_strings", data=np.array([b"ab", b"cd"]))
        f.create_dataset("strings", data=np.array(["ab", "cd"], dtype=h5py.string_dtype()))
    for size in (2, 3, 63):
        damaged_chunk(f"chunk_{size}.h5", size)
    damaged_chunk("plain_chunk_8.h5", 8, checksums=False)
    damaged_groups()
    # An attribute of 4-byte integers whose precision says 544 bits.
    damaged("bad_attribute.h5", lambda f: f.create_dataset("d", data=x).attrs.create(
        "a", np.arange(3, dtype="<i4")), int_type, wide_int)


def damaged_groups():
    """Files of old-style groups (superblock version 0, as h5py writes them)
    with one 8-byte field of a group's symbol table set to all ones: the
    root group's heap data size and heap data address, the first child of
    its B-tree, and the heap data size of group g (beside a sound data set d
    in the root and a soft link to g). The fields are found by walking the
    superblock's root entry, the heap headers and the B-tree nodes."""
    x = np.arange(6.0).reshape(2, 3)
    u64 = lambda b, at: struct.unpack_from("<Q", b, at)[0]
    fields = {}

    def root_table(b):
        # Version 0, 8-byte addresses and lengths; the root entry follows the
        # base, free-space, end-of-file and driver addresses.
        assert b[:8] == b"\x89HDF\r\n\x1a\n" and b[8] == 0 and b[13] == b[14] == 8
        entry = 24 + 4 * 8
        assert struct.unpack_from("<I", b, entry + 16)[0] == 1
        return u64(b, entry + 24), u64(b, entry + 32)

    def heap_fields(b, heap):
        assert b[heap:heap + 5] == b"HEAP\0"
        return heap + 8, heap + 24

    def first_child(b, btree):
        # Signature, type, level, entries used, two siblings, then key 0.
        assert b[btree:btree + 4] == b"TREE" and u64(b, btree + 24 + 8) != 2**64 - 1
        return btree + 24 + 8

    def group_table(b, btree, heap, name):
        """The B-tree and heap that the root's entry for name caches."""
        assert b[btree + 5] == 0
        data = u64(b, heap + 24)
        for i in range(struct.unpack_from("<H", b, btree + 6)[0]):
            node = u64(b, btree + 24 + 8 + 16 * i)
            assert b[node:node + 4] == b"SNOD"
            for j in range(struct.unpack_from("<H", b, node + 6)[0]):
                e = node + 8 + 40 * j
                text = b[data + u64(b, e):].split(b"\0", 1)[0]
                if text == name and struct.unpack_from("<I", b, e + 16)[0] == 1:
                    return u64(b, e + 24), u64(b, e + 32)
        raise AssertionError(name)

    def write(name, field, later=False):
        with h5py.File(name, "w") as f:
            f.create_dataset("d", data=x).attrs["a"] = 1.0
            f.create_dataset("g/e", data=x)
            f["soft"] = h5py.SoftLink("/g")
        with open(name, "rb") as f:
            b = bytearray(f.read())
        at = field(b)
        if later:
            # damage.sh sets the field while a program runs.
            with open("damage.py", "w") as f:
                f.write(f"with open({name!r}, 'r+b') as f:\n    f.seek({at})\n    f.write(b'\\xff' * 8)\n")
            with open("damage.sh", "w") as f:
                f.write(f"#!/bin/sh\nexec {sys.executable} damage.py\n")
            os.chmod("damage.sh", 0o755)
            return
        b[at:at + 8] = b"\xff" * 8
        with open(name, "wb") as f:
            f.write(b)

    write("root_heap_size.h5", lambda b: heap_fields(b, root_table(b)[1])[0])
    write("root_heap_address.h5", lambda b: heap_fields(b, root_table(b)[1])[1])
    write("root_btree_child.h5", lambda b: first_child(b, root_table(b)[0]))
    write("group_heap_size.h5", lambda b: heap_fields(b, group_table(b, *root_table(b), b"g")[1])[0])
    write("live.h5", lambda b: heap_fields(b, root_table(b)[1])[0], later=True)


def damaged(name, make, old, new):
    """Writes a file with h5py, then replaces the one occurrence of the bytes
    old (a type or layout message) by new."""
    with h5py.File(name, "w") as f:
        make(f)
    with open(name, "rb") as f:
        b = f.read()
    assert b.count(old) == 1, (name, b.count(old))
    with open(name, "wb") as f:
        f.write(b.replace(old, new))


def damaged_chunk(name, size, checksums=True):
    """Writes a 20 x 3 data set of 4-byte integers 0, 1, ... in chunks of
    5 x 3 with checksums (64 stored bytes each; 60 without), then sets the
    stored size of the second chunk (rows 6 to 10) in the chunk index to
    size: its key is the size, the filter mask and the chunk's offsets."""
    x = np.arange(60, dtype="<i4").reshape(20, 3)
    with h5py.File(name, "w") as f:
        info = f.create_dataset("d", data=x, chunks=(5, 3), fletcher32=checksums).id.get_chunk_info(1)
    assert info.size == (64 if checksums else 60) and tuple(info.chunk_offset) == (5, 0), info
    key = struct.pack("<II", info.size, info.filter_mask) + struct.pack("<QQQ", 5, 0, 0)
    with open(name, "rb") as f:
        b = bytearray(f.read())
    assert b.count(key) == 1, (name, b.count(key))
    b[b.index(key)] = size
    with open(name, "wb") as f:
        f.write(b)
