// The flat function interface of the database access library libdbq: SQL
// connections and queries kept per owner key, reached through 64-bit ids,
// with texts as NUL-terminated local 8-bit strings and malloc'd results that
// the caller frees. libdbq_stubs exports the same names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// An error as the library reports it; the caller allocates the record and
// frees the two texts.
typedef struct sqlError {
    int32_t number;
    int32_t isValid;
    char* databaseText;
    char* driverText;
    int32_t type; // 0 none, 1 connection, 2 statement, 3 transaction, 4 unknown
} sqlError;

// The result of a fetch: rows x cols elements row by row, 8-byte numbers or
// malloc'd text pointers.
typedef struct DbFetchResult {
    void* data;
    int32_t rows;
    int32_t cols;
    int32_t filled;
    int32_t status;
} DbFetchResult;

// The primary index of a table: two malloc'd texts.
typedef struct DbPrimaryIndex {
    char* cursorName;
    char* name;
} DbPrimaryIndex;

// Status codes of the interface.
enum DbResultCode {
    DB_OK = 1,
    DB_FALSE = 0,
    DB_NO_DRIVER = -1,
    DB_NO_CONNECTION = -2,
    DB_NOT_OPEN = -3,
    DB_NO_TABLE = -4,
    DB_FAILED = -5,
    DB_INACTIVE = -6,
    DB_ACTIVE = -7,
    DB_NOT_SELECT = -8,
    DB_NO_ROWS = -10,
    DB_BAD_COLUMN_NAME = -11,
    DB_INCOMPLETE = -12,
    DB_NO_QUERY = -13,
    DB_BAD_FIELD = -14,
    DB_BAD_FIELD_TYPE = -15,
    DB_NO_INSERT_ID = -16,
    DB_BAD_SETTING = -18,
    DB_DISABLED = -19,
    DB_NO_MEMORY = -20,
};

// Field-access results: the engine's type codes of a string and a matrix.
enum { DB_FIELD_TEXT = 13, DB_FIELD_NUMBER = 6 };
// The fetch result type that asks for texts (the engine's string array).
enum { DB_FETCH_TEXTS = 15 };

// Owners and lists.
void _dbClearAll(int64_t owner);
void _dbFreeDBQ(int64_t owner);
void _dbFreeList(char** list);

// Drivers.
int _dbIsDriverAvailable(const char* driver);
int _dbGetDrivers(char*** list, int* count);

// Connections.
int64_t _dbAddDatabase(int64_t owner, const char* spec);
int _dbRemoveDatabase(int64_t owner, int64_t id);
int _dbClose(int64_t owner, int64_t id);
int _dbOpen(int64_t owner, int64_t id, const char* user, const char* password);
int _dbCommit(int64_t owner, int64_t id);
int _dbRollback(int64_t owner, int64_t id);
int _dbTransaction(int64_t owner, int64_t id);
int _dbIsOpen(int64_t owner, int64_t id);
int _dbIsOpenError(int64_t owner, int64_t id);
int _dbIsValid(int64_t owner, int64_t id);
int _dbGetConnectOptions(int64_t owner, int64_t id, char** text, int* length);
int _dbGetConnectionName(int64_t owner, int64_t id, char** text, int* length);
int _dbGetDatabaseName(int64_t owner, int64_t id, char** text, int* length);
int _dbGetDriverName(int64_t owner, int64_t id, char** text, int* length);
int _dbGetHostName(int64_t owner, int64_t id, char** text, int* length);
int _dbGetPassword(int64_t owner, int64_t id, char** text, int* length);
int _dbGetUserName(int64_t owner, int64_t id, char** text, int* length);
int _dbGetPort(int64_t owner, int64_t id);
int _dbGetNumericalPrecPolicy(int64_t owner, int64_t id);
int _dbSetConnectOptions(int64_t owner, int64_t id, const char* text);
int _dbSetDatabaseName(int64_t owner, int64_t id, const char* text);
int _dbSetHostName(int64_t owner, int64_t id, const char* text);
int _dbSetPassword(int64_t owner, int64_t id, const char* text);
int _dbSetUserName(int64_t owner, int64_t id, const char* text);
int _dbSetPort(int64_t owner, int64_t id, int port);
int _dbSetNumericalPrecPolicy(int64_t owner, int64_t id, int policy);
int _dbGetTables(int64_t owner, int64_t id, int type, char*** list, int* count);
int _dbGetTableHeaders(int64_t owner, int64_t id, const char* table, char*** list, int* count);
int _dbGetPrimaryIndex(int64_t owner, int64_t id, const char* table, DbPrimaryIndex** index);
int _dbHasFeature(int64_t owner, int64_t id, int feature);
int _dbGetLastError(int64_t owner, int64_t id, sqlError* error, int flag);

// Queries.
int _dbCreateQuery(int64_t owner, int64_t id, int execute, const char* const* statements,
                   int statement_count, const char* const* values, int rows, int cols,
                   sqlError* error);
int _dbQueryPrepare(int64_t owner, int64_t query, const char* statement);
int _dbQueryAddBindValue(int64_t owner, int64_t query, const char* value);
int _dbQueryBindValueByPos(int64_t owner, int64_t query, int position, const char* value);
int _dbQueryBindValueByVal(int64_t owner, int64_t query, const char* name, const char* value);
int _dbQueryGetBoundValueByPos(int64_t owner, int64_t query, int position, char** text,
                               int* length);
int _dbQueryGetBoundValueByVal(int64_t owner, int64_t query, const char* name, char** text,
                               int* length);
int _dbQueryGetBoundValues(int64_t owner, int64_t query, char*** pairs, int* count);
int _dbQueryExecPrepared(int64_t owner, int64_t query);
int _dbQueryGetExecutedQuery(int64_t owner, int64_t query, char** text, int* length);
int _dbQueryGetLastQuery(int64_t owner, int64_t query, char** text, int* length);
int _dbQueryGetLastInsertId(int64_t owner, int64_t query, char** text, int* length);
int _dbQueryGetLastError(int64_t owner, sqlError* error, int flag);
int _dbQuerySeek(int64_t owner, int64_t query, int row, int relative);
int _dbQuerySeekFirst(int64_t owner, int64_t query);
int _dbQuerySeekLast(int64_t owner, int64_t query);
int _dbQuerySeekNext(int64_t owner, int64_t query);
int _dbQuerySeekPrevious(int64_t owner, int64_t query);
int _dbQueryGetPosition(int64_t owner, int64_t query);
int _dbQueryCols(int64_t owner, int64_t query);
int _dbQueryRows(int64_t owner, int64_t query);
int _dbQueryGetNumRowsAffected(int64_t owner, int64_t query);
int _dbQuerySetForwardOnly(int64_t owner, int64_t query, int flag);
int _dbQueryIsForwardOnly(int64_t owner, int64_t query);
int _dbQueryIsActive(int64_t owner, int64_t query);
int _dbQueryIsSelect(int64_t owner, int64_t query);
int _dbQueryIsValid(int64_t owner, int64_t query);
int _dbQueryIsNull(int64_t owner, int64_t query, int column);
int _dbQueryGetFieldByIndex(int64_t owner, int64_t query, int column, char** text, int* length,
                            double* number);
int _dbQueryGetFieldByName(int64_t owner, int64_t query, const char* name, char** text, int* length,
                           double* number);
DbFetchResult _dbQueryFetchOne(int64_t owner, int64_t query, int type, const char* const* columns);
DbFetchResult _dbQueryFetchAll(int64_t owner, int64_t query, int type, const char* const* columns);
int _dbQueryNextResult(int64_t owner, int64_t query);
int _dbQueryDelete(int64_t owner, int64_t query);
int _dbQueryClear(int64_t owner, int64_t query);
int _dbQueryFinish(int64_t owner, int64_t query);

#ifdef __cplusplus
}
#endif
