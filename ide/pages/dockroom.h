// Room for a page's work beside its docks. A strip of docks (the bottom
// area's docks side by side, a side area's docks one above another) that has
// no room left for one more puts the newcomer behind a tab of a neighbour,
// never of the console, so that each dock shown keeps a usable size inside
// the window; and a dock switched on gives the page's central widget (the
// editor, the debugger's code) back its share of the window.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>

class QDockWidget;
class QMainWindow;

namespace DockRoom {

// From now on: a dock of the window shown on its own while the window is on
// the screen (the View menu, a command that opens its dock) makes room as
// makeRoom does, and each showing of the window (a mode switch, a restart's
// stored layout) puts a crowded strip's surplus docks behind tabs.
void watch(QMainWindow* window);

// Once the window has laid out the dock just shown (null: any dock), after
// the events queued now: crowded strips tabified, then the central widget
// given at least half the height and two fifths of the width of the window
// where the docks took more.
void makeRoom(QMainWindow* window, QDockWidget* shown = nullptr);

// The same at once, the layout settled first; share false leaves the sizes
// of the strips as they are.
void fit(QMainWindow* window, QDockWidget* shown, bool share);

// The widths of the docks of the left and right areas now, for a later
// makeRoom: a dock whose least width grows while it is shown (a profile
// loaded into it) squeezes the side docks to their least; once its strip
// fits, they get these widths back as far as the page has the room.
using SideWidths = QHash<QDockWidget*, int>;
SideWidths sideWidths(QMainWindow* window);
void makeRoom(QMainWindow* window, QDockWidget* shown, const SideWidths& earlier);

// Restores the window's stored layout: the docks it shows meanwhile make
// room as others do, but the side docks' widths in the midst of it (the
// layout's defaults) are not the ones to give back afterwards; the stored
// layout brings its own.
bool restoreState(QMainWindow* window, const QByteArray& state);

} // namespace DockRoom
