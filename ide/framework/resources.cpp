#include "framework/resources.h"

#include <QtCore/QDir>

void initFrameworkResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(framework);
        return true;
    }();
    (void)done;
}
