// The column settings dialogs' frame (the reserved-name check, the choice
// between overwriting and a new column, the Apply button it governs), the
// type conversion dialog, and the category mapping model's renames and
// moves.
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "filters/categorysettingsmodel.h"
#include "filters/numericsettingsdialog.h"
#include "filters/reservednamevalidator.h"
#include "qttest.h"

namespace {

// Keys run from 0 to 4 in row order, so in a fresh model key and row number are equal. The move
// tests lean on this when they compare keys with row indices.
CategoryDefinitions fiveCategories() {
    QList<CategoryDefinition> entries;
    const QStringList labels{"A", "B", "C", "D", "E"};
    for (int k = 0; k < labels.size(); ++k) entries.append(CategoryDefinition(k, k, labels.at(k)));
    return CategoryDefinitions(entries);
}

// Reads column 1, the labels the categories came with. A rename shows in column 2 and does not
// change this list, but a row move does.
QStringList labelsOf(const CategorySettingsModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 1).data().toString();
    return out;
}

QList<int> keysOf(const CategorySettingsModel& model) {
    QList<int> out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 0).data().toInt();
    return out;
}

// A conversion caller's set-up: choice shown, Apply and Cancel.
void asConversion(NumericSettingsDialog& dialog, const QStringList& reserved) {
    dialog.setReservedNames(reserved);
    // On a dialog not yet shown this only lifts the explicit hide; the choice appears on screen
    // together with the dialog.
    dialog.columnOptionsWidget()->show();
    // Replaces the whole standard set, OK included. A caller must fetch its button pointers after
    // this call, as the old buttons are gone.
    dialog.buttonBox()->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    dialog.buttonBox()
        ->button(QDialogButtonBox::Apply)
        ->setText(QStringLiteral("&Apply Conversion"));
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void validatorStatesAndFixup_data() {
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("fixed");
        // The states travel as plain int, since the type of a data column and the type named in
        // QFETCH have to match.
        const int acc = QValidator::Acceptable;
        const int mid = QValidator::Intermediate;
        const QStringList pd{"Price", "Date"};
        QTest::newRow("taken, other case") << pd << "price" << mid << "price1";
        // The comparison ignores case for the numbered candidates too: price1 collides with
        // PRICE1, so the count goes on to price2. The typed spelling stays in lower case.
        QTest::newRow("taken, next taken too")
            << QStringList{"Price", "Date", "PRICE1"} << "price" << mid << "price2";
        QTest::newRow("free") << pd << "cost" << acc << "cost";
        // The validator accepts an empty text. That Apply stays off for an empty name is thus a
        // rule of the dialog, checked in applyFollowsNameAndChoice.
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
        if (state != QValidator::Acceptable) validator.fixup(text);
        QCOMPARE(text, fixed);
        // One fixup call has to be enough: whatever it produces must itself pass validation. For
        // the acceptable rows this repeats the check on the unchanged text.
        QCOMPARE(int(validator.validate(text, pos)), int(QValidator::Acceptable));
    }

    void frameAfterConstruction() {
        NumericSettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Convert Type"));
        QCOMPARE(dialog.size(), QSize(440, 100));
        QVERIFY(dialog.overwriteChoice()->isChecked());
        QVERIFY(!dialog.createNewColumn());
        // isHidden rather than !isVisible: no child of a dialog that is not shown is visible, so
        // only the explicit hide flag tells anything here.
        QVERIFY(dialog.columnOptionsWidget()->isHidden());
        QLineEdit* edit = dialog.newColumnNameEdit();
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->placeholderText(), QStringLiteral("New Column Name"));
        // The expected colour comes from the dialog's own palette, so the test holds under
        // different styles and colour schemes.
        const QString grey =
            dialog.palette().brush(QPalette::Disabled, QPalette::Window).color().name();
        QCOMPARE(edit->styleSheet(), QStringLiteral("background-color: %1").arg(grey));
        // Kept hidden, the dialog offers only OK and Cancel.
        const QList<QAbstractButton*> buttons = dialog.buttonBox()->buttons();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Cancel));

        // The grey lives in a style sheet, which must be emptied when the edit is enabled and set
        // again on the way back to overwriting.
        dialog.createChoice()->setChecked(true);
        QVERIFY(edit->isEnabled());
        QVERIFY(edit->styleSheet().isEmpty());
        dialog.overwriteChoice()->setChecked(true);
        QCOMPARE(edit->styleSheet(), QStringLiteral("background-color: %1").arg(grey));
    }

    void applyFollowsNameAndChoice() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {"Price", "Date"});
        dialog.show();
        QPushButton* apply = dialog.buttonBox()->button(QDialogButtonBox::Apply);
        QVERIFY(apply);
        QCOMPARE(apply->text(), QStringLiteral("&Apply Conversion"));
        // The choice comes before the typing, because a disabled line edit ignores key events.
        dialog.createChoice()->setChecked(true);
        QLineEdit* edit = dialog.newColumnNameEdit();
        QVERIFY(!apply->isEnabled()); // empty name
        // A reserved name is Intermediate, not Invalid, so the line edit keeps the last letter of
        // "price" instead of rejecting the keystroke.
        QTest::keyClicks(edit, QStringLiteral("price"));
        QVERIFY(!apply->isEnabled()); // reserved, other case
        // Ending the edit makes the name free.
        QTest::keyClick(edit, Qt::Key_Return);
        // QLineEdit calls the validator's fixup on Return when its text is not acceptable. Price
        // is reserved and price1 is not, so the first number fits.
        QCOMPARE(edit->text(), QStringLiteral("price1"));
        QVERIFY(apply->isEnabled());
        QCOMPARE(dialog.newColumnName(), QStringLiteral("price1"));
        QVERIFY(dialog.createNewColumn());
        edit->clear();
        QVERIFY(!apply->isEnabled());
        // The name is still empty here. It counts only for a new column, so overwriting makes
        // Apply available at once.
        dialog.overwriteChoice()->setChecked(true);
        QVERIFY(apply->isEnabled());
    }

    void noReservedNamesAnyNameApplies() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {});
        dialog.createChoice()->setChecked(true);
        // setText emits textChanged but not textEdited, so Apply has to follow names set by code
        // as well as typed ones. The dialog is never shown in this case.
        dialog.newColumnNameEdit()->setText(QStringLiteral("Price"));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Apply)->isEnabled());
    }

    void buttonRolesCloseTheDialog() {
        NumericSettingsDialog dialog;
        asConversion(dialog, {});
        dialog.show();
        // Apply is enabled because overwriting is the initial choice. A button box does not emit
        // accepted() for the Apply role, so the dialog must do the accepting itself.
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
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
        // The base class would number the rows from 1, so the model has to return an invalid value
        // for vertical headers.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.index(1, 1).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("B"));
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        // The invalid index is the root, where a view delivers a drop made between rows.
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
        // Flags only restrain views; setData itself must also refuse columns other than the
        // editable one.
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("Z")));
    }

    void categoryRenames() {
        CategorySettingsModel model(fiveCategories());
        // B still carries its label: A may not take it.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("B")));
        QVERIFY(model.index(0, 2).data().toString().isEmpty());
        // Its own label while unrenamed is in use as well.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("A")));
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("Bee")));
        // The same rename failed above. It succeeds now because B, renamed to Bee, has released
        // its label.
        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("B")));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("B"));
        // A renamed label is taken too, the labels compare case-sensitively.
        QVERIFY(!model.setData(model.index(2, 2), QStringLiteral("Bee")));
        QVERIFY(model.setData(model.index(2, 2), QStringLiteral("bee")));
        // B's own label is A's new label now, so B cannot take it back.
        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("B")));
        // An empty text clears a new label.
        QVERIFY(model.setData(model.index(2, 2), QString()));
        QVERIFY(model.index(2, 2).data().toString().isEmpty());
        QCOMPARE(model.mapping().entries().at(0).displayLabel(), QStringLiteral("B"));
        QCOMPARE(model.indexOfRenamedLabel(QStringLiteral("Bee")), 1);
        // Lookup by label is case-sensitive as well, and -1 means not found.
        QCOMPARE(model.indexOfLabel(QStringLiteral("b")), -1);
    }

    void categoryRenameToOwnLabelAfterGivingItUp() {
        CategorySettingsModel model(fiveCategories());
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("Bee")));
        // B gave its label up, so typing it back is allowed and clears.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("B")));
        // The cell is empty rather than "B": a category's own label is not kept as a new label.
        // Compare categoryRenames, where A typing its own label while unrenamed is refused.
        QVERIFY(model.index(1, 2).data().toString().isEmpty());
    }

    // The destination is the row where the block starts after the move, unlike Qt's usual
    // moveRows, which inserts before the given row. Row 1 to 3 gives A C D B E; Qt's reading would
    // give A C B D E. For rows 2-3 to 3 the destination even lies inside the moved block, and
    // corresponds to 5 in Qt's terms.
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
        // The key column stays put while the labels move past it. That is what makes a move a
        // remapping of keys and not a mere reordering.
        QCOMPARE(keysOf(model), (QList<int>{0, 1, 2, 3, 4}));
        // Each label now stands for the key of its new row, and the lookups
        // follow the new order.
        const CategoryDefinitions moved = model.mapping();
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(moved.entries().at(r).effectiveKey(), r);
            // In "row 3 up to 1", D began with key 3 and must now be found under key 1.
            QCOMPARE(moved.keyForLabel(labels.at(r)), r);
        }
    }

    void categoryMovesRefused() {
        CategorySettingsModel model(fiveCategories());
        // A move onto its own place counts as refused, not as a success without effect.
        QVERIFY(!model.moveRows(QModelIndex(), 2, 1, QModelIndex(), 2));
        // The block would cover rows 4 and 5, but the last row is 4.
        QVERIFY(!model.moveRows(QModelIndex(), 4, 2, QModelIndex(), 0));
        // With five rows, a single row can start at 4 at the latest.
        QVERIFY(!model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 5));
        QCOMPARE(labelsOf(model), (QStringList{"A", "B", "C", "D", "E"}));
        // -1 marks a category that no move has given a new key, so a refused move must leave it
        // untouched.
        QCOMPARE(model.mapping().entries().at(2).newKey(), -1);
    }

    void setMappingResets() {
        CategorySettingsModel model(fiveCategories());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // QHash has no defined order, so the expected 3, 7 requires the rows to be sorted by key.
        // Keys need not start at 0 or be contiguous.
        QHash<int, QString> two{{3, "x"}, {7, "y"}};
        model.setMapping(CategoryDefinitions(two));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(keysOf(model), (QList<int>{3, 7}));
    }
};

ORVIK_QT_TEST(DialogsTest)

#include "dialogs_test.moc"
