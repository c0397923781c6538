// The engine as the filter pane's previews meet it: the IDE bridge started
// once per process with the standard library on its library path (the
// generated filters and transformations call its procedures), and helpers
// that evaluate code in a private workspace and read the numbers back.
#pragma once

#undef slots
#include "enorvik.h"
#include "enorvik_args.h"
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "data/privateworkspace.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "engine/expressionevaluator.h"
#include "qttest.h"

namespace libfixture {

inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// Starts the bridge once; true when the engine is up with its library.
inline bool ready() {
    static int state = 0;
    if (state != 0) return state > 0;
    state = -1;
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("filters.%1")).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/home");
    QDir().mkpath(dir + "/cfg");
    writeFile(dir + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
    writeFile(dir + "/cfg/orvik.cfg",
              QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                             "lib_path = %2\nautoload = on\nautodelete = off\n")
                  .arg(dir, QCoreApplication::applicationDirPath() + "/lib")
                  .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("TMPDIR", QFile::encodeName(dir));
    CommandAction* bridge = CommandAction::instance();
    if (bridge->initialize() != 0) return false;
    qAddPostRoutine([] { CommandAction::instance()->shutdown(); });
    IdeEngineOptions options{};
    options.orvik_lib = 1;
    options.autoload = 1;
    ide_session_apply_options(bridge->ideSession(), &options);
    state = 1;
    return true;
}

// The numbers of a view, column after column; empty for no view.
inline std::vector<double> numbers(const SymbolView* view) {
    std::vector<double> values;
    if (!view || !view->real) return values;
    for (qint64 c = 0; c < view->cols; ++c)
        for (qint64 r = 0; r < view->rows; ++r) values.push_back(view->real[r * view->cols + c]);
    return values;
}

// Evaluates in a private workspace; the evaluator keeps the messages.
inline std::unique_ptr<SymbolView> evaluate(const QString& expression, const QString& setup,
                                            ExpressionEvaluator* evaluator) {
    return std::unique_ptr<SymbolView>(evaluateInPrivateWorkspace(evaluator, expression, setup));
}

} // namespace libfixture
