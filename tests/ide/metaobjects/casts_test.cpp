// Casts by class and interface name on real IDE objects, queued delivery of
// signals whose arguments are object pointers or registered value types
// across a real thread (what owners delete is tested in tests/ide/teardown).
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <memory>

#include "data/arraytraverse.h"
#include "data/orviktableview.h"
#include "data/modeldimensioninterface.h"
#include "data/orviktablemodel.h"
#include "debugger/debugmode.h"
#include "framework/actionmanager/actioncontainer_p.h"
#include "editorbase/abstractqsciscintilla.h"
#include "framework/animation.h"
#include "framework/fancytab.h"
#include "framework/fancytabbar.h"
#include "framework/styleanimator.h"
#include "import/csvfileimportdialog.h"
#include "import/csvreader.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"
#include "import/orvikdatareader.h"
#include "packages/packagemaindialog.h"
#include "packages/packagerepodialog.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "qttest.h"
#include "search/searchrequest.h"
#include "search/sourcesearchthread.h"
#include "shell/mainwindow.h"
#include "shell/qtlocalpeer.h"

namespace {

// A concrete page for the tests: it supplies the page id and gives short ways to add a tab and to
// read a group's titles back.
class Tabs : public TabbedPage {
  public:
    explicit Tabs(MainWindow* window) : TabbedPage(window) {}
    Core::Id pageId() const override { return Core::Id("MetaTabs"); }

    // The title is set through the widget, so the widget has to be in a tab first. The pointer is
    // returned so that a test can activate the tab or recognise it in a signal.
    QWidget* add(const QString& title) {
        auto* w = new QWidget;
        addTab(w);
        setTabText(w, title);
        return w;
    }
    // Titles come in tab order, so a comparison also checks the order of the tabs. The group index
    // must exist: at() does not accept one out of range.
    QStringList titles(int group) const {
        QStringList out;
        for (int i = 0; i < tabGroups().at(group)->count(); ++i)
            out << tabGroups().at(group)->tabText(i);
        return out;
    }
};

// Counts what reaches it; lives in a thread of its own.
class Receiver : public QObject {
    Q_OBJECT
  public:
    // Raised on the receiver's thread and read on the test's thread in deliver(), hence atomic.
    QAtomicInt count = 0;
  public slots:
    // Without parameters the slot can be connected to a signal of any signature, as a slot may
    // take fewer arguments than the signal sends.
    void got() { ++count; }
};

// Every name the cast must answer yields a pointer; a null name, an unknown
// one and a differently cased one yield null.
QStringList castProblems(QObject* object, const QList<QByteArray>& names) {
    QStringList out;
    const QString cls = QLatin1String(object->metaObject()->className());
    for (const QByteArray& name : names)
        if (!object->qt_metacast(name.constData()))
            out << cls + QStringLiteral(": no cast to ") + QLatin1String(name);
    // The cast of nullptr gives the braced list a single element type, const char*, which the
    // range loop needs in order to deduce it.
    for (const char* bad : {static_cast<const char*>(nullptr), "NoSuchClass", "qobject"})
        if (object->qt_metacast(bad))
            out << cls + QStringLiteral(": a cast to ") + QLatin1String(bad ? bad : "(null)") +
                       QStringLiteral(" succeeds");
    return out;
}

} // namespace

// The window and the receiver's thread are built once in initTestCase and shared by the tests.
// Tests that use the window put a page of their own on it, and deliver() is the one place that
// uses the receiver.
class MetaObjectCasts : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_window;
    QThread m_thread;
    Receiver* m_receiver = nullptr;

    // Connects `signal` of `sender` by name, queued, to a receiver on the
    // other thread, emits it with null pointers and default values, and
    // waits for the delivery.
    QString deliver(QObject* sender, const char* signal) {
        // An empty result means the signal arrived; otherwise the text says which step failed. The
        // caller gathers the results and drops the empty ones.
        const QMetaObject* mo = sender->metaObject();
        const int index = mo->indexOfSignal(QMetaObject::normalizedSignature(signal));
        if (index < 0) return QStringLiteral("no signal %1").arg(QLatin1String(signal));
        const QMetaMethod m = mo->method(index);
        // The "2" is the prefix that the SIGNAL() macro puts before a signature. It is added by
        // hand because the signature is known only at run time.
        const QByteArray connectName = "2" + m.methodSignature();
        // For a queued connection Qt needs a meta-type for the signal's arguments, even though
        // got() takes none of them. An unregistered value type therefore shows here as an invalid
        // connection.
        const QMetaObject::Connection c =
            connect(sender, connectName.constData(), m_receiver, SLOT(got()), Qt::QueuedConnection);
        if (!c) return QStringLiteral("%1 cannot be queued").arg(QLatin1String(signal));
        // QGenericArgument takes the address of the argument, not the argument itself. For a
        // pointer parameter that is the address of a null pointer, and one such variable serves
        // them all.
        void* nothing = nullptr;
        QList<void*> values;
        // QMetaMethod::invoke takes at most ten arguments, which limits the signals that can be
        // passed in. Entries that are not filled stay empty and end the argument list.
        QGenericArgument args[10];
        for (int k = 0; k < m.parameterCount(); ++k) {
            const QByteArray type = m.parameterTypes()[k];
            void* value = &nothing;
            if (!type.endsWith('*')) {
                // A type without a constructor (bool, int, an enum) would be
                // left unset by create() and read unset by the queued copy:
                // such a value is copied from zero bytes instead.
                const int id = QMetaType::type(type.constData());
                const QByteArray zeros(QMetaType::sizeOf(id), '\0');
                const bool constructs = QMetaType::typeFlags(id) & QMetaType::NeedsConstruction;
                // A type that needs construction is default-constructed. An int is copied from its
                // zero bytes and becomes 0, so zeros has to live until this call returns.
                value = QMetaType::create(id, constructs ? nullptr : zeros.constData());
                values << value;
            }
            args[k] = QGenericArgument(type.constData(), value);
        }
        // Read before the emission: the other thread may run the slot at once, and a count taken
        // later could already include this delivery.
        const int before = m_receiver->count;
        // Invoking a signal emits it. As the call is direct, the queued copies of the arguments
        // exist when it returns, so the originals can be destroyed next.
        const bool invoked =
            m.invoke(sender, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4],
                     args[5], args[6], args[7], args[8], args[9]);
        // values holds only the non-pointer arguments, so v moves separately from k. For
        // requestRemoval(OVTabWidget*,int), k = 0 is passed over and k = 1 destroys values.at(0).
        for (int k = 0, v = 0; k < m.parameterCount(); ++k)
            if (!m.parameterTypes()[k].endsWith('*'))
                QMetaType::destroy(QMetaType::type(m.parameterTypes()[k].constData()),
                                   values.at(v++));
        // Events of this thread are still handled during the wait, which ends after 5000 ms at the
        // latest.
        const bool arrived = QTest::qWaitFor([&] { return m_receiver->count > before; }, 5000);
        disconnect(c);
        if (!invoked || !arrived)
            return QStringLiteral("%1 not delivered").arg(QLatin1String(signal));
        return QString();
    }

  private slots:
    void initTestCase() {
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
        m_receiver = new Receiver;
        // Only an object without a parent can be moved to another thread, so the receiver is
        // created without one.
        m_receiver->moveToThread(&m_thread);
        // The receiver is deleted through its own thread as that thread finishes, so no test
        // deletes it. The connection is made before the start so that it is in place whenever the
        // thread ends.
        connect(&m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
        m_thread.start();
    }
    void cleanupTestCase() {
        // The thread has to be finished before its QThread object is destroyed. wait() ensures
        // that; quit() only asks the event loop to end.
        m_thread.quit();
        m_thread.wait();
        m_window.reset();
    }

    void castsAnswerTheClassItsBasesAndInterfaceIds() {
        QStringList problems;
        Tabs page(m_window.get());
        problems << castProblems(&page, {"TabbedPage", "OrvikPage", "IOrvikPage", "QMainWindow"});
        QCOMPARE(qobject_cast<TabbedPage*>(&page), &page);
        // qt_metacast returns a void pointer, which must already point at the interface part of
        // the object. With several bases that part may lie at another address than the object's
        // start, so a non-null result alone would not prove the cast right.
        QCOMPARE(static_cast<IOrvikPage*>(page.qt_metacast("IOrvikPage")),
                 static_cast<IOrvikPage*>(&page));

        ArrayTraverse traverse(nullptr);
        problems << castProblems(&traverse, {"ArrayTraverse", "ModelDimensionInterface",
                                             "ORVIK.ModelDimensionInterface", "QObject"});
        QCOMPARE(qobject_cast<ModelDimensionInterface*>(&traverse),
                 static_cast<ModelDimensionInterface*>(&traverse));

        OrvikTableModel model(nullptr);
        problems << castProblems(&model, {"OrvikTableModel", "ModelDimensionInterface",
                                          "ORVIK.ModelDimensionInterface", "AbstractSymbolModel",
                                          "QAbstractTableModel"});
        QCOMPARE(static_cast<ModelDimensionInterface*>(
                     model.qt_metacast("ORVIK.ModelDimensionInterface")),
                 static_cast<ModelDimensionInterface*>(&model));

        for (QDialog* dialog :
             std::initializer_list<QDialog*>{new PackageMainDialog, new PackageRepoDialog}) {
            problems << castProblems(
                dialog, {dialog->metaObject()->className(), "LoadingIndicator", "QDialog"});
            delete dialog;
        }
        // The four import dialogs, over a file that is not there (a box
        // that says so is closed).
        QTimer closer;
        // A modal box runs an event loop of its own, in which this timer still fires. Closing the
        // box there lets the dialog's constructor go on instead of waiting for a user. The timer
        // has to run before the list below, as all four dialogs are built before the first pass of
        // the loop.
        connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
        closer.start(20);
        const QString none = QDir::temp().filePath(QStringLiteral("no-such-import-file"));
        for (QDialog* dialog :
             std::initializer_list<QDialog*>{new CSVFileImportDialog(none + ".csv"),
                                             new ORVIKDataFileImportDialog(none + ".ovd"),
                                             new ReadStatFileImportDialog(none + ".sav"),
                                             new XLSFileImportDialog(none + ".xlsx")}) {
            problems << castProblems(dialog,
                                     {dialog->metaObject()->className(), "AbstractFileImportDialog",
                                      "LoadingIndicator", "QDialog"});
            // The detour through AbstractFileImportDialog is needed because QDialog and
            // LoadingIndicator are not related to each other, so a direct static_cast would not
            // compile.
            QCOMPARE(
                static_cast<LoadingIndicator*>(dialog->qt_metacast("LoadingIndicator")),
                static_cast<LoadingIndicator*>(static_cast<AbstractFileImportDialog*>(dialog)));
            delete dialog;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Classes without a meta-object of their own are their base at run time.
    void classesWithoutOwnMetaObjectAreTheirBase() {
        // Such a class inherits metaObject() and qt_metacast() from its base. It therefore reports
        // the base's name, and a cast by its own name yields null. Code that looks for it by name
        // has to use the base's.
        DebugMode mode;
        QCOMPARE(mode.metaObject()->className(), "Core::IMode");
        QVERIFY(!mode.qt_metacast("DebugMode"));
        QVERIFY(mode.qt_metacast("Core::IMode"));

        CSVReader csv(QStringLiteral("none.csv"));
        ORVIKDataReader data(QStringLiteral("none.ovd"));
        for (QObject* reader : {static_cast<QObject*>(&csv), static_cast<QObject*>(&data)}) {
            QCOMPARE(reader->metaObject()->className(), "AbstractImportReader");
            QVERIFY(reader->qt_metacast("AbstractImportReader"));
        }
        QVERIFY(!csv.qt_metacast("CSVReader"));
        QVERIFY(!data.qt_metacast("ORVIKDataReader"));

        Core::Internal::MenuActionContainer menu(Core::Id("Meta.Menu"));
        QCOMPARE(menu.metaObject()->className(), "Core::Internal::ActionContainerPrivate");
        QVERIFY(!menu.qt_metacast("Core::Internal::MenuActionContainer"));
    }

    void queuedSignalsArriveOnAnotherThread() {
        QStringList problems;
        OVTabWidget tabs;
        for (const char* s : {"requestRemoval(OVTabWidget*,int)",
                              "tabContextMenuRequested(OVTabWidget*,int,QPoint)",
                              "tabDragEnd(OVTabWidget*,int,OVTabWidget*,int)",
                              "currentTabChanged(OVTabWidget*,int)"})
            problems << deliver(&tabs, s);
        // The page's own connections to the window are dropped: only the
        // delivery is under test here.
        Tabs page(m_window.get());
        page.disconnect();
        for (const char* s : {"requestNavTabCycle(Core::Id,bool)", "requestNextPage(Core::Id)",
                              "childTabChanged(OVTabWidget*,int)", "tabClosed(QWidget*)"})
            problems << deliver(&page, s);
        // Only this signal's receivers are dropped, since the window is shared with other tests.
        // It has to happen before deliver(), which adds its own connection. The QList argument
        // does not end in '*', so deliver() sends a default-constructed, empty list.
        m_window->disconnect(SIGNAL(contextAboutToChange(QList<Core::IContext*>)));
        problems << deliver(m_window.get(), "contextAboutToChange(QList<Core::IContext*>)");
        problems.removeAll(QString());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The search request travels by value into the worker's own thread, and
    // the walk's end comes back.
    void searchRequestReachesTheWorkerThread() {
        QThread thread;
        auto* worker = new SourceSearchThread(nullptr);
        worker->moveToThread(&thread);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        // The spy is in place before the request is queued, so even a walk that ends at once is
        // recorded.
        QSignalSpy over(worker, SIGNAL(searchOver()));
        SearchRequest request;
        request.searchTerm = QStringLiteral("needle");
        request.directories = QStringLiteral(ORVIK_TEST_SOURCE_DIR "/tables");
        // The tables end in ".table", so this pattern matches none of them and just the end of the
        // walk is of interest.
        request.filePatterns = QStringLiteral("*.none");
        // A queued call copies its arguments, so invokeMethod returns false if SearchRequest has
        // no meta-type. The event is posted to the worker's thread and startSearch runs there.
        QVERIFY(QMetaObject::invokeMethod(worker, "startSearch", Qt::QueuedConnection,
                                          Q_ARG(SearchRequest, request)));
        QVERIFY(over.wait(5000));
        QCOMPARE(over.count(), 1);
        // The local QThread must have finished before it goes out of scope; its end also deletes
        // the worker.
        thread.quit();
        thread.wait();
    }

    // Closing the active window goes through its group; without one nothing
    // happens. The short form of tabMoveGroup moves to the next group.
    void activeWindowClosesAndShortFormMovesOn() {
        Tabs page(m_window.get());
        page.disconnect();
        QSignalSpy closed(&page, SIGNAL(tabClosed(QWidget*)));
        page.closeActiveWindow();
        QCOMPARE(closed.count(), 0);

        page.add(QStringLiteral("a"));
        QWidget* b = page.add(QStringLiteral("b"));
        // The active tab is set explicitly, so the test does not depend on which tab is active
        // after an insertion.
        page.setActiveWidget(b);
        page.closeActiveWindow();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed[0][0].value<QWidget*>(), b);
        QCOMPARE(page.titles(0), QStringList{"a"});

        page.add(QStringLiteral("c"));
        // The group now holds a and c, so index 1 is c. The command that follows takes no
        // argument; the tab it acts on is the one named here.
        page.showTabContextMenu(page.tabGroups().first(), 1, QPoint());
        page.tabCreateVerticalGroup();
        QCOMPARE(page.tabGroups().size(), 2);
        page.showTabContextMenu(page.tabGroups().first(), 0, QPoint());
        // The call by name without arguments reaches the short form. Tab a leaves the first group
        // and joins c; the expected result is one group with the order c, a.
        QVERIFY(QMetaObject::invokeMethod(&page, "tabMoveGroup"));
        QCOMPARE(page.tabGroups().size(), 1);
        QCOMPARE(page.titles(0), (QStringList{"c", "a"}));
        // Names and argument types the class lacks are refused.
        QVERIFY(!QMetaObject::invokeMethod(&page, "tabMoveGroup", Q_ARG(QString, "next")));
        QVERIFY(!QMetaObject::invokeMethod(&page, "noSuchSlot"));
    }

    // A cloned signal entry emits the full signal with its default.
    void shortSignalFormCarriesTheDefault() {
        AbstractQsciScintilla editor;
        QSignalSpy ready(&editor, SIGNAL(readyToUpdate(bool)));
        // Without an argument the name resolves to the cloned entry, yet the spy listens to the
        // full signal. Two recorded emissions, the first with false, show that the short form
        // filled in the default.
        QVERIFY(QMetaObject::invokeMethod(&editor, "readyToUpdate"));
        QVERIFY(QMetaObject::invokeMethod(&editor, "readyToUpdate", Q_ARG(bool, true)));
        QCOMPARE(ready.count(), 2);
        QCOMPARE(ready[0][0].toBool(), false);
        QCOMPARE(ready[1][0].toBool(), true);
    }
};
ORVIK_QT_TEST(MetaObjectCasts)

#include "casts_test.moc"
