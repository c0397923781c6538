// The history completer over a real settings file: order, the limit of
// entries, empty entries, clearing and the remove icon of the popup.
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>

#include "framework/utils/historycompleter.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

using Utils::HistoryCompleter;

namespace {

// Reads the list through the completer's own model, row by row in column 0, so the tests compare
// the order the popup works with and not a private copy of the data.
QStringList entries(const HistoryCompleter& completer) {
    QStringList result;
    QAbstractItemModel* model = completer.model();
    for (int i = 0; i < model->rowCount(); ++i) result << model->index(i, 0).data().toString();
    return result;
}

} // namespace

class HistoryCompleterTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned by the test, while HistoryCompleter holds the same pointer for all completers through
    // setSettings(). Whoever deletes the object has to hand the class another pointer, or null,
    // before a completer is used again.
    QSettings* m_settings = nullptr;

  private slots:
    void init() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        // The old object goes before its file. A QSettings writes pending changes when it is
        // destroyed, so the reverse order could bring the removed file back with entries of the
        // previous test.
        delete m_settings;
        QFile::remove(m_dir.filePath(QStringLiteral("h.ini")));
        m_settings = new QSettings(m_dir.filePath(QStringLiteral("h.ini")), QSettings::IniFormat);
        HistoryCompleter::setSettings(m_settings);
    }
    void cleanupTestCase() {
        // The class lets go of the pointer first, so no completer can reach the settings once they
        // are deleted.
        HistoryCompleter::setSettings(nullptr);
        delete m_settings;
        m_settings = nullptr;
    }

    void newestFirstKeepingFive() {
        HistoryCompleter completer(QStringLiteral("Find"));
        QCOMPARE(completer.maximalLines(), 6);
        // A maximum of 6 lines leaves room for 5 entries: adding "f" as the sixth pushes out "a",
        // the oldest.
        for (const char* s : {"a", "b", "c", "d", "e", "f"}) completer.addEntry(QLatin1String(s));
        QCOMPARE(entries(completer), (QStringList{"f", "e", "d", "c", "b"}));
        // Present again: to the front, once; case counts.
        completer.addEntry(QStringLiteral("  c "));
        // "  c " was trimmed to "c", found in the list and moved, which gives c, f, e, d, b. "C"
        // differs in case and counts as new, so it goes in front and "b" drops off the end.
        completer.addEntry(QStringLiteral("C"));
        QCOMPARE(entries(completer), (QStringList{"C", "c", "f", "e", "d"}));
        QCOMPARE(completer.historyItem(), QStringLiteral("C"));
        m_settings->sync();
        // A second settings object on the same file shows that the list was stored, newest first,
        // under the completer's key in the group CompleterHistory.
        QSettings reread(m_settings->fileName(), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("CompleterHistory/Find")).toStringList(),
                 (QStringList{"C", "c", "f", "e", "d"}));
        QVERIFY(HistoryCompleter::hasHistory(QStringLiteral("Find")));
        QVERIFY(!HistoryCompleter::hasHistory(QStringLiteral("Other")));
        // The model answers the display and edit roles of column 0 only.
        QAbstractItemModel* model = completer.model();
        QCOMPARE(model->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("C"));
        QVERIFY(!model->index(0, 0).data(Qt::ToolTipRole).isValid());
        // An entry has no children. A model that gave its full row count for a valid parent too
        // would look like an endless tree to a view.
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    }

    void emptyEntriesAndClearing() {
        {
            HistoryCompleter completer(QStringLiteral("Run"));
            completer.addEntry(QStringLiteral("x"));
            // A blank text adds no row. It sets the IsLastItemEmpty flag beside the list, and that
            // flag makes historyItem() return an empty text although "x" is still the first entry.
            completer.addEntry(QStringLiteral("   "));
            QCOMPARE(entries(completer), QStringList{"x"});
            QCOMPARE(completer.historyItem(), QString());
            QCOMPARE(
                m_settings->value(QStringLiteral("CompleterHistory/Run.IsLastItemEmpty")).toBool(),
                true);
            // A real entry takes the flag back, so historyItem() follows the list again.
            completer.addEntry(QStringLiteral("y"));
            QCOMPARE(
                m_settings->value(QStringLiteral("CompleterHistory/Run.IsLastItemEmpty")).toBool(),
                false);
            completer.clearHistory();
            QCOMPARE(completer.historySize(), 0);
        }
        // Clearing writes nothing: a new completer still sees the stored list.
        HistoryCompleter again(QStringLiteral("Run"));
        QCOMPARE(entries(again), (QStringList{"y", "x"}));
        // Row 1 of y, x is "x". The shortened list is stored at once, while row 5 does not exist
        // and gives false without touching anything.
        QVERIFY(again.removeHistoryItem(1));
        QVERIFY(!again.removeHistoryItem(5));
        QCOMPARE(m_settings->value(QStringLiteral("CompleterHistory/Run")).toStringList(),
                 QStringList{"y"});
    }

    void withoutSettingsOrKeyStaysEmpty() {
        // Built while the settings are still installed, so here the key is the one thing missing.
        HistoryCompleter noKey{QString()};
        QCOMPARE(noKey.historySize(), 0);
        HistoryCompleter::setSettings(nullptr);
        HistoryCompleter noSettings(QStringLiteral("K"));
        // With nowhere to store it the entry is dropped altogether: the size stays 0, so nothing
        // is kept in memory either.
        noSettings.addEntry(QStringLiteral("lost"));
        QCOMPARE(noSettings.historySize(), 0);
        QVERIFY(!HistoryCompleter::hasHistory(QStringLiteral("K")));
    }

    void removeIconOfThePopup() {
        QLineEdit edit;
        auto* completer = new HistoryCompleter(QStringLiteral("Pop"), &edit);
        for (const char* s : {"one", "two", "three"}) completer->addEntry(QLatin1String(s));
        edit.setCompleter(completer);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QAbstractItemView* popup = completer->popup();
        completer->complete();
        QTRY_VERIFY(popup->isVisible());
        QWidget* viewport = popup->viewport();
        // Taken after the popup is visible, because a view knows the rectangles of its rows only
        // once it has laid them out.
        const QRect first = popup->visualRect(popup->model()->index(0, 0));
        QTRY_VERIFY(first.isValid());
        QCoreApplication::processEvents();
        // A press at the trailing edge removes that row.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          QPoint(viewport->width() - 3, first.center().y()));
        // The click fell 3 pixels inside the right edge of row 0, which held "three", the newest
        // entry. It is gone from the list in memory and, as the next check shows, from the stored
        // one.
        QCOMPARE(completer->historySize(), 2);
        QCOMPARE(m_settings->value(QStringLiteral("CompleterHistory/Pop")).toStringList(),
                 (QStringList{"two", "one"}));
        // Elsewhere the press selects as usual.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(3, first.center().y()));
        QCOMPARE(completer->historySize(), 2);
    }
};

// The class with Q_OBJECT is defined in a source file, so the output of moc for it has to be
// included below the class, in the same file.
ORVIK_QT_TEST(HistoryCompleterTest)
#include "historycompleter_test.moc"
