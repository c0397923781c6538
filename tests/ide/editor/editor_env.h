// The editor tests read preferences and draw icons in theme colours: each test process gets a fresh
// home of its own before the application object exists, so the user's settings play no part.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"

namespace editor_test {

inline bool prepareEnvironment() {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("editor"));
    return true;
}

// The editors' completion images are drawn in the colours of the theme.
inline void installTheme() {
    if (!Utils::applicationTheme())
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
}

} // namespace editor_test
