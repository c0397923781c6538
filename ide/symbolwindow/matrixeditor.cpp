// The engine's headers come first: they use a word that Qt defines as a macro.
#include "enorvik.h"

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "engine/workspaceaccess.h"
#include "framework/utils/stylehelper.h"
#include "import/abstractfileimportdialog.h"
#include "import/importfiletypes.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

#include <QtCore/QTimer>
#include <QtGui/QHelpEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The arguments fill the markers in turn, which gives "ORVIK 26.1". The two numbers are literals
// here, not read from shell/version.h.
QString messageTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

// The filter last chosen in the import file dialog, offered again next time.
QString& lastImportFilter() {
    // Static, so the choice lasts for the life of the process. It is returned by reference because
    // the file dialog writes the new choice through a pointer to it.
    static QString filter;
    return filter;
}

// Works on the item itself and then on its whole subtree. The children are visited when collapsing
// too, so a branch that is opened again later shows its inner levels closed.
void setExpandedBelow(QTreeWidgetItem* item, bool expanded) {
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i) setExpandedBelow(item->child(i), expanded);
}

// True only in the idle mode: a debug session counts as busy just as a program run does. Code that
// changes the workspace or reads the symbol list asks this first.
bool engineIdle() {
    return CommandAction::instance()->state() == CommandAction::ModeIdle;
}

} // namespace

MatrixEditor::MatrixEditor(QMainWindow* parent) : TabbedPage(parent) {
    // Direct: the bridge enters the running state on the GUI thread before
    // it hands the command over, so every model is silenced first.
    connect(CommandAction::instance(), &CommandAction::modeChanged, this,
            &MatrixEditor::handleModeChanged, Qt::DirectConnection);

    // The key is filled in after translation, so a translated text must keep the %1. It is only
    // shown here, as Ctrl+E in the platform's notation; no shortcut is registered by this label.
    setEmptyPageWidget(new QLabel(StyleHelper::textScaledHtml(
        tr("<html><body style=\"color:#909090; font-size:14px\"><div align='center'><div "
           "style=\"font-size:20px\">Open a symbol</div><table><tr><td><hr/><div "
           "style=\"margin-top: 5px\">&bull; Select item from Symbols widget</div><div "
           "style=\"margin-top: 5px\">&bull; (%1) in an editor to open a floating "
           "symbol</div><br/><div style=\"margin-top: 5px\">Can't find 'Symbols' widget? Select "
           "from View menu</div></td></tr></table></div></body></html>")
            .arg(keyCodeText(int(Qt::CTRL) | int(Qt::Key_E), QKeySequence::NativeText)))));

    setPageName(QStringLiteral("Symbol Editor"));
    OPMainWindow* inner = innerWindow();
    // The left dock area gets the top left corner, so the Symbols dock reaches the top edge of the
    // inner window; the top right corner stays with the top area.
    inner->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    inner->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);

    auto* dock = new OVDockWidget(tr("Symbols"), inner);
    dock->setObjectName(QStringLiteral("symbolDock"));
    tree = new SymbolTreeWidget;
    // The loop walks the enum by number, so the groups from NumericGroup to DataframeGroup must
    // stay consecutive, and each must have its item in the tree.
    for (int g = SymbolTreeWidget::NumericGroup; g <= SymbolTreeWidget::DataframeGroup; ++g)
        groups.insert(g, tree->group(SymbolTreeWidget::Group(g)));
    // The order matters: expanding everything comes first, then the control group alone is closed
    // again.
    tree->expandAll();
    groups.value(SymbolTreeWidget::ControlGroup)->setExpanded(false);
    filter = new SymbolTreeFilter(this);
    filter->setTree(tree);
    // The layout makes the tree and the filter children of this holder, and the dock takes the
    // holder. The filter thereby leaves the parent it was created with.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tree);
    layout->addWidget(filter);
    dock->setWidget(holder);
    inner->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->show();

    auto* focusFilter = new QAction(this);
    // A shortcut works only once its action is added to a widget; being a child of this page is
    // not enough, hence the addAction below.
    focusFilter->setShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_K)));
    inner->addAction(focusFilter);
    connect(focusFilter, &QAction::triggered, filter, &SymbolTreeFilter::setFocusFromShortcut);

    connect(tree, &QTreeWidget::itemDoubleClicked, this, &MatrixEditor::checkAddTable);
    tree->installEventFilter(this);
    // The menu is created once and filled on every aboutToShow, so its entries follow the current
    // item and the engine's state at the moment it opens.
    treeMenu = new QMenu(tree);
    connect(treeMenu, &QMenu::aboutToShow, this, &MatrixEditor::createSymTreeMenu);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &MatrixEditor::showSymTreeMenu);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { reparentFloatingWindows(now); });

    // Read by libraries that cannot name this class (the main window opens
    // files of these kinds through the import dialogs).
    setProperty("importExtensions", ImportFileTypes::extensions());
}

MatrixEditor::~MatrixEditor() = default;

// The same id that DataMode sets on itself; a change to one has to be made in the other.
Core::Id MatrixEditor::pageId() const {
    return Core::Id("Data");
}

QVector<int> MatrixEditor::pageActionIds() const {
    return {ActionEditSymbol, ActionImportData};
}

// Tabs first, then floating windows. setSymbolFloating moves a window from one place to the other,
// so none is listed twice. Tabs that hold another kind of widget are skipped by the cast.
QList<OrvikSymbolWindow*> MatrixEditor::symbolWindows() const {
    QList<OrvikSymbolWindow*> windows;
    for (OVTabWidget* group : tabGroups())
        for (int i = 0; i < group->count(); ++i)
            if (auto* win = qobject_cast<OrvikSymbolWindow*>(group->widget(i))) windows << win;
    return windows + floatingWindows;
}

void MatrixEditor::applyPreferences() {
    TabbedPage::applyPreferences();
    for (OrvikSymbolWindow* win : symbolWindows()) win->tableView()->applyPreferences();
}

bool MatrixEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is relative to the tree widget, while items are located in the
        // coordinates of its viewport, which a header or frame shifts.
        return tree->showItemToolTip(tree->viewport()->mapFrom(tree, help->pos()),
                                     help->globalPos());
    }
    return TabbedPage::eventFilter(watched, event);
}

void MatrixEditor::reloadSymbols() {
    for (OrvikSymbolWindow* win : symbolWindows()) win->reload();
}

void MatrixEditor::closeAllWindows() {
    // Closing removes the window from the list.
    const QList<OrvikSymbolWindow*> floating = floatingWindows;
    for (OrvikSymbolWindow* win : floating) win->close();
    TabbedPage::closeAllWindows();
}

// Shows a symbol in a tab or a floating window. An empty name asks the user for one; a symbol that
// is already open is brought forward instead of being opened twice; otherwise a new window is
// built, wired up and handed to setSymbolFloating.
void MatrixEditor::openSymbol(QString symbol, bool isFloating) {
    if (symbol.isEmpty()) {
        QStringList names;
        for (QTreeWidgetItem* group : qAsConst(groups))
            for (int i = 0; i < group->childCount(); ++i) names << group->child(i)->text(0);
        auto* dialog = new QInputDialog;
        dialog->setWindowTitle(tr("Open Symbol"));
        dialog->setLabelText(tr("Symbol Name:"));
        dialog->setInputMode(QInputDialog::TextInput);
        dialog->setTextValue(QString());
        // QInputDialog has no setter for a completer, so its line edit is looked up among the
        // children. If none is found, the dialog still works, without completion.
        if (auto* line = dialog->findChild<QLineEdit*>()) {
            auto* completer = new QCompleter(names, dialog);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            // Matches anywhere in the name and ignores case, so typing "at" offers "Data".
            completer->setFilterMode(Qt::MatchContains);
            line->setCompleter(completer);
        }
        const bool accepted = dialog->exec() == QDialog::Accepted;
        symbol = dialog->textValue();
        // The dialog has run its own event loop and is deleted later, after its text has been
        // copied out above.
        dialog->deleteLater();
        if (!accepted || symbol.isEmpty()) return;
    }
    // All spaces go, not only the outer ones: "s . a [2]" becomes "s.a[2]", the form in which open
    // windows are compared. A name made of spaces alone ends here.
    symbol.remove(QLatin1Char(' '));
    if (symbol.isEmpty()) return;

    // A title with the modified marker compares unequal to the bare name.
    const auto [group, index] = findTabByTitle(symbol);
    if (group) {
        if (!isFloating) {
            group->setCurrentIndex(index);
            activatePageMode();
        } else {
            // The cast gives null when the tab holds something other than a symbol window, and
            // setSymbolFloating ignores null.
            setSymbolFloating(qobject_cast<OrvikSymbolWindow*>(group->widget(index)), true);
        }
        return;
    }
    for (OrvikSymbolWindow* win : qAsConst(floatingWindows))
        if (win->model()->symbolName() == symbol) {
            // A symbol that already floats stays floating, even when a tab was asked for.
            win->raise();
            win->activateWindow();
            return;
        }

    // Finds the first '.' or '[' after the first character, whichever comes earlier. For "m[3].x"
    // the '.' at 4 is taken first, then the '[' at 1 replaces it, so the base is "m". A mark at
    // position 0 does not count, and the whole name is then looked up.
    int cut = -1;
    for (QChar mark : {QLatin1Char('.'), QLatin1Char('[')}) {
        const int at = symbol.indexOf(mark);
        if (at > 0 && (cut < 0 || at < cut)) cut = at;
    }
    const QString base = cut > 0 ? symbol.left(cut) : QString();
    SymbolView* view = SymbolUtil::symbolView(base.isEmpty() ? symbol : base);
    if (!view || view->type == SymbolView::NoValueType) {
        // The view has not been passed to a window yet, so it is freed here; deleting null has no
        // effect.
        delete view;
        QMessageBox::critical(this, messageTitle(), tr("Could not open symbol %1").arg(symbol));
        return;
    }
    auto* win = new OrvikSymbolWindow(view, innerWindow());
    // Connected before the window is filled or placed, so signals raised by those steps are heard.
    // All these slots but setActiveWidget find their window through sender(), so the signals must
    // reach them directly and not through a lambda.
    connect(win, &OrvikSymbolWindow::captionChanged, this, &MatrixEditor::updateSymbolTitle);
    connect(win, &OrvikSymbolWindow::receivingFocus, this, &MatrixEditor::setActiveWidget);
    connect(win, &OrvikSymbolWindow::windowClosing, this, &MatrixEditor::removeFloatingWindow);
    connect(win, &OrvikSymbolWindow::reparented, this, &MatrixEditor::toggleSymbolFloating);
    connect(win, &OrvikSymbolWindow::symbolModified, this, &MatrixEditor::handleSymbolModified);
    // The window was built on the base symbol; for a name such as "s.a" it now moves on to the
    // member or element.
    if (!base.isEmpty()) win->openSymbolByName(symbol);
    setSymbolFloating(win, isFloating);
}

void MatrixEditor::populateSymbolTree() {
    // The tree leaves its rows alone while the engine is busy; so do the
    // completion entries.
    if (engineIdle()) {
        m_symbolNames = tree->populateSymbolTree(filter);
        // Also published as a dynamic property, which can be read through QObject without this
        // class's header.
        setProperty("symbolNames", m_symbolNames);
        if (auto* page = findRegisteredObject<CommandPage>())
            if (OVProgramOutput* console = page->console()) console->updateApis();
    }
    // Runs in either case: open windows are told to reload even when the tree was left alone.
    reloadSymbols();
}

void MatrixEditor::checkAddTable(QTreeWidgetItem* item, int) {
    const QString name = SymbolTreeWidget::itemName(item);
    // Rows without a name and members of struct kinds do not open a window. createSymTreeMenu
    // leaves out Edit by the same two tests, so keep them alike.
    if (name.isEmpty() || SymbolUtil::isStructType(SymbolTreeWidget::itemKind(item))) return;
    openSymbol(name, false);
}

// Starts an import and returns; the rest happens in the dialog's signals. An empty path asks for a
// file, and cancelling that dialog ends the import silently.
void MatrixEditor::importFile(QString file) {
    if (!engineIdle()) {
        QMessageBox::critical(this, messageTitle(),
                              tr("Data import is unavailable during program run or debug session"));
        return;
    }
    if (file.isEmpty()) {
        file =
            QFileDialog::getOpenFileName(nullptr, tr("Import Data"), QString(),
                                         ImportFileTypes::fileDialogFilter(), &lastImportFilter());
        if (file.isEmpty()) return;
    }
    AbstractFileImportDialog* dialog =
        AbstractFileImportDialog::create(ImportFileTypes::instance(), file);
    if (!dialog) {
        QMessageBox::critical(nullptr, tr("Import Data"),
                              tr("File extension not recognized. Please select a different file"));
        return;
    }
    connect(dialog, &AbstractFileImportDialog::refresh, this, &MatrixEditor::populateSymbolTree);
    // Covers accepting and cancelling alike. The deletion is deferred, because the accepted
    // handler below still reads the symbol name from the dialog.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // The dialog runs its code once it is accepted, after this handler.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        populateSymbolTree();
        activatePageMode();
        // This has to be set up before the import starts: openWhenImported waits for the engine to
        // leave idle and come back, and would miss a run that had already begun.
        openWhenImported(dialog->importedSymbolName());
    });
    dialog->startImport();
}

void MatrixEditor::openWhenImported(const QString& symbol) {
    if (symbol.isEmpty()) return;
    CommandAction* bridge = CommandAction::instance();
    // Both values outlive this method inside the handler. The connection is shared through a
    // pointer because the handler needs it to disconnect itself, yet it exists only once connect
    // has returned.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto ran = std::make_shared<bool>(false);
    // The engine is idle again once the import and what was queued before
    // it have run; a failed import leaves the page as it is.
    *connection = connect(
        bridge, &CommandAction::modeChanged, this,
        [this, symbol, connection, ran](CommandAction::OrvikMode mode) {
            CommandAction* bridge = CommandAction::instance();
            if (mode != CommandAction::ModeIdle) {
                *ran = true;
                return;
            }
            // Idle counts only after a busy mode was seen and with nothing left in the queue. With
            // one command queued ahead of the import, the sequence is busy, idle with the import
            // waiting (ignored), busy, idle with an empty queue (taken).
            if (!*ran || !bridge->commandQueue().isEmpty()) return;
            // Disconnected before the error test, so a failed import leaves no handler behind to
            // react to a later run.
            disconnect(*connection);
            if (bridge->testFlags(CommandAction::FlagErrorPosted)) return;
            // Waits for the event loop, so that the other receivers of modeChanged are served
            // first. A new command may start in between, hence the second idle test. With this
            // page as context, the timer does nothing once the page is destroyed.
            QTimer::singleShot(0, this, [this, symbol] {
                if (!engineIdle()) return;
                // The tree must be refreshed before it is searched. A symbol the import did not
                // create is not found, and openSymbol is then not called, so its error box cannot
                // appear.
                populateSymbolTree();
                if (!tree->findItems(symbol, Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
                    openSymbol(symbol, false);
            });
        });
}

void MatrixEditor::toggleSymbolUpdates(bool enabled) {
    // The flag goes unchanged to setModelDisabled: true silences the models, false wakes them.
    // handleModeChanged passes true for every mode but idle.
    for (OrvikSymbolWindow* win : symbolWindows()) win->setModelDisabled(enabled);
}

OrvikSymbolWindow* MatrixEditor::activeSymbolWindow() const {
    return qobject_cast<OrvikSymbolWindow*>(activeWidget());
}

// The base page gets the first try, and only when it returns false does the active symbol window
// act. The result is true even when neither did anything. Paste, undo and redo follow the same
// pattern.
bool MatrixEditor::genericCopy() {
    if (!TabbedPage::genericCopy())
        if (OrvikSymbolWindow* win = activeSymbolWindow())
            win->tableView()->copySelectionToClipboard();
    return true;
}

bool MatrixEditor::genericPaste() {
    if (!TabbedPage::genericPaste())
        if (OrvikSymbolWindow* win = activeSymbolWindow()) win->tableView()->pasteClipboard();
    return true;
}

bool MatrixEditor::genericUndo() {
    if (!TabbedPage::genericUndo())
        if (OrvikSymbolWindow* win = activeSymbolWindow()) win->tableView()->undo();
    return true;
}

bool MatrixEditor::genericRedo() {
    if (!TabbedPage::genericRedo())
        if (OrvikSymbolWindow* win = activeSymbolWindow()) win->tableView()->redo();
    return true;
}

void MatrixEditor::setActiveWidget(QWidget* w) {
    TabbedPage::setActiveWidget(w);
    auto* win = qobject_cast<OrvikSymbolWindow*>(w);
    if (!win) return;
    // Keeps the tree in step with the window that gets the focus. When the tree has no item of
    // that name, the previous selection stays.
    if (QTreeWidgetItem* item = tree->findItemByName(win->model()->symbolName())) {
        tree->clearSelection();
        item->setSelected(true);
    }
}

void MatrixEditor::handleModeChanged(OrvikMode mode) {
    toggleSymbolUpdates(mode != CommandAction::ModeIdle);
}

void MatrixEditor::itemExpandAll() {
    for (QTreeWidgetItem* item : tree->selectedItems()) setExpandedBelow(item, true);
}

void MatrixEditor::itemCollapseAll() {
    for (QTreeWidgetItem* item : tree->selectedItems()) setExpandedBelow(item, false);
}

void MatrixEditor::showSymTreeMenu(QPoint pos) {
    // The request comes in the coordinates of the tree's viewport.
    treeMenu->exec(tree->viewport()->mapToGlobal(pos));
}

void MatrixEditor::createSymTreeMenu() {
    treeMenu->clear();
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) return;
    if (!SymbolTreeWidget::itemName(item).isEmpty()) {
        if (!SymbolUtil::isStructType(SymbolTreeWidget::itemKind(item))) {
            QAction* edit = treeMenu->addAction(IconFactory::icon(74), tr("&Edit"));
            edit->setStatusTip(tr("Edit symbol"));
            connect(edit, &QAction::triggered, this, &MatrixEditor::editSymbol);
            treeMenu->addSeparator();
        }
        // Members and elements cannot be deleted alone, and nothing is
        // deleted while a program may be using the value.
        if (!SymbolUtil::isStructType(SymbolTreeWidget::itemKind(item->parent())) && engineIdle()) {
            QAction* remove = treeMenu->addAction(IconFactory::icon(54), tr("&Delete"));
            remove->setStatusTip(tr("Delete symbol"));
            connect(remove, &QAction::triggered, this, &MatrixEditor::deleteSymbol);
            treeMenu->addSeparator();
        }
    }
    // Depends on the children alone, so rows that offer neither Edit nor Delete can still have
    // these entries.
    if (item->childCount() > 0) {
        QAction* expand = treeMenu->addAction(IconFactory::icon(103), tr("E&xpand All"));
        expand->setStatusTip(tr("Expand All"));
        connect(expand, &QAction::triggered, this, &MatrixEditor::itemExpandAll);
        QAction* collapse = treeMenu->addAction(IconFactory::icon(104), tr("&Collapse All"));
        collapse->setStatusTip(tr("Collapse All"));
        connect(collapse, &QAction::triggered, this, &MatrixEditor::itemCollapseAll);
    }
}

void MatrixEditor::editSymbol() {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (!selected.isEmpty()) checkAddTable(selected.first(), 0);
}

void MatrixEditor::deleteSymbol() {
    // Deleting a global while a program runs would free a value the run
    // may be using.
    if (!engineIdle()) return;
    // The menu offers Delete only while the engine is idle, but a run may begin while the menu is
    // open, so the state has been tested again above.
    QTreeWidgetItem* item = tree->currentItem();
    const QString name = SymbolTreeWidget::itemName(item);
    if (name.isEmpty() || !mainWorkspace()) return;
    // The value goes first, then its row, and the open windows reload last, when the symbol no
    // longer exists.
    WorkspaceAccess::deleteGlobals(name);
    if (QTreeWidgetItem* parent = item->parent()) parent->removeChild(item);
    delete item;
    reloadSymbols();
}

OrvikSymbolWindow* MatrixEditor::senderWindow() const {
    // sender() is set only while a slot runs because of a signal. When one of the slots using this
    // is called directly the result is null, and the slot does nothing.
    return qobject_cast<OrvikSymbolWindow*>(sender());
}

void MatrixEditor::updateSymbolTitle(QString title) {
    if (OrvikSymbolWindow* win = senderWindow()) setTabText(win, title);
}

void MatrixEditor::removeFloatingWindow() {
    if (OrvikSymbolWindow* win = senderWindow()) floatingWindows.removeAll(win);
}

void MatrixEditor::toggleSymbolFloating() {
    OrvikSymbolWindow* win = senderWindow();
    if (!win) return;
    // Qt::Tool is made of several bits, some shared with other window types, so the masked value
    // must equal all of them; a non-zero test would also take a plain dialog for a floating
    // window.
    setSymbolFloating(win, (win->windowFlags() & Qt::Tool) != Qt::Tool);
}

// Moves a window between the tabs and the floating list, and also places a new one that is in
// neither. Each branch removes the window from the other place, which keeps symbolWindows free of
// duplicates.
void MatrixEditor::setSymbolFloating(OrvikSymbolWindow* win, bool isFloating) {
    if (!win) return;
    win->setManageVisible(!isFloating);
    if (!isFloating) {
        floatingWindows.removeAll(win);
        win->setWindowFlags(Qt::Widget);
        addTab(win);
        win->setNavigateVisible(false);
        // Only now is there a tab to carry the caption and the modified mark, so both are passed
        // on again after addTab.
        win->model()->notifyCaption();
        setTabModified(win, win->isWindowModified());
        return;
    }

    const SymbolView* view = win->model()->symbolView();
    QSize size(700, 400);
    if (!win->isStruct() && !(view && view->metaInfo.isValid())) {
        OrvikTableModel* model = win->model();
        OrvikTableView* table = win->tableView();
        const int r = model->rowCount();
        const int c = model->columnCount();
        const int rowH = table->rowHeight(0);
        const int colW =
            c > 1 ? table->columnWidth(0) : table->horizontalHeader()->defaultSectionSize();
        // One column more than the table has, at most 6; a single column counts as 2. With 10
        // columns of 100 pixels and 20 rows of 30, the size is 6 * 100 by 15 * 30, or 600 x 450.
        // An empty table falls back to the minimum height of 300.
        const int n = c > 1 ? std::min(c + 1, 6) : 2;
        size =
            QSize(std::max(n * colW, 480), std::max(std::min(std::max(r, 1) + 5, 15) * rowH, 300));
    }
    win->resize(size);

    const auto [group, index] = findTabGroup(win);
    // A new window has no tab group yet. Removing a tab does not delete its widget, so the window
    // lives on.
    if (group) group->removeTab(index);
    updateEmptyPageWidget(true);
    win->setNavigateVisible(win->isStruct());

    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow()->window()
                                                   : static_cast<QWidget*>(mainWindow());
    // Setting parent and flags hides the widget, which is why show() follows. CustomizeWindowHint
    // turns off the default title bar hints, leaving the ones named here.
    win->setParent(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    QRect frame = win->frameGeometry();
    // Screen -1 is the default screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    // move() takes the top left corner of the frame, so the centred frame's corner is used, not
    // that of the client area.
    win->move(frame.topLeft());
    win->show();
    if (!floatingWindows.contains(win)) floatingWindows << win;
}

void MatrixEditor::handleSymbolModified(bool modified) {
    if (OrvikSymbolWindow* win = senderWindow()) setTabModified(win, modified);
}

// Hands the floating windows to the top-level window that has just received the focus, so they
// stay above the one in use.
void MatrixEditor::reparentFloatingWindows(QWidget* now) {
    // The widget is null when the focus leaves the application; the windows then keep their
    // parent.
    if (!now || floatingWindows.isEmpty()) return;
    QWidget* top = now->window();
    // Focus inside a dialog or a floating window changes nothing. The main window is recognised by
    // its class name, so its header is not needed.
    if (!top->inherits("MainWindow") && !qobject_cast<OPMainWindow*>(top)) return;
    bool moved = false;
    for (OrvikSymbolWindow* win : qAsConst(floatingWindows)) {
        if (win->parentWidget() == top) continue;
        const QPoint at = win->pos();
        win->setUpdatesEnabled(false);
        // The flags are passed along because setParent with a parent alone would clear the window
        // flags and turn the window into an embedded child. It also hides the window, hence
        // show().
        win->setParent(top, win->windowFlags());
        win->show();
        // A re-parented tool window keeps its place only after a move.
        win->move(at + QPoint(0, 1));
        win->move(at);
        win->setUpdatesEnabled(true);
        moved = true;
    }
    // Showing the moved windows can take the activation from the window the user went to, so it is
    // given back. The focus change this causes ends quickly, since every parent already matches
    // and nothing moves.
    if (moved) {
        top->raise();
        top->activateWindow();
    }
}
