// A plain report of one failed command and its error text.
#pragma once

#include <QtWidgets/QDialog>

class PackageErrorDialog : public QDialog {
  public:
    PackageErrorDialog(const QString& command, const QString& error, QWidget* parent = nullptr);

  private:
    QString command;
    QString error;
};
