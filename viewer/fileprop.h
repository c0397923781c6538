// The modal dialog of the current file's path, name, size and segment count.
#pragma once

#include <QtWidgets/QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class FileProp : public QDialog {
    Q_OBJECT
  public:
    FileProp(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    QLabel* textFilenameOrig;
    QLabel* textFilename;
    QLabel* textFilesize;
    QLabel* textVectorcnt;

  public slots:
    void Init();
    void butOk_clicked();

  protected slots:
    void languageChange();

  private:
    QGroupBox* groupBox1;
    QLabel* captions[4];
    QPushButton* butOk;
};
