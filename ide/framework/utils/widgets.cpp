/*
 * Small widget helpers: a label that reports clicks and keeps a steady size, a header helper that
 * keeps one column filling the width, and a plain widget that looks like a tooltip. The header
 * helper works purely as an event filter on its parent header and switches the resize modes as the
 * header is shown and hidden.
 */
#include "framework/utils/widgets.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStylePainter>

namespace Utils {

FixedSizeClickLabel::FixedSizeClickLabel(QWidget* parent) : QLabel(parent) {}

void FixedSizeClickLabel::setText(const QString& text, const QString& maxText) {
    QLabel::setText(text);
    m_maxText = maxText;
}

QSize FixedSizeClickLabel::sizeHint() const {
    // Measured from the longest expected text, not the current one, so the layout does not shift
    // as the text changes.
    return fontMetrics().boundingRect(m_maxText).size();
}

void FixedSizeClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) m_pressed = true;
}

void FixedSizeClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // A click needs both press and release of the left button on the label. Dragging off before
    // the release cancels it.
    if (m_pressed && rect().contains(event->pos())) emit clicked();
    m_pressed = false;
}

HeaderViewStretcher::HeaderViewStretcher(QHeaderView* headerView, int columnToStretch)
    : QObject(headerView), m_columnToStretch(columnToStretch) {
    headerView->installEventFilter(this);
    applyHiddenLayout();
}

void HeaderViewStretcher::applyHiddenLayout() {
    QHideEvent fake;
    // Runs the hide branch directly, without delivering an event to the header, so the column
    // modes are right before it is first shown.
    eventFilter(parent(), &fake);
}

bool HeaderViewStretcher::eventFilter(QObject* obj, QEvent* event) {
    if (obj != parent()) return false;
    auto* header = static_cast<QHeaderView*>(obj);
    if (event->type() == QEvent::Show) {
        // Stretch and content sizing would keep the user from dragging columns, so a visible
        // header switches to interactive sections.
        for (int i = 0; i < header->count(); ++i)
            header->setSectionResizeMode(i, QHeaderView::Interactive);
    } else if (event->type() == QEvent::Hide) {
        for (int i = 0; i < header->count(); ++i)
            header->setSectionResizeMode(i, i == m_columnToStretch ? QHeaderView::Stretch
                                                                   : QHeaderView::ResizeToContents);
    } else if (event->type() == QEvent::Resize) {
        // Interactive sections do not follow the header's width, so the change is added by hand.
        // Growing from 400 to 500 takes a section of 120 to 220; shrinking from 400 to 300 would
        // leave 20 and stops at 32.
        if (m_columnToStretch < header->count() &&
            header->sectionResizeMode(m_columnToStretch) == QHeaderView::Interactive) {
            auto* resize = static_cast<QResizeEvent*>(event);
            const int diff = resize->size().width() - resize->oldSize().width();
            header->resizeSection(m_columnToStretch,
                                  qMax(32, header->sectionSize(m_columnToStretch) + diff));
        }
    }
    // The header still has to handle the event itself.
    return false;
}

FakeToolTip::FakeToolTip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::WindowStaysOnTopHint) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    // Only the inactive colours are changed. Labels and buttons placed inside inherit them and so
    // draw their text in the tooltip colour.
    const QColor toolTipTextColor = p.color(QPalette::Inactive, QPalette::ToolTipText);
    p.setColor(QPalette::Inactive, QPalette::WindowText, toolTipTextColor);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, toolTipTextColor);
    setPalette(p);
    const int margin = 1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this);
    // With a style frame width of 2 the margin is 3, and the left side gets 4.
    setContentsMargins(margin + 1, margin, margin, margin);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
}

void FakeToolTip::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    p.drawPrimitive(QStyle::PE_PanelTipLabel, opt);
    p.end();
}

void FakeToolTip::resizeEvent(QResizeEvent*) {
    QStyleHintReturnMask frameMask;
    QStyleOption option;
    option.initFrom(this);
    // The shape depends on the size, so the mask is renewed on each resize.
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &frameMask))
        setMask(frameMask.region);
}

} // namespace Utils
