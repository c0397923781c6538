// The scenarios of the started IDE; each drives the window and ends with
// Ctrl+Q.
#pragma once

#include <QtCore/QString>

class MainWindow;

namespace scenarios {

// Runs the named scenario; false when there is none of that name.
bool run(const QString& name, const QString& argument, MainWindow& window);

void layoutArrange(MainWindow& window, const QString& file);
void layoutCheck(MainWindow& window, const QString& file);
void dialogs(MainWindow& window);
// File > Import Data: the new dataframe opens in the Data page.
void importOpen(MainWindow& window);
void notices(MainWindow& window);
// The Edit and Debug menus of the Edit and Debug modes, and the context over
// focus moves.
void menus(MainWindow& window);
// "first" takes the tour, "again" checks what is kept after the restart.
void tour(MainWindow& window, const QString& phase);
// "first" debugs at the default layout and crowds the Edit mode with docks,
// "again" checks the room they leave after the restart.
void docks(MainWindow& window, const QString& phase);
// "first" shows the Bookmarks and the Profiler, "again" adds the Source
// Browser to the restored layout with Ctrl+Shift+F, "last" finds all three
// after a restart.
void dockOrder(MainWindow& window, const QString& phase);
// The Data mode's Transform tab: names typed, the pending list.
void transformPending(MainWindow& window);
// The Package Manager and its "+" with a conda folder without conda.
void condaMissing(MainWindow& window);
// The placeholder pages of the Edit, Data and Graphics modes at the scale.
void placeholders(MainWindow& window);
// The console's find drawer on the Command page and in the Edit mode.
void consoleFind(MainWindow& window);
// A first profile with the Source Browser open: the docks' room.
void profileRoom(MainWindow& window);
// A profile, then every mode: no dock over another or over a tab strip.
void profileModes(MainWindow& window);
// A larger console font: the Command Window's room in the Edit and Debug modes.
void fontRoom(MainWindow& window);
// The Graphics page: "legend" a legend set by plotSetLegend, "tooltip" the
// point tooltip of a zoomed graph.
void graphics(MainWindow& window, const QString& phase);
// "first" sets bookmarks in a new document and saves it, "again" finds them
// after the restart and debugs to a line with a bookmark and a breakpoint.
void marks(MainWindow& window, const QString& phase);

// A program named with a comma and a blank opened by "edit", its tool tips,
// Ctrl+E beside an operator and its debug run's echo at the console.
void files(MainWindow& window);

// Clicks on the Data page's console, its prompt line and above it, with a
// column of the Variables table selected: the keys go to the console.
void consoleFocus(MainWindow& window, const QString& phase);

// Quits with Ctrl+Q, as a person does.
void quit(MainWindow& window);

} // namespace scenarios
