// The engine's entry to the data-loop translator: translates the source file
// at input_path into output_path (a file the caller created, which is
// truncated), one translation at a time, and writes the translator's errors
// as error lines through the error-output hook. Returns the number of
// errors, 0 when the translation succeeded; the output must not be compiled
// otherwise.
#pragma once

int translate_dataloop_file(const char* output_path, const char* input_path);
