// The Library Tool dock of the editor page: the libraries the engine knows,
// their source files and symbols, the library directory and search paths,
// and the commands on them.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSignalMapper>
#include <QtGui/QCursor>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "pages/htmldelegate.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "projectview/ovlibutil.h"

namespace {

// Rows 0 and 1 are " Create Library" and " Paths"; libraries follow.
constexpr int kFirstLibraryRow = 2;

QString slashed(QString path) {
    return path.replace(QDir::separator(), QLatin1Char('/'));
}

} // namespace

QString EditorWindow::abbreviatePath(const QString& directory) {
    const QString absolute = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    QString rest = absolute;
    QString result;
    for (int taken = 0; taken < 2; ++taken) {
        const QFileInfo part(rest);
        result = QDir::separator() + part.fileName() + result;
        rest = part.path();
        // The root has no name: near it the whole path is shown.
        if (QFileInfo(rest).fileName().isEmpty()) return QDir::toNativeSeparators(absolute);
    }
    return QStringLiteral("...") + result;
}

QWidget* EditorWindow::itemButton(const QString& icon, const QString& tip) {
    auto* holder = new QWidget;
    holder->setFixedHeight(24);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    layout->addStretch();
    layout->addWidget(button, 0, Qt::AlignRight);
    return holder;
}

void EditorWindow::setupLibraryTool() {
    libraryTree = new QTreeWidget;
    libraryTree->setColumnCount(2);
    libraryTree->setHeaderHidden(true);
    libraryTree->setItemDelegateForColumn(0, new HtmlDelegate(QString(), libraryTree));
    libraryTree->setSortingEnabled(true);
    libraryTree->sortByColumn(0, Qt::AscendingOrder);
    libraryTree->setExpandsOnDoubleClick(false);
    libraryTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    libraryTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    libraryTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    libraryTree->header()->setStretchLastSection(false);
    libraryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(libraryTree, &QTreeWidget::itemExpanded, this, &EditorWindow::changeSymItemExpanded);
    connect(libraryTree, &QTreeWidget::itemCollapsed, this, &EditorWindow::changeSymItemCollapsed);
    connect(libraryTree, &QTreeWidget::itemDoubleClicked, this, &EditorWindow::openOrvikSourceFile);
    connect(libraryTree, &QWidget::customContextMenuRequested, this,
            &EditorWindow::showLibToolContextMenu);
    connect(libUtil, &OVLibUtil::requestLibraryRefresh, this, &EditorWindow::updateSpecificLibrary);
    connect(libUtil, &OVLibUtil::requestLibraryRemoval, this, &EditorWindow::removeSpecificLibrary);
    connect(libUtil, &OVLibUtil::requestFileRefresh, this, &EditorWindow::refreshOpenFile);
    connect(libUtil, &OVLibUtil::libraryPathsUpdated, this, &EditorWindow::updateLibraryPaths);

    auto* create = new QTreeWidgetItem(libraryTree, QStringList{QStringLiteral(" Create Library")});
    for (int column = 0; column < 2; ++column) {
        create->setToolTip(column, tr("Create new library"));
        create->setStatusTip(column, tr("Create new library"));
    }
    QWidget* plus = itemButton(QStringLiteral(":/images/plus.png"), tr("Create new library"));
    connect(plus->findChild<QToolButton*>(), &QToolButton::clicked, this,
            &EditorWindow::addNewLibrary);
    libraryTree->setItemWidget(create, 1, plus);
    pathsItem = new QTreeWidgetItem(libraryTree, QStringList{QStringLiteral(" Paths")});

    auto* dock = new OVDockWidget(tr("Library Tool"), innerWindow());
    dock->setObjectName(QStringLiteral("srcDock"));
    dock->setWidget(libraryTree);
}

void EditorWindow::updateLibraryPaths() {
    qDeleteAll(pathsItem->takeChildren());
    auto addGroup = [this](const QString& name, const QStringList& dirs, bool expandLeaves) {
        auto* group = new QTreeWidgetItem(pathsItem, QStringList{name});
        for (const QString& dir : dirs) {
            auto* leaf = new QTreeWidgetItem(group, QStringList{abbreviatePath(dir)});
            leaf->setToolTip(0, nativeFilePath(dir));
            if (expandLeaves) leaf->setExpanded(true);
        }
        group->setExpanded(true);
    };
    addGroup(QStringLiteral(" Lib"), {libUtil->libraryDirectory()}, false);
    addGroup(QStringLiteral("Extra Libs"), libUtil->libraryPaths(), true);
    addGroup(QStringLiteral("Sources"), libUtil->sourcePaths(), false);
}

int EditorWindow::libraryItemRow(const QString& lib) const {
    const QString wanted = slashed(lib);
    for (int row = kFirstLibraryRow; row < libraryTree->topLevelItemCount(); ++row)
        if (slashed(libraryTree->topLevelItem(row)->data(0, Qt::UserRole).toString()) == wanted)
            return row;
    return -1;
}

void EditorWindow::populateSourceTree(bool forceRefresh) {
    if (!libUtil->refreshLibraryCache(forceRefresh)) return;
    for (int row = libraryTree->topLevelItemCount() - 1; row >= kFirstLibraryRow; --row) {
        const QString path = libraryTree->topLevelItem(row)->data(0, Qt::UserRole).toString();
        if (!QFileInfo(path).isFile()) delete libraryTree->takeTopLevelItem(row);
    }
    libraryTree->setUpdatesEnabled(false);
    libraryTree->setSortingEnabled(false);
    for (const QString& lib : libUtil->libraryFiles()) updateSpecificLibrary(lib, false);
    libraryTree->setSortingEnabled(true);
    libraryTree->setUpdatesEnabled(true);
}

void EditorWindow::updateSpecificLibrary(const QString& lib, bool forceUpdate) {
    int row = libraryItemRow(lib);
    if (forceUpdate) {
        libUtil->refreshLibraryCache(true);
    } else if (row >= 0 && !libUtil->isLibraryLoaded(lib)) {
        // Without symbols the item keeps its children and only loses the
        // bold marks.
        QTreeWidgetItem* item = libraryTree->topLevelItem(row);
        const QString text = item->text(0);
        if (text.startsWith(QLatin1String("<b>"))) item->setText(0, text.mid(3, text.size() - 7));
        return;
    }
    if (row >= 0) delete libraryTree->takeTopLevelItem(row);
    buildLibraryItem(lib);
}

void EditorWindow::buildLibraryItem(const QString& lib) {
    const bool loaded = libUtil->isLibraryLoaded(lib);
    const QString name = QFileInfo(lib).fileName();
    auto* item = new QTreeWidgetItem(libraryTree);
    item->setText(0, loaded ? QStringLiteral("<b>") + name + QStringLiteral("</b>") : name);
    item->setData(0, Qt::UserRole, lib);
    item->setToolTip(0, lib);
    libraryTree->clearSelection();
    item->setSelected(true);
    QWidget* settings = itemButton(QStringLiteral(":/images/settings.png"), QString());
    auto* button = settings->findChild<QToolButton*>();
    connect(button, &QToolButton::clicked, libraryMenuMapper, qOverload<>(&QSignalMapper::map));
    libraryMenuMapper->setMapping(button, lib);
    libraryTree->setItemWidget(item, 1, settings);

    const QString cwd = QDir::currentPath();
    for (const QString& source : libUtil->librarySources(lib)) {
        const QString resolved = CommandAction::instance()->findSourceFile(source);
        auto* child = new QTreeWidgetItem(item);
        child->setData(0, Qt::UserRole, source);
        const QFileInfo info(resolved);
        if (resolved.isEmpty()) {
            child->setText(0, QStringLiteral("<img src=\":/images/statuserror.png\">&nbsp;"
                                             "<font color=\"red\">") +
                                  source + QStringLiteral("</font>"));
            child->setToolTip(0, tr("File not found in source path"));
        } else if (info.absolutePath() == cwd && source != info.absoluteFilePath()) {
            child->setText(0, QStringLiteral("<img src=\":/images/statuswarning.png\">&nbsp;") +
                                  source);
            child->setToolTip(0, tr("File only found in current working directory"));
        } else {
            child->setText(0, info.fileName());
            child->setToolTip(0, nativeFilePath(resolved));
        }
        if (expandedItems.value(source, false)) child->setExpanded(true);
        for (const LibrarySymbol& symbol : libUtil->librarySymbols(lib, source)) {
            auto* leaf = new QTreeWidgetItem(child, QStringList{symbol.name});
            leaf->setToolTip(0, symbol.name);
            leaf->setData(0, Qt::UserRole, source);
            leaf->setData(0, Qt::UserRole + 1, symbol.line);
        }
    }
    if (expandedItems.value(lib, false)) item->setExpanded(true);
}

void EditorWindow::removeSpecificLibrary(const QString& lib) {
    const int row = libraryItemRow(lib);
    if (row >= 0) delete libraryTree->takeTopLevelItem(row);
}

void EditorWindow::changeSymItemExpanded(QTreeWidgetItem* item) {
    const QString key = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (!key.isEmpty()) expandedItems.insert(key, true);
}

void EditorWindow::changeSymItemCollapsed(QTreeWidgetItem* item) {
    const QString key = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (!key.isEmpty()) expandedItems.insert(key, false);
}

void EditorWindow::openOrvikSourceFile(QTreeWidgetItem* item, int) {
    if (!item) return;
    const QString name = item->data(0, Qt::UserRole).toString();
    if (name.isEmpty()) return;
    const QString path = CommandAction::instance()->findSourceFile(name);
    bool hasLine = false;
    const int line = item->data(0, Qt::UserRole + 1).toInt(&hasLine);
    if (hasLine) suppressNextHistoryEntry = true;
    SourceWindow* window = open(path, true);
    if (window && hasLine && window->activeDocument()) window->activeDocument()->gotoLine(line);
}

void EditorWindow::selectFunctionInBrowser(const QString& name) {
    if (name.isEmpty()) return;
    const QList<QTreeWidgetItem*> found =
        libraryTree->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (found.isEmpty()) return;
    libraryTree->clearSelection();
    libraryTree->setCurrentItem(found.first());
    openOrvikSourceFile(found.first());
}

void EditorWindow::addNewLibrary() {
    if (!libUtil->actionsEnabled) {
        QToolTip::showText(QCursor::pos(), OVLibUtil::busyText());
        return;
    }
    QString name =
        QFileDialog::getSaveFileName(innerWindow(), tr("Create Library"),
                                     OVLibUtil::newLibraryDirectory(), tr("ORVIK Library (*.lco)"));
    if (name.isEmpty()) return;
    if (!name.endsWith(QLatin1String(".lco"), Qt::CaseInsensitive)) name += QStringLiteral(".lco");
    const QString wanted = slashed(name);
    QStringList existing;
    for (int row = kFirstLibraryRow; row < libraryTree->topLevelItemCount(); ++row) {
        const QString path = libraryTree->topLevelItem(row)->data(0, Qt::UserRole).toString();
        if (slashed(path) == wanted) existing << path;
    }
    for (const QString& path : existing) libUtil->deleteLibrary(path, false);
    libUtil->createLibrary(name);
}

void EditorWindow::showLibToolContextMenu(const QPoint& pos) {
    const QList<QTreeWidgetItem*> selected = libraryTree->selectedItems();
    if (selected.isEmpty()) return;
    if (selected.size() == 1 && !selected.first()->parent() &&
        libraryTree->indexOfTopLevelItem(selected.first()) >= kFirstLibraryRow) {
        libUtil->requestContextMenu(selected.first()->data(0, Qt::UserRole).toString(), true);
        return;
    }
    for (QTreeWidgetItem* item : selected)
        if (!item->parent() || item->parent()->parent()) return;
    QMenu menu;
    QAction* remove = menu.addAction(QIcon(QStringLiteral(":/images/minus.png")), tr("&Remove"));
    connect(remove, &QAction::triggered, this, &EditorWindow::removeLibrarySources);
    setMenuEntriesEnabled(&menu, libUtil->actionsEnabled);
    menu.exec(libraryTree->viewport()->mapToGlobal(pos));
}

void EditorWindow::removeLibrarySources() {
    QStringList pairs;
    for (QTreeWidgetItem* item : libraryTree->selectedItems()) {
        QTreeWidgetItem* parent = item->parent();
        if (!parent || parent->parent()) continue;
        const QString lib = parent->data(0, Qt::UserRole).toString();
        const QString file = item->data(0, Qt::UserRole).toString();
        // The groups under " Paths" carry no library and no file: an entry
        // of them would be a bare "|".
        if (lib.isEmpty() || file.isEmpty()) continue;
        pairs << lib + QLatin1Char('|') + file;
    }
    if (!pairs.isEmpty()) libUtil->removeSources(pairs);
}
