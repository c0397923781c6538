/*
 * Redirects wheel events from unfocused editors to the scroll area around them. passWheelToRows
 * attaches one shared, stateless filter to each editor, which decides per event from the editor's
 * current focus.
 */
#include "common/wheelguard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace {

class WheelGuard : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* editor = qobject_cast<QWidget*>(watched);
        if (!editor || editor->hasFocus()) return false;
        // The search starts at the parent, so an editor that is itself a scroll area does not
        // receive its own event back.
        for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                QCoreApplication::sendEvent(area->verticalScrollBar(), event);
                return true;
            }
        }
        // Outside any scroll area nothing scrolls: the wheel changes nothing.
        event->ignore();
        return true;
    }
};

} // namespace

void passWheelToRows(QWidget* editor) {
    if (!editor) return;
    // One filter for the whole program, owned by the application.
    static WheelGuard* guard = new WheelGuard(QCoreApplication::instance());
    // Unlike Qt::WheelFocus, this policy keeps the wheel from focusing the editor, which would
    // make the filter let the event through.
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->installEventFilter(guard);
}
