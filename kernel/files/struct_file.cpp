// The structure file format. Layout: the engine's common 40-byte header
// (magic 0xABCDEF06, version 1), an 88-byte block of which only the
// definition count at offset 64 is read, the writer's whole definition table
// (56-byte records, their member pointers zero), each definition's 44-byte
// member records, the saved value's 56-byte record, then the structure block
// shared with compiled program files. Integers are in the writer's byte
// order; a reader accepts only its own.
//
// The file is outside input: the reader takes it into memory whole and
// checks every count and offset against its size, the stored type against
// the workspace's, and every member against the definition it claims before
// the value is handed out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "compiled/struct_blocks.h"
#include "error_numbers.h"
#include "files.h"
#include "files/struct_files.h"
#include "replace_file.h"

namespace {

constexpr uint32_t STRUCT_FILE_VERSION = 1;
constexpr size_t DEF_TABLE_OFFSET = BINARY_HEADER_SIZE;
constexpr size_t COUNT_OFFSET = 64; // the definition count within the header
constexpr size_t NAME_LIMIT = 1019;
constexpr int NESTING_LIMIT = 64;

// The stored definitions, freed with the reader's frame.
struct FileDefs {
    StructDefList list{0, nullptr};
    FileDefs() = default;
    FileDefs(const FileDefs&) = delete;
    FileDefs& operator=(const FileDefs&) = delete;
    ~FileDefs() { struct_def_table_free(&list); }
};

void append(std::vector<uint8_t>* out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out->insert(out->end(), b, b + n);
}

bool read_whole(const char* path, std::vector<uint8_t>* bytes) {
    const int fd = fd_open_locked(path, FD_READ);
    if (fd < 0) return false;
    const int64_t size = fd_seek(fd, 0, SEEK_END);
    bool ok = size >= 0 && fd_seek(fd, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(size_t(size));
        ok = fd_read_all(fd, bytes->data(), size) == size;
    }
    fd_close(fd);
    return ok;
}

// The stored definitions: 0, 1 (they run past the end) or 30.
int read_definitions(const std::vector<uint8_t>& b, FileDefs* defs, size_t* at) {
    uint32_t n;
    std::memcpy(&n, b.data() + COUNT_OFFSET, 4);
    size_t pos = DEF_TABLE_OFFSET;
    if (n > (b.size() - pos) / sizeof(StructDefinition)) return 1;
    auto* table = static_cast<StructDefinition*>(std::calloc(n ? n : 1, sizeof(StructDefinition)));
    if (!table) return ERR_NO_MEMORY;
    defs->list.defs = table;
    for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(&table[i], b.data() + pos, sizeof(StructDefinition));
        table[i].name[sizeof table[i].name - 1] = '\0';
        table[i].members = nullptr;
        pos += sizeof(StructDefinition);
    }
    defs->list.count = int32_t(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t count = table[i].count;
        if (count > (b.size() - pos) / sizeof(StructMemberDef)) return 1;
        auto* members =
            static_cast<StructMemberDef*>(std::malloc(count ? count * sizeof(StructMemberDef) : 1));
        if (!members) return ERR_NO_MEMORY;
        table[i].members = members;
        std::memcpy(members, b.data() + pos, count * sizeof(StructMemberDef));
        for (uint32_t m = 0; m < count; ++m) members[m].name[sizeof members[m].name - 1] = '\0';
        pos += count * sizeof(StructMemberDef);
    }
    *at = pos;
    return 0;
}

// Gives the members of a value read from the file the marks and shapes that
// fresh members carry (no mark or column-metadata key taken from the file,
// the empty matrix 1 x 1), then checks them against the stored definitions:
// nested values of the member's own type and data wherever the member type
// needs it. Every slot is settled even when one disagrees, so that the value
// can then be freed by its member types alone. False when a member disagrees.
bool settle_members(const StructDefList& defs, ValueDescriptor& v, int depth) {
    if (depth > NESTING_LIMIT || v.inl.st.def_id >= uint32_t(defs.count)) return false;
    if (!v.data) return true;
    const StructDefinition& d = defs.defs[v.inl.st.def_id];
    auto* slots = static_cast<StructMemberSlot*>(v.data);
    const uint64_t n = v.count * 8 / sizeof(StructMemberSlot);
    bool agree = true;
    for (uint64_t i = 0; i < n; ++i) {
        StructMemberSlot& s = slots[i];
        ValueDescriptor& m = s.value;
        switch (s.type) {
        case GSTRUCT:
            m.type = tw::BORROWED | GSTRUCT;
            agree = settle_members(defs, m, depth + 1) &&
                    m.inl.st.def_id == uint32_t(d.members[i % d.count].nested) && agree;
            break;
        case SCALAR:
            m.count = 0;
            break;
        case MAT:
        case SPARSEMAT:
        case ARRAY:
            m.type = (m.type & (tw::COMPLEX | tw::EMPTY)) | tw::BORROWED | s.type;
            if (m.type & tw::EMPTY) m.rows = m.cols = 1;
            agree = agree && m.data;
            break;
        case STRING:
        case STRARRAY:
            m.type = tw::BORROWED | s.type;
            if (s.type == STRING) m.rows = 1;
            agree = agree && m.data;
            break;
        default:
            agree = false;
        }
    }
    return agree;
}

int read_file(WorkspaceInfo* ws, const char* path, int def_index, ValueDescriptor* out) {
    std::vector<uint8_t> b;
    if (!read_whole(path, &b) || b.size() < BINARY_HEADER_SIZE) return 1;
    int swapped = 0, reversed = 0;
    binaryFileHeader h;
    std::memcpy(&h, b.data(), sizeof h);
    if (!check_file_signature(&h, &swapped, &reversed) || swapped || reversed ||
        h.magic != MAGIC_STRUCTURE_FILE)
        return 1;
    FileDefs defs;
    size_t at = 0;
    if (int e = read_definitions(b, &defs, &at)) return e;
    if (b.size() - at < sizeof(ValueDescriptor)) return 1;
    ValueDescriptor v;
    std::memcpy(&v, b.data() + at, sizeof v);
    const uint32_t id = v.inl.st.def_id;
    if (type_code(&v) != GSTRUCT || id >= uint32_t(defs.list.count)) return 1;
    StructDefList* working = struct_defs_working(ws);
    if (struct_defs_match(working, &working->defs[def_index], &defs.list, &defs.list.defs[id]))
        return 1;
    v.type = tw::NOT_OWNED | GSTRUCT;
    v.data = reinterpret_cast<void*>(uintptr_t(at + sizeof v));
    if (struct_block_read(ws, b.data(), b.size(), defs.list.defs, uint32_t(defs.list.count), &v) ||
        !v.data)
        return 1;
    if (!settle_members(defs.list, v, 0)) {
        struct_value_free(ws, &v);
        return 1;
    }
    struct_value_relink(&defs.list, &v);
    v.type = GSTRUCT;
    *out = v;
    return 0;
}

} // namespace

int struct_file_name(const ValueDescriptor* v, bool allow_array, std::string* path) {
    const char* text;
    if (type_code(v) == STRING) {
        text = v->data ? static_cast<const char*>(v->data) : "";
    } else if (allow_array && type_code(v) == STRARRAY) {
        if (!v->data || v->rows < 1 || v->cols < 1) return ERR_TYPE_OR_ARGS;
        const auto* entries = static_cast<const StringArrayEntry*>(v->data);
        const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
        text = reinterpret_cast<const char*>(entries + n) + entries[0].offset;
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    const size_t length = std::strlen(text);
    if (length > NAME_LIMIT) return ERR_INVALID_FILENAME;
    if (length == 0) return ERR_NULL_STRING;
    path->assign(text, length);
    const size_t dot = path->rfind('.');
    if (dot == std::string::npos || path->compare(dot, std::string::npos, ".fsr") != 0)
        path->append(".fsr");
    return 0;
}

int struct_file_write(WorkspaceInfo* ws, const ValueDescriptor* value, const char* path) {
    try {
        const StructDefList* defs = struct_defs_working(ws);
        const uint32_t n = defs ? uint32_t(defs->count) : 0;
        binaryFileHeader h;
        binary_header_init(&h, MAGIC_STRUCTURE_FILE, STRUCT_FILE_VERSION);
        // Constants a reader does not interpret, the value's shape, the
        // definition count and the table's offset.
        const uint32_t block[8] = {1,
                                   0x3F0,
                                   1,
                                   uint32_t(value->rows),
                                   uint32_t(value->cols),
                                   1,
                                   n,
                                   uint32_t(DEF_TABLE_OFFSET)};
        std::memcpy(h.type_block, block, sizeof block);
        std::vector<uint8_t> out;
        append(&out, &h, sizeof h);
        for (uint32_t i = 0; i < n; ++i) {
            StructDefinition d = defs->defs[i];
            d.members = nullptr; // an address means nothing in a file
            append(&out, &d, sizeof d);
        }
        for (uint32_t i = 0; i < n; ++i)
            append(&out, defs->defs[i].members, defs->defs[i].count * sizeof(StructMemberDef));
        ValueDescriptor record = *value;
        record.type = GSTRUCT;
        record.pad_ = 0;
        record.data = nullptr;
        append(&out, &record, sizeof record);
        uint64_t at = 0;
        if (!struct_block_append(&out, *value, &at)) return ERR_NO_MEMORY;
        // Written beside an older file of the name, which it replaces only
        // when whole.
        char temp[FILE_PATH_SIZE + 48];
        const int fd = replacement_open(path, 0644, temp, sizeof temp);
        if (fd < 0) return 1;
        const bool written =
            fd_write_all(fd, out.data(), int64_t(out.size())) == int64_t(out.size());
        return replacement_finish(fd, temp, path, written) == 0 ? 0 : ERR_WRITE_FAILED;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int struct_file_read(WorkspaceInfo* ws, const char* path, int def_index, ValueDescriptor* out) {
    try {
        return read_file(ws, path, def_index, out);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}
