// The widget of the Edit and the Debug modes: an empty box that takes the
// one editor page into itself whenever it is shown, and lets it go, alive
// and without parent, when it is destroyed.
#pragma once

#include <QtWidgets/QWidget>

class EditorManagerPlaceHolder : public QWidget {
    Q_OBJECT

  public:
    explicit EditorManagerPlaceHolder(QWidget* parent = nullptr);
    ~EditorManagerPlaceHolder() override;

  protected:
    void showEvent(QShowEvent* event) override;
};

class QObject;

// A new place holder with the editor context the owner keeps for it, as the
// Edit and the Debug modes make theirs.
EditorManagerPlaceHolder* newEditorPlaceHolder(QObject* owner);
