// Runs a compiled expression outside the user's run, on a pool thread, and
// keeps the engine's error output of that run for the caller: the previews
// of the data page's filters and the import dialogs use it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include "errors.h"

struct ArgList_s;
struct ProgramHandle_struct;

class ExpressionEvaluator {
  public:
    // Runs the program (meant for QtConcurrent::run on the global pool) and
    // returns the values it left, a new list for ORVIK_FreeArgList, or null.
    // One evaluation runs at a time in the process; the pool thread's own
    // hooks are back in place when it returns.
    ArgList_s* evaluate(ProgramHandle_struct* program);

    void appendErrorText(const char* text);
    // Keeps a copy: the engine's record lives only while its hook runs.
    void appendFormattedError(const formatted_error* record);

    // The error texts of the last evaluation, and its formatted records in
    // order. Read them after the evaluation has finished.
    QString message;
    QList<formatted_error> errors;
};
