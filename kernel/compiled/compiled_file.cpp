// Writing and reading compiled program files.
//
// Layout: a 40-byte head (five signature words, the byte- and bit-order
// flags, the type magic, the head version), the 88-byte CompiledFileHeader,
// then the sections: source text, workspace name, source file list, the
// symbol name table (48-byte GlobalNameEntry images), the record table
// (64-byte GlobalSymbolRecord images whose data field holds the file offset
// of the value's data), the code, the structure definition table (56-byte
// images whose member pointer holds the offset of the member list), the
// member lists (44-byte images) and the value data. Every offset is absolute
// and 32 bits wide.
//
// The file is outside input: the reader takes the whole file into memory,
// checks every count and offset against its size and every value against
// its own shape before the workspace is touched, so that a truncated or
// corrupted file gives an engine error and leaves the workspace as it was.
#include "compiled_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <new>
#include <vector>

#include "codeword.h"
#include "compiled/code_verifier.h"
#include "compiled/struct_blocks.h"
#include "compiler.h"
#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "files.h"
#include "globals.h"
#include "replace_file.h"
#include "reset_services.h"
#include "source_files.h"
#include "sparse_value.h"
#include "datafns/archive_sparse.h"
#include "strucsup.h"
#include "value.h"

namespace {

constexpr uint32_t HEAD_VERSION = 2;
constexpr uint32_t ORDER_OTHER = 0xFFFFFFFFu;
constexpr int STRUCT_DEPTH_LIMIT = 64;

// The key of scrambled files: readers subtract it, writers never add it.
constexpr uint8_t SCRAMBLE_KEY[14] = {0x4F, 0x72, 0x76, 0x69, 0x6B, 0x2D, 0x63,
                                      0x67, 0x2D, 0x6B, 0x65, 0x79, 0x31, 0x37};

struct FileHead {
    uint32_t signature[5];
    uint32_t byte_order;
    uint32_t bit_order;
    uint32_t magic;
    uint32_t version;
    uint32_t reserved;
};
static_assert(sizeof(FileHead) == COMPILED_FILE_HEAD);

uint32_t byte_sum(const void* p, size_t n, uint32_t sum) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) sum += b[i];
    return sum;
}

// Unscrambles n bytes that lie at position start of their section.
void unscramble(void* p, size_t n, size_t start = 0) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(b[i] - SCRAMBLE_KEY[(start + i) % sizeof SCRAMBLE_KEY]);
}

// The signature words and the two order flags hold one of their two values.
bool head_valid(const FileHead& h) {
    static const uint32_t SIGNATURE[5] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    return std::memcmp(h.signature, SIGNATURE, sizeof SIGNATURE) == 0 &&
           (h.byte_order == 0 || h.byte_order == ORDER_OTHER) &&
           (h.bit_order == 0 || h.bit_order == ORDER_OTHER);
}

// 0, or the error of a head: 85 invalid or not a compiled program, 439 other
// bit order, 440 other byte order.
int check_head(const FileHead& h) {
    if (!head_valid(h)) return ERR_INVALID_FILE_TYPE;
    if (h.bit_order) return ERR_WRONG_BIT_ORDER;
    if (h.byte_order) return ERR_WRONG_BYTE_ORDER;
    if (h.magic != COMPILED_FILE_MAGIC) return ERR_INVALID_FILE_TYPE;
    return 0;
}

// ---- Writing.

struct Writer {
    std::vector<uint8_t> out;
    bool too_large = false;

    uint32_t put(const void* p, size_t n) {
        size_t at = out.size();
        if (at + n > UINT32_MAX) too_large = true;
        out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return uint32_t(at);
    }
    uint32_t reserve(size_t n) {
        size_t at = out.size();
        if (at + n > UINT32_MAX) too_large = true;
        out.resize(at + n);
        return uint32_t(at);
    }
    void put_u32(uint32_t v) { put(&v, 4); }
    void put_u64(uint64_t v) { put(&v, 8); }
};

// A non-empty sparse value as the sparse record that data archives hold (the
// stream form); the slot's word count becomes the record's, so that the
// loader knows the block's extent.
bool write_sparse(Writer& w, ValueDescriptor& v, uint32_t* at) {
    const auto* A = static_cast<const sparseMatrix*>(v.data);
    char* bytes = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&bytes, &size);
    if (!stream) return false;
    uint64_t written = 0;
    const int s = sparse_record_fwrite(stream, A, &written, (v.type & tw::COMPLEX) ? 1 : 0);
    const bool ok = std::fclose(stream) == 0 && s == 0 && size == written;
    if (ok) {
        *at = w.put(bytes, size);
        w.reserve(size_t(words_for_bytes(size) * 8 - size));
        v.count = words_for_bytes(size);
    }
    std::free(bytes);
    return ok;
}

// The structure block of value: its member slot array with each slot's
// data field holding the offset of the member's data, then that data.
bool write_struct(Writer& w, const ValueDescriptor& v, uint32_t* at) {
    const size_t bytes = size_t(v.count) * 8;
    const size_t slots = bytes / sizeof(StructMemberSlot);
    std::vector<StructMemberSlot> copy(slots);
    std::memcpy(copy.data(), v.data, slots * sizeof(StructMemberSlot));
    *at = w.reserve(bytes);
    for (StructMemberSlot& s : copy) {
        ValueDescriptor& m = s.value;
        uint32_t offset = 0;
        if (m.data) {
            switch (s.type) {
            case MAT:
            case STRING:
            case STRARRAY:
            case ARRAY:
                offset = w.put(m.data, size_t(m.count) * 8);
                break;
            case GSTRUCT:
                if (!write_struct(w, m, &offset)) return false;
                break;
            case SPARSEMAT:
                if (!(m.type & tw::EMPTY) && !write_sparse(w, m, &offset)) return false;
                break;
            default:
                break;
            }
        }
        m.data = reinterpret_cast<void*>(uintptr_t(offset));
    }
    if (bytes) std::memcpy(w.out.data() + *at, copy.data(), slots * sizeof(StructMemberSlot));
    return true;
}

void post_write_error(ExecContext_struct* ctx, int number, const char* path) {
    if (!ctx) return;
    post_runtime_error(ctx, nullptr, number, path, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
}

int build_file(WorkspaceInfo_struct* ws, Writer& w, const char* code, uint32_t code_size,
               const char* source_text, const char* workspace_name) {
    FileHead head{
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}, 0, 0, COMPILED_FILE_MAGIC, HEAD_VERSION, 0};
    CompiledFileHeader h{};
    h.version = COMPILED_FILE_VERSION;
    h.revision_a = 1;
    h.revision_b = 4;
    h.time_written = uint32_t(std::time(nullptr));
    GlobalSymbolTable* table = ws->globals;
    const uint32_t count = table && table->count > 0 ? table->count - 1 : 0;
    h.symbol_count = count;
    w.reserve(COMPILED_FILE_HEADER_END);

    if (source_text) {
        h.source_text_size = uint32_t(std::strlen(source_text) + 1);
        h.source_text = w.put(source_text, h.source_text_size);
    }
    if (workspace_name) {
        h.workspace_name_size = uint32_t(std::strlen(workspace_name) + 1);
        h.workspace_name = w.put(workspace_name, h.workspace_name_size);
    }
    if (ws->source_files && ws->source_files->last_id > 0) {
        const uint32_t n = ws->source_files->last_id;
        h.source_list = w.reserve(0);
        w.put_u32(n);
        char name[SOURCE_NAME_MAX];
        for (uint32_t id = 1; id <= n; ++id) {
            source_file_name(ws->source_files, int(id), name);
            uint32_t size = uint32_t(std::strlen(name) + 1);
            w.put_u32(size);
            w.put(name, size);
        }
    }

    h.name_table = w.reserve(0);
    if (count) w.put(&table->names[1], size_t(count) * sizeof(GlobalNameEntry));
    h.byte_sum =
        byte_sum(table ? &table->names[1] : nullptr, size_t(count) * sizeof(GlobalNameEntry), 0);
    h.record_table = w.reserve(size_t(count) * sizeof(GlobalSymbolRecord));
    if (code_size > 0) {
        h.byte_sum = byte_sum(code, code_size, h.byte_sum);
        h.code_size = code_size;
        h.code_offset = w.put(code, code_size);
    }

    StructDefList* defs = ws->structs ? struct_defs_working(ws) : nullptr;
    if (defs && defs->count > 0) {
        h.struct_count = uint32_t(defs->count);
        std::vector<StructDefinition> copy(defs->defs, defs->defs + defs->count);
        h.struct_table = w.reserve(copy.size() * sizeof(StructDefinition));
        for (StructDefinition& d : copy) {
            uint32_t at = w.put(d.members, size_t(d.count) * sizeof(StructMemberDef));
            d.members = reinterpret_cast<StructMemberDef*>(uintptr_t(at));
        }
        std::memcpy(w.out.data() + h.struct_table, copy.data(),
                    copy.size() * sizeof(StructDefinition));
    }

    std::vector<GlobalSymbolRecord> records(count);
    if (count) std::memcpy(records.data(), &table->records[1], count * sizeof(GlobalSymbolRecord));
    for (GlobalSymbolRecord& r : records) {
        // A mark of a running call's argument is the run's, not the file's.
        r.lent = 0;
        r.lender = 0;
        ValueDescriptor& v = r.value;
        uint32_t offset = 0;
        const uint32_t type = type_code(&v);
        if (v.data && type != SCALAR) {
            if (type == SPARSEMAT && !(v.type & tw::EMPTY)) {
                if (!write_sparse(w, v, &offset)) return ERR_NO_MEMORY;
            } else if (type == GSTRUCT) {
                if (!write_struct(w, v, &offset)) return ERR_NO_MEMORY;
            } else {
                offset = w.put(v.data, size_t(v.count) * 8);
            }
        }
        v.data = reinterpret_cast<void*>(uintptr_t(offset));
    }
    if (count)
        std::memcpy(w.out.data() + h.record_table, records.data(),
                    count * sizeof(GlobalSymbolRecord));
    if (w.too_large) return ERR_WRITE_FAILED;
    std::memcpy(w.out.data(), &head, sizeof head);
    std::memcpy(w.out.data() + COMPILED_FILE_HEAD, &h, sizeof h);
    return 0;
}

// ---- Reading.

// The bytes of a file or image, each read checked against its size.
struct Span {
    const uint8_t* data;
    size_t size;
    bool has(uint64_t off, uint64_t n) const { return off <= size && n <= size - off; }
    const uint8_t* at(uint64_t off) const { return data + off; }
};

// What a load builds before it replaces anything in the workspace.
struct Loaded {
    WorkspaceInfo_struct* ws = nullptr;
    std::vector<GlobalNameEntry> names;
    std::vector<GlobalSymbolRecord> records;
    std::vector<std::string> sources;
    std::vector<char> code;
    // The file id of each file marker in the code and the procedures' blocks.
    std::vector<const uint8_t*> file_marks;
    StructDefinition* defs = nullptr;
    uint32_t def_count = 0;

    // Values read so far are freed by their type alone: the ownership marks
    // are the file's and say nothing about these blocks.
    ~Loaded() {
        for (GlobalSymbolRecord& r : records) {
            ValueDescriptor& v = r.value;
            if (!v.data) continue;
            switch (type_code(&v)) {
            case GSTRUCT:
                struct_value_free(ws, &v);
                break;
            case SPARSEMAT:
                sparse_value_free(&v);
                break;
            default:
                std::free(v.data);
            }
            v.data = nullptr;
        }
        struct_def_array_free(defs, def_count);
    }
};

// The error codes that differ between a file (with its position and
// version rules) and an image.
struct LoadRules {
    bool file;
    int short_section; // a section past the end
    int bad_data;      // a value block past the end
    int bad_sum;
};

bool mul_fits(uint64_t a, uint64_t b, uint64_t limit, uint64_t* out) {
    if (a != 0 && b > limit / a) return false;
    *out = a * b;
    return true;
}

int read_value(const Span& f, const Loaded& L, ValueDescriptor& v, uint32_t type, int depth);
void settle_value(ValueDescriptor& v, uint32_t type);

// A non-empty sparse value from the sparse record, or from the triples form
// of older files (rows, cols, the nonzero count and the complex flag as u64,
// the values, then the zero-based row and column indices). The record's
// second word is the handle's state (1 to 4), where the triples form holds
// the high half of its row count (0). 0 or 302.
int read_sparse(const Span& f, uint64_t off, uint64_t block, ValueDescriptor& v) {
    if (block < 32 || !f.has(off, block)) return ERR_FILE_CORRUPTED;
    uint32_t state;
    std::memcpy(&state, f.at(off + 4), 4);
    const bool complex = (v.type & tw::COMPLEX) != 0;
    if (state != 0) {
        FILE* stream = fmemopen(const_cast<uint8_t*>(f.at(off)), size_t(block), "rb");
        if (!stream) return ERR_NO_MEMORY;
        sparseMatrix* A = nullptr;
        const int s = sparse_record_fread(stream, &A, complex ? 1 : 0, block);
        std::fclose(stream);
        if (s < 0) return ERR_NO_MEMORY;
        if (s > 0) return ERR_FILE_CORRUPTED;
        v.data = A;
        v.count = sizeof(sparseMatrix) / 8;
        return 0;
    }
    uint64_t hdr[4];
    std::memcpy(hdr, f.at(off), 32);
    const uint64_t n = hdr[2];
    uint64_t need;
    if (!mul_fits(n, complex ? 32 : 24, block, &need) || need > block - 32)
        return ERR_FILE_CORRUPTED;
    if ((hdr[3] != 0) != complex) return ERR_FILE_CORRUPTED;
    // The handle takes a row table of rows entries: no more rows than the
    // block has bytes, or a few bytes could ask for gigabytes.
    if (hdr[0] > block) return ERR_FILE_CORRUPTED;
    const uint8_t* p = f.at(off + 32);
    std::vector<double> values(complex ? 2 * n : n);
    std::vector<uint64_t> rows(n), cols(n);
    std::memcpy(values.data(), p, values.size() * 8);
    p += values.size() * 8;
    std::memcpy(rows.data(), p, n * 8);
    std::memcpy(cols.data(), p + n * 8, n * 8);
    for (uint64_t i = 0; i < n; ++i)
        if (rows[i] >= hdr[0] || cols[i] >= hdr[1]) return ERR_FILE_CORRUPTED;
    sparseMatrix* A = complex ? sp_begin_complex(hdr[0], hdr[1]) : sp_begin_real(hdr[0], hdr[1]);
    if (!A) return ERR_NO_MEMORY;
    int s = n == 0 ? 0
            : complex
                ? sp_insert_entries_index_complex(A, n, values.data(), rows.data(), cols.data(), 0)
                : sp_insert_entries_index_real(A, n, values.data(), rows.data(), cols.data(), 0);
    if (s == 0) s = sparse_end_result(A);
    if (s != 0) {
        sp_destroy(A);
        return ERR_FILE_CORRUPTED;
    }
    v.data = A;
    return 0;
}

// A structure block at the value's data offset: the slot array, then the
// member data of each slot.
int read_struct(const Span& f, const Loaded& L, ValueDescriptor& v, uint64_t off, uint64_t bytes,
                int depth) {
    if (depth > STRUCT_DEPTH_LIMIT) return ERR_FILE_CORRUPTED;
    const uint32_t id = v.inl.st.def_id;
    if (id >= L.def_count || v.inl.st.members != int32_t(L.defs[id].count) || v.rows < 0 ||
        v.cols < 0)
        return ERR_FILE_CORRUPTED;
    uint64_t slots;
    if (!mul_fits(uint64_t(v.rows), uint64_t(v.cols), bytes, &slots) ||
        !mul_fits(slots, L.defs[id].count, bytes, &slots) ||
        slots * sizeof(StructMemberSlot) != bytes)
        return ERR_FILE_CORRUPTED;
    auto* array = static_cast<StructMemberSlot*>(std::malloc(bytes ? bytes : 1));
    if (!array) return ERR_NO_MEMORY;
    std::memcpy(array, f.at(off), bytes);
    // Each slot's data field is an offset until read; clear them all first so
    // that a failure frees only what was built.
    std::vector<uint64_t> offsets(slots);
    for (uint64_t i = 0; i < slots; ++i) {
        offsets[i] = uint64_t(uintptr_t(array[i].value.data));
        array[i].value.data = nullptr;
        array[i].name[sizeof array[i].name - 1] = '\0';
    }
    int e = 0;
    for (uint64_t i = 0; i < slots && !e; ++i) {
        StructMemberSlot& s = array[i];
        const StructMemberDef& def = L.defs[id].members[i % L.defs[id].count];
        if (s.type != def.type) {
            e = ERR_FILE_CORRUPTED;
            break;
        }
        if (s.type == SPARSEMAT && (s.value.type & tw::EMPTY)) {
            auto* word = static_cast<uint64_t*>(std::malloc(8));
            if (!word) {
                e = ERR_NO_MEMORY;
                break;
            }
            *word = MISSING_DEFAULT_BITS;
            s.value.data = word;
            s.value.type = SPARSEMAT | tw::EMPTY;
            s.value.count = 1;
            settle_value(s.value, SPARSEMAT);
            continue;
        }
        s.value.data = reinterpret_cast<void*>(uintptr_t(offsets[i]));
        e = read_value(f, L, s.value, s.type, depth + 1);
    }
    if (e) {
        struct_members_free(L.ws, array, int64_t(slots));
        std::free(array);
        return e;
    }
    v.data = array;
    return 0;
}

// What a value read from a file keeps of its stored type word: its type
// (the one its record or member slot declares) and, where they mean
// something, the complex and empty flags. The ownership marks are the
// loader's own: a global or a member owns its block and marks it borrowed,
// so that the copies a push makes never free it. A dataframe's metadata key
// and mark name tables of the writer, which the file does not hold. An empty
// matrix is 1 x 1 whatever shape it claims. Procedure type words are left
// alone: their counts use those bits. For values read with their data.
void settle_value(ValueDescriptor& v, uint32_t type) {
    switch (type) {
    case KEYWORD:
    case PROC:
    case FUN:
        return;
    case SCALAR:
        v.type = tw::SCALAR_WORD;
        v.data = nullptr;
        v.count = 0;
        return;
    case GSTRUCT:
    case PGSTRUCT:
        v.type = type;
        break;
    case MAT:
    case ARRAY:
    case SPARSEMAT:
        v.type = type | (v.type & (tw::COMPLEX | tw::EMPTY));
        v.inl.u = 0;
        break;
    default:
        v.type = type;
        v.inl.u = 0;
        break;
    }
    if ((v.type & tw::EMPTY) && (type == MAT || type == SPARSEMAT)) v.rows = v.cols = 1;
    v.type |= tw::BORROWED;
}

// Replaces the file offset in v.data by a block of its own; v.data is null
// after a failure. 0, or the error number (18 a block past the end).
int read_value(const Span& f, const Loaded& L, ValueDescriptor& v, uint32_t type, int depth) {
    const uint64_t off = uint64_t(uintptr_t(v.data));
    v.data = nullptr;
    if (type == SCALAR || off == 0) {
        if (type != SCALAR && type != GSTRUCT && v.count != 0) return ERR_FILE_CORRUPTED;
        v.count = 0;
        if (type == SCALAR) settle_value(v, type);
        // A value without data has never been assigned: whatever size it
        // claims, nothing may be read from it.
        if (type == MAT || type == STRING || type == STRARRAY || type == ARRAY || type == SPARSEMAT)
            v.rows = v.cols = 0;
        return 0;
    }
    uint64_t bytes;
    if (!mul_fits(v.count, 8, f.size, &bytes) || !f.has(off, bytes)) return ERR_PROGRAM_FILE_READ;
    int e;
    if (type == GSTRUCT) {
        e = read_struct(f, L, v, off, bytes, depth);
    } else if (type == SPARSEMAT && !(v.type & tw::EMPTY)) {
        e = read_sparse(f, off, bytes, v);
    } else if (!(e = check_value_block(v, type, f.at(off), bytes))) {
        void* block = std::malloc(bytes ? bytes : 8);
        if (!block) return ERR_NO_MEMORY;
        std::memcpy(block, f.at(off), bytes);
        v.data = block;
    }
    if (!e) settle_value(v, type);
    return e;
}

// Parses the whole file into L; 0 or the error number.
int parse(const Span& f, const LoadRules& rules, Loaded& L) {
    if (!f.has(0, COMPILED_FILE_HEAD)) return rules.file ? 18 : 85;
    FileHead head;
    std::memcpy(&head, f.data, sizeof head);
    if (int e = check_head(head)) return e;
    if (!f.has(COMPILED_FILE_HEAD, sizeof(CompiledFileHeader))) return rules.file ? 18 : 302;
    CompiledFileHeader h;
    std::memcpy(&h, f.at(COMPILED_FILE_HEAD), sizeof h);
    const bool sum_exempt = h.version == 4 && h.revision_a == 0 && h.revision_b <= 25;
    if (rules.file && h.version < COMPILED_FILE_OLDEST_VERSION) return ERR_RECOMPILE;
    const int short_section = rules.short_section;

    if (h.source_list) {
        if (!f.has(h.source_list, 4)) return short_section;
        uint32_t n;
        std::memcpy(&n, f.at(h.source_list), 4);
        uint64_t at = uint64_t(h.source_list) + 4;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t size;
            if (!f.has(at, 4)) return short_section;
            std::memcpy(&size, f.at(at), 4);
            if (size > COMPILED_FILE_TEXT_MAX || size == 0) return ERR_FILE_CORRUPTED;
            if (!f.has(at + 4, size)) return short_section;
            const char* name = reinterpret_cast<const char*>(f.at(at + 4));
            if (name[size - 1] != '\0') return ERR_FILE_CORRUPTED;
            L.sources.emplace_back(name);
            at += 4 + uint64_t(size);
        }
    }

    const uint64_t count = h.symbol_count;
    if (count && (!f.has(h.name_table, count * sizeof(GlobalNameEntry)) ||
                  !f.has(h.record_table, count * sizeof(GlobalSymbolRecord))))
        return short_section;
    L.names.resize(count);
    L.records.resize(count);
    if (count) {
        std::memcpy(L.names.data(), f.at(h.name_table), count * sizeof(GlobalNameEntry));
        std::memcpy(L.records.data(), f.at(h.record_table), count * sizeof(GlobalSymbolRecord));
    }
    const bool scrambled = h.scrambled == COMPILED_FILE_SCRAMBLED;
    if (scrambled) {
        unscramble(L.names.data(), count * sizeof(GlobalNameEntry));
        unscramble(L.records.data(), count * sizeof(GlobalSymbolRecord));
    }
    // Until its value is read, every record's data field is a file offset:
    // keep them aside so that the destructor never frees an offset.
    std::vector<uint64_t> offsets(count);
    for (uint64_t i = 0; i < count; ++i) {
        offsets[i] = uint64_t(uintptr_t(L.records[i].value.data));
        L.records[i].value.data = nullptr;
        L.records[i].lent = 0;
        L.records[i].lender = 0;
    }

    if (h.code_size > 0) {
        if (!f.has(h.code_offset, h.code_size)) return short_section;
        L.code.assign(f.at(h.code_offset), f.at(h.code_offset) + h.code_size);
        if (scrambled) unscramble(L.code.data(), L.code.size());
    }

    if (h.struct_count) {
        const uint64_t n = h.struct_count;
        if (!f.has(h.struct_table, n * sizeof(StructDefinition))) return short_section;
        L.defs = static_cast<StructDefinition*>(std::calloc(n, sizeof(StructDefinition)));
        if (!L.defs) return ERR_NO_MEMORY;
        std::memcpy(L.defs, f.at(h.struct_table), n * sizeof(StructDefinition));
        for (uint64_t i = 0; i < n; ++i) {
            StructDefinition& d = L.defs[i];
            const uint64_t list = uint64_t(uintptr_t(d.members));
            d.members = nullptr;
            d.name[sizeof d.name - 1] = '\0';
            L.def_count = uint32_t(i + 1);
            if (!f.has(list, uint64_t(d.count) * sizeof(StructMemberDef))) return short_section;
            d.members = static_cast<StructMemberDef*>(
                std::malloc(d.count ? d.count * sizeof(StructMemberDef) : 1));
            if (!d.members) return ERR_NO_MEMORY;
            std::memcpy(d.members, f.at(list), d.count * sizeof(StructMemberDef));
            for (uint32_t m = 0; m < d.count; ++m) {
                StructMemberDef& md = d.members[m];
                md.name[sizeof md.name - 1] = '\0';
                if (md.type == GSTRUCT && (md.nested < 0 || uint64_t(md.nested) >= n))
                    return ERR_FILE_CORRUPTED;
            }
        }
    }

    // The names must address each record exactly once.
    std::vector<bool> seen(count, false);
    for (const GlobalNameEntry& e : L.names) {
        const uint64_t index = e.record_offset / sizeof(GlobalSymbolRecord);
        if (e.record_offset % sizeof(GlobalSymbolRecord) || index < 1 || index > count ||
            seen[index - 1])
            return ERR_FILE_CORRUPTED;
        seen[index - 1] = true;
    }
    for (const GlobalNameEntry& e : L.names) {
        const uint64_t i = e.record_offset / sizeof(GlobalSymbolRecord) - 1;
        ValueDescriptor& v = L.records[i].value;
        // Code symbols and data symbols are released in different ways, so
        // a record's kind and its value's type must agree on which it is.
        const SymbolKind kind = L.records[i].kind;
        const uint32_t type = type_code(&v);
        const bool code_kind = kind == PROC || kind == FUN || kind == KEYWORD;
        const bool code_type = type == PROC || type == FUN || type == KEYWORD;
        if (code_kind != code_type || (code_kind && kind != type)) return ERR_FILE_CORRUPTED;
        v.data = reinterpret_cast<void*>(uintptr_t(offsets[i]));
        if (int err = read_value(f, L, v, type, 0))
            return err == ERR_PROGRAM_FILE_READ ? rules.bad_data : err;
    }

    uint32_t sum = sum_exempt ? h.byte_sum : byte_sum(L.names.data(), count * 48, 0);
    if (!sum_exempt) sum = byte_sum(L.code.data(), L.code.size(), sum);
    if (sum != h.byte_sum) return rules.bad_sum;
    const CodeTables tables{L.records.data(), count, uint32_t(L.sources.size()), L.def_count,
                            &L.file_marks};
    return verify_program(L.code.data(), L.code.size(), L.records.data(), count, tables);
}

// Releases every global but the sentinel, the structure definitions and the
// open files.
void workspace_clear_globals(WorkspaceInfo_struct* ws, ExecContext_struct* ctx) {
    close_all_files(ws, ctx);
    GlobalSymbolTable* t = ws->globals;
    for (uint32_t i = 1; i < t->count; ++i) {
        GlobalSymbolRecord& r = t->records[i];
        ValueDescriptor& v = r.value;
        // A record owns its data unless both ownership marks are set; code
        // symbols always own their compiled block.
        const bool code = r.kind == PROC || r.kind == FUN || r.kind == KEYWORD;
        if (v.data && (code || (v.type & tw::NOT_OWNED) != tw::NOT_OWNED)) {
            switch (code ? 0u : type_code(&v)) {
            case SCALAR:
                break;
            case GSTRUCT:
                struct_value_free(ws, &v);
                break;
            case SPARSEMAT:
                sparse_value_free(&v);
                break;
            default:
                value_release_metadata(ws, &v);
                std::free(v.data);
            }
        }
        std::memset(&t->records[i], 0, sizeof t->records[i]);
        std::memset(&t->names[i], 0, sizeof t->names[i]);
    }
    t->count = 1;
    if (ws->structs) struct_defs_free(ws);
}

// Replaces the workspace and the program's code by what was parsed.
int install(cpd* cp, ExecContext_struct* ctx, Loaded& L) {
    WorkspaceInfo_struct* ws = cp->ws;
    GlobalSymbolTable* t = ws->globals;
    const uint64_t count = L.names.size();
    // The code first: it is the one step that can still fail.
    if (!L.code.empty()) {
        if (!cp->base && program_buffer_init(cp)) return ERR_NO_MEMORY;
        if (!program_buffer_grow(cp, cp->base, int64_t(L.code.size()) + 1024)) {
            cp->status = 0;
            return ERR_NO_MEMORY;
        }
    }
    GlobalNameEntry* names = t->names;
    GlobalSymbolRecord* records = t->records;
    if (count + 1 > uint64_t(t->maximum) - 1) {
        const uint64_t capacity = count + 500;
        if (capacity > INT32_MAX) return ERR_NO_MEMORY;
        names = static_cast<GlobalNameEntry*>(std::calloc(capacity, sizeof(GlobalNameEntry)));
        records =
            static_cast<GlobalSymbolRecord*>(std::calloc(capacity, sizeof(GlobalSymbolRecord)));
        if (!names || !records) {
            std::free(names);
            std::free(records);
            return ERR_NO_MEMORY;
        }
    }
    workspace_clear_globals(ws, ctx);
    if (names != t->names) {
        names[0] = t->names[0];
        records[0] = t->records[0];
        std::free(t->names);
        std::free(t->records);
        t->names = names;
        t->records = records;
        t->maximum = int32_t(count + 500);
    }
    if (count) {
        std::memcpy(&t->names[1], L.names.data(), count * sizeof(GlobalNameEntry));
        std::memcpy(&t->records[1], L.records.data(), count * sizeof(GlobalSymbolRecord));
    }
    t->count = uint32_t(count + 1);
    L.records.clear(); // the workspace owns the values now

    if (ws->structs && L.def_count) {
        StructDefList* working = struct_defs_working(ws);
        working->defs = L.defs;
        working->count = int32_t(L.def_count);
        L.defs = nullptr;
        L.def_count = 0;
        struct_defs_publish(ws, working);
    }
    // The stored files take the workspace's ids for their names: a workspace
    // that already knows other files (the program that runs or uses this
    // one) numbers them otherwise, and the markers are renumbered to match.
    std::vector<uint32_t> ids(L.sources.size() + 1, 0);
    bool renumber = false;
    for (size_t i = 0; i < L.sources.size(); ++i) {
        ids[i + 1] = uint32_t(source_file_id(ws->source_files, L.sources[i].c_str()));
        renumber = renumber || ids[i + 1] != i + 1;
    }
    for (const uint8_t* mark : renumber ? L.file_marks : std::vector<const uint8_t*>{}) {
        uint32_t id;
        std::memcpy(&id, mark, 4);
        if (id < ids.size()) std::memcpy(const_cast<uint8_t*>(mark), &ids[id], 4);
    }

    cp->program_size = uint32_t(L.code.size());
    cp->workspace_only = L.code.empty();
    if (!L.code.empty()) {
        std::memcpy(cp->base, L.code.data(), L.code.size());
        std::memset(cp->base + L.code.size(), 0, 8);
    }
    return 0;
}

// Reads a whole file; 0, 14 when it does not open, 18 when it cannot be read.
int read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return ERR_FILE_NOT_FOUND;
    int e = 0;
    if (std::fseek(f, 0, SEEK_END) != 0) e = ERR_PROGRAM_FILE_READ;
    long size = e ? -1 : std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) e = ERR_PROGRAM_FILE_READ;
    if (!e) {
        bytes->resize(size_t(size));
        if (size > 0 && std::fread(bytes->data(), 1, size_t(size), f) != size_t(size))
            e = ERR_PROGRAM_FILE_READ;
    }
    std::fclose(f);
    return e;
}

void post_load_error(cpd* cp, ExecContext_struct* ctx, int number, const char* name,
                     uint32_t file_id, uint32_t line) {
    WorkspaceInfo_struct* ws = cp->ws;
    if (ctx) {
        file_id = ctx->file_id;
        line = ctx->line;
    }
    uint32_t counter = 0;
    post_compile_error(ws ? ws->source_files : nullptr, ws ? ws->error_log_path : "", number, name,
                       file_id, line, nullptr, 0, &counter, 0);
}

// One stored text of the header: which selects the workspace name (1) or
// the source text (0).
int stored_text(const char* path, char* buffer, int which) {
    buffer[0] = '\0';
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return ERR_FILE_NOT_FOUND;
    FileHead head;
    CompiledFileHeader h;
    int e = 0;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        e = -1;
    } else if (!head_valid(head)) {
        e = -1;
    } else if (int c = check_head(head)) {
        e = c;
    } else if (std::fread(&h, sizeof h, 1, f) != 1) {
        e = ERR_FILE_CORRUPTED;
    } else {
        const uint32_t offset = which ? h.workspace_name : h.source_text;
        const uint32_t size = which ? h.workspace_name_size : h.source_text_size;
        if (offset != 0) {
            if (size < 1 || size > COMPILED_FILE_TEXT_MAX)
                e = ERR_FILE_CORRUPTED;
            else if (std::fseek(f, long(offset), SEEK_SET) != 0 ||
                     std::fread(buffer, 1, size, f) != size)
                e = ERR_END_OF_FILE;
            else
                buffer[size - 1] = '\0';
        }
    }
    std::fclose(f);
    if (e) buffer[0] = '\0';
    return e;
}

} // namespace

int write_compiled_file(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* code,
                        uint32_t code_size, const char* path, const char* source_text,
                        const char* workspace_name) {
    int e = 0;
    Writer w;
    try {
        e = build_file(ws, w, code_size ? code : nullptr, code ? code_size : 0, source_text,
                       workspace_name);
    } catch (const std::bad_alloc&) {
        e = ERR_NO_MEMORY;
    }
    if (e == ERR_NO_MEMORY) {
        post_write_error(ctx, ERR_NO_MEMORY, nullptr);
        return ERR_NO_MEMORY;
    }
    // The program is written beside an older file of the name and replaces
    // it only when whole.
    char temp[4096 + 48];
    const int fd = path ? replacement_open(path, 0666, temp, sizeof temp) : -1;
    if (fd < 0) {
        post_write_error(ctx, ERR_CANT_OPEN_OUTPUT, path);
        return ERR_CANT_OPEN_OUTPUT;
    }
    const int64_t size = int64_t(w.out.size());
    const bool whole = e == 0 && fd_write_all(fd, w.out.data(), size) == size;
    if (replacement_finish(fd, temp, path, whole) != 0) {
        post_write_error(ctx, ERR_WRITE_FAILED, path);
        return ERR_WRITE_FAILED;
    }
    return 0;
}

namespace {

// Whether the parsed file L moves or drops one of ws's globals or structure
// definitions (compiled_file_moves_globals): 1 with its name, else 0.
int moves_globals(WorkspaceInfo_struct* ws, const Loaded& L, char* name) {
    // The file's name of each of its records, by record index.
    std::vector<const GlobalNameEntry*> stored(L.records.size() + 1, nullptr);
    for (const GlobalNameEntry& e : L.names)
        stored[e.record_offset / sizeof(GlobalSymbolRecord)] = &e;
    const GlobalSymbolTable* t = ws->globals;
    std::vector<const GlobalNameEntry*> own(t->count, nullptr);
    for (uint32_t i = 1; i < t->count; ++i) {
        const uint64_t index = t->names[i].record_offset / sizeof(GlobalSymbolRecord);
        if (index < own.size()) own[index] = &t->names[i];
    }
    const auto is_code = [](SymbolKind k) { return k == PROC || k == FUN || k == KEYWORD; };
    for (uint32_t i = 1; i < t->count; ++i) {
        if (!own[i]) continue;
        const GlobalNameEntry* e = i < stored.size() ? stored[i] : nullptr;
        const SymbolKind mine = t->records[i].kind;
        const bool same =
            e && std::memcmp(e->name, own[i]->name, GLOBAL_NAME_LENGTH) == 0 &&
            (!(is_code(mine) || is_code(L.records[i - 1].kind)) || mine == L.records[i - 1].kind);
        if (!same) {
            std::snprintf(name, COMPILED_MOVED_NAME, "%.*s", int(GLOBAL_NAME_LENGTH), own[i]->name);
            return 1;
        }
    }
    // Structure values and declarations name their definition by index.
    const StructDefList* defs = ws->structs ? struct_defs_working(ws) : nullptr;
    for (int32_t i = 0; defs && i < defs->count; ++i) {
        const StructDefinition& d = defs->defs[i];
        const StructDefinition* f = uint32_t(i) < L.def_count ? &L.defs[i] : nullptr;
        bool same = f && f->count == d.count && std::strcmp(f->name, d.name) == 0;
        for (uint32_t m = 0; same && m < d.count; ++m)
            same = f->members[m].type == d.members[m].type &&
                   f->members[m].nested == d.members[m].nested &&
                   std::strcmp(f->members[m].name, d.members[m].name) == 0;
        if (!same) {
            std::snprintf(name, COMPILED_MOVED_NAME, "%.*s", int(sizeof d.name), d.name);
            return 1;
        }
    }
    return 0;
}

} // namespace

int load_compiled_file(cpd* program, ExecContext_struct* ctx, const char* path, uint32_t file_id,
                       uint32_t line) {
    if (!program || !program->ws || !program->ws->globals) return ERR_INVALID_FILE_TYPE;
    int e;
    char moved[COMPILED_MOVED_NAME];
    try {
        std::vector<uint8_t> bytes;
        e = read_whole_file(path, &bytes);
        if (!e) {
            Loaded L;
            L.ws = program->ws;
            e = parse(Span{bytes.data(), bytes.size()}, LoadRules{true, 7, 18, 302}, L);
            // The statements that load check the file before they start, but
            // the file may have been written again since: these are the bytes
            // that are installed.
            if (!e && run_waiting_on_thread() && moves_globals(program->ws, L, moved)) {
                e = ERR_REDEFINITION;
            } else if (!e) {
                e = install(program, ctx, L);
            }
        }
    } catch (const std::bad_alloc&) {
        e = ERR_NO_MEMORY;
    }
    if (e) post_load_error(program, ctx, e, e == ERR_REDEFINITION ? moved : path, file_id, line);
    return e;
}

int compiled_file_moves_globals(WorkspaceInfo_struct* ws, const char* path, char* name) {
    name[0] = '\0';
    if (!ws || !ws->globals) return 0;
    try {
        std::vector<uint8_t> bytes;
        if (read_whole_file(path, &bytes)) return 0;
        Loaded L;
        L.ws = ws;
        if (parse(Span{bytes.data(), bytes.size()}, LoadRules{true, 7, 18, 302}, L)) return 0;
        return moves_globals(ws, L, name);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

// The far end of a value block at off of words words, and of the member
// blocks of a structure block, nested up to the depth limit: false when a
// piece lies outside f.
bool value_extent(const Span& f, uint64_t off, uint64_t words, bool structure, int depth,
                  uint64_t* end) {
    uint64_t bytes;
    if (off == 0) return true;
    if (!mul_fits(words, 8, f.size, &bytes) || !f.has(off, bytes)) return false;
    *end = std::max(*end, off + bytes);
    if (!structure) return true;
    if (depth > STRUCT_DEPTH_LIMIT) return false;
    for (uint64_t at = off; at + sizeof(StructMemberSlot) <= off + bytes;
         at += sizeof(StructMemberSlot)) {
        StructMemberSlot slot;
        std::memcpy(&slot, f.at(at), sizeof slot);
        const uint64_t data = uint64_t(uintptr_t(slot.value.data));
        if (slot.type == SCALAR || (slot.type == SPARSEMAT && (slot.value.type & tw::EMPTY)))
            continue;
        if (!value_extent(f, data, slot.value.count, slot.type == GSTRUCT, depth + 1, end))
            return false;
    }
    return true;
}

// The number of bytes that an image's head, header, sections and value
// blocks claim, each read inside f; 0 when a piece lies outside f or the
// claim passes the 4 GiB a compiled program file can hold.
uint64_t claimed_extent(const Span& f) {
    if (!f.has(0, COMPILED_FILE_HEADER_END)) return 0;
    FileHead head;
    std::memcpy(&head, f.data, sizeof head);
    if (check_head(head)) return COMPILED_FILE_HEADER_END; // the load says which error
    CompiledFileHeader h;
    std::memcpy(&h, f.at(COMPILED_FILE_HEAD), sizeof h);
    uint64_t end = COMPILED_FILE_HEADER_END;
    auto section = [&](uint64_t off, uint64_t bytes) {
        if (off == 0 && bytes == 0) return true;
        if (!f.has(off, bytes)) return false;
        end = std::max(end, off + bytes);
        return true;
    };
    const uint64_t count = h.symbol_count;
    if (!section(h.source_text, h.source_text ? h.source_text_size : 0) ||
        !section(h.workspace_name, h.workspace_name ? h.workspace_name_size : 0) ||
        !section(h.code_offset, h.code_size) ||
        !section(h.name_table, count * sizeof(GlobalNameEntry)) ||
        !section(h.record_table, count * sizeof(GlobalSymbolRecord)) ||
        !section(h.struct_table, uint64_t(h.struct_count) * sizeof(StructDefinition)))
        return 0;
    if (h.source_list) {
        if (!section(h.source_list, 4)) return 0;
        uint32_t n;
        std::memcpy(&n, f.at(h.source_list), 4);
        uint64_t at = uint64_t(h.source_list) + 4;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t size;
            if (!section(at, 4)) return 0;
            std::memcpy(&size, f.at(at), 4);
            if (!section(at + 4, size)) return 0;
            at += 4 + uint64_t(size);
        }
    }
    for (uint32_t i = 0; i < h.struct_count; ++i) {
        StructDefinition d;
        std::memcpy(&d, f.at(h.struct_table + uint64_t(i) * sizeof d), sizeof d);
        if (!section(uint64_t(uintptr_t(d.members)), uint64_t(d.count) * sizeof(StructMemberDef)))
            return 0;
    }
    for (uint64_t i = 0; i < count; ++i) {
        GlobalSymbolRecord r;
        std::memcpy(&r, f.at(h.record_table + i * sizeof r), sizeof r);
        if (h.scrambled == COMPILED_FILE_SCRAMBLED) unscramble(&r, sizeof r, size_t(i) * sizeof r);
        const uint32_t type = type_code(&r.value);
        if (type == SCALAR) continue;
        if (!value_extent(f, uint64_t(uintptr_t(r.value.data)), r.value.count, type == GSTRUCT, 0,
                          &end))
            return 0;
    }
    return end <= UINT32_MAX + uint64_t(1) ? end : 0;
}

} // namespace

size_t compiled_image_length(const void* image, size_t limit) {
    if (!image) return 0;
    return size_t(claimed_extent(Span{static_cast<const uint8_t*>(image), limit}));
}

int load_compiled_image(cpd* program, const void* image, size_t size) {
    if (!program || !program->ws || !program->ws->globals || !image) return ERR_INVALID_FILE_TYPE;
    // An image shorter than what its own header and records claim is cut.
    const uint64_t claimed = claimed_extent(Span{static_cast<const uint8_t*>(image), size});
    if (claimed == 0 || claimed > size) return ERR_FILE_CORRUPTED;
    try {
        Loaded L;
        L.ws = program->ws;
        int e = parse(Span{static_cast<const uint8_t*>(image), size},
                      LoadRules{false, 302, 302, 496}, L);
        return e ? e : install(program, nullptr, L);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int compiled_file_workspace_name(const char* path, char* buffer) {
    return stored_text(path, buffer, 1);
}

int compiled_file_source_name(const char* path, char* buffer) {
    return stored_text(path, buffer, 0);
}

// ---- Structure blocks inside other file kinds.

bool struct_block_append(std::vector<uint8_t>* out, const ValueDescriptor& value, uint64_t* at) {
    Writer w;
    w.out = std::move(*out);
    uint32_t offset = 0;
    const bool ok = write_struct(w, value, &offset) && !w.too_large;
    *out = std::move(w.out);
    *at = offset;
    return ok;
}

int struct_block_read(WorkspaceInfo_struct* ws, const uint8_t* file, size_t size,
                      StructDefinition* defs, uint32_t def_count, ValueDescriptor* value) {
    Loaded L;
    L.ws = ws;
    L.defs = defs;
    L.def_count = def_count;
    const int e = read_value(Span{file, size}, L, *value, GSTRUCT, 0);
    // The definitions stay the caller's.
    L.defs = nullptr;
    L.def_count = 0;
    return e;
}
