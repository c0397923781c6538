// Where the theme list looks for theme files: the "themes" folder beside the
// program unless a test has named another one.
#pragma once

#include <QtCore/QString>

namespace Utils::Internal {

QString themesDirectory();
void setThemesDirectory(const QString& path);

// The compiled-in copy of the "default" theme file.
inline constexpr const char compiledDefaultTheme[] = ":/themes/default.orviktheme";

} // namespace Utils::Internal
