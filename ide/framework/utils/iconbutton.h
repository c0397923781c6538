// The small flat button inside a fancy line edit; it can fade its icon in
// and out.
#pragma once

#include <QtWidgets/QAbstractButton>

namespace Utils {

class IconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(float iconOpacity READ iconOpacity WRITE setIconOpacity)
    Q_PROPERTY(bool autoHide READ hasAutoHide WRITE setAutoHide)

  public:
    explicit IconButton(QWidget* parent = nullptr);
    void paintEvent(QPaintEvent* event) override;
    float iconOpacity() const { return m_iconOpacity; }
    void setIconOpacity(float value) {
        m_iconOpacity = value;
        update();
    }
    void animateShow(bool visible);

    void setAutoHide(bool hide) { m_autoHide = hide; }
    bool hasAutoHide() const { return m_autoHide; }

    QSize sizeHint() const override;

  protected:
    void keyPressEvent(QKeyEvent* ke) override;
    void keyReleaseEvent(QKeyEvent* ke) override;

  private:
    float m_iconOpacity = 1.0f;
    bool m_autoHide = false;
};

} // namespace Utils
