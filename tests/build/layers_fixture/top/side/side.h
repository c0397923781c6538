// A folder of the lowest line reads its neighbour on that line.
#pragma once

#include "low/low.h"
