// The grid of a symbol window: an OrvikTableModel shown through the live
// preview proxy. Cells of numeric values are edited in place; every edit,
// paste and clear goes on the view's undo stack as exact element records;
// tab-separated text is copied and pasted; number formats are set per
// column; the visible columns are sized to their contents; Ctrl+Up and
// Ctrl+Down step through the planes of an N-dimensional array.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QTableView>
#include <QtWidgets/QUndoStack>

class OrvikTableModel;
class QMenu;
class QUndoCommand;

class OrvikTableView : public QTableView {
    Q_OBJECT

  public:
    OrvikTableView(OrvikTableModel* sourceModel, QAbstractItemModel* viewModel,
                   QWidget* parent = nullptr);
    ~OrvikTableView() override;

    bool isEditable() const { return editTriggers() != NoEditTriggers; }
    void setCellFormat(int kind, int precision);
    void applyPreferences();
    QUndoStack* undoStack() { return &m_undoStack; }
    OrvikTableModel* sourceModel() const { return m_sourceModel; }

    // One undo step for a group of cell changes ("Paste from view"); a
    // group that changed nothing leaves no step.
    void beginPasteMacro();
    void endPasteMacro();
    // Writes the value into the cell of the view index as a typed edit and
    // records the change in the open group, or as a step of its own.
    bool editCell(const QModelIndex& viewIndex, const QVariant& value);

  public slots:
    void pasteClipboard();
    void copySelectionToClipboard();
    void deleteSelection();
    void changeCellSize(int width, int height);
    void cancelEditing();
    void undo();
    void redo();

  signals:
    void navbarEventCaught(QEvent* event);
    void showStatusMessage(const QString& message);
    void captionChanged(const QString& caption);
    void receivingFocus();
    void stateChanged();
    void symbolTypeChanged(int type);
    void requestClose();
    void singleColumnSelected(const QString& columnName);

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private slots:
    void handleSymbolLoaded(int symbolType);
    void showContextMenu(const QPoint& pos);
    void checkColumnSizing(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QVector<int>& roles = QVector<int>());
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

  private:
    void pushGroup(QUndoCommand* group);
    QModelIndex toSource(const QModelIndex& viewIndex) const;

    QPointer<OrvikTableModel> m_sourceModel;
    QMenu* m_contextMenu = nullptr;
    EditTriggers m_savedEditTriggers = NoEditTriggers;
    QUndoStack m_undoStack;
    QUndoCommand* m_group = nullptr;
    // While a paste writes its cells, the columns are sized once at its end.
    bool m_pasting = false;
};
