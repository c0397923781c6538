// Thread-count control and the vector-math mode of the mkl layer, over
// OpenBLAS's thread setting.
#include <atomic>

#include "mkl.h"

extern "C" {
void openblas_set_num_threads(int n);
int openblas_get_num_threads(void);
}

namespace mkl {
namespace {
std::atomic<int> g_dynamic{1};
std::atomic<unsigned> g_vml_mode{0};
} // namespace

void mkl_set_num_threads(int n) {
    if (n >= 1) openblas_set_num_threads(n);
}

int mkl_get_max_threads() {
    return openblas_get_num_threads();
}

void mkl_set_dynamic(int on) {
    g_dynamic = on ? 1 : 0;
}

int mkl_get_dynamic() {
    return g_dynamic;
}

unsigned vmlSetMode(unsigned mode) {
    return g_vml_mode.exchange(mode);
}

unsigned vmlGetMode() {
    return g_vml_mode;
}

} // namespace mkl
