/*
 * Records one cell edit as the element's address and its bits before and after, so undo and redo
 * write raw bits back instead of parsing a value again. The two factories make the change
 * themselves and return a command only if something changed; the caller then pushes it, or hands
 * in a parent that owns it.
 */
#include "data/symbolmodifycommand.h"

#include <QtCore/QCoreApplication>

SymbolModifyCommand::SymbolModifyCommand(OrvikTableModel* model, const ElementAddress& address,
                                         quint64 before, quint64 after, QUndoCommand* parent)
    : QUndoCommand(QCoreApplication::translate("SymbolModifyCommand", "Table data edit"), parent),
      m_model(model), m_address(address), m_before(before), m_after(after) {}

void SymbolModifyCommand::undo() {
    write(m_before, false);
}

void SymbolModifyCommand::redo() {
    // QUndoStack::push() calls redo() at once, but the factory has already written the value, so
    // the first call is skipped.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    write(m_after, true);
}

void SymbolModifyCommand::write(quint64 bits, bool redoing) {
    // A record whose value is gone or reshaped writes nothing and says so.
    if (m_model && !m_model->setElementBits(m_address, bits))
        emit m_model->showStatusMessage(
            redoing ? QCoreApplication::translate("SymbolModifyCommand", "Can not redo")
                    : QCoreApplication::translate("SymbolModifyCommand", "Can not undo"));
}

// Lets the model interpret the value and compares the bits around the write. Null means there is
// nothing to push.
SymbolModifyCommand* SymbolModifyCommand::editCell(OrvikTableModel* model, int row, int column,
                                                   const QVariant& value, QUndoCommand* parent) {
    const ElementAddress address = model->address(row, column);
    quint64 before = 0;
    if (!model->elementBits(address, &before)) return nullptr;
    if (!model->setData(model->index(row, column), value, Qt::EditRole)) return nullptr;
    quint64 after = 0;
    if (!model->elementBits(address, &after) || after == before) return nullptr;
    return new SymbolModifyCommand(model, address, before, after, parent);
}

SymbolModifyCommand* SymbolModifyCommand::writeCell(OrvikTableModel* model, int row, int column,
                                                    quint64 bits, QUndoCommand* parent) {
    const ElementAddress address = model->address(row, column);
    quint64 before = 0;
    // Tested before writing, so an equal value or a blocked model leaves the element untouched.
    if (model->signalsBlocked() || !model->elementBits(address, &before) || before == bits)
        return nullptr;
    if (!model->setElementBits(address, bits)) return nullptr;
    return new SymbolModifyCommand(model, address, before, bits, parent);
}
