// The theme files installed in the "themes" folder beside the program, each
// named by the id its file name gives.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include "framework/id.h"

namespace Utils {

class Theme;

class ThemeEntry {
  public:
    ThemeEntry() = default;
    ThemeEntry(Core::Id id, const QString& filePath);

    Core::Id id() const;
    QString displayName() const;
    QString filePath() const;

    static QList<ThemeEntry> availableThemes();
    static Core::Id defaultThemeId();
    // A new parentless theme read from the file of that id, or null. The
    // "default" theme is also compiled into the program, for a themes folder
    // that lacks it.
    static Theme* createTheme(Core::Id id);

  private:
    Core::Id m_id;
    QString m_filePath;
    mutable QString m_displayName;
};

} // namespace Utils
