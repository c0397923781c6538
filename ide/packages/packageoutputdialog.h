// The output of a running conda command, with a button that cancels the
// run while it goes on and closes the window once it has ended. Escape and
// the window's close button close it without cancelling.
#pragma once

#include <QtWidgets/QDialog>

class QPushButton;
class QTextEdit;

class PackageOutputDialog : public QDialog {
    Q_OBJECT

  public:
    explicit PackageOutputDialog(QWidget* parent = nullptr);

    void setState(int state);
    int state() const { return currentState; }
    QString outputText() const;

  signals:
    void cancel();

  public slots:
    void append(const QString& text);
    void appendBold(const QString& text);
    void clear();

  private slots:
    void closeDialog();

  private:
    static QString cleaned(const QString& text);

    QTextEdit* outputView;
    QPushButton* closeButton;
    int currentState = 0;
};
