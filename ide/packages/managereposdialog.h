// "Manage Channels": the download account of the package repository and
// the additional conda channels, written back to conda's configuration of
// the active environment on OK.
#pragma once

#include <QtWidgets/QDialog>

class QAction;
class QLineEdit;
class QListWidget;

class ManageReposDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ManageReposDialog(QWidget* parent = nullptr);

    void loadChannels();

  public slots:
    void accept() override;

  private slots:
    void addChannel();
    void removeSelectedChannel();
    void editSelectedChannel();
    // Reachable by name only: nothing in the dialog triggers it, and no
    // check of the account against the repository is defined, so it
    // changes nothing.
    void testCredentials();

  private:
    QLineEdit* userNameEdit;
    QLineEdit* passwordEdit;
    QListWidget* channelList;
    QAction* removeAction;
    QAction* editAction;
};
