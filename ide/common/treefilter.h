// The filter fields over grouped trees (the command history, the Symbols
// tree): the entries under each top-level group that hold a text, and the
// entry that Return takes the user to.
#pragma once

#include <QtCore/QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Shows the children of each top-level group that pass the test (all of
// them for an empty text), hides the groups left without any and expands
// those that match; the tree repaints once for the whole pass.
void filterTreeGroups(QTreeWidget* tree, const QString& text,
                      const std::function<bool(const QTreeWidgetItem*, const QString&)>& matches);

// The first shown child of the first shown group, or null.
QTreeWidgetItem* firstShownTreeEntry(QTreeWidget* tree);
