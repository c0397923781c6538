// The signals and slots of the filter pane's classes, in the order and with
// the access their callers (queued connections by signature, invocations by
// name) rely on; and the shorter forms that stand for a default argument.
#include <QtCore/QMetaMethod>
#include <QtWidgets/QComboBox>

#include "../data/fake_symbol_model.h"
#include "data/symbolfiltermodel.h"
#include "data/transformationdatamodel.h"
#include "filters/columnsettingsbuttonstyledelegate.h"
#include "filters/columnsettingswidget.h"
#include "filters/categorysettingsview.h"
#include "filters/columntypestyledelegate.h"
#include "filters/filterdataaddremovedelegate.h"
#include "filters/filterdatacombobox.h"
#include "filters/filterdataoperationeditdelegate.h"
#include "filters/filterdatavalueeditdelegate.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/filterdatavariableselectdelegate.h"
#include "filters/filterdataview.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symbolfilterview.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "import/filesymbolview.h"
#include "qttest.h"

namespace {

// "signature" for a signal, "+signature" a public, "#signature" a
// protected and "-signature" a private slot.
QStringList methods(const QMetaObject& meta) {
    // Gives one string for each method the class itself declares, in meta-object order. moc
    // numbers the signals first and then the slots, each group in declaration order, so moving a
    // declaration within its group changes the result.
    QStringList list;
    // Starting at methodOffset() skips what is inherited. From index 0 every list would begin with
    // QObject's own entries, such as destroyed and deleteLater.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        QString prefix;
        // Only slots get an access mark. Everything else keeps an empty prefix, so a Q_INVOKABLE
        // method would be listed in the same form as a signal.
        if (m.methodType() == QMetaMethod::Slot)
            prefix = m.access() == QMetaMethod::Public      ? "+"
                     : m.access() == QMetaMethod::Protected ? "#"
                                                            : "-";
        // methodSignature() is the normalized form, without parameter names, spaces or const
        // references: a parameter declared as const QString& name appears as QString. Expected
        // strings must be written the same way.
        list << prefix + QString::fromLatin1(m.methodSignature());
    }
    return list;
}

} // namespace

// Lets the pointer travel through QVariant between addColumn and QFETCH. The macro has to stand at
// global scope and ahead of the first use of the type in a test column.
Q_DECLARE_METATYPE(const QMetaObject*)

class MetaObjectsTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before tables() and then calls tables() once per row. The rows store only
    // addresses, which stay valid because each staticMetaObject has static storage.
    void tables_data() {
        // The column names must equal the variable names in the QFETCH lines of tables(), which
        // look the data up by that string.
        QTest::addColumn<const QMetaObject*>("meta");
        QTest::addColumn<QStringList>("expected");
        const QString select = "QItemSelection,QItemSelectionModel::SelectionFlags";
        QTest::newRow("engine") << &SymbolFilterEngine::staticMetaObject
                                << QStringList{
                                       "complexWarning(QString)", "#updateFilterStatus(int)",
                                       "#onColumnEnabledChanged()", "#onTransformationsModified()"};
        // An empty list is an assertion too: the first signal or slot added to the class makes the
        // row fail.
        QTest::newRow("column panel") << &SymbolFilter::staticMetaObject << QStringList{};
        // moc records a default argument as an extra entry directly after the full one, so
        // filtersModified(int) is followed by filtersModified(). Dropping the default removes the
        // second entry.
        QTest::newRow("row filters") << &SymbolFilterDataFilter::staticMetaObject
                                     << QStringList{"filtersModified(int)",
                                                    "filtersModified()",
                                                    "livePreviewModified(bool)",
                                                    "hideFilteredModified(bool)",
                                                    "+clear()",
                                                    "+setTransformsPending(bool)",
                                                    "-onLivePreviewToggled(bool)",
                                                    "-onHideFilteredToggled(bool)"};
        // The clear() entry after clear(bool) is the one shortFormsByName() calls by name.
        QTest::newRow("transformations")
            << &SymbolTransformations::staticMetaObject
            << QStringList{"transformationsModified()",
                           "livePreviewModified(bool)",
                           "+clear(bool)",
                           "+clear()",
                           "+onComplexWarning(QString)",
                           "+setFiltersPending(bool)",
                           "-onTransformationReady(DataTransformation,int)",
                           "-onLivePreviewToggled(bool)",
                           "-updateCodePreview()"};
        // transformationReady has the same argument list as the slot onTransformationReady in the
        // row above; a connection by signature is refused if the slot's arguments don't match the
        // leading ones of the signal.
        QTest::newRow("form") << &TransformationFormWidget::staticMetaObject
                              << QStringList{"transformationReady(DataTransformation,int)",
                                             "beginBulkAdd()",
                                             "endBulkAdd()",
                                             "columnTypesSelected(QList<ColumnType>)",
                                             "specificColumnSelected(int)",
                                             "columnSelectionCleared()",
                                             "+setSourceColumn(QString)",
                                             "-onSourceColumnChanged(int)",
                                             "-onOperationChanged(int)",
                                             "-onOverwriteModeChanged(bool)",
                                             "-onAddUpdateClicked()"};
        QTest::newRow("settings widget")
            << &ColumnSettingsWidget::staticMetaObject << QStringList{"actionSelected(int)"};
        QTest::newRow("value widget")
            << &FilterDataValueWidget::staticMetaObject << QStringList{"editingFinished()"};
        QTest::newRow("value box")
            << &FilterDataComboBox::staticMetaObject << QStringList{"#onComplete(QString)"};
        QTest::newRow("column list")
            << &SymbolFilterView::staticMetaObject
            << QStringList{"changedType(QModelIndex,int)",
                           "ensureFieldVisible(int)",
                           "metadataChanged(int)",
                           "#onSelectionChanged(QItemSelection,QItemSelection)",
                           "#setModelSelection(" + select + ")",
                           "#onHeaderTypeChanged(int,ColumnType)",
                           "#onActionSelected(int,int)"};
        QTest::newRow("condition table")
            << &FilterDataView::staticMetaObject
            << QStringList{"#onSelectionChanged(QItemSelection,QItemSelection)",
                           "#setModelSelection(" + select + ")"};
        QTest::newRow("category table") << &CategorySettingsView::staticMetaObject << QStringList{};
        QTest::newRow("settings delegate")
            << &ColumnSettingsButtonStyleDelegate::staticMetaObject
            << QStringList{"actionSelected(int,int)", "-commitAndCloseEditor()"};
        QTest::newRow("button delegate")
            << &FilterDataAddRemoveDelegate::staticMetaObject
            << QStringList{"buttonClicked(int)", "-commitAndCloseEditor()"};
        // These three classes share one expected list, so the class name serves as the row name
        // and tells them apart in a failure report.
        for (const QMetaObject* m : {&FilterDataOperationEditDelegate::staticMetaObject,
                                     &FilterDataValueEditDelegate::staticMetaObject,
                                     &FilterDataVariableSelectDelegate::staticMetaObject})
            QTest::newRow(m->className()) << m << QStringList{"-commitAndCloseEditor()"};
        QTest::newRow("preview table")
            << &FileSymbolView::staticMetaObject
            << QStringList{"columnTypeChanged(int)", "+setModel(QAbstractItemModel*)"};
        QTest::newRow("type delegate")
            << &ColumnTypeStyleDelegate::staticMetaObject
            << QStringList{"changedType(QModelIndex,int)", "-commitAndCloseEditor()"};
    }

    void tables() {
        QFETCH(const QMetaObject*, meta);
        QFETCH(QStringList, expected);
        // The comparison covers length, order and text, so an added, removed, renamed or reordered
        // method fails, and so does a slot whose access changes, for example from "#" to "-".
        QCOMPARE(methods(*meta), expected);
    }

    void shortFormsByName() {
        const QVector<FakeSymbolModel::Column> columns = {{"x", NumberColumn}};
        // The models are declared before the panel that uses them, so the panel is destroyed first
        // and the symbol model last.
        FakeSymbolModel symbols(columns);
        SymbolFilterModel variables(&symbols);
        symbols.reset(columns);
        SymbolTransformations panel(&variables);
        // Gives clear() something to remove, so that isCleared() below reports the effect of the
        // call and not an initial state.
        panel.model()->addTransformation(DataTransformation(0, 3));
        // Finding the entry by its text keeps the test independent of where the box places the
        // column.
        const int x = panel.form()->sourceBox()->findText("x");
        panel.form()->sourceBox()->setCurrentIndex(x);
        // With no arguments given, the lookup is for exactly "clear()". If only clear(bool) were
        // registered, invokeMethod would return false and run nothing. Panel and caller share a
        // thread, so the call is direct and its effects are visible on the next line.
        QVERIFY(QMetaObject::invokeMethod(&panel, "clear"));
        QVERIFY(panel.isCleared());
        // Pins down what the default argument means: the short form empties the panel but leaves
        // the chosen source column selected.
        QCOMPARE(panel.form()->sourceBox()->currentIndex(), x);
    }
};

// The moc output is included at the end because the Q_OBJECT class is defined in this source file;
// the generated code needs the full class definition above it, and without it the class's
// meta-object would be undefined when linking.
ORVIK_QT_TEST(MetaObjectsTest)
#include "metaobjects_test.moc"
