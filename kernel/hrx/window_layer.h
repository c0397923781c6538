// The engine's window layer of the old window intrinsics. The engine keeps
// no windows of its own: every handle is valid, no window is active and
// opening one gives none.
#pragma once

int win_handle_check(int handle);
int win_get_active();
int win_set_active(int handle);
int win_refresh();
int win_open(const int* attributes, const char* title, const char* icon_title);
