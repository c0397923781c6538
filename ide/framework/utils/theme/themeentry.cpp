/*
 * Lists the theme files of one directory, sorted by name, and builds a theme from the file whose
 * id matches. Creation goes through the same listing and rescans the directory on every call, so
 * files added while the program runs are found. Display names are read from the files only when
 * asked for.
 */
#include "framework/utils/theme/themeentry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include "framework/resources.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry_p.h"

namespace Utils {

namespace Internal {

namespace {
QString& themesDirectoryOverride() {
    static QString path;
    return path;
}
} // namespace

QString themesDirectory() {
    // An empty override counts as none, so setting an empty path brings back the folder beside the
    // program.
    if (!themesDirectoryOverride().isEmpty()) return themesDirectoryOverride();
    // Worked out on first use, not at load time, because applicationDirPath() needs the
    // application object to exist.
    static const QString path = QCoreApplication::applicationDirPath() + QLatin1String("/themes");
    return path;
}

void setThemesDirectory(const QString& path) {
    themesDirectoryOverride() = path;
}

} // namespace Internal

ThemeEntry::ThemeEntry(Core::Id id, const QString& filePath) : m_id(id), m_filePath(filePath) {}

Core::Id ThemeEntry::id() const {
    return m_id;
}

QString ThemeEntry::filePath() const {
    return m_filePath;
}

QString ThemeEntry::displayName() const {
    // An empty name doubles as "not read yet". The fallback text is stored too, so a file without
    // the key is not opened again by this entry.
    if (m_displayName.isEmpty() && !m_filePath.isEmpty()) {
        QSettings settings(m_filePath, QSettings::IniFormat);
        m_displayName = settings
                            .value(QStringLiteral("ThemeName"),
                                   QCoreApplication::translate("Utils::ThemeEntry", "unnamed"))
                            .toString();
    }
    return m_displayName;
}

Core::Id ThemeEntry::defaultThemeId() {
    return Core::Id("default");
}

QList<ThemeEntry> ThemeEntry::availableThemes() {
    QList<ThemeEntry> themes;
    const QDir dir(Internal::themesDirectory(), QStringLiteral("*.orviktheme"),
                   QDir::Name | QDir::IgnoreCase, QDir::Files);
    const QStringList files = dir.entryList();
    for (const QString& file : files) {
        // Only the last suffix is cut: "dark.blue.orviktheme" gives the id "dark.blue".
        const QString id = QFileInfo(file).completeBaseName();
        themes.append(ThemeEntry(Core::Id::fromString(id), dir.absoluteFilePath(file)));
    }
    for (int i = 0; i < themes.size(); ++i) {
        if (themes.at(i).id() == defaultThemeId()) {
            // Moving, not swapping, keeps the others in name order: a, b, default, z becomes
            // default, a, b, z.
            if (i > 0) themes.move(i, 0);
            break;
        }
    }
    return themes;
}

Theme* ThemeEntry::createTheme(Core::Id id) {
    if (!id.isValid()) return nullptr;
    QString filePath;
    const QList<ThemeEntry> themes = availableThemes();
    for (const ThemeEntry& entry : themes) {
        if (entry.id() == id) {
            filePath = entry.filePath();
            break;
        }
    }
    // Without a default theme every painter would meet a null application
    // theme: the program carries its own copy.
    if (filePath.isEmpty() && id == defaultThemeId()) {
        // Must come before the ":/" path below is opened.
        initFrameworkResources();
        filePath = QLatin1String(Internal::compiledDefaultTheme);
    }
    if (filePath.isEmpty()) return nullptr;
    QSettings settings(filePath, QSettings::IniFormat);
    // The caller owns the result.
    auto* theme = new Theme(id.toString());
    theme->readSettings(settings);
    return theme;
}

} // namespace Utils
