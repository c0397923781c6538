// The current context through the real main window: the active context
// objects in their order, focus moving between registered widgets, menus and
// a second top-level window (none of which changes it), the extra lists and
// removal.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include "framework/icore.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::Context;
using Core::Id;

namespace {

// Three nested widgets: outer > inner > edit, and a plain edit beside them.
struct Fixture {
    MainWindow window{{"orvik"}};
    // outer is given to the window's central widget by the layout below; inner and edit hang on
    // it, so the window deletes the whole chain.
    QWidget* outer = new QWidget;
    QWidget* inner = new QWidget(outer);
    QLineEdit* edit = new QLineEdit(inner);
    QLineEdit* plain = new QLineEdit;
    Core::IContext outerContext;
    Core::IContext innerContext;

    Fixture() {
        new QVBoxLayout(inner);
        inner->layout()->addWidget(edit);
        new QVBoxLayout(outer);
        outer->layout()->addWidget(inner);
        auto* layout = static_cast<QVBoxLayout*>(window.centralWidget()->layout());
        layout->addWidget(outer);
        layout->addWidget(plain);
        outerContext.setWidget(outer);
        // Ctx.Shared is in both objects so that the tests can see a repeated id kept at its first
        // place.
        outerContext.setContext(Context(Id("Ctx.Outer"), Id("Ctx.Shared")));
        innerContext.setWidget(inner);
        innerContext.setContext(Context(Id("Ctx.Inner"), Id("Ctx.Shared")));
        Core::ICore::addContextObject(&outerContext);
        Core::ICore::addContextObject(&innerContext);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Runs while the members still exist. In registrationRules innerContext is already removed by
    // then, so removing an object twice has to be harmless.
    ~Fixture() {
        Core::ICore::removeContextObject(&innerContext);
        Core::ICore::removeContextObject(&outerContext);
    }
    QList<Id> current() const { return window.currentContext().ids(); }
    // Innermost first: the first object in the list becomes the current context object and its ids
    // lead.
    void activate() { window.updateContextObject({&innerContext, &outerContext}); }
};

} // namespace

class ContextTest : public QObject {
    Q_OBJECT

  private slots:
    void activeObjectsInListOrder() {
        Fixture f;
        const Id global("Global Context");
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QSignalSpy about(Core::ICore::instance(), &Core::ICore::contextAboutToChange);
        QSignalSpy changed(Core::ICore::instance(), &Core::ICore::contextChanged);
        f.activate();
        QCOMPARE(Core::ICore::currentContextObject(), &f.innerContext);
        // inner gives Ctx.Inner and Ctx.Shared, outer adds Ctx.Outer while its Ctx.Shared is
        // already there, and the global id closes the list.
        QCOMPARE(f.current(),
                 QList<Id>({Id("Ctx.Inner"), Id("Ctx.Shared"), Id("Ctx.Outer"), global}));
        QCOMPARE(Core::ICore::currentContextWidget(), f.inner);
        QCOMPARE(about.count(), 1);
        // The two signals carry different things: this one the list of objects about to apply,
        // contextChanged the finished id list.
        QCOMPARE(about.last().at(0).value<QList<Core::IContext*>>(),
                 QList<Core::IContext*>({&f.innerContext, &f.outerContext}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).value<Context>().ids(), f.current());

        f.window.updateContextObject({});
        QCOMPARE(f.current(), QList<Id>({global}));
        QCOMPARE(Core::ICore::currentContextObject(), nullptr);
        QCOMPARE(Core::ICore::currentContextWidget(), nullptr);
    }

    // The keyboard focus moving between registered widgets, to a widget
    // without a context object, into a menu or into another top-level window
    // leaves the active objects and the published context as they were.
    void focusLeavesTheContext() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const QList<Id> initial = f.current();
        // Set up before activate() so that the final count of 1 covers each focus move in this
        // test.
        QSignalSpy changed(Core::ICore::instance(), &Core::ICore::contextChanged);
        f.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.edit);
        // Gives a context change that was merely queued the chance to show before the comparison.
        QApplication::processEvents();
        QCOMPARE(f.current(), initial);
        QCOMPARE(Core::ICore::currentContextObject(), nullptr);

        f.activate();
        const QList<Id> before = f.current();
        f.plain->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.plain);
        f.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.edit);
        QApplication::processEvents();
        QCOMPARE(f.current(), before);
        QCOMPARE(Core::ICore::currentContextObject(), &f.innerContext);

        // The window is the parent, but the menu lives on the stack after f and is destroyed
        // first, which takes it out of the parent's children before the window deletes them.
        QMenu menu(&f.window);
        menu.addAction("Entry");
        menu.popup(f.window.geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setFocus();
        QApplication::processEvents();
        QCOMPARE(f.current(), before);
        menu.close();

        // No parent, so this is a second top-level window of its own.
        QWidget other;
        auto* otherEdit = new QLineEdit(&other);
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        otherEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), otherEdit);
        QCOMPARE(f.current(), before);
        // Dialogs follow the active window even though the context stays with the main window.
        QCOMPARE(Core::ICore::parentForDialogs(), &other);
        // Only activate() published a context.
        QCOMPARE(changed.count(), 1);
    }

    void extraLists() {
        Fixture f;
        const Id global("Global Context");
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.activate();
        // Ids are put in front one at a time: High.A and then Ctx.Shared give {Ctx.Shared,
        // High.A}, and High.B goes before both.
        Core::ICore::addAdditionalContext(Context(Id("High.A"), Id("Ctx.Shared")),
                                          Core::ICore::High);
        Core::ICore::addAdditionalContext(Context(Id("High.B")), Core::ICore::High);
        Core::ICore::addAdditionalContext(Context(Id("Low.A"), Id("High.A")), Core::ICore::Low);
        // Any priority other than 0 is low; a present id is not moved.
        Core::ICore::updateAdditionalContexts(Context(), Context(Id("Low.B"), global, Id()), 7);
        // The high list comes first, then the active objects, then the low list. The low list is
        // Low.B, High.A, Low.A, global here: High.A was already given by the high list and is not
        // repeated, the global id keeps its place at the end, and the empty Id() is ignored.
        QCOMPARE(f.current(),
                 QList<Id>({Id("High.B"), Id("Ctx.Shared"), Id("High.A"), Id("Ctx.Inner"),
                            Id("Ctx.Outer"), Id("Low.B"), Id("Low.A"), global}));
        // Removal takes the first occurrence from both lists.
        Core::ICore::removeAdditionalContext(Context(Id("High.A"), Id("High.B")));
        QCOMPARE(f.current(), QList<Id>({Id("Ctx.Shared"), Id("Ctx.Inner"), Id("Ctx.Outer"),
                                         Id("Low.B"), Id("Low.A"), global}));
    }

    void registrationRules() {
        Fixture f;
        const Id global("Global Context");
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // A second object for a registered widget is dropped.
        Core::IContext second;
        second.setWidget(f.inner);
        second.setContext(Context(Id("Ctx.Second")));
        Core::ICore::addContextObject(&second);
        Core::ICore::addContextObject(nullptr);
        f.activate();
        QCOMPARE(Core::ICore::currentContextObject(), &f.innerContext);
        QVERIFY(!f.current().contains(Id("Ctx.Second")));

        // Removing an active object recomputes at once.
        QSignalSpy changed(Core::ICore::instance(), &Core::ICore::contextChanged);
        Core::ICore::removeContextObject(&f.innerContext);
        QCOMPARE(changed.count(), 1);
        // Without inner's ids in front, Ctx.Shared now falls behind Ctx.Outer, the order in
        // outerContext itself.
        QCOMPARE(f.current(), QList<Id>({Id("Ctx.Outer"), Id("Ctx.Shared"), global}));
        QCOMPARE(Core::ICore::currentContextObject(), &f.outerContext);
        Core::ICore::removeContextObject(&second); // not registered: nothing
        Core::ICore::removeContextObject(nullptr);
        QCOMPARE(changed.count(), 1);
    }

    void helpIdCallback() {
        Core::IContext context;
        context.setContextHelpId("help.topic");
        QString seen;
        // The callback runs before the call returns, so seen can be read on the next line. An
        // empty callback is called all the same and throws.
        context.contextHelpId([&](const QString& id) { seen = id; });
        QCOMPARE(seen, QString("help.topic"));
        QVERIFY_EXCEPTION_THROWN(context.contextHelpId(Core::IContext::HelpIdCallback()),
                                 std::bad_function_call);
    }

    void parentForDialogsPrefersModal() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(Core::ICore::parentForDialogs(), &f.window);
        QDialog dialog(&f.window);
        dialog.setModal(true);
        // show() rather than exec() keeps the test running; while the dialog is up it takes
        // precedence over the window behind it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(Core::ICore::parentForDialogs(), &dialog);
    }
};

ORVIK_QT_TEST(ContextTest)
#include "context_test.moc"
