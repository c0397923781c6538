// Least form of the output-file road of outf. The output file's handle and
// pending line live in the run's execution context, which the output-file line
// writer reads; until that writer exists no output file can be open, so there
// is nothing to write.
#include "console.h"

int outf_output_file_write(WorkspaceInfo*, ExecContext_struct*, const char*, int) {
    return 1;
}
