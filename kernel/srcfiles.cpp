// Least form of the source-file list until the list itself lands.
#include "source_files.h"

int source_file_name(SourceFileList*, int, char* buffer) {
    buffer[0] = '\0';
    return 0;
}
