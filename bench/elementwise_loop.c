/* elementwise_loop: the plain C loops of bench/elementwise_ops.ov over the
 * same 10^7 doubles, split over OMP_NUM_THREADS threads (the thread count
 * Orvik's workers use in the same run): once into a block that was written
 * before ("warm", memory bandwidth alone) and once into a block fresh from
 * malloc per evaluation and freed after it, as an operator's result is
 * ("fresh"). Each time is the mean of twenty evaluations after one that warms
 * up, as on Orvik's side. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

enum { N = 10000000, REPS = 20 };

static void run(int op, const double* a, const double* b, double* y) {
    switch (op) {
    case 0:
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i) y[i] = a[i] + b[i];
        break;
    case 1:
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i) y[i] = a[i] - b[i];
        break;
    case 2:
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i) y[i] = a[i] * b[i];
        break;
    case 3:
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i) y[i] = a[i] / b[i];
        break;
    default:
#pragma omp parallel for schedule(static)
        for (long i = 0; i < N; ++i) y[i] = a[i] > b[i] ? 1.0 : 0.0;
        break;
    }
}

int main(void) {
    static const char* names[] = {"plus", "minus", "dotmult", "dotdiv", "dotgt"};
    double* a = malloc(N * sizeof(double));
    double* b = malloc(N * sizeof(double));
    double* w = malloc(N * sizeof(double));
    if (!a || !b || !w) return 1;
    srand(1);
    for (long i = 0; i < N; ++i) {
        a[i] = rand() / (RAND_MAX + 1.0);
        b[i] = rand() / (RAND_MAX + 1.0) + 0.5;
    }
    /* The warm block has its pages before any timing. */
    run(0, a, b, w);
    double sink = 0.0;
    for (int op = 0; op < 5; ++op) {
        run(op, a, b, w);
        double t0 = now();
        for (int r = 0; r < REPS; ++r) run(op, a, b, w);
        const double warm = (now() - t0) / REPS;
        t0 = now();
        for (int r = 0; r < REPS; ++r) {
            double* y = malloc(N * sizeof(double));
            if (!y) return 1;
            run(op, a, b, y);
            sink += y[r];
            free(y);
        }
        const double fresh = (now() - t0) / REPS;
        printf("elementwise_ops_%s %.6f %.6f\n", names[op], warm, fresh);
    }
    return sink == 12345.0;
}
