// What the screen tests of the Graphics page share: a scratch engine whose
// graph commands come from the standard library beside the programs
// (ide_start.h), the
// main window with the Graphics page and mode, key names for text typed
// into the console, and the wait for an idle engine.
#pragma once

#include <QtCore/QHash>

#include <memory>

#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "ide_start.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "uidebug/ide_session.h"

namespace graphpage_fixture {

using ide_start::waitIdle;
using ide_start::work;

// The program named, the scratch home and configuration of the engine with
// the standard library; programs run in work()/run. After the QApplication
// is made.
inline void prepareEngine() {
    ide_start::prepare(ide_start::standardLibraryLines());
}

// Each character of a text as its key name, for real key presses.
inline QString keyNames(const QString& text) {
    static const QHash<QChar, QString> names = {
        {' ', "space"},     {'(', "parenleft"},  {')', "parenright"},  {',', "comma"},
        {';', "semicolon"}, {'=', "equal"},      {'^', "asciicircum"}, {'.', "period"},
        {'/', "slash"},     {'_', "underscore"}, {'-', "minus"}};
    QStringList keys;
    for (QChar c : text) keys << names.value(c, QString(c));
    return keys.join(' ');
}

// The main window of the IDE with the Graphics page and mode, 1100 x 760,
// its engine session running with the standard library and line numbers.
struct GraphicsWindow {
    std::unique_ptr<MainWindow> window;
    GfxPage* page = nullptr;
};

inline GraphicsWindow makeGraphicsWindow() {
    GraphicsWindow g;
    g.window = std::make_unique<MainWindow>(QStringList{"orvik"});
    g.window->initializeIde();
    IdeEngineOptions options{};
    options.orvik_lib = 1;
    options.autoload = 1;
    options.line_numbers = 1;
    ide_session_apply_options(CommandAction::instance()->ideSession(), &options);
    g.page = GfxPage::createAndRegister(g.window.get());
    Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
    g.window->resize(1100, 760);
    return g;
}

} // namespace graphpage_fixture
