// The tree that lists the bookmarks or breakpoints of every file; the mark
// manager reads its selection.
#pragma once

#include <QtWidgets/QTreeView>

class MarginTree : public QTreeView {
  public:
    using QTreeView::QTreeView;
    QModelIndexList selectedIndexes() const override { return QTreeView::selectedIndexes(); }
};
