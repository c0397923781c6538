// The query intrinsics: creating and running queries with their bound
// values, preparing and binding later, bound values and statement texts read
// back, seeking, the query's size, and clearing, finishing and deleting it.
#include <cstdlib>
#include <new>
#include <vector>

#include "database/database_intrinsics.h"
#include "database/db_call.h"
#include "error_numbers.h"
#include "opcodes.h"

namespace {

using db::Call;

// The texts of a STRING (one) or a STRARRAY (every element, row by row);
// false for other values.
bool texts_of(const ValueDescriptor* v, std::vector<char*>* out) {
    // For a STRING the list holds the value's own data pointer, not a copy, so the list must not
    // be used after the value is released.
    if (type_code(v) == STRING) {
        out->push_back(static_cast<char*>(v->data));
        return true;
    }
    if (type_code(v) != STRARRAY) return false;
    // The list gets its full length first because the pointers are written straight into its
    // storage. A 3 by 2 array needs six places.
    out->resize(size_t(v->rows * v->cols));
    return value_string_array_pointers(v, out->data()) == 0;
}

// The form settles the opcode, the least number of arguments, how many statements are allowed and
// how the shape of the values is read.
enum class Form { Create, Exec, ExecMany };

// dbcreatequery, dbexecquery and dbexecqueries.
int create_query(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, Form form) {
    const int opcode = form == Form::Create ? DBCREATEQUERY
                       : form == Form::Exec ? DBEXECQUERY
                                            : DBEXECQUERIES;
    Call c;
    int r;
    // Creating needs just the database handle, while both executing forms also need a statement.
    // The bound values are an optional third argument in each form.
    if (!db::marked_call(ws, ctx, stack, hash, top, form == Form::Create ? 1 : 2, 3, opcode, &c,
                         &r))
        return r;
    DB_HANDLE(id);
    try {
        std::vector<char*> statements, values;
        int rows = 0, cols = 0;
        if (c.count() >= 2) {
            const ValueDescriptor* s = c.arg(1);
            if (!texts_of(s, &statements)) return c.fail(ERR_INPUT2_TYPE);
            if (type_code(s) == STRARRAY) {
                // Several statements must stand in one column: 3 by 1 passes, 1 by 3 ends here.
                // The other two forms accept a string array as well, but only with a single
                // element.
                if (form == Form::ExecMany && s->cols > 1) return c.fail(ERR_NOT_COLUMN);
                if (form != Form::ExecMany && statements.size() != 1) return c.fail(ERR_WRONG_SIZE);
            }
        }
        if (c.count() == 3) {
            const ValueDescriptor* v = c.arg(2);
            if (!texts_of(v, &values)) return c.fail(ERR_INPUT3_TYPE);
            const int64_t n = int64_t(values.size());
            // A plain string or a single element is one value for one placeholder, whatever the
            // form.
            if (type_code(v) == STRING || n < 2) {
                rows = cols = 1;
            } else if (form == Form::ExecMany) {
                // For many executions the shape matters. Three statements go with one row of
                // values or with three rows, and two rows are refused; a single statement goes
                // with any number of rows.
                rows = int(v->rows);
                cols = int(v->cols);
                const int64_t k = int64_t(statements.size());
                if (k > 1 && rows > 1 && rows != k) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
            } else {
                // For one execution the shape is dropped and the elements form a single row, so a
                // 2 by 3 array becomes rows = 1 and cols = 6.
                rows = 1;
                cols = int(n);
            }
        }
        // Zeroed so that both text pointers are null if the library reports no texts; the messages
        // below then show empty strings.
        sqlError e{};
        // The third argument is 0 for plain creation and 1 for both executing forms. Lists without
        // elements are passed as null with a count of zero for the statements.
        const int q =
            _dbCreateQuery(db::owner(ws), id, form == Form::Create ? 0 : 1,
                           statements.empty() ? nullptr : statements.data(), int(statements.size()),
                           values.empty() ? nullptr : values.data(), rows, cols, &e);
        // A query id is 1 or more, so zero and the negative statuses both count as failure and
        // continue to the error messages.
        if (q >= 1) return c.scalar(q);
        const char* db_text = e.databaseText ? e.databaseText : "";
        const char* driver_text = e.driverText ? e.driverText : "";
        // This message has no statement in it, because the other one reads statements[0], which
        // does not exist for an empty list.
        if (statements.empty()) {
            intrinsic_errorf(ws,
                             "Attempting to create query:\n Database returned the following "
                             "error:\n \t '%s' \n Database driver returned the following error:\n "
                             "\t '%s'",
                             db_text, driver_text);
            // db_text and driver_text point into e, so it is freed after the message has been
            // written and not before.
            db::free_error(&e);
            return c.fail(q == DB_DISABLED ? ERR_DB_STUBS : ERR_DB_UNSPECIFIED);
        }
        // Just the first statement is quoted, also when several were handed over.
        intrinsic_errorf(ws,
                         "Attempting to execute query:\n \t '%s' \n Database returned the "
                         "following error:\n \t '%s' \n Database driver returned the following "
                         "error:\n \t '%s'",
                         statements[0], db_text, driver_text);
        db::free_error(&e);
        // DB_DISABLED keeps its own error number, so that a build or setup without database
        // support can be told from a statement that failed.
        return c.fail(q == DB_DISABLED ? ERR_DB_STUBS : ERR_DB_QUERY_FAILED);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

} // namespace

int intrinsic_dbcreatequery(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    return create_query(ws, ctx, stack, hash, top, Form::Create);
}

int intrinsic_dbexecquery(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    return create_query(ws, ctx, stack, hash, top, Form::Exec);
}

int intrinsic_dbexecqueries(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    return create_query(ws, ctx, stack, hash, top, Form::ExecMany);
}

int intrinsic_dbqueryprepare(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(q);
    const char* sql = db::text(c.arg(1));
    if (!sql) return c.fail(ERR_INPUT2_TYPE);
    const int st = _dbQueryPrepare(db::owner(ws), q, sql);
    // A result of 1 or more is handed to the program. Zero carries no status to translate and
    // becomes the unspecified error; negative values are translated by status_to_error.
    return st < 1 ? c.trap(st == 0 ? ERR_DB_UNSPECIFIED : db::status_to_error(st)) : c.scalar(st);
}

int intrinsic_dbqueryexecprepared(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    const int64_t owner = db::owner(ws);
    const int st = _dbQueryExecPrepared(owner, q);
    // There are three outcomes: a negative status is trapped, a positive one is the result, and
    // zero means that the statement itself failed, in which case the details are fetched from the
    // owner's last error.
    if (st < 0) return c.trap_status(st);
    if (st > 0) return c.scalar(st);
    sqlError e{};
    _dbQueryGetLastError(owner, &e, 0);
    db::post_error_texts(ws, db::kQuotedErrorTexts, &e);
    return c.fail(ERR_DB_SQL_ERROR);
}

int intrinsic_dbquerybindvalue(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    DB_FIXED(3);
    DB_HANDLE(q);
    const char* value = db::text(c.arg(2));
    // The value is bound as text in both branches below, so a number is refused here instead of
    // being converted.
    if (!value) return c.fail(ERR_TYPE_MISMATCH);
    int position;
    int st;
    // An integer addresses the placeholder by position, a text by its name. The order of the tests
    // decides, as the name is looked at only when the integer test fails.
    if (db::integer(c.arg(1), &position)) {
        st = _dbQueryBindValueByPos(db::owner(ws), q, position, value);
    } else if (const char* name = db::text(c.arg(1))) {
        st = _dbQueryBindValueByVal(db::owner(ws), q, name, value);
    } else {
        return c.fail(ERR_INPUT2_TYPE);
    }
    return st != DB_OK ? c.trap_status(st) : c.none();
}

int intrinsic_dbquerygetboundvalue(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                   tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(q);
    // The text comes back allocated and belongs to this function until adopt_text takes it.
    // Starting from null lets the failure path free it without knowing whether it was set.
    char* text = nullptr;
    int length = 0;
    int position;
    int st;
    if (db::integer(c.arg(1), &position)) {
        st = _dbQueryGetBoundValueByPos(db::owner(ws), q, position, &text, &length);
    } else if (const char* name = db::text(c.arg(1))) {
        st = _dbQueryGetBoundValueByVal(db::owner(ws), q, name, &text, &length);
    } else {
        return c.fail(ERR_INPUT2_TYPE);
    }
    // A good status without a text is a failure too. It has no status of its own to report, so the
    // unspecified error stands in for it.
    if (st != DB_OK || !text) {
        free(text);
        return c.trap(st != DB_OK ? db::status_to_error(st) : ERR_DB_UNSPECIFIED);
    }
    return c.adopt_text(text);
}

int intrinsic_dbquerygetboundvalues(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                    tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    // The library hands back one flat list with two strings for each bound value, so count is the
    // number of pairs and not of strings.
    char** pairs = nullptr;
    int count = 0;
    const int st = _dbQueryGetBoundValues(db::owner(ws), q, &pairs, &count);
    if (st != DB_OK || count < 1 || !pairs) {
        if (pairs) {
            // With count = 3 there are six strings to free, then the list itself. A count of zero
            // or less skips the loop and frees the list alone.
            for (int i = 0; i < 2 * count; ++i) free(pairs[i]);
            free(pairs);
        }
        return c.trap(st != DB_OK ? db::status_to_error(st) : ERR_DB_UNSPECIFIED);
    }
    // The list is already laid out row by row for a count by 2 string array, so it is adopted as
    // it is and not freed here.
    return c.adopt_texts(pairs, count, 2);
}

int intrinsic_dbquerygetlastinsertid(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                     tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    char* text = nullptr;
    int length = 0;
    // The status is not looked at: a query without an id hands back no text.
    _dbQueryGetLastInsertId(db::owner(ws), q, &text, &length);
    // A missing text is the one sign of failure here, and it gives the unspecified error.
    if (!text) return c.trap(ERR_DB_UNSPECIFIED);
    return c.adopt_text(text);
}

int intrinsic_dbqueryseek(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    Call c;
    int r;
    if (!db::marked_call(ws, ctx, stack, hash, top, 2, 3, DBQUERYSEEK, &c, &r)) return r;
    DB_HANDLE(q);
    // Without a third argument relative stays 0. The argument is read only when the call has
    // three, since there is no slot for it otherwise.
    int row, relative = 0;
    if (!db::integer(c.arg(1), &row)) return c.fail(ERR_INPUT2_TYPE);
    if (c.count() == 3 && !db::integer(c.arg(2), &relative)) return c.fail(ERR_INPUT3_TYPE);
    const int st = _dbQuerySeek(db::owner(ws), q, row, relative);
    // Zero is a valid answer of the seek and goes back to the program; just the negative statuses
    // are trapped.
    return st < 0 ? c.trap_status(st) : c.scalar(st);
}

int intrinsic_dbquerygetposition(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    const int st = _dbQueryGetPosition(db::owner(ws), q);
    // The limit is -2 and not 0 because -1 and -2 are valid answers about the position and go back
    // as scalars. From -3 downwards the value is an error status.
    return st < -2 ? c.trap_status(st) : c.scalar(st);
}

int intrinsic_dbqueryisnull(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(q);
    int column;
    if (!db::integer(c.arg(1), &column)) return c.fail(ERR_INPUT2_TYPE);
    const int st = _dbQueryIsNull(db::owner(ws), q, column);
    // Zero and positive answers go back as the result, while a negative one is a status and is
    // trapped.
    return st < 0 ? c.trap_status(st) : c.scalar(st);
}

int intrinsic_dbquerygetsize(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    const int64_t owner = db::owner(ws);
    // The kind of statement is asked first, because a row count has a meaning only for a select.
    // Any other statement answers -1, which is also the answer for an unknown size.
    const int select = _dbQueryIsSelect(owner, q);
    if (select < 0) return c.trap_status(select);
    if (select == 0) return c.scalar(-1);
    // A negative count is an error and must be trapped before the test for zero, or it would be
    // returned as if it were a size.
    const int rows = _dbQueryRows(owner, q);
    if (rows < 0) return c.trap_status(rows);
    // A forward-only result whose driver gives no size counts as 0 in the
    // library: its size is unknown here.
    if (rows == 0 && _dbQueryIsForwardOnly(owner, q) == 1) return c.scalar(-1);
    return c.scalar(rows);
}

// Shared body of the intrinsics that end the use of a result and return no value. Here success is
// a status of 1 or more, so zero is a failure as well.
#define DB_QUERY_END(intrinsic, fn)                                                                \
    int intrinsic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,                     \
                  tbbAddressHash* hash, int top) {                                                 \
        DB_FIXED(1);                                                                               \
        DB_HANDLE(q);                                                                              \
        const int st = fn(db::owner(ws), q);                                                       \
        return st < 1 ? c.fail(db::status_to_error(st)) : c.none();                                \
    }

DB_QUERY_END(intrinsic_dbqueryclear, _dbQueryClear)
DB_QUERY_END(intrinsic_dbqueryfinish, _dbQueryFinish)

int intrinsic_dbquerydelete(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(q);
    const int st = _dbQueryDelete(db::owner(ws), q);
    // Unlike clearing and finishing, deletion compares with DB_OK and hands the program a 1 on
    // success.
    return st != DB_OK ? c.fail(db::status_to_error(st)) : c.scalar(1);
}
