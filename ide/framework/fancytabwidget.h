// The mode selector with its pages: a column of the colour strip, the mode
// tabs and the corner widgets (the action bar), and beside it a stack with
// the page of the current tab.
#pragma once

#include <QtWidgets/QWidget>

class QMouseEvent;
class QStackedLayout;
class QVBoxLayout;

namespace Core::Internal {

class FancyTabBar;

class FancyTabWidget : public QWidget {
    Q_OBJECT

  public:
    explicit FancyTabWidget(QWidget* parent = nullptr);

    void insertTab(int index, QWidget* tab, const QIcon& icon, const QString& label, bool hasMenu);
    void removeTab(int index);
    void setBackgroundBrush(const QBrush& brush);
    void addCornerWidget(QWidget* widget);
    void insertCornerWidget(int pos, QWidget* widget);
    int cornerWidgetCount() const;
    void setTabToolTip(int index, const QString& toolTip);

    void paintEvent(QPaintEvent* event) override;

    int currentIndex() const;

    void setTabEnabled(int index, bool enable);
    bool isTabEnabled(int index) const;

    bool isSelectionWidgetVisible() const;
    FancyTabBar* tabBar() const { return m_tabBar; }

  signals:
    void currentAboutToShow(int index);
    void currentChanged(int index);
    void menuTriggered(int index, QMouseEvent* event);
    void topAreaClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  public slots:
    void setCurrentIndex(int index);
    void setSelectionWidgetVisible(bool visible);

  private:
    void showWidget(int index);

    FancyTabBar* m_tabBar;
    QWidget* m_cornerWidgetContainer;
    QStackedLayout* m_modesStack;
    QWidget* m_selectionWidget;
};

} // namespace Core::Internal
