// The filter pane beside the table of a small dataframe, as a person uses it
// on a real X server: the column list narrows as they type, a row filter
// is composed with clicks in the condition table's lists and a typed value
// ended by Return, "Hide Filtered Rows/Columns" hides the failing rows, the
// transformations panel shows its notice while filters are pending, and a
// logarithm over negative values shows the warning with its pending code.
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QSortFilterProxyModel>

#include "common/idehelpers.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolfiltermodel.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/filterdataview.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symbolfilterview.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "main_workspace.h"
#include "screentest.h"

namespace {

using main_workspace::run;

// Gives the widget's centre in the window's own coordinates, which the click helper takes together
// with that window. The widget must lie inside the window, since mapTo needs an ancestor.
QPoint centreIn(QWidget* window, QWidget* widget) {
    return widget->mapTo(window, widget->rect().center());
}

// Opens a combo box's list with a click on its arrow and clicks the item.
bool choose(QWidget* window, QComboBox* box, const QString& text) {
    // The click lands 6 pixels from the right edge, on the arrow, so that the list also opens for
    // an editable box, where a click further left would only place the text cursor.
    screentest::click(window, box->mapTo(window, QPoint(box->width() - 6, box->height() / 2)));
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 3000)) return false;
    // A text that is not offered gives row -1 and a false result, so callers report a missing
    // choice as a failed expectation.
    const int row = box->findText(text);
    if (row < 0) return false;
    const QModelIndex item = list->model()->index(row, box->modelColumn());
    // An item below the visible part of a long list has no clickable place yet. The scroll comes
    // first and its events are handled before visualRect is asked for the position.
    list->scrollTo(item);
    QApplication::processEvents();
    // The open list is a popup, a top-level window apart from the one that holds the box, so the
    // click is aimed at the list's own window and its coordinates are mapped there.
    QWidget* top = list->window();
    screentest::click(top, list->viewport()->mapTo(top, list->visualRect(item).center()));
    // The list closing is taken as the sign that the click was received. Whether the choice took
    // effect is for the caller to check.
    return QTest::qWaitFor([&] { return !list->isVisible(); }, 3000);
}

// The darkest pixel of an area: the ink of its text.
QColor darkest(const QImage& image, const QRect& area) {
    // Antialiasing blends the edges of letters with the background, so only the darkest pixel
    // comes near the true text colour. The search starts from white, which is also the result for
    // an empty area.
    QColor best(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < best.lightness()) best = c;
        }
    return best;
}

} // namespace

// The steps build on one another: the search is cleared before the conditions are made, the two
// conditions stay in force while the notice and colours are checked, and the reset has to come
// before the transformation form is used.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    screentest::prepareScratchEngine(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    // The columns are joined in the order price, day, kind, so their indexes below are 0, 1 and 2.
    // The eight days lie 86400 seconds apart. The prices hold two negative values, -3 and -8,
    // which the logarithm at the end relies on.
    screentest::expect(
        run("pdf = asdf(12 | -3 | 25 | 40 | 7 | 31 | -8 | 22, \"price\")"
            " ~ setcoltypes(asdf(1700000000 + 86400 * seqa(0, 1, 8), \"day\"), \"date\", \"day\")"
            " ~ setcollabels(asdf(1 | 2 | 1 | 3 | 2 | 1 | 3 | 2, \"kind\"),"
            " \"north\" $| \"south\" $| \"east\", 1 | 2 | 3, \"kind\");"),
        "the dataframe was not made");
    {
        // The window, model and engine live in this inner block so that they are destroyed before
        // the bridge is shut down. They go in reverse order, so the engine is gone before the
        // model it points to.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Filter pane"));
        OrvikTableModel model(SymbolUtil::globalSymbolView(QStringLiteral("pdf")));
        model.setSymbolName(QStringLiteral("pdf"));
        SymbolFilterEngine engine(&model);
        // The grid gets the engine's proxy as well as the plain model. Filtered rows are counted
        // on the proxy below, because the dataframe itself keeps its eight rows.
        auto* grid = new OrvikTableView(&model, engine.proxyModel());
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(grid, 3);
        auto* middle = new QVBoxLayout;
        middle->addWidget(engine.symbolFilter(), 2);
        middle->addWidget(engine.dataFilter(), 3);
        layout->addLayout(middle, 3);
        layout->addWidget(engine.transformations(), 3);
        window.resize(1500, 760);
        if (!screentest::showAndWait(&window)) return screentest::finish();

        // The column list narrows as a person types.
        SymbolFilter* columns = engine.symbolFilter();
        // The click gives the search box the keyboard focus, without which the typed letters would
        // go elsewhere. Of price, day and kind, only price contains "pr".
        screentest::click(&window, centreIn(&window, columns->searchBox()));
        screentest::keys(&window, "p r");
        screentest::expect(
            QTest::qWaitFor([&] { return columns->searchProxy()->rowCount() == 1; }, 3000),
            "typing \"pr\" did not narrow the column list to price");
        screentest::shot(&window, "filter_pane_search");
        screentest::keys(&window, "BackSpace BackSpace");
        screentest::expect(
            QTest::qWaitFor([&] { return columns->searchProxy()->rowCount() == 3; }, 3000),
            "clearing the search did not list every column");

        // A condition price > 20 composed in the entry row and added by Return.
        SymbolFilterDataFilter* filters = engine.dataFilter();
        FilterDataModel* conditions = filters->model();
        // Grabbing renders the view at once, with any pending layout applied, before the editor
        // widgets of row 0 are looked up. It is done again after the variable is chosen, and the
        // comparison box is fetched only then.
        filters->view()->grab();
        auto* variable = qobject_cast<QComboBox*>(
            filters->view()->indexWidget(conditions->index(0, FilterDataModel::VariableColumn)));
        // The cast gives null when the cell has no widget or one of another type, and the && then
        // keeps choose from being called with it.
        screentest::expect(variable && choose(&window, variable, "price"),
                           "the variable list did not offer price");
        screentest::expect(conditions->variableIndex(0) == 0,
                           "choosing price did not set the variable");
        filters->view()->grab();
        auto* operation = qobject_cast<QComboBox*>(
            filters->view()->indexWidget(conditions->index(0, FilterDataModel::OperationColumn)));
        screentest::expect(operation && choose(&window, operation, ">"),
                           "the comparison list has no \">\"");
        auto* value = qobject_cast<FilterDataValueWidget*>(
            filters->view()->indexWidget(conditions->index(0, FilterDataModel::ValueColumn)));
        screentest::expect(value != nullptr, "the entry row has no value editor");
        if (value) {
            screentest::click(&window, centreIn(&window, value->lineEdit()));
            screentest::keys(&window, "2 0 Return");
        }
        // Row 0 is the entry row and stays in the model, so one condition makes two rows and two
        // conditions make three.
        screentest::expect(QTest::qWaitFor([&] { return conditions->rowCount() == 2; }, 3000),
                           "Return did not add the condition");
        // A second condition on the category column: price > 20 and kind
        // is not "east".
        conditions->setData(conditions->index(0, FilterDataModel::VariableColumn), 2);
        conditions->setData(conditions->index(0, FilterDataModel::OperationColumn), 9);
        conditions->setData(conditions->index(0, FilterDataModel::ValueColumn),
                            QStringLiteral("east"));
        // This condition is written into row 0 through the model instead of by clicks, and
        // addFilter takes the place of Return. Nothing passes through the X server here, so the
        // count is checked without waiting.
        conditions->addFilter();
        screentest::expect(conditions->rowCount() == 3, "the second condition was not added");

        // Hiding the failing rows leaves the rows with price > 20.
        QCheckBox* hide = filters->hideFilteredBox();
        // A check box reacts only over its indicator and label, and the layout may make it wider
        // than both. A point 8 pixels from the left edge hits the indicator where the widget's
        // centre could miss.
        screentest::click(&window, hide->mapTo(&window, QPoint(8, hide->height() / 2)));
        // Prices above 20 are 25, 40, 31 and 22, but the row of 40 has kind 3, "east", and the
        // second condition removes it. That leaves three rows.
        screentest::expect(
            QTest::qWaitFor([&] { return engine.proxyModel()->rowCount() == 3; }, 3000),
            QStringLiteral("the preview shows %1 rows, not 3 (25, 31 and 22)")
                .arg(engine.proxyModel()->rowCount()));
        // A row picked in the column list checks the list's header sections.
        SymbolFilterView* list = columns->filterView();
        QHeaderView* rows = list->verticalHeader();
        screentest::click(
            &window, rows->viewport()->mapTo(
                         &window, QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + 5)));
        QApplication::processEvents();
        // The short wait lets the selection be painted before the shot, from which both the
        // notice's ink and the header colour are read.
        QTest::qWait(100);
        const QImage filtered = screentest::shot(&window, "filter_pane_filters");

        SymbolTransformations* transformations = engine.transformations();
        QLabel* notice = transformations->pendingNotice();
        screentest::expect(notice->isVisible() && !transformations->configureGroup()->isVisible(),
                           "the transformations panel does not show its notice");
        const QRect noticeArea(notice->mapTo(&window, QPoint()), notice->size());
        const QColor ink = darkest(filtered, noticeArea);
        // Red and blue may each lie from 73 to 131 around 0x66, which is 102. This leaves room for
        // antialiasing yet still rejects black text.
        screentest::expect(std::abs(ink.red() - 0x66) < 30 && std::abs(ink.blue() - 0x66) < 30,
                           QStringLiteral("the notice's text is %1, not #666").arg(ink.name()));
        QHeaderView* header = list->horizontalHeader();
        const QPoint headerAt = header->viewport()->mapTo(
            &window, QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) - 6,
                            header->height() / 2));
        // The header draws the sheet's rgb(66, 133, 244) as its bevel's
        // shades: a blue much stronger than its red, around that hue.
        const QColor section = filtered.pixelColor(headerAt);
        // The reference colour has hue 217, so hues from 206 to 228 pass. A grey section fails, as
        // its blue does not exceed its red by more than 100.
        screentest::expect(section.blue() > 200 && section.blue() - section.red() > 100 &&
                               std::abs(section.hue() - QColor(66, 133, 244).hue()) < 12,
                           QStringLiteral("the checked header section is %1").arg(section.name()));
        // The settings button lies in the name cell's rightmost 20 pixels.
        const QRect nameCell = list->visualRect(list->model()->index(0, 1));
        QWidget* settings = list->indexWidget(list->model()->index(0, 1));
        screentest::expect(settings != nullptr, "the name cell has no settings button");
        if (settings) {
            const QPoint buttonCentre =
                settings->mapTo(list->viewport(), settings->rect().center());
            // findChild searches only below the cell's widget, not the widget itself. If that
            // widget holds no button, its own centre is measured instead.
            auto* button = settings->findChild<QPushButton*>();
            const QPoint realCentre =
                button ? button->mapTo(list->viewport(), button->rect().center()) : buttonCentre;
            // Both positions are in the viewport's coordinates, as visualRect gives them. With a
            // right edge at 200, centres from 181 to 200 pass.
            screentest::expect(realCentre.x() > nameCell.right() - 20 &&
                                   realCentre.x() <= nameCell.right(),
                               "the settings button is not in the rightmost 20 pixels");
        }

        // Back to no filter; a logarithm of price meets negative values.
        engine.reset();
        // While filters were pending the configure group was hidden, so the form could not be
        // clicked. The reset has to bring it back before a source is chosen.
        QApplication::processEvents();
        screentest::expect(transformations->configureGroup()->isVisible(),
                           "the transformations panel stayed locked after the reset");
        TransformationFormWidget* form = transformations->form();
        screentest::expect(choose(&window, form->sourceBox(), "price"),
                           "the form has no price source");
        screentest::expect(choose(&window, form->operationBox(), "Log (natural)"),
                           "the form offers no logarithm");
        screentest::click(&window, centreIn(&window, form->addUpdateBox()));
        screentest::expect(form->addUpdateBox()->isEnabled(), "Add Transformation is disabled");
        screentest::expect(QTest::qWaitFor([&] { return !transformations->isCleared(); }, 3000),
                           "Add Transformation added nothing");
        QApplication::processEvents();
        screentest::expect(transformations->warning()->isVisible(),
                           "the complex warning is not shown");
        screentest::expectText(
            &window, QStringLiteral("Negative values found. Apply will create a complex matrix"));
        const QString code = transformations->codePreview()->text();
        screentest::expect(code.contains(QStringLiteral("ln(")) && code.endsWith(QLatin1Char(';')),
                           QStringLiteral("the pending code reads \"%1\"").arg(code));
        // Column 0 is price. The transformation is pending but must not reach the table's preview
        // while its result would be complex.
        screentest::expect(!engine.proxyModel()->isColumnTransformed(0),
                           "a column was previewed while the warning stands");
        // The lock works in both directions: pending filters hid the transformation form earlier,
        // and now a pending transformation puts a notice on the filters.
        screentest::expect(filters->pendingNotice()->isVisible(),
                           "the row filters are not locked by the pending transformation");
        const QImage warned = screentest::shot(&window, "filter_pane_transformations");
        const QRect warningArea(transformations->warning()->mapTo(&window, QPoint()),
                                transformations->warning()->size());
        const QColor red = darkest(warned, warningArea);
        // The darkest pixel stands for the ink again. Black or grey text fails, since its red is
        // either too low or matched by its green and blue.
        screentest::expect(red.red() > 150 && red.green() < 90 && red.blue() < 90,
                           QStringLiteral("the warning is %1, not red").arg(red.name()));
    }
    bridge->shutdown();
    return screentest::finish();
}
