// The category mapping dialog on a column of an engine symbol: syncing the
// mapping with the column's data, and where the sync button shows.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "data/orviktablemodel.h"
#include "filters/categorysettingsdialog.h"
#include "qttest.h"
#include "symwin_fixture.h"

// Each row of sync() builds a column in the engine from two strings, opens the dialog on it
// through an OrvikTableModel and calls syncWithData(). It then compares the message box, the
// entries left in the mapping, the count label and the modified flag with the row. The other test
// opens dialogs on two columns of one table and looks at nothing but the button.
class CategorySyncTest : public QObject {
    Q_OBJECT

  private slots:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(symwin::ready()); }

    // data and keys are pasted into engine source as they stand. message is the box's title and
    // text joined by a bar, and empty means that no box may appear.
    void sync_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("effectiveKeys");
        QTest::addColumn<QStringList>("labels");
        // The second 0 in the data adds no second entry, and k2 keeps its label although the entry
        // before it goes.
        QTest::newRow("unused key removed") << "0 | 2 | 0"
                                            << "0 | 1 | 2"
                                            << "Column Mapping Updated|1 unused key(s) removed."
                                            << QList<int>{0, 2} << QStringList{"k0", "k2"};
        // A key with no label takes its number as the label, here "5".
        QTest::newRow("new key added") << "0 | 1 | 5 | 1"
                                       << "0 | 1"
                                       << "Column Mapping Updated|1 new key(s) found and added."
                                       << QList<int>{0, 1, 5} << QStringList{"k0", "k1", "5"};
        QTest::newRow("removed and added, two lines")
            << "0 | 7"
            << "0 | 1"
            << "Column Mapping Updated|1 unused key(s) removed.\n1 new key(s) found and added."
            << QList<int>{0, 7} << QStringList{"k0", "7"};
        // 2.5 takes the key after the largest whole value (3), plus one.
        QTest::newRow("fraction") << "0 | 1 | 2 | 3 | 2.5"
                                  << "0 | 1 | 2 | 3"
                                  << "Column Mapping Updated|1 new key(s) found and added."
                                  << QList<int>{0, 1, 2, 3, 4}
                                  << QStringList{"k0", "k1", "k2", "k3", "2.5"};
        // A missing value is no category: it is neither kept as a key nor
        // added as a fraction.
        QTest::newRow("missing value ignored") << "0 | miss(0, 0) | 1"
                                               << "0 | 1"
                                               << "" << QList<int>{0, 1} << QStringList{"k0", "k1"};
        // The data has 1 first, yet the entries stay in key order.
        QTest::newRow("nothing changed, no box")
            << "1 | 0"
            << "0 | 1"
            << "" << QList<int>{0, 1} << QStringList{"k0", "k1"};
    }
    void sync() {
        QFETCH(QString, data);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(QList<int>, effectiveKeys);
        QFETCH(QStringList, labels);
        // The two-argument arg() fills both places in one pass: keys go to %1 and data to %2. The
        // labels are built from k, so key 0 gets "k0".
        QVERIFY(symwin::run(QStringLiteral("k = %1; cs = setcollabels(asdf(%2, \"g\"), \"k\" $+ "
                                           "ftocv(k, 1, 0), k, \"g\");")
                                .arg(keys, data)));
        OrvikTableModel model(SymbolUtil::symbolView("cs"));
        QCOMPARE(model.columnType(0), 2);
        CategorySettingsDialog dialog(&model, 0);
        // The dialog is never shown, so isVisible() would be false in any case; isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(!dialog.sync()->isHidden());
        QString shown;
        // A modal box would block syncWithData() until closed, so the timer must already be
        // running to read and accept it from the box's own event loop. It repeats because a tick
        // may come before the box is up.
        auto* timer = new QTimer(&dialog);
        connect(timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        timer->start(10);
        dialog.syncWithData();
        QCOMPARE(shown, message);
        const CategoryDefinitions mapping = dialog.columnMapping();
        QList<int> gotKeys;
        QStringList gotLabels;
        for (const CategoryDefinition& e : mapping.entries()) {
            gotKeys << e.effectiveKey();
            gotLabels << e.displayLabel();
        }
        QCOMPARE(gotKeys, effectiveKeys);
        QCOMPARE(gotLabels, labels);
        // 2.5 is stored under key 2, which k2 already holds, so newKey 4 (3 + 1) sets it apart and
        // becomes its effective key. QByteArray makes this compare the text of the tag, not
        // pointers.
        if (QTest::currentDataTag() == QByteArray("fraction")) {
            const CategoryDefinition& added = mapping.entries().last();
            QCOMPARE(added.key(), 2);
            QCOMPARE(added.newKey(), 4);
            QCOMPARE(added.value(), 2.5);
        }
        QCOMPARE(dialog.count()->text(), QString::number(effectiveKeys.size()));
        // The mapping counts as modified exactly in the rows that expect a box.
        QCOMPARE(mapping.isModified(), !message.isEmpty());
    }

    // Column 0 holds the numbers and column 1 the strings, joined side by side by the ~ operator.
    void syncButtonOnlyForTextColumns() {
        QVERIFY(symwin::run("nf = asdf(1 | 2, \"n\") ~ setcoltypes(asdf(\"a\" $| \"b\", \"s\"), "
                            "\"string\", \"s\");"));
        OrvikTableModel model(SymbolUtil::symbolView("nf"));
        CategorySettingsDialog number(&model, 0);
        QVERIFY(number.sync()->isHidden());
        CategorySettingsDialog text(&model, 1);
        QVERIFY(!text.sync()->isHidden());
    }
};

ORVIK_QT_TEST(CategorySyncTest)

#include "categorysync_test.moc"
