// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "call_stack.h"

#include "debugger/stackframe.h"

#include <QtCore/QRegularExpression>

namespace {

// Null entries are skipped, so the list can be shorter than count and its indexes need not match
// the engine's; a null array gives an empty list.
QStringList latin1Names(char** names, int count) {
    QStringList list;
    for (int i = 0; names && i < count; ++i)
        if (names[i]) list.append(QString::fromLatin1(names[i]));
    return list;
}

} // namespace

StackFrame::StackFrame(const CallStackFrame* frame, int level) : level(level), record(frame) {
    // Without a record only the level is set; returns and line stay -1.
    if (!frame) return;
    returns = frame->return_count;
    arguments = latin1Names(frame->argument_names, frame->argument_count);
    locals = latin1Names(frame->local_names, frame->local_count);
    function = frame->name ? QString::fromLocal8Bit(frame->name) : QString();
    file = frame->file ? QString::fromLocal8Bit(frame->file) : QString();
    line = frame->line;
}

bool StackFrame::mentions(const QString& name) const {
    // The earliest separator wins: "rec.items[2]" is looked up as "rec", "p->x" as "p".
    static const QRegularExpression cut(QStringLiteral("(?:[\\[\\.]|\\-\\>)"));
    const int at = name.indexOf(cut);
    const QString base = at < 0 ? name : name.left(at);
    return arguments.contains(base, Qt::CaseInsensitive) ||
           locals.contains(base, Qt::CaseInsensitive);
}

QString StackFrame::functionText() const {
    // Name and arguments go in through one call, so a "%3" inside the name is not taken for a
    // placeholder.
    return QStringLiteral("(%1) = %2(%3)")
        .arg(returns)
        .arg(function, arguments.join(QStringLiteral(", ")));
}
