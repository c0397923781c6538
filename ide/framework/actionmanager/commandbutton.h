// A tool button bound to a command: its tooltip shows the command's current
// key sequence and follows every change of it.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

#include "framework/id.h"

namespace Core {

class Command;

class CommandButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString toolTipBase READ toolTipBase WRITE setToolTipBase)

  public:
    explicit CommandButton(QWidget* parent = nullptr);
    explicit CommandButton(Id id, QWidget* parent = nullptr);

    void setCommandId(Id id);
    QString toolTipBase() const { return m_toolTipBase; }
    void setToolTipBase(const QString& toolTipBase);

  private:
    void updateToolTip();

    QPointer<Command> m_command;
    QString m_toolTipBase;
};

} // namespace Core
