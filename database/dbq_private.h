// Inside libdbq: the per-owner registry DBQ, the owner table and its lock,
// and the text helpers that every part of the interface shares.
#pragma once

#include <QHash>
#include <QMultiHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include "dbq.h"

// The record that copies of one DBQ share.
struct DBQData {
    QHash<qint64, QString> connections; // connection id -> Qt SQL connection name
    // connection id -> a handle to it, taken on the thread that added it: Qt
    // SQL hands a connection out by name only to that thread, while every
    // export, on whatever thread it is called, runs under the library lock.
    QHash<qint64, QSqlDatabase> handles;
    QHash<qint64, QSqlQuery*> queries; // query id -> the query object (owned)
    QMultiHash<qint64, qint64> links;  // connection id -> its query ids
    QHash<QString, int> names;         // lower-cased name -> code
    QSqlError last_query_error;
    QHash<qint64, QSqlError> open_errors; // connection id -> why libdbq refused to open it
    std::mutex connections_lock, queries_lock, links_lock;
    ~DBQData();
};

class DBQ {
  public:
    DBQ();
    ~DBQ();
    DBQ(const DBQ&) = default;
    DBQ& operator=(const DBQ&) = default;

    qint64 addDatabase(const QString& name);
    bool isDatabaseExists(qint64 id) const;
    QSqlDatabase getDatabase(qint64 id) const;
    void closeDatabase(qint64 id);
    void removeDatabase(qint64 id);
    void removeQueries(qint64 connection);
    qint64 addQuery(qint64 connection, QSqlQuery* query);
    QSqlQuery* getQuery(qint64 id) const;
    bool isQueryExists(qint64 id) const;
    bool removeQuery(qint64 id);
    qint64 getQueryDatabaseId(qint64 query) const;
    // Why libdbq itself refused to open a connection that its driver opened
    // (an invalid error clears it).
    void setOpenError(qint64 id, const QSqlError& error);
    QSqlError openError(qint64 id) const;
    void setLastQueryError(const QSqlError& error);
    QSqlError lastQueryError() const;
    int lookupEnum(const QString& name) const;
    void clear();

  private:
    std::shared_ptr<DBQData> d;
};

// The library lock: every export holds it for its whole run.
std::mutex& dbq_library_lock();
// The owner's registry, made empty when the owner has none; the caller holds
// the library lock.
DBQ& dbq_owner(int64_t owner);

QString createRandomString(int count);
void fillError(sqlError* record, const QSqlError& error, int flag);

// A NUL-terminated local 8-bit text as a QString; null gives an empty text.
QString dbq_text(const char* text);
// A malloc'd local 8-bit copy: 1, or -20 with *text null (length still set).
int dbq_give_text(const QString& value, char** text, int* length);
// A malloc'd array of malloc'd texts: 1 (an empty list leaves *list alone), or -20.
int dbq_give_list(const QStringList& values, char*** list, int* count);
// A malloc'd local 8-bit copy, or null (also for an empty text when
// empty_is_null is set).
char* dbq_copy(const QString& value, bool empty_is_null);

// The lock-free forms of exports that other exports use inside.
// _dbQueryExecPrepared: 1, or 0 with the query's error kept as the owner's.
int dbq_exec_prepared(DBQ& registry, QSqlQuery& query);
// Whether the query's last move ended in an error rather than at the end of
// its rows (a damaged file, a lost connection); the error is then kept as the
// owner's last query error.
bool dbq_step_failed(DBQ& registry, const QSqlQuery& query);
// _dbQueryRows of an active query: -5 when counting the rows met an error.
int dbq_rows(DBQ& registry, QSqlQuery& query);
void dbq_finish(QSqlQuery& query);
