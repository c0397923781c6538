/*
 * Joins a column of mode tabs with a stack of pages and paints the column's background. Tab bar
 * and stack are parallel lists: a tab and its page share one index, so both have to be changed
 * together. Selection goes through the tab bar, whose currentChanged runs showWidget, and that
 * switches the stack between the signals currentAboutToShow and currentChanged. The corner widgets
 * sit below the tabs in the same column, which can be hidden as a whole while the pages stay.
 */
#include "framework/fancytabwidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "framework/fancycolorbutton.h"
#include "framework/fancytabbar.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

using Utils::Theme;

namespace Core::Internal {

FancyTabWidget::FancyTabWidget(QWidget* parent) : QWidget(parent) {
    m_tabBar = new FancyTabBar(this);
    m_selectionWidget = new QWidget(this);
    auto* selectionLayout = new QVBoxLayout;
    selectionLayout->setSpacing(0);
    selectionLayout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new Utils::StyledBar;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* fancyButton = new FancyColorButton(this);
    connect(fancyButton, &FancyColorButton::clicked, this, &FancyTabWidget::topAreaClicked);
    layout->addWidget(fancyButton);
    selectionLayout->addWidget(bar);

    // With stretch 1 the tab bar takes the spare height, so the corner widgets stay at the bottom.
    selectionLayout->addWidget(m_tabBar, 1);
    m_selectionWidget->setLayout(selectionLayout);
    m_selectionWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_cornerWidgetContainer = new QWidget(this);
    m_cornerWidgetContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_cornerWidgetContainer->setAutoFillBackground(false);
    auto* cornerWidgetLayout = new QVBoxLayout;
    cornerWidgetLayout->setSpacing(0);
    cornerWidgetLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch is an item of the layout: widgets inserted at 0 go above it, those from
    // addCornerWidget below it.
    cornerWidgetLayout->addStretch();
    m_cornerWidgetContainer->setLayout(cornerWidgetLayout);
    selectionLayout->addWidget(m_cornerWidgetContainer, 0);

    m_modesStack = new QStackedLayout;
    auto* vlayout = new QVBoxLayout;
    vlayout->setContentsMargins(0, 0, 0, 0);
    vlayout->setSpacing(0);
    vlayout->addLayout(m_modesStack);

    auto* mainLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap is the column where paintEvent draws the line between tabs and pages.
    mainLayout->setSpacing(1);
    mainLayout->addWidget(m_selectionWidget);
    mainLayout->addLayout(vlayout);
    setLayout(mainLayout);

    connect(m_tabBar, &FancyTabBar::currentChanged, this, &FancyTabWidget::showWidget);
    connect(m_tabBar, &FancyTabBar::menuTriggered, this, &FancyTabWidget::menuTriggered);
}

void FancyTabWidget::setSelectionWidgetVisible(bool visible) {
    m_selectionWidget->setVisible(visible);
}

bool FancyTabWidget::isSelectionWidgetVisible() const {
    // Also false while a parent is hidden, even if the column itself was never switched off.
    return m_selectionWidget->isVisible();
}

void FancyTabWidget::insertTab(int index, QWidget* tab, const QIcon& icon, const QString& label,
                               bool hasMenu) {
    m_modesStack->insertWidget(index, tab);
    m_tabBar->insertTab(index, icon, label, hasMenu);
}

void FancyTabWidget::removeTab(int index) {
    // Takes the page out of the stack without deleting it.
    m_modesStack->removeWidget(m_modesStack->widget(index));
    m_tabBar->removeTab(index);
}

void FancyTabWidget::setBackgroundBrush(const QBrush& brush) {
    QPalette pal;
    pal.setBrush(QPalette::Mid, brush);
    m_tabBar->setPalette(pal);
    m_cornerWidgetContainer->setPalette(pal);
}

void FancyTabWidget::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (!m_selectionWidget->isVisible()) return;
    QPainter painter(this);
    // One pixel wider than the column, to take in the layout gap: with a width of 78 the border
    // line lies at x 78.5.
    QRect rect = m_selectionWidget->rect().adjusted(0, 0, 1, 0);
    // Mirrors the rectangle to the other side for right-to-left layouts.
    rect = style()->visualRect(layoutDirection(), geometry(), rect);
    const QRectF boderRect = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (Utils::applicationTheme()->flag(Theme::FlatToolBars)) {
        painter.setPen(StyleHelper::toolBarBorderColor());
        painter.drawLine(boderRect.topRight(), boderRect.bottomRight());
    } else {
        StyleHelper::drawVerticalGradient(&painter, rect, rect);
        painter.setPen(StyleHelper::borderColor());
        painter.drawLine(boderRect.topRight(), boderRect.bottomRight());
        painter.setPen(QColor(255, 255, 255, 40));
        painter.drawLine(boderRect.bottomLeft(), boderRect.bottomRight());
    }
}

void FancyTabWidget::insertCornerWidget(int pos, QWidget* widget) {
    // The cast holds because the constructor gave the container a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_cornerWidgetContainer->layout());
    layout->insertWidget(pos, widget);
}

int FancyTabWidget::cornerWidgetCount() const {
    // Counts the stretch too, so it gives 1 before any widget is added.
    return m_cornerWidgetContainer->layout()->count();
}

void FancyTabWidget::addCornerWidget(QWidget* widget) {
    m_cornerWidgetContainer->layout()->addWidget(widget);
}

int FancyTabWidget::currentIndex() const {
    return m_tabBar->currentIndex();
}

void FancyTabWidget::setCurrentIndex(int index) {
    // Goes to the tab bar rather than the stack: a disabled tab is refused there, and showWidget
    // follows from its signal.
    m_tabBar->setCurrentIndex(index);
}

void FancyTabWidget::showWidget(int index) {
    // Listeners to this signal still find the old page in the stack, those to currentChanged the
    // new one; currentIndex() already gives the new index in both.
    emit currentAboutToShow(index);
    m_modesStack->setCurrentIndex(index);
    emit currentChanged(index);
}

void FancyTabWidget::setTabToolTip(int index, const QString& toolTip) {
    m_tabBar->setTabToolTip(index, toolTip);
}

void FancyTabWidget::setTabEnabled(int index, bool enable) {
    m_tabBar->setTabEnabled(index, enable);
}

bool FancyTabWidget::isTabEnabled(int index) const {
    return m_tabBar->isTabEnabled(index);
}

} // namespace Core::Internal
