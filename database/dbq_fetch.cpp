// libdbq's reading: one value of the present row by column number or name,
// and the present row or the whole result as numbers in the engine's matrix
// layout or as texts in the layout of a string array.
#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dbq_private.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// The missing value with code 0: what a NULL reads as among numbers.
constexpr uint64_t kNullBits = 0x7FFFFFFF00000000ull;

// One value as an 8-byte number element: NULL as the missing value, a value
// that converts as its double, else the first bytes of its text (the
// engine's character element: up to 8 bytes with the terminator, the rest 0).
void encode_number(const QVariant& v, double* out) {
    if (v.isNull()) {
        memcpy(out, &kNullBits, 8);
        return;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) {
        *out = d;
        return;
    }
    const QByteArray text = v.toString().toLocal8Bit();
    char bytes[8] = {};
    memcpy(bytes, text.constData(), std::min<size_t>(size_t(text.size()) + 1, 8));
    memcpy(out, bytes, 8);
}

// The columns a selection names, in its order; -5 for a result without
// columns, -11 for a name the result does not have.
int resolve_columns(const QSqlRecord& rec, const char* const* names, std::vector<int>* out) {
    if (!names) {
        if (rec.count() == 0) return DB_FAILED;
        for (int i = 0; i < rec.count(); ++i) out->push_back(i);
        return 0;
    }
    // The first element is always a name; the list ends at the next null.
    for (int i = 0; i == 0 || names[i]; ++i) {
        const int at = rec.indexOf(dbq_text(names[i]));
        if (at < 0) return DB_BAD_COLUMN_NAME;
        out->push_back(at);
    }
    return 0;
}

void free_texts(char** texts, size_t n) {
    for (size_t i = 0; i < n; ++i) free(texts[i]);
    free(texts);
}

// Appends the row of rec to the texts; false when out of memory.
bool append_texts(const QSqlRecord& rec, const std::vector<int>& cols, std::vector<char*>* texts) {
    for (int c : cols) {
        char* t = dbq_copy(rec.value(c).toString(), false);
        if (!t) return false;
        texts->push_back(t);
    }
    return true;
}

DbFetchResult failed(int status) {
    DbFetchResult r{};
    r.status = status;
    return r;
}

DbFetchResult delivered(void* data, size_t rows, size_t cols) {
    DbFetchResult r{};
    r.data = data;
    r.rows = int(rows);
    r.cols = int(cols);
    r.filled = 1;
    return r;
}

// The row of rec in the requested layout, appended at element offset `at`.
bool encode_row(const QSqlRecord& rec, const std::vector<int>& cols, bool texts, void* data,
                size_t at) {
    for (size_t c = 0; c < cols.size(); ++c) {
        if (texts) {
            char* t = dbq_copy(rec.value(cols[c]).toString(), false);
            if (!t) return false;
            static_cast<char**>(data)[at + c] = t;
        } else {
            encode_number(rec.value(cols[c]), static_cast<double*>(data) + at + c);
        }
    }
    return true;
}

void free_block(void* data, size_t filled, bool texts) {
    if (texts)
        free_texts(static_cast<char**>(data), filled);
    else
        free(data);
}

DbFetchResult fetch_known(DBQ& r, QSqlQuery& q, const std::vector<int>& cols, bool texts,
                          size_t n) {
    const size_t width = cols.size();
    void* data = texts ? calloc(n * width, sizeof(char*)) : malloc(n * width * sizeof(double));
    if (!data) return failed(DB_NO_MEMORY);
    for (size_t row = 0; row < n; ++row) {
        if (!q.next()) {
            dbq_step_failed(r, q);
            free_block(data, row * width, texts);
            q.seek(QSql::AfterLastRow);
            return failed(DB_INCOMPLETE);
        }
        if (!encode_row(q.record(), cols, texts, data, row * width)) {
            free_block(data, (row + 1) * width, texts);
            return failed(DB_NO_MEMORY);
        }
    }
    return delivered(data, n, width);
}

DbFetchResult fetch_texts_unknown(DBQ& r, QSqlQuery& q, const std::vector<int>& cols) {
    std::vector<char*> texts;
    size_t rows = 0;
    try {
        while (q.next()) {
            if (!append_texts(q.record(), cols, &texts)) {
                for (char* t : texts) free(t);
                return failed(DB_NO_MEMORY);
            }
            ++rows;
        }
    } catch (const std::bad_alloc&) {
        for (char* t : texts) free(t);
        return failed(DB_NO_MEMORY);
    }
    if (dbq_step_failed(r, q)) {
        for (char* t : texts) free(t);
        return failed(DB_INCOMPLETE);
    }
    if (rows == 0) return failed(DB_NO_ROWS);
    char** data = static_cast<char**>(malloc(texts.size() * sizeof(char*)));
    if (!data) {
        for (char* t : texts) free(t);
        return failed(DB_NO_MEMORY);
    }
    std::copy(texts.begin(), texts.end(), data);
    return delivered(data, rows, cols.size());
}

DbFetchResult fetch_numbers_unknown(DBQ& r, QSqlQuery& q, const std::vector<int>& cols) {
    const size_t width = cols.size();
    size_t room = width, stored = 0;
    double* data = static_cast<double*>(malloc(room * sizeof(double)));
    if (!data) return failed(DB_NO_MEMORY);
    while (q.next()) {
        if (stored + width > room) {
            room = std::max(stored * 3 / 2, stored + 10 * width);
            auto* grown = static_cast<double*>(realloc(data, room * sizeof(double)));
            if (!grown) {
                free(data);
                return failed(DB_NO_MEMORY);
            }
            data = grown;
        }
        encode_row(q.record(), cols, false, data, stored);
        stored += width;
    }
    if (dbq_step_failed(r, q)) {
        free(data);
        return failed(DB_INCOMPLETE);
    }
    if (stored == 0) {
        free(data);
        return failed(DB_NO_ROWS);
    }
    if (auto* shrunk = static_cast<double*>(realloc(data, stored * sizeof(double)))) data = shrunk;
    return delivered(data, stored / width, width);
}

// One field of the present row of an active query on a valid row: 13 with
// its text for a text column, 6 with its number for one that converts (a
// NULL number gives 0), else -14 for no such column or -15.
int field_at(QSqlQuery& q, int column, char** text, int* length, double* number) {
    if (column < 1) return DB_BAD_FIELD;
    const QSqlRecord rec = q.record();
    if (column > rec.count()) return DB_BAD_FIELD;
    const QSqlField field = rec.field(column - 1);
    const QVariant value = field.value();
    if (field.type() == QVariant::String)
        return dbq_give_text(value.toString(), text, length) == DB_OK ? int(DB_FIELD_TEXT)
                                                                      : int(DB_NO_MEMORY);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok || value.isNull()) {
        *number = ok ? d : 0.0;
        return DB_FIELD_NUMBER;
    }
    return DB_BAD_FIELD_TYPE;
}

} // namespace

extern "C" {

int _dbQueryGetFieldByIndex(int64_t owner, int64_t query, int column, char** text, int* length,
                            double* number) {
    Lock lock(dbq_library_lock());
    QSqlQuery* q = dbq_owner(owner).getQuery(query);
    if (!q) return DB_NO_QUERY;
    if (!q->isActive()) return DB_INACTIVE;
    if (!q->isValid()) return DB_FAILED;
    return field_at(*q, column, text, length, number);
}

int _dbQueryGetFieldByName(int64_t owner, int64_t query, const char* name, char** text, int* length,
                           double* number) {
    Lock lock(dbq_library_lock());
    QSqlQuery* q = dbq_owner(owner).getQuery(query);
    if (!q) return DB_NO_QUERY;
    if (!q->isActive()) return DB_INACTIVE;
    if (!q->isValid()) return DB_FAILED;
    return field_at(*q, q->record().indexOf(dbq_text(name)) + 1, text, length, number);
}

DbFetchResult _dbQueryFetchOne(int64_t owner, int64_t query, int type, const char* const* columns) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlQuery* q = r.getQuery(query);
    if (!q) return failed(DB_NO_QUERY);
    if (!q->isActive()) return failed(DB_INACTIVE);
    if (!q->isSelect()) return failed(DB_NOT_SELECT);
    if (!q->isValid() && q->at() == QSql::BeforeFirstRow) q->next();
    // A query whose last move met an error stands on no row of its result.
    if (dbq_step_failed(r, *q)) return failed(DB_FAILED);
    if (!q->isValid() && q->at() == QSql::BeforeFirstRow) return failed(DB_FAILED);
    const QSqlRecord rec = q->record();
    std::vector<int> cols;
    try {
        if (int st = resolve_columns(rec, columns, &cols)) return failed(st);
    } catch (const std::bad_alloc&) {
        return failed(DB_NO_MEMORY);
    }
    const bool texts = type == DB_FETCH_TEXTS;
    void* data = texts ? calloc(cols.size(), sizeof(char*)) : malloc(cols.size() * sizeof(double));
    if (!data) return failed(DB_NO_MEMORY);
    if (!encode_row(rec, cols, texts, data, 0)) {
        free_block(data, cols.size(), texts);
        return failed(DB_NO_MEMORY);
    }
    return delivered(data, 1, cols.size());
}

DbFetchResult _dbQueryFetchAll(int64_t owner, int64_t query, int type, const char* const* columns) {
    Lock lock(dbq_library_lock());
    DBQ& r = dbq_owner(owner);
    QSqlQuery* q = r.getQuery(query);
    if (!q) return failed(DB_NO_QUERY);
    if (!q->isActive() && dbq_exec_prepared(r, *q) != DB_OK) return failed(DB_INACTIVE);
    if (!q->isSelect()) return failed(DB_NOT_SELECT);
    const int at = q->at();
    const int size = q->size();
    long known = -1;
    if (size == 0) return failed(DB_NO_ROWS);
    if (size > 0) {
        known = size;
    } else if (!q->isForwardOnly()) {
        known = dbq_rows(r, *q);
        if (known == DB_FAILED) return failed(DB_INCOMPLETE);
        if (known < 1) return failed(DB_NO_ROWS);
    }
    if (known > 0 && at != QSql::BeforeFirstRow) q->seek(QSql::BeforeFirstRow);
    std::vector<int> cols;
    try {
        if (int st = resolve_columns(q->record(), columns, &cols)) return failed(st);
    } catch (const std::bad_alloc&) {
        return failed(DB_NO_MEMORY);
    }
    const bool texts = type == DB_FETCH_TEXTS;
    DbFetchResult result = known > 0 ? fetch_known(r, *q, cols, texts, size_t(known))
                           : texts   ? fetch_texts_unknown(r, *q, cols)
                                     : fetch_numbers_unknown(r, *q, cols);
    if (q->isForwardOnly())
        dbq_finish(*q);
    else
        q->seek(at);
    return result;
}

} // extern "C"
