// Core::Id: the IDE's interned identifier. One 64-bit number per name,
// numbered from 10000000 in order of first use within a process; the text is
// kept once in a process-wide registry. Settings and streams carry names,
// never numbers, because numbers differ from run to run.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QDataStream;
class QDebug;

namespace Core {

class Id {
  public:
    Id() = default;
    Id(const char* name) : m_id(intern(name)) {} // NOLINT: ids are written as literals

    static quint64 intern(const char* name, int length = 0);

    static Id fromName(const QByteArray& name);
    static Id fromString(const QString& name);
    static Id fromSetting(const QVariant& setting);
    static Id fromUniqueIdentifier(quint64 number) { return Id(number); }
    static Id versioned(const QByteArray& prefix, int major, int minor = -1);
    static const char* nameOf(quint64 number);
    static QStringList namesOf(const QSet<Id>& ids);
    static QSet<Id> setFromNames(const QStringList& names);

    QByteArray name() const;
    QString toString() const;
    QVariant toSetting() const;
    Id withSuffix(int suffix) const;
    Id withSuffix(const char* suffix) const;
    Id withSuffix(const QString& suffix) const;
    Id withPrefix(const char* prefix) const;
    QString suffixAfter(Id base) const;
    bool equalsName(const char* name) const;
    bool lessByName(Id other) const;

    bool isValid() const { return m_id != 0; }
    quint64 uniqueIdentifier() const { return m_id; }

    bool operator==(Id other) const { return m_id == other.m_id; }
    bool operator!=(Id other) const { return m_id != other.m_id; }
    bool operator<(Id other) const { return m_id < other.m_id; }
    bool operator>(Id other) const { return m_id > other.m_id; }

  private:
    explicit Id(quint64 number) : m_id(number) {}
    quint64 m_id = 0;
};

// The 28-bit hash of the registry over length bytes of name.
quint32 idNameHash(const char* name, int length);

inline uint qHash(Id id) {
    return static_cast<uint>(id.uniqueIdentifier());
}

} // namespace Core

QDataStream& operator<<(QDataStream& stream, Core::Id id);
QDataStream& operator>>(QDataStream& stream, Core::Id& id);
QDebug operator<<(QDebug debug, Core::Id id);

Q_DECLARE_METATYPE(Core::Id)
