#include "framework/utils/qtcassert.h"

#include <QtCore/QtGlobal>

namespace Utils {

void softAssert(const char* message) {
    // Read once: a program that sets the variable later keeps its first answer.
    static const bool fatal = qEnvironmentVariableIsSet("QTC_FATAL_ASSERTS");
    if (fatal) qFatal("SOFT ASSERT made fatal: %s", message);
}

} // namespace Utils
