#include "framework/styleanimator.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QWidget>

#include "framework/animation.h"

// The animator owns its animations.
StyleAnimator::~StyleAnimator() {
    animationTimer.stop();
    qDeleteAll(animations);
}

Animation* StyleAnimator::widgetAnimation(const QWidget* widget) const {
    if (!widget) return nullptr;
    for (Animation* a : animations)
        if (a->widget() == widget) return a;
    return nullptr;
}

void StyleAnimator::timerEvent(QTimerEvent*) {
    for (int i = animations.size() - 1; i >= 0; --i) {
        Animation* a = animations.at(i);
        if (a->widget()) a->widget()->update();
        if (!a->widget() || !a->widget()->isEnabled() || !a->widget()->isVisible() ||
            a->widget()->window()->isMinimized() || !a->running()) {
            animations.removeAt(i);
            delete a;
        }
    }
    if (animations.isEmpty() && animationTimer.isActive()) animationTimer.stop();
}

void StyleAnimator::stopAnimation(const QWidget* w) {
    for (int i = animations.size() - 1; i >= 0; --i) {
        if (animations.at(i)->widget() == w) {
            delete animations.takeAt(i);
            break;
        }
    }
}

void StyleAnimator::startAnimation(Animation* t) {
    stopAnimation(t->widget());
    animations.append(t);
    if (!animations.isEmpty() && !animationTimer.isActive()) animationTimer.start(35, this);
}
