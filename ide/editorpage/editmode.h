// The Edit mode: the mode bar's entry that shows the editor page. Its
// widget is a placeholder that takes the one editor page in whenever it is
// shown; the Debug mode has a placeholder of its own.
#pragma once

#include "framework/imode.h"

class EditorManagerPlaceHolder;

class EditMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit EditMode(QObject* parent = nullptr);

    EditorManagerPlaceHolder* placeHolder() const { return m_placeHolder; }

  private:
    void handleModeChanged(Core::Id id);

    EditorManagerPlaceHolder* m_placeHolder = nullptr;
};
