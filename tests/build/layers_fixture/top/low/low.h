// The lower layer reads a header of the layer above it.
#pragma once

#include "high/high.h"
