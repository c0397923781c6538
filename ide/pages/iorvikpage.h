// What the main window asks of every page: the id of its own mode, the mode
// it serves now, and the page actions of its floating window's tool bar.
#pragma once

#include <QtCore/QVector>

#include "framework/id.h"

class IOrvikPage {
  public:
    virtual Core::Id pageId() const = 0;
    // A page shown by several modes answers the one it serves now.
    virtual Core::Id currentModeId() const { return pageId(); }
    virtual QVector<int> pageActionIds() const { return {}; }
    virtual ~IOrvikPage() = default;

    void activatePageMode();
};
