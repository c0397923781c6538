// Reads one engine header its line lists and one it does not.
#include "public.h"
#include "inner.h"
