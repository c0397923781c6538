// The column settings dialogs' frame (the reserved-name check, the choice
// between overwriting and a new column, the Apply button it governs), the
// type conversion dialog, and the category mapping model's renames and
// moves.
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "data/dateformat.h"
#include "filters/categorysettingsdialog.h"
#include "filters/categorysettingsmodel.h"
#include "filters/categorysettingsview.h"
#include "filters/dateformatdialog.h"
#include "filters/dateformathelpmodel.h"
#include "filters/dateformathelpview.h"
#include "filters/dateformatview.h"
#include "filters/numericsettingsdialog.h"
#include "filters/reservednamevalidator.h"
#include "qttest.h"

namespace {

// Key k sits in row k with the k-th letter, so a test can use one number as row and key alike.
// categoryMoves relies on this when it compares effectiveKey() with the row.
CategoryDefinitions fiveCategories() {
    QList<CategoryDefinition> entries;
    const QStringList labels{"A", "B", "C", "D", "E"};
    for (int k = 0; k < labels.size(); ++k) entries.append(CategoryDefinition(k, k, labels.at(k)));
    return CategoryDefinitions(entries);
}

// Reads column 1, the labels the categories came with. New labels live in column 2, so a rename
// does not show in this list, while a move does.
QStringList labelsOf(const CategorySettingsModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 1).data().toString();
    return out;
}

// Reads the key column as displayed. The keys are expected to stay in their rows while labels move
// past them, so this list and labelsOf() are compared separately after a move.
QList<int> keysOf(const CategorySettingsModel& model) {
    QList<int> out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 0).data().toInt();
    return out;
}

// A conversion caller's set-up: choice shown, Apply and Cancel.
void asConversion(NumericSettingsDialog& dialog, const QStringList& reserved) {
    dialog.setReservedNames(reserved);
    // The widget starts out explicitly hidden, and showing the dialog alone would not bring it up.
    // show() on it before the dialog is visible lifts that, and it then appears together with the
    // dialog.
    dialog.columnOptionsWidget()->show();
    // Replacing the standard buttons deletes the old ones, so a pointer taken from button() before
    // this call dangles. Callers fetch their buttons after asConversion().
    dialog.buttonBox()->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    // The Apply button exists only since the line above, so its text has to be set after it.
    dialog.buttonBox()
        ->button(QDialogButtonBox::Apply)
        ->setText(QStringLiteral("&Apply Conversion"));
}

} // namespace

// The slots share no objects: each builds its own dialog or model, and a slot ending in _data
// fills the table for the slot it is named after. The application font is the one process-wide
// thing changed here, by categoryDialogShowsItsRowsAtLargerText.
class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void validatorStatesAndFixup_data() {
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("fixed");
        // The states travel as int because the type given to QFETCH has to match the one declared
        // with addColumn.
        const int acc = QValidator::Acceptable;
        // A taken name is Intermediate rather than Invalid. A line edit refuses input that makes
        // its text Invalid, so "price" could not even be typed on the way to "prices".
        const int mid = QValidator::Intermediate;
        const QStringList pd{"Price", "Date"};
        // The match ignores case, but the repaired name keeps the case that was typed: "price"
        // becomes "price1", not "Price1".
        QTest::newRow("taken, other case") << pd << "price" << mid << "price1";
        // The repair counts on until the name is free, again ignoring case: "price1" clashes with
        // "PRICE1", so the result is "price2".
        QTest::newRow("taken, next taken too")
            << QStringList{"Price", "Date", "PRICE1"} << "price" << mid << "price2";
        QTest::newRow("free") << pd << "cost" << acc << "cost";
        // The validator has nothing against an empty name. That an empty name still keeps Apply
        // disabled is a rule of the dialog, tested in applyFollowsNameAndChoice.
        QTest::newRow("empty input") << pd << "" << acc << "";
        QTest::newRow("no reserved names") << QStringList() << "Price" << acc << "Price";
        QTest::newRow("prefix of a name is free") << pd << "Pric" << acc << "Pric";
    }
    void validatorStatesAndFixup() {
        QFETCH(QStringList, reserved);
        QFETCH(QString, input);
        QFETCH(int, state);
        QFETCH(QString, fixed);
        ReservedNameValidator validator;
        validator.setReservedNames(reserved);
        QString text = input;
        int pos = 0;
        QCOMPARE(int(validator.validate(text, pos)), state);
        // A line edit also calls fixup() only when its text is not acceptable. For the acceptable
        // rows the text therefore has to equal the input.
        if (state != QValidator::Acceptable) validator.fixup(text);
        QCOMPARE(text, fixed);
        // Validating again proves that the repaired name is really free, and not just changed:
        // "price2" is checked against all three reserved names of its row.
        QCOMPARE(int(validator.validate(text, pos)), int(QValidator::Acceptable));
    }

    // Looks at the dialog as the constructor leaves it, without asConversion(): overwriting is
    // chosen, and the choice itself is kept out of sight.
    void frameAfterConstruction() {
        NumericSettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Convert Type"));
        QCOMPARE(dialog.size(), QSize(440, 100));
        QVERIFY(dialog.overwriteChoice()->isChecked());
        QVERIFY(!dialog.createNewColumn());
        QVERIFY(dialog.columnOptionsWidget()->isHidden());
        QLineEdit* edit = dialog.newColumnNameEdit();
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->placeholderText(), QStringLiteral("New Column Name"));
        // The expected colour comes from the dialog's own palette, in its Disabled group, so the
        // comparison holds under whatever style or theme the test runs with.
        const QString grey =
            dialog.palette().brush(QPalette::Disabled, QPalette::Window).color().name();
        QCOMPARE(edit->styleSheet(), QStringLiteral("background-color: %1").arg(grey));
        // Kept hidden, the dialog offers only OK and Cancel.
        const QList<QAbstractButton*> buttons = dialog.buttonBox()->buttons();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Cancel));

        // The name edit follows the choice in both directions: choosing a new column enables it
        // and drops the style sheet, choosing overwrite brings the grey background back.
        dialog.createChoice()->setChecked(true);
        QVERIFY(edit->isEnabled());
        QVERIFY(edit->styleSheet().isEmpty());
        dialog.overwriteChoice()->setChecked(true);
        QCOMPARE(edit->styleSheet(), QStringLiteral("background-color: %1").arg(grey));
    }

    // Apply is enabled when overwriting is chosen, or when a new column is chosen and its name is
    // neither empty nor reserved. The steps walk through "", "price", "price1", "" again, and then
    // the switch back to overwriting.
    void applyFollowsNameAndChoice() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {"Price", "Date"});
        dialog.show();
        // Fetched after asConversion(), which created this button.
        QPushButton* apply = dialog.buttonBox()->button(QDialogButtonBox::Apply);
        // button() returns null for a button the box does not have. Stopping here keeps the next
        // line from using a null pointer.
        QVERIFY(apply);
        QCOMPARE(apply->text(), QStringLiteral("&Apply Conversion"));
        dialog.createChoice()->setChecked(true);
        QLineEdit* edit = dialog.newColumnNameEdit();
        QVERIFY(!apply->isEnabled()); // empty name
        // The letters arrive one at a time, and a prefix such as "pric" is a free name. Apply has
        // to be checked anew on each change of the text, so that the last letter disables it.
        QTest::keyClicks(edit, QStringLiteral("price"));
        QVERIFY(!apply->isEnabled()); // reserved, other case
        // Ending the edit makes the name free.
        QTest::keyClick(edit, Qt::Key_Return);
        // Return makes the line edit run the validator's fixup() on the reserved "price", which
        // turns it into "price1". Apply must follow that change too, although no letter was typed.
        QCOMPARE(edit->text(), QStringLiteral("price1"));
        QVERIFY(apply->isEnabled());
        QCOMPARE(dialog.newColumnName(), QStringLiteral("price1"));
        QVERIFY(dialog.createNewColumn());
        edit->clear();
        QVERIFY(!apply->isEnabled());
        // The name is still empty here, but it no longer counts once the existing column is to be
        // overwritten.
        dialog.overwriteChoice()->setChecked(true);
        QVERIFY(apply->isEnabled());
    }

    // With an empty list no name can clash, so "Price", which the test above treats as reserved,
    // is accepted. setText() is enough to trigger the check; the dialog need not be shown.
    void noReservedNamesAnyNameApplies() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {});
        dialog.createChoice()->setChecked(true);
        dialog.newColumnNameEdit()->setText(QStringLiteral("Price"));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Apply)->isEnabled());
    }

    // QDialogButtonBox emits accepted() for OK but not for a button with the apply role, which
    // only reports clicked(). The dialog has to close itself on Apply, and a lost connection would
    // show here.
    void buttonRolesCloseTheDialog() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {});
        dialog.show();
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // Closing only hid the dialog, so the same object can be shown again for the Cancel
        // button.
        dialog.show();
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void categoryModelColumns() {
        CategorySettingsModel model(fiveCategories());
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Key"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Label"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Renamed Label"));
        // Only the horizontal header has texts. The rows carry no header of their own, as the key
        // column already identifies them.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.index(1, 1).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("B"));
        // Only the new label can be edited. The original label stays read-only both in its flags
        // and in setData(), as the last check of this test shows.
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        // The invalid index stands for the list as a whole. A view asks for its flags when
        // something is dropped between two rows, so drops must be allowed there for reordering by
        // dragging.
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("Z")));
    }

    // The steps build on each other, so their order matters. A new label is refused while it is in
    // use, either as the label of a category not renamed yet or as another category's new label.
    // At the end A shows as B, B as Bee, and C has no new label.
    void categoryRenames() {
        CategorySettingsModel model(fiveCategories());
        // B still carries its label: A may not take it.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("B")));
        // A refused rename leaves the cell as it was, here empty.
        QVERIFY(model.index(0, 2).data().toString().isEmpty());
        // Its own label while unrenamed is in use as well.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("A")));
        // Renaming B first is what frees "B" for A on the next line; the same request was refused
        // above.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("Bee")));
        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("B")));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("B"));
        // A renamed label is taken too, the labels compare case-sensitively.
        QVERIFY(!model.setData(model.index(2, 2), QStringLiteral("Bee")));
        // "bee" differs from "Bee" in case alone, and that is enough to make it free.
        QVERIFY(model.setData(model.index(2, 2), QStringLiteral("bee")));
        // B's own label is A's new label now, so B cannot take it back.
        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("B")));
        // An empty text clears a new label.
        QVERIFY(model.setData(model.index(2, 2), QString()));
        QVERIFY(model.index(2, 2).data().toString().isEmpty());
        // displayLabel() gives the new label where there is one: the entry in row 0 still has the
        // label A and displays as B.
        QCOMPARE(model.mapping().entries().at(0).displayLabel(), QStringLiteral("B"));
        // The two lookups search different columns: this one the new labels, the next one the
        // original labels. Both compare case-sensitively, and -1 means that nothing was found.
        QCOMPARE(model.indexOfRenamedLabel(QStringLiteral("Bee")), 1);
        QCOMPARE(model.indexOfLabel(QStringLiteral("b")), -1);
    }

    void categoryRenameToOwnLabelAfterGivingItUp() {
        CategorySettingsModel model(fiveCategories());
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("Bee")));
        // B gave its label up, so typing it back is allowed and clears.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("B")));
        // The cell is empty instead of holding "B": going back to the original label counts as no
        // rename at all.
        QVERIFY(model.index(1, 2).data().toString().isEmpty());
    }

    // The destination is the row where the block's first row ends up after the move. Row 1 moved
    // to 3 gives A C D B E, with B in row 3. beginMoveRows() counts before the block is taken out,
    // and would call the same place 4.
    void categoryMoves_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("row 3 up to 1") << 3 << 1 << 1 << QStringList{"A", "D", "B", "C", "E"};
        QTest::newRow("row 1 down to 3") << 1 << 1 << 3 << QStringList{"A", "C", "D", "B", "E"};
        QTest::newRow("rows 1-2 to the top") << 1 << 2 << 0 << QStringList{"B", "C", "A", "D", "E"};
        QTest::newRow("rows 0-1 to the bottom")
            << 0 << 2 << 3 << QStringList{"C", "D", "E", "A", "B"};
        QTest::newRow("rows 2-3 down one") << 2 << 2 << 3 << QStringList{"A", "B", "E", "C", "D"};
    }
    void categoryMoves() {
        QFETCH(int, source);
        QFETCH(int, count);
        QFETCH(int, destination);
        QFETCH(QStringList, labels);
        CategorySettingsModel model(fiveCategories());
        QVERIFY(model.moveRows(QModelIndex(), source, count, QModelIndex(), destination));
        QCOMPARE(labelsOf(model), labels);
        // The keys stay in order; only the labels have moved. The extra parentheses keep the
        // commas in the braces from being read as further macro arguments.
        QCOMPARE(keysOf(model), (QList<int>{0, 1, 2, 3, 4}));
        // Each label now stands for the key of its new row, and the lookups
        // follow the new order.
        const CategoryDefinitions moved = model.mapping();
        // For "row 3 up to 1" the labels are A D B C E: D came with key 3 and now answers with key
        // 1, and keyForLabel("D") gives 1 as well.
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(moved.entries().at(r).effectiveKey(), r);
            QCOMPARE(moved.keyForLabel(labels.at(r)), r);
        }
    }

    void categoryMovesRefused() {
        CategorySettingsModel model(fiveCategories());
        // A move onto its own place changes nothing and is reported as refused.
        QVERIFY(!model.moveRows(QModelIndex(), 2, 1, QModelIndex(), 2));
        // Two rows from row 4 on would include row 5, but the last row is 4.
        QVERIFY(!model.moveRows(QModelIndex(), 4, 2, QModelIndex(), 0));
        // With five rows, a single row can land in row 4 at the furthest, so 5 is out of range.
        QVERIFY(!model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 5));
        QCOMPARE(labelsOf(model), (QStringList{"A", "B", "C", "D", "E"}));
        // -1 means that no new key was given. The refused moves must not leave even a renumbering
        // to the same keys behind.
        QCOMPARE(model.mapping().entries().at(2).newKey(), -1);
    }

    void setMappingResets() {
        CategorySettingsModel model(fiveCategories());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // A QHash has no dependable order, yet the rows are expected as 3, 7: the mapping has to
        // be sorted by key when it is built from a hash.
        QHash<int, QString> two{{3, "x"}, {7, "y"}};
        model.setMapping(CategoryDefinitions(two));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(keysOf(model), (QList<int>{3, 7}));
    }

    void dateDialogLayout() {
        // The braces matter: with round brackets this line would declare a function named empty
        // instead of creating a dialog.
        DateFormatDialog empty{QString()};
        QCOMPARE(empty.windowTitle(), QStringLiteral("Specify Date Format"));
        QCOMPARE(empty.size(), QSize(600, 400));
        QVERIFY(empty.format().isEmpty());
        QCOMPARE(empty.formatBox()->lineEdit()->placeholderText(), QStringLiteral("Select format"));
        QVERIFY(empty.sampleLabel()->text().isEmpty());
        QCOMPARE(empty.formatRowLabel()->text(), QStringLiteral("Date Format:"));
        QCOMPARE(empty.sampleRowLabel()->text(), QStringLiteral("Sample Date:"));
        QCOMPARE(empty.filterBox()->count(), 16);
        QCOMPARE(empty.filterBox()->currentText(), QStringLiteral("All"));
        QCOMPARE(empty.filterBox()->itemData(7).toInt(), 1984);
        QCOMPARE(empty.filterBox()->itemText(14), QStringLiteral("    Full Time"));
        QVERIFY(empty.columnOptionsWidget()->isHidden());

        DateFormatDialog dated(QStringLiteral("%Y-%m-%d"));
        // The expected texts are made from the dialog's own date, so they do not depend on the
        // moment the test runs.
        const QDateTime sample = dated.presetView()->dateTime();
        QCOMPARE(dated.format(), QStringLiteral("%Y-%m-%d"));
        // The expected sample is built with Qt's own date pattern, not with formatDateTime(),
        // which makes this an independent check of the specifiers. The date is shown in UTC.
        QCOMPARE(dated.sampleLabel()->text(), sample.toUTC().toString("yyyy-MM-dd"));
        dated.setDisplayMode();
        QCOMPARE(dated.formatRowLabel()->text(), QStringLiteral("Date Display:"));
        QCOMPARE(dated.sampleRowLabel()->text(), QStringLiteral("Sample Display:"));
        // The fixed sample beside "Sample Display Date:" never follows the
        // chosen format.
        const QString fixed = formatDateTime(sample, QStringLiteral("%B %d, %Y at %T %p"));
        // The dialog is searched by text for the fixed sample. The same list serves again after
        // the format has changed, when one of these labels must still show that text.
        QList<QLabel*> labels = dated.findChildren<QLabel*>();
        const bool found = std::any_of(labels.begin(), labels.end(),
                                       [&](QLabel* l) { return l->text() == fixed; });
        QVERIFY(found);
        dated.formatBox()->setEditText(QStringLiteral("%H"));
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](QLabel* l) { return l->text() == fixed; }));
    }

    void dateDialogSpecifierFilter_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Only the combined times carry the bit 512. Single parts such as "%H" belong to the wider
        // "Time" entry, whose mask 1984 = 1024 + 512 + 256 + 128 + 64 contains that bit, so "%R"
        // and "%T" appear under both.
        QTest::newRow("Full Time")
            << 14 << 512 << QStringList{"%R", "%T"} << QStringList{"%H", "%c", "%d"};
        QTest::newRow("Time") << 7 << 1984 << QStringList{"%H", "%M", "%p", "%R", "%T", "%L"}
                              << QStringList{"%c", "%s", "%d", "%Y"};
    }
    void dateDialogSpecifierFilter() {
        QFETCH(int, item);
        QFETCH(int, mask);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        DateFormatDialog dialog{QString()};
        dialog.filterBox()->setCurrentIndex(item);
        // setCurrentIndex() does not emit activated(), which a combo box keeps for a choice made
        // by the user, so the test sends it itself.
        emit dialog.filterBox()->activated(item);
        const QAbstractItemModel* shown = dialog.specifierView()->model();
        QStringList specifiers;
        for (int r = 0; r < shown->rowCount(); ++r) {
            specifiers << shown->index(r, 0).data().toString();
            const int category = shown->index(r, 0).data(DateFormatCategoryRole).toInt();
            // No category bit may lie outside the mask. Under mask 512, a row of category 64 would
            // leave 64 & ~512 = 64 and fail.
            QCOMPARE(category & ~mask, 0);
        }
        for (const QString& s : present) QVERIFY2(specifiers.contains(s), qPrintable(s));
        for (const QString& s : absent) QVERIFY2(!specifiers.contains(s), qPrintable(s));
    }

    // As a person does it: a part of the format selected with the keys, then
    // a specifier double-clicked in the table. The click takes the focus
    // from the format box, which drops its selection; the specifier still
    // takes the place of the part that was selected. A click into the box
    // that leaves nothing selected makes the next specifier an insertion at
    // the cursor.
    void dateDialogSpecifierReplacesSelectionByMouse() {
        DateFormatDialog dialog(QStringLiteral("%Y-%m-%d"));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Widgets get the keyboard focus only in the active window, and the hasFocus() checks
        // below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* edit = dialog.formatBox()->lineEdit();
        QAbstractItemView* view = dialog.specifierView();
        // Gives the place of a specifier's row in viewport coordinates, which is why the clicks go
        // to view->viewport(). It scrolls first, as the rectangle of a row out of view could not
        // be clicked. An unknown specifier gives an invalid rectangle.
        const auto rowRect = [&](const QString& specifier) {
            const QAbstractItemModel* model = view->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == specifier) {
                    view->scrollTo(model->index(r, 0));
                    return view->visualRect(model->index(r, 0));
                }
            return QRect();
        };
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        // From the end of "%Y-%m-%d", two steps left with Shift select the last two characters,
        // "%d".
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("%d"));
        QRect cell = rowRect(QStringLiteral("%e"));
        QVERIFY(cell.isValid());
        // A single click comes first, so that the focus has already left the box, and its
        // selection is gone, before the double click inserts anything.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTRY_VERIFY(view->hasFocus());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(dialog.format(), QStringLiteral("%Y-%m-%e"));
        QCOMPARE(dialog.sampleLabel()->text(),
                 formatDateTime(dialog.presetView()->dateTime(), QStringLiteral("%Y-%m-%e")));

        // "%Y" selected, the table clicked, then a click back into the box:
        // the selection is over, and the cursor put after "%Y-" is where
        // the next specifier goes.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("%Y"));
        // This click only takes the focus away with "%Y" selected; nothing is inserted. The click
        // back into the box then has to end the remembered selection, or the next specifier would
        // replace "%Y".
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTRY_VERIFY(view->hasFocus());
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Home);
        for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_Right);
        QVERIFY(!edit->hasSelectedText());
        cell = rowRect(QStringLiteral("%d"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // The cursor stood at position 3 of "%Y-%m-%e", so "%d" goes in between "%Y-" and "%m".
        // Had the old selection survived, the text would begin with "%d-".
        QCOMPARE(dialog.format(), QStringLiteral("%Y-%d%m-%e"));
    }

    void dateDialogInsertsAndPresets() {
        DateFormatDialog dialog(QStringLiteral("%Y-"));
        QLineEdit* edit = dialog.formatBox()->lineEdit();
        const QAbstractItemModel* specifiers = dialog.specifierView()->model();
        int monthRow = -1;
        for (int r = 0; r < specifiers->rowCount(); ++r)
            if (specifiers->index(r, 0).data().toString() == "%m") monthRow = r;
        QVERIFY(monthRow >= 0);
        edit->setCursorPosition(3);
        // The index is in column 1 here and in column 0 further down: whichever cell of the row is
        // activated, the row's specifier is inserted.
        emit dialog.specifierView()->activated(specifiers->index(monthRow, 1));
        QCOMPARE(dialog.format(), QStringLiteral("%Y-%m"));
        // A selection is replaced.
        edit->setSelection(0, 2);
        // Characters 0 and 1, the "%Y", are selected, so "%Y-%m" becomes "%m-%m".
        emit dialog.specifierView()->activated(specifiers->index(monthRow, 0));
        QCOMPARE(dialog.format(), QStringLiteral("%m-%m"));
        // A preset replaces the whole text.
        const QAbstractItemModel* presets = dialog.presetView()->model();
        QVERIFY(presets->rowCount() > 0);
        emit dialog.presetView()->activated(presets->index(0, 0));
        QCOMPARE(dialog.format(), presets->index(0, 0).data().toString());
        QCOMPARE(dialog.sampleLabel()->text(),
                 formatDateTime(dialog.presetView()->dateTime(), dialog.format()));
    }

    void categoryDialogOnMapping() {
        CategorySettingsDialog dialog(fiveCategories());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Modify Column Mapping"));
        QCOMPARE(dialog.count()->text(), QStringLiteral("5"));
        QCOMPARE(dialog.filter()->placeholderText(), QStringLiteral("Type to filter labels"));
        // isHidden() is used because the dialog is never shown in this test; isVisible() would be
        // false for every widget in it.
        QVERIFY(!dialog.sync()->isHidden());
        // The filter narrows the rows, the count keeps all categories.
        dialog.filter()->setText(QStringLiteral("b"));
        // "b" finds the label "B": the filter ignores case, unlike the label lookups of the model.
        QCOMPARE(dialog.proxy()->rowCount(), 1);
        QCOMPARE(dialog.count()->text(), QStringLiteral("5"));
        dialog.filter()->clear();
        QCOMPARE(dialog.proxy()->rowCount(), 5);
        // Without a symbol model the sync does nothing.
        dialog.syncWithData();
        QCOMPARE(dialog.columnMapping().entries().size(), 5);
    }

    // Opened with the text half as large again (a 144-dpi screen's font),
    // the dialog shows every label and the whole of its columns.
    void categoryDialogShowsItsRowsAtLargerText() {
        // The font belongs to the whole application, so it is kept here and put back at the end
        // for the tests that follow. The inner block destroys the dialog before that.
        const QFont normal = QApplication::font();
        QFont larger = normal;
        larger.setPointSizeF(normal.pointSizeF() * 1.5);
        QApplication::setFont(larger);
        {
            QList<CategoryDefinition> entries;
            for (int k = 0; k < 4; ++k)
                entries.append(CategoryDefinition(k, k, QStringLiteral("Label number %1").arg(k)));
            // The braces keep this from being read as the declaration of a function with a
            // parameter named entries.
            CategorySettingsDialog dialog{CategoryDefinitions(entries)};
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QRect seen = dialog.view()->viewport()->rect();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < dialog.proxy()->columnCount(); ++c) {
                    // The cell's rectangle and the viewport's share one coordinate system.
                    // contains() asks for the whole cell, so a column cut off at the right edge
                    // fails as well.
                    const QRect cell = dialog.view()->visualRect(dialog.proxy()->index(r, c));
                    QVERIFY2(
                        seen.contains(cell),
                        qPrintable(QStringLiteral(
                                       "row %1 column %2 at %3,%4 %5x%6 outside the view's %7x%8")
                                       .arg(r)
                                       .arg(c)
                                       .arg(cell.x())
                                       .arg(cell.y())
                                       .arg(cell.width())
                                       .arg(cell.height())
                                       .arg(seen.width())
                                       .arg(seen.height())));
                }
        }
        QApplication::setFont(normal);
    }

    // The operation is coded as in the switch below: 0 top, 1 up, 2 down, 3 bottom. A scattered
    // selection moves as one block that starts at its first row and has as many rows as were
    // selected: rows 1 and 3 move B and C, while D stays.
    void categoryDialogMoves_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("labels");
        const QStringList same{"A", "B", "C", "D", "E"};
        QTest::newRow("rows 1 and 3 up: the block 1-2 moves")
            << QList<int>{1, 3} << 1 << QStringList{"B", "C", "A", "D", "E"};
        QTest::newRow("row 3 to the top")
            << QList<int>{3} << 0 << QStringList{"D", "A", "B", "C", "E"};
        QTest::newRow("row 1 down") << QList<int>{1} << 2 << QStringList{"A", "C", "B", "D", "E"};
        QTest::newRow("rows 0-1 to the bottom")
            << QList<int>{0, 1} << 3 << QStringList{"C", "D", "E", "A", "B"};
        QTest::newRow("first row up: nothing") << QList<int>{0} << 1 << same;
        QTest::newRow("last row down: nothing") << QList<int>{4} << 2 << same;
        QTest::newRow("last row to the bottom: nothing") << QList<int>{4} << 3 << same;
        QTest::newRow("no selection: nothing") << QList<int>{} << 0 << same;
    }
    void categoryDialogMoves() {
        QFETCH(QList<int>, selected);
        QFETCH(int, operation);
        QFETCH(QStringList, labels);
        CategorySettingsDialog dialog(fiveCategories());
        // Select without Clear adds each row to those already selected. The indexes come from the
        // proxy, the model behind the view; with no filter set, its rows equal the mapping's rows.
        for (int row : selected)
            dialog.view()->selectionModel()->select(dialog.proxy()->index(row, 0),
                                                    QItemSelectionModel::Select |
                                                        QItemSelectionModel::Rows);
        switch (operation) {
        case 0:
            dialog.moveToTop();
            break;
        case 1:
            dialog.moveUp();
            break;
        case 2:
            dialog.moveDown();
            break;
        default:
            dialog.moveToBottom();
            break;
        }
        const CategoryDefinitions mapping = dialog.columnMapping();
        QStringList got;
        for (int r = 0; r < 5; ++r) {
            // label() is the original label, so it shows which category went where, while
            // effectiveKey() must equal the row even when nothing moved.
            got << mapping.entries().at(r).label();
            QCOMPARE(mapping.entries().at(r).effectiveKey(), r);
        }
        QCOMPARE(got, labels);
    }

    // The first number counts removed keys, the second added ones. A part whose count is zero is
    // left out along with its line break, so (0, 0) gives an empty text.
    void syncMessages() {
        QCOMPARE(CategorySettingsDialog::syncMessage(1, 0),
                 QStringLiteral("1 unused key(s) removed."));
        QCOMPARE(CategorySettingsDialog::syncMessage(0, 2),
                 QStringLiteral("2 new key(s) found and added."));
        QCOMPARE(CategorySettingsDialog::syncMessage(2, 1),
                 QStringLiteral("2 unused key(s) removed.\n1 new key(s) found and added."));
        QVERIFY(CategorySettingsDialog::syncMessage(0, 0).isEmpty());
    }
};

ORVIK_QT_TEST(DialogsTest)

#include "dialogs_test.moc"
