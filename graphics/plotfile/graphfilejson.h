// The JSON reader of graph files. A graph file is mostly long arrays of
// numbers; QJsonDocument keeps every element as a value of its own, which
// makes it most of the time of opening a file. This reader keeps an array
// whose elements are all numbers or nulls as one block of doubles, and
// everything else in a small tree of its own.
//
// It reads exactly what QJsonDocument::fromJson of Qt 5.15 reads (the
// tests compare the two on every build): the same documents
// are accepted, with the same values (numbers as Qt keeps them: integers
// that fit 64 bits and integral doubles as integers, so that -0 reads as 0;
// strings decoded the same way, including Qt's leniency with unknown
// escapes and lone surrogates; the last of duplicate keys), and a document
// Qt refuses gets the same error code at the same offset. The value classes
// answer with QJsonValue's conversions (toInt, toDouble, toString,
// toVariant), so that code written for QJsonValue reads the same records
// from either.
#pragma once

#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>
#include <QtCore/QLatin1String>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <vector>

namespace graphfilejson {

class Document;
class Object;
class Array;

// One element of the tree: a scalar, or an index into the document's
// strings or containers.
struct Slot {
    enum Kind : uint8_t { Undefined, Null, False, True, Integer, Double, String, Array, Object };
    Kind kind = Undefined;
    union {
        int64_t integer;
        double number;
        uint32_t index;
    };
    Slot() : integer(0) {}
};

struct Member {
    uint32_t key; // index into the document's strings
    Slot value;
};

class Value {
  public:
    Value() = default;
    Value(const Document* document, Slot slot) : doc(document), slot(slot) {}

    bool isUndefined() const { return slot.kind == Slot::Undefined; }
    bool isNull() const { return slot.kind == Slot::Null; }
    bool isBool() const { return slot.kind == Slot::False || slot.kind == Slot::True; }
    bool isDouble() const { return slot.kind == Slot::Integer || slot.kind == Slot::Double; }
    bool isString() const { return slot.kind == Slot::String; }
    bool isArray() const { return slot.kind == Slot::Array; }
    bool isObject() const { return slot.kind == Slot::Object; }

    // As QJsonValue's functions of the same names.
    int toInt(int defaultValue = 0) const;
    double toDouble(double defaultValue = 0) const;
    QString toString() const;
    Object toObject() const;
    Array toArray() const;
    QVariant toVariant() const;
    // The same value as a QJsonValue (containers copied whole, see
    // Object::toJsonObject).
    QJsonValue toJsonValue() const;

  private:
    const Document* doc = nullptr;
    Slot slot;
};

class Object {
  public:
    Object() = default;
    bool contains(QLatin1String key) const { return find(key) != nullptr; }
    // Undefined when the key is absent; the last of duplicate keys.
    Value value(QLatin1String key) const;
    // No members at all (duplicate keys are kept until toJsonObject, so
    // there is no count of distinct keys here).
    bool isEmpty() const { return count == 0; }
    // The same object as a QJsonObject, without the members named `leaveOut`
    // when that is given. An integer beyond 2^53 inside comes out as the
    // nearest double, as QJsonObject and QJsonArray keep what they are given.
    QJsonObject toJsonObject(QLatin1String leaveOut = QLatin1String()) const;

  private:
    friend class Value;
    const Member* find(QLatin1String key) const;
    const Document* doc = nullptr;
    const Member* first = nullptr;
    uint32_t count = 0;
};

class Array {
  public:
    Array() = default;
    int size() const { return int(count); }
    bool isEmpty() const { return count == 0; }
    Value at(int i) const;
    // The elements as doubles when every one of them is a number or null
    // (a null as the missing value of code 0); null otherwise.
    const double* numbers() const { return numberData; }
    QJsonArray toJsonArray() const;

    class const_iterator {
      public:
        const_iterator(const Array* a, int i) : array(a), index(i) {}
        Value operator*() const { return array->at(index); }
        const_iterator& operator++() {
            ++index;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return index != o.index; }

      private:
        const Array* array;
        int index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, int(count)}; }

  private:
    friend class Value;
    const Document* doc = nullptr;
    const Slot* elements = nullptr;
    const double* numberData = nullptr;
    uint32_t count = 0;
};

// The bit pattern that a null element of a number block holds: the missing
// value of code 0, which no JSON number parses to.
double missingValue();

class Document {
  public:
    Document() = default;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses `size` bytes. On failure the document is empty and `error`
    // (when given) holds Qt's error code and offset for the same bytes.
    static Document fromJson(const char* data, size_t size, QJsonParseError* error = nullptr);

    bool isObject() const { return root.kind == Slot::Object; }
    bool isArray() const { return root.kind == Slot::Array; }
    Object object() const { return Value(this, root).toObject(); }
    Array array() const { return Value(this, root).toArray(); }
    Value rootValue() const { return Value(this, root); }

  private:
    friend class Value;
    friend class Object;
    friend class Array;
    friend class Parser;
    struct Container {
        uint32_t first = 0;
        uint32_t count = 0;
        bool numbers = false; // first indexes `numbers`, else `elements` or `members`
    };
    Slot root;
    std::vector<QString> strings;
    std::vector<Container> containers;
    std::vector<Slot> elements;
    std::vector<double> numbers;
    std::vector<Member> members;
};

} // namespace graphfilejson
