// odagetorders(filename, varname): the dimensions of a stored variable: rows
// and columns as a column, an array's orders, or a string's length.
#include <cmath>
#include <cstdlib>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagetorders) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    double* orders = nullptr;
    int64_t n = 2;
    if (st == 0 && e.kind == ARCHIVE_KIND_STRING) {
        a.close();
        archive_release_args(ws, args, 2);
        value_set_scalar(&args[0], e.cols > 0 ? double(e.cols - 1) : 0.0);
        return top - 1;
    }
    if (st == 0) {
        // An array's orders lead its data; a stored empty array has none and
        // reports its zero rows and columns as every other kind does.
        const bool array = e.kind == ARCHIVE_KIND_ARRAY && e.dataBytes > 0;
        n = array ? int64_t(e.ndims) : 2;
        if (array && (e.ndims == 0 || e.ndims > e.dataBytes / 8)) st = ARCHIVE_SHORT_READ;
        if (st == 0 && !(orders = static_cast<double*>(malloc(8 * size_t(n))))) st = -ERR_NO_MEMORY;
        if (st == 0 && array) {
            if (!archive_read_exact(a.fd, orders, 8 * uint64_t(n)))
                st = ARCHIVE_SHORT_READ;
            else if (a.swapped)
                archive_swap_words(orders, n);
        } else if (st == 0) {
            orders[0] = double(e.rows);
            orders[1] = double(e.cols);
        }
    }
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st) {
        free(orders);
        archive_set_error_code(&args[0], st);
        return top - 1;
    }
    value_set_matrix(&args[0], orders, n, 1);
    return top - 1;
}
