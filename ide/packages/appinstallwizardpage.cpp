#include "packages/appinstallwizardpage.h"

AppInstallWizardPage::AppInstallWizardPage(QWidget* parent) : QWizardPage(parent) {}

void AppInstallWizardPage::registerField(const QString& name, QWidget* widget, const char* property,
                                         const char* changedSignal) {
    QWizardPage::registerField(name, widget, property, changedSignal);
}
