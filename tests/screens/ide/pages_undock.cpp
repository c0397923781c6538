// A page of the IDE window as a person sees it: docked, with its dock and
// error buttons in its status bar and its error output shown by a real click
// on the error button; undocked by a real click on the dock button into a
// window of its own with the "Run Tool Bar" and its page tool bar, while the
// IDE window shows the other page; docked again when that window closes.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <memory>
#include <vector>

#include "framework/fancytabwidget.h"
#include "framework/imode.h"
#include "framework/manhattanstyle.h"
#include "framework/modemanager.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/tabbedpage.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace {

class Page : public TabbedPage {
  public:
    Page(MainWindow* window, const char* id, const QString& name, QVector<int> tools)
        : TabbedPage(window), m_id(id), m_tools(std::move(tools)) {
        setPageName(name);
    }
    Core::Id pageId() const override { return m_id; }
    QVector<int> pageActionIds() const override { return m_tools; }

  private:
    Core::Id m_id;
    QVector<int> m_tools;
};

QRect rectIn(QWidget* window, QWidget* child) {
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

void pages() {
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));
    StyleHelper::setBaseColor(QColor(0x66, 0x66, 0x66));
    MainWindow window({"orvik"});
    window.resize(900, 600);
    Core::ModeManager manager(&window, window.modeStack());
    auto* first = new Page(&window, "First", QStringLiteral("First Page"),
                           {OrvikPage::ActionCopy, OrvikPage::ActionPaste});
    auto* second = new Page(&window, "Second", QStringLiteral("Second Page"), {});
    std::vector<std::unique_ptr<Core::IMode>> modes;
    for (Page* page : {first, second}) {
        auto mode = std::make_unique<Core::IMode>();
        mode->setId(page->pageId());
        mode->setDisplayName(page->innerWindow()->windowTitle());
        mode->setPriority(page == first ? 2 : 1);
        mode->setWidget(page);
        manager.addMode(mode.get());
        window.insertPage(page->pageId(), page);
        modes.push_back(std::move(mode));
        page->addTab(
            new QLabel(QStringLiteral("document of the ") + page->innerWindow()->windowTitle()));
    }
    window.modeStack()->show();
    window.centralWidget()->layout()->addWidget(window.modeStack());
    Core::ModeManager::activateMode(first->pageId());
    if (!screentest::showAndWait(&window)) return;

    // The error button shows the error output.
    screentest::click(&window, rectIn(&window, first->errorButton()).center());
    QApplication::processEvents();
    screentest::expect(first->errorDock()->isVisible(), "the error button shows no error output");
    const QImage docked = screentest::shot(&window, "pages_docked");
    // The dock button's icon: its blue stroke on the button.
    screentest::expectRegion(docked, rectIn(&window, first->dockButton()), QColor(40, 110, 200), 40,
                             0.01);
    // The error button's warning triangle in amber.
    screentest::expectRegion(docked, rectIn(&window, first->errorButton()), QColor(230, 160, 20),
                             40, 0.02);

    // Undocked by a click: a window of its own, the IDE shows the other page.
    screentest::click(&window, rectIn(&window, first->dockButton()).center());
    QApplication::processEvents();
    OPMainWindow* floating = first->innerWindow();
    screentest::expect(floating->isWindow() && floating->isVisible(), "the page did not undock");
    screentest::expect(Core::ModeManager::currentMode() == second->pageId(),
                       "the IDE window does not show the other page");
    // Beside the IDE window: the test's X server has no window manager.
    floating->setGeometry(920, 40, 600, 400);
    if (!screentest::showAndWait(floating)) return;
    const QImage undocked = screentest::shot(floating, "pages_undocked");
    QToolBar* run = first->runToolBar();
    QToolBar* tools = first->pageToolBar();
    screentest::expect(run && run->isVisible() && run->windowTitle() == "Run Tool Bar",
                       "the floating page shows no \"Run Tool Bar\"");
    screentest::expect(tools && tools->isVisible() && tools->windowTitle() == "First Page Tool Bar",
                       "the floating page shows no page tool bar");
    // The run tool bar's run icon is drawn in it.
    if (run)
        screentest::expectRegion(undocked, rectIn(floating, run), QColor(60, 64, 72), 40, 0.003);
    screentest::expect(floating->windowTitle() == "First Page", "the floating window's title");
    screentest::shot(&window, "pages_other_docked");
    screentest::expectText(&window, QStringLiteral("document of the Second Page"));

    // Closing the floating window docks the page back in its mode.
    floating->close();
    QApplication::processEvents();
    screentest::expect(!first->isUndocked() && first->centralWidget() == floating,
                       "closing the floating window did not dock the page");
    screentest::expect(Core::ModeManager::currentMode() == first->pageId(),
                       "the docked page's mode is not shown");
    screentest::shot(&window, "pages_docked_again");
    for (auto& mode : modes) Core::ModeManager::removeMode(mode.get());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pages();
    return screentest::finish();
}
