/*
 * Derives the panel colours from one base colour and paints gradients, icons, arrows and stretched
 * images with them. setBaseColor stores the colour, baseColor chooses between it and the window
 * colour, and the highlight, shadow and border colours follow from that choice. The gradient, icon
 * and arrow painters look for a finished picture in the global QPixmapCache and draw only on a
 * miss, so their keys decide when a picture is reused. Further helpers recolour images, choose
 * files by pixel ratio and scale sizes with the text resolution. Much of this needs a running
 * QApplication and an application theme.
 */
#include "framework/utils/stylehelper.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCommonStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

#include "framework/utils/theme/theme.h"

using Utils::applicationTheme;
using Utils::Theme;

namespace {

// Shared by the colour functions below and invalid until setBaseColor accepts a colour.
QColor m_requestedBaseColor;

// A scaled channel in single precision: above 255 gives 255, otherwise the
// value truncated toward zero and no lower than 0.
int clamp(float x) {
    // Tested before the cast, because converting a float beyond the range of int is undefined. A
    // value of 240 times 1.16 is about 278 and gives 255.
    if (x > 255) return 255;
    const int result = int(x);
    return result < 0 ? 0 : result;
}

// Halves go away from zero: 1.5 gives 2 and -2.5 gives -3.
int roundAway(qreal x) {
    return int(std::lround(x));
}

// The window colour and whether it serves as the base colour are read once,
// at the first question for the base colour.
struct WindowBase {
    QColor windowColor;
    bool windowColorAsBase;
};

// The first call fixes both values for the rest of the run, so the application palette and theme
// must be in place by then.
const WindowBase& windowBase() {
    static const WindowBase base{QApplication::palette().color(QPalette::Window),
                                 applicationTheme()->flag(Theme::WindowColorAsBase)};
    return base;
}

// Blurs the alpha channel of a premultiplied image with two passes of a
// separable box filter of the given radius: a smooth blur close to a
// Gaussian one.
QImage blurredAlpha(const QImage& source, int radius) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without a radius the picture keeps its colours; the blurred result below is black with only
    // an alpha channel.
    if (radius <= 0) return image;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = qAlpha(line[x]);
    }
    std::vector<int> tmp(alpha.size());
    const int span = 2 * radius + 1;
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> int& {
                return horizontal ? alpha[size_t(o) * w + i] : alpha[size_t(i) * w + o];
            };
            // A running sum makes the cost independent of the radius. Pixels beyond the edge add
            // nothing while the divisor stays span, so they act as transparent: with radius 1 the
            // row 0, 255, 0 becomes 85, 85, 85, and a row of three 255s becomes 170, 255, 170.
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                if (i >= 0 && i < inner) sum += at(i);
            for (int i = 0; i < inner; ++i) {
                (horizontal ? tmp[size_t(o) * w + i] : tmp[size_t(i) * w + o]) = sum / span;
                const int leaving = i - radius;
                const int entering = i + radius + 1;
                // The sum must still hold unblurred input, which is why the results go to tmp and
                // not back into the row being read.
                if (leaving >= 0) sum -= at(leaving);
                if (entering < inner) sum += at(entering);
            }
        }
        // The swap makes this pass's output the input of the next one, so the vertical pass blurs
        // what the horizontal pass left.
        alpha.swap(tmp);
    };
    for (int round = 0; round < 2; ++round) {
        pass(true);
        pass(false);
    }
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Black with any alpha is a valid premultiplied pixel. The caller supplies the real colour
        // later and uses this only as a mask.
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, alpha[size_t(y) * w + x]);
    }
    return result;
}

} // namespace

qreal StyleHelper::sideBarFontSize() {
    return 8.5;
}

QColor StyleHelper::panelTextColor(bool lightColored) {
    return lightColored ? Qt::black : Qt::white;
}

// The window colour wins for light bars and for themes that ask for it; otherwise the colour set
// through setBaseColor is returned, which may still be invalid.
QColor StyleHelper::baseColor(bool lightColored) {
    const WindowBase& base = windowBase();
    if (lightColored || base.windowColorAsBase) return base.windowColor;
    return m_requestedBaseColor;
}

// Raises only the brightness, by 6 percent on light bars and 16 percent on others, capped at 255;
// hue and saturation stay.
QColor StyleHelper::highlightColor(bool lightColored) {
    QColor result = baseColor(lightColored);
    const float factor = lightColored ? 1.06f : 1.16f;
    result.setHsv(result.hue(), clamp(float(result.saturation())),
                  clamp(float(result.value()) * factor));
    return result;
}

// Saturation goes up by a tenth and brightness down by 30 percent, so the shadow looks richer and
// not just greyer.
QColor StyleHelper::shadowColor(bool lightColored) {
    QColor result = baseColor(lightColored);
    result.setHsv(result.hue(), clamp(float(result.saturation()) * 1.1f),
                  clamp(float(result.value()) * 0.70f));
    return result;
}

QColor StyleHelper::borderColor(bool lightColored) {
    QColor result = baseColor(lightColored);
    result.setHsv(result.hue(), result.saturation(), result.value() / 2);
    return result;
}

QColor StyleHelper::toolBarBorderColor() {
    const QColor base = baseColor();
    return QColor::fromHsv(base.hue(), base.saturation(), clamp(float(base.value()) * 0.8f));
}

QColor StyleHelper::softenedHighlightColor() {
    QColor highlight = QApplication::palette().highlight().color();
    const qreal s = highlight.saturationF();
    const qreal v = highlight.valueF();
    if (0.5 * s + 0.75 - v < 0) highlight.setHsvF(highlight.hueF(), std::min(1.0, 0.1 + 2 * s), v);
    return highlight;
}

// Setting a role without naming a group changes the active, inactive and disabled colours alike.
QPalette StyleHelper::titleTextPalette(const QPalette& palette) {
    QPalette result = palette;
    const QColor title = applicationTheme()->color(Theme::ProgressBarTitleColor);
    result.setColor(QPalette::WindowText, title);
    result.setColor(QPalette::Text, title);
    return result;
}

void StyleHelper::setBaseColor(const QColor& newColor) {
    const QColor themeBase = applicationTheme()->color(Theme::PanelStatusBarBackgroundColor);
    const QColor defaultBase(0x66, 0x66, 0x66);
    QColor color;
    // The default grey stands for "no choice made" and selects the theme's own colour unaltered.
    if (newColor == defaultBase) {
        color = themeBase;
    } else {
        // The theme keeps control of the brightness: only a third of the distance from the default
        // grey's 102 is added. A new colour of value 162 on a theme value of 50 gives 50 + 60 / 3
        // = 70. Hue comes from the new colour, with saturation cut to 70 percent.
        const int value =
            std::clamp(themeBase.value() + (newColor.value() - defaultBase.value()) / 3, 0, 255);
        color.setHsv(newColor.hue(), int(newColor.saturation() * 0.7), value);
    }
    // An invalid theme colour must not replace a usable one, and an unchanged colour needs no
    // repaint. The gradient keys contain the base colour, so the repaint finds or draws pictures
    // for the new one.
    if (color.isValid() && color != m_requestedBaseColor) {
        m_requestedBaseColor = color;
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) w->update();
    }
}

// factor is the percentage of a, meant to lie in 0 to 100; alpha comes from a alone. Each product
// is truncated by itself: channels 102 and 244 at 25 give 25 + 183 = 208, while two channels of 1
// at 50 give 0.
QColor StyleHelper::mixColors(const QColor& a, const QColor& b, int factor) {
    return QColor(a.red() * factor / 100 + b.red() * (100 - factor) / 100,
                  a.green() * factor / 100 + b.green() * (100 - factor) / 100,
                  a.blue() * factor / 100 + b.blue() * (100 - factor) / 100, a.alpha());
}

// Lays colorB over colorA by colorB's alpha. The result is opaque, and colorA's alpha plays no
// part. Black under white of alpha 128 gives 128 per channel.
QColor StyleHelper::alphaBlendColors(const QColor& colorA, const QColor& colorB) {
    const int alpha = colorB.alpha();
    const int antiAlpha = 255 - alpha;
    return QColor((colorA.red() * antiAlpha + colorB.red() * alpha) / 255,
                  (colorA.green() * antiAlpha + colorB.green() * alpha) / 255,
                  (colorA.blue() * antiAlpha + colorB.blue() * alpha) / 255);
}

namespace {

// The colour part of a gradient cache key: the RGB value with an opaque
// alpha byte, as a signed integer.
int keyColor(const QColor& color) {
    return int(color.rgb() | 0xff000000u);
}

// On a hit paint does not run, so whatever changes the picture has to be reflected in the key. The
// callback works in the pixmap's own coordinates, starting at 0, 0, and the result is placed at
// clipRect's corner.
template <class Paint>
void drawCached(QPainter* painter, const QRect& clipRect, const QString& key, Paint paint) {
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        QPainter p(&pixmap);
        paint(&p, QRect(0, 0, clipRect.width(), clipRect.height()));
        // Painting has to end before the pixmap is shared with the cache.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

} // namespace

void StyleHelper::drawVerticalGradient(QPainter* painter, const QRect& spanRect,
                                       const QRect& clipRect, bool lightColored) {
    const QString key =
        QString::asprintf("mh_vertical %d %d %d %d %d", spanRect.width(), spanRect.height(),
                          clipRect.width(), clipRect.height(), keyColor(baseColor(lightColored)));
    drawCached(painter, clipRect, key, [&](QPainter* p, const QRect& rect) {
        const QColor highlight = highlightColor(lightColored);
        const QColor shadow = shadowColor(lightColored);
        // The colours change across the width, from highlight on the right to shadow on the left;
        // the bar is what stands vertically.
        QLinearGradient grad(spanRect.topRight(), spanRect.topLeft());
        grad.setColorAt(0, highlight.lighter(117));
        grad.setColorAt(1, shadow.darker(109));
        p->fillRect(rect, grad);
        // Translucent edge lines go on top of the fill: a light one a pixel in from the right, a
        // dark one on the left edge.
        p->setPen(QColor(255, 255, 255, 80));
        p->drawLine(rect.topRight() - QPoint(1, 0), rect.bottomRight() - QPoint(1, 0));
        p->setPen(QColor(0, 0, 0, 90));
        p->drawLine(rect.topLeft(), rect.bottomLeft());
    });
}

void StyleHelper::drawHorizontalGradient(QPainter* painter, const QRect& spanRect,
                                         const QRect& clipRect, bool lightColored) {
    // The x position is part of the key because the shine runs between the span's corners, so
    // equally large bars at different places need different pictures.
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", spanRect.width(),
                                          spanRect.height(), clipRect.width(), clipRect.height(),
                                          keyColor(baseColor(lightColored)), spanRect.x());
    drawCached(painter, clipRect, key, [&](QPainter* p, const QRect& rect) {
        // Light bars get fixed greys without a shine.
        if (lightColored) {
            QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
            grad.setColorAt(0, QColor(240, 240, 240));
            grad.setColorAt(1, QColor(207, 207, 207));
            p->fillRect(rect, grad);
            return;
        }
        const QColor base = baseColor();
        const QColor highlight = highlightColor();
        const QColor shadow = shadowColor();
        QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
        grad.setColorAt(0, highlight.lighter(120));
        // Two stops only 0.001 apart make a visible edge at 40 percent of the height, for bars of
        // exactly this height; others blend smoothly from highlight to shadow.
        if (rect.height() == int(navigationBarHeight)) {
            grad.setColorAt(0.4, highlight);
            grad.setColorAt(0.401, base);
        }
        grad.setColorAt(1, shadow);
        p->fillRect(rect, grad);

        QLinearGradient shine(spanRect.topLeft(), spanRect.topRight());
        QColor light = highlight.lighter(130);
        light.setAlpha(100);
        shine.setColorAt(0, QColor(0, 0, 0, 30));
        shine.setColorAt(0.7, light);
        shine.setColorAt(1, QColor(0, 0, 0, 40));
        p->fillRect(rect, shine);
    });
}

void StyleHelper::drawMenuGradient(QPainter* painter, const QRect& spanRect,
                                   const QRect& clipRect) {
    const QString key =
        QString::asprintf("mh_menu %d %d %d %d %d", spanRect.width(), spanRect.height(),
                          clipRect.width(), clipRect.height(), keyColor(baseColor()));
    drawCached(painter, clipRect, key, [&](QPainter* p, const QRect& rect) {
        // A quarter of the base colour in a light grey: a base channel of 102 becomes 208.
        const QColor menuColor = mixColors(baseColor(), QColor(244, 244, 244), 25);
        QLinearGradient grad(spanRect.topLeft(), spanRect.bottomLeft());
        grad.setColorAt(0, menuColor.lighter(112));
        grad.setColorAt(1, menuColor);
        p->fillRect(rect, grad);
    });
}

QLinearGradient StyleHelper::statusBarGradient(const QRect& statusBarRect) {
    // The end point is the middle of the bottom edge, so the gradient is slanted. A 100 by 20 bar
    // at the origin runs from 0, 0 to 49, 19.
    QLinearGradient grad(statusBarRect.topLeft(),
                         QPoint(statusBarRect.center().x(), statusBarRect.bottom()));
    grad.setColorAt(0, shadowColor().darker(164));
    grad.setColorAt(1, baseColor().darker(130));
    return grad;
}

void StyleHelper::drawIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter,
                                     QIcon::Mode iconMode, int dipRadius, const QColor& color,
                                     const QPoint& dipOffset) {
    const qreal devicePixelRatio = painter->device()->devicePixelRatioF();
    const QString key = QStringLiteral("icon %0 %1 %2 %3")
                            .arg(icon.cacheKey())
                            .arg(int(iconMode))
                            .arg(rect.height())
                            .arg(devicePixelRatio);
    QPixmap cache;
    if (!QPixmapCache::find(key, &cache)) {
        // The window lets the icon pick a pixmap for the right screen. Only a widget device has
        // one to offer; for other devices it stays null.
        QWindow* window = nullptr;
        if (painter->device()->devType() == QInternal::Widget) {
            if (QWidget* top = static_cast<QWidget*>(painter->device())->window())
                window = top->windowHandle();
        }
        QPixmap px = icon.pixmap(window, rect.size(), iconMode);
        const int radius = roundAway(dipRadius * devicePixelRatio);
        const int ratio = roundAway(devicePixelRatio);
        const QPoint offset(dipOffset.x() * ratio, dipOffset.y() * ratio);

        // The margin of one radius on every side gives the blur room to fade out. These sizes are
        // device pixels: a 16-pixel icon with radius 3 on a ratio of 2 gives 32 + 12 = 44.
        cache = QPixmap(px.size() + QSize(radius * 2, radius * 2));
        cache.fill(Qt::transparent);
        QPainter cachePainter(&cache);
        if (iconMode == QIcon::Disabled) {
            // Differing counts are taken to mean that the icon lacks disabled pictures of its own,
            // so a grey one is made from the normal picture. Disabled icons get no shadow.
            if (icon.availableSizes(QIcon::Normal).size() !=
                icon.availableSizes(QIcon::Disabled).size())
                px = greyedPixmap(icon.pixmap(window, rect.size(), QIcon::Normal));
        } else if (applicationTheme()->flag(Theme::ToolBarIconShadow)) {
            QImage tmp(px.size() + QSize(radius * 2, radius * 2 + 1),
                       QImage::Format_ARGB32_Premultiplied);
            tmp.fill(Qt::transparent);
            QPainter tmpPainter(&tmp);
            tmpPainter.setCompositionMode(QPainter::CompositionMode_Source);
            tmpPainter.drawPixmap(QRect(radius, radius, px.width(), px.height()), px);
            tmpPainter.end();
            tmp = blurredAlpha(tmp, radius);
            tmpPainter.begin(&tmp);
            // SourceIn keeps the blurred alpha as a mask and replaces the black with color. The
            // second fill multiplies by color's alpha once more, so a half-transparent colour ends
            // at a quarter of the mask's strength.
            tmpPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tmpPainter.fillRect(tmp.rect(), color);
            tmpPainter.fillRect(tmp.rect(), color);
            tmpPainter.end();
            cachePainter.drawImage(QRect(0, 0, tmp.width(), tmp.height()), tmp);
        }
        // Drawn after the shadow, so that the icon covers it. Only the icon is shifted by the
        // offset; the shadow stays in place.
        cachePainter.drawPixmap(QRect(QPoint(radius + offset.x(), radius + offset.y()), px.size()),
                                px);
        cachePainter.end();
        // Set after painting, because the coordinates above are device pixels and a painter on a
        // pixmap with a ratio would scale them.
        cache.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, cache);
    }
    // Back to device-independent size: the 44-pixel picture at ratio 2 covers 22. Moving the
    // centre by -dipOffset cancels the icon's shift inside the picture, so the icon sits centred
    // in rect and the shadow is what appears displaced.
    QRect targetRect = cache.rect();
    targetRect.setSize(QSize(roundAway(targetRect.width() / cache.devicePixelRatioF()),
                             roundAway(targetRect.height() / cache.devicePixelRatioF())));
    targetRect.moveCenter(rect.center() - dipOffset);
    painter->drawPixmap(targetRect, cache);
}

void StyleHelper::drawArrow(QStyle::PrimitiveElement element, QPainter* painter,
                            const QStyleOption* option) {
    if (option->rect.width() <= 1 || option->rect.height() <= 1) return;
    const int devicePixelRatio = painter->device()->devicePixelRatio();
    // The picture is a square of the shorter side, centred at the end: in a 20 by 10 rectangle it
    // is 10 wide and starts 5 from the left.
    const int size = qMin(option->rect.width(), option->rect.height());
    const bool enabled = option->state & QStyle::State_Enabled;
    const QString key = QString::asprintf("StyleHelper::drawArrow-%d-%d-%d-%f", int(element), size,
                                          int(enabled), double(devicePixelRatio));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image(size * devicePixelRatio, size * devicePixelRatio,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOption tweakedOption(*option);
        // Only the enabled flag is kept, matching the key; a hover or pressed state would
        // otherwise end up in a picture reused for other states.
        tweakedOption.state = option->state & QStyle::State_Enabled;
        // The plain common style draws the shape; the style in use is looked
        // up once.
        static QCommonStyle* const style = qobject_cast<QCommonStyle*>(QApplication::style());
        // The style receives an opaque colour, and the transparency is applied through the
        // painter's opacity.
        auto drawPass = [&](const QColor& color, const QRect& rect) {
            QColor opaque = color;
            opaque.setAlpha(255);
            tweakedOption.palette.setColor(QPalette::ButtonText, opaque);
            tweakedOption.rect = rect;
            p.setOpacity(color.alphaF());
            // The qualified call bypasses any override in the running style. If that style does
            // not derive from QCommonStyle, the pointer is null and the picture stays empty.
            if (style) style->QCommonStyle::drawPrimitive(element, &tweakedOption, &p, nullptr);
        };
        if (!enabled) {
            drawPass(applicationTheme()->color(Theme::IconsDisabledColor), image.rect());
        } else {
            // The shadow comes first, one device-independent pixel lower, so the arrow painted
            // next covers most of it.
            if (applicationTheme()->flag(Theme::ToolBarIconShadow))
                drawPass(QColor(0, 0, 0, 70), image.rect().translated(0, devicePixelRatio));
            drawPass(applicationTheme()->color(Theme::IconsBaseColor), image.rect());
        }
        p.end();
        pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    const int xOffset = option->rect.x() + (option->rect.width() - size) / 2;
    const int yOffset = option->rect.y() + (option->rect.height() - size) / 2;
    painter->drawPixmap(xOffset, yOffset, pixmap);
}

// Corners keep their size, edges stretch in one direction and the centre in both. The margins are
// given in device-independent pixels and are used as such in the target; opposite margins together
// must leave room within imageRect, or the middle parts get a negative size.
void StyleHelper::drawNinePatchImage(const QImage& image, QPainter* painter, const QRect& imageRect,
                                     int left, int top, int right, int bottom) {
    const qreal imagePixelRatio = image.devicePixelRatioF();
    // The source rectangles need the margins in image pixels: a margin of 4 at ratio 2 reads 8
    // image pixels and still covers 4 in the target.
    const int leftDIP = int(left * imagePixelRatio);
    const int topDIP = int(top * imagePixelRatio);
    const int rightDIP = int(right * imagePixelRatio);
    const int bottomDIP = int(bottom * imagePixelRatio);
    const int w = image.width();
    const int h = image.height();
    const int dw = imageRect.width();
    const int dh = imageRect.height();
    const int x = imageRect.x();
    const int y = imageRect.y();
    if (top > 0) {
        painter->drawImage(QRect(x + left, y, dw - right - left, top), image,
                           QRect(leftDIP, 0, w - rightDIP - leftDIP, topDIP));
        if (left > 0)
            painter->drawImage(QRect(x, y, left, top), image, QRect(0, 0, leftDIP, topDIP));
        if (right > 0)
            painter->drawImage(QRect(x + dw - right, y, right, top), image,
                               QRect(w - rightDIP, 0, rightDIP, topDIP));
    }
    if (left > 0)
        painter->drawImage(QRect(x, y + top, left, dh - top - bottom), image,
                           QRect(0, topDIP, leftDIP, h - bottomDIP - topDIP));
    painter->drawImage(QRect(x + left, y + top, dw - right - left, dh - bottom - top), image,
                       QRect(leftDIP, topDIP, w - rightDIP - leftDIP, h - bottomDIP - topDIP));
    if (right > 0)
        painter->drawImage(QRect(x + dw - right, y + top, right, dh - top - bottom), image,
                           QRect(w - rightDIP, topDIP, rightDIP, h - bottomDIP - topDIP));
    if (bottom > 0) {
        painter->drawImage(QRect(x + left, y + dh - bottom, dw - right - left, bottom), image,
                           QRect(leftDIP, h - bottomDIP, w - rightDIP - leftDIP, bottomDIP));
        if (left > 0)
            painter->drawImage(QRect(x, y + dh - bottom, left, bottom), image,
                               QRect(0, h - bottomDIP, leftDIP, bottomDIP));
        if (right > 0)
            painter->drawImage(QRect(x + dw - right, y + dh - bottom, right, bottom), image,
                               QRect(w - rightDIP, h - bottomDIP, rightDIP, bottomDIP));
    }
}

// Works in place, taking hue and saturation from tintColor while lightness and alpha stay, so
// black and white pixels keep their look and shading survives. Fully transparent pixels are
// skipped.
void StyleHelper::tintImage(QImage& image, const QColor& tintColor) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            image.setPixelColor(x, y,
                                QColor::fromHsl(tintColor.hslHue(), tintColor.hslSaturation(),
                                                pixel.lightness(), pixel.alpha()));
        }
    }
}

QPixmap StyleHelper::greyedPixmap(const QPixmap& pixmap) {
    // The unpremultiplied format holds the full channel values, so the grey can be computed
    // without regard to alpha.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 32, so the shift by 5 divides by their sum: white stays 255,
            // and pure red gives 2805 >> 5 = 87.
            const int g = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5;
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // The ratio is copied explicitly, so the grey picture covers the same area as the one it
    // replaces.
    result.setDevicePixelRatio(pixmap.devicePixelRatioF());
    return result;
}

QString StyleHelper::imageFileForResolution(const QString& fileName, int ratio) {
    if (ratio == 1) return fileName;
    const QFileInfo info(fileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('@') +
           QString::number(ratio) + QLatin1String("x.") + info.suffix();
}

QString StyleHelper::imageFileForScreen(const QString& fileName) {
    const qreal ratio = qApp->devicePixelRatio();
    if (ratio > 1.0) {
        // The ratio is rounded: 1.5 looks for the "@2x" file, while 1.25 gives 1 and thus the
        // plain name. A missing file falls back to fileName.
        const QString atRatio = imageFileForResolution(fileName, roundAway(ratio));
        if (QFileInfo::exists(atRatio)) return atRatio;
    }
    return fileName;
}

// Lists ascending whole ratios up to the rounded application ratio for which a file exists; 1
// stands for the plain name. The list is empty when none is found.
QList<int> StyleHelper::availableImageResolutions(const QString& fileName) {
    QList<int> result;
    const int maximum = roundAway(qApp->devicePixelRatio());
    for (int n = 1; n <= maximum; ++n)
        if (QFileInfo::exists(imageFileForResolution(fileName, n))) result << n;
    return result;
}

int StyleHelper::textScaled(int pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // In quarter steps: a screen of a few dots more than 96 (an offscreen
    // one reports 100) keeps the pictures at their own sizes.
    const qreal scale = qMax<qreal>(1.0, qFloor(dpi / 96.0 * 4.0 + 0.01) / 4.0);
    // At 120 dots the scale is 1.25, so 20 becomes 25. The 0.01 above absorbs floating-point error
    // just below a step, and resolutions under 96 do not shrink anything.
    return qRound(pixels * scale);
}

QSize StyleHelper::textScaledWindowSize(int width, int height) {
    return QSize(textScaled(width), textScaled(height));
}

QString StyleHelper::textScaledHtml(const QString& html) {
    static const QRegularExpression pixels(QStringLiteral("(\\d+)px\\b"));
    QString result;
    qsizetype from = 0;
    // Matches are taken from the unchanged input while the result is built separately, so their
    // offsets stay valid as numbers grow. At a scale of 1.25, "12px" becomes "15px"; text between
    // and after the matches is copied as it is.
    for (auto it = pixels.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += html.mid(from, match.capturedStart() - from);
        result += QString::number(textScaled(match.captured(1).toInt())) + QStringLiteral("px");
        from = match.capturedEnd();
    }
    return result + html.mid(from);
}

QIcon StyleHelper::iconAtLeast(const QIcon& icon, const QSize& size) {
    if (icon.isNull()) return icon;
    const QSize actual = icon.actualSize(size);
    // One side reaching the wanted size is enough, since enlarging with the aspect ratio kept
    // would then overflow the other. A 16 by 8 icon asked for 32 by 32 is grown to 32 by 16.
    if (actual.width() >= size.width() || actual.height() >= size.height()) return icon;
    // Kept, so that the painters' pixmap caches, keyed by the icon, hold one
    // picture per icon and size.
    static QHash<QPair<qint64, int>, QIcon> made;
    // Width and height share one int, the width in the upper half: 32 by 16 gives 2097168. Heights
    // must stay below 65536 to keep sizes apart.
    const QPair<qint64, int> key(icon.cacheKey(), size.width() << 16 | size.height());
    if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
    // The disabled and active pictures follow from these as for any icon.
    QIcon& grown = made[key];
    // The reference into the hash stays valid here because nothing else is inserted meanwhile.
    // Both states are copied so that a checkable icon keeps its two looks; a state without a
    // picture is skipped.
    for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
        const QPixmap picture = icon.pixmap(actual, QIcon::Normal, state);
        if (!picture.isNull())
            grown.addPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                            QIcon::Normal, state);
    }
    return grown;
}
