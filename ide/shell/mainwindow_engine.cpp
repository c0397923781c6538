// The main window's calls into the engine: its compile options, its global
// interrupt, its system log and its choice of the start-up directory. The
// engine's headers use the word "slots", which Qt defines as a macro, so
// the macro is set aside while they are read.
#pragma push_macro("slots")
#undef slots
#include "engine_global.h"
#include "enorvik.h"
#include "interrupt.h"
#include "uidebug/ide_session.h"
#pragma pop_macro("slots")

#include <QtCore/QFile>

#include "engine/commandaction.h"
#include "preferences/preferencesdata.h"
#include "shell/mainwindow.h"

IdeEngineOptions MainWindow::engineOptionsFromPreferences() {
    const PreferencesData& prefs = PreferencesData::instance();
    const auto flag = [&prefs](PreferencesData::PreferenceProperty key) -> uint32_t {
        return prefs.value(key, false).toBool() ? 1 : 0;
    };
    IdeEngineOptions options{};
    options.user_lib = flag(PreferencesData::OptUserLib);
    options.orvik_lib = flag(PreferencesData::OptOrvikLib);
    options.autoload = flag(PreferencesData::OptAutoLoad);
    options.autodelete = flag(PreferencesData::OptAutoDelete);
    options.translator = flag(PreferencesData::OptTranslate);
    options.transtrack = flag(PreferencesData::OptTranslateTrack);
    options.line_numbers = flag(PreferencesData::OptLineDebug);
    options.compiler_trace =
        static_cast<uint32_t>(prefs.value(PreferencesData::OptTrace, 0).toInt());
    options.declare_warn = flag(PreferencesData::OptDeclareWarn) ? 1 : 0;
    return options;
}

void MainWindow::applyEngineOptions() {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    if (!session) return;
    const IdeEngineOptions options = engineOptionsFromPreferences();
    ide_session_apply_options(session, &options);
}

void MainWindow::raiseEngineInterrupt() {
    raise_global_interrupt();
}

void MainWindow::startSystemLog(const QString& path) {
    set_log_file(QFile::encodeName(path).constData(), "a+");
}

bool MainWindow::guiWorkingDirIsCwd() {
    return process_settings().gui_working_dir == 1;
}
