// libdbq's queries: creation with statements and bound values, single and
// batch execution, preparing and binding, bound values read back, moving
// through the result, the query's state and counts, its error, and deleting,
// clearing and finishing it.
#include <QMap>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QVariant>

#include <cstdlib>

#include "dbq_private.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// A text value as the queries bind it: a null pointer binds a null text,
// which the drivers take for SQL NULL.
QVariant bind_text(const char* value) {
    return value ? QVariant(QString::fromLocal8Bit(value)) : QVariant(QString());
}

// Runs f on the query while the library lock is held, so the pointer from getQuery stays good for
// the whole call. The lock is not recursive: f must not call an export that takes it again. For an
// unknown id f does not run.
template <class F> int with_query(int64_t owner, int64_t id, F&& f) {
    Lock lock(dbq_library_lock());
    QSqlQuery* q = dbq_owner(owner).getQuery(id);
    if (!q) return DB_NO_QUERY;
    return f(*q);
}

// Navigation: -6 inactive, -8 not a SELECT, -5 when the move met an error,
// else whether it stands on a row.
template <class F> int navigate(int64_t owner, int64_t id, F&& move) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlQuery* q = r.getQuery(id);
    if (!q) return DB_NO_QUERY;
    if (!q->isActive()) return DB_INACTIVE;
    if (!q->isSelect()) return DB_NOT_SELECT;
    // A false move means either no more rows or an error, so the error is asked for before the
    // result is trusted.
    const bool moved = move(*q);
    if (dbq_step_failed(r, *q)) return DB_FAILED;
    return moved ? DB_OK : DB_FALSE;
}

// Leaves the failure in both places a caller can look: the registry's last query error and the
// caller's own record. record must not be null, since fillError clears it unconditionally; flag 0
// makes it copy the texts as well.
int fail_create(DBQ& r, const QSqlError& error, sqlError* record, int status) {
    r.setLastQueryError(error);
    fillError(record, error, 0);
    return status;
}

} // namespace

// A failed run answers DB_FALSE, not DB_FAILED, and its details go to the registry. A successful
// run leaves an earlier error there.
int dbq_exec_prepared(DBQ& r, QSqlQuery& q) {
    if (q.exec()) return DB_OK;
    r.setLastQueryError(q.lastError());
    return DB_FALSE;
}

bool dbq_step_failed(DBQ& r, const QSqlQuery& q) {
    // The driver keeps the error of a failed step until the next execution,
    // and a step that failed leaves the query after its last row, which
    // otherwise reads as the end of the result.
    const QSqlError e = q.lastError();
    if (e.type() == QSqlError::NoError) return false;
    r.setLastQueryError(e);
    return true;
}

// Counts affected rows for a statement that is not a SELECT, with the driver's -1 for "unknown"
// turned into 0. For a SELECT it takes the driver's size, or else walks to the last row.
int dbq_rows(DBQ& r, QSqlQuery& q) {
    if (!q.isSelect()) return q.numRowsAffected() < 0 ? 0 : q.numRowsAffected();
    if (q.size() >= 0) return q.size();
    // Counting by hand has to move backwards afterwards, which a forward-only query cannot do, so
    // 0 is given when the driver reports no size.
    if (q.isForwardOnly()) return 0;
    const int at = q.at();
    // On an empty result first() fails and n stays 0. at() counts from 0: on the last of 5 rows it
    // gives 4, so n is 5.
    const bool reached = q.first() && q.last();
    const int n = reached ? q.at() + 1 : 0;
    // A count that stopped at an error counts only the rows before it.
    if (dbq_step_failed(r, q)) return DB_FAILED;
    // The count moved the query; this returns it to the row it stood on.
    q.seek(at);
    return n;
}

void dbq_finish(QSqlQuery& q) {
    q.finish();
}

extern "C" {

// Prepares and, with execute above 0, runs the statements on connection id, then registers the
// query and returns its id. One statement with several rows of values runs as a batch; otherwise
// the statements run in turn, each with its own row. A failed run registers nothing.
int _dbCreateQuery(int64_t owner, int64_t id, int execute, const char* const* statements,
                   int statement_count, const char* const* values, int rows, int cols,
                   sqlError* error) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlDatabase db = r.getDatabase(id);
    // No driver is involved yet, so the error is made here. Its type NoError leaves the record's
    // isValid at 0, and the message travels as the database text.
    if (!db.isValid())
        return fail_create(r, QSqlError(QString(), "Database is invalid.", QSqlError::NoError),
                           error, DB_NO_CONNECTION);
    if (!db.isOpen())
        return fail_create(r,
                           QSqlError(QString(), "Database is not open. Please dbOpen() first.",
                                     QSqlError::NoError),
                           error, DB_NOT_OPEN);
    // This function owns q until addQuery takes it, so each failing return below deletes it first.
    auto* q = new QSqlQuery(db);
    // Set before anything runs, because the mode cannot be changed on an active query. A caller
    // who wants to move backwards creates with execute 0 and switches it off through
    // _dbQuerySetForwardOnly.
    q->setForwardOnly(true);
    // The values lie row after row: with 3 columns, row 2 and column 1 is element 7. The 64-bit
    // product keeps a large table from overflowing int.
    auto value_at = [&](int row, int col) -> const char* {
        return values ? values[int64_t(row) * cols + col] : nullptr;
    };
    if (statements && statement_count == 1 && rows > 1) {
        const char* text = statements[0];
        if (text && *text) {
            const bool prepared = q->prepare(QString::fromLocal8Bit(text));
            // A statement that does not prepare keeps the prepare's error:
            // executing it would only say that there is no statement.
            const QSqlError prepare_error = q->lastError();
            for (int c = 0; c < cols; ++c) {
                // execBatch takes one list per placeholder, so rows are turned into columns: 3
                // rows of 2 values become 2 lists of 3.
                QVariantList column;
                for (int row = 0; row < rows; ++row) column << bind_text(value_at(row, c));
                q->addBindValue(column);
            }
            if (execute > 0 && !(prepared && q->execBatch())) {
                // Copied before the delete, since the query holds the error.
                const QSqlError e = prepared ? q->lastError() : prepare_error;
                delete q;
                return fail_create(r, e, error, DB_FAILED);
            }
        }
    } else if (statements) {
        // The statements share one QSqlQuery and each prepare replaces the one before, so the
        // caller is left with the last statement's result. A skipped empty text still uses up its
        // index, which keeps later statements paired with their own rows.
        for (int i = 0; i < statement_count; ++i) {
            const char* text = statements[i];
            if (!text || !*text) continue;
            const bool prepared = q->prepare(QString::fromLocal8Bit(text));
            const QSqlError prepare_error = q->lastError();
            if (cols > 0 && rows > 0) {
                // Once the rows run out, the last one serves the remaining statements: with 2
                // rows, statements 0, 1 and 2 take rows 0, 1 and 1.
                const int row = i < rows - 1 ? i : rows - 1;
                for (int c = 0; c < cols; ++c) q->addBindValue(bind_text(value_at(row, c)));
            }
            if (execute > 0 && !(prepared && q->exec())) {
                const QSqlError e = prepared ? q->lastError() : prepare_error;
                delete q;
                return fail_create(r, e, error, DB_FAILED);
            }
        }
    }
    // From here on the registry owns q and deletes it with its id or its connection.
    return int(r.addQuery(id, q));
}

int _dbQueryPrepare(int64_t owner, int64_t query, const char* statement) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        return q.prepare(dbq_text(statement)) ? DB_OK : DB_FALSE;
    });
}

// Fills the next positional placeholder, so calls must come in the order of the placeholders.
int _dbQueryAddBindValue(int64_t owner, int64_t query, const char* value) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        q.addBindValue(bind_text(value));
        return DB_OK;
    });
}

int _dbQueryBindValueByPos(int64_t owner, int64_t query, int position, const char* value) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        // Callers count positions from 1 and Qt from 0: position 1 binds placeholder 0.
        if (position < 1) return int(DB_FAILED);
        q.bindValue(position - 1, bind_text(value));
        return int(DB_OK);
    });
}

int _dbQueryBindValueByVal(int64_t owner, int64_t query, const char* name, const char* value) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        // The name goes to Qt as given, so it needs the placeholder's leading colon, as in ":id".
        q.bindValue(dbq_text(name), bind_text(value));
        return DB_OK;
    });
}

int _dbQueryGetBoundValueByPos(int64_t owner, int64_t query, int position, char** text,
                               int* length) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        if (position < 1 || position > q.boundValues().size()) return int(DB_FAILED);
        return dbq_give_text(q.boundValue(position - 1).toString(), text, length);
    });
}

int _dbQueryGetBoundValueByVal(int64_t owner, int64_t query, const char* name, char** text,
                               int* length) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        // An unknown name and a bound null both turn into an empty text, given back with length 1
        // and DB_OK.
        return dbq_give_text(q.boundValue(dbq_text(name)).toString(), text, length);
    });
}

// Gives a flat array in which each name is followed by its value, in the map's name order. count
// is the number of pairs, so 3 pairs mean 6 texts. With nothing bound, pairs is left as it was.
int _dbQueryGetBoundValues(int64_t owner, int64_t query, char*** pairs, int* count) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        const QMap<QString, QVariant> bound = q.boundValues();
        if (bound.isEmpty()) {
            *count = 0;
            return int(DB_NO_ROWS);
        }
        *count = int(bound.size());
        // Zeroed, so if a copy below runs out of memory the entries not yet reached are null.
        char** array = static_cast<char**>(calloc(size_t(bound.size()) * 2, sizeof(char*)));
        if (!array) return int(DB_NO_MEMORY);
        *pairs = array;
        int i = 0;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
            // With empty_is_null false an empty text is still copied, so a null here means that
            // memory ran out.
            array[i] = dbq_copy(it.key(), false);
            if (!array[i++]) return int(DB_NO_MEMORY);
            array[i] = dbq_copy(it.value().toString(), false);
            if (!array[i++]) return int(DB_NO_MEMORY);
        }
        return int(DB_OK);
    });
}

// Does without with_query because dbq_exec_prepared needs the DBQ to record a failure.
int _dbQueryExecPrepared(int64_t owner, int64_t query) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlQuery* q = r.getQuery(query);
    if (!q) return DB_NO_QUERY;
    return dbq_exec_prepared(r, *q);
}

// This text can differ from the one given to prepare, as Qt may rewrite the placeholders for the
// driver; _dbQueryGetLastQuery gives the text as it was passed.
int _dbQueryGetExecutedQuery(int64_t owner, int64_t query, char** text, int* length) {
    return with_query(owner, query,
                      [&](QSqlQuery& q) { return dbq_give_text(q.executedQuery(), text, length); });
}

int _dbQueryGetLastQuery(int64_t owner, int64_t query, char** text, int* length) {
    return with_query(owner, query,
                      [&](QSqlQuery& q) { return dbq_give_text(q.lastQuery(), text, length); });
}

int _dbQueryGetLastInsertId(int64_t owner, int64_t query, char** text, int* length) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        const QVariant id = q.lastInsertId();
        if (!id.isValid()) return int(DB_NO_INSERT_ID);
        return dbq_give_text(id.toString(), text, length);
    });
}

// The error is kept per owner, not per query, so it belongs to whichever query failed last. A flag
// other than 0 leaves both texts null.
int _dbQueryGetLastError(int64_t owner, sqlError* error, int flag) {
    Lock lock(dbq_library_lock());
    fillError(error, dbq_owner(owner).lastQueryError(), flag);
    return DB_OK;
}

int _dbQuerySeek(int64_t owner, int64_t query, int row, int relative) {
    return navigate(owner, query, [&](QSqlQuery& q) {
        // Qt's absolute seek puts every negative row before the first one;
        // row -2 names the place after the last row, reached past the last.
        if (row == QSql::AfterLastRow && relative == 0) {
            // Stepping on from the last row is what puts the query after it. It then stands on no
            // row, hence false, which navigate reports as DB_FALSE.
            if (q.last()) q.next();
            return false;
        }
        // An absolute row counts from 1 here and from 0 in Qt: row 3 seeks index 2, and row 0
        // becomes -1, the place before the first row.
        return q.seek(row >= 0 ? row - 1 : row, relative != 0);
    });
}
int _dbQuerySeekFirst(int64_t owner, int64_t query) {
    return navigate(owner, query, [](QSqlQuery& q) { return q.first(); });
}
int _dbQuerySeekLast(int64_t owner, int64_t query) {
    return navigate(owner, query, [](QSqlQuery& q) { return q.last(); });
}
int _dbQuerySeekNext(int64_t owner, int64_t query) {
    return navigate(owner, query, [](QSqlQuery& q) { return q.next(); });
}
int _dbQuerySeekPrevious(int64_t owner, int64_t query) {
    return navigate(owner, query, [](QSqlQuery& q) { return q.previous(); });
}

int _dbQueryGetPosition(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) {
        if (!q.isActive()) return int(DB_INACTIVE);
        // Negative places pass unchanged, -1 before the first row and -2 after the last; Qt's
        // index 0 is reported as row 1.
        return q.at() < 0 ? q.at() : q.at() + 1;
    });
}

int _dbQueryCols(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) {
        return q.isActive() ? q.record().count() : int(DB_INACTIVE);
    });
}

int _dbQueryRows(int64_t owner, int64_t query) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlQuery* q = r.getQuery(query);
    if (!q) return DB_NO_QUERY;
    return q->isActive() ? dbq_rows(r, *q) : int(DB_INACTIVE);
}

int _dbQueryGetNumRowsAffected(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) {
        // Unlike dbq_rows, this passes on the driver's -1 for an unknown number.
        return q.isActive() ? q.numRowsAffected() : int(DB_INACTIVE);
    });
}

int _dbQuerySetForwardOnly(int64_t owner, int64_t query, int flag) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        if (q.isActive()) return int(DB_ACTIVE);
        q.setForwardOnly(flag != 0);
        // Read back, so that the answer tells whether the setting took hold.
        return q.isForwardOnly() == (flag != 0) ? int(DB_OK) : int(DB_FALSE);
    });
}

int _dbQueryIsForwardOnly(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) { return q.isForwardOnly() ? 1 : 0; });
}
int _dbQueryIsActive(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) { return q.isActive() ? 1 : 0; });
}
int _dbQueryIsSelect(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) { return q.isSelect() ? 1 : 0; });
}
int _dbQueryIsValid(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) { return q.isValid() ? 1 : 0; });
}
int _dbQueryIsNull(int64_t owner, int64_t query, int column) {
    return with_query(owner, query, [&](QSqlQuery& q) {
        // Asked of the present record, so that no row or no such column reads
        // as null without Qt warning about it.
        if (!q.isValid()) return 1;
        const QSqlRecord rec = q.record();
        // Columns count from 1. The range is tested first, so isNull is asked only about fields
        // that exist.
        return column < 1 || column > rec.count() || rec.isNull(column - 1) ? 1 : 0;
    });
}

int _dbQueryNextResult(int64_t owner, int64_t query) {
    // A driver without multiple result sets answers 0, just as when no further result is left.
    return with_query(owner, query, [](QSqlQuery& q) { return q.nextResult() ? 1 : 0; });
}

int _dbQueryDelete(int64_t owner, int64_t query) {
    Lock lock(dbq_library_lock());
    return dbq_owner(owner).removeQuery(query) ? DB_OK : DB_NO_QUERY;
}

// The id stays registered and can be prepared anew; _dbQueryDelete is what ends it.
int _dbQueryClear(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) {
        q.clear();
        return DB_OK;
    });
}

int _dbQueryFinish(int64_t owner, int64_t query) {
    return with_query(owner, query, [](QSqlQuery& q) {
        dbq_finish(q);
        return DB_OK;
    });
}

} // extern "C"
