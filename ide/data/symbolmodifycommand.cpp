#include "data/symbolmodifycommand.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QUndoStack>

SymbolModifyCommand::SymbolModifyCommand(OrvikTableModel* model, const ElementAddress& address,
                                         quint64 before, quint64 after)
    : QUndoCommand(QCoreApplication::translate("SymbolModifyCommand", "Table data edit")),
      m_model(model), m_address(address), m_before(before), m_after(after) {}

void SymbolModifyCommand::undo() {
    write(m_before, false);
}

void SymbolModifyCommand::redo() {
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    write(m_after, true);
}

void SymbolModifyCommand::write(quint64 bits, bool redoing) {
    m_lastWrite = m_model && m_model->setElementBits(m_address, bits);
    if (!m_lastWrite && m_model)
        emit m_model->showStatusMessage(
            redoing ? QCoreApplication::translate("SymbolModifyCommand", "Can not redo")
                    : QCoreApplication::translate("SymbolModifyCommand", "Can not undo"));
}

bool SymbolModifyCommand::editCell(OrvikTableModel* model, QUndoStack* stack, int row, int column,
                                   const QVariant& value) {
    const ElementAddress address = model->address(row, column);
    quint64 before = 0;
    if (!model->elementBits(address, &before)) return false;
    if (!model->setData(model->index(row, column), value, Qt::EditRole)) return false;
    quint64 after = 0;
    if (!model->elementBits(address, &after) || after == before) return false;
    if (stack) stack->push(new SymbolModifyCommand(model, address, before, after));
    return true;
}

bool SymbolModifyCommand::writeCell(OrvikTableModel* model, QUndoStack* stack, int row, int column,
                                    quint64 bits) {
    const ElementAddress address = model->address(row, column);
    quint64 before = 0;
    if (!model->elementBits(address, &before) || before == bits) return false;
    if (model->signalsBlocked() || !model->setElementBits(address, bits)) return false;
    if (stack) stack->push(new SymbolModifyCommand(model, address, before, bits));
    return true;
}
