// The Debug mode: the mode bar's entry that shows the editor page with the
// debugger's docks. Its widget is a placeholder of its own that takes the
// one editor page in when it is shown.
#pragma once

#include "framework/imode.h"

class EditorManagerPlaceHolder;

// No meta-object of its own: at run time it is a Core::IMode, and code
// finds it through that class.
class DebugMode : public Core::IMode {
  public:
    explicit DebugMode(QObject* parent = nullptr);

    EditorManagerPlaceHolder* placeHolder() const { return m_placeHolder; }

  private:
    void handleModeChanged(Core::Id id);

    EditorManagerPlaceHolder* m_placeHolder = nullptr;
};
