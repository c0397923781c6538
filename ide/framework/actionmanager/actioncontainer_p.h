// The two kinds of action container: menus and menu bars.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "framework/actionmanager/actioncontainer.h"

namespace Core::Internal {

// One section of a container. The order of the groups, not the order of the calls, decides which
// section comes first.
struct Group {
    explicit Group(Id id) : id(id) {}
    Id id;
    QList<QObject*> items; // commands and containers, not owned
};

// Does the grouping, the connections and the update scheduling for both kinds of container, and
// leaves the contact with the actual widget to the pure virtual hooks below.
class ActionContainerPrivate : public ActionContainer {
    Q_OBJECT

  public:
    explicit ActionContainerPrivate(Id id);

    void setOnAllDisabledBehavior(OnAllDisabledBehavior behavior) override {
        m_onAllDisabledBehavior = behavior;
    }
    OnAllDisabledBehavior onAllDisabledBehavior() const override { return m_onAllDisabledBehavior; }
    Id id() const override { return m_id; }
    QMenu* menu() const override { return nullptr; }
    QMenuBar* menuBar() const override { return nullptr; }
    QAction* insertLocation(Id group) const override;
    void appendGroup(Id group) override;
    void insertGroup(Id before, Id group) override;
    void addAction(Command* action, Id group = Id()) override;
    void addMenu(ActionContainer* menu, Id group = Id()) override;
    void addMenu(ActionContainer* before, ActionContainer* menu, Id group = Id()) override;
    Command* addSeparator(const Context& context, Id group = Id(),
                          QAction** outSeparator = nullptr) override;
    using ActionContainer::addSeparator;
    void clear() override;

    // Called after the entry has been recorded in its group. A null before means append, as in
    // QWidget::insertAction.
    virtual void insertAction(QAction* before, QAction* action) = 0;
    virtual void insertMenu(QAction* before, QMenu* menu) = 0;
    virtual void removeAction(QAction* action) = 0;
    virtual void removeMenu(QMenu* menu) = 0;
    // Re-evaluates and applies the policy; true when an entry is usable.
    virtual bool updateInternal() = 0;
    // Checked by both addMenu overloads before they record anything.
    virtual bool canBeAddedToMenu() const = 0;

  protected:
    void scheduleUpdate();
    QList<Group> m_groups;

  private:
    void update();
    // Uses sender(), so it works only as a slot called through a signal.
    void itemDestroyed();
    static bool canAddAction(Command* action);
    // Expects an iterator into m_groups that is not the end, since it steps past it first.
    QAction* insertLocation(QList<Group>::const_iterator group) const;

    OnAllDisabledBehavior m_onAllDisabledBehavior = Disable;
    Id m_id;
    // True from the first request until the pass has finished.
    bool m_updateRequested = false;
};

class MenuActionContainer : public ActionContainerPrivate {
  public:
    explicit MenuActionContainer(Id id);
    ~MenuActionContainer() override;

    QMenu* menu() const override { return m_menu; }
    void insertAction(QAction* before, QAction* action) override;
    void insertMenu(QAction* before, QMenu* menu) override;
    void removeAction(QAction* action) override;
    void removeMenu(QMenu* menu) override;
    bool updateInternal() override;
    bool canBeAddedToMenu() const override { return true; }

  private:
    // Owned and deleted by the destructor, yet it turns null by itself if something else deletes
    // the menu first.
    QPointer<QMenu> m_menu;
};

class MenuBarActionContainer : public ActionContainerPrivate {
  public:
    explicit MenuBarActionContainer(Id id);

    void setMenuBar(QMenuBar* menuBar) { m_menuBar = menuBar; }
    QMenuBar* menuBar() const override { return m_menuBar; }
    void insertAction(QAction* before, QAction* action) override;
    void insertMenu(QAction* before, QMenu* menu) override;
    void removeAction(QAction* action) override;
    void removeMenu(QMenu* menu) override;
    bool updateInternal() override;
    // Keeps a menu bar from being nested in another container.
    bool canBeAddedToMenu() const override { return false; }

  private:
    // Null until setMenuBar is called; the hooks do nothing until then.
    QMenuBar* m_menuBar = nullptr;
};

} // namespace Core::Internal
