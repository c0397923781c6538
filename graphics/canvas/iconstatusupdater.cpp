/*
 * Tracks a status for a guarded widget and shows it if that widget is a button; the destructor
 * detaches through setWidget(), which clears a loading icon.
 */
#include "canvas/iconstatusupdater.h"

#include <QtWidgets/QAbstractButton>

#include "canvasbase/iconfactory.h"

IconStatusUpdater::IconStatusUpdater(QWidget* widget) {
    setWidget(widget);
}

IconStatusUpdater::~IconStatusUpdater() {
    setWidget(nullptr);
}

void IconStatusUpdater::setWidget(QWidget* widget) {
    // Only the loading icon is cleared; a warning or error stays on the old button.
    if (widget_ && status_ == Loading) setStatus(None, QString());
    widget_ = widget;
    setStatus(Loading, QString());
}

void IconStatusUpdater::setStatus(IconStatus status, const QString& toolTip) {
    status_ = status;
    if (auto* button = qobject_cast<QAbstractButton*>(widget_.data())) {
        button->setIcon(IconFactory::icon(status));
        button->setToolTip(toolTip);
    }
}
