// The square icon buttons of the pages' status bars.
#pragma once

#include <QtWidgets/QPushButton>

class OVPushButton : public QPushButton {
    Q_OBJECT

  public:
    // The icon comes from the icon factory; the button is at most size by size.
    OVPushButton(int iconId, int size, QWidget* parent);
};
