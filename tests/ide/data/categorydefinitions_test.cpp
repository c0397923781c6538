// Category definitions of a column: lookups (case-insensitive, later
// duplicates win), the modified state through the hash, the change bits, and
// the relabel and rekey statements, which are also run on a dataframe in a
// real engine workspace and read back with getcollabels.
#include "workspace_fixture.h"

#include <memory>

#include "data/categorydefinitions.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "qttest.h"

namespace {

// Builds small category mappings, edits their entries and compares the lookups, change state and
// generated statements with literal expectations. Most tests stay in memory;
// statementsRunInTheEngine() sends the generated text through the fixture's workspace and reads
// the resulting globals back with cellText(). Edits are made in place through entries(), and
// reindex() follows before a lookup that depends on them. This helper supplies plain entries whose
// value equals their key and whose labels run a, b, c by position, so keys {5, 1, 2} give a = 5, b
// = 1, c = 2.
QList<CategoryDefinition> entriesWithKeys(const QList<int>& keys) {
    QList<CategoryDefinition> list;
    for (int i = 0; i < keys.size(); ++i)
        list << CategoryDefinition(keys[i], keys[i], QString(QChar('a' + i)));
    return list;
}

// Reads one cell of a global symbol as display text, with row and column counted from 0. The
// symbol must already exist, because the view is used without a null check. For a labelled column
// the text is the label, not the key.
QString cellText(const char* name, int row, int column) {
    std::unique_ptr<SymbolView> v(SymbolUtil::globalSymbolView(QString::fromLatin1(name)));
    return v->cellValue(row, column, General, 15).toString();
}

} // namespace

class CategoryDefinitionsTest : public QObject {
    Q_OBJECT

  private slots:
    // When this check fails, QtTest skips the test functions, so none of them runs without an
    // engine.
    void initTestCase() { QVERIFY(fixture::ready()); }

    void emptyMapping() {
        const CategoryDefinitions empty;
        QVERIFY(empty.labelCode("df", QString()).isNull());
        QVERIFY(empty.reclassifyCode("df").isNull());
        QVERIFY(!empty.isModified());
        QVERIFY(empty.displayLabel("a").isNull());
        // -1 means not found here, yet it can also be a real key, as the table with key -1 in
        // lookups() shows.
        QCOMPARE(empty.keyForLabel("a"), -1);
        QVERIFY(empty.labelForKey(0).isNull());
        QCOMPARE(empty.indexOf("a"), -1);
        QCOMPARE(empty.changes(), 0);
    }

    void lookups() {
        // The arguments are value, key, label, new key and new label, where -1 as new key means
        // none was set.
        CategoryDefinitions m({CategoryDefinition(0, 0, "Yes", 7), CategoryDefinition(1, 1, "no"),
                               CategoryDefinition(2, 2, "yes", -1, "Oui")});
        // The later of two labels equal but for case answers.
        QCOMPARE(m.displayLabel("YES"), QStringLiteral("Oui"));
        QCOMPARE(m.keyForLabel("yes"), 2);
        QCOMPARE(m.indexOf("yEs"), 2);
        QCOMPARE(m.indexOf("NO"), 1);
        QCOMPARE(m.keyForLabel("no"), 1);
        QCOMPARE(m.labelForKey(2), QStringLiteral("Oui"));
        QCOMPARE(m.labelForKey(0), QStringLiteral("Yes"));
        // Lookup by key uses the entry's own key: 7 is only the new key of the first entry, which
        // still answers to 0.
        QVERIFY(m.labelForKey(7).isNull());
        // Labels are searched by their original text. "yes" leads to "Oui", but "Oui" itself leads
        // nowhere.
        QVERIFY(m.displayLabel("Oui").isNull());

        // Built from a column's key-to-label table: ascending keys.
        const CategoryDefinitions fromHash(QHash<int, QString>{{5, "e"}, {-1, "m"}, {2, "b"}});
        QCOMPARE(fromHash.entries().size(), 3);
        // A QHash iterates in no defined order, so the ascending order -1, 2, 5 has to come from
        // the constructor.
        QCOMPARE(fromHash.entries()[0].key(), -1);
        QCOMPARE(fromHash.entries()[0].value(), -1.0);
        QCOMPARE(fromHash.entries()[2].label(), QStringLiteral("e"));
        QCOMPARE(fromHash.entries()[2].newKey(), -1);
        QVERIFY(!fromHash.isModified());
    }

    void modifiedState() {
        CategoryDefinitions m(entriesWithKeys({0, 1, 2}));
        QVERIFY(m.savedHash() != 0);
        QVERIFY(!m.isModified());
        m.entries()[1].setNewLabel("B");
        QVERIFY(m.isModified());
        // changes() is a set of bits: 2 stands for a changed label, 1 for changed keys.
        QCOMPARE(m.changes(), 2);
        m.entries()[1].setNewLabel(QString());
        // Taking the edit back clears the state, because it is derived from the current entries
        // and the saved hash and is not a flag that stays set.
        QVERIFY(!m.isModified());

        // Keys swapped by reordering.
        m.move(0, 1);
        // After the move b, with key 1, comes first and a, with key 0, second. The new keys follow
        // the positions, so b gets 0 and a gets 1.
        m.entries()[0].setNewKey(0);
        m.entries()[1].setNewKey(1);
        // The lookup tables are rebuilt after the edits made through entries(); keyForLabel("b")
        // below then answers with the new key 0 instead of 1.
        m.reindex();
        QVERIFY(m.isModified());
        QCOMPARE(m.changes(), 1);
        QCOMPARE(m.keyForLabel("b"), 0);

        // A later setEntries keeps the first recorded hash.
        const quint32 saved = m.savedHash();
        m.setEntries(entriesWithKeys({0, 1, 2}));
        QCOMPARE(m.savedHash(), saved);
        // Entries equal to the first ones hash to the saved value again, so the swap made above no
        // longer counts.
        QVERIFY(!m.isModified());

        // A mapping first given no entries records at its next setEntries.
        CategoryDefinitions late{QList<CategoryDefinition>()};
        // A saved hash of 0 means that nothing has been recorded yet.
        QCOMPARE(late.savedHash(), 0u);
        late.setEntries(entriesWithKeys({0, 1}));
        QVERIFY(late.savedHash() != 0);
        QVERIFY(!late.isModified());
    }

    void copiesDetach() {
        CategoryDefinitions a(entriesWithKeys({0, 1}));
        CategoryDefinitions b = a;
        // Writing through b's entries must give b its own data; if both still shared one list, a
        // would appear modified as well.
        b.entries()[0].setNewLabel("changed");
        QVERIFY(b.isModified());
        QVERIFY(!a.isModified());
        QCOMPARE(a.labelForKey(0), QStringLiteral("a"));
    }

    void labelCodeTexts_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("code");
        // Keys that count up from 0 are written as seqa(0, 1, n), with n the number of entries.
        QTest::newRow("sequence")
            << QList<int>{0, 1, 2} << QString()
            << "df = setcollabels(move(df), \"a\"$|\"b\"$|\"c\", seqa(0, 1, 3))";
        QTest::newRow("gap") << QList<int>{0, 2, 3} << QString()
                             << "df = setcollabels(move(df), \"a\"$|\"b\"$|\"c\", 0|2|3)";
        // Labels and keys are paired by position, so the entries' order is kept and nothing is
        // sorted: a goes with 5, b with 1, c with 2. A given column name becomes the last
        // argument; a null one is left out.
        QTest::newRow("unordered")
            << QList<int>{5, 1, 2} << "grp"
            << "df = setcollabels(move(df), \"a\"$|\"b\"$|\"c\", 5|1|2, \"grp\")";
        QTest::newRow("single at 0")
            << QList<int>{0} << QString() << "df = setcollabels(move(df), \"a\", seqa(0, 1, 1))";
        // A lone key other than 0 is written as it is, while the lone 0 above still takes the seqa
        // form.
        QTest::newRow("single at 4")
            << QList<int>{4} << QString() << "df = setcollabels(move(df), \"a\", 4)";
    }

    void labelCodeTexts() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, column);
        QTEST(CategoryDefinitions(entriesWithKeys(keys)).labelCode("df", column), "code");
    }

    void labelCodeQuotes() {
        CategoryDefinitions m(QList<CategoryDefinition>{CategoryDefinition(0, 0, "say \"hi\""),
                                                        CategoryDefinition(1, 1, "")});
        // The new label is the one written out. Its trailing backslash must be doubled, or it
        // would escape the closing quote of the string literal.
        m.entries()[1].setNewLabel("ends\\");
        QCOMPARE(m.labelCode("d", "my \"col\""),
                 QStringLiteral("d = setcollabels(move(d), \"say \\\"hi\\\"\"$|\"ends\\\\\", "
                                "seqa(0, 1, 2), \"my \\\"col\\\"\")"));
    }

    void reclassifyCodeTexts() {
        CategoryDefinitions m(entriesWithKeys({0, 1, 2}));
        m.entries()[0].setNewLabel("A");
        // A changed label alone needs no reclassify statement, since the stored values stay the
        // same.
        QVERIFY(m.reclassifyCode("df").isNull());
        m.entries()[2].setNewKey(0);
        m.entries()[0].setNewKey(2);
        // An unchanged whole value contributes nothing.
        m.entries()[1].setNewKey(1);
        // Old values and new keys stand in entry order: 0 becomes 2 and 2 becomes 0. Both go into
        // one statement because two successive ones would merge the categories: after 0 to 2, the
        // step 2 to 0 would catch the moved rows too.
        QCOMPARE(m.reclassifyCode("df"), QStringLiteral("df = reclassify(df, 0|2, 2|0)"));

        // Fractional values travel with every digit they need.
        CategoryDefinitions f({CategoryDefinition(2.5, 0, "x", 3),
                               CategoryDefinition(2.1234567, 1, "y"),
                               CategoryDefinition(0.1, 2, "z")});
        // Only x has a new key, 3; y and z fall back to their keys 1 and 2, as their values differ
        // from those. Six significant digits would turn 2.1234567 into 2.12346, which no longer
        // matches the data.
        QCOMPARE(f.reclassifyCode("v"),
                 QStringLiteral("v = reclassify(v, 2.5|2.1234567|0.1, 3|1|2)"));
    }

    // The two statements run in the engine relabel and rekey the column.
    void statementsRunInTheEngine() {
        QVERIFY(fixture::run("tcd = setcollabels(asdf({ 0, 1, 2, 1 }, \"g\"), "
                             "\"lo\" $| \"mid\" $| \"hi\", 0 | 1 | 2, \"g\");"));
        CategoryDefinitions m(QHash<int, QString>{{0, "lo"}, {1, "mid"}, {2, "hi"}});
        // The keys of lo and mid are swapped, so the stored rows 0, 1, 2, 1 have to become 1, 0,
        // 2, 0.
        m.entries()[0].setNewKey(1);
        m.entries()[1].setNewKey(0);
        m.entries()[2].setNewLabel("top \"q\"");
        const QString reclassify = m.reclassifyCode("tcd");
        const QString relabel = m.labelCode("tcd", "g");
        // The values are moved first, then the labels are attached under the new keys. Both texts
        // were built from the same state of m.
        QVERIFY(fixture::run((reclassify + ";" + relabel + ";").toUtf8()));
        QVERIFY(fixture::run("{ tcl, tck } = getcollabels(tcd, 1); tckeys = tcd[., 1] * 1;"));
        // The column's table lists the labels by key.
        QCOMPARE(cellText("tcl", 0, 0), QStringLiteral("mid"));
        QCOMPARE(cellText("tck", 0, 0), QStringLiteral("0"));
        QCOMPARE(cellText("tcl", 1, 0), QStringLiteral("lo"));
        QCOMPARE(cellText("tck", 1, 0), QStringLiteral("1"));
        QCOMPARE(cellText("tcl", 2, 0), QStringLiteral("top \"q\""));
        QCOMPARE(cellText("tck", 2, 0), QStringLiteral("2"));
        // Every row keeps its category under the new keys.
        QCOMPARE(cellText("tcd", 0, 0), QStringLiteral("lo"));
        // The row still reads mid although its stored key went from 1 to 0; values and label table
        // have to change together for that.
        QCOMPARE(cellText("tcd", 1, 0), QStringLiteral("mid"));
        QCOMPARE(cellText("tcd", 2, 0), QStringLiteral("top \"q\""));
        QCOMPARE(cellText("tcd", 3, 0), QStringLiteral("mid"));

        // A fractional value is found and moved.
        QVERIFY(fixture::run("tcv = { 2.1234567, 3, 2.1234567 };"));
        CategoryDefinitions f({CategoryDefinition(2.1234567, 0, "x", 5)});
        QVERIFY(fixture::run((f.reclassifyCode("tcv") + ";").toUtf8()));
        QCOMPARE(cellText("tcv", 0, 0), QStringLiteral("5"));
        // A value that is not among the listed ones passes through unchanged.
        QCOMPARE(cellText("tcv", 1, 0), QStringLiteral("3"));
        QCOMPARE(cellText("tcv", 2, 0), QStringLiteral("5"));
    }

    void travelsInAVariant() {
        const CategoryDefinitions m(entriesWithKeys({0, 1}));
        const QVariant v = QVariant::fromValue(m);
        // The registered type name is compared as text, so renaming the class or moving it into a
        // namespace shows up here.
        QCOMPARE(QByteArray(v.typeName()), QByteArray("CategoryDefinitions"));
        QCOMPARE(v.value<CategoryDefinitions>().labelForKey(1), QStringLiteral("b"));
    }
};

ORVIK_QT_TEST(CategoryDefinitionsTest)
#include "categorydefinitions_test.moc"
