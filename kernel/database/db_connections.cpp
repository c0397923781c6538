// The connection intrinsics: drivers, adding, opening, closing and removing
// connections, transactions, settings, the catalogue and the last errors.
#include <cstdlib>
#include <cstring>

#include "database/database_intrinsics.h"
#include "database/db_call.h"
#include "error_numbers.h"
#include "opcodes.h"

namespace {

using db::Call;

using IdStatus = int (*)(int64_t, int64_t);
using IdText = int (*)(int64_t, int64_t, char**, int*);
using IdSetText = int (*)(int64_t, int64_t, const char*);
using IdSetInt = int (*)(int64_t, int64_t, int);

// The number the library returns; a negative status traps.
int status_number(Call& c, IdStatus fn) {
    // DB_HANDLE declares id and, on a wrong type, returns from this function, so it needs a Call
    // named c in scope.
    DB_HANDLE(id);
    const int st = fn(db::owner(c.ws), id);
    // Zero is handed back as a number just like a positive status; -3, for example, traps as
    // ERR_DB_CLOSED.
    return st < 0 ? c.trap_status(st) : c.scalar(st);
}

// A text the library returns; any other status, or no text, traps.
int text_result(Call& c, IdText fn) {
    DB_HANDLE(id);
    char* text = nullptr;
    int length = 0;
    const int st = fn(db::owner(c.ws), id, &text, &length);
    if (st != DB_OK || !text) {
        // The pointer starts as null, so this frees nothing when the library stored no text.
        free(text);
        // DB_OK without a text has no failure status to translate, so the general error stands in
        // for it.
        return c.trap(st != DB_OK ? db::status_to_error(st) : ERR_DB_UNSPECIFIED);
    }
    return c.adopt_text(text);
}

// A setting stored from a text: no value; any status but 1 stops the run.
int set_text(Call& c, IdSetText fn) {
    DB_HANDLE(id);
    const char* text = db::text(c.arg(1));
    if (!text) return c.fail(ERR_INPUT2_TYPE);
    // The text belongs to the second argument, so the library must be called before none releases
    // that slot.
    const int st = fn(db::owner(c.ws), id, text);
    return st != DB_OK ? c.fail(db::status_to_error(st)) : c.none();
}

// The counterpart of set_text for whole numbers. The second argument is rounded before it is
// passed on, so 80.4 reaches the library as 80.
int set_int(Call& c, IdSetInt fn) {
    DB_HANDLE(id);
    int value;
    if (!db::integer(c.arg(1), &value)) return c.fail(ERR_INPUT2_TYPE);
    const int st = fn(db::owner(c.ws), id, value);
    return st != DB_OK ? c.fail(db::status_to_error(st)) : c.none();
}

// Closing calls: no value; a status below 1 stops the run.
int closing(Call& c, IdStatus fn) {
    DB_HANDLE(id);
    const int st = fn(db::owner(c.ws), id);
    // Any positive status counts as success here, while the setters accept DB_OK alone. A status
    // of 0 lies outside the error table and stops with ERR_DB_UNSPECIFIED.
    return st < 1 ? c.fail(db::status_to_error(st)) : c.none();
}

// The wording of kQuotedErrorTexts without the quotes, used by dbopen. Both formats must take the
// database text first and the driver text second, the order in which post_error_texts passes them.
const char kPlainTexts[] = "Database returned the following error:\n \t %s \n Database driver "
                           "returned the following error:\n \t %s";

// Every occurrence of a password in a library text is masked, so that no
// message repeats it.
void mask_password(char* text, const char* password) {
    // An empty password has to be turned away: strstr finds an empty string at once wherever it
    // starts, and with n equal to 0 the loop would never move on.
    if (!text || !password || !*password) return;
    const size_t n = strlen(password);
    // The stars replace the match in place, so the text keeps its length, and the search goes on
    // behind the match. With the password "abc", the text "x abc abc" becomes "x *** ***".
    for (char* p = strstr(text, password); p; p = strstr(p + n, password)) memset(p, '*', n);
}

// Masks up to two passwords in both texts of e: the one the library holds for the connection and
// the one in also, which a caller passes when the current call brought its own. This has to run
// before the texts are printed or returned. A null text or a null also is skipped by
// mask_password.
void mask_stored_password(int64_t owner, int64_t id, sqlError* e, const char* also) {
    char* stored = nullptr;
    int length = 0;
    if (_dbGetPassword(owner, id, &stored, &length) == DB_OK) {
        mask_password(e->databaseText, stored);
        mask_password(e->driverText, stored);
    }
    // Freed whatever the status was; it is still null if the library stored nothing.
    free(stored);
    mask_password(e->databaseText, also);
    mask_password(e->driverText, also);
}

// dbcommit and dbrollback: the number the library returns; a negative status
// traps; 0 prints the connection's error and stops with 703.
int transaction_end(Call& c, IdStatus fn) {
    DB_HANDLE(id);
    const int64_t owner = db::owner(c.ws);
    const int st = fn(owner, id);
    if (st < 0) return c.trap_status(st);
    if (st > 0) return c.scalar(st);
    sqlError e{};
    // The status of this lookup is not examined. The record starts zeroed, so if nothing is filled
    // in, the message is printed with two empty texts.
    _dbGetLastError(owner, id, &e, 0);
    mask_stored_password(owner, id, &e, nullptr);
    db::post_error_texts(c.ws, db::kQuotedErrorTexts, &e);
    // This stops the run even with trapping on, unlike a negative status above. The texts of e are
    // already freed by post_error_texts.
    return c.fail(ERR_DB_SQL_ERROR);
}

// A list of texts as an n x 1 string array.
int text_column(Call& c, char** list, int count) {
    // Ownership of the list and its texts passes to adopt_texts, so callers must not touch them
    // afterwards, even when this returns an error.
    return c.adopt_texts(list, count, 1);
}

// For the paths on which a list does not become a result. With a count of 0 only the array itself
// is freed.
void free_list(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) free(list[i]);
    free(list);
}

} // namespace

int intrinsic_dbadddatabase(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    const char* spec = db::text(c.arg(0));
    if (!spec) return c.fail(ERR_INPUT1_WRONG_TYPE);
    const int64_t id = _dbAddDatabase(db::owner(ws), spec);
    // A value below 1 is a status in place of a handle. Zero is not in the error table and traps
    // as ERR_DB_UNSPECIFIED.
    if (id < 1) return c.trap_status(int(id));
    // The handle travels as a double and is turned back into an integer by DB_HANDLE in later
    // calls.
    return c.scalar(double(id));
}

// The result is 1 or an error, never 0: a library answer of 0 traps as ERR_DB_UNSPECIFIED.
int intrinsic_dbisdriveravailable(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    const char* name = db::text(c.arg(0));
    if (!name) return c.fail(ERR_INPUT1_WRONG_TYPE);
    const int st = _dbIsDriverAvailable(name);
    if (st == DB_OK) return c.scalar(1);
    return c.trap(st == 0 ? ERR_DB_UNSPECIFIED : db::status_to_error(st));
}

int intrinsic_dbgetdrivers(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    Call c;
    int r;
    if (!db::empty_call(ws, ctx, stack, hash, top, &c, &r)) return r;
    char** list = nullptr;
    int count = 0;
    const int st = _dbGetDrivers(&list, &count);
    // DB_OK with an empty list is a failure too, so a result has at least one row. The status
    // itself is not translated: both cases stop the run with the same error.
    if (st != DB_OK || count < 1) {
        free_list(list, count);
        return c.fail(ERR_DB_NO_DRIVERS);
    }
    return text_column(c, list, count);
}

int intrinsic_dbopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    Call c;
    int r;
    // The number of arguments varies, so they are counted from a marker, and the result goes into
    // the marker's slot instead of over the first argument.
    if (!db::marked_call(ws, ctx, stack, hash, top, 1, 3, DBOPEN, &c, &r)) return r;
    DB_HANDLE(id);
    const char* user = nullptr;
    const char* password = nullptr;
    // The count is tested first because arg(1) lies above top when only the handle was given. An
    // argument left out reaches _dbOpen as null.
    if (c.count() >= 2 && !(user = db::text(c.arg(1)))) return c.fail(ERR_INPUT2_TYPE);
    if (c.count() >= 3 && !(password = db::text(c.arg(2)))) return c.fail(ERR_INPUT3_TYPE);
    const int64_t owner = db::owner(ws);
    const int st = _dbOpen(owner, id, user, password);
    // There are three outcomes: a negative status traps by the table, a positive one is the
    // result, and 0 goes on to fetch the connection's own error.
    if (st < 0) return c.trap_status(st);
    if (st > 0) return c.scalar(st);
    sqlError e{};
    _dbGetLastError(owner, id, &e, 0);
    // The password given in this call is masked as well as the stored one. It is read from the
    // third argument, so this must come before trap, which can release that slot.
    mask_stored_password(owner, id, &e, password);
    // The texts are printed only with trapping off; with it on, the program gets just the error
    // value. Each branch frees them, because post_error_texts does so after printing.
    if (!trap_enabled(ctx))
        db::post_error_texts(ws, kPlainTexts, &e);
    else
        db::free_error(&e);
    return c.trap(ERR_DB_SQL_ERROR);
}

int intrinsic_dbclose(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    return closing(c, _dbClose);
}

int intrinsic_dbremovedatabase(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    return closing(c, _dbRemoveDatabase);
}

int intrinsic_dbcommit(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    return transaction_end(c, _dbCommit);
}

int intrinsic_dbrollback(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    return transaction_end(c, _dbRollback);
}

// Defines a complete handler of one argument. The macro does not care whether the handle names a
// connection or a query, since fn receives it together with the owner key; fn must match IdStatus
// exactly.
#define DB_STATUS_NUMBER(intrinsic, fn)                                                            \
    int intrinsic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,                     \
                  tbbAddressHash* hash, int top) {                                                 \
        DB_FIXED(1);                                                                               \
        return status_number(c, fn);                                                               \
    }

DB_STATUS_NUMBER(intrinsic_dbtransaction, _dbTransaction)
DB_STATUS_NUMBER(intrinsic_dbisopen, _dbIsOpen)
DB_STATUS_NUMBER(intrinsic_dbisopenerror, _dbIsOpenError)
DB_STATUS_NUMBER(intrinsic_dbisvalid, _dbIsValid)
DB_STATUS_NUMBER(intrinsic_dbgetport, _dbGetPort)
DB_STATUS_NUMBER(intrinsic_dbgetnumericalprecpolicy, _dbGetNumericalPrecPolicy)
DB_STATUS_NUMBER(intrinsic_dbqueryseekfirst, _dbQuerySeekFirst)
DB_STATUS_NUMBER(intrinsic_dbqueryseeklast, _dbQuerySeekLast)
DB_STATUS_NUMBER(intrinsic_dbqueryseeknext, _dbQuerySeekNext)
DB_STATUS_NUMBER(intrinsic_dbqueryseekprevious, _dbQuerySeekPrevious)
DB_STATUS_NUMBER(intrinsic_dbqueryisactive, _dbQueryIsActive)
DB_STATUS_NUMBER(intrinsic_dbqueryisforwardonly, _dbQueryIsForwardOnly)
DB_STATUS_NUMBER(intrinsic_dbqueryisselect, _dbQueryIsSelect)
DB_STATUS_NUMBER(intrinsic_dbqueryisvalid, _dbQueryIsValid)
DB_STATUS_NUMBER(intrinsic_dbqueryrows, _dbQueryRows)
DB_STATUS_NUMBER(intrinsic_dbquerycols, _dbQueryCols)
DB_STATUS_NUMBER(intrinsic_dbqueryrowsaffected, _dbQueryGetNumRowsAffected)

#define DB_TEXT_RESULT(intrinsic, fn)                                                              \
    int intrinsic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,                     \
                  tbbAddressHash* hash, int top) {                                                 \
        DB_FIXED(1);                                                                               \
        return text_result(c, fn);                                                                 \
    }

DB_TEXT_RESULT(intrinsic_dbgetdatabasename, _dbGetDatabaseName)
DB_TEXT_RESULT(intrinsic_dbgetdrivername, _dbGetDriverName)
DB_TEXT_RESULT(intrinsic_dbgetpassword, _dbGetPassword)
DB_TEXT_RESULT(intrinsic_dbgethostname, _dbGetHostName)
DB_TEXT_RESULT(intrinsic_dbgetconnectoptions, _dbGetConnectOptions)
DB_TEXT_RESULT(intrinsic_dbgetusername, _dbGetUserName)
DB_TEXT_RESULT(intrinsic_dbquerygetlastquery, _dbQueryGetExecutedQuery)
DB_TEXT_RESULT(intrinsic_dbgetexecutedquery, _dbQueryGetExecutedQuery)
DB_TEXT_RESULT(intrinsic_dbgetconnectionname, _dbGetConnectionName)

#define DB_SET_TEXT(intrinsic, fn)                                                                 \
    int intrinsic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,                     \
                  tbbAddressHash* hash, int top) {                                                 \
        DB_FIXED(2);                                                                               \
        return set_text(c, fn);                                                                    \
    }

DB_SET_TEXT(intrinsic_dbsethostname, _dbSetHostName)
DB_SET_TEXT(intrinsic_dbsetpassword, _dbSetPassword)
DB_SET_TEXT(intrinsic_dbsetusername, _dbSetUserName)
DB_SET_TEXT(intrinsic_dbsetdatabasename, _dbSetDatabaseName)
DB_SET_TEXT(intrinsic_dbsetconnectoptions, _dbSetConnectOptions)

#define DB_SET_INT(intrinsic, fn)                                                                  \
    int intrinsic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,                     \
                  tbbAddressHash* hash, int top) {                                                 \
        DB_FIXED(2);                                                                               \
        return set_int(c, fn);                                                                     \
    }

DB_SET_INT(intrinsic_dbsetport, _dbSetPort)
DB_SET_INT(intrinsic_dbsetnumericalprecpolicy, _dbSetNumericalPrecPolicy)
DB_SET_INT(intrinsic_dbquerysetforwardonly, _dbQuerySetForwardOnly)

int intrinsic_dbhasfeature(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(id);
    int feature;
    if (!db::integer(c.arg(1), &feature)) return c.fail(ERR_INPUT2_TYPE);
    const int st = _dbHasFeature(db::owner(ws), id, feature);
    // As in status_number, 0 is an ordinary result and only a negative status traps.
    return st < 0 ? c.trap_status(st) : c.scalar(st);
}

int intrinsic_dbgettables(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    Call c;
    int r;
    if (!db::marked_call(ws, ctx, stack, hash, top, 1, 2, DBGETTABLES, &c, &r)) return r;
    DB_HANDLE(id);
    // Kept when the call has one argument; a second argument replaces it after rounding.
    int type = 1;
    if (c.count() == 2 && !db::integer(c.arg(1), &type)) return c.fail(ERR_INPUT2_TYPE);
    char** list = nullptr;
    int count = 0;
    const int st = _dbGetTables(db::owner(ws), id, type, &list, &count);
    if (st != DB_OK) {
        // Released before the trap, since trap knows nothing of the list.
        free_list(list, count);
        return c.trap_status(st);
    }
    // Finding no tables is not an error. The missing value is written straight into the result
    // slot, the marker's, and keep then releases the arguments without touching it.
    if (count < 1) {
        value_set_missing(&stack[c.result]);
        return c.keep();
    }
    return text_column(c, list, count);
}

int intrinsic_dbgettableheaders(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(id);
    const char* table = db::text(c.arg(1));
    if (!table) return c.fail(ERR_INPUT2_TYPE);
    char** list = nullptr;
    int count = 0;
    const int st = _dbGetTableHeaders(db::owner(ws), id, table, &list, &count);
    if (st != DB_OK || count < 1) {
        free_list(list, count);
        // Stops the run even with trapping on. An empty list under DB_OK also ends here, with the
        // general error because there is no failure status to translate.
        return c.fail(st != DB_OK ? db::status_to_error(st) : ERR_DB_UNSPECIFIED);
    }
    return text_column(c, list, count);
}

int intrinsic_dbgetprimaryindex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    DB_FIXED(2);
    DB_HANDLE(id);
    const char* table = db::text(c.arg(1));
    if (!table) return c.fail(ERR_INPUT2_TYPE);
    DbPrimaryIndex* index = nullptr;
    const int st = _dbGetPrimaryIndex(db::owner(ws), id, table, &index);
    if (st != DB_OK || !index) {
        // A record that came with a failing status still has to be freed, its two names before the
        // record that holds them.
        if (index) {
            free(index->cursorName);
            free(index->name);
            free(index);
        }
        return c.trap(st != DB_OK ? db::status_to_error(st) : ERR_DB_UNSPECIFIED);
    }
    // text_column needs a malloc'd array of malloc'd texts, so the two names are moved out of the
    // record into such a list, the cursor name in row 1 and the index name in row 2.
    char** texts = static_cast<char**>(malloc(2 * sizeof(char*)));
    if (!texts) {
        // The names still belong to the record at this point, so they are freed with it.
        free(index->cursorName);
        free(index->name);
        free(index);
        return c.fail(ERR_NO_MEMORY);
    }
    texts[0] = index->cursorName;
    texts[1] = index->name;
    // Only the record goes: the names now belong to texts, and adopt_texts frees them.
    free(index);
    return text_column(c, texts, 2);
}

namespace {

// The number of an error record: its number when it describes an error.
int error_number(Call& c, int st, const sqlError& e) {
    // A failed lookup stops the run and does not trap, so it cannot be mistaken for an error
    // number that was looked up.
    if (st != DB_OK) return c.fail(db::status_to_error(st));
    // The flag decides, not the number: a record that describes no error gives 0 whatever its
    // number field holds.
    return c.scalar(e.isValid ? e.number : 0);
}

// The two texts of an error record as a 2 x 1 string array.
int error_texts(Call& c, int st, sqlError& e) {
    // This function takes over the texts of e on every path, so its callers must not free them
    // after the call.
    if (st != DB_OK) {
        db::free_error(&e);
        return c.fail(db::status_to_error(st));
    }
    char** texts = static_cast<char**>(malloc(2 * sizeof(char*)));
    if (!texts) {
        db::free_error(&e);
        return c.fail(ERR_NO_MEMORY);
    }
    // An absent text becomes an allocated empty one, because adopt_texts frees each element. From
    // here on texts owns both strings.
    texts[0] = e.databaseText ? e.databaseText : strdup("");
    texts[1] = e.driverText ? e.driverText : strdup("");
    if (!texts[0] || !texts[1]) {
        // Frees whichever of the two exists. The texts of e are among them, so free_error must not
        // be called here as well.
        free(texts[0]);
        free(texts[1]);
        free(texts);
        return c.fail(ERR_NO_MEMORY);
    }
    return text_column(c, texts, 2);
}

} // namespace

int intrinsic_dbgetlasterrornum(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(id);
    sqlError e{};
    const int st = _dbGetLastError(db::owner(ws), id, &e, 1);
    // Only the texts are freed and cleared; error_number still reads isValid and number from the
    // record.
    db::free_error(&e);
    return error_number(c, st, e);
}

int intrinsic_dbgetlasterrortext(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top) {
    DB_FIXED(1);
    DB_HANDLE(id);
    sqlError e{};
    const int64_t owner = db::owner(ws);
    const int st = _dbGetLastError(owner, id, &e, 0);
    // The masking must precede error_texts, which copies the texts into the result and frees them.
    // With any other status the texts are only freed, so there is nothing to mask.
    if (st == DB_OK) mask_stored_password(owner, id, &e, nullptr);
    return error_texts(c, st, e);
}

int intrinsic_dbquerygetlasterrornum(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                     tbbAddressHash* hash, int top) {
    Call c;
    int r;
    // There are no arguments to release, and the result goes into the slot above top that
    // empty_call has prepared.
    if (!db::empty_call(ws, ctx, stack, hash, top, &c, &r)) return r;
    sqlError e{};
    // No handle is involved, so the error comes from what the library keeps under this workspace's
    // owner key.
    const int st = _dbQueryGetLastError(db::owner(ws), &e, 1);
    db::free_error(&e);
    return error_number(c, st, e);
}

int intrinsic_dbquerygetlasterrortext(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                      tbbAddressHash* hash, int top) {
    Call c;
    int r;
    if (!db::empty_call(ws, ctx, stack, hash, top, &c, &r)) return r;
    sqlError e{};
    const int st = _dbQueryGetLastError(db::owner(ws), &e, 0);
    return error_texts(c, st, e);
}
