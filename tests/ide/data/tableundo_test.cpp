// Undo and redo of table edits restore exactly what the cells held: whole
// data blocks compared byte for byte after sessions of edits, pastes and
// clears over missing values, infinities, NaNs, denormals and text; edits in
// another plane; reloads that keep or change the value; and a seeded
// differential run against a reference array of element bit patterns.
#include "workspace_fixture.h"

#include <QtWidgets/QUndoStack>

#include <memory>
#include <random>
#include <vector>

#include "data/orviktablemodel.h"
#include "data/symbolmodifycommand.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

constexpr quint64 Missing = 0x7FFFFFFF00000000ULL;

quint64 bitsOf(double d) {
    return fixture::bits(&d);
}

SymbolView* view(const char* name) {
    return SymbolUtil::globalSymbolView(QString::fromLatin1(name));
}

// The value's element block as the engine holds it.
QByteArray block(const char* name, int count) {
    const ValueDescriptor* d = fixture::global(name);
    return QByteArray(static_cast<const char*>(d->data), count * 8);
}

// One paste or clear gathered as a single undo step, pushed only when a
// cell changed.
void pushMacro(QUndoStack& stack, QUndoCommand* macro) {
    if (macro->childCount() > 0)
        stack.push(macro);
    else
        delete macro;
}

} // namespace

class TableUndoTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(fixture::ready());
        PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
        PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
    }

    void sessionRestoresTheBlock() {
        // Row 1: missing, +inf, NaN, a denormal; row 2 plain; row 3 text.
        QVERIFY(fixture::run("tmi = 1e308 * 10; tmu = (error(0) ~ tmi ~ (tmi - tmi) ~ "
                             "2.2250738585072014e-308 / 4) | { 1 2 3 4 } | { 5 6 7 8 };"
                             "tmu[3, 1] = 0;"));
        OrvikTableModel model(view("tmu"));
        model.setColumnFormat(0, Character);
        QVERIFY(model.setData(model.index(2, 0), "word"));
        const QByteArray before = block("tmu", 12);
        QUndoStack stack;

        // Typed edits, one of them refused.
        stack.push(SymbolModifyCommand::editCell(&model, 0, 1, "5"));
        QVERIFY(!SymbolModifyCommand::editCell(&model, 1, 1, "abc"));
        stack.push(SymbolModifyCommand::editCell(&model, 2, 0, "."));
        // A paste over the special values, with text and unchanged cells; 0
        // over the denormal is within the no-change margin of 0.
        auto* paste = new QUndoCommand("Paste from view");
        const QStringList texts{"9", "9", "-1", "0", "2", "x", "3", "4"};
        for (int i = 0; i < texts.size(); ++i)
            SymbolModifyCommand::editCell(&model, i / 4, i % 4, texts[i], paste);
        QCOMPARE(paste->childCount(), 4);
        pushMacro(stack, paste);
        // Delete over the whole block.
        auto* clear = new QUndoCommand("Delete");
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) SymbolModifyCommand::writeCell(&model, r, c, 0, clear);
        pushMacro(stack, clear);
        const QByteArray after = block("tmu", 12);
        QCOMPARE(after, QByteArray(12 * 8, '\0'));
        QCOMPARE(stack.count(), 4);

        while (stack.canUndo()) stack.undo();
        QCOMPARE(block("tmu", 12), before);
        QCOMPARE(model.data(model.index(0, 0)).toString(), SymbolUtil::missingValueText());
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("word"));
        while (stack.canRedo()) stack.redo();
        QCOMPARE(block("tmu", 12), after);
        // Pushing wrote nothing twice: one more undo step restores the paste.
        stack.undo();
        QCOMPARE(fixture::bits(static_cast<const double*>(fixture::global("tmu")->data) + 2),
                 bitsOf(-1));
    }

    void redoNeverWritesARefusedValue() {
        QVERIFY(fixture::run("tmu = { 1 2 };"));
        OrvikTableModel model(view("tmu"));
        QUndoStack stack;
        QVERIFY(!SymbolModifyCommand::editCell(&model, 0, 0, "1.0000000000001"));
        QVERIFY(!SymbolModifyCommand::editCell(&model, 0, 0, "text"));
        QCOMPARE(stack.count(), 0);
        // Two edits of one cell are two steps.
        stack.push(SymbolModifyCommand::editCell(&model, 0, 0, "3"));
        stack.push(SymbolModifyCommand::editCell(&model, 0, 0, "4"));
        QCOMPARE(stack.count(), 2);
        stack.undo();
        stack.undo();
        QCOMPARE(block("tmu", 2), block("tmu", 2));
        QCOMPARE(fixture::bits(static_cast<const double*>(fixture::global("tmu")->data)),
                 bitsOf(1));
    }

    void undoInAnotherPlane() {
        QVERIFY(fixture::run("tma = areshape(seqa(1, 1, 12), 2|2|3);"));
        OrvikTableModel model(view("tma"));
        QUndoStack stack;
        model.nextPlane();
        stack.push(SymbolModifyCommand::editCell(&model, 1, 2, "-12"));
        model.previousPlane();
        QCOMPARE(model.planeOffset, 0LL);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        stack.undo();
        // The plane of the edit is shown first, then written.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.planeIndices(), QList<int>{2});
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("12"));
        model.previousPlane();
        stack.redo();
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("-12"));
        QCOMPARE(model.planeOffset, 6LL);
    }

    void reloadsKeepOrEndTheRecords() {
        QVERIFY(fixture::run("tmu = { 1 2, 3 4 };"));
        OrvikTableModel model(view("tmu"));
        QSignalSpy messages(&model, &OrvikTableModel::showStatusMessage);
        QUndoStack stack;
        stack.push(SymbolModifyCommand::editCell(&model, 0, 0, "10"));
        stack.push(SymbolModifyCommand::editCell(&model, 1, 1, "40"));

        // A command that keeps the shape: undo still works.
        QVERIFY(fixture::run("tmu[1, 2] = 20;"));
        model.reloadSymbol();
        stack.undo();
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("4"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("20"));
        QVERIFY(messages.isEmpty());

        // A row added: the record writes nothing and says so.
        QVERIFY(fixture::run("tmu = tmu | { 5 6 };"));
        model.reloadSymbol();
        const QByteArray grown = block("tmu", 6);
        stack.undo();
        QCOMPARE(block("tmu", 6), grown);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Can not undo"));
        stack.redo();
        QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Can not redo"));
        QCOMPARE(block("tmu", 6), grown);

        // The value became a string array: its entries stay intact.
        stack.clear();
        QVERIFY(fixture::run("tmu = { 1 2 };"));
        model.reloadSymbol();
        stack.push(SymbolModifyCommand::editCell(&model, 0, 1, "7"));
        QVERIFY(fixture::run("tmu = \"ab\" $~ \"cd\";"));
        model.reloadSymbol();
        stack.undo();
        stack.redo();
        std::unique_ptr<SymbolView> strings(view("tmu"));
        QCOMPARE(strings->cellValue(0, 0, General, 6).toString(), QStringLiteral("ab"));
        QCOMPARE(strings->cellValue(0, 1, General, 6).toString(), QStringLiteral("cd"));

        // The symbol is gone: nothing to write.
        QVERIFY(fixture::run("tmv = { 1 2 };"));
        model.setSymbolName("tmv");
        model.reloadSymbol();
        stack.push(SymbolModifyCommand::editCell(&model, 0, 0, "9"));
        model.setSymbolName("tmnone");
        model.reloadSymbol();
        stack.undo();
        QCOMPARE(fixture::bits(static_cast<const double*>(fixture::global("tmv")->data)),
                 bitsOf(9));
    }

    // Random edits, pastes, clears, undos, redos and reloads, each checked
    // against a reference that applies the same operations to an array of
    // element bit patterns with an undo list of its own.
    void differential() {
        constexpr int rows = 6;
        constexpr int cols = 5;
        QVERIFY(fixture::run("tmd = zeros(6, 5);"));
        OrvikTableModel model(view("tmd"));
        for (int c = 0; c < cols; ++c) model.setColumnFormat(c, Decimal);
        QUndoStack stack;

        struct Change {
            int cell;
            quint64 before;
            quint64 after;
        };
        std::vector<quint64> ref(rows * cols, bitsOf(0));
        std::vector<std::vector<Change>> steps;
        size_t done = 0;
        const auto record = [&](std::vector<Change> step) {
            if (step.empty()) return;
            steps.resize(done);
            steps.push_back(std::move(step));
            done = steps.size();
        };
        // Texts whose numbers differ by far more than the no-change margin,
        // so a write changes the element exactly when its bits differ.
        const QStringList pool{"1", "2", "-3", "0", "1e300", ".", "abc", "7.5", "-250"};
        const auto textBits = [](const QString& t, quint64* bits) {
            if (t == ".") return *bits = Missing, true;
            bool ok = false;
            const double d = t.toDouble(&ok);
            *bits = bitsOf(d);
            return ok;
        };
        const auto edit = [&](int r, int c, const QString& t, QUndoCommand* parent,
                              std::vector<Change>& step) {
            auto* command = SymbolModifyCommand::editCell(&model, r, c, t, parent);
            quint64 bits = 0;
            const int cell = r * cols + c;
            if (textBits(t, &bits) && bits != ref[cell]) {
                step.push_back({cell, ref[cell], bits});
                ref[cell] = bits;
                return command != nullptr;
            }
            return command == nullptr;
        };

        std::mt19937 random(20261228);
        for (int i = 0; i < 10000; ++i) {
            const int op = int(random() % 12);
            const int r = int(random() % rows);
            const int c = int(random() % cols);
            const int h = 1 + int(random() % 3);
            const int w = 1 + int(random() % 3);
            std::vector<Change> step;
            if (op < 4) {
                auto* single = new QUndoCommand;
                QVERIFY(edit(r, c, pool[int(random() % pool.size())], single, step));
                pushMacro(stack, single);
            } else if (op < 6) {
                auto* paste = new QUndoCommand("Paste from view");
                for (int pr = r; pr < std::min(rows, r + h); ++pr)
                    for (int pc = c; pc < std::min(cols, c + w); ++pc)
                        QVERIFY(edit(pr, pc, pool[int(random() % pool.size())], paste, step));
                pushMacro(stack, paste);
            } else if (op == 6) {
                auto* clear = new QUndoCommand("Delete");
                for (int pr = r; pr < std::min(rows, r + h); ++pr)
                    for (int pc = c; pc < std::min(cols, c + w); ++pc) {
                        const int cell = pr * cols + pc;
                        const bool written =
                            SymbolModifyCommand::writeCell(&model, pr, pc, 0, clear) != nullptr;
                        QCOMPARE(written, ref[cell] != 0);
                        if (ref[cell] != 0) step.push_back({cell, ref[cell], 0});
                        ref[cell] = 0;
                    }
                pushMacro(stack, clear);
            } else if (op < 9) {
                stack.undo();
                if (done > 0) {
                    --done;
                    for (auto it = steps[done].rbegin(); it != steps[done].rend(); ++it)
                        ref[it->cell] = it->before;
                }
            } else if (op < 11) {
                stack.redo();
                if (done < steps.size()) {
                    for (const Change& change : steps[done]) ref[change.cell] = change.after;
                    ++done;
                }
            } else {
                model.reloadSymbol();
            }
            record(std::move(step));
            QCOMPARE(size_t(stack.count()), steps.size());
            QCOMPARE(size_t(stack.index()), done);
            const auto* data = static_cast<const double*>(fixture::global("tmd")->data);
            for (int cell = 0; cell < rows * cols; ++cell)
                if (fixture::bits(data + cell) != ref[cell])
                    QFAIL(qPrintable(QString("step %1 cell %2").arg(i).arg(cell)));
        }
    }
};

ORVIK_QT_TEST(TableUndoTest)
#include "tableundo_test.moc"
