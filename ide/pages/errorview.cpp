#include "pages/errorview.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>

#include "preferences/preferencesdata.h"

namespace {

const char* const kTemplate =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style type=\"text/css\">%1body { margin: "
    "10px; font-family: %2; }pre, code { font-family: %3; }</style></head><body>%4</body></html>";

// QTextBrowser knows no horizontal rules in CSS, so the separator rule stays
// in the sheet as a comment.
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

ErrorView::ErrorView(QWidget* parent) : QTextBrowser(parent), m_basePointSize(font().pointSizeF()) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Entries appended after the first are inserted into the document, which
    // reads the template's sheet only once: the document's default sheet
    // styles them alike.
    document()->setDefaultStyleSheet(QString::fromLatin1(kStyleSheet));
    installEventFilter(this);
    connect(this, &QTextBrowser::anchorClicked, this, &ErrorView::handleAnchor);
}

QString ErrorView::documentHtml(const QString& body) {
    return QString::fromLatin1(kTemplate).arg(
        QString::fromLatin1(kStyleSheet),
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        PreferencesData::defaultEditorFont(10).family(), body);
}

void ErrorView::clearErrors() {
    setHtml(documentHtml(QString()));
}

void ErrorView::appendErrorHtml(const QString& html) {
    if (document()->isEmpty()) {
        setHtml(documentHtml(html));
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(html);
}

void ErrorView::resetZoom() {
    QFont base = font();
    base.setPointSizeF(m_basePointSize);
    setFont(base);
}

QSize ErrorView::sizeHint() const {
    return QSize(600, 200);
}

bool ErrorView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QTextBrowser::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool onlyCtrl = key->modifiers() == Qt::ControlModifier;
    if (onlyCtrl && key->key() == Qt::Key_C) {
        if (textCursor().hasSelection()) copy();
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
    return QTextBrowser::eventFilter(watched, event);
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
