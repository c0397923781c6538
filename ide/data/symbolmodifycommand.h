// The undo record of one element change in a symbol window's table. It
// keeps where the element lives (the value, its plane and cell) and the
// element's exact 64-bit patterns before and after the change, so undo and
// redo restore exactly what the cell held (missing values, infinities, NaNs
// and denormals included) without going through a cell format. A record
// whose value has since been replaced or reshaped writes nothing.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QUndoCommand>

#include "data/orviktablemodel.h"

class SymbolModifyCommand : public QUndoCommand {
  public:
    SymbolModifyCommand(OrvikTableModel* model, const ElementAddress& address, quint64 before,
                        quint64 after, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    // Writes the value into the model's cell as a typed edit does and
    // returns the record of the change, made a child of the parent when one
    // is given (a paste or clear gathers its cells so); null, with no
    // record, when the model refused the value or the element is unchanged.
    static SymbolModifyCommand* editCell(OrvikTableModel* model, int row, int column,
                                         const QVariant& value, QUndoCommand* parent = nullptr);
    // Sets the cell's element to exactly the bits (a clear writes 0).
    static SymbolModifyCommand* writeCell(OrvikTableModel* model, int row, int column, quint64 bits,
                                          QUndoCommand* parent = nullptr);

  private:
    void write(quint64 bits, bool redoing);

    // The window may drop its model before its view's stack.
    QPointer<OrvikTableModel> m_model;
    ElementAddress m_address;
    quint64 m_before;
    quint64 m_after;
    // The change is made by whoever creates the record, so the push's own
    // redo must not write.
    bool m_firstRedo = true;
};
