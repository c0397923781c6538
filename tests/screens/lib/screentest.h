// Helpers of the screen tests that run inside the program whose windows they
// check (a test program that builds a window of the IDE or the graphics
// library and shows it on the X server of its test, see xvfb-test). The
// pictures come from the X server, as a person sees them, into
// $ORVIK_SCREENS_DIR/NAME.png; keys and clicks are real events sent by
// xdotool. Each check that fails prints one line and counts; finish() gives
// the program's exit status.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QWidget;

namespace screentest {

// Shows the window and waits until the X server has mapped and drawn it.
bool showAndWait(QWidget* window);
// The window's picture, taken from the screen once two pictures in a row
// agree, and written to $ORVIK_SCREENS_DIR/NAME.png.
QImage shot(QWidget* window, const QString& name);
// Real key presses ("ctrl+q", "Return", "a b c") to the window, which gets
// the keyboard focus first; real clicks at a point of the window.
void keys(QWidget* window, const QString& keys);
void click(QWidget* window, QPoint at, int button = 1);
// The texts a person can read in the window: its title and the texts of its
// visible labels, buttons, line and text edits, tabs, group boxes and menus.
QStringList visibleTexts(QWidget* window);

void expect(bool ok, const QString& what);
// Each channel of the pixel within tolerance of the colour.
void expectPixel(const QImage& image, QPoint at, const QColor& colour, int tolerance = 0);
// At least the given share of the rectangle's pixels within tolerance.
void expectRegion(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 0,
                  double share = 1.0);
void expectText(QWidget* window, const QString& text);
// 0 when every check held, else 1.
int finish();

// Writes the bytes to the file, replacing it.
void writeFile(const QString& path, const QByteArray& text);
// A scratch engine home and configuration under the test's work folder
// ($ORVIK_SCREEN_WORK, else the temp folder): work/home with a stand-in
// run-time library, work/cfg/orvik.cfg with the source, temp and error
// paths at the work folder followed by the given lines (%1 stands for the
// work folder), and the environment that points the engine at them.
// Returns the work folder.
QString prepareScratchEngine(const QString& configLines);

} // namespace screentest
