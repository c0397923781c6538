/*
 * Reports how paths compare and whether an OpenGL context can be created. Paths are case-sensitive
 * unless an override is set; clearing it leaves the stored value in place but unread.
 */
#include "framework/utils/hostosinfo.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QOpenGLContext>

namespace Utils {

bool HostOsInfo::m_useOverride = false;
Qt::CaseSensitivity HostOsInfo::m_overrideValue = Qt::CaseSensitive;

Qt::CaseSensitivity HostOsInfo::pathCaseSensitivity() {
    return m_useOverride ? m_overrideValue : Qt::CaseSensitive;
}

void HostOsInfo::setPathCaseSensitivityOverride(Qt::CaseSensitivity sensitivity) {
    m_useOverride = true;
    m_overrideValue = sensitivity;
}

void HostOsInfo::clearPathCaseSensitivityOverride() {
    m_useOverride = false;
}

bool HostOsInfo::openGLAvailable(QString* message) {
    static const bool available = [] {
        QOpenGLContext context;
        return context.create();
    }();
    // The first result, good or bad, is kept for later calls; message may be null.
    if (!available && message)
        *message =
            QCoreApplication::translate("Utils::HostOsInfo", "Cannot create OpenGL context.");
    return available;
}

} // namespace Utils
