// Pops a menu up at a widget: below it, or above it near the bottom of the
// screen, kept on the screen horizontally.
#pragma once

class QAction;
class QMenu;
class QWidget;

namespace Utils {

QAction* execMenuAtWidget(QMenu* menu, QWidget* widget);

} // namespace Utils
