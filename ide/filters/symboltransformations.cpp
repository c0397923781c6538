#include "filters/symboltransformations.h"

#include <QtCore/QEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "data/symbolfiltermodel.h"
#include "data/transformationdatamodel.h"
#include "data/transformationlistdelegate.h"
#include "editorbase/abstractqsciscintilla.h"
#include "filters/transformationformwidget.h"
#include "filters/transformationlistview.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

#include <algorithm>

namespace {

// The characters of code a line of the pending list holds at the least.
constexpr int kListColumns = 40;

} // namespace

SymbolTransformations::SymbolTransformations(SymbolFilterModel* columns, QWidget* parent)
    : QWidget(parent), symbolFilterModel(columns) {
    transformationModel = new TransformationDataModel(columns, this);

    configure = new QGroupBox(QStringLiteral("Configure Transformation:"));
    formWidget = new TransformationFormWidget(columns, transformationModel, this);
    auto* configureLayout = new QVBoxLayout(configure);
    configureLayout->addWidget(formWidget);

    pending = new QGroupBox(QStringLiteral("Pending Transformations:"));
    preview = new AbstractQsciScintilla;
    auto* lexer = new QsciLexerORVIK(preview);
    preview->setLexer(lexer);
    preview->setReadOnly(true);
    preview->setFolding(QsciScintilla::NoFoldStyle, 2);
    preview->setEditorFont(PreferencesData::defaultEditorFont(10));
    preview->applyPreferences();
    preview->setMarginsBackgroundColor(lexer->paper(0));
    QStringList noEntries;
    preview->updateApis(noEntries);
    list = new TransformationListView;
    list->setModel(transformationModel);
    list->setItemDelegate(new TransformationListDelegate(list));
    // The list's rows wrap at its width and the code wraps at the
    // preview's: neither box needs a horizontal scroll bar, which would take
    // a line of the few they show. A splitter between them shares the
    // group's height out as the user likes.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    preview->setWrapMode(QsciScintilla::WrapWord);
    preview->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
    auto* pendingSplitter = new QSplitter(Qt::Vertical);
    pendingSplitter->setObjectName(QStringLiteral("pendingSplitter"));
    pendingSplitter->setChildrenCollapsible(false);
    pendingSplitter->addWidget(list);
    pendingSplitter->addWidget(preview);
    pendingSplitter->setStretchFactor(0, 1);
    pendingSplitter->setStretchFactor(1, 1);
    auto* pendingLayout = new QVBoxLayout(pending);
    pendingLayout->addWidget(pendingSplitter);

    livePreview = new QCheckBox(QStringLiteral("Live Preview"));
    livePreview->setChecked(true);
    livePreview->show();

    warningLabel = new QLabel;
    warningLabel->setStyleSheet(
        QStringLiteral("QLabel { color: red; font-weight: bold; padding: 5px; }"));
    warningLabel->hide();

    notice = new QLabel(QStringLiteral("Apply or reset pending filters before transforming."));
    notice->setStyleSheet(
        QStringLiteral("QLabel { color: #666; font-style: italic; padding: 20px; }"));
    notice->setAlignment(Qt::AlignCenter);
    // A narrow panel wraps the notice instead of cutting it off.
    notice->setWordWrap(true);
    notice->hide();

    // The pending list and its code keep several lines each (two entries of
    // three wrapped lines each and a line of the next in the list, the rows'
    // text a little higher than the panel's lines; four lines of code; each
    // inside its frame), so that the form above them never squeezes them to
    // a line or two, nor they the form. A panel lower than the form and
    // those lines (a small window, large fonts) scrolls as a whole instead
    // of laying its fields over one another.
    const int line = fontMetrics().lineSpacing();
    const int frames =
        2 * list->frameWidth() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    list->setMinimumHeight(2 * (3 * (line + 2) + 16) + line + frames);
    // A list row holds a statement of some forty characters on a line, so
    // that an entry's two statements keep to the three lines above.
    list->setMinimumWidth(kListColumns * list->fontMetrics().averageCharWidth() + frames);
    const int codeLine =
        std::max(line, int(preview->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)));
    preview->setMinimumHeight(4 * codeLine + frames + line / 2);
    auto* contents = new QWidget;
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(configure);
    contentsLayout->addWidget(pending, 1);
    contentsLayout->addWidget(warningLabel);
    contentsLayout->addWidget(notice);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transformScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(contents);
    // The form's rows change with the operation (the parameter editors and
    // their labels), and its least width with them.
    contents->installEventFilter(this);
    keepContentsWidth();

    auto* layout = new QVBoxLayout;
    layout->addWidget(scroll, 1);
    layout->addWidget(livePreview);
    setLayout(layout);

    connect(formWidget, &TransformationFormWidget::transformationReady, this,
            &SymbolTransformations::onTransformationReady);
    connect(formWidget, &TransformationFormWidget::beginBulkAdd, transformationModel,
            &TransformationDataModel::beginBulkAdd);
    connect(formWidget, &TransformationFormWidget::endBulkAdd, transformationModel,
            &TransformationDataModel::endBulkAdd);
    AbstractSymbolModel* symbols = columns ? columns->sourceModel() : nullptr;
    if (symbols) {
        connect(formWidget, &TransformationFormWidget::columnTypesSelected, symbols,
                &AbstractSymbolModel::setHighlightedColumnTypes);
        connect(formWidget, &TransformationFormWidget::specificColumnSelected, symbols,
                [symbols](int column) { symbols->setHighlightedColumns({column}); });
        connect(formWidget, &TransformationFormWidget::columnSelectionCleared, symbols,
                &AbstractSymbolModel::clearHighlight);
    }
    connect(transformationModel, &TransformationDataModel::transformationsModified, this,
            &SymbolTransformations::transformationsModified);
    connect(transformationModel, &QAbstractItemModel::modelReset, this,
            &SymbolTransformations::transformationsModified);
    connect(transformationModel, &TransformationDataModel::transformationsModified, this,
            &SymbolTransformations::updateCodePreview);
    connect(transformationModel, &QAbstractItemModel::modelReset, this,
            &SymbolTransformations::updateCodePreview);
    connect(livePreview, &QCheckBox::toggled, this, &SymbolTransformations::onLivePreviewToggled);
    // The list asks; the form edits an entry, the model drops or moves it.
    connect(list, &TransformationListView::editRequested, formWidget,
            &TransformationFormWidget::editTransformation);
    connect(list, &TransformationListView::deleteRequested, transformationModel,
            &TransformationDataModel::removeTransformation);
    connect(list, &TransformationListView::moveUpRequested, this,
            [this](int row) { moveEntry(row, row - 1); });
    connect(list, &TransformationListView::moveDownRequested, this,
            [this](int row) { moveEntry(row, row + 1); });
}

// The moved entry stays the current one, so that it can be moved on.
void SymbolTransformations::moveEntry(int row, int to) {
    transformationModel->moveTransformation(row, to);
    list->setCurrentIndex(transformationModel->index(to, 0));
}

bool SymbolTransformations::isCleared() const {
    return transformationModel->rowCount(QModelIndex()) == 0;
}

void SymbolTransformations::clear(bool clearForm) {
    transformationModel->clear();
    if (clearForm) formWidget->resetForm();
}

void SymbolTransformations::onComplexWarning(const QString& message) {
    if (message.isEmpty()) {
        warningLabel->hide();
        return;
    }
    warningLabel->setText(message);
    warningLabel->show();
}

void SymbolTransformations::setFiltersPending(bool filtersPending) {
    configure->setVisible(!filtersPending);
    pending->setVisible(!filtersPending);
    notice->setVisible(filtersPending);
    livePreview->setEnabled(!filtersPending);
}

void SymbolTransformations::onTransformationReady(const DataTransformation& transform,
                                                  int editIndex) {
    if (editIndex < 0)
        transformationModel->addTransformation(transform);
    else
        transformationModel->updateTransformation(editIndex, transform);
}

void SymbolTransformations::onLivePreviewToggled(bool checked) {
    emit livePreviewModified(checked);
}

void SymbolTransformations::updateCodePreview() {
    QStringList statements;
    for (int row = 0; row < transformationModel->rowCount(QModelIndex()); ++row) {
        const QString text =
            transformationModel->data(transformationModel->index(row, 0), Qt::DisplayRole)
                .toString();
        // A row that creates a column stands for two statements, one a
        // line: each gets its terminator, so that the preview reads as the
        // code that runs.
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            statements.append(line + QLatin1Char(';'));
    }
    preview->setText(statements.join(QLatin1Char('\n')));
}

void SymbolTransformations::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    formWidget->refreshSourceColumns();
    keepContentsWidth();
}

bool SymbolTransformations::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        auto* scroll = findChild<QScrollArea*>(QStringLiteral("transformScroll"));
        if (scroll && watched == scroll->widget()) keepContentsWidth();
    }
    return QWidget::eventFilter(watched, event);
}

// The panel scrolls up and down when it is lower than its contents, never
// sideways: its scroll area is as wide as the contents' least width and the
// vertical scroll bar beside them.
void SymbolTransformations::keepContentsWidth() {
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("transformScroll"));
    if (!scroll || !scroll->widget()) return;
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() + bar +
                            2 * scroll->frameWidth());
}
