/*
 * Filters two-level trees by hiding items instead of removing them, so the result lives in the
 * items' hidden flags. filterTreeGroups sets those flags, and firstShownTreeEntry reads them back,
 * so it reflects the last pass.
 */
#include "common/treefilter.h"

#include <QtWidgets/QTreeWidget>

void filterTreeGroups(QTreeWidget* tree, const QString& text,
                      const std::function<bool(const QTreeWidgetItem*, const QString&)>& matches) {
    if (!tree) return;
    const QString t = text.trimmed();
    tree->setUpdatesEnabled(false);
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        bool any = false;
        for (int e = 0; e < group->childCount(); ++e) {
            QTreeWidgetItem* entry = group->child(e);
            // The test receives the trimmed text and is not called at all when that is empty.
            const bool shown = t.isEmpty() || matches(entry, t);
            entry->setHidden(!shown);
            any = any || shown;
        }
        // A group without children is hidden too, even for an empty text.
        group->setHidden(!any);
        // Clearing the text leaves the groups expanded as they are.
        if (any && !t.isEmpty()) group->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
}

QTreeWidgetItem* firstShownTreeEntry(QTreeWidget* tree) {
    if (!tree) return nullptr;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        if (group->isHidden()) continue;
        for (int e = 0; e < group->childCount(); ++e)
            if (!group->child(e)->isHidden()) return group->child(e);
    }
    return nullptr;
}
