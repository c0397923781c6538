// The locate field's completer: matches the typed text anywhere in a file's
// full path, ignoring case, and lists the matches in a two-column popup
// (file name; path) with the full path as each row's tool tip.
#pragma once

#include <QtWidgets/QCompleter>

class QLineEdit;

class ProjectViewCompleter : public QCompleter {
    Q_OBJECT

  public:
    explicit ProjectViewCompleter(QLineEdit* filter);

    // The popup's first column is 300 pixels wide whatever the model.
    virtual void setModel(QAbstractItemModel* model);

  public slots:
    // Shows the popup under the field, as wide as the paths need (at most
    // the popup's maximum width).
    virtual void complete();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
