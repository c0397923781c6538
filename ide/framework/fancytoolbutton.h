// A large action button of the mode selector's action bar: the action's
// icon, and for a "titledAction" a small "heading" above it and a bold
// "subtitle" below it, highlighted with a fade under the pointer.
#pragma once

#include <QtWidgets/QToolButton>

namespace Core::Internal {

class FancyToolButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

  public:
    FancyToolButton(QAction* action, QWidget* parent = nullptr);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    float fader() const { return m_fader; }
    void setFader(float value) {
        m_fader = value;
        update();
    }

    // The hover highlight of the side bar, also used by the mode tabs.
    static void hoverOverlay(QPainter* painter, const QRect& spanRect);

    // The subtitle in at most two lines that fit the width in the metrics.
    static QStringList subtitleLines(const QString& subtitle, const QFontMetrics& metrics,
                                     int availableWidth);

  private:
    void actionChanged();

    float m_fader = 0;
};

} // namespace Core::Internal
