// The Debug mode: the mode bar's entry that shows the editor page with the
// debugger's docks. Its widget is a placeholder of its own that takes the
// one editor page in when it is shown.
#pragma once

#include "framework/imode.h"

class EditorManagerPlaceHolder;

class DebugMode : public Core::IMode {
    Q_OBJECT

  public:
    explicit DebugMode(QObject* parent = nullptr);

    EditorManagerPlaceHolder* placeHolder() const { return m_placeHolder; }

  private:
    void handleModeChanged(Core::Id id);

    EditorManagerPlaceHolder* m_placeHolder = nullptr;
};
