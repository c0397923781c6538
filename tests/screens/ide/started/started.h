// The IDE started through its own start (shell/orvikstart.h) inside a test
// program, so that a scenario reads the geometry of the widgets a person
// sees while it drives them with real keys and clicks. Each scenario runs in
// the event loop of the started IDE and ends it with Ctrl+Q, as a person
// quits; the program's pictures go to $ORVIK_SCREENS_DIR.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class DebugPage;
class EditorWindow;
class MainWindow;
class OrvikSymbolWindow;
class QMenu;
class QWidget;

namespace started {

// The screen's dots per inch, from ORVIK_SCREEN_DPI (96 when unset), and the
// suffix that the pictures of one run carry ("_dpi144").
int dpi();
QString dpiSuffix();

// Waits (at most the milliseconds) until the condition holds.
bool waitFor(const std::function<bool()>& condition, int ms = 20000);
// Events of the X server reach the widgets and they are drawn.
void settle(int ms = 300);

// Switches to the mode of the mode bar's N-th entry (1 = Command) with its
// key, Ctrl+N, and waits until it is the current one.
bool switchMode(MainWindow& window, int n);
QString currentModeName();

// The visible top-level window with this title, once it shows (null when
// none does within the time).
QWidget* waitForWindow(const QString& title, int ms = 20000);
// The open pop-up menu, once one shows.
QMenu* waitForPopup(int ms = 5000);
// Opens the menu of the menu bar with Alt+KEY and picks the entry with this
// text (its mnemonic's & left out) by Down keys and Return, as a person
// does with the keyboard. False when the menu has no such entry.
bool pickMenuEntry(QWidget* window, const QString& altKey, const QString& entry);

// A modal dialog runs an event loop of its own, which blocks the code that
// opened it until it closes: its checks run from that loop. onWindow queues
// a handler for the next visible top-level window whose title matches; a
// timer runs it once the window shows (the handler closes the window, or
// leaves it to the code that goes on), and once ready says the window is
// ready for it. waitForHandlers waits until every queued handler has run
// and says whether all did within the time.
void onWindow(const QRegularExpression& title, const std::function<void(QWidget*)>& handler,
              const std::function<bool(QWidget*)>& ready = {});
// Ready: an import dialog has read its file's preview (the reading runs an
// event loop of its own, from which a handler must not close the dialog).
bool importPreviewRead(QWidget* dialog);
bool waitForHandlers(int ms = 40000);
// Closes the window with Escape, as a person does, and waits until it is gone.
bool closeWithEscape(QWidget* window);

// Opens the symbol with a double click on its entry in the Data mode's
// Symbols tree, as a person does; the symbol's window, once it shows.
OrvikSymbolWindow* openSymbol(MainWindow& window, const QString& name);

// Shows the symbol window's Manage panel with a click on its Manage button
// (or its key, Alt+M, when the click came before the window took it).
bool openManagePanel(MainWindow& window, OrvikSymbolWindow* symbol);

// Types the command into the console of the Command mode and ends it with
// Return; waits until the console is ready for the next one.
void typeCommand(MainWindow& window, const QString& command);

// Every visible widget of the window that a person reads or uses (labels,
// buttons, edits, boxes, lists, views) with its rectangle in the window's
// coordinates; two that overlap, or one cut by the window or by the widget
// that holds it, are listed in the returned problems.
QStringList layoutProblems(QWidget* window);

// The size of the console's text as drawn: the font of its lexer's default
// style (the console's own font where it has no lexer); -1 without a console.
int consoleFontSize();

// Tools > Change Font, the dialog answered with the console's font at the
// given size, and the console then drawn in it (each step a failed check
// when it does not happen).
void changeConsoleFontSize(QWidget* window, int points);

// Debug > Debug Current File from the menu (the editor's own action when the
// menu cannot be reached), then waits until the run pauses in the Debug mode.
void debugCurrentFile(MainWindow& window, EditorWindow* editor, DebugPage* page);

// The messages Qt logged, in order (the test program installs the handler).
const QStringList& loggedMessages();
void installMessageLog();

} // namespace started
