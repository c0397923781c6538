// Destroying IDE objects: each class built with children and destroyed
// through each of its bases; an editor's parse timer when its views go; the
// single-instance peer's lock file; an import dialog's preview model; a
// table view's undo history; a search stopped and joined while it runs. In
// the AddressSanitizer build every case also runs under the address and
// leak checkers, so a use after free or a leak fails it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QUndoCommand>

#include <functional>

#include "common/alerttabbar.h"
#include "common/doubleslider.h"
#include "common/expandinglineedit.h"
#include "common/notificationwindow.h"
#include "data/orviktableheaderview.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "editorbase/abstractqsciscintilla.h"
#include "editor/smartreader.h"
#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "debugger/watchvarslist.h"
#include "filters/applymenubutton.h"
#include "filters/filterdatacombobox.h"
#include "framework/animation.h"
#include "framework/fancytab.h"
#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/styleanimator.h"
#include "framework/utils/iconbutton.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "framework/utils/widgets.h"
#include "import/csvfileimportdialog.h"
#include "packages/condainstaller.h"
#include "packages/installedpackagesview.h"
#include "packages/packageoutputdialog.h"
#include "pages/errorview.h"
#include "pages/htmldelegate.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/ovtabbar.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "preferences/preferencesdata.h"
#include "profiler/timebardelegate.h"
#include "projectview/projectviewcompleter.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"
#include "search/searchrequest.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"
#include "shell/mainwindow.h"
#include "shell/qtlocalpeer.h"
#include "../common/counted.h"

namespace {

// A home of the test process's own before the application object exists:
// the user's settings play no part.
const bool environmentReady = [] {
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("teardown"));
    return home.isValid();
}();

// What a destroyed object leaves: runs the deferred deletions and the
// posted events, where a dangling receiver would show.
void drainEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using CountedCommand = Counted<QUndoCommand>;

using CountedAnimation = Counted<Animation>;

class Tabs : public TabbedPage {
  public:
    explicit Tabs(MainWindow* window) : TabbedPage(window) {}
    Core::Id pageId() const override { return Core::Id("TeardownTabs"); }
};

// One class of the table: makes an object of it under `parent` (nullptr for
// a top-level window), with children of its kind.
struct Maker {
    const char* name;
    bool widget;
    std::function<QObject*(QWidget* parent)> make;
};

QList<Maker> makers() {
    return {
        {"OVTabBar", true,
         [](QWidget* p) {
             auto* bar = new OVTabBar(p);
             bar->addTab(QStringLiteral("one"));
             bar->addTab(QStringLiteral("two"));
             return bar;
         }},
        {"OVTabWidget", true,
         [](QWidget* p) {
             auto* tabs = new OVTabWidget(p);
             tabs->addTab(new QLineEdit, QStringLiteral("one"));
             tabs->addTab(new QTreeWidget, QStringLiteral("two"));
             return tabs;
         }},
        {"ErrorView", true,
         [](QWidget* p) {
             auto* view = new ErrorView(p);
             view->appendErrorHtml(QStringLiteral("<b>Error</b> in line 3"));
             return view;
         }},
        {"OVDockWidget", true,
         [](QWidget* p) {
             auto* dock = new OVDockWidget(QStringLiteral("Dock"), p);
             dock->setWidget(new QLineEdit);
             return dock;
         }},
        {"OVPushButton", true, [](QWidget* p) { return new OVPushButton(75, 16, p); }},
        {"HtmlDelegate", false,
         [](QWidget* p) { return new HtmlDelegate(QStringLiteral("Monospace"), p); }},
        {"WatchVarsList", true,
         [](QWidget* p) {
             auto* list = new WatchVarsList(p);
             new QTreeWidgetItem(list, QStringList{QStringLiteral("x"), QStringLiteral("1")});
             return list;
         }},
        {"CommandHistoryFilter", true, [](QWidget* p) { return new CommandHistoryFilter(p); }},
        {"SymbolTreeWidget", true,
         [](QWidget* p) {
             auto* tree = new SymbolTreeWidget(p);
             new QTreeWidgetItem(tree, QStringList{QStringLiteral("a")});
             return tree;
         }},
        {"SymbolTreeFilter", true, [](QWidget* p) { return new SymbolTreeFilter(p); }},
        {"NotificationWindow", true, [](QWidget* p) { return new NotificationWindow(p); }},
        {"AlertTabBar", true,
         [](QWidget* p) {
             auto* bar = new AlertTabBar(p);
             bar->addTab(QStringLiteral("one"));
             return bar;
         }},
        {"Core::Internal::FancyTabBar", true,
         [](QWidget* p) {
             auto* bar = new Core::Internal::FancyTabBar(p);
             bar->insertTab(0, QIcon(), QStringLiteral("One"), false);
             bar->insertTab(1, QIcon(), QStringLiteral("Two"), true);
             return bar;
         }},
        {"Core::Internal::FancyTabWidget", true,
         [](QWidget* p) { return new Core::Internal::FancyTabWidget(p); }},
        {"Utils::StyledBar", true, [](QWidget* p) { return new Utils::StyledBar(p); }},
        {"Utils::FixedSizeClickLabel", true,
         [](QWidget* p) { return new Utils::FixedSizeClickLabel(p); }},
        {"Utils::IconButton", true, [](QWidget* p) { return new Utils::IconButton(p); }},
        {"ExpandingLineEdit", true, [](QWidget* p) { return new ExpandingLineEdit(p); }},
        {"InstalledPackagesView", true, [](QWidget* p) { return new InstalledPackagesView(p); }},
        {"ApplyMenuButton", true, [](QWidget* p) { return new ApplyMenuButton(p); }},
        {"FilterDataComboBox", true, [](QWidget* p) { return new FilterDataComboBox(p); }},
        {"DoubleSlider", true, [](QWidget* p) { return new DoubleSlider(Qt::Horizontal, p); }},
        {"PackageOutputDialog", true, [](QWidget* p) { return new PackageOutputDialog(p); }},
        {"CondaInstaller", true, [](QWidget* p) { return new CondaInstaller(p); }},
        {"OrvikTableHeaderView", true,
         [](QWidget* p) { return new OrvikTableHeaderView(Qt::Horizontal, p); }},
        {"TimeBarDelegate", false, [](QWidget* p) { return new TimeBarDelegate(p); }},
        {"SmartReader", false, [](QWidget* p) { return new SmartReader(p); }},
        {"StyleAnimator", false,
         [](QWidget* p) {
             auto* animator = new StyleAnimator(p);
             auto* a = new Animation;
             a->setWidget(p);
             animator->startAnimation(a);
             return animator;
         }},
    };
}

} // namespace

class ObjectTeardownTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        if (!Utils::applicationTheme())
            Utils::setApplicationTheme(
                Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        CommandAction::instance()->startingUp = false;
    }

    // Each class shown with its children, then destroyed: through its
    // parent, through QObject, and (widgets) through the paint-device base.
    void everyClassGoesWithItsChildren_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("how");
        const QList<Maker> all = makers();
        for (int i = 0; i < all.size(); ++i)
            for (const char* how : {"parent", "object", "paint device"})
                if (all[i].widget || qstrcmp(how, "paint device") != 0)
                    QTest::addRow("%s by %s", all[i].name, how) << i << QString(how);
    }
    void everyClassGoesWithItsChildren() {
        QFETCH(int, index);
        QFETCH(QString, how);
        auto owner = std::make_unique<QWidget>();
        owner->resize(400, 300);
        QObject* object = makers()[index].make(owner.get());
        auto* sentinel = new QObject(object);
        bool childGone = false;
        connect(sentinel, &QObject::destroyed, [&childGone] { childGone = true; });
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        drainEvents();
        QPointer<QObject> guard(object);
        auto* widget = qobject_cast<QWidget*>(object);
        if (how == "parent") {
            owner.reset();
        } else if (how == "object") {
            delete object;
        } else {
            QVERIFY(widget);
            delete static_cast<QPaintDevice*>(widget);
        }
        QVERIFY(guard.isNull());
        QVERIFY(childGone);
        drainEvents();
    }

    // The editor goes while its parse timer runs: no cycle is announced. An
    // editor whose timer started later is the clock: once it has announced,
    // the first one's time has passed too.
    void editorDestroyedWhileItsTimerRuns() {
        int cycles = 0;
        auto* editor = new AbstractQsciScintilla;
        editor->setLexer(new QsciLexerORVIK(editor));
        connect(editor, &AbstractQsciScintilla::readyToUpdate, qApp, [&cycles] { ++cycles; });
        editor->setText(QStringLiteral("x = 1;"));
        AbstractQsciScintilla clock;
        clock.setLexer(new QsciLexerORVIK(&clock));
        QSignalSpy ticked(&clock, SIGNAL(readyToUpdate(bool)));
        clock.setText(QStringLiteral("y = 2;"));
        delete editor;
        QVERIFY(ticked.wait(2000));
        QCOMPARE(cycles, 0);
    }

    // Of two views of one document, the split view goes while the timer
    // runs: the timer keeps running for the other, which announces its
    // cycle. Then the first view goes while the split view still holds the
    // record: the timer fires into no slot of the destroyed view.
    void splitViewDestroyedWhileTheTimerRuns() {
        auto* primary = new AbstractQsciScintilla;
        primary->setLexer(new QsciLexerORVIK(primary));
        auto* split = new AbstractQsciScintilla(primary, nullptr);
        split->setDocument(primary->document());
        split->setLexer(new QsciLexerORVIK(split));
        QSignalSpy cycles(primary, SIGNAL(readyToUpdate(bool)));
        primary->setText(QStringLiteral("a = 1;"));
        delete split;
        QVERIFY(cycles.wait(2000));
        QCOMPARE(cycles.count(), 1);

        split = new AbstractQsciScintilla(primary, nullptr);
        split->setDocument(primary->document());
        split->setLexer(new QsciLexerORVIK(split));
        split->setText(QStringLiteral("b = 2;"));
        delete primary;
        AbstractQsciScintilla clock;
        clock.setLexer(new QsciLexerORVIK(&clock));
        QSignalSpy ticked(&clock, SIGNAL(readyToUpdate(bool)));
        clock.setText(QStringLiteral("c = 3;"));
        QVERIFY(ticked.wait(2000));
        // The split view still schedules on the shared record.
        split->updateParser(true);
        delete split;
        drainEvents();
    }

    // A peer that never took the lock leaves the lock file of the process
    // that holds it; a peer that took it removes it.
    void localPeerRemovesOnlyItsOwnLockFile() {
        const QString id = QStringLiteral("TEARDOWN-%1").arg(QCoreApplication::applicationPid());
        QString path;
        {
            SharedTools::QtLocalPeer owner(nullptr, id);
            QVERIFY(!owner.ownedByOtherProcess());
            path = owner.lockFileName();
            QVERIFY(QFileInfo::exists(path));
        }
        QVERIFY(!QFileInfo::exists(path));

        // A lock file left behind by another process, never locked here.
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("other");
        left.close();
        { SharedTools::QtLocalPeer peer(nullptr, id); }
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).size(), qint64(5));
        QVERIFY(QFile::remove(path));

        // A path it could never open stays where it is.
        QVERIFY(QDir().mkpath(path));
        {
            SharedTools::QtLocalPeer peer(nullptr, id);
            QCOMPARE(peer.lockFileName(), path);
        }
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir().rmdir(path));
    }

    // The preview model outlives its dialog until the event loop's next
    // pass, and then goes.
    void importDialogModelGoesAtTheNextPass() {
        const QString path = QDir::tempPath() + "/numbers.csv";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x1,x2\n1,2\n3,4\n");
        file.close();
        auto* dialog = new CSVFileImportDialog(path);
        dialog->show();
        QPointer<AbstractFileModel> model(dialog->fileModel());
        QVERIFY(model);
        delete dialog;
        QVERIFY(model);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(model.isNull());
        drainEvents();
    }

    // A page without documents shows its empty page widget in place of its
    // tab groups' splitter, which it took out of the window: both go with
    // the page, whichever is shown.
    void tabbedPageTakesTheWidgetItDoesNotShow() {
        MainWindow window(QStringList{"orvik"});
        for (const bool empty : {true, false}) {
            auto* page = new Tabs(&window);
            QPointer<QSplitter> splitter(page->splitter());
            QPointer<QWidget> placeholder(new QWidget);
            if (empty) {
                page->setEmptyPageWidget(placeholder);
                QVERIFY(!splitter->parent());
            } else {
                page->addTab(new QWidget);
                page->setEmptyPageWidget(placeholder);
                QVERIFY(splitter->parent());
            }
            delete page;
            QVERIFY2(splitter.isNull(), empty ? "empty page" : "page with a tab");
            QVERIFY2(placeholder.isNull(), empty ? "empty page" : "page with a tab");
        }
    }

    // The undo stack and every command on it go with the view.
    void tableViewTakesItsUndoStack() {
        OrvikTableModel model(nullptr);
        int deleted = 0;
        auto* view = new OrvikTableView(&model, &model);
        view->undoStack()->push(new CountedCommand(&deleted));
        view->undoStack()->push(new CountedCommand(&deleted));
        view->undoStack()->undo();
        QCOMPARE(deleted, 0);
        delete static_cast<QPaintDevice*>(view);
        QCOMPARE(deleted, 2);
    }

    // The bar's tabs have no parent: only the bar's destructor frees them.
    void fancyTabBarTakesItsTabs() {
        auto* bar = new Core::Internal::FancyTabBar;
        bar->insertTab(0, QIcon(), QStringLiteral("One"), false);
        bar->insertTab(1, QIcon(), QStringLiteral("Two"), false);
        QList<QPointer<Core::Internal::FancyTab>> guards{bar->tab(0), bar->tab(1)};
        QVERIFY(!guards[0]->parent());
        delete bar;
        for (const auto& guard : guards) QVERIFY(guard.isNull());
    }

    // The animations still listed go with the animator.
    void animatorTakesItsAnimations() {
        int deleted = 0;
        {
            StyleAnimator animator;
            QWidget first, second;
            auto* a = new CountedAnimation(&deleted);
            a->setWidget(&first);
            auto* b = new CountedAnimation(&deleted);
            b->setWidget(&second);
            animator.startAnimation(a);
            animator.startAnimation(b);
            QVERIFY(animator.isTimerActive());
        }
        QCOMPARE(deleted, 2);
    }

    // The search browser's worker is stopped and its thread joined while a
    // search runs that hands back matches through blocking calls; the
    // thread object goes only once its thread has ended.
    void runningSearchIsStoppedAndJoined() {
        const QString root = QDir::tempPath() + "/tree";
        QByteArray text;
        for (int i = 0; i < 2000; ++i) text += "hit\n";
        QVERIFY(QDir().mkpath(root));
        for (int i = 0; i < 300; ++i) {
            QFile f(root + QString("/f%1.src").arg(i, 3, 10, QChar('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        SourceBrowser& browser = SourceBrowser::instance();
        QPointer<QTreeWidget> tree = browser.window()->findChild<QTreeWidget*>();
        QVERIFY(tree);
        SearchRequest request;
        request.searchTerm = QStringLiteral("hit");
        request.directories = root;
        request.filePatterns = QStringLiteral("*.*");
        request.matchCase = true;
        SourceBrowser::search(request);
        QTRY_VERIFY(tree->topLevelItemCount() >= 2);
        QVERIFY(tree->topLevelItemCount() < 300);
        // The application's quit signal ends the worker, as at the IDE's
        // exit; the browser's window, which no dock took, goes with it.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QVERIFY(tree.isNull());
        drainEvents();
    }
};

ORVIK_QT_TEST(ObjectTeardownTest)
#include "objects_test.moc"
