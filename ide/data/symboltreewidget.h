// The Symbols tree: every global symbol of the IDE's workspace under the
// groups "Numeric", "String", "Structure", "Dataframe" and "Control Var", each with its
// one-line value or size, structures unfolded into their elements "[r,c]"
// and members. Rows carry the symbol's name or path (role 256) and type code
// (role 257); expanded rows are remembered by name and come back expanded
// after every refill.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>

#include <functional>

#include "engine/workspaceaccess.h"

struct ValueDescriptor;
class QMenu;
class QHelpEvent;
class SymbolTreeFilter;

class SymbolTreeWidget : public QTreeWidget {
    Q_OBJECT

  public:
    // Dataframes have a group of their own, shown before "Control Var".
    enum Group {
        NumericGroup = 0,
        StringGroup = 1,
        StructureGroup = 2,
        ControlGroup = 3,
        DataframeGroup = 4
    };
    static constexpr int NameRole = Qt::UserRole;
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit SymbolTreeWidget(QWidget* parent = nullptr);

    static QString itemName(const QTreeWidgetItem* item);
    static void setItemName(QTreeWidgetItem* item, const QString& name);
    static int itemKind(const QTreeWidgetItem* item);
    static void setItemKind(QTreeWidgetItem* item, int kind);

    // Searches below start (the whole tree for none), depth-first.
    QTreeWidgetItem* findItemByName(const QString& name, QTreeWidgetItem* start = nullptr) const;
    bool selectItemByName(const QString& name, QTreeWidgetItem* start = nullptr);
    QTreeWidgetItem* firstSymbolItem(QTreeWidgetItem* start = nullptr) const;
    // The symbol row current before the latest change, else the first one.
    QTreeWidgetItem* currentSymbolItem() const;
    void restoreExpandedItems(QTreeWidgetItem* start = nullptr);

    // A row for a symbol or member path, or null for a name without data;
    // `dataframe`, when given, tells whether the value is a dataframe.
    QTreeWidgetItem* makeSymbolItem(const QString& name, bool showType, bool* dataframe = nullptr);
    void addStructChildren(const QString& name, QTreeWidgetItem* item);
    void addStructElements(const ValueDescriptor* structure, QTreeWidgetItem* item);
    void addStructMembers(QTreeWidgetItem* item,
                          const QVector<WorkspaceAccess::StructMember>& members);

    // The five group rows, made once ("Control Var" starts collapsed).
    QTreeWidgetItem* group(Group which);
    // Refills the groups from the main workspace and gives the completion
    // entries of its symbols and their structure members; the filter, when
    // given and not empty, is applied again. Nothing changes while the
    // engine is not idle.
    QStringList populateSymbolTree(SymbolTreeFilter* filter = nullptr);

    // The context menu of the current row: "&Edit", "&Delete", "E&xpand All"
    // and "&Collapse All" as the row allows. Edit and Delete hand the row's
    // symbol name to the owner's functions; without them the two are left out.
    using SymbolAction = std::function<void(const QString& name)>;
    void fillContextMenu(QMenu* menu, const SymbolAction& edit = {},
                         const SymbolAction& remove = {});
    // The preview of the row under a tooltip event at pos (tree coordinates
    // below the header); false when the position is off the rows.
    bool showItemToolTip(const QPoint& viewportPos, const QPoint& globalPos);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private slots:
    void changeSymItemExpanded(QTreeWidgetItem* item);
    void changeSymItemCollapsed(QTreeWidgetItem* item);

  private:
    void setExpandedBelow(QTreeWidgetItem* item, bool expanded);

    QPersistentModelIndex rememberedSymbolItem;
    QHash<QString, bool> expandedNames;
    QMap<int, QTreeWidgetItem*> groups;
};
