// Least form of the error posting that the engine core needs until the full
// error machinery lands: the text goes to the error-output hook.
#include "engine_errors.h"

#include <cstdarg>
#include <cstdio>

#include "hooks.h"

void intrinsic_errorf(WorkspaceInfo*, const char* format, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    call_error_hook(text);
}

void intrinsic_warningf(WorkspaceInfo*, const char* format, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    call_error_hook(text);
}
