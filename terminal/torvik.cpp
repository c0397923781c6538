// torvik: the terminal that runs Orvik programs and commands.
#include "terminal.h"

int main(int argc, char** argv) {
    return terminal_main(argc, argv, false);
}
