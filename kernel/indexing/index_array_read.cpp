// The read engine of N-dimensional arrays: one subscript per dimension (the
// last may be left out when its size is 1), giving an array of as many
// dimensions as the value.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "indexing/index_internal.h"

using namespace ixi;

// Reads or writes elements of an array whose buffer holds d dimension sizes, then the elements
// with the last subscript varying fastest, then, for a complex value, an equally long imaginary
// part. The read checks the subscript blocks against their dimensions, turns them into lists of
// element offsets and gathers the picked elements into a new buffer of the same layout. The
// assignment makes similar checks, reduces one position per dimension to a single offset and
// stores in place. In both, the subscript checks come before the first element is stored.
int index_read_array(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                     ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                     const FrameBounds*, int top) {
    const bool owned = value_owns_data(value);
    const ReadExits exits{ws, result, index, value, stack, holder, top, owned};
    auto fail = [&](int e) { return exits.fail(e); };
    auto finish = [&](bool taken) { return exits.finish(taken); };

    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) return exits.no_blocks();
    const int64_t d = value->rows;
    const double* src = dbl(value);
    // A 2x3x1 array may take three subscripts or two; a 2x3x4 array needs all three, because its
    // last size is not 1.
    if (B > d) return fail(ERR_ILLEGAL_INDEX);
    if (B < d - 1) return fail(ERR_MATRIX_AS_VECTOR);
    if (B == d - 1 && src[d - 1] != 1.0) return fail(ERR_ILLEGAL_INDEX);

    std::vector<int64_t> dims(static_cast<size_t>(d));
    int64_t total_src = 1;
    for (int64_t k = 0; k < d; ++k) {
        const int64_t n = index_truncate(src[k]);
        // A negative size counts as 0, so a listed position in that dimension fails the range
        // check below.
        dims[k] = n > 0 ? n : 0;
        total_src *= dims[k];
    }
    std::vector<const int64_t*> blocks;
    bool every_all = true;
    int64_t* b = index_first_block(rec);
    for (int64_t k = 0; k < B; ++k, b = index_next_block(b)) {
        // The largest position stands for the whole list, so this one comparison bounds it; the
        // copy loop has no check of its own.
        if (!block_all(b) && b[ix::B_LARGEST] > dims[k]) return fail(ERR_INDEX_RANGE);
        every_all = every_all && block_all(b);
        blocks.push_back(b);
    }

    const bool cx = value_is_complex(value);
    // This also holds with the last subscript left out, since that dimension has size 1 and
    // nothing is dropped.
    if (every_all) return exits.whole();

    // Element offsets of each subscript (position - 1) x stride; a left-out
    // last dimension has the one offset 0.
    std::vector<std::vector<int64_t>> offsets(static_cast<size_t>(d));
    std::vector<int64_t> stride(static_cast<size_t>(d), 1);
    // Built from the last dimension back: sizes 2x3x4 give strides 12, 4 and 1, so position 2 in
    // the first dimension lies 12 elements in.
    for (int64_t k = d - 2; k >= 0; --k) stride[k] = stride[k + 1] * dims[k + 1];
    int64_t total = 1;
    try {
        for (int64_t k = 0; k < d; ++k) {
            if (k < B) {
                block_positions(blocks[k], dims[k], &offsets[k]);
                for (int64_t& p : offsets[k]) p = (p - 1) * stride[k];
            } else {
                offsets[k].push_back(0);
            }
            total *= static_cast<int64_t>(offsets[k].size());
        }
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }

    const int64_t words_out = d + (cx ? 2 : 1) * total;
    double* out = static_cast<double*>(malloc(words_out * sizeof(double)));
    if (!out) return fail(ERR_NO_MEMORY);
    for (int64_t k = 0; k < d; ++k) out[k] = static_cast<double>(offsets[k].size());

    // An odometer over the subscripts, the last varying fastest.
    auto walk = [&](const double* base, double* dst) {
        std::vector<size_t> at(static_cast<size_t>(d), 0);
        const std::vector<int64_t>& inner = offsets[d - 1];
        for (;;) {
            int64_t outer = 0;
            for (int64_t k = 0; k + 1 < d; ++k) outer += offsets[k][at[k]];
            for (int64_t o : inner) *dst++ = base[outer + o];
            // Advances the outer subscripts, resetting each one that runs out and carrying into
            // the one before it. With one dimension k starts at -1, so a single pass over the
            // inner list ends the walk.
            int64_t k = d - 2;
            while (k >= 0 && ++at[k] == offsets[k].size()) at[k--] = 0;
            if (k < 0) break;
        }
    };
    try {
        walk(src + d, out + d);
        // The imaginary part starts after all the reals: total_src elements in the source, but
        // only total in the output.
        if (cx) walk(src + d + total_src, out + d + total);
    } catch (const std::bad_alloc&) {
        free(out);
        return fail(ERR_NO_MEMORY);
    }
    // Saved first because copying the whole descriptor overwrites the result's own bit.
    const uint32_t bit7 = result->type & tw::KEEP_BIT7;
    *result = *value;
    // The copied ownership flags describe the value's buffer. They are cleared because the result
    // now holds a freshly allocated one.
    result->type = (value->type & ~(tw::TARGET | tw::NOT_OWNED | tw::FRAME_LEVEL_MASK |
                                    tw::REFERENCE | tw::KEEP_BIT7)) |
                   bit7;
    result->data = out;
    result->count = static_cast<uint64_t>(words_out);
    return finish(false);
}

int index_assign_array_element(WorkspaceInfo* ws, ValueDescriptor* target, int64_t* record,
                               ValueDescriptor* source, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    const int64_t B = record[ix::R_BLOCKS];
    if (B < 1) {
        raise_error(ws, stack, holder, top, 0);
        return internal_executer_error(ws, 204);
    }
    const int64_t d = target->rows;
    double* data = dbl(target);
    if (B > d) return fail(ERR_ILLEGAL_INDEX);
    if (B < d - 1) return fail(ERR_MATRIX_AS_VECTOR);
    if (B == d - 1 && data[d - 1] != 1.0) return fail(ERR_ILLEGAL_INDEX);
    // The element's offset: the sum over the blocks of (position - 1) x
    // stride, the last subscript varying fastest.
    int64_t offset = 0;
    int64_t stride = 1;
    int64_t* b = index_first_block(record);
    std::vector<const int64_t*> blocks;
    for (int64_t k = 0; k < B; ++k, b = index_next_block(b)) blocks.push_back(b);
    // Going backwards lets the stride grow with the offset. For sizes 2x3x4 and subscripts 2,1,3
    // the offset is 2 + 0 + 12 = 14, and the stride ends at 24, the element count.
    for (int64_t k = d - 1; k >= 0; --k) {
        const int64_t n = index_truncate(data[k]);
        const int64_t dim = n > 0 ? n : 0;
        if (k < B) {
            const int64_t* blk = blocks[k];
            if (!block_all(blk) && blk[ix::B_LARGEST] > dim) return fail(ERR_INDEX_RANGE);
            // Each subscript must pick exactly one position, which also makes the first position
            // the only one.
            if (block_count(blk, dim) != 1) return fail(ERR_MATRIX_INCOMPATIBLE);
            offset += (block_first_position(blk) - 1) * stride;
        }
        stride *= dim;
    }
    const int64_t elements = stride;
    data[d + offset] = source->inl.d;
    // The source supplies only a real number, so the old imaginary part must be cleared or it
    // would survive the assignment.
    if (value_is_complex(target)) data[d + elements + offset] = 0.0;
    return 0;
}
