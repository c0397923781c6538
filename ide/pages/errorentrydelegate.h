// Draws and measures the entries of an error view: each entry's HTML laid
// out in a text document of its own, in the view's whole width, only when
// the view draws or measures that entry. The laid-out documents of the
// entries drawn last are kept until the width or the font changes.
#pragma once

#include <QtCore/QCache>
#include <QtGui/QFont>
// Complete here, not declared: the store deletes its documents, and a
// delete of an incomplete type frees the object without running its
// destructor (the document's contents and layout would stay allocated).
#include <QtGui/QTextDocument>
#include <QtWidgets/QStyledItemDelegate>

class ErrorEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit ErrorEntryDelegate(QObject* parent = nullptr);
    ~ErrorEntryDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The entry laid out in the font at the width; owned by the delegate and
    // valid until its next call.
    QTextDocument* document(const QModelIndex& index, const QFont& font, int width) const;
    void clearDocuments();

  private:
    // The width the entries are laid out in: the view's, whatever column
    // rectangle the view passes.
    static int textWidth(const QStyleOptionViewItem& option);

    mutable QCache<int, QTextDocument> m_documents;
    mutable QFont m_font;
    mutable int m_width = -1;
};
