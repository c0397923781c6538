// A line edit that puts back its last accepted text when it is left with a
// text its validator does not accept.
#pragma once

#include <QtWidgets/QLineEdit>

class LineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit LineEdit(QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private slots:
    void handleReturnPressed();

  private:
    QString lastAccepted;
};
