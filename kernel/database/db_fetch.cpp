// The result intrinsics: one field of the present row, and the present row
// or every row as a matrix or a string array.
#include <cstdlib>
#include <new>
#include <vector>

#include "database/database_intrinsics.h"
#include "database/db_call.h"
#include "error_numbers.h"
#include "opcodes.h"

namespace {

using db::Call;

enum class Rows { One, All };

// The four fetch intrinsics share this body: rows chooses one row or the whole result, texts
// chooses a string array or a matrix, and opcode goes to marked_call, which here admits one or two
// arguments.
int fetch(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
          int top, int opcode, Rows rows, bool texts) {
    Call c;
    int r;
    if (!db::marked_call(ws, ctx, stack, hash, top, 1, 2, opcode, &c, &r)) return r;
    int64_t q;
    if (!db::handle(c.arg(0), &q)) return c.fail(ERR_TYPE_MISMATCH);
    DbFetchResult result;
    try {
        // The selected column names, ended by a null element.
        std::vector<char*> names;
        if (c.count() == 2) {
            const ValueDescriptor* sel = c.arg(1);
            if (type_code(sel) == STRING) {
                names.push_back(static_cast<char*>(sel->data));
            } else if (type_code(sel) == STRARRAY) {
                // A 2 by 3 array gives six pointers, and the null pushed afterwards makes seven
                // elements. A nonzero return means the pointers could not be had and is reported
                // as a wrong second input.
                names.resize(size_t(sel->rows * sel->cols));
                if (value_string_array_pointers(sel, names.data())) return c.fail(ERR_INPUT2_TYPE);
            } else {
                return c.fail(ERR_INPUT2_TYPE);
            }
            names.push_back(nullptr);
        }
        // With no second argument names stays empty and a null pointer goes down in place of a
        // list.
        const char* const* columns = names.empty() ? nullptr : names.data();
        const int type = texts ? STRARRAY : MAT;
        // The fetch is inside the try block because names must still exist while the library reads
        // columns.
        result = rows == Rows::All ? _dbQueryFetchAll(db::owner(ws), q, type, columns)
                                   : _dbQueryFetchOne(db::owner(ws), q, type, columns);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
    // A result becomes a value when it is marked filled, has data and both sizes are above zero.
    // Whatever else came back is freed further down.
    if (result.filled && result.data && result.rows > 0 && result.cols > 0) {
        if (texts) return c.adopt_texts(static_cast<char**>(result.data), result.rows, result.cols);
        // The column names are not read after the fetch, so the arguments can be released here.
        // The result slot is emptied before the matrix takes it over.
        c.release_args();
        value_release(ws, &stack[c.result]);
        value_set_matrix(&stack[c.result], static_cast<double*>(result.data), result.rows,
                         result.cols);
        return c.result;
    }
    free(result.data);
    // Having no row to give is not treated as an error: the program receives a missing value and
    // can test for it. Other statuses go to trap_status.
    if (result.status == DB_NO_ROWS) {
        c.release_args();
        value_release(ws, &stack[c.result]);
        value_set_missing(&stack[c.result]);
        return c.result;
    }
    return c.trap_status(result.status);
}

} // namespace

int intrinsic_dbqueryfetchallm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    return fetch(ws, ctx, stack, hash, top, DBQUERYFETCHALLM, Rows::All, false);
}

int intrinsic_dbqueryfetchallsa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    return fetch(ws, ctx, stack, hash, top, DBQUERYFETCHALLSA, Rows::All, true);
}

int intrinsic_dbqueryfetchonem(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    return fetch(ws, ctx, stack, hash, top, DBQUERYFETCHONEM, Rows::One, false);
}

int intrinsic_dbqueryfetchonesa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    return fetch(ws, ctx, stack, hash, top, DBQUERYFETCHONESA, Rows::One, true);
}

int intrinsic_dbquerygetfield(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top) {
    Call c;
    int r;
    if (!db::fixed_call(ws, ctx, stack, hash, top, 2, &c, &r)) return r;
    int64_t q;
    if (!db::handle(c.arg(0), &q)) return c.fail(ERR_TYPE_MISMATCH);
    char* text = nullptr;
    int length = 0;
    double number = 0;
    int column;
    int code;
    // An integer is tried first and selects the column by index; a text selects it by name.
    // Anything else is refused before the library is called.
    if (db::integer(c.arg(1), &column)) {
        code = _dbQueryGetFieldByIndex(db::owner(ws), q, column, &text, &length, &number);
    } else if (const char* name = db::text(c.arg(1))) {
        code = _dbQueryGetFieldByName(db::owner(ws), q, name, &text, &length, &number);
    } else {
        return c.fail(ERR_INPUT2_TYPE);
    }
    // The returned code tells which of the outputs was filled, so number is read for
    // DB_FIELD_NUMBER and text for DB_FIELD_TEXT.
    if (code == DB_FIELD_NUMBER) return c.scalar(number);
    if (code == DB_FIELD_TEXT && text) return c.adopt_text(text);
    free(text);
    return c.trap_status(code);
}
