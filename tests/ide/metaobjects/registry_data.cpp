// The meta-objects of the data/ classes that the tables describe.
#include "classregistry.h"

#include "data/abstractsymbolmodel.h"
#include "data/arraytraverse.h"
#include "symbolwindow/datamode.h"
#include "data/filterdatamodel.h"
#include "symbolwindow/matrixeditor.h"
#include "data/orviktableheaderview.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboleditdelegate.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "data/symbolutil.h"
#include "data/transformationdatamodel.h"
#include "data/transformationlistdelegate.h"
#include "symbolwindow/orviksymbolwindow.h"

void addMetaObjects_data(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("AbstractSymbolModel"), &AbstractSymbolModel::staticMetaObject);
    all.insert(QStringLiteral("ArrayTraverse"), &ArrayTraverse::staticMetaObject);
    all.insert(QStringLiteral("DataMode"), &DataMode::staticMetaObject);
    all.insert(QStringLiteral("FilterDataModel"), &FilterDataModel::staticMetaObject);
    all.insert(QStringLiteral("MatrixEditor"), &MatrixEditor::staticMetaObject);
    all.insert(QStringLiteral("OrvikTableHeaderView"), &OrvikTableHeaderView::staticMetaObject);
    all.insert(QStringLiteral("OrvikTableModel"), &OrvikTableModel::staticMetaObject);
    all.insert(QStringLiteral("OrvikTableView"), &OrvikTableView::staticMetaObject);
    all.insert(QStringLiteral("SymbolEditDelegate"), &SymbolEditDelegate::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilterModel"), &SymbolFilterModel::staticMetaObject);
    all.insert(QStringLiteral("SymbolFilterSortFilterProxyModel"),
               &SymbolFilterSortFilterProxyModel::staticMetaObject);
    all.insert(QStringLiteral("SymbolTreeFilter"), &SymbolTreeFilter::staticMetaObject);
    all.insert(QStringLiteral("SymbolTreeWidget"), &SymbolTreeWidget::staticMetaObject);
    all.insert(QStringLiteral("SymbolUtil"), &SymbolUtil::staticMetaObject);
    all.insert(QStringLiteral("TransformationDataModel"),
               &TransformationDataModel::staticMetaObject);
    all.insert(QStringLiteral("TransformationListDelegate"),
               &TransformationListDelegate::staticMetaObject);
    all.insert(QStringLiteral("OrvikSymbolWindow"), &OrvikSymbolWindow::staticMetaObject);
}
