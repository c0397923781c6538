// Status messages for the status bars of every page. The main window takes
// them over with setGlobalStatusHandler; until it does, they go nowhere.
#pragma once

#include <QtCore/QString>

#include <functional>

using GlobalStatusHandler = std::function<void(const QString& text, int timeout)>;

void setGlobalStatusHandler(GlobalStatusHandler handler);
// Shows `text` for `timeout` milliseconds.
void globalStatusMsg(const QString& text, int timeout);
