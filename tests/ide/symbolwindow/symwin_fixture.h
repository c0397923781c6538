// The engine the symbol window tests meet: the IDE bridge started once per
// process with the standard library (the generated code calls its
// procedures and constants), code run in the main workspace as a typed
// command is, and helpers that read a dataframe back.
#pragma once

#undef slots
#include "enorvik.h"
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtTest/QtTest>


#include <memory>

#include "data/columnmeta.h"
#include "data/orviktablemodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "../data/engine_library_fixture.h"

namespace symwin {

// The bridge started once per process with the standard library.
using libfixture::ready;
using libfixture::writeFile;

// Waits until the bridge has run what it was given.
inline bool idle() {
    CommandAction* bridge = CommandAction::instance();
    QTest::qWait(0);
    for (int i = 0; i < 2000; ++i) {
        if (bridge->state() == CommandAction::ModeIdle && bridge->commandQueue().isEmpty())
            return true;
        QTest::qWait(10);
    }
    return false;
}

// Runs code as a typed command and waits for its end; true when it ran
// without an error.
inline bool run(const QString& code) {
    CommandAction* bridge = CommandAction::instance();
    bridge->clearFlags(CommandAction::FlagErrorPosted);
    bridge->executeCommand(code, true, false);
    return idle() && !bridge->testFlags(CommandAction::FlagErrorPosted);
}

inline std::unique_ptr<SymbolView> view(const QString& name) {
    return std::unique_ptr<SymbolView>(SymbolUtil::symbolView(name));
}

inline QStringList columnNames(const QString& name) {
    return view(name)->metaInfo.columnNames();
}

inline QList<int> columnTypes(const QString& name) {
    auto v = view(name);
    QList<int> types;
    for (qint64 c = 0; c < v->metaInfo.columnCount(); ++c) types << v->metaInfo.column(c).type();
    return types;
}

// The column's cells as the engine holds them (numbers, keys, dates).
inline QList<double> numbers(const QString& name, int column) {
    auto v = view(name);
    QList<double> out;
    if (!v->real) return out;
    for (qint64 r = 0; r < v->rows; ++r) out << v->real[r * v->cols + column];
    return out;
}

// The column's cells as the table of a symbol window shows them.
inline QStringList texts(const QString& name, int column) {
    OrvikTableModel model(SymbolUtil::symbolView(name));
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, column).data().toString();
    return out;
}

} // namespace symwin
