/*
 * Settles the platform name, then looks for its plugin file, then tries the display server, and
 * stops at the first failure with a reason. The probe is marked available only after the last
 * step. Settings come from the environment and the arguments, and no Qt application object is
 * created.
 */
#include "canvas/screenprobe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QLibraryInfo>
#include <QtCore/QStringList>

#include <cstdlib>
#include <cstring>

namespace ovgraphics {
namespace {

// An unset variable and an empty one both give an empty string.
std::string environment(const char* name) {
    const char* v = getenv(name);
    return v ? v : "";
}

// The platform name as Qt reads it: the argument of "-platform" wins over
// the environment; options after a ':' belong to the plugin.
std::string chosenPlatform(int argc, char** argv) {
    // The loop stops one short of the end because the option needs a value after it; if it is
    // repeated, the last one counts.
    std::string name = environment("QT_QPA_PLATFORM");
    if (argv)
        for (int i = 1; i + 1 < argc; ++i)
            if (argv[i] && argv[i + 1] && strcmp(argv[i], "-platform") == 0) name = argv[i + 1];
    if (const auto colon = name.find(':'); colon != std::string::npos) name.erase(colon);
    return name.empty() ? "xcb" : name;
}

// Qt looks for platform plugins in its own plugin folder, in the folders of
// QT_PLUGIN_PATH and in QT_QPA_PLATFORM_PLUGIN_PATH.
bool pluginExists(const std::string& platform) {
    // QT_QPA_PLATFORM_PLUGIN_PATH is searched directly, while the folders of the other two hold
    // their plugins in a "platforms" subfolder. For "xcb" the file is "libqxcb.so".
    QStringList dirs;
    if (auto p = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"); !p.isEmpty())
        dirs << QString::fromLocal8Bit(p);
    for (const QString& d : QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(':'))
        if (!d.isEmpty()) dirs << d + "/platforms";
    dirs << QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/platforms";
    const QString file = "libq" + QString::fromStdString(platform) + ".so";
    for (const QString& d : dirs)
        if (QDir(d).exists(file)) return true;
    return false;
}

// A connection to the X server, or null when it does not answer.
std::shared_ptr<void> x11Connection(const std::string& display) {
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // failed connection must still be released.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (c && xcb_connection_has_error(c) == 0)
        return std::shared_ptr<void>(c, [](void* p) {
            xcb_disconnect(static_cast<xcb_connection_t*>(p));
        });
    if (c) xcb_disconnect(c);
    return nullptr;
}

bool waylandServerAnswers() {
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    // A relative name such as "wayland-0" is a socket in XDG_RUNTIME_DIR; an absolute path is used
    // as it is.
    if (name[0] != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        name = runtime + "/" + name;
    }
    sockaddr_un addr{};
    // A path that just fills the field is refused too, which leaves room for the final zero that
    // addr{} has already put there.
    if (name.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, name.c_str(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

} // namespace

ScreenProbe probeScreen(int argc, char** argv) {
    ScreenProbe probe;
    probe.platform = chosenPlatform(argc, argv);
    if (!pluginExists(probe.platform)) {
        probe.reason = "no Qt platform plugin \"" + probe.platform + "\"";
        return probe;
    }
    // A platform that is neither xcb nor wayland, such as offscreen, needs no server and passes
    // once its plugin is found. Wayland is matched by prefix, so "wayland-egl" is tested as well.
    if (probe.platform == "xcb") {
        // As with "-platform", an argument wins over the environment.
        std::string display = environment("DISPLAY");
        if (argv)
            for (int i = 1; i + 1 < argc; ++i)
                if (argv[i] && argv[i + 1] && strcmp(argv[i], "-display") == 0)
                    display = argv[i + 1];
        if (display.empty()) {
            probe.reason = "no display (DISPLAY is not set; QT_QPA_PLATFORM=offscreen draws "
                           "without one)";
            return probe;
        }
        probe.connection = x11Connection(display);
        if (!probe.connection) {
            probe.reason = "cannot connect to display " + display;
            return probe;
        }
    } else if (probe.platform.rfind("wayland", 0) == 0 && !waylandServerAnswers()) {
        probe.reason = "cannot connect to the Wayland display";
        return probe;
    }
    probe.available = true;
    return probe;
}

} // namespace ovgraphics
