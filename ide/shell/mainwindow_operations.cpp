// The main window's operations on all pages at once, the run controls, the
// histories and the working directory, the menu bar and tool bars, the
// modes with the one console, the files from the command line and other
// processes, the dialogs, and the update and news notices.
//
// The editor, data, debugger and graphics pages live in libraries of their
// own and are found in the object registry by class name; their operations
// are called by name, so a page that the program did not add (a main window
// made without the page makers, as in the tests) is skipped.
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QSignalMapper>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <exception>
#include <memory>

#include "common/idehelpers.h"
#include "editor/editordebugger.h"
#include "editor/sourcewindow.h"
#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/fancytabwidget.h"
#include "framework/modemanager.h"
#include "framework/utils/stylehelper.h"
#include "framework/version.h"
#include "packages/appinstallwizard.h"
#include "packages/packagemaindialog.h"
#include "pages/dockroom.h"
#include "pages/editorpageaccess.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "preferences/orvikpreferences.h"
#include "projectview/ovlibutil.h"
#include "preferences/preferencesdata.h"
#include "qsimpleupdater.h"
#include "qxtlogger.h"
#include "shell/mainwindow.h"

namespace {

// A printer whose line range ends with its last line. Scintilla's page
// layout prints every line up to and including the one that holds the end
// of the range, so a range that ends at the start of the next line (as the
// component's own printer makes it) prints one line too many.
class WholeLinePrinter : public QsciPrinter {
  public:
    using QsciPrinter::printRange;
    using QsciPrinter::QsciPrinter;

    // Prints lines from to to, counted from 0, and returns 1, or 0 for a null view, an empty range
    // or a page the printer could not start. A from of 0 or less means the start of the text, and
    // a negative to means its end, so printSelectionOrAll passes -1 and -1 for the whole document.
    int printRange(QsciScintillaBase* view, QPainter& painter, int from, int to) override {
        if (!view) return false;
        const QRect pageArea(0, 0, painter.device()->width(), painter.device()->height());
        const long lines = view->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        const long start =
            from > 0 ? view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, from) : 0;
        long end = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (to >= 0 && to + 1 < lines)
            end = std::min(end, view->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, to));
        if (start >= end) return false;

        view->SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, magnification());
        view->SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE, wrapMode());
        const bool reverse = pageOrder() == QPrinter::LastPageFirst;
        // A printer that makes the copies itself gets the pages once; for the others the loop
        // below draws the whole range again for each copy.
        const int copies = supportsMultipleCopies() ? 1 : copyCount();
        bool needNewPage = false;
        // A painter that has begun on a printer already stands on the first page, so the first
        // call only notes that and the later ones start a new page. The flag outlives the copy
        // loop, which is why the second copy opens on a fresh page instead of drawing over the
        // last one.
        const auto nextPage = [this, &needNewPage] {
            if (needNewPage) return newPage();
            needNewPage = true;
            return true;
        };
        for (int copy = 0; copy < copies; ++copy) {
            QVector<long> pageStarts;
            int page = 1;
            long position = start;
            while (position < end) {
                // A toPage of 0 sets no upper limit. With a limit, the loop stops before it
                // measures the first page behind it, so position is then the end of the last
                // wanted page.
                if (toPage() > 0 && toPage() < page) break;
                bool render = false;
                // Pages before fromPage are still formatted, with render left false: only the
                // formatting tells where the next page starts. In reverse order the wanted pages
                // are measured the same way and their starts are kept for the second loop.
                if (fromPage() == 0 || fromPage() <= page) {
                    if (reverse) {
                        pageStarts << position;
                    } else {
                        if (!nextPage()) return false;
                        render = true;
                    }
                }
                // Each page starts from a fresh copy of the page area, since formatPage takes the
                // rectangle by reference and may shrink it, for a header for example. Reusing one
                // rectangle would let the loss add up from page to page.
                QRect area = pageArea;
                formatPage(painter, render, area, page);
                // The message returns the position of the first character that did not fit, which
                // becomes the start of the next page.
                position = view->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, render, &painter,
                                               area, position, end);
                ++page;
            }
            // Last page first: the pages measured above, drawn backwards.
            while (!pageStarts.isEmpty()) {
                // The first loop leaves page one past the last measured page, so it is lowered
                // before use. With page starts 0, 900 and 1800 and an end of 2500, this draws 1800
                // to 2500 as page 3, then 900 to 1800 as page 2, then 0 to 900 as page 1.
                --page;
                const long pageEnd = position;
                position = pageStarts.takeLast();
                if (!nextPage()) return false;
                QRect area = pageArea;
                formatPage(painter, true, area, page);
                view->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, true, &painter, area,
                                    position, pageEnd);
            }
        }
        return true;
    }
};

// Made on use: ids are numbered in the order of their first use, which
// static objects would take before the program's own.
Core::Id editId() {
    return Core::Id("Edit");
}
Core::Id debugId() {
    return Core::Id("Debug");
}
Core::Id dataId() {
    return Core::Id("Data");
}
Core::Id graphicsId() {
    return Core::Id("Graphics");
}
Core::Id helpId() {
    return Core::Id("Help");
}

// The cap holds for the recent files and the run list alike; both drop their oldest entries, at
// the back, beyond it.
constexpr int HistoryCap = 20;
constexpr int WorkDirCap = 10;

QString applicationTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR);
}

// Builds the full key of a main-window setting: with the prefix "26/x64/", the name NavId gives
// "26/x64/Main/NavId". Reading and writing both go through here, so the two cannot drift apart.
QString mainKey(const char* name) {
    return MainWindow::settingsKeyPrefix() + QStringLiteral("Main/") + QLatin1String(name);
}

// The menu texts of the run list's last items, made once.
const QString& currentFileRunText() {
    // A menu shows the part of a text behind the tab in its shortcut column without registering a
    // shortcut. The key is therefore only displayed here; the action that answers to it lives
    // elsewhere. The text keeps the translation that was in force at the first call.
    static const QString text = QObject::tr("Current File\t") +
                                keySequenceText(QStringLiteral("Ctrl+R"), QKeySequence::NativeText);
    return text;
}
const QString& currentFileDebugText() {
    static const QString text = QObject::tr("Current File\t") +
                                keySequenceText(QStringLiteral("Ctrl+D"), QKeySequence::NativeText);
    return text;
}
const QString& addToListText() {
    static const QString text = QObject::tr("Add to List");
    return text;
}

bool isExistingFile(const QString& path) {
    // A folder fails this test, and so does an empty path, which findSourceFile may give for a
    // name it cannot resolve.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace

// ---- Page services ---------------------------------------------------------

// The registry is keyed by the class's own name pointer; a class of
// another library is found by comparing the names.
QObject* MainWindow::registeredPage(const char* className) {
    return registeredObjectNamed(className);
}

QString MainWindow::activeDocumentPath() const {
    // The registry hands out a plain QObject, and the dynamic_cast reaches the interface that the
    // page class also implements. A page that is not there passes through the cast as null, so the
    // caller gets an empty path.
    const auto* editor = dynamic_cast<const EditorPageAccess*>(registeredPage("EditorWindow"));
    return editor ? editor->activeDocumentPath() : QString();
}

bool MainWindow::hasActiveDocument() const {
    const auto* editor = dynamic_cast<const EditorPageAccess*>(registeredPage("EditorWindow"));
    return editor && editor->hasActiveDocument();
}

// Without the editor page a file meant for editing is left alone: it is
// never run instead.
void MainWindow::openInEditor(const QString& file) {
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "open", Qt::DirectConnection, Q_ARG(QString, file),
                                  Q_ARG(bool, true));
}

bool MainWindow::isDebugging() const {
    // Without a debugger page the answer is false. The waiting loop in closeEvent relies on that:
    // it would not end if a missing page counted as a running session.
    const auto* debugger = dynamic_cast<const EditorDebugger*>(registeredPage("DebugPage"));
    return debugger && debugger->isDebugging();
}

int MainWindow::runDebugBehavior() const {
    // With 0, also the default, the Run and Debug buttons work on the active document of the
    // editor. The click handlers take another value to mean the front entry of the run list.
    return PreferencesData::instance().value(PreferencesData::CmdRunDebugButtonBehavior, 0).toInt();
}

void MainWindow::addGraphicsPage(OrvikPage* page) {
    if (!page) return;
    insertPage(graphicsId(), page);
}

void MainWindow::globalStatusMsg(const QString& msg, int timeout) {
    // The map is read through qAsConst here and in the loops below, because a range-for over a
    // non-const Qt container may detach it, that is, copy it when its data is shared.
    for (OrvikPage* page : qAsConst(m_pages)) page->showStatusMessage(msg, timeout);
}

void MainWindow::updateOrvikPageErrorList(formatted_error* record) {
    if (!record) return;
    // Only the page in front is asked to open its error list, while the record goes to every page.
    // A page the user turns to later therefore already holds the message, without its dock having
    // been opened for it.
    if (m_activePage) m_activePage->errorBtnToggled(true, false);
    for (OrvikPage* page : qAsConst(m_pages)) page->appendError(*record);
}

void MainWindow::clearOrvikPageErrorList() {
    for (OrvikPage* page : qAsConst(m_pages)) {
        // The dock's wanted visibility (the user's own choice), not its
        // button, which an error's showing of the dock checked too: else an
        // emptied Error Output would stay open.
        page->errorBtnToggled(page->errorDock()->wantVisible(), false);
        page->clearErrorView();
    }
}

void MainWindow::setPageActionEnabled(OrvikPage::OrvikAction id, bool enabled) {
    for (OrvikPage* page : qAsConst(m_pages)) page->setActionEnabled(id, enabled);
}

void MainWindow::setPageActionToolTip(int id, const QString& tip) {
    for (OrvikPage* page : qAsConst(m_pages)) page->setActionToolTip(id, tip);
}

void MainWindow::flushPageErrors() {
    for (OrvikPage* page : qAsConst(m_pages)) page->flushErrorHtml();
}

void MainWindow::setPagesFont(const QFont& font) {
    for (OrvikPage* page : qAsConst(m_pages)) page->setPageFont(font);
}

void MainWindow::applyPagePreferences() {
    // The preferences dialog can lead here twice, through its signal while it is open and once
    // more when it is accepted. Each run reads the current preferences again, and
    // applyEngineOptions returns early while there is no engine session.
    updateRunDebugTooltips();
    for (OrvikPage* page : qAsConst(m_pages)) page->applyPreferences();
    applyEngineOptions();
}

void MainWindow::changeFontPreferences() {
    // The dialog opens on the console's present font, or on the application default when there is
    // no command page. Cancelling leaves ok false, and nothing changes.
    QFont current;
    if (auto* commandPage = findRegisteredObject<CommandPage>())
        current = commandPage->consoleFont();
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, current, this, QString(), QFontDialog::MonospacedFonts);
    if (!ok) return;
    setPagesFont(font);
    // The console's text takes other room in the new font: each page on
    // the screen fits its docks now (the others do when they next show).
    for (OrvikPage* page : qAsConst(m_pages))
        if (page->innerWindow()) DockRoom::makeRoom(page->innerWindow());
}

void MainWindow::genericCut() {
    // This and the following slots pass a menu command to the page in front, which movePgmToPage
    // records. Before the first such call there is no page, and the command does nothing.
    if (m_activePage) m_activePage->genericCut();
}
void MainWindow::genericCopy() {
    if (m_activePage) m_activePage->genericCopy();
}
void MainWindow::genericPaste() {
    if (m_activePage) m_activePage->genericPaste();
}
void MainWindow::genericPrint() {
    if (m_activePage) m_activePage->genericPrint();
}
void MainWindow::genericUndo() {
    if (m_activePage) m_activePage->genericUndo();
}
void MainWindow::genericRedo() {
    if (m_activePage) m_activePage->genericRedo();
}
void MainWindow::showRegularSearch() {
    if (m_activePage) m_activePage->doFind();
}

OrvikPage* MainWindow::pageForId(Core::Id id) const {
    // Debug has no entry of its own in the page table. Mapping it to Edit makes both modes yield
    // the same pointer, which onCurrentModeChanged uses to see that a switch between them needs no
    // move of the console.
    if (id == debugId()) id = editId();
    return m_pages.value(id, nullptr);
}

void MainWindow::cycleNavTab(Core::Id id, bool next) {
    const Core::Id target =
        next ? Core::ModeManager::nextModeId(id) : Core::ModeManager::previousModeId(id);
    if (target.isValid()) Core::ModeManager::activateMode(target);
}

void MainWindow::gotoHelpAction() {
    Core::ModeManager::activateMode(helpId());
}

// The page in front follows the mode manager, not this slot.
void MainWindow::changeActivePage(int, bool) {}

void MainWindow::openFileAtLine(const QString& file, int line) {
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredPage("EditorWindow")))
        editor->openAtLine(file, line);
}

void MainWindow::installApplication() {
    // The state is checked before the wizard opens, and the wizard then runs modally. The source
    // tree is filled again only after an accepted wizard, since a cancelled one gives no reason
    // for it.
    if (CommandAction::instance()->state() != CommandAction::ModeIdle) {
        QMessageBox::critical(
            this, applicationTitle(),
            tr("Application installer is unavailable during program run or debug session"));
        return;
    }
    // A wizard of its own for every installation, so that no earlier run's
    // pages or status carry over.
    AppInstallWizard wizard;
    if (wizard.exec() == QDialog::Accepted)
        if (QObject* editor = registeredPage("EditorWindow"))
            QMetaObject::invokeMethod(editor, "populateSourceTree", Q_ARG(bool, true));
}

void MainWindow::aboutOrvik() {
    // The active window may be the floating window of an undocked page, and the box should open
    // over that one. QMessageBox::about takes its icon from the parent, so the parent wears the
    // main window's icon while the box is open and gets its own back afterwards.
    QWidget* parent = QApplication::activeWindow();
    if (!parent) parent = this;
    const QIcon oldIcon = parent->windowIcon();
    parent->setWindowIcon(windowIcon());
    const QString text = QStringLiteral("<center><h3>%1</h3>"
                                        "<p><b>Kernel Rev</b>: %2.%3.%4 build %5</p>"
                                        "<p>Tavmor Systems, Inc.</p></center>")
                             .arg(applicationTitle())
                             .arg(orvik::VERSION_MAJOR)
                             .arg(orvik::VERSION_MINOR)
                             .arg(orvik::VERSION_PATCH)
                             .arg(orvik::BUILD_NUMBER);
    QMessageBox::about(parent, applicationTitle(), text);
    parent->setWindowIcon(oldIcon);
}

QStringList MainWindow::argumentsAfter(const QStringList& items, const QString& marker) {
    QStringList result;
    // Only the first marker counts, and a missing one gives an empty list. From ":pwd", "/home/u",
    // ":arguments", "a", "b" the marker ":arguments" yields "a" and "b", and ":pwd" yields
    // "/home/u". An item that begins with a colon ends the list, so such a file name cannot be
    // passed bare.
    const int start = items.indexOf(marker);
    if (start < 0) return result;
    for (int i = start + 1; i < items.size(); ++i) {
        if (items[i].startsWith(QLatin1Char(':'))) break;
        result << items[i];
    }
    return result;
}

// ---- Run, debug, profile, edit ---------------------------------------------

QVector<int> MainWindow::runActionIds() {
    return {OrvikPage::ActionRunMainFile, OrvikPage::ActionDebugMainFile,
            OrvikPage::ActionEditMainFile, OrvikPage::ActionStopProgram};
}

void MainWindow::setRunActionsEnabled(bool enabled) {
    // The Edit action is left as it is, because opening a file does not depend on whether a
    // program runs.
    setPageActionEnabled(OrvikPage::ActionRunMainFile, enabled);
    setPageActionEnabled(OrvikPage::ActionDebugMainFile, enabled);
    setPageActionEnabled(OrvikPage::ActionStopProgram, !enabled);
}

QString MainWindow::fileCommandText(const QString& verb, const QString& path) {
    // A name that opens with a single quote would lose its quotes as the
    // console reads a quoted name: it is quoted too.
    const bool plain = !path.contains(QRegularExpression(QStringLiteral("[,=;\"\\n\\r]"))) &&
                       path.trimmed() == path && !path.startsWith(QLatin1Char('\''));
    // Blanks inside a path need no quotes: C:\my files\a stays as typed, while C:\a,b becomes
    // "C:\\a,b" in double quotes.
    if (plain) return verb + QLatin1Char(' ') + path;
    QString quoted = path;
    // Backslashes are doubled before the quotes are escaped. The other way round, the backslash
    // put before a quote would be doubled as well and would no longer escape it.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return verb + QStringLiteral(" \"") + quoted + QLatin1Char('"');
}

QString MainWindow::runCommandText(const QString& path) {
    return fileCommandText(QStringLiteral("run"), path);
}

void MainWindow::runMainFile(const QString& filePath) {
    QString file = filePath;
    // Without a path the front of the run list is run; with an empty list nothing happens. The
    // list itself is not reordered here: callers that want the file at its front add it first, as
    // runFileFromMenu does.
    if (file.isEmpty()) {
        if (m_runList.isEmpty()) return;
        file = m_runList.front();
    }
    CommandAction::instance()->executeCommand(runCommandText(file), true, false);
}

void MainWindow::debugMainFile(const QString& filePath, bool echoCommand) {
    QObject* debugger = registeredPage("DebugPage");
    // During a session the same command means "continue": the debugger goes on, and both the given
    // path and the echo are ignored. This test has to come before the idle test below, since a
    // session being debugged may keep the engine from being idle.
    if (isDebugging()) {
        QMetaObject::invokeMethod(debugger, "debugGo");
        return;
    }
    if (CommandAction::instance()->state() != CommandAction::ModeIdle) return;
    QString file = filePath;
    if (file.isEmpty()) {
        if (m_runList.isEmpty()) return;
        file = m_runList.front();
    }
    // The path is converted before both uses, so the echoed command and the debugger get the same
    // spelling.
    file = nativeFilePath(file);
    // At the prompt, as a typed command stands: the program's first output
    // starts on a line of its own.
    if (echoCommand)
        CommandAction::instance()->echoCommandAtPrompt(
            fileCommandText(QStringLiteral("debug"), file));
    if (debugger) QMetaObject::invokeMethod(debugger, "debugFile", Q_ARG(QString, file));
}

void MainWindow::profileMainFile(const QString& filePath) {
    QString file = filePath;
    // The order is the given path, then the front of the run list, then the active document. The
    // notice appears only when all three are empty.
    if (file.isEmpty()) file = m_runList.isEmpty() ? activeDocumentPath() : m_runList.front();
    if (file.isEmpty()) {
        showNotification(tr("No file to profile. Open a file or add one to the Run list."));
        return;
    }
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "profileFile", Q_ARG(QString, nativeFilePath(file)));
}

void MainWindow::editMainFile(const QString& filePath) {
    QString file = filePath;
    if (file.isEmpty()) {
        if (m_runList.isEmpty()) return;
        file = m_runList.front();
    }
    // Adding the file moves it to the front of the run list, so F5 and F6 act on the file that was
    // last opened this way.
    addFileToActionList(file);
    openInEditor(file);
}

void MainWindow::runMainFileClicked() {
    if (runDebugBehavior() != 0) {
        runMainFile();
        return;
    }
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "runActiveFile");
    else
        showNotification(tr("There is no active file to run"));
}

void MainWindow::debugMainFileClicked() {
    if (runDebugBehavior() != 0) {
        debugMainFile(QString(), true);
        return;
    }
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "debugActiveFile");
    else
        showNotification(tr("There is no active file to debug"));
}

void MainWindow::runFileFromMenu(QAction* action) {
    if (!action) return;
    QString path = action->data().toString();
    // An item without data is the "Current File" entry, which updateActionListMenu adds last and
    // gives no path. The active document is looked up instead, and it has to exist on disk,
    // because the engine runs files and not editor text.
    if (path.isEmpty()) {
        path = CommandAction::instance()->findSourceFile(activeDocumentPath());
        if (!isExistingFile(path)) return;
    }
    addFileToActionList(path);
    runMainFile(path);
}

void MainWindow::debugFileFromMenu(QAction* action) {
    if (!action) return;
    const QString path = action->data().toString();
    // The "Current File" entry carries no path. It is left to the editor page, which knows the
    // active document, and the run list stays unchanged.
    if (path.isEmpty()) {
        if (QObject* editor = registeredPage("EditorWindow"))
            QMetaObject::invokeMethod(editor, "debugActiveFile");
        return;
    }
    debugMainFile(path, true);
}

void MainWindow::editFileFromMenu(QAction* action) {
    if (!action) return;
    const QString path = action->data().toString();
    // In the Edit menu the entry without data is "Add to List": it puts the active document into
    // the run list and opens nothing, since that document is already open.
    if (path.isEmpty()) {
        const QString found = CommandAction::instance()->findSourceFile(activeDocumentPath());
        if (isExistingFile(found)) addFileToActionList(found);
        return;
    }
    openInEditor(path);
}

void MainWindow::addActiveSourceFileToRunList() {
    if (!hasActiveDocument()) return;
    addFileToActionList(activeDocumentPath());
}

void MainWindow::stopProgram() {
    // The request flag is set before the interrupt is raised, so it already stands when the engine
    // reacts. The Stop action goes grey at once and comes back when setRunActionsEnabled is next
    // called with false. closeEvent uses this method too.
    CommandAction::instance()->setFlags(CommandAction::FlagStopRequested);
    setPageActionEnabled(OrvikPage::ActionStopProgram, false);
    raiseEngineInterrupt();
    if (auto* debugger = dynamic_cast<EditorDebugger*>(registeredPage("DebugPage")))
        debugger->stopDebugging();
}

void MainWindow::updateRunDebugTooltips() {
    const int behaviour = runDebugBehavior();
    QString name;
    QString runKey;
    QString debugKey;
    const auto all = [this](const QString& tip) {
        for (int id : {OrvikPage::ActionRunMainFile, OrvikPage::ActionDebugMainFile,
                       OrvikPage::ActionEditMainFile})
            setPageActionToolTip(id, tip);
    };
    // The tips name the file that the buttons would act on, so this method has to run whenever the
    // front of the run list changes. With 0 and the active document /w/a they read "Run /w/a
    // (Ctrl+R)" and "Debug /w/a (Ctrl+D)"; with 1 and the same file at the front of the list the
    // keys are F5 and F6.
    if (behaviour == 0) {
        name = hasActiveDocument() ? activeDocumentPath() : QString();
        if (name.isEmpty()) {
            all(tr("No active file"));
            return;
        }
        runKey = QStringLiteral("Ctrl+R");
        debugKey = QStringLiteral("Ctrl+D");
    } else if (behaviour == 1) {
        if (m_runList.isEmpty()) {
            all(tr("No recent file"));
            return;
        }
        name = m_runList.front();
        runKey = QStringLiteral("F5");
        debugKey = QStringLiteral("F6");
    }
    // Both texts go into one arg call, which fills the places in a single pass. With two calls in
    // a row, a "%2" inside a file name would be taken for the place of the key.
    setPageActionToolTip(
        OrvikPage::ActionRunMainFile,
        tr("Run %1 (%2)").arg(name, keySequenceText(runKey, QKeySequence::NativeText)));
    setPageActionToolTip(
        OrvikPage::ActionDebugMainFile,
        tr("Debug %1 (%2)").arg(name, keySequenceText(debugKey, QKeySequence::NativeText)));
    setPageActionToolTip(OrvikPage::ActionEditMainFile, tr("Edit %1 (F7)").arg(name));
}

void MainWindow::updateActionListMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    enum Kind { Run, Debug, Edit };
    // One slot serves three menus and tells them apart by the start of their titles; a title that
    // begins with neither "Run" nor "Debug" counts as Edit. Renaming one of these menus therefore
    // changes what it offers.
    const QString title = menu->title();
    const Kind kind = title.startsWith(QLatin1String("Run"))     ? Run
                      : title.startsWith(QLatin1String("Debug")) ? Debug
                                                                 : Edit;
    if (!m_runList.isEmpty()) {
        const QString key = kind == Run     ? QStringLiteral("F5")
                            : kind == Debug ? QStringLiteral("F6")
                                            : QStringLiteral("F7");
        QAction* head = menu->addAction(m_runList.front() + QLatin1Char('\t') +
                                        keySequenceText(key, QKeySequence::NativeText));
        // The slots behind these menus read the path from the data, not from the text, because the
        // text of this first entry also holds a tab and the key.
        head->setData(m_runList.front());
        for (int i = 1; i < m_runList.size(); ++i)
            menu->addAction(m_runList[i])->setData(m_runList[i]);
    }
    // This entry gets no data on purpose: the missing path is how runFileFromMenu,
    // debugFileFromMenu and editFileFromMenu recognise it.
    if (hasActiveDocument())
        menu->addAction(kind == Run     ? currentFileRunText()
                        : kind == Debug ? currentFileDebugText()
                                        : addToListText());
}

// ---- Recent files, run list, working directories ---------------------------

void MainWindow::addFileToRecentList(const QString& filename) {
    const QString path = nativeFilePath(filename);
    if (path.isEmpty()) return;
    // Removing the path before it is put in front keeps each file in the list once. With the list
    // a, b, c, opening c gives c, a, b. The conversion to the native form comes first, or two
    // spellings of the separators would count as two files.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > HistoryCap) m_recentFiles.removeLast();
}

void MainWindow::addFileToActionList(const QString& filename) {
    // The name is resolved to a source file first, and one that cannot be resolved is not added.
    // readSettings fills the list through here as well, so stored entries that no longer resolve
    // drop out at the start.
    const QString path = CommandAction::instance()->findSourceFile(filename);
    if (path.isEmpty()) return;
    m_runList.removeAll(path);
    m_runList.prepend(path);
    while (m_runList.size() > HistoryCap) m_runList.removeLast();
    updateRunDebugTooltips();
}

void MainWindow::clearActionList() {
    QMessageBox box(QMessageBox::Question, tr("Confirm"),
                    tr("Would you like to clear the action list? This can not be undone"),
                    QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so pressing Enter by reflex keeps the list.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) return;
    m_runList.clear();
    updateRunDebugTooltips();
}

void MainWindow::updateRecentFilesMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    for (const QString& file : qAsConst(m_recentFiles)) menu->addAction(file);
}

void MainWindow::openRecentFile(QAction* action) {
    // The text of the action is the path itself, so updateRecentFilesMenu must add the paths
    // without a number or a key text.
    if (action) openInEditor(action->text());
}

QStringList MainWindow::workingDirectories() const {
    QStringList items;
    for (int i = 0; i < m_workDirCombo->count(); ++i) items << m_workDirCombo->itemText(i);
    return items;
}

QString MainWindow::currentWorkingDirectory() const {
    // The box may be asked for before it has been made; the answer is then empty. The other
    // working-directory methods use the box without a test and need createWorkingDirectoryWidgets
    // to have run.
    return m_workDirCombo ? m_workDirCombo->currentText() : QString();
}

void MainWindow::createWorkingDirectoryWidgets() {
    m_workDirCombo = new QComboBox(this);
    m_workDirCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_workDirCombo->setToolTip(tr("Current Working Directory"));
    m_workDirButton = new QPushButton(QStringLiteral("..."), this);
    m_workDirButton->setFlat(true);
    m_workDirButton->setToolTip(tr("Select working directory"));
    m_workDirButton->setFixedWidth(30);
    // The slot is used here in its form without arguments, so the path stays empty, and an empty
    // path is what makes setWorkingDirectory ask with a folder dialog.
    connect(m_workDirButton, SIGNAL(clicked()), this, SLOT(setWorkingDirectory()));
    // The signal activated comes only from a choice by the user, not from setCurrentIndex. The
    // changes that setWorkingDirectory makes to the box therefore do not lead back into it.
    connect(m_workDirCombo, SIGNAL(activated(QString)), this, SLOT(setWorkDirFromCombo(QString)));
}

void MainWindow::setWorkingDirectory(const QString& requested) {
    // A change that came through a signal (a button, a menu, the engine
    // bridge) tells the user when the directory cannot be made current.
    const bool fromSignal = sender() != nullptr;
    // The test of sender above also holds when a slot of this window calls this method directly,
    // as setWorkDirFromCombo does, so a choice in the box counts as coming from a signal.
    QString path = requested.trimmed();
    if (path.isEmpty()) {
        path = QFileDialog::getExistingDirectory(this, tr("Select Working Directory"),
                                                 m_workDirCombo->currentText(),
                                                 QFileDialog::ShowDirsOnly);
        if (path.isEmpty()) return;
    }
    path = nativeFilePath(path).trimmed();
    // A successful setCurrent changes the current directory of the whole process, and relative
    // paths are resolved against the new one from then on. On failure the method returns before
    // the signal at its end, so followers hear only of directories that were really set.
    if (!QFileInfo(path).isDir() || !QDir::setCurrent(path)) {
        // A choice in the box has made its item current already: the box
        // goes back to item 0, the directory that stays current.
        if (m_workDirCombo->count() > 0 && m_workDirCombo->currentIndex() != 0)
            m_workDirCombo->setCurrentIndex(0);
        if (fromSignal)
            QMessageBox::critical(this, applicationTitle(),
                                  tr("Could not set current working directory to: ") + path);
        return;
    }
    // The engine bridge reports the directory after every command: when it
    // is the current entry already, the box stays as it is rather than
    // being filled, laid out and painted again.
    if (m_workDirCombo->currentIndex() != 0 || m_workDirCombo->itemText(0) != path) {
        // The loop runs backwards because removing an item shifts those behind it. Choosing C from
        // A, B, C removes C and puts it in front, which gives C, A, B. Item 0 thus remains the
        // current directory, as the failure branch above expects.
        for (int i = m_workDirCombo->count() - 1; i >= 0; --i)
            if (m_workDirCombo->itemText(i) == path) m_workDirCombo->removeItem(i);
        m_workDirCombo->insertItem(0, path);
        m_workDirCombo->setCurrentIndex(0);
        while (m_workDirCombo->count() > WorkDirCap)
            m_workDirCombo->removeItem(m_workDirCombo->count() - 1);
        // The box is as wide as its longest path plus 40 pixels. The width is set only when it
        // differs, because setting it makes the tool bar lay itself out again.
        const QFontMetrics metrics(m_workDirCombo->font());
        int width = 0;
        for (int i = 0; i < m_workDirCombo->count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(m_workDirCombo->itemText(i)));
        width += 40;
        if (width != m_workDirCombo->width()) m_workDirCombo->setFixedWidth(width);
    }
    // This is sent even when the directory was already the current entry and the box was left
    // alone, so handlers added with followWorkingDirectory must put up with repeats.
    emit currentWorkingDirectoryUpdated(path);
}

void MainWindow::setWorkDirFromCombo(const QString& path) {
    setWorkingDirectory(path);
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "populateSourceTree", Q_ARG(bool, false));
}

void MainWindow::setWorkDirFromMenu(QAction* action) {
    if (action) setWorkDirFromCombo(action->text().trimmed());
}

void MainWindow::updateWorkingDirMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    for (const QString& dir : workingDirectories()) menu->addAction(dir);
}

void MainWindow::clearWorkingDirectoryList() {
    // The current path is read before the box is emptied. Adding an item to an empty box makes it
    // current, so the directory stays selected without a further call.
    const QString current = m_workDirCombo->currentText();
    m_workDirCombo->clear();
    m_workDirCombo->addItem(current);
}

// ---- Menu bar and tool bars ------------------------------------------------

void MainWindow::buildMenuBar(Core::Id pageId, QMainWindow* target) {
    if (!target) target = this;
    OrvikPage* page = pageForId(pageId);
    auto* bar = new QMenuBar(target);
    // The window takes over the new bar and disposes of its old one, so the bar is built anew for
    // each mode. Menus that belong to the page, added further down with addMenu, are not owned by
    // the bar and survive it.
    target->setMenuBar(bar);
    // Without a page the bar stays empty. Returning before the removal below leaves the window's
    // own Exit action in place, so the Quit keys still work.
    if (!page) return;
    // The File menu's Exit carries the Quit keys from now on; two actions
    // with one shortcut would leave both silent.
    if (target == this) removeAction(m_exitAction);
    // These tests look at the id, not at the page found for it. A caller in Debug mode has to pass
    // the Edit id, as onCurrentModeChanged does, to get the editor's menus.
    const bool editor = pageId == editId();
    const bool data = pageId == dataId();
    const bool graphics = pageId == graphicsId();
    // The numbers are action ids of the page, and an id for which the page has no action is left
    // out. Separators may end up next to each other, as behind 50 on the data page, where id 6 is
    // not added; QMenu shows such a run as one.
    const auto add = [page](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == OrvikPage::ActionSeparator)
                menu->addSeparator();
            else if (QAction* action = page->pageAction(id))
                menu->addAction(action);
        }
    };
    constexpr int Sep = OrvikPage::ActionSeparator;

    QMenu* file = bar->addMenu(tr("&File"));
    add(file, {27, 28, 29, 65, 47});
    if (editor) add(file, {Sep, 30, 31, Sep, 32, 33});
    if (data) add(file, {Sep, 49, 50, Sep});
    if (graphics) add(file, {Sep, 68, 69, 66, 67, Sep});
    if (!data) add(file, {6});
    file->addSeparator();
    file->addMenu(page->pageMenu(OrvikPage::MenuRecentFiles));
    add(file, {Sep, 21});

    QMenu* edit = bar->addMenu(tr("&Edit"));
    add(edit, {1, 2, Sep, 3, 4, 5, 7, 8, 9});
    if (editor) add(edit, {Sep, 34, 46});

    // The editor page's other commands with keys (run, debug and profile of
    // the current file, block comment, indenting, bookmarks) are actions of
    // its window, whose keys work without a menu entry.
    if (editor) {
        QMenu* debug = bar->addMenu(tr("&Debug"));
        add(debug, {57, Sep, 59, 60, Sep, 61, 62, 63, Sep, 64, Sep});
        QAction* profile = debug->addAction(tr("Profile Main File\tShift+F5"));
        profile->setShortcut(QKeySequence(QStringLiteral("Shift+F5")));
        // The lambda is needed because triggered passes a bool, while profileMainFile takes a
        // path. The empty path makes it choose the file itself, starting with the front of the run
        // list.
        connect(profile, &QAction::triggered, this, [this] { profileMainFile(QString()); });
    }

    QMenu* tools = bar->addMenu(tr("&Tools"));
    if (editor) add(tools, {11});
    add(tools, {14, 15, 13, Sep, 16, Sep, 17, 18});
    tools->addMenu(page->pageMenu(OrvikPage::MenuRecentWorkingDirectories));
    add(tools, {Sep, 12});

    bar->addMenu(page->pageMenu(OrvikPage::MenuView));
    if (editor) bar->addMenu(page->pageMenu(OrvikPage::MenuSourceWindow));
    if (data) bar->addMenu(page->pageMenu(OrvikPage::MenuSymbolWindow));

    QMenu* help = bar->addMenu(tr("&Help"));
    if (pageId != helpId()) add(help, {85});
    add(help, {88, 86});
}

void MainWindow::updateToolBars(Core::Id pageId) {
    OrvikPage* page = pageForId(pageId);
    // Clearing a tool bar only takes the actions off it; they belong to the page and are put back
    // on the next visit. For an id without a page both bars end up empty.
    const auto fill = [page](QToolBar* bar, const QVector<int>& ids) {
        if (!bar) return;
        bar->clear();
        bar->setIconSize(QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
        if (!page) return;
        for (int id : ids) {
            if (id == OrvikPage::ActionSeparator)
                bar->addSeparator();
            else if (QAction* action = page->pageAction(id))
                bar->addAction(action);
        }
    };
    fill(m_pageToolBar, page ? page->pageActionIds() : QVector<int>());
    fill(m_runToolBar, runActionIds());
}

void MainWindow::updateViewMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    // The slot receives just the menu, so the menu's "pageId" property has to name its page.
    // Without a valid one the menu stays empty.
    const Core::Id id = Core::Id::fromSetting(menu->property("pageId"));
    if (!id.isValid()) return;
    OrvikPage* page = pageForId(id);
    if (!page) return;
    // createPopupMenu returns a new menu that the caller has to delete, hence the unique_ptr, and
    // returns null when the window has nothing to list. The menu serves only as a source of
    // actions, which are moved into the page's View menu.
    std::unique_ptr<QMenu> popup(page->innerWindow()->createPopupMenu());
    if (popup) {
        // The toolkit lists the docks in the order of the window's children,
        // which changes each time a dock switched on is raised: the menu
        // keeps one order, the titles', within each group between separators.
        QList<QAction*> actions = popup->actions();
        // The mark of the access key is taken out for the comparison, or "&Output" would sort by
        // its ampersand instead of its O.
        auto title = [](const QAction* a) { return QString(a->text()).remove(QLatin1Char('&')); };
        // Each pass sorts the actions up to the next separator and then steps over it. Variables,
        // Files, separator, Output, Errors becomes Files, Variables, separator, Errors, Output.
        for (auto begin = actions.begin(); begin != actions.end();) {
            auto end =
                std::find_if(begin, actions.end(), [](QAction* a) { return a->isSeparator(); });
            std::stable_sort(begin, end, [&](QAction* a, QAction* b) {
                return QString::localeAwareCompare(title(a), title(b)) < 0;
            });
            begin = end == actions.end() ? end : end + 1;
        }
        for (QAction* action : actions) {
            popup->removeAction(action);
            menu->addAction(action);
            // The handler is to run once and then remove its own connection, but that connection
            // exists only after connect has returned. The shared object is made first, so the
            // lambda can hold it and find the connection in it later.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection =
                connect(action, &QAction::triggered, action, [action, connection](bool on) {
                    QObject::disconnect(*connection);
                    // A dock that has just been switched on may lie behind others in a tab group;
                    // raising it brings it to the front. Nothing is raised when the dock is
                    // switched off.
                    if (on && action->parentWidget()) action->parentWidget()->raise();
                });
        }
    }
    menu->addSeparator();
    if (QAction* reset = page->pageAction(OrvikPage::ActionResetLayout)) menu->addAction(reset);
}

namespace {

// The page actions of a Window menu that differ between the editor page
// and the data page.
struct WindowMenuIds {
    int splitHorizontal;
    int splitVertical;
    int removeSplit;
    int insertGroup;
    // An initializer_list does not own its elements. The callers write it inside the call, where
    // the ids live until the call ends, so this struct must not be kept for longer.
    std::initializer_list<int> navigation;
};

// The tab-group entries and the navigation entries of a Window menu. A page
// without tab groups (not a tabbed page) offers only the navigation.
void addTabGroupEntries(QMenu* menu, OrvikPage* page, const WindowMenuIds& ids) {
    if (auto* tabbed = qobject_cast<TabbedPage*>(page)) {
        const QList<OVTabWidget*> groups = tabbed->tabGroups();
        int tabs = 0;
        for (OVTabWidget* group : groups) tabs += group->count();
        const bool hasTabs = tabs > 0;
        // A single group can be split only if it holds at least two tabs, one for each side. With
        // one tab or none, neither the split entries nor the entries for several groups appear.
        if (groups.size() == 1 && groups.first()->count() > 1) {
            for (int id : {ids.splitHorizontal, ids.splitVertical})
                if (QAction* action = page->pageAction(id)) {
                    action->setEnabled(hasTabs);
                    menu->addAction(action);
                }
        } else if (groups.size() >= 2) {
            if (QAction* action = page->pageAction(ids.insertGroup)) {
                // A horizontal splitter puts its groups side by side, divided by an upright line,
                // so the next group is called vertical. The text is set each time the menu opens,
                // because the same action serves both layouts.
                const bool sideBySide = tabbed->splitter()->orientation() == Qt::Horizontal;
                action->setText(
                    QStringLiteral("New ") +
                    (sideBySide ? QStringLiteral("Vertical") : QStringLiteral("Horizontal")) +
                    QStringLiteral(" Tab Group"));
                OVTabWidget* activeGroup = tabbed->findTabGroup(tabbed->activeWidget()).first;
                // The new group needs a tab to spare: the entry is grey when the active group
                // holds only one tab, or when no group holds the active widget.
                action->setEnabled(activeGroup && activeGroup->count() > 1);
                menu->addAction(action);
            }
            if (QAction* action = page->pageAction(ids.removeSplit)) {
                action->setEnabled(hasTabs);
                menu->addAction(action);
            }
        }
    }
    menu->addSeparator();
    for (int id : ids.navigation)
        if (QAction* action = page->pageAction(id)) menu->addAction(action);
}

} // namespace

// The page behind a Window menu: the one registered under the page's class
// name, else the page inserted under its id. Without either the menu stays
// empty.
void MainWindow::updateSourceWindowMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    OrvikPage* page = qobject_cast<OrvikPage*>(registeredPage("EditorWindow"));
    if (!page) page = pageForId(editId());
    if (!page) return;
    if (auto* tabbed = qobject_cast<TabbedPage*>(page)) {
        if (auto* source = qobject_cast<SourceWindow*>(tabbed->activeWidget())) {
            // A split source view offers only the removal of its split, an unsplit one the two
            // ways to split. This concerns the view inside one tab; the tab groups follow further
            // down in addTabGroupEntries.
            const QVector<int> ids = source->isSplit()
                                         ? QVector<int>{OrvikPage::ActionRemoveBufferSplit}
                                         : QVector<int>{OrvikPage::ActionSplitBufferHorizontal,
                                                        OrvikPage::ActionSplitBufferVertical};
            for (int id : ids)
                if (QAction* action = page->pageAction(id)) menu->addAction(action);
            menu->addSeparator();
        }
    }
    addTabGroupEntries(menu, page,
                       {OrvikPage::ActionSplitSourcesHorizontal,
                        OrvikPage::ActionSplitSourcesVertical,
                        OrvikPage::ActionRemoveSourceSplit,
                        OrvikPage::ActionInsertSourceGroup,
                        {OrvikPage::ActionGoBack, OrvikPage::ActionGoForward,
                         OrvikPage::ActionPreviousSource, OrvikPage::ActionNextSource}});
}

void MainWindow::updateSymbolWindowMenu(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu) return;
    clearAndDeleteOwnedActions(menu);
    OrvikPage* page = qobject_cast<OrvikPage*>(registeredPage("MatrixEditor"));
    // The class name is tried first and the page table second, as for the editor page's menu.
    // qobject_cast passes a null on, so a missing registration simply leads to the second try.
    if (!page) page = pageForId(dataId());
    if (!page) return;
    addTabGroupEntries(menu, page,
                       {OrvikPage::ActionSplitSymbolsHorizontal,
                        OrvikPage::ActionSplitSymbolsVertical,
                        OrvikPage::ActionRemoveSymbolSplit,
                        OrvikPage::ActionInsertSymbolGroup,
                        {OrvikPage::ActionPreviousSymbol, OrvikPage::ActionNextSymbol}});
}

// ---- Modes and the console -------------------------------------------------

bool MainWindow::isDockShown(QDockWidget* dock, QMainWindow* window) {
    if (!dock || !window) return false;
    // A dock outside a tab group counts as shown when it is visible, which also requires its
    // window to be on the screen. In a tab group the current tab decides, and it is matched by the
    // dock's title, so docks of one window need different titles.
    if (window->tabifiedDockWidgets(dock).isEmpty()) return dock->isVisible();
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int index = bar->currentIndex();
        if (index >= 0 && bar->tabText(index) == dock->windowTitle()) return true;
    }
    return false;
}

void MainWindow::movePgmToPage(OrvikPage* from, OrvikPage* to) {
    if (!to) return;
    auto* commandPage = findRegisteredObject<CommandPage>();
    if (!commandPage) return;
    QWidget* console = commandPage->consoleWidget();
    // The page in front is recorded before the early returns below, so commands such as Copy reach
    // it even when the console stays where it is.
    m_activePage = to;
    if (to == from && to->pgmDock()->widget() == console) return;
    // Both states are read before a widget moves, because the moves below change what the docks
    // show.
    const bool fromShown = from && isDockShown(from->pgmDock(), from->innerWindow());
    const bool toShown = isDockShown(to->pgmDock(), to->innerWindow());
    const auto logLine = [](OrvikPage* page, bool shown) {
        if (!page) return;
        qxtLog->debug(QStringLiteral("0x%1 %2: Top level = %3")
                          .arg(quintptr(page), 0, 16)
                          .arg(page->pageId().toString())
                          .arg(shown ? 1 : 0));
    };
    logLine(from, fromShown);
    logLine(to, toShown);
    // A label in the target dock is the still picture that an earlier move left there. It is taken
    // out of the dock and deleted to make room for the console.
    if (auto* picture = qobject_cast<QLabel*>(to->pgmDock()->widget())) {
        to->pgmDock()->setWidget(nullptr);
        delete picture;
    } else if (to->pgmDock()->widget() == console) {
        return;
    }
    if (fromShown) {
        // While the old dock is in view, the console leaves it only for a dock that is in view as
        // well. When the old dock is hidden, or there is no old page, the console moves without
        // leaving a picture.
        if (!toShown || to == from) return;
        const qreal ratio = devicePixelRatioF();
        // The picture is made in device pixels and told its ratio, so that it appears in the
        // console's own size and sharp. A console of 800 by 400 at a ratio of 1.5 gives an image
        // of 1200 by 600. It has to be drawn before the console leaves the dock.
        QImage image(console->size() * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        console->render(&image, QPoint(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image));
        from->pgmDock()->setWidget(label);
    } else if (to == from) {
        return;
    }
    qxtLog->debug(QStringLiteral("Setting PGM to 0x%1").arg(quintptr(to), 0, 16));
    // The dock may take another size when its content changes, so its size is noted here and set
    // again after the move.
    const QSize size = to->pgmDock()->size();
    to->pgmDock()->setWidget(console);
    // A widget put into a dock that is already visible stays hidden until it is shown explicitly.
    console->show();
    to->pgmDock()->resize(size);
    // The scroll to the end waits for the event loop, so that the console has its new size by
    // then. The console is the timer's context object: if it is gone, the call is dropped.
    if (OVProgramOutput* output = commandPage->console())
        QTimer::singleShot(0, output, &OVProgramOutput::gotoEnd);
    m_pgmPage = to;
}

void MainWindow::setPgmToPage(OrvikPage* page) {
    movePgmToPage(m_pgmPage, page);
}

void MainWindow::setPGMActivePage() {
    // The page is taken from the signal's sender, so this slot works only when a page's signal
    // calls it. Called directly it gets null, and movePgmToPage then does nothing.
    movePgmToPage(m_pgmPage, qobject_cast<OrvikPage*>(sender()));
}

void MainWindow::onCurrentModeChanged(Core::Id mode, Core::Id oldMode) {
    const Core::Id pageId = mode == debugId() ? editId() : mode;
    OrvikPage* page = m_pages.value(pageId, nullptr);
    // An inner window without a parent belongs to an undocked page. Its place in the mode stack is
    // empty, so the stack must show another page while the floating window comes to the front.
    // This branch returns without touching the main window's menu bar and tool bars.
    if (page && !page->innerWindow()->parent()) {
        OrvikPage* other = pageForId(oldMode.isValid() ? oldMode : pageId);
        Core::Id stay = other ? other->currentModeId() : Core::Id();
        OrvikPage* stayPage = pageForId(stay);
        // The stack stays on the page left behind if that one is docked, and otherwise goes to the
        // next docked page. If there is none, the id is not valid and the index test leaves the
        // stack as it is.
        if (!stayPage || !stayPage->innerWindow()->parent()) stay = nextDockedPageId(stay);
        const int index = Core::ModeManager::indexOfMode(stay);
        if (index >= 0) {
            // The stack's signals are blocked while its index is set, because the change would
            // otherwise be reported as a choice of the user and start another mode change.
            const QSignalBlocker blocker(m_modeStack);
            m_modeStack->setCurrentIndex(index);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The floating window is brought up only if the IDE's main window is the active one. A
        // mode change that happens while the user works in another program does not take the focus
        // away.
        if (isActiveWindow()) {
            page->innerWindow()->activateWindow();
            page->innerWindow()->raise();
            emit page->requestPGM();
        }
        return;
    }
    // The main window comes forward if it is active or if one of the IDE's floating pages is. When
    // the user works in another application, neither holds and no window is raised.
    if (isActiveWindow()) {
        activateWindow();
        raise();
    } else {
        for (OrvikPage* floating : qAsConst(m_pages))
            if (!floating->innerWindow()->parent() && floating->innerWindow()->isActiveWindow()) {
                activateWindow();
                raise();
                break;
            }
    }
    const int index = Core::ModeManager::indexOfMode(mode);
    if (index >= 0 && m_modeStack->currentIndex() != index) {
        const QSignalBlocker blocker(m_modeStack);
        m_modeStack->setCurrentIndex(index);
    }
    auto* commandPage = findRegisteredObject<CommandPage>();
    OVProgramOutput* console = commandPage ? commandPage->console() : nullptr;
    // Edit and Debug share a page, so a switch between them leaves the console and the focus
    // alone. The same holds when both ids are equal, as in the calls from delayedPageRestoreState,
    // which then only scroll the editor's console and rebuild the bars.
    if (pageForId(oldMode) != page) {
        movePgmToPage(pageForId(oldMode), page);
        if (pageId != editId() && console) console->setFocus(Qt::OtherFocusReason);
    }
    if (pageId == editId() && console) console->gotoEnd();
    // This passes pageId and not mode, so that Debug arrives as Edit, which buildMenuBar needs for
    // its comparisons.
    buildMenuBar(pageId);
    updateToolBars(pageId);
}

void MainWindow::changeEvent(QEvent* event) {
    // When the main window becomes active, the console comes back from a floating page to the page
    // of the current mode. The test of m_modeManager covers activations that arrive before the
    // modes have been built.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_modeManager)
        setPgmToPage(pageForId(Core::ModeManager::currentMode()));
    QMainWindow::changeEvent(event);
}

void MainWindow::delayedPageRestoreState() {
    {
        // Each page reads its settings while its mode is shown; the mode
        // shown before comes back afterwards, so that the last page read
        // does not become the one the IDE shows.
        const Core::Id shown = Core::ModeManager::currentMode();
        // The loop walks through the modes for its own purposes. With the stack's signals blocked
        // for the whole block, these switches are not taken for choices of the user.
        const QSignalBlocker stackBlocker(m_modeStack);
        for (OrvikPage* page : qAsConst(m_pages)) {
            const QSignalBlocker pageBlocker(page);
            Core::ModeManager::activateMode(page->pageId());
            // The page's docks are stored in pixels of the inner window it had
            // when the IDE closed: the page takes its place in the window
            // first, or a later resize shares the difference out among them.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // By now up to three rounds of layout requests have been delivered, since handling one
            // can post others for the widgets inside. The call is direct so that the page reads
            // its settings while its mode is still the active one.
            QMetaObject::invokeMethod(page, "readSettings", Qt::DirectConnection);
        }
        if (shown.isValid()) Core::ModeManager::activateMode(shown);
    }
    std::unique_ptr<QSettings> settings(createSettings());
    // A missing or non-text value gives an invalid id, which falls back to Edit below, as does the
    // id of an unknown mode.
    const QVariant stored = settings->value(mainKey("NavId"));
    Core::Id id =
        stored.type() == QVariant::String ? Core::Id::fromString(stored.toString()) : Core::Id();
    // A mode that this IDE does not have counts as none.
    if (id.isValid() && !Core::ModeManager::modeForId(id)) id = Core::Id();
    if (!id.isValid()) id = editId();
    // If the wanted mode is already current, the handler is called directly, so the menu bar and
    // tool bars are built without relying on a change of mode.
    if (id == Core::ModeManager::currentMode())
        onCurrentModeChanged(id, id);
    else
        Core::ModeManager::activateMode(id);
    // Without an editor mode the IDE stays in the mode it shows.
    if (!Core::ModeManager::modeForId(id) && m_pages.contains(Core::ModeManager::currentMode()))
        onCurrentModeChanged(Core::ModeManager::currentMode(), Core::ModeManager::currentMode());
    Core::InfoBar::initialize(createSettings());
    updateNews();
}

// ---- Settings and shutdown -------------------------------------------------

void MainWindow::writeSettings(Core::Id mode) {
    std::unique_ptr<QSettings> settings(createSettings());
    // After resetAllSettings the geometry, the maximised state and the layout are not written, so
    // the next start finds none stored and keeps the built-in ones.
    if (!CommandAction::instance()->settingsReset) {
        settings->setValue(mainKey("Geometry"), saveGeometry());
        settings->setValue(mainKey("WindowState"), isMaximized());
        settings->setValue(mainKey("State"), saveState(0));
    }
    QString font;
    if (auto* commandPage = findRegisteredObject<CommandPage>())
        font = commandPage->consoleFont().toString();
    settings->setValue(mainKey("Font"), font);
    // The mode is handed in rather than read here, because closeEvent notes it before it docks the
    // floating pages again.
    settings->setValue(mainKey("NavId"), mode.toString());
    settings->setValue(mainKey("RecentFileList"), m_recentFiles);
    settings->setValue(mainKey("CurrentWorkDir"), m_workDirCombo->currentText());
    settings->setValue(mainKey("WorkDirList"), workingDirectories());
    settings->setValue(mainKey("RunFileList"), m_runList);
    // The values are written out now, since the program is about to end.
    settings->sync();
}

void MainWindow::readSettings() {
    // The directory of the start is noted before setWorkingDirectory further down can change it.
    const QString startDir = QDir::currentPath();
    std::unique_ptr<QSettings> settings(createSettings());
    // With no stored value the byte array is empty, and restoreGeometry then leaves the window as
    // it is.
    restoreGeometry(settings->value(mainKey("Geometry")).toByteArray());
    // A bool comes back from the settings file as its text; anything else
    // counts as absent.
    const QVariant maximised = settings->value(mainKey("WindowState"));
    if (maximised.type() == QVariant::Bool ? maximised.toBool()
                                           : maximised.toString() == QLatin1String("true"))
        setWindowState(windowState() | Qt::WindowMaximized);

    // A value of another type (a hand-edited file) counts as absent.
    const auto list = [&settings](const char* name) {
        const QVariant value = settings->value(mainKey(name));
        return value.canConvert<QStringList>() ? value.toStringList() : QStringList();
    };
    // The lists are stored with the most recent entry first, and adding puts an entry in front.
    // Reading them backwards keeps the order: a, b, c is added as c, b, a and ends as a, b, c.
    const QStringList recent = list("RecentFileList");
    for (auto it = recent.crbegin(); it != recent.crend(); ++it)
        if (!it->trimmed().isEmpty()) addFileToRecentList(it->trimmed());
    const QStringList runs = list("RunFileList");
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        if (!it->trimmed().isEmpty()) addFileToActionList(it->trimmed());
    // The directories go in at the back in their stored order. The call of setWorkingDirectory
    // below then moves the one that becomes current to the front and applies the cap.
    for (const QString& dir : list("WorkDirList"))
        if (!dir.isEmpty()) m_workDirCombo->addItem(dir);

    if (guiWorkingDirIsCwd()) {
        setWorkingDirectory(startDir);
    } else {
        // The user's own folder orvik26 in the home, made at the first start,
        // so that a user never works in the program's folder; only where it
        // cannot be made, the engine's home.
        QString fallback = QDir::homePath() + QDir::separator() +
                           QStringLiteral("orvik%1").arg(orvik::VERSION_MAJOR);
        if (!QFileInfo(fallback).isDir() && !QDir().mkpath(fallback))
            fallback = engineHomeDirectory();
        setWorkingDirectory(
            settings->value(mainKey("CurrentWorkDir"), fallback).toString().trimmed());
    }

    QString fontText = settings->value(mainKey("Font")).toString();
    QFont font;
    // A missing font text and one that cannot be parsed are treated alike: the console keeps its
    // present font, and the other pages take it over.
    if (fontText.isEmpty() || !font.fromString(fontText)) {
        if (auto* commandPage = findRegisteredObject<CommandPage>())
            font = commandPage->consoleFont();
    }
    setPagesFont(font);
    // The state matches tool bars and docks by object name, so they have to exist by now. The
    // number 0 must be the one given to saveState in writeSettings, or the stored state is
    // refused.
    restoreState(settings->value(mainKey("State")).toByteArray(), 0);
    for (OrvikPage* page : qAsConst(m_pages)) {
        const QSignalBlocker blocker(page);
        page->restoreUndockedState();
    }
}

void MainWindow::resetAllSettings() {
    if (QMessageBox::warning(
            this, applicationTitle(),
            tr("ORVIK must be restarted. This operation will close the application."),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    {
        // The inner block ends the life of this settings object before close leads to
        // writeSettings, which opens another one on the same store.
        std::unique_ptr<QSettings> settings(createSettings());
        settings->clear();
        settings->remove(settingsKeyPrefix());
        settings->sync();
    }
    // The flag has to stand before close is called, because closeEvent and writeSettings read it
    // to leave out the undocked state and the window layout.
    CommandAction::instance()->settingsReset = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Tasks that have not started are dropped, and those already running are waited for, so no
    // pool thread is still at work when the pages close.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    if (QObject* data = registeredPage("MatrixEditor"))
        QMetaObject::invokeMethod(data, "closeAllWindows", Qt::DirectConnection);
    // The editor is asked before anything is stopped or stored. If it does not close all its
    // documents, the event is ignored and the IDE goes on, with a running program left untouched.
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredPage("EditorWindow"));
        editor && !editor->closeAllDocuments()) {
        event->ignore();
        return;
    }
    qxtLog->info(QStringLiteral("In MainWindow::closeEvent. Proceeding with shutdown."));
    // A window whose engine was never started has no command action and nothing to wait for.
    if (m_commandAction) {
        stopProgram();
        if (QThread* engine = m_commandAction->engineThread()) engine->requestInterruption();
        // The engine and the debugger report their end through events, so the loop has to keep
        // delivering them; simply blocking here could wait forever. The pages are still alive
        // during this time and may receive output.
        while (m_commandAction->state() != CommandAction::ModeIdle || isDebugging())
            QCoreApplication::processEvents();
    }
    qxtLog->info(QStringLiteral("About to close individual pages"));
    // The current mode is read before the loop below docks the floating pages, which can change
    // it, and is stored as the mode of the next start.
    const Core::Id mode = m_modeManager ? Core::ModeManager::currentMode() : Core::Id();
    const bool reset = CommandAction::instance()->settingsReset;
    for (OrvikPage* page : qAsConst(m_pages)) {
        // The undocked state is saved before dockBtnToggled docks the page again; saved
        // afterwards, each page would count as docked.
        if (!reset) page->saveUndockedState();
        qxtLog->info(QStringLiteral("Closing win page: ") + page->innerWindow()->objectName());
        if (!page->innerWindow()->parent()) {
            const QSignalBlocker blocker(this);
            page->dockBtnToggled(false);
        }
    }
    qxtLog->info(QStringLiteral("All pages closed during shutdown"));
    try {
        writeSettings(mode);
    } catch (...) {
        // The settings are the last step; a failure there must not keep
        // the IDE from ending.
    }
    event->accept();
}

void MainWindow::terminateHandler() {
    const QLoggingCategory category("default");
    // An exception is current when an uncaught one led here, and null when terminate was called
    // directly. Throwing it again inside the try is the way to learn its type and, for a
    // std::exception, its text.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            qCCritical(category, "Unhandled exception: %s", error.what());
        } catch (...) {
            qCCritical(category, "Unhandled non-std::exception");
        }
    } else {
        qCCritical(category, "std::terminate called without active exception");
    }
    // A terminate handler must not return, so the process ends here once the message is logged.
    std::abort();
}

// ---- Arguments and files from other processes ------------------------------

void MainWindow::processRunArgs() {
    // While the engine is still starting, the pass puts itself off by 200 ms and tries again.
    // Without the editor page it goes ahead at once.
    if (CommandAction::instance()->startingUp && registeredPage("EditorWindow")) {
        QTimer::singleShot(200, this, &MainWindow::processRunArgs);
        return;
    }
    // The first entry is the program's own path. Files that openFiles received before this pass
    // stand at the end of the same list and are handled below.
    if (!m_arguments.isEmpty()) m_arguments.removeFirst();
    bool edit = false;
    bool log = false;
    QString logPath;
    QStringList files;
    for (int i = 0; i < m_arguments.size(); ++i) {
        const QString argument = m_arguments[i];
        // The option holds for all files, whatever its place: it is only noted here, and
        // openFileList reads it after the loop.
        if (argument == QLatin1String("--edit")) {
            edit = true;
            continue;
        }
        // An argument with one dash is a row of single-letter options, and unknown letters are
        // skipped. One with two dashes, other than "--edit", falls through and is treated as a
        // file name.
        if (argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"))) {
            const auto takeNext = [this, i]() -> QString {
                if (i + 1 >= m_arguments.size()) return QString();
                // The value is removed from the list, so the outer loop does not take it for a
                // file. With "-le", "out.txt", "x = 1", "a", the letter l takes out.txt, the
                // letter e then takes x = 1, and only a is left as a file.
                return m_arguments.takeAt(i + 1);
            };
            for (const QChar letter : argument.mid(1)) {
                switch (letter.unicode()) {
                case 'b':
                    CommandAction::instance()->setFlags(CommandAction::FlagBatchMode);
                    // readSettings may have moved the process to the stored working directory; a
                    // batch run works in the directory it was started from.
                    QDir::setCurrent(m_startDirectory);
                    break;
                case 'l':
                case 'L': {
                    const bool more = i + 1 < m_arguments.size();
                    if (more) {
                        logPath = takeNext();
                        // The capital letter starts a new log by deleting the old file first. The
                        // small one keeps it, since startSystemLog opens the file for appending.
                        if (letter == QLatin1Char('L')) QFile::remove(logPath);
                    }
                    log = true;
                    break;
                }
                case 'e':
                    if (i + 1 < m_arguments.size())
                        CommandAction::instance()->executeCommand(takeNext(), false, true);
                    break;
                case 't':
                case 'T':
                    PreferencesData::instance().setRunValue(PreferencesData::OptTranslate,
                                                            letter == QLatin1Char('T'));
                    // The engine took its options at the start.
                    applyEngineOptions();
                    break;
                default:
                    break;
                }
            }
            continue;
        }
        QString file = argument;
        // A name is tried as it stands, then against the directory of the start, then through the
        // engine's search. If all three fail it stays as typed, and openFileList hands it to the
        // editor.
        if (!QFile::exists(file)) {
            const QString absolute = QDir(m_startDirectory).absoluteFilePath(file);
            if (QFile::exists(absolute)) {
                file = absolute;
            } else {
                const QString found = CommandAction::instance()->findSourceFile(argument);
                if (!found.isEmpty()) file = found;
            }
        }
        files << file;
    }
    if (CommandAction::instance()->testFlags(CommandAction::FlagBatchMode)) {
        // Asking to edit ends batch mode, since an editing session needs the user. The log is
        // started only for a run that stays in batch mode; without a path it goes to the temporary
        // folder under a name that ends in the process id, such as orvik.log4321.
        if (edit) {
            CommandAction::instance()->clearFlags(CommandAction::FlagBatchMode);
        } else if (log) {
            if (logPath.isEmpty())
                logPath = QDir::fromNativeSeparators(
                    QDir(QDir::tempPath())
                        .filePath(
                            QStringLiteral("orvik.log%1").arg(QCoreApplication::applicationPid())));
            startSystemLog(logPath);
        }
    }
    for (OrvikPage* page : qAsConst(m_pages)) page->completeSetup();
    // The connection is made before the files are opened, so the start-up files enter the recent
    // list too. Qt::UniqueConnection keeps a second connect from doubling it.
    if (QObject* editor = registeredPage("EditorWindow"))
        connect(editor, SIGNAL(openingFile(QString)), this, SLOT(addFileToRecentList(QString)),
                Qt::UniqueConnection);
    // From here on openFiles opens files directly. Before this point it adds them to m_arguments,
    // which nothing reads again once the loop above is through.
    m_argumentsDone = true;
    setRunActionsEnabled(true);
    openFileList(files, edit);

    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    // The connection is kept in a member so that handleUpdateCheckResult can end it once a newer
    // release has been found.
    m_updateCheckConnection = connect(updater, &QSimpleUpdater::checkingFinished, this,
                                      &MainWindow::handleUpdateCheckResult, Qt::DirectConnection);
    if (!m_updateUrl.isEmpty()) updater->checkForUpdates(m_updateUrl);
}

void MainWindow::openFileList(const QStringList& files, bool openSourcesForEditing) {
    bool editorUsed = false;
    bool queued = false;
    for (const QString& file : files) {
        // A file that does not exist still goes to the editor, which decides what to do with the
        // name; it is never queued to run.
        if (!QFileInfo::exists(file)) {
            openInEditor(file);
            editorUsed = true;
            continue;
        }
        const QString path = nativeFilePath(file);
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The suffix, in lower case, decides where a file goes: plot files to the graphics page,
        // importable data to the data page, and the rest to the editor or the run queue. A plot
        // file is passed over when there is no graphics page.
        if (suffix == QLatin1String("plot")) {
            if (QObject* graphics = registeredPage("GfxPage"))
                QMetaObject::invokeMethod(graphics, "loadGraphFromFile", Q_ARG(QString, path));
            continue;
        }
        if (QObject* data = registeredPage("MatrixEditor")) {
            // The page publishes the importable extensions as a property.
            if (data->property("importExtensions").toStringList().contains(suffix)) {
                QMetaObject::invokeMethod(data, "importFile", Q_ARG(QString, path));
                continue;
            }
        }
        // Files with the suffix ocg are run even when the others are opened for editing.
        if (openSourcesForEditing && suffix != QLatin1String("ocg")) {
            openInEditor(path);
            editorUsed = true;
            continue;
        }
        // The run statements are queued, not executed here, so several files run one after the
        // other in the order given.
        CommandAction::instance()->enqueueCommand(runCommandText(file));
        queued = true;
    }
    if (editorUsed)
        if (auto* editor = dynamic_cast<IOrvikPage*>(pageForId(editId())))
            editor->activatePageMode();
    // A busy engine starts the queue itself when its command ends; asking it
    // now would put the first file behind the others.
    if (queued && CommandAction::instance()->state() == CommandAction::ModeIdle)
        CommandAction::instance()->runQueuedCommand();
}

QObject* MainWindow::openFiles(const QString& workingDirectory, const QStringList& files) {
    const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
    QStringList absolute;
    // Names are made absolute against the sender's directory, which may differ from this process's
    // own. From /home/u/w, the name ../a becomes /home/u/a.
    for (const QString& file : files) absolute << QDir::cleanPath(base.absoluteFilePath(file));
    if (!m_argumentsDone) {
        // The files wait in the argument list until processRunArgs reads it. As "--edit" applies
        // to the whole list, files named at the start are then opened for editing too.
        m_arguments << QStringLiteral("--edit") << absolute;
        return nullptr;
    }
    openFileList(absolute, true);
    return nullptr;
}

// The socket of every message is ours to release, whatever the message
// holds: a client that sends empty or meaningless messages must not grow the
// IDE. It goes once the files are open, so that a sender that waits for the
// close sees the files opened; deleteLater, since the peer that delivered it
// may still be on the stack.
void MainWindow::remoteArguments(const QString& serializedArguments, QObject* socket) {
    // A message is one text with its parts divided by "|", for example
    // ":pwd|/home/u|:arguments|a|b". Without a ":pwd" part the names are resolved against this
    // process's current directory.
    const QStringList items = serializedArguments.split(QLatin1Char('|'));
    const QStringList files = argumentsAfter(items, QStringLiteral(":arguments"));
    // A message without files adds nothing, not even an empty "--edit" to
    // the arguments still to come.
    if (!files.isEmpty()) {
        const QStringList pwd = argumentsAfter(items, QStringLiteral(":pwd"));
        openFiles(pwd.isEmpty() ? QString() : pwd.front(), files);
    }
    if (socket) socket->deleteLater();
}

void MainWindow::fileOpenRequest(const QString& file) {
    openFiles(QString(), {file});
}

// ---- Dialogs ---------------------------------------------------------------

void MainWindow::changePreferences() {
    // The signal applies changes while the dialog is still open; accepting it applies them once
    // more when it closes.
    auto dialog = std::make_unique<OrvikPreferences>();
    connect(dialog.get(), &OrvikPreferences::pagePreferencesChanged, this,
            &MainWindow::applyPagePreferences);
    if (dialog->exec() == QDialog::Accepted) applyPagePreferences();
}

// The installed-packages dialog runs modally; once it has closed, the
// library paths are refreshed when a package was added or removed.
void MainWindow::showPackageManager() {
    PackageMainDialog dialog(this);
    // The flag is cleared for each showing, so a change from an earlier one does not refresh the
    // libraries again. The two connections below set it while the dialog runs.
    m_packagesChanged = false;
    connect(&dialog, &PackageMainDialog::packageAdded, this, &MainWindow::markPackagesChanged);
    connect(&dialog, &PackageMainDialog::packageRemoved, this, &MainWindow::markPackagesChanged);
    dialog.exec();
    if (!m_packagesChanged) return;
    OVLibUtil::instance()->refreshLibraries();
    if (QObject* editor = registeredPage("EditorWindow"))
        QMetaObject::invokeMethod(editor, "populateSourceTree", Q_ARG(bool, true));
}

void MainWindow::markPackagesChanged() {
    m_packagesChanged = true;
}

void MainWindow::printTextView(QsciScintilla* view) {
    if (!view) return;
    WholeLinePrinter printer(QPrinter::ScreenResolution);
    printer.setWrapMode(QsciScintilla::WrapWord);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(tr("Print Document"));
    // The choice to print the selection is offered only when there is one, so a selection print
    // has lines to work with.
    if (view->hasSelectedText()) dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() != QDialog::Accepted) return;
    printSelectionOrAll(view, &printer, dialog.printRange() == QAbstractPrintDialog::Selection);
}

void MainWindow::printSelectionOrAll(QsciScintilla* view, QsciPrinter* printer, bool selection) {
    int from = -1;
    int to = -1;
    if (selection) {
        int fromIndex = 0;
        int toIndex = 0;
        // Only the line numbers are passed on; the columns are dropped, so each line the selection
        // touches is printed whole. Without a selection both numbers stay -1, which printRange
        // reads as the whole text.
        view->getSelection(&from, &fromIndex, &to, &toIndex);
    }
    // Every indicator number over the whole text, by the component's own
    // messages: QsciScintilla::clearIndicatorRange leaves alone the numbers
    // it did not hand out itself, such as the editors' find and word marks.
    const long length = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int indicator = 0; indicator <= QsciScintillaBase::INDIC_MAX; ++indicator) {
        view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        view->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    printer->printRange(view, from, to);
}

// ---- Updates and news ------------------------------------------------------

// Only web addresses go to the desktop's browser: a feed or a news document
// must not make the IDE open local files or other handlers.
void MainWindow::openWebAddress(const QString& address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // An address with another scheme, such as file, or with none at all is dropped without a
    // message.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

// Asked for, a check always answers: a server it could not reach, no newer
// release, or the release notice (in a box when the notice is hidden).
void MainWindow::checkForUpdates() {
    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    updater->setNotifyOnUpdate(m_updateUrl, true);
    // The answer is wanted once, so the handler removes its own connection, which it finds in the
    // shared object. It is connected before the check starts, or a quick answer could be missed.
    auto answer = std::make_shared<QMetaObject::Connection>();
    *answer = connect(updater, &QSimpleUpdater::checkingFinished, this,
                      [this, answer](const QString& url) {
                          // The updater is one object for the whole program, so results for other
                          // addresses arrive here too and are passed over while the handler keeps
                          // waiting.
                          if (url != m_updateUrl) return;
                          disconnect(*answer);
                          showUpdateCheckAnswer(url);
                      });
    updater->checkForUpdates(m_updateUrl);
}

void MainWindow::showUpdateCheckAnswer(const QString& url) {
    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    const QString error = updater->getCheckError(url);
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    if (!error.isEmpty()) {
        icon = QMessageBox::Warning;
        text = tr("Could not reach the update server to check for updates.\n\n%1").arg(error);
    } else if (!updater->getUpdateAvailable(url)) {
        text = tr("You are running the latest version of %1.").arg(applicationTitle());
    } else {
        handleUpdateCheckResult(url);
        // If the notice now stands in the info bar, it is the answer. If the user had suppressed
        // it, the bar stays without it and the box below tells the news instead.
        if (m_infoBar.containsInfo(Core::Id("Main.UpdateNotification"))) return;
        text = tr("Version %1 of %2 has been released!")
                   .arg(updater->getLatestVersion(url), applicationTitle());
    }
    // open returns at once and leaves the box on the screen, so the box cannot live on the stack;
    // it deletes itself when it is closed.
    auto* box = new QMessageBox(icon, applicationTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("updateCheckAnswer"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::handleUpdateCheckResult(const QString& url) {
    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    if (!updater->getUpdateAvailable(url)) return;
    std::unique_ptr<QSettings> settings(createSettings());
    const QByteArray stored = settings->value(mainKey("UpdateCheckLatestVersion")).toByteArray();
    const QByteArray latest = updater->getLatestVersion(url).toUtf8();
    const Core::Id id("Main.UpdateNotification");
    // The stored version is the one whose notice the user closed. A different latest version lifts
    // an earlier suppression, so each new release is announced once more; with the same version
    // the suppression stands.
    if (stored != latest) Core::InfoBar::globallyUnsuppressInfo(id);
    if (m_infoBar.canInfoBeAdded(id)) {
        Core::InfoBarEntry entry(id,
                                 tr("Version %1 of %2 has been released!")
                                     .arg(updater->getLatestVersion(url), applicationTitle()),
                                 Core::InfoBarEntry::GlobalSuppressionEnabled);
        // The feed address is copied for the button, while the download address is looked up only
        // when the button is pressed.
        const QString feed = m_updateUrl;
        entry.setCustomButtonInfo(tr("Download Update"), [feed] {
            openWebAddress(QSimpleUpdater::getInstance()->getDownloadUrl(feed));
        });
        // The version is stored when the notice is closed and not when it appears, so a notice
        // that nobody closed does not count as seen.
        entry.setCancelButtonInfo([latest] {
            std::unique_ptr<QSettings> s(createSettings());
            s->setValue(mainKey("UpdateCheckLatestVersion"), latest);
        });
        m_infoBar.addInfo(entry);
    }
    // This ends the automatic check made at the start, so later checks do not reach this method
    // through it. A result without a newer version returns above and leaves the connection in
    // place.
    disconnect(m_updateCheckConnection);
}

void MainWindow::showDownloadCompleted(const QString&, const QString& filepath) {
    QMessageBox::information(this, applicationTitle(),
                             tr("Download completed. File was saved to:\n\n%1\n\nYou may now close "
                                "ORVIK and install the update.")
                                 .arg(filepath));
}

void MainWindow::updateNews() {
    std::unique_ptr<QSettings> settings(createSettings());
    const QString address = settings
                                ->value(mainKey("NewsFeedJson"),
                                        QStringLiteral("https://www.tavmor.com/news/orvik.json"))
                                .toString();
    const QByteArray lastHash = settings->value(mainKey("NewsFeedLastHash")).toByteArray();
    const QUrl url(address);
    // A stored address that is empty or has no scheme ends the method here, so no request is sent.
    if (!url.isValid() || url.scheme().isEmpty()) return;
    auto* network = new QNetworkAccessManager(this);
    QNetworkReply* reply = network->get(QNetworkRequest(url));
    // The window is the context of the handler, which therefore does not run once the window is
    // gone. The last hash is captured as it was when the request was sent.
    connect(reply, &QNetworkReply::finished, this, [this, reply, network, lastHash] {
        reply->deleteLater();
        network->deleteLater();
        const QByteArray bytes =
            reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        // A failed request and an empty reply are treated alike and pass in silence. Only a reply
        // that arrived but is not valid JSON leads to a message.
        if (bytes.isEmpty()) return;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        const Core::Id id("Main.NewsNotification");
        if (error.error != QJsonParseError::NoError) {
            m_infoBar.addInfo(
                Core::InfoBarEntry(id, tr("Failed to get news: %1").arg(error.errorString())));
            return;
        }
        if (!document.isObject()) return;
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        // The whole document is compared by its hash, so any change to its bytes counts as news.
        // The hash is stored only when the notice is closed, and until then the same news comes
        // back at the next start.
        if (digest == lastHash) return;
        const QJsonObject object = document.object();
        if (!object.value(QStringLiteral("title")).isString() ||
            !object.value(QStringLiteral("url")).isString())
            return;
        Core::InfoBarEntry entry(
            id, tr("Tavmor News: %1").arg(object.value(QStringLiteral("title")).toString()));
        const QString link = object.value(QStringLiteral("url")).toString();
        // The link comes from the network, so it goes through openWebAddress, which opens only
        // http and https.
        entry.setCustomButtonInfo(tr("Learn More..."), [link] { openWebAddress(link); });
        entry.setCancelButtonInfo([digest] {
            std::unique_ptr<QSettings> s(createSettings());
            s->setValue(mainKey("NewsFeedLastHash"), digest);
        });
        m_infoBar.addInfo(entry);
    });
}
