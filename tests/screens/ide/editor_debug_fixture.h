// The start that the screen tests of the editor page and its debugger share:
// a scratch engine and a home of their own, the look and preferences they
// read, and the Edit and Debug modes as the program's pages.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QTextCodec>
#include <QtGui/QColor>

#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace editor_debug_screens {

// The scratch engine and an empty home of the test's own, named as the
// application; before the QApplication. Returns the work folder.
inline QString prepare(const char* application) {
    const QString work = screentest::prepareScratchEngine("user_lib = off\norvik_lib = off\n");
    const QString home = work + "/home-settings";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikTests");
    QCoreApplication::setApplicationName(application);
    return work;
}

// The default look, UTF-8 sources, the debugger's current line in
// lineColour and its sources kept open; then the editor page with its
// debugger and the Edit and Debug modes as the pages the main window makes.
inline void setUpPages(const QColor& lineColour) {
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    PreferencesData& prefs = PreferencesData::instance();
    prefs.setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));
    prefs.setValue(PreferencesData::DbgColorCurrentLine, lineColour.name());
    prefs.setValue(PreferencesData::DbgCloseTempSourceFiles, false);
    EditorWindow::setDebugPageMaker([](EditorWindow* page, QMainWindow* inner) {
        return static_cast<QObject*>(new DebugPage(inner, page));
    });
    MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
        EditorWindow::createAndRegister(w);
        modes->addMode(new EditMode(modes));
        modes->addMode(new DebugMode(modes));
    });
}

} // namespace editor_debug_screens
