// libdbq through its C interface on SQLite: owners and ids, connection texts,
// settings, catalogue ranges, error records, query lifetimes tied to their
// connection, and the element encoding of numeric fetches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dbq.h"

namespace {

// Owner keys of this file, apart from any workspace's.
constexpr int64_t kOwnerA = 0x7100000001;
constexpr int64_t kOwnerB = 0x7100000002;

std::string take(char* text) {
    std::string s = text ? text : "";
    free(text);
    return s;
}

std::string setting(int (*get)(int64_t, int64_t, char**, int*), int64_t owner, int64_t id) {
    char* text = nullptr;
    int length = -1;
    EXPECT_EQ(get(owner, id, &text, &length), DB_OK);
    EXPECT_EQ(length, int(strlen(text)) + 1);
    return take(text);
}

int64_t open_memory(int64_t owner) {
    const int64_t id = _dbAddDatabase(owner, "sqlite");
    EXPECT_GT(id, 0);
    EXPECT_EQ(_dbSetDatabaseName(owner, id, ":memory:"), DB_OK);
    EXPECT_EQ(_dbOpen(owner, id, nullptr, nullptr), DB_OK);
    return id;
}

int query(int64_t owner, int64_t id, const char* sql) {
    sqlError e{};
    const int q = _dbCreateQuery(owner, id, 1, &sql, 1, nullptr, 0, 0, &e);
    free(e.databaseText);
    free(e.driverText);
    return q;
}

class Dbq : public ::testing::Test {
  protected:
    void TearDown() override {
        _dbFreeDBQ(kOwnerA);
        _dbFreeDBQ(kOwnerB);
    }
};

TEST_F(Dbq, OwnersSeeOnlyTheirOwnIds) {
    const int64_t a = _dbAddDatabase(kOwnerA, "sqlite");
    const int64_t b = _dbAddDatabase(kOwnerB, "SQLite");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(_dbIsOpen(kOwnerB, a), DB_NO_CONNECTION);
    EXPECT_EQ(_dbIsValid(kOwnerA, a), DB_OK);
    _dbSetDatabaseName(kOwnerA, a, ":memory:");
    ASSERT_EQ(_dbOpen(kOwnerA, a, nullptr, nullptr), DB_OK);
    const int q = query(kOwnerA, a, "select 1");
    ASSERT_GT(q, 0);
    EXPECT_EQ(_dbQueryIsActive(kOwnerB, q), DB_NO_QUERY);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q), 1);
    // Clearing an owner that has no registry creates nothing and harms no other.
    _dbClearAll(0x7100000099);
    _dbFreeDBQ(0x7100000099);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q), 1);
    _dbClearAll(kOwnerA);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q), DB_NO_QUERY);
    EXPECT_EQ(_dbIsOpen(kOwnerA, a), DB_NO_CONNECTION);
    // A freed owner starts again empty; ids go on counting.
    _dbFreeDBQ(kOwnerB);
    EXPECT_EQ(_dbIsOpen(kOwnerB, b), DB_NO_CONNECTION);
    EXPECT_GT(_dbAddDatabase(kOwnerB, "sqlite"), b);
}

TEST_F(Dbq, ConnectionTextsSetTheirParts) {
    const int64_t id = _dbAddDatabase(kOwnerA, "sqlite://reader:p@ss@host:12/name");
    ASSERT_GT(id, 0);
    EXPECT_EQ(setting(_dbGetDriverName, kOwnerA, id), "SQLITE");
    EXPECT_EQ(setting(_dbGetUserName, kOwnerA, id), "reader");
    // The password ends at the first "@"; the rest belongs to the host name.
    EXPECT_EQ(setting(_dbGetPassword, kOwnerA, id), "p");
    EXPECT_EQ(setting(_dbGetHostName, kOwnerA, id), "ss@host");
    EXPECT_EQ(_dbGetPort(kOwnerA, id), 12);
    EXPECT_EQ(setting(_dbGetDatabaseName, kOwnerA, id), "name");

    const struct {
        const char* text;
        bool added;
    } cases[] = {
        {"sqlite://:@:/", true}, // every part empty: no settings
        {"QSQLITE", true},
        {"qsqlite", false},                    // lower-case with its q: QQSQLITE
        {"sqlite://bad-user:pw@h:1/d", false}, // no match: the whole text is a driver name
        {"nosuchdriver", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        const int64_t c = _dbAddDatabase(kOwnerA, k.text);
        EXPECT_EQ(c > 0, k.added);
        if (c > 0) {
            EXPECT_EQ(_dbGetPort(kOwnerA, c), 0);
            EXPECT_EQ(setting(_dbGetUserName, kOwnerA, c), "");
        } else {
            EXPECT_EQ(c, DB_NO_DRIVER);
        }
    }
    EXPECT_EQ(_dbIsDriverAvailable("qsqlite"), 1);
    const int64_t p = _dbAddDatabase(kOwnerA, "sqlite://u:pw@h:x1/d");
    ASSERT_GT(p, 0);
    EXPECT_EQ(_dbGetPort(kOwnerA, p), 0);
}

TEST_F(Dbq, RangesAndClosedConnections) {
    const int64_t id = _dbAddDatabase(kOwnerA, "sqlite");
    char** list = nullptr;
    int count = 5;
    EXPECT_EQ(_dbGetTables(kOwnerA, id, 1, &list, &count), DB_NOT_OPEN);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_dbRollback(kOwnerA, id), DB_NOT_OPEN);
    _dbSetDatabaseName(kOwnerA, id, ":memory:");
    ASSERT_EQ(_dbOpen(kOwnerA, id, nullptr, nullptr), DB_OK);
    for (int type : {0, 256}) {
        count = 5;
        EXPECT_EQ(_dbGetTables(kOwnerA, id, type, &list, &count), DB_BAD_SETTING);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(_dbHasFeature(kOwnerA, id, 14), DB_BAD_SETTING);
    EXPECT_EQ(_dbHasFeature(kOwnerA, id, -1), DB_BAD_SETTING);
    EXPECT_EQ(_dbSetNumericalPrecPolicy(kOwnerA, id, 5), DB_BAD_SETTING);
    EXPECT_EQ(_dbGetTableHeaders(kOwnerA, id, "nosuch", &list, &count), DB_NO_TABLE);
    // A table name is an identifier, never statement text.
    ASSERT_GT(query(kOwnerA, id, "create table t(a integer)"), 0);
    EXPECT_EQ(_dbGetTableHeaders(kOwnerA, id, "t\"); drop table t; --", &list, &count),
              DB_NO_TABLE);
    ASSERT_EQ(_dbGetTableHeaders(kOwnerA, id, "t", &list, &count), DB_OK);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "a");
    free(list[0]);
    free(list);
}

// Table names as the catalogue lists them and as users write them: each
// reaches SQLite as a value, whatever it holds, so that no name changes what
// the statement does; a schema before a dot names an attached database when
// the whole name is no table.
TEST_F(Dbq, TableHeadersOfAnyName) {
    const int64_t id = open_memory(kOwnerA);
    for (const char* sql :
         {"create table t(a integer)", "create table \"geo.points\"(fid, x, y)",
          "create table \"a\"\"b.c\"(q)", "create view \"v.w\" as select y from \"geo.points\"",
          "attach ':memory:' as aux", "create table aux.other(k, l)"})
        ASSERT_GT(query(kOwnerA, id, sql), 0) << sql;
    struct Case {
        const char* name;
        int status;
        const char* columns;
    };
    const Case cases[] = {
        {"t", DB_OK, "a"},
        {"geo.points", DB_OK, "fid,x,y"},
        {"\"geo.points\"", DB_OK, "fid,x,y"},
        {"main.geo.points", DB_OK, "fid,x,y"},
        {"a\"b.c", DB_OK, "q"},
        {"v.w", DB_OK, "y"},
        {"main.t", DB_OK, "a"},
        {"aux.other", DB_OK, "k,l"},
        {"other", DB_OK, "k,l"},
        {"geo.nosuch", DB_NO_TABLE, ""},
        {"nosuch.t", DB_NO_TABLE, ""},
        {"aux.t", DB_NO_TABLE, ""},
        {".t", DB_NO_TABLE, ""},
        {"", DB_NO_TABLE, ""},
        {"t\"); drop table t; --", DB_NO_TABLE, ""},
        {"main; drop table t; --.t", DB_NO_TABLE, ""},
        {"t') union select 'x", DB_NO_TABLE, ""},
    };
    for (const Case& c : cases) {
        char** list = nullptr;
        int count = 0;
        ASSERT_EQ(_dbGetTableHeaders(kOwnerA, id, c.name, &list, &count), c.status) << c.name;
        std::string got;
        for (int i = 0; i < (c.status == DB_OK ? count : 0); ++i)
            got += (i ? "," : "") + take(list[i]);
        if (c.status == DB_OK) free(list);
        EXPECT_EQ(got, c.columns) << c.name;
        DbPrimaryIndex* index = nullptr;
        EXPECT_EQ(_dbGetPrimaryIndex(kOwnerA, id, c.name, &index), DB_OK) << c.name;
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(take(index->cursorName), "");
        EXPECT_EQ(take(index->name), "");
        free(index);
        char** tables = nullptr;
        ASSERT_EQ(_dbGetTables(kOwnerA, id, 1, &tables, &count), DB_OK);
        EXPECT_EQ(count, 3) << "after " << c.name;
        for (int i = 0; i < count; ++i) free(tables[i]);
        free(tables);
    }
}

TEST_F(Dbq, ErrorRecords) {
    sqlError e{};
    EXPECT_EQ(_dbGetLastError(kOwnerA, 9999, &e, 1), DB_NO_CONNECTION);
    // The text of an invalid connection is copied whatever the flag.
    EXPECT_STREQ(e.databaseText, "Database is invalid.");
    EXPECT_EQ(e.driverText, nullptr);
    EXPECT_EQ(e.isValid, 0);
    free(e.databaseText);
    // It is also the owner's last query error now.
    ASSERT_EQ(_dbQueryGetLastError(kOwnerA, &e, 0), DB_OK);
    EXPECT_EQ(take(e.databaseText), "Database is invalid.");
    free(e.driverText);

    const int64_t id = open_memory(kOwnerA);
    EXPECT_EQ(query(kOwnerA, id, "select * from nosuch"), DB_FAILED);
    ASSERT_EQ(_dbQueryGetLastError(kOwnerA, &e, 1), DB_OK);
    EXPECT_EQ(e.isValid, 1);
    EXPECT_EQ(e.type, 2);
    EXPECT_EQ(e.databaseText, nullptr);
    EXPECT_EQ(e.driverText, nullptr);
    ASSERT_EQ(_dbQueryGetLastError(kOwnerA, &e, 0), DB_OK);
    EXPECT_NE(take(e.databaseText).find("nosuch"), std::string::npos);
    free(e.driverText);

    const int64_t closed = _dbAddDatabase(kOwnerA, "sqlite");
    const char* sql = "select 1";
    EXPECT_EQ(_dbCreateQuery(kOwnerA, closed, 1, &sql, 1, nullptr, 0, 0, &e), DB_NOT_OPEN);
    EXPECT_EQ(take(e.databaseText), "Database is not open. Please dbOpen() first.");
    free(e.driverText);
}

TEST_F(Dbq, QueriesEndWithTheirConnection) {
    const int64_t one = open_memory(kOwnerA);
    const int64_t two = open_memory(kOwnerA);
    const int q1 = query(kOwnerA, one, "select 1");
    const int q2 = query(kOwnerA, two, "select 2");
    EXPECT_EQ(_dbRemoveDatabase(kOwnerA, one), DB_OK);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q1), DB_NO_QUERY);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q2), 1);
    // Opening again deletes the connection's queries.
    EXPECT_EQ(_dbOpen(kOwnerA, two, nullptr, nullptr), DB_OK);
    EXPECT_EQ(_dbQueryIsActive(kOwnerA, q2), DB_NO_QUERY);
    // A query made without statements is not active.
    sqlError e{};
    const int empty = _dbCreateQuery(kOwnerA, two, 1, nullptr, 0, nullptr, 0, 0, &e);
    ASSERT_GT(empty, 0);
    EXPECT_EQ(_dbQuerySeekNext(kOwnerA, empty), DB_INACTIVE);
}

TEST_F(Dbq, NumbersCarryTextsAsCharacterElements) {
    const int64_t id = open_memory(kOwnerA);
    const int q = query(kOwnerA, id, "select 'abc', 'abcdefghij', '12.5', null, 7");
    const DbFetchResult r = _dbQueryFetchAll(kOwnerA, q, 6, nullptr);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.rows, 1);
    ASSERT_EQ(r.cols, 5);
    const char* bytes = static_cast<const char*>(r.data);
    EXPECT_EQ(memcmp(bytes, "abc\0\0\0\0\0", 8), 0);
    EXPECT_EQ(memcmp(bytes + 8, "abcdefgh", 8), 0);
    const double* x = static_cast<const double*>(r.data);
    EXPECT_EQ(x[2], 12.5);
    uint64_t bits;
    memcpy(&bits, &x[3], 8);
    EXPECT_EQ(bits, 0x7FFFFFFF00000000ull);
    EXPECT_EQ(x[4], 7.0);
    free(r.data);
    // The forward-only query is finished; the next whole fetch runs it again.
    EXPECT_EQ(_dbQuerySeekNext(kOwnerA, q), DB_INACTIVE);
    const DbFetchResult again = _dbQueryFetchAll(kOwnerA, q, 6, nullptr);
    EXPECT_EQ(again.rows, 1);
    free(again.data);
}

} // namespace
