#include "graphicspage/graphsettingswidget.h"

void GraphSettingsWidget::enterEvent(QEvent* event) {
    QTreeWidget::enterEvent(event);
    emit settingsEntered(true);
}

void GraphSettingsWidget::leaveEvent(QEvent* event) {
    QTreeWidget::leaveEvent(event);
    emit settingsEntered(false);
}
