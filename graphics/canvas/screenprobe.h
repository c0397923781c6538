// Whether a Qt application can be made in this process without the toolkit
// aborting: the platform plugin that Qt would load (chosen by "-platform"
// in the arguments, else QT_QPA_PLATFORM, else the X11 one) must exist and,
// for the display servers, the server must accept a connection. Qt itself
// ends the process when it cannot open its platform, so the programs ask
// first.
#pragma once

#include <memory>
#include <string>

namespace ovgraphics {

struct ScreenProbe {
    bool available = false;
    // The platform Qt would load ("xcb", "offscreen", ...).
    std::string platform;
    // Why no application can be made: one line, empty when available.
    std::string reason;
    // The probe's connection to an X server, held until the probe is gone:
    // an X server without clients resets when the last one leaves and
    // refuses connections for a moment, so the application object is made
    // while the probe still holds its connection.
    std::shared_ptr<void> connection;
};

// argc and argv may be null; neither is changed.
ScreenProbe probeScreen(int argc, char** argv);

} // namespace ovgraphics
