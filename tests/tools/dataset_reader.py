"""An independent reader of the data sets that atok writes: the 128-byte
header, the 32-byte names, the type bytes and the rows, decoded with struct."""
import struct

MISSING_BITS = 0x7FFFFFFF00000000


def read_dataset(path):
    with open(path, "rb") as f:
        data = f.read()
    words = struct.unpack_from("<32I", data, 0)
    header = {
        "marks": (words[0], words[1], words[2], words[3], words[4]),
        "byte_order": words[5],
        "type": words[7],
        "version": words[8],
        "w40": words[10],
        "element_type": words[11],
        "element_size": words[12],
        "complex": words[13],
        "w56": words[14],
        "w60": words[15],
        "w64": words[16],
        "header_length": words[18],
        "rows": words[20],
        "variables": words[21],
    }
    n = header["variables"]
    names = []
    for i in range(n):
        raw = data[128 + 32 * i:128 + 32 * (i + 1)]
        names.append(raw.split(b"\0", 1)[0].decode("latin-1"))
    types = list(data[128 + 32 * n:128 + 33 * n])
    padding = data[128 + 33 * n:header["header_length"]]
    size = header["element_size"]
    per_row = n * (2 if header["complex"] else 1)
    body = data[header["header_length"]:]
    rows = []
    for r in range(header["rows"]):
        row = []
        for k in range(per_row):
            raw = body[(r * per_row + k) * size:(r * per_row + k + 1) * size]
            row.append(decode(raw, size))
        rows.append(tuple(row))
    return header, names, types, padding, rows, len(body)


def decode(raw, size):
    """A number, "." for a missing value, or the text of a character element."""
    if size == 8:
        bits = struct.unpack("<Q", raw)[0]
        if bits == MISSING_BITS:
            return "."
        value = struct.unpack("<d", raw)[0]
        return value
    if size == 4:
        if struct.unpack("<I", raw)[0] == 0x7FFFFFF8:
            return "."
        return struct.unpack("<f", raw)[0]
    v = struct.unpack("<h", raw)[0]
    return "." if v == -32768 else v


def element_text(path, row, column):
    """The 8 bytes of one element of an 8-byte data set as text."""
    header, names, types, _, _, _ = read_dataset(path)
    n = header["variables"] * (2 if header["complex"] else 1)
    with open(path, "rb") as f:
        data = f.read()
    at = header["header_length"] + (row * n + column) * 8
    return data[at:at + 8].split(b"\0", 1)[0].decode("latin-1")
