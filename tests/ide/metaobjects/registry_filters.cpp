// The meta-objects of the filters/ classes that the tables describe.
#include "classregistry.h"

#include "filters/applymenubutton.h"
#include "filters/categorysettingsview.h"
#include "filters/columnsettingsbuttonstyledelegate.h"
#include "filters/columnsettingswidget.h"
#include "filters/filterdataaddremovedelegate.h"
#include "filters/filterdatacombobox.h"
#include "filters/filterdataoperationeditdelegate.h"
#include "filters/filterdatavalueeditdelegate.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/filterdatavariableselectdelegate.h"
#include "filters/filterdataview.h"
#include "filters/gotocolumnitemdelegate.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symbolfilterview.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "filters/transformationlistview.h"

void addMetaObjects_filters(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("ApplyMenuButton"), &ApplyMenuButton::staticMetaObject);
    all.insert(QStringLiteral("CategorySettingsView"), &CategorySettingsView::staticMetaObject);
    all.insert(QStringLiteral("ColumnSettingsButtonStyleDelegate"),
               &ColumnSettingsButtonStyleDelegate::staticMetaObject);
    all.insert(QStringLiteral("ColumnSettingsWidget"), &ColumnSettingsWidget::staticMetaObject);
    all.insert(QStringLiteral("FilterDataAddRemoveDelegate"),
               &FilterDataAddRemoveDelegate::staticMetaObject);
    all.insert(QStringLiteral("FilterDataComboBox"), &FilterDataComboBox::staticMetaObject);
    all.insert(QStringLiteral("FilterDataOperationEditDelegate"),
               &FilterDataOperationEditDelegate::staticMetaObject);
    all.insert(QStringLiteral("FilterDataValueEditDelegate"),
               &FilterDataValueEditDelegate::staticMetaObject);
    all.insert(QStringLiteral("FilterDataValueWidget"), &FilterDataValueWidget::staticMetaObject);
    all.insert(QStringLiteral("FilterDataVariableSelectDelegate"),
               &FilterDataVariableSelectDelegate::staticMetaObject);
    all.insert(QStringLiteral("FilterDataView"), &FilterDataView::staticMetaObject);
    all.insert(QStringLiteral("GotoColumnItemDelegate"), &GotoColumnItemDelegate::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilter"), &SymbolFilter::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilterDataFilter"), &SymbolFilterDataFilter::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilterEngine"), &SymbolFilterEngine::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilterView"), &SymbolFilterView::staticMetaObject);
    all.insert(QStringLiteral("SymbolTransformations"), &SymbolTransformations::staticMetaObject);
    all.insert(QStringLiteral("TransformationFormWidget"),
               &TransformationFormWidget::staticMetaObject);
    all.insert(QStringLiteral("TransformationListView"), &TransformationListView::staticMetaObject);
}
