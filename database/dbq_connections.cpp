// libdbq's connections: drivers, adding a connection from a connection text,
// opening, closing and removing it, transactions, settings, the catalogue,
// driver features and the connection's last error.
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dbq_private.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// A connection of the owner, or an invalid handle (-2 for the caller).
QSqlDatabase connection(int64_t owner, int64_t id, bool* known) {
    DBQ& r = dbq_owner(owner);
    *known = r.isDatabaseExists(id);
    return *known ? r.getDatabase(id) : QSqlDatabase();
}

template <class F> int with_connection(int64_t owner, int64_t id, F&& f) {
    Lock lock(dbq_library_lock());
    bool known;
    QSqlDatabase db = connection(owner, id, &known);
    if (!known) return DB_NO_CONNECTION;
    return f(db);
}

int get_setting(int64_t owner, int64_t id, char** text, int* length,
                QString (QSqlDatabase::*getter)() const) {
    return with_connection(
        owner, id, [&](QSqlDatabase& db) { return dbq_give_text((db.*getter)(), text, length); });
}

int set_setting(int64_t owner, int64_t id, const char* text,
                void (QSqlDatabase::*setter)(const QString&)) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        (db.*setter)(dbq_text(text));
        return DB_OK;
    });
}

QString without_q(QString name) {
    if (name.startsWith('Q')) name.remove(0, 1);
    return name;
}

bool is_sqlite(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QSQLITE");
}

// Why an SQLite database file is cut short, or an empty text. SQLite reads
// the missing bytes of a page as zeros, so that the rows of a file that ends
// inside a page read as rows of zeros and empty texts, without an error. A
// file is whole pages; its header counts them (the count holds while the
// number beside it matches the change counter), unless a journal or a
// write-ahead log beside it has pages of its own.
QString sqlite_file_cut(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(":memory:") || name.startsWith("file:"))
        return QString();
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QString();
    struct stat info {};
    unsigned char head[100] = {};
    const bool read = ::fstat(fd, &info) == 0 && ::pread(fd, head, sizeof head, 0) == 100;
    ::close(fd);
    if (!read || std::memcmp(head, "SQLite format 3", 16) != 0) return QString();
    const auto number = [&](int at, int bytes) {
        uint64_t x = 0;
        for (int i = 0; i < bytes; ++i) x = x << 8 | head[at + i];
        return x;
    };
    const uint64_t page = number(16, 2) == 1 ? 65536 : number(16, 2);
    if (page < 512) return QString();
    const uint64_t size = uint64_t(info.st_size);
    const QString why = "'" + name + "' is cut short: ";
    if (size % page != 0) return why + "it ends inside a page";
    const bool counted = number(92, 4) == number(24, 4) && number(28, 4) > 0;
    if (counted && number(28, 4) * page > size && !QFile::exists(name + "-journal") &&
        !QFile::exists(name + "-wal"))
        return why + "it holds fewer pages than its header counts";
    return QString();
}

// The column names of an SQLite table or view, the name (and the schema,
// when given) passed to SQLite as bound values, so that no name changes what
// the statement does; none for no such table.
QStringList sqlite_columns(QSqlDatabase& db, const QString& table, const QString* schema) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList names;
    if (!q.prepare(schema ? QStringLiteral("SELECT name FROM pragma_table_info(?, ?)")
                          : QStringLiteral("SELECT name FROM pragma_table_info(?)")))
        return names;
    q.addBindValue(table);
    if (schema) q.addBindValue(*schema);
    if (!q.exec()) return names;
    while (q.next()) names << q.value(0).toString();
    // A list cut short by an error is no list of the table's columns.
    if (q.lastError().type() != QSqlError::NoError) names.clear();
    return names;
}

// An SQLite table's columns by the name that the catalogue lists (which may
// hold dots), else as schema.table for a name whose table is not found whole;
// a name in double quotes is taken without them.
QStringList sqlite_table_columns(QSqlDatabase& db, QString table) {
    if (!db.isOpen()) return QStringList();
    const QSqlDriver* driver = db.driver();
    if (driver && driver->isIdentifierEscaped(table, QSqlDriver::TableName))
        table = driver->stripDelimiters(table, QSqlDriver::TableName);
    QStringList names = sqlite_columns(db, table, nullptr);
    const int dot = table.indexOf('.');
    if (names.isEmpty() && dot > 0) {
        const QString schema = table.left(dot);
        names = sqlite_columns(db, table.mid(dot + 1), &schema);
    }
    return names;
}

} // namespace

extern "C" {

int _dbIsDriverAvailable(const char* driver) {
    QString name = dbq_text(driver).toUpper();
    if (!name.startsWith('Q')) name.prepend('Q');
    return QSqlDatabase::isDriverAvailable(name) ? DB_OK : DB_FALSE;
}

int _dbGetDrivers(char*** list, int* count) {
    QStringList names;
    for (const QString& n : QSqlDatabase::drivers()) names << without_q(n);
    if (names.isEmpty()) {
        *count = 0;
        return DB_OK;
    }
    return dbq_give_list(names, list, count);
}

int64_t _dbAddDatabase(int64_t owner, const char* spec) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    const QString name = createRandomString(20);
    const QString text = dbq_text(spec);
    static const QRegularExpression kSpec(R"((\w+):\/\/(\w*):(.*?)@(.*?):(\w*)\/(\w*))");
    const QRegularExpressionMatch m = kSpec.match(text);
    QString driver = m.hasMatch() ? m.captured(1) : text;
    if (!QSqlDatabase::isDriverAvailable(driver) && !driver.startsWith('Q')) driver.prepend('Q');
    driver = driver.toUpper();
    if (!QSqlDatabase::isDriverAvailable(driver)) return DB_NO_DRIVER;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        if (m.hasMatch()) {
            if (!m.captured(2).isEmpty()) db.setUserName(m.captured(2));
            if (!m.captured(3).isEmpty()) db.setPassword(m.captured(3));
            if (!m.captured(4).isEmpty()) db.setHostName(m.captured(4));
            bool ok = false;
            const int port = m.captured(5).toInt(&ok, 10);
            if (!m.captured(5).isEmpty() && ok) db.setPort(port);
            if (!m.captured(6).isEmpty()) db.setDatabaseName(m.captured(6));
        }
    }
    return r.addDatabase(name);
}

int _dbRemoveDatabase(int64_t owner, int64_t id) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    if (!r.isDatabaseExists(id)) return DB_NO_CONNECTION;
    r.removeDatabase(id);
    return DB_OK;
}

int _dbClose(int64_t owner, int64_t id) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    if (!r.isDatabaseExists(id)) return DB_NO_CONNECTION;
    r.closeDatabase(id);
    return DB_OK;
}

int _dbOpen(int64_t owner, int64_t id, const char* user, const char* password) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    if (!r.isDatabaseExists(id)) return DB_NO_CONNECTION;
    r.removeQueries(id);
    QSqlDatabase db = r.getDatabase(id);
    r.setOpenError(id, QSqlError());
    const bool ok = user ? db.open(dbq_text(user), dbq_text(password)) : db.open();
    if (!ok) return DB_FALSE;
    if (is_sqlite(db)) {
        const QString cut = sqlite_file_cut(db.databaseName());
        if (!cut.isEmpty()) {
            db.close();
            r.setOpenError(id, QSqlError("Error opening database",
                                         cut + " (database disk image is malformed)",
                                         QSqlError::ConnectionError, "11"));
            return DB_FALSE;
        }
    }
    return DB_OK;
}

int _dbCommit(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return db.commit() ? DB_OK : DB_FALSE; });
}

int _dbRollback(int64_t owner, int64_t id) {
    return with_connection(owner, id, [](QSqlDatabase& db) {
        if (!db.isOpen()) return int(DB_NOT_OPEN);
        return db.rollback() ? int(DB_OK) : int(DB_FALSE);
    });
}

int _dbTransaction(int64_t owner, int64_t id) {
    return with_connection(owner, id, [](QSqlDatabase& db) {
        if (!db.isOpen()) return int(DB_NOT_OPEN);
        return db.transaction() ? int(DB_OK) : int(DB_FALSE);
    });
}

int _dbIsOpen(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return db.isOpen() ? DB_OK : DB_FALSE; });
}

int _dbIsOpenError(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return db.isOpenError() ? DB_OK : DB_FALSE; });
}

int _dbIsValid(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return db.isValid() ? DB_OK : DB_FALSE; });
}

int _dbGetConnectOptions(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::connectOptions);
}
int _dbGetConnectionName(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::connectionName);
}
int _dbGetDatabaseName(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::databaseName);
}
int _dbGetHostName(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::hostName);
}
int _dbGetPassword(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::password);
}
int _dbGetUserName(int64_t owner, int64_t id, char** text, int* length) {
    return get_setting(owner, id, text, length, &QSqlDatabase::userName);
}
int _dbGetDriverName(int64_t owner, int64_t id, char** text, int* length) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        return dbq_give_text(without_q(db.driverName()), text, length);
    });
}

int _dbSetConnectOptions(int64_t owner, int64_t id, const char* text) {
    return set_setting(owner, id, text, &QSqlDatabase::setConnectOptions);
}
int _dbSetDatabaseName(int64_t owner, int64_t id, const char* text) {
    return set_setting(owner, id, text, &QSqlDatabase::setDatabaseName);
}
int _dbSetHostName(int64_t owner, int64_t id, const char* text) {
    return set_setting(owner, id, text, &QSqlDatabase::setHostName);
}
int _dbSetPassword(int64_t owner, int64_t id, const char* text) {
    return set_setting(owner, id, text, &QSqlDatabase::setPassword);
}
int _dbSetUserName(int64_t owner, int64_t id, const char* text) {
    return set_setting(owner, id, text, &QSqlDatabase::setUserName);
}

int _dbGetPort(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return db.port() < 0 ? 0 : db.port(); });
}

int _dbSetPort(int64_t owner, int64_t id, int port) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        db.setPort(port);
        return DB_OK;
    });
}

int _dbGetNumericalPrecPolicy(int64_t owner, int64_t id) {
    return with_connection(owner, id,
                           [](QSqlDatabase& db) { return int(db.numericalPrecisionPolicy()); });
}

int _dbSetNumericalPrecPolicy(int64_t owner, int64_t id, int policy) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        if (policy < 0 || policy > 4) return int(DB_BAD_SETTING);
        db.setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy(policy));
        return int(DB_OK);
    });
}

int _dbGetTables(int64_t owner, int64_t id, int type, char*** list, int* count) {
    *count = 0;
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        if (!db.isOpen()) return int(DB_NOT_OPEN);
        if (type < 1 || type > 255) return int(DB_BAD_SETTING);
        return dbq_give_list(db.tables(QSql::TableType(type)), list, count);
    });
}

int _dbGetTableHeaders(int64_t owner, int64_t id, const char* table, char*** list, int* count) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        QStringList names;
        if (is_sqlite(db)) {
            // Qt's SQLite driver takes everything before a dot for a schema
            // and writes it into its statement as it stands.
            names = sqlite_table_columns(db, dbq_text(table));
        } else {
            const QSqlRecord rec = db.record(dbq_text(table));
            for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
        }
        if (names.isEmpty()) return int(DB_NO_TABLE);
        return dbq_give_list(names, list, count);
    });
}

int _dbGetPrimaryIndex(int64_t owner, int64_t id, const char* table, DbPrimaryIndex** index) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        // SQLite's primary index has neither a cursor name nor a name, so
        // the table's name goes into no statement of Qt's driver (which
        // writes the part before a dot into it as it stands).
        const QSqlIndex pi = is_sqlite(db) ? QSqlIndex() : db.primaryIndex(dbq_text(table));
        auto* rec = static_cast<DbPrimaryIndex*>(calloc(1, sizeof(DbPrimaryIndex)));
        *index = rec;
        if (!rec) return int(DB_NO_MEMORY);
        rec->cursorName = dbq_copy(pi.cursorName(), false);
        if (!rec->cursorName) return int(DB_NO_MEMORY);
        rec->name = dbq_copy(pi.name(), false);
        return rec->name ? int(DB_OK) : int(DB_NO_MEMORY);
    });
}

int _dbHasFeature(int64_t owner, int64_t id, int feature) {
    return with_connection(owner, id, [&](QSqlDatabase& db) {
        if (feature < 0 || feature > 13) return int(DB_BAD_SETTING);
        const QSqlDriver* driver = db.driver();
        return driver && driver->hasFeature(QSqlDriver::DriverFeature(feature)) ? int(DB_OK)
                                                                                : int(DB_FALSE);
    });
}

int _dbGetLastError(int64_t owner, int64_t id, sqlError* error, int flag) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlDatabase db = r.getDatabase(id);
    if (db.isValid()) {
        const QSqlError refused = db.isOpen() ? QSqlError() : r.openError(id);
        fillError(error, refused.isValid() ? refused : db.lastError(), flag);
        return DB_OK;
    }
    // QSqlError takes the driver text first, then the database text.
    const QSqlError invalid(QString(), "Database is invalid.", QSqlError::NoError);
    r.setLastQueryError(invalid);
    fillError(error, invalid, 0);
    return DB_NO_CONNECTION;
}

} // extern "C"
