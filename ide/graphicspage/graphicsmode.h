// The Graphics mode of the main window: its widget is the graphics page
// found in the object registry.
#pragma once

#include "framework/imode.h"

class GraphicsMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit GraphicsMode(QObject* parent = nullptr);
};
