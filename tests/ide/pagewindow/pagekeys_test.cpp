// The page base's find keys: Ctrl+F and F3 act on the find window around
// the keyboard focus, found by walking up from the focus widget's parent;
// without one they do nothing. The help keys act only on an editor.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "../editor/editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "finddrawer/ovfindwindow.h"
#include "pages/orvikpage.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace {

const bool environmentReady = editor_test::prepareEnvironment();

class KeysPage : public OrvikPage {
  public:
    explicit KeysPage(MainWindow* window) : OrvikPage(window) {
        setPageName(QStringLiteral("Keys Page"));
    }
    Core::Id pageId() const override { return Core::Id("TestKeys"); }
};

} // namespace

class PageKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
    }
    void cleanupTestCase() { m_window.reset(); }

    void findKeysFollowTheFocus() {
        KeysPage page(m_window.get());
        auto* editor = new AbstractQsciScintilla;
        OVFindWindow window(editor, false);
        editor->setText(QStringLiteral("alpha beta alpha"));
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* drawer = window.findChild<QWidget*>(QStringLiteral("findDrawer"));
        auto* find = window.findChild<QLineEdit*>(QStringLiteral("findField"));
        QVERIFY(find);

        // Nothing has the focus inside a find window: nothing happens.
        QLineEdit outside;
        outside.show();
        outside.activateWindow();
        outside.setFocus();
        QTRY_VERIFY(outside.hasFocus());
        QCOMPARE(OrvikPage::focusedFindWindow(), nullptr);
        page.doFind();
        page.doFindNext();
        QVERIFY(find->text().isEmpty());
        // The focus widget itself is not tested: the window's own focus finds
        // nothing either.
        window.activateWindow();
        window.setFocus();
        QTRY_VERIFY(window.hasFocus());
        QCOMPARE(OrvikPage::focusedFindWindow(), nullptr);

        // From the editor, F3 with an empty search opens the drawer seeded
        // with the word at the caret, finds the next match and gives the
        // editor the focus back.
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->setCursorPosition(0, 2);
        QCOMPARE(OrvikPage::focusedFindWindow(), static_cast<FindDrawerAccess*>(&window));
        page.doFindNext();
        QCOMPARE(find->text(), QStringLiteral("alpha"));
        if (drawer) QVERIFY(drawer->isVisible());
        int from = 0, fromIndex = 0, to = 0, toIndex = 0;
        editor->getSelection(&from, &fromIndex, &to, &toIndex);
        QCOMPARE(fromIndex, 11);
        QCOMPARE(toIndex, 16);
        QTRY_VERIFY(editor->hasFocus());

        // Ctrl+F from the editor opens the drawer with the focus in its field.
        page.doFind();
        QTRY_VERIFY(find->hasFocus());

        // The help keys need an editor to act on.
        outside.activateWindow();
        outside.setFocus();
        QTRY_VERIFY(outside.hasFocus());
        QVERIFY(!page.handleF1());
        QVERIFY(!page.handleShiftF1());
        QVERIFY(!page.handleCtrlF1());
        // With the focus in an editor they take the key, the pages they
        // call being absent here.
        window.activateWindow();
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(page.handleF1());
        QVERIFY(page.handleShiftF1());
        QVERIFY(page.handleCtrlF1());
    }
};

ORVIK_QT_TEST(PageKeysTest)

#include "pagekeys_test.moc"
