// The graph callbacks of the engine built into the IDE (declared in
// gui_graph_host.h, as the terminal programs define them for the same
// places): the plot commands hand their records to these on the engine
// thread, and each waits until the graphics page has handled the request
// on the GUI thread.
#pragma once

#include "gui_graph_host.h"
