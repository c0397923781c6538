// The editor page's test set-up over the stand-in main window (standin/):
// the editor page's own tests link no layer above its folder.
#pragma once

#include "editorpage_fixture.h"
#include "standin/standinwindow.h"

namespace editorpage_test {

using Environment = WindowEnvironment<MainWindow>;

} // namespace editorpage_test
