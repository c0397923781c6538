#include "pages/ovpushbutton.h"

#include "canvasbase/iconfactory.h"

OVPushButton::OVPushButton(int iconId, int size, QWidget* parent) : QPushButton(parent) {
    setIcon(IconFactory::icon(iconId));
    setMaximumSize(size, size);
}
