// The indicator widget itself; the tests look at its parts.
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace Utils::Internal {

class FadingIndicatorPrivate : public QWidget {
    Q_OBJECT

  public:
    FadingIndicatorPrivate(QWidget* parent, int fontPixelSize);

    void setText(const QString& text);
    void setPixmap(const QString& fileName);
    void run(int ms);
    void fadeAway();

    QGraphicsOpacityEffect* effect() const { return m_effect; }
    QLabel* label() const { return m_label; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void centreOnParent();

    // m_effect and m_label have no initialisers, so the constructor has to set both before
    // effect(), label() or paintEvent can read them. m_pixmap starts as a null QPixmap, which
    // isNull() tells apart from a loaded one.
    QGraphicsOpacityEffect* m_effect;
    QLabel* m_label;
    QPixmap m_pixmap;
};

} // namespace Utils::Internal
