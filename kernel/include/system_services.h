// Small services of the console and system area that other areas call: the
// wait of the sleep intrinsic.
#pragma once

// Waits ceil(seconds * 1e6) microseconds (seconds not negative), counted in
// 64 bits so that every accepted wait is carried out in full. 0, or -1 when
// the wait was interrupted.
double sleep_microseconds(double seconds);
