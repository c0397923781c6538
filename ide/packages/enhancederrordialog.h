// The report of a failed conda run: the output is classified into one of
// fourteen kinds, each with a title, an explanation and steps to try; the
// dialog shows them with an icon, unfolds the technical details with facts
// about the system, and copies a support report to the clipboard. Account
// passwords inside channel addresses are masked in everything shown or
// copied; the record itself keeps the texts as received.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class EnhancedErrorDialog : public QDialog {
    Q_OBJECT

  public:
    enum ErrorCategory {
        Success = 0,
        NetworkConnection = 1,
        NetworkTimeout = 2,
        NetworkSSL = 3,
        AuthenticationRequired = 4,
        AuthenticationForbidden = 5,
        PackageNotFound = 6,
        DependencyConflict = 7,
        DiskSpaceFull = 8,
        PermissionDenied = 9,
        CondaNotInstalled = 10,
        CondaCorrupted = 11,
        OperationTimeout = 12,
        UnknownError = 13
    };

    struct ErrorInfo {
        ErrorCategory category = UnknownError;
        QString title;
        QString userMessage;
        QString technicalDetails;
        QString standardOutput;
        QString standardError;
        QString command;
        int exitCode = 0;
        QStringList troubleshootingSteps;
        QMap<QString, QVariant> context;
    };

    struct SystemDiagnostics {
        QString osName;
        QString osVersion;
        QString architecture;
        QString condaPath;
        QString condaVersion;
        QString pythonVersion;
        qint64 diskSpaceAvailable = 0;
        qint64 diskSpaceTotal = 0;
        bool internetReachable = false;
        bool repositoryReachable = false;
        QStringList configuredChannels;
        QString orvikHome;
        QString orvikVersion;
    };

    EnhancedErrorDialog(const ErrorInfo& error, const QString& condaPath,
                        QWidget* parent = nullptr);

    static void showError(const ErrorInfo& error, const QString& condaPath,
                          QWidget* parent = nullptr);

    static ErrorInfo analyzeError(int exitCode, const QString& standardOutput,
                                  const QString& standardError, const QString& command);
    // A run that passed the runner's time limit: whatever its output says,
    // it is reported as a time-out.
    static ErrorInfo analyzeTimeout(int exitCode, const QString& standardOutput,
                                    const QString& standardError, const QString& command);
    // A run whose answer reports an error although it exited with 0: it is
    // classified as a failed run from its outputs, and its record keeps the
    // exit code the run had (it never reads as success).
    static ErrorInfo analyzeReportedError(int exitCode, const QString& standardOutput,
                                          const QString& standardError, const QString& command);
    static ErrorCategory classifyError(const QString& text);
    static QString categoryName(ErrorCategory category);
    static QString extractPackageName(const QString& command);
    static QString extractUrl(const QString& text);
    static QStringList extractConflictingPackages(const QString& text);
    static void setCategoryTexts(ErrorInfo& info, ErrorCategory category,
                                 const QString& searchText);

    static SystemDiagnostics gatherSystemDiagnostics(const QString& condaPath);
    static QString formatDiagnostics(const SystemDiagnostics& diagnostics);
    static QString formatBytes(qint64 bytes);

    QString formatTroubleshootingSteps() const;
    QString generateReport() const;

  private slots:
    void toggleTechnicalDetails();
    void copyDiagnosticInfo();

  private:
    void setupUi();
    static QString technicalDetailsOf(const ErrorInfo& info);

    ErrorInfo errorInfo;
    QString condaPath;
    SystemDiagnostics diagnostics;
    QLabel* iconLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QLabel* stepsLabel = nullptr;
    QTextEdit* detailsText = nullptr;
    QPushButton* detailsButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* okButton = nullptr;
    QWidget* detailsPanel = nullptr;
    bool detailsVisible = false;
};
