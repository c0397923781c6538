// The framework's compiled-in files (theme, images and masks) live in a
// static library, whose resource objects the linker keeps only when
// something calls for them: every user of a ":/" file of the framework calls
// this first.
#pragma once

void initFrameworkResources();
