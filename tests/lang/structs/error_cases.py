"""loadstruct and savestruct: their engine errors, one small Orvik program
per case (run by tests/lang/error_cases.py), and structure files written
here, independently of the engine, from the layout of the format: a file for
struct pt { scalar x; matrix y; } that loads, one whose definitions stand in
another order than the reader's, and one whose type has a member more."""
import struct

PT = 'struct pt { scalar x; matrix y; };\nstruct pt t;\n'
SCALAR, MAT, GSTRUCT = 16, 6, 19


def header(rows, cols, ndefs):
    h = struct.pack('<10I', 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0xABCDEF06, 1, 0)
    h += struct.pack('<8I', 1, 0x3F0, 1, rows, cols, 1, ndefs, 128)
    return h + bytes(128 - len(h))


def name(text, size):
    return text.encode() + bytes(size - len(text))


def value_record(def_id, members, type_word, count, data, rows, cols, inline=None):
    head = struct.pack('<d', inline) if inline is not None else struct.pack('<Ii', def_id, members)
    return head + struct.pack('<IIQQqqQ', type_word, 0, count, data, rows, cols, 0)


def structure_file(defs, value_def, x, y):
    """defs: (type name, [(member type, member name)]); the value is a 1 x 1
    instance of defs[value_def], whose members are a scalar x and a 2 x 3
    matrix y (rows first) and, past those, empty matrices."""
    out = header(1, 1, len(defs))
    for i, (dname, members) in enumerate(defs):
        out += struct.pack('<II', len(members), i) + name(dname, 40) + bytes(8)
    for dname, members in defs:
        for mtype, mname in members:
            out += struct.pack('<Ii', mtype, -1) + name(mname, 36)
    members = defs[value_def][1]
    out += value_record(value_def, len(members), GSTRUCT, 12 * len(members), 0, 1, 1)
    slots_at = len(out)
    data_at = slots_at + 96 * len(members)
    slots, data = b'', b''
    for mtype, mname in members:
        slot = struct.pack('<I', mtype) + name(mname, 36)
        if mtype == SCALAR:
            slot += value_record(0, 0, 0x8010, 0, 0, 1, 1, inline=x)
        elif mname == 'y':
            slot += value_record(0, 0, 0x8006, 6, data_at + len(data), 2, 3)
            data += struct.pack('<6d', *y)
        else:
            slot += value_record(0, 0, 0xC006, 1, data_at + len(data), 1, 1)
            data += bytes(8)
        slots += slot
    return out + slots + data


def make_fixtures(source_dir):
    pt = ('pt', [(SCALAR, 'x'), (MAT, 'y')])
    with open('pt.fsr', 'wb') as f:
        f.write(structure_file([pt], 0, 3.0, [1, 2, 3, 4, 5, 6]))
    with open('ordered.fsr', 'wb') as f:
        f.write(structure_file([('other', [(SCALAR, 'a')]), pt], 1, -2.0, [6, 5, 4, 3, 2, 1]))
    with open('wider.fsr', 'wb') as f:
        f.write(structure_file([('pt', [(SCALAR, 'x'), (MAT, 'y'), (MAT, 'z')])], 0, 9.0,
                               [1, 1, 1, 1, 1, 1]))


LOAD = '{ t, rc } = loadstruct('
SHOW = 'print rc;\nprint t.x;\nprint t.y;'

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("load_python_file", PT + LOAD + '"pt.fsr", "pt");\n' + SHOW, [],
     "       0.0000000 \n       3.0000000 \n\n"
     "       1.0000000        2.0000000        3.0000000 \n"
     "       4.0000000        5.0000000        6.0000000 \n"),
    # The suffix is added to a name without it.
    ("load_without_suffix", PT + LOAD + '"pt", "pt");\nprint rc t.x;', [],
     "       0.0000000        3.0000000 \n"),
    # The reader matches by name and shape and takes its own ids.
    ("load_other_order", PT + LOAD + '"ordered", "pt");\n' + SHOW, [],
     "       0.0000000 \n      -2.0000000 \n\n"
     "       6.0000000        5.0000000        4.0000000 \n"
     "       3.0000000        2.0000000        1.0000000 \n"),
    ("load_wider_type", PT + LOAD + '"wider", "pt");\nprint rc t.x;', [],
     "       1.0000000        0.0000000 \n"),
    # pt.FSR is taken as pt.FSR.fsr, which does not exist.
    ("load_suffix_case", PT + LOAD + '"pt.FSR", "pt");\nprint rc;', [], "       1.0000000 \n"),
    ("load_missing", PT + LOAD + '"absent", "pt");\nprint rc t.x;', [],
     "       1.0000000        0.0000000 \n"),
    ("load_undefined_type", PT + LOAD + '"pt.fsr", "nosuch");',
     ["error G0507 : Undefined structure"], ""),
    ("load_name_type", PT + LOAD + '1, "pt");', ["error G0165 : Type mismatch or missing arguments"],
     ""),
    ("load_type_type", PT + LOAD + '"pt.fsr", 5);',
     ["error G0165 : Type mismatch or missing arguments"], ""),
    ("load_empty_name", PT + LOAD + '"", "pt");', ["error G0277 : Null string illegal here"], ""),
    ("load_long_name", PT + 'n = chrs(97 * ones(1, 1020));\n' + LOAD + 'n, "pt");',
     ["error G0013 : Invalid filename"], ""),
    # 1019 characters are still a name; the system refuses to open it.
    ("load_longest_name", PT + 'n = chrs(97 * ones(1, 1019));\n' + LOAD + 'n, "pt");\nprint rc;',
     [], "       1.0000000 \n"),
    ("save_not_struct", 'print savestruct(5, "x");',
     ["error G0165 : Type mismatch or missing arguments"], ""),
    ("save_name_type", PT + 'struct pt p;\nprint savestruct(p, 5);',
     ["error G0165 : Type mismatch or missing arguments"], ""),
    ("save_empty_name", PT + 'struct pt p;\nprint savestruct(p, "");',
     ["error G0277 : Null string illegal here"], ""),
    ("save_unwritable", PT + 'struct pt p;\nprint savestruct(p, "nodir/x");', [],
     "       1.0000000 \n"),
    # A string array names the file by its first element.
    ("save_string_array_name", PT + 'struct pt p;\np.x = 4;\nprint savestruct(p, "sa" $| "other");\n'
     + LOAD + '"sa.fsr", "pt");\nprint rc t.x;', [],
     "       0.0000000 \n       0.0000000        4.0000000 \n"),
]
