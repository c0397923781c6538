// libdbq_stubs: every function of the database interface, doing nothing and
// returning -19 (the database functions are disabled), so that a program
// bound to these names runs without a database or its drivers.
#include "dbq.h"

extern "C" {

// The void functions have no return value to carry DB_DISABLED, so a caller gets no sign that they
// did nothing.
void _dbClearAll(int64_t) {}

void _dbFreeDBQ(int64_t) {}

// None of the functions here allocates a list, so there is none of theirs to release. A list
// allocated elsewhere and passed in stays allocated.
void _dbFreeList(char**) {}

// The code is negative and therefore true in a C condition. A yes-or-no question such as this one
// has to be tested for a positive value: a bare if (_dbIsDriverAvailable(name)) would take the
// branch on -19.
int _dbIsDriverAvailable(const char*) {
    return DB_DISABLED;
}

// The output pointers are not written. A caller has to look at the return value first, because the
// list and the count still hold whatever they held before the call.
int _dbGetDrivers(char***, int*) {
    return DB_DISABLED;
}

// The handle and the error share one return value. DB_DISABLED widens to int64_t with its sign, so
// it is still -19 and a test for a negative handle finds it.
int64_t _dbAddDatabase(int64_t, const char*) {
    return DB_DISABLED;
}

int _dbRemoveDatabase(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbClose(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbOpen(int64_t, int64_t, const char*, const char*) {
    return DB_DISABLED;
}

int _dbCommit(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbRollback(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbTransaction(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbIsOpen(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbIsOpenError(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbIsValid(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbGetConnectOptions(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetConnectionName(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetDatabaseName(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetDriverName(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetHostName(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetPassword(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetUserName(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbGetPort(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbGetNumericalPrecPolicy(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbSetConnectOptions(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbSetDatabaseName(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbSetHostName(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbSetPassword(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbSetUserName(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbSetPort(int64_t, int64_t, int) {
    return DB_DISABLED;
}

int _dbSetNumericalPrecPolicy(int64_t, int64_t, int) {
    return DB_DISABLED;
}

int _dbGetTables(int64_t, int64_t, int, char***, int*) {
    return DB_DISABLED;
}

int _dbGetTableHeaders(int64_t, int64_t, const char*, char***, int*) {
    return DB_DISABLED;
}

int _dbGetPrimaryIndex(int64_t, int64_t, const char*, DbPrimaryIndex**) {
    return DB_DISABLED;
}

int _dbHasFeature(int64_t, int64_t, int) {
    return DB_DISABLED;
}

// The sqlError is left unfilled, so the return code alone tells the reason, and the structure must
// not be read as if it had been set.
int _dbGetLastError(int64_t, int64_t, sqlError*, int) {
    return DB_DISABLED;
}

int _dbCreateQuery(int64_t, int64_t, int, const char* const*, int, const char* const*, int, int,
                   sqlError*) {
    return DB_DISABLED;
}

int _dbQueryPrepare(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbQueryAddBindValue(int64_t, int64_t, const char*) {
    return DB_DISABLED;
}

int _dbQueryBindValueByPos(int64_t, int64_t, int, const char*) {
    return DB_DISABLED;
}

int _dbQueryBindValueByVal(int64_t, int64_t, const char*, const char*) {
    return DB_DISABLED;
}

int _dbQueryGetBoundValueByPos(int64_t, int64_t, int, char**, int*) {
    return DB_DISABLED;
}

int _dbQueryGetBoundValueByVal(int64_t, int64_t, const char*, char**, int*) {
    return DB_DISABLED;
}

int _dbQueryGetBoundValues(int64_t, int64_t, char***, int*) {
    return DB_DISABLED;
}

int _dbQueryExecPrepared(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryGetExecutedQuery(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbQueryGetLastQuery(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbQueryGetLastInsertId(int64_t, int64_t, char**, int*) {
    return DB_DISABLED;
}

int _dbQueryGetLastError(int64_t, sqlError*, int) {
    return DB_DISABLED;
}

int _dbQuerySeek(int64_t, int64_t, int, int) {
    return DB_DISABLED;
}

int _dbQuerySeekFirst(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQuerySeekLast(int64_t, int64_t) {
    return DB_DISABLED;
}

// A loop that runs while this result is nonzero would not end, since -19 counts as true each time.
// The loop has to continue on a positive result only.
int _dbQuerySeekNext(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQuerySeekPrevious(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryGetPosition(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryCols(int64_t, int64_t) {
    return DB_DISABLED;
}

// As a signed loop bound -19 gives no passes, but converted to a 64-bit size_t it becomes 2^64 -
// 19, so the sign must be checked before the count sizes an allocation.
int _dbQueryRows(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryGetNumRowsAffected(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQuerySetForwardOnly(int64_t, int64_t, int) {
    return DB_DISABLED;
}

int _dbQueryIsForwardOnly(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryIsActive(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryIsSelect(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryIsValid(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryIsNull(int64_t, int64_t, int) {
    return DB_DISABLED;
}

int _dbQueryGetFieldByIndex(int64_t, int64_t, int, char**, int*, double*) {
    return DB_DISABLED;
}

int _dbQueryGetFieldByName(int64_t, int64_t, const char*, char**, int*, double*) {
    return DB_DISABLED;
}

// The result is returned by value, so the code travels in status. The empty braces initialise the
// whole structure first, so that the members other than status are not returned with indeterminate
// contents.
DbFetchResult _dbQueryFetchOne(int64_t, int64_t, int, const char* const*) {
    DbFetchResult r{};
    r.status = DB_DISABLED;
    return r;
}

DbFetchResult _dbQueryFetchAll(int64_t, int64_t, int, const char* const*) {
    DbFetchResult r{};
    r.status = DB_DISABLED;
    return r;
}

int _dbQueryNextResult(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryDelete(int64_t, int64_t) {
    return DB_DISABLED;
}

int _dbQueryClear(int64_t, int64_t) {
    return DB_DISABLED;
}

// Returns the error code although there was nothing to finish, so clean-up code that treats a
// negative result as a failure will see one here as well.
int _dbQueryFinish(int64_t, int64_t) {
    return DB_DISABLED;
}

} // extern "C"
