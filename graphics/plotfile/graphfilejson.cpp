/*
 * Parses JSON text into flat vectors of slots, members, numbers and strings, and answers queries
 * on them through light views. Document::fromJson runs a Parser over the bytes once; a container's
 * children are gathered first and end up as one contiguous run, which a Container record names by
 * first index and count. Arrays of numbers and nulls go to a shared block of doubles instead of
 * slots. Value, Object and Array hold plain pointers into the Document, so it must outlive them
 * and must not be moved while they are in use.
 */
#include "plotfile/graphfilejson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace graphfilejson {

// All exponent bits are set and the mantissa is not zero, so this is a NaN. Copying the bits keeps
// the exact pattern that isMissing looks for.
double missingValue() {
    const uint64_t bits = 0x7FFFFFFF00000000ull;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {

// Compares bits, because a NaN is unequal even to itself under ==, and a NaN with another pattern
// must not count as missing.
bool isMissing(double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits == 0x7FFFFFFF00000000ull;
}

// A double as Qt keeps a parsed number: integral values that fit 64 bits
// become integers (so -0 becomes 0), the rest stay doubles.
Slot numberSlot(double d) {
    Slot s;
    // The range is tested before the cast, which is undefined for values outside 64 bits. The
    // upper bound is exclusive because 2^63 is a double but not an int64_t. So 3.0 becomes the
    // integer 3, while 2.5 and 1e19 stay doubles.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d)) {
        s.kind = Slot::Integer;
        s.integer = int64_t(d);
    } else {
        s.kind = Slot::Double;
        s.number = d;
    }
    return s;
}

// Whether the integer survives a round trip through a double.
bool exactInDouble(int64_t n) {
    // Up to 2^53 every integer has an exact double. Beyond it only some do: 9007199254740993
    // rounds to 9007199254740992 and fails, 9007199254740994 passes.
    const int64_t limit = int64_t(1) << 53;
    if (n >= -limit && n <= limit) return true;
    const double d = double(n);
    // The largest integers round up to 2^63, which cannot be cast back, so the bound has to be
    // tested first.
    return d < 9223372036854775808.0 && int64_t(d) == n;
}

} // namespace

// A recursive descent parser that follows QJsonDocument's step by step,
// so that it stops at the same byte with the same error for any input.
class __attribute__((visibility("hidden"))) Parser {
  public:
    Parser(Document& d, const char* data, size_t size)
        : doc(d), head(data), json(data), end(data + size) {}

    // The root must be an array or an object; a bare scalar is refused, and after the root only
    // white space may follow.
    bool parse() {
        eatBOM();
        const char token = nextToken();
        if (token == '[') {
            if (!parseArray(doc.root)) return false;
        } else if (token == '{') {
            if (!parseObject(doc.root)) return false;
        } else {
            lastError = QJsonParseError::IllegalValue;
            return false;
        }
        eatSpace();
        if (json < end) {
            lastError = QJsonParseError::GarbageAtEnd;
            return false;
        }
        return true;
    }

    QJsonParseError::ParseError lastError = QJsonParseError::NoError;
    // Counts from the first byte given, a skipped byte order mark included. It fits an int because
    // fromJson refuses larger inputs before parsing.
    int offset() const { return int(json - head); }

  private:
    // Arrays and objects share this limit, which bounds the recursion and so the stack: the 1025th
    // container open at once fails with DeepNesting.
    static constexpr int nestingLimit = 1024;

    Document& doc;
    const char* head;
    const char* json;
    const char* end;
    int nestingLevel = 0;
    // Children of the containers being read, moved into the document when
    // their container ends, so that each container's children lie together.
    std::vector<Slot> elementStack;
    std::vector<Member> memberStack;
    // Scratch space for strings with escapes, cleared and reused so that its capacity carries over
    // from one string to the next.
    std::u16string text;

    void eatBOM() {
        // At least one byte must follow the mark. An input of the mark alone is not skipped and
        // fails as an illegal value.
        if (end - json > 3 && uchar(json[0]) == 0xef && uchar(json[1]) == 0xbb &&
            uchar(json[2]) == 0xbf)
            json += 3;
    }

    // True means that a byte is left at json, so a caller may read *json right after it without a
    // check of its own.
    bool eatSpace() {
        while (json < end) {
            const char c = *json;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++json;
        }
        return json < end;
    }

    // Returns 0 both at the end of the input and for a byte that is no structural character. In
    // the second case the byte is consumed all the same, which shows in the error offset: {"a" 1}
    // fails at offset 6, just behind the 1.
    char nextToken() {
        if (!eatSpace()) return 0;
        const char token = *json++;
        switch (token) {
        case '[':
        case '{':
        case ':':
        case ',':
        case ']':
        case '}':
        case '"':
            return token;
        default:
            return 0;
        }
    }

    bool parseObject(Slot& out) {
        if (++nestingLevel > nestingLimit) {
            lastError = QJsonParseError::DeepNesting;
            return false;
        }
        // Entries from base upwards belong to this object; those below belong to enclosing objects
        // that are still being read.
        const size_t base = memberStack.size();
        char token = nextToken();
        // An empty object skips the loop. Any token other than a quote ends it, and the test
        // behind the loop then decides whether the object was closed.
        while (token == '"') {
            Member m;
            if (!parseString(m.key)) return false;
            if (nextToken() != ':') {
                lastError = QJsonParseError::MissingNameSeparator;
                return false;
            }
            // parseValue reads a byte without testing for the end, so one must be known to be left
            // here.
            if (!eatSpace()) {
                lastError = QJsonParseError::UnterminatedObject;
                return false;
            }
            if (!parseValue(m.value)) return false;
            memberStack.push_back(m);
            token = nextToken();
            if (token != ',') break;
            token = nextToken();
            // A trailing comma has an error of its own: {"a":1,} gives MissingObject, whereas
            // {"a":1,2} leaves the loop and gives UnterminatedObject.
            if (token == '}') {
                lastError = QJsonParseError::MissingObject;
                return false;
            }
        }
        if (token != '}') {
            lastError = QJsonParseError::UnterminatedObject;
            return false;
        }
        // Inner containers are finished first, so their runs and records precede those of the
        // outer ones. In {"a":{"b":1}} the member b gets index 0 and container 0, then a gets
        // index 1 and container 1. The 32-bit indices suffice because every entry takes at least
        // one byte of an input limited to the range of int.
        Document::Container c;
        c.first = uint32_t(doc.members.size());
        c.count = uint32_t(memberStack.size() - base);
        doc.members.insert(doc.members.end(), memberStack.begin() + base, memberStack.end());
        // Drops only this object's members; those of the enclosing objects stay for when they end.
        memberStack.resize(base);
        out.kind = Slot::Object;
        out.index = uint32_t(doc.containers.size());
        doc.containers.push_back(c);
        --nestingLevel;
        return true;
    }

    // An array's elements go straight into the document's number block
    // while they are numbers or nulls; at its first other element the
    // numbers read so far become elements of a general array.
    bool parseArray(Slot& out) {
        if (++nestingLevel > nestingLimit) {
            lastError = QJsonParseError::DeepNesting;
            return false;
        }
        // Numbers are appended without a stack, yet the run stays contiguous: a nested container
        // is a non-number, so the array has left the number block before the nested one starts to
        // write there.
        const size_t numberBase = doc.numbers.size();
        const size_t base = elementStack.size();
        bool numeric = true;
        if (!eatSpace()) {
            lastError = QJsonParseError::UnterminatedArray;
            return false;
        }
        // An empty array never leaves the numeric state and is recorded as a number array of count
        // 0.
        if (*json == ']') {
            nextToken();
        } else {
            while (true) {
                if (!eatSpace()) {
                    lastError = QJsonParseError::UnterminatedArray;
                    return false;
                }
                const char c = *json;
                // The excluded bytes go to parseValue, which reads them or reports their error:
                // [1,] ends there with MissingObject. Any other stray byte is taken for a number
                // and refused by scanNumber.
                const bool scalar = c != '"' && c != '[' && c != '{' && c != 't' && c != 'f' &&
                                    c != ',' && c != ']' && c != '}';
                Slot s;
                if (numeric && scalar && c != 'n') {
                    // The common case of graph files, kept short.
                    int64_t n = 0;
                    double d = 0;
                    bool integer;
                    if (!scanNumber(n, d, integer)) return false;
                    if (!integer) {
                        doc.numbers.push_back(d);
                    } else if (exactInDouble(n)) {
                        doc.numbers.push_back(double(n));
                    } else {
                        // An integer that a double cannot hold exactly
                        // keeps its slot.
                        numeric = generalArray(numberBase);
                        s.kind = Slot::Integer;
                        s.integer = n;
                        elementStack.push_back(s);
                    }
                } else if (numeric && c == 'n') {
                    // Called to check the spelling of the literal; the slot it fills is not used,
                    // as the block holds the missing value instead.
                    if (!parseValue(s)) return false;
                    doc.numbers.push_back(missingValue());
                } else {
                    // The numbers must be moved before the new element is pushed, or the order
                    // would be lost. In [1,null,"x"] the stack receives 1 and null first, then the
                    // string.
                    if (numeric) numeric = generalArray(numberBase);
                    if (!parseValue(s)) return false;
                    elementStack.push_back(s);
                }
                const char token = nextToken();
                if (token == ']') break;
                if (token != ',') {
                    // nextToken has already consumed the offending byte, so the error depends on
                    // what follows it: [1 2] lacks a separator, while [1 2 with nothing behind it
                    // is unterminated.
                    lastError = eatSpace() ? QJsonParseError::MissingValueSeparator
                                           : QJsonParseError::UnterminatedArray;
                    return false;
                }
            }
        }
        Document::Container c;
        if (numeric) {
            c.numbers = true;
            c.first = uint32_t(numberBase);
            c.count = uint32_t(doc.numbers.size() - numberBase);
        } else {
            c.first = uint32_t(doc.elements.size());
            c.count = uint32_t(elementStack.size() - base);
            doc.elements.insert(doc.elements.end(), elementStack.begin() + base,
                                elementStack.end());
            elementStack.resize(base);
        }
        out.kind = Slot::Array;
        // The index is taken before the record is appended, so it names the record pushed next.
        out.index = uint32_t(doc.containers.size());
        doc.containers.push_back(c);
        --nestingLevel;
        return true;
    }

    // The numbers read so far into the current array become its first
    // elements as a general array. Returns false, the array's new state.
    bool generalArray(size_t numberBase) {
        // numberSlot restores what parseNumber would have produced, so an element has the same
        // kind whether its array stayed in the block or not: both 3 and 3.0 come out as the
        // integer 3.
        for (size_t i = numberBase; i < doc.numbers.size(); ++i) {
            const double d = doc.numbers[i];
            Slot s;
            if (isMissing(d))
                s.kind = Slot::Null;
            else
                s = numberSlot(d);
            elementStack.push_back(s);
        }
        // Cutting back to numberBase removes this array's numbers only; finished arrays before it
        // keep their runs.
        doc.numbers.resize(numberBase);
        return false;
    }

    // Literals need one byte after them, as the document always continues.
    bool literal(const char* rest, Slot::Kind kind, Slot& out) {
        // The first letter was consumed by parseValue. Input that is too short fails without
        // moving json, while a wrong letter is consumed first: [nulx] fails at offset 5.
        const size_t n = strlen(rest);
        if (size_t(end - json) < n + 1) {
            lastError = QJsonParseError::IllegalValue;
            return false;
        }
        for (size_t i = 0; i < n; ++i)
            if (*json++ != rest[i]) {
                lastError = QJsonParseError::IllegalValue;
                return false;
            }
        out.kind = kind;
        return true;
    }

    // Needs at least one byte at json. The byte is consumed to choose the case, and strings,
    // arrays and objects expect to start behind their opening character.
    bool parseValue(Slot& out) {
        switch (*json++) {
        case 'n':
            return literal("ull", Slot::Null, out);
        case 't':
            return literal("rue", Slot::True, out);
        case 'f':
            return literal("alse", Slot::False, out);
        case '"': {
            uint32_t index;
            if (!parseString(index)) return false;
            out.kind = Slot::String;
            out.index = index;
            return true;
        }
        case '[':
            return parseArray(out);
        case '{':
            return parseObject(out);
        case ',':
            lastError = QJsonParseError::IllegalValue;
            return false;
        case ']':
        case '}':
            lastError = QJsonParseError::MissingObject;
            return false;
        default:
            // Steps back so that scanNumber sees the number's first character.
            --json;
            return parseNumber(out);
        }
    }

    // Qt's number syntax, laxer than JSON's (".5", "1." and "1.e5" pass);
    // the token is then read as a 64-bit integer when it has neither
    // fraction nor exponent and fits (`integer` set, the value in `n`),
    // else as a double (`d`), refused when out of range (overflow, or
    // underflow to zero of a non-zero number).
    bool scanNumber(int64_t& n, double& d, bool& integer) {
        // A local cursor: the scan loops then keep it in a register.
        const char* const start = json;
        const char* q = json;
        const char* const e = end;
        bool isInt = true;
        const bool negative = q < e && *q == '-';
        if (negative) ++q;
        // The integer part's value is gathered on the way: the whole number
        // when nothing follows it.
        const char* const digits = q;
        uint64_t value = 0;
        // A leading zero is the whole integer part. In [012] the scan ends after the 0, and the
        // array then reports a missing separator at the 1.
        if (q < e && *q == '0') {
            ++q;
        } else {
            while (q < e && unsigned(*q - '0') <= 9) {
                // The value may wrap around for long numbers, which is defined for unsigned types
                // and harmless, as it is used for at most 18 digits.
                value = value * 10 + unsigned(*q - '0');
                ++q;
            }
        }
        const char* const digitsEnd = q;
        if (q < e && *q == '.') {
            isInt = false;
            ++q;
            while (q < e && unsigned(*q - '0') <= 9) ++q;
        }
        if (q < e && (*q == 'e' || *q == 'E')) {
            isInt = false;
            ++q;
            if (q < e && (*q == '-' || *q == '+')) ++q;
            while (q < e && unsigned(*q - '0') <= 9) ++q;
        }
        json = q;
        // A number can never be the end of a valid document, since the root container still has to
        // be closed.
        if (json >= end) {
            lastError = QJsonParseError::TerminationByNumber;
            return false;
        }
        // A lone minus sign has no digits; it falls through to the conversion to double, which
        // refuses it.
        if (isInt && digits < digitsEnd) {
            // At most 18 digits cannot overflow; longer ones go through
            // from_chars, which reports overflow.
            if (digitsEnd - digits <= 18) {
                n = negative ? -int64_t(value) : int64_t(value);
                integer = true;
                return true;
            }
            // Reads 9223372036854775807 as an integer; 9223372036854775808 overflows and goes on
            // to be read as a double.
            const auto r = std::from_chars(start, json, n);
            if (r.ec == std::errc() && r.ptr == json) {
                integer = true;
                return true;
            }
        }
        // The conversion must use up the whole token. For 1e it stops behind the 1, so the number
        // is illegal.
        const auto r = std::from_chars(start, json, d);
        if (r.ec != std::errc() || r.ptr != json) {
            lastError = QJsonParseError::IllegalNumber;
            return false;
        }
        if (d == 0) d = 0; // -0 reads as 0
        integer = false;
        return true;
    }

    // A number into `out` as Qt keeps it.
    bool parseNumber(Slot& out) {
        int64_t n = 0;
        double d = 0;
        bool integer;
        if (!scanNumber(n, d, integer)) return false;
        if (integer) {
            out.kind = Slot::Integer;
            out.integer = n;
        } else {
            // An integral double such as 1.0 or 1e3 becomes an integer here.
            out = numberSlot(d);
        }
        return true;
    }

    // One UTF-8 character at `json`, as Qt's strict decoder takes it
    // (no overlong forms, surrogates or code points past U+10FFFF;
    // non-characters pass). Advances past it when it is valid.
    bool scanUtf8Char(uint32_t& ch) {
        // Unsigned bytes keep the comparisons below independent of the signedness of char. One
        // byte must be left; on failure json does not move, so the error offset is that of the
        // character's first byte.
        const auto* s = reinterpret_cast<const unsigned char*>(json);
        const auto* e = reinterpret_cast<const unsigned char*>(end);
        const unsigned b = s[0];
        if (b < 0x80) {
            ch = b;
            ++json;
            return true;
        }
        int need;
        uint32_t min, uc;
        // Bytes 0x80 to 0xbf only continue a character, and 0xc0 and 0xc1 could only begin
        // overlong forms.
        if (b <= 0xc1)
            return false;
        else if (b < 0xe0)
            need = 2, min = 0x80, uc = b & 0x1f;
        else if (b < 0xf0)
            need = 3, min = 0x800, uc = b & 0x0f;
        else if (b < 0xf5)
            need = 4, min = 0x10000, uc = b & 0x07;
        else
            return false;
        if (e - s < need) return false;
        // Each further byte adds six bits. For 0xc3 0xa9, uc starts as 3 and becomes 3 * 64 + 0x29
        // = 0xe9.
        for (int i = 1; i < need; ++i) {
            if ((s[i] & 0xc0) != 0x80) return false;
            uc = (uc << 6) | (s[i] & 0x3f);
        }
        // The minimum catches overlong forms: 0xe0 0x80 0x80 yields 0, below the 0x800 that three
        // bytes require.
        if (uc < min || (uc >= 0xd800 && uc <= 0xdfff) || uc > 0x10ffff) return false;
        ch = uc;
        json += need;
        return true;
    }

    // Puts the digit into the low four bits, which the caller must have cleared by shifting.
    static bool addHexDigit(char digit, uint32_t& ch) {
        if (digit >= '0' && digit <= '9')
            ch |= uint32_t(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            ch |= uint32_t(digit - 'a' + 10);
        else if (digit >= 'A' && digit <= 'F')
            ch |= uint32_t(digit - 'A' + 10);
        else
            return false;
        return true;
    }

    // An escape: the known ones, \uXXXX as one UTF-16 unit, and any other
    // character as itself (its byte taken as a signed char, as Qt does).
    bool scanEscapeSequence(uint32_t& ch) {
        // Starts on the backslash and leaves json behind the last character of the escape.
        ++json;
        if (json >= end) return false;
        const uint32_t escaped = uint32_t(int(*json++));
        switch (escaped) {
        case '"':
            ch = '"';
            break;
        case '\\':
            ch = '\\';
            break;
        case '/':
            ch = '/';
            break;
        case 'b':
            ch = 0x8;
            break;
        case 'f':
            ch = 0xc;
            break;
        case 'n':
            ch = 0xa;
            break;
        case 'r':
            ch = 0xd;
            break;
        case 't':
            ch = 0x9;
            break;
        case 'u': {
            ch = 0;
            if (json > end - 4) return false;
            for (int i = 0; i < 4; ++i) {
                ch <<= 4;
                if (!addHexDigit(*json, ch)) return false;
                ++json;
            }
            return true;
        }
        default:
            ch = escaped;
            return true;
        }
        return true;
    }

    // The string after its opening quote, into the document's strings.
    // A first pass checks the UTF-8 and looks for escapes; strings
    // without escapes are converted whole.
    bool parseString(uint32_t& index) {
        const char* start = json;
        bool ascii = true, escapes = false;
        while (json < end) {
            const char c = *json;
            if (c == '"') break;
            if (c == '\\') {
                escapes = true;
                break;
            }
            if (uchar(c) < 0x80) {
                ++json;
                continue;
            }
            ascii = false;
            uint32_t ch;
            if (!scanUtf8Char(ch)) {
                lastError = QJsonParseError::IllegalUTF8String;
                return false;
            }
        }
        // Moves past the closing quote, or past the backslash that ended the pass. A quote as the
        // very last byte also counts as unterminated, because the enclosing container is still
        // open.
        ++json;
        if (json >= end) {
            lastError = QJsonParseError::UnterminatedString;
            return false;
        }
        if (!escapes) {
            // json is one past the closing quote, hence the 1. For {"ab" start is 2 and json 5,
            // which gives 2 bytes.
            const int n = int(json - start - 1);
            doc.strings.push_back(ascii ? QString::fromLatin1(start, n)
                                        : QString::fromUtf8(start, n));
            index = uint32_t(doc.strings.size() - 1);
            return true;
        }
        // Starts over, because the first pass stopped at the first escape and has not checked the
        // bytes behind it.
        json = start;
        text.clear();
        while (json < end) {
            uint32_t ch = 0;
            if (*json == '"') break;
            if (*json == '\\') {
                if (!scanEscapeSequence(ch)) {
                    lastError = QJsonParseError::IllegalEscapeSequence;
                    return false;
                }
            } else if (!scanUtf8Char(ch)) {
                lastError = QJsonParseError::IllegalUTF8String;
                return false;
            }
            // Splits a character beyond 16 bits into a surrogate pair; 0xd7c0 is 0xd800 less the
            // 0x40 that 0x10000 >> 10 would add. U+1F600 gives 0x7d + 0xd7c0 = 0xd83d and 0x200 +
            // 0xdc00 = 0xde00.
            if (ch >= 0x10000) {
                text.push_back(char16_t((ch >> 10) + 0xd7c0));
                text.push_back(char16_t(ch % 0x400 + 0xdc00));
            } else {
                text.push_back(char16_t(ch));
            }
        }
        ++json;
        if (json >= end) {
            lastError = QJsonParseError::UnterminatedString;
            return false;
        }
        doc.strings.push_back(
            QString(reinterpret_cast<const QChar*>(text.data()), int(text.size())));
        // Strings are not shared: each occurrence of a key or text has its own entry, so keys are
        // compared by content and not by index.
        index = uint32_t(doc.strings.size() - 1);
        return true;
    }
};

Document Document::fromJson(const char* data, size_t size, QJsonParseError* error) {
    Document doc;
    Parser parser(doc, data, size);
    if (size > size_t(std::numeric_limits<int>::max())) {
        // Beyond what a QByteArray holds, and what the offsets count.
        if (error) {
            error->error = QJsonParseError::DocumentTooLarge;
            error->offset = 0;
        }
        return doc;
    }
    if (parser.parse()) {
        if (error) {
            error->error = QJsonParseError::NoError;
            error->offset = 0;
        }
        return doc;
    }
    if (error) {
        error->error = parser.lastError;
        error->offset = parser.offset();
    }
    // With garbage behind the root the tree is already filled in, so a fresh document is returned
    // to keep the result of a failure empty.
    return Document();
}

int Value::toInt(int defaultValue) const {
    // A value outside int gives the default and is not cut down: 3000000000 yields defaultValue.
    if (slot.kind == Slot::Integer)
        return slot.integer >= std::numeric_limits<int>::min() &&
                       slot.integer <= std::numeric_limits<int>::max()
                   ? int(slot.integer)
                   : defaultValue;
    if (slot.kind == Slot::Double) {
        const double d = slot.number;
        // Fractions are not rounded: 2.5 yields defaultValue.
        if (d >= std::numeric_limits<int>::min() && d < 2147483648.0 && d == std::trunc(d))
            return int(d);
    }
    return defaultValue;
}

double Value::toDouble(double defaultValue) const {
    // Integers beyond 2^53 may be rounded to a neighbouring double here.
    if (slot.kind == Slot::Integer) return double(slot.integer);
    if (slot.kind == Slot::Double) return slot.number;
    return defaultValue;
}

QString Value::toString() const {
    return slot.kind == Slot::String ? doc->strings[slot.index] : QString();
}

// Any other kind gives an empty object, so lookups can be chained without testing the kind first.
Object Value::toObject() const {
    Object o;
    if (slot.kind != Slot::Object) return o;
    const Document::Container& c = doc->containers[slot.index];
    o.doc = doc;
    o.first = doc->members.data() + c.first;
    o.count = c.count;
    return o;
}

Array Value::toArray() const {
    Array a;
    if (slot.kind != Slot::Array) return a;
    const Document::Container& c = doc->containers[slot.index];
    a.doc = doc;
    a.count = c.count;
    // Only one of the two pointers is set, and Array::at tells by numberData which one to read.
    if (c.numbers)
        a.numberData = doc->numbers.data() + c.first;
    else
        a.elements = doc->elements.data() + c.first;
    return a;
}

// Scalars are converted directly, so a single integer keeps all its 64 bits. Undefined and null go
// through QJsonValue to give the same variant as Qt does.
QVariant Value::toVariant() const {
    switch (slot.kind) {
    case Slot::Undefined:
        return QJsonValue(QJsonValue::Undefined).toVariant();
    case Slot::Null:
        return QJsonValue(QJsonValue::Null).toVariant();
    case Slot::False:
        return QVariant(false);
    case Slot::True:
        return QVariant(true);
    case Slot::Integer:
        return QVariant(qlonglong(slot.integer));
    case Slot::Double:
        return QVariant(slot.number);
    case Slot::String:
        return QVariant(doc->strings[slot.index]);
    default:
        return toJsonValue().toVariant();
    }
}

// Copies containers by mutual recursion with toJsonArray and toJsonObject, whose depth the
// parser's nesting limit bounds.
QJsonValue Value::toJsonValue() const {
    switch (slot.kind) {
    case Slot::Undefined:
        return QJsonValue(QJsonValue::Undefined);
    case Slot::Null:
        return QJsonValue(QJsonValue::Null);
    case Slot::False:
        return QJsonValue(false);
    case Slot::True:
        return QJsonValue(true);
    case Slot::Integer:
        return QJsonValue(qint64(slot.integer));
    case Slot::Double:
        return QJsonValue(slot.number);
    case Slot::String:
        return QJsonValue(doc->strings[slot.index]);
    case Slot::Array:
        return toArray().toJsonArray();
    case Slot::Object:
        return toObject().toJsonObject();
    }
    return QJsonValue();
}

// A linear search from the back, so its cost grows with the number of members. In {"a":1,"a":2} it
// finds the 2.
const Member* Object::find(QLatin1String key) const {
    // The last of duplicate keys counts, as in QJsonObject.
    for (uint32_t i = count; i-- > 0;)
        if (doc->strings[first[i].key] == key) return first + i;
    return nullptr;
}

Value Object::value(QLatin1String key) const {
    const Member* m = find(key);
    // An absent key gives Undefined, which differs from a member whose value is null.
    return m ? Value(doc, m->value) : Value();
}

QJsonObject Object::toJsonObject(QLatin1String leaveOut) const {
    QJsonObject o;
    for (uint32_t i = 0; i < count; ++i)
        if (leaveOut.data() == nullptr || doc->strings[first[i].key] != leaveOut)
            o.insert(doc->strings[first[i].key], Value(doc, first[i].value).toJsonValue());
    return o;
}

Value Array::at(int i) const {
    // The negative test comes first, as the cast would turn -1 into a large unsigned index. An
    // index out of range yields Undefined.
    if (i < 0 || uint32_t(i) >= count) return Value();
    if (!numberData) return Value(doc, elements[i]);
    const double d = numberData[i];
    Slot s;
    // The block holds only doubles, so the kind is worked out again on each access: the missing
    // value becomes null and 5.0 the integer 5.
    if (isMissing(d))
        s.kind = Slot::Null;
    else
        s = numberSlot(d);
    return Value(doc, s);
}

QJsonArray Array::toJsonArray() const {
    QJsonArray a;
    // Reading through at() turns missing values back into JSON nulls, where the raw block would
    // yield NaNs.
    for (uint32_t i = 0; i < count; ++i) a.append(at(int(i)).toJsonValue());
    return a;
}

} // namespace graphfilejson
