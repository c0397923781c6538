// The "ORVIK Application Installation" wizard: installs application package
// archives into the IDE's own installation through the package core, on the
// GUI thread, with the core's messages in its status line and in the command
// console. The main window creates it without a parent and runs it modally
// while the engine is idle.
#pragma once

#include <QtWidgets/QWizard>

class AppInstallWizardPage;

class AppInstallWizard : public QWizard {
    Q_OBJECT

  public:
    explicit AppInstallWizard(QWidget* parent = nullptr);

  private slots:
    void selectApplicationZip();
    // Runs the installation when the progress page (id 2) becomes current.
    void installApplication(int id);

  private:
    void handleError(const QString& message);
    void handleWarning(const QString& message);
    void handleInfo(const QString& message);

    AppInstallWizardPage* introPage = nullptr;
    AppInstallWizardPage* selectionPage = nullptr;
    AppInstallWizardPage* progressPage = nullptr;
    bool m_failed = false;
};
