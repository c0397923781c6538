// The framework's soft assertion: a broken precondition is reported through
// Utils::softAssert and the caller then recovers without effect. Reports are
// silent unless QTC_FATAL_ASSERTS is set in the environment (to anything,
// even an empty value), in which case the process ends at the first one.
#pragma once

namespace Utils {

// message: the failed condition in double quotes, " in file ", the source
// path and ", line " with the line number, as one literal per call site.
void softAssert(const char* message);

} // namespace Utils
