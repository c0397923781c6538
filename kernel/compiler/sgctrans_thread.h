// Thread statements: the compilers of threadbegin, threadend, threadstat and
// the close of a threadfor loop, and the localisation of the globals that a
// threadfor body assigns.
#pragma once

#include <cstdint>

#include "codeword.h"

// Results as every statement compiler: 1 compiled, 0 an error was posted,
// -1 a code word could not be emitted.
int compile_threadbegin_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                                  uint32_t line);
int compile_threadend_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                                uint32_t line);
// Compiles the statement behind the keyword through the dispatcher inside a
// block of its own.
int compile_threadstat_statement(void* context, cpd* cp, char** cursor, char** pos,
                                 uint32_t file_id, uint32_t line, int origin);
// Closes a threadfor loop whose ITERATE has been emitted: THREADEND, the
// captured-local entries, their count and THREADJOIN.
int compile_threadendfor_close(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);

// Starts recording the symbol references of a threadfor body.
void threadfor_recording_start(cpd* cp);
// The localisation pass: 0 or the error number it posted; the list of
// localised globals stays in cp.
int localise_threadfor_variables(cpd* cp);
// 0, or the error of the localisation (posted).
int threadfor_analyse(cpd* cp);
// Frees the reference and localisation lists.
void free_reference_lists(cpd* cp);
// free_reference_lists, and recording off with no error kept.
void threadfor_state_clear(cpd* cp);
void threadfor_body_free(cpd* cp);
