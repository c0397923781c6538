/* A test program of the links fixture. */
int main(void) {
    return 0;
}
