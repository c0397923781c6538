/* A shared library of functions for the foreign-call tests: each receives
   pointers to the caller's variables, as every function called from Orvik
   code does. */
#include <ctype.h>
#include <stddef.h>
#include <string.h>

/* Multiplies every element of a rows x cols matrix by factor, in place. */
int scale_matrix(double* x, double* rows, double* cols, double* factor) {
    size_t n = (size_t)*rows * (size_t)*cols;
    for (size_t i = 0; i < n; ++i) x[i] *= *factor;
    return 0;
}

/* The length of a text, into length. */
int string_length(const char* text, double* length) {
    *length = (double)strlen(text);
    return 0;
}

/* Upper-cases a text in place. */
int upcase(char* text) {
    for (; *text; ++text) *text = (char)toupper((unsigned char)*text);
    return 0;
}

/* The sum of twelve scalars, weighted by their positions (so that a
   misplaced argument shows), into out: thirteen parameters, seven of them on
   the stack. */
int sum12(double* out, double* a1, double* a2, double* a3, double* a4, double* a5, double* a6,
          double* a7, double* a8, double* a9, double* a10, double* a11, double* a12) {
    double* a[12] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12};
    double s = 0;
    for (int i = 0; i < 12; ++i) s += (i + 1) * *a[i];
    *out = s;
    return 0;
}

/* The argument array of a -v call: the number of entries before the null
   pointer, into the first argument. */
int count_arguments(void** args) {
    int n = 0;
    while (args[n]) ++n;
    *(double*)args[0] = n;
    return 0;
}

/* Returns the value of its argument as the function's result. */
int return_code(double* code) {
    return (int)*code;
}

static int calls = 0;

/* Counts its calls; takes no parameters. */
int count_call(void) {
    ++calls;
    return 0;
}

/* The number of count_call calls so far, into n. */
int calls_made(double* n) {
    *n = calls;
    return 0;
}

/* How many parameters each function takes, for the engine to refuse a call
   with fewer arguments; return_code_unlisted is left out on purpose. */
struct orvik_parameter_count {
    const char* name;
    int count;
};
const struct orvik_parameter_count orvik_parameter_counts[] = {
    {"scale_matrix", 4}, {"string_length", 2}, {"upcase", 1},     {"sum12", 13},
    {"count_arguments", 1}, {"return_code", 1}, {"count_call", 0}, {"calls_made", 1},
    {0, 0}};

/* Returns 3 whatever it is given (and reads nothing): a function that the
   table does not list. */
int return_code_unlisted(double* code) {
    (void)code;
    return 3;
}
