#include "pages/errorentrydelegate.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextOption>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

#include <cmath>

#include "pages/errorview.h"

namespace {

// A text document reads the images of its HTML by URL; the entries' icons are
// in the application's resources ("qrc:"), which only a text browser reads
// by itself. Each image is read once for all entries.
class EntryDocument : public QTextDocument {
  protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("qrc"))
            return QTextDocument::loadResource(type, name);
        static QHash<QString, QImage> images;
        auto found = images.find(name.path());
        if (found == images.end())
            found = images.insert(name.path(), QImage(QLatin1Char(':') + name.path()));
        return *found;
    }
};

// About the entries a tall dock shows at once, several times over.
constexpr int KeptDocuments = 256;
// The selection is laid over the entries' own (opaque) backgrounds.
constexpr int SelectionAlpha = 70;
} // namespace

ErrorEntryDelegate::ErrorEntryDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_documents(KeptDocuments) {}

ErrorEntryDelegate::~ErrorEntryDelegate() = default;

int ErrorEntryDelegate::textWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QTextDocument* ErrorEntryDelegate::document(const QModelIndex& index, const QFont& font,
                                            int width) const {
    if (width != m_width || font != m_font) {
        m_documents.clear();
        m_width = width;
        m_font = font;
    }
    if (QTextDocument* kept = m_documents.object(index.row())) return kept;
    auto* document = new EntryDocument;
    document->setDefaultFont(font);
    // Messages keep their blanks together (non-breaking): a line longer than
    // the view breaks anywhere rather than running out of sight.
    QTextOption wrap = document->defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(wrap);
    document->setHtml(ErrorView::documentHtml(index.data(Qt::DisplayRole).toString()));
    // The entries stand one below the other as the paragraphs of one page
    // would: the template's margin at the sides only, none between them.
    document->setDocumentMargin(0);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setTopMargin(0);
    frame.setBottomMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    document->setTextWidth(width);
    m_documents.insert(index.row(), document);
    return document;
}

void ErrorEntryDelegate::clearDocuments() {
    m_documents.clear();
}

void ErrorEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool selected = item.state & QStyle::State_Selected;
    item.text.clear();
    item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QTextDocument* entry = document(index, option.font, textWidth(option));
    const QRect area(QPoint(0, 0), option.rect.size());
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, option.palette.color(QPalette::Text));
    entry->documentLayout()->draw(painter, context);
    if (selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlpha(SelectionAlpha);
        painter->fillRect(area, highlight);
    }
    painter->restore();
}

QSize ErrorEntryDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const int width = textWidth(option);
    const QTextDocument* entry = document(index, option.font, width);
    return QSize(width, static_cast<int>(std::ceil(entry->size().height())));
}
