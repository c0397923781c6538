// The version the IDE shows in its title, its banner and reports to the
// update check.
#pragma once

namespace orvik {
constexpr int VERSION_MAJOR = 26;
constexpr int VERSION_MINOR = 1;
constexpr int VERSION_PATCH = 4;
constexpr int BUILD_NUMBER = 5614;
// The day this file's users were compiled, as the compiler writes it.
constexpr const char* BUILD_DATE = __DATE__;
} // namespace orvik
