// The column of mode tabs: icon above a bold label, a hover fade, the
// selected tab's light background, and a menu zone at the right of tabs
// with a menu.
#pragma once

#include <QtWidgets/QWidget>

#include "framework/fancytab.h"

class QMouseEvent;

namespace Core::Internal {

// Tabs are addressed by position, so inserting or removing one shifts the indices of those after
// it.
class FancyTabBar : public QWidget {
    Q_OBJECT

  public:
    explicit FancyTabBar(QWidget* parent = nullptr);
    ~FancyTabBar() override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintTab(QPainter* painter, int tabIndex) const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // False for -1, the value that stands for no tab.
    bool validIndex(int index) const { return index >= 0 && index < m_tabs.count(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setTabEnabled(int index, bool enable);
    bool isTabEnabled(int index) const;

    void insertTab(int index, const QIcon& icon, const QString& label, bool hasMenu);
    void removeTab(int index);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    void setTabToolTip(int index, const QString& toolTip);
    QString tabToolTip(int index) const;
    int count() const { return m_tabs.count(); }
    QRect tabRect(int index) const;
    // The bar keeps ownership, so the pointer is good only until the tab is removed or the bar
    // destroyed.
    FancyTab* tab(int index) const { return m_tabs.at(index); }
    int hoverIndex() const { return m_hoverIndex; }

  signals:
    // Sent from setCurrentIndex or after a press, but not when insertTab shifts the current
    // position.
    void currentChanged(int index);
    // The event belongs to the press being handled, so use it only in a direct connection.
    void menuTriggered(int index, QMouseEvent* event);

  private:
    QSize tabSizeHint(bool minimum = false) const;

    // Position of the tab under the pointer, -1 for none.
    int m_hoverIndex = -1;
    // Stays -1 until a tab is selected.
    int m_currentIndex = -1;
    QList<FancyTab*> m_tabs;
};

} // namespace Core::Internal
