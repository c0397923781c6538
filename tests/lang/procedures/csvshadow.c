/* A user library that shadows the run-time library's CSV loader: it only
   writes 99 into the status cell. */
int dlcsvload(double* status) {
    *status = 99;
    return 0;
}
