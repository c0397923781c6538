#include "pages/ovdockwidget.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QAction>

OVDockWidget::OVDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags) {
    connectToggleAction();
}

OVDockWidget::OVDockWidget(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags) {
    connectToggleAction();
}

void OVDockWidget::connectToggleAction() {
    connect(toggleViewAction(), &QAction::triggered, this,
            [this](bool checked) { m_wantVisible = checked; });
}

QSize OVDockWidget::sizeHint() const {
    if (m_preferredSize.width() >= 0 && m_preferredSize.height() >= 0) return m_preferredSize;
    return QDockWidget::sizeHint();
}

void OVDockWidget::closeEvent(QCloseEvent* event) {
    m_wantVisible = false;
    emit toggleView(false);
    QDockWidget::closeEvent(event);
}
