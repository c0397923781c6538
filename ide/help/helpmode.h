// The Help mode: the help page in the main window's mode bar.
#pragma once

#include "framework/imode.h"

class HelpMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit HelpMode(QObject* parent = nullptr);
};
