// The structure record: definitions, the value record, then the member
// records of the value with their data, nested structures depth first. The
// reader holds every stored number against the stored definitions and the
// variable's extent before it allocates or follows it.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "datafns/archive_sparse.h"
#include "datafns/archive_struct.h"
#include "error_numbers.h"
#include "files.h"
#include "sparse_matrix.h"

namespace {

// Reverses the fields in place and is its own inverse, so the writer calls it just before a record
// goes out and the reader just after one comes in. A record swapped for writing must not be read
// field by field any more.
void swap_value_record(archiveValueRecord* r) {
    uint64_t s;
    // The number is swapped as an integer: its reversed bytes may form a signalling NaN, which
    // could change if it were moved as a double.
    memcpy(&s, &r->scalar, 8);
    s = byte_swap64(s);
    memcpy(&r->scalar, &s, 8);
    r->typeCode = byte_swap32(r->typeCode);
    r->isEmpty = byte_swap32(r->isEmpty);
    r->defId = byte_swap32(r->defId);
    r->memberCount = byte_swap32(r->memberCount);
    r->wordCount = byte_swap64(r->wordCount);
    r->memberOffset = byte_swap64(r->memberOffset);
    r->rows = byte_swap64(r->rows);
    r->cols = byte_swap64(r->cols);
}

// The name is a run of single bytes and reads the same in either order, so it is left alone.
void swap_member_record(archiveMemberRecord* r) {
    r->memberType = byte_swap32(r->memberType);
    swap_value_record(&r->value);
}

// A name into a fixed field of size bytes, NUL-terminated and NUL-padded.
void copy_name(char* field, size_t size, const char* name, size_t limit) {
    // Clearing the whole field first supplies both the terminator and the padding, so no stray
    // memory reaches the file. The source is scanned for at most limit bytes, so it need not be
    // terminated. With size 8, a ten-letter name keeps seven letters and a NUL.
    memset(field, 0, size);
    memcpy(field, name, std::min(strnlen(name, limit), size - 1));
}

StructMemberSlot* slots_of(const ValueDescriptor* v) {
    return static_cast<StructMemberSlot*>(v->data);
}

// count is in 64-bit words, not slots. A 2 by 3 structure with 4 members has 24 slots and a count
// of 24 * STRUCT_SLOT_WORDS. Null data gives 0 whatever count says, so callers may loop without a
// check of their own.
uint64_t slot_total(const ValueDescriptor* v) {
    return v->data ? v->count / STRUCT_SLOT_WORDS : 0;
}

// Shared by all levels of the recursion. origin stays at the variable's start and is what stored
// offsets are measured from; pos is the file position where the next block or data will go, and
// must move with every byte written or reserved.
struct TreeWriter {
    int fd;
    bool swapped;
    uint64_t origin;
    uint64_t pos;
    uint64_t written = 0;
};

// Leaves room for the block of records, writes the members' data behind it, then goes back to fill
// the block in, because offsets and word counts are known only once the data are out. Returns 0, 1
// when memory runs out, or a short-write status. On success the descriptor stands at w.pos again,
// which the recursion for nested structures relies on.
int write_members(TreeWriter& w, const ValueDescriptor* v) {
    const uint64_t n = slot_total(v);
    if (n == 0) return 0;
    std::vector<archiveMemberRecord> recs;
    try {
        recs.assign(n, archiveMemberRecord{});
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // With 3 slots and a block at 1000, the data start at 1000 + 3 * sizeof(archiveMemberRecord),
    // and those bytes are filled in last.
    const uint64_t block_at = w.pos;
    w.pos += n * sizeof(archiveMemberRecord);
    if (!archive_seek(w.fd, w.pos)) return ARCHIVE_SHORT_WRITE;
    const StructMemberSlot* slots = slots_of(v);
    for (uint64_t i = 0; i < n; ++i) {
        archiveMemberRecord& rec = recs[i];
        const StructMemberSlot& s = slots[i];
        const ValueDescriptor& m = s.value;
        copy_name(rec.name, sizeof rec.name, s.name, sizeof s.name);
        rec.memberType = s.type;
        archiveValueRecord& val = rec.value;
        val.typeCode = s.type;
        val.isEmpty = (m.type & tw::EMPTY) ? 1 : 0;
        val.rows = uint64_t(m.rows);
        val.cols = uint64_t(m.cols);
        switch (s.type) {
        case MAT:
        case STRING:
        case STRARRAY:
        case ARRAY: {
            // For these types defId carries the complex flag; only for structures is it a
            // definition id. read_members decodes it the same way.
            val.defId = value_is_complex(&m) ? 1 : 0;
            // Relative to the variable's start, so the offset does not depend on where in the
            // archive the variable lies.
            val.memberOffset = w.pos - w.origin;
            const void* data = m.data;
            uint64_t words = m.data ? m.count : 0;
            // The slot's type and the descriptor's type can differ: a matrix member may hold a
            // plain number with no data array. It is stored as a 1 by 1 value of one word, and
            // archive_struct_value_bytes counts 8 bytes for it.
            if (type_code(&m) == SCALAR) { // a number held inline
                data = &m.inl.d;
                words = 1;
                val.rows = val.cols = 1;
            }
            int st = 0;
            // Characters have no byte order, so string data go out as they are even when the
            // archive is swapped.
            if (s.type == STRING) {
                st = archive_write_exact(w.fd, data, words * 8) ? 0 : ARCHIVE_SHORT_WRITE;
            } else if (s.type == STRARRAY) {
                // Only the leading two words per element are numbers to be swapped; the rest is
                // text and is copied raw. A 2 by 3 array of 20 words swaps 12 and copies 8 words,
                // 64 bytes. The minimum keeps the split inside the data when there are fewer words
                // than that.
                const uint64_t pairs = std::min<uint64_t>(words, 2 * val.rows * val.cols);
                st = archive_write_words(w.fd, data, pairs, w.swapped);
                if (!st && !archive_write_exact(w.fd, static_cast<const uint64_t*>(data) + pairs,
                                                (words - pairs) * 8))
                    st = ARCHIVE_SHORT_WRITE;
            } else {
                st = archive_write_words(w.fd, data, words, w.swapped);
            }
            if (st) return st;
            val.wordCount = words;
            w.pos += words * 8;
            w.written += words * 8;
            break;
        }
        // The number travels in the record itself, so no data are written and w.pos stays put.
        case SCALAR:
            val.scalar = m.inl.d;
            val.rows = val.cols = 1;
            break;
        case GSTRUCT:
            val.defId = m.inl.st.def_id;
            val.memberCount = uint32_t(m.inl.st.members);
            val.wordCount = m.count;
            // The nested block begins at the current w.pos, right behind the data of the members
            // before it. No offset is stored for it, so the reader has to find it by following the
            // same order.
            if (int st = write_members(w, &m)) return st;
            break;
        case SPARSEMAT:
            val.defId = value_is_complex(&m) ? 1 : 0;
            val.wordCount = m.count;
            // An empty sparse member gets a record but no data, and its offset stays 0; the reader
            // builds its one-word value without touching the file.
            if (!val.isEmpty && m.data) {
                val.memberOffset = w.pos - w.origin;
                uint64_t bytes = 0;
                if (archive_write_sparse_record(w.fd, static_cast<const sparseMatrix*>(m.data),
                                                &bytes, int(val.defId), w.swapped))
                    return ARCHIVE_SHORT_WRITE;
                w.pos += bytes;
                w.written += bytes;
            }
            break;
        default:
            val = archiveValueRecord{};
            break;
        }
        // Swapping comes last because the cases above still read back fields such as rows, cols
        // and defId in host order.
        if (w.swapped) swap_member_record(&rec);
    }
    // The second seek returns to the end of the data, so that an enclosing level goes on writing
    // behind this subtree and not over it.
    if (!archive_seek(w.fd, block_at) ||
        !archive_write_exact(w.fd, recs.data(), n * sizeof(archiveMemberRecord)) ||
        !archive_seek(w.fd, w.pos))
        return ARCHIVE_SHORT_WRITE;
    w.written += n * sizeof(archiveMemberRecord);
    return 0;
}

// Shared by all levels of the recursion. pos moves only forward: past each record block as it is
// read, then past the furthest data seen, so it stands at the next nested block when a structure
// member is reached.
struct TreeReader {
    WorkspaceInfo* ws;
    ArchiveFile& a;
    const archiveVarEntry& e;
    ArchiveStructHead& h;
    uint64_t origin; // file offset of the variable's start
    uint64_t pos;    // file offset of the next member-record block
};

// The stored data of a member: offset and bytes inside the variable.
bool member_extent(const TreeReader& r, const archiveValueRecord& val, uint64_t bytes) {
    // Written as a subtraction so that no sum can overflow. With dataBytes 100 and offset 90, 20
    // bytes fail against the 10 left; an offset of 120 fails the first test, before the
    // subtraction could wrap.
    return val.memberOffset <= r.e.dataBytes && bytes <= r.e.dataBytes - val.memberOffset;
}

// Reads the block at r.pos and fills one slot per record, recursing for nested structures. The
// caller sets rows and cols beforehand and count after success, since count is zeroed here. On
// failure everything allocated at this level and below is released and target keeps no slots.
int read_members(TreeReader& r, ValueDescriptor* target, const StructDefinition& def, int depth) {
    uint64_t n;
    if (!archive_mul_ok(uint64_t(target->rows), uint64_t(target->cols), &n) ||
        !archive_mul_ok(n, def.count, &n))
        return ARCHIVE_SHORT_READ;
    target->data = nullptr;
    target->count = 0;
    if (n == 0) return 0;
    const uint64_t end = r.origin + r.e.dataBytes;
    // Limits n to the records that fit in the rest of the variable before anything is allocated,
    // so a corrupt dimension cannot ask for a huge table. Dividing avoids an overflow in n times
    // the record size.
    if (r.pos > end || n > (end - r.pos) / sizeof(archiveMemberRecord)) return ARCHIVE_SHORT_READ;
    // Zeroed slots let fail() pass all n of them to struct_members_free, even when only the first
    // few have been filled.
    auto* slots = static_cast<StructMemberSlot*>(calloc(n, sizeof(StructMemberSlot)));
    std::vector<archiveMemberRecord> recs;
    try {
        recs.assign(n, archiveMemberRecord{});
    } catch (const std::bad_alloc&) {
        free(slots);
        return -ERR_NO_MEMORY;
    }
    if (!slots) return -ERR_NO_MEMORY;
    auto fail = [&](int st) {
        struct_members_free(r.ws, slots, int64_t(n));
        free(slots);
        return st;
    };
    if (!archive_seek(r.a.fd, r.pos) ||
        !archive_read_exact(r.a.fd, recs.data(), n * sizeof(archiveMemberRecord)))
        return fail(ARCHIVE_SHORT_READ);
    r.pos += n * sizeof(archiveMemberRecord);
    for (uint64_t i = 0; i < n; ++i) {
        archiveMemberRecord& rec = recs[i];
        if (r.a.swapped) swap_member_record(&rec);
        // Records run element by element, each with its members in definition order. With 3
        // members, slot 7 is member 1 of element 2. def.count cannot be zero here, since n would
        // then be zero too.
        const StructMemberDef& md = def.members[i % def.count];
        StructMemberSlot& s = slots[i];
        ValueDescriptor& m = s.value;
        const archiveValueRecord& val = rec.value;
        if (rec.memberType != md.type) return fail(ARCHIVE_SHORT_READ);
        memcpy(s.name, rec.name, sizeof s.name);
        s.name[sizeof s.name - 1] = 0;
        s.type = rec.memberType;
        switch (rec.memberType) {
        case MAT:
        case STRING:
        case STRARRAY:
        case ARRAY: {
            uint64_t bytes;
            if (val.typeCode != rec.memberType || !archive_mul_ok(val.wordCount, 8, &bytes) ||
                !member_extent(r, val, bytes))
                return fail(ARCHIVE_SHORT_READ);
            // A temporary entry describes the member as if it were a variable of its own, so that
            // archive_read_value can load it like one.
            archiveVarEntry pe{};
            pe.kind = rec.memberType == MAT      ? ARCHIVE_KIND_MATRIX
                      : rec.memberType == STRING ? ARCHIVE_KIND_STRING
                      : rec.memberType == ARRAY  ? ARCHIVE_KIND_ARRAY
                                                 : ARCHIVE_KIND_STRARRAY;
            pe.elemType = ARCHIVE_ELEM_DOUBLE;
            pe.isComplex = val.defId ? 1 : 0;
            pe.intWidth = r.e.intWidth;
            pe.dataBytes = bytes;
            // An array's rows field holds its number of dimensions. Anything over 32 bits is
            // refused, because the cast would turn 0x100000002 into a believable 2.
            if (rec.memberType == ARRAY) {
                if (val.rows > 0xFFFFFFFFull) return fail(ARCHIVE_SHORT_READ);
                pe.ndims = uint32_t(val.rows);
            } else {
                pe.rows = val.rows;
                pe.cols = val.cols;
            }
            if (!archive_seek(r.a.fd, r.origin + val.memberOffset)) return fail(ARCHIVE_SHORT_READ);
            // An empty matrix member still stores its one missing-value word.
            if (val.isEmpty && bytes != 0 && rec.memberType == MAT) pe.rows = pe.cols = 1;
            if (int st = archive_read_value(r.ws, r.a, pe, &m, 1)) return fail(st);
            if (val.isEmpty) m.type |= tw::EMPTY;
            // The members' data follow the record block in the records'
            // order: a structure member's own block begins where the data
            // before it end.
            r.pos = std::max(r.pos, r.origin + val.memberOffset + bytes);
            break;
        }
        case SCALAR:
            m.type = tw::SCALAR_WORD;
            m.inl.d = val.scalar;
            break;
        case GSTRUCT: {
            // The depth test ends the recursion when a stored definition contains itself, directly
            // or through others. With 2 definitions, a structure member met at depth 2 is refused,
            // while a chain without repeats never gets that deep. The match with md.nested also
            // makes the index below valid, as archive_read_struct_head has checked its range.
            if (val.typeCode != GSTRUCT || int32_t(val.defId) != md.nested ||
                depth >= r.h.defs.count)
                return fail(ARCHIVE_SHORT_READ);
            const StructDefinition& nested = r.h.defs.defs[md.nested];
            uint64_t words;
            if (val.memberCount != nested.count || !archive_mul_ok(val.rows, val.cols, &words) ||
                !archive_mul_ok(words, uint64_t(nested.count) * STRUCT_SLOT_WORDS, &words) ||
                val.rows > uint64_t(INT64_MAX) || val.cols > uint64_t(INT64_MAX))
                return fail(ARCHIVE_SHORT_READ);
            m.type = GSTRUCT | (val.isEmpty ? tw::EMPTY : 0) | tw::BORROWED;
            m.inl.st.def_id = val.defId;
            m.inl.st.members = int32_t(val.memberCount);
            m.rows = int64_t(val.rows);
            m.cols = int64_t(val.cols);
            // The failed call has already freed the nested slots, so the member is turned into a
            // plain number before fail() walks the table and would treat it as a structure.
            if (int st = read_members(r, &m, nested, depth + 1)) {
                m.type = tw::SCALAR_WORD;
                return fail(st);
            }
            m.count = words;
            break;
        }
        case SPARSEMAT: {
            if (val.typeCode != SPARSEMAT) return fail(ARCHIVE_SHORT_READ);
            if (val.isEmpty) {
                auto* word = static_cast<uint64_t*>(malloc(8));
                if (!word) return fail(ERR_NO_MEMORY);
                *word = MISSING_DEFAULT_BITS;
                m.type = SPARSEMAT | tw::EMPTY | tw::BORROWED;
                m.data = word;
                m.count = 1;
                m.rows = m.cols = 1;
                break;
            }
            // The length of a sparse record is not stored, so only its offset is checked here.
            // That check also keeps the budget below, dataBytes - memberOffset, from wrapping; the
            // record need not use all of it, as other members' data may follow.
            if (!member_extent(r, val, 0) || !archive_seek(r.a.fd, r.origin + val.memberOffset))
                return fail(ARCHIVE_SHORT_READ);
            sparseMatrix* A = nullptr;
            const int cplx = val.defId ? 1 : 0;
            const int st = archive_read_sparse_record(r.a.fd, &A, cplx, r.e.intWidth, r.a.swapped,
                                                      r.e.dataBytes - val.memberOffset, false);
            if (st) return fail(st < 0 ? ERR_NO_MEMORY : st);
            // The record was read to its end: the next data begin there.
            const int64_t after = fd_seek(r.a.fd, 0, SEEK_CUR);
            if (after > 0) r.pos = std::max(r.pos, uint64_t(after));
            m.type = SPARSEMAT | (cplx ? tw::COMPLEX : 0) | tw::BORROWED;
            m.data = A;
            // Counts the words of the handle itself, not the matrix entries.
            m.count = sizeof(sparseMatrix) / 8;
            m.rows = int64_t(A->rows);
            m.cols = int64_t(A->cols);
            break;
        }
        default:
            return fail(ARCHIVE_SHORT_READ);
        }
    }
    // Ownership of the slots passes to target only now that every member has been read.
    target->data = slots;
    return 0;
}

} // namespace

// Writes from the current position: all definitions, all member definitions, the value record,
// then the member tree. It also fills in the entry, whose dataBytes is known only at the end, so
// the entry can be stored only after this call.
int archive_write_struct(WorkspaceInfo* ws, ArchiveFile& a, archiveVarEntry* e,
                         const ValueDescriptor* x) {
    const StructDefList* defs = struct_defs_working(ws);
    const int32_t ndefs = defs ? defs->count : 0;
    e->kind = ARCHIVE_KIND_STRUCT;
    e->elemType = ARCHIVE_ELEM_DOUBLE;
    // For a structure this field holds the number of definitions; archive_read_struct_head takes
    // it from there.
    e->isComplex = uint32_t(ndefs);
    e->rows = uint64_t(x->rows);
    e->cols = uint64_t(x->cols);
    const int64_t start = fd_seek(a.fd, 0, SEEK_CUR);
    if (start < 0) return ARCHIVE_SHORT_WRITE;
    TreeWriter w{a.fd, a.swapped, uint64_t(start), uint64_t(start)};
    for (int32_t i = 0; i < ndefs; ++i) {
        archiveStructDef d{};
        d.memberCount = defs->defs[i].count;
        d.defId = defs->defs[i].id;
        copy_name(d.name, sizeof d.name, defs->defs[i].name, sizeof defs->defs[i].name);
        if (a.swapped) {
            d.memberCount = byte_swap32(d.memberCount);
            d.defId = byte_swap32(d.defId);
        }
        if (!archive_write_exact(a.fd, &d, sizeof d)) return ARCHIVE_SHORT_WRITE;
    }
    // A second pass, in the same order, after all the definitions: the reader needs every
    // memberCount before it can tell where one definition's members end.
    for (int32_t i = 0; i < ndefs; ++i)
        for (uint32_t k = 0; k < defs->defs[i].count; ++k) {
            archiveMemberDef md{};
            md.memberType = defs->defs[i].members[k].type;
            md.nestedDef = defs->defs[i].members[k].nested;
            copy_name(md.name, sizeof md.name, defs->defs[i].members[k].name, sizeof md.name);
            if (a.swapped) {
                md.memberType = byte_swap32(md.memberType);
                md.nestedDef = int32_t(byte_swap32(uint32_t(md.nestedDef)));
            }
            if (!archive_write_exact(a.fd, &md, sizeof md)) return ARCHIVE_SHORT_WRITE;
            w.pos += sizeof md;
        }
    // Catches up with the definitions written in the first loop. write_members seeks to positions
    // worked out from w.pos, so a missed step would put the records in the wrong place.
    w.pos += uint64_t(ndefs) * sizeof(archiveStructDef);
    archiveValueRecord top{};
    top.typeCode = type_code(x);
    top.isEmpty = (x->type & tw::EMPTY) ? 1 : 0;
    top.defId = x->inl.st.def_id;
    top.memberCount = uint32_t(x->inl.st.members);
    top.wordCount = x->count;
    top.rows = uint64_t(x->rows);
    top.cols = uint64_t(x->cols);
    if (a.swapped) swap_value_record(&top);
    if (!archive_write_exact(a.fd, &top, sizeof top)) return ARCHIVE_SHORT_WRITE;
    w.pos += sizeof top;
    const int st = write_members(w, x);
    e->dataBytes = w.pos - w.origin;
    e->isLarge = e->dataBytes > ARCHIVE_LARGE_LIMIT ? 1 : 0;
    return st;
}

// Adds up what write_members would write, without writing it. The cases must stay in step with
// that function; a type not listed here costs only its record.
uint64_t archive_struct_value_bytes(const ValueDescriptor* v) {
    const uint64_t n = slot_total(v);
    uint64_t bytes = n * sizeof(archiveMemberRecord);
    const StructMemberSlot* slots = slots_of(v);
    for (uint64_t i = 0; i < n; ++i) {
        const ValueDescriptor& m = slots[i].value;
        switch (slots[i].type) {
        case MAT:
        case STRING:
        case STRARRAY:
        case ARRAY:
            // A real 3 by 4 matrix has a count of 12 and adds 96 bytes.
            bytes += type_code(&m) == SCALAR ? 8 : (m.data ? 8 * m.count : 0);
            break;
        case GSTRUCT:
            bytes += archive_struct_value_bytes(&m);
            break;
        case SPARSEMAT:
            bytes += archive_sparse_bytes(&m);
            break;
        default:
            break;
        }
    }
    return bytes;
}

// Follows the layout of archive_write_struct: two definitions with 3 and 2 members take 2
// definition records, 5 member definitions and 1 value record, plus the members.
uint64_t archive_struct_record_bytes(WorkspaceInfo* ws, const ValueDescriptor* v) {
    const StructDefList* defs = struct_defs_working(ws);
    uint64_t bytes = sizeof(archiveValueRecord);
    for (int32_t i = 0; defs && i < defs->count; ++i)
        bytes += sizeof(archiveStructDef) + sizeof(archiveMemberDef) * defs->defs[i].count;
    return bytes + archive_struct_value_bytes(v);
}

// Expects the descriptor at the variable's start and leaves it at the first member record, where
// archive_read_struct_value goes on. On failure the tables built so far are not freed here but
// stay in h.
int archive_read_struct_head(ArchiveFile& a, const archiveVarEntry& e, ArchiveStructHead* h) {
    const uint64_t ndefs = e.isComplex;
    // The count comes from the file, so it is held against the variable's length before it sizes
    // any allocation. left then tracks the bytes remaining for member definitions and the value
    // record.
    if (ndefs > e.dataBytes / sizeof(archiveStructDef)) return ARCHIVE_SHORT_READ;
    uint64_t left = e.dataBytes - ndefs * sizeof(archiveStructDef);
    std::vector<archiveStructDef> recs;
    try {
        recs.assign(ndefs, archiveStructDef{});
    } catch (const std::bad_alloc&) {
        return -ERR_NO_MEMORY;
    }
    if (!archive_read_exact(a.fd, recs.data(), ndefs * sizeof(archiveStructDef)))
        return ARCHIVE_SHORT_READ;
    if (ndefs > 0) {
        h->defs.defs = static_cast<StructDefinition*>(calloc(ndefs, sizeof(StructDefinition)));
        if (!h->defs.defs) return -ERR_NO_MEMORY;
    }
    for (uint64_t i = 0; i < ndefs; ++i) {
        archiveStructDef& d = recs[i];
        if (a.swapped) {
            d.memberCount = byte_swap32(d.memberCount);
            d.defId = byte_swap32(d.defId);
        }
        StructDefinition& def = h->defs.defs[i];
        def.count = d.memberCount;
        def.id = d.defId;
        memcpy(def.name, d.name, sizeof d.name);
        def.name[sizeof d.name - 1] = 0;
    }
    h->defs.count = int32_t(ndefs);
    for (uint64_t i = 0; i < ndefs; ++i) {
        StructDefinition& def = h->defs.defs[i];
        if (def.count > left / sizeof(archiveMemberDef)) return ARCHIVE_SHORT_READ;
        left -= uint64_t(def.count) * sizeof(archiveMemberDef);
        // Room for at least one, because malloc(0) may return null and a definition without
        // members would look like a lack of memory.
        def.members = static_cast<StructMemberDef*>(
            malloc(sizeof(StructMemberDef) * (def.count ? def.count : 1)));
        if (!def.members) {
            def.count = 0;
            return -ERR_NO_MEMORY;
        }
        // Read straight into the in-memory type, while left is counted in archiveMemberDef units,
        // so the two types must keep the same size and layout.
        if (!archive_read_exact(a.fd, def.members, sizeof(StructMemberDef) * def.count))
            return ARCHIVE_SHORT_READ;
        for (uint32_t k = 0; k < def.count; ++k) {
            StructMemberDef& md = def.members[k];
            if (a.swapped) {
                md.type = byte_swap32(md.type);
                md.nested = int32_t(byte_swap32(uint32_t(md.nested)));
            }
            md.name[sizeof md.name - 1] = 0;
            if (md.type == GSTRUCT && (md.nested < 0 || uint64_t(md.nested) >= ndefs))
                return ARCHIVE_SHORT_READ;
        }
    }
    if (left < sizeof(archiveValueRecord) || !archive_read_exact(a.fd, &h->value, sizeof h->value))
        return ARCHIVE_SHORT_READ;
    if (a.swapped) swap_value_record(&h->value);
    const archiveValueRecord& v = h->value;
    // The range test on defId must come before the lookup that uses it; with no definitions it
    // fails for every id. Dimensions that disagree with the variable's entry are refused as well.
    if (v.typeCode != GSTRUCT || v.defId >= ndefs || v.memberCount != h->defs.defs[v.defId].count ||
        v.rows != e.rows || v.cols != e.cols)
        return ARCHIVE_SHORT_READ;
    return 0;
}

// Must follow archive_read_struct_head with the descriptor unmoved, since the current position is
// taken as the first record block. The value is built in a local descriptor, so a failed read
// leaves target as it was.
int archive_read_struct_value(WorkspaceInfo* ws, ArchiveFile& a, const archiveVarEntry& e,
                              ArchiveStructHead& h, ValueDescriptor* target, int own) {
    const archiveValueRecord& v = h.value;
    uint64_t words;
    // Checked before the casts to signed dimensions below; the product is the final count in
    // words.
    if (!archive_mul_ok(v.rows, v.cols, &words) ||
        !archive_mul_ok(words, uint64_t(v.memberCount) * STRUCT_SLOT_WORDS, &words) ||
        v.rows > uint64_t(INT64_MAX) || v.cols > uint64_t(INT64_MAX))
        return ARCHIVE_SHORT_READ;
    const int64_t here = fd_seek(a.fd, 0, SEEK_CUR);
    if (here < 0) return ARCHIVE_SHORT_READ;
    ValueDescriptor value{};
    value.type = GSTRUCT | (v.isEmpty ? tw::EMPTY : 0) | (own ? tw::BORROWED : 0);
    value.inl.st.def_id = v.defId;
    value.inl.st.members = int32_t(v.memberCount);
    value.rows = int64_t(v.rows);
    value.cols = int64_t(v.cols);
    // Offsets are measured from the variable's start, while the first block lies behind the
    // definitions and value record, hence two separate positions.
    TreeReader r{ws, a, e, h, a.data_at(e), uint64_t(here)};
    if (int st = read_members(r, &value, h.defs.defs[v.defId], 0)) return st;
    value.count = words;
    struct_value_relink(&h.defs, &value);
    // The old value is given up only after the new one is complete.
    archive_release_slot(ws, target, own);
    *target = value;
    return 0;
}
