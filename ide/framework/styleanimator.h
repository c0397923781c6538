// Runs the cross-fades of the panel style: it owns the running animations,
// one per widget, and repaints their widgets every 35 ms while any runs.
#pragma once

#include <QtCore/QBasicTimer>
#include <QtCore/QList>
#include <QtCore/QObject>

class Animation;
class QWidget;

class StyleAnimator : public QObject {
    Q_OBJECT

  public:
    explicit StyleAnimator(QObject* parent = nullptr) : QObject(parent) {}
    ~StyleAnimator() override;

    void timerEvent(QTimerEvent*) override;
    void startAnimation(Animation*);
    void stopAnimation(const QWidget*);
    Animation* widgetAnimation(const QWidget*) const;
    bool isTimerActive() const { return animationTimer.isActive(); }
    int animationCount() const { return animations.size(); }

  private:
    QBasicTimer animationTimer;
    QList<Animation*> animations;
};
