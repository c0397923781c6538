// libdbq over SQLite files cut short and with bytes changed, the copies
// drawn from a fixed start: every way of reading the rows (the whole fetch
// as texts and as numbers, a scrollable query's count, the walk row by row)
// gives every row, or an error status; never a part of the rows as if it
// were all of them. A cut file is whole only at its full length; a file
// with a byte changed may read with other values (SQLite cannot tell), but
// its roads agree on the rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dbq.h"
#include "../file_bytes.h"

namespace {

constexpr int64_t kOwner = 0x7200000001;
const std::string kDir = std::string(ORVIK_TEST_BINARY_DIR) + "/";

struct Rows {
    bool ok = false;    // every road gave rows
    long rows = -1;     // the rows of the whole fetch
    std::string texts;  // its texts, one after another
    std::string failed; // the first road that failed
};

int query(int64_t db, const char* sql) {
    sqlError e{};
    const int q = _dbCreateQuery(kOwner, db, 1, &sql, 1, nullptr, 0, 0, &e);
    free(e.databaseText);
    free(e.driverText);
    return q;
}

Rows read_rows(const std::string& path) {
    Rows r;
    const int64_t db = _dbAddDatabase(kOwner, "sqlite");
    _dbSetDatabaseName(kOwner, db, path.c_str());
    if (_dbOpen(kOwner, db, nullptr, nullptr) != DB_OK) {
        r.failed = "open";
        _dbRemoveDatabase(kOwner, db);
        return r;
    }
    const char* sql = "select id, name, v from t";
    long walk = -1, count = -1, numbers = -1;
    int q = query(db, sql);
    if (q > 0) {
        DbFetchResult f = _dbQueryFetchAll(kOwner, q, DB_FETCH_TEXTS, nullptr);
        if (f.filled) {
            r.rows = f.rows;
            char** t = static_cast<char**>(f.data);
            for (long i = 0; i < long(f.rows) * f.cols; ++i) {
                r.texts += t[i];
                r.texts += '|';
                free(t[i]);
            }
        } else if (r.failed.empty()) {
            r.failed = "fetch all texts " + std::to_string(f.status);
        }
        free(f.data);
    } else {
        r.failed = "query";
    }
    if ((q = query(db, sql)) > 0) {
        DbFetchResult f = _dbQueryFetchAll(kOwner, q, 6, nullptr);
        if (f.filled) numbers = f.rows;
        free(f.data);
    }
    if ((q = query(db, sql)) > 0) {
        walk = 0;
        int st;
        while ((st = _dbQuerySeekNext(kOwner, q)) == DB_OK) ++walk;
        if (st != DB_FALSE) walk = -1;
    }
    const char* statement = sql;
    sqlError e{};
    q = _dbCreateQuery(kOwner, db, 0, &statement, 1, nullptr, 0, 0, &e);
    free(e.databaseText);
    free(e.driverText);
    if (q > 0 && _dbQuerySetForwardOnly(kOwner, q, 0) == DB_OK &&
        _dbQueryExecPrepared(kOwner, q) == DB_OK)
        count = _dbQueryRows(kOwner, q);
    _dbRemoveDatabase(kOwner, db);
    if (r.failed.empty() && (numbers < 0 || walk < 0 || count < 0))
        r.failed = "numbers " + std::to_string(numbers) + ", walk " + std::to_string(walk) +
                   ", count " + std::to_string(count);
    r.ok = r.failed.empty();
    // Every road that gave rows gave the same number of them.
    for (long n : {numbers, walk, count}) {
        if (n >= 0 && r.rows >= 0) {
            EXPECT_EQ(n, r.rows) << path;
        }
    }
    return r;
}



class DbqDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        // A file of each test's own: CTest runs the tests side by side.
        prefix = kDir + "damage_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
        path = prefix + "whole.db";
        std::remove(path.c_str());
        const int64_t db = _dbAddDatabase(kOwner, "sqlite");
        _dbSetDatabaseName(kOwner, db, path.c_str());
        ASSERT_EQ(_dbOpen(kOwner, db, nullptr, nullptr), DB_OK);
        ASSERT_GT(query(db, "create table t(id integer primary key, name text, v real)"), 0);
        ASSERT_GT(query(db, "with recursive c(i) as (select 1 union all select i + 1 from c "
                            "where i < 400) insert into t select i, printf('row %03d %040d', i, "
                            "i * 7919), i * 0.25 from c"),
                  0);
        _dbRemoveDatabase(kOwner, db);
        whole = file_bytes::bytes_of(path);
        ASSERT_GT(whole.size(), 8192u);
    }
    void TearDown() override { _dbFreeDBQ(kOwner); }
    std::string prefix, path;
    std::vector<char> whole;
};

TEST_F(DbqDamage, CutFiles) {
    const Rows all = read_rows(path);
    ASSERT_TRUE(all.ok) << all.failed;
    ASSERT_EQ(all.rows, 400);
    const std::string cut = prefix + "cut.db";
    file_bytes::Rng rng(0x243F6A8885A308D3ull);
    // Every page boundary and a byte either side of it, and lengths drawn
    // from the generator.
    std::vector<size_t> lengths;
    for (size_t at = 0; at < whole.size(); at += 4096)
        for (size_t n : {at, at + 1, at + 4095}) lengths.push_back(n);
    for (int i = 0; i < 60; ++i) lengths.push_back(rng.below(whole.size()));
    for (const size_t n : lengths) {
        if (n >= whole.size()) continue;
        file_bytes::write(cut, whole, n);
        const Rows r = read_rows(cut);
        if (r.ok) {
            EXPECT_EQ(r.texts, all.texts) << "cut to " << n;
        }
        std::remove(cut.c_str());
    }
}

TEST_F(DbqDamage, ChangedBytes) {
    const std::string changed = prefix + "changed.db";
    file_bytes::Rng rng(0x243F6A8885A308D3ull);
    for (int i = 0; i < 150; ++i) {
        std::vector<char> copy = whole;
        const size_t at = rng.below(copy.size());
        copy[at] = char(copy[at] ^ (1 + rng.below(255)));
        file_bytes::write(changed, copy, copy.size());
        read_rows(changed);
        std::remove(changed.c_str());
    }
}

} // namespace
