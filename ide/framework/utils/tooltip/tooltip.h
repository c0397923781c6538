// The framework's tooltip service: one tip at a time, as text, colour swatch
// or widget, closed when the pointer leaves its rectangle, when its time runs
// out, on clicks, on Escape and on focus changes elsewhere.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QColor>

class QLayout;

#include "framework/utils/tooltip/tips.h"

namespace Utils {

class ToolTip : public QObject {
    Q_OBJECT

    ToolTip();

  public:
    ~ToolTip() override;

    static ToolTip* instance();

    static void show(const QPoint& pos, const QString& content, QWidget* w = nullptr,
                     const QString& helpId = QString(), const QRect& rect = QRect());
    static void show(const QPoint& pos, const QColor& color, QWidget* w = nullptr,
                     const QString& helpId = QString(), const QRect& rect = QRect());
    static void show(const QPoint& pos, QWidget* content, QWidget* w = nullptr,
                     const QString& helpId = QString(), const QRect& rect = QRect());
    static void show(const QPoint& pos, QLayout* content, QWidget* w = nullptr,
                     const QString& helpId = QString(), const QRect& rect = QRect());
    static void move(const QPoint& pos, QWidget* w);
    static void hide();
    static void hideImmediately();
    static bool isVisible();
    static QString contextHelpId();
    // Moves the widget out of the widget tip that holds it into a window of
    // its own under the parent; false when no widget tip holds it.
    static bool pinToolTip(QWidget* w, QWidget* parent);

    // The current label, for tests and the widgets that look at it.
    Internal::QTipLabel* tipLabel() const { return m_tip; }

  signals:
    void shown();
    void hidden();

  protected:
    bool eventFilter(QObject* o, QEvent* event) override;

  private:
    void showInternal(const QPoint& pos, const QVariant& content, int typeId, QWidget* w,
                      const QString& helpId, const QRect& rect);
    void hideTipWithDelay();
    void hideTipImmediately();
    bool acceptShow(const QVariant& content, int typeId, const QPoint& pos, QWidget* w,
                    const QString& helpId, const QRect& rect);
    void setUp(const QPoint& pos, QWidget* w, const QRect& rect);
    bool tipChanged(const QPoint& pos, const QVariant& content, int typeId, QWidget* w,
                    const QString& helpId) const;
    void setTipRect(QWidget* w, const QRect& rect);
    void placeTip(const QPoint& pos, QWidget* w);

    QPointer<Internal::QTipLabel> m_tip;
    QWidget* m_widget = nullptr;
    QRect m_rect;
    QTimer m_showTimer;
    QTimer m_hideDelayTimer;
};

} // namespace Utils
