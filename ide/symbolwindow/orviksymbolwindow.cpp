// The engine's header first: engine headers use a word Qt defines as a macro.
#include "import_sniff.h"

#include "symbolwindow/orviksymbolwindow.h"

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "common/idehelpers.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symboltreewidget.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "data/transformationdatamodel.h"
#include "data/transformationstep.h"
#include "engine/commandaction.h"
#include "filters/applymenubutton.h"
#include "filters/categorysettingsdialog.h"
#include "filters/columntypestyledelegate.h"
#include "filters/dateformatdialog.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symbolfilterview.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "filters/numericsettingsdialog.h"
#include "canvasbase/iconfactory.h"
#include "pages/ovdockwidget.h"

namespace {

// Compared with the type of the shown view in updateDimensions, which builds the plane selectors
// for this type and leaves them hidden for others.
constexpr int ArrayType = 17;

QString boxTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(QStringLiteral("26")).arg(1);
}

// The engine names of the transformations that need a column type, and the
// types they accept.
struct TypeRule {
    // Matched against the engine name that DataTransformation::operationFunction gives. An
    // operation that stands in none of the lists is accepted for a column of any type.
    QStringList operations;
    QList<int> types;
    // %1 takes the operation and %2 the column name, in the order generateApplyCode passes them to
    // arg. A new message has to keep both places.
    const char* message;
};

const QList<TypeRule>& typeRules() {
    // Built on the first call and shared by all windows from then on, so callers get a reference
    // and must not expect it to vary per window.
    static const QList<TypeRule> rules{
        {{"ln", "sqrt", "exp", "abs", "standardize", "rescale"},
         {NumberColumn},
         "Cannot apply numeric operation '%1' to non-numeric column '%2'"},
        {{"upper", "lower", "strtrim", "strreplace"},
         {StringColumn, CategoryColumn},
         "Cannot apply string operation '%1' to non-string column '%2'"},
        {{"dtYear", "dtMonth", "dtDayName", "dtDayofMonth", "dtHour", "dtMinute", "dtQuarter",
          "dtSecond", "dtWeek"},
         {DateColumn},
         "Cannot apply date operation '%1' to non-date column '%2'"},
    };
    return rules;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + SymbolUtil::escapeString(text) + QLatin1Char('"');
}

// Gives the engine's reference to a whole column: symbol x and column price become x[., "price"].
// The column name is escaped and quoted here, so callers pass it raw.
QString columnRef(const QString& symbol, const QString& column) {
    return QStringLiteral("%1[., %2]").arg(symbol, quoted(column));
}

// Joins names into a list literal: a and b become "a"$|"b". Names are escaped one by one before
// the join, so that the separators themselves stay unescaped. An empty list would give "", a list
// of one empty name, which is why callers test for emptiness first.
QString joinedNames(const QStringList& names) {
    QStringList parts;
    for (const QString& name : names) parts << SymbolUtil::escapeString(name);
    return QLatin1Char('"') + parts.join(QStringLiteral("\"$|\"")) + QLatin1Char('"');
}

// The index in the model the proxies stand on.
QModelIndex toSourceIndex(QModelIndex index) {
    // Proxies can be stacked, so the index is mapped down until its model is no proxy any more. An
    // invalid index has no model, so it ends the loop and comes back invalid.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index;
}

} // namespace

// The order here matters. The table view needs the model and proxy, buildWidgets needs the table
// view and the filter engine, and loadStructTree may open a member at once, which runs
// updateSymbolInfo and so touches the labels, the Manage button and the panel. The closing
// updateSymbolInfo covers a plain symbol, for which no member is opened.
OrvikSymbolWindow::OrvikSymbolWindow(SymbolView* view, QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    // Qt deletes the window after an accepted close. Whoever keeps a pointer to it has to let go
    // by then; windowClosing is emitted from closeEvent for that moment.
    setAttribute(Qt::WA_DeleteOnClose);
    // This stays the name the window was opened with. For a structure the model moves on to single
    // members, so m_model->symbolName() may name a member while m_symbolName still names the
    // whole. Without a view the name stays empty.
    if (view) m_symbolName = view->name;

    m_model = new OrvikTableModel(nullptr, this);
    m_filterEngine = new SymbolFilterEngine(m_model, this);
    m_columnModel = m_filterEngine->filterModel();
    m_proxy = m_filterEngine->proxyModel();
    m_filterModel = m_filterEngine->dataFilter()->model();
    m_transformations = m_filterEngine->transformations()->model();
    // The window converts a picked type itself (after its dialog), so the
    // type editor only reports the choice.
    SymbolFilterView* columnView = m_filterEngine->symbolFilter()->filterView();
    // With the delegate only reporting, a picked type changes nothing until onUserChangedType has
    // shown its dialog and run the conversion code.
    columnView->typeDelegate()->setNotifyOnly(true);
    columnView->setPropertiesEditor(&OrvikSymbolWindow::editColumnProperties);
    connect(columnView, &SymbolFilterView::changedType, this,
            &OrvikSymbolWindow::onUserChangedType);
    connect(columnView, &SymbolFilterView::ensureFieldVisible, this, [this](int column) {
        // rowAt gives -1 when no row lies at the top of the viewport, as in an empty table. qMax
        // turns that into row 0, so index() is not asked for a negative row.
        const int row = qMax(0, m_tableView->rowAt(0));
        const QModelIndex index = m_tableView->model()->index(row, column);
        m_tableView->scrollTo(index, QAbstractItemView::PositionAtCenter);
        m_tableView->setCurrentIndex(index);
    });
    // Set before dimensionsChanged is connected below: updateDimensions fills m_dimensionLayout,
    // which does not exist until buildWidgets has run.
    m_model->setSymbol(view);

    m_tableView = new OrvikTableView(m_model, m_proxy, this);
    connect(m_tableView, &OrvikTableView::showStatusMessage, this,
            &OrvikSymbolWindow::setStatusLabel);
    connect(m_tableView, &OrvikTableView::captionChanged, this, &OrvikSymbolWindow::captionChanged);
    connect(m_tableView, &OrvikTableView::receivingFocus, this,
            &OrvikSymbolWindow::updateActiveSymbol);
    connect(m_tableView, &OrvikTableView::stateChanged, this, &OrvikSymbolWindow::updateSymbolInfo);
    // The view's wish to close is followed for a floating window; a window that is a tab of the
    // page ignores it.
    connect(m_tableView, &OrvikTableView::requestClose, this, [this] {
        if (isFloating()) close();
    });
    connect(m_model, &OrvikTableModel::dimensionsChanged, this,
            &OrvikSymbolWindow::updateDimensions);
    // Focus given to the window lands in the table, so keys work there right after the window is
    // activated.
    setFocusProxy(m_tableView);
    setFocusPolicy(Qt::WheelFocus);

    buildWidgets();
    createNavigator();
    loadStructTree();
    updateSymbolInfo();
}

OrvikSymbolWindow::~OrvikSymbolWindow() = default;

// Builds the tool row, the table pane and the status labels, and has buildManagePanel make the
// panel before the splitter takes both. The table pane must be the splitter's first child and the
// panel its second, since the stretch factors here and the sizes in onManageToggled go by that
// order.
void OrvikSymbolWindow::buildWidgets() {
    m_formatMenu = new QMenu(QStringLiteral("Format"), this);
    const auto digitsMenu = [this](const QString& title,
                                   void (OrvikSymbolWindow::*slot)(QAction*)) {
        QMenu* sub = m_formatMenu->addMenu(title);
        // The text of an entry is its digit count, which the format slots read back with toInt:
        // the entry "4" under Decimal leads to setCellFormat(Decimal, 4). Any other character in
        // the text, a mnemonic mark included, would make toInt return 0.
        for (int digits = 1; digits <= 15; ++digits) sub->addAction(QString::number(digits));
        connect(sub, &QMenu::triggered, this, slot);
    };
    digitsMenu(QStringLiteral("&Decimal"), &OrvikSymbolWindow::formatCellsDec);
    digitsMenu(QStringLiteral("Scienti&fic"), &OrvikSymbolWindow::formatCellsSci);
    digitsMenu(QStringLiteral("&Compact"), &OrvikSymbolWindow::formatCellsCompact);
    m_formatMenu->addAction(QStringLiteral("&String"), this, &OrvikSymbolWindow::formatCellsChar);
    m_formatButton = new QPushButton(QStringLiteral("Format"));
    m_formatButton->setMenu(m_formatMenu);
    m_formatButton->setMaximumWidth(100);
    m_formatButton->setMaximumHeight(30);

    auto* floatButton = new QPushButton;
    floatButton->setIcon(IconFactory::icon(46));
    floatButton->setIconSize(QSize(16, 16));
    floatButton->setStatusTip(QStringLiteral("Toggle floating"));
    floatButton->setMaximumHeight(30);
    connect(floatButton, &QPushButton::clicked, this, &OrvikSymbolWindow::toggleFloating);

    m_manageButton = new QPushButton(IconFactory::icon(50), QStringLiteral("&Manage"));
    m_manageButton->setCheckable(true);
    m_manageButton->setChecked(false);
    m_manageButton->setStatusTip(QStringLiteral("Manage and Filter"));
    m_manageButton->setMaximumHeight(30);
    // toggled follows any change of the checked state, by the user or by code, and shows or hides
    // the panel. clicked, connected next, comes from a click and not from setChecked, so it can
    // tell the user's own choice apart.
    connect(m_manageButton, &QPushButton::toggled, this, &OrvikSymbolWindow::onManageToggled);
    // Stores 1 after a click that checked the button and 2 after one that unchecked it. Once the
    // value is no longer 0, setManageVisible stops changing the button for a symbol that is not
    // complex.
    connect(m_manageButton, &QPushButton::clicked, this,
            [this](bool checked) { m_manageChoice = 2 - int(checked); });

    const auto statusLabel = [this](const QString& tip, int width) {
        auto* label = new QLabel;
        label->setToolTip(tip);
        label->setMinimumWidth(width);
        label->setFrameStyle(int(QFrame::Panel) | int(QFrame::Sunken));
        label->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_scopeLabel = statusLabel(QStringLiteral("Scope"), 75);
    m_typeLabel = statusLabel(QStringLiteral("Type"), 100);
    m_dimensionsLabel = statusLabel(QStringLiteral("Dimensions"), 100);

    m_decrementButton = new QPushButton(IconFactory::icon(63), QString());
    m_decrementButton->setToolTip(
        QStringLiteral("Decrement Dimension (%1)")
            .arg(keySequenceText(QStringLiteral("Ctrl+Down"), QKeySequence::NativeText)));
    m_decrementButton->setMaximumHeight(30);
    connect(m_decrementButton, &QPushButton::clicked, this, [this] { m_model->previousPlane(); });
    m_incrementButton = new QPushButton(IconFactory::icon(62), QString());
    m_incrementButton->setToolTip(
        QStringLiteral("Increment Dimension (%1)")
            .arg(keySequenceText(QStringLiteral("Ctrl+Up"), QKeySequence::NativeText)));
    m_incrementButton->setMaximumHeight(30);
    connect(m_incrementButton, &QPushButton::clicked, this, [this] { m_model->nextPlane(); });

    auto* rowA = new QHBoxLayout;
    rowA->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rowA->setSpacing(2);
    rowA->addWidget(floatButton);
    rowA->addWidget(m_formatButton);
    auto* rowB = new QHBoxLayout;
    rowB->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rowB->setSpacing(5);
    rowB->addWidget(m_decrementButton);
    m_dimensionLayout = new QHBoxLayout;
    m_dimensionLayout->setSpacing(1);
    rowB->addLayout(m_dimensionLayout);
    rowB->addWidget(m_incrementButton);
    auto* manageRow = new QHBoxLayout;
    manageRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    manageRow->addWidget(m_manageButton);
    auto* toolRow = new QHBoxLayout;
    toolRow->setAlignment(Qt::AlignVCenter);
    toolRow->setContentsMargins(0, 0, 0, 0);
    for (QHBoxLayout* row : {rowA, rowB, manageRow}) row->setContentsMargins(0, 0, 0, 0);
    toolRow->addLayout(rowA);
    toolRow->addSpacing(1);
    toolRow->addLayout(rowB);
    toolRow->addSpacing(1);
    toolRow->addLayout(manageRow);

    QMargins margins = m_tableView->contentsMargins();
    margins.setTop(0);
    m_tableView->setContentsMargins(margins);
    auto* tablePane = new QWidget;
    auto* tableLayout = new QVBoxLayout(tablePane);
    tableLayout->addLayout(toolRow);
    tableLayout->addWidget(m_tableView, 32);

    buildManagePanel();

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("symbolWindowSplitter"));
    // Dragging the handle can then shrink a pane to its minimum size but not to nothing, so the
    // panel disappears through the Manage button and Hide, not by accident.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(tablePane);
    m_splitter->addWidget(m_managePanel);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    setCentralWidget(m_splitter);
    m_managePanel->hide();
}

// Puts the three editors of the filter engine into tabs and connects whatever can change the
// pending edits to onSymbolFilterStateChanged. A new kind of edit needs such a connection too, or
// Apply, Reset and the modified mark would lag behind it.
void OrvikSymbolWindow::buildManagePanel() {
    m_managePanel = new QWidget;
    m_manageTabs = new QTabWidget;
    m_manageTabs->addTab(m_filterEngine->symbolFilter(), QStringLiteral("&Variables"));
    m_manageTabs->addTab(m_filterEngine->dataFilter(), QStringLiteral("&Filter"));
    m_manageTabs->addTab(m_filterEngine->transformations(), QStringLiteral("&Transform"));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Close);
    // Reset and Apply start disabled, as there are no edits yet; from here on
    // onSymbolFilterStateChanged sets both together.
    m_buttonBox->button(QDialogButtonBox::Reset)->setEnabled(false);
    m_buttonBox->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Hide"));
    m_applyButton = new ApplyMenuButton;
    m_applyMenu = new QMenu(QStringLiteral("Apply"), this);
    QAction* overwrite = m_applyMenu->addAction(QStringLiteral("Overwrite &Existing"));
    overwrite->setShortcut(QKeySequence());
    QAction* createNew = m_applyMenu->addAction(QStringLiteral("Create &New"));
    createNew->setShortcut(QKeySequence());
    connect(overwrite, &QAction::triggered, this, &OrvikSymbolWindow::applyOverwrite);
    connect(createNew, &QAction::triggered, this, &OrvikSymbolWindow::applyCreateNew);
    m_applyButton->setApplyMenu(m_applyMenu);
    m_applyButton->setEnabled(false);
    m_buttonBox->addButton(m_applyButton, QDialogButtonBox::ApplyRole);
    // The Close button, shown as Hide, has the reject role, so a click on it arrives here and
    // again through rejected below. The second call does no harm: it finds the button unchecked
    // and the panel hidden. Apply pressed directly means overwriting the symbol; the menu offers
    // the new target.
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        switch (m_buttonBox->buttonRole(button)) {
        case QDialogButtonBox::ResetRole:
            resetManagePanel();
            break;
        case QDialogButtonBox::ApplyRole:
            applyOverwrite();
            break;
        case QDialogButtonBox::RejectRole:
            onManageToggled(false);
            break;
        default:
            break;
        }
    });
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, [this] { onManageToggled(false); });

    auto* layout = new QVBoxLayout(m_managePanel);
    layout->addWidget(m_manageTabs);
    layout->addWidget(m_buttonBox);

    connect(m_columnModel, &QAbstractItemModel::dataChanged, this,
            &OrvikSymbolWindow::onSymbolFilterStateChanged);
    connect(m_proxy, &SymbolFilterSortFilterProxyModel::filterUpdated, this,
            &OrvikSymbolWindow::onSymbolFilterStateChanged);
    connect(m_filterEngine->symbolFilter()->filterView(), &SymbolFilterView::metadataChanged, this,
            &OrvikSymbolWindow::onSymbolFilterStateChanged);
    connect(m_filterEngine->transformations(), &SymbolTransformations::transformationsModified,
            this, &OrvikSymbolWindow::onSymbolFilterStateChanged);
    // Selecting a single column in the table also makes it the source of the transformation form
    // and, through the next connection, the input variable of the filter model.
    connect(m_tableView, &OrvikTableView::singleColumnSelected,
            m_filterEngine->transformations()->form(), &TransformationFormWidget::setSourceColumn);
    connect(m_tableView, &OrvikTableView::singleColumnSelected, m_filterModel,
            &FilterDataModel::setInputVariable);
}

// The dock exists for every symbol but starts hidden; loadStructTree shows it when the symbol
// proves to be a structure and the window floats.
void OrvikSymbolWindow::createNavigator() {
    m_structTree = new SymbolTreeWidget(this);
    m_navigateDock = new OVDockWidget(QStringLiteral("Navigate"), this);
    m_navigateDock->setWidget(m_structTree);
    addDockWidget(Qt::RightDockWidgetArea, m_navigateDock, Qt::Vertical);
    m_navigateDock->hide();
    connect(m_structTree, &QTreeWidget::itemSelectionChanged, this,
            &OrvikSymbolWindow::showCurrentSymbol);
    m_structTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_structTree, &QWidget::customContextMenuRequested, this,
            &OrvikSymbolWindow::showStructContextMenu);
}

// Rebuilds the member tree from the workspace and points the model at what is to be shown: a
// member for a structure, the symbol itself otherwise. It runs at construction and on each reload,
// so it notes the selection and scroll position before clearing the tree and puts them back
// afterwards.
void OrvikSymbolWindow::loadStructTree() {
    // [*] is the place where Qt shows the modified mark. setWindowModified in
    // onSymbolFilterStateChanged needs it in the title, so updateSymbolInfo appends it as well.
    setWindowTitle(m_symbolName + QStringLiteral("[*]"));
    const QList<QTreeWidgetItem*> selected = m_structTree->selectedItems();
    const QString remembered =
        selected.isEmpty() ? QString() : SymbolTreeWidget::itemName(selected.first());
    const int scroll = m_structTree->verticalScrollBar()->value();
    // This view serves only to learn the type and to know whether the symbol exists. It is freed
    // on return and is not the one the model holds.
    std::unique_ptr<SymbolView> view(SymbolUtil::symbolView(m_symbolName));
    {
        // Without the blocker, emptying the tree could reach showCurrentSymbol through
        // itemSelectionChanged and open a member in the middle of the rebuild.
        const QSignalBlocker blocker(m_structTree);
        m_structTree->clear();
    }
    if (view && view->type != SymbolView::NoValueType &&
        SymbolUtil::isStructType(int(view->type))) {
        m_isStruct = true;
        m_navigateDock->setVisible(isFloating());
        auto* top = new QTreeWidgetItem(m_structTree, QStringList(m_symbolName));
        SymbolTreeWidget::setItemName(top, m_symbolName);
        SymbolTreeWidget::setItemKind(top, int(view->type));
        m_structTree->addStructChildren(m_symbolName, top);
        top->setExpanded(true);
        // The member shown before is selected again, floating or docked: a
        // tab on a member path keeps its member through the reloads that
        // follow every command, as long as the structure still holds it.
        bool reselected = false;
        if (!remembered.isEmpty()) reselected = selectTreeItem(remembered);
        // Reached on the first load, or when the remembered member has left the structure: the
        // first symbol below the top row is opened instead. A structure without such a row opens
        // nothing.
        if (!reselected)
            if (QTreeWidgetItem* first = m_structTree->firstSymbolItem(top)) openSymbol(first);
        // Sized once the rows are open again, so that their names fit too.
        m_structTree->restoreExpandedItems();
        m_structTree->resizeColumnToContents(0);
        m_structTree->verticalScrollBar()->setValue(scroll);
        return;
    }
    // Plain symbols end here, and so does a name for which no view was found. The tree stays
    // empty, which toggleFloating uses to tell that there is nothing to navigate.
    m_isStruct = false;
    m_model->setSymbolName(m_symbolName);
    m_navigateDock->hide();
}

// Shows the named symbol in the model and brings the tree's selection in line with it. The view
// belongs to this method until it is known to be usable: a failed one is deleted here, a good one
// goes to the model. On failure the table keeps what it showed.
void OrvikSymbolWindow::openSymbolByName(const QString& name) {
    SymbolView* view = SymbolUtil::symbolView(name);
    if (!view || view->type == SymbolView::NoValueType) {
        delete view;
        QMessageBox::critical(this, boxTitle(),
                              QStringLiteral("Could not open symbol %1").arg(name));
        return;
    }
    const bool structure = m_isStruct;
    m_model->setSymbol(view);
    QTreeWidgetItem* found = m_structTree->findItemByName(name);
    if (!structure || !isFloating()) {
        // A row that is already current is not selected again, because a change of selection leads
        // back here through showCurrentSymbol.
        if (m_structTree->topLevelItemCount() > 0 && found && found != m_structTree->currentItem())
            selectTreeItem(name);
    } else if (found) {
        if (QTreeWidgetItem* first = m_structTree->firstSymbolItem(found))
            if (m_structTree->selectItemByName(SymbolTreeWidget::itemName(first)))
                openSymbol(first);
    }
    updateSymbolInfo();
}

bool OrvikSymbolWindow::selectTreeItem(const QString& name) {
    // The tree's own selection adds to what is selected: the row of the
    // shown symbol is to be the only one, or the next click in the tree
    // would leave two rows selected and open nothing.
    if (!m_structTree->findItemByName(name)) return false;
    {
        // The clearing is silent, so listeners do not see the empty state in between and get to
        // act on the new selection alone.
        const QSignalBlocker blocker(m_structTree);
        m_structTree->clearSelection();
    }
    return m_structTree->selectItemByName(name);
}

// Rows of structure type only group their members and have no table to show, so they are passed
// over, as is a null item.
void OrvikSymbolWindow::openSymbol(QTreeWidgetItem* item) {
    if (!item || SymbolUtil::isStructType(SymbolTreeWidget::itemKind(item))) return;
    openSymbolByName(SymbolTreeWidget::itemName(item));
}

// An empty or a multiple selection changes nothing; the table keeps its symbol. Hence the care in
// selectTreeItem to leave one row selected.
void OrvikSymbolWindow::showCurrentSymbol() {
    const QList<QTreeWidgetItem*> selected = m_structTree->selectedItems();
    if (selected.size() == 1) openSymbol(selected.first());
}

void OrvikSymbolWindow::showStructContextMenu(const QPoint& pos) {
    QTreeWidgetItem* top = m_structTree->topLevelItem(0);
    QTreeWidgetItem* current = m_structTree->currentItem();
    // The menu is offered in a floating structure window, on a named current row, and not when the
    // structure has a single member.
    if (!m_isStruct || !isFloating() || !top || top->childCount() == 1 || !current ||
        SymbolTreeWidget::itemName(current).isEmpty())
        return;
    auto* menu = new QMenu(this);
    QAction* open = menu->addAction(IconFactory::icon(107), QStringLiteral("&Open in New Window"));
    connect(open, &QAction::triggered, this, [this, current] {
        m_structTree->setCurrentItem(current);
        m_structTree->scrollToItem(current);
        // The page is found by its registered name and called through the meta-object, so the
        // argument types must match its slot openSymbol(QString, bool) exactly. A renamed slot or
        // changed type would still compile and fail at run time. The true asks for a floating
        // window.
        if (QObject* page = registeredObjectNamed("MatrixEditor"))
            QMetaObject::invokeMethod(page, "openSymbol",
                                      Q_ARG(QString, SymbolTreeWidget::itemName(current)),
                                      Q_ARG(bool, true));
    });
    menu->exec(m_structTree->viewport()->mapToGlobal(pos));
    delete menu;
}

// The tree goes first, since it settles which member the model stands on; then the model reads
// that symbol again. The pending state comes last, because the code it depends on is generated
// from the refreshed model.
void OrvikSymbolWindow::reload() {
    loadStructTree();
    m_model->reloadSymbol();
    onSymbolFilterStateChanged();
}

void OrvikSymbolWindow::setNavigateVisible(bool visible) {
    m_navigateDock->setVisible(visible);
}

void OrvikSymbolWindow::toggleFloating() {
    // Emitted before isFloating is read: receivers connected directly have moved the window by
    // then, so the dock below follows the new state and not the old one.
    emit reparented();
    if (m_structTree->topLevelItemCount() == 0) return;
    if (isFloating()) {
        m_navigateDock->show();
        if (m_structTree->selectedItems().isEmpty()) selectTreeItem(m_model->symbolName());
    } else {
        m_navigateDock->hide();
    }
}

// Managing needs column metadata. A matrix without it, or no view at all, leaves the Manage button
// disabled.
bool OrvikSymbolWindow::canManage() const {
    const SymbolView* view = m_model->symbolView();
    return view && view->metaInfo.isValid();
}

// Brings the title, status labels, plane selectors and Manage button in line with the model's
// current view. The labels are hidden first and shown again as far as there is something to tell,
// so no text of the previous symbol stays visible.
void OrvikSymbolWindow::updateSymbolInfo() {
    m_scopeLabel->hide();
    m_typeLabel->hide();
    m_dimensionsLabel->hide();
    updateDimensions();
    const SymbolView* view = m_model->symbolView();
    if (!view) {
        onManageToggled(false);
        return;
    }
    m_scopeLabel->show();
    m_typeLabel->show();
    const SymbolInfo info = SymbolUtil::symbolInfo(view);
    QString title = info.name;
    // A local symbol also shows where it lives: x in procedure calc of /src/run.src gets the title
    // "x [run.src::calc]", followed by the modified mark's place.
    if (view->isLocal && !view->procedureName().isEmpty())
        title += QStringLiteral(" [%1::%2]")
                     .arg(QFileInfo(view->fileName()).fileName(), view->procedureName());
    setWindowTitle(title + QStringLiteral("[*]"));
    m_scopeLabel->setText(info.scope);
    m_typeLabel->setText(info.type);
    if (!info.size.isEmpty()) {
        m_dimensionsLabel->setText(info.size);
        const int w = QFontMetrics(m_dimensionsLabel->font()).boundingRect(info.size).width();
        // The label grows with its text but not below 100 pixels: a text 95 wide gives 115, one 60
        // wide gives 100.
        m_dimensionsLabel->setFixedWidth(qMax(100, w + 20));
        m_dimensionsLabel->show();
    }
    // The warning appears if the panel is open when the matrix is first found complex.
    // m_complexHandled then keeps later refreshes quiet until the symbol is no longer complex,
    // after which a new change to complex warns again.
    if (view->isComplex) {
        if (!m_complexHandled && m_managePanel->isVisible())
            QMessageBox::warning(this, QStringLiteral("Complex Matrix Detected"),
                                 QStringLiteral("The symbol has become a complex matrix. "
                                                "Interactive editing (Transform, Filter, "
                                                "Variables) is not supported for complex "
                                                "matrices."),
                                 QMessageBox::Ok);
        m_complexHandled = true;
        m_manageButton->setEnabled(false);
        m_manageButton->setChecked(false);
        onManageToggled(false);
    } else {
        m_complexHandled = false;
        m_manageButton->setEnabled(canManage());
    }
    setMinimumWidth(minimumSizeHint().width());
}

void OrvikSymbolWindow::updateDimensions() {
    // takeAt hands over the layout item but not its widget, so both are deleted; deleting the item
    // alone would leave the old selectors in the window.
    while (QLayoutItem* item = m_dimensionLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_incrementButton->hide();
    m_decrementButton->hide();
    const SymbolView* view = m_model->symbolView();
    if (!view || view->type != ArrayType) return;
    const QList<int> dims = m_model->dimensions();
    const QList<int> indices = m_model->planeIndices();
    const int leading = m_model->leadingDimensionCount;
    // Each leading dimension gets a selector, the last two appear as plain numbers. With
    // dimensions 2, 3, 4, 5 and two leading ones the row reads [1..2] x [1..3] x 4 x 5 for a plane
    // of 4 rows and 5 columns.
    for (int i = 0; i < leading && i < dims.size(); ++i) {
        auto* box = new QComboBox;
        // Tells handleDimensionsChanged which dimension a selector stands for, as the selectors
        // share that one slot.
        box->setProperty("index", i);
        box->setFixedWidth(50);
        box->setMaximumHeight(30);
        for (int k = 1; k <= dims.at(i); ++k) box->addItem(QString::number(k));
        // Plane indices count from 1 and combo box entries from 0, so index 3 selects entry 2.
        // This is done before the connection below, or filling the box would already count as a
        // change of plane.
        box->setCurrentIndex(i < indices.size() ? indices.at(i) - 1 : 0);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &OrvikSymbolWindow::handleDimensionsChanged);
        m_dimensionLayout->addWidget(box);
        m_dimensionLayout->addWidget(new QLabel(QStringLiteral("x")));
    }
    if (leading > 0) {
        m_dimensionLayout->addWidget(new QLabel(QString::number(m_model->rowCount())));
        m_dimensionLayout->addWidget(new QLabel(QStringLiteral("x")));
        m_dimensionLayout->addWidget(new QLabel(QString::number(m_model->columnCount())));
        m_incrementButton->show();
        m_decrementButton->show();
    }
}

// Were updateDimensions still connected, it would delete the very combo box whose signal is being
// handled here. The connection is therefore cut around setPlaneIndex and has to be restored on the
// way out.
void OrvikSymbolWindow::handleDimensionsChanged() {
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box) return;
    // The selectors stay while one of them changes the plane.
    disconnect(m_model, &OrvikTableModel::dimensionsChanged, this,
               &OrvikSymbolWindow::updateDimensions);
    m_model->setPlaneIndex(box->property("index").toInt(), box->currentIndex() + 1);
    connect(m_model, &OrvikTableModel::dimensionsChanged, this,
            &OrvikSymbolWindow::updateDimensions);
}

void OrvikSymbolWindow::formatCellsDec(QAction* action) {
    m_tableView->setCellFormat(Decimal, action->text().toInt());
}

void OrvikSymbolWindow::formatCellsSci(QAction* action) {
    m_tableView->setCellFormat(Scientific, action->text().toInt());
}

void OrvikSymbolWindow::formatCellsCompact(QAction* action) {
    m_tableView->setCellFormat(Compact, action->text().toInt());
}

void OrvikSymbolWindow::formatCellsChar() {
    m_tableView->setCellFormat(Character, -1);
}

// Shows or hides the panel, and is called both by the button's toggled signal and directly, by
// Hide, by Escape and by updateSymbolInfo. It therefore keeps the button in step with the panel
// itself.
void OrvikSymbolWindow::onManageToggled(bool checked) {
    const SymbolView* view = m_model->symbolView();
    if (checked && view && view->isComplex) {
        // Unchecking emits toggled(false), which enters this method again and hides the panel, so
        // nothing remains to be done here.
        m_manageButton->setChecked(false);
        return;
    }
    if (!checked && m_manageButton->isChecked()) {
        // The panel's own Hide button and Escape uncheck the button too.
        const QSignalBlocker blocker(m_manageButton);
        m_manageButton->setChecked(false);
    }
    if (checked && !m_panelSized) {
        // The first opening gives the table and the panel the 3 : 2 share
        // of the width that the stretch factors keep from then on.
        m_panelSized = true;
        // The handle takes up width that neither pane can have. Of 1000 remaining pixels the table
        // gets 600 and the panel 400; the panel's part is a difference, so 1001 splits into 600
        // and 401 with no pixel lost.
        const int width = m_splitter->width() - m_splitter->handleWidth();
        // Shown before the sizes are set, since a splitter gives a hidden child no room.
        m_managePanel->setVisible(true);
        m_splitter->setSizes({width * 3 / 5, width - width * 3 / 5});
        return;
    }
    m_managePanel->setVisible(checked);
}

// Lets code open or close the panel by default, as long as the user has not clicked the Manage
// button; after that the user's choice stands. The button's toggled signal does the actual
// showing. A symbol that cannot be managed, or is complex, closes the panel in any case.
void OrvikSymbolWindow::setManageVisible(bool visible) {
    if (!canManage()) {
        m_manageButton->setChecked(false);
        return;
    }
    if (m_model->symbolView()->isComplex)
        m_manageButton->setChecked(false);
    else if (m_manageChoice == 0)
        m_manageButton->setChecked(visible);
}

void OrvikSymbolWindow::setStatusLabel(const QString& text) {
    statusBar()->showMessage(text, 5000);
}

void OrvikSymbolWindow::updateActiveSymbol() {
    emit receivingFocus(this);
}

// Blocked signals are dropped, not queued: a change of the models in the meantime is not told to
// the views when the block ends. After enabling, a reload is what brings them up to date.
void OrvikSymbolWindow::setModelDisabled(bool disabled) {
    m_model->blockSignals(disabled);
    m_columnModel->blockSignals(disabled);
}

void OrvikSymbolWindow::focusInEvent(QFocusEvent* event) {
    updateActiveSymbol();
    QMainWindow::focusInEvent(event);
}

void OrvikSymbolWindow::closeEvent(QCloseEvent* event) {
    // Sent before the base class handles the event, so receivers still find a complete window.
    emit windowClosing();
    QMainWindow::closeEvent(event);
}

// Gives the name the column has in the workspace, without a pending rename, while
// m_model->columnName gives the edited one. The code must use this name for statements that run
// before the renames. Without metadata the header text serves.
QString OrvikSymbolWindow::storedColumnName(int column) const {
    const SymbolView* view = m_model->symbolView();
    if (view && view->metaInfo.isValid()) {
        const ColumnMeta meta = view->metaInfo.column(column);
        if (meta.isValid()) return meta.name();
    }
    return m_model->headerData(column, Qt::Horizontal).toString();
}

// Turns the pending edits into engine statements in a fixed order: renames and column selection,
// transformations, date formats, category edits, row filter. Nothing is run or changed here. An
// empty result means that there is nothing to do or that an error stopped it; a caller that must
// tell these apart passes error.
QString OrvikSymbolWindow::generateApplyCode(const QString& target, QString* error) const {
    const QList<int> retained = m_columnModel->enabledColumns(true);
    if (retained.isEmpty()) {
        if (error) *error = QStringLiteral("Must retain at least 1 column");
        return QString();
    }
    if (!m_model->symbolView()) return QString();
    const QString S = m_model->symbolName();
    // An empty target stands for the symbol itself. Typing the symbol's own name in Create New
    // comes to the same.
    const QString T = target.isEmpty() ? S : target;
    const bool sameTarget = T == S;
    const QSet<int> kept(retained.begin(), retained.end());
    QString code;

    // Renames: over S they come first and the selection names the new
    // names; into another target the copy comes first (by the names S has)
    // and the renames follow on T, for the columns T keeps.
    QStringList newNames, oldNames;
    for (const auto& edit : m_model->sortedNameEdits()) {
        // Over S even a dropped column may be renamed, as it is still there when the rename runs.
        // Example: x has a, b, c, with b renamed to z and c unchecked. Over x this gives x =
        // dfname(move(x), "z", "b"); x = x[., "a" "z"]; and into y it gives y = x[., "a" "b"]; y =
        // dfname(move(y), "z", "b");
        if (!sameTarget && !kept.contains(edit.first)) continue;
        newNames << edit.second;
        oldNames << storedColumnName(edit.first);
    }
    // The strings enter through one arg call, which replaces in a single pass. Chained calls would
    // also replace a "%2" that happens to be part of a column name.
    const QString renames = newNames.isEmpty()
                                ? QString()
                                : QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
                                      .arg(T, joinedNames(newNames), joinedNames(oldNames));
    if (sameTarget) code += renames;

    // With all columns kept and the same target no statement is added. An untouched symbol thus
    // yields empty code, which onSymbolFilterStateChanged takes to mean that nothing is pending.
    if (retained.size() == m_model->columnCount()) {
        if (!sameTarget) code += QStringLiteral("%1 = %2;\n").arg(T, S);
    } else {
        QStringList names;
        for (int c : retained)
            names << quoted(sameTarget ? m_model->columnName(c) : storedColumnName(c));
        code += QStringLiteral("%1 = %2[., %3];\n").arg(T, S, names.join(QLatin1Char(' ')));
    }
    if (!sameTarget) code += renames;

    // A transformation of a column the selection above dropped is left out,
    // as the date formats, category edits and row filters of such a column
    // are: its statement would address a column the target no longer has,
    // fail in the engine and leave the symbol half changed.
    if (!m_transformations->isEmpty()) {
        // All kept transformations are checked before any of their statements is added. One
        // mismatch gives up the whole code, so no part of the edits is applied: ln on a text
        // column price returns nothing and reports "Cannot apply numeric operation 'ln' to
        // non-numeric column 'price'".
        for (int row = 0; row < m_transformations->rowCount(); ++row) {
            const DataTransformation t = m_transformations->transformationAt(row);
            if (!kept.contains(t.column())) continue;
            const QString op = DataTransformation::operationFunction(t.operation());
            const int type = m_model->columnType(t.column());
            for (const TypeRule& rule : typeRules()) {
                if (rule.operations.contains(op) && !rule.types.contains(type)) {
                    if (error)
                        *error = QString::fromLatin1(rule.message)
                                     .arg(op, m_model->columnName(t.column()));
                    return QString();
                }
            }
        }
        QList<TransformationStep> steps;
        for (const TransformationStep& step : m_transformations->steps())
            if (kept.contains(step.column)) steps << step;
        for (const QString& statement : m_model->transformationCode(T, steps))
            code += statement + QStringLiteral(";\n");
    }

    // Every statement below names a column by the name it has by now: the
    // renames above have been applied.
    QStringList formats, formatColumns;
    // Formats and column names are collected side by side and must stay in the same order, since
    // the one asdate call pairs them by position.
    for (const auto& edit : m_model->sortedDateFormatEdits()) {
        if (!kept.contains(edit.first)) continue;
        formats << edit.second;
        formatColumns << m_model->columnName(edit.first);
    }
    if (!formats.isEmpty())
        code += QStringLiteral("%1 = asdate(move(%1), %2, %3);\n")
                    .arg(T, joinedNames(formats), joinedNames(formatColumns));

    // A category edit can bring a change of values, a change of labels, or both, so each part is
    // added only if it yields code; the values come before the labels.
    for (const auto& edit : m_model->sortedMappingEdits()) {
        if (!kept.contains(edit.first)) continue;
        const QString name = m_model->columnName(edit.first);
        const QString reclassify = edit.second.reclassifyCode(columnRef(T, name));
        if (!reclassify.isEmpty()) code += reclassify + QStringLiteral(";\n");
        const QString labels = edit.second.labelCode(T, name);
        if (!labels.isEmpty()) code += labels + QStringLiteral(";\n");
    }

    // The filter is last, so its conditions test the values as the statements above leave them.
    // The conditions of several columns are joined into one selif: A and B give x = selif(x, (A
    // .and B)); and a row stays if it meets both. Filters on dropped columns are skipped, as the
    // loop runs over the kept ones.
    if (m_filterModel->filters().size() > 0) {
        QStringList expressions;
        for (int c : retained) {
            const QList<FilterCondition> conditions = m_filterModel->filters(c);
            if (conditions.isEmpty()) continue;
            expressions << m_model->filterExpressions(columnRef(T, m_model->columnName(c)),
                                                      conditions);
        }
        if (expressions.size() == 1)
            code += QStringLiteral("%1 = selif(%1, %2);\n").arg(T, expressions.first());
        else if (expressions.size() > 1)
            code += QStringLiteral("%1 = selif(%1, (%2));\n")
                        .arg(T, expressions.join(QStringLiteral(" .and ")));
    }
    return code;
}

void OrvikSymbolWindow::onSymbolFilterStateChanged() {
    // Asks for the code over the symbol itself. With another target the copy statement alone would
    // make the result non-empty, and every window would look modified.
    const bool pending = !generateApplyCode(QString()).isEmpty();
    m_applyButton->setEnabled(pending);
    m_buttonBox->button(QDialogButtonBox::Reset)->setEnabled(pending);
    // This flag is also what onUserChangedType reads to refuse a type change while edits are
    // waiting.
    setWindowModified(pending);
    emit symbolModified(pending);
}

void OrvikSymbolWindow::resetManagePanel() {
    m_filterEngine->reset();
    // The column model keeps its check boxes over a revert while the column
    // count stays: a reset that left a column unchecked would still count as
    // pending, and after an apply that kept the count it would drop another
    // column of the new value.
    for (int row : m_columnModel->enabledColumns(false))
        m_columnModel->setData(m_columnModel->index(row, SymbolFilterModel::EnabledColumn), true,
                               Qt::CheckStateRole);
    // Needed besides the signals from the loop: if all columns were checked already, the loop
    // changes nothing and sends none.
    onSymbolFilterStateChanged();
}

void OrvikSymbolWindow::runCode(const QString& code) {
    // A new column's values pass through a temporary that the run leaves
    // behind: it goes once the code has run.
    const QStringList temporaries = code.contains(QLatin1String("__new_col"))
                                        ? QStringList{QStringLiteral("__new_col")}
                                        : QStringList();
    // The code starts from the event loop, after the current click or dialog handler has returned.
    // The strings are captured by value since this call is over by then, and with the window as
    // context the timer does not fire once the window is gone.
    QTimer::singleShot(0, this, [code, temporaries] {
        CommandAction::instance()->executeGeneratedCode(code, temporaries);
    });
}

void OrvikSymbolWindow::applyWithTarget(const QString& target) {
    QString error;
    // The code must be generated before resetManagePanel discards the edits it is made from. On an
    // error the method returns before the reset, so the user keeps the edits and can correct them.
    const QString code = generateApplyCode(target, &error);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Transformation Error"), error, QMessageBox::Ok);
        return;
    }
    resetManagePanel();
    if (!code.isEmpty()) runCode(code);
}

void OrvikSymbolWindow::applyOverwrite() {
    applyWithTarget(QString());
}

void OrvikSymbolWindow::applyCreateNew() {
    QString typed = m_model->symbolName();
    for (;;) {
        bool ok = false;
        typed = QInputDialog::getText(this, QStringLiteral("Create Symbol"),
                                      QStringLiteral("Enter symbol name"), QLineEdit::Normal, typed,
                                      &ok);
        // Cancelling or leaving the line empty ends the dialog without applying anything; the
        // edits stay pending.
        if (!ok || typed.isEmpty()) return;
        // The cleaning gets a copy, so that typed still holds the user's own text when the
        // question is asked again.
        QString cleaned = typed;
        const QString name = SymbolUtil::validSymbolName(cleaned);
        // A name that cleans to nothing would fall back to the symbol itself
        // and overwrite it: ask again instead.
        if (name.isEmpty()) continue;
        applyWithTarget(name);
        return;
    }
}

// Builds the statement that changes one column's type. Type 1 for column age of x gives x =
// dftype(move(x), META_TYPE_NUMBER, "age"); while a symbol with a single column leaves the name
// out. A newColumnName takes precedence over column, for a column that the preceding code has yet
// to create.
QString OrvikSymbolWindow::columnTypeCode(int newType, int column,
                                          const QString& newColumnName) const {
    // Indexed by the type number, so the order must match the column type values; the range check
    // below guards the access.
    static const char* const constants[] = {"META_TYPE_STRING", "META_TYPE_NUMBER",
                                            "META_TYPE_CATEGORY", "META_TYPE_DATE"};
    if (newType < 0 || newType > 3) return QString();
    const QString S = m_model->symbolName();
    QString code = QStringLiteral("%1 = dftype(move(%1), %2").arg(S, constants[newType]);
    if (!newColumnName.isEmpty())
        code += QStringLiteral(", ") + quoted(newColumnName);
    else if (m_model->columnCount() > 1)
        code += QStringLiteral(", ") + quoted(m_model->columnName(column));
    return code + QStringLiteral(");\n");
}

// Converts a column after the user picked a type in the Variables list. It builds code from the
// choice and the dialog's options and leaves the work to runCode, so the model still shows the old
// state throughout. Cancelling a dialog runs nothing.
void OrvikSymbolWindow::onUserChangedType(const QModelIndex& index, int newType) {
    if (isWindowModified()) {
        QMessageBox::critical(this, boxTitle(),
                              QStringLiteral("You have unsaved changes. They must be applied "
                                             "before the column type can be changed."));
        return;
    }
    const QModelIndex source = toSourceIndex(index);
    if (!source.isValid()) return;
    const int current = source.data(Qt::EditRole).toInt();
    if (current == newType || newType < 0 || newType > 3) return;
    // The conversions through dftype start from one of the known types 0 to 3. A conversion to a
    // date may start from a column of any other type.
    if (newType <= 2 && (current < 0 || current > 3)) return;
    // The column model lists the table's columns as its rows, so the source row is the table
    // column. The row of the unmapped index could be off when the list is sorted or filtered.
    const int column = source.row();
    const QString S = m_model->symbolName();
    const QString R = columnRef(S, m_model->columnName(column));
    // Existing names are handed to the dialog, so that a new column does not take one of them.
    QStringList reserved;
    for (int c = 0; c < m_model->columnCount(); ++c) reserved << m_model->columnName(c);

    QString code;
    if (newType <= 2) {
        NumericSettingsDialog dialog(this);
        dialog.setReservedNames(reserved);
        dialog.columnOptionsWidget()->show();
        dialog.buttonBox()->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
        dialog.buttonBox()
            ->button(QDialogButtonBox::Apply)
            ->setText(QStringLiteral("&Apply Conversion"));
        if (dialog.exec() != QDialog::Accepted) return;
        if (dialog.createNewColumn()) {
            // Appends a copy of the column, names it and then converts the copy, so the original
            // keeps its type. columnCount is still the old count, as nothing has run yet: with 4
            // columns the copy is number 5, hence the + 1.
            code += QStringLiteral("%1 = %1~%2;\n").arg(S, R);
            code += QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
                        .arg(S, quoted(dialog.newColumnName()))
                        .arg(m_model->columnCount() + 1);
            code += columnTypeCode(newType, column, dialog.newColumnName());
        } else {
            code += columnTypeCode(newType, column, QString());
        }
    }
    if (newType == DateColumn) {
        std::vector<std::string> values;
        // At most the first 100 rows are used as a sample, in the text form the table displays.
        // The guess merely fills in the dialog's format; the user's final format goes into the
        // code.
        const int rows = qMin(m_model->rowCount(), 100);
        for (int r = 0; r < rows; ++r)
            values.push_back(
                m_model->index(r, column).data(Qt::DisplayRole).toString().toStdString());
        const QString guessed = QString::fromStdString(guess_date_formats(values, 0.0));
        DateFormatDialog dialog(guessed, this);
        dialog.setDisplayMode();
        dialog.setReservedNames(reserved);
        dialog.columnOptionsWidget()->show();
        dialog.buttonBox()->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
        dialog.buttonBox()
            ->button(QDialogButtonBox::Apply)
            ->setText(QStringLiteral("&Apply Conversion"));
        if (dialog.exec() != QDialog::Accepted) return;
        QString converted = QStringLiteral("asdate(") + R;
        // Without a format, asdate gets the column alone and no second argument.
        if (!dialog.format().isEmpty()) converted += QStringLiteral(", ") + quoted(dialog.format());
        converted += QLatin1Char(')');
        // A new column is joined on the right as number columnCount + 1 and then named. Otherwise
        // the result is assigned back to the column itself, as in x[., "day"] = asdate(x[.,
        // "day"]);
        if (dialog.createNewColumn()) {
            code += QStringLiteral("%1 = %1~%2;\n").arg(S, converted);
            code += QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
                        .arg(S, quoted(dialog.newColumnName()))
                        .arg(m_model->columnCount() + 1);
        } else {
            code += QStringLiteral("%1 = %2;\n").arg(R, converted);
        }
    }
    if (!code.trimmed().isEmpty()) runCode(code);
}

// Opens the dialog that fits the column type and stores its result in the given model. It uses no
// state of a window, which lets the columns view hold it as a plain function. True means the model
// was given a new format or mapping, false that it was left alone.
bool OrvikSymbolWindow::editColumnProperties(QWidget* parent, AbstractSymbolModel* model,
                                             int column, int type) {
    if (type == DateColumn) {
        DateFormatDialog dialog(model->columnDateFormat(column), parent);
        if (model->hasSymbolData()) dialog.setDisplayMode();
        if (dialog.exec() != QDialog::Accepted) return false;
        // Accepting the dialog with the same format counts as no change, so no edit is set for it.
        if (dialog.format() == model->columnDateFormat(column)) return false;
        model->setColumnDateFormat(column, dialog.format());
        return true;
    }
    // Text and category columns share the mapping dialog. Other types, numbers among them, have no
    // properties to edit here and fall through to false.
    if (type == StringColumn || type == CategoryColumn) {
        CategorySettingsDialog dialog(model, column, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        model->setColumnMapping(column, dialog.columnMapping());
        return true;
    }
    return false;
}
