// A large delimited-text file read in parts on the workspace's threads, the
// parts' records, cells and coded texts joined in the file's order.
#include <emmintrin.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "csv/csv_loader.h"

namespace csvload {

// A large file is read in parts on several threads (by the coding entry
// only when it codes texts), each part from a line start to the start of the
// line after its share: the parts' records, cells, coded texts and string
// results are joined in their order afterwards. This
// holds only where every part reads without an error and all of them make
// one shape of record, the one the file's first data line makes; otherwise
// the data is read on this thread from where it starts, as if no part had
// been read. A file of 4 MB of data or more makes as many parts as there
// are threads, each of at least 1 MB: a file of tens of megabytes is read
// on all of them, and one of a few megabytes on as many as it fills.
constexpr uint64_t PART_BYTES = uint64_t{1} << 20;
constexpr uint64_t PARTS_FROM = uint64_t{4} << 20;

// The threads for the parts: OMP_NUM_THREADS when set (as for the engine),
// else the machine's processors.
unsigned part_threads() {
    if (const char* env = std::getenv("OMP_NUM_THREADS")) {
        const long n = std::strtol(env, nullptr, 10);
        if (n >= 1) return unsigned(std::min(n, 64L));
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? std::min(hw, 64u) : 1;
}

bool Loader::open_part(const Loader& whole, const char* name, uint64_t begin, uint64_t length) {
    for (int a = 0; a < 4; ++a) part_args_[a] = &part_cells_[a];
    args_ = part_args_;
    coded_ = whole.coded_;
    coded_texts_ = whole.coded_texts_;
    days_ = whole.days_;
    at_file_start_ = begin == 0;
    mode_ = whole.mode_;
    declining_ = whole.declining_;
    default_kind_ = whole.default_kind_;
    separator_ = whole.separator_;
    quote_ = whole.quote_;
    max_strings_ = whole.max_strings_;
    max_cells_ = whole.max_cells_;
    max_total_ = whole.max_total_;
    report_.rows = 1;
    if (whole.kind_count_ > 0) {
        kinds_ = static_cast<int32_t*>(resize(nullptr, uint64_t(whole.kind_count_), 4));
        if (!kinds_) return false;
        std::memcpy(kinds_, whole.kinds_, size_t(whole.kind_count_) * 4);
        kind_count_ = whole.kind_count_;
    }
    stream_ = fopen(name, "r");
    if (!stream_ || fseeko(stream_, off_t(begin), SEEK_SET) != 0) return false;
    setvbuf(stream_, nullptr, _IONBF, 0);
    input_.data = static_cast<char*>(std::malloc(LINE_BUFFER + 1));
    if (!input_.data) return false;
    input_.capacity = LINE_BUFFER;
    input_.limit = length;
    input_.line_end_known = true;
    bytes_left_ = double(length);
    return true;
}

// Runs task(0) ... task(count - 1) on up to `threads` threads, this one among
// them, each thread taking the next task left: a thread slowed by another
// program leaves its share to the others. Where no thread can be started,
// this thread runs them all.
template <class Task> void run_tasks(size_t count, unsigned threads, const Task& task) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < count; k = next++) task(k);
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < std::min<size_t>(threads, count); ++t) helpers.emplace_back(work);
    } catch (const std::exception&) {
    }
    work();
    for (std::thread& t : helpers) t.join();
}

// The line feeds among n bytes, sixteen at a time: each byte lane of acc
// counts the line feeds it met (at most 255), then the lanes are summed.
uint64_t line_feeds(const char* p, size_t n) {
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t count = 0;
    size_t i = 0;
    while (i + 16 <= n) {
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(bytes, lf));
        }
        const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
        count += uint64_t(_mm_cvtsi128_si64(sums)) +
                 uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    for (; i < n; ++i) count += p[i] == '\n';
    return count;
}

// The line feeds from begin to end of a file. False when it cannot be read.
bool count_line_feeds(int fd, uint64_t begin, uint64_t end, uint64_t* lines) {
    constexpr size_t BLOCK = size_t{256} << 10;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[BLOCK]);
    if (!buffer) return false;
    uint64_t n = 0;
    for (uint64_t at = begin; at < end;) {
        const ssize_t got =
            pread(fd, buffer.get(), size_t(std::min<uint64_t>(BLOCK, end - at)), off_t(at));
        if (got <= 0) return false;
        n += line_feeds(buffer.get(), size_t(got));
        at += uint64_t(got);
    }
    *lines = n;
    return true;
}

// After a part's first record: its cells move to its window of the shared
// block, which that record's width sizes when it is the first to come, and
// the part writes its cells there from then on. A part of another width, or
// with no block, keeps its own buffer (the join then copies its cells).
void Loader::take_window() {
    SharedCells& shared = *shared_;
    const uint64_t width = cells_.count;
    if (width == 0 || records_.count != 1) return;
    // The last part's lines are not counted: a record takes a byte a cell at
    // least (its separators and its line feed), so that part's window holds
    // as many cells as it has bytes, of which the pages written are made.
    const uint64_t last_cells = (shared.last_bytes + 1) / width * width;
    std::call_once(shared.made, [&] {
        uint64_t n;
        if (__builtin_mul_overflow(width, shared.lines, &n) ||
            __builtin_add_overflow(n, shared.front, &n) ||
            __builtin_add_overflow(n, last_cells, &n))
            return;
        shared.block = static_cast<uint64_t*>(resize(nullptr, n, sizeof(uint64_t)));
        if (!shared.block) return;
        shared.capacity = n;
        shared.width = width;
    });
    if (!shared.block || width != shared.width) return;
    uint64_t* window = shared.block + shared.front + width * shared.lines_before[part_index_];
    std::memcpy(window, cells_.data, width * sizeof(uint64_t));
    std::free(cells_.data);
    cells_.data = window;
    cells_.capacity = part_index_ + 1 == shared.part_lines.size()
                          ? last_cells
                          : width * shared.part_lines[part_index_];
    cells_.borrowed = true;
    populated_ = cells_.count;
}

bool Loader::read_in_parts() {
    // The parts are cut and counted at line feeds: a file of lone carriage
    // returns is read on this thread.
    if ((coded_ && !coded_texts_) || row_count_ >= 0 || header_mode_ < 0 || input_.by_line ||
        input_.line_end != '\n' || !(bytes_left_ >= double(PARTS_FROM)) || status() != CSV_OK)
        return false;
    const uint64_t at = uint64_t(ftell(stream_)) - (input_.end - input_.begin);
    const uint64_t size = at + uint64_t(bytes_left_);
    const unsigned threads = part_threads();
    const unsigned n = unsigned(std::min<uint64_t>(threads, uint64_t(bytes_left_) / PART_BYTES));
    if (n < 2) return false;
    // Each part ends after the first line feed at or past its share's end.
    std::vector<uint64_t> cuts{at};
    const int fd = fileno(stream_);
    char probe[4096];
    for (unsigned i = 1; i < n; ++i) {
        uint64_t from = std::max(cuts.back(), at + (size - at) / n * i);
        for (;;) {
            const ssize_t got = pread(fd, probe, sizeof probe, off_t(from));
            if (got <= 0) return false;
            if (const void* lf = std::memchr(probe, '\n', size_t(got))) {
                from += uint64_t(static_cast<const char*>(lf) - probe) + 1;
                break;
            }
            from += uint64_t(got);
            if (from - cuts.back() > 8 * PART_BYTES) return false;
        }
        if (from >= size) break;
        cuts.push_back(from);
    }
    cuts.push_back(size);
    const size_t parts = cuts.size() - 1;
    if (parts < 2) return false;
    // The parts' lines, counted first, place each part's cells in one block
    // for all of them: a record is one line, so a part of records of one
    // width fills its window exactly. Every part but the last ends in a line
    // feed; their bytes are counted in as many pieces as there are parts,
    // spread over the threads, and the last part's are not counted at all.
    SharedCells shared;
    std::vector<std::unique_ptr<Loader>> loaders;
    try {
        shared.part_lines.assign(parts, 0);
        shared.lines_before.assign(parts, 0);
        shared.last_bytes = cuts[parts] - cuts[parts - 1];
        std::vector<uint64_t> piece_lines((parts - 1) * parts, 0);
        std::atomic<bool> counted{true};
        run_tasks(piece_lines.size(), threads, [&](size_t k) {
            const size_t i = k / parts, piece = k % parts;
            const uint64_t length = cuts[i + 1] - cuts[i];
            const uint64_t begin = cuts[i] + length / parts * piece;
            const uint64_t end = piece + 1 == parts ? cuts[i + 1] : begin + length / parts;
            if (!count_line_feeds(fd, begin, end, &piece_lines[k])) counted = false;
        });
        for (size_t k = 0; k < piece_lines.size(); ++k)
            shared.part_lines[k / parts] += piece_lines[k];
        for (size_t i = 0; i < parts; ++i) {
            shared.lines_before[i] = shared.lines;
            shared.lines += shared.part_lines[i];
        }
        shared.front = cells_.count;
        bool opened = true;
        for (size_t i = 0; i < parts; ++i) {
            loaders.push_back(std::make_unique<Loader>(nullptr, coded_));
            Loader& part = *loaders.back();
            opened = opened && part.open_part(*this, static_cast<const char*>(args_[A_FILE]),
                                              cuts[i], cuts[i + 1] - cuts[i]);
            if (counted) part.shared_ = &shared;
            part.part_index_ = i;
        }
        if (!opened) return false;
    } catch (const std::exception&) {
        return false;
    }
    run_tasks(parts, threads, [&](size_t i) { loaders[i]->read_data(); });
    // A part that gave the file back gives it back for the whole: its first
    // lines would do so again.
    for (const auto& part : loaders)
        if (part->declined_) {
            declined_ = true;
            set_status(CSV_DECLINED);
            return true;
        }
    // Every part without an error, each one run of records of the shape
    // the first makes, that one data line of the file would make as well.
    const RecordEntry& shape = loaders[0]->records_.data[0].entry;
    for (const auto& part : loaders) {
        if (part->report_.rows > 1 || part->status() != CSV_OK || part->records_.count != 1 ||
            std::memcmp(&part->records_.data[0].entry, &shape, sizeof shape) != 0)
            return false;
    }
    if (shape.trailing != 0 || shape.total != shape.cells + shape.strings ||
        shape.total != max_total_)
        return false;
    if (records_.count > 0) {
        const RecordEntry& prev = records_.data[records_.count - 1].entry;
        if (shape.total > prev.total + prev.trailing || shape.total < prev.total) return false;
    }
    // Where every part filled its window of the shared block (a record to
    // each of its lines; the last one's cells end where they end), the block
    // becomes the whole's buffer, the whole's own cells in front; otherwise
    // the parts' cells are copied below.
    bool in_place = shared.block != nullptr;
    for (size_t i = 0; i < parts; ++i) {
        const Growth<uint64_t>& c = loaders[i]->cells_;
        in_place = in_place && c.borrowed && (i + 1 == parts || c.count == c.capacity);
    }
    if (in_place) {
        if (cells_.count > 0)
            std::memcpy(shared.block, cells_.data, cells_.count * sizeof(uint64_t));
        std::free(cells_.data);
        cells_.data = shared.block;
        cells_.capacity = shared.capacity;
        shared.block = nullptr;
        // The last window's room past its cells is given back with the
        // matrix's final size (build_matrix).
    }
    uint64_t cells = cells_.count, entries = string_entries_.count, text_bytes = 0;
    for (const auto& part : loaders) {
        cells += part->cells_.count;
        entries += part->string_entries_.count;
        text_bytes += part->texts_.count;
    }
    if (!cells_.reserve(cells) || !string_entries_.reserve(entries) ||
        !texts_.reserve_bytes(text_bytes))
        return false;
    std::vector<Recoding> recodes(parts);
    std::vector<uint64_t> offsets(parts), entry_offsets(parts), text_offsets(parts);
    for (size_t i = 0; i < parts; ++i) {
        offsets[i] = cells_.count;
        entry_offsets[i] = string_entries_.count;
        text_offsets[i] = texts_.count;
        // The whole has taken parts before: it cannot be read again.
        if (!merge_part(*loaders[i], &recodes[i])) {
            error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
            return true;
        }
    }
    if (!code_parts(loaders, &recodes)) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return true;
    }
    // The parts' cells and texts go to their places in the whole (cells
    // already in place stay), their codes changed to the whole's and their
    // texts' offsets to the whole's text buffer, a part a task.
    run_tasks(parts, threads, [&](size_t i) {
        const Loader& part = *loaders[i];
        const uint64_t width = uint64_t(part.records_.data[0].entry.cells);
        if (part.texts_.count > 0)
            std::memcpy(texts_.data + text_offsets[i], part.texts_.data, part.texts_.count);
        SaEntry* entry = string_entries_.data + entry_offsets[i];
        for (uint64_t k = 0; k < part.string_entries_.count; ++k)
            entry[k] = {part.string_entries_.data[k].offset + text_offsets[i],
                        part.string_entries_.data[k].size};
        uint64_t* out = cells_.data + offsets[i];
        if (part.cells_.count > 0 && part.cells_.data != out) {
            populate(out, part.cells_.count * sizeof(uint64_t));
            std::memcpy(out, part.cells_.data, part.cells_.count * sizeof(uint64_t));
        }
        for (uint64_t c = 0; c < part.cells_.count; c += width)
            for (const Recode& r : recodes[i])
                if (out[c + r.column] != procs::MISSING_BITS)
                    out[c + r.column] =
                        procs::bits_of(double(r.to[uint32_t(procs::from_bits(out[c + r.column]))]));
    });
    return status() == CSV_OK;
}

// The parts' texts of each coded field position put among the whole's, in
// the parts' order, and then in byte order, so that the cells take their
// final codes as they move and need no pass of their own afterwards: the
// code in the whole of each part's text in its Recode. Each field position
// is a task of its own, on as many threads as the parts were read on. False
// when memory runs out.
bool Loader::code_parts(const std::vector<std::unique_ptr<Loader>>& parts,
                        std::vector<Recoding>* recodes) {
    std::vector<size_t> positions;
    for (size_t position = 0; position < coders_.size(); ++position)
        if (coders_[position]) positions.push_back(position);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t k = next++; k < positions.size() && !failed; k = next++) {
            const size_t position = positions[k];
            Coder& whole = *coders_[position];
            try {
                for (size_t i = 0; i < parts.size(); ++i)
                    for (Recode& r : (*recodes)[i]) {
                        if (uint64_t(r.position) != position) continue;
                        const Coder& from = *parts[i]->coders_[position];
                        r.to.resize(from.size());
                        for (size_t t = 0; t < from.size(); ++t)
                            if (!whole.code(from.label(t), &r.to[t])) throw std::bad_alloc();
                    }
                const std::vector<uint32_t> rank = whole.sort_labels();
                for (Recoding& recoding : *recodes)
                    for (Recode& r : recoding)
                        if (uint64_t(r.position) == position)
                            for (uint32_t& code : r.to) code = rank[code];
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    const size_t helpers = std::min<size_t>(parts.size(), positions.size());
    try {
        for (size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::exception&) {
    }
    work();
    for (std::thread& t : threads) t.join();
    return !failed;
}

// A part's records and coded texts after those read so far, the codes of
// its texts among the whole file's in *recode (by matrix column); its cells
// take the place the whole's count of cells grows by. False when memory
// runs out.
bool Loader::merge_part(Loader& part, Recoding* recode) {
    const uint64_t width = uint64_t(part.records_.data[0].entry.cells);
    try {
        if (coders_.size() < part.coders_.size()) coders_.resize(part.coders_.size());
        uint64_t column = 0;
        for (int64_t position = 0; column < width && position < part.largest_position_;
             ++position) {
            const int kind = part.kind_at(position);
            if (kind < 0) continue;
            const uint64_t j = column++;
            if (kind != 0 || uint64_t(position) >= part.coders_.size() || !part.coders_[position])
                continue;
            if (!coders_[position]) coders_[position] = std::make_unique<Coder>();
            // The codes are found afterwards (code_parts), a field position
            // a thread.
            recode->push_back({j, position, {}});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    cells_.count += part.cells_.count;
    string_entries_.count += part.string_entries_.count;
    texts_.count += part.texts_.count;
    const RecordRun& run = part.records_.data[0];
    if (records_.count > 0 &&
        std::memcmp(&records_.data[records_.count - 1].entry, &run.entry, sizeof run.entry) == 0) {
        records_.data[records_.count - 1].count += run.count;
    } else if (records_.reserve(records_.count + 1)) {
        records_.data[records_.count++] = run;
    } else {
        return false;
    }
    record_count_ += run.count;
    data_lines_ += part.data_lines_;
    line_no_ += part.line_no_;
    for (size_t position = 0; position < part.other_texts_.size(); ++position)
        if (part.other_texts_[position] && !note_other_text(int64_t(position))) return false;
    max_strings_ = std::max(max_strings_, part.max_strings_);
    max_cells_ = std::max(max_cells_, part.max_cells_);
    max_total_ = std::max(max_total_, part.max_total_);
    min_total_ = std::min(min_total_, part.min_total_);
    largest_position_ = std::max(largest_position_, part.largest_position_);
    return true;
}

} // namespace csvload
