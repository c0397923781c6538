// A pending square root previewed in a dataframe's window while the console
// changes the dataframe: the window reloads after the command, and its grid
// shows the preview of the new values, or the column's own texts once the
// column has become a string column, never the old results.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

#include "data/datatransformation.h"
#include "data_page_screen.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/transformationdatamodel.h"
#include "data/transformationoperations.h"
#include "engine/commandaction.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symboltransformations.h"
#include "framework/modemanager.h"
#include "ide_start.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace {

bool waitIdle() {
    return ide_start::waitIdle(30000);
}

// Returns once the engine is idle again or the wait has run out, so a test that must look at a
// running command calls executeCommand itself.
void command(const QString& code) {
    CommandAction::instance()->executeCommand(code, true, false);
    screentest::expect(waitIdle(), "the command did not end: " + code);
}

// The texts the grid shows in one column.
QStringList columnTexts(OrvikSymbolWindow* window, int column) {
    // The model is asked of the view on every call, so the texts are those the grid shows, pending
    // preview included, even if a reload has given the view another model.
    QAbstractItemModel* shown = window->tableView()->model();
    QStringList texts;
    for (int r = 0; r < shown->rowCount(); ++r)
        texts << shown->data(shown->index(r, column)).toString().trimmed();
    return texts;
}

// The whole column must match, number of rows included. Old values may show for a while after a
// command; only a column that never becomes the expected one within 20 seconds fails.
bool waitTexts(OrvikSymbolWindow* window, int column, const QStringList& expected) {
    return QTest::qWaitFor([&] { return columnTexts(window, column) == expected; }, 20000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ide_start::prepare(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    CommandAction* bridge = CommandAction::instance();
    {
        MatrixEditor* page = nullptr;
        std::unique_ptr<MainWindow> window = data_page_screen::start(&page, 30000);
        if (!window) return screentest::finish();
        // The values of v are perfect squares, so their roots 5, 7 and 9 are whole numbers and can
        // be compared as exact texts.
        command(QStringLiteral("t = asdf(1 | 2 | 3, \"a\") ~ asdf(25 | 49 | 81, \"v\");"));
        Core::ModeManager::activateMode(Core::Id("Data"));
        page->openSymbol(QStringLiteral("t"), false);
        screentest::expect(QTest::qWaitFor([&] { return page->symbolWindows().size() == 1; }, 5000),
                           "t opened no window");
        if (page->symbolWindows().isEmpty()) return screentest::finish();
        OrvikSymbolWindow* t = page->symbolWindows().first();

        // Column 1 counts from zero and is v. With overwrite set, the roots are expected in that
        // same column, which is why the checks go on reading column 1.
        DataTransformation root(1, TransformationOperations::SquareRoot);
        root.setOverwrite(true);
        t->filterEngine()->transformations()->model()->addTransformation(root);
        screentest::expect(waitTexts(t, 1, {"5", "7", "9"}),
                           "the square root shows " + columnTexts(t, 1).join(' '));

        // Both the values and the number of rows change, from three to four. The roots are now 2,
        // 3, 4 and 6, so neither the old preview nor the untransformed values can pass.
        command(QStringLiteral("t = asdf(1 | 2 | 3 | 4, \"a\") ~ asdf(4 | 9 | 16 | 36, \"v\");"));
        screentest::expect(waitTexts(t, 1, {"2", "3", "4", "6"}),
                           "after new values the grid shows " + columnTexts(t, 1).join(' '));

        // The command counts columns from one: its 2 is the grid's column 1. The root stays in the
        // list of transformations, yet the grid must show 4, 9, 16 and 36, not 2, 3, 4 and 6.
        command(QStringLiteral("t = dftype(t, \"string\", 2);"));
        screentest::expect(waitTexts(t, 1, {"4", "9", "16", "36"}),
                           "after the string conversion the grid shows " +
                               columnTexts(t, 1).join(' '));
        screentest::shot(window.get(), "data_reload_preview");

        // While the engine runs, the window's models are shut: the condition
        // table's variable list has no names and takes no choice; the names
        // come back when the run ends.
        t->filterEngine()->transformations()->model()->removeTransformation(0);
        FilterDataModel* conditions = t->filterEngine()->dataFilter()->model();
        // The name is checked before the run too, so that its absence during the run means
        // something.
        screentest::expect(conditions->variableName(0) == "a", "the variable list has no a");
        // Sent straight to the bridge, since command() would wait until the loop had ended. The
        // loop spins until hsec has grown by 150, which keeps the engine busy during the checks
        // below.
        bridge->executeCommand(QStringLiteral("s0 = hsec; do while hsec - s0 < 150; endo;"), true,
                               false);
        // Without this wait the checks could run before the engine has left its idle state and
        // still find the names.
        screentest::expect(
            QTest::qWaitFor([&] { return bridge->state() != CommandAction::ModeIdle; }, 20000),
            "the busy command did not start");
        // The count stays at 2 while the names are empty: the variables keep their places in the
        // list.
        screentest::expect(
            conditions->variableCount() == 2 && conditions->variableName(0).isEmpty(),
            "a name is listed while the engine runs: " + conditions->variableName(0));
        // The model must refuse the choice by returning false; the index check after the run shows
        // that nothing was stored either.
        screentest::expect(
            !conditions->setData(conditions->index(0, FilterDataModel::VariableColumn), 1),
            "a variable was chosen while the engine runs");
        screentest::expect(waitIdle(), "the busy command did not end");
        screentest::expect(conditions->variableName(0) == "a" && conditions->variableName(1) == "v",
                           "the names did not come back after the run");
        // A negative index means that row 0 has no variable chosen.
        screentest::expect(conditions->variableIndex(0) < 0,
                           "the entry row holds a variable chosen during the run");
        page->closeAllWindows();
        window->hide();
        window.reset();
    }
    // The bridge is shut down last, after the window that works with it has gone.
    bridge->shutdown();
    return screentest::finish();
}
