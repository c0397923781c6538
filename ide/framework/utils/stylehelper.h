// The panel look of the IDE: one process-wide base colour from which every
// panel colour is derived, the recurring pieces of the look (gradients, icons
// with a soft shadow, arrows, nine-piece frames) painted through the
// application's pixmap cache, and picture files for high-resolution screens
// ("name@2x.png" beside "name.png").
#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QLinearGradient>
#include <QtGui/QPalette>
#include <QtWidgets/QStyle>

class QPainter;
class QStyleOption;

class StyleHelper {
  public:
    static const unsigned int navigationBarHeight = 24;

    static qreal sideBarFontSize();
    static QPalette titleTextPalette(const QPalette& palette);

    static QColor panelTextColor(bool lightColored = false);
    static QColor baseColor(bool lightColored = false);
    static QColor toolBarBorderColor();
    static QColor highlightColor(bool lightColored = false);
    static QColor shadowColor(bool lightColored = false);
    static QColor borderColor(bool lightColored = false);
    static QColor softenedHighlightColor();
    static void setBaseColor(const QColor& color);

    static QColor mixColors(const QColor& a, const QColor& b, int factor);
    static QColor alphaBlendColors(const QColor& colorA, const QColor& colorB);

    static void drawVerticalGradient(QPainter* painter, const QRect& spanRect,
                                     const QRect& clipRect, bool lightColored = false);
    static void drawHorizontalGradient(QPainter* painter, const QRect& spanRect,
                                       const QRect& clipRect, bool lightColored = false);
    static void drawMenuGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);
    static QLinearGradient statusBarGradient(const QRect& statusBarRect);

    static void drawIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter,
                                   QIcon::Mode iconMode, int dipRadius = 3,
                                   const QColor& color = QColor(0, 0, 0, 130),
                                   const QPoint& dipOffset = QPoint(1, -2));
    static void drawArrow(QStyle::PrimitiveElement element, QPainter* painter,
                          const QStyleOption* option);
    static void drawNinePatchImage(const QImage& image, QPainter* painter, const QRect& imageRect,
                                   int left = 0, int top = 0, int right = 0, int bottom = 0);
    static void tintImage(QImage& image, const QColor& tintColor);
    static QPixmap greyedPixmap(const QPixmap& pixmap);

    static QString imageFileForResolution(const QString& fileName, int ratio);
    static QString imageFileForScreen(const QString& fileName);
    static QList<int> availableImageResolutions(const QString& fileName);

    // A size in pixels at 96 dots per inch, grown as the text grows on a
    // screen of more (fonts are sized in points, pixmaps in pixels), so
    // that tool bar and mode bar icons keep their size beside their labels.
    static int textScaled(int pixels);
    // The rich text with every length given in pixels ("font-size:14px",
    // "margin-top: 5px") grown as textScaled grows a size, so that a page's
    // placeholder text keeps its size beside the text around it.
    static QString textScaledHtml(const QString& html);
    // A window's size at 96 dots per inch grown as textScaled grows a size
    // (the screen fit of common/screenfit then keeps it inside a small
    // screen).
    static QSize textScaledWindowSize(int width, int height);
    // The icon with its pictures grown to the size asked for, where they
    // are smaller (a picture file is never drawn larger than it is).
    static QIcon iconAtLeast(const QIcon& icon, const QSize& size);
};
