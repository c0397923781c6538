// profrun: the terminal with every run wrapped in a profiling session.
#include "terminal.h"

int main(int argc, char** argv) {
    return terminal_main(argc, argv, true);
}
