/* Engine start opens the run-time procedure library from the home
   directory and refuses to start without it. Until that library is built,
   this empty one takes its place, so that a freshly built tree runs. */
int orvik_runtime_placeholder(void) {
    return 0;
}
