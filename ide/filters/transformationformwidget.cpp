/*
 * Builds transformation records from a form whose lower fields depend on the upper ones. Choosing
 * a source column refills the operation list, the operation decides which parameter editors show,
 * and both feed the proposed output name. These handlers end by validating the whole form, which
 * decides whether the button is enabled. A click turns the form into one record, or into one per
 * matching column for the bulk entries, and hands them out by signal, so the pending list is read
 * here but not written. The edit index is shared state: -1 means adding, another value the entry
 * being changed.
 */
#include "filters/transformationformwidget.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "data/transformationdatamodel.h"
#include "data/transformationoperations.h"

namespace ops = TransformationOperations;

namespace {

// These texts are both what the source list shows and how the code recognises an entry, as
// comparisons are made on the current text. Use the constants wherever an entry is tested, so that
// a rewording changes label and test together.
const QString placeholderText = QStringLiteral("Select column(s)...");
const QString allColumns = QStringLiteral("All Columns");
const QString allNumeric = QStringLiteral("All Numeric");
const QString allStrings = QStringLiteral("All String/Category");
const QString allDates = QStringLiteral("All Date");

bool isBulkSelection(const QString& text) {
    return text == allColumns || text == allNumeric || text == allStrings || text == allDates;
}

// The list is empty for "All Columns" and for an ordinary column name. A caller that takes the
// first element must therefore rule out both cases beforehand, as updateOperationList does.
QList<ColumnType> bulkColumnTypes(const QString& text) {
    if (text == allNumeric) return {NumberColumn};
    if (text == allStrings) return {StringColumn, CategoryColumn};
    if (text == allDates) return {DateColumn};
    return {};
}

// The type is a plain int because typeOfRow reads it from the model as a number.
bool typeIn(const QList<ColumnType>& types, int type) {
    for (ColumnType t : types)
        if (int(t) == type) return true;
    return false;
}

// What "All Columns" gives a record for, by operation and column type.
bool allColumnsTakes(int operation, int type, bool excludeDates) {
    // The ranges are operation identifiers, so they have to follow the numbering in
    // TransformationOperations. Operation 7, for example, takes string and category columns and
    // passes over number and date columns.
    if (operation >= 0 && operation <= 5) return type == NumberColumn;
    if (operation >= 6 && operation <= 9) return type == StringColumn || type == CategoryColumn;
    if (operation >= 10 && operation <= 18) return type == DateColumn;
    // This is the one operation that heeds excludeDates: a date column is taken with the box
    // cleared and skipped with it checked, while number columns are taken either way.
    if (operation == ops::Lag) return type == NumberColumn || (type == DateColumn && !excludeDates);
    if ((operation >= 20 && operation <= 22) || operation == ops::MovingAverage)
        return type == NumberColumn || type == DateColumn;
    // Reached by what the tests above did not match: replacing missing values applies to a column
    // of whatever type, other operations to none.
    return operation == ops::ReplaceMissing;
}

// The characters of its entries that a list of the form asks room for.
constexpr int kListColumns = 8;

} // namespace

// The widgets are made and given their initial state before any signal is connected, so the slots
// first run in resetForm(), when every member they touch exists. The column model may be null; the
// form then has no rows to resolve names against and connects to no model signals.
TransformationFormWidget::TransformationFormWidget(QAbstractItemModel* columns,
                                                   TransformationDataModel* transformations,
                                                   QWidget* parent)
    : QWidget(parent), columnModel(columns), transformationModel(transformations) {
    sourceCombo = new QComboBox;
    excludeDateColumnsCheck = new QCheckBox(QStringLiteral("Exclude date columns"));
    excludeDateColumnsCheck->setChecked(true);
    excludeDateColumnsCheck->hide();
    operationCombo = new QComboBox;
    parametersWidget = new QWidget;
    parametersLayout = new QFormLayout(parametersWidget);
    parametersLayout->setContentsMargins(0, 0, 0, 0);
    parametersWidget->hide();

    // The parameter editors are made once as children of parametersWidget and live as long as it
    // does. updateParameterWidgets only moves them in and out of rows, so their values survive a
    // change of operation.
    lagSpin = new QSpinBox(parametersWidget);
    lagSpin->setRange(-1000, 1000);
    lagSpin->setValue(1);
    findEdit = new QLineEdit(parametersWidget);
    replaceEdit = new QLineEdit(parametersWidget);
    imputeMethodCombo = new QComboBox(parametersWidget);
    for (const auto& method : ops::imputeMethods())
        imputeMethodCombo->addItem(method.first, method.second);
    imputeMethodCombo->setCurrentIndex(0);
    windowSizeSpin = new QSpinBox(parametersWidget);
    windowSizeSpin->setRange(1, 1000);
    windowSizeSpin->setValue(5);
    for (QWidget* editor :
         {static_cast<QWidget*>(lagSpin), static_cast<QWidget*>(findEdit),
          static_cast<QWidget*>(replaceEdit), static_cast<QWidget*>(imputeMethodCombo),
          static_cast<QWidget*>(windowSizeSpin)})
        editor->hide();

    auto* output = new QGroupBox(QStringLiteral("Output:"));
    // Both radio buttons end up with the group box as parent, which makes them exclude each other.
    // Listening to one of them is therefore enough to hear of a change in either direction.
    createNewRadio = new QRadioButton(QStringLiteral("Create new column:"));
    modifyExistingRadio = new QRadioButton(QStringLiteral("Modify existing column"));
    modifyExistingRadio->setChecked(true);
    outputNameEdit = new QLineEdit;
    outputNameEdit->setEnabled(false);
    auto* outputLayout = new QVBoxLayout(output);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(createNewRadio);
    newRow->addWidget(outputNameEdit);
    outputLayout->addLayout(newRow);
    outputLayout->addWidget(modifyExistingRadio);

    addUpdateButton = new QPushButton(QStringLiteral("Add Transformation"));
    addUpdateButton->setEnabled(false);
    warningLabel = new QLabel;
    warningLabel->setStyleSheet(QStringLiteral("QLabel { color: #ff6b00; font-style: italic; }"));
    warningLabel->setWordWrap(true);
    warningLabel->hide();

    // The form fits a narrow panel: the lists ask for a few characters of
    // their entries rather than the longest one and grow with the form; the
    // group box around the form gives it its margins.
    for (QComboBox* box : {sourceCombo, operationCombo, imputeMethodCombo}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(kListColumns);
    }
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Source Column:"), sourceCombo);
    // The empty label fills the label column, so the check box lines up with the fields above and
    // below it.
    form->addRow(new QLabel, excludeDateColumnsCheck);
    form->addRow(QStringLiteral("Operation:"), operationCombo);
    form->addRow(QStringLiteral("Parameters:"), parametersWidget);
    form->addRow(output);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addUpdateButton);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(form);
    outer->addWidget(warningLabel);
    outer->addLayout(buttons);

    connect(sourceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TransformationFormWidget::onSourceColumnChanged);
    connect(operationCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TransformationFormWidget::onOperationChanged);
    connect(createNewRadio, &QRadioButton::toggled, this,
            &TransformationFormWidget::onOverwriteModeChanged);
    // textEdited fires for typing but not for setText(), so only a user's change clears the
    // remembered proposal. From then on updateDefaultOutputName treats the name as the user's own
    // and leaves it alone, until the field is emptied.
    connect(outputNameEdit, &QLineEdit::textEdited, this, [this] {
        lastGeneratedName.clear();
        validateForm();
    });
    connect(addUpdateButton, &QPushButton::clicked, this,
            &TransformationFormWidget::onAddUpdateClicked);
    outputNameEdit->installEventFilter(this);

    // Fills the source list and brings buttons and fields into their starting state through the
    // slots connected above.
    resetForm();

    if (columnModel) {
        // Rows added, removed or reset can change which names exist, so the source list is rebuilt
        // for each of these signals.
        connect(columnModel, &QAbstractItemModel::modelReset, this,
                &TransformationFormWidget::refreshSourceColumns);
        connect(columnModel, &QAbstractItemModel::rowsInserted, this,
                &TransformationFormWidget::refreshSourceColumns);
        connect(columnModel, &QAbstractItemModel::rowsRemoved, this,
                &TransformationFormWidget::refreshSourceColumns);
    }
}

// A click into the output name while it holds the form's own proposal
// selects the whole proposal, as Tab does, so that what is typed replaces
// it rather than landing inside it at the click ("age_st|d" typed into
// would give "age_stagezd"). The selection is made once the click's own
// caret placement is done.
bool TransformationFormWidget::eventFilter(QObject* watched, QEvent* event) {
    // The line edit is also the timer's context object, so the selection is dropped if the edit is
    // destroyed before the timer fires.
    if (watched == outputNameEdit && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
        !lastGeneratedName.isEmpty() && outputNameEdit->text() == lastGeneratedName)
        QTimer::singleShot(0, outputNameEdit, [edit = outputNameEdit] { edit->selectAll(); });
    // The event is passed on in either case; the filter observes the focus change without
    // consuming it.
    return QWidget::eventFilter(watched, event);
}

// Clearing and refilling moves the current index to -1 and then to 0, each time running
// onSourceColumnChanged unless the combo's signals are blocked. resetForm lets that happen,
// refreshSourceColumns blocks it.
void TransformationFormWidget::fillSourceEntries() {
    sourceCombo->clear();
    QStringList entries{placeholderText, allColumns, allNumeric, allStrings, allDates};
    if (transformationModel) entries += transformationModel->columnNames(-1);
    sourceCombo->addItems(entries);
}

// Names come from transformationModel but rows from columnModel, so a listed name need not have a
// row. Callers have to handle -1, which also stands for a null model. The comparison is
// case-sensitive and the first match wins.
int TransformationFormWidget::rowOfName(const QString& name) const {
    if (!columnModel) return -1;
    for (int row = 0; row < columnModel->rowCount(); ++row)
        if (columnModel->index(row, 1).data(Qt::DisplayRole).toString() == name) return row;
    return -1;
}

// Does not check columnModel: callers either test it in their loop or hold a row from rowOfName,
// which cannot be found without a model. A value that does not convert to a number reads as 0.
int TransformationFormWidget::typeOfRow(int row) const {
    return columnModel->index(row, 2).data(Qt::EditRole).toInt();
}

bool TransformationFormWidget::hasOperation() const {
    return operationCombo->currentIndex() >= 0;
}

// Returns the identifier stored with the entry, not its position, because the position of an
// operation can differ from one list to another.
int TransformationFormWidget::currentOperation() const {
    // A heading carries no identifier and reads as 0.
    return operationCombo->currentIndex() < 0 ? -1
                                              : operationCombo->currentData(Qt::UserRole).toInt();
}

// Passes the index of the entry being edited, or -1 when adding, so the model can tell which entry
// the question is asked for.
bool TransformationFormWidget::columnNameExists(const QString& name) const {
    if (!transformationModel) return false;
    return transformationModel->columnNames(editIndex).contains(name, Qt::CaseSensitive);
}

// Zero is also the answer for "All Columns", which has no type list, and while no operation is
// chosen. validateForm therefore leaves "All Columns" out of its test for zero.
int TransformationFormWidget::countBulkColumns(const QString& text) const {
    if (!hasOperation() || !columnModel) return 0;
    const QList<ColumnType> types = bulkColumnTypes(text);
    int count = 0;
    for (int row = 0; row < columnModel->rowCount(); ++row)
        if (typeIn(types, typeOfRow(row))) ++count;
    return count;
}

// The keys are the ones editTransformation reads back, so both must change together. An operation
// without parameters gives an empty map, and the record's parameters are then left unset.
QMap<QString, QVariant> TransformationFormWidget::currentParameters(int operation) const {
    QMap<QString, QVariant> parameters;
    switch (operation) {
    case ops::Lag:
        parameters.insert(QStringLiteral("N"), lagSpin->value());
        break;
    case ops::ReplaceText:
        parameters.insert(QStringLiteral("Find"), findEdit->text());
        parameters.insert(QStringLiteral("Replace"), replaceEdit->text());
        break;
    case ops::ReplaceMissing:
        parameters.insert(QStringLiteral("method"), imputeMethodCombo->currentData().toString());
        break;
    case ops::MovingAverage:
        parameters.insert(QStringLiteral("d"), windowSizeSpin->value());
        break;
    default:
        break;
    }
    return parameters;
}

// A name that is not in the list leaves the form as it is. A match that differs from the current
// entry runs onSourceColumnChanged and so refills the operations.
void TransformationFormWidget::setSourceColumn(const QString& columnName) {
    const int found = sourceCombo->findText(columnName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) sourceCombo->setCurrentIndex(found);
}

// The index argument is ignored and the combo is read instead, which lets refreshSourceColumns
// call this directly after moving the index with signals blocked.
void TransformationFormWidget::onSourceColumnChanged(int) {
    const QString text = sourceCombo->currentText();
    if (sourceCombo->currentIndex() >= 0 && text == placeholderText) {
        // Without a source there is nothing to operate on; the empty operation list is what keeps
        // hasOperation() false here.
        operationCombo->clear();
        createNewRadio->setEnabled(false);
        outputNameEdit->setEnabled(false);
        parametersWidget->hide();
        emit columnSelectionCleared();
        validateForm();
        return;
    }
    if (isBulkSelection(text)) {
        const QList<ColumnType> types = bulkColumnTypes(text);
        bool forceModify = true;
        if (text == allColumns) {
            createNewRadio->setEnabled(false);
        } else {
            // One new name can serve only one column, so creating a column is offered just when a
            // single column matches. With one date column "day", "All Date" allows it and "day"
            // becomes the base of the proposed name; with two date columns the count is 2 and the
            // form is forced to modify them in place.
            int count = 0;
            QString lastName;
            for (int row = 0; columnModel && row < columnModel->rowCount(); ++row) {
                if (!typeIn(types, typeOfRow(row))) continue;
                ++count;
                lastName = columnModel->index(row, 1).data(Qt::DisplayRole).toString();
            }
            createNewRadio->setEnabled(count == 1);
            if (count == 1) {
                outputNameEdit->setEnabled(createNewRadio->isChecked());
                singleMatchColumnName = lastName;
                forceModify = false;
            }
        }
        if (forceModify) {
            modifyExistingRadio->setChecked(true);
            outputNameEdit->setEnabled(false);
            singleMatchColumnName.clear();
        }
        if (text == allColumns)
            emit columnTypesSelected({NumberColumn, StringColumn, CategoryColumn, DateColumn});
        else if (!types.isEmpty())
            emit columnTypesSelected(types);
    } else {
        singleMatchColumnName.clear();
        createNewRadio->setEnabled(true);
        const int row = rowOfName(text);
        if (row >= 0)
            emit specificColumnSelected(row);
        else
            emit columnSelectionCleared();
    }
    // The order matters: the proposed name depends on the operation, which the list refill may
    // change, and validation reads the result of both.
    updateOperationList();
    updateDefaultOutputName();
    validateForm();
}

void TransformationFormWidget::updateOperationList() {
    // The operation is noted by identifier before the list is cleared, so it can be selected again
    // if the new list also offers it. Otherwise the selection stays where the refill left it.
    const int previous = hasOperation() ? currentOperation() : -1;
    operationCombo->clear();
    if (sourceCombo->currentIndex() < 0) return;
    const QString text = sourceCombo->currentText();
    int type = -1;
    if (text == allColumns) {
        ops::fillGroupedOperations(operationCombo);
    } else {
        if (isBulkSelection(text)) {
            // The first type can stand for the whole selection: the only entry with two types is
            // strings and categories, and both use the string operations below.
            type = bulkColumnTypes(text).first();
        } else {
            const int row = rowOfName(text);
            // A name without a row has no known type, so the operation list stays empty and the
            // form cannot be submitted.
            if (row < 0) return;
            type = typeOfRow(row);
        }
        if (type == NumberColumn)
            ops::fillOperations(operationCombo, NumberColumn);
        else if (type == StringColumn || type == CategoryColumn)
            ops::fillOperations(operationCombo, StringColumn);
        else if (type == DateColumn)
            ops::fillOperations(operationCombo, DateColumn);
    }
    if (previous >= 0) {
        const int found = operationCombo->findData(previous, Qt::UserRole);
        if (found >= 0) operationCombo->setCurrentIndex(found);
    }
    if (operationCombo->count() > 0) updateParameterWidgets();
}

void TransformationFormWidget::onOperationChanged(int) {
    // The box matters only to allColumnsTakes for Lag, so it is shown for that combination alone.
    excludeDateColumnsCheck->setVisible(sourceCombo->currentText() == allColumns &&
                                        hasOperation() && currentOperation() == ops::Lag);
    updateParameterWidgets();
    updateDefaultOutputName();
    validateForm();
}

void TransformationFormWidget::updateParameterWidgets() {
    // The editors stay the form's (hidden) when their rows go; only the row
    // labels are destroyed.
    while (parametersLayout->rowCount() > 0) {
        // takeRow() is used because removeRow() would delete the editors too. It hands the layout
        // items over to the caller, which is why both are deleted here while the field's widget is
        // only hidden.
        const QFormLayout::TakeRowResult row = parametersLayout->takeRow(0);
        if (row.labelItem) {
            delete row.labelItem->widget();
            delete row.labelItem;
        }
        if (row.fieldItem) {
            if (QWidget* editor = row.fieldItem->widget()) editor->hide();
            delete row.fieldItem;
        }
    }
    const int operation = hasOperation() ? currentOperation() : -1;
    QList<QWidget*> editors;
    // A new operation with parameters needs a case here, one in currentParameters, and its keys
    // read in editTransformation.
    switch (operation) {
    case ops::Lag:
        editors = {lagSpin};
        break;
    case ops::ReplaceText:
        editors = {findEdit, replaceEdit};
        break;
    case ops::ReplaceMissing:
        editors = {imputeMethodCombo};
        break;
    case ops::MovingAverage:
        editors = {windowSizeSpin};
        break;
    default:
        break;
    }
    if (editors.isEmpty()) {
        parametersWidget->hide();
        return;
    }
    const QList<ops::Parameter> parameters = ops::parameters(operation);
    // Labels and editors are paired by position, so the editor order must match the order in
    // ops::parameters, with Find before Replace. The loop stops at the shorter of the two lists.
    for (int i = 0; i < editors.size() && i < parameters.size(); ++i) {
        parametersLayout->addRow(parameters[i].label, editors[i]);
        editors[i]->show();
    }
    parametersWidget->show();
}

// Replaces the name only while the field is empty or still holds the last proposal. If "age_std"
// was proposed and is untouched, a new operation brings a new name; if the user typed "years",
// that name stays.
void TransformationFormWidget::updateDefaultOutputName() {
    if (modifyExistingRadio->isChecked()) return;
    const QString current = outputNameEdit->text();
    if (!current.isEmpty() && current != lastGeneratedName) return;
    const QString text = sourceCombo->currentText();
    const bool bulk = isBulkSelection(text);
    // Several matching columns have no common base name, so nothing is proposed.
    if (bulk && singleMatchColumnName.isEmpty()) return;
    const QString base = bulk ? singleMatchColumnName : text;
    if (!hasOperation() || base.isEmpty()) return;
    const int operation = currentOperation();
    const QString name = ops::proposedName(base, operation, currentParameters(operation));
    outputNameEdit->setText(name);
    // Remembered after setText() so that the next call, and the click handling in eventFilter, can
    // recognise the text as the form's own.
    lastGeneratedName = name;
}

// Runs when either radio button is chosen, since selecting one toggles the other. By then the
// modify button already has its new state, which is why the argument is not needed.
void TransformationFormWidget::onOverwriteModeChanged(bool) {
    const QString text = sourceCombo->currentText();
    if (isBulkSelection(text) && singleMatchColumnName.isEmpty())
        outputNameEdit->setEnabled(false);
    else
        outputNameEdit->setEnabled(!modifyExistingRadio->isChecked());
    updateDefaultOutputName();
    validateForm();
}

// Works out the button and the warning from the current fields alone, so it can be called after
// any change and as often as needed.
void TransformationFormWidget::validateForm() {
    warningLabel->hide();
    const QString text = sourceCombo->currentText();
    const bool bulk = isBulkSelection(text);
    bool ok = sourceCombo->currentIndex() >= 0 && text != placeholderText && hasOperation();
    QString warning;
    if (bulk && text != allColumns && countBulkColumns(text) == 0) {
        const QString kind = text == allNumeric   ? QStringLiteral("numeric")
                             : text == allStrings ? QStringLiteral("string or categorical")
                                                  : QStringLiteral("date");
        warning = QStringLiteral("Warning: No %1 columns found in the data.").arg(kind);
        ok = false;
    }
    if (!modifyExistingRadio->isChecked() && !bulk) {
        const QString name = outputNameEdit->text();
        // An empty name disables the button without a message; a name that is taken also says why.
        if (name.isEmpty()) {
            ok = false;
        } else if (columnNameExists(name)) {
            warning = QStringLiteral("Column name \"%1\" already exists.").arg(name);
            ok = false;
        }
    }
    if (!warning.isEmpty()) {
        warningLabel->setText(warning);
        warningLabel->show();
    }
    addUpdateButton->setEnabled(ok);
}

void TransformationFormWidget::onAddUpdateClicked() {
    const QString text = sourceCombo->currentText();
    // Everything the records need is read before the first signal, because connected slots may run
    // at once and change the form.
    const int operation = currentOperation();
    const QMap<QString, QVariant> parameters = currentParameters(operation);
    const bool overwrite = modifyExistingRadio->isChecked();
    if (!isBulkSelection(text)) {
        const int row = rowOfName(text);
        if (row < 0) return;
        DataTransformation record;
        record.setColumn(row);
        record.setOperation(operation);
        if (!parameters.isEmpty()) record.setParameters(parameters);
        record.setOverwrite(overwrite);
        if (!overwrite) record.setNewColumnName(outputNameEdit->text());
        emit transformationReady(record, editIndex);
        // After adding, source and operation stay selected so that another transformation can
        // follow, and only the output choice goes back to modifying in place. After an edit the
        // whole form is reset, which also leaves edit mode.
        if (editIndex == -1) {
            addUpdateButton->setText(QStringLiteral("Add Transformation"));
            modifyExistingRadio->setChecked(true);
            outputNameEdit->clear();
            outputNameEdit->setEnabled(false);
            validateForm();
        } else {
            resetForm();
        }
        return;
    }
    const QList<ColumnType> types = bulkColumnTypes(text);
    // The begin and end signals enclose the records of one click and are sent even when no column
    // is taken, so a receiver can rely on getting them as a pair.
    emit beginBulkAdd();
    for (int row = 0; columnModel && row < columnModel->rowCount(); ++row) {
        const int type = typeOfRow(row);
        // With Lag on "All Columns" and two number columns and one date column, two records are
        // sent while dates are excluded and three otherwise. The other bulk entries go by column
        // type alone.
        const bool taken =
            text == allColumns
                ? allColumnsTakes(operation, type, excludeDateColumnsCheck->isChecked())
                : typeIn(types, type);
        if (!taken) continue;
        DataTransformation record;
        record.setColumn(row);
        record.setOperation(operation);
        if (!parameters.isEmpty()) record.setParameters(parameters);
        record.setOverwrite(overwrite);
        if (!overwrite && !singleMatchColumnName.isEmpty())
            record.setNewColumnName(outputNameEdit->text());
        // The -1 marks each record as a new entry, whatever the edit index is.
        emit transformationReady(record, -1);
    }
    emit endBulkAdd();
    validateForm();
}

// Loads a pending entry into the form. Source, operation, parameters and output are set in that
// order because each step can make the slots rebuild or overwrite what comes after it.
void TransformationFormWidget::editTransformation(int index) {
    editIndex = index;
    addUpdateButton->setText(QStringLiteral("Update Transformation"));
    const bool inList =
        transformationModel && index >= 0 && index < transformationModel->rowCount();
    const DataTransformation record =
        inList ? transformationModel->transformationAt(index) : DataTransformation();
    // An index outside the list, or a record whose column is not a row of the column model, cannot
    // be shown; resetForm() then also sets the edit index back to -1.
    if (!inList || !columnModel || record.column() < 0 ||
        record.column() >= columnModel->rowCount()) {
        resetForm();
        return;
    }
    const QString name = columnModel->index(record.column(), 1).data(Qt::DisplayRole).toString();
    const int source = sourceCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (source >= 0) sourceCombo->setCurrentIndex(source);
    // The search only works once the source is set, since that is what fills the list with the
    // operations for the column's type.
    const int operation = operationCombo->findData(record.operation(), Qt::UserRole);
    if (operation >= 0) operationCombo->setCurrentIndex(operation);
    // Only parameters present in the record are applied; the other editors keep their values. The
    // spin boxes clamp to their range, so a stored N of 2000 would show as 1000.
    const QMap<QString, QVariant> parameters = record.parameters();
    if (parameters.contains(QStringLiteral("N")))
        lagSpin->setValue(parameters.value(QStringLiteral("N")).toInt());
    if (parameters.contains(QStringLiteral("Find")))
        findEdit->setText(parameters.value(QStringLiteral("Find")).toString());
    if (parameters.contains(QStringLiteral("Replace")))
        replaceEdit->setText(parameters.value(QStringLiteral("Replace")).toString());
    if (parameters.contains(QStringLiteral("method"))) {
        const int method = imputeMethodCombo->findData(parameters.value(QStringLiteral("method")));
        if (method >= 0) imputeMethodCombo->setCurrentIndex(method);
    }
    if (parameters.contains(QStringLiteral("d")))
        windowSizeSpin->setValue(parameters.value(QStringLiteral("d")).toInt());
    if (!record.overwrite()) {
        // Choosing this option can put a proposal into the field, so the stored name is set
        // afterwards. Clearing the remembered proposal makes the stored name count as the user's,
        // and a later change of operation does not replace it.
        createNewRadio->setChecked(true);
        outputNameEdit->setText(record.newColumnName());
        lastGeneratedName.clear();
    } else {
        modifyExistingRadio->setChecked(true);
    }
    validateForm();
}

void TransformationFormWidget::resetForm() {
    // Set first, because refilling the source list below already runs the slots, and validation
    // uses the edit index.
    editIndex = -1;
    addUpdateButton->setText(QStringLiteral("Add Transformation"));
    fillSourceEntries();
    operationCombo->clear();
    modifyExistingRadio->setChecked(true);
    outputNameEdit->clear();
    outputNameEdit->setEnabled(false);
    parametersWidget->hide();
    excludeDateColumnsCheck->hide();
    excludeDateColumnsCheck->setChecked(true);
    lastGeneratedName.clear();
    sourceCombo->setCurrentIndex(0);
    // Sent explicitly, so listeners are told of the cleared selection whatever the slots did
    // during the refill.
    emit columnSelectionCleared();
    validateForm();
}

void TransformationFormWidget::refreshSourceColumns() {
    // The choice is kept by name, since its position can shift when columns come or go.
    const QString noted = sourceCombo->currentText();
    {
        // The chosen source stays chosen: rebuilding alone changes nothing
        // of the form's state.
        const QSignalBlocker blocker(sourceCombo);
        fillSourceEntries();
    }
    const int found = sourceCombo->findText(noted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0 && noted != placeholderText) {
        const QSignalBlocker blocker(sourceCombo);
        sourceCombo->setCurrentIndex(found);
    } else if (sourceCombo->count() > 0) {
        const QSignalBlocker blocker(sourceCombo);
        sourceCombo->setCurrentIndex(0);
        // The blocked refill has already left the index at 0, so no change signal would come from
        // setting it. The slot is called by hand to bring operations, parameters and output into
        // the state for no source.
        onSourceColumnChanged(0);
    }
    // Even with the source unchanged, the columns may differ now, and with them the match count or
    // a name clash.
    validateForm();
}
