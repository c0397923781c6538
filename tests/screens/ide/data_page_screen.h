// What the screen tests of the Data page share: the main window with the
// Data page and mode, shown and its engine's start-up ended.
#pragma once

#include <QtCore/QStringList>

#include <memory>

#include "common/idehelpers.h"
#include "framework/modemanager.h"
#include "ide_start.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/datamode.h"
#include "symbolwindow/matrixeditor.h"

namespace data_page_screen {

// The window, 1100 x 760, and its Data page; a null window (after a failed
// check) when there is no page or the window could not be shown. Call after
// ide_start::prepare.
inline std::unique_ptr<MainWindow> start(MatrixEditor** page, int idleMilliseconds = 20000) {
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        w->insertPage(Core::Id("Data"), new MatrixEditor(w));
        modes->addMode(new DataMode(modes));
    });
    auto window = std::make_unique<MainWindow>(QStringList{"orvik"});
    window->initializeIde();
    *page = qobject_cast<MatrixEditor*>(registeredObjectNamed("MatrixEditor"));
    screentest::expect(*page != nullptr, "no data page");
    if (!*page) return nullptr;
    window->resize(1100, 760);
    if (!screentest::showAndWait(window.get())) return nullptr;
    screentest::expect(ide_start::waitIdle(idleMilliseconds), "the start-up did not end");
    return window;
}

} // namespace data_page_screen
