#include "help/ovtooltip.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtHelp/QHelpEngine>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QToolTip>

#include "help/helpviewer.h"

OVToolTip& OVToolTip::instance() {
    // Made after the application object; deleted with it, before the
    // widgets' own teardown.
    static OVToolTip* window = [] {
        auto* made = new OVToolTip;
        qAddPostRoutine([] { delete &instance(); });
        return made;
    }();
    return *window;
}

OVToolTip::OVToolTip() {
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    setWindowTitle(QStringLiteral("ORVIK %1.%2").arg(26).arg(1) + QStringLiteral(" Help"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setUpdatesEnabled(false);
    resize(600, 100);
    setUpdatesEnabled(true);
    hide();
}

void OVToolTip::setHelpEngine(QHelpEngine* engine) {
    OVToolTip& window = instance();
    if (window.m_viewer) return;
    window.m_viewer = new HelpViewer(engine);
    window.setCentralWidget(window.m_viewer);
    // The viewer reads the engine's files: it goes with the engine, and the
    // next help page's engine gets a viewer of its own.
    connect(engine, &QObject::destroyed, &window, [&window] {
        window.hide();
        delete window.m_viewer;
        window.m_viewer = nullptr;
    });
    QWebFrame* frame = window.m_viewer->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAsNeeded);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAsNeeded);
}

void OVToolTip::showTip(const QUrl& url, const QPoint& position) {
    OVToolTip& window = instance();
    QToolTip::showText(QPoint(), QString());
    if (window.m_viewer) window.m_viewer->setSource(url);
    if (window.isHidden()) {
        window.resize(600, 400);
        window.move(position);
        window.show();
    }
    // The keyboard goes to the preview, so that Escape closes it: focus
    // within a window that is not active would leave the keys with the
    // window that asked for the preview.
    window.activateWindow();
    window.setFocus(Qt::OtherFocusReason);
}

void OVToolTip::hideTip() {
    instance().hide();
}

bool OVToolTip::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        hide();
    return QMainWindow::event(event);
}
