/*
 * Shows a symbol's cells in a table and turns keys, menu choices and editor results into changes
 * of the source model. The view works on indexes of whatever model it displays, often a proxy, so
 * toSource() maps them before the source model is asked or changed. Cell writes from paste, delete
 * and the delegate gather in m_group between beginPasteMacro() and endPasteMacro(), which hands
 * them to the undo stack as one step. Signals of the source model drive the edit triggers and the
 * column widths, while selection changes go back to it as highlighted columns.
 */
#include "data/orviktableview.h"

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "common/qtooltipper.h"
#include "data/orviktableheaderview.h"
#include "data/orviktablemodel.h"
#include "data/symboleditdelegate.h"
#include "data/symbolmodifycommand.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"

namespace {

// Caps the width asked for by cell text, so one long text can't push its neighbours out of view.
// checkColumnSizing() lets a wider header exceed it.
constexpr int MaxCellHintWidth = 300;

// QMenu draws what follows the tab as the shortcut column. The text registers no shortcut; the
// keys themselves are handled in event().
QString menuText(const QString& text, const QString& keys) {
    return text + QLatin1Char('\t') + keys;
}

} // namespace

// The order matters: setModel() creates the selection model, so the selectionChanged connection
// has to follow it. A later setModel() would bring a new selection model without that connection.
OrvikTableView::OrvikTableView(OrvikTableModel* sourceModel, QAbstractItemModel* viewModel,
                               QWidget* parent)
    : QTableView(parent), m_sourceModel(sourceModel) {
    auto* header = new OrvikTableHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    header->setCascadingSectionResizes(true);
    // Columns are sized to the rows in view, never to rows read beyond it.
    header->setResizeContentsPrecision(0);
    setWordWrap(false);
    setSortingEnabled(false);
    setModel(viewModel);
    // The delegate finds this view through its parent() and sends finished edits to editCell().
    // With another parent it would write to the model directly, past the undo stack.
    setItemDelegate(new SymbolEditDelegate(this));
    // A cell shows its text as a tool tip only when it does not fit.
    viewport()->installEventFilter(new QToolTipper(this));
    if (sourceModel) {
        connect(sourceModel, &OrvikTableModel::focusModelIndex, this,
                [this](const QModelIndex& index) { setCurrentIndex(index); });
        connect(sourceModel, &OrvikTableModel::showStatusMessage, this,
                &OrvikTableView::showStatusMessage);
        connect(sourceModel, &OrvikTableModel::captionChanged, this,
                &OrvikTableView::captionChanged);
        connect(sourceModel, &OrvikTableModel::symbolTypeChanged, this,
                &OrvikTableView::symbolTypeChanged);
        connect(sourceModel, &OrvikTableModel::stateChanged, this, &OrvikTableView::stateChanged);
        connect(sourceModel, &OrvikTableModel::symbolTypeChanged, this,
                &OrvikTableView::handleSymbolLoaded);
        connect(sourceModel, &QAbstractItemModel::dataChanged, this,
                &OrvikTableView::checkColumnSizing);
    }
    setFocusPolicy(Qt::WheelFocus);
    // Copy and paste count on one rectangular block: copying puts a tab between neighbouring
    // indexes of a row, and pasting starts at the block's top-left cell.
    setSelectionMode(ContiguousSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvikTableView::showContextMenu);
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &OrvikTableView::onSelectionChanged);
    applyPreferences();
    // The model may have loaded its symbol before the connections above existed, so the handler is
    // called once by hand. Without a symbol it gets -1, which leaves the grid read-only.
    const SymbolView* shown = sourceModel ? sourceModel->symbolView() : nullptr;
    handleSymbolLoaded(shown ? int(shown->type) : -1);
}

// The menu is created without a parent, and m_group is non-null here only when a group was begun
// and not ended. Neither has another owner.
OrvikTableView::~OrvikTableView() {
    delete m_contextMenu;
    delete m_group;
}

// Without a proxy the view shows the source model itself, and the index is already a source index.
// Callers test the result with isValid() or check its column before use.
QModelIndex OrvikTableView::toSource(const QModelIndex& viewIndex) const {
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model()))
        return proxy->mapToSource(viewIndex);
    return viewIndex;
}

// Three symbol types get edit triggers and the others get none. isEditable() reads these triggers,
// so paste, the Delete key and the menu's enabled states follow from this choice too.
void OrvikTableView::handleSymbolLoaded(int symbolType) {
    EditTriggers triggers = NoEditTriggers;
    if (symbolType == 6 || symbolType == 16 || symbolType == 17)
        triggers = DoubleClicked | AnyKeyPressed;
    setEditTriggers(triggers);
    m_savedEditTriggers = triggers;
}

// A call while a group is open joins that group. Calls are not counted, so the first
// endPasteMacro() closes it.
void OrvikTableView::beginPasteMacro() {
    if (!m_group) m_group = new QUndoCommand(tr("Paste from view"));
}

void OrvikTableView::endPasteMacro() {
    QUndoCommand* group = m_group;
    // Cleared before the push, because QUndoStack::push() runs the command's redo() at once. An
    // edit started from there must not join a group that is already handed over.
    m_group = nullptr;
    if (group) pushGroup(group);
}

// Takes ownership of the group: the stack keeps it, or it is deleted here when no cell command
// joined it. An empty group on the stack would be an undo step with no visible effect.
void OrvikTableView::pushGroup(QUndoCommand* group) {
    if (group->childCount() > 0)
        m_undoStack.push(group);
    else
        delete group;
}

// Returns false when there is no source model, the index maps to no source cell, or no command
// came back.
bool OrvikTableView::editCell(const QModelIndex& viewIndex, const QVariant& value) {
    if (!m_sourceModel) return false;
    const QModelIndex source = toSource(viewIndex);
    if (!source.isValid()) return false;
    SymbolModifyCommand* command =
        SymbolModifyCommand::editCell(m_sourceModel, source.row(), source.column(), value, m_group);
    // With a group open the command is left to it, and pushing it here as well would give it two
    // owners.
    if (command && !m_group) m_undoStack.push(command);
    return command != nullptr;
}

// Undo and redo call this first, so that no open editor stays over a cell whose value is about to
// change.
void OrvikTableView::cancelEditing() {
    if (state() == EditingState) closePersistentEditor(currentIndex());
}

void OrvikTableView::undo() {
    cancelEditing();
    if (m_undoStack.canUndo())
        m_undoStack.undo();
    else
        emit showStatusMessage(tr("Can not undo"));
}

void OrvikTableView::redo() {
    cancelEditing();
    if (m_undoStack.canRedo())
        m_undoStack.redo();
    else
        emit showStatusMessage(tr("Can not redo"));
}

void OrvikTableView::copySelectionToClipboard() {
    if (!selectionModel()) return;
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) return;
    // The selection model promises no order, so the indexes are sorted by row and then by column
    // before the text is joined.
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int previousRow = indexes.first().row();
    for (int i = 0; i < indexes.size(); ++i) {
        const QModelIndex& index = indexes.at(i);
        // Separators go in front of a cell, so the text ends without one. For a block of two rows
        // and two columns the result is a, tab, b, newline, c, tab, d.
        if (index.row() != previousRow)
            text += QLatin1Char('\n');
        else if (i > 0)
            text += QLatin1Char('\t');
        previousRow = index.row();
        text += index.data(OrvikTableModel::CopyTextRole).toString();
    }
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Writes the clipboard text from the top-left selected cell on, whatever the size of the
// selection. Cells that would fall outside the grid are dropped: with 7 rows and a start at row 5,
// three lines fill rows 5 and 6 and the third is ignored.
void OrvikTableView::pasteClipboard() {
    if (!isEditable() || !m_sourceModel || !selectionModel()) return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // The top-left cell of the (contiguous) selection.
    int r0 = selected.first().row();
    int c0 = selected.first().column();
    for (const QModelIndex& index : selected) {
        r0 = std::min(r0, index.row());
        c0 = std::min(c0, index.column());
    }
    const int rows = model()->rowCount();
    const int cols = model()->columnCount();
    // \R takes a carriage return and line feed as one break. Empty lines are skipped, so a final
    // line break, as spreadsheets add it, yields no extra row.
    const QStringList lines = QGuiApplication::clipboard()->text().split(
        QRegularExpression(QStringLiteral("\\R")), Qt::SkipEmptyParts);
    beginPasteMacro();
    m_pasting = true;
    for (int i = 0; i < lines.size() && r0 + i < rows; ++i) {
        // Empty fields are kept here, unlike empty lines, so the fields after them stay in their
        // own columns.
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && c0 + j < cols; ++j)
            editCell(model()->index(r0 + i, c0 + j), fields.at(j).trimmed());
    }
    // Reset before the group is pushed and the model refreshed: checkColumnSizing() returns early
    // while the flag is set and would miss the changes they report.
    m_pasting = false;
    endPasteMacro();
    m_sourceModel->refreshData();
}

// Writes 0 into each selected cell and sets its column to the Decimal format. The writes share one
// group, so a single undo brings the whole block back.
void OrvikTableView::deleteSelection() {
    if (!m_sourceModel || !selectionModel()) return;
    beginPasteMacro();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        const QModelIndex source = toSource(index);
        if (!source.isValid()) continue;
        m_sourceModel->setColumnFormat(source.column(), Decimal);
        SymbolModifyCommand::writeCell(m_sourceModel, source.row(), source.column(), 0, m_group);
    }
    endPasteMacro();
}

// Formats belong to columns, so a selection counts by the columns it touches. With nothing
// selected, the first row is selected for a moment to stand for every column. A precision of 0 or
// less leaves the columns' precision as it was.
void OrvikTableView::setCellFormat(int kind, int precision) {
    if (!m_sourceModel || !selectionModel() || !model()) return;
    QModelIndexList selected = selectionModel()->selectedIndexes();
    const bool wholeRow = selected.isEmpty();
    if (wholeRow && model()->rowCount() > 0 && model()->columnCount() > 0) {
        selectionModel()->select(
            QItemSelection(model()->index(0, 0), model()->index(0, model()->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        selected = selectionModel()->selectedIndexes();
    }
    // Silenced on both sides: each column's own change would cost the proxy
    // a pass over every row; one repaint of the whole table follows.
    const bool wasBlocked = model()->blockSignals(true);
    const bool sourceWasBlocked = m_sourceModel->blockSignals(true);
    QSet<int> done;
    for (const QModelIndex& index : qAsConst(selected)) {
        const int column = toSource(index).column();
        // A block of 500 rows and 2 columns gives 1000 indexes but needs only two format changes.
        // A column of -1 means the index has no source cell.
        if (column < 0 || done.contains(column)) continue;
        done.insert(column);
        m_sourceModel->setColumnFormat(column, qint8(kind));
        if (precision > 0) m_sourceModel->setColumnPrecision(column, precision);
    }
    // The earlier states are put back rather than plain false, so a block set by a caller stays in
    // force. This has to precede refreshData(), whose signals must reach the view.
    m_sourceModel->blockSignals(sourceWasBlocked);
    model()->blockSignals(wasBlocked);
    if (wholeRow) selectionModel()->clearSelection();
    m_sourceModel->refreshData();
}

// Gives every column of the source model the stored precision and format. Unlike setCellFormat(),
// it passes on a precision of 0 too. A string symbol takes the Character format whatever the
// preference says.
void OrvikTableView::applyPreferences() {
    if (!m_sourceModel || !m_sourceModel->symbolView() || !model()) return;
    const PreferencesData& preferences = PreferencesData::instance();
    const int precision = preferences.value(PreferencesData::MtxPrecision, 0).toInt();
    int kind = preferences.value(PreferencesData::MtxFormat, 0).toInt();
    if (m_sourceModel->isStringSymbol()) kind = Character;
    const bool wasBlocked = model()->blockSignals(true);
    const bool sourceWasBlocked = m_sourceModel->blockSignals(true);
    for (int c = 0; c < m_sourceModel->columnCount(); ++c) {
        m_sourceModel->setColumnPrecision(c, precision);
        m_sourceModel->setColumnFormat(c, kind);
    }
    m_sourceModel->blockSignals(sourceWasBlocked);
    model()->blockSignals(wasBlocked);
    m_sourceModel->refreshData();
}

void OrvikTableView::checkColumnSizing(const QModelIndex& topLeft, const QModelIndex&,
                                       const QVector<int>& roles) {
    // A view not yet shown has no columns in view: its viewport's size is
    // not the one it will have, and measuring would read up to 1000 rows per
    // column for nothing.
    if (!m_sourceModel || m_pasting || !isVisible() || topLeft.column() != 0) return;
    // A highlight repaint changes no text: nothing to measure again.
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)) return;
    const int width = viewport()->width();
    const int offset = horizontalHeader()->offset();
    for (int c = 0; c < m_sourceModel->columnCount(); ++c) {
        // Read afresh for each column, since widening one column moves those to its right.
        // Subtracting the scroll offset turns the position into a viewport coordinate.
        const int p = horizontalHeader()->sectionPosition(c) - offset;
        const int s = horizontalHeader()->sectionSize(c);
        // A column cut off at the left edge is skipped, while the first one that reaches past the
        // right edge ends the loop.
        if (p < 0) continue;
        if (p + s > width) break;
        // The cap applies to cell text alone. A cell hint of 420 becomes 300; a header hint of 340
        // then raises it to 340, and the default section size is the lower bound. With a header
        // hint of 80 the result would stay 300.
        const int hint = std::max(std::min(sizeHintForColumn(c), MaxCellHintWidth),
                                  horizontalHeader()->sectionSizeHint(c));
        setColumnWidth(c, std::max(horizontalHeader()->defaultSectionSize(), hint));
    }
}

// Sets each row and column one by one, so the cost grows with the row count. The widths of columns
// in view last until checkColumnSizing() next measures them.
void OrvikTableView::changeCellSize(int width, int height) {
    if (!m_sourceModel) return;
    for (int r = 0; r < m_sourceModel->rowCount(); ++r) setRowHeight(r, height);
    for (int c = 0; c < m_sourceModel->columnCount(); ++c) setColumnWidth(c, width);
}

// Closes an editor left open on the old cell, then reports the new cell's value in brackets as a
// status message.
void OrvikTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    closePersistentEditor(previous);
    if (current.isValid()) {
        const QVariant value = current.data(Qt::EditRole);
        const QModelIndex source = toSource(current);
        // A date cell holds seconds since 1970, a dataframe's text or
        // category cell the key of its label: each is named as the grid
        // shows it (a date in its column's format, a text by its label).
        const int type =
            m_sourceModel && source.isValid() ? m_sourceModel->columnType(source.column()) : -1;
        const bool dataframe = m_sourceModel && m_sourceModel->symbolView() &&
                               m_sourceModel->symbolView()->isDataframe;
        const bool shown =
            type == DateColumn || (dataframe && (type == StringColumn || type == CategoryColumn));
        // Numbers are written with up to 15 significant digits, which hides binary rounding: 0.1 +
        // 0.2 appears as [0.3].
        const QString text = shown ? current.data(Qt::DisplayRole).toString()
                             : m_sourceModel && m_sourceModel->isStringSymbol()
                                 ? value.toString()
                                 : QString::number(value.toDouble(), 'g', 15);
        emit showStatusMessage(QStringLiteral("[%1]").arg(text));
    }
    QTableView::currentChanged(current, previous);
}

// Selected cells are reduced to the set of their source columns, which the model highlights.
// Several cells of one column therefore still count as a single column, and its header text is
// announced.
void OrvikTableView::onSelectionChanged(const QItemSelection&, const QItemSelection&) {
    if (!m_sourceModel) return;
    QSet<int> columns;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        const QModelIndex source = toSource(index);
        if (source.isValid()) columns.insert(source.column());
    }
    if (columns.isEmpty()) {
        m_sourceModel->clearHighlight();
        return;
    }
    m_sourceModel->setHighlightedColumns(columns);
    if (columns.size() == 1)
        emit singleColumnSelected(
            m_sourceModel->headerData(*columns.cbegin(), Qt::Horizontal).toString());
}

// popup() returns while the menu is still open, so the menu lives in a member and is replaced at
// the next request. Building it anew also takes the enabled states from the current selection,
// clipboard and undo stack.
void OrvikTableView::showContextMenu(const QPoint& pos) {
    delete m_contextMenu;
    m_contextMenu = new QMenu(tr("View"));
    const bool hasSelection = selectionModel() && selectionModel()->hasSelection();
    QAction* copy = m_contextMenu->addAction(
        IconFactory::icon(19),
        menuText(tr("Copy"), keySequenceText(QStringLiteral("Ctrl+C"), QKeySequence::NativeText)),
        this, &OrvikTableView::copySelectionToClipboard);
    copy->setEnabled(hasSelection);
    QAction* paste = m_contextMenu->addAction(
        IconFactory::icon(21),
        menuText(tr("Paste"), keySequenceText(QStringLiteral("Ctrl+V"), QKeySequence::NativeText)),
        this, &OrvikTableView::pasteClipboard);
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty() && isEditable());
    m_contextMenu->addSeparator();
    // The keys the grid takes for them (its key handling), not the
    // keyboard's own Undo and Redo keys, which few keyboards have.
    QAction* undoAction = m_contextMenu->addAction(
        IconFactory::icon(33),
        menuText(tr("&Undo"), keySequenceText(QStringLiteral("Ctrl+Z"), QKeySequence::NativeText)),
        this, &OrvikTableView::undo);
    undoAction->setEnabled(m_undoStack.canUndo() && isEditable());
    QAction* redoAction = m_contextMenu->addAction(
        IconFactory::icon(32),
        menuText(tr("&Redo"), keySequenceText(QStringLiteral("Ctrl+Y"), QKeySequence::NativeText)),
        this, &OrvikTableView::redo);
    redoAction->setEnabled(m_undoStack.canRedo() && isEditable());
    m_contextMenu->popup(viewport()->mapToGlobal(pos));
}

void OrvikTableView::focusInEvent(QFocusEvent* event) {
    emit receivingFocus();
    QTableView::focusInEvent(event);
}

// Keys are caught here rather than in keyPressEvent(), because QWidget::event() handles Tab as a
// focus change before keyPressEvent() would see it. Cases that break go on to the base class,
// which does its usual navigation and editing.
bool OrvikTableView::event(QEvent* event) {
    if (event->type() != QEvent::KeyPress || !model()) return QTableView::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // Accepting the event and returning true keeps the key from the parent widgets. In the returns
    // below, the comma runs the action first and then yields this result.
    const auto consume = [event] {
        event->accept();
        return true;
    };
    switch (key->key()) {
    case Qt::Key_Z:
        if (ctrl) return undo(), consume();
        break;
    case Qt::Key_Y:
        if (ctrl) return redo(), consume();
        break;
    case Qt::Key_C:
        if (ctrl) return copySelectionToClipboard(), consume();
        break;
    case Qt::Key_Copy:
        return copySelectionToClipboard(), consume();
    case Qt::Key_V:
        if (ctrl) return pasteClipboard(), consume();
        break;
    case Qt::Key_Paste:
        return pasteClipboard(), consume();
    case Qt::Key_Escape:
        // Escape works in two steps: with a selection it clears it, and without one it asks for
        // the window to close.
        if (!selectionModel() || !selectionModel()->hasSelection())
            emit requestClose();
        else
            clearSelection();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab with Ctrl or Shift is handed to whoever listens to navbarEventCaught, while a plain
        // Tab keeps its normal meaning in the table.
        if (ctrl || shift) {
            emit navbarEventCaught(event);
            return consume();
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Consumed: passed on, the key's control character would open an
        // editor over the cleared cells.
        if (isEditable()) return deleteSelection(), consume();
        break;
    case Qt::Key_Up:
        if (ctrl && m_sourceModel) return m_sourceModel->nextPlane(), consume();
        break;
    case Qt::Key_Down:
        if (ctrl && m_sourceModel) return m_sourceModel->previousPlane(), consume();
        break;
    default:
        break;
    }
    return QTableView::event(event);
}
