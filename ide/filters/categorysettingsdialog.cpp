/*
 * Edits a category mapping held in the dialog's own model and hands the result back through
 * columnMapping; the symbol model is only read. Both constructors must build the frame first,
 * since that calls createContentLayout for the view, the filter proxy and the buttons, then create
 * the mapping model, then let setupMapping join them. Selections pass from the view through the
 * proxy to model rows, and the move and sync operations act on the mapping model.
 */
#include "filters/categorysettingsdialog.h"

#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <algorithm>
#include <cmath>
#include <set>

#include "canvasbase/iconfactory.h"
#include "data/abstractsymbolmodel.h"
#include "data/orviktablemodel.h"
#include "filters/categorysettingsmodel.h"
#include "filters/categorysettingsview.h"

namespace {

// The rows the dialog opens with room for; more scroll.
constexpr int kShownRows = 10;

// The icons of the move and sync buttons, by resource path.
QIcon resourceIcon(const char* path) {
    return QIcon(QString::fromLatin1(path));
}

} // namespace

CategorySettingsDialog::CategorySettingsDialog(AbstractSymbolModel* model, int column,
                                               QWidget* parent)
    : AbstractMetadataSettingsDialog<CategorySettingsDialog>(parent) {
    // This has to run in the body here and not in the base constructor: the null initializers of
    // this class's pointers run after the base and would wipe what createContentLayout stored.
    buildFrame();
    adjustSize();
    mappingModel = new CategorySettingsModel(
        model ? model->columnMapping(column) : CategoryDefinitions(), this);
    symbolModel = model;
    this->column = column;
    setupMapping();
    // Without a model the type is -1 and the sync button is hidden, as it is for a column that is
    // neither string nor category.
    const int type = model ? model->columnType(column) : -1;
    syncButton->setVisible(model && model->hasSymbolData() &&
                           (type == StringColumn || type == CategoryColumn));
}

CategorySettingsDialog::CategorySettingsDialog(const CategoryDefinitions& mapping, QWidget* parent)
    : AbstractMetadataSettingsDialog<CategorySettingsDialog>(parent) {
    buildFrame();
    adjustSize();
    mappingModel = new CategorySettingsModel(mapping, this);
    setupMapping();
}

CategorySettingsDialog::~CategorySettingsDialog() {
    qDeleteAll(buttonStyles);
}

CategoryDefinitions CategorySettingsDialog::columnMapping() const {
    return mappingModel->mapping();
}

QLayout* CategorySettingsDialog::createContentLayout() {
    mappingView = new CategorySettingsView;
    struct ButtonSpec {
        const char* icon;
        const char* tip;
        void (CategorySettingsDialog::*operation)();
    };
    // This is the order on screen, and the sync entry has to stay last: after the loop syncButton
    // takes the last button made.
    static const ButtonSpec specs[] = {
        {":/images/collapse_up.png", "Move selected item(s) to the top",
         &CategorySettingsDialog::moveToTop},
        {":/images/arrow_up.png", "Move selected item(s) up one row",
         &CategorySettingsDialog::moveUp},
        {":/images/arrow_down.png", "Move selected item(s) down one row",
         &CategorySettingsDialog::moveDown},
        {":/images/expand_down.png", "Move selected item(s) to the bottom",
         &CategorySettingsDialog::moveToBottom},
        {":/images/refresh.png",
         "Check symbol to add unmapped keys and remove mapped keys that are no longer present",
         &CategorySettingsDialog::syncWithData},
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setAlignment(Qt::AlignLeft);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* last = nullptr;
    for (const ButtonSpec& spec : specs) {
        auto* button = new QPushButton(resourceIcon(spec.icon), QString());
        button->setToolTip(QString::fromLatin1(spec.tip));
        button->setFixedWidth(30);
        QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
        buttonStyles << style;
        button->setStyle(style);
        connect(button, &QPushButton::clicked, this, spec.operation);
        buttonRow->addWidget(button);
        last = button;
    }
    syncButton = last;

    countLabel = new QLabel;
    auto* countRow = new QHBoxLayout;
    countRow->setAlignment(Qt::AlignRight);
    countRow->addWidget(new QLabel(QStringLiteral("Count: ")), 0, Qt::AlignRight);
    countRow->addWidget(countLabel, 0, Qt::AlignRight);
    buttonRow->addLayout(countRow, 2);

    filterEdit = new QLineEdit;
    filterEdit->setPlaceholderText(QStringLiteral("Type to filter labels"));
    filterEdit->setClearButtonEnabled(true);

    filterProxy = new QSortFilterProxyModel(this);
    // -1 makes the filter search every column, so a typed text can match a key, a label or a
    // renamed label.
    filterProxy->setFilterKeyColumn(-1);
    filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(
        filterEdit, &QLineEdit::textChanged, filterEdit,
        [this](const QString& text) { filterProxy->setFilterFixedString(text); },
        Qt::DirectConnection);

    auto* content = new QVBoxLayout;
    content->addLayout(buttonRow);
    content->addWidget(mappingView);
    content->addWidget(filterEdit);
    return content;
}

void CategorySettingsDialog::setupMapping() {
    setWindowTitle(QStringLiteral("Modify Column Mapping"));
    filterProxy->setSourceModel(mappingModel);
    mappingView->setModel(filterProxy);
    // The columns are fitted first because the width below is the sum of their current sizes.
    for (int c = 0; c < mappingModel->columnCount(); ++c) mappingView->resizeColumnToContents(c);
    // The view asks for its whole columns and up to ten rows at the text's
    // size, so that the dialog opens showing them on a screen of any dots
    // per inch.
    int width = 2 * mappingView->frameWidth() +
                mappingView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mappingView);
    if (mappingView->verticalHeader()->isVisible())
        width += mappingView->verticalHeader()->sizeHint().width();
    for (int c = 0; c < mappingModel->columnCount(); ++c) width += mappingView->columnWidth(c);
    // With 25 entries and sections of 24 the rows ask for a height of 240; with 3 entries, for 72.
    const int rows = std::min(mappingModel->rowCount(), kShownRows);
    const int row = mappingView->verticalHeader()->defaultSectionSize();
    int height = 2 * mappingView->frameWidth() + rows * row;
    if (mappingView->horizontalHeader()->isVisible())
        height += mappingView->horizontalHeader()->sizeHint().height();
    mappingView->setMinimumSize(width, height);
    adjustSize();
    // The count is that of the mapping model, not of the proxy, so filtering leaves it alone;
    // moving rows does not change it and needs no connection.
    const auto updateCount = [this] {
        countLabel->setText(QString::number(mappingModel->rowCount()));
    };
    updateCount();
    connect(mappingModel, &QAbstractItemModel::layoutChanged, mappingModel, updateCount,
            Qt::DirectConnection);
    connect(mappingModel, &QAbstractItemModel::modelReset, mappingModel, updateCount,
            Qt::DirectConnection);
}

// The selection has one index per cell, in proxy rows, so each is mapped to the model and the set
// drops the repeats. The set has no order; the sort is what lets callers take first() and last()
// as the lowest and highest row.
QList<int> CategorySettingsDialog::selectedRows() const {
    QSet<int> rows;
    if (mappingView->selectionModel())
        for (const QModelIndex& index : mappingView->selectionModel()->selectedIndexes())
            rows.insert(filterProxy->mapToSource(index).row());
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The destination is the row on which the block's first row ends up. The block starts at the
// lowest selected row and spans as many rows as are selected, so it expects an unbroken selection
// that is not empty; the callers rule out the empty one.
void CategorySettingsDialog::moveBlock(int destination) {
    const QList<int> rows = selectedRows();
    mappingModel->moveRows(QModelIndex(), rows.first(), int(rows.size()), QModelIndex(),
                           destination);
}

void CategorySettingsDialog::moveToTop() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() == 0) return;
    moveBlock(0);
}

void CategorySettingsDialog::moveUp() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() == 0) return;
    moveBlock(rows.first() - 1);
}

void CategorySettingsDialog::moveDown() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.last() + 1 >= mappingModel->rowCount()) return;
    moveBlock(rows.first() + 1);
}

void CategorySettingsDialog::moveToBottom() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.last() == mappingModel->rowCount() - 1) return;
    // With 6 rows and rows 2 and 3 selected, the block starts at 4 and so ends on the last row, 5.
    moveBlock(mappingModel->rowCount() - int(rows.size()));
}

QString CategorySettingsDialog::syncMessage(int removed, int added) {
    QStringList lines;
    if (removed > 0) lines << QStringLiteral("%1 unused key(s) removed.").arg(removed);
    if (added > 0) lines << QStringLiteral("%1 new key(s) found and added.").arg(added);
    return lines.join(QLatin1Char('\n'));
}

// Scans the column once, keeps the entries whose keys turned up, and adds entries for the values
// that had none. Take the values 1, 2, 4, 2.5 and 3.7 and entries with keys 1, 2 and 9: 9 goes, 4
// is added, and the two fractions are added with 5 and 6 as their last argument, so the box
// reports 1 removed and 3 added.
void CategorySettingsDialog::syncWithData() {
    if (!qobject_cast<OrvikTableModel*>(symbolModel)) return;
    CategoryDefinitions mapping = mappingModel->mapping();
    QSet<int> keys;
    for (const CategoryDefinition& entry : mapping.entries()) keys.insert(entry.key());
    // Sets, since a value may repeat over many rows but gives one entry; their order also makes
    // the new entries ascend.
    std::set<int> found, fresh;
    std::set<double> fractions;
    int largest = -1;
    const int rows = symbolModel->rowCount(QModelIndex());
    for (int r = 0; r < rows; ++r) {
        const double v = symbolModel->index(r, column).data(Qt::EditRole).toDouble();
        // Whole numbers (a NaN is none) are keys; values beyond the key
        // range cannot be keys and are left alone.
        if (std::fabs(v) > 2147483647.0) continue;
        // A NaN gets past the range check, because comparing it yields false, and then fails this
        // test; infinities have already been left out.
        if (v == std::round(v)) {
            const int k = int(v);
            (keys.contains(k) ? found : fresh).insert(k);
            largest = std::max(largest, k);
        } else if (!std::isnan(v)) {
            // A missing value is no category of its own.
            fractions.insert(v);
        }
    }
    QList<CategoryDefinition> entries;
    int removed = 0;
    for (const CategoryDefinition& entry : mapping.entries()) {
        if (found.count(entry.key()))
            entries << entry;
        else
            ++removed;
    }
    int added = 0;
    for (int k : fresh) {
        entries << CategoryDefinition(double(k), k, QString::number(k));
        ++added;
    }
    for (double v : fractions) {
        // added equals fresh.size() when this loop starts, so the first fraction gets largest + 1
        // and each later one the next number; with no whole value in the column largest is -1 and
        // they start at 0. Fifteen digits show 0.1 as 0.1 and not with its binary rounding error.
        entries << CategoryDefinition(v, int(std::trunc(v)), QString::number(v, 'g', 15),
                                      largest + 1 + added - int(fresh.size()));
        ++added;
    }
    // Stable, so that entries with equal effective keys keep their order, the kept ones before the
    // added ones.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CategoryDefinition& a, const CategoryDefinition& b) {
                         return a.effectiveKey() < b.effectiveKey();
                     });
    mapping.setEntries(entries);
    mappingModel->setMapping(mapping);
    const QString message = syncMessage(removed, added);
    if (!message.isEmpty())
        QMessageBox::information(this, QStringLiteral("Column Mapping Updated"), message,
                                 QMessageBox::Ok);
}
