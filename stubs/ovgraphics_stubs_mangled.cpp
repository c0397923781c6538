// The one C++ export of libovgraphics_stubs: the palette path setter under
// its mangled name, kept in a file of its own because the unmangled one takes
// the same arguments. It returns the stub result, -726, like the others.
int GUI_SetColorPalettePath(char const*);

int GUI_SetColorPalettePath(char const*) {
    return -726;
}
