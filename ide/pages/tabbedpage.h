// The base of the pages that show documents as tabs: tab groups in a
// splitter, moved between by menu and by drag and drop, closed with the
// page's veto, a "*" marker for modified documents, cycling through a
// group's tabs, and a placeholder while no tab is open.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>

#include "pages/orvikpage.h"

class QSplitter;
class OVTabWidget;

class TabbedPage : public OrvikPage {
    Q_OBJECT

  public:
    explicit TabbedPage(QMainWindow* parent);
    ~TabbedPage() override;

    int addTab(QWidget* widget, OVTabWidget* group = nullptr, int index = -1);
    QPair<OVTabWidget*, int> findTabGroup(QWidget* widget) const;
    QPair<OVTabWidget*, int> findTabByTitle(const QString& title) const;
    QString tabText(QWidget* widget) const;
    void setTabText(QWidget* widget, const QString& text);
    void setTabModified(QWidget* widget, bool modified);
    void setEmptyPageWidget(QWidget* widget);

    QList<OVTabWidget*> tabGroups() const { return m_groups; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* activeWidget() const { return m_activeWidget; }
    QMenu* tabMenu() const { return m_tabMenu; }
    // The group and tab on which the last tab context menu was opened.
    OVTabWidget* contextGroup() const { return m_contextGroup; }
    int contextTab() const { return m_contextTab; }

    virtual bool canCloseWidget(QWidget*) { return true; }
    virtual QList<QAction*> extraTabMenuActions() { return {}; }

  signals:
    void childTabChanged(OVTabWidget* group, int index);
    void tabClosed(QWidget* widget);

  public slots:
    bool tabRemoveTab(OVTabWidget* tabWidget, int tabIndex);
    void splitDocumentHorizontal();
    void splitDocumentVertical();
    void removeSplit();
    void showTabContextMenu(OVTabWidget* group, int index, const QPoint& position);
    void tabAddGroup(OVTabWidget* insertTab = nullptr);
    void tabMovePreviousGroup();
    void tabMoveNextGroup();
    void tabMoveGroup(bool next = true);
    void tabCreateGroup(Qt::Orientation orientation);
    void tabCreateVerticalGroup();
    void tabCreateHorizontalGroup();
    void tabInsertGroup();
    void tabInsertGroupOnActive();
    void tabCloseGroupExceptActive();
    void tabHandleDragEnd(OVTabWidget* source, int sourceIndex, OVTabWidget* target,
                          int targetIndex);
    void tabDeleteCheck();
    void closeSpecificWindow(QWidget* widget);
    void closeActiveWindow();
    virtual void closeAllWindows();
    void cycleActiveDocStack();
    void reverseCycleActiveDocStack();
    virtual void setActiveWidget(QWidget* w);

  protected:
    void updateEmptyPageWidget(bool preferEmptyWidget);

  private slots:
    void notifyTabChanged(OVTabWidget* group, int index);

  private:
    OVTabWidget* newGroup();
    void removeGroupLater(OVTabWidget* group);
    void activateFirstTab();
    bool anyTabs() const;

    QList<OVTabWidget*> m_groups;
    QSplitter* m_splitter = nullptr;
    QWidget* m_activeWidget = nullptr;
    QMenu* m_tabMenu = nullptr;
    OVTabWidget* m_contextGroup = nullptr;
    int m_contextTab = -1;
    QWidget* m_emptyPageWidget = nullptr;
};
