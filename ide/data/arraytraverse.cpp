// The class is its header; moc makes its signals.
#include "data/arraytraverse.h"
