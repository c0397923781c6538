// An item delegate that paints and measures item texts as HTML, for list and
// tree views that show rich text (search results, for example).
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class QTextDocument;

class HtmlDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // An empty family draws with the general system font itself.
    explicit HtmlDelegate(const QString& fontFamily = QString(), QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    void prepareDocument(QTextDocument& document, const QStyleOptionViewItem& option) const;

    QString m_fontFamily;
};
