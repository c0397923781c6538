#include "framework/utils/fadingindicator.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

#include "framework/utils/fadingindicator_p.h"
#include "framework/utils/stylehelper.h"

namespace Utils {
namespace Internal {

FadingIndicatorPrivate::FadingIndicatorPrivate(QWidget* parent, int fontPixelSize)
    : QWidget(parent), m_effect(new QGraphicsOpacityEffect(this)), m_label(new QLabel) {
    // Just below 1.0: an effect at full opacity would be skipped while
    // painting, and the fade would start with a jump.
    m_effect->setOpacity(0.999);
    setGraphicsEffect(m_effect);
    QFont font = m_label->font();
    font.setPixelSize(fontPixelSize);
    m_label->setFont(font);
    // The text shows in the window colour on a plate in the window-text colour.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Window));
    m_label->setPalette(pal);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
}

void FadingIndicatorPrivate::setText(const QString& text) {
    m_pixmap = QPixmap();
    m_label->setText(text);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    centreOnParent();
}

void FadingIndicatorPrivate::setPixmap(const QString& fileName) {
    m_label->hide();
    m_pixmap.load(StyleHelper::imageFileForScreen(fileName));
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    const qreal ratio = m_pixmap.devicePixelRatio();
    resize(int(std::lround(m_pixmap.width() / ratio)), int(std::lround(m_pixmap.height() / ratio)));
    centreOnParent();
}

void FadingIndicatorPrivate::centreOnParent() {
    if (QWidget* owner = parentWidget()) move(owner->rect().center() - rect().center());
}

void FadingIndicatorPrivate::run(int ms) {
    show();
    raise();
    // Bound to this widget: a timer of a deleted indicator never fires.
    QTimer::singleShot(ms, this, &FadingIndicatorPrivate::fadeAway);
}

void FadingIndicatorPrivate::fadeAway() {
    auto* animation = new QPropertyAnimation(m_effect, "opacity", this);
    animation->setDuration(200);
    animation->setEndValue(0.0);
    connect(animation, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FadingIndicatorPrivate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_pixmap.isNull()) {
        p.drawPixmap(rect(), m_pixmap);
        return;
    }
    p.setBrush(palette().color(QPalette::WindowText));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, width(), height()), 15, 15);
}

} // namespace Internal

namespace FadingIndicator {

namespace {
QPointer<Internal::FadingIndicatorPrivate> lastText;
QPointer<Internal::FadingIndicatorPrivate> lastPixmap;
} // namespace

void showText(QWidget* parent, const QString& text, TextSize size) {
    delete lastText.data();
    auto* indicator = new Internal::FadingIndicatorPrivate(parent, size == SmallText ? 22 : 45);
    lastText = indicator;
    indicator->setText(text);
    indicator->run(2500);
}

void showPixmap(QWidget* parent, const QString& pixmap) {
    delete lastPixmap.data();
    auto* indicator = new Internal::FadingIndicatorPrivate(parent, 45);
    lastPixmap = indicator;
    indicator->setPixmap(pixmap);
    indicator->run(300);
}

} // namespace FadingIndicator
} // namespace Utils
