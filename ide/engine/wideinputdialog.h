// A one-line text prompt of a size the caller chooses, for texts that the
// standard prompt shows too narrow (a channel address, for instance).
#pragma once

#include <QtWidgets/QInputDialog>

class WideInputDialog : public QInputDialog {
  public:
    explicit WideInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Width or height of 0 or less mean 500 and 100 pixels. Returns the text
    // when accepted, else a null string; ok, when given, says which.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           int width = -1, int height = -1,
                           QLineEdit::EchoMode mode = QLineEdit::Normal,
                           const QString& text = QString(), bool* ok = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags(),
                           Qt::InputMethodHints hints = Qt::ImhNone);
};
