// A line edit that widens to fit its text inside its parent, never below the
// width it had at its first change; in right-to-left layout it grows to the
// left, its right edge staying in place.
#pragma once

#include <QtWidgets/QLineEdit>

class ExpandingLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit ExpandingLineEdit(QWidget* parent = nullptr);

    void setCapsMaximumWidth(bool on) { capsMaximumWidth = on; }

  public slots:
    void resizeToContents();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void updateMinimumWidth();

    int firstWidth = -1;
    bool capsMaximumWidth = false;
};
