// Reading keys and lines from the host, and promoting a real value slot to
// complex storage in place.
#pragma once

#include "value.h"

// The key code from the calling thread's key hook without waiting; -1 when
// the thread has no key hook. Pending output is not flushed.
int read_key_nowait();
// Flushes program output, then waits for one key; -1 without a wait-key hook.
int read_wait_key();
// Flushes program output, then reads one line of at most size bytes into
// buffer and returns what the line-input hook returns; on -1 (no hook, or the
// hook failed) the buffer holds the empty text.
int read_input_line(char* buffer, int size);
// Complex storage of the slot's n words: the real parts, then n zero
// imaginary parts; a slot that does not own its data gets a block of its own.
// 0, or -1 when memory is exhausted (the slot is then unchanged).
int make_complex_storage(ValueDescriptor* v);
