/*
 * Paints a side bar button by hand and fades its highlight as the pointer enters and leaves.
 * event() animates the fader property, whose setter asks for a repaint, and paintEvent() turns the
 * value into the strength of the hover highlight. Icon, heading and subtitle are placed by font
 * metrics and by dynamic properties of the default action; sizeHint() reads the same properties,
 * so its sums have to change together with the drawing positions. The overlay painter and the
 * subtitle splitter are static and work without a button.
 */
#include "framework/fancytoolbutton.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QRegularExpression>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QAction>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include <cmath>

#include "framework/utils/stringutils.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/tooltip/tooltip.h"

using Utils::Theme;

namespace Core::Internal {

namespace {
Theme* theme() {
    return Utils::applicationTheme();
}

// paintEvent() and sizeHint() both take their fonts from here, so text is measured at the size in
// which it is drawn.
QFont sideBarFont(QFont font, bool bold) {
    font.setPointSizeF(StyleHelper::sideBarFontSize());
    if (bold) font.setWeight(75);
    return font;
}
} // namespace

FancyToolButton::FancyToolButton(QAction* action, QWidget* parent) : QToolButton(parent) {
    setDefaultAction(action);
    // setDefaultAction() takes over text, icon and enabled state but not the action's visibility,
    // which is therefore followed by hand.
    connect(action, &QAction::changed, this, &FancyToolButton::actionChanged);
    // The signal reports later changes only; this call applies the visibility the action has now.
    actionChanged();
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool FancyToolButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
        // No start value is set, so the animation begins at the current fader: a pointer that
        // leaves when the fade-in has reached 0.4 fades out from 0.4, without a jump.
        auto* animation = new QPropertyAnimation(this, "fader");
        animation->setDuration(125);
        animation->setEndValue(e->type() == QEvent::Enter ? 1.0 : 0.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        // Returning here keeps the event from QToolButton, whose own enter and leave handling does
        // not run.
        return false;
    }
    case QEvent::ToolTip: {
        auto* he = static_cast<QHelpEvent*>(e);
        Utils::ToolTip::show(mapToGlobal(he->pos()), toolTip(), this);
        return true;
    }
    default:
        return QToolButton::event(e);
    }
}

// The strip is rendered once per size and then taken from the pixmap cache, so equally large areas
// share one picture.
void FancyToolButton::hoverOverlay(QPainter* painter, const QRect& spanRect) {
    const QSize logicalSize = spanRect.size();
    const QString cacheKey =
        QLatin1String("static void Core::Internal::FancyToolButton::hoverOverlay(QPainter*, "
                      "const QRect&)") +
        QString::number(logicalSize.width()) + QLatin1Char('x') +
        QString::number(logicalSize.height());
    QPixmap overlay;
    if (!QPixmapCache::find(cacheKey, &overlay)) {
        const int dpr = painter->device()->devicePixelRatio();
        // Allocated in device pixels and then given the ratio, so that the painting below can stay
        // in logical units: 70x50 at ratio 2 is 140x100 pixels, still addressed as 70x50.
        overlay = QPixmap(logicalSize * dpr);
        overlay.fill(Qt::transparent);
        overlay.setDevicePixelRatio(dpr);
        const QColor hoverColor = theme()->color(Theme::FancyToolButtonHoverColor);
        const QRect rect(QPoint(), logicalSize);
        QPainter p(&overlay);
        QLinearGradient grad(rect.topLeft(), rect.topRight());
        grad.setColorAt(0, Qt::transparent);
        grad.setColorAt(0.5, hoverColor);
        grad.setColorAt(1, Qt::transparent);
        p.fillRect(rect, grad);
        p.setPen(QPen(grad, 1.0));
        p.drawLine(QPointF(0.5, 0.5), QPointF(rect.width() - 0.5, 0.5));
        p.drawLine(QPointF(0.5, rect.height() - 0.5),
                   QPointF(rect.width() - 0.5, rect.height() - 0.5));
        p.end();
        QPixmapCache::insert(cacheKey, overlay);
    }
    painter->drawPixmap(spanRect.topLeft(), overlay);
}

// Returns exactly two entries, since paintEvent() reads both by index; the second is empty if
// everything fits on one line. Otherwise the break moves left from the last white space until the
// first part fits, but only while the rest still fits the second line. With ten equally wide
// characters to a line, "release build static" first breaks before "static"; a break before
// "build" would put 12 characters on the second line, so the first break stays and "release build"
// is elided.
QStringList FancyToolButton::subtitleLines(const QString& subtitle, const QFontMetrics& metrics,
                                           int availableWidth) {
    if (metrics.horizontalAdvance(subtitle) <= availableWidth) return {subtitle, QString()};
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int splitPos = -1;
    int searchFrom = subtitle.size();
    for (;;) {
        // The last match that starts before searchFrom.
        QRegularExpressionMatch last;
        QRegularExpressionMatchIterator it = space.globalMatch(subtitle);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= searchFrom) break;
            last = m;
        }
        if (!last.hasMatch()) break;
        const int candidate = last.capturedStart() + last.capturedLength();
        if (metrics.horizontalAdvance(subtitle.mid(candidate)) > availableWidth) break;
        splitPos = candidate;
        // White space at position 0 has no text before it, so the search ends there too.
        if (last.capturedStart() == 0 ||
            metrics.horizontalAdvance(subtitle.left(last.capturedStart())) <= availableWidth)
            break;
        searchFrom = last.capturedStart();
    }
    if (splitPos >= 0) {
        return {
            metrics.elidedText(subtitle.left(splitPos).trimmed(), Qt::ElideRight, availableWidth),
            subtitle.mid(splitPos)};
    }
    // No usable break, as with one long word: the first line shows its start and the second its
    // end. For 20 letters at ten characters to a line, the first takes 9 and an ellipsis; 11
    // remain, and two are dropped from their front so that an ellipsis and the last 9 fit.
    const QString first = metrics.elidedText(subtitle, Qt::ElideRight, availableWidth);
    QString second = subtitle.mid(Utils::commonPrefix({first, subtitle}).size());
    const QChar ellipsis(0x2026);
    // Without the limit of three characters, a width too small for the ellipsis itself would keep
    // the loop running on an empty string.
    while (metrics.horizontalAdvance(ellipsis + second) > availableWidth && second.size() > 3)
        second.remove(0, 1);
    return {first, ellipsis + second};
}

void FancyToolButton::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QRect rect(0, 0, w, h);
    const bool flat = theme()->flag(Theme::FlatToolBars);

    // Pressed and checked buttons skip the hover layer even while the fader is above 0 and get the
    // selected look instead.
    if (m_fader > 0 && isEnabled() && !isDown() && !isChecked()) {
        painter.save();
        if (flat) {
            QColor hoverColor = theme()->color(Theme::FancyToolButtonHoverColor);
            // Scales the theme's own alpha: at fader 0.5 an alpha of 40 becomes 20.
            hoverColor.setAlpha(int(m_fader * hoverColor.alpha()));
            painter.fillRect(rect, hoverColor);
        } else {
            painter.setOpacity(m_fader);
            hoverOverlay(&painter, rect);
        }
        painter.restore();
    } else if (isDown() || isChecked()) {
        painter.save();
        const QColor selected = theme()->color(Theme::FancyToolButtonSelectedColor);
        if (flat) {
            painter.fillRect(rect, selected);
        } else {
            QLinearGradient grad(rect.topLeft(), rect.topRight() - QPoint(1, 0));
            grad.setColorAt(0, Qt::transparent);
            grad.setColorAt(0.5, selected);
            grad.setColorAt(1, Qt::transparent);
            painter.fillRect(rect, grad);
            painter.setPen(QPen(grad, 1.0));
            const QLineF top(0.5, 0.5, w - 0.5, 0.5);
            const QLineF second(0.5, 1.5, w - 0.5, 1.5);
            const QLineF bottom(0.5, h - 0.5, w - 0.5, h - 0.5);
            // The gradient pen is translucent, so a second pass over the same line deepens it.
            painter.drawLine(top);
            painter.drawLine(top);
            painter.drawLine(second);
            painter.drawLine(bottom);
            painter.drawLine(bottom);
        }
        painter.restore();
    }

    const QIcon::Mode iconMode = !isEnabled()
                                     ? QIcon::Disabled
                                     : ((isDown() || isChecked()) ? QIcon::Active : QIcon::Normal);
    QRect iconRect(0, 0, 34, 34);
    const bool titled = defaultAction() && defaultAction()->property("titledAction").toBool();
    if (!titled) {
        iconRect.moveCenter(QPoint((w - 1) / 2, (h - 1) / 2));
        StyleHelper::drawIconWithShadow(icon(), iconRect, &painter, iconMode);
        return;
    }
    // From here on defaultAction() is not null, because titled requires it.
    const QFont normalFont = sideBarFont(painter.font(), false);
    const QFont boldFont = sideBarFont(painter.font(), true);
    const int lineHeight = QFontMetrics(boldFont).height();
    const QString heading = defaultAction()->property("heading").toString();
    const int extra = heading.isNull() ? 0 : lineHeight + 4;
    // Centres the icon in the height left by the texts. With h = 100 and a line height of 14, the
    // two subtitle lines take 32, which puts the centre at 33; a heading adds 18 and moves it down
    // to 42.
    const int centreY = ((h - 1) - 2 * (lineHeight + 2) + extra) / 2;
    iconRect.moveCenter(QPoint((w - 1) / 2, centreY));
    StyleHelper::drawIconWithShadow(icon(), iconRect, &painter, iconMode);

    painter.setFont(normalFont);
    painter.setPen(isEnabled() ? theme()->color(Theme::PanelTextColorLight)
                               : theme()->color(Theme::IconsDisabledColor));
    const QString elidedHeading =
        QFontMetrics(normalFont).elidedText(heading, Qt::ElideMiddle, w - 6);
    // In the same example the heading starts at 42 - 17 - 14 - 3 = 8 and ends just above the icon.
    painter.drawText(QRect(0, centreY - 17 - lineHeight - 3, w, lineHeight), Qt::AlignCenter,
                     elidedHeading);

    painter.setFont(boldFont);
    const QStringList lines = subtitleLines(defaultAction()->property("subtitle").toString(),
                                            QFontMetrics(boldFont), w - 6);
    painter.setPen(isEnabled() ? theme()->color(Theme::FancyTabWidgetEnabledUnselectedTextColor)
                               : theme()->color(Theme::FancyTabWidgetDisabledUnselectedTextColor));
    // With its centre at 42 the icon spans 26 to 59, and the subtitle starts at 63.
    const int lineY = (iconRect.top() + iconRect.bottom()) / 2 + 21;
    for (int i = 0; i < 2; ++i)
        if (!lines.at(i).isEmpty())
            painter.drawText(QRect(0, lineY + i * lineHeight, w, lineHeight), Qt::AlignCenter,
                             lines.at(i));

    // Untitled buttons have returned above, so the arrow belongs to titled ones only.
    if (isEnabled() && !icon().isNull()) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(QPoint(w - 16, 0), QPoint(w - 9, h - 1));
        StyleHelper::drawArrow(QStyle::PE_IndicatorArrowRight, &painter, &option);
    }
}

QSize FancyToolButton::sizeHint() const {
    qreal w = qMax(iconSize().width(), 64);
    qreal h = qMax(iconSize().height(), 38);
    if (defaultAction() && defaultAction()->property("titledAction").toBool()) {
        const int lineHeight = QFontMetrics(sideBarFont(font(), true)).height();
        h += 10;
        if (!defaultAction()->property("heading").toString().isEmpty()) h += lineHeight + 2;
        // Room for two subtitle lines is reserved even if the text needs one. With a line height
        // of 14 and an icon no taller than 38, a button with a heading asks for 38 + 10 + 16 + 30
        // = 94.
        h += 2 * lineHeight + 2;
    }
    return QSize(int(std::lround(w)), int(std::lround(h)));
}

// Lets a layout that is short of space squeeze the button far below its size hint.
QSize FancyToolButton::minimumSizeHint() const {
    return QSize(8, 8);
}

void FancyToolButton::actionChanged() {
    if (QAction* action = defaultAction()) setVisible(action->isVisible());
}

} // namespace Core::Internal
