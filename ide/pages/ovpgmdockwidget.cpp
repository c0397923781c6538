#include "pages/ovpgmdockwidget.h"

OVPGMDockWidget::OVPGMDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : OVDockWidget(title, parent, flags) {
    connect(this, &QDockWidget::visibilityChanged, this, &OVPGMDockWidget::handleVisibilityChange);
}

void OVPGMDockWidget::handleVisibilityChange(bool visible) {
    if (visible) emit requestPGM();
}
