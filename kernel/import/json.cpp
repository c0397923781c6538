// __jsonparse and __jsondump: JSON text to scalars, strings and dataframes,
// and dataframes or column vectors back to JSON text. Arrays of flat records
// go from simdjson's tape straight into columns; every other text is parsed
// into nlohmann's document tree, which this file maps to engine values, and
// nlohmann writes the texts.
// Objects are visited and written in ascending byte order of their keys (the
// library's default object is an ordered map), so column order never depends
// on the order of the text.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "import/import_handlers.h"
#include "opcodes.h"

using nlohmann::json;

namespace {

using KeySet = std::set<std::string>;

// Numeric modes of __jsonparse: strings read as numbers, every column of an
// array a category column; any other mode infers the kinds from the data.
constexpr int kModeNumbers = 1;
constexpr int kModeCategories = 2;

double missing_cell() {
    double x;
    std::memcpy(&x, &DF_MISSING_BITS, sizeof x);
    return x;
}

// The number at the start of a text (leading blanks skipped, trailing text
// ignored); the missing value when none can be read or it is out of range.
double text_to_number(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(text, &end);
    if (end == text || (errno == ERANGE && std::isinf(x))) return missing_cell();
    return x;
}

bool is_numeric_key(const KeySet* keys, const std::string& name) {
    return keys && keys->count(name) != 0;
}

char* copy_text(const std::string& s) {
    auto* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// The text a category column keeps for a cell: a string as it is, any other
// value as compact JSON text.
std::string category_text(const json& v) {
    return v.is_string() ? v.get_ref<const std::string&>() : v.dump();
}

// Makes c a category column whose label 0 is text: 0 or 30.
int single_label_column(columnMetadata* c, const std::string& text) {
    c->type = COLUMN_CATEGORY;
    if (label_table_create_default(c) != 0) return ERR_NO_MEMORY;
    char* copy = copy_text(text);
    if (!copy || tbbIntStrHashInsert(column_labels(c), 0, copy) < 0) return ERR_NO_MEMORY;
    return 0;
}

// A one-row dataframe of an object's members.
int object_to_row(WorkspaceInfo* ws, const json& obj, int mode, const KeySet* keys,
                  ValueDescriptor* out) {
    const uint64_t n = obj.size();
    auto* row = static_cast<double*>(std::malloc(n * sizeof(double)));
    metainfoRecord* m = row ? metainfo_create(ws, n) : nullptr;
    if (!m) {
        std::free(row);
        return ERR_NO_MEMORY;
    }
    uint64_t i = 0;
    for (const auto& [key, v] : obj.items()) {
        columnMetadata* c = metadata_named_column(ws, m, i, key.c_str());
        int rc = c ? 0 : ERR_NO_MEMORY;
        if (c) c->type = COLUMN_NUMBER;
        double cell = missing_cell();
        if (!rc) {
            if (v.is_boolean())
                cell = v.get<bool>() ? 1.0 : 0.0;
            else if (v.is_number())
                cell = v.get<double>();
            else if (v.is_string() && (mode == kModeNumbers || is_numeric_key(keys, key)))
                cell = text_to_number(v.get_ref<const std::string&>().c_str());
            else if (!v.is_null()) {
                rc = single_label_column(c, category_text(v));
                cell = 0.0;
            }
        }
        if (rc) {
            std::free(row);
            metainfo_destroy(m);
            return rc;
        }
        row[i++] = cell;
    }
    value_set_dataframe(out, row, 1, int64_t(n), m->key);
    return 0;
}

enum class Kind { Undecided, Number, Category };

// One entry of an array element: the column it falls on, its value and, for
// object elements, the member key.
struct Entry {
    uint64_t column;
    const json* value;
    const std::string* key;
};

// The columns of an array of objects or arrays, and how each element's
// entries fall on them.
struct ColumnLayout {
    bool single = false; // one column holding each element itself
    bool by_name = false;
    uint64_t columns = 0;
    std::unordered_map<std::string, uint64_t> names; // column name to index

    template <class F> void entries(const json& element, F&& fn) const {
        if (single) {
            fn(Entry{0, &element, nullptr});
        } else if (by_name) {
            if (!element.is_object()) return;
            for (const auto& [key, v] : element.items()) {
                auto it = names.find(key);
                if (it != names.end()) fn(Entry{it->second, &v, &key});
            }
        } else if (element.is_array()) {
            for (uint64_t p = 0; p < element.size() && p < columns; ++p)
                fn(Entry{p, &element[p], nullptr});
        } else {
            fn(Entry{0, &element, nullptr});
        }
    }
};

// Names the columns: the first object's keys (first_keys, in ascending byte
// order) for arrays of objects, else the array's name and a number.
int name_columns(WorkspaceInfo* ws, metainfoRecord* m, const std::vector<std::string>& first_keys,
                 const std::string& name, ColumnLayout& layout) {
    if (layout.single) {
        columnMetadata* c = name.empty() ? metadata_default_column_name(ws, m, 0)
                                         : metadata_named_column(ws, m, 0, name.c_str());
        return c ? 0 : ERR_NO_MEMORY;
    }
    uint64_t i = 0;
    if (layout.by_name) {
        for (const std::string& key : first_keys) {
            columnMetadata* c = key.empty() ? metadata_default_column_name(ws, m, i)
                                            : metadata_named_column(ws, m, i, key.c_str());
            if (!c) return ERR_NO_MEMORY;
            layout.names.emplace(c->name ? c->name : key, i);
            ++i;
        }
        return 0;
    }
    for (; i < layout.columns; ++i) {
        columnMetadata* c;
        if (name.empty()) {
            c = metadata_default_column_name(ws, m, i);
        } else {
            const std::string col = name + "_" + std::to_string(i + 1);
            c = metadata_named_column(ws, m, i, col.c_str());
        }
        if (!c) return ERR_NO_MEMORY;
    }
    return 0;
}

// The kinds of the columns, decided by the first value each column meets.
std::vector<Kind> decide_kinds(const json& a, const ColumnLayout& layout, const std::string& name,
                               int mode, const KeySet* keys) {
    std::vector<Kind> kind(layout.columns, Kind::Undecided);
    if (layout.single) {
        if (mode == kModeNumbers || is_numeric_key(keys, name)) {
            kind[0] = Kind::Number;
            return kind;
        }
        kind[0] = Kind::Category;
        if (mode == kModeCategories) return kind;
        // A null is a missing cell of whatever kind the column has.
        for (const json& e : a) {
            if (e.is_string() || e.is_null()) continue;
            if (!e.is_object() && !e.is_array()) kind[0] = Kind::Number;
            break;
        }
        return kind;
    }
    uint64_t undecided = layout.columns;
    // Columns that met a text: undecided at the end, they hold texts.
    std::vector<bool> texts(layout.columns, false);
    for (const json& element : a) {
        layout.entries(element, [&](const Entry& e) {
            if (kind[e.column] != Kind::Undecided) return;
            const json& v = *e.value;
            // A null decides nothing: a column of texts and nulls keeps its
            // texts, the nulls are its missing cells.
            if (v.is_null() && mode != kModeCategories) return;
            if (v.is_object() || v.is_array() || mode == kModeCategories)
                kind[e.column] = Kind::Category;
            else if (!v.is_string() || mode == kModeNumbers ||
                     (e.key && is_numeric_key(keys, *e.key)))
                kind[e.column] = Kind::Number;
            else
                texts[e.column] = true;
            if (kind[e.column] != Kind::Undecided) --undecided;
        });
        if (undecided == 0) break;
    }
    // A column of nulls only is a number column of missing cells.
    for (uint64_t j = 0; j < layout.columns; ++j)
        if (kind[j] == Kind::Undecided) kind[j] = texts[j] ? Kind::Category : Kind::Number;
    return kind;
}

// Gives every category column its labels, the distinct texts in ascending
// byte order, and renumbers its cells from first-appearance order to them.
int install_labels(WorkspaceInfo* ws, metainfoRecord* m, const std::vector<Kind>& kind,
                   std::vector<std::vector<std::string>>& distinct, double* cells, int64_t rows) {
    const uint64_t k = kind.size();
    for (uint64_t j = 0; j < k; ++j) {
        if (kind[j] != Kind::Category) continue;
        columnMetadata* c = column_lookup(ws, m->ids[j]);
        if (!c) return ERR_NO_MEMORY;
        c->type = COLUMN_CATEGORY;
        if (label_table_create_default(c) != 0) return ERR_NO_MEMORY;
        std::vector<std::string>& texts = distinct[j];
        if (texts.empty()) continue;
        std::vector<uint32_t> order(texts.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](uint32_t x, uint32_t y) { return texts[x] < texts[y]; });
        std::vector<double> label_of(texts.size());
        tbbIntStrHash labels = column_labels(c);
        tbbIntStrHashIncrease(labels, long(texts.size()));
        for (uint32_t key = 0; key < order.size(); ++key) {
            label_of[order[key]] = double(key);
            char* copy = copy_text(texts[order[key]]);
            if (!copy || tbbIntStrHashInsert(labels, int32_t(key), copy) < 0) return ERR_NO_MEMORY;
        }
        for (int64_t r = 0; r < rows; ++r) {
            double& cell = cells[uint64_t(r) * k + j];
            if (std::isnan(cell)) continue;
            cell = label_of[size_t(cell)];
        }
    }
    return 0;
}

// The cells of a rows x k dataframe, every one missing, and its columns'
// metadata; false when memory runs out.
struct FrameCells {
    double* cells = nullptr;
    metainfoRecord* m = nullptr;

    bool open(WorkspaceInfo* ws, int64_t rows, uint64_t k) {
        cells = static_cast<double*>(std::malloc(uint64_t(rows) * k * sizeof(double)));
        m = cells ? metainfo_create(ws, k) : nullptr;
        if (!m) {
            std::free(cells);
            cells = nullptr;
            return false;
        }
        std::fill(cells, cells + uint64_t(rows) * k, missing_cell());
        return true;
    }

    // The column kinds and labels set, the dataframe left in out (rc 0), or
    // everything freed again (rc the error of the steps before, or of this).
    int close(WorkspaceInfo* ws, int rc, const std::vector<Kind>& kind,
              std::vector<std::vector<std::string>>& distinct, int64_t rows, ValueDescriptor* out) {
        const uint64_t k = kind.size();
        if (!rc) rc = install_labels(ws, m, kind, distinct, cells, rows);
        if (!rc)
            for (uint64_t j = 0; j < k; ++j)
                if (kind[j] == Kind::Number)
                    if (columnMetadata* c = column_lookup(ws, m->ids[j])) c->type = COLUMN_NUMBER;
        if (rc) {
            discard();
            return rc;
        }
        value_set_dataframe(out, cells, rows, int64_t(k), m->key);
        return 0;
    }

    void discard() {
        std::free(cells);
        metainfo_destroy(m);
        cells = nullptr;
        m = nullptr;
    }
};

int array_to_dataframe(WorkspaceInfo* ws, const json& a, const std::string& name, int mode,
                       const KeySet* keys, ValueDescriptor* out) {
    // The first element that is not null shapes the columns: a null, like
    // a null cell, is a row of missing cells and decides nothing.
    const json* shape = &a.front();
    for (const json& e : a)
        if (!e.is_null()) {
            shape = &e;
            break;
        }
    const json& first = *shape;
    ColumnLayout layout;
    if (first.is_object()) {
        layout.by_name = true;
        layout.columns = first.size();
    } else if (first.is_array()) {
        layout.columns = first.size();
    } else {
        layout.columns = 1;
    }
    if (first.is_null() || layout.columns == 0) {
        value_set_missing(out);
        return 0;
    }
    layout.single = layout.columns == 1 && !first.is_object();
    const int64_t rows = int64_t(a.size());
    const uint64_t k = layout.columns;
    FrameCells frame;
    if (!frame.open(ws, rows, k)) return ERR_NO_MEMORY;
    double* cells = frame.cells;
    std::vector<std::string> first_keys;
    if (layout.by_name)
        for (const auto& [key, v] : first.items()) first_keys.push_back(key);
    int rc = name_columns(ws, frame.m, first_keys, name, layout);
    std::vector<Kind> kind(k, Kind::Number);
    // First-appearance indexes of each category column's texts.
    std::vector<std::vector<std::string>> distinct(k);
    if (!rc) {
        kind = decide_kinds(a, layout, name, mode, keys);
        std::vector<std::unordered_map<std::string, double>> index(k);
        for (int64_t r = 0; r < rows; ++r) {
            layout.entries(a[size_t(r)], [&](const Entry& e) {
                const json& v = *e.value;
                double& cell = cells[uint64_t(r) * k + e.column];
                if (v.is_null()) return;
                if (kind[e.column] == Kind::Category) {
                    std::string text = category_text(v);
                    auto [it, added] =
                        index[e.column].emplace(text, double(distinct[e.column].size()));
                    if (added) distinct[e.column].push_back(std::move(text));
                    cell = it->second;
                } else if (v.is_boolean()) {
                    cell = v.get<bool>() ? 1.0 : 0.0;
                } else if (v.is_number()) {
                    cell = v.get<double>();
                } else if (v.is_string()) {
                    const std::string& column_key = e.key ? *e.key : name;
                    if (mode == kModeNumbers || is_numeric_key(keys, column_key))
                        cell = text_to_number(v.get_ref<const std::string&>().c_str());
                }
            });
        }
    }
    return frame.close(ws, rc, kind, distinct, rows, out);
}

// The reader of the common shape, an array of flat records: the text parsed
// by simdjson into its compact tape (no tree of maps and strings), then the
// columns filled straight from the tape. It gives what the document reader
// gives, and declines (kDeclined) whatever it does not cover so that the
// document reader takes the text: errors of the text (whose messages are
// the document reader's), a first element that is not an object with
// members, a member of a column that holds an object or an array (whose
// cells are JSON texts), a key twice in one object, and the category mode.
constexpr int kDeclined = -1;
// The largest text (in bytes) whose parser buffers a thread keeps.
constexpr size_t kKeptCapacity = size_t(16) << 20;

// The columns of the records and the kinds of their cells as the rows come.
class RecordColumns {
  public:
    RecordColumns(const ColumnLayout& layout, int mode, const KeySet* keys, double* cells,
                  uint64_t k)
        : layout_(layout), mode_(mode), keys_(keys), cells_(cells), k_(k), kind_(k),
          strings_(k, false), index_(k), distinct_(k), seen_(k, -1), lookup_(k) {
        for (const auto& [key, column] : layout.names) lookup_[column] = key;
    }

    // The members of row r; false to decline.
    bool row(int64_t r, simdjson::dom::object object) {
        uint64_t at = 0;
        for (simdjson::dom::key_value_pair member : object) {
            const uint64_t column = column_of(at++, member.key);
            if (column == kNone) continue;
            if (seen_[column] == r) return false;
            seen_[column] = r;
            if (!cell(r, column, member.key, member.value)) return false;
        }
        return true;
    }

    // Columns that met only texts (and nulls) are category columns; those
    // that met only nulls number columns.
    std::vector<Kind> kinds() const {
        std::vector<Kind> kind = kind_;
        for (size_t j = 0; j < kind.size(); ++j)
            if (kind[j] == Kind::Undecided) kind[j] = strings_[j] ? Kind::Category : Kind::Number;
        return kind;
    }
    std::vector<std::vector<std::string>>& distinct() { return distinct_; }

  private:
    static constexpr uint64_t kNone = ~uint64_t(0);

    // The column of the member at position at of its object: the column the
    // same position had in the row before when the key is the same, else the
    // column of that name, if any.
    uint64_t column_of(uint64_t at, std::string_view key) {
        if (at < guess_.size() && guess_[at] != kNone && lookup_[guess_[at]] == key)
            return guess_[at];
        const auto it = layout_.names.find(std::string(key));
        const uint64_t column = it == layout_.names.end() ? kNone : it->second;
        if (at >= guess_.size()) guess_.resize(at + 1, kNone);
        guess_[at] = column;
        return column;
    }

    bool cell(int64_t r, uint64_t column, std::string_view key, simdjson::dom::element v) {
        double& cell = cells_[uint64_t(r) * k_ + column];
        switch (v.type()) {
        case simdjson::dom::element_type::ARRAY:
        case simdjson::dom::element_type::OBJECT:
            return false;
        case simdjson::dom::element_type::NULL_VALUE:
            // A missing cell of whatever kind the column has.
            return true;
        case simdjson::dom::element_type::BOOL:
            number(r, column);
            cell = v.get_bool().value_unsafe() ? 1.0 : 0.0;
            return true;
        case simdjson::dom::element_type::INT64:
            number(r, column);
            cell = double(v.get_int64().value_unsafe());
            return true;
        case simdjson::dom::element_type::UINT64:
            number(r, column);
            cell = double(v.get_uint64().value_unsafe());
            return true;
        case simdjson::dom::element_type::DOUBLE:
            number(r, column);
            cell = v.get_double().value_unsafe();
            return true;
        case simdjson::dom::element_type::STRING:
            break;
        }
        if (mode_ == kModeNumbers || (keys_ && keys_->count(std::string(key)))) {
            number(r, column);
            cell = text_to_number(v.get_c_str().value_unsafe());
            return true;
        }
        // A text in a number column is missing; in a column still undecided
        // it is kept as its first-appearance index.
        if (kind_[column] == Kind::Number) return true;
        const std::string_view text = v.get_string().value_unsafe();
        auto [it, added] = index_[column].emplace(text, double(distinct_[column].size()));
        if (added) distinct_[column].emplace_back(text);
        cell = it->second;
        strings_[column] = true;
        return true;
    }

    // A value that makes its column a number column: the texts met before
    // it in the column become missing cells.
    void number(int64_t r, uint64_t column) {
        if (kind_[column] == Kind::Number) return;
        kind_[column] = Kind::Number;
        if (!strings_[column]) return;
        for (int64_t q = 0; q < r; ++q) cells_[uint64_t(q) * k_ + column] = missing_cell();
        index_[column].clear();
        distinct_[column].clear();
    }

    const ColumnLayout& layout_;
    const int mode_;
    const KeySet* keys_;
    double* cells_;
    const uint64_t k_;
    std::vector<Kind> kind_;
    std::vector<bool> strings_;
    std::vector<std::unordered_map<std::string_view, double>> index_;
    std::vector<std::vector<std::string>> distinct_;
    std::vector<int64_t> seen_;
    std::vector<std::string> lookup_;
    std::vector<uint64_t> guess_;
};

int records_to_dataframe(WorkspaceInfo* ws, simdjson::dom::array a, int mode, const KeySet* keys,
                         ValueDescriptor* out) {
    const int64_t rows = int64_t(a.size());
    simdjson::dom::object first;
    // Leading nulls are rows of missing cells; the first record shapes the
    // columns.
    int64_t lead = 0;
    while (lead < rows && a.at(size_t(lead)).is_null()) ++lead;
    if (lead == rows || a.at(size_t(lead)).get(first) || first.size() == 0) return kDeclined;
    std::vector<std::string> first_keys;
    for (simdjson::dom::key_value_pair member : first) first_keys.emplace_back(member.key);
    std::sort(first_keys.begin(), first_keys.end());
    if (std::adjacent_find(first_keys.begin(), first_keys.end()) != first_keys.end())
        return kDeclined;
    ColumnLayout layout;
    layout.by_name = true;
    layout.columns = first_keys.size();
    const uint64_t k = layout.columns;
    FrameCells frame;
    if (!frame.open(ws, rows, k)) return ERR_NO_MEMORY;
    try {
        int rc = name_columns(ws, frame.m, first_keys, "", layout);
        RecordColumns columns(layout, mode, keys, frame.cells, k);
        int64_t r = 0;
        for (simdjson::dom::element element : a) {
            if (rc) break;
            simdjson::dom::object object;
            if (!element.get(object) && !columns.row(r, object)) {
                frame.discard();
                return kDeclined;
            }
            ++r;
        }
        return frame.close(ws, rc, columns.kinds(), columns.distinct(), rows, out);
    } catch (...) {
        frame.discard();
        throw;
    }
}

// The value at the key path, or an error; a key met twice in one object
// fails (the document reader takes the last of them).
simdjson::error_code walk_keys(simdjson::dom::element& v, char** keys, uint64_t nkeys) {
    for (uint64_t i = 0; i < nkeys; ++i) {
        simdjson::dom::object object;
        if (auto e = v.get(object)) return e;
        const std::string_view key = keys[i];
        bool found = false;
        for (simdjson::dom::key_value_pair member : object) {
            if (member.key != key) continue;
            if (found) return simdjson::INCORRECT_TYPE;
            v = member.value;
            found = true;
        }
        if (!found) return simdjson::NO_SUCH_FIELD;
    }
    return simdjson::SUCCESS;
}

// __jsonparse of records: the array at the key path, or the one array of a
// single-member object at its end (whose texts then are never numeric keys).
int parse_records(const char* text, char** keys, uint64_t nkeys, int mode,
                  const KeySet* numeric_keys, WorkspaceInfo* ws, ValueDescriptor* out) {
    if (mode == kModeCategories) return kDeclined;
    // One parser a thread, its buffers (a few times the text's size) kept
    // for the next call after a text of at most kKeptCapacity bytes, which
    // saves a fifth of a 7 MB text's parse; a larger text's are given back
    // when the call ends.
    thread_local simdjson::dom::parser parser;
    struct Trim {
        ~Trim() {
            if (parser.capacity() > kKeptCapacity) parser = simdjson::dom::parser{};
        }
    } trim;
    simdjson::dom::element v;
    if (parser.parse(text, std::strlen(text)).get(v) || walk_keys(v, keys, nkeys)) return kDeclined;
    simdjson::dom::array a;
    if (!v.get(a)) return records_to_dataframe(ws, a, mode, numeric_keys, out);
    simdjson::dom::object object;
    if (v.get(object) || object.size() != 1) return kDeclined;
    const simdjson::dom::key_value_pair member = *object.begin();
    if (member.value.get(a)) return kDeclined;
    return records_to_dataframe(ws, a, mode, nullptr, out);
}

int set_message(ValueDescriptor* out, const std::string& message) {
    if (value_set_string_copy(out, message.c_str())) return ERR_NO_MEMORY;
    return ERR_JSON_PARSE;
}

// The deepest nesting of arrays and objects a text may have: converting
// nested values to their texts walks them recursively, and a text of
// 100,000 brackets ran the thread out of stack. (simdjson declines texts
// deeper than this too.)
constexpr size_t kMaxDepth = 1024;

// What the document reader needs done before it parses a text: the byte at
// which the nesting passes kMaxDepth (npos when it does not), and the
// numbers beyond the range of doubles (their place, length, sign and
// ordinal among the text's numbers), which the reader refuses.
struct TextScan {
    size_t too_deep = std::string::npos;
    struct Huge {
        size_t at, length;
        bool negative;
        size_t ordinal;
    };
    std::vector<Huge> huge;
};

TextScan scan_text(const char* text) {
    TextScan scan;
    size_t depth = 0, numbers = 0;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        if (c == '"') {
            // Past the text, its escapes included; an open text is the
            // parser's to refuse.
            for (++i; text[i] && text[i] != '"'; ++i)
                if (text[i] == '\\' && text[i + 1]) ++i;
            if (!text[i]) break;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) {
                scan.too_deep = i;
                return scan;
            }
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t n = 1;
            while (text[i + n] && std::strchr("0123456789+-.eE", text[i + n])) ++n;
            const std::string token(text + i, n);
            char* end = nullptr;
            const double x = std::strtod(token.c_str(), &end);
            if (end == token.c_str() + n && std::isinf(x))
                scan.huge.push_back({i, n, x < 0, numbers});
            ++numbers;
            i += n - 1;
        }
    }
    return scan;
}

// The text with each number beyond the range of doubles replaced by a zero
// of the same length ("0.000", at least five bytes as such a number is), so
// that it stays a number where it stands (a number where a key belongs is
// still refused) and the reader's positions in its messages stay those of
// the text.
std::string with_zeros(const char* text, const std::vector<TextScan::Huge>& huge) {
    std::string out(text);
    for (const TextScan::Huge& h : huge) {
        out[h.at] = '0';
        if (h.length > 1) out[h.at + 1] = '.';
        for (size_t k = 2; k < h.length; ++k) out[h.at + k] = '0';
    }
    return out;
}

// The document of a text whose numbers beyond the range of doubles were
// made zeros: the reader hands on every number in the order of the text,
// and those numbers become infinities of their signs again. Only places
// count, so no text of the document can stand for an infinity.
// A parse error of a text whose numbers beyond the range of doubles were
// read as zeros, with the message in the text's own words.
struct JsonTextError {
    std::string message;
};

json parse_with_infinities(const char* text, const std::vector<TextScan::Huge>& huge) {
    size_t ordinal = 0, next = 0;
    const json::parser_callback_t restore = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::value && parsed.is_number()) {
            if (next < huge.size() && huge[next].ordinal == ordinal) {
                parsed = huge[next].negative ? -HUGE_VAL : HUGE_VAL;
                ++next;
            }
            ++ordinal;
        }
        return true;
    };
    const std::string zeros = with_zeros(text, huge);
    try {
        return json::parse(zeros, restore, true, false);
    } catch (const json::parse_error& e) {
        // The reader's message quotes the last bytes it read, which may hold
        // a zero that stands for a number of the text: the text's own bytes
        // are quoted instead (they lie at the same places).
        std::string message = e.what();
        const std::string key = "last read: '";
        const size_t from = message.find(key);
        const size_t end = std::min<size_t>(e.byte, zeros.size());
        if (from != std::string::npos) {
            const size_t at = from + key.size();
            for (size_t n = std::min(end, message.size() - at); n > 0; --n) {
                if (at + n < message.size() && message[at + n] == '\'' &&
                    message.compare(at, n, zeros, end - n, n) == 0) {
                    message.replace(at, n, text + (end - n), n);
                    break;
                }
            }
        }
        throw JsonTextError{message};
    }
}

} // namespace

int json_array_to_value(const json& a, const std::string& name, int mode, const KeySet* keys,
                        WorkspaceInfo* ws, ValueDescriptor* out) {
    if (a.empty()) {
        value_set_missing(out);
        return 0;
    }
    return array_to_dataframe(ws, a, name, mode, keys, out);
}

int json_parse_to_value(const char* text, char** keys, uint64_t nkeys, int mode,
                        const KeySet* numeric_keys, WorkspaceInfo* ws, ValueDescriptor* out) {
    try {
        const int rc = parse_records(text, keys, nkeys, mode, numeric_keys, ws, out);
        if (rc != kDeclined) return rc;
        const TextScan scan = scan_text(text);
        if (scan.too_deep != std::string::npos)
            return set_message(out, "the text nests arrays and objects deeper than " +
                                        std::to_string(kMaxDepth) + " levels (at byte " +
                                        std::to_string(scan.too_deep + 1) + ")");
        // A number beyond the range of doubles is an infinity of its sign.
        json doc = scan.huge.empty() ? json::parse(text, nullptr, true, false)
                                     : parse_with_infinities(text, scan.huge);
        const json* cur = &doc;
        std::string name;
        for (uint64_t i = 0; i < nkeys; ++i) {
            auto it = cur->is_object() ? cur->find(keys[i]) : cur->end();
            if (!cur->is_object() || it == cur->end())
                return set_message(out,
                                   std::string("failed to find requested key: '") + keys[i] + "'");
            cur = &*it;
            name = keys[i];
        }
        const json& v = *cur;
        if (v.is_null()) {
            value_set_missing(out);
        } else if (v.is_boolean()) {
            value_set_scalar(out, v.get<bool>() ? 1.0 : 0.0);
        } else if (v.is_number()) {
            value_set_scalar(out, v.get<double>());
        } else if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if (mode == kModeNumbers || is_numeric_key(numeric_keys, name))
                value_set_scalar(out, text_to_number(s.c_str()));
            else if (value_set_string_copy(out, s.c_str()))
                return ERR_NO_MEMORY;
        } else if (v.is_array()) {
            return json_array_to_value(v, name, mode, numeric_keys, ws, out);
        } else if (v.empty()) {
            value_set_missing(out);
        } else if (v.size() == 1 && v.begin()->is_array()) {
            return json_array_to_value(*v.begin(), v.begin().key(), mode, nullptr, ws, out);
        } else {
            return object_to_row(ws, v, mode, numeric_keys, out);
        }
        return 0;
    } catch (const json::exception& e) {
        return set_message(out, e.what());
    } catch (const JsonTextError& e) {
        return set_message(out, e.message);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

namespace {

// One cell of a dataframe, matrix or string array as a JSON value: texts of
// string, category and date columns (the missing text when a cell has none),
// numbers of number columns, the missing text in place of a non-finite one.
json cell_json(WorkspaceInfo* ws, const ValueDescriptor* v, const columnMetadata* c, int64_t r,
               int64_t col, const double* data) {
    const char* missing = ws->missing_value_text;
    if (type_code(v) == STRARRAY || type_code(v) == STRING) {
        const char* t = value_string_ptr_at(v, r);
        return json(t ? t : missing);
    }
    if (c && c->type != COLUMN_NUMBER) {
        char buf[64];
        const char* t = value_text_rc(ws, v, r, col, buf, sizeof buf);
        return json(t ? t : missing);
    }
    const double x = data[r * v->cols + col];
    return std::isfinite(x) ? json(x) : json(missing);
}

json column_array(WorkspaceInfo* ws, const ValueDescriptor* v, const columnMetadata* c, int64_t col,
                  const double* data) {
    json a = json::array();
    for (int64_t r = 0; r < v->rows; ++r) a.push_back(cell_json(ws, v, c, r, col, data));
    return a;
}

int dump_document(WorkspaceInfo* ws, const ValueDescriptor* v, json& doc) {
    // A scalar is the column of its one number; its slot's size words carry
    // nothing (a number pushed from a variable may hold the variable's).
    ValueDescriptor one;
    if (type_code(v) == SCALAR) {
        one = *v;
        one.rows = 1;
        one.cols = 1;
        v = &one;
    }
    const double* data = type_code(v) == SCALAR ? &v->inl.d : static_cast<const double*>(v->data);
    if (!value_has_metadata(v)) {
        doc = column_array(ws, v, nullptr, 0, data);
        return 0;
    }
    const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (!m) return ERR_NOT_DATAFRAME;
    const int64_t rows = v->rows, cols = v->cols;
    if (cols == 1) {
        const columnMetadata* c = column_lookup(ws, m->ids[0]);
        if (!c) return ERR_NOT_DATAFRAME;
        json cells = rows == 1 ? cell_json(ws, v, c, 0, 0, data) : column_array(ws, v, c, 0, data);
        doc = json::object();
        doc[c->name ? c->name : ""] = std::move(cells);
        return 0;
    }
    doc = json::array();
    for (int64_t r = 0; r < rows; ++r) {
        json row = json::object();
        for (int64_t j = 0; j < cols && uint64_t(j) < m->columns; ++j) {
            const columnMetadata* c = column_lookup(ws, m->ids[j]);
            if (c) row[c->name ? c->name : ""] = cell_json(ws, v, c, r, j, data);
        }
        if (rows == 1) {
            doc = std::move(row);
            return 0;
        }
        doc.push_back(std::move(row));
    }
    return 0;
}

} // namespace

int json_dump_value(WorkspaceInfo* ws, const ValueDescriptor* v, ValueDescriptor* out, int indent) {
    try {
        json doc;
        if (int rc = dump_document(ws, v, doc)) return rc;
        const std::string text = doc.dump(indent, ' ', false, json::error_handler_t::strict);
        return value_set_string_copy(out, text.c_str()) ? ERR_NO_MEMORY : 0;
    } catch (const json::exception& e) {
        return set_message(out, e.what());
    } catch (const JsonTextError& e) {
        return set_message(out, e.message);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

namespace {

bool is_target(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// Text of element k of a value in storage order (null when it has none).
const char* element_text(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t k, char* buf,
                         size_t size) {
    const int64_t cols = v->cols > 0 ? v->cols : 1;
    if (type_code(v) == STRING || type_code(v) == SCALAR)
        return value_text_rc(ws, v, 0, 0, buf, size);
    return value_text_rc(ws, v, k / cols, k % cols, buf, size);
}

bool no_key_path_marker(const ValueDescriptor* v) {
    if (type_code(v) != SCALAR && !(type_code(v) == MAT && v->rows * v->cols == 1)) return false;
    int err = 0;
    const double x = value_get_scalar(const_cast<ValueDescriptor*>(v), &err);
    return !err && !std::isfinite(x);
}

// Raises number against the first input, with the message in msg when the
// worker left one there.
int raise_against_first(WorkspaceInfo* ws, ExecContext* ctx, uint32_t code, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top, int marker, int nargs, int number,
                        ValueDescriptor* msg) {
    const char* text = type_code(msg) == STRING ? value_string_ptr(msg) : nullptr;
    if (text) {
        std::string copy = text;
        value_release_typed(ws, msg);
        return report_arg_errorf(ctx, int(code), &stack[marker + 1], nargs, 0, stack, hash, top,
                                 number, "%s", copy.c_str());
    }
    return report_arg_error(ctx, int(code), &stack[marker + 1], nargs, 0, stack, hash, top, number);
}

// The argument count of a handler taking min to max arguments, or -1 with
// *raised set to the result of raising 105.
int marked_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, int min, int max, uint32_t code, int* raised) {
    const int nargs = top - int(ctx->frame->top) < 1
                          ? -1
                          : count_marked_args(min, max, code, ctx->frame->top, stack, top);
    if (nargs < 0) {
        if (top - int(ctx->frame->top) >= 1) report_arg_count_error(min, max, code, ws, stack, top);
        *raised = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    return nargs;
}

} // namespace

int intrinsic_jsonparse(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    int raised = 0;
    const int nargs = marked_args(ws, ctx, stack, hash, top, 1, 1000, JSONPARSE, &raised);
    if (nargs < 0) return raised;
    const int marker = top - nargs;
    ValueDescriptor* first = &stack[marker + 1];
    if (is_target(first)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const char* text = value_text_first(ws, first);
    if (!text)
        return report_arg_error(ctx, JSONPARSE, first, nargs, 0, stack, hash, top,
                                ERR_TYPE_MISMATCH);
    std::string source;
    KeySet numeric_keys;
    bool have_keys = false;
    int mode = -1;
    DynamicCStringList path{};
    try {
        source = text;
        if (nargs >= 2) {
            ValueDescriptor* a = &stack[marker + 2];
            const int64_t count = value_string_count(a);
            char buf[64];
            if (count == 1 && !value_text_first_buf(ws, a, buf, sizeof buf)) {
                if (is_target(a)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
                int err = 0;
                const double x = value_get_scalar(a, &err);
                if (err)
                    return report_arg_error(ctx, JSONPARSE, a, nargs, 0, stack, hash, top,
                                            ERR_TYPE_MISMATCH);
                mode = std::isfinite(x) && std::fabs(x) < 2147483647.0 ? int(std::lround(x)) : -1;
            } else {
                have_keys = true;
                for (int64_t k = 0; k < count; ++k) {
                    const char* t = element_text(ws, a, k, buf, sizeof buf);
                    if (!t)
                        return report_arg_errorf(ctx, JSONPARSE, a, nargs, 0, stack, hash, top,
                                                 ERR_TYPE_MISMATCH,
                                                 "numeric_keys arg must be a string");
                    numeric_keys.insert(t);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    const bool walk = nargs >= 3 && !(nargs == 3 && no_key_path_marker(&stack[marker + 3]));
    if (int rc = dynamic_cstringlist_init(&path)) return raise_error(ws, stack, hash, top, rc);
    for (int i = 3; walk && i <= nargs; ++i) {
        ValueDescriptor* a = &stack[marker + i];
        const int64_t count = value_string_count(a);
        char buf[64];
        int rc = 0;
        if (count == 1 && type_code(a) != MAT) {
            if (const char* t = value_text_first_buf(ws, a, buf, sizeof buf))
                rc = dynamic_cstringlist_add(&path, t);
        } else if (count >= 1) {
            if (type_code(a) != STRARRAY && !value_has_metadata(a)) {
                dynamic_cstringlist_free(&path);
                return report_arg_errorf(ctx, JSONPARSE, a, nargs, 0, stack, hash, top,
                                         ERR_TYPE_MISMATCH,
                                         "keys vector argument must be a dataframe or string "
                                         "array");
            }
            for (int64_t k = 0; k < count && !rc; ++k) {
                const char* t = element_text(ws, a, k, buf, sizeof buf);
                if (!t) {
                    dynamic_cstringlist_free(&path);
                    return report_arg_errorf(ctx, JSONPARSE, a, nargs, 0, stack, hash, top,
                                             ERR_TYPE_MISMATCH, "key #%d must be a string.", i);
                }
                rc = dynamic_cstringlist_add(&path, t);
            }
        }
        if (rc) {
            dynamic_cstringlist_free(&path);
            return raise_error(ws, stack, hash, top, rc);
        }
    }
    ValueDescriptor result{};
    const int rc = json_parse_to_value(source.c_str(), path.items, path.count, mode,
                                       have_keys ? &numeric_keys : nullptr, ws, &result);
    dynamic_cstringlist_free(&path);
    if (rc)
        return raise_against_first(ws, ctx, JSONPARSE, stack, hash, top, marker, nargs, rc,
                                   &result);
    for (int i = marker; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = result;
    return marker;
}

int intrinsic_jsondump(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    int raised = 0;
    const int nargs = marked_args(ws, ctx, stack, hash, top, 1, 2, JSONDUMP, &raised);
    if (nargs < 0) return raised;
    const int marker = top - nargs;
    ValueDescriptor* v = &stack[marker + 1];
    const uint32_t t = type_code(v);
    const bool column = (t == MAT || t == STRARRAY) && v->cols == 1;
    if (!value_has_metadata(v) && !column && t != SCALAR && t != STRING)
        return report_arg_error(ctx, JSONDUMP, v, nargs, 0, stack, hash, top, ERR_NOT_DATAFRAME);
    int indent = -1;
    if (nargs == 2) {
        ValueDescriptor* a = &stack[marker + 2];
        if (is_target(a)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        int err = 0;
        const double x = value_get_scalar(a, &err);
        if (err)
            return report_arg_error(ctx, JSONDUMP, a, nargs, 0, stack, hash, top,
                                    ERR_TYPE_MISMATCH);
        indent = std::isfinite(x) && std::fabs(x) < 1e6 ? int(std::lround(x)) : -1;
    }
    ValueDescriptor result{};
    const int rc = json_dump_value(ws, v, &result, indent);
    if (rc)
        return raise_against_first(ws, ctx, JSONDUMP, stack, hash, top, marker, nargs, rc, &result);
    for (int i = marker; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = result;
    return marker;
}
