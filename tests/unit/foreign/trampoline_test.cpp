// The foreign-call trampoline: every parameter count from 1 to 100 reaches
// the function in order (registers and stack alike), variadic functions are
// called soundly, and counts outside the range call nothing.
#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "foreign/dllcall_trampoline.h"

namespace {
int g_expected_count = 0;

// Variadic, as a C function taking any number of pointers may be: checks
// that parameter i is &values[i] for the count under test.
int32_t check_in_order(void* first, ...) {
    std::va_list ap;
    va_start(ap, first);
    auto* base = static_cast<int*>(first);
    int32_t wrong = 0;
    for (int i = 1; i < g_expected_count; ++i)
        if (va_arg(ap, void*) != base + i) ++wrong;
    va_end(ap);
    return wrong == 0 ? *base + g_expected_count : -wrong;
}

int32_t twelve(double* a, double* b, double* c, double* d, double* e, double* f, double* g,
               double* h, double* i, double* j, double* k, double* l) {
    double* p[] = {a, b, c, d, e, f, g, h, i, j, k, l};
    double s = 0;
    for (int n = 0; n < 12; ++n) s += (n + 1) * *p[n];
    return int32_t(s);
}

bool g_called = false;
int32_t mark_called(void*) {
    g_called = true;
    return 0;
}
} // namespace

TEST(DllcallTrampoline, EveryCountPassesItsPointersInOrder) {
    std::vector<int> values(DLLCALL_MAX_PARAMETERS, 0);
    values[0] = 1000;
    std::vector<void*> args;
    for (int& v : values) args.push_back(&v);
    for (int count = 1; count <= DLLCALL_MAX_PARAMETERS; ++count) {
        g_expected_count = count;
        EXPECT_EQ(dllcall_trampoline(reinterpret_cast<void*>(&check_in_order), args.data(), count),
                  1000 + count)
            << "count " << count;
    }
}

TEST(DllcallTrampoline, FixedParametersBeyondTheRegisters) {
    double v[12];
    void* args[12];
    for (int n = 0; n < 12; ++n) {
        v[n] = n + 1;
        args[n] = &v[n];
    }
    // The sum of (n + 1)^2 for n = 0..11.
    EXPECT_EQ(dllcall_trampoline(reinterpret_cast<void*>(&twelve), args, 12), 650);
}

TEST(DllcallTrampoline, CountsOutsideTheRangeCallNothing) {
    void* args[DLLCALL_MAX_PARAMETERS + 1] = {};
    for (int64_t count : {int64_t(0), int64_t(-1), int64_t(DLLCALL_MAX_PARAMETERS + 1)}) {
        g_called = false;
        EXPECT_EQ(dllcall_trampoline(reinterpret_cast<void*>(&mark_called), args, count), 1);
        EXPECT_FALSE(g_called);
    }
}
