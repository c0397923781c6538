// The process-wide store of graph profiles (themes): one built-in profile
// per reserved theme and any number of the user's own, each a template
// graph record with five template curves; kept in the application's
// settings and written back when it quits. Also the text conversions between
// QString and the character fields of graph records, and the constant option
// and colour lists of the graph settings.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>

#include "graph_records.h"
#include "properties/graphtables.h"

struct GraphProfile {
    QString name;
    QString theme;
    qwtGraph* graph = nullptr; // owned by the store
    int32_t category = -1;
};

// The tables of choices and the record text conversions come from
// GraphTables, which the property editors below the store use too.
class GraphPreferencesData : public QObject, public GraphTables {
    Q_OBJECT

  public:
    // The layout version written with the profiles; stored built-in profiles
    // of an older layout are replaced by the defaults.
    static constexpr quint64 BASE_VERSION = 1704196;
    static const QString SETTINGS_PREFIX;

    static GraphPreferencesData* instance();
    ~GraphPreferencesData() override;

    // A copy of the map; the template records stay the store's.
    QMap<QString, GraphProfile> profiles() const;
    // Releases the current templates and takes over those of `profiles`,
    // which must be records of the caller's own.
    void setProfiles(const QMap<QString, GraphProfile>& profiles);
    qwtGraph* gfxAddNewProfile(const QString& name, const QString& theme, QString base);
    void populateBaseGraphFromSettings(const QString& theme);
    void populateGraphFromSettings(const QScopedPointer<QSettings>& settings, const QString& theme,
                                   const QString& prefix);
    void readSettings();
    void writeSettings();

    // Styles `record` from the profile named `profile`, or with an empty
    // name from the profile of its first curve's graph type. 0 when styled;
    // -1 when the graph type has no theme, -722 for an unknown profile name
    // or a theme the store lacks; the record is then unchanged. 1 for a
    // record without curves (or none at all), which is left alone.
    int applyGraphPreferences(qwtGraph* record, QString profile, int offset);
    // Gives every colour of the record that is empty (not set) the colour
    // of the graph type's profile, the curves theirs from the profile's
    // style curves starting at `offset`; set colours stay. The same answers
    // as applyGraphPreferences.
    int fillUnsetColors(qwtGraph* record, int offset);

  public slots:
    // Writes the profiles, then releases every template.
    void cleanup();

  private:
    GraphPreferencesData();
    void insertProfile(const QString& key, const GraphProfile& profile);
    // A new template, a copy of the profile under `base` or zero, not yet in
    // the map.
    qwtGraph* newTemplate(const QString& theme, const QString& base) const;

    // The engine thread reads templates (applyGraphPreferences) while the GUI
    // thread may replace or release them.
    mutable QReadWriteLock lock;
    QMap<QString, GraphProfile> map;
};
