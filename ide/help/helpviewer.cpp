/*
 * Shows help documents in a web view whose requests go through a network manager built on the help
 * engine. The constructor fixes the web settings, joins the page's actions to the view's signals
 * and sets the page zoom for the screen; after that the same zoom call changes the text size
 * alone. The zoom keys and the wheel end in setTextZoom, while changes to the Copy, Back and
 * Forward actions pass through actionChanged and leave as signals.
 */
#include "help/helpviewer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtHelp/QHelpEngine>
#include <QtNetwork/QNetworkReply>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWidgets/QAction>
#include <QtWidgets/QShortcut>

#include <algorithm>
#include <cmath>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "help/helpnetworkaccessmanager.h"
#include "preferences/preferencesdata.h"

HelpViewer::HelpViewer(QHelpEngine* engine, QWidget* parent) : QWebView(parent), m_engine(engine) {
    QWebSettings* web = settings();
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    // The documents come only from the help collection and the program's
    // resources (the handler refuses every other scheme); MathJax loads its
    // parts across those two origins.
    web->setAttribute(QWebSettings::WebSecurityEnabled, false);
    web->setAttribute(QWebSettings::AllowRunningInsecureContent, true);
    web->setFontFamily(QWebSettings::StandardFont, systemGeneralFont().family());
    web->setFontFamily(QWebSettings::FixedFont, PreferencesData::defaultEditorFont(10).family());

    // The manager is a child of the view and goes with it. Its finished signal is passed on
    // without the reply, so listeners learn only that some request has ended.
    auto* manager = new HelpNetworkAccessManager(engine, this);
    connect(manager, &QNetworkAccessManager::finished, this, &HelpViewer::networkReplyFinished);
    page()->setNetworkAccessManager(manager);

    for (QWebPage::WebAction hidden : {QWebPage::DownloadLinkToDisk, QWebPage::DownloadImageToDisk,
                                       QWebPage::OpenImageInNewWindow, QWebPage::Reload})
        pageAction(hidden)->setVisible(false);

    for (QWebPage::WebAction watched : {QWebPage::Copy, QWebPage::Back, QWebPage::Forward})
        connect(pageAction(watched), &QAction::changed, this, &HelpViewer::actionChanged);
    connect(
        page(), &QWebPage::linkHovered, this,
        [this](const QString& link, const QString&, const QString&) { emit highlighted(link); });
    connect(this, &QWebView::urlChanged, this, &HelpViewer::sourceChanged);

    setAcceptDrops(false);

    // The shortcut works only while the view or a child of it has the focus, so F4 stays free for
    // other parts of the window.
    auto* runSelection = new QShortcut(QKeySequence(tr("F4")), this);
    runSelection->setContext(Qt::WidgetWithChildrenShortcut);
    connect(runSelection, &QShortcut::activated, this,
            [this] { CommandAction::instance()->executeCommand(selectedText(), false, false); });

    const QScreen* screen = QGuiApplication::primaryScreen();
    setZoomFactor(zoomFactorForDpi(screen ? screen->logicalDotsPerInch() : 96));
    // From here on the zoom keys and the wheel change the text's size only:
    // the page keeps the screen's factor set above, which the web view's own
    // text-size call would put back to 1 (on a screen of 144 dots per inch
    // the reset key would then show the page smaller than it came up).
    web->setAttribute(QWebSettings::ZoomTextOnly, true);
}

// Reads the text multiplier, not the screen's factor, because the constructor leaves ZoomTextOnly
// set. Turning that attribute off would make this and setTextZoom act on the whole page.
double HelpViewer::textZoom() const {
    return zoomFactor();
}

void HelpViewer::setTextZoom(double multiplier) {
    setZoomFactor(multiplier);
}

// Factors below 1.25 count as 1, so slightly denser screens keep the plain size: 110 dots per inch
// gives 1.146 and so 1.0, 120 gives exactly 1.25 and 144 gives 1.5.
double HelpViewer::zoomFactorForDpi(double dpi) {
    const double factor = dpi / 96.0;
    return factor < 1.25 ? 1.0 : factor;
}

void HelpViewer::setSource(const QUrl& url) {
    load(url);
}

// Tries the collection's HomePage, then its DefaultHomePage. The last test covers both a missing
// engine and a default that is stored but empty; each ends at about:blank.
void HelpViewer::home() {
    QString homePage;
    if (m_engine) {
        homePage = m_engine->customValue(QStringLiteral("HomePage")).toString();
        if (homePage.isEmpty())
            homePage =
                m_engine
                    ->customValue(QStringLiteral("DefaultHomePage"), QStringLiteral("about:blank"))
                    .toString();
    }
    setSource(QUrl(homePage.isEmpty() ? QStringLiteral("about:blank") : homePage));
}

void HelpViewer::backward() {
    back();
}

// One slot serves three actions and tells them apart by sender(), so it does nothing when called
// directly. QAction::changed also fires for changes other than the enabled state, so listeners may
// get the same value twice.
void HelpViewer::actionChanged() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    if (action == pageAction(QWebPage::Copy))
        emit copyAvailable(action->isEnabled());
    else if (action == pageAction(QWebPage::Back))
        emit backwardAvailable(action->isEnabled());
    else if (action == pageAction(QWebPage::Forward))
        emit forwardAvailable(action->isEnabled());
}

// The multiplier moves in tenths; rounding keeps nine steps up from 1.0 at
// exactly 1.9 rather than a sum of binary fractions.
void HelpViewer::zoomIn(int steps) {
    // Stops at twice the normal text size: from 1.9, three steps give 2.2, which is cut to 2.0.
    setTextZoom(std::min(2.0, std::round((textZoom() + steps / 10.0) * 10) / 10));
}

// Stops at half the normal text size, so the multiplier never reaches zero however many steps are
// asked for.
void HelpViewer::zoomOut(int steps) {
    setTextZoom(std::max(0.5, std::round((textZoom() - steps / 10.0) * 10) / 10));
}

void HelpViewer::resetZoom() {
    setTextZoom(1.0);
}

// The zoom keys need Control alone, while the copy test accepts further modifiers beside it. The
// event goes on to the web view in every case, so its own keys keep working.
void HelpViewer::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_C && (modifiers & Qt::ControlModifier)) {
        if (!selectedText().isEmpty()) triggerPageAction(QWebPage::Copy);
    } else if (modifiers == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Equal)
            zoomIn(1);
        else if (event->key() == Qt::Key_Minus)
            zoomOut(1);
        else if (event->key() == Qt::Key_0)
            resetZoom();
    }
    QWebView::keyPressEvent(event);
}

// A wheel notch is 120 units, so a delta of 240 moves the text two steps. The event is accepted
// and kept from the base class, or the page would scroll while it zooms.
void HelpViewer::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn(delta / 120);
        else if (delta < 0)
            zoomOut(-delta / 120);
        event->accept();
        return;
    }
    QWebView::wheelEvent(event);
}

// The extra buttons are used up here; the other buttons must reach the web view, which follows
// links on release.
void HelpViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::XButton1) {
        triggerPageAction(QWebPage::Back);
        return;
    }
    if (event->button() == Qt::XButton2) {
        triggerPageAction(QWebPage::Forward);
        return;
    }
    QWebView::mouseReleaseEvent(event);
}
