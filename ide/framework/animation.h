// One cross-fade of a widget's look between two images: Animation is the
// base, Transition blends the start image into the end image over its
// duration.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QPainter;
class QStyleOption;

// Holds the images, start time and widget but no timer; running() is a plain flag.
class Animation {
  public:
    Animation() = default;
    virtual ~Animation() = default;

    // Draws nothing; a subclass overrides it to show its step.
    virtual void paint(QPainter* painter, const QStyleOption* option);
    void drawBlendedImage(QPainter* painter, const QRect& rect, float alpha);

    QTime startTime() const { return m_startTime; }
    bool running() const { return m_running; }
    QWidget* widget() const { return m_widget; }
    QImage startImage() const { return m_primaryImage; }
    QImage endImage() const { return m_secondaryImage; }
    void setStartTime(const QTime& startTime) { m_startTime = startTime; }
    void setWidget(QWidget* widget) { m_widget = widget; }
    void setStartImage(const QImage& image) { m_primaryImage = image; }
    void setEndImage(const QImage& image) { m_secondaryImage = image; }
    void setRunning(bool val) { m_running = val; }

  protected:
    QTime m_startTime;
    // Becomes null when the widget is destroyed, so check widget() before use.
    QPointer<QWidget> m_widget;
    QImage m_primaryImage;
    QImage m_secondaryImage;
    // Scratch image for the mix, created on the first blend and reused by later ones.
    QImage m_tempImage;
    // True from construction, before any start time is set.
    bool m_running = true;
};

class Transition : public Animation {
  public:
    void setDuration(int duration) { m_duration = duration; }
    int duration() const { return m_duration; }
    void paint(QPainter* painter, const QStyleOption* option) override;

  protected:
    // In milliseconds; zero or less makes the first paint show the end image and stop.
    int m_duration = 100;
};
