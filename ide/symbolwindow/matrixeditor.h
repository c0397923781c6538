// The "Symbol Editor" page of the Data mode: the Symbols dock with its
// filter line, and one symbol window per opened symbol, either a tab of the
// page or a floating tool window. After every finished command the tree and
// every window are refreshed; while a program runs or is debugged the
// windows' models are silenced, and nothing is deleted from the workspace.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QStringList>

#include "engine/commandaction.h"
#include "pages/tabbedpage.h"

class OrvikSymbolWindow;
class QMenu;
class QTreeWidgetItem;
class SymbolTreeFilter;
class SymbolTreeWidget;

class MatrixEditor : public TabbedPage {
    Q_OBJECT

  public:
    using OrvikMode = CommandAction::OrvikMode;

    explicit MatrixEditor(QMainWindow* parent);
    ~MatrixEditor() override;

    Core::Id pageId() const override;
    QVector<int> pageActionIds() const override;
    void applyPreferences() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The completion entries of the last population of the tree, read by
    // the command console (also published as the dynamic property
    // "symbolNames", since the console's library cannot name this class).
    QStringList symbolNames() const { return m_symbolNames; }

    SymbolTreeWidget* symbolTree() const { return tree; }
    SymbolTreeFilter* symbolFilter() const { return filter; }
    QMenu* symbolTreeMenu() const { return treeMenu; }
    QList<OrvikSymbolWindow*> floatingSymbolWindows() const { return floatingWindows; }
    // Every open symbol window: the tabbed ones group by group, then the
    // floating ones.
    QList<OrvikSymbolWindow*> symbolWindows() const;

  public slots:
    void reloadSymbols();
    void closeAllWindows() override;
    // Empty: asks for the name. Blanks are removed; a tab matches its title
    // case-insensitively, a floating window its exact symbol name.
    void openSymbol(QString symbol = QString(), bool isFloating = true);
    void populateSymbolTree();
    void checkAddTable(QTreeWidgetItem* item, int column);
    // Empty: asks for the file.
    void importFile(QString file = QString());
    void toggleSymbolUpdates(bool enabled);
    bool genericCopy() override;
    bool genericPaste() override;
    bool genericUndo() override;
    bool genericRedo() override;
    void setActiveWidget(QWidget* w) override;

  private slots:
    void handleModeChanged(OrvikMode mode);
    void itemExpandAll();
    void itemCollapseAll();
    void showSymTreeMenu(QPoint pos);
    void createSymTreeMenu();
    void editSymbol();
    void deleteSymbol();
    void updateSymbolTitle(QString);
    void removeFloatingWindow();
    void toggleSymbolFloating();
    void setSymbolFloating(OrvikSymbolWindow* win, bool isFloating);
    void handleSymbolModified(bool modified);

  private:
    // Floating windows follow the focus into the main window or a detached
    // page window, so that they stay above the window being worked in.
    void reparentFloatingWindows(QWidget* now);
    OrvikSymbolWindow* senderWindow() const;
    // The active widget's table view, when it is a symbol window.
    OrvikSymbolWindow* activeSymbolWindow() const;
    // Once the import's code has run without an error, the symbol it made
    // opens in a tab of the page.
    void openWhenImported(const QString& symbol);

    SymbolTreeWidget* tree = nullptr;
    SymbolTreeFilter* filter = nullptr;
    QMenu* treeMenu = nullptr;
    QMap<int, QTreeWidgetItem*> groups;
    QList<OrvikSymbolWindow*> floatingWindows;
    QStringList m_symbolNames;
};
