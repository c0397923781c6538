/*
 * Lays out, paints and hit-tests a column of mode tabs. tabRect is the one source of tab geometry:
 * painting, hovering and pressing all ask it, so what is drawn is also what reacts. Mouse moves
 * set m_hoverIndex and start fades on the tabs, whose fader changes repaint the bar, and paintTab
 * reads the fader back as opacity. Selection is kept in m_currentIndex and announced by
 * currentChanged, at once from setCurrentIndex but on a later event loop turn after a press. A new
 * tab is disabled and can't be selected until setTabEnabled turns it on.
 */
#include "framework/fancytabbar.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include <cmath>

#include "framework/fancytoolbutton.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

using Utils::Theme;

namespace Core::Internal {

namespace {

Theme* theme() {
    return Utils::applicationTheme();
}

QFont tabFont(QFont font) {
    font.setPointSizeF(StyleHelper::sideBarFontSize());
    font.setWeight(75);
    return font;
}

void paintSelectedTabBackground(QPainter* painter, const QRect& spanRect) {
    const int verticalOverlap = 2;
    const int dpr = painter->device()->devicePixelRatio();
    // Everything the pixmap depends on has to be in the key; a value left out would bring back a
    // picture made for another tab size or pixel ratio.
    const QString cacheKey =
        QLatin1String("void paintSelectedTabBackground(QPainter*, const QRect&)") +
        QString::number(spanRect.width()) + QLatin1Char('x') + QString::number(spanRect.height()) +
        QLatin1Char('@') + QString::number(dpr);
    QPixmap selection;
    if (!QPixmapCache::find(cacheKey, &selection)) {
        // The pixmap has 2 extra rows above and below the tab for the outer lines: a 78 by 60 tab
        // at ratio 2 needs (78, 64) * 2 = 156 by 128 device pixels.
        selection = QPixmap(QSize(spanRect.width(), spanRect.height() + 2 * verticalOverlap) * dpr);
        selection.fill(Qt::transparent);
        selection.setDevicePixelRatio(dpr);
        QPainter p(&selection);
        // Shifts the origin to the tab's top left, so the lines at y -0.5 and -1.5 fall into the
        // extra rows.
        p.translate(QPoint(0, verticalOverlap));
        const int w = spanRect.width();
        const int h = spanRect.height();
        QLinearGradient grad(QPointF(0, 0), QPointF(w - 1, 0));
        grad.setColorAt(0, QColor(255, 255, 255, 140));
        grad.setColorAt(1, QColor(255, 255, 255, 210));
        p.fillRect(QRect(0, 0, w, h), grad);

        p.setPen(QColor(0, 0, 0, 110));
        p.drawLine(QPointF(1.5, -0.5), QPointF(w - 0.5, -0.5));
        p.drawLine(QPointF(0.5, h - 0.5), QPointF(w - 0.5, h - 0.5));
        p.setPen(QColor(0, 0, 0, 40));
        p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, h - 0.5));
        p.setPen(QColor(255, 255, 255, 50));
        p.drawLine(QPointF(0.5, -1.5), QPointF(w - 0.5, -1.5));
        p.drawLine(QPointF(0.5, h + 0.5), QPointF(w - 0.5, h + 0.5));
        p.setPen(QColor(255, 255, 255, 40));
        p.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, 0.5));
        p.drawLine(QPointF(w - 0.5, 1.5), QPointF(w - 0.5, h - 1.5));
        p.drawLine(QPointF(0.5, h - 1.5), QPointF(w - 0.5, h - 1.5));
        // The painter has to let go of the pixmap before the cache takes its copy.
        p.end();
        QPixmapCache::insert(cacheKey, selection);
    }
    painter->drawPixmap(spanRect.topLeft() + QPoint(0, -verticalOverlap), selection);
}

} // namespace

FancyTabBar::FancyTabBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setMinimumWidth(44);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and plain hovering would
    // start no fade.
    setMouseTracking(true);
}

// The bar owns its tabs.
FancyTabBar::~FancyTabBar() {
    qDeleteAll(m_tabs);
}

// The widest label sets the width of all tabs, but never below 78: a 60 pixel label gives 78, a 90
// pixel one 94. The minimum leaves out the icon's height, as paintTab drops the icon in short
// tabs.
QSize FancyTabBar::tabSizeHint(bool minimum) const {
    const QFontMetrics fm(tabFont(font()));
    const int spacing = 8;
    int maxLabelwidth = 0;
    for (const FancyTab* tab : m_tabs)
        maxLabelwidth = qMax(maxLabelwidth, fm.horizontalAdvance(tab->text));
    const int iconHeight = minimum ? 0 : StyleHelper::textScaled(32);
    return QSize(qMax(78, maxLabelwidth + 4), iconHeight + spacing * 2 + fm.height());
}

void FancyTabBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (theme()->flag(Theme::FlatToolBars)) p.fillRect(event->rect(), StyleHelper::baseColor());
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex()) paintTab(&p, i);
    // The current tab comes last, as its background can reach 2 rows into its neighbours, which
    // would otherwise paint over it.
    if (currentIndex() != -1) paintTab(&p, currentIndex());
}

bool FancyTabBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (validIndex(m_hoverIndex)) {
            const QString tt = tabToolTip(m_hoverIndex);
            if (!tt.isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tt, this);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void FancyTabBar::mouseMoveEvent(QMouseEvent* event) {
    int newHover = -1;
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(event->pos())) {
            newHover = i;
            break;
        }
    }
    // Stops here while the pointer stays on one tab; otherwise every move would restart the fade.
    if (newHover == m_hoverIndex) return;
    if (validIndex(m_hoverIndex)) m_tabs[m_hoverIndex]->fadeOut();
    m_hoverIndex = newHover;
    if (validIndex(m_hoverIndex)) m_tabs[m_hoverIndex]->fadeIn();
}

// With the index cleared, the first move over a tab counts as a change and starts its fade in.
void FancyTabBar::enterEvent(QEvent* event) {
    Q_UNUSED(event)
    m_hoverIndex = -1;
}

void FancyTabBar::leaveEvent(QEvent* event) {
    Q_UNUSED(event)
    m_hoverIndex = -1;
    // Fading out all tabs needs no record of which one was left; a tab already at 0 stays there.
    for (FancyTab* tab : m_tabs) tab->fadeOut();
}

QSize FancyTabBar::sizeHint() const {
    const QSize sh = tabSizeHint();
    return QSize(sh.width(), sh.height() * m_tabs.count());
}

QSize FancyTabBar::minimumSizeHint() const {
    const QSize sh = tabSizeHint(true);
    return QSize(sh.width(), sh.height() * m_tabs.count());
}

// When the tabs don't fit, the height is shared out evenly: five tabs of 62 need 310, so a bar 200
// high gives each 40. An empty bar needs 0, which is never more than height(), so the division
// can't meet a count of zero.
QRect FancyTabBar::tabRect(int index) const {
    QSize sh = tabSizeHint();
    if (sh.height() * m_tabs.count() > height()) sh.setHeight(height() / m_tabs.count());
    return QRect(0, index * sh.height(), sh.width(), sh.height());
}

void FancyTabBar::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint pos = event->localPos().toPoint();
    for (int index = 0; index < m_tabs.count(); ++index) {
        const QRect rect = tabRect(index);
        if (!rect.contains(pos)) continue;
        if (!isTabEnabled(index)) return;
        // The menu zone is the rightmost 17 columns: in a tab 78 wide right() is 77, so a press at
        // x 61 or beyond asks for the menu. Such a press leaves the current tab as it is.
        if (m_tabs.at(index)->hasMenu && rect.right() - pos.x() < 17) {
            emit menuTriggered(index, event);
            return;
        }
        // There is no test for an unchanged index here, unlike in setCurrentIndex: pressing the
        // current tab announces it again.
        m_currentIndex = index;
        update();
        // The press is handled first; then the mode changes.
        QTimer::singleShot(0, this, [this] { emit currentChanged(m_currentIndex); });
        return;
    }
}

void FancyTabBar::paintTab(QPainter* painter, int tabIndex) const {
    if (!validIndex(tabIndex)) return;
    painter->save();
    const FancyTab* tab = m_tabs.at(tabIndex);
    const QRect rect = tabRect(tabIndex);
    const bool selected = tabIndex == m_currentIndex;
    const bool enabled = isTabEnabled(tabIndex);
    const bool flat = theme()->flag(Theme::FlatToolBars);

    if (selected) {
        if (flat)
            painter->fillRect(rect, theme()->color(Theme::FancyToolButtonSelectedColor));
        else
            paintSelectedTabBackground(painter, rect);
    }

    const QString tabText = tab->text;
    // Too short a tab shows its label alone: if textScaled(35) is 35, the icon needs a tab height
    // of at least 37.
    const bool drawIcon = rect.height() - 1 > StyleHelper::textScaled(35);
    const QRect tabTextRect = rect.translated(0, drawIcon ? -2 : 1);
    painter->setFont(tabFont(painter->font()));

    const float fader = tab->fader();
    // Selected and disabled tabs show no hover, even if their fade is still running.
    if (fader > 0 && !selected && enabled) {
        painter->save();
        painter->setOpacity(fader);
        if (flat)
            painter->fillRect(rect, theme()->color(Theme::FancyToolButtonHoverColor));
        else
            FancyToolButton::hoverOverlay(painter, rect);
        painter->restore();
    }

    if (!enabled && !flat) painter->setOpacity(0.7);

    if (drawIcon) {
        // Measures the wrapped label, so that the icon area shrinks as the label takes more lines.
        const int textHeight =
            painter->fontMetrics()
                .boundingRect(QRect(0, 0, width(), height()), Qt::TextWordWrap, tabText)
                .height();
        const QRect tabIconRect = rect.adjusted(0, 4, 0, -textHeight);
        const int side = StyleHelper::textScaled(34);
        QRect iconRect(0, 0, side, side);
        iconRect.moveCenter(tabIconRect.center());
        // Cuts the icon square down to the space left above the label in a short tab.
        iconRect = iconRect.intersected(tabIconRect);
        const QIcon::Mode iconMode =
            enabled ? (selected ? QIcon::Active : QIcon::Normal) : QIcon::Disabled;
        const int picture = StyleHelper::textScaled(32);
        StyleHelper::drawIconWithShadow(
            StyleHelper::iconAtLeast(tab->icon, QSize(picture, picture)), iconRect, painter,
            iconMode);
    }

    // Ends the dimming of a disabled tab after its icon; the label shows that state by its pen
    // colour.
    painter->setOpacity(1.0);
    if (enabled)
        painter->setPen(selected ? theme()->color(Theme::FancyTabWidgetEnabledSelectedTextColor)
                                 : theme()->color(Theme::FancyTabWidgetEnabledUnselectedTextColor));
    else
        painter->setPen(selected
                            ? theme()->color(Theme::FancyTabWidgetDisabledSelectedTextColor)
                            : theme()->color(Theme::FancyTabWidgetDisabledUnselectedTextColor));

    painter->translate(0, -1);
    // Bottom alignment wins over vertical centring when an icon is drawn; without one the label is
    // centred in the tab.
    const int textFlags = Qt::AlignCenter | (drawIcon ? Qt::AlignBottom : 0) | Qt::TextWordWrap;
    painter->drawText(tabTextRect, textFlags, tabText);

    if (tab->hasMenu) {
        QStyleOption option;
        option.initFrom(this);
        // The arrow lies inside the menu zone of mousePressEvent: for right() 77 it spans x 62 to
        // 69, in a zone that starts at 61.
        option.rect =
            QRect(QPoint(rect.right() - 15, rect.top()), QPoint(rect.right() - 8, rect.bottom()));
        StyleHelper::drawArrow(QStyle::PE_IndicatorArrowRight, painter, &option);
    }
    painter->restore();
}

// Does nothing for a disabled tab, an index out of range or the tab already current, so
// currentChanged means a real change on this path.
void FancyTabBar::setCurrentIndex(int index) {
    if (isTabEnabled(index) && index != m_currentIndex) {
        m_currentIndex = index;
        update();
        emit currentChanged(m_currentIndex);
    }
}

void FancyTabBar::setTabEnabled(int index, bool enable) {
    if (index < 0 || index >= m_tabs.size()) return;
    m_tabs.at(index)->enabled = enable;
    update(tabRect(index));
}

bool FancyTabBar::isTabEnabled(int index) const {
    return validIndex(index) && m_tabs.at(index)->enabled;
}

void FancyTabBar::insertTab(int index, const QIcon& icon, const QString& label, bool hasMenu) {
    auto* tab = new FancyTab(this);
    tab->icon = icon;
    tab->text = label;
    tab->hasMenu = hasMenu;
    m_tabs.insert(index, tab);
    // Keeps the same tab selected when one is put before it: with tab 1 current, inserting at 0
    // makes it 2. No signal is sent for this shift.
    if (m_currentIndex >= index) ++m_currentIndex;
    updateGeometry();
}

void FancyTabBar::removeTab(int index) {
    // takeAt needs a valid index; pointers to this tab end here.
    delete m_tabs.takeAt(index);
    updateGeometry();
}

void FancyTabBar::setTabToolTip(int index, const QString& toolTip) {
    // Needs a valid index, while setTabEnabled ignores a bad one.
    m_tabs[index]->toolTip = toolTip;
}

QString FancyTabBar::tabToolTip(int index) const {
    return m_tabs.at(index)->toolTip;
}

} // namespace Core::Internal
