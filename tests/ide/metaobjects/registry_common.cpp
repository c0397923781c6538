// The meta-objects of the common/ classes that the tables describe.
#include "classregistry.h"

#include "common/alerttabbar.h"
#include "common/colorselectdelegate.h"
#include "common/doubleslider.h"
#include "common/expandinglineedit.h"
#include "common/notificationwindow.h"
#include "downloader/filedownloader.h"

void addMetaObjects_common(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("AlertTabBar"), &AlertTabBar::staticMetaObject);
    all.insert(QStringLiteral("ColorSelectDelegate"), &ColorSelectDelegate::staticMetaObject);
    all.insert(QStringLiteral("DoubleSlider"), &DoubleSlider::staticMetaObject);
    all.insert(QStringLiteral("ExpandingLineEdit"), &ExpandingLineEdit::staticMetaObject);
    all.insert(QStringLiteral("FileDownloader"), &FileDownloader::staticMetaObject);
    all.insert(QStringLiteral("NotificationWindow"), &NotificationWindow::staticMetaObject);
}
