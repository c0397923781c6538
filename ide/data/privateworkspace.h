// Runs optional setup code and then one expression in a workspace of its
// own (or one the caller prepared) and hands back the expression's value,
// without touching the user's workspace: the previews of the filter pane
// and the import dialogs compute with it.
#pragma once

#include <QtCore/QString>

class ExpressionEvaluator;
class SymbolView;
struct WorkspaceHandle_struct;

// The first value the expression leaves, as a view named "__unused_var__"
// that the caller deletes; null when anything failed, with the engine's
// messages in the evaluator. The setup code runs on the calling thread, the
// expression on a pool thread while the caller's events (but not user
// input) are processed; a call made from those events runs after the one
// that is waiting. A private workspace is freed before return; a given one
// keeps what the code defined in it. The evaluator receives error reports
// only while the call runs.
SymbolView* evaluateInPrivateWorkspace(ExpressionEvaluator* evaluator, const QString& expression,
                                       const QString& setupCode = QString(),
                                       WorkspaceHandle_struct* workspace = nullptr);
