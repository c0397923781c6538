#include "common/loadingindicator.h"

#include "common/loadingindicatoreventhandler.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

LoadingIndicator::LoadingIndicator(QWidget* host, const QString& text, int delay)
    : host(host), delay(delay), eventHandler(new LoadingIndicatorEventHandler(this)) {
    host->installEventFilter(eventHandler);

    overlay = new QFrame(host, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    overlay->setFrameShape(QFrame::Panel);
    overlay->setFrameShadow(QFrame::Plain);
    overlay->setMinimumWidth(200);
    overlay->setAutoFillBackground(false);
    overlay->setWindowOpacity(0.9);
    label = new QLabel(overlay);
    progressBar = new QProgressBar(overlay);
    progressBar->setFixedWidth(195);
    auto* layout = new QVBoxLayout(overlay);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addWidget(progressBar, 0, Qt::AlignCenter);
    overlay->adjustSize();
    overlay->hide();

    label->setText(text);
    progressBar->setMaximum(0);
    progressBar->setValue(0);

    delayTimer.setSingleShot(true);
    QObject::connect(&delayTimer, &QTimer::timeout, [this] { showOverlay(); });
}

LoadingIndicator::~LoadingIndicator() {
    // The host may still deliver events while it is being torn down, and an
    // overlay still shown must not leave the wait cursor behind.
    if (loading && !delayTimer.isActive()) QApplication::restoreOverrideCursor();
    if (host) host->removeEventFilter(eventHandler);
    eventHandler->deleteLater();
}

void LoadingIndicator::setText(const QString& text) {
    label->setText(text);
}

void LoadingIndicator::setMaximum(int maximum) {
    progressBar->setMaximum(maximum);
}

void LoadingIndicator::setValue(int value) {
    progressBar->setValue(value);
}

void LoadingIndicator::showOverlay() {
    if (!loading) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the host disables the overlay too, being its child.
    host->setEnabled(false);
    overlay->setEnabled(true);
    overlay->show();
}

void LoadingIndicator::setLoading(bool on, const QString& text) {
    if (!text.isEmpty()) label->setText(text);
    if (on == loading) return;
    loading = on;
    if (on) {
        centerOverlay();
        delayTimer.start(delay);
        return;
    }
    if (delayTimer.isActive()) {
        // The overlay never appeared: nothing to undo.
        delayTimer.stop();
        return;
    }
    overlay->hide();
    QApplication::restoreOverrideCursor();
    host->setEnabled(true);
}

void LoadingIndicator::centerOverlay() {
    const QPoint centre =
        host->mapToGlobal(QPoint((host->width() - 1) / 2, (host->height() - 1) / 2));
    overlay->move(centre - QPoint(overlay->width() / 2, overlay->height() / 2));
}
