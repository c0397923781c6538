// What the cell delegates of the filter pane share: their view is their
// QObject parent, and their editors are persistent editors that the
// delegate opens as it paints a cell.
#pragma once

class QAbstractItemView;
class QIcon;
class QModelIndex;
class QObject;
class QPushButton;
class QString;
class QWidget;

// The delegate's view; null when its parent is not an item view.
QAbstractItemView* delegateView(const QObject* delegate);
// Opens the view's persistent editor for the index once.
void openEditorWhilePainting(const QObject* delegate, const QModelIndex& index);
// A cell's button editor: an icon and a tooltip, 30 pixels wide, in the
// filter pane's editor style.
QPushButton* cellButton(QWidget* parent, const QIcon& icon, const QString& tip);
