/*
 * Paints the main window's panels in the theme's look and leaves most other widgets to the base
 * style. isPanelWidget() is the gate that polishing, metrics and drawing pass through.
 * drawComplexControl() splits tool buttons and combo boxes into parts and sends these through
 * drawPrimitive() and drawControl(). For tool button panels drawPrimitive() remembers the last
 * state on the widget and, when it changes, renders both states into images for a fade, which
 * drawPanelToolButton() then paints. Colours and flags come from the application theme at the time
 * of painting, so a theme must be set by then.
 */
#include "framework/manhattanstyle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "framework/animation.h"
#include "framework/icons/icon.h"
#include "framework/styleanimator.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

using Utils::Theme;

namespace {

Theme* theme() {
    return Utils::applicationTheme();
}

// Goes by the top-level window, so a widget nested deep inside a dialog counts as well.
bool isInDialog(const QWidget* widget) {
    return widget && widget->window()->windowType() == Qt::Dialog;
}

// Looks at the widget itself and then at each parent. An unset property reads as false, and one
// true anywhere is enough: a false set nearer to the widget does not cancel it.
bool propertyOnChain(const QWidget* widget, const char* name) {
    for (const QWidget* p = widget; p; p = p->parentWidget())
        if (p->property(name).toBool()) return true;
    return false;
}

// Puts the edges on pixel centres, where a pen one pixel wide covers exactly one row or column. A
// 10 by 10 rectangle at 0, 0 becomes 0.5 to 9.5 both ways.
QRectF halfPixelInside(const QRect& rect) {
    return QRectF(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1);
}

// The animating bit of a style state: an option painted into a transition's
// images.
constexpr QStyle::StateFlag animatingState = QStyle::State_Open; // 0x40

} // namespace

// What the style keeps between calls: two pixmaps made once with the style, and the animator that
// holds the running fades.
class ManhattanStylePrivate {
  public:
    ManhattanStylePrivate()
        : extButtonPixmap(
              Icon({{QStringLiteral(":/utils/images/qtc/extension.png"), Theme::IconsBaseColor}},
                   Icon::ToolBarStyle)
                  .pixmap()),
          closeButtonPixmap(
              Icon({{QStringLiteral(":/utils/images/qtc/close.png"), Theme::PanelTextColorDark}},
                   Icon::Tint)
                  .pixmap()) {}

    const QPixmap extButtonPixmap;
    const QPixmap closeButtonPixmap;
    StyleAnimator animator;
};

// The proxy takes ownership of the style that the factory creates.
ManhattanStyle::ManhattanStyle(const QString& baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName)), d(new ManhattanStylePrivate) {}

ManhattanStyle::~ManhattanStyle() {
    delete d;
}

// The animator is part of the style and must not be used after it.
StyleAnimator* ManhattanStyle::animator() const {
    return &d->animator;
}

// A widget opts out, along with everything inside it, by the property _q_custom_style_disabled.
bool ManhattanStyle::customStyleEnabled(const QWidget* widget) {
    return !propertyOnChain(widget, "_q_custom_style_disabled");
}

// The order of the tests matters. Dialogs are ruled out first, so a tool bar in a dialog keeps the
// base look. A main window is accepted without asking for the opt-out, and a tab bar needs no
// panel around it. Other widgets qualify through a tool bar, status bar, menu bar or "panelwidget"
// among themselves and their parents.
bool ManhattanStyle::isPanelWidget(const QWidget* widget) {
    if (!widget) return false;
    if (isInDialog(widget)) return false;
    if (qobject_cast<const QMainWindow*>(widget)) return true;
    if (qobject_cast<const QTabBar*>(widget)) return customStyleEnabled(widget);
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        if (qobject_cast<const QToolBar*>(p) || qobject_cast<const QStatusBar*>(p) ||
            qobject_cast<const QMenuBar*>(p) || p->property("panelwidget").toBool())
            return customStyleEnabled(widget);
    }
    return false;
}

bool ManhattanStyle::isLightColoredPanel(const QWidget* widget) {
    if (!widget || isInDialog(widget)) return false;
    return propertyOnChain(widget, "lightColored");
}

// Sets the text colours for every group first and then overwrites the disabled one; the other way
// round the disabled colour would be lost. A light panel fades its dark text to an alpha of 100
// out of 255, a dark panel takes the theme's colour for disabled icons.
QPalette ManhattanStyle::panelPalette(const QPalette& oldPalette, bool lightColored) {
    QColor color =
        theme()->color(lightColored ? Theme::PanelTextColorDark : Theme::PanelTextColorLight);
    QPalette pal = oldPalette;
    pal.setBrush(QPalette::All, QPalette::WindowText, color);
    pal.setBrush(QPalette::All, QPalette::ButtonText, color);
    if (lightColored)
        color.setAlpha(100);
    else
        color = theme()->color(Theme::IconsDisabledColor);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, color);
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, color);
    return pal;
}

void ManhattanStyle::polish(QWidget* widget) {
    // The base style goes first, so that the settings below have the last word.
    QProxyStyle::polish(widget);
    // Oxygen installs itself as an event filter on these widgets; it is taken off here and the
    // margins are reset.
    if (baseStyle()->inherits("OxygenStyle") || baseStyle()->inherits("Oxygen::Style")) {
        if (qobject_cast<QToolBar*>(widget) || qobject_cast<QDockWidget*>(widget)) {
            widget->removeEventFilter(baseStyle());
            widget->setContentsMargins(0, 0, 0, 0);
        }
    }
    if (!isPanelWidget(widget)) return;
    if (qobject_cast<QDockWidget*>(widget)) widget->setContentsMargins(0, 0, 0, 0);
    // Makes layouts place the widget by its full rectangle, without the margins a style may
    // otherwise subtract.
    widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, true);
    // The first match wins: a label marked "panelwidget_singlerow" gets the panel's palette but no
    // fixed height.
    if (qobject_cast<QToolButton*>(widget) || qobject_cast<QLineEdit*>(widget)) {
        // Without hover tracking the widget would not be repainted when the mouse enters or
        // leaves, and the hover look drawn below would not show.
        widget->setAttribute(Qt::WA_Hover);
        widget->setMaximumHeight(StyleHelper::navigationBarHeight - 2);
    } else if (qobject_cast<QLabel*>(widget)) {
        widget->setPalette(panelPalette(widget->palette(), isLightColoredPanel(widget)));
    } else if (widget->property("panelwidget_singlerow").toBool()) {
        widget->setFixedHeight(StyleHelper::navigationBarHeight);
    } else if (qobject_cast<QStatusBar*>(widget)) {
        widget->setFixedHeight(StyleHelper::navigationBarHeight + 2);
        // The bar draws its messages in its own text colour: the panel's, as
        // its labels have, so that they read on the panel's background.
        widget->setPalette(panelPalette(widget->palette(), isLightColoredPanel(widget)));
    } else if (qobject_cast<QComboBox*>(widget)) {
        const bool isLightColored = isLightColoredPanel(widget);
        QPalette palette = panelPalette(widget->palette(), isLightColored);
        // CE_ComboBoxLabel writes its text in WindowText, so this is what colours the current
        // entry on a dark panel. It fills the disabled group too, which is why the label asks the
        // theme itself when disabled.
        if (!isLightColored)
            palette.setBrush(QPalette::All, QPalette::WindowText,
                             theme()->color(Theme::ComboBoxTextColor));
        widget->setPalette(palette);
        widget->setMaximumHeight(StyleHelper::navigationBarHeight - 2);
        widget->setAttribute(Qt::WA_Hover);
    }
}

void ManhattanStyle::unpolish(QWidget* widget) {
    QProxyStyle::unpolish(widget);
    if (!isPanelWidget(widget)) return;
    widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, false);
    if (qobject_cast<QTabBar*>(widget) || qobject_cast<QToolBar*>(widget) ||
        qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
}

QSize ManhattanStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    QSize newSize = QProxyStyle::sizeFromContents(type, option, size, widget);
    // A splitter marked "minisplitter" shrinks to one pixel, in step with PM_SplitterWidth in
    // pixelMetric().
    if (type == CT_Splitter && widget && widget->property("minisplitter").toBool())
        return QSize(1, 1);
    // Panel combo boxes grow in width only: 80 by 22 becomes 94 by 22.
    if (type == CT_ComboBox && isPanelWidget(widget)) newSize += QSize(14, 0);
    return newSize;
}

int ManhattanStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    // The base style's value is the starting point; the cases below replace it, some for panels
    // only and some for every widget.
    int retval = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_SplitterWidth:
        if (widget && widget->property("minisplitter").toBool()) retval = 1;
        break;
    case PM_ToolBarIconSize:
    case PM_ButtonIconSize:
        if (isPanelWidget(widget)) retval = 16;
        break;
    // Applies to every widget, on a panel or not, as do the two dock widget metrics below.
    case PM_SmallIconSize:
        retval = 16;
        break;
    case PM_DockWidgetHandleExtent:
    case PM_DockWidgetSeparatorExtent:
        return 1;
    case PM_MenuPanelWidth:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_ToolBarFrameWidth:
        if (isPanelWidget(widget)) retval = 1;
        break;
    case PM_ButtonShiftVertical:
    case PM_ButtonShiftHorizontal:
    case PM_MenuBarPanelWidth:
    case PM_ToolBarItemMargin:
    case PM_ToolBarItemSpacing:
        if (isPanelWidget(widget)) retval = 0;
        break;
    case PM_DefaultFrameWidth:
        // drawComplexControl() also reads this metric, but for tool buttons, which keep the base
        // style's value.
        if (qobject_cast<const QLineEdit*>(widget) && isPanelWidget(widget)) return 1;
        break;
    default:
        break;
    }
    return retval;
}

int ManhattanStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    int ret = QProxyStyle::styleHint(hint, option, widget, returnData);
    switch (hint) {
    // Turns off the etched second copy of disabled text on panels and in menus.
    case QStyle::SH_EtchDisabledText:
        if (isPanelWidget(widget) || qobject_cast<const QMenu*>(widget)) ret = false;
        break;
    case QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren:
        ret = true;
        break;
    case QStyle::SH_ItemView_ActivateItemOnSingleClick:
        if (widget) {
            // A view chooses single or double click through the property "ActivationMode". Unset,
            // it is an invalid variant and the base style's answer stands, so unset and false are
            // different things here.
            const QVariant activationMode = widget->property("ActivationMode");
            if (activationMode.isValid()) ret = activationMode.toBool();
        }
        break;
    default:
        break;
    }
    return ret;
}

QPixmap ManhattanStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption* opt,
                                       const QWidget* widget) const {
    // A null widget passes as a panel here, unlike in isPanelWidget(), so callers that ask without
    // a widget get the style's own pixmaps.
    if (widget && !isPanelWidget(widget))
        return QProxyStyle::standardPixmap(standardPixmap, opt, widget);
    switch (standardPixmap) {
    case QStyle::SP_TitleBarCloseButton:
        return d->closeButtonPixmap;
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        return d->extButtonPixmap;
    default:
        return QProxyStyle::standardPixmap(standardPixmap, opt, widget);
    }
}

QIcon ManhattanStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                   const QWidget* widget) const {
    QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
    // The icon is replaced when no size of it is at least 32 wide. An icon that lists no sizes
    // counts as too small as well, since none_of() is true for an empty list.
    if (standardIcon == QStyle::SP_ComputerIcon) {
        const QList<QSize> sizes = icon.availableSizes();
        if (std::none_of(sizes.cbegin(), sizes.cend(),
                         [](const QSize& size) { return size.width() >= 32; }))
            icon = QIcon(QStringLiteral(":/utils/images/Desktop.png"));
    }
    return icon;
}

// Draws the line that sets a control apart from its neighbour. A flat theme gets one line at the
// right edge, three pixels short at both ends, whatever the direction. Otherwise a light line runs
// down the right edge with a dark one beside it or, when reversed, at the left edge. For a
// rectangle 20 wide at 0 the light line is at 19.5 and the dark one at 18.5, or at 0.5 when
// reversed.
void ManhattanStyle::drawButtonSeparator(QPainter* painter, const QRect& rect, bool reverse) {
    const QRectF borderRect = halfPixelInside(rect);
    if (theme()->flag(Theme::FlatToolBars)) {
        painter->setPen(theme()->color(Theme::FancyToolBarSeparatorColor));
        painter->drawLine(QPointF(borderRect.right(), borderRect.top() + 3),
                          QPointF(borderRect.right(), borderRect.bottom() - 3));
        return;
    }
    QLinearGradient grad(rect.topRight(), rect.bottomRight());
    grad.setColorAt(0, QColor(255, 255, 255, 20));
    grad.setColorAt(0.4, QColor(255, 255, 255, 60));
    grad.setColorAt(0.7, QColor(255, 255, 255, 50));
    grad.setColorAt(1, QColor(255, 255, 255, 40));
    painter->setPen(QPen(grad, 1));
    painter->drawLine(borderRect.topRight(), borderRect.bottomRight());
    // The same gradient object is refilled with dark stops; the pen above holds its own copy, so
    // the light line is not affected.
    grad.setColorAt(0, QColor(0, 0, 0, 30));
    grad.setColorAt(0.4, QColor(0, 0, 0, 70));
    grad.setColorAt(0.7, QColor(0, 0, 0, 70));
    grad.setColorAt(1, QColor(0, 0, 0, 40));
    painter->setPen(QPen(grad, 1));
    if (!reverse)
        painter->drawLine(borderRect.topRight() - QPointF(1, 0),
                          borderRect.bottomRight() - QPointF(1, 0));
    else
        painter->drawLine(borderRect.topLeft(), borderRect.bottomLeft());
}

// Paints the background of a tool button, or of the button part of a combo box; label and arrow
// are drawn on top by the callers.
void ManhattanStyle::drawPanelToolButton(const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    // A running fade paints the whole background in place of the code below. The bit marks drawing
    // into the fade's own images: without this test the fade would be painted into the picture it
    // is made of.
    const bool animating = option->state & animatingState;
    if (Animation* anim = d->animator.widgetAnimation(widget); anim && !animating) {
        anim->paint(painter, option);
        return;
    }
    const QRect rect = option->rect;
    painter->setPen(QColor(0, 0, 0, 40));
    // Pressed or checked goes before hover, and hover before the "highlightWidget" shade, so a
    // button shows one of the three fills at most.
    if (option->state & (State_Sunken | State_On)) {
        painter->fillRect(rect, theme()->color(Theme::FancyToolButtonSelectedColor));
        if (!theme()->flag(Theme::FlatToolBars)) {
            const QRectF b = halfPixelInside(rect);
            // Top, left and right edges only; the bottom stays open. The top line stops a pixel
            // short at both ends, so the translucent corners are not painted twice.
            painter->drawLine(QPointF(b.left() + 1, b.top()), QPointF(b.right() - 1, b.top()));
            painter->drawLine(b.topLeft(), b.bottomLeft());
            painter->drawLine(b.topRight(), b.bottomRight());
        }
    } else if ((option->state & State_Enabled) && (option->state & State_MouseOver)) {
        painter->fillRect(rect, theme()->color(Theme::FancyToolButtonHoverColor));
    } else if (widget && widget->property("highlightWidget").toBool()) {
        painter->fillRect(rect, QColor(0, 0, 0, 128));
    }
    // Shown when the focus came by keyboard; a click that gives focus leaves no ring. The ring
    // lies 2.5 pixels inside the button, with a fainter filling than its outline.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        QColor highlight = option->palette.highlight().color();
        highlight.setAlphaF(0.4);
        painter->setPen(QPen(highlight.lighter(), 1));
        highlight.setAlphaF(0.3);
        painter->setBrush(highlight);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawRoundedRect(QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    }
}

void ManhattanStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (!isPanelWidget(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }

    // Compares this paint with the last one and starts a fade if the look changed. Calls that
    // carry the animating bit skip this; otherwise rendering the images below would start further
    // fades without end.
    if (element == PE_PanelButtonTool && widget && !(option->state & animatingState)) {
        // The last state and rectangle live as dynamic properties on the widget, hence the cast:
        // the style itself holds no table of widgets.
        auto* w = const_cast<QWidget*>(widget);
        const int oldState = w->property("_q_stylestate").toInt();
        const QRect oldRect = w->property("_q_stylerect").toRect();
        const QRect newRect = w->rect();
        w->setProperty("_q_stylestate", int(option->state));
        w->setProperty("_q_stylerect", w->rect());
        // Only being checked and being hovered count. Other changes, such as being pressed or
        // disabled, show at once.
        const bool doTransition =
            ((option->state & State_On) != (oldState & State_On)) ||
            ((option->state & State_MouseOver) != (oldState & State_MouseOver));
        // A resized button stops its fade, as the images would have the old size. The first paint
        // ends here too: the unset property reads as an empty rectangle, so a button does not fade
        // in when it appears.
        if (oldRect != newRect) {
            d->animator.stopAnimation(widget);
        } else if (doTransition) {
            QImage startImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
            QImage endImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
            Animation* anim = d->animator.widgetAnimation(widget);
            auto* t = new Transition;
            t->setWidget(w);
            startImage.fill(0);
            QStyleOption opt = *option;
            // The old look is rebuilt from the saved state. The rectangle moves to 0, 0 because
            // the image has its own origin, while the option may lie elsewhere in the widget.
            opt.state = State(oldState) | animatingState;
            opt.rect.moveTo(0, 0);
            {
                QPainter startPainter(&startImage);
                // With a fade still running, its present frame becomes the start of the new one,
                // so a mouse that leaves halfway causes no jump. The frame has to be painted
                // before the fade is stopped.
                if (anim) {
                    anim->paint(&startPainter, &opt);
                    d->animator.stopAnimation(widget);
                } else {
                    drawPrimitive(element, &opt, &startPainter, widget);
                }
            }
            t->setStartImage(startImage);
            // The fade is registered before its end image exists. The animating bit in endOpt
            // makes the nested call draw the plain button instead of looking to this unfinished
            // fade.
            d->animator.startAnimation(t);
            endImage.fill(0);
            QStyleOption endOpt = *option;
            endOpt.state |= animatingState;
            endOpt.rect.moveTo(0, 0);
            {
                QPainter endPainter(&endImage);
                drawPrimitive(element, &endOpt, &endPainter, widget);
            }
            t->setEndImage(endImage);
            // Leaving the hover state takes twice as long as entering it: 150 against 75.
            t->setDuration(oldState & State_MouseOver ? 150 : 75);
            t->setStartTime(QTime::currentTime());
        }
    }

    // Reached after a fade was started as well: PE_PanelButtonTool then paints its first frame
    // through the animator.
    switch (element) {
    case PE_IndicatorDockWidgetResizeHandle:
        painter->fillRect(option->rect, theme()->color(Theme::DockWidgetResizeHandleColor));
        break;
    case PE_FrameDockWidget:
        // Calls Qt's common drawing directly and so passes over the base style's own frame.
        QCommonStyle::drawPrimitive(element, option, painter, widget);
        break;
    case PE_PanelLineEdit: {
        painter->save();
        const bool enabled = option->state & State_Enabled;
        // A flat theme shows a disabled field by letting the panel shine through at 75 percent
        // opacity; the other look has a separate image for it.
        if (theme()->flag(Theme::FlatToolBars)) {
            if (!enabled) painter->setOpacity(0.75);
            painter->fillRect(option->rect, option->palette.base());
        } else {
            const QRect inner = option->rect.adjusted(1, 1, -1, -1);
            painter->setBrushOrigin(inner.topLeft());
            painter->fillRect(inner, option->palette.base());
            // Loaded at the first line edit painted and kept for the rest of the process.
            static const QImage bg(StyleHelper::imageFileForScreen(
                QStringLiteral(":/utils/images/qtc/inputfield.png")));
            static const QImage bgDisabled(StyleHelper::imageFileForScreen(
                QStringLiteral(":/utils/images/qtc/inputfield_disabled.png")));
            // The border of 5 pixels on each side keeps its size while the middle stretches to the
            // field.
            StyleHelper::drawNinePatchImage(enabled ? bg : bgDisabled, painter, option->rect, 5, 5,
                                            5, 5);
        }
        const bool hasFocus = option->state & State_HasFocus;
        // An outline in the theme's base colour, twice as strong for focus as for hover; a field
        // with both gets the focus strength. Disabled fields get none.
        if (enabled && (hasFocus || (option->state & State_MouseOver))) {
            QColor hover = StyleHelper::baseColor();
            hover.setAlpha(hasFocus ? 100 : 50);
            painter->setPen(QPen(hover, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter->drawRect(halfPixelInside(option->rect));
        }
        painter->restore();
        break;
    }
    // Deliberately empty: handing this on would let the base style frame each item of the status
    // bar.
    case PE_FrameStatusBarItem:
        break;
    case PE_PanelButtonTool:
        drawPanelToolButton(option, painter, widget);
        break;
    case PE_PanelStatusBar: {
        const QRectF borderRect = halfPixelInside(option->rect);
        painter->save();
        if (theme()->flag(Theme::FlatToolBars)) {
            painter->fillRect(option->rect, StyleHelper::baseColor());
        } else {
            painter->fillRect(option->rect, StyleHelper::statusBarGradient(option->rect));
            // A light line one pixel down and a dark one on the top row give the bar a raised
            // upper edge.
            painter->setPen(QColor(255, 255, 255, 60));
            painter->drawLine(borderRect.topLeft() + QPointF(0, 1),
                              borderRect.topRight() + QPointF(0, 1));
            painter->setPen(StyleHelper::borderColor().darker(110));
            painter->drawLine(borderRect.topLeft(), borderRect.topRight());
        }
        // Comes after the background so that the theme's border covers the top row in both looks.
        if (theme()->flag(Theme::DrawToolBarBorders)) {
            painter->setPen(StyleHelper::toolBarBorderColor());
            painter->drawLine(borderRect.topLeft(), borderRect.topRight());
        }
        painter->restore();
        break;
    }
    case PE_IndicatorToolBarSeparator: {
        QRect separatorRect = option->rect;
        // setLeft() moves the edge and thereby changes the width, so the width of one pixel is set
        // afterwards. In a rectangle 8 wide at 0 the line falls at x 4.
        separatorRect.setLeft(option->rect.width() / 2);
        separatorRect.setWidth(1);
        drawButtonSeparator(painter, separatorRect, false);
        break;
    }
    // Collects a row of small squares along the bar's short side in one path and fills it four
    // times, shifted, for a grip of two embossed rows.
    case PE_IndicatorToolBarHandle: {
        const bool horizontal = option->state & State_Horizontal;
        painter->save();
        QPainterPath path;
        int x = option->rect.x() + (horizontal ? 2 : 6);
        int y = option->rect.y() + (horizontal ? 6 : 2);
        static const int RectHeight = 2;
        if (horizontal) {
            // Steps of 6 with a margin left at the end: a handle 40 high at 0 gets squares at 6,
            // 12, 18, 24 and 30, since the limit is 40 - 2 - 6 = 32.
            while (y < option->rect.height() - RectHeight - 6) {
                path.moveTo(x, y);
                path.addRect(x, y, RectHeight, RectHeight);
                y += 6;
            }
        } else {
            while (x < option->rect.width() - RectHeight - 6) {
                path.moveTo(x, y);
                path.addRect(x, y, RectHeight, RectHeight);
                x += 6;
            }
        }
        painter->setPen(Qt::NoPen);
        QColor dark = StyleHelper::borderColor();
        dark.setAlphaF(0.4);
        QColor light = StyleHelper::baseColor();
        light.setAlphaF(0.4);
        painter->fillPath(path, light);
        // The inner save and restore takes back the shift of 1. The following shifts of 3 and 1
        // then add up, so the fills lie at 0, 1, 3 and 4.
        painter->save();
        painter->translate(1, 1);
        painter->fillPath(path, dark);
        painter->restore();
        painter->translate(3, 3);
        painter->fillPath(path, light);
        painter->translate(1, 1);
        painter->fillPath(path, dark);
        painter->restore();
        break;
    }
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowLeft:
        StyleHelper::drawArrow(element, painter, option);
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

void ManhattanStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    // Stands before the panel test, so tool buttons outside panels get the larger icon too.
    if (element == CE_ToolButtonLabel) {
        // A tool button's picture fills its icon size, which grows with the
        // text on screens of more dots per inch.
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QIcon grown = StyleHelper::iconAtLeast(button->icon, button->iconSize);
            // An equal cache key means the icon was already large enough, and drawing goes on
            // below. Otherwise the method calls itself with the grown icon, which also sends that
            // label through the panel test.
            if (grown.cacheKey() != button->icon.cacheKey()) {
                QStyleOptionToolButton label = *button;
                label.icon = grown;
                drawControl(element, &label, painter, widget);
                return;
            }
        }
    }
    // Menus are no panels but are let through, because their items take their text colour from the
    // theme in CE_MenuItem.
    if (!isPanelWidget(widget) && !qobject_cast<const QMenu*>(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    switch (element) {
    case CE_MenuItem:
        if (const auto* mbi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The option is const and belongs to the caller, so the colour goes into a copy. A
            // theme without a valid colour leaves the menu's own palette in force.
            QStyleOptionMenuItem item = *mbi;
            const QColor color =
                theme()->color((option->state & State_Enabled) ? Theme::MenuItemTextColorNormal
                                                               : Theme::MenuItemTextColorDisabled);
            if (color.isValid()) item.palette.setBrush(QPalette::All, QPalette::Text, color);
            QProxyStyle::drawControl(element, &item, painter, widget);
        }
        break;
    case CE_MenuBarItem:
        if (const auto* mbi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            painter->save();
            if (theme()->flag(Theme::FlatMenuBar))
                painter->fillRect(option->rect, StyleHelper::baseColor());
            else
                StyleHelper::drawMenuGradient(painter, option->rect, option->rect);
            QStyleOptionMenuItem item = *mbi;
            item.palette.setBrush(QPalette::All, QPalette::ButtonText,
                                  theme()->color((option->state & State_Enabled)
                                                     ? Theme::MenuBarItemTextColorNormal
                                                     : Theme::MenuBarItemTextColorDisabled));
            // The common drawing adds just the label, so the background filled above stays
            // visible; the base style might paint its own over it.
            QCommonStyle::drawControl(element, &item, painter, widget);
            // An open or selected item is covered, text included, with the opaque blend of base
            // and hover colour. Its text therefore has to be written a second time, now in the
            // panel's colour.
            if (option->state & (State_Sunken | State_Selected)) {
                painter->fillRect(option->rect,
                                  StyleHelper::alphaBlendColors(
                                      StyleHelper::baseColor(),
                                      theme()->color(Theme::FancyToolButtonHoverColor)));
                QPalette pal = mbi->palette;
                pal.setBrush(QPalette::Text, theme()->color((option->state & State_Enabled)
                                                                ? Theme::PanelTextColorLight
                                                                : Theme::IconsDisabledColor));
                uint alignment =
                    Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
                // The underline of the shortcut letter is hidden unless the style hint asks for
                // it; the ampersand is not drawn in either case.
                if (!styleHint(SH_UnderlineShortcut, mbi, widget))
                    alignment |= Qt::TextHideMnemonic;
                drawItemText(painter, item.rect, int(alignment), pal, mbi->state & State_Enabled,
                             mbi->text, QPalette::Text);
            }
            painter->restore();
        }
        break;
    case CE_MenuBarEmptyArea:
        if (theme()->flag(Theme::FlatMenuBar))
            painter->fillRect(option->rect, StyleHelper::baseColor());
        else
            StyleHelper::drawMenuGradient(painter, option->rect, option->rect);
        painter->save();
        // The line along the bottom edge closes the menu bar off from what lies below it. The half
        // pixel puts it on the last row.
        painter->setPen(StyleHelper::toolBarBorderColor());
        painter->drawLine(QPointF(option->rect.bottomLeft()) + QPointF(0.5, 0.5),
                          QPointF(option->rect.bottomRight()) + QPointF(0.5, 0.5));
        painter->restore();
        break;
    case CE_SizeGrip: {
        painter->save();
        QColor dark = Qt::white;
        dark.setAlphaF(0.1);
        int x, y, w, h;
        option->rect.getRect(&x, &y, &w, &h);
        const int sw = qMin(h, w);
        // The grip is square, with the shorter side as its size, and moves to the far end of the
        // longer one: 12 wide and 20 high shifts it down by 8.
        if (h > w)
            painter->translate(0, h - w);
        else
            painter->translate(w - h, 0);
        const int sx = x;
        const int sy = y;
        painter->setPen(dark);
        // Four diagonals at offsets 0, 4, 8 and 12, mirrored when the layout runs from right to
        // left.
        for (int i = 0; i < 16; i += 4) {
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(sx, sy + i, sx + sw - i, sw);
            else
                painter->drawLine(sx + i, sw, sw, sy + i);
        }
        painter->restore();
        break;
    }
    case CE_ComboBoxLabel:
        if (const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            painter->save();
            QRect editRect = subControlRect(CC_ComboBox, cb, SC_ComboBoxEditField, widget);
            const QPalette customPal = cb->palette;
            // The property "hideicon" suppresses the picture, and the text then keeps the whole
            // edit field.
            const bool drawIcon = !(widget && widget->property("hideicon").toBool());
            if (!cb->currentIcon.isNull() && drawIcon) {
                const QIcon::Mode mode =
                    cb->state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
                const QPixmap pixmap = cb->currentIcon.pixmap(cb->iconSize, mode);
                QRect iconRect(editRect);
                // The icon takes its width plus 4, and the text moves over by the same amount: 20
                // pixels for an icon of 16.
                iconRect.setWidth(cb->iconSize.width() + 4);
                iconRect = alignedRect(cb->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                       iconRect.size(), editRect);
                if (cb->editable) painter->fillRect(iconRect, customPal.brush(QPalette::Base));
                drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
                if (cb->direction == Qt::RightToLeft)
                    editRect.translate(-4 - cb->iconSize.width(), 0);
                else
                    editRect.translate(cb->iconSize.width() + 4, 0);
                // The field was moved and not narrowed, so its far edge is pulled in by 13 to
                // shorten the room for the text.
                editRect.adjust(0, 0, -13, 0);
            }
            QLatin1Char asterisk('*');
            int elideWidth = editRect.width();
            // With "notelideasterisk" a trailing star survives shortening. This matters only when
            // the text is too wide; otherwise the star is still part of it.
            const bool notElideAsterisk =
                widget && widget->property("notelideasterisk").toBool() &&
                cb->currentText.endsWith(asterisk) &&
                option->fontMetrics.horizontalAdvance(cb->currentText) > elideWidth;
            QString text;
            if (notElideAsterisk) {
                // Room for the star is set aside first, the text is shortened to the rest, and the
                // star follows it: "verylongname.cpp*" may end up as "verylong…*".
                elideWidth -= option->fontMetrics.horizontalAdvance(asterisk);
                text = asterisk;
            }
            text.prepend(
                option->fontMetrics.elidedText(cb->currentText, Qt::ElideRight, elideWidth));
            if (theme()->flag(Theme::ComboBoxDrawTextShadow) && (option->state & State_Enabled)) {
                painter->setPen(QColor(0, 0, 0, 70));
                painter->drawText(editRect.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  text);
            }
            // The disabled colour is taken from the theme and not the palette, as polish() gives
            // WindowText one colour for every group on dark panels.
            if (!(option->state & State_Enabled))
                painter->setPen(theme()->color(Theme::IconsDisabledColor));
            else
                painter->setPen(option->palette.color(QPalette::WindowText));
            painter->drawText(editRect.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              text);
            painter->restore();
        }
        break;
    case CE_ToolBar: {
        const QRect rect = option->rect;
        const QRectF borderRect = halfPixelInside(rect);
        // Where the whole window lies in the widget's coordinates, so that
        // neighbouring bars continue one gradient.
        QRect gradientSpan;
        // The difference of the two global positions is the window's origin as seen from the bar.
        // A bar 30 pixels below the top of the window gets a span that starts at y -30 and has the
        // window's size.
        if (widget)
            gradientSpan = QRect(widget->window()->mapToGlobal(rect.topLeft()) -
                                     widget->mapToGlobal(rect.topLeft()),
                                 widget->window()->size());
        const bool horizontal = option->state & State_Horizontal;
        const bool lightColored = isLightColoredPanel(widget);
        if (theme()->flag(Theme::FlatToolBars))
            painter->fillRect(rect, StyleHelper::baseColor(lightColored));
        else if (horizontal)
            StyleHelper::drawHorizontalGradient(painter, gradientSpan, rect, lightColored);
        else
            StyleHelper::drawVerticalGradient(painter, gradientSpan, rect, lightColored);
        // Draws an edge line and a lighter one. A horizontal bar marked "topBorder" has both at
        // the top, edge first and highlight below it; without the mark the edge runs along the
        // bottom and the highlight along the top. A vertical bar gets the edge colour on both
        // sides.
        if (theme()->flag(Theme::DrawToolBarHighlights)) {
            painter->setPen(lightColored ? QColor(136, 136, 136)
                                         : StyleHelper::toolBarBorderColor());
            if (horizontal) {
                const QColor secondary =
                    lightColored ? QColor(255, 255, 255, 180)
                                 : (theme()->flag(Theme::FlatToolBars)
                                        ? theme()->color(Theme::FancyToolBarSeparatorColor)
                                        : QColor(255, 255, 255, 40));
                const QPen oldPen = painter->pen();
                if (widget && widget->property("topBorder").toBool()) {
                    painter->drawLine(borderRect.topLeft(), borderRect.topRight());
                    painter->setPen(secondary);
                    painter->drawLine(borderRect.topLeft() + QPointF(0, 1),
                                      borderRect.topRight() + QPointF(0, 1));
                } else {
                    painter->drawLine(borderRect.bottomLeft(), borderRect.bottomRight());
                    painter->setPen(secondary);
                    painter->drawLine(borderRect.topLeft(), borderRect.topRight());
                }
                painter->setPen(oldPen);
            } else {
                painter->drawLine(borderRect.topLeft(), borderRect.bottomLeft());
                painter->drawLine(borderRect.topRight(), borderRect.bottomRight());
            }
        }
        // Painted last, so the border wins over an edge or highlight on the same row; "topBorder"
        // picks the row here as well.
        if (theme()->flag(Theme::DrawToolBarBorders)) {
            painter->setPen(StyleHelper::toolBarBorderColor());
            if (widget && widget->property("topBorder").toBool())
                painter->drawLine(borderRect.topLeft(), borderRect.topRight());
            else
                painter->drawLine(borderRect.bottomLeft(), borderRect.bottomRight());
        }
        break;
    }
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        break;
    }
}

// Handles two controls itself and hands the rest to the base style. Both are painted from back to
// front: separator, button background, then label or arrow.
void ManhattanStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (!isPanelWidget(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect rect = option->rect;
    switch (control) {
    case CC_ToolButton:
        if (const auto* toolbutton = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const bool reverse = option->direction == Qt::RightToLeft;
            const bool drawborder = widget && widget->property("showborder").toBool();
            if (drawborder) drawButtonSeparator(painter, rect, reverse);
            const QRect button = subControlRect(control, toolbutton, SC_ToolButton, widget);
            QRect menuarea = subControlRect(control, toolbutton, SC_ToolButtonMenu, widget);
            State bflags = toolbutton->state;
            // A flat button that is not hovered counts as not raised. This also keeps the dividing
            // line off its menu part further down.
            if (bflags & State_AutoRaise && !(bflags & State_MouseOver)) bflags &= ~State_Raised;
            State mflags = bflags;
            if (toolbutton->state & State_Sunken) {
                if (toolbutton->activeSubControls & SC_ToolButton) bflags |= State_Sunken;
                if (toolbutton->activeSubControls & SC_ToolButtonMenu) mflags |= State_Sunken;
            }
            QStyleOption tool(0);
            tool.palette = toolbutton->palette;
            if (toolbutton->subControls & SC_ToolButton) {
                tool.rect = button;
                tool.state = bflags;
                // Goes through drawPrimitive() with the widget, which is where the fade between
                // states is noticed and started.
                drawPrimitive(PE_PanelButtonTool, &tool, painter, widget);
            }
            QStyleOptionToolButton label = *toolbutton;
            // The label gets the panel's text colours whatever palette the button has;
            // "highlightWidget" then turns its text red.
            label.palette = panelPalette(option->palette, isLightColoredPanel(widget));
            if (widget && widget->property("highlightWidget").toBool())
                label.palette.setColor(QPalette::ButtonText, Qt::red);
            const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
            label.rect = button.adjusted(fw, fw, -fw, -fw);
            drawControl(CE_ToolButtonLabel, &label, painter, widget);
            // The button has a menu part of its own: it gets a dividing line and a shade when
            // pressed, checked or raised, and its arrow in any state.
            if (toolbutton->subControls & SC_ToolButtonMenu) {
                tool.state = mflags;
                tool.rect = menuarea.adjusted(1, 1, -1, -1);
                if (mflags & (State_Sunken | State_On | State_Raised)) {
                    painter->setPen(Qt::gray);
                    const QRect& r = tool.rect;
                    painter->drawLine(QPointF(r.x() - 0.5, r.y() + 2.5),
                                      QPointF(r.x() - 0.5, r.y() + r.height() - 2.5));
                    const QRect shaded = r.adjusted(0, -1, 1, 1);
                    if (mflags & State_Sunken)
                        painter->fillRect(shaded, QColor(0, 0, 0, 50));
                    else if (mflags & State_MouseOver)
                        painter->fillRect(shaded, QColor(255, 255, 255, 50));
                }
                tool.rect = tool.rect.adjusted(2, 2, -2, -2);
                // The arrow is drawn as a primitive, so it passes the panel test again and ends in
                // StyleHelper::drawArrow().
                drawPrimitive(PE_IndicatorArrowDown, &tool, painter, widget);
            } else if (toolbutton->features & QStyleOptionToolButton::HasMenu && widget &&
                       !widget->property("noArrow").toBool()) {
                // A button that merely has a menu gets a small arrow in its lower right corner,
                // unless "noArrow" is set. For a button of 24 by 24 at 0, 0 the arrow's square of
                // 6 starts at 15, 14.
                const QRect ir = toolbutton->rect.adjusted(1, 1, -1, -1);
                QStyleOptionToolButton newBtn = *toolbutton;
                newBtn.palette = panelPalette(option->palette);
                newBtn.rect = QRect(ir.right() - 7, ir.height() - 8, 6, 6);
                drawPrimitive(PE_IndicatorArrowDown, &newBtn, painter, widget);
            }
        }
        break;
    case CC_ComboBox:
        if (const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            painter->save();
            // A box with neither text nor icon is drawn as disabled, both its background and its
            // arrow, though the widget may be enabled.
            const bool isEmpty = cb->currentText.isEmpty() && cb->currentIcon.isNull();
            const bool reverse = option->direction == Qt::RightToLeft;
            const bool drawborder = !(widget && widget->property("hideborder").toBool());
            const bool drawleftborder = widget && widget->property("drawleftborder").toBool();
            // Mind the negation: setting the property "alignarrow" to true makes this false, and
            // the arrow then follows the text instead of standing at the edge.
            const bool alignarrow = !(widget && widget->property("alignarrow").toBool());
            if (drawborder) {
                drawButtonSeparator(painter, rect, reverse);
                if (drawleftborder)
                    drawButtonSeparator(painter, rect.adjusted(0, 0, -rect.width() + 2, 0),
                                        reverse);
            }
            QStyleOption toolbutton = *option;
            if (isEmpty) toolbutton.state &= ~(State_Enabled | State_Sunken);
            painter->save();
            if (drawborder) {
                const int leftClipAdjust = drawleftborder ? 2 : 0;
                // Keeps the hover and pressed fill off the two pixels of the separator on the
                // right, and on the left if there is one. The inner save and restore ends the
                // clipping before the arrow is drawn.
                painter->setClipRect(toolbutton.rect.adjusted(leftClipAdjust, 0, -2, 0));
            }
            drawPrimitive(PE_PanelButtonTool, &toolbutton, painter, widget);
            painter->restore();
            const int menuButtonWidth = 12;
            const int left = !reverse ? rect.right() - menuButtonWidth : rect.left();
            const int right = !reverse ? rect.right() : rect.left() + menuButtonWidth;
            // Settles the arrow's size and height; its horizontal place is replaced in both
            // branches below.
            QRect arrowRect((left + right) / 2 + (reverse ? 6 : -6), rect.center().y() - 3, 9, 9);
            if (alignarrow) {
                arrowRect.moveLeft(!reverse ? rect.right() - 12 : rect.left() + 12);
            } else {
                const int labelwidth = option->fontMetrics.horizontalAdvance(cb->currentText);
                if (reverse)
                    arrowRect.moveLeft(qMax(rect.width() - labelwidth - menuButtonWidth - 2, 4));
                else
                    arrowRect.moveLeft(qMin(labelwidth + menuButtonWidth - 2, rect.width() - 16));
            }
            if (option->state & State_On)
                arrowRect.translate(
                    QProxyStyle::pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                    QProxyStyle::pixelMetric(PM_ButtonShiftVertical, option, widget));
            QStyleOption arrowOpt = *option;
            arrowOpt.rect = arrowRect;
            if (isEmpty) arrowOpt.state &= ~(State_Enabled | State_Sunken);
            // A list that pops up over the box is shown by two arrows, up and down. The second
            // shift starts from the first, so they lie 3 above and 3 below the middle.
            if (styleHint(SH_ComboBox_Popup, option, widget)) {
                arrowOpt.rect.translate(0, -3);
                drawPrimitive(PE_IndicatorArrowUp, &arrowOpt, painter, widget);
                arrowOpt.rect.translate(0, 6);
                drawPrimitive(PE_IndicatorArrowDown, &arrowOpt, painter, widget);
            } else {
                drawPrimitive(PE_IndicatorArrowDown, &arrowOpt, painter, widget);
            }
            painter->restore();
        }
        break;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        break;
    }
}
