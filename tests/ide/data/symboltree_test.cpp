// The Symbols tree over the fixture workspace: groups, value texts and
// italics, element and member paths, expansion kept by name across refills,
// the filter line and its keys, the context menu per row kind, tooltips
// through a real help event, and the row lookups.
#include "workspace_fixture.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "qttest.h"

namespace {

// Reads only the name column of the direct children, in tree order. Comparing the result with a
// full list therefore checks the order of the rows too, and a row without children gives an empty
// list.
QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

// A separator becomes "-", so comparing the lists checks where the menu is divided as well as
// which entries it has.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

} // namespace

// Each test function and each data row starts with new widgets, but nothing here resets the
// engine's workspace. Globals made through fixture::run(), such as "dz", are still there for the
// tests that run later, so exact counts of rows must allow for them.
class SymbolTreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Neither pointer owns its widget. The layout makes both widgets children of the window, which
    // deletes them, so the pointers are valid only between init() and cleanup().
    SymbolTreeWidget* tree = nullptr;
    SymbolTreeFilter* filter = nullptr;
    QStringList completions;

    // Searches the tree anew on each call, so a test that refills the tree need not hold a row
    // pointer from before the refill. An unknown name gives null.
    QTreeWidgetItem* item(const char* name) { return tree->findItemByName(name); }

  private slots:
    // When this check fails, Qt Test runs none of the test functions, so they can count on the
    // fixture's globals.
    void initTestCase() { QVERIFY(fixture::ready()); }

    void init() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        tree = new SymbolTreeWidget;
        filter = new SymbolTreeFilter;
        filter->setTree(tree);
        layout->addWidget(tree);
        layout->addWidget(filter);
        window->resize(500, 700);
        // One call does two jobs: it fills the rows and returns the completion entries for the
        // same workspace, which groups() checks against each other.
        completions = tree->populateSymbolTree(filter);
    }

    void cleanup() { window.reset(); }

    void groups() {
        QCOMPARE(tree->topLevelItemCount(), 5);
        QStringList titles;
        // This order matters beyond this test, because the others address groups by index: 0
        // Numeric, 1 String, 2 Structure, 3 Dataframe, 4 Control Var.
        for (int g = 0; g < 5; ++g) titles << tree->topLevelItem(g)->text(0);
        QCOMPARE(titles,
                 QStringList({"Numeric", "String", "Structure", "Dataframe", "Control Var"}));
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(tree->topLevelItem(3)->isExpanded());
        // The control group is the one that a first fill leaves closed here, while the Numeric and
        // Dataframe groups start open.
        QVERIFY(!tree->topLevelItem(4)->isExpanded());
        // Names come in the engine's sorted order, upper-cased by it or not.
        const QStringList numeric = childTexts(tree->topLevelItem(0));
        // The empty matrix "emp" is expected among the rows, unlike the sparse matrix without
        // nonzeros below. The second argument of QVERIFY2 prints the name that is missing.
        for (const char* n : {"x", "cx", "sc", "a3", "a4", "sp5", "sp250", "spc", "emp"})
            QVERIFY2(numeric.contains(n, Qt::CaseInsensitive), n);
        // Dataframes, of numbers or of text, have a group of their own.
        const QStringList frames = childTexts(tree->topLevelItem(3));
        for (const char* n : {"df", "dff", "dfs"}) {
            QVERIFY2(frames.contains(n, Qt::CaseInsensitive), n);
            QVERIFY2(!numeric.contains(n, Qt::CaseInsensitive), n);
        }
        // A sparse matrix without nonzeros has no cells, so no row.
        QVERIFY(!numeric.contains("spz", Qt::CaseInsensitive));
        QVERIFY(childTexts(tree->topLevelItem(1)).contains("sa", Qt::CaseInsensitive));
        // "pp" is a pointer to a structure and is listed in the group of the structures
        // themselves.
        QVERIFY(childTexts(tree->topLevelItem(2)).contains("pp", Qt::CaseInsensitive));
        // An exact count, so one more control variable in the workspace, even one left by an
        // earlier test, would make it fail.
        QCOMPARE(tree->topLevelItem(4)->childCount(), 2);
        // Procedures and keywords are neither rows nor completions.
        QVERIFY(!item("twice"));
        QVERIFY(!item("shout"));
        QVERIFY(!completions.contains("twice?4", Qt::CaseInsensitive));
        // The digit after "?" tells the kind of entry, as SymbolUtil::completionEntry() assigns
        // it: 4 for a procedure or function, 5 for a value, 6 for a structure definition. Nested
        // members are listed with their full path.
        QVERIFY(completions.contains("x?5", Qt::CaseInsensitive));
        QVERIFY(completions.contains("p1.in.t?5", Qt::CaseInsensitive));
        QVERIFY(completions.contains("pt?6"));
    }

    void valueTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("italic");
        // These are the engine's type codes, the same ones that SymbolUtil::typeName() turns into
        // words, for example 6 for a matrix and 16 for a scalar.
        QTest::addColumn<int>("kind");
        // Italics mark a value text that describes the value, such as its size. A scalar or a
        // string shows its content upright.
        QTest::newRow("matrix") << "x"
                                << "3x4" << true << 6;
        QTest::newRow("scalar") << "sc"
                                << "3.14159" << false << 16;
        QTest::newRow("string") << "s5"
                                << "\"hello\"" << false << 13;
        QTest::newRow("string array") << "sa"
                                      << "2x3" << true << 15;
        QTest::newRow("array") << "a3"
                               << "2x3x4" << true << 17;
        QTest::newRow("sparse") << "sp250"
                                << "100x100 [2% dense]" << true << 38;
        // A dataframe has the matrix code 6 as its kind, so the kind alone can't tell the two
        // apart. The group that holds the row does.
        QTest::newRow("dataframe") << "df"
                                   << "3x3" << true << 6;
        QTest::newRow("control scalar") << "_ctl"
                                        << "42" << false << 16;
        // Control matrices and matrix members add the word "Matrix" to the size, while a matrix in
        // the Numeric group, such as "x", shows the bare "3x4".
        QTest::newRow("control matrix") << "_ctlm"
                                        << "2x2 Matrix" << true << 6;
        QTest::newRow("structure") << "p2"
                                   << "2x1" << true << 19;
        QTest::newRow("member") << "p1.m"
                                << "1x2 Matrix" << true << 6;
        QTest::newRow("scalar member") << "p1.x"
                                       << "1" << false << 16;
        QTest::newRow("nested member") << "p1.in.t"
                                       << "\"deep\"" << false << 13;
    }

    void valueTexts() {
        QFETCH(QString, name);
        QTreeWidgetItem* row = tree->findItemByName(name);
        // Ends the test function when the row is missing, before the lines below would use a null
        // pointer.
        QVERIFY(row);
        QTEST(row->text(1), "value");
        QTEST(row->font(1).italic(), "italic");
        QTEST(SymbolTreeWidget::itemKind(row), "kind");
        // A row shows only the last part of its path: "p1.in.t" gives "t", and a name without a
        // dot is compared whole.
        QCOMPARE(row->text(0), name.section('.', -1));
    }

    void structureRows() {
        QTreeWidgetItem* p4 = item("p4");
        QVERIFY(p4);
        // Elements are numbered from 1 and listed row by row, so child(1) of this 2x2 structure is
        // [1,2] and not [2,1].
        QCOMPARE(childTexts(p4), QStringList({"[1,1]", "[1,2]", "[2,1]", "[2,2]"}));
        QTreeWidgetItem* element = p4->child(1);
        // itemName() gives the whole path from the global down, although the row's own text is
        // just "[1,2]". Lower case is compared because the engine may have changed the case of the
        // global's name.
        QCOMPARE(SymbolTreeWidget::itemName(element).toLower(), QStringLiteral("p4[1,2]"));
        QCOMPARE(SymbolTreeWidget::itemKind(element), 19);
        QCOMPARE(childTexts(element), QStringList({"x", "m", "in"}));
        QCOMPARE(SymbolTreeWidget::itemName(element->child(2)).toLower(),
                 QStringLiteral("p4[1,2].in"));
        QCOMPARE(childTexts(element->child(2)), QStringList({"y", "t"}));
        // A single structure shows its members directly.
        QCOMPARE(childTexts(item("p1")), QStringList({"x", "m", "in"}));
        // A pointer shows the members of the structure it points at.
        QCOMPARE(childTexts(item("pp")), QStringList({"x", "m", "in"}));
    }

    void expansionKeptAcrossRefills() {
        QTreeWidgetItem* p2 = item("p2");
        p2->setExpanded(true);
        // The first element, p2[1,1], is opened as well, so that a row two levels below the group
        // is covered.
        p2->child(0)->setExpanded(true);
        tree->populateSymbolTree(filter);
        QVERIFY(item("p2")->isExpanded());
        QVERIFY(item("p2")->child(0)->isExpanded());
        item("p2")->setExpanded(false);
        tree->populateSymbolTree(filter);
        QVERIFY(!item("p2")->isExpanded());
        // Closing p2 leaves the element's own state alone: p2[1,1] is still remembered as open
        // under its closed parent, and it comes back open after the refill.
        QVERIFY(item("p2")->child(0)->isExpanded());
    }

    void filterLine() {
        QCOMPARE(filter->placeholderText(), QStringLiteral("Type to filter symbols (Ctrl+K)"));
        QSignalSpy changed(filter, &SymbolTreeFilter::filterChanged);
        // The capital shows that case is ignored. The text may stand anywhere in a name: "X" finds
        // "x" and "cx" but not "sc". A group with no matching child is hidden along with its rows.
        filter->setText("X");
        QCOMPARE(changed.count(), 1);
        QVERIFY(!item("x")->isHidden());
        QVERIFY(!item("cx")->isHidden());
        QVERIFY(item("sc")->isHidden());
        QVERIFY(tree->topLevelItem(1)->isHidden());
        QVERIFY(!tree->topLevelItem(0)->isHidden());
        // Only the groups' direct children are filtered.
        QVERIFY(tree->topLevelItem(2)->isHidden());
        // p1 and p4 both have a member called "in", yet the Structure group stays hidden, because
        // a match inside a structure doesn't count.
        filter->setText("in");
        QVERIFY(tree->topLevelItem(2)->isHidden());
        // A refill applies the filter again.
        filter->setText("sa");
        tree->populateSymbolTree(filter);
        QVERIFY(tree->topLevelItem(0)->isHidden());
        QVERIFY(!item("sa")->isHidden());
        // Clearing the line has to show the groups again as well as the rows inside them, since
        // the filter hides both.
        filter->clearFilter();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            QVERIFY(!tree->topLevelItem(g)->isHidden());
        QVERIFY(!item("sc")->isHidden());
    }

    void filterKeys() {
        // Keyboard focus needs a window that is on screen, so the test shows it before the
        // shortcut's focus call.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        filter->setFocusFromShortcut();
        QTest::keyClicks(filter, "s5");
        QVERIFY(tree->topLevelItem(0)->isHidden());
        // Return moves to the matching row and empties the line. The checks below need both: s5 is
        // the current row, and the Numeric group, which "s5" had hidden, is back.
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(SymbolTreeWidget::itemName(tree->currentItem()).toLower(), QStringLiteral("s5"));
        QVERIFY(filter->text().isEmpty());
        QVERIFY(!tree->topLevelItem(0)->isHidden());
        // Matches no symbol, so even the String group, which the text before had left visible, is
        // hidden until Escape empties the line.
        QTest::keyClicks(filter, "zzz");
        QVERIFY(tree->topLevelItem(1)->isHidden());
        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(filter->text().isEmpty());
        QVERIFY(!tree->topLevelItem(1)->isHidden());
    }

    void contextMenus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("actions");
        // Edit and Delete each bring a separator after them. A row that has nothing to expand
        // therefore ends its menu with "-".
        QTest::newRow("matrix") << "x" << QStringList({"&Edit", "-", "&Delete", "-"});
        QTest::newRow("structure")
            << "p2" << QStringList({"&Delete", "-", "E&xpand All", "&Collapse All"});
        // Delete is offered for whole globals only. A member can be edited, but its menu has no
        // Delete, and a member that is itself a structure has neither entry.
        QTest::newRow("member of an element") << "p2[1,1].x" << QStringList({"&Edit", "-"});
        QTest::newRow("member") << "p1.m" << QStringList({"&Edit", "-"});
        QTest::newRow("nested structure")
            << "p1.in" << QStringList({"E&xpand All", "&Collapse All"});
        // The empty name stands for a group row, for which contextMenus() takes the first group.
        QTest::newRow("group") << "" << QStringList({"E&xpand All", "&Collapse All"});
    }

    void contextMenus() {
        QFETCH(QString, name);
        tree->setCurrentItem(name.isEmpty() ? tree->topLevelItem(0) : tree->findItemByName(name));
        QMenu menu;
        // The functions do nothing but must be passed: without them the menu has no Edit or Delete
        // entry, as contextMenuActions() shows.
        const SymbolTreeWidget::SymbolAction none = [](const QString&) {};
        tree->fillContextMenu(&menu, none, none);
        QTEST(actionTexts(menu), "actions");
    }

    void contextMenuActions() {
        QStringList edited, removed;
        const auto edit = [&edited](const QString& name) { edited << name.toLower(); };
        const auto remove = [&removed](const QString& name) { removed << name.toLower(); };
        tree->setCurrentItem(item("x"));
        QMenu menu;
        tree->fillContextMenu(&menu, edit, remove);
        // For "x" the actions are Edit at 0, a separator at 1 and Delete at 2, and these positions
        // are used below.
        menu.actions().first()->trigger();
        QCOMPARE(edited, QStringList{"x"});
        QCOMPARE(menu.actions().first()->statusTip(), QStringLiteral("Edit symbol"));
        menu.actions().at(2)->trigger();
        QCOMPARE(removed, QStringList{"x"});
        QCOMPARE(menu.actions().at(2)->statusTip(), QStringLiteral("Delete symbol"));

        // Without an owner's functions the menu offers only the tree's own.
        tree->fillContextMenu(&menu);
        // The menu still held the entries for "x", so finding it empty also shows that
        // fillContextMenu() removes old actions before it adds new ones.
        QVERIFY(menu.isEmpty());

        tree->setCurrentItem(item("p4"));
        tree->fillContextMenu(&menu, edit, remove);
        // A structure has no Edit entry, so here position 0 is Delete, 1 a separator, 2 Expand All
        // and 3 Collapse All.
        menu.actions().at(2)->trigger();
        // child(3) is p4[2,2] and its child(2) is the nested "in", so expanding must have reached
        // the lowest structure level.
        QVERIFY(item("p4")->child(3)->child(2)->isExpanded());
        menu.actions().at(3)->trigger();
        QVERIFY(!item("p4")->isExpanded());
        tree->setCurrentItem(nullptr);
        tree->fillContextMenu(&menu, edit, remove);
        // Without a current row there is nothing to act on, and the entries for p4 are removed.
        QVERIFY(menu.isEmpty());
    }

    void tooltips() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A row has a valid rectangle only while its parents are open. This works without further
        // steps because the Numeric group is open after the first fill.
        const QRect rect = tree->visualItemRect(item("x"));
        QVERIFY(rect.isValid());
        // The event is sent to the viewport, since visualItemRect() gives viewport coordinates. It
        // carries the same point a second time in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        tree->viewport()->mapToGlobal(rect.center()));
        QVERIFY(QApplication::sendEvent(tree->viewport(), &help));
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("<pre>x - 3x4 - [Matrix]"),
                                            Qt::CaseInsensitive));
        // A group row shows its title.
        const QRect groupRect = tree->visualItemRect(tree->topLevelItem(1));
        QHelpEvent onGroup(QEvent::ToolTip, groupRect.center(),
                           tree->viewport()->mapToGlobal(groupRect.center()));
        QApplication::sendEvent(tree->viewport(), &onGroup);
        // The tooltip of "x" may still be showing, so the text is polled until the new one has
        // replaced it.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("String"));
        // A point left of the viewport lies on no row, and the call reports that no tooltip was
        // shown.
        QVERIFY(!tree->showItemToolTip(QPoint(-1, 5), QPoint()));
    }

    void lookups() {
        // A lookup ignores case throughout the path and accepts element indexes in the middle of
        // it.
        QTreeWidgetItem* deep = tree->findItemByName("P4[2,2].IN.T");
        QVERIFY(deep);
        // Everything is closed first, so the parents found open below can only have been opened by
        // selectItemByName().
        tree->collapseAll();
        QVERIFY(tree->selectItemByName("p4[2,2].in.t"));
        QVERIFY(deep->isSelected());
        for (QTreeWidgetItem* up = deep->parent(); up; up = up->parent()) QVERIFY(up->isExpanded());
        QVERIFY(!tree->selectItemByName("nosuch"));
        // The second argument limits the search to the rows below it: p4[1,1].x exists, but not
        // under p2.
        QVERIFY(!tree->findItemByName("p4[1,1].x", item("p2")));

        // Inside a structure the first symbol row is its first non-structure member.
        QCOMPARE(SymbolTreeWidget::itemName(tree->firstSymbolItem(item("p4"))).toLower(),
                 QStringLiteral("p4[1,1].x"));
        QCOMPARE(SymbolTreeWidget::itemName(tree->firstSymbolItem(item("p1")->child(2))).toLower(),
                 QStringLiteral("p1.in.y"));
    }

    // The remembered row is the previous current symbol row, and it is
    // forgotten when the rows are refilled.
    void rememberedRow() {
        tree->setCurrentItem(item("sc"));
        tree->setCurrentItem(item("p2"));
        QCOMPARE(SymbolTreeWidget::itemName(tree->currentSymbolItem()).toLower(),
                 QStringLiteral("sc"));
        // The row left here is p2, a structure and not a symbol row, so it doesn't replace "sc" as
        // the remembered row.
        tree->setCurrentItem(item("x"));
        QCOMPARE(SymbolTreeWidget::itemName(tree->currentSymbolItem()).toLower(),
                 QStringLiteral("sc"));
        tree->populateSymbolTree(filter);
        // With nothing remembered, the answer falls back to the first symbol row of the tree. The
        // next check rules out that both sides are merely null.
        QCOMPARE(tree->currentSymbolItem(), tree->firstSymbolItem());
        QVERIFY(tree->currentSymbolItem());
    }

    // A symbol that the compiler made but no statement assigned has no data
    // and no row.
    void unassignedSymbolHasNoRow() {
        // The assignment is compiled but never run, which creates the symbol without giving it a
        // value.
        QVERIFY(fixture::run("if 0; neverset = 1; endif;"));
        // Makes sure that the symbol exists. Otherwise the missing row below would prove nothing.
        QVERIFY(fixture::global("neverset"));
        tree->populateSymbolTree(filter);
        QVERIFY(!item("neverset"));
        QVERIFY(item("x"));
    }

    void busyEngineKeepsTheRows() {
        const int before = tree->topLevelItem(0)->childCount();
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        // While a program runs, the call returns no completions and leaves the rows as they are
        // instead of emptying the tree.
        QVERIFY(tree->populateSymbolTree(filter).isEmpty());
        // The state belongs to the one shared CommandAction, not to this test's widgets, so it is
        // set back to idle for what follows.
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        QCOMPARE(tree->topLevelItem(0)->childCount(), before);
        QVERIFY(item("x"));
    }

    // The name column fits the rows that a refill opens again, down to the
    // deepest member, not only the rows that were open before: after the
    // refill no name of a reopened row is cut short.
    void nameColumnFitsReopenedRows() {
        QVERIFY(fixture::run("struct deepest { scalar amemberwithaverylongnameindeed; };"
                             "struct deeper { struct deepest down; };"
                             "struct deeper dz; dz.down.amemberwithaverylongnameindeed = 1;"));
        tree->populateSymbolTree(filter);
        QVERIFY(item("dz"));
        item("dz")->parent()->setExpanded(true);
        item("dz")->setExpanded(true);
        item("dz.down")->setExpanded(true);
        // Far too narrow for the names, so a column that fits afterwards can only come from the
        // refill.
        tree->setColumnWidth(0, 10);
        tree->populateSymbolTree(filter);
        const QTreeWidgetItem* leaf = item("dz.down.amemberwithaverylongnameindeed");
        QVERIFY(leaf && leaf->parent()->isExpanded());
        // The rectangle's left edge already includes the indentation of all levels above. With a
        // left edge at 60 and a name 200 wide, for example, the column must be at least 260 wide.
        const int textEnd = tree->visualItemRect(leaf).left() +
                            tree->fontMetrics().horizontalAdvance(leaf->text(0));
        QVERIFY2(textEnd <= tree->columnWidth(0),
                 qPrintable(QStringLiteral("the name ends at %1, the column is %2 wide")
                                .arg(textEnd)
                                .arg(tree->columnWidth(0))));
        item("dz")->setExpanded(false);
        item("dz.down")->setExpanded(false);
    }

    void expansionNamesIgnoreUnnamedRows() {
        // A group row is a title and not a symbol, yet its open state has to last through a
        // refill, and the group can still be closed afterwards.
        tree->topLevelItem(3)->setExpanded(true);
        tree->populateSymbolTree(filter);
        QVERIFY(tree->topLevelItem(3)->isExpanded());
        tree->topLevelItem(3)->setExpanded(false);
        QVERIFY(!tree->topLevelItem(3)->isExpanded());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included below, after
// the declaration that it needs.
ORVIK_QT_TEST(SymbolTreeTest)
#include "symboltree_test.moc"
