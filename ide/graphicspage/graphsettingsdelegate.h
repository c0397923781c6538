// The item delegate of the settings trees: rows 24 pixels high, and
// separator rows 5 pixels high with a grey line across their label cell;
// the text editors it opens are ended by the page.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class GraphSettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  protected:
    // Return, Enter, Escape and Tab in a row's text editor are left to the
    // page, which ends the edit itself: the base would close the editor
    // later through a queued call, after the page has already let it go.
    bool eventFilter(QObject* editor, QEvent* event) override;
};
