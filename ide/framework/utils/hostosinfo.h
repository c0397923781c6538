// Host queries: how paths compare on this system and whether OpenGL works.
#pragma once

#include <QtCore/QString>

namespace Utils {

class HostOsInfo {
  public:
    static Qt::CaseSensitivity pathCaseSensitivity();
    static void setPathCaseSensitivityOverride(Qt::CaseSensitivity sensitivity);
    static void clearPathCaseSensitivityOverride();
    // Whether an OpenGL context can be made; tried once per process. When
    // not, *message says so.
    static bool openGLAvailable(QString* message);
    // The platform's number in the IDE's tables (4: Linux).
    static int platformCode() { return 4; }

  private:
    static bool m_useOverride;
    static Qt::CaseSensitivity m_overrideValue;
};

} // namespace Utils
