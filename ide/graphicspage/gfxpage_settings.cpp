// The "Graph Settings" dock: its two trees, their rows and editors, text
// edits by keys, and every change applied at once to the graph, shape, text
// box or canvas shown.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <cmath>

#include "canvas/gfx3dwindow.h"
#include "canvas/gfxwindow2d.h"
#include "canvasbase/graphicsutil.h"
#include "container/graphicscontainer.h"
#include "canvasbase/iconfactory.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "common/doubleslider.h"
#include "common/wheelguard.h"
#include "graphicspage/contourcolordialog.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphsettingsdelegate.h"
#include "graphicspage/graphsettingswidget.h"
#include "graphicspage/htmleditorwidget.h"
#include "graphicspage/settingroles.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"

namespace {
// Rows whose value is a number: typed text must read as one.
bool isNumberField(int field) {
    // Decides which rows validateSettingText holds to a finite number. A field not listed here
    // falls to false, so its text is accepted unless that method has a case of its own for it, as
    // it has for the curve line width and the symbol width.
    switch (field) {
    case GfxWindow::XAxisRangeMin:
    case GfxWindow::XAxisRangeMax:
    case GfxWindow::YAxisRangeMin:
    case GfxWindow::YAxisRangeMax:
    case GfxWindow::ZAxisRangeMin:
    case GfxWindow::ZAxisRangeMax:
    case GfxWindow::SceneWidth:
    case GfxWindow::SceneHeight:
    case GfxWindow::SceneDPI:
    case GfxWindow::LegendBorderWidth:
    case GfxWindow::XAxisLineWidth:
    case GfxWindow::XAxisGridLineWidth:
    case GfxWindow::XAxisMinorGridLineWidth:
    case GfxWindow::YAxisLineWidth:
    case GfxWindow::YAxisGridLineWidth:
    case GfxWindow::YAxisMinorGridLineWidth:
    case GfxWindow::CurveSymbolLineWidth:
    case GfxWindow::CurveBarWidth:
    case GfxWindow::CurveJitterRange:
    case GfxWindow::CurveBoxGroupSpacing:
    case GfxWindow::ZLevelCount:
    case GfxWindow::BorderWidth:
    case GfxWindow::ArrowStartSize:
    case GfxWindow::ArrowEndSize:
        return true;
    default:
        return false;
    }
}

// A record's font without a family name stays the default font; Qt would
// say so on the console for every such row.
void readFont(QFont& font, const QString& text) {
    // QFont::toString writes a comma-separated list that starts with the family. "Arial,10" yields
    // "Arial" and is parsed, while ",10" or an empty text yields nothing and leaves the caller's
    // font as it came in.
    if (!text.section(QLatin1Char(','), 0, 0).isEmpty()) font.fromString(text);
}

// Wraps an editor in a 24 pixel high box so that it keeps its own size at the left of the cell.
// The editor must stay the first item of the box's layout, because settingEditor finds it there.
// The layout makes the editor a child of the box, and the tree owns the box once setItemWidget has
// taken it.
QWidget* editorContainer(QWidget* editor, int margin) {
    auto* box = new QWidget;
    box->setFixedHeight(24);
    auto* layout = new QHBoxLayout(box);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(editor, 0, Qt::AlignLeft);
    return box;
}
} // namespace

// The span is set after the row has joined the tree, since Qt keeps it in the view and a row
// without a view has nowhere to record it.
void addSettingGroups(QTreeWidget* tree, const QList<QTreeWidgetItem*>& rows) {
    for (QTreeWidgetItem* row : rows) {
        tree->addTopLevelItem(row);
        row->setFirstColumnSpanned(true);
    }
}

// Builds a tree whose edits are started by this page: the view's own triggers are off, and a
// double click or a key caught by the event filter leads to startGraphSettingsEdit. A change of
// the current cell ends the edit through checkGraphSettingsEdit.
GraphSettingsWidget* GfxPage::newSettingsTree() {
    auto* tree = new GraphSettingsWidget;
    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("Field"), tr("Value")});
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the tree is passed as the parent and
    // deletes it.
    tree->setItemDelegate(new GraphSettingsDelegate(tree));
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &GfxPage::startGraphSettingsEdit);
    connect(tree, &QTreeWidget::currentItemChanged, this, &GfxPage::checkGraphSettingsEdit);
    return tree;
}

// A group row gets no SettingFieldRole here, and an unset role reads as 0 through toInt. Its
// children carry the settings, and settingItemForEditor searches those children alone.
QTreeWidgetItem* GfxPage::createGroupRow(const QString& label) {
    auto* row = new QTreeWidgetItem(QStringList{label});
    const QBrush grey(QColor(QStringLiteral("#cccccc")));
    row->setBackground(0, grey);
    row->setBackground(1, grey);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    return row;
}

// The row's identity is split over two columns: the field sits in column 0, the index and the
// combo offset in column 1. The index tells apart rows with the same field, such as those of
// several curves. A new row is a plain text row, and the attach methods take the editable flag
// away when they put a widget in the cell.
QTreeWidgetItem* GfxPage::createSettingRow(const QString& label, int field, const int& index) {
    auto* row = new QTreeWidgetItem(QStringList{label});
    row->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    row->setData(0, SettingFieldRole, field);
    row->setData(1, SettingIndexRole, index);
    row->setData(1, SettingComboOffsetRole, 0);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    return row;
}

// A font row is not editable as text, yet it still answers a double click or Enter:
// startGraphSettingsEdit looks the field up under FontRow before it tests the editable flag.
QTreeWidgetItem* GfxPage::createFontRow(const QString& label, int field, const int& index) {
    QTreeWidgetItem* row = createSettingRow(label, field, index);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    // The map goes from kind to field and holds many fields under one kind. The kind therefore
    // belongs to the field, and rows that share a field must all use the same sort of editor.
    m_rowKinds.insert(FontRow, field);
    return row;
}

// Carries field 0 and index 0 like an ordinary row, so code that reads the roles needs no special
// case. SettingSeparatorRole marks it as a separator, and it can be neither selected nor edited.
QTreeWidgetItem* GfxPage::createSeparatorRow() {
    auto* row = new QTreeWidgetItem;
    row->setData(0, SettingFieldRole, 0);
    row->setData(1, SettingIndexRole, 0);
    row->setData(1, SettingComboOffsetRole, 0);
    row->setData(0, SettingSeparatorRole, true);
    row->setFlags(row->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
    return row;
}

void GfxPage::attachColorEditor(QTreeWidgetItem* row) {
    // The row must already be in a tree, because the editor is handed to that tree and not to the
    // item. A row that has not been added yet is left as it is, without an editor and without an
    // entry in m_rowKinds. The other attach methods follow the same rule.
    if (!row || !row->treeWidget()) return;
    auto* button = new QPushButton;
    connect(button, &QPushButton::clicked, this, &GfxPage::selectSettingsColor);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    m_rowKinds.insert(ColorRow, row->data(0, SettingFieldRole).toInt());
    row->treeWidget()->setItemWidget(row, 1, editorContainer(button, 2));
}

void GfxPage::attachSliderEditor(QTreeWidgetItem* row, int minimum, int maximum, int divisor) {
    if (!row || !row->treeWidget()) return;
    auto* slider = new DoubleSlider(Qt::Horizontal);
    // Without tracking, valueChanged comes when the handle is released and not at each step of a
    // drag, so one drag applies one change to the graph.
    slider->setTracking(false);
    slider->setRange(minimum, maximum);
    slider->setDivisor(divisor);
    connect(slider, &QSlider::valueChanged, this, &GfxPage::applySliderSettingChange);
    passWheelToRows(slider);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    m_rowKinds.insert(SliderRow, row->data(0, SettingFieldRole).toInt());
    row->treeWidget()->setItemWidget(row, 1, editorContainer(slider, 2));
}

void GfxPage::attachCheckEditor(QTreeWidgetItem* row) {
    if (!row || !row->treeWidget()) return;
    auto* check = new QCheckBox;
    // The clicked signal comes from the user, not from setChecked. That is why setSettingValue can
    // set the box without blocking signals and without sending the value back to the graph.
    connect(check, &QCheckBox::clicked, this, &GfxPage::applyBoolSettingsChange);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    m_rowKinds.insert(CheckRow, row->data(0, SettingFieldRole).toInt());
    row->treeWidget()->setItemWidget(row, 1, editorContainer(check, 0));
}

// With an empty option list the row is taken out of its tree and deleted, so the caller must not
// use its pointer after the call. Rows under a group and top-level rows need different calls to be
// removed.
void GfxPage::attachComboEditor(QTreeWidgetItem* row, const QStringList& options) {
    if (!row || !row->treeWidget()) return;
    if (options.isEmpty()) {
        // A choice without options is no row at all.
        if (QTreeWidgetItem* parent = row->parent())
            delete parent->takeChild(parent->indexOfChild(row));
        else
            delete row->treeWidget()->takeTopLevelItem(row->treeWidget()->indexOfTopLevelItem(row));
        return;
    }
    auto* combo = new QComboBox;
    // Sized to its entries when first shown: the entries never change, and
    // the policy that follows every change makes the combo's popup at once,
    // a third of the time a graph's rows take to build.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    combo->addItems(options);
    combo->setFixedHeight(23);
    // The activated signal follows a choice made by the user, also when the same entry is chosen
    // again. A change of index from code does not send it.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            &GfxPage::applyComboSettingChange);
    passWheelToRows(combo);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    m_rowKinds.insert(ComboRow, row->data(0, SettingFieldRole).toInt());
    row->treeWidget()->setItemWidget(row, 1, editorContainer(combo, 0));
}

// Undoes editorContainer: from the cell's box to its layout to the first widget in it. The result
// is null for a text row, also while its line edit is open, because that line edit sits in the
// cell without a box.
QWidget* GfxPage::settingEditor(QTreeWidgetItem* row) const {
    if (!row || !row->treeWidget()) return nullptr;
    QWidget* box = row->treeWidget()->itemWidget(row, 1);
    auto* layout = box ? qobject_cast<QHBoxLayout*>(box->layout()) : nullptr;
    QLayoutItem* first = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    return first ? first->widget() : nullptr;
}

// Finds the row by comparing the editor with that of each child of each group, so it sees two
// levels of the current tree and nothing in the other tree. With a null editor the widget that has
// the focus is looked up instead.
QTreeWidgetItem* GfxPage::settingItemForEditor(QWidget* editor) const {
    if (!editor) editor = QApplication::focusWidget();
    if (!editor || !m_currentTree) return nullptr;
    for (int i = 0; i < m_currentTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = m_currentTree->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j)
            if (settingEditor(group->child(j)) == editor) return group->child(j);
    }
    return nullptr;
}

// Returns the first match in tree order, or null. A top-level row matches by its field alone, and
// its index is not compared. For a child the index counts too if one is given: field F with index
// 2 passes over the F rows with index 0 and 1.
QTreeWidgetItem* GfxPage::findSettingItem(int field, const int* index) const {
    if (!m_currentTree) return nullptr;
    // A missing index becomes -1, which the test below reads as any index, so the first row with
    // the field is taken.
    const int wanted = index ? *index : -1;
    for (int i = 0; i < m_currentTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_currentTree->topLevelItem(i);
        if (top->data(0, SettingFieldRole).toInt() == field) return top;
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            if (child->data(0, SettingFieldRole).toInt() == field &&
                (wanted < 0 || child->data(1, SettingIndexRole).toInt() == wanted))
                return child;
        }
    }
    return nullptr;
}

// Falls back to TextRow both for a field that is not in the map and for a kind that sorts after
// CheckRow. setSettingValue then shows the value as text in column 1.
int GfxPage::rowKind(int field) const {
    // The map is ordered by kind, so the first hit is the lowest kind.
    for (auto it = m_rowKinds.cbegin(); it != m_rowKinds.cend(); ++it)
        if (it.value() == field) return it.key() <= CheckRow ? it.key() : TextRow;
    return TextRow;
}

// Shows a value in its row and does not touch the graph, the opposite direction to
// applyGraphSetting. Callers that change a setting themselves, such as the colour and font
// dialogs, call both. A null value or a field without a row changes nothing.
void GfxPage::setSettingValue(int field, const QVariant& value, const int* index) {
    if (value.isNull()) return;
    QTreeWidgetItem* row = findSettingItem(field, index);
    if (!row) return;
    switch (rowKind(field)) {
    case SliderRow: {
        auto* slider = qobject_cast<DoubleSlider*>(settingEditor(row));
        if (!slider) return;
        // Without the block, valueChanged would run applySliderSettingChange and write the shown
        // value back to the graph as if the user had moved the slider.
        const QSignalBlocker block(slider);
        slider->setDoubleValue(value.toDouble());
        break;
    }
    case FontRow: {
        QFont font;
        readFont(font, value.toString());
        // The cell shows a short form such as "Arial 10", which drops weight and style. The full
        // text is kept under SettingFontRole, from which selectSettingsFont opens its dialog.
        row->setText(1, QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSize()));
        row->setData(1, SettingFontRole, value.toString());
        row->setToolTip(1, row->text(1));
        break;
    }
    case ComboRow: {
        auto* combo = qobject_cast<QComboBox*>(settingEditor(row));
        if (!combo) return;
        const QSignalBlocker block(combo);
        // The offset turns a stored value into a position in the list: with offset 1 the value 3
        // selects entry 2, and applyComboSettingChange adds the 1 again. A value just below the
        // offset gives -1, which leaves the combo without a selection.
        combo->setCurrentIndex(value.toInt() - row->data(1, SettingComboOffsetRole).toInt());
        combo->setToolTip(combo->currentText());
        break;
    }
    case ColorRow: {
        auto* button = qobject_cast<QPushButton*>(settingEditor(row));
        if (!button) return;
        if (value.toString().isEmpty()) {
            button->setIcon(IconFactory::icon(66));
            button->setToolTip(tr("Sync'd with a different value"));
        } else {
            const QString name = QColor(value.toString()).name(QColor::HexArgb);
            button->setIcon(QIcon());
            // The style sheet is also where the button keeps its colour. selectSettingsColor
            // searches it for "background-color: " and takes everything after that as the colour
            // name, so the name must stay last and the marker must be spelled the same in both
            // places.
            button->setStyleSheet(QStringLiteral("border: 1px solid #000; background-color: ") +
                                  name);
            button->setToolTip(name);
        }
        break;
    }
    case HtmlRow:
        // The HTML editor sits in column 0 without a container box, so it is fetched from the tree
        // directly and not through settingEditor.
        if (auto* editor = qobject_cast<HtmlEditorWidget*>(row->treeWidget()->itemWidget(row, 0)))
            editor->setText(value.toString());
        break;
    case CheckRow: {
        auto* check = qobject_cast<QCheckBox*>(settingEditor(row));
        if (!check) return;
        check->setChecked(value.toBool());
        break;
    }
    default: {
        // A number the graph computed (an axis's range, the canvas's dots
        // per inch) shows with seven significant digits, not a double's
        // fifteen or more.
        const bool real =
            value.userType() == QMetaType::Double || value.userType() == QMetaType::Float;
        // For example 2.718281828 shows as 2.718282 and 96.0 as 96, while 12345678.0 turns to
        // 1.234568e+07. Integers and strings keep their own text.
        const QString text = real ? QString::number(value.toDouble(), 'g', 7) : value.toString();
        row->setText(1, text);
        row->setToolTip(1, text);
        break;
    }
    }
}

// Checks typed text before finishGraphSettingsEdit applies it. The contour label precision and the
// curve line width take whole numbers, so "2.5" is refused. The symbol width must also be at least
// 1. Number fields take any finite real, and for all other fields any text passes, an empty one
// included.
bool GfxPage::validateSettingText(int field, const QString& text) const {
    bool ok = false;
    switch (field) {
    case GfxWindow::ContourLabelsPrecision:
    case GfxWindow::CurveLineWidth:
        text.toInt(&ok);
        return ok;
    case GfxWindow::CurveSymbolWidth:
        return text.toInt(&ok) >= 1 && ok;
    default:
        break;
    }
    // A number row would take any other text as 0.
    if (isNumberField(field)) {
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value);
    }
    return true;
}

// For a 2D container the window comes from the item whose rows are shown, and a legend leads to
// the graph it belongs to. A shape or text box fails the cast and gives null, as does a canvas,
// whose rows have no owner. Callers must test the result.
GfxWindow* GfxPage::activeGfxWindow() const {
    GraphicsContainer* container = activeContainer();
    if (!container) return nullptr;
    if (container->is3D()) return container->surface();
    OVProxyWidget* owner = m_settingsOwner;
    if (owner && owner->itemType() == OVProxyWidget::LegendItem) owner = owner->graphProxyWidget();
    return owner ? qobject_cast<GfxWindow*>(owner->widget()) : nullptr;
}

// Sends one changed value to whatever the rows describe. A 3D container passes every field to its
// surface. In 2D the scene fields go to the view, and the others go to the owner's widget by its
// item type. A missing index counts as 0, and shapes and text boxes are not given the index at
// all.
void GfxPage::applyGraphSetting(int field, const QVariant& value, const int* index) {
    GraphicsContainer* container = activeContainer();
    if (!container) {
        showMessage(true, tr("No active graph to apply settings to."));
        return;
    }
    const int at = index ? *index : 0;
    const auto setting = GfxWindow::GraphSettingsField(field);
    if (container->is3D()) {
        if (Gfx3DWindow* surface = container->surface()) {
            surface->applySetting(setting, value, at);
            surface->loadGraph();
        }
        return;
    }
    OVGraphicsView* view = container->view();
    // This test stands before the owner test because canvas rows have no owner:
    // restoreGraphSettings sets it to null when a tree is rebuilt, and a scene field would be
    // dropped below.
    if (field >= GfxWindow::SceneFirstSetting && field <= GfxWindow::SceneLastSetting) {
        view->applySetting(setting, value);
        return;
    }
    OVProxyWidget* owner = m_settingsOwner;
    if (!owner || !owner->widget()) return;
    switch (owner->itemType()) {
    case OVProxyWidget::ShapeItem:
        if (auto* shape = qobject_cast<OVGraphShape*>(owner->widget()))
            shape->applySetting(setting, value);
        break;
    case OVProxyWidget::TextItem:
        if (auto* text = qobject_cast<OVGraphTextItem*>(owner->widget()))
            text->applySetting(setting, value);
        break;
    case OVProxyWidget::GraphItem:
        if (auto* window = qobject_cast<GfxWindow2D*>(owner->widget()))
            window->applySetting(setting, value, at);
        break;
    default:
        return;
    }
    // The window may have rebuilt its item; the owner is guarded.
    if (!m_settingsOwner) return;
    m_settingsOwner->update();
    if (view->scene()) view->scene()->update(m_settingsOwner->sceneBoundingRect());
    // With a null receiver this delivers the waiting layout requests of all objects now and not in
    // a later pass of the event loop, so updateGraphics runs after the changed item has been laid
    // out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->updateGraphics();
}

// The row is found through sender(), so this works as a slot and does nothing when called
// directly. The lookup covers m_currentTree, which must therefore be the tree the box is in. The
// slider, combo and colour slots rely on the same two things.
void GfxPage::applyBoolSettingsChange(bool enabled) {
    auto* check = qobject_cast<QCheckBox*>(sender());
    QTreeWidgetItem* row = check ? settingItemForEditor(check) : nullptr;
    if (!row) return;
    const int index = row->data(1, SettingIndexRole).toInt();
    applyGraphSetting(row->data(0, SettingFieldRole).toInt(), enabled, &index);
}

void GfxPage::applySliderSettingChange() {
    auto* slider = qobject_cast<DoubleSlider*>(sender());
    QTreeWidgetItem* row = slider ? settingItemForEditor(slider) : nullptr;
    if (!row) return;
    // The signal's own integer is the slider's raw position, so the scaled value is read from the
    // slider.
    const double value = slider->doubleValue();
    slider->setToolTip(QString::number(value, 'g', 6));
    const int index = row->data(1, SettingIndexRole).toInt();
    applyGraphSetting(row->data(0, SettingFieldRole).toInt(), value, &index);
}

// Turns the list position back into the setting's value: entry 2 with offset 1 is applied as 3,
// which setSettingValue would show as entry 2 again.
void GfxPage::applyComboSettingChange(int chosen) {
    auto* combo = qobject_cast<QComboBox*>(sender());
    QTreeWidgetItem* row = combo ? settingItemForEditor(combo) : nullptr;
    if (!row) return;
    combo->setToolTip(combo->currentText());
    const int index = row->data(1, SettingIndexRole).toInt();
    applyGraphSetting(row->data(0, SettingFieldRole).toInt(),
                      chosen + row->data(1, SettingComboOffsetRole).toInt(), &index);
}

void GfxPage::selectSettingsColor() {
    auto* button = qobject_cast<QPushButton*>(sender());
    QTreeWidgetItem* row = button ? settingItemForEditor(button) : nullptr;
    if (!row) return;
    const QString marker = QStringLiteral("background-color: ");
    const QString sheet = button->styleSheet();
    const int at = sheet.indexOf(marker);
    // A button that has had no colour set has no marker in its style sheet. An invalid colour then
    // goes to the dialog, which opens on its default.
    const QColor initial(at < 0 ? QString() : sheet.mid(at + marker.size()).trimmed());
    const QColor chosen = QColorDialog::getColor(initial, innerWindow(), tr("Select Color"),
                                                 QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and both the row and the graph stay as they
    // were.
    if (!chosen.isValid()) return;
    const int field = row->data(0, SettingFieldRole).toInt();
    const int index = row->data(1, SettingIndexRole).toInt();
    const QString name = chosen.name(QColor::HexArgb);
    setSettingValue(field, name, &index);
    applyGraphSetting(field, name, &index);
}

// A font row has no widget that could be the sender, so the row is taken from the tree's
// selection. startGraphSettingsEdit calls this for a double click or Enter, both of which act on a
// selected row.
void GfxPage::selectSettingsFont() {
    const QList<QTreeWidgetItem*> selected =
        m_currentTree ? m_currentTree->selectedItems() : QList<QTreeWidgetItem*>();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* row = selected.first();
    QFont initial;
    readFont(initial, row->data(1, SettingFontRole).toString());
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, initial, nullptr, QString());
    if (!accepted) return;
    const QString text = font.toString();
    row->setData(1, SettingFontRole, text);
    const int field = row->data(0, SettingFieldRole).toInt();
    const int index = row->data(1, SettingIndexRole).toInt();
    setSettingValue(field, text, &index);
    applyGraphSetting(field, text, &index);
}

// The colours are applied as one list after the dialog is accepted, so cancelling leaves the
// graph's levels alone. The window is null when a shape, a text box or the canvas is shown, and
// then no dialog opens.
void GfxPage::selectContourColors() {
    GfxWindow* window = activeGfxWindow();
    if (!window) return;
    ContourColorDialog dialog(window, innerWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    const int index = 0;
    applyGraphSetting(GfxWindow::ZLevelColors, dialog.colors(), &index);
}

void GfxPage::textItemEditingFinished() {
    auto* editor = qobject_cast<HtmlEditorWidget*>(sender());
    if (!editor) return;
    const int index = 0;
    applyGraphSetting(GfxWindow::TextContent, editor->text(), &index);
}

// The common entry for a double click and for keys. Column 0 holds labels and starts nothing, and
// a row switched off by setSettingRowEnabled is passed over. Font rows open their dialog, and rows
// with a widget in the cell stop at the editable test.
void GfxPage::startGraphSettingsEdit(QTreeWidgetItem* item, int column) {
    if (!item || column == 0 || !(item->flags() & Qt::ItemIsEnabled)) return;
    // The tree edited in is the current one, whichever was built last.
    if (auto* tree = qobject_cast<GraphSettingsWidget*>(item->treeWidget())) m_currentTree = tree;
    const int field = item->data(0, SettingFieldRole).toInt();
    if (m_rowKinds.values(FontRow).contains(field)) {
        selectSettingsFont();
        return;
    }
    QTreeWidget* tree = item->treeWidget();
    if (!(item->flags() & Qt::ItemIsEditable) || !tree) return;
    // The editor's cell becomes current first: the view moves the current
    // cell there when the editor takes the focus, which would end the edit
    // at once; another row's running edit ends here.
    tree->setCurrentItem(item, 1);
    // Must follow the change of the current cell: that change runs checkGraphSettingsEdit, which
    // has to find the previous row here to finish its edit and must not find the new one.
    m_editedItem = item;
    // Kept so that Escape or a refused text can put the old text back.
    m_editedPreviousText = item->text(1);
    tree->openPersistentEditor(item, 1);
    // The keys that follow go into the editor.
    if (auto* edit = qobject_cast<QLineEdit*>(tree->itemWidget(item, 1))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

// Any change of the current row ends a running edit, a move within the
// edited row too; the edit makes its own cell current before it starts.
void GfxPage::checkGraphSettingsEdit(QTreeWidgetItem*, QTreeWidgetItem*) {
    if (m_editedItem) finishGraphSettingsEdit();
}

// Ends the running edit and applies its text: the line edit's content goes into the cell, is
// checked there, and then either reaches the graph or gives way to the text from before the edit.
// Without a running edit it does nothing.
void GfxPage::finishGraphSettingsEdit() {
    QTreeWidgetItem* row = m_editedItem;
    if (!row) return;
    // Cleared before the editor is closed, so a change of the current row or a second call on the
    // way finds no running edit and returns.
    m_editedItem = nullptr;
    QTreeWidget* tree = row->treeWidget();
    // The typed text reaches column 1 before the editor goes.
    if (auto* edit = qobject_cast<QLineEdit*>(tree ? tree->itemWidget(row, 1) : nullptr))
        row->setText(1, edit->text());
    if (tree) tree->closePersistentEditor(row, 1);
    const int field = row->data(0, SettingFieldRole).toInt();
    const QString text = row->text(1);
    // A bound of a date axis is typed as a date and reaches the graph in
    // the record's units.
    if (field == GfxWindow::XAxisRangeMin || field == GfxWindow::XAxisRangeMax) {
        // For the X range the index picks one of two X axes, 0 or 1. With any other index the text
        // is treated as a plain number further down.
        const int k = row->data(1, SettingIndexRole).toInt();
        double date = 0;
        GfxWindow* window = activeGfxWindow();
        // The graph is asked for the text of the value 0: a text means that the axis shows dates,
        // an empty answer that it shows plain numbers. Only in the first case is the typed text
        // parsed as a date.
        if (window && (k == 0 || k == 1) &&
            !window->axisValueText(GraphicsUtil::X_AXIS_ALIGNMENTS.at(k), 0).isEmpty()) {
            if (!window->axisValueFromText(GraphicsUtil::X_AXIS_ALIGNMENTS.at(k), text, &date)) {
                row->setText(1, m_editedPreviousText);
                showMessage(true, tr("Invalid date"));
                return;
            }
            row->setToolTip(1, text);
            applyGraphSetting(field, date, &k);
            // Returns before the number check, which would refuse a date. The cell and its tooltip
            // keep the typed date, while the graph gets the converted number.
            return;
        }
    }
    // A refused text does not reach the graph, so after the reset the cell agrees with the graph
    // again.
    if (!validateSettingText(field, text)) {
        row->setText(1, m_editedPreviousText);
        showMessage(true, tr("Invalid value"));
        return;
    }
    const int index = row->data(1, SettingIndexRole).toInt();
    // The curve's group heading follows its label. An emptied label brings back the numbered name,
    // counted from 1: index 2 gives "Curve 3".
    if (field == GfxWindow::CurveLabel && row->parent())
        row->parent()->setText(0, text.isEmpty() ? tr("Curve %1").arg(index + 1) : text);
    row->setToolTip(1, text);
    // The graph receives the typed string, for number rows too, whereas sliders send a double and
    // check boxes a bool.
    applyGraphSetting(field, text, &index);
}

void GfxPage::cancelGraphSettingsEdit() {
    QTreeWidgetItem* row = m_editedItem;
    if (!row) return;
    m_editedItem = nullptr;
    if (QTreeWidget* tree = row->treeWidget()) tree->closePersistentEditor(row, 1);
    // Set after the editor is closed, so the old text stands whatever closing the editor may have
    // written into the cell.
    row->setText(1, m_editedPreviousText);
}

// Types the text of the key that started the running edit into its editor,
// over the text the editor holds selected. A key with Ctrl, Alt or Meta is
// a command, not text, and types nothing.
void GfxPage::typeStartingKey(const QKeyEvent* event) {
    // startGraphSettingsEdit may have refused the row or opened a font dialog, and then there is
    // no editor to type into.
    if (!m_editedItem) return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
    const QString text = event->text();
    // Keys such as Backspace or Tab carry a control character as their text, and arrow keys carry
    // none, so neither puts anything into the editor.
    if (text.isEmpty() || !text.at(0).isPrint()) return;
    QTreeWidget* tree = m_editedItem->treeWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(tree ? tree->itemWidget(m_editedItem, 1) : nullptr))
        edit->insert(text);
}

bool GfxPage::eventFilter(QObject* watched, QEvent* event) {
    // A settings tree that is being destroyed sends its last events as a
    // plain widget, which the cast turns away.
    auto* tree = qobject_cast<QTreeWidget*>(watched);
    if (tree && (tree == m_graphTree || tree == m_sceneTree)) {
        // Passes column 1, since startGraphSettingsEdit ignores column 0. With nothing selected,
        // the key starts no edit.
        auto startOnSelected = [this, tree] {
            const QList<QTreeWidgetItem*> selected = tree->selectedItems();
            if (!selected.isEmpty()) startGraphSettingsEdit(selected.first(), 1);
        };
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_editedItem) {
            cancelGraphSettingsEdit();
        } else if (event->type() == QEvent::KeyPress) {
            // Qt's codes for these keys equal ASCII, so the range tested below runs from the digit
            // 0 to the tilde. The 5 key (0x35) starts an edit, while space (0x20), minus (0x2D)
            // and the arrow keys, whose codes lie far above, do not.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_editedItem)
                    finishGraphSettingsEdit();
                else
                    startOnSelected();
            } else if (key >= 0x30 && key <= 0x7E && !m_editedItem) {
                startOnSelected();
                // The key that opened the editor is the first one typed into
                // it: it replaces the text that the editor selects. The tree
                // then only hands the focus to the editor.
                typeStartingKey(static_cast<QKeyEvent*>(event));
            }
        }
    }
    // The event is not consumed by the code above, so the base class gets it in every case, also
    // after it has started, finished or cancelled an edit.
    return TabbedPage::eventFilter(watched, event);
}

// Both parts are needed: the item's flag greys the row and makes startGraphSettingsEdit pass over
// it, but it does not reach the widget in the cell. Without an index the first row with the field
// is meant, so rows that repeat a field for other indexes stay as they are.
void GfxPage::setSettingRowEnabled(int field, bool enabled) {
    QTreeWidgetItem* row = findSettingItem(field, nullptr);
    if (!row) return;
    row->setFlags(enabled ? row->flags() | Qt::ItemIsEnabled : row->flags() & ~Qt::ItemIsEnabled);
    if (QWidget* editor = settingEditor(row)) editor->setEnabled(enabled);
}

void GfxPage::restoreGraphSettings() {
    m_settingsOwner = nullptr;
    // Dropped before the rows are deleted, so that a change of the current row during clear() does
    // not make checkGraphSettingsEdit finish an edit on a row that is going away.
    m_editedItem = nullptr;
    if (m_currentTree) m_currentTree->clear();
    m_rowKinds.clear();
    // The dock holds either the tabs or the placeholder. The one leaving is detached and kept, so
    // it can be put back later. The dock must already hold one of them, as its widget is used here
    // without a null test.
    if (m_settingsDock->widget() != m_settingsTabs) {
        m_placeholder->hide();
        m_settingsDock->widget()->setParent(nullptr);
        m_settingsDock->setWidget(m_settingsTabs);
        m_settingsTabs->show();
    }
}

// Forgets whose rows are shown and puts the placeholder in the dock. The trees keep their rows,
// but with m_graphRowsSubject null graphRowsShow answers false, so the graph tab rebuilds them
// before they are used again.
void GfxPage::clearGraphSettings() {
    m_settingsOwner = nullptr;
    m_graphRowsSubject = nullptr;
    m_graphRowsItem = nullptr;
    m_settingsView = nullptr;
    m_editedItem = nullptr;
    if (m_settingsDock->widget() != m_placeholder) {
        m_settingsTabs->hide();
        m_settingsDock->widget()->setParent(nullptr);
        m_settingsDock->setWidget(m_placeholder);
        m_placeholder->show();
    }
}

void GfxPage::beginSettingsTree(bool sceneTree) {
    // Chosen first, because restoreGraphSettings clears whichever tree is current. The rows of the
    // other tree stay.
    m_currentTree = sceneTree ? m_sceneTree : m_graphTree;
    {
        // The switch is the page's own, not the user's.
        const QSignalBlocker block(m_settingsTabs);
        m_settingsTabs->setCurrentIndex(sceneTree ? 1 : 0);
    }
    restoreGraphSettings();
}

void GfxPage::showSceneSettingsForced(bool force) {
    showSceneSettings(qobject_cast<OVGraphicsScene*>(sender()), force);
}

void GfxPage::showSceneSettings(OVGraphicsScene* scene, bool force) {
    // Without a scene argument the sender is taken, so a scene can be connected to this slot
    // directly.
    if (!scene) scene = qobject_cast<OVGraphicsScene*>(sender());
    if (!scene) return;
    if (force) {
        m_settingsDock->show();
        m_settingsDock->raise();
    }
    buildSettingsTree(static_cast<const OVGraphicsView*>(scene->firstView()));
}

// Builds the rows for one canvas item, and a null item empties the dock instead. A legend has no
// rows of its own here and is replaced by its graph. With force the dock is also shown and raised.
void GfxPage::showGraphSettings(OVProxyWidget* item, bool force) {
    if (!item) {
        clearGraphSettings();
        return;
    }
    if (force) {
        m_settingsDock->show();
        m_settingsDock->raise();
    }
    if (item->itemType() == OVProxyWidget::LegendItem) {
        item = item->graphProxyWidget();
        if (!item) return;
    }
    switch (item->itemType()) {
    case OVProxyWidget::ShapeItem:
        // The static_cast picks the buildSettingsTree overload by type, one each for shape, text
        // box, graph and canvas. A widget of another class makes the inner cast null, and that
        // null is passed on.
        buildSettingsTree(
            static_cast<const OVGraphShape*>(qobject_cast<OVGraphShape*>(item->widget())));
        break;
    case OVProxyWidget::TextItem:
        buildSettingsTree(
            static_cast<const OVGraphTextItem*>(qobject_cast<OVGraphTextItem*>(item->widget())));
        break;
    case OVProxyWidget::GraphItem:
        buildSettingsTree(static_cast<const GfxWindow*>(qobject_cast<GfxWindow*>(item->widget())));
        break;
    default:
        break;
    }
    // Set last, because starting a tree through beginSettingsTree resets the owner to null. From
    // here on applyGraphSetting sends changes to this item.
    m_settingsOwner = item;
    m_graphRowsItem = item;
    m_settingsView = nullptr;
}

// Tells whether the rows in the graph tree still describe a graph of this container. In 3D the
// surface must be the same object. In 2D the item must be in the container's scene and still hold
// the widget the rows were built for, so a replaced widget answers false.
bool GfxPage::graphRowsShow(const GraphicsContainer* container) const {
    if (!container || !m_graphRowsSubject) return false;
    if (container->is3D()) return m_graphRowsSubject == container->surface();
    const OVGraphicsView* view = container->view();
    return m_graphRowsItem && view && m_graphRowsItem->scene() == view->scene() &&
           m_graphRowsItem->widget() == m_graphRowsSubject;
}

void GfxPage::onSettingsTabChanged(int index) {
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    if (index == 0) {
        m_currentTree = m_graphTree;
        if (!activeWidget()) {
            m_lastGraphTabContainer = nullptr;
            return;
        }
        // The rows this tab was chosen for last stay while their graph is
        // still there, and edit it again; rows of a graph a re-plot
        // replaced, or of another tab, are rebuilt.
        if (container == m_lastGraphTabContainer && graphRowsShow(container)) {
            // The canvas rows may have reset the owner in the meantime, and without it
            // applyGraphSetting would ignore edits in the kept rows.
            m_settingsOwner = m_graphRowsItem;
            m_settingsView = nullptr;
            return;
        }
        m_lastGraphTabContainer = container;
        if (!container || container->isEmpty()) return;
        if (container->is3D()) {
            if (Gfx3DWindow* surface = container->surface())
                buildSettingsTree(static_cast<const GfxWindow*>(surface));
            return;
        }
        OVGraphicsView* view = container->view();
        if (!view) return;
        // Picks the graph whose position is closest to the origin, as a rule the top left one. Of
        // graphs at (0, 0) and (300, 400) the distances are 0 and 500, so the first wins. On a tie
        // the earlier item in the list stays.
        OVProxyWidget* nearest = nullptr;
        double best = 0;
        for (OVProxyWidget* item : view->proxyItems(OVProxyWidget::GraphItem)) {
            if (!qobject_cast<GfxWindow*>(item->widget())) continue;
            const QPointF p = item->pos();
            const double distance = std::sqrt(p.x() * p.x() + p.y() * p.y());
            if (!nearest || distance < best) {
                nearest = item;
                best = distance;
            }
        }
        if (!nearest) return;
        // Cleared first, so that the chosen graph ends up as the single selected item and the
        // selection matches the rows shown.
        if (QGraphicsScene* scene = nearest->scene()) scene->clearSelection();
        nearest->setSelected(true);
        showGraphSettings(nearest);
    } else if (index == 1) {
        m_currentTree = m_sceneTree;
        if (!container) {
            m_lastCanvasTabContainer = nullptr;
            return;
        }
        if (!container->is3D() && container->view() && container->view()->scene())
            container->view()->scene()->clearSelection();
        // The canvas rows built for this container are kept when the tab is chosen again. A 3D
        // container is remembered too, although no canvas rows are built for it.
        if (container == m_lastCanvasTabContainer) return;
        m_lastCanvasTabContainer = container;
        if (container->is3D() || !container->view()) return;
        buildSettingsTree(static_cast<const OVGraphicsView*>(container->view()));
    }
}

// Refreshes the values in the existing canvas rows after a change of size and does not rebuild the
// tree.
void GfxPage::handleSceneSizeUpdated() {
    auto* container = qobject_cast<GraphicsContainer*>(sender());
    if (!container || container->isEmpty() || container->is3D()) return;
    // m_settingsView is null while a graph's rows are in use, and it names another view when
    // another canvas is shown. In both cases the new size has no row to go to.
    if (container->view() && container->view() == m_settingsView)
        populateViewSettings(container->view());
}
