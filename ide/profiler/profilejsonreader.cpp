/*
 * Walks the JSON bytes once by recursive descent and writes the values straight into the
 * ProfileData it is given. One pointer moves forward through the input; a parsing step returns
 * false when it meets something it does not take, and that false travels up through the nested
 * callbacks to the caller. Two templates handle the brackets and commas of objects and arrays and
 * leave each value to a callback, which must consume exactly one value. The target must start out
 * cleared: members absent from the input leave its fields as they were, and a declined input can
 * leave it half filled.
 */
#include "profiler/profilejsonreader.h"

#include "profiler/profiledata.h"

#include <QtCore/QMap>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// One JSON value as the records read it: a number (with its exact 64-bit
// integer when it was written as one), a text, null, or anything else.
struct Scalar {
    // The default Other makes a value that is neither number nor text read as 0 or an empty
    // string, so a field of the wrong type does not fail the load.
    enum Kind { Number, Text, Null, Other } kind = Other;
    double number = 0;
    bool isInteger = false;
    qint64 integer = 0;
    QString text;

    double toDouble() const { return kind == Number ? number : 0; }
    QString toText() const { return kind == Text ? text : QString(); }
    // As ProfileData reads integers: a whole number, exact up to 64 bits
    // when written as an integer; anything else 0.
    qint64 toInteger() const {
        // Below 2^53 a double holds each whole number exactly, so 1e3 gives 1000 and 2.0 gives 2,
        // while 2.5 gives 0. From there on neighbouring integers share a double, so the value
        // comes from the separately parsed integer, and a number written with a point or exponent
        // gives 0.
        if (kind != Number) return 0;
        if (std::fabs(number) < 9007199254740992.0)
            return number == std::floor(number) ? qint64(number) : 0;
        return isInteger ? integer : 0;
    }
};

// Holds bare pointers into the caller's byte array, which must outlive the reader and stay
// unchanged while it runs.
class Reader {
  public:
    explicit Reader(const QByteArray& bytes)
        : p(bytes.constData()), end(bytes.constData() + bytes.size()) {}

    bool read(ProfileData& data);

  private:
    void space() {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    }
    // Whitespace is passed even when the character does not match; a later attempt then starts at
    // the next token.
    bool take(char c) {
        space();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        space();
        return p < end && *p == c;
    }
    bool string(QString* out);
    bool number(Scalar* out);
    bool literal(const char* word);
    bool scalar(Scalar* out, int depth);
    bool skip(int depth);
    // Calls member(key) for each member of an object; member reads the value.
    template <class F> bool object(F member);
    template <class F> bool array(F element);
    template <class Record, class F> bool records(QVector<Record>& list, F field);

    // The next unread byte, with end one past the last. Nothing relies on a terminating zero:
    // reads through p are preceded by a test against end.
    const char* p;
    const char* end;
};

// Copies in runs: start marks the first byte not yet in text, and an escape flushes the run before
// it. For a\nb the backslash flushes "a", the escape adds a line feed, start moves to b, and the
// closing quote flushes "b".
bool Reader::string(QString* out) {
    if (!take('"')) return false;
    QByteArray text;
    const char* start = p;
    while (p < end && *p != '"') {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80) return false; // control bytes, or non-ASCII: declined
        if (c != '\\') {
            ++p;
            continue;
        }
        text.append(start, int(p - start));
        // Steps onto the character after the backslash; input that ends there is declined.
        if (++p >= end) return false;
        switch (*p) {
        case '"':
            text += '"';
            break;
        case '\\':
            text += '\\';
            break;
        case '/':
            text += '/';
            break;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        default:
            return false; // \u escapes are left to Qt's parser
        }
        start = ++p;
    }
    if (p >= end) return false;
    if (out) {
        // An escape adds at least one character, so an empty text means there was none and the
        // string can be made from the input in one go. Latin-1 conversion is exact here because
        // bytes from 0x80 up were declined above.
        if (text.isEmpty())
            *out = QString::fromLatin1(start, int(p - start));
        else
            *out = QString::fromLatin1(text.append(start, int(p - start)));
    }
    ++p;
    return true;
}

// Checks JSON's number grammar by hand before converting, as strtod by itself would also take
// forms such as hexadecimal or "inf".
bool Reader::number(Scalar* out) {
    const char* start = p;
    if (p < end && *p == '-') ++p;
    if (p >= end || !(*p >= '0' && *p <= '9')) return false;
    // JSON forbids leading zeros: 0 and 0.5 pass, 01 is declined.
    if (*p == '0' && p + 1 < end && p[1] >= '0' && p[1] <= '9') return false;
    bool integral = true;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    if (p < end && *p == '.') {
        integral = false;
        if (++p >= end || !(*p >= '0' && *p <= '9')) return false;
        while (p < end && *p >= '0' && *p <= '9') ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p >= end || !(*p >= '0' && *p <= '9')) return false;
        while (p < end && *p >= '0' && *p <= '9') ++p;
    }
    const size_t length = size_t(p - start);
    // The buffer needs one byte for the terminator, so 63 characters is the longest number taken.
    // The copy is needed because strtod and strtoll expect a terminated string, and the input goes
    // on after the number.
    if (length > 63) return false;
    if (!out) return true;
    char buffer[64];
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    out->kind = Scalar::Number;
    out->number = std::strtod(buffer, nullptr);
    // A number too large for a double, such as 1e999, becomes infinity and declines the input.
    if (!std::isfinite(out->number)) return false;
    out->isInteger = false;
    if (integral) {
        errno = 0;
        const long long value = std::strtoll(buffer, nullptr, 10);
        // An integer beyond the signed 64-bit range sets errno. It then keeps its approximate
        // double but has no exact integer, so toInteger() gives 0 for it.
        if (errno == 0) {
            out->isInteger = true;
            out->integer = value;
        }
    }
    return true;
}

// What follows the word is not looked at here: in "nullx" the x makes the enclosing object or
// array fail, as it expects a comma or a closing bracket.
bool Reader::literal(const char* word) {
    const size_t n = std::strlen(word);
    if (size_t(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

bool Reader::scalar(Scalar* out, int depth) {
    space();
    if (p >= end) return false;
    switch (*p) {
    case '"':
        out->kind = Scalar::Text;
        return string(&out->text);
    case 'n':
        out->kind = Scalar::Null;
        return literal("null");
    case 't':
        out->kind = Scalar::Other;
        return literal("true");
    case 'f':
        out->kind = Scalar::Other;
        return literal("false");
    case '{':
    case '[':
        out->kind = Scalar::Other;
        // A nested object or array where a plain value is expected is read past, and the field
        // gets 0 or an empty text.
        return skip(depth);
    default:
        return number(out);
    }
}

bool Reader::skip(int depth) {
    // Bounds the recursion, so deeply nested input is declined instead of exhausting the stack.
    // Callers pass the depth at which their value stands: 1 for a top-level member, 2 and 3
    // further in.
    if (depth > 200) return false;
    space();
    if (p >= end) return false;
    if (*p == '{') return object([&](const QString&) { return skip(depth + 1); });
    if (*p == '[') return array([&] { return skip(depth + 1); });
    // Brackets were handled above, so scalar() cannot call back into skip() here without moving
    // forward.
    Scalar ignored;
    return scalar(&ignored, depth);
}

// An empty object is settled before the loop. Inside it a key must follow each comma, so a
// trailing comma declines the input. Repeated keys are passed on as they come; in a record the
// later value overwrites the earlier one.
template <class F> bool Reader::object(F member) {
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
        QString key;
        if (!peek('"') || !string(&key) || !take(':') || !member(key)) return false;
    } while (take(','));
    return take('}');
}

template <class F> bool Reader::array(F element) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
        if (!element()) return false;
    } while (take(','));
    return take(']');
}

// An array of records: objects read field by field, anything else an empty
// record; a member that is no array an empty list.
template <class Record, class F> bool Reader::records(QVector<Record>& list, F field) {
    list.clear();
    if (!peek('[')) return skip(1);
    return array([&] {
        // The record is appended before its element is looked at, which keeps positions equal to
        // those in the input: [{"line":5}, 7] gives two records, the second with its default
        // values.
        list.append(Record());
        if (!peek('{')) return skip(2);
        return object([&](const QString& key) {
            Scalar value;
            if (!scalar(&value, 3)) return false;
            field(list.last(), key, value);
            return true;
        });
    });
}

bool Reader::read(ProfileData& data) {
    bool seen[5] = {};
    // True the first time a member is met and false after that, so a repeated top-level member
    // declines the whole input.
    const auto once = [&seen](int i) { return !std::exchange(seen[i], true); };
    if (!peek('{')) return false;
    const bool ok = object([&](const QString& key) {
        if (key == QLatin1String("session")) {
            if (!once(0)) return false;
            if (!peek('{')) return skip(1);
            return object([&](const QString& name) {
                Scalar v;
                if (!scalar(&v, 2)) return false;
                if (name == QLatin1String("duration_ms"))
                    data.duration_ms = v.toDouble();
                else if (name == QLatin1String("total_calls"))
                    data.total_calls = v.toInteger();
                else if (name == QLatin1String("unique_procs"))
                    data.unique_procs = v.toInteger();
                else if (name == QLatin1String("unique_lines"))
                    data.unique_lines = v.toInteger();
                else if (name == QLatin1String("peak_stack_depth"))
                    data.peak_stack_depth = v.toInteger();
                else if (name == QLatin1String("num_threads"))
                    data.num_threads = v.toInteger();
                else if (name == QLatin1String("profiler_overhead_ms"))
                    data.profiler_overhead_ms = v.toDouble();
                // Names not listed above have had their value read already and are ignored.
                return true;
            });
        }
        if (key == QLatin1String("files")) {
            if (!once(1)) return false;
            if (!peek('{')) return skip(1);
            // Members in the order of Qt's objects: sorted by key, the last
            // of a repeated key kept.
            QMap<QString, QString> members;
            if (!object([&](const QString& name) {
                    Scalar v;
                    if (!scalar(&v, 2)) return false;
                    members.insert(name, v.toText());
                    return true;
                }))
                return false;
            // The names are text, so they sort as text: "01" comes before "1", both give file
            // number 1, and the path of "1" stays because it is inserted last. A name that is no
            // integer goes to number 0.
            for (auto it = members.cbegin(); it != members.cend(); ++it) {
                bool number = false;
                const qint64 n = it.key().toLongLong(&number, 10);
                data.fileTable.insert(number ? n : 0, it.value());
            }
            return true;
        }
        if (key == QLatin1String("procedures")) {
            if (!once(2)) return false;
            return records(data.procedureList,
                           [](ProfileProcedure& r, const QString& k, const Scalar& v) {
                               if (k == QLatin1String("name"))
                                   r.name = v.toText();
                               else if (k == QLatin1String("file_idx"))
                                   r.file_idx = v.toInteger();
                               else if (k == QLatin1String("line"))
                                   r.line = v.toInteger();
                               else if (k == QLatin1String("calls"))
                                   r.calls = v.toInteger();
                               else if (k == QLatin1String("cumulative_ms"))
                                   r.cumulative_ms = v.toDouble();
                               else if (k == QLatin1String("self_ms"))
                                   r.self_ms = v.toDouble();
                               else if (k == QLatin1String("max_depth"))
                                   r.max_depth = v.toInteger();
                           });
        }
        if (key == QLatin1String("lines")) {
            if (!once(3)) return false;
            return records(data.lineList, [](ProfileLine& r, const QString& k, const Scalar& v) {
                if (k == QLatin1String("file_idx"))
                    r.file_idx = v.toInteger();
                else if (k == QLatin1String("line"))
                    r.line = v.toInteger();
                else if (k == QLatin1String("calls"))
                    r.calls = v.toInteger();
                else if (k == QLatin1String("cumulative_ms"))
                    r.cumulative_ms = v.toDouble();
                else if (k == QLatin1String("self_ms"))
                    r.self_ms = v.toDouble();
            });
        }
        if (key == QLatin1String("edges")) {
            if (!once(4)) return false;
            return records(data.edgeList, [](ProfileEdge& r, const QString& k, const Scalar& v) {
                if (k == QLatin1String("caller"))
                    r.caller = v.toText();
                else if (k == QLatin1String("callee"))
                    r.callee = v.toText();
                else if (k == QLatin1String("calls"))
                    r.calls = v.toInteger();
                else if (k == QLatin1String("cumulative_ms"))
                    r.cumulative_ms = v.toDouble();
            });
        }
        // Other top-level members are still parsed in full, so a syntax error inside them declines
        // the input too.
        return skip(1);
    });
    // After the closing brace nothing but whitespace may follow.
    space();
    if (!ok || p != end) return false;
    // Starts from the 0 of the cleared data, so an empty list leaves 0.
    for (const ProfileLine& l : data.lineList)
        data.maxLineSelfMs = std::max(data.maxLineSelfMs, l.self_ms);
    return true;
}

} // namespace

// A false result says nothing about the reason; the records read up to that point are still in
// data.
bool readProfileJson(const QByteArray& bytes, ProfileData& data) {
    return Reader(bytes).read(data);
}
