// The version the IDE shows in its title and reports to the update check.
#pragma once

namespace orvik {
constexpr int VERSION_MAJOR = 26;
constexpr int VERSION_MINOR = 1;
} // namespace orvik
