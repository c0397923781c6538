// Unique names for temporary files: a directory, a prefix, a hexadecimal
// middle part and a suffix, checked to be creatable (the file is made and
// removed again) before the name is handed out.
#pragma once

#include <cstddef>

// The longest name, its terminating NUL not counted.
constexpr size_t TEMP_NAME_MAX = 1023;

// Writes into out (TEMP_NAME_MAX + 1 bytes) a name that did not exist:
// dir (used as given), prefix, the middle part, suffix. In the shared
// temporary directory the name lies inside a private directory of the
// process (mode 0700, made once) and its middle part is random, so that it
// cannot be guessed and taken first. Returns 0, or the system's error
// number with out empty.
int make_unique_temp_name(char* out, const char* dir, const char* prefix, const char* suffix);

// The private directory of the process inside the shared temporary
// directory ("/" at its end), made on first use; null when it cannot be made.
const char* private_temp_dir();
