#include "pages/errorview.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>

#include "pages/errorentrydelegate.h"
#include "pages/errorlistmodel.h"
#include "preferences/preferencesdata.h"

namespace {

const char* const kTemplate =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style type=\"text/css\">%1body { margin: "
    "10px; font-family: %2; }pre, code { font-family: %3; }</style></head><body>%4</body></html>";

// Qt's rich text knows no horizontal rules in CSS, so the separator rule
// stays in the sheet as a comment.
const char* const kStyleSheet =
    "\n/* Adapted from Bootstrap 3.3 and modified into a table for QTextBrowser Support */\n"
    "body { line-height: 1.42857143; }\n"
    "/* Links */\n"
    "a { color: #337ab7; text-decoration: none; cursor: pointer; }\n"
    "a:hover, a:focus { color: #23527c; text-decoration: underline; }\n"
    "/* Code Formatting */\n"
    "code { padding: 2px 4px; font-size: 90%; color: #c7254e; background-color: #f9f2f4; "
    "font-family: Menlo, Monaco, Consolas, \"Courier New\", monospace; }\n"
    "/* Text Formatting */\n"
    "b, strong { font-weight: bold; }\n"
    "i { font-style: italic; }\n"
    "h4 { font-size: 18px; margin-top: 10px; margin-bottom: 10px; font-weight: 500; "
    "line-height: 1.1; }\n"
    "/* Separators */\n"
    "/* hr { margin-top: 10px; margin-bottom: 10px; border: 0; border-top: 1px solid #eee; } */\n"
    "/* Tables */\n"
    "table { border-collapse: collapse; border-spacing: 0; }\n"
    "td { padding: 6px; vertical-align: middle; }\n";

// Links come from any URL-like text of program output; only web and mail
// links go to the desktop, so that a click never starts a program through a
// custom scheme handler.
bool isSafeExternalScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

ErrorView::ErrorView(QWidget* parent)
    : QTreeView(parent), m_model(new ErrorListModel(this)),
      m_delegate(new ErrorEntryDelegate(this)), m_basePointSize(font().pointSizeF()) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Entries differ in height: each is measured when it comes into sight,
    // never all of them for the scroll bar.
    setUniformRowHeights(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Entries are laid out in the viewport's width: a vertical scroll bar
    // that came and went would change it, and every height with it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_delegate,
            &ErrorEntryDelegate::clearDocuments);
    // The height asked for follows the entries.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    installEventFilter(this);
}

QString ErrorView::documentHtml(const QString& body) {
    return QString::fromLatin1(kTemplate).arg(
        QString::fromLatin1(kStyleSheet),
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        PreferencesData::defaultEditorFont(10).family(), body);
}

void ErrorView::clearErrors() {
    m_model->clear();
}

void ErrorView::appendErrorHtml(const QString& html) {
    m_model->appendEntries({html});
}

void ErrorView::appendErrorEntries(const QStringList& entries) {
    m_model->appendEntries(entries);
}

QString ErrorView::toPlainText() const {
    return m_model->plainText();
}

QTextDocument* ErrorView::entryDocument(int row) const {
    return m_delegate->document(m_model->index(row), font(), viewport()->width());
}

QRect ErrorView::cursorRect(int row, int position) const {
    const QModelIndex index = m_model->index(row);
    if (!index.isValid()) return QRect();
    // Placing the row may measure others, which can push this entry's
    // document out of the delegate's store: it is fetched last.
    const QPoint rowOrigin = visualRect(index).topLeft();
    QTextDocument* document = entryDocument(row);
    const QTextBlock block = document->findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout) return QRect();
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid()) return QRect();
    // The block's rectangle is in document coordinates, tables and frames
    // included; the line's in the block's.
    const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
    const QPointF at = origin + QPointF(line.cursorToX(inBlock), line.y());
    return QRect(at.toPoint() + rowOrigin, QSize(1, qRound(line.height())));
}

void ErrorView::copy() {
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& index : rows) texts << m_model->entryText(index.row());
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
}

void ErrorView::zoomIn(int range) {
    QFont zoomed = font();
    zoomed.setPointSizeF(std::max(1.0, zoomed.pointSizeF() + range));
    setFont(zoomed);
}

void ErrorView::zoomOut(int range) {
    zoomIn(-range);
}

void ErrorView::resetZoom() {
    QFont base = font();
    base.setPointSizeF(m_basePointSize);
    setFont(base);
}

QSize ErrorView::sizeHint() const {
    // As high as the first entries (the dock opens at this height), within
    // one line's height and the height of a few entries: a one-line error
    // leaves the page beside it most of its room.
    constexpr int MEASURED = 8;
    constexpr int MOST = 200;
    const int line = fontMetrics().height() + 8;
    int entries = 0;
    const int rows = m_model->rowCount();
    for (int i = 0; i < rows && i < MEASURED; ++i) entries += std::max(sizeHintForRow(i), 0);
    return QSize(600, std::clamp(entries, line, MOST) + 2 * frameWidth());
}

bool ErrorView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QTreeView::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool onlyCtrl = key->modifiers() == Qt::ControlModifier;
    if (onlyCtrl && key->key() == Qt::Key_C) {
        copy();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        emit escapePressed();
        return true;
    }
    if (onlyCtrl) {
        switch (key->key()) {
        case Qt::Key_Equal:
            zoomIn(1);
            return true;
        case Qt::Key_Minus:
            zoomOut(1);
            return true;
        case Qt::Key_0:
            resetZoom();
            return true;
        default:
            break;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

QString ErrorView::anchorAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return QString();
    const QPoint rowOrigin = visualRect(index).topLeft();
    const QTextDocument* document = entryDocument(index.row());
    return document->documentLayout()->anchorAt(position - rowOrigin);
}

void ErrorView::mousePressEvent(QMouseEvent* event) {
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->pos()) : QString();
    QTreeView::mousePressEvent(event);
}

// A link opens when the button is let go over the link it was pressed on.
void ErrorView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    const QString anchor = m_pressedAnchor;
    m_pressedAnchor.clear();
    if (event->button() == Qt::LeftButton && !anchor.isEmpty() && anchorAt(event->pos()) == anchor)
        handleAnchor(QUrl(anchor));
}

void ErrorView::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(anchorAt(event->pos()).isEmpty() ? Qt::ArrowCursor
                                                           : Qt::PointingHandCursor);
    QTreeView::mouseMoveEvent(event);
}

void ErrorView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) relayout();
}

void ErrorView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) relayout();
}

void ErrorView::relayout() {
    m_delegate->clearDocuments();
    scheduleDelayedItemsLayout();
}

void ErrorView::handleAnchor(const QUrl& url) {
    if (url.scheme() == QLatin1String("file")) {
        bool isNumber = false;
        const int line = url.fragment(QUrl::FullyDecoded).toInt(&isNumber);
        emit openFile(url.path(QUrl::FullyDecoded), isNumber ? line : 0);
        return;
    }
    if (isSafeExternalScheme(url.scheme())) QDesktopServices::openUrl(url);
}
