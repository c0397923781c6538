// One call of the paused program as the debugger shows it: the procedure,
// where it stands, how many values it returns and the names of its
// arguments and locals, with the engine's frame record it was read from.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct CallStackFrame;

class StackFrame {
  public:
    StackFrame() = default;
    StackFrame(const CallStackFrame* frame, int level);

    // True when the name, cut before its first "[", "." or "->", is one of
    // the arguments or locals (case-insensitive).
    bool mentions(const QString& name) const;
    // "(returns) = name(arg, ...)".
    QString functionText() const;

    int returns = -1;
    QStringList arguments;
    QStringList locals;
    QString function;
    QString file;
    int line = -1;
    int level = -1;
    const CallStackFrame* record = nullptr;
};

Q_DECLARE_METATYPE(StackFrame)
