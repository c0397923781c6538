// The proxy action mirrors its current action and passes triggering and
// checking on to it.
#include <QtWidgets/QAction>

#include "framework/utils/proxyaction.h"
#include "qttest.h"

using Utils::ProxyAction;

// Each slot builds its own proxy and targets, so nothing carries over from one slot to the next.
// The targets live on the stack and the proxy only points at them.
class ProxyActionTest : public QObject {
    Q_OBJECT

  private slots:
    void mirrorsAndForwards() {
        ProxyAction proxy;
        QVERIFY(!proxy.isEnabled());
        QAction target("Target");
        target.setCheckable(true);
        target.setChecked(true);
        // The spy is attached before the first setAction, so it sees both calls. Setting the same
        // target again must stay silent, hence a count of 1.
        QSignalSpy current(&proxy, &ProxyAction::currentActionChanged);
        proxy.setAction(&target);
        proxy.setAction(&target);
        QCOMPARE(current.count(), 1);
        QVERIFY(proxy.isEnabled());
        QVERIFY(proxy.isCheckable());
        QVERIFY(proxy.isChecked());

        QSignalSpy fired(&target, &QAction::triggered);
        proxy.trigger(); // a checkable action toggles, then triggers
        QVERIFY(!target.isChecked());
        QCOMPARE(fired.count(), 1);

        // Changes of the target arrive once control is back in the event loop.
        target.setEnabled(false);
        target.setVisible(false);
        target.setChecked(true);
        // Nothing has run the event loop yet, so the proxy still shows the old state. QTRY_VERIFY
        // below spins the loop, and the visible and checked states must have arrived by the same
        // moment as the enabled state.
        QVERIFY(proxy.isEnabled());
        QTRY_VERIFY(!proxy.isEnabled());
        QVERIFY(!proxy.isVisible());
        QVERIFY(proxy.isChecked());
        // Text follows only with UpdateText.
        target.setText("Renamed");
        // Pending updates are delivered first, so an empty text means the text was not followed,
        // not that it was merely late.
        QApplication::processEvents();
        QCOMPARE(proxy.text(), QString());
    }

    void hideWithoutAction() {
        ProxyAction proxy;
        QAction target;
        proxy.setAction(&target);
        // The attribute matters at the next step, when the proxy loses its action. Removing it
        // afterwards does not bring the proxy back: it stays hidden and disabled.
        proxy.setAttribute(ProxyAction::Hide);
        proxy.setAction(nullptr);
        QVERIFY(!proxy.isVisible());
        QVERIFY(!proxy.isEnabled());
        proxy.removeAttribute(ProxyAction::Hide);
        QVERIFY(!proxy.isVisible());
        QVERIFY(!proxy.isEnabled());
        // A destroyed target counts as none.
        {
            QAction gone;
            proxy.setAction(&gone);
            QVERIFY(proxy.isEnabled());
        }
        // The target died at the end of the block above, so the current action is already null.
        // Setting null again is therefore no change and emits nothing.
        QSignalSpy current(&proxy, &ProxyAction::currentActionChanged);
        proxy.setAction(nullptr);
        QCOMPARE(current.count(), 0);
        QCOMPARE(proxy.action(), nullptr);
    }

    void initializeCopiesPresentationOnly() {
        ProxyAction proxy;
        QAction source("&Source");
        source.setToolTip("Tip");
        source.setStatusTip("Status");
        source.setEnabled(true);
        // Texts are copied, but the source does not become the current action. The proxy stays
        // disabled although the source is enabled.
        proxy.initialize(&source);
        QCOMPARE(proxy.text(), QString("&Source"));
        QCOMPARE(proxy.toolTip(), QString("Tip"));
        QCOMPARE(proxy.statusTip(), QString("Status"));
        QVERIFY(!proxy.isEnabled());
        QCOMPARE(proxy.action(), nullptr);
        proxy.showShortcutInToolTip(true);
        proxy.setShortcut(QKeySequence("Ctrl+O"));
        QCOMPARE(proxy.toolTip(),
                 QString("Tip <span style=\"color: gray; font-size: small\">Ctrl+O</span>"));
    }

    void withIcon() {
        QAction source("Plain");
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        const QIcon icon(pixmap);
        ProxyAction* proxy = ProxyAction::withIcon(&source, icon);
        // The source is the Qt parent and deletes the proxy when it goes out of scope, so there is
        // no delete here.
        QCOMPARE(proxy->parent(), &source);
        QCOMPARE(proxy->action(), &source);
        QCOMPARE(proxy->text(), QString("Plain"));
        QVERIFY(!proxy->icon().isNull());
    }
};

ORVIK_QT_TEST(ProxyActionTest)
#include "proxyaction_test.moc"
