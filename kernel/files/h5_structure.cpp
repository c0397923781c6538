// The check of an HDF5 file's group structure before the library opens it.
// The library trusts the addresses and sizes in the structures of
// old-style groups (the local heap of names, the B-tree of symbol-table
// nodes), which carry no checksum: an address of all ones wraps its end
// test around and a size of all ones wraps the library's allocation, so one
// damaged field ends the process (a negative-size copy, a read through a
// wild address). This reader walks those structures, from the superblock
// through the root group to the groups on the path of the object that the
// caller opens (in each, the nodes the library's search for the name
// visits, or all of them for an insertion), and refuses a file whose fields
// point outside it, name parts of the heap that are not there, or disagree
// with one another. What it does not know (a superblock of a later version,
// field sizes other than 2, 4 or 8 bytes) it leaves to the library; the
// structures of newer groups carry checksums that the library verifies
// itself, and of them only the addresses are checked here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/h5_common.h"

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
// Object header message types.
constexpr unsigned MSG_LINK_INFO = 0x02;
constexpr unsigned MSG_LINK = 0x06;
constexpr unsigned MSG_CONTINUATION = 0x10;
constexpr unsigned MSG_SYMBOL_TABLE = 0x11;
// The free-list end of a local heap.
constexpr uint64_t FREE_LIST_END = 1;
// The most chunks of one object header.
constexpr size_t MAX_CHUNKS = 1u << 16;
// The most groups and soft links on an object's path that are walked.
constexpr int MAX_DEPTH = 64;
// The file is read in blocks of this size, so many of them kept at most.
constexpr size_t BLOCK_BYTES = 8 * 1024;
constexpr size_t MAX_BLOCKS = 8192;

enum class Verdict { Sound, Damaged, Unknown };

// A link of a group: to an object's header, a soft link's text, or
// another kind (an external link) that leads out of the file.
struct Link {
    enum Kind { Hard, Soft, Other } kind = Other;
    std::string name;
    uint64_t header = 0;
    std::string text;
};

// What the object header of a group says about where its links are: the
// symbol table of an old-style group, or the links kept in the header of a
// new-style one (a new-style group of many keeps them in a heap of its own,
// checksummed, which is not walked here).
struct GroupPlace {
    bool symbol_table = false;
    uint64_t btree = 0, heap = 0;
    std::vector<Link> links;
};

// An entry of a symbol-table node: the heap offsets of its name and (for a
// soft link) of its link's text.
struct Entry {
    uint64_t name = 0, header = 0;
    uint32_t cache = 0;
    uint64_t text = 0;
};

class Structure {
  public:
    explicit Structure(int fd) : fd_(fd) {}
    Verdict check(const char* object, bool inserting);

  private:
    int fd_;
    uint64_t bound_ = 0; // the bytes a relative address may reach
    uint64_t base_ = 0;
    unsigned offsets_ = 8, lengths_ = 8;
    unsigned leaf_k_ = 0, internal_k_ = 0; // 0 when the superblock has none
    uint64_t undefined_ = ~uint64_t{0};

    std::vector<unsigned char> node_; // the node last read
    // The file in blocks as they are read: the nodes of a group lie close
    // together, and a read of its own for each would cost more than the walk.
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
    };
    std::unordered_map<uint64_t, Block> blocks_;
    bool read(uint64_t address, void* out, size_t n);
    bool read_node(uint64_t address, size_t least, size_t whole);
    static uint64_t number(const unsigned char* p, unsigned n);
    bool inside(uint64_t address, uint64_t n) const {
        return address != undefined_ && address <= bound_ && n <= bound_ - address;
    }
    // A text of the heap starts at offset and ends inside it.
    static bool text_at(const std::vector<char>& names, uint64_t offset) {
        return offset < names.size() &&
               std::memchr(&names[offset], 0, names.size() - offset) != nullptr;
    }
    Verdict superblock(uint64_t* root, GroupPlace* cached);
    Verdict object_header(uint64_t address, GroupPlace* place);
    Verdict messages(const unsigned char* p, size_t n, int version, bool creation_order,
                     std::vector<std::pair<uint64_t, uint64_t>>* chunks, GroupPlace* place);
    Verdict link(const unsigned char* p, size_t n, GroupPlace* place);
    Verdict heap(uint64_t address, std::vector<char>* data);
    // How much of a group's B-tree is walked: all of it, or the way to a
    // name, or (name null) its root.
    struct Walk {
        bool whole;
        const char* name;
    };
    Verdict tree(uint64_t address, int level, const std::vector<char>& names, const Walk& walk,
                 std::vector<Entry>* entries, std::unordered_set<uint64_t>* seen);
    Verdict symbols(uint64_t address, const std::vector<char>& names, std::vector<Entry>* entries);
    Verdict group(const GroupPlace& place, const Walk& walk, std::vector<Entry>* entries,
                  std::vector<char>* names);
};

bool Structure::read(uint64_t address, void* out, size_t n) {
    if (!inside(address, n)) return false;
    auto* p = static_cast<unsigned char*>(out);
    uint64_t at = base_ + address;
    while (n > 0) {
        const uint64_t block = at / BLOCK_BYTES;
        auto found = blocks_.find(block);
        if (found == blocks_.end()) {
            if (blocks_.size() >= MAX_BLOCKS) blocks_.clear();
            Block b;
            b.bytes.reset(new (std::nothrow) unsigned char[BLOCK_BYTES]);
            if (!b.bytes) return false;
            // The file's last block is shorter.
            while (b.size < BLOCK_BYTES) {
                const ssize_t r = pread(fd_, b.bytes.get() + b.size, BLOCK_BYTES - b.size,
                                        off_t(block * BLOCK_BYTES + b.size));
                if (r <= 0) break;
                b.size += size_t(r);
            }
            found = blocks_.emplace(block, std::move(b)).first;
        }
        const Block& b = found->second;
        const size_t from = size_t(at - block * BLOCK_BYTES);
        if (from >= b.size) return false;
        const size_t take = std::min(n, b.size - from);
        std::memcpy(p, b.bytes.get() + from, take);
        p += take;
        at += take;
        n -= take;
    }
    return true;
}

// A B-tree or symbol-table node into node_: whole bytes when that is not 0
// (all of them inside the file), else least.
bool Structure::read_node(uint64_t address, size_t least, size_t whole) {
    const size_t n = whole ? whole : least;
    try {
        node_.resize(n);
    } catch (...) {
        return false;
    }
    return read(address, node_.data(), n);
}

uint64_t Structure::number(const unsigned char* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
}

// The superblock: its sizes, the end of the file and the root group's
// object header (with the symbol table cached beside it in versions 0 and 1).
Verdict Structure::superblock(uint64_t* root, GroupPlace* cached) {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 8) return Verdict::Unknown;
    const uint64_t size = uint64_t(st.st_size);
    // The library looks for the signature at 0, 512, 1024, 2048 ...
    uint64_t at = 0;
    unsigned char b[128] = {};
    for (;;) {
        if (at + 8 > size) return Verdict::Unknown;
        if (pread(fd_, b, 8, off_t(at)) != 8) return Verdict::Unknown;
        if (std::memcmp(b, SIGNATURE, 8) == 0) break;
        at = at == 0 ? 512 : 2 * at;
    }
    const size_t got = size_t(std::min<uint64_t>(sizeof b, size - at));
    if (pread(fd_, b, got, off_t(at)) != ssize_t(got) || got < 12) return Verdict::Unknown;
    const unsigned version = b[8];
    size_t p;
    if (version <= 1) {
        offsets_ = b[13];
        lengths_ = b[14];
        leaf_k_ = unsigned(number(b + 16, 2));
        internal_k_ = unsigned(number(b + 18, 2));
        p = version == 0 ? 24 : 28;
    } else if (version <= 3) {
        offsets_ = b[9];
        lengths_ = b[10];
        p = 12;
    } else {
        return Verdict::Unknown;
    }
    for (const unsigned n : {offsets_, lengths_})
        if (n != 2 && n != 4 && n != 8) return Verdict::Unknown;
    undefined_ = offsets_ == 8 ? ~uint64_t{0} : (uint64_t{1} << 8 * offsets_) - 1;
    const unsigned o = offsets_;
    // Base, free-space or extension, end of file, driver or root addresses,
    // then (versions 0 and 1) the root group's symbol-table entry.
    const size_t need = version <= 1 ? p + 4 * o + 2 * o + 8 + 16 : p + 4 * o;
    if (got < need) return Verdict::Unknown;
    base_ = number(b + p, o);
    const uint64_t end = number(b + p + 2 * o, o);
    // A superblock after a user block whose base is elsewhere: the library's
    // own affair.
    if (base_ != at || end == undefined_) return Verdict::Unknown;
    // The library refuses a file shorter than its end address itself.
    if (end > size - base_) return Verdict::Unknown;
    bound_ = end;
    if (version >= 2) {
        *root = number(b + p + 3 * o, o);
        // Without an extension (which may hold others) the node sizes are
        // the library's defaults.
        if (number(b + p + o, o) == undefined_) {
            leaf_k_ = 4;
            internal_k_ = 16;
        }
        return Verdict::Sound;
    }
    const unsigned char* entry = b + p + 4 * o;
    *root = number(entry + o, o);
    if (number(entry + 2 * o, 4) == 1) {
        cached->symbol_table = true;
        cached->btree = number(entry + 2 * o + 8, o);
        cached->heap = number(entry + 3 * o + 8, o);
    }
    return Verdict::Sound;
}

// A link message: version 1, flags, the link's kind, creation order and
// character set where the flags say, the name's length in 1 to 8 bytes, the
// name, then the address of a hard link or the text of a soft one.
Verdict Structure::link(const unsigned char* p, size_t n, GroupPlace* place) {
    if (n < 2 || p[0] != 1) return Verdict::Damaged;
    const unsigned flags = p[1];
    size_t at = 2;
    unsigned kind = 0;
    if (flags & 0x08) {
        if (at >= n) return Verdict::Damaged;
        kind = p[at++];
    }
    at += ((flags & 0x04) ? 8 : 0) + ((flags & 0x10) ? 1 : 0);
    const unsigned width = 1u << (flags & 3);
    if (at + width > n) return Verdict::Damaged;
    const uint64_t length = number(p + at, width);
    at += width;
    if (length == 0 || length > n - at) return Verdict::Damaged;
    Link k;
    k.name.assign(reinterpret_cast<const char*>(p + at), size_t(length));
    at += size_t(length);
    if (kind == 0) {
        if (at + offsets_ > n) return Verdict::Damaged;
        k.kind = Link::Hard;
        k.header = number(p + at, offsets_);
        if (!inside(k.header, 16)) return Verdict::Damaged;
    } else if (kind == 1) {
        if (at + 2 > n || number(p + at, 2) > n - at - 2) return Verdict::Damaged;
        k.kind = Link::Soft;
        k.text.assign(reinterpret_cast<const char*>(p + at + 2), size_t(number(p + at, 2)));
    }
    place->links.push_back(std::move(k));
    return Verdict::Sound;
}

// The messages of one object header chunk: continuations are queued, a
// symbol-table message fills place, a link message adds to its links, a
// link-info message has its addresses checked.
Verdict Structure::messages(const unsigned char* p, size_t n, int version, bool creation_order,
                            std::vector<std::pair<uint64_t, uint64_t>>* chunks, GroupPlace* place) {
    const size_t header = version == 1 ? 8 : 4 + (creation_order ? 2 : 0);
    const unsigned o = offsets_, l = lengths_;
    size_t at = 0;
    // In version 2 a gap shorter than a message header may close a chunk.
    while (at + header <= n) {
        const unsigned type = version == 1 ? unsigned(number(p + at, 2)) : p[at];
        const size_t size = size_t(number(p + at + (version == 1 ? 2 : 1), 2));
        const unsigned char* data = p + at + header;
        at += header;
        if (size > n - at) return Verdict::Damaged;
        at += size;
        if (type == MSG_CONTINUATION) {
            if (size < o + l) return Verdict::Damaged;
            const uint64_t address = number(data, o), length = number(data + o, l);
            if (!inside(address, length) || length == 0) return Verdict::Damaged;
            if (chunks->size() >= MAX_CHUNKS) return Verdict::Damaged;
            chunks->emplace_back(address, length);
        } else if (type == MSG_SYMBOL_TABLE) {
            if (size < 2 * o) return Verdict::Damaged;
            place->symbol_table = true;
            place->btree = number(data, o);
            place->heap = number(data + o, o);
        } else if (type == MSG_LINK) {
            if (const Verdict v = link(data, size, place); v != Verdict::Sound) return v;
        } else if (type == MSG_LINK_INFO) {
            // Version, flags, the largest creation index when tracked, the
            // fractal heap and the name index, the creation-order index when
            // indexed; an address may be undefined while the links are few.
            if (size < 2) return Verdict::Damaged;
            const unsigned flags = data[1];
            size_t q = 2 + ((flags & 1) ? 8 : 0);
            const int addresses = (flags & 2) ? 3 : 2;
            if (size < q + size_t(addresses) * o) return Verdict::Damaged;
            for (int i = 0; i < addresses; ++i, q += o) {
                const uint64_t a = number(data + q, o);
                if (a != undefined_ && !inside(a, 4)) return Verdict::Damaged;
            }
        }
    }
    return Verdict::Sound;
}

// An object header of version 1 or 2 and its continuation chunks.
Verdict Structure::object_header(uint64_t address, GroupPlace* place) {
    *place = GroupPlace{};
    unsigned char prefix[16];
    if (!read(address, prefix, sizeof prefix)) return Verdict::Damaged;
    std::vector<std::pair<uint64_t, uint64_t>> chunks;
    std::vector<unsigned char> chunk;
    int version;
    bool creation_order = false;
    if (prefix[0] == 1) {
        version = 1;
        const uint64_t size = number(prefix + 8, 4);
        if (!inside(address + 16, size)) return Verdict::Damaged;
        chunks.emplace_back(address + 16, size);
    } else if (std::memcmp(prefix, "OHDR", 4) == 0 && prefix[4] == 2) {
        version = 2;
        const unsigned flags = prefix[5];
        creation_order = flags & 0x04;
        const uint64_t at = 6 + ((flags & 0x20) ? 16 : 0) + ((flags & 0x10) ? 4 : 0);
        const unsigned width = 1u << (flags & 3);
        unsigned char field[8];
        if (!read(address + at, field, width)) return Verdict::Damaged;
        const uint64_t size = number(field, width);
        // The messages, then the checksum.
        if (!inside(address + at + width, size) || !inside(address + at + width + size, 4))
            return Verdict::Damaged;
        chunks.emplace_back(address + at + width, size);
    } else {
        return Verdict::Damaged;
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
        uint64_t at = chunks[i].first, n = chunks[i].second;
        // A continuation chunk of version 2 opens with its signature and
        // ends with its checksum.
        if (version == 2 && i > 0) {
            unsigned char sig[4];
            if (n < 8 || !read(at, sig, 4) || std::memcmp(sig, "OCHK", 4) != 0)
                return Verdict::Damaged;
            at += 4;
            n -= 8;
        }
        if (n > bound_) return Verdict::Damaged;
        try {
            chunk.resize(size_t(n));
        } catch (...) {
            return Verdict::Unknown;
        }
        if (!read(at, chunk.data(), chunk.size())) return Verdict::Damaged;
        const Verdict v =
            messages(chunk.data(), chunk.size(), version, creation_order, &chunks, place);
        if (v != Verdict::Sound) return v;
    }
    return Verdict::Sound;
}

// A local heap: its header, a data segment inside the file and a free list
// that stays inside the segment and ends; the segment's bytes into data.
Verdict Structure::heap(uint64_t address, std::vector<char>* data) {
    const unsigned o = offsets_, l = lengths_;
    unsigned char b[8 + 2 * 8 + 8];
    if (!read(address, b, 8 + 2 * l + o)) return Verdict::Damaged;
    if (std::memcmp(b, "HEAP", 4) != 0 || b[4] != 0) return Verdict::Damaged;
    const uint64_t size = number(b + 8, l), free = number(b + 8 + l, l);
    const uint64_t segment = number(b + 8 + 2 * l, o);
    if (size == 0 || !inside(segment, size)) return Verdict::Damaged;
    try {
        data->resize(size_t(size));
    } catch (...) {
        return Verdict::Unknown;
    }
    if (!read(segment, data->data(), data->size())) return Verdict::Damaged;
    // Each free block holds the offset of the next and its own size; no
    // more of them fit than the segment holds.
    uint64_t block = free;
    for (uint64_t steps = 0; block != FREE_LIST_END; ++steps) {
        if (steps > size / (2 * l) || block > size || 2 * l > size - block) return Verdict::Damaged;
        const auto* p = reinterpret_cast<const unsigned char*>(data->data() + block);
        const uint64_t next = number(p, l), length = number(p + l, l);
        if (length > size - block) return Verdict::Damaged;
        block = next;
    }
    return Verdict::Sound;
}

// A symbol-table node: its entries name texts inside the heap and point
// inside the file.
Verdict Structure::symbols(uint64_t address, const std::vector<char>& names,
                           std::vector<Entry>* entries) {
    const unsigned o = offsets_;
    const size_t entry = 2 * o + 8 + 16;
    // The library reads the node whole, as large as the superblock makes
    // it, and so does this (else its head first).
    std::vector<unsigned char>& node = node_;
    if (!read_node(address, 8, leaf_k_ ? 8 + 2 * leaf_k_ * entry : 0)) return Verdict::Damaged;
    if (std::memcmp(node.data(), "SNOD", 4) != 0 || node[4] != 1) return Verdict::Damaged;
    const unsigned count = unsigned(number(node.data() + 6, 2));
    if (leaf_k_ ? count > 2 * leaf_k_ : !read_node(address, 8 + count * entry, 0))
        return Verdict::Damaged;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* p = node.data() + 8 + i * entry;
        const unsigned char* scratch = p + 2 * o + 8;
        Entry e{number(p, o), number(p + o, o), uint32_t(number(p + 2 * o, 4)), number(scratch, 4)};
        if (!text_at(names, e.name) || e.cache > 2) return Verdict::Damaged;
        // A soft link has no object, its text lies in the heap; the others
        // point to their object's header (a group's with its symbol table
        // cached beside it).
        if (e.cache == 2 ? !text_at(names, e.text) : !inside(e.header, 16)) return Verdict::Damaged;
        if (e.cache == 1 && (!inside(number(scratch, o), 8) || !inside(number(scratch + o, o), 8)))
            return Verdict::Damaged;
        entries->push_back(e);
    }
    return Verdict::Sound;
}

// A node of a group's B-tree (level -1: the root, whatever its level),
// with its keys and the addresses of its siblings and children, then the
// children that the walk takes: every one, or the one whose key range
// holds name (found as the library finds it), or none (name null). Every
// node lies at an address of its own: one met again is a cycle (or a fan of
// shared children, as costly to walk).
Verdict Structure::tree(uint64_t address, int level, const std::vector<char>& names,
                        const Walk& walk, std::vector<Entry>* entries,
                        std::unordered_set<uint64_t>* seen) {
    const unsigned o = offsets_, l = lengths_;
    if (!seen->insert(address).second) return Verdict::Damaged;
    const size_t head = 8 + 2 * o;
    // Read whole, as the library reads it, where the superblock gives its
    // size, and so large its siblings and children must be.
    const size_t whole = internal_k_ ? head + 2 * internal_k_ * o + (2 * internal_k_ + 1) * l : 0;
    if (!read_node(address, head, whole)) return Verdict::Damaged;
    const unsigned char* b = node_.data();
    if (std::memcmp(b, "TREE", 4) != 0 || b[4] != 0) return Verdict::Damaged;
    if (level >= 0 && b[5] != level) return Verdict::Damaged;
    level = b[5];
    const unsigned used = unsigned(number(b + 6, 2));
    if (internal_k_ && used > 2 * internal_k_) return Verdict::Damaged;
    // A split reads the node's right sibling.
    for (const uint64_t sibling : {number(b + 8, o), number(b + 8 + o, o)})
        if (sibling != undefined_ && !inside(sibling, std::max<size_t>(whole, head)))
            return Verdict::Damaged;
    // Keys (the names' heap offsets) and children, alternating, a key at
    // each end; a node without children has no keys.
    if (used == 0) return Verdict::Sound;
    if (!internal_k_ && !read_node(address, head + used * (o + l) + l, 0)) return Verdict::Damaged;
    // The children are walked after the node's own buffer is reused.
    const std::vector<unsigned char> body(node_.begin() + head,
                                          node_.begin() + head + used * (o + l) + l);
    auto key = [&](unsigned i) { return &names[number(body.data() + i * (o + l), l)]; };
    auto child = [&](unsigned i) { return number(body.data() + i * (o + l) + l, o); };
    for (unsigned i = 0; i <= used; ++i)
        if (!text_at(names, number(body.data() + i * (o + l), l))) return Verdict::Damaged;
    for (unsigned i = 0; i < used; ++i)
        if (!inside(child(i), 8)) return Verdict::Damaged;
    unsigned first = 0, last = used;
    if (!walk.whole) {
        if (!walk.name) return Verdict::Sound;
        // The child whose left key is below the name and whose right key is
        // not, by the library's bisection; none such, no child.
        unsigned lo = 0, hi = used, at = 0;
        int cmp = 1;
        while (lo < hi && cmp != 0) {
            at = (lo + hi) / 2;
            if (std::strcmp(walk.name, key(at)) <= 0)
                cmp = -1;
            else if (std::strcmp(walk.name, key(at + 1)) > 0)
                cmp = 1;
            else
                cmp = 0;
            if (cmp < 0)
                hi = at;
            else
                lo = at + 1;
        }
        if (cmp != 0) return Verdict::Sound;
        first = at;
        last = at + 1;
    }
    for (unsigned i = first; i < last; ++i) {
        if (level == 0 && !seen->insert(child(i)).second) return Verdict::Damaged;
        const Verdict v = level == 0 ? symbols(child(i), names, entries)
                                     : tree(child(i), level - 1, names, walk, entries, seen);
        if (v != Verdict::Sound) return v;
    }
    return Verdict::Sound;
}

// An old-style group's heap and B-tree, the entries of the symbol-table
// nodes walked and the names collected.
Verdict Structure::group(const GroupPlace& place, const Walk& walk, std::vector<Entry>* entries,
                         std::vector<char>* names) {
    entries->clear();
    Verdict v = heap(place.heap, names);
    if (v != Verdict::Sound) return v;
    std::unordered_set<uint64_t> seen;
    return tree(place.btree, -1, *names, walk, entries, &seen);
}

Verdict Structure::check(const char* object, bool inserting) {
    uint64_t root = 0;
    GroupPlace cached;
    Verdict v = superblock(&root, &cached);
    if (v != Verdict::Sound) return v;
    GroupPlace place;
    if ((v = object_header(root, &place)) != Verdict::Sound) return v;
    std::vector<Entry> entries;
    std::vector<char> names;
    // The symbol table cached in the superblock stands in for the root's
    // own when the library finds that one unusable.
    if (cached.symbol_table && (cached.btree != place.btree || cached.heap != place.heap) &&
        (v = group(cached, Walk{inserting, nullptr}, &entries, &names)) != Verdict::Sound)
        return v;
    // Down the object's path through the groups on it, and the soft links
    // on the way, as the library follows them: so many steps at most, more
    // are a cycle of links that the library refuses itself.
    const GroupPlace root_place = place;
    std::string path = object ? object : "";
    size_t at = 0;
    for (int depth = 0; depth < MAX_DEPTH; ++depth) {
        std::string name;
        while ((name.empty() || name == ".") && at < path.size()) {
            const size_t slash = std::min(path.find('/', at), path.size());
            name = path.substr(at, slash - at);
            at = slash + 1;
        }
        const bool more = !name.empty() && name != ".";
        // An old-style group's symbol table on the way to the name, or all
        // of it where an insertion may change any part.
        if (place.symbol_table && (v = group(place, Walk{inserting, more ? name.c_str() : nullptr},
                                             &entries, &names)) != Verdict::Sound)
            return v;
        if (!more) return Verdict::Sound;
        Link found;
        const Link* next = nullptr;
        if (place.symbol_table) {
            for (const Entry& e : entries)
                if (name == &names[e.name]) {
                    found.kind = e.cache == 2 ? Link::Soft : Link::Hard;
                    found.header = e.header;
                    if (e.cache == 2) found.text = &names[e.text];
                    next = &found;
                }
        } else {
            for (const Link& k : place.links)
                if (k.name == name) next = &k;
        }
        // A name not there is the library's to report, and what lies
        // outside the file is not this file's.
        if (!next || next->kind == Link::Other) return Verdict::Sound;
        if (next->kind == Link::Hard) {
            if ((v = object_header(next->header, &place)) != Verdict::Sound) return v;
            continue;
        }
        // A soft link's text takes the name's place in the path, from the
        // root when it starts with a slash, else from the link's group.
        const std::string text = next->text;
        path = text + "/" + (at < path.size() ? path.substr(at) : std::string());
        at = 0;
        if (text.empty() || text[0] == '/') place = root_place;
    }
    return Verdict::Sound;
}

} // namespace

bool h5_structure_sound(const char* path, const char* object, bool inserting) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const Verdict v = Structure(fd).check(object, inserting);
    close(fd);
    return v != Verdict::Damaged;
}
