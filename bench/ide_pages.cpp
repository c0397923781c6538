// The page framework's latency goals, each timed over at least half a
// second of repetitions in one offscreen IDE window: a page undocked into a
// window of its own and docked again (goal under 100 ms), a tab moved to the
// next tab group and back (under 20 ms per move), one error record
// rendered on five pages and flushed into their error views (under 2 ms),
// and 10^4 error records rendered on the shown page and flushed in one step
// into its error view, drawn again (under 200 ms).
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/imode.h"
#include "framework/modemanager.h"
#include "pages/errorview.h"
#include "pages/opmainwindow.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "shell/mainwindow.h"
// The engine's record header uses the word that Qt defines as a macro.
#undef slots
#include "errors.h"
#define slots Q_SLOTS

namespace {

class Page : public TabbedPage {
  public:
    Page(MainWindow* window, Core::Id id) : TabbedPage(window), m_id(id) {
        setPageName(QString::fromLatin1(id.name()) + " Page");
    }
    Core::Id pageId() const override { return m_id; }

  private:
    Core::Id m_id;
};

// Runs the step until half a second has passed; the time of one step in ms.
template <class Step> double timeOf(Step step) {
    QElapsedTimer timer;
    timer.start();
    long runs = 0;
    do {
        step();
        ++runs;
    } while (timer.nsecsElapsed() < 500'000'000);
    return timer.nsecsElapsed() / 1e6 / runs;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window({"orvik"});
    Core::ModeManager manager(&window, window.modeStack());
    std::vector<Page*> pages;
    std::vector<std::unique_ptr<Core::IMode>> modes;
    for (const char* name : {"One", "Two", "Three", "Four", "Five"}) {
        auto* page = new Page(&window, Core::Id(name));
        auto mode = std::make_unique<Core::IMode>();
        mode->setId(page->pageId());
        mode->setWidget(page);
        manager.addMode(mode.get());
        window.insertPage(page->pageId(), page);
        pages.push_back(page);
        modes.push_back(std::move(mode));
    }
    window.show();
    Core::ModeManager::activateMode(pages[0]->pageId());

    const double dock = timeOf([&] {
        pages[0]->dockBtnToggled(true);
        pages[0]->dockBtnToggled(false);
        QApplication::processEvents();
    });

    Page* tabs = pages[1];
    for (int i = 0; i < 20; ++i) tabs->addTab(new QLabel(QString::number(i)));
    tabs->showTabContextMenu(tabs->tabGroups().first(), 0, QPoint());
    tabs->tabCreateVerticalGroup();
    const double move = timeOf([&] {
                            tabs->showTabContextMenu(tabs->tabGroups().first(), 0, QPoint());
                            tabs->tabMoveNextGroup();
                            tabs->showTabContextMenu(tabs->tabGroups().at(1), 0, QPoint());
                            tabs->tabMovePreviousGroup();
                        }) /
                        2;

    formatted_error record{};
    record.number = 123;
    record.kind = 0;
    record.line = 10;
    qstrncpy(record.text, "Undefined symbol", sizeof record.text);
    qstrncpy(record.file, "/tmp/orvik-bench/prog.ov", sizeof record.file);
    long flushed = 0;
    const double error = timeOf([&] {
        for (Page* page : pages) page->appendError(record);
        for (Page* page : pages) page->flushErrorHtml();
        // The views grow with every record; start afresh now and then, as
        // the main window does before each run.
        if (++flushed % 200 == 0)
            for (Page* page : pages) page->clearErrorView();
    });

    // A run that posts 10^4 errors: the records rendered on the page in
    // sight, one flush, the list laid out and drawn with its dock shown.
    Page* shown = pages[0];
    shown->clearErrorView();
    shown->errorBtnToggled(true);
    QApplication::processEvents();
    std::vector<formatted_error> records(10000, record);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].line = static_cast<unsigned>(i + 1);
        qsnprintf(records[i].text, sizeof records[i].text, "Undefined symbol v%d",
                  static_cast<int>(i));
    }
    // Only the flush is timed, over at least half a second of runs; the
    // list is emptied between runs as the main window does before each run.
    double flushNs = 0;
    long flushes = 0;
    while (flushNs < 500'000'000) {
        shown->clearErrorView();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        for (const formatted_error& r : records) shown->appendError(r);
        shown->flushErrorHtml();
        QApplication::processEvents();
        shown->errorView()->viewport()->repaint();
        flushNs += clock.nsecsElapsed();
        ++flushes;
    }
    const double many = flushNs / 1e6 / flushes;

    std::printf("%-52s %8.3f ms (goal: under 100 ms)\n", "undock and dock round trip", dock);
    std::printf("%-52s %8.3f ms (goal: under 20 ms)\n", "tab moved between groups", move);
    std::printf("%-52s %8.3f ms (goal: under 2 ms)\n", "error record rendered and flushed, 5 pages",
                error);
    std::printf("%-52s %8.3f ms (goal: under 200 ms)\n",
                "10^4 error records rendered and flushed, drawn", many);
    for (auto& mode : modes) Core::ModeManager::removeMode(mode.get());
    return 0;
}
