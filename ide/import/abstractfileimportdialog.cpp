/*
 * Runs the import of a data file from preview to generated code. setupUi builds the panes and must
 * come before startImport, which opens the reader and leaves loadModel to fill the preview from
 * the event loop. The file model holds the import settings: most edits are pushed into it, and
 * then onGenerateCodeClicked rebuilds the statement in the message pane. importData builds the
 * statement once more, closes the dialog and hands the code to CommandAction. Derived dialogs for
 * the different file kinds, chosen by suffix in create, shape the panes through
 * supportedImportTypes, customOptions and createViewWidgets.
 */
#include "import/abstractfileimportdialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

#include "common/idehelpers.h"
#include "common/screenfit.h"
#include "data/filterdatamodel.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "editorbase/abstractqsciscintilla.h"
#include "filters/categorysettingsdialog.h"
#include "filters/columntypestyledelegate.h"
#include "filters/dateformatdialog.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symboltransformations.h"
#include "filters/symbolfilterview.h"
#include "import/csvfileimportdialog.h"
#include "import/filesymbolview.h"
#include "import/importfiletypes.h"
#include "import/orvikdatafileimportdialog.h"
#include "import/readstatfileimportdialog.h"
#include "import/xlsfileimportdialog.h"
#include "engine/commandaction.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

QString boxTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

QFormLayout* rightAlignedForm() {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// Comes back without a parent; the form row it is added to gives it one.
QWidget* swatch(const char* colour) {
    auto* w = new QWidget;
    w->setFixedWidth(30);
    w->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid black;").arg(QLatin1String(colour)));
    return w;
}

} // namespace

// Sets only the title and icon; the widgets wait for setupUi, since virtual calls made from a
// constructor do not reach a derived class. The model must not be null, and the dialog takes it
// over: the destructor disposes of it.
AbstractFileImportDialog::AbstractFileImportDialog(AbstractFileModel* model, QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, QStringLiteral("Scanning File..."), 1000),
      model(model) {
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    setWindowTitle(QStringLiteral("Import Data [%1]").arg(model->filePath()));
}

// The loop cuts the connections that run from the dialog's children to the dialog. Those made by
// deleteWithDialog have the dialog as sender, so they stay in place and still do their work.
AbstractFileImportDialog::~AbstractFileImportDialog() {
    // Hiding the dialog later, in the base destructor, moves the focus out
    // of a field, whose editingFinished would reach a half-destroyed dialog.
    for (QObject* object : findChildren<QObject*>()) disconnect(object, nullptr, this, nullptr);
    // The views and proxies over the model go with the dialog first.
    if (model) {
        disconnect(model, nullptr, this, nullptr);
        // Deferred, because the child views and proxies are destroyed only in the base
        // destructors, after this body, and must still find the model alive.
        model->deleteLater();
    }
}

SymbolFilterModel* AbstractFileImportDialog::columnModel() const {
    return filterEngine->filterModel();
}

FilterDataModel* AbstractFileImportDialog::rowFilterModel() const {
    return filterEngine->dataFilter()->model();
}

// A bit mask that setupUi tests for ImportGroup, HeaderRowOption and RowRangeOption. A bit left
// out hides the matching controls but does not stop them from being created.
int AbstractFileImportDialog::supportedImportTypes() const {
    return 15;
}

// Extra rows for the File group, added below the header row. When this list is empty and the
// header row is not supported either, setupUi hides the whole group.
QList<FormWidget> AbstractFileImportDialog::customOptions() {
    return {};
}

// Whole widgets for the options pane, placed between the File and the Selection groups in list
// order.
QList<QWidget*> AbstractFileImportDialog::createViewWidgets() {
    return {};
}

QString AbstractFileImportDialog::extraText() const {
    return QString();
}

// Ties the life of an object to the dialog without making it a child. The object is also the
// context of the connection, so if it dies earlier the connection goes with it and nothing is
// deleted twice. For a widget that is a child as well, the child's own destruction cancels the
// pending deletion.
void AbstractFileImportDialog::deleteWithDialog(QObject* object) {
    connect(
        this, &QObject::destroyed, object, [object] { object->deleteLater(); },
        Qt::DirectConnection);
}

// Builds all widgets first, then places them, then connects them. Connecting last keeps the
// initial texts, ticks and combo items from calling slots that need the finished dialog.
void AbstractFileImportDialog::setupUi() {
    const int types = supportedImportTypes();

    symbolNameEdit = new QLineEdit(this);
    symbolNameEdit->setObjectName(QStringLiteral("symbolNameEdit"));
    headerRowEdit = new QLineEdit(QStringLiteral("1"), this);
    headerRowEdit->setObjectName(QStringLiteral("headerRowEdit"));
    // Room for five digits at any scale.
    headerRowEdit->setMaximumWidth(dpiScaledPixels(headerRowEdit, 50));
    // A line edit does not own its validator, hence deleteWithDialog. Zero is allowed because it
    // stands for a file without a header row: updateHeaderRow turns it into -1 for the model and
    // starts the data at row 1.
    auto* headerValidator = new QIntValidator;
    headerValidator->setBottom(0);
    headerRowEdit->setValidator(headerValidator);
    deleteWithDialog(headerValidator);
    rowStartEdit = new QLineEdit(QStringLiteral("1"), this);
    rowStartEdit->setObjectName(QStringLiteral("rowStartEdit"));
    rowStartEdit->setMaximumWidth(dpiScaledPixels(rowStartEdit, 50));
    auto* startValidator = new QIntValidator;
    // The fields count rows from 1 and the model counts from 0, so the first row is 1 here.
    startValidator->setBottom(1);
    rowStartEdit->setValidator(startValidator);
    deleteWithDialog(startValidator);
    rowEndEdit = new QLineEdit(QStringLiteral("-1"), this);
    rowEndEdit->setObjectName(QStringLiteral("rowEndEdit"));
    rowEndEdit->setMaximumWidth(dpiScaledPixels(rowEndEdit, 50));
    auto* endValidator = new QIntValidator;
    endValidator->setBottom(-1);
    rowEndEdit->setValidator(endValidator);
    deleteWithDialog(endValidator);

    importAsCombo = new QComboBox(this);
    importAsCombo->setObjectName(QStringLiteral("importAsCombo"));
    // Each item carries its import flag as data. updateImportType reads the flag back from there
    // and setForcedImportType searches by it, so the wording and order of the items can change
    // freely.
    importAsCombo->addItem(QStringLiteral("Matrix"), int(AbstractFileModel::ImportAsMatrix));
    importAsCombo->addItem(QStringLiteral("String Array"),
                           int(AbstractFileModel::ImportAsStringArray));
    keepMetadataCheck = new QCheckBox(this);
    keepMetadataCheck->setObjectName(QStringLiteral("keepMetadataCheck"));
    keepMetadataCheck->setChecked(true);
    stringsAsFactorsCheck = new QCheckBox(this);
    stringsAsFactorsCheck->setObjectName(QStringLiteral("stringsAsFactorsCheck"));
    stringsAsFactorsCheck->setChecked(true);
    numericMissingsEdit = new QLineEdit(this);
    numericMissingsEdit->setObjectName(QStringLiteral("numericMissingsEdit"));
    numericMissingsEdit->setPlaceholderText(QStringLiteral("-999, 9999"));
    stringMissingsEdit = new QLineEdit(this);
    stringMissingsEdit->setObjectName(QStringLiteral("stringMissingsEdit"));
    stringMissingsEdit->setPlaceholderText(QStringLiteral("N/A, ."));

    // The column list, the row filters and the filtered preview.
    filterEngine = new SymbolFilterEngine(model, this);
    // The engine supplies both panels and, later, the proxy for the preview; the dialog only names
    // the panels and places them in tabs.
    SymbolFilter* columnPanel = filterEngine->symbolFilter();
    SymbolFilterDataFilter* rowFilterPanel = filterEngine->dataFilter();
    SymbolFilterView* columnListView = columnPanel->filterView();
    columnListView->setObjectName(QStringLiteral("columnListView"));
    rowFilterPanel->setObjectName(QStringLiteral("rowFilterPanel"));

    previewView = new FileSymbolView(this);
    previewView->setObjectName(QStringLiteral("previewView"));
    previewView->setSortingEnabled(false);

    // 1. The scroll area and the splitter of the two panes.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The splitter fills the scroll area and follows its size; scroll bars appear only when the
    // area is smaller than the panes' minimum.
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(true);
    outer->addWidget(scroll);
    auto* splitter = new QSplitter(Qt::Horizontal);
    scroll->setWidget(splitter);
    // Kept for showEvent, which measures the panes through it.
    paneScroll = scroll;
    resize(1200, 700);

    // 2. The left pane.
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    auto* top = new QVBoxLayout;
    top->setAlignment(Qt::AlignTop);
    top->addWidget(new QLabel(QStringLiteral("Symbol Name")));
    top->addWidget(symbolNameEdit);
    top->addSpacing(10);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("importTabs"));
    top->addWidget(tabs);
    leftLayout->addLayout(top);
    leftLayout->addSpacing(20);

    // 3. The legend.
    auto* legend = new QGroupBox(QStringLiteral("Legend"));
    auto* legendLayout = new QHBoxLayout(legend);
    auto* legendLeft = rightAlignedForm();
    legendLeft->addRow(QStringLiteral("Category"), swatch("rgba(255,87,51,127)"));
    legendLeft->addRow(QStringLiteral("Date"), swatch("rgba(219,250,189,127)"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* legendRight = rightAlignedForm();
    legendRight->addRow(QStringLiteral("Missing"), swatch("rgba(226,226,226,127)"));
    legendRight->addRow(QStringLiteral("String"), swatch("rgba(255,255,153,127)"));
    legendLayout->addLayout(legendLeft);
    legendLayout->setAlignment(legendLeft, Qt::AlignBottom);
    legendLayout->addWidget(line, 0, Qt::AlignHCenter);
    legendLayout->addLayout(legendRight);
    legendLayout->setAlignment(legendRight, Qt::AlignBottom);
    leftLayout->addWidget(legend, 0, Qt::AlignBottom);

    // 4. The options pane.
    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setAlignment(Qt::AlignTop);
    auto* importGroup = new QGroupBox(QStringLiteral("&Import"));
    importGroup->setObjectName(QStringLiteral("importGroup"));
    {
        auto* layout = new QVBoxLayout(importGroup);
        layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* form = rightAlignedForm();
        form->addRow(QStringLiteral("Import As"), importAsCombo);
        form->addRow(QStringLiteral("Keep Metadata"), keepMetadataCheck);
        form->addRow(QStringLiteral("Strings as Factors"), stringsAsFactorsCheck);
        layout->addLayout(form);
    }
    // The group is built even when it is not offered, because updateImportType reads and enables
    // its controls in any case. Left out of the layout, it needs the dialog as parent and must be
    // hidden, or it would be drawn over the panes.
    if (types & ImportGroup) {
        optionsLayout->addWidget(importGroup);
    } else {
        importGroup->setParent(this);
        importGroup->hide();
        deleteWithDialog(importGroup);
    }
    auto* missingGroup = new QGroupBox(QStringLiteral("Values as &Missings"));
    {
        auto* layout = new QVBoxLayout(missingGroup);
        layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* form = rightAlignedForm();
        form->addRow(QStringLiteral("Numeric Values"), numericMissingsEdit);
        form->addRow(QStringLiteral("String Values"), stringMissingsEdit);
        layout->addLayout(form);
    }
    optionsLayout->addWidget(missingGroup);
    auto* fileGroup = new QGroupBox(QStringLiteral("&File"));
    fileGroup->setObjectName(QStringLiteral("fileGroup"));
    auto* fileForm = rightAlignedForm();
    fileGroup->setLayout(fileForm);
    // The field already has the dialog as parent, so without a form row it has to be hidden or it
    // would show in the dialog's corner.
    if (types & HeaderRowOption) {
        fileForm->addRow(QStringLiteral("Header Row"), headerRowEdit);
    } else {
        headerRowEdit->hide();
        deleteWithDialog(headerRowEdit);
    }
    for (const FormWidget& row : customOptions()) fileForm->addRow(row.label, row.widget);
    // An empty group box would be only a frame with a title, so the group is placed only once a
    // row has gone into it.
    if (fileForm->rowCount() > 0) {
        optionsLayout->addWidget(fileGroup);
    } else {
        fileGroup->setParent(this);
        fileGroup->hide();
        deleteWithDialog(fileGroup);
    }
    for (QWidget* w : createViewWidgets()) optionsLayout->addWidget(w);
    auto* selectionGroup = new QGroupBox(QStringLiteral("&Selection"));
    auto* selectionForm = rightAlignedForm();
    selectionGroup->setLayout(selectionForm);
    auto* range = new QHBoxLayout;
    range->setAlignment(Qt::AlignLeft);
    range->addWidget(rowStartEdit);
    // Parented, so that it goes with the dialog when the range is not placed.
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(rowEndEdit);
    if (types & RowRangeOption) {
        selectionForm->addRow(QStringLiteral("Row Range"), range);
        selectionForm->addRow(new QLabel(
            QStringLiteral("<html><head/><body><i>-1 means last row</i></body></html>")));
    } else {
        rowStartEdit->hide();
        rowEndEdit->hide();
        // A layout that was never placed has no parent to delete it. Deleting it leaves the
        // widgets it arranged alone; those belong to the dialog.
        deleteWithDialog(range);
    }
    optionsLayout->addWidget(selectionGroup);

    tabs->addTab(columnPanel, QStringLiteral("&Variables"));
    tabs->addTab(options, QStringLiteral("Import &Options"));
    tabs->addTab(rowFilterPanel, QStringLiteral("&Filter"));

    // 5. The preview pane.
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    auto* previewSplitter = new QSplitter(Qt::Vertical);
    // Neither the preview nor the code pane can be dragged down to nothing, so error messages
    // always have a place to appear.
    previewSplitter->setChildrenCollapsible(false);
    messagePane = new AbstractQsciScintilla;
    messagePane->setObjectName(QStringLiteral("messagePane"));
    previewSplitter->addWidget(previewView);
    previewSplitter->addWidget(messagePane);
    // Only the preview has a stretch factor, so added height goes to it and the code pane keeps
    // its size.
    previewSplitter->setStretchFactor(0, 3);
    rightLayout->addWidget(previewSplitter);
    auto* buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignRight);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* importButton = new QPushButton(QStringLiteral("&Import"));
    importButton->setObjectName(QStringLiteral("importButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
    // field would then click one of them. Here Enter only finishes the edit; keyPressEvent guards
    // the same rule.
    cancelButton->setAutoDefault(false);
    importButton->setAutoDefault(false);
    buttons->addWidget(cancelButton);
    buttons->addWidget(importButton);
    rightLayout->addLayout(buttons);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    // 6. The code pane.
    messagePane->setReadOnly(true);
    messagePane->setFolding(QsciScintilla::NoFoldStyle, 2);
    // The editor does not take ownership of its lexer, so the lexer is tied to the dialog instead.
    auto* lexer = new QsciLexerORVIK;
    deleteWithDialog(lexer);
    messagePane->setLexer(lexer);
    const QFont font = PreferencesData::defaultEditorFont(10);
    lexer->setFont(font);
    messagePane->setFont(font);
    messagePane->applyPreferences();
    // Takes the lexer's own background, so that the margins do not stand out from the text.
    messagePane->setMarginsBackgroundColor(lexer->paper(0));
    QStringList noCompletions;
    messagePane->updateApis(noCompletions);

    // 7. A type picked in the column list is the dialog's to apply, after
    // its date or category dialog.
    if (auto* typeEditor = qobject_cast<ColumnTypeStyleDelegate*>(
            columnListView->itemDelegateForColumn(SymbolFilterModel::TypeColumn)))
        typeEditor->setNotifyOnly(true);

    // 8. The symbol name.
    symbolNameEdit->setText(model->defaultSymbolName());

    // 9. Connections.
    connect(importAsCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AbstractFileImportDialog::updateImportType);
    // Both ends share one slot, which reads the two fields together, since a range can only be
    // judged as a pair. With a validator set, editingFinished comes only for text the validator
    // accepts.
    connect(rowStartEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::updateRowRange);
    connect(rowEndEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::updateRowRange);
    // clicked reports the user's action only; ticking the box from code does not rebuild the
    // statement.
    connect(keepMetadataCheck, &QCheckBox::clicked, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(stringsAsFactorsCheck, &QCheckBox::clicked, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(numericMissingsEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::onNumericMissingsChanged);
    connect(stringMissingsEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::onStringMissingsChanged);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(importButton, &QPushButton::clicked, this, &AbstractFileImportDialog::importData);
    // textEdited is not sent for setText, so filling in a default name from code does not run the
    // generator.
    connect(symbolNameEdit, &QLineEdit::textEdited, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(headerRowEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::updateHeaderRow);
    // Return sends this signal and editingFinished, so the slot is called twice. Its comparison
    // with the model's header row ends the second call once the model holds the new row.
    connect(headerRowEdit, &QLineEdit::returnPressed, this,
            &AbstractFileImportDialog::updateHeaderRow);
    connect(columnListView, &SymbolFilterView::changedType, this,
            &AbstractFileImportDialog::onUserChangedType);
    // Brings the column picked in the list into view in the preview. It aims at the topmost
    // visible row rather than row 0, so a user who has scrolled down is not thrown back to the
    // start. rowAt gives -1 when no row is shown, which qMax turns into 0. Before loadModel the
    // preview has no model and the request is dropped.
    connect(columnListView, &SymbolFilterView::ensureFieldVisible, this, [this](int column) {
        if (!previewView->model()) return;
        const int row = qMax(0, previewView->rowAt(0));
        const QModelIndex index = previewView->model()->index(row, column);
        previewView->scrollTo(index, QAbstractItemView::PositionAtCenter);
        previewView->setCurrentIndex(index);
    });
    // A condition added or removed changes the filter statement.
    FilterDataModel* rowFilters = rowFilterPanel->model();
    connect(rowFilters, &FilterDataModel::filterModified, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(rowFilters, &QAbstractItemModel::rowsRemoved, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(model, &AbstractFileModel::headerChanged, this, &AbstractFileImportDialog::headerFound);
    // Replaces the whole text of the pane, unlike appendMessage, so an old statement does not stay
    // beside the error.
    connect(model, &AbstractFileModel::loadingError, messagePane, &QsciScintilla::setText);
    connect(model, &AbstractFileModel::performingStep, this,
            &AbstractFileImportDialog::updateProcessing);
    connect(model, &AbstractFileModel::forceImportType, this,
            &AbstractFileImportDialog::setForcedImportType);
}

// Opens the reader before anything is shown, so a file that cannot be opened gives one message box
// and no dialog. That box has no parent because the dialog is not visible yet. The load is queued,
// not called, so that show() runs first and the user sees the window during a long load.
void AbstractFileImportDialog::startImport() {
    if (model->initializeReader()) {
        QTimer::singleShot(0, this, &AbstractFileImportDialog::loadModel);
        show();
        return;
    }
    QMessageBox::critical(nullptr, boxTitle(),
                          QStringLiteral("Import failed: %1").arg(model->lastError()),
                          QMessageBox::Ok);
    reject();
}

// Lets the new window paint before the load holds the thread. User input is left out of that
// round, so that nobody can close the dialog or press Import before there is data.
void AbstractFileImportDialog::loadModel() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!model->loadPreview()) {
        // A failed load may stop between steps, so the indicator is ended here and not left to
        // updateProcessing.
        setLoading(false);
        reject();
        QMessageBox::critical(
            this, boxTitle(),
            QStringLiteral("The file could not be loaded. The file could be corrupt or not "
                           "supported. If you believe this to be an error please contact Tavmor "
                           "Systems"),
            QMessageBox::Ok);
        return;
    }
    // The view gets the proxy, not the file model, so that it shows the filtered rows and chosen
    // columns. The model's signals are connected only now, after the load, so that changes made
    // while loading do not each rebuild the statement.
    previewView->setModel(filterEngine->proxyModel());
    connect(filterEngine->filterModel(), &QAbstractItemModel::dataChanged, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(filterEngine->filterModel(), &SymbolFilterModel::columnEnabledChanged, this,
            &AbstractFileImportDialog::updateColRange);
    updateColRange();
    // Connected after the first updateColRange, so a filterUpdated sent during that call does not
    // rebuild the statement again.
    connect(filterEngine->proxyModel(), &SymbolFilterSortFilterProxyModel::filterUpdated, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    onGenerateCodeClicked();
}

// Lets the model dictate the import type. The matrix flag wins if both are set, and with neither
// the user's choice stays. Changing the combo's index runs updateImportType, which passes the new
// flags to the model; when the index is already right, nothing happens.
void AbstractFileImportDialog::setForcedImportType(AbstractFileModel::ImportFlags flags) {
    int data = -1;
    if (flags & AbstractFileModel::ImportAsMatrix)
        data = AbstractFileModel::ImportAsMatrix;
    else if (flags & AbstractFileModel::ImportAsStringArray)
        data = AbstractFileModel::ImportAsStringArray;
    if (data < 0) return;
    const int index = importAsCombo->findData(data);
    if (index >= 0) importAsCombo->setCurrentIndex(index);
}

void AbstractFileImportDialog::updateProcessing(AbstractFileModel::ProcessingStep step,
                                                double stepProgress) {
    // Indexed by the step's number, so the order must match ProcessingStep. Step 0 has no text,
    // and the range test below keeps other values out of the array.
    static const char* const words[] = {nullptr,
                                        "Importing file...",
                                        "Reading sheet information...",
                                        "Reading header information...",
                                        "Analyzing data...",
                                        "Reading data...",
                                        "Analyzing column types...",
                                        "Building headers..."};
    if (step >= 1 && step <= 7) setText(QLatin1String(words[step]));
    // A non-zero progress is a fraction shown in percent, so 0.25 becomes 25 of 100. Without one,
    // the step number itself is the measure: step 5 shows as 5 of 8.
    if (stepProgress != 0) {
        setMaximum(100);
        setValue(int(stepProgress * 100));
    } else if (step == AbstractFileModel::StepImporting) {
        setMaximum(0);
        setValue(0);
    } else {
        setMaximum(8);
        setValue(step);
    }
    // The first step above 0 starts the indicator and step 0 ends it. Steps in between leave it
    // alone, so it is not restarted at each report.
    if (step > 0 && !isLoading())
        setLoading(true);
    else if (step == 0 && isLoading())
        setLoading(false);
}

// The kind of message does not affect the output: errors, code and notes are all appended as plain
// text.
void AbstractFileImportDialog::appendMessage(QString message, MessageType) {
    messagePane->append(message);
}

void AbstractFileImportDialog::clearMessages() {
    messagePane->clear();
}

// Passes the row range to the model, counted from 0: fields 2 and 10 become start row 1 and end
// row 9. Text that is not a number, a start below 1 or an end before the start, such as 5 to 3,
// leaves the model as it was. An end below 1 is not compared with the start.
void AbstractFileImportDialog::updateRowRange() {
    bool ok = false;
    const int start = rowStartEdit->text().toInt(&ok, 10);
    if (!ok || start < 1) return;
    const int end = rowEndEdit->text().toInt(&ok, 10);
    if (!ok || (end >= 1 && end < start)) return;
    // While the setters run, a change of focus could send editingFinished and enter this method
    // again. The early returns all stand above this point, so the two connections are always
    // restored.
    disconnect(rowStartEdit, &QLineEdit::editingFinished, this,
               &AbstractFileImportDialog::updateRowRange);
    disconnect(rowEndEdit, &QLineEdit::editingFinished, this,
               &AbstractFileImportDialog::updateRowRange);
    model->setEndRow(end - 1);
    model->setStartRow(start - 1);
    connect(rowStartEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::updateRowRange);
    connect(rowEndEdit, &QLineEdit::editingFinished, this,
            &AbstractFileImportDialog::updateRowRange);
    updateColRange();
}

// Gives the preview the columns that would be imported and then rebuilds the statement. If
// columnSelection finds the column counts out of step, the proxy gets an empty list.
void AbstractFileImportDialog::updateColRange() {
    filterEngine->proxyModel()->setEnabledColumns(columnSelection().selected);
    onGenerateCodeClicked();
}

// Typing 3 sets the model's header row to 2 and the first data row to 4; typing 0 gives -1 and 1.
// An unchanged row returns early, so merely leaving the field does not reset a start row the user
// has chosen.
void AbstractFileImportDialog::updateHeaderRow() {
    bool ok = false;
    const int h = headerRowEdit->text().toInt(&ok, 10);
    if (!ok) return;
    if (h - 1 == model->headerInfo().headerRow()) return;
    model->setHeaderRow(h - 1);
    // Set after the model has its header row, so this value stands even if the model answered
    // through headerFound. setText does not send editingFinished, hence the direct call to
    // updateRowRange.
    rowStartEdit->setText(QString::number(h + 1));
    updateRowRange();
}

// Shows what the model found, counted from 1: header row 0 and start row 1 appear as 1 and 2. The
// end goes back to the last row. Setting the texts does not send editingFinished, so the values do
// not travel back to the model.
void AbstractFileImportDialog::headerFound(int headerRow, int startRow) {
    headerRowEdit->setText(QString::number(headerRow + 1));
    rowStartEdit->setText(QString::number(startRow + 1));
    rowEndEdit->setText(QStringLiteral("-1"));
}

// A single column is stretched over the view's width less the row header. When more columns
// arrive, the first would keep that width and push the others out of sight, so it takes the width
// of the second.
void AbstractFileImportDialog::viewColumnCountChanged(int oldCount, int newCount) {
    if (oldCount == newCount) return;
    if (oldCount == 1)
        previewView->setColumnWidth(0, previewView->columnWidth(1));
    else if (newCount == 1)
        previewView->setColumnWidth(0,
                                    previewView->width() - previewView->verticalHeader()->width());
    // Deferred, so that the proxy's columns are not changed from inside the call that reports a
    // change of columns.
    QTimer::singleShot(0, this, &AbstractFileImportDialog::updateColRange);
}

// Makes the chosen type's flags the model's flags. The metadata, factor and missing-value controls
// apply to a matrix only; for other types they are disabled but keep their contents for a switch
// back. The two lowest flags are added only for a matrix with both boxes ticked.
void AbstractFileImportDialog::updateImportType() {
    int t = importAsCombo->currentData(Qt::UserRole).toInt();
    const bool asMatrix = t & AbstractFileModel::ImportAsMatrix;
    for (QWidget* w :
         {static_cast<QWidget*>(keepMetadataCheck), static_cast<QWidget*>(stringsAsFactorsCheck),
          static_cast<QWidget*>(numericMissingsEdit), static_cast<QWidget*>(stringMissingsEdit)})
        w->setEnabled(asMatrix);
    if (asMatrix && keepMetadataCheck->isChecked() && stringsAsFactorsCheck->isChecked()) t |= 3;
    symbolNameEdit->setEnabled(!(t & AbstractFileModel::ImportWithoutSymbol));
    // Must come before updateColRange, because columnSelection reads the flags from the model to
    // decide which column types drop out.
    model->setImportFlags(t);
    updateColRange();
}

// Rebuilds the statement from the current state and shows either it or the error, never both.
// Nothing is run: importCode gets false here and true only in importData. Most controls end in
// this slot, so it has to stay cheap and must not change the model.
void AbstractFileImportDialog::onGenerateCodeClicked() {
    clearMessages();
    QString error;
    const QString code = importCode(false, &error);
    if (!error.isEmpty())
        appendMessage(error, ErrorMessage);
    else
        appendMessage(code, CodeMessage);
}

// Empty when the import makes no symbol, whatever the disabled name field still holds.
QString AbstractFileImportDialog::importedSymbolName() const {
    if (model->importFlags() & AbstractFileModel::ImportWithoutSymbol) return QString();
    return symbolNameEdit->text().trimmed();
}

// Asks for the code afresh instead of using the pane's text. An error keeps the dialog open with
// the message in the pane, so the user can correct the options and try again.
void AbstractFileImportDialog::importData() {
    clearMessages();
    appendMessage(QStringLiteral("Importing file"), InfoMessage);
    QString error;
    const QString code = importCode(true, &error);
    if (!error.isEmpty()) {
        appendMessage(error, ErrorMessage);
        return;
    }
    // The dialog closes before the code runs. From here on only local values are used, so nothing
    // below depends on the dialog's widgets or model.
    accept();
    // The file control options pass through a temporary structure that
    // goes once the import has run.
    const QString control = QStringLiteral("_ctl");
    if (CommandAction* bridge = CommandAction::instance())
        bridge->executeGeneratedCode(code,
                                     code.contains(control) ? QStringList{control} : QStringList());
}

// Applies a type picked in the column list, asking first for the details the type needs.
// Cancelling either dialog leaves the column's type as it was, and picking the present type again
// asks nothing.
void AbstractFileImportDialog::onUserChangedType(QModelIndex index, int newType) {
    if (index.data(Qt::EditRole).toInt() == newType) return;
    // The column list shows the column model through its search proxy.
    SymbolFilterModel* columns = filterEngine->filterModel();
    QModelIndex source = index;
    // Steps down through however many proxies lie above the column model. An index without a
    // model, or one from an unrelated model, ends the method. Only the row of the source index is
    // right to use: each row there is one file column, while the row in the list shifts with the
    // search.
    while (source.model() != columns) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model());
        if (!proxy) return;
        source = proxy->mapToSource(source);
    }
    const int c = source.row();
    if (newType == DateColumn) {
        // A format set earlier is offered again; detection from the data serves only columns that
        // have none.
        QString format = model->columnDateFormat(c);
        if (format.isEmpty()) format = model->detectDateFormat(c);
        DateFormatDialog dialog(format, this);
        if (dialog.exec() != QDialog::Accepted) return;
        model->setColumnDateFormat(c, dialog.format());
    } else if (newType == StringColumn || newType == CategoryColumn) {
        // The mapping is prepared before the dialog reads it, and the edited one is stored only on
        // acceptance.
        model->prepareColumnMapping(c);
        CategorySettingsDialog dialog(model->columnMapping(c), this);
        if (dialog.exec() != QDialog::Accepted) return;
        model->setColumnMapping(c, dialog.columnMapping());
    }
    // Comes last, so that the statement rebuilt on the model's dataChanged already finds the new
    // format or mapping.
    columns->setData(columns->index(c, SymbolFilterModel::TypeColumn), newType, Qt::EditRole);
}

// Keeps the parts that read as numbers, as the user typed them: "-999, abc, 9999" gives "-999" and
// "9999". The comma only separates values and the decimal sign is the point, so "1,5" means 1 and
// 5. Duplicates stay in the list.
QStringList AbstractFileImportDialog::numericMissings() const {
    QStringList numbers;
    for (const QString& part :
         numericMissingsEdit->text().trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        part.trimmed().toDouble(&ok);
        if (ok) numbers << part.trimmed();
    }
    return numbers;
}

QStringList AbstractFileImportDialog::stringMissings() const {
    QStringList texts;
    for (const QString& part :
         stringMissingsEdit->text().trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts))
        texts << part.trimmed();
    // Empty text always counts as missing, so the list has at least one entry; "N/A, ." gives
    // three.
    texts << QString();
    return texts;
}

// As a set of numbers, "1" and "1.0" are one value. The model takes the set before the statement
// and the row filters are refreshed, since both depend on what counts as missing.
void AbstractFileImportDialog::onNumericMissingsChanged() {
    QSet<double> values;
    for (const QString& number : numericMissings()) values.insert(number.toDouble());
    model->setNumericMissings(values);
    onGenerateCodeClicked();
    filterEngine->refreshRowFilters();
}

// Follows the order of the numeric case: model, statement, row filters. Clearing the field still
// passes the empty text from stringMissings.
void AbstractFileImportDialog::onStringMissingsChanged() {
    const QStringList texts = stringMissings();
    model->setStringMissings(QSet<QString>(texts.cbegin(), texts.cend()));
    onGenerateCodeClicked();
    filterEngine->refreshRowFilters();
}

QList<int> AbstractFileImportDialog::enabledColumns() const {
    return filterEngine->filterModel()->enabledColumns(true);
}

// Sorts the file's columns into selected and deselected; modified is the part of selected whose
// type or format was changed. Columns of a type the import cannot take appear in no list. With
// four columns, column 1 excluded, column 2 switched off and column 3 retyped, selected is 0 and
// 3, deselected is 2 and modified is 3.
ColumnSelection AbstractFileImportDialog::columnSelection() const {
    ColumnSelection selection;
    const QVector<bool> enabled = filterEngine->filterModel()->enabledState();
    const int count = model->columnCount();
    // The column list and the file model can differ in size while a file is being read again. An
    // empty selection is returned then, as indexing enabled by the model's count could run past
    // its end.
    if (enabled.size() != count) return selection;
    const int flags = model->importFlags();
    QSet<int> excluded;
    // Only imports that select by type drop columns this way; a matrix leaves out one type and the
    // other imports three.
    if (flags & AbstractFileModel::ImportSelectsByType)
        excluded = (flags & AbstractFileModel::ImportAsMatrix) ? QSet<int>{1} : QSet<int>{0, 1, 3};
    const QList<int> typed = model->typeChangedColumns();
    const QList<int> formatted = model->formatChangedColumns();
    for (int c = 0; c < count; ++c) {
        if (excluded.contains(model->columnType(c))) continue;
        if (!enabled[c]) {
            selection.deselected << c;
            continue;
        }
        selection.selected << c;
        if (typed.contains(c) || formatted.contains(c)) selection.modified << c;
    }
    return selection;
}

QString AbstractFileImportDialog::controlValueText(int value) const {
    return model->controlValueText(value);
}

QString AbstractFileImportDialog::controlValueText(const QString& value) const {
    return model->controlValueText(value);
}

void AbstractFileImportDialog::showEvent(QShowEvent* event) {
    // The dialog opens at 1200x700, or larger where its panes need more (the
    // larger fonts of a screen of more dots per inch), known only once they
    // are filled and polished; the screen bounds it, and the scroll area
    // shows what still does not fit.
    if (!sizedToPanes && paneScroll && paneScroll->widget()) {
        // Done on the first show only, so a size the user has chosen survives hiding and showing
        // again.
        sizedToPanes = true;
        const int frame = 2 * paneScroll->frameWidth();
        // Only grows: panes needing 1300x600 with a frame of 1 on each side turn 1200x700 into
        // 1302x700. The fit to the screen has to follow, since this step knows no upper limit.
        resize(size().expandedTo(paneScroll->widget()->minimumSizeHint() + QSize(frame, frame)));
        ScreenFit::fit(this);
    }
    QDialog::showEvent(event);
}

// A line edit passes Return on to the dialog after handling it, and the base class would then look
// for a default button to click. Stopping the key here keeps the end of an edit from starting or
// closing the import. Escape still reaches the base class and cancels.
void AbstractFileImportDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Picks the dialog by the file's last suffix in lower case, so "DATA.XLSX" is looked up as "xlsx".
// The order of the tests decides for a suffix that several kinds list, and a suffix that none
// lists, or no suffix, is read as delimited text. The dialog is created without a parent, so its
// owner is whoever called.
AbstractFileImportDialog* AbstractFileImportDialog::create(const ImportFileTypes&,
                                                           const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Only the suffix lists count, not the map's keys. The comparison is exact, so the lists must
    // hold lower-case suffixes without a dot.
    auto lists = [&suffix](const QMap<QString, QStringList>& map) {
        for (const QStringList& exts : map)
            if (exts.contains(suffix)) return true;
        return false;
    };
    if (lists(XLSFileImportDialog::fileTypes())) return new XLSFileImportDialog(file);
    if (lists(ORVIKDataFileImportDialog::fileTypes())) return new ORVIKDataFileImportDialog(file);
    if (lists(ReadStatFileImportDialog::fileTypes())) return new ReadStatFileImportDialog(file);
    return new CSVFileImportDialog(file);
}
