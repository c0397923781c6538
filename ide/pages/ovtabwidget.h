// A tab group of a tabbed page: closable tabs, a tab-list button with the
// distinct titles in its top-right corner, tab drags to other groups of the
// page (MIME "application/x-ovtab", the source index as one big-endian
// 32-bit integer) and the drop target for them.
#pragma once

#include <QtWidgets/QTabWidget>

class QMenu;
class QPushButton;
class OVTabBar;

class OVTabWidget : public QTabWidget {
    Q_OBJECT

  public:
    static constexpr const char* MimeType = "application/x-ovtab";

    explicit OVTabWidget(QWidget* parent = nullptr);

    virtual int addTab(QWidget* widget, const QString& label);
    virtual int insertTab(int index, QWidget* widget, const QString& label);
    virtual void removeTab(int index);
    virtual void setTabText(int index, const QString& label);

    void updateTabListMenu();
    void setCornerWidgetContent(QWidget* widget, Qt::Corner corner);
    void clearCornerWidgetContent(Qt::Corner corner);

    OVTabBar* ovTabBar() const { return m_tabBar; }
    QPushButton* tabListButton() const { return m_tabListButton; }
    QMenu* tabListMenu() const { return m_tabListMenu; }
    int highlightedTab() const { return m_highlightedTab; }
    // The tab under a point of the widget: x less the top-left corner's
    // width, also when that corner is hidden.
    int tabAtPosition(const QPoint& position) const;

  signals:
    void requestRemoval(OVTabWidget* group, int index);
    void tabContextMenuRequested(OVTabWidget* group, int index, QPoint position);
    void tabDragEnd(OVTabWidget* source, int sourceIndex, OVTabWidget* target, int targetIndex);
    void requestTabDeleteCheck();
    void currentTabChanged(OVTabWidget* group, int index);
    void tabDeleted(int index);

  public slots:
    void doRemoveTab(int index);
    void showContextMenu(const QPoint& position);
    void startDrag(int index);
    void setDragStartPosition(const QPoint& position) { m_dragStartPosition = position; }
    void tabChangedEnsureFocus(int index);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private slots:
    void changeActiveTab(QAction* action);

  private:
    void highlight(int index);
    QWidget* corner(Qt::Corner corner) const;

    OVTabBar* m_tabBar = nullptr;
    bool m_dragInProgress = false;
    QPoint m_dragStartPosition;
    int m_highlightedTab = -1;
    QPushButton* m_tabListButton = nullptr;
    QMenu* m_tabListMenu = nullptr;
};
