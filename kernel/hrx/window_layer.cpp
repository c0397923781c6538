// The window layer's fixed answers.
#include "hrx/window_layer.h"

int win_handle_check(int) {
    return 0;
}

int win_get_active() {
    return -1;
}

int win_set_active(int) {
    return -1;
}

int win_refresh() {
    return 0;
}

// None of the arguments is read; the -1 becomes the program's result in intrinsic_winopenhrx.
int win_open(const int*, const char*, const char*) {
    return -1;
}
