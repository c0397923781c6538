/*
 * Completes text typed in a line edit against the full paths of a locate model, matching anywhere
 * in the path and ignoring case. Matches appear in a two-column tree popup, whose width is
 * recomputed from its contents on each complete() call.
 */
#include "projectview/projectviewcompleter.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

#include "projectview/locatetreemodel.h"

ProjectViewCompleter::ProjectViewCompleter(QLineEdit* filter) : QCompleter(filter) {
    setWidget(filter);
    setFilterMode(Qt::MatchContains);
    setCompletionRole(LocateTreeModel::LocateFullPathRole);
    setCompletionColumn(1);
    setCaseSensitivity(Qt::CaseInsensitive);
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    auto* popup = new QTreeView;
    popup->setMaximumWidth(900);
    popup->header()->hide();
    popup->header()->setStretchLastSection(true);
    popup->setAllColumnsShowFocus(true);
    popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->setSelectionMode(QAbstractItemView::SingleSelection);
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    popup->setWindowFlags(Qt::Popup);
    // The completer takes ownership here, which is why the tree is created without a parent.
    setPopup(popup);
}

void ProjectViewCompleter::setModel(QAbstractItemModel* model) {
    QCompleter::setModel(model);
    // Must follow the base call, since the header has no column to size until a model supplies it.
    if (auto* tree = qobject_cast<QTreeView*>(popup())) tree->setColumnWidth(0, 300);
}

void ProjectViewCompleter::complete() {
    auto* tree = qobject_cast<QTreeView*>(popup());
    QWidget* field = widget();
    if (!tree || !field) return QCompleter::complete();
    // The cast is needed because QTreeView makes sizeHintForColumn() protected. The 300 matches
    // column 0's width: a hint of 400 and a 16 pixel scroll bar give 716, while the popup's
    // maximum caps larger sums at 900.
    const int width = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(1) +
                      tree->verticalScrollBar()->sizeHint().width() + 300;
    QCompleter::complete(QRect(0, 0, width, field->height()));
}

bool ProjectViewCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (auto* tree = qobject_cast<QTreeView*>(popup())) {
            const QModelIndex index =
                tree->indexAt(tree->viewport()->mapFromGlobal(help->globalPos()));
            // An empty tooltip text hides any tip still showing.
            if (index.isValid())
                QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(), tree);
        }
    }
    return QCompleter::eventFilter(watched, event);
}
