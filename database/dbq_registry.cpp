// libdbq's registry: the owner table, the per-owner DBQ with its connection,
// query and link tables and its name-to-code table, the id counters, the
// error records and the exports that manage owners and lists.
#include <QCoreApplication>
#include <QDebug>
#include <QSqlDriver>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "dbq_private.h"

namespace {

// Ids are library-wide and never reused while the library is loaded; they
// change only under the library lock.
qint64 g_connection_counter = 0;
// Counters are raised before use, so the first id is 1 and 0 stays free to mean "none".
qint64 g_query_counter = 0;

// The owner table lives as long as the process: registries left at exit are
// not destroyed, so that no Qt SQL object is touched after Qt's own statics
// are gone.
std::unordered_map<int64_t, DBQ>& owner_table() {
    static auto* table = new std::unordered_map<int64_t, DBQ>;
    return *table;
}

// The order carries the meaning: the DBQ constructor numbers these names by position, from
// Transactions at 0 to MultipleResultSets at 13, which matches QSqlDriver::DriverFeature.
// Inserting or moving a name changes the codes after it.
const char* const kFeatureNames[] = {"Transactions",
                                     "QuerySize",
                                     "BLOB",
                                     "Unicode",
                                     "PreparedQueries",
                                     "NamedPlaceholders",
                                     "PositionalPlaceholders",
                                     "LastInsertId",
                                     "BatchOperations",
                                     "SimpleLocking",
                                     "LowPrecisionNumbers",
                                     "EventNotifications",
                                     "FinishQuery",
                                     "MultipleResultSets"};

struct NameCode {
    const char* name;
    int code;
};
// Names whose codes do not follow their position. They must be written in lower case, because they
// are stored as they stand while lookupEnum lowers what it looks for. Codes repeat between groups:
// "tables" and "lowprecisionint32" are both 1.
const NameCode kOtherNames[] = {{"beforefirstrow", -1},
                                {"afterlastrow", -2},
                                {"lowprecisionint32", 1},
                                {"lowprecisionint64", 2},
                                {"lowprecisiondouble", 4},
                                {"highprecision", 0},
                                {"tables", 1},
                                {"systemtables", 2},
                                {"views", 4},
                                {"alltables", 255}};

} // namespace

// A static inside a function exists from the first call on, whatever order the files are
// initialised in. The exports take this lock before the registry's own locks.
std::mutex& dbq_library_lock() {
    static std::mutex lock;
    return lock;
}

// Creates the registry on first use, so an unknown owner is not an error. Call it with the library
// lock held. The map does not move its elements when it grows, so the reference lasts until
// _dbFreeDBQ erases the owner.
DBQ& dbq_owner(int64_t owner) {
    auto& table = owner_table();
    auto it = table.find(owner);
    // The temporary shares its data with the stored copy, so its destructor is not the last holder
    // and clears nothing.
    if (it == table.end()) it = table.emplace(owner, DBQ()).first;
    return it->second;
}

DBQData::~DBQData() {
    for (QSqlQuery* q : queries) delete q;
}

DBQ::DBQ() : d(std::make_shared<DBQData>()) {
    int code = 0;
    for (const char* name : kFeatureNames) d->names.insert(QString(name).toLower(), code++);
    for (const NameCode& n : kOtherNames) d->names.insert(QString(n.name), n.code);
}

DBQ::~DBQ() {
    // Only the last holder empties the registry; copies share it.
    if (d.use_count() == 1) clear();
}

// Registers a connection that Qt already knows by name. The name is kept for removing it later,
// the handle for using it.
qint64 DBQ::addDatabase(const QString& name) {
    qint64 id;
    {
        std::lock_guard<std::mutex> lock(d->connections_lock);
        id = ++g_connection_counter;
        d->connections.insert(id, name);
        // The false keeps Qt from opening the connection here.
        d->handles.insert(id, QSqlDatabase::database(name, false));
    }
    removeQueries(id);
    return id;
}

bool DBQ::isDatabaseExists(qint64 id) const {
    std::lock_guard<std::mutex> lock(d->connections_lock);
    return d->connections.contains(id);
}

// An unknown id, or one of 0 or less, gives a default handle whose isValid() is false, which is
// what _dbCreateQuery tests.
QSqlDatabase DBQ::getDatabase(qint64 id) const {
    std::lock_guard<std::mutex> lock(d->connections_lock);
    if (id <= 0) return QSqlDatabase();
    return d->handles.value(id);
}

// Deletes the connection's queries before closing it, since they hold results on it, and rolls
// back so that uncommitted work is given up. The id and handle stay registered. connections_lock
// must not be held by the caller, as the helpers take it themselves.
void DBQ::closeDatabase(qint64 id) {
    if (!isDatabaseExists(id)) return;
    removeQueries(id);
    QSqlDatabase db = getDatabase(id);
    if (db.isOpen()) db.rollback();
    db.close();
}

void DBQ::removeDatabase(qint64 id) {
    QString name;
    {
        std::lock_guard<std::mutex> lock(d->connections_lock);
        if (!d->connections.contains(id)) return;
        name = d->connections.value(id);
    }
    // The lock was released above because closeDatabase takes it again and a std::mutex cannot be
    // locked twice by one thread.
    closeDatabase(id);
    std::lock_guard<std::mutex> lock(d->connections_lock);
    d->connections.remove(id);
    // Drops the registry's own handle; the local one in closeDatabase ended with that call.
    d->handles.remove(id);
    d->open_errors.remove(id);
    // Qt SQL removes a connection only once no handle to it is left.
    QSqlDatabase::removeDatabase(name);
}

// Copies the ids and drops the links under one lock, then deletes the objects under the other.
void DBQ::removeQueries(qint64 connection) {
    QList<qint64> ids;
    {
        std::lock_guard<std::mutex> lock(d->links_lock);
        ids = d->links.values(connection);
        d->links.remove(connection);
    }
    std::lock_guard<std::mutex> lock(d->queries_lock);
    // take() gives null for an id no longer in the table, and deleting null does nothing.
    for (qint64 q : ids) delete d->queries.take(q);
}

// Takes ownership of query. Both locks are held so that the two tables gain the entry together,
// and they are taken in the same order as in removeQuery; reversing one of them could deadlock.
qint64 DBQ::addQuery(qint64 connection, QSqlQuery* query) {
    std::lock_guard<std::mutex> links(d->links_lock);
    std::lock_guard<std::mutex> queries(d->queries_lock);
    const qint64 id = ++g_query_counter;
    d->queries.insert(id, query);
    d->links.insert(connection, id);
    return id;
}

// The registry keeps ownership. The pointer is good until the query or its connection is removed,
// so callers hold the library lock while they use it.
QSqlQuery* DBQ::getQuery(qint64 id) const {
    std::lock_guard<std::mutex> lock(d->queries_lock);
    return d->queries.value(id, nullptr);
}

bool DBQ::isQueryExists(qint64 id) const {
    std::lock_guard<std::mutex> lock(d->queries_lock);
    return d->queries.contains(id);
}

bool DBQ::removeQuery(qint64 id) {
    std::lock_guard<std::mutex> links(d->links_lock);
    std::lock_guard<std::mutex> queries(d->queries_lock);
    if (!d->queries.contains(id)) return false;
    delete d->queries.take(id);
    // The links are keyed by connection, so a query has to be found by value. erase() already
    // gives the next entry, hence the step in the other branch only.
    for (auto it = d->links.begin(); it != d->links.end();) {
        if (it.value() == id)
            it = d->links.erase(it);
        else
            ++it;
    }
    return true;
}

qint64 DBQ::getQueryDatabaseId(qint64 query) const {
    std::lock_guard<std::mutex> lock(d->links_lock);
    for (auto it = d->links.cbegin(); it != d->links.cend(); ++it)
        if (it.value() == query) return it.key();
    return 0;
}

// NoError removes the entry, so openError gives a default error, of type NoError, for a connection
// without a recorded failure.
void DBQ::setOpenError(qint64 id, const QSqlError& error) {
    std::lock_guard<std::mutex> lock(d->connections_lock);
    if (error.type() == QSqlError::NoError)
        d->open_errors.remove(id);
    else
        d->open_errors.insert(id, error);
}

QSqlError DBQ::openError(qint64 id) const {
    std::lock_guard<std::mutex> lock(d->connections_lock);
    return d->open_errors.value(id);
}

// Has no lock of its own and relies on the caller holding the library lock.
void DBQ::setLastQueryError(const QSqlError& error) {
    d->last_query_error = error;
}

QSqlError DBQ::lastQueryError() const {
    return d->last_query_error;
}

int DBQ::lookupEnum(const QString& name) const {
    // Case is ignored: "Tables" and "TABLES" both give 1. An unknown name gives DB_BAD_SETTING.
    return d->names.value(name.toLower(), DB_BAD_SETTING);
}

void DBQ::clear() {
    // Nothing touches Qt SQL while the application is closing down.
    if (QCoreApplication::closingDown()) return;
    QList<qint64> ids;
    {
        std::lock_guard<std::mutex> lock(d->connections_lock);
        // The ids are copied first, because removeDatabase changes this table and takes the lock
        // itself.
        ids = d->connections.keys();
    }
    for (qint64 id : ids) removeDatabase(id);
}

QString createRandomString(int count) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString s;
    // 62 is the number of characters in kChars without its ending zero, 10 digits and twice 26
    // letters, and must change with it.
    for (int i = 0; i < count; ++i) s += QChar(kChars[std::rand() % 62]);
    return s;
}

// The copy comes from malloc and the caller must free it. With empty_is_null true, null stands for
// an empty text as well as for lack of memory.
char* dbq_copy(const QString& value, bool empty_is_null) {
    if (empty_is_null && value.isEmpty()) return nullptr;
    const QByteArray bytes = value.toLocal8Bit();
    char* p = static_cast<char*>(malloc(size_t(bytes.size()) + 1));
    if (!p) return nullptr;
    memcpy(p, bytes.constData(), size_t(bytes.size()));
    p[bytes.size()] = '\0';
    return p;
}

void fillError(sqlError* record, const QSqlError& error, int flag) {
    // Wipes the record without freeing texts it may still hold, so a caller who reuses one must
    // release them first.
    memset(record, 0, sizeof *record);
    if (flag == 0) {
        const QString db_text = error.databaseText();
        if (!db_text.isEmpty()) {
            record->databaseText = dbq_copy(db_text, false);
            if (!record->databaseText) return;
        }
        const QString driver_text = error.driverText();
        if (!driver_text.isEmpty()) {
            record->driverText = dbq_copy(driver_text, false);
            if (!record->driverText) return;
        }
    }
    record->isValid = error.isValid() ? 1 : 0;
    bool ok = false;
    // Native codes are texts: "1146" is stored as 1146, while "42P01" is not a number and is
    // stored as 0.
    const int number = error.nativeErrorCode().toInt(&ok);
    record->number = ok ? number : 0;
    record->type = int(error.type());
    qDebug().nospace() << "SQL Error: " << error << " -- " << int(error.type());
}

QString dbq_text(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

// length includes the ending zero, so "abc" gives 4 and an empty text 1. It is set even when
// DB_NO_MEMORY is returned.
int dbq_give_text(const QString& value, char** text, int* length) {
    const QByteArray bytes = value.toLocal8Bit();
    *length = bytes.size() + 1;
    *text = static_cast<char*>(malloc(size_t(bytes.size()) + 1));
    if (!*text) return DB_NO_MEMORY;
    memcpy(*text, bytes.constData(), size_t(bytes.size()));
    (*text)[bytes.size()] = '\0';
    return DB_OK;
}

int dbq_give_list(const QStringList& values, char*** list, int* count) {
    *count = int(values.size());
    // An empty list leaves *list untouched, so the caller has to go by count.
    if (values.isEmpty()) return DB_OK;
    char** array = static_cast<char**>(calloc(size_t(values.size()), sizeof(char*)));
    if (!array) return DB_NO_MEMORY;
    *list = array;
    for (int i = 0; i < values.size(); ++i) {
        array[i] = dbq_copy(values[i], false);
        if (!array[i]) return DB_NO_MEMORY;
    }
    return DB_OK;
}

extern "C" {

void _dbClearAll(int64_t owner) {
    std::lock_guard<std::mutex> lock(dbq_library_lock());
    auto& table = owner_table();
    // Looked up directly, not through dbq_owner, which would create a registry just to clear it.
    auto it = table.find(owner);
    if (it != table.end()) it->second.clear();
}

void _dbFreeDBQ(int64_t owner) {
    std::lock_guard<std::mutex> lock(dbq_library_lock());
    // Erasing runs the DBQ destructor, which closes and removes the owner's connections if it is
    // the last holder. An unknown owner is ignored.
    owner_table().erase(owner);
}

void _dbFreeList(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) free(*p);
    free(list);
}

} // extern "C"
