// The IDE's fixed tables: contents, order and joins.
#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include "pages/globaltables.h"
#include "qttest.h"

namespace T = OrvikTables;

// Most checks set an OrvikTables constant beside a literal copy, so a changed word, order or key
// fails here. The last two go further: one runs text and a null record through the replaceable
// error slots, the other streams a DocumentState out through a QVariant and back.
class GlobalTablesTest : public QObject {
    Q_OBJECT

  private slots:
    void labels() {
        // The tab is part of the text: a Qt menu shows what follows it in the shortcut column, and
        // registers no key for it.
        QCOMPARE(T::runCurrentFileLabel, QStringLiteral("Current File\tCtrl+R"));
        QCOMPARE(T::debugCurrentFileLabel, QStringLiteral("Current File\tCtrl+D"));
        QCOMPARE(T::addToListLabel, QStringLiteral("Add to List"));
        QCOMPARE((QStringList{T::historyToday, T::historyLastWeek, T::historyLastMonth,
                              T::historyArchived}),
                 (QStringList{"Today", "Last Week", "Last Month", "Archived"}));
        QCOMPARE(T::columnChooserPlaceholder, QStringLiteral("Select column(s)..."));
        QCOMPARE(T::searchHighlightColor, QStringLiteral("#ffffaa"));
    }

    void extensionsAndTheFilterDefault() {
        QCOMPARE(T::sourceFileExtensions,
                 (QStringList{"src", "sdf", "dec", "oss", "o", "prg", "ext", "e"}));
        // The preference default is one comma-separated string, while the table is a list. Both
        // ends of the string are checked first, then the joined list must equal it in full, so the
        // two have to be edited together.
        const QString filters =
            PreferencesData::defaultValue(PreferencesData::SrcProjectViewFilters).toString();
        QVERIFY(filters.startsWith(QStringLiteral("src, sdf, dec, oss, o, prg, ext, e, ")));
        QVERIFY(filters.endsWith(QStringLiteral(", plot, ocg")));
        QCOMPARE(T::projectViewFileFilters.join(QStringLiteral(", ")), filters);
    }

    void operatorMaps() {
        // The map hands out keys and values in ascending key order, so the two comparisons
        // together pin each pair: 0 is "=", 7 is "Is Not Missing".
        QCOMPARE(T::numericOperators.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(T::numericOperators.values(),
                 (QStringList{"=", "!=", "<", "<=", ">", ">=", "Is Missing", "Is Not Missing"}));
        QCOMPARE(T::stringOperators.firstKey(), 10);
        QCOMPARE(T::stringOperators.lastKey(), 19);
        const QStringList category{"Equals",           "Not Equals",        "Contains",
                                   "Does Not Contain", "Starts With",       "Does Not Start With",
                                   "Ends With",        "Does Not End With", "Is Empty",
                                   "Is Not Empty",     "Is Missing",        "Is Not Missing"};
        // The two text maps share their numbers. Twelve category names start at 8; the string map
        // drops the first two and runs from 10 to 19, so 10 is "Contains" there. Ten names on ten
        // keys leave no gap.
        QCOMPARE(T::categoryOperators.values(), category);
        QCOMPARE(T::categoryOperators.firstKey(), 8);
        QCOMPARE(T::stringOperators.values(), category.mid(2));
    }

    void columnTypesAndAnalysisNumbers() {
        QCOMPARE(T::columnTypeNames.keys(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(T::columnTypeNames.values(),
                 (QStringList{"String", "Numeric", "Category", "Date"}));
        // The comparison goes by position and length. The numbers are not sorted and 37 stands in
        // two places, so sorting the table or dropping the repeat fails here.
        QCOMPARE(T::codeAnalysisMessages,
                 (std::vector<qint64>{1, 32, 29, 35, 30, 37, 5, 38, 33, 36, 37, 39, 40, 34, 41}));
        // A linear search, because the list is unsorted and a binary search would miss entries.
        const auto has = [](qint64 n) {
            return std::find(T::codeAnalysisMessages.begin(), T::codeAnalysisMessages.end(), n) !=
                   T::codeAnalysisMessages.end();
        };
        QVERIFY(!has(2));
        QVERIFY(has(41));
    }

    void delimitersInOrder() {
        // List equality counts the order too: a comma comes before a tab, and a colon last.
        QCOMPARE(T::csvDelimiterCandidates, (QList<QChar>{',', '\t', ';', ' ', ':'}));
    }

    void modeIcons() {
        QCOMPARE(T::editModeIcons.classic.imageFileName(),
                 QStringLiteral(":/utils/images/qtc/mode/mode_edit.png"));
        // A flat icon is a list of pairs, mask file first and theme colour second; the active
        // variant is told apart below by its colour.
        QCOMPARE(T::editModeIcons.flat.first().first,
                 QStringLiteral(":/utils/images/qtc/mode/mode_edit_mask.png"));
        QCOMPARE(T::editModeIcons.flat.first().second, Utils::Theme::IconsBaseColor);
        QCOMPARE(T::editModeIcons.flatActive.first().second,
                 Utils::Theme::IconsModeEditActiveColor);
        // The enum value is wrapped in the flags type because QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(T::editModeIcons.flat.style(), Icon::IconStyleOptions(Icon::ToolBarStyle));
        QCOMPARE(T::commandModeIcons.flat.first().first, QStringLiteral(":/images/command.png"));
        QCOMPARE(T::dataModeIcons.flatActive.first().second,
                 Utils::Theme::IconsModeDataActiveColor);
        QCOMPARE(T::graphicsModeIcons.classic.imageFileName(),
                 QStringLiteral(":/images/graph.png"));
        QCOMPARE(T::helpModeIcons.flatActive.first().second,
                 Utils::Theme::IconsModeHelpActiveColor);
        QCOMPARE(T::debugModeIcons.flat.first().first,
                 QStringLiteral(":/utils/images/qtc/mode/mode_debug_mask.png"));
        QCOMPARE(T::editClearIcon.style(), Icon::IconStyleOptions(Icon::Tint));
        QCOMPARE(T::closeIcon.first().second, Utils::Theme::PanelTextColorDark);
        QCOMPARE(T::extensionIcon.style(), Icon::IconStyleOptions(Icon::ToolBarStyle));
    }

    void errorHookSlotsForward() {
        // The slots are shared globals, so the test starts by proving this one empty; the hook
        // must then accept a call and drop it.
        QVERIFY(!T::engineErrorSlot);
        T::engineErrorHook("ignored while empty");
        QByteArray seen;
        // The lambda holds a reference to a local, so the slot is emptied before the function
        // ends; a later call would otherwise write to a dead variable.
        T::engineErrorSlot = [&seen](const char* text) { seen = text; };
        T::engineErrorHook("G0025 : Undefined symbol");
        QCOMPARE(seen, QByteArray("G0025 : Undefined symbol"));
        T::engineErrorSlot = nullptr;
        int records = 0;
        T::engineFmtErrorSlot = [&records](const formatted_error*) { ++records; };
        // The null pointer is passed on unread, and the lambda counts the call without looking at
        // it.
        T::engineFmtErrorHook(nullptr);
        QCOMPARE(records, 1);
        T::engineFmtErrorSlot = nullptr;
    }

    void documentStateStreamsTextThenInt32() {
        // The lookup by name gives the stored id only if the type was registered under exactly
        // this name.
        QCOMPARE(QMetaType::type("DocumentState"), T::documentStateTypeId);
        const DocumentState state{QStringLiteral("a.src"), 42};
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(state);
        }
        // A QString is its byte length then UTF-16 big-endian; the line a 32-bit int.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("0000000a0061002e007300720063") +
                               QByteArray::fromHex("0000002a")));
        // Reading back needs the type's stream operators registered, since the variant finds them
        // at run time from the type it reads.
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        QCOMPARE(back.value<DocumentState>(), state);
    }
};

ORVIK_QT_TEST(GlobalTablesTest)

#include "globaltables_test.moc"
