/*
 * Draws an item in two passes: the style paints it without text, then a QTextDocument paints the
 * HTML into the style's text rectangle. Painting and measuring share prepareDocument, so both use
 * the same font and markup.
 */
#include "pages/htmldelegate.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

HtmlDelegate::HtmlDelegate(const QString& fontFamily, QObject* parent)
    : QStyledItemDelegate(parent), m_fontFamily(fontFamily) {}

void HtmlDelegate::prepareDocument(QTextDocument& document,
                                   const QStyleOptionViewItem& option) const {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    document.setDefaultFont(m_fontFamily.isEmpty() ? system
                                                   : QFont(m_fontFamily, system.pointSize()));
    document.setHtml(option.text);
}

void HtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();

    QTextDocument document;
    prepareDocument(document, item);
    // Cleared only once the document holds the text; otherwise the style would draw the raw markup
    // as well.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(textRect.topLeft());
    // The origin is now the text rectangle's corner, so the clip moves back by it: a rectangle at
    // (20, 40) clips from (0, 0).
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    document.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
    painter->restore();
}

QSize HtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    prepareDocument(document, item);
    // Set before measuring, since the wrap width decides the height.
    document.setTextWidth(item.rect.width());
    return QSize(static_cast<int>(document.idealWidth()),
                 static_cast<int>(document.size().height()));
}
