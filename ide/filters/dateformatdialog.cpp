/*
 * Builds the format box, the live sample and the specifier table, and links them through the box's
 * line edit. A preset replaces the whole text, while a specifier goes in at the cursor or over the
 * part last selected. Either way the text change refreshes the sample. The chosen filter hands its
 * bit mask to the specifier table. All samples are made from the date held by the preset view, so
 * they can be compared.
 */
#include "filters/dateformatdialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "data/dateformat.h"
#include "filters/dateformathelpmodel.h"
#include "filters/dateformathelpsortfilterproxymodel.h"
#include "filters/dateformathelpview.h"
#include "filters/dateformatmodel.h"
#include "filters/dateformatview.h"
#include "framework/utils/stylehelper.h"

DateFormatDialog::DateFormatDialog(const QString& format, QWidget* parent)
    : AbstractMetadataSettingsDialog<DateFormatDialog>(parent) {
    // Has to run in this body, not in the base constructor: the null initialisers of the members
    // run after the base constructor and would wipe the pointers set by createContentLayout. The
    // lines below already need formatCombo.
    buildFrame();
    adjustSize();
    if (!format.isEmpty()) formatCombo->setEditText(format);
    setWindowTitle(QStringLiteral("Specify Date Format"));
    resize(StyleHelper::textScaledWindowSize(600, 400));
}

// Without the disconnect, the connection would last until ~QObject, which runs after ~QWidget has
// deleted the children, and the focusChanged handler would use a line edit that is gone.
DateFormatDialog::~DateFormatDialog() {
    // The focus moves while the widgets go: nothing more is kept then.
    disconnect(qApp, nullptr, this, nullptr);
}

QString DateFormatDialog::format() const {
    return formatCombo->currentText();
}

void DateFormatDialog::setDisplayMode() {
    formatLabel->setText(QStringLiteral("Date Display:"));
    sampleLabelText->setText(QStringLiteral("Sample Display:"));
}

QLayout* DateFormatDialog::createContentLayout() {
    formatCombo = new QComboBox;
    formatCombo->setEditable(true);
    // Return would otherwise add the typed text to the presets, and the default completer would
    // fill in a preset while a format is being typed.
    formatCombo->setInsertPolicy(QComboBox::NoInsert);
    formatCombo->lineEdit()->setPlaceholderText(QStringLiteral("Select format"));
    formatCombo->setCompleter(nullptr);

    presets = new DateFormatView;
    // The box takes the view's own model before it takes the view, since setView gives the view
    // whatever model the box has. Setting the model also selects the first preset and writes its
    // text, which is why textChanged is connected only afterwards, while sample is still null.
    formatCombo->setModel(presets->model());
    formatCombo->setView(presets);
    connect(presets, &QAbstractItemView::activated, this, &DateFormatDialog::onPresetActivated);
    connect(formatCombo->lineEdit(), &QLineEdit::textChanged, this,
            &DateFormatDialog::onFormatTextChanged);
    // A click into the specifier table takes the focus from the format box,
    // and a line edit drops its selection when it loses the focus; the part
    // selected last is kept so that the specifier still takes its place.
    // Editing the text or coming back into the box forgets it.
    QLineEdit* edit = formatCombo->lineEdit();
    const auto forgetSelection = [this] {
        keptSelectionStart = -1;
        keptSelectionLength = 0;
    };
    connect(edit, &QLineEdit::selectionChanged, this, [this, edit, forgetSelection] {
        if (edit->hasSelectedText()) {
            keptSelectionStart = edit->selectionStart();
            // An empty selection counts as deliberate only while the box has the focus; the one
            // caused by losing the focus leaves the kept part alone.
            keptSelectionLength = edit->selectedText().size();
        } else if (edit->hasFocus()) {
            forgetSelection();
        }
    });
    // The kept offsets belong to the old text and would point at other characters after an edit.
    connect(edit, &QLineEdit::textChanged, this, forgetSelection);
    // The box, not its line edit, is the focus widget: asked through the edit.
    connect(qApp, &QApplication::focusChanged, this, [edit, forgetSelection] {
        if (edit->hasFocus()) forgetSelection();
    });

    sample = new QLabel;

    specifiers = new DateFormatHelpView;
    connect(specifiers, &QAbstractItemView::activated, this,
            &DateFormatDialog::onSpecifierActivated);

    filterCombo = new QComboBox;
    // Each mask is a sum of single bits: Date is 1+2+4+8+16+32 = 63, Time is 64+128+256+512+1024 =
    // 1984, and All adds Extra, 63+1984+2048 = 4095. "Misc" occurs twice, so the mask is read from
    // the item's data and not found by its label.
    static const QList<QPair<const char*, int>> filters{
        {"All", 4095},          {"Date", 63},          {"    Year", 1},        {"    Month", 2},
        {"    Day", 4},         {"    Week", 8},       {"    Misc", 32},       {"Time", 1984},
        {"    Hour", 64},       {"    Minute", 128},   {"    Second", 256},    {"    Misc", 1024},
        {"Full Datetime", 528}, {"    Full Date", 16}, {"    Full Time", 512}, {"Extra", 2048}};
    for (const auto& filter : filters)
        filterCombo->addItem(QString::fromLatin1(filter.first), filter.second);
    connect(filterCombo, QOverload<int>::of(&QComboBox::activated), this,
            &DateFormatDialog::onFilterActivated);

    auto* fixedSample =
        new QLabel(formatDateTime(presets->dateTime(), QStringLiteral("%B %d, %Y at %T %p")));

    formatLabel = new QLabel(QStringLiteral("Date Format:"));
    sampleLabelText = new QLabel(QStringLiteral("Sample Date:"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Sample Display Date:"), fixedSample);
    form->addRow(formatLabel, formatCombo);
    form->addRow(sampleLabelText, sample);

    auto* filterForm = new QFormLayout;
    filterForm->setLabelAlignment(Qt::AlignRight);
    filterForm->addRow(QStringLiteral("Filter"), filterCombo);

    auto* group = new QGroupBox(QStringLiteral("Format Options"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(filterForm);
    groupLayout->addWidget(specifiers);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* content = new QVBoxLayout;
    content->addLayout(form);
    content->addWidget(line);
    content->addWidget(group);

    // Clears the first preset's text left by setModel, so the placeholder shows; sample exists by
    // now and is refreshed too.
    formatCombo->setCurrentText(QString());
    return content;
}

void DateFormatDialog::onPresetActivated(const QModelIndex& index) {
    const QAbstractItemModel* model = presets->model();
    // Column 0 holds the format, whichever column of the row was activated.
    formatCombo->setEditText(model->index(index.row(), 0).data(Qt::DisplayRole).toString());
}

void DateFormatDialog::onFormatTextChanged(const QString& text) {
    sample->setText(formatDateTime(presets->dateTime(), text));
}

void DateFormatDialog::onSpecifierActivated(const QModelIndex& index) {
    const QAbstractItemModel* model = specifiers->model();
    QLineEdit* edit = formatCombo->lineEdit();
    // In "%B %d" with "%d" kept (start 3, length 2), 3 + 2 <= 5 holds, so the part is selected
    // again and insert replaces it. The insert changes the text and so forgets the kept part; a
    // second specifier then lands at the cursor, after the first.
    if (!edit->hasSelectedText() && keptSelectionStart >= 0 &&
        keptSelectionStart + keptSelectionLength <= edit->text().size())
        edit->setSelection(keptSelectionStart, keptSelectionLength);
    edit->insert(model->index(index.row(), 0).data(Qt::DisplayRole).toString());
}

void DateFormatDialog::onFilterActivated(int) {
    // The box has already moved to the chosen entry when activated arrives, so its current data is
    // the new mask. Changing the entry from code does not emit activated and leaves the table's
    // mask as it is.
    specifiers->setFilterMask(filterCombo->currentData(Qt::UserRole).toInt());
}
