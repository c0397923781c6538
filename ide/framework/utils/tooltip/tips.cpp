/*
 * Implements the three kinds of tip window. The tooltip service creates one, hands it the content
 * and then the help id, and calls configure() last, which sizes the window from both. A text tip
 * can take new content and be configured again, while a widget tip takes in its widget once and
 * can later give it up to a window of its own. Painting uses the style's tooltip panel for text
 * and a checkerboard under the colour for swatches.
 */
#include "framework/utils/tooltip/tips.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QVBoxLayout>

#include "framework/resources.h"
#include "framework/utils/qtcassert.h"

namespace Utils::Internal {

// The screen for a tip: the one holding the point on a single virtual
// desktop, else the one holding the widget.
QRect screenGeometry(const QPoint& pos, QWidget* w) {
    QScreen* screen = nullptr;
    if (QGuiApplication::primaryScreen() &&
        QGuiApplication::primaryScreen()->virtualSiblings().size() > 1)
        screen = QGuiApplication::screenAt(pos);
    else if (w)
        screen = w->screen();
    // The point is the second choice when the widget gave no screen, and the primary screen covers
    // points outside every screen. Without any screen the result is a null rectangle.
    if (!screen) screen = QGuiApplication::screenAt(pos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QTipLabel::QTipLabel(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {}

void QTipLabel::setHelpId(const QString& id) {
    m_helpId = id;
    update();
}

QString QTipLabel::helpId() const {
    return m_helpId;
}

TextTip::TextTip(QWidget* parent) : QTipLabel(parent) {
    initFrameworkResources();
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    // Polishing first lets the style settle font and palette before its metrics are read below.
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    // The style gives opacity as 0 to 255 and the window wants 0.0 to 1.0, so 255 becomes fully
    // opaque.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
}

void TextTip::setContent(const QVariant& content) {
    m_text = content.toString();
    setOpenExternalLinks(isInteractive());
}

bool TextTip::isInteractive() const {
    // A plain text search that decides two things: whether links open in the browser and whether
    // the tip survives clicks inside it.
    return m_text.contains(QLatin1String("href"), Qt::CaseInsensitive);
}

// The label text is built here and not in setContent(), because it depends on the help id, which
// is set after the content. With an id the text goes into a table beside the F1 image.
void TextTip::configure(const QPoint& pos, QWidget* w) {
    if (helpId().isEmpty())
        setText(m_text);
    else
        setText(QStringLiteral("<table><tr><td valign=middle>%1</td><td>&nbsp;&nbsp;"
                               "<img src=\":/utils/images/qtc/tooltip/f1.png\"></td></tr></table>")
                    .arg(m_text));
    const QFontMetrics metrics(font());
    const int extraHeight = (metrics.descent() == 2 && metrics.ascent() > 10) ? 1 : 0;
    // Wrapping may still be on from an earlier call on the same tip, so it is switched off to
    // measure the natural width. On a screen 1920 wide the limit is 960: a hint of 1200 turns
    // wrapping on and gives width 960, a hint of 300 stays on unwrapped lines.
    setWordWrap(false);
    int tipWidth = sizeHint().width();
    const int maxWidth = int(screenGeometry(pos, w).width() * 0.5);
    if (tipWidth > maxWidth) {
        setWordWrap(true);
        tipWidth = maxWidth;
    }
    resize(tipWidth, heightForWidth(tipWidth) + extraHeight);
}

bool TextTip::canHandleContentReplacement(int typeId) const {
    return typeId == TextContent;
}

int TextTip::showTime() const {
    // Milliseconds: up to 100 characters stay for 10 s, and each further one adds 40 ms, so 300
    // characters stay for 18 s.
    return 10000 + 40 * qMax(0, int(m_text.size()) - 100);
}

bool TextTip::equals(int typeId, const QVariant& other, const QString& otherHelpId) const {
    // Compares with the raw content, since text() may hold the help table around it.
    return typeId == TextContent && otherHelpId == helpId() && other.toString() == m_text;
}

void TextTip::paintEvent(QPaintEvent* event) {
    QStylePainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    p.drawPrimitive(QStyle::PE_PanelTipLabel, opt);
    // The label's own painting opens another painter on this widget, and only one may be active at
    // a time. The panel has to be drawn first to lie under the text.
    p.end();
    QLabel::paintEvent(event);
}

void TextTip::resizeEvent(QResizeEvent* event) {
    QStyleHintReturnMask frameMask;
    QStyleOption option;
    option.initFrom(this);
    // Styles with shaped tips return a region here. It depends on the size, so it is fetched again
    // on each resize.
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &frameMask))
        setMask(frameMask.region);
    QLabel::resizeEvent(event);
}

ColorTip::ColorTip(QWidget* parent) : QTipLabel(parent) {
    resize(40, 40);
}

void ColorTip::setContent(const QVariant& content) {
    m_color = content.value<QColor>();
    // Two grey squares on a diagonal of a white 20 by 20 tile make a checkerboard when repeated,
    // which shows through translucent colours.
    const int size = 10;
    m_tilePixmap = QPixmap(size * 2, size * 2);
    m_tilePixmap.fill(Qt::white);
    QPainter tilePainter(&m_tilePixmap);
    const QColor grey(220, 220, 220);
    tilePainter.fillRect(0, 0, size, size, grey);
    tilePainter.fillRect(size, size, size, size, grey);
}

void ColorTip::configure(const QPoint& pos, QWidget* w) {
    Q_UNUSED(pos)
    Q_UNUSED(w)
    update();
}

bool ColorTip::canHandleContentReplacement(int typeId) const {
    return typeId == ColorContent;
}

bool ColorTip::equals(int typeId, const QVariant& other, const QString& otherHelpId) const {
    return typeId == ColorContent && otherHelpId == helpId() && other == QVariant(m_color);
}

void ColorTip::paintEvent(QPaintEvent* event) {
    QTipLabel::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(m_color);
    // The tiles go first, as drawRect() below fills with the colour brush on top of them.
    painter.drawTiledPixmap(rect(), m_tilePixmap);
    QPen pen;
    pen.setWidth(1);
    // The border contrasts with the fill: a colour of value 200 gets a border of value 100, one of
    // value 80 a border of value 120.
    pen.setColor(m_color.value() > 100 ? m_color.darker(200) : m_color.lighter(150));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The half pixel offset centres the one pixel pen on the outermost pixels: for a width of 40
    // the line runs from 0.5 to 39.5.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

WidgetTip::WidgetTip(QWidget* parent) : QTipLabel(parent), m_layout(new QVBoxLayout) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
}

void WidgetTip::setContent(const QVariant& content) {
    m_widget = content.value<QWidget*>();
}

// Works once per tip: a null widget or a layout already filled is reported and leaves the tip as
// it was.
void WidgetTip::configure(const QPoint& pos, QWidget* w) {
    Q_UNUSED(w)
    if (!m_widget || m_layout->count() != 0) {
        softAssert("\"m_widget && m_layout->count() == 0\" in file "
                   "ZUvir/src/qtc/utils/tooltip/tips, line 226");
        return;
    }
    move(pos);
    // The layout makes the widget a child of the tip, so it is destroyed with the tip unless it is
    // pinned first.
    m_layout->addWidget(m_widget);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void WidgetTip::pinToolTip(QWidget* w, QWidget* parent) {
    Q_UNUSED(w)
    if (!m_layout->count()) {
        softAssert("\"m_layout->count()\" in file ZUvir/src/qtc/utils/tooltip/tips, line 236");
        return;
    }
    const QPoint screenPos = mapToGlobal(QPoint(0, 0));
    // The caller of takeAt() owns the layout item. Deleting the item leaves its widget alive,
    // still a child of the tip.
    QLayoutItem* item = m_layout->takeAt(0);
    QWidget* widget = item->widget();
    delete item;
    if (!widget) return;
    // The new parent takes the widget out of the tip before the tip is destroyed. Changing the
    // parent also hides it, hence the show() below.
    widget->setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    widget->move(screenPos);
    widget->show();
    widget->setAttribute(Qt::WA_DeleteOnClose);
}

// Refusing replacement makes the service build a new tip for each widget, which keeps the layout
// empty when configure() runs.
bool WidgetTip::canHandleContentReplacement(int typeId) const {
    Q_UNUSED(typeId)
    return false;
}

bool WidgetTip::equals(int typeId, const QVariant& other, const QString& otherHelpId) const {
    return typeId == WidgetContent && otherHelpId == helpId() &&
           other.value<QWidget*>() == m_widget;
}

} // namespace Utils::Internal
