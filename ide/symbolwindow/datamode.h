// The Data mode of the main window: its widget is the data page found in
// the object registry.
#pragma once

#include "framework/imode.h"

class DataMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit DataMode(QObject* parent = nullptr);
};
