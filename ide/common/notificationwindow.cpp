#include "common/notificationwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QTimeLine>
#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QGraphicsBlurEffect>

namespace {

// Notices shown since the stack was last empty, and those of it that closed.
int openNoticeCount = 0;
int closedNoticeCount = 0;

const char* const kAppIcon = ":/images/orvik11_appicon.png";

// The notices not deleted yet. A notice belongs to no window of the
// program, so those still fading when the application ends are deleted as
// it ends, before its windows go.
QSet<NotificationWindow*>& liveNotices() {
    static QSet<NotificationWindow*> notices;
    return notices;
}

void deleteLiveNotices() {
    const QSet<NotificationWindow*> notices = liveNotices();
    for (NotificationWindow* notice : notices) delete notice;
}

QGraphicsBlurEffect* animationBlur(QObject* parent) {
    auto* blur = new QGraphicsBlurEffect(parent);
    blur->setBlurHints(QGraphicsBlurEffect::AnimationHint);
    return blur;
}

} // namespace

NotificationWindow::~NotificationWindow() {
    liveNotices().remove(this);
}

int NotificationWindow::openNotices() {
    return openNoticeCount;
}

int NotificationWindow::closedNotices() {
    return closedNoticeCount;
}

NotificationWindow::NotificationWindow(QWidget* parent) : QLabel(parent) {
    static const bool deletedAtTheEnd = (qAddPostRoutine(deleteLiveNotices), true);
    (void)deletedAtTheEnd;
    liveNotices().insert(this);
    setWindowIcon(QIcon(QString::fromLatin1(kAppIcon)));
    setWindowTitle(QStringLiteral("Notification"));
    setUpdatesEnabled(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowStaysOnTopHint);
    restOpacity = 0.7;
    hoverOpacity = 0.1;
    QPalette pal = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, QColor(QStringLiteral("black")));
        pal.setColor(group, QPalette::WindowText, QColor(QStringLiteral("white")));
    }
    setPalette(pal);
    setWindowOpacity(restOpacity);
    setFixedSize(100, 50);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    timeLine = new QTimeLine(1000, this);
    timeLine->setFrameRange(int(1000 * restOpacity), 0);
    connect(timeLine, &QTimeLine::frameChanged, this, qOverload<>(&QWidget::update));
    // A notice clicked during its fade is hidden, so its last frame is never
    // painted: the end of the time line releases it instead.
    connect(timeLine, &QTimeLine::finished, this, [this] {
        if (isHidden()) release();
    });
    setUpdatesEnabled(true);
}

void NotificationWindow::showNotification(const QString& text) {
    ++openNoticeCount;
    shownText = text;
    setText(QStringLiteral("<img src=\":images/orvik11_appicon.png\" width=16 height=16>"
                           "&nbsp;&nbsp;&nbsp;&nbsp;") +
            text);
    const QFontMetrics metrics(font());
    const int breaks = text.count(QLatin1Char('\n'));
    const int width = metrics.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0)) + 80;
    const int height = metrics.lineSpacing() * (breaks + 3);
    setFixedSize(width, height);
    const QRect desktop = QApplication::desktop()->geometry();
    const double W = desktop.width();
    const double H = desktop.height();
    const int x = int(0.99 * W - width);
    const int y = int(H - 2 * (H / 20) - (height + 10) * (openNoticeCount - 1));
    move(x, y);
    setWindowOpacity(restOpacity);
    show();
    QTimer::singleShot(5000, this, &NotificationWindow::startTimeline);
}

void NotificationWindow::countClosed() {
    if (counted) return;
    counted = true;
    if (openNoticeCount <= 1)
        --openNoticeCount;
    else
        ++closedNoticeCount;
    if (openNoticeCount == closedNoticeCount) openNoticeCount = closedNoticeCount = 0;
}

void NotificationWindow::release() {
    countClosed();
    hide();
    setUpdatesEnabled(false);
    deleteLater();
}

void NotificationWindow::startTimeline() {
    if (!isHidden()) {
        timeLine->start();
        return;
    }
    countClosed();
    deleteLater();
}

void NotificationWindow::paintEvent(QPaintEvent* event) {
    if (!updatesEnabled() || isHidden()) return;
    const int frame = timeLine->currentFrame();
    const int startFrame = timeLine->startFrame();
    if (frame < startFrame && !graphicsEffect()) setGraphicsEffect(animationBlur(this));
    if (frame >= 0 && frame < startFrame && windowOpacity() != 0) setWindowOpacity(frame / 1000.0);
    if (frame > 0) {
        QLabel::paintEvent(event);
        return;
    }
    release();
}

void NotificationWindow::mousePressEvent(QMouseEvent* event) {
    setWindowOpacity(0);
    hide();
    QLabel::mousePressEvent(event);
}

void NotificationWindow::enterEvent(QEvent* event) {
    setGraphicsEffect(animationBlur(this));
    setWindowOpacity(hoverOpacity);
    update();
    QLabel::enterEvent(event);
}

void NotificationWindow::leaveEvent(QEvent* event) {
    setGraphicsEffect(nullptr);
    setWindowOpacity(restOpacity);
    QLabel::leaveEvent(event);
}

void NotificationWindow::resizeEvent(QResizeEvent* event) {
    QBitmap mask(size());
    mask.fill(Qt::color1);
    if (!(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) {
        const int w = width() - 1;
        const int h = height() - 1;
        const QPoint hidden[] = {
            {0, 0},     {1, 0},     {2, 0},     {3, 0},     {0, 1},     {1, 1},         {0, 2},
            {0, 3},     {w - 3, 0}, {w - 2, 0}, {w - 1, 0}, {w, 0},     {w - 1, 1},     {w, 1},
            {w, 2},     {w, 3},     {0, h - 3}, {0, h - 2}, {0, h - 1}, {1, h - 1},     {0, h},
            {1, h},     {2, h},     {3, h},     {w, h - 3}, {w, h - 2}, {w - 1, h - 1}, {w, h - 1},
            {w - 3, h}, {w - 2, h}, {w - 1, h}, {w, h}};
        QPainter painter(&mask);
        painter.setPen(Qt::color0);
        for (const QPoint& p : hidden) painter.drawPoint(p);
    }
    setMask(mask);
    QLabel::resizeEvent(event);
}
