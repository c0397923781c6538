// The engine core's growable arrays and string copies, compiled from the
// engine's own source into this library and exported under their C names,
// so that code loading the library finds them with dlsym. Declaring them
// inside extern "C" first gives the definitions that follow C linkage.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(default)
extern "C" {
#include "dynarray.h"
}
#pragma GCC visibility pop

#include "values/dynarray.cpp"
