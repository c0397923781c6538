// The locate field over a scanned project folder: typing a fragment of a
// folder name lists what lies under it with the right row preselected; the
// popup's keys, its size, and what choosing an entry requests.
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

#include <memory>

#include "preferences/preferencesdata.h"
#include "projectfixture.h"
#include "projectview/locatetreemodel.h"
#include "projectview/projectview.h"
#include "projectview/projectviewcompleter.h"
#include "qttest.h"

using namespace projectfixture;

// Drives the locate field of a real ProjectView through simulated key presses and reads back the
// completer's popup and the view's request signals. The scratch folder is filled once, while
// init() builds a new view before each test, waits until its scan has ended and takes the filter
// from it. Most tests then call startTyping(), look at the rows or the current entry, and send a
// closing or choosing key. The last one checks the action type and the choice by file name without
// typing.
class LocateFilterTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<ProjectView> view;
    // Taken from the current view in init(), so it must not be used between cleanup() and the next
    // init().
    ProjectViewFilter* filter = nullptr;

    QTreeView* popup() const { return qobject_cast<QTreeView*>(filter->completer()->popup()); }

    // Keys go where a person's would: to the popup while it shows.
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = popup()->isVisible() ? static_cast<QWidget*>(popup()) : filter;
        QTest::keyClick(target, Qt::Key(k), modifiers);
    }
    void type(const QString& text) {
        for (QChar c : text) {
            // Looked up again for each character, because an earlier one may have opened the
            // popup: in "alp", the "a" can go to the filter and the "l" to the popup.
            QWidget* target = popup()->isVisible() ? static_cast<QWidget*>(popup()) : filter;
            QTest::keyClicks(target, QString(c));
        }
    }

    QStringList matches() const {
        // The completion model holds only the rows that match the typed text, in the order the
        // popup shows them.
        QAbstractItemModel* m = filter->completer()->completionModel();
        QStringList names;
        for (int r = 0; r < m->rowCount(); ++r) names << m->index(r, 0).data().toString();
        return names;
    }

    QString currentName() const {
        // The current index may lie in the path column, so the name is read from column 0 of its
        // row. With no current entry the result is an empty string.
        return popup()->currentIndex().sibling(popup()->currentIndex().row(), 0).data().toString();
    }

    void startTyping(const QString& text) {
        filter->setFocusFromShortcut();
        // Clears what an earlier call in the same test typed, so that the fragment stands alone.
        filter->clear();
        type(text);
        QTRY_VERIFY(popup()->isVisible());
    }

  private slots:
    void initTestCase() {
        dir = scratch("locate");
        // The configuration folder and the application names are set before PreferencesData is
        // first used below.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setOrganizationName("OrvikTests");
        QCoreApplication::setApplicationName("locatefilter");
        for (const char* f : {"tools/alpha.src", "tools/beta.src", "tools/toolbox.src",
                              "tools/run.ocg", "tools/graph.plot", "readme.txt", "data/points.csv"})
            QVERIFY(writeFile(dir + "/p/" + f));
        PreferencesData::instance().setRunValue(
            PreferencesData::SrcProjectViewShowCurrentWorkingDir, false);
    }

    void init() {
        view = std::make_unique<ProjectView>();
        view->show();
        QVERIFY(view->addPath(dir + "/p"));
        // The scan goes on after addPath() returns; typing earlier could match against an
        // incomplete list.
        QTRY_VERIFY_WITH_TIMEOUT(!view->isScanning(), 20000);
        filter = view->locateFilter();
        // popupGeometry() expects a first column of 300 pixels with the filter at this width.
        filter->resize(300, filter->sizeHint().height());
        filter->show();
        QVERIFY(QTest::qWaitForWindowExposed(filter));
    }

    void cleanup() { view.reset(); }

    void placeholderAndShortcut() {
        QCOMPARE(filter->placeholderText(), QStringLiteral("Type to locate (Ctrl+K)"));
        filter->setText("old");
        filter->setFocusFromShortcut();
        // Either state will do, since an open popup may hold the focus instead of the field.
        QTRY_VERIFY(filter->hasFocus() || popup()->isVisible());
        // The old text is selected as a whole, so the next typed character replaces it.
        QCOMPARE(filter->selectedText(), QStringLiteral("old"));
    }

    // A fragment of a folder name: everything under it, in path order; the
    // row whose name begins with the fragment preselected, else row 0.
    void folderFragmentListsItsFiles() {
        // Capitals match the lower-case folder "tools". Only toolbox.src begins with the fragment,
        // so row 4 is current and not row 0.
        startTyping("TOOL");
        QCOMPARE(matches(),
                 (QStringList{"alpha.src", "beta.src", "graph.plot", "run.ocg", "toolbox.src"}));
        QCOMPARE(currentName(), QStringLiteral("toolbox.src"));
        key(Qt::Key_Escape);
        QVERIFY(!popup()->isVisible());
        // The fragment spans the separator: "tools/beta.src" contains "ools/b", while
        // "tools/toolbox.src" has only "ools/t".
        startTyping("ools/b");
        QCOMPARE(matches(), QStringList{"beta.src"});
        QCOMPARE(currentName(), QStringLiteral("beta.src"));
        // A path column in grey after the name.
        const QModelIndex path = popup()->model()->index(0, 1);
        QCOMPARE(path.data().toString(), dir + "/p/tools/beta.src");
        QCOMPARE(path.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        // The name column sets no colour of its own and keeps the popup's default.
        QVERIFY(!popup()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    }

    // Return in the popup goes to the completer: the current entry opens.
    void returnChoosesTheCurrentEntry() {
        QSignalSpy open(view.get(), &ProjectView::requestFileOpen);
        // Leaves toolbox.src as the one match: in the other paths "tool" is followed by "s".
        startTyping("toolb");
        key(Qt::Key_Return);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.takeFirst().at(0).toString(), dir + "/p/tools/toolbox.src");
        QVERIFY(!popup()->isVisible());
    }

    // Keys without text close the popup.
    void cursorKeysClose() {
        for (int k : {Qt::Key_Left, Qt::Key_Right}) {
            startTyping("alp");
            key(k);
            QVERIFY(!popup()->isVisible());
        }
    }

    // Choosing by kind: a compiled program runs without the run list, a
    // graph file opens as a graph, a data file imports.
    void choiceByKind() {
        QSignalSpy run(view.get(), &ProjectView::requestFileRun);
        QSignalSpy runList(view.get(), &ProjectView::requestFileAddToRunList);
        QSignalSpy graph(view.get(), &ProjectView::requestGraphOpen);
        QSignalSpy import(view.get(), &ProjectView::requestFileImport);
        startTyping("run.o");
        key(Qt::Key_Return);
        QCOMPARE(run.count(), 1);
        // The run list has its own signal, which must stay silent when the program is run
        // directly.
        QCOMPARE(runList.count(), 0);
        startTyping("graph");
        key(Qt::Key_Return);
        QCOMPARE(graph.takeFirst().at(0).toString(), dir + "/p/tools/graph.plot");
        startTyping("points");
        key(Qt::Key_Return);
        QCOMPARE(import.takeFirst().at(0).toString(), dir + "/p/data/points.csv");
    }

    // The popup: first column 300 pixels, never wider than 900.
    void popupGeometry() {
        std::vector<QString> many;
        // The path exists only in the model, not on disk. Its 400-character folder name makes the
        // path column want far more room than the 900 pixels allowed.
        const QString longFolder = dir + "/" + QString(400, QLatin1Char('x'));
        many.push_back(longFolder + "/deep.src");
        view->locateTreeModel()->setSourceFiles(many);
        startTyping("deep");
        QCOMPARE(popup()->columnWidth(0), 300);
        QVERIFY(popup()->width() <= 900);
        QCOMPARE(popup()->maximumWidth(), 900);
        QVERIFY(popup()->isHeaderHidden());
        QVERIFY(!popup()->rootIsDecorated());
    }

    void completeActionMetaType() {
        // Both the qualified and the short name must lead to the same type id; a name that was
        // never registered gives the unknown type instead.
        QCOMPARE(QMetaType::type("ProjectViewFilter::CompleteAction"),
                 qMetaTypeId<ProjectViewFilter::CompleteAction>());
        QCOMPARE(QMetaType::type("CompleteAction"),
                 qMetaTypeId<ProjectViewFilter::CompleteAction>());
        QCOMPARE(int(sizeof(ProjectViewFilter::CompleteAction)), 4);
        // The choice ignores the case of the extension, as "MODEL.PLOT" shows. "a/plot" has no
        // extension, so a file merely named like one is opened as an ordinary file.
        const struct {
            const char* file;
            ProjectViewFilter::CompleteAction action;
        } cases[] = {{"a/MODEL.PLOT", ProjectViewFilter::PlotAction},
                     {"a/x.OCG", ProjectViewFilter::RunAction},
                     {"a/t.XLSX", ProjectViewFilter::ImportAction},
                     {"a/t.sas7bdat", ProjectViewFilter::ImportAction},
                     {"a/plot", ProjectViewFilter::OpenAction},
                     {"a/b.src", ProjectViewFilter::OpenAction}};
        for (const auto& c : cases) QCOMPARE(ProjectViewFilter::actionForFile(c.file), c.action);
    }
};
ORVIK_QT_TEST(LocateFilterTest)

#include "locatefilter_test.moc"
