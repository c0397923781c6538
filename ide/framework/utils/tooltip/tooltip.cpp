/*
 * Runs the single tooltip of the application. The show() overloads wrap their content in a variant
 * and pass it to showInternal(), which either updates the visible tip in place or replaces it with
 * a new one. While a tip is up, an event filter on the application watches for reasons to close
 * it, and two timers limit its life: one for its full show time, one for the short grace period
 * after a hide request. The ways of closing end in hideTipImmediately(), which resets the timers
 * and the filter together.
 */
#include "framework/utils/tooltip/tooltip.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include "framework/utils/qtcassert.h"
#include "framework/utils/tooltip/tips.h"
#include "framework/utils/widgets.h"

namespace Utils {

using namespace Internal;

ToolTip::ToolTip() {
    // Neither timer is single-shot. The slot stops both, so each fires once per start.
    connect(&m_showTimer, &QTimer::timeout, this, &ToolTip::hideTipImmediately);
    connect(&m_hideDelayTimer, &QTimer::timeout, this, &ToolTip::hideTipImmediately);
}

// A tip still up when the application object is gone goes with the process.
ToolTip::~ToolTip() {
    if (QApplication::instance()) delete m_tip;
}

ToolTip* ToolTip::instance() {
    static ToolTip tooltip;
    return &tooltip;
}

void ToolTip::show(const QPoint& pos, const QString& content, QWidget* w, const QString& helpId,
                   const QRect& rect) {
    // Empty content is a request to close, and it grants the same delay as hide().
    if (content.isEmpty())
        instance()->hideTipWithDelay();
    else
        instance()->showInternal(pos, QVariant(content), TextContent, w, helpId, rect);
}

void ToolTip::show(const QPoint& pos, const QColor& color, QWidget* w, const QString& helpId,
                   const QRect& rect) {
    if (!color.isValid())
        instance()->hideTipWithDelay();
    else
        instance()->showInternal(pos, QVariant(color), ColorContent, w, helpId, rect);
}

void ToolTip::show(const QPoint& pos, QWidget* content, QWidget* w, const QString& helpId,
                   const QRect& rect) {
    if (!content)
        instance()->hideTipWithDelay();
    else
        instance()->showInternal(pos, QVariant::fromValue(content), WidgetContent, w, helpId, rect);
}

void ToolTip::show(const QPoint& pos, QLayout* content, QWidget* w, const QString& helpId,
                   const QRect& rect) {
    if (!content || !content->count()) {
        instance()->hideTipWithDelay();
        return;
    }
    // A tip can hold only a widget, so the layout gets a window-like widget around it. That widget
    // becomes a child of the tip when the tip is configured.
    auto* tooltipWidget = new FakeToolTip;
    tooltipWidget->setLayout(content);
    instance()->showInternal(pos, QVariant::fromValue(static_cast<QWidget*>(tooltipWidget)),
                             WidgetContent, w, helpId, rect);
}

void ToolTip::move(const QPoint& pos, QWidget* w) {
    if (isVisible()) instance()->placeTip(pos, w);
}

bool ToolTip::pinToolTip(QWidget* w, QWidget* parent) {
    if (!w) {
        softAssert("\"w\" in file ZUvir/src/qtc/utils/tooltip/tooltip, line 108");
        return false;
    }
    // The widget may sit at any depth inside the tip. The search starts at its parent and stops at
    // the first widget tip above it.
    for (QObject* o = w->parent(); o; o = o->parent()) {
        if (auto* tip = qobject_cast<WidgetTip*>(o)) {
            tip->pinToolTip(w, parent);
            // The tip is empty by now and closes after the usual delay.
            hide();
            return true;
        }
    }
    return false;
}

QString ToolTip::contextHelpId() {
    return instance()->m_tip ? instance()->m_tip->helpId() : QString();
}

// Tells whether a new tip must be created. False means the visible tip was kept, either refilled
// or, when nothing changed, left alone with its position and timers.
bool ToolTip::acceptShow(const QVariant& content, int typeId, const QPoint& pos, QWidget* w,
                         const QString& helpId, const QRect& rect) {
    if (isVisible()) {
        if (m_tip->canHandleContentReplacement(typeId)) {
            // The tip rectangle is in the coordinates of the widget, while callers pass global
            // positions.
            const QPoint localPos = w ? w->mapFromGlobal(pos) : pos;
            if (tipChanged(localPos, content, typeId, w, helpId)) {
                m_tip->setContent(content);
                m_tip->setHelpId(helpId);
                setUp(pos, w, rect);
            }
            return false;
        }
        hideTipImmediately();
    } else if (m_tip && (QApplication::isEffectEnabled(Qt::UI_FadeTooltip) ||
                         QApplication::isEffectEnabled(Qt::UI_AnimateTooltip))) {
        hideTipImmediately();
    }
    return true;
}

// The order matters: configure() gives the tip its size, which placeTip() needs to keep it on the
// screen. A pending delayed hide belongs to the earlier content and is cancelled, and the show
// time starts anew.
void ToolTip::setUp(const QPoint& pos, QWidget* w, const QRect& rect) {
    m_tip->configure(pos, w);
    placeTip(pos, w);
    setTipRect(w, rect);
    if (m_hideDelayTimer.isActive()) m_hideDelayTimer.stop();
    m_showTimer.start(m_tip->showTime());
}

bool ToolTip::tipChanged(const QPoint& pos, const QVariant& content, int typeId, QWidget* w,
                         const QString& helpId) const {
    if (!m_tip->equals(typeId, content, helpId) || m_widget != w) return true;
    // With the same content and widget, a rectangle decides: a position still inside it keeps the
    // tip where it is, one outside counts as a change. Without a rectangle the position plays no
    // part.
    if (!m_rect.isNull()) return !m_rect.contains(pos);
    return false;
}

void ToolTip::setTipRect(QWidget* w, const QRect& rect) {
    if (!m_rect.isNull() && !w) return;
    m_widget = w;
    m_rect = rect;
}

bool ToolTip::isVisible() {
    ToolTip* t = instance();
    return t->m_tip && t->m_tip->isVisible();
}

void ToolTip::showInternal(const QPoint& pos, const QVariant& content, int typeId, QWidget* w,
                           const QString& helpId, const QRect& rect) {
    if (acceptShow(content, typeId, pos, w, helpId, rect)) {
        switch (typeId) {
        case ColorContent:
            // A tip is a child of the widget it is shown for and is destroyed with it. The guarded
            // pointer m_tip then turns null, which is why it is tested before use elsewhere.
            m_tip = new ColorTip(w);
            break;
        case TextContent:
            m_tip = new TextTip(w);
            break;
        default:
            m_tip = new WidgetTip(w);
            break;
        }
        m_tip->setContent(content);
        // Content and help id have to be in place before setUp(), as configuring a text tip reads
        // both.
        m_tip->setHelpId(helpId);
        setUp(pos, w, rect);
        // hideTipImmediately() takes the filter off again, so application events pass through here
        // only while a tip is in use.
        qApp->installEventFilter(this);
        // The toolkit's fade and roll effects for tips are not public: the
        // tip appears at once.
        m_tip->show();
    }
    // Emitted as well when the visible tip was reused or left unchanged.
    emit shown();
}

void ToolTip::hide() {
    instance()->hideTipWithDelay();
}

void ToolTip::hideTipWithDelay() {
    // A running countdown is not restarted: requests at 0 ms and 200 ms still close the tip at 300
    // ms.
    if (!m_hideDelayTimer.isActive()) m_hideDelayTimer.start(300);
}

void ToolTip::hideImmediately() {
    instance()->hideTipImmediately();
}

void ToolTip::hideTipImmediately() {
    if (m_tip) {
        m_tip->close();
        // Deletion waits for the event loop because this may run from the filter while the tip
        // itself is receiving an event. Clearing the pointer at once lets a new tip be created
        // straight away.
        m_tip->deleteLater();
        m_tip = nullptr;
    }
    m_showTimer.stop();
    m_hideDelayTimer.stop();
    qApp->removeEventFilter(this);
    // Also emitted when there was no tip to close.
    emit hidden();
}

void ToolTip::placeTip(const QPoint& pos, QWidget* w) {
    const QRect screenRect = Internal::screenGeometry(pos, w);
    const int left = screenRect.left();
    const int top = screenRect.top();
    // One past the last column, unlike QRect::right(), so that x + width can be compared with it
    // directly.
    const int right = screenRect.left() + screenRect.width();
    const int bottom = screenRect.top() + screenRect.height();
    const int width = m_tip->width();
    const int height = m_tip->height();
    QPoint p = pos + QPoint(2, 16);
    // Past the right or bottom edge the tip flips to the other side of the pointer. With a 1920 by
    // 1080 screen, a position of (1900, 1070) and a tip of 200 by 50, the start (1902, 1086)
    // becomes (1698, 1012), ending 2 pixels left of and 8 above the position.
    if (p.x() + width > right) p.rx() -= 4 + width;
    if (p.y() + height > bottom) p.ry() -= 24 + height;
    if (p.y() < top) p.setY(top);
    // What still sticks out is pushed back in. The left edge is checked after the right one, so a
    // tip wider than the screen shows its beginning.
    if (p.x() + width > right) p.setX(right - width);
    if (p.x() < left) p.setX(left);
    if (p.y() + height > bottom) p.setY(bottom - height);
    m_tip->move(p);
}

bool ToolTip::eventFilter(QObject* o, QEvent* event) {
    if (m_tip && event->type() == QEvent::ApplicationStateChange &&
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        hideTipImmediately();
    // An application filter also sees windows and other objects that are not widgets. The cast to
    // QWidget below relies on this test.
    if (!o->isWidgetType()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (m_tip) {
            if (m_tip->isInteractive()) {
                // Clicks and scrolling inside an interactive tip must reach its links or controls,
                // so only those outside close it.
                if (o != m_tip && !m_tip->isAncestorOf(static_cast<QWidget*>(o)))
                    hideTipImmediately();
            } else {
                hideTipImmediately();
            }
        }
        break;
    case QEvent::MouseMove:
        // The event position and the rectangle are both relative to m_widget. Without a button
        // held, moves arrive only if that widget has mouse tracking on.
        if (o == m_widget && !m_rect.isNull() &&
            !m_rect.contains(static_cast<QMouseEvent*>(event)->localPos().toPoint()))
            hideTipWithDelay();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) hideTipImmediately();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (m_tip && !m_tip->isInteractive()) hideTipImmediately();
        break;
    case QEvent::Enter:
        // Reaching an interactive tip within the grace period keeps it open.
        if (m_tip && m_tip->isInteractive() && o == m_tip && m_hideDelayTimer.isActive())
            m_hideDelayTimer.stop();
        break;
    case QEvent::Leave:
        // A tip whose child has the keyboard focus stays up when the pointer leaves, so typing in
        // it is not cut short.
        if (o == m_tip && !m_tip->isAncestorOf(QApplication::focusWidget())) hideTipWithDelay();
        break;
    default:
        break;
    }
    // Nothing is consumed: an Escape or click that closes the tip still reaches its receiver.
    return false;
}

} // namespace Utils
