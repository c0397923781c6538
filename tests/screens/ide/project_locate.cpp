// The project folders and the locate field as a person sees them, on a real
// X server: two project folders expanded under the working-directory row
// and a folder that vanished while shown (red), then Ctrl+K, a typed
// fragment, the popup of matches with its grey path column, and Return
// opening the preselected file. Pictures: project_tree, project_locate.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "preferences/preferencesdata.h"
#include "projectview/filetreemodel.h"
#include "projectview/projectview.h"
#include "projectview/projectviewcompleter.h"
#include "screentest.h"

namespace {

// Creates the missing parent folders by cutting the path at its last slash, so the path must hold
// one: without it left(-1) returns the whole string and a folder would take the file's name.
void writeFile(const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("x\n");
}

// Pixels of the area near the colour.
int countNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    // Tolerance is per channel and inclusive: red (255, 0, 0) with 70 accepts red from 185 up and
    // green and blue up to 70, which takes in many antialiased edges of a glyph. An empty area
    // counts 0.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath()) + "/project";
    // Leftovers of an earlier run must go: an existing gone-away folder with files in it would
    // make the rename below fail.
    QDir(work).removeRecursively();
    // Set, like the two names below, before the first use of PreferencesData, so that settings
    // looked up by the platform's rules start from an empty folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + "/config"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OrvikScreens");
    QCoreApplication::setApplicationName("project");
    for (const char* f : {"alpha/models.src", "alpha/prices.csv", "alpha/MODEL.PLOT",
                          "alpha/notes.md", "alpha/sub/inner.src", "beta/solver.src",
                          "beta/solver_test.src", "gone/lost.src", "cwd/start.src"})
        writeFile(work + "/" + f);
    // Row 0 of the model is expected to show this folder, so both this and the preference below
    // come before the view is made.
    QDir::setCurrent(work + "/cwd");
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewShowCurrentWorkingDir,
                                            true);
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewWatcherRefreshDelay,
                                            100);
    {
        // Declared after the application and inside its own block, so the window goes while the
        // application still exists. The layout makes the window the parent of view and filter,
        // which therefore need no delete.
        QWidget window;
        window.setWindowTitle("Project Folders");
        auto* layout = new QVBoxLayout(&window);
        auto* view = new ProjectView;
        ProjectViewFilter* filter = view->locateFilter();
        layout->addWidget(view);
        layout->addWidget(filter);
        // The editor page's locate command, bound as it binds it.
        auto* locate = new QShortcut(QKeySequence("Ctrl+K"), &window);
        QObject::connect(locate, &QShortcut::activated, filter,
                         &ProjectViewFilter::setFocusFromShortcut);
        QStringList opened;
        QObject::connect(view, &ProjectView::requestFileOpen,
                         [&](const QString& file) { opened << file; });
        window.resize(420, 520);
        view->addPath(QStringList{work + "/alpha", work + "/beta", work + "/gone"});
        FileTreeModel* model = view->fileTreeModel();
        // Row 0 is the working directory, so the three added paths follow as rows 1 to 3. These
        // are plain indexes, not persistent ones, and are reused further down: the test relies on
        // the top-level rows keeping their places.
        const QModelIndex alpha = model->index(1, 0), beta = model->index(2, 0);
        const QModelIndex gone = model->index(3, 0);
        view->expand(alpha);
        view->expand(beta);
        view->expand(gone);
        if (!screentest::showAndWait(&window)) return screentest::finish();
        // The view being enabled again is the sign that its scans are over; the row counts mean
        // nothing before that.
        screentest::expect(QTest::qWaitFor([&] { return view->isEnabled(); }, 10000),
                           "the first scans did not end");
        // The one row is lost.src. Without this check, the count of 0 after the rename could also
        // come from a folder that was never read.
        screentest::expect(model->rowCount(gone) == 1, "the folder to vanish was not read");
        // Renamed away while shown, then refreshed from its folder's menu
        // entry: the row stays, without children.
        QDir().rename(work + "/gone", work + "/gone-away");
        // refreshSelected takes no argument and works on the current row, so the row is chosen
        // first. The call is direct within one thread, which is why the children are checked with
        // no wait.
        view->setCurrentIndex(gone);
        QMetaObject::invokeMethod(view, "refreshSelected");
        screentest::expect(model->rowCount(gone) == 0, "the vanished folder kept its children");
        // Moves the selection off the vanished folder, so that no highlight lies over the red text
        // counted below.
        view->setCurrentIndex(model->index(2, 0, alpha));
        screentest::expect(QTest::qWaitFor([&] { return view->isEnabled(); }, 10000),
                           "the scans after the change did not end");
        screentest::expect(filter->placeholderText() == "Type to locate (Ctrl+K)",
                           "the locate field's placeholder is not its shortcut hint");
        const QImage tree = screentest::shot(&window, "project_tree");
        // Maps a row from viewport to window coordinates, then adds the thickness of the window's
        // frame: a frame 4 pixels wide at the left and 24 high at the top shifts the row by (4,
        // 24), no frame by nothing.
        auto rowRect = [&](const QModelIndex& index) {
            const QRect r = view->visualRect(index);
            return QRect(view->viewport()->mapTo(&window, r.topLeft()) +
                             (window.frameGeometry().topLeft() - window.geometry().topLeft()) * -1,
                         r.size());
        };
        screentest::expect(model->index(0, 0).data().toString() == "[CWD] cwd",
                           "row 0 is not the working directory");
        // The vanished folder's name in red.
        const QRect goneRow = rowRect(model->index(3, 0));
        screentest::expect(countNear(tree, goneRow, QColor(Qt::red), 70) > 10,
                           "the vanished folder is not painted red");
        // The four kinds of file have four different icons.
        QList<QImage> icons;
        for (int row : {0, 1, 2, 3}) {
            // alpha holds four files and the folder sub. Starting at row 1 leaves out row 0, so
            // the folder has to sort before the files.
            const QModelIndex file = model->index(row + 1, 0, alpha);
            const QRect r = rowRect(file);
            icons << tree.copy(QRect(r.left(), r.top(), 20, r.height()));
        }
        // Compares each pair once, six comparisons for four icons. Images of different sizes also
        // count as different.
        for (int i = 0; i < icons.size(); ++i)
            for (int j = i + 1; j < icons.size(); ++j)
                screentest::expect(icons[i] != icons[j], "two kinds of file share an icon");

        // Ctrl+K, then a fragment of a folder name.
        screentest::keys(&window, "ctrl+k");
        screentest::expect(QTest::qWaitFor([&] { return filter->hasFocus(); }, 5000),
                           "Ctrl+K did not focus the locate field");
        auto* popup = qobject_cast<QTreeView*>(filter->completer()->popup());
        screentest::keys(&window, "Escape");
        // Spells "eta/sol", which runs across the slash: it fits beta/solver.src and
        // beta/solver_test.src and nothing under alpha, hence the count of 2 below.
        screentest::keys(&window, "e t a slash s o l");
        screentest::expect(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000),
                           "no popup of matches");
        screentest::expect(filter->completer()->completionCount() == 2,
                           "the fragment did not list the folder's two files");
        const QImage list = screentest::shot(popup, "project_locate");
        screentest::expect(popup->columnWidth(0) == 300, "the name column is not 300 pixels wide");
        screentest::expect(popup->width() <= 900, "the popup is wider than 900 pixels");
        // The path column's text is dark grey (on the row not selected).
        const QRect first = popup->visualRect(popup->model()->index(1, 1));
        // Mapped to the popup and not to the window, because this picture was taken of the popup
        // alone.
        const QRect pathArea(popup->viewport()->mapTo(popup, first.topLeft()), first.size());
        // Qt's darkGray is 128 in each channel, so channels from 88 to 168 count.
        screentest::expect(countNear(list, pathArea, QColor(Qt::darkGray), 40) > 10,
                           "the path column is not dark grey");
        screentest::keys(popup, "Return");
        screentest::expect(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000),
                           "Return did not open the chosen file");
        // The list is tested again because a timed-out wait does not end the test, and first()
        // must not be called on an empty list.
        screentest::expect(!opened.isEmpty() && opened.first() == work + "/beta/solver.src",
                           "Return opened another file than the preselected one");
    }
    return screentest::finish();
}
