// The IDE's profiler view: runs one program file under profrun, streams its
// output into the "Output" tab and, when the run has ended, shows the JSON
// profile as "Hot Spots" (source lines by self time) and "Call Tree". The
// host (the editor page) creates it, puts it into its "Profiler" dock,
// connects navigateToSource, profileRequested and runMenuAboutToShow, and
// calls startProfiling.
#pragma once

#include <QtCore/QModelIndex>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeView;
class ProfileData;
class ProfilerLineModel;
class ProfilerTreeModel;
class ProfilerTreeProxy;
class TimeBarDelegate;

class ProfilerWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ProfilerWidget(QWidget* parent = nullptr);
    ~ProfilerWidget() override;

    // Runs profrun on the program file; ignored while a run lasts.
    void startProfiling(const QString& programFile, const QString& profrunPath,
                        const QString& workingDirectory);
    bool isRunning() const;

    // The parts a host or a test looks at.
    QLabel* summary() const { return summaryLabel; }
    QLabel* errorIndicator() const { return errorIcon; }
    QTabWidget* tabWidget() const { return tabs; }
    QTableView* hotSpots() const { return hotSpotsView; }
    QTreeView* callTree() const { return callTreeView; }
    QPlainTextEdit* output() const { return outputPane; }
    QLineEdit* fileFilter() const { return fileFilterEdit; }
    QLineEdit* procedureFilter() const { return procedureFilterEdit; }
    QToolButton* stop() const { return stopButton; }
    QToolButton* profile() const { return profileButton; }
    QMenu* menu() const { return runMenu; }
    const ProfileData& data() const { return *profileData; }
    // Where the current or last run writes its profile.
    QString profilePath() const { return jsonPath; }

  signals:
    void navigateToSource(QString filepath, int line);
    void profilingStarted();
    void profilingFinished();
    void profilingError(QString error);
    void profileRequested(QString filepath);
    void runMenuAboutToShow(QMenu* menu);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcessError(QProcess::ProcessError error);
    void onProcessReadyReadStdout();
    void onTreeFilterChanged(const QString& text);
    void onHotSpotsFilterChanged(const QString& text);
    void onTreeDoubleClicked(const QModelIndex& index);
    void onHotSpotsDoubleClicked(const QModelIndex& index);
    void onStopClicked();
    void onRerunClicked();
    void onRunMenuAboutToShow();
    void onRunMenuTriggered(QAction* action);

  private:
    void buildLayout();
    void clearResults();
    bool loadResults(const QString& path);
    void updateSummary();
    void updateButtons();
    static QStringList extractErrors(const QString& text);
    void appendOutput(const QString& text);
    void fail(const QString& message);
    void removeProfile();
    void dropEmptyDirectory();
    void navigate(const QModelIndex& index);

    QLabel* errorIcon;
    QLabel* summaryLabel;
    QToolButton* stopButton;
    QToolButton* profileButton;
    QMenu* runMenu;
    QTabWidget* tabs;
    QLineEdit* fileFilterEdit;
    QTableView* hotSpotsView;
    ProfilerLineModel* lineModel;
    QSortFilterProxyModel* hotSpotsProxy;
    QLineEdit* procedureFilterEdit;
    QTreeView* callTreeView;
    ProfilerTreeModel* treeModel;
    ProfilerTreeProxy* callTreeProxy;
    QPlainTextEdit* outputPane;
    std::unique_ptr<ProfileData> profileData;
    QProcess* process = nullptr;
    QString jsonPath;
    // The private directory (mode 0700) that holds the run's profile.
    QString jsonDirectory;
    QStringList errorLines;
};
