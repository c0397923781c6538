// The meta-objects of the graphicspage/ classes that the tables describe.
#include "classregistry.h"

#include "graphicspage/contourcolordialog.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "graphicspage/graphsettingsdelegate.h"
#include "graphicspage/graphsettingswidget.h"
#include "graphicspage/htmleditorwidget.h"

void addMetaObjects_graphicspage(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("ContourColorDialog"), &ContourColorDialog::staticMetaObject);
    all.insert(QStringLiteral("GfxPage"), &GfxPage::staticMetaObject);
    all.insert(QStringLiteral("GraphSettingsDelegate"), &GraphSettingsDelegate::staticMetaObject);
    all.insert(QStringLiteral("GraphSettingsWidget"), &GraphSettingsWidget::staticMetaObject);
    all.insert(QStringLiteral("GraphicsMode"), &GraphicsMode::staticMetaObject);
    all.insert(QStringLiteral("HtmlEditorWidget"), &HtmlEditorWidget::staticMetaObject);
}
