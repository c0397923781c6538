// The page of the Command mode: the console in which the user types
// commands, reads program output and answers programs that wait for input,
// with a line and column label. The page filters every key for the console
// and decides by the bridge's execution state what the key does. The
// console sits in the page's program-output dock inside its main area;
// the main window moves it to the dock of the page in front.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

#include <functional>

#include "pages/orvikpage.h"

class QLabel;
class QKeyEvent;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class CommandHistoryFilter;
class OVDockWidget;
class OVFindWindow;
class OVProgramOutput;

class CommandPage : public OrvikPage {
    Q_OBJECT

  public:
    explicit CommandPage(QMainWindow* parent = nullptr);
    ~CommandPage() override;

    Core::Id pageId() const override { return Core::Id("Command"); }
    QVector<int> pageActionIds() const override;

    OVProgramOutput* console() const { return m_console; }
    // The console's find drawer (find only), which holds the console: it is
    // what moves into the program-output dock of the active page.
    OVFindWindow* consoleFindWindow() const { return m_findWindow; }
    // What moves between the pages' program-output docks.
    QWidget* consoleWidget() const;
    // The font of the console's text (its lexer's default style).
    QFont consoleFont() const;
    QLabel* positionLabel() const { return m_positionLabel; }
    QMainWindow* mainArea() const { return m_mainArea; }
    QMenu* consoleMenu() const { return m_consoleMenu; }

    // The settings key of the page's own values ("26/x64/commandwindow/...").
    static QString settingsKey(const QString& name);

    // The PC console's key code of a Qt key with its modifiers: characters
    // as their code, extended keys as 1000 plus the keyboard scan code.
    static int translateKey(int key, int modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The command history (commandpage_history.cpp): a tree of entries in
    // groups by age (view mode 0) or by the IDE process that ran them (1),
    // and the flat list of its commands in tree order that Up, Down,
    // PageUp and PageDown recall from.
    enum HistoryRoles { HistoryTimeRole = Qt::UserRole, HistoryCommandRole = Qt::UserRole + 1 };
    QTreeWidgetItem* addHistoryEntry(const QString& command, qint64 time, qint64 process,
                                     bool select);
    QStringList historyEntries() const;
    void rebuildHistoryTree();
    void rebuildHistoryList();
    void setHistoryViewMode(int mode);
    int historyViewMode() const { return m_historyViewMode; }
    static QString historyItemCommand(const QTreeWidgetItem* item);
    QString stepHistory(bool older);
    void recallHistory(bool older);
    QString findHistoryByPrefix(const QString& prefix, bool older);
    void recallHistoryByPrefix(bool older);
    QStringList historyList() const { return m_commandHistory; }
    void resetHistoryNavigation();
    int historyIndex() const { return m_historyIndex; }
    int prefixSearchIndex() const { return m_prefixSearchIndex; }
    QString savedInput() const { return m_savedInput; }
    QTreeWidget* historyTree() const { return m_historyTree; }
    CommandHistoryFilter* historyFilter() const { return m_historyFilter; }
    OVDockWidget* historyDock() const { return m_historyDock; }
    QMenu* historyMenu() const { return m_historyMenu; }
    // The clock the age groups are computed from (the system's by default).
    void setHistoryClock(std::function<QDateTime()> clock);
    // The console takes the preferences at once (its buffer size, colours
    // and completion threshold). An override of the page's slot, not a
    // slot of the command page's own.
    void applyPreferences() override;

  public slots:
    void setPageFont(const QFont& font) override;

  private slots:
    void writeCustomSettings();
    void historyListRun(QTreeWidgetItem* item, int column);
    void historyListCopy();
    void historyListSearchUp();
    void historyListSearchDown();
    void historyListToggleView();
    void setCursorPositionLabel(int line, int index);
    void deleteSelectedHistoryItems();
    void deleteAllHistoryItems();
    void sendSelectedToNewFile();
    void showHistoryContextMenu(const QPoint& point);
    void showPGMContextMenu(const QPoint& point);
    void copyHistoryItemsToClipboard();
    void pgmPaste();
    void readCustomSettings();

  private:
    bool handleCommandKey(QKeyEvent* event);
    bool handleLineKey(QKeyEvent* event);
    void setupHistory();
    void loadHistory(const QStringList& stored);
    // Makes the entry and puts it into its group of `groups`, appending a
    // new group there when none takes it.
    QTreeWidgetItem* placeHistoryEntry(QList<QTreeWidgetItem*>* groups, const QString& command,
                                       qint64 time, qint64 process);
    QDateTime historyNow() const;
    void finishHistoryRebuild();
    void searchHistoryInConsole(bool up);

    OVProgramOutput* m_console = nullptr;
    OVFindWindow* m_findWindow = nullptr;
    QMainWindow* m_mainArea = nullptr;
    QMenu* m_consoleMenu = nullptr;
    QLabel* m_positionLabel = nullptr;

    OVDockWidget* m_historyDock = nullptr;
    QTreeWidget* m_historyTree = nullptr;
    CommandHistoryFilter* m_historyFilter = nullptr;
    QMenu* m_historyMenu = nullptr;
    int m_historyViewMode = 0;
    QStringList m_commandHistory;
    int m_historyIndex = 0;
    int m_prefixSearchIndex = 0;
    QString m_lastPrefix;
    QString m_savedInput;
    std::function<QDateTime()> m_clock;
};
