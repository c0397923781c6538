// "Install Package Manager": downloads the Miniconda installer script, runs
// it with sh into a chosen directory, writes a .condarc there that points
// conda at the product's repository, records the directory as the conda
// home and stores the optional download account.
#pragma once

#include <QtCore/QFuture>
#include <QtCore/QMutex>
#include <QtWidgets/QDialog>

class FileDownloader;
class QLineEdit;
class QProcess;
class QPushButton;
class QTextEdit;

class CondaInstaller : public QDialog {
    Q_OBJECT

  public:
    enum InstallerStatus { Completed = 0, StartFailed = 1, FinishFailed = 2 };

    explicit CondaInstaller(QWidget* parent = nullptr);
    ~CondaInstaller() override;

    QString outputText() const;

  private slots:
    void toggleSettings(bool checked);
    void install();
    void browseInstallDir();
    void cancel();

  private:
    void setupUi();
    void appendOutput(const QString& message);
    void setBusy(bool busy, const QString& message);
    void showDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void runInstaller(const QString& args, const QString& dir);
    InstallerStatus runScript(const QString& command);

    QPushButton* advancedButton = nullptr;
    QWidget* advancedPanel = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* installButton = nullptr;
    QTextEdit* outputView = nullptr;
    QLineEdit* urlEdit = nullptr;
    QLineEdit* argumentsEdit = nullptr;
    QLineEdit* directoryEdit = nullptr;
    QPushButton* browseButton = nullptr;
    // Set on the pool thread, killed from the GUI thread: both under the lock.
    QProcess* process = nullptr;
    QMutex processMutex;
    // Set by the destructor under the lock: a script that starts after it is
    // killed at once.
    bool closing = false;
    // The installer script's run on the pool thread; the destructor waits
    // for it before the process object goes.
    QFuture<InstallerStatus> scriptRun;
    FileDownloader* downloader = nullptr;
    QLineEdit* userNameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
};
