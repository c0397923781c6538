// The compiler's cursor routine beyond the shared blank skippers.
#pragma once

// Skips blanks; when c follows, moves the cursor behind it and returns 1,
// else leaves the cursor on the first non-blank and returns 0.
int skip_blanks_match_char(char** cursor, char c);
