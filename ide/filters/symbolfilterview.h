// The column list of the filter pane: one row per column of the symbol
// (enabled box, name with a settings button, type as a drop-down). A click
// in a name cell shows the column, a double click renames it, and the
// settings menu renames, shows or edits the column's properties.
#pragma once

#include <QtCore/QItemSelection>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QTableView>

#include <functional>

#include "data/abstractsymbolmodel.h"

class ColumnSettingsButtonStyleDelegate;
class ColumnTypeStyleDelegate;
class SymbolFilterModel;

class SymbolFilterView : public QTableView {
    Q_OBJECT

  public:
    // Edits the properties of a date (3), string (0) or category (2)
    // column of the symbol model, as the column settings dialogs do; true
    // when the column's metadata changed.
    using PropertiesEditor =
        std::function<bool(QWidget* parent, AbstractSymbolModel* model, int column, int type)>;

    explicit SymbolFilterView(QWidget* parent = nullptr);
    ~SymbolFilterView() override;

    void setModel(QAbstractItemModel* model) override;

    SymbolFilterModel* filterModel() const { return columns; }
    ColumnTypeStyleDelegate* typeDelegate() const { return typeEditor; }
    ColumnSettingsButtonStyleDelegate* settingsDelegate() const { return settingsEditor; }

    // "&Properties" runs this view's editor, else the process-wide one,
    // which the column settings dialogs install; without either it does
    // nothing.
    void setPropertiesEditor(const PropertiesEditor& editor) { propertiesEditor = editor; }
    static void setDefaultPropertiesEditor(const PropertiesEditor& editor);

  signals:
    void changedType(const QModelIndex& index, int newType);
    void ensureFieldVisible(int index);
    void metadataChanged(int index);

  protected slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void setModelSelection(const QItemSelection& selection,
                           QItemSelectionModel::SelectionFlags command);
    void onHeaderTypeChanged(int index, ColumnType type);
    void onActionSelected(int row, int action);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QModelIndex sourceIndex(const QModelIndex& index) const;

    SymbolFilterModel* columns = nullptr;
    ColumnTypeStyleDelegate* typeEditor;
    ColumnSettingsButtonStyleDelegate* settingsEditor;
    PropertiesEditor propertiesEditor;
};
