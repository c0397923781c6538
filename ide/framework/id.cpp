/*
 * Interns names: a name gets one 64-bit number, and the ways of making an id from text end in
 * intern(). A hit in byName returns the number given earlier; a miss copies the text, numbers it
 * and enters it in both tables. byNumber serves the way back through nameOf(), on which the text
 * accessors and the derived names rest. Number 0 is the invalid id and has no entry. The stream
 * operators carry the name, so an id read back is interned again in the reading process.
 */
#include "framework/id.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "framework/utils/qtcassert.h"

namespace Core {

// Each step shifts the sum up four bits and folds bits 28 to 31 back onto bits 5 to 8, so the
// result stays within 28 bits. For "ab": 0x61, then 0x610 + 0x62 = 0x672.
quint32 idNameHash(const char* name, int length) {
    quint64 h = 0;
    for (int i = 0; i < length; ++i) {
        // Bytes count as signed: 0x80 and above add negative values.
        const auto c = static_cast<qint64>(static_cast<signed char>(name[i]));
        h = (h << 4) + static_cast<quint64>(c);
        h = (h & 0x0FFFFFFFu) ^ ((h >> 23) & 0x1E0u);
    }
    return static_cast<quint32>(h);
}

namespace {

struct NameKey {
    quint32 hash;
    const char* text;
};

struct NameKeyHash {
    size_t operator()(const NameKey& key) const { return key.hash; }
};

struct NameKeyEqual {
    bool operator()(const NameKey& a, const NameKey& b) const {
        return a.hash == b.hash && a.text && b.text && std::strcmp(a.text, b.text) == 0;
    }
};

struct NameEntry {
    const char* text;
    quint32 hash;
};

// Two tables over one copy of each name. The registry lives until the process
// ends, so the copies are freed with it; nothing removes a single name.
struct Registry {
    quint64 next = 10000000;
    std::unordered_map<NameKey, quint64, NameKeyHash, NameKeyEqual> byName;
    std::unordered_map<quint64, NameEntry> byNumber;

    ~Registry() {
        for (auto& [key, number] : byName) delete[] key.text;
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

// Gives 0 for a null or empty name. A length of 0 means that the name is measured here.
quint64 Id::intern(const char* name, int length) {
    if (!name || !*name) {
        Utils::softAssert("\"str && *str\" in file ZUvir/src/qtc/id, line 110");
        return 0;
    }
    if (length == 0) length = static_cast<int>(std::strlen(name));
    Registry& r = registry();
    const quint32 hash = idNameHash(name, length);
    // The key compares whole texts up to the NUL, whatever the length.
    const auto found = r.byName.find(NameKey{hash, name});
    if (found != r.byName.end()) return found->second;
    // Measured up to the NUL, which is copied too, because later lookups run strcmp() on the copy.
    const size_t size = std::strlen(name);
    char* copy = new char[size + 1];
    std::memcpy(copy, name, size + 1);
    const quint64 number = r.next++;
    // Both entries point at the one copy; the registry's destructor frees it through byName.
    r.byName.emplace(NameKey{hash, copy}, number);
    r.byNumber.emplace(number, NameEntry{copy, hash});
    return number;
}

Id Id::fromName(const QByteArray& name) {
    return Id(intern(name.constData(), name.size()));
}

Id Id::fromString(const QString& name) {
    if (name.isEmpty()) return Id();
    const QByteArray bytes = name.toUtf8();
    return Id(intern(bytes.constData(), bytes.size()));
}

// An unset setting converts to an empty text and so gives the invalid id without an assertion.
Id Id::fromSetting(const QVariant& setting) {
    const QByteArray bytes = setting.toString().toUtf8();
    if (bytes.isEmpty()) return Id();
    return Id(intern(bytes.constData(), bytes.size()));
}

// ("Lib", 5, 2) gives "Lib.5.2"; a negative minor gives "Lib.5", a negative major the bare prefix.
Id Id::versioned(const QByteArray& prefix, int major, int minor) {
    if (major < 0) {
        Utils::softAssert("\"major >= 0\" in file ZUvir/src/qtc/id, line 234");
        return fromName(prefix);
    }
    QByteArray text = prefix + '.' + QByteArray::number(major);
    if (minor >= 0) text += '.' + QByteArray::number(minor);
    return Id(text.constData());
}

// The text stays the registry's property; 0 and unknown numbers give null.
const char* Id::nameOf(quint64 number) {
    const Registry& r = registry();
    const auto found = r.byNumber.find(number);
    return found == r.byNumber.end() ? nullptr : found->second.text;
}

QStringList Id::namesOf(const QSet<Id>& ids) {
    // A set has no order of its own, so the ids are sorted by number, which is the order of first
    // use and not the alphabet.
    std::vector<Id> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (Id id : sorted) names << id.toString();
    return names;
}

QSet<Id> Id::setFromNames(const QStringList& names) {
    QSet<Id> ids;
    for (const QString& name : names) ids.insert(fromString(name));
    return ids;
}

QByteArray Id::name() const {
    const char* text = nameOf(m_id);
    return text ? QByteArray(text) : QByteArray();
}

QString Id::toString() const {
    const char* text = nameOf(m_id);
    return text ? QString::fromUtf8(text) : QString();
}

QVariant Id::toSetting() const {
    return QVariant(toString());
}

Id Id::withSuffix(int suffix) const {
    const QByteArray text = name() + QByteArray::number(suffix);
    return Id(text.constData());
}

Id Id::withSuffix(const char* suffix) const {
    const QByteArray text = name() + QByteArray(suffix);
    return Id(text.constData());
}

Id Id::withSuffix(const QString& suffix) const {
    const QByteArray text = name() + suffix.toUtf8();
    return Id(text.constData());
}

Id Id::withPrefix(const char* prefix) const {
    const QByteArray text = QByteArray(prefix) + name();
    return Id(text.constData());
}

// "Lib.Core" after "Lib." gives "Core". A base that is no prefix gives a null string; an invalid
// base has an empty name and gives the whole text.
QString Id::suffixAfter(Id base) const {
    const QByteArray own = name();
    const QByteArray start = base.name();
    if (!own.startsWith(start)) return QString();
    return QString::fromUtf8(own.constData() + start.size());
}

// An invalid id matches nothing, not even an empty text.
bool Id::equalsName(const char* text) const {
    const char* own = nameOf(m_id);
    return own && text && std::strcmp(own, text) == 0;
}

// Goes by the text, ignoring case, where operator< goes by the number.
bool Id::lessByName(Id other) const {
    return toString().compare(other.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace Core

QDataStream& operator<<(QDataStream& stream, Core::Id id) {
    return stream << id.name();
}

QDataStream& operator>>(QDataStream& stream, Core::Id& id) {
    QByteArray name;
    stream >> name;
    id = Core::Id::fromName(name);
    return stream;
}

QDebug operator<<(QDebug debug, Core::Id id) {
    debug << id.name().constData();
    return debug;
}
