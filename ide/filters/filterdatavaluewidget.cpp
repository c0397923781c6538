/*
 * Edits the value side of one filter condition with three stacked editors, of which at most one is
 * visible. setFilterRow copies the row's column type and operation into the widget, and those two
 * fields then steer which editor is shown, where setValue writes and where value reads. The
 * operation is tested before the column type in all three places, so a change to one of them has
 * to be made in the others too. User edits leave through editingFinished, and a listener can ask
 * wasReturnPressed and isValueValid while it handles that signal.
 */
#include "filters/filterdatavaluewidget.h"

#include <QtCore/QDateTime>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "data/filterdatamodel.h"
#include "filters/editorstyle.h"
#include "filters/filterdatacombobox.h"
#include "filters/filterdatavalueeditmodel.h"
#include "filters/maxsizedelegateproxystyle.h"
#include "common/wheelguard.h"

namespace {

// These operations need no operand: no editor is shown for them, value returns an empty QVariant
// and setValue ignores its argument.
bool takesNoValue(int operation) {
    return operation == 6 || operation == 7 || (operation >= 16 && operation <= 19);
}

// These operations compare as text whatever the column type is. Operation 10 on a number column,
// for example, shows the line edit and accepts any text that is not empty, not just numbers.
bool matchesText(int operation) {
    return operation >= 10 && operation <= 15;
}

} // namespace

FilterDataValueWidget::FilterDataValueWidget(FilterDataModel* filterModel, QWidget* parent)
    : QWidget(parent), model(filterModel) {
    textEdit = new QLineEdit;
    textEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // QLineEdit emits returnPressed before editingFinished, so the flag is already set when
    // listeners of this widget's editingFinished read it.
    connect(textEdit, &QLineEdit::returnPressed, this, [this] { returnPressed = true; });
    connect(textEdit, &QLineEdit::editingFinished, this, &FilterDataValueWidget::editingFinished);
    setOwnedStyle(textEdit, new MaxSizeDelegateProxyStyle);

    dateEdit = new QDateTimeEdit;
    dateEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // The edit works in UTC, so the date-time that value returns is a UTC one and is not shifted
    // by the machine's time zone.
    dateEdit->setTimeSpec(Qt::UTC);
    dateEdit->setTime(QTime(0, 0, 0, 0));
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss.z"));
    dateEdit->setCalendarPopup(true);
    // QDateTimeEdit has no returnPressed signal, so eventFilter watches its key presses to set the
    // flag.
    dateEdit->installEventFilter(this);
    setFusionStyle(dateEdit);
    connect(dateEdit, &QDateTimeEdit::editingFinished, this, [this] {
        // An invalid date-time is not announced. The flag is cleared only after the emit, because
        // listeners read it during the signal.
        if (isValueValid()) emit editingFinished();
        returnPressed = false;
    });

    values = new FilterDataValueEditModel(this);

    combo = new FilterDataComboBox;
    combo->setModel(values);
    passWheelToRows(combo);
    // This tells the completer that it may search the list as a sorted one, which holds only
    // because setFilterRow sorts the labels ignoring case. With another order it could miss
    // matches.
    if (combo->completer())
        combo->completer()->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    if (combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this,
                [this] { returnPressed = true; });
    // QComboBox emits activated only for a choice made by the user, so the index that setValue
    // sets while loading a row does not count as an edit.
    connect(combo, qOverload<int>(&QComboBox::activated), combo,
            [this] { emit editingFinished(); });
    setFusionStyle(combo);

    layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dateEdit);
    layout->addWidget(textEdit);
    layout->addWidget(combo);
    setLayout(layout);
}

// A deleted child leaves its parent's child list, so the QWidget destructor does not delete these
// editors a second time.
FilterDataValueWidget::~FilterDataValueWidget() {
    // The editors go before the layout that holds them.
    delete dateEdit;
    delete textEdit;
    delete combo;
}

// The operation outranks the column type: operation 6 on a date column gives None, and operation
// 12 on a category column gives Line instead of Combo.
FilterDataValueWidget::Editor FilterDataValueWidget::editorFor() const {
    if (takesNoValue(operation)) return Editor::None;
    if (matchesText(operation)) return Editor::Line;
    switch (columnType) {
    case StringColumn:
    case CategoryColumn:
        return Editor::Combo;
    case NumberColumn:
        return Editor::Line;
    case DateColumn:
        return Editor::Date;
    default:
        return Editor::None;
    }
}

// The order matters: the category list is filled first, because setValue looks the value up in it,
// and the column type and operation are set before setValue, because they decide which editor
// receives the value.
void FilterDataValueWidget::setFilterRow(int row) {
    const CategoryDefinitions mapping = model->variableMapping(row);
    values->beginReset();
    QList<CategoryDefinition> entries = mapping.entries();
    // Sorted by the label the user sees, ignoring case: "apple", "Banana", "cherry", where a
    // case-sensitive order would put "Banana" first. Labels that differ only in case come in no
    // fixed order.
    std::sort(entries.begin(), entries.end(),
              [](const CategoryDefinition& a, const CategoryDefinition& b) {
                  return QString::compare(a.displayLabel(), b.displayLabel(), Qt::CaseInsensitive) <
                         0;
              });
    CategoryDefinitions sorted;
    sorted.setEntries(entries);
    values->setMapping(sorted);
    values->endReset();

    const FilterDataRow record = model->filterRow(row);
    columnType = model->variableType(model->variableIndex(row));
    operation = record.operation();
    setValue(record.value());

    // All three are hidden first, since the row loaded before may have used another editor; the
    // layout gives hidden widgets no room.
    dateEdit->hide();
    textEdit->hide();
    combo->hide();
    validate = true;
    switch (editorFor()) {
    case Editor::Line:
        textEdit->show();
        break;
    case Editor::Date:
        dateEdit->show();
        break;
    case Editor::Combo:
        combo->show();
        break;
    case Editor::None:
        // With no editor there is nothing to check, so isValueValid answers true.
        validate = false;
        break;
    }
}

// Reads the editor that the operation and column type select, visible or not. ok starts as true
// and is lowered only by an empty text, an invalid date-time or a number that does not parse; the
// text of the combo box is accepted as it is, even when empty.
QVariant FilterDataValueWidget::value(bool* ok) const {
    if (ok) *ok = true;
    const auto setOk = [ok](bool value) {
        if (ok) *ok = value;
    };
    if (takesNoValue(operation)) return QVariant();
    if (matchesText(operation)) {
        setOk(!textEdit->text().isEmpty());
        return textEdit->text();
    }
    switch (columnType) {
    case DateColumn: {
        const QDateTime when = dateEdit->dateTime();
        setOk(when.isValid());
        return when;
    }
    case NumberColumn: {
        bool parsed = false;
        textEdit->text().toDouble(&parsed);
        setOk(parsed);
        return textEdit->text();
    }
    case StringColumn:
    case CategoryColumn:
        return combo->currentText();
    default:
        return QVariant();
    }
}

void FilterDataValueWidget::setValue(const QVariant& value) {
    if (takesNoValue(operation)) return;
    if (matchesText(operation) || columnType == NumberColumn) {
        textEdit->setText(value.toString());
        return;
    }
    switch (columnType) {
    case DateColumn:
        dateEdit->setDateTime(value.toDateTime());
        break;
    case StringColumn:
    case CategoryColumn: {
        // The case must match, so that categories "a" and "A" stay distinct. A value that is not
        // in the list clears the text of an editable box instead of picking a near match.
        const int found =
            combo->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else
            combo->setCurrentText(QString());
        break;
    }
    default:
        break;
    }
}

bool FilterDataValueWidget::isValueValid() const {
    if (!validate) return true;
    bool ok = false;
    value(&ok);
    return ok;
}

bool FilterDataValueWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dateEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) returnPressed = true;
    }
    // The event is only observed: returning false lets the key go on to the date edit, which still
    // has to end the edit itself.
    return false;
}
