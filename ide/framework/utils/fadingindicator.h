// A short text or picture centred over a widget that fades away by itself;
// presentation mode shows each triggered shortcut with it.
#pragma once

#include <QtCore/QString>

class QWidget;

namespace Utils::FadingIndicator {

enum TextSize { SmallText = 0, LargeText = 1 };

// Shown for 2500 ms, then faded out in 200 ms; replaces the last text shown.
void showText(QWidget* parent, const QString& text, TextSize size = LargeText);
// Shown for 300 ms, then faded out; replaces the last picture shown.
void showPixmap(QWidget* parent, const QString& pixmap);

} // namespace Utils::FadingIndicator
