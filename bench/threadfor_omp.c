/* threadfor_omp: the OpenMP peers of bench/threadfor.ov, on the team of
 * OMP_NUM_THREADS threads. "omp_empty": the cost of one parallel for over
 * 4 empty iterations, timed over many in a row as threadfor.ov times its
 * empty loops; "omp_empty_team4" the same on a team of 4, as many threads
 * as a threadfor of 4 iterations starts tasks. "omp_serial" and
 * "omp_parallel": 1000 independent scalar loops as a plain for and as a
 * parallel for with static chunks (the parallel for repeated for at least
 * half a second, its mean time), so that the speed-up the machine gives at
 * this moment stands beside Orvik's. */
#include <omp.h>
#include <stdio.h>
#include <stdlib.h>

enum { N = 1000, M = 600000 };

/* The body of one iteration: a chain of dependent additions, as the Orvik
 * benchmark's inner loop, kept from being folded by the volatile step. */
static double passes(int m) {
    volatile double half = 0.5;
    double s = 0.0;
    for (int j = 1; j <= m; ++j) s = s + j * half;
    return s;
}

/* The seconds of one parallel for over 4 empty iterations on a team of the
 * given size, over at least half a second of them (at least 100). */
static double empty_loops(int team) {
    const double t0 = omp_get_wtime();
    long reps = 0;
    while (reps < 100 || omp_get_wtime() - t0 < 0.5) {
        for (int k = 0; k < 100; ++k) {
#pragma omp parallel for schedule(static) num_threads(team)
            for (int i = 0; i < 4; ++i) __asm__ volatile("");
        }
        reps += 100;
    }
    return (omp_get_wtime() - t0) / (double)reps;
}

int main(void) {
    double* r = malloc(N * sizeof(double));
    double* p = malloc(N * sizeof(double));
    if (!r || !p) return 1;

        /* Warm the team once so that its creation is not timed. */
#pragma omp parallel
    { __asm__ volatile(""); }

    const double empty = empty_loops(omp_get_max_threads());
    const double empty4 = empty_loops(4);

    double t0 = omp_get_wtime();
    for (int i = 0; i < N; ++i) r[i] = passes(M);
    const double serial = omp_get_wtime() - t0;

    t0 = omp_get_wtime();
    int loops = 0;
    do {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < N; ++i) p[i] = passes(M);
        ++loops;
        for (int i = 0; i < N; ++i)
            if (p[i] != r[i]) {
                puts("omp results differ");
                return 1;
            }
    } while (loops < 5 || omp_get_wtime() - t0 < 0.5);
    const double parallel = (omp_get_wtime() - t0) / loops;
    printf("omp_threads %d\n", omp_get_max_threads());
    printf("omp_empty %.9f\n", empty);
    printf("omp_empty_team4 %.9f\n", empty4);
    printf("omp_serial %.6f\n", serial);
    printf("omp_parallel %.6f\n", parallel);
    free(r);
    free(p);
    return 0;
}
