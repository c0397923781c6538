// A page of the application installation wizard whose fields the wizard
// registers from outside.
#pragma once

#include <QtWidgets/QWizardPage>

class AppInstallWizardPage : public QWizardPage {
    Q_OBJECT

  public:
    explicit AppInstallWizardPage(QWidget* parent = nullptr);

    // The page's own field registration, made public.
    virtual void registerField(const QString& name, QWidget* widget, const char* property = nullptr,
                               const char* changedSignal = nullptr);
};
