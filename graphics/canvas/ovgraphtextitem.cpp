/*
 * Shows a text box whose source is HTML, plain text or TeX, and draws the same box for output
 * through renderCustom. The setters store a value and call buildStyleSheet, which turns the whole
 * state into a style sheet, aligns the text blocks and, for TeX, typesets the source into an SVG
 * picture. HTML and plain text live in the QTextEdit document, while for TeX the document stays
 * empty and the picture is painted instead. The stored source, not the document, is what gets
 * compared, measured and saved.
 */
#include "canvas/ovgraphtextitem.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include "canvas/gfxwindow.h"
#include "properties/fonttext.h"
#include "texengine.h"

// A style is stored and saved as its index here, so changing the order would change the look of
// existing files. The lower-case names go into the style sheet.
const QStringList OVGraphTextItem::CSS_BORDER_STYLES = {
    "None",   "Solid",  "Dotted", "Dashed", "Dot-dash", "Dot-dot-dash",
    "Double", "Groove", "Ridge",  "Inset",  "Outset"};

namespace {
// These numbers are saved in the graph file as the interpreter, so they must keep their values.
enum { HtmlText = 0, PlainText = 1, LatexText = 2 };
} // namespace

OVGraphTextItem::OVGraphTextItem(QWidget* parent) : QTextEdit(parent) {
    setCursorWidth(0);
    setAcceptRichText(false);
    setReadOnly(true);
    setAutoFormatting(QTextEdit::AutoNone);
    setMinimumSize(20, 20);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Goes through setAlignmentKey, which also builds the first style sheet.
    applySetting(GraphSettings::TextAlignment, 1);
}

OVGraphTextItem::~OVGraphTextItem() {
    // The renderer is created without a parent, so no QObject tree deletes it.
    delete svg;
}

void OVGraphTextItem::setHtml(const QString& text) {
    // Unchanged text costs nothing, but this also means that a forced reload must clear source
    // first, as setInterpreter does.
    if (text == source) return;
    source = text;
    switch (interp) {
    case PlainText:
        QTextEdit::setPlainText(text);
        break;
    case HtmlText:
        QTextEdit::setHtml(text);
        break;
    case LatexText:
        // The picture replaces the document, so no earlier text may remain in it.
        document()->clear();
        break;
    default:
        break;
    }
    // Needed for each new text: fresh blocks have to take the alignment, and TeX is typeset in
    // there.
    buildStyleSheet();
}

void OVGraphTextItem::setInterpreter(int interpreter) {
    if (interpreter == interp) return;
    interp = interpreter;
    const QString text = source;
    // Emptied so that setHtml does not take the same text for unchanged and return early. An empty
    // text does return early, leaving just the new interpreter set.
    source.clear();
    setHtml(text);
}

void OVGraphTextItem::setOpacity(int percent) {
    if (percent == opacityPercent) return;
    opacityPercent = percent;
    fill.setAlphaF(qBound(0.0, percent / 100.0, 1.0));
    buildStyleSheet();
}

void OVGraphTextItem::setBGColor(const QColor& c) {
    QColor withAlpha = c;
    // The box's opacity overrides whatever alpha the given colour carries, so the result depends
    // on the opacity set before.
    if (withAlpha.isValid()) withAlpha.setAlphaF(qBound(0.0, opacityPercent / 100.0, 1.0));
    if (withAlpha == fill) return;
    fill = withAlpha;
    buildStyleSheet();
}

void OVGraphTextItem::setBorderColor(const QColor& c) {
    if (c == border) return;
    border = c;
    buildStyleSheet();
}

void OVGraphTextItem::setColor(const QColor& c) {
    if (c == textColour) return;
    textColour = c;
    buildStyleSheet();
}

void OVGraphTextItem::setBorderWidth(int w) {
    if (w == borderPixels) return;
    borderPixels = w;
    buildStyleSheet();
}

void OVGraphTextItem::setBorderStyle(int style) {
    // Out-of-range styles are clamped to the list: 25 becomes 10, the last index, and -3 becomes
    // 0.
    const int clamped = qBound(0, style, int(CSS_BORDER_STYLES.size()) - 1);
    if (clamped == borderIndex) return;
    borderIndex = clamped;
    buildStyleSheet();
}

void OVGraphTextItem::setTextFont(const QString& description) {
    const QFont f = fontFromText(description, font());
    if (f == font()) return;
    setFont(f);
    buildStyleSheet();
}

void OVGraphTextItem::setAlignmentKey(int key) {
    // The key is a position among the sorted keys of ALIGN_MAP, not a Qt alignment value; one
    // outside the map falls back to 0.
    alignKey = key >= 0 && key < GfxWindow::ALIGN_MAP.size() ? key : 0;
    buildStyleSheet();
}

void OVGraphTextItem::setOriginHorizontalPosition(int p) {
    // Values other than 0, 1 and 2 are ignored and the previous position stays.
    if (p >= 0 && p <= 2) originH = p;
}

void OVGraphTextItem::setOriginVerticalPosition(int p) {
    if (p >= 0 && p <= 2) originV = p;
}

void OVGraphTextItem::setCursorVisible(bool on) {
    setCursorWidth(on ? 1 : 0);
    QTextCursor c = textCursor();
    c.setPosition(0);
    setTextCursor(c);
}

// Rebuilds everything that depends on the style, whichever property changed. With the TeX
// interpreter this includes a new TeX2SVG call, even when just the border is different, so the
// setters first check for a real change where they can.
void OVGraphTextItem::buildStyleSheet() {
    QMap<QString, QString> properties;
    properties["backgroundColor"] = QString("rgba(%1, %2, %3, %4)")
                                        .arg(fill.red())
                                        .arg(fill.green())
                                        .arg(fill.blue())
                                        .arg(int(opacityPercent / 100.0 * 255));
    properties["borderStyle"] = CSS_BORDER_STYLES.value(borderIndex).toLower();
    properties["borderWidth"] = QString("%1px").arg(borderPixels);
    properties["borderColor"] = border.name(QColor::HexArgb);
    properties["color"] = textColour.name(QColor::HexArgb);
    Qt::Alignment alignment;
    QString align;
    const QStringList keys = GfxWindow::ALIGN_MAP.keys(); // sorted
    if (alignKey >= 0 && alignKey < keys.size()) {
        alignment = GfxWindow::ALIGN_MAP.value(keys[alignKey]);
        // The cases are the values of Qt's AlignRight (2), AlignLeft (1), AlignHCenter (4) and
        // AlignJustify (8).
        switch (int(alignment)) {
        case 2:
            align = "right";
            break;
        case 1:
            align = "left";
            break;
        case 4:
            align = "center";
            break;
        case 8:
            align = "justify";
            break;
        default:
            break;
        }
    }
    properties["textAlign"] = align;

    // Every block takes the alignment; the cursor returns where it was.
    QTextCursor cursor = textCursor();
    const int remembered = cursor.position();
    cursor.movePosition(QTextCursor::Start);
    for (;;) {
        QTextBlockFormat f = cursor.blockFormat();
        f.setAlignment(alignment);
        cursor.setBlockFormat(f);
        const int before = cursor.position();
        cursor.movePosition(QTextCursor::NextBlock);
        // On the last block NextBlock cannot move, so an unchanged position ends the loop.
        if (cursor.position() == before) break;
    }
    cursor.movePosition(QTextCursor::Start);
    // Steps back to the remembered position and stops early if the document ends first.
    while (cursor.position() < remembered)
        if (!cursor.movePosition(QTextCursor::Right)) break;
    setTextCursor(cursor);

    if (interp == LatexText) {
        if (!svg) {
            svg = new QSvgRenderer();
            // Zero frames per second keeps the renderer from running an animation.
            svg->setFramesPerSecond(0);
        }
        const QString text = TeXEngine::instance()->TeX2SVG(qMakePair(source, font()), textColour);
        if (text.isEmpty() || !svg->load(text.toUtf8())) {
            // Source that yields no picture gets a tiny valid size, so size() and the painting
            // code still have usable numbers.
            texSize = QSizeF(1, 1);
        } else {
            const double ratio = TeXEngine::instance()->dpiRatio();
            const QSize d = svg->defaultSize();
            // The picture's default size is scaled to the screen and rounded to whole pixels: 41
            // by 20 at a ratio of 1.5 gives 62 by 30.
            texSize = QSizeF(std::round(d.width() * ratio), std::round(d.height() * ratio));
        }
    }

    QString sheet;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QString name = it.key();
        // Turns the map key into a CSS name: backgroundColor becomes background-color. One
        // replacement is enough, because no key above has more than one capital.
        for (int i = 0; i < name.size(); ++i)
            if (name[i].isUpper()) {
                name.replace(i, 1, QString("-") + name[i].toLower());
                break;
            }
        sheet += QString("%1: %2;").arg(name, it.value());
    }
    setStyleSheet(sheet);
}

QSize OVGraphTextItem::size() const {
    if (!source.isEmpty() && interp == LatexText) {
        // The margin counts on both sides: with the default of 5, a 60 by 20 picture gives 70 by
        // 30.
        const int m = int(std::round(2.0 * marginPixels));
        return QSize(int(std::round(texSize.width())) + m, int(std::round(texSize.height())) + m);
    }
    return QTextEdit::size();
}

QSize OVGraphTextItem::sizeHint() const {
    if (source.isEmpty()) return QTextEdit::sizeHint();
    if (interp == LatexText) return size();
    // One measuring item is shared by all text boxes and kept for the program's life, so its font
    // and text must be set anew on each call. No text width is set on it, so long lines are
    // measured unwrapped.
    static QGraphicsTextItem* measure = new QGraphicsTextItem();
    measure->setFont(font());
    if (interp == HtmlText)
        measure->setHtml(source);
    else
        measure->setPlainText(source);
    const QRectF r = measure->boundingRect();
    return QSize(int(std::round(r.width())), int(std::round(r.height())));
}

QSizeF OVGraphTextItem::boxSizeForText(double lineWidth) const {
    const QSize hint = sizeHint();
    // For a hint of 100 by 20, a line width of 1 adds 7 and gives 107 by 27, while -1 adds 3 and
    // gives 103 by 23.
    const double extra = 5 + 2 * lineWidth;
    return QSizeF(hint.width() + extra, hint.height() + extra);
}

void OVGraphTextItem::paintEvent(QPaintEvent* event) {
    if (interp != LatexText) {
        QTextEdit::paintEvent(event);
        return;
    }
    // No picture has been typeset yet, so there is nothing to paint.
    if (!svg) return;
    // A scroll area receives its paint events for the viewport, so the painter has to open there
    // and not on the widget itself.
    QPainter painter(viewport());
    const double m = document()->documentMargin();
    painter.translate(m, m);
    svg->render(&painter, QRectF(0, 0, texSize.width(), texSize.height()));
}

bool OVGraphTextItem::eventFilter(QObject* watched, QEvent* event) {
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Paints the box with its top left corner at p, in the painter's own coordinates: fill first, then
// text or picture, then the border on top. The outer save protects the caller's pen and brush; the
// inner one limits the shift to the content.
void OVGraphTextItem::renderCustom(QPainter* painter, const QPointF& p) {
    const double w = width(), h = height();
    painter->save();
    if (opacityPercent != 0) painter->fillRect(QRectF(p, QSizeF(w, h)), fill);
    painter->save();
    painter->translate(p);
    // texSize starts at -1 by -1, so a negative size means nothing was typeset; the document is
    // drawn in that case.
    if (interp == LatexText && svg && texSize.width() >= 0 && texSize.height() >= 0) {
        const double m = document()->documentMargin();
        painter->translate(m, m);
        svg->render(painter, QRectF(0, 0, texSize.width(), texSize.height()));
    } else {
        QAbstractTextDocumentLayout::PaintContext context;
        QPalette palette = this->palette();
        // The document layout takes its default text colour from this palette and knows nothing of
        // the style sheet, so the colour is passed here.
        palette.setBrush(QPalette::Text, QBrush(textColour));
        context.palette = palette;
        document()->documentLayout()->draw(painter, context);
    }
    // Undoes the shift, since the border rectangle below adds p itself.
    painter->restore();
    if (borderPixels != 0) {
        QPen pen(border, borderPixels, Qt::PenStyle(borderIndex), Qt::SquareCap, Qt::MiterJoin);
        painter->setPen(pen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    painter->setBrush(Qt::NoBrush);
    const double b = borderPixels / 2.0;
    painter->drawRect(QRectF(p + QPointF(b, b), QSizeF(w - b, h - b)));
    painter->restore();
}

void OVGraphTextItem::applySetting(GraphSettings::GraphSettingsField setting,
                                   const QVariant& value) {
    switch (setting) {
    case GraphSettings::BorderStyle:
        setBorderStyle(value.toInt());
        break;
    case GraphSettings::BorderWidth:
        setBorderWidth(value.toInt());
        break;
    case GraphSettings::BorderColor: {
        QColor c;
        c.setNamedColor(value.toString());
        setBorderColor(c);
        break;
    }
    case GraphSettings::FillColor: {
        QColor c;
        c.setNamedColor(value.toString());
        setBGColor(c);
        break;
    }
    case GraphSettings::FillOpacity:
        setOpacity(value.toInt());
        break;
    case GraphSettings::TextFont:
        setTextFont(value.toString());
        break;
    case GraphSettings::TextColor: {
        QColor c;
        c.setNamedColor(value.toString());
        setColor(c);
        break;
    }
    case GraphSettings::TextAlignment:
        setAlignmentKey(value.toInt());
        break;
    case GraphSettings::TextInterpreter:
        setInterpreter(value.toInt());
        break;
    case GraphSettings::TextContent:
        setHtml(value.toString());
        break;
    case GraphSettings::TextOriginHorizontalPosition:
        setOriginHorizontalPosition(value.toInt());
        break;
    case GraphSettings::TextOriginVerticalPosition:
        setOriginVerticalPosition(value.toInt());
        break;
    default:
        break;
    }
    // Asks for a repaint even where a setter found nothing new or, as with the origin positions,
    // just stored a number.
    update();
}

void OVGraphTextItem::readJson(const QJsonObject& o) {
    auto colour = [&](const char* key) {
        return o[key].isString() ? QColor(o[key].toString()) : QColor();
    };
    setColor(colour("textColor"));
    // Sets the font without a rebuild of its own; setAlignmentKey below always rebuilds, so the
    // new font reaches typeset text.
    if (o["textFont"].isString()) setFont(fontFromText(o["textFont"].toString(), font()));
    // Comes before the background colour, because setBGColor takes its alpha from the current
    // opacity.
    setOpacity(o["opacity"].toInt(0));
    setBorderStyle(o["borderStyle"].toInt(0));
    setBorderWidth(o["borderWidth"].toInt(0));
    setBorderColor(colour("borderColor"));
    setBGColor(colour("bgColor"));
    setAlignmentKey(o["align"].toInt(0));
    // Comes before the text, so that setHtml loads the new source in the right form straight away.
    // Without the key the current interpreter stays.
    if (o.contains("interpreter")) setInterpreter(o["interpreter"].toInt(0));
    if (o.contains("originHorizontalPosition"))
        setOriginHorizontalPosition(o["originHorizontalPosition"].toInt(0));
    if (o.contains("originVerticalPosition"))
        setOriginVerticalPosition(o["originVerticalPosition"].toInt(0));
    setHtml(o["text"].toString());
}

void OVGraphTextItem::writeJson(QJsonObject& o) const {
    o["textColor"] = textColour.name(QColor::HexArgb);
    o["textFont"] = font().toString();
    o["opacity"] = opacityPercent;
    o["borderStyle"] = borderIndex;
    o["borderWidth"] = borderPixels;
    o["borderColor"] = border.name(QColor::HexArgb);
    // The alpha is written too, but on reading it gives way to the saved opacity.
    o["bgColor"] = fill.name(QColor::HexArgb);
    o["align"] = alignKey;
    o["interpreter"] = interp;
    o["originHorizontalPosition"] = originH;
    o["originVerticalPosition"] = originV;
    // Saves the text as it was given, so TeX and plain text survive a round trip unchanged.
    o["text"] = source;
}
