// The IDE's one preferences store. Each preference has a key of
// PreferenceProperty and a value in the store's table, filled with the
// built-in defaults when the store is first used.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class PreferencesData : public QObject {
    Q_OBJECT

  public:
    enum PreferenceProperty {
        // Save files through a temporary file that replaces the target only
        // once it is complete on disk.
        SrcSafeWrite = 45,
    };
    Q_ENUM(PreferenceProperty)

    static PreferencesData& instance();

    // An absent key gives an invalid value.
    QVariant value(PreferenceProperty key) const { return m_values.value(key); }
    void setValue(PreferenceProperty key, const QVariant& value) { m_values.insert(key, value); }

  private:
    PreferencesData();

    QHash<int, QVariant> m_values;
};
