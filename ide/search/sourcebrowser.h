// The search in files of the editor page: a small window with the Search,
// Advanced and Replace tabs beside a result tree. It turns the user's input
// into a SearchRequest for its worker (which runs on a thread of its own),
// collects one item per file with one checkable item per match, opens a
// match in the editor, keeps its history in the settings and replaces the
// checked matches.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <QtWidgets/QMainWindow>

#include "pages/sourcesearchaccess.h"
#include "search/searchrequest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QStyledItemDelegate;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;
class SearchEditorAccess;
class SourceSearchThread;

class SourceBrowser : public QObject {
    Q_OBJECT

  public:
    enum DirectoryChoice {
        SearchPathsChoice = 0,
        WorkingDirectoryChoice = 1,
        ProjectLocationsChoice = 2,
        CurrentFileChoice = 3
    };

    static SourceBrowser& instance();
    // Prepares and launches a given request (the editor's usage search).
    static void search(const SearchRequest& request);
    // Lists the usages of the symbol at the editor's cursor in the file.
    static void showUsages(QsciScintilla* editor, const QString& path,
                           const QVector<SymbolUsage>& usages);

    ~SourceBrowser() override;

    QMainWindow* window() const { return m_window; }
    void setEditorAccess(SearchEditorAccess* access) { m_editor = access; }
    SearchEditorAccess* editorAccess() const { return m_editor; }

    void setDirectoryChoicePaths(DirectoryChoice key, const QString& paths);
    void addDirectory(const QString& path);
    void prepareRequest(const SearchRequest& request);
    const SearchRequest& currentRequest() const { return m_request; }
    // The file a result item belongs to.
    QString resultFilePath(QTreeWidgetItem* item) const;
    void setControlsEnabled(bool enabled);
    void readSettings();
    // The moment the running search counts from, in wall-clock seconds.
    void setSearchStartTime(double seconds) { m_searchStartTime = seconds; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    void requestSearch(SearchRequest request);
    void statusChanged(QString text);
    void statusLabelOneChanged(QString text);
    void statusLabelTwoChanged(QString text);

  public slots:
    // Shows and raises the browser, taking the word at the focused editor's
    // cursor as the term when asked; hides the widget that hosts the window.
    static void showBrowser(bool useActiveWord = true);
    static void hideBrowser();

  private slots:
    void performSearch();
    void performReplace();
    void clearSearch();
    void stopSearch();
    void chooseDirectory();
    void updateCurrentPath(QString path);
    void handleMatches(QTreeWidgetItem* item);
    void searchFinished();
    void updateSearchDirLabels(QString text);
    void openMatch(QTreeWidgetItem* item);
    void updateCheckState(QTreeWidgetItem* item);
    void handleResultsContextMenu(QPoint point);
    void expandResultItem();
    void collapseResultItem();
    void checkAllResults();
    void uncheckAllResults();
    void showDirToolTip(QString text);
    void writeSettings();
    void updateLibraryDirectoryPaths();
    // Takes the file items queued by the worker, in the walk's order, like
    // handleMatches.
    void handleMatchBatch();

  private:
    SourceBrowser();
    void initialize();
    void buildUi();
    void collectRequest();
    void launchSearch();
    // Counts a file item's matches and names its count, as it enters the tree.
    void countResultItem(QTreeWidgetItem* item);
    void shutDownWorker();
    QString choiceLabel(DirectoryChoice key) const;
    bool isChoiceLabel(const QString& text) const;
    int questionBox(const QString& text, int icon);

    SourceSearchThread* m_worker = nullptr;
    QThread* m_workerThread = nullptr;
    SearchRequest m_request;
    bool stopRequested = false;
    double m_searchStartTime = 0;
    int matchCount = 0;
    int fileCount = 0;
    QPointer<QMainWindow> m_window;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QMenu* m_resultsMenu = nullptr;
    QTreeWidget* m_results = nullptr;
    // The results' delegate, which shows a file's path within its folder.
    QStyledItemDelegate* m_resultDelegate = nullptr;
    QComboBox* m_searchBox = nullptr;
    QComboBox* m_patternBox = nullptr;
    QComboBox* m_directoryBox = nullptr;
    QWidget* m_searchTab = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_useRegex = nullptr;
    QCheckBox* m_searchSubdirs = nullptr;
    QCheckBox* m_ignoreBinaries = nullptr;
    QCheckBox* m_references = nullptr;
    QCheckBox* m_assignments = nullptr;
    QCheckBox* m_backupOriginal = nullptr;
    QCheckBox* m_overwriteBackup = nullptr;
    QLineEdit* m_sizeField = nullptr;
    QLabel* searchTermLabel = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QStringList defaultFilePatterns;
    QMap<DirectoryChoice, QString> directoryChoices;
    SearchEditorAccess* m_editor = nullptr;
};
