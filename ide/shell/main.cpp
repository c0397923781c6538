// orvik: the IDE (shell/orvikstart.cpp holds its start).
#include "shell/orvikstart.h"

int main(int argc, char** argv) { return orvikMain(argc, argv); }
