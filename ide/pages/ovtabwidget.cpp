#include "pages/ovtabwidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cmath>

#include "pages/ovtabbar.h"

namespace {

QWidget* makeCorner(QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QColor defaultTitleColor() {
    return QPalette().color(QPalette::WindowText);
}

} // namespace

OVTabWidget::OVTabWidget(QWidget* parent) : QTabWidget(parent) {
    m_tabBar = new OVTabBar(this);
    setTabBar(m_tabBar);
    setTabsClosable(true);
    setAcceptDrops(true);
    setDocumentMode(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setElideMode(Qt::ElideNone);
    m_tabBar->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid grey; "
                                 "border-radius: 2px; }")
                      .arg(m_tabBar->palette().color(QPalette::Window).name(QColor::HexArgb)));

    m_tabListMenu = new QMenu(this);
    m_tabListMenu->setStyleSheet(QStringLiteral("* { menu-scrollable: 1 }"));
    m_tabListButton = new QPushButton;
    m_tabListButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    m_tabListButton->setMenu(m_tabListMenu);
    QWidget* right = makeCorner(this);
    right->layout()->addWidget(m_tabListButton);
    setCornerWidget(right, Qt::TopRightCorner);
    QWidget* left = makeCorner(this);
    setCornerWidget(left, Qt::TopLeftCorner);
    left->hide();

    connect(m_tabBar, &OVTabBar::requestDrag, this, &OVTabWidget::startDrag);
    connect(this, &QTabWidget::tabCloseRequested, this, &OVTabWidget::doRemoveTab);
    connect(this, &QWidget::customContextMenuRequested, this, &OVTabWidget::showContextMenu);
    connect(this, &QTabWidget::currentChanged, this, &OVTabWidget::tabChangedEnsureFocus);
    connect(m_tabListMenu, &QMenu::triggered, this, &OVTabWidget::changeActiveTab);
}

int OVTabWidget::addTab(QWidget* widget, const QString& label) {
    const int index = QTabWidget::addTab(widget, label);
    updateTabListMenu();
    return index;
}

int OVTabWidget::insertTab(int index, QWidget* widget, const QString& label) {
    const int at = QTabWidget::insertTab(index, widget, label);
    updateTabListMenu();
    return at;
}

void OVTabWidget::removeTab(int index) {
    clearCornerWidgetContent(Qt::TopLeftCorner);
    QTabWidget::removeTab(index);
    updateTabListMenu();
    emit tabDeleted(index);
}

void OVTabWidget::setTabText(int index, const QString& label) {
    QTabWidget::setTabText(index, label);
    updateTabListMenu();
}

void OVTabWidget::updateTabListMenu() {
    m_tabListMenu->clear();
    QMap<QString, QString> titles;
    for (int i = 0; i < count(); ++i) {
        QString title = tabText(i);
        if (title.isEmpty()) continue;
        if (title.endsWith(QLatin1Char('*'))) title.chop(1);
        titles.insert(title.toLower(), title);
    }
    if (count() > 0) {
        m_tabListButton->setText(QStringLiteral("%1").arg(titles.size()));
        const QFontMetricsF metrics(m_tabListButton->font());
        m_tabListButton->setFixedSize(
            static_cast<int>(metrics.horizontalAdvance(m_tabListButton->text()) + 35),
            m_tabBar->sizeHint().height());
    }
    for (const QString& title : qAsConst(titles)) m_tabListMenu->addAction(title);
}

void OVTabWidget::changeActiveTab(QAction* action) {
    for (int i = 0; i < count(); ++i) {
        QString title = tabText(i);
        if (title.endsWith(QLatin1Char('*'))) title.chop(1);
        if (title == action->text()) {
            setCurrentIndex(i);
            return;
        }
    }
}

QWidget* OVTabWidget::corner(Qt::Corner which) const {
    return cornerWidget(which);
}

void OVTabWidget::setCornerWidgetContent(QWidget* widget, Qt::Corner which) {
    QWidget* holder = corner(which);
    if (!holder) return;
    holder->setUpdatesEnabled(false);
    holder->show();
    QLayout* layout = holder->layout();
    if (layout->indexOf(widget) < 0) {
        if (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->setParent(nullptr);
            }
            delete item;
        }
        widget->setParent(this);
        layout->addWidget(widget);
        widget->show();
    }
    holder->setUpdatesEnabled(true);
}

void OVTabWidget::clearCornerWidgetContent(Qt::Corner which) {
    QWidget* holder = corner(which);
    if (!holder) return;
    holder->setUpdatesEnabled(false);
    if (QLayoutItem* item = holder->layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
        }
        delete item;
    }
    holder->setUpdatesEnabled(true);
}

int OVTabWidget::tabAtPosition(const QPoint& position) const {
    QPoint at = m_tabBar->mapFrom(this, position);
    if (QWidget* left = corner(Qt::TopLeftCorner)) at.rx() -= left->width();
    return m_tabBar->tabAt(at);
}

void OVTabWidget::doRemoveTab(int index) {
    emit requestRemoval(this, index);
}

void OVTabWidget::showContextMenu(const QPoint& position) {
    const int index = tabAtPosition(position);
    if (index >= 0) emit tabContextMenuRequested(this, index, position);
}

void OVTabWidget::startDrag(int index) {
    if (m_dragInProgress) return;
    m_dragInProgress = true;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << qint32(index);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), payload);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    m_dragInProgress = false;
    emit requestTabDeleteCheck();
}

void OVTabWidget::tabChangedEnsureFocus(int index) {
    if (QWidget* w = widget(index)) w->setFocus(Qt::OtherFocusReason);
    emit currentTabChanged(this, index);
}

void OVTabWidget::highlight(int index) {
    if (m_highlightedTab >= 0 && m_highlightedTab < count())
        m_tabBar->setTabTextColor(m_highlightedTab, defaultTitleColor());
    m_highlightedTab = index;
    if (index >= 0) m_tabBar->setTabTextColor(index, Qt::darkGreen);
}

void OVTabWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(MimeType))) {
        event->ignore();
        return;
    }
    highlight(tabAtPosition(event->pos()));
    event->acceptProposedAction();
}

void OVTabWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(MimeType))) {
        event->ignore();
        return;
    }
    const int index = tabAtPosition(event->pos());
    if (index != m_highlightedTab && index >= 0) highlight(index);
    event->acceptProposedAction();
}

void OVTabWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    highlight(-1);
    QTabWidget::dragLeaveEvent(event);
}

void OVTabWidget::dropEvent(QDropEvent* event) {
    const QByteArray payload = event->mimeData()->data(QString::fromLatin1(MimeType));
    if (payload.size() != 4) {
        event->ignore();
        return;
    }
    highlight(-1);
    QDataStream stream(payload);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 source = -1;
    stream >> source;
    event->acceptProposedAction();
    const QPoint at(static_cast<int>(std::lround(event->posF().x())),
                    static_cast<int>(std::lround(event->posF().y())));
    emit tabDragEnd(qobject_cast<OVTabWidget*>(event->source()), source, this, tabAtPosition(at));
}
