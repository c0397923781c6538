// The engine's headers come first: they use a word that Qt defines as a macro.
#include "lib_descriptor.h"
#include "value.h"

#include "canvasbase/iconfactory.h"
#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "engine/workspaceaccess.h"
#include "engine/ovprogramoutput.h"

#include <QtCore/QSet>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <memory>

namespace {

// The names (in small letters) that the active libraries define: the
// library's own globals (the column type constants that the data page's
// conversions name, say) are no variables of the user's.
QSet<QString> librarySymbolNames(const WorkspaceAccess& access) {
    QSet<QString> names;
    StructDefListRecord* defs = access.structDefinitions();
    if (!defs) return names;
    const pLibd& desc = defs->libraries;
    for (int32_t i = 0; i < desc.symbol_count; ++i) {
        const LibraryIndexEntry& e = desc.symbols[i];
        names.insert(QString::fromLocal8Bit(e.name, int(strnlen(e.name, sizeof e.name))).toLower());
    }
    struct_def_list_record_free(defs);
    return names;
}

bool isStruct(int kind) {
    return SymbolUtil::isStructType(kind);
}

// Depth-first, in row order, below start.
template <class Test> QTreeWidgetItem* findBelow(QTreeWidgetItem* start, Test test) {
    for (int i = 0; i < start->childCount(); ++i) {
        QTreeWidgetItem* child = start->child(i);
        if (test(child)) return child;
        if (QTreeWidgetItem* hit = findBelow(child, test)) return hit;
    }
    return nullptr;
}

} // namespace

SymbolTreeWidget::SymbolTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({tr("Name"), tr("Value")});
    setAllColumnsShowFocus(true);
    connect(this, &QTreeWidget::itemExpanded, this, &SymbolTreeWidget::changeSymItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &SymbolTreeWidget::changeSymItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem* previous) {
                // A persistent index goes invalid with its row, so that
                // currentSymbolItem never answers a deleted row.
                if (previous && !isStruct(itemKind(previous)))
                    rememberedSymbolItem = indexFromItem(previous);
            });
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

QString SymbolTreeWidget::itemName(const QTreeWidgetItem* item) {
    return item ? item->data(0, NameRole).toString() : QString();
}

void SymbolTreeWidget::setItemName(QTreeWidgetItem* item, const QString& name) {
    if (item) item->setData(0, NameRole, name);
}

int SymbolTreeWidget::itemKind(const QTreeWidgetItem* item) {
    return item ? item->data(0, KindRole).toInt() : 0;
}

void SymbolTreeWidget::setItemKind(QTreeWidgetItem* item, int kind) {
    if (item) item->setData(0, KindRole, kind);
}

QTreeWidgetItem* SymbolTreeWidget::findItemByName(const QString& name,
                                                  QTreeWidgetItem* start) const {
    return findBelow(start ? start : invisibleRootItem(), [&](QTreeWidgetItem* item) {
        return itemName(item).compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool SymbolTreeWidget::selectItemByName(const QString& name, QTreeWidgetItem* start) {
    QTreeWidgetItem* item = findItemByName(name, start);
    if (!item) return false;
    const bool blocked = blockSignals(true);
    item->setSelected(true);
    blockSignals(blocked);
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

QTreeWidgetItem* SymbolTreeWidget::firstSymbolItem(QTreeWidgetItem* start) const {
    return findBelow(start ? start : invisibleRootItem(), [](QTreeWidgetItem* item) {
        return !isStruct(itemKind(item)) && !itemName(item).isEmpty();
    });
}

QTreeWidgetItem* SymbolTreeWidget::currentSymbolItem() const {
    if (rememberedSymbolItem.isValid()) return itemFromIndex(rememberedSymbolItem);
    return firstSymbolItem(nullptr);
}

void SymbolTreeWidget::restoreExpandedItems(QTreeWidgetItem* start) {
    QTreeWidgetItem* from = start ? start : invisibleRootItem();
    for (int i = 0; i < from->childCount(); ++i) {
        QTreeWidgetItem* child = from->child(i);
        if (expandedNames.value(itemName(child))) child->setExpanded(true);
        restoreExpandedItems(child);
    }
}

void SymbolTreeWidget::changeSymItemExpanded(QTreeWidgetItem* item) {
    const QString name = itemName(item);
    if (!name.isEmpty()) expandedNames.insert(name, true);
}

void SymbolTreeWidget::changeSymItemCollapsed(QTreeWidgetItem* item) {
    const QString name = itemName(item);
    if (!name.isEmpty() && !expandedNames.isEmpty()) expandedNames.remove(name);
}

QTreeWidgetItem* SymbolTreeWidget::makeSymbolItem(const QString& name, bool showType,
                                                  bool* dataframe) {
    std::unique_ptr<SymbolView> view(SymbolUtil::symbolView(name));
    const int type = int(view->type);
    if (dataframe) *dataframe = view->isDataframe;
    // Uninitialised symbols are not listed.
    if (!view->data && !isStruct(type)) return nullptr;
    const SymbolInfo info = SymbolUtil::symbolInfo(view.get());
    QString value;
    bool italic = false;
    if (view->rows == 1 && view->cols == 1 && type != 15) {
        value = view->valueText();
    } else {
        value = info.size;
        if (type == 38 && view->sourceRows > 0 && view->sourceCols > 0)
            value +=
                QStringLiteral(" [%1% dense]")
                    .arg(qint64(double(view->rows) /
                                (double(view->sourceRows) * double(view->sourceCols)) * 100.0));
        if (showType) value += QLatin1Char(' ') + info.type;
        italic = true;
    }
    auto* item = new QTreeWidgetItem({name.section(QLatin1Char('.'), -1), value});
    if (italic) {
        QFont italicFont = font();
        italicFont.setItalic(true);
        item->setFont(1, italicFont);
    }
    setItemName(item, name);
    setItemKind(item, type);
    if (isStruct(type)) addStructChildren(name, item);
    return item;
}

void SymbolTreeWidget::addStructChildren(const QString& name, QTreeWidgetItem* item) {
    const ValueDescriptor* structure = nullptr;
    {
        WorkspaceAccess access;
        structure = access.findValue(name.toLocal8Bit(), false, nullptr, nullptr);
    }
    if (structure && type_code(structure) == GSTRUCT) addStructElements(structure, item);
}

void SymbolTreeWidget::addStructElements(const ValueDescriptor* structure, QTreeWidgetItem* item) {
    if (!structure || !structure->data) return;
    if (structure->rows * structure->cols < 2) {
        addStructMembers(item, WorkspaceAccess::structMembers(structure, 0));
        return;
    }
    const QString name = itemName(item);
    for (int64_t r = 1; r <= structure->rows; ++r)
        for (int64_t c = 1; c <= structure->cols; ++c) {
            const QString text = QStringLiteral("[%1,%2]").arg(r).arg(c);
            auto* element = new QTreeWidgetItem(item, {text});
            setItemName(element, name + text);
            setItemKind(element, int(type_code(structure)));
            const int64_t e = (r - 1) * structure->cols + (c - 1);
            addStructMembers(element, WorkspaceAccess::structMembers(structure, e));
        }
}

void SymbolTreeWidget::addStructMembers(QTreeWidgetItem* item,
                                        const QVector<WorkspaceAccess::StructMember>& members) {
    const QString parentName = itemName(item);
    for (const WorkspaceAccess::StructMember& slot : members) {
        const SymbolInfo member = SymbolUtil::memberInfo(slot);
        if (QTreeWidgetItem* child =
                makeSymbolItem(QStringLiteral("%1.%2").arg(parentName, member.name), true))
            item->addChild(child);
    }
}

QTreeWidgetItem* SymbolTreeWidget::group(Group which) {
    if (groups.isEmpty()) {
        const QList<QPair<Group, QString>> titles{{NumericGroup, tr("Numeric")},
                                                  {StringGroup, tr("String")},
                                                  {StructureGroup, tr("Structure")},
                                                  {DataframeGroup, tr("Dataframe")},
                                                  {ControlGroup, tr("Control Var")}};
        for (const auto& [g, title] : titles) {
            auto* item = new QTreeWidgetItem(this, {title});
            groups.insert(g, item);
            item->setExpanded(g != ControlGroup);
        }
    }
    return groups.value(which);
}

QStringList SymbolTreeWidget::populateSymbolTree(SymbolTreeFilter* filter) {
    // While a program runs the workspace is its own: the rows stay as they
    // are until the next refill.
    if (CommandAction::instance()->state() != CommandAction::ModeIdle) return QStringList();
    group(NumericGroup);
    for (QTreeWidgetItem* g : qAsConst(groups)) qDeleteAll(g->takeChildren());
    QStringList completions;
    QMultiMap<QString, QString> structures;
    // Rows join their groups at the end, one insertion per group.
    QMap<int, QList<QTreeWidgetItem*>> newRows;
    QVector<WorkspaceAccess::Global> globals;
    QSet<QString> library;
    {
        const WorkspaceAccess access;
        globals = access.globals();
        library = librarySymbolNames(access) + SymbolUtil::internalNames();
    }
    for (const WorkspaceAccess::Global& global : qAsConst(globals)) {
        const QString& name = global.name;
        if (library.contains(name.toLower())) continue;
        const uint32_t kind = global.kind;
        const bool control = name.startsWith(QLatin1Char('_'));
        Group target;
        if (control)
            target = ControlGroup;
        else if (kind == MAT || kind == SCALAR || kind == ARRAY || kind == SPARSEMAT)
            target = NumericGroup;
        else if (kind == STRING || kind == STRARRAY)
            target = StringGroup;
        else if (kind == GSTRUCT || kind == PGSTRUCT)
            target = StructureGroup;
        else
            continue;
        completions << SymbolUtil::completionEntry(name, int(kind));
        if (kind == GSTRUCT || kind == PGSTRUCT)
            structures.insert(SymbolUtil::structTypeName(global.index), name);
        bool dataframe = false;
        if (QTreeWidgetItem* item = makeSymbolItem(name, control, &dataframe))
            newRows[dataframe && !control ? DataframeGroup : target] << item;
    }
    for (auto it = newRows.cbegin(); it != newRows.cend(); ++it)
        groups.value(it.key())->addChildren(it.value());
    completions << SymbolUtil::structDefinitionCompletions(structures, nullptr);
    restoreExpandedItems(nullptr);
    if (filter && !filter->text().isEmpty()) filter->applyFilter(filter->text());
    // Sized once the rows are open again: the column fits only the rows it
    // can see, and a name cut short would stay so until the next refill.
    resizeColumnToContents(0);
    return completions;
}

void SymbolTreeWidget::setExpandedBelow(QTreeWidgetItem* item, bool expanded) {
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i) setExpandedBelow(item->child(i), expanded);
}

void SymbolTreeWidget::fillContextMenu(QMenu* menu, const SymbolAction& edit,
                                       const SymbolAction& remove) {
    menu->clear();
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    const QString name = itemName(item);
    if (!name.isEmpty()) {
        if (edit && !isStruct(itemKind(item))) {
            QAction* action = menu->addAction(IconFactory::icon(74), tr("&Edit"));
            action->setStatusTip(tr("Edit symbol"));
            connect(action, &QAction::triggered, this, [edit, name] { edit(name); });
            menu->addSeparator();
        }
        if (remove && !isStruct(itemKind(item->parent()))) {
            QAction* action = menu->addAction(IconFactory::icon(54), tr("&Delete"));
            action->setStatusTip(tr("Delete symbol"));
            connect(action, &QAction::triggered, this, [remove, name] { remove(name); });
            menu->addSeparator();
        }
    }
    if (item->childCount() > 0) {
        QAction* expand = menu->addAction(IconFactory::icon(103), tr("E&xpand All"));
        expand->setStatusTip(tr("Expand All"));
        connect(expand, &QAction::triggered, this, [this] {
            if (QTreeWidgetItem* current = currentItem()) setExpandedBelow(current, true);
        });
        QAction* collapse = menu->addAction(IconFactory::icon(104), tr("&Collapse All"));
        collapse->setStatusTip(tr("Collapse All"));
        connect(collapse, &QAction::triggered, this, [this] {
            if (QTreeWidgetItem* current = currentItem()) setExpandedBelow(current, false);
        });
    }
}

void SymbolTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    fillContextMenu(&menu);
    if (!menu.isEmpty()) menu.exec(event->globalPos());
}

bool SymbolTreeWidget::showItemToolTip(const QPoint& viewportPos, const QPoint& globalPos) {
    if (viewportPos.x() < 0 || viewportPos.y() < 0 || viewportPos.y() > viewport()->height())
        return false;
    QTreeWidgetItem* item = itemAt(viewportPos);
    if (!item)
        QToolTip::hideText();
    else if (itemName(item).isEmpty())
        QToolTip::showText(globalPos, item->text(0));
    else
        SymbolUtil::showSymbolTooltip(itemName(item), globalPos);
    return true;
}

bool SymbolTreeWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && (watched == this || watched == viewport())) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tree's own events count from its top, above the header.
        QPoint pos = help->pos();
        if (watched == this) pos = viewport()->mapFrom(this, pos);
        return showItemToolTip(pos, help->globalPos());
    }
    return QTreeWidget::eventFilter(watched, event);
}
