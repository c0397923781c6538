#include "common/loadingindicatoreventhandler.h"

#include "common/loadingindicator.h"

#include <QtCore/QEvent>

bool LoadingIndicatorEventHandler::eventFilter(QObject* watched, QEvent* event) {
    // Only moves: a resize keeps the overlay where it is.
    if (event->type() == QEvent::Move && indicator->isLoading()) indicator->centerOverlay();
    return QObject::eventFilter(watched, event);
}
