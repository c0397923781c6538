// What Core::ICore forwards to the main window: the tracking of the current
// context and raising the window. The shell's main window implements it and
// hands itself to Core::ICore when it is made, so that the framework and
// everything above it reach the window without knowing its class.
#pragma once

#include "framework/icontext.h"

namespace Core {

class IMainWindow {
  public:
    virtual ~IMainWindow() = default;

    virtual IContext* currentContextObject() const = 0;
    virtual void addContextObject(IContext* context) = 0;
    virtual void removeContextObject(IContext* context) = 0;
    virtual void updateAdditionalContexts(const Context& remove, const Context& add,
                                          int priority) = 0;
    // Brings the window to the front, out of its minimised state.
    virtual void raiseWindow() = 0;
    // Moves every page's pending error text into its error view.
    virtual void flushPageErrors() = 0;
};

} // namespace Core
