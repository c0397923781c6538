// The Command mode of the main window: its widget is the command page found
// in the object registry.
#pragma once

#include "framework/imode.h"

class CommandMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit CommandMode(QObject* parent = nullptr);
};
