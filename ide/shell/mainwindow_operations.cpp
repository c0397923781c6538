// The main window's operations whose behaviour comes with the work on the
// window's modes, console, run controls, working directories, menus and
// page services. They are declared with the window's full slot table so
// that its meta-object and its connections stand as the window's users
// expect; until that work lands each one leaves everything as it is.
#include "shell/mainwindow.h"

void MainWindow::setWorkingDirectory(const QString&) {}
void MainWindow::changeActivePage(int, bool) {}
void MainWindow::updateOrvikPageErrorList(formatted_error*) {}
void MainWindow::clearOrvikPageErrorList() {}
void MainWindow::addFileToActionList(const QString&) {}
void MainWindow::addFileToRecentList(const QString&) {}
void MainWindow::stopProgram() {}
void MainWindow::applyPagePreferences() {}
void MainWindow::resetAllSettings() {}
void MainWindow::setPgmToPage(OrvikPage*) {}
void MainWindow::setPageActionEnabled(OrvikPage::OrvikAction, bool) {}
void MainWindow::cycleNavTab(Core::Id, bool) {}
void MainWindow::setPGMActivePage() {}
void MainWindow::openFileAtLine(const QString&, int) {}
void MainWindow::fileOpenRequest(const QString&) {}
void MainWindow::remoteArguments(const QString&, QObject*) {}
void MainWindow::updateRunDebugTooltips() {}
void MainWindow::clearWorkingDirectoryList() {}
void MainWindow::changeFontPreferences() {}
void MainWindow::changePreferences() {}
void MainWindow::installApplication() {}
void MainWindow::showPackageManager() {}
void MainWindow::updateSourceWindowMenu(QWidget*) {}
void MainWindow::updateSymbolWindowMenu(QWidget*) {}
void MainWindow::updateWorkingDirMenu(QWidget*) {}
void MainWindow::updateActionListMenu(QWidget*) {}
void MainWindow::updateRecentFilesMenu(QWidget*) {}
void MainWindow::updateViewMenu(QWidget*) {}
void MainWindow::runMainFile(const QString&) {}
void MainWindow::debugMainFile(const QString&, bool) {}
void MainWindow::profileMainFile(const QString&) {}
void MainWindow::runMainFileClicked() {}
void MainWindow::debugMainFileClicked() {}
void MainWindow::editMainFile(const QString&) {}
void MainWindow::clearActionList() {}
void MainWindow::processRunArgs() {}
void MainWindow::runFileFromMenu(QAction*) {}
void MainWindow::debugFileFromMenu(QAction*) {}
void MainWindow::editFileFromMenu(QAction*) {}
void MainWindow::openRecentFile(QAction*) {}
void MainWindow::addActiveSourceFileToRunList() {}
void MainWindow::genericCopy() {}
void MainWindow::genericPaste() {}
void MainWindow::genericCut() {}
void MainWindow::genericPrint() {}
void MainWindow::genericUndo() {}
void MainWindow::genericRedo() {}
void MainWindow::showRegularSearch() {}
void MainWindow::setWorkDirFromCombo(const QString&) {}
void MainWindow::setWorkDirFromMenu(QAction*) {}
void MainWindow::gotoHelpAction() {}
void MainWindow::aboutOrvik() {}
void MainWindow::checkForUpdates() {}
void MainWindow::delayedPageRestoreState() {}
