/*
 * Activates the mode that currentModeId reports, which may differ from pageId.
 */
#include "pages/iorvikpage.h"

#include "framework/modemanager.h"

void IOrvikPage::activatePageMode() {
    Core::ModeManager::activateMode(currentModeId());
}
