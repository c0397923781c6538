// The start of orvik: everything that main does, from Qt's attributes to the
// event loop, so that the screen tests start the IDE through the same code.
#pragma once

#include <functional>

class MainWindow;

// Called once the main window is shown, before the event loop runs: the
// screen tests drive the IDE from there.
using OrvikStartHook = std::function<void(MainWindow&)>;

// Runs the IDE and returns its exit status.
int orvikMain(int argc, char** argv, const OrvikStartHook& started = {});
