// The higher layer may read the lower one.
#pragma once

#include "low/low.h"
