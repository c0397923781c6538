// SymbolUtil: type names, size texts and summaries of real workspace values,
// the name rules, string escaping, colours, completion entries, structure
// completions and the layout of string-array views.
#include "workspace_fixture.h"

#include "hooks.h"
#include "strucsup.h"

#include <atomic>
#include <memory>
#include <thread>

#include "common/idehelpers.h"
#include "data/localsymbolprovider.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "qttest.h"

namespace {

// An output hook is a plain function pointer that carries no data of its own, so the captured text
// has to live outside the test class.
QByteArray printed;
void printInto(const char* text) {
    printed += text;
}

// A stand-in for the debugger page: names starting with "loc" are locals of
// a procedure "step" in "main.ov", shown over the global of the rest of the
// name.
class FakeDebugger : public QObject, public LocalSymbolProvider {
    Q_OBJECT
    Q_INTERFACES(LocalSymbolProvider)

  public:
    // Records each name in the form in which it arrives, also for names that are then refused, so
    // that localsFirst() can check how a path is spelled.
    QStringList asked;
    // Null means "not a local of mine" and lets the lookup go on to the globals. Otherwise the
    // caller owns the new view. "locx" loses its first three letters and so shows the value of the
    // global "x".
    SymbolView* localSymbolView(const QString& name) override {
        asked << name;
        if (!name.startsWith("loc")) return nullptr;
        return new SymbolView(name, fixture::global(name.mid(3).toLatin1().constData()),
                              const_cast<char**>(context), false);
    }
    // The procedure comes first and the file second, and the view reads them back as
    // procedureName() and fileName(). As a member, the array lives as long as the debugger object
    // to which the views point.
    const char* context[2] = {"step", "main.ov"};
};

// Takes ownership of the new view. A global that doesn't exist still gives a view, with type 99,
// so the tests read its fields without testing for null.
std::unique_ptr<SymbolView> view(const QString& name) {
    return std::unique_ptr<SymbolView>(SymbolUtil::globalSymbolView(name));
}

} // namespace

// The tests share one workspace, and no init() restores it between them. A test that changes the
// run state, the output hook or the missing-value text therefore puts it back itself.
class SymbolUtilTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(fixture::ready()); }

    void typeNames_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // Codes without a name of their own, such as 0, 7 and 99, all give "Other". That includes
        // 99, the type of a view whose symbol was not found.
        const QList<QPair<int, const char*>> table{{5, "Keyword"},        {6, "Matrix"},
                                                   {8, "Proc"},           {9, "Fn"},
                                                   {13, "String"},        {15, "String Array"},
                                                   {16, "Scalar"},        {17, "Array"},
                                                   {19, "Struct"},        {23, "Struct Pointer"},
                                                   {38, "Sparse Matrix"}, {40, "Struct Definition"},
                                                   {200, "Empty"},        {7, "Other"},
                                                   {0, "Other"},          {99, "Other"}};
        // The code serves as the row's tag, so a failure names the code directly.
        for (const auto& [code, name] : table) QTest::addRow("%d", code) << code << name;
    }

    void typeNames() {
        QFETCH(int, code);
        QTEST(SymbolUtil::typeName(code), "name");
        // Structures and pointers to them count as structure types. A structure definition, code
        // 40, does not.
        QCOMPARE(SymbolUtil::isStructType(code), code == 19 || code == 23);
    }

    void summaries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("scope");
        QTest::newRow("matrix") << "x"
                                << "Matrix"
                                << "3x4"
                                << "Global";
        // A scalar has an empty size text and not "1x1". The same holds for a 1x1 structure and
        // for an empty matrix below.
        QTest::newRow("scalar") << "sc"
                                << "Scalar"
                                << ""
                                << "Global";
        // "hello" has 5 characters, and the terminating NUL makes 6.
        QTest::newRow("string counts its NUL") << "s5"
                                               << "String"
                                               << "6"
                                               << "Global";
        QTest::newRow("string array") << "sa"
                                      << "String Array"
                                      << "2x3"
                                      << "Global";
        QTest::newRow("array") << "a3"
                               << "Array"
                               << "2x3x4"
                               << "Global";
        QTest::newRow("4-d array") << "a4"
                                   << "Array"
                                   << "2x3x4x5"
                                   << "Global";
        QTest::newRow("1x1 structure") << "p1"
                                       << "Struct"
                                       << ""
                                       << "Global";
        QTest::newRow("2x1 structure") << "p2"
                                       << "Struct"
                                       << "2x1"
                                       << "Global";
        QTest::newRow("2x2 structure") << "p4"
                                       << "Struct"
                                       << "2x2"
                                       << "Global";
        // The size is that of the whole matrix, zeros included, and not the number of stored
        // nonzeros.
        QTest::newRow("sparse keeps its size") << "sp5"
                                               << "Sparse Matrix"
                                               << "1000x1000"
                                               << "Global";
        // The summary names the dataframe as such, although its tree row reports the matrix code 6
        // as its kind.
        QTest::newRow("dataframe") << "df"
                                   << "Dataframe"
                                   << "3x3"
                                   << "Global";
        QTest::newRow("empty") << "emp"
                               << "Empty"
                               << ""
                               << "Global";
        // A path to a member is looked up like a global and takes the scope of the structure that
        // holds it.
        QTest::newRow("member") << "p1.m"
                                << "Matrix"
                                << "1x2"
                                << "Global";
        QTest::newRow("scalar member") << "p1.x"
                                       << "Scalar"
                                       << ""
                                       << "Global";
        // A procedure has a value record but no value.
        QTest::newRow("procedure") << "twice"
                                   << "Other"
                                   << ""
                                   << "Global";
        // A name that isn't found leaves type, size and scope empty, while summaries() still
        // expects the name itself to be filled in.
        QTest::newRow("unknown") << "nosuch"
                                 << ""
                                 << ""
                                 << "";
    }

    void summaries() {
        QFETCH(QString, name);
        auto v = view(name);
        // The view must outlive this call, so it is held in a variable and passed on as a plain
        // pointer.
        const SymbolInfo info = SymbolUtil::symbolInfo(v.get());
        QCOMPARE(info.name, name);
        QTEST(info.type, "type");
        QTEST(info.size, "size");
        QTEST(info.scope, "scope");
    }

    void rows() {
        // The columns are name, value, size and type. A matrix has a value text of its own here,
        // "1", while its tree row shows the size in that place.
        QCOMPARE(SymbolUtil::symbolRow(QStringLiteral("x")),
                 QStringList({"x", "1", "3x4", "Matrix"}));
        QCOMPARE(SymbolUtil::symbolRow(QStringLiteral("sc")),
                 QStringList({"sc", "3.14159", "", "Scalar"}));
        QCOMPARE(SymbolUtil::symbolRow(QStringLiteral("p2")),
                 QStringList({"p2", "", "2x1", "Struct"}));
        // The "->" of the request comes back as ".", so both spellings lead to the same row. The
        // size is 5 because "deep" has 4 characters and a NUL.
        QCOMPARE(SymbolUtil::symbolRow(QStringLiteral("p1->in.t")),
                 QStringList({"p1.in.t", "\"deep\"", "5", "String"}));
        // An unknown name gives an empty list and not a row of empty texts, so a caller can tell
        // the two apart by the list's length.
        QCOMPARE(SymbolUtil::symbolRow(QStringLiteral("nosuch")), QStringList());
        QCOMPARE(SymbolUtil::symbolRow(static_cast<const SymbolView*>(nullptr)), QStringList());
    }

    void members() {
        const ValueDescriptor* p = fixture::global("p1");
        QVERIFY(p && p->data);
        // The element index counts from 0 here, unlike the [1,1] of a path. p1 is a single
        // structure, so 0 is its only valid index.
        const QVector<WorkspaceAccess::StructMember> slots_ = WorkspaceAccess::structMembers(p, 0);
        // The loop below indexes the list up to 2, so the count is checked first.
        QCOMPARE(slots_.size(), 3);
        const QStringList names{"x", "m", "in"};
        const QStringList types{"Scalar", "Matrix", "Struct"};
        const QStringList sizes{"", "1x2", ""};
        for (int i = 0; i < 3; ++i) {
            const SymbolInfo info = SymbolUtil::memberInfo(slots_[i]);
            QCOMPARE(info.name, names[i]);
            QCOMPARE(info.type, types[i]);
            QCOMPARE(info.size, sizes[i]);
            // A member slot has no scope text, unlike a view opened through the path "p1.m", whose
            // summary says "Global".
            QCOMPARE(info.scope, QString());
        }
        // An element outside the structure and a value of another type
        // have no members.
        QVERIFY(WorkspaceAccess::structMembers(p, 1).isEmpty());
        QVERIFY(WorkspaceAccess::structMembers(p, -1).isEmpty());
        QVERIFY(WorkspaceAccess::structMembers(fixture::global("x"), 0).isEmpty());
        // A null value is accepted and has no members, so the result of a failed lookup can be
        // passed straight on.
        QVERIFY(WorkspaceAccess::structMembers(nullptr, 0).isEmpty());
    }

    void structTypeNames() {
        IdeSession_struct* session = CommandAction::instance()->ideSession();
        const int n = ide_session_global_count(session);
        QStringList found;
        for (int i = 0; i < n; ++i) {
            // The engine writes the name into this buffer. It starts zeroed, as do the numbers
            // below, so nothing unset is read.
            char name[1024] = {};
            uint32_t kind = 0;
            uint64_t rows = 0, cols = 0, nnz = 0;
            int32_t cplx = 0, empty = 0;
            QCOMPARE(ide_session_global_info(session, uint32_t(i), name, &kind, &rows, &cols, &nnz,
                                             &cplx, &empty),
                     0);
            // structTypeName() takes the same index as ide_session_global_info(), which ties the
            // type name to the variable just read. Only code 19, a structure, is asked for.
            if (kind == 19)
                found << QStringLiteral("%1:%2").arg(name, SymbolUtil::structTypeName(i));
        }
        // Either case is accepted for the variable, since the engine may upper-case it, but the
        // type name must be exactly "pt".
        QVERIFY(found.contains("P1:pt") || found.contains("p1:pt"));
        QVERIFY(found.contains("P4:pt") || found.contains("p4:pt"));
    }

    // The rules differ in what they keep. A symbol loses its spaces and anything before its first
    // letter, a column name keeps inner spaces and a leading digit, and an identifier turns every
    // character that isn't allowed into "_".
    void nameRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("intermediate");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("identifier");
        // For the symbol, trimming and replacing the dash give "2nd quarter_sales", removing the
        // space gives "2ndquarter_sales", and dropping the leading digit gives "ndquarter_sales".
        // The identifier isn't trimmed: its two leading spaces become "__", which already keeps
        // the digit from coming first.
        QTest::newRow("quarter") << "  2nd quarter-sales "
                                 << "ndquarter_sales"
                                 << "2nd quarter_sales"
                                 << "2nd quarter_sales"
                                 << "__2nd_quarter_sales_";
        // A symbol may not begin with "_" either, but a column name and an identifier may.
        QTest::newRow("underscore first") << "_x y"
                                          << "xy"
                                          << "_x y"
                                          << "_x y"
                                          << "_x_y";
        // Nothing is left of a symbol made of digits alone, so callers must expect an empty
        // result. An identifier gets a "_" in front instead.
        QTest::newRow("digits only") << "123"
                                     << ""
                                     << "123"
                                     << "123"
                                     << "_123";
        QTest::newRow("spaces") << "a b c"
                                << "abc"
                                << "a b c"
                                << "a b c"
                                << "a_b_c";
        QTest::newRow("dash") << " a-b c "
                              << "a_bc"
                              << "a_b c"
                              << "a_b c"
                              << "_a_b_c_";
        QTest::newRow("months") << "3 months"
                                << "months"
                                << "3 months"
                                << "3 months"
                                << "_3_months";
        // Each letter outside ASCII becomes one "_", so the length of the word stays the same.
        QTest::newRow("non-ASCII") << "größe"
                                   << "gr__e"
                                   << "gr__e"
                                   << "gr__e"
                                   << "gr__e";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        // Only the symbol is cut, from 40 characters to 32. The intermediate text and the other
        // two results keep their full length.
        QTest::newRow("long") << QString(40, QLatin1Char('k')) << QString(32, QLatin1Char('k'))
                              << QString(40, QLatin1Char('k')) << QString(40, QLatin1Char('k'))
                              << QString(40, QLatin1Char('k'));
    }

    void nameRules() {
        QFETCH(QString, text);
        // validSymbolName() changes the text that it is given, so it works on a copy, and the
        // other two rules still see the original.
        QString work = text;
        QTEST(SymbolUtil::validSymbolName(work), "symbol");
        // Must come after the call above, which leaves the trimmed text with its dashes replaced
        // in "work", from before the spaces and leading characters are dropped.
        QTEST(work, "intermediate");
        QTEST(SymbolUtil::validColumnName(text), "column");
        QTEST(SymbolUtil::validIdentifier(text), "identifier");
    }

    void escaping() {
        // A backslash and a quote become three backslashes and a quote. Escaping the quote first
        // would go wrong: the backslash added for it would be doubled as well, giving four
        // backslashes and a bare quote.
        QCOMPARE(SymbolUtil::escapeString(QStringLiteral("\\\"")), QStringLiteral("\\\\\\\""));
        // Only quotes and backslashes are escaped. A line break stays a real line break.
        QCOMPARE(SymbolUtil::escapeString(QStringLiteral("say \"hi\"\n")),
                 QStringLiteral("say \\\"hi\\\"\n"));
    }

    void colours() {
        QCOMPARE(SymbolUtil::columnTypeColor(0), QColor(0xFF, 0xFF, 0x99));
        QCOMPARE(SymbolUtil::columnTypeColor(1), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(SymbolUtil::columnTypeColor(2), QColor(0xFB, 0x9A, 0x5C));
        QCOMPARE(SymbolUtil::columnTypeColor(3), QColor(0xDB, 0xFA, 0xBD));
        // Any type outside 0 to 3, whether below or above, gets the same grey instead of failing.
        QCOMPARE(SymbolUtil::columnTypeColor(-1), QColor(0x96, 0x96, 0x96));
        QCOMPARE(SymbolUtil::columnTypeColor(4), QColor(0x96, 0x96, 0x96));
    }

    void completions() {
        QCOMPARE(SymbolUtil::completionEntry("f", 9), QStringLiteral("f?4"));
        QCOMPARE(SymbolUtil::completionEntry("p", 8), QStringLiteral("p?4"));
        QCOMPARE(SymbolUtil::completionEntry("s", 40), QStringLiteral("s?6"));
        QCOMPARE(SymbolUtil::completionEntry("x", 6), QStringLiteral("x?5"));
        // Kinds other than procedures, functions and structure definitions share the suffix 5, so
        // a keyword looks like a variable here.
        QCOMPARE(SymbolUtil::completionEntry("k", 5), QStringLiteral("k?5"));

        // The key is the name of a structure type and the value is a variable of that type, so a
        // type with two variables has two entries.
        QMultiMap<QString, QString> variables;
        variables.insert("pt", "p1");
        variables.insert("pt", "p2");
        variables.insert("nosuchtype", "q");
        const QStringList entries = SymbolUtil::structDefinitionCompletions(variables, nullptr);
        // Each variable's member entries once, its type's entry once per
        // variable, in the map's key order.
        QCOMPARE(entries.count("p1.x?5"), 1);
        QCOMPARE(entries.count("p2.in.t?5"), 1);
        // Two variables of type "pt" give its entry twice, because the result isn't freed of
        // duplicates.
        QCOMPARE(entries.count("pt?6"), 2);
        QCOMPARE(entries.count("nosuchtype?6"), 1);
        // A type without a definition has no known members, so its variable "q" adds only the
        // type's own entry.
        QVERIFY(!entries.contains("q.x?5"));
        // "nosuchtype" sorts before "pt", and it has no member entries that could come before its
        // own.
        QCOMPARE(entries.first(), QStringLiteral("nosuchtype?6"));
        // The position is searched for because QMultiMap returns values with equal keys newest
        // first, so the order of insertion doesn't tell where p2 stands.
        const int p2Members = entries.indexOf("p2.x?5");
        QVERIFY(p2Members > 0);
        // Members come in the order of their declaration, a nested member follows the structure
        // that holds it, and the type closes the block: five member entries and one for the type.
        QCOMPARE(entries.mid(p2Members, 6),
                 QStringList({"p2.x?5", "p2.m?5", "p2.in?5", "p2.in.y?5", "p2.in.t?5", "pt?6"}));
    }

    void stringArrays() {
        std::unique_ptr<SymbolView> v(SymbolUtil::stringArrayView("t", {{"a", "bc"}, {"", "d"}}));
        QVERIFY(v);
        QCOMPARE(v->type, 15u);
        QCOMPARE(v->rows, 2LL);
        QCOMPARE(v->cols, 2LL);
        const auto* entries = static_cast<const int64_t*>(v->data);
        // Each cell is a pair of offset and length, row by row, and the length counts the NUL. "a"
        // is at 0 with 2 bytes, "bc" at 2 with 3, the empty text at 5 with 1, and "d" at 6 with 2,
        // which makes 8 bytes in all.
        QCOMPARE(QList<int64_t>({entries[0], entries[1], entries[2], entries[3], entries[4],
                                 entries[5], entries[6], entries[7]}),
                 QList<int64_t>({0, 2, 2, 3, 5, 1, 6, 2}));
        // The length is given explicitly because the texts contain NUL bytes, at which a plain C
        // string would end.
        QCOMPARE(QByteArray(v->stringTexts, 8), QByteArray("a\0bc\0\0d\0", 8));
        QCOMPARE(v->cellValue(1, 1, General, 6).toString(), QStringLiteral("d"));

        // A short row is filled with empty texts.
        std::unique_ptr<SymbolView> ragged(SymbolUtil::stringArrayView("r", {{"a", "b"}, {"c"}}));
        // The second row has one text but the array has two columns, so the cell without a text
        // reads as empty.
        QCOMPARE(ragged->cellValue(1, 1, General, 6).toString(), QString());
        QCOMPARE(ragged->cellValue(1, 0, General, 6).toString(), QStringLiteral("c"));

        std::unique_ptr<SymbolView> list(SymbolUtil::stringListView("l", {"p", "q", "r"}));
        // A list becomes a single row, so its entries are reached through the column: "r" is at
        // row 0, column 2.
        QCOMPARE(list->rows, 1LL);
        QCOMPARE(list->cols, 3LL);
        QCOMPARE(list->cellValue(0, 2, General, 6).toString(), QStringLiteral("r"));
        // Input without cells gives no view at all, so callers of these two functions must test
        // for null, unlike those of globalSymbolView().
        QVERIFY(!SymbolUtil::stringArrayView("e", {}));
        QVERIFY(!SymbolUtil::stringArrayView("e", {{}}));
        QVERIFY(!SymbolUtil::stringListView("e", {}));
    }

    void localsFirst() {
        // Static because nothing here unregisters it: later lookups through symbolView() may still
        // ask this object, so it must outlive the test.
        static FakeDebugger debugger;
        registerObject(&debugger);
        std::unique_ptr<SymbolView> local(SymbolUtil::symbolView("locx"));
        QVERIFY(local->isLocal);
        QCOMPARE(local->procedureName(), QStringLiteral("step"));
        QCOMPARE(local->fileName(), QStringLiteral("main.ov"));
        QCOMPARE(SymbolUtil::symbolInfo(local.get()).scope, QStringLiteral("Local"));
        // The first line of the tooltip has the form used for a global, with "(local)" added, and
        // an empty line separates it from what follows.
        QVERIFY(local->toolTipHtml().startsWith("<pre>locx - 3x4 - [Matrix] (local)\n\n"));
        // Member paths reach the debugger with "." between the members; a
        // name it does not know is a global.
        std::unique_ptr<SymbolView> global(SymbolUtil::symbolView("p1->x"));
        // The request was spelled "p1->x", so the arrow is replaced before the debugger is asked.
        QCOMPARE(debugger.asked.last(), QStringLiteral("p1.x"));
        QVERIFY(!global->isLocal);
        QCOMPARE(global->valueText(), QStringLiteral("1"));
        // Only a view of a local has a procedure, so for a global the name is empty.
        QCOMPARE(view("x")->procedureName(), QString());
    }

    // A running program holds the workspace for writing: lookups neither
    // wait for the lock nor read the values that it changes.
    void busyEngineIsNotRead() {
        RWLock_struct* lock = &mainWorkspace()->lock;
        std::atomic<bool> held{false}, release{false};
        // A second thread takes the lock, so that the lookups on this thread meet a workspace that
        // someone else is holding.
        std::thread writer([&] {
            rwlock_write_lock(lock);
            held = true;
            while (!release) std::this_thread::yield();
            rwlock_unlock(lock);
        });
        while (!held) std::this_thread::yield();
        // Set only after the writer has reported that it holds the lock, so both signs of a
        // running program are present before the first lookup.
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        // The lock is given back only after the checks, so a lookup that waited for it would never
        // return, and the test would hang here.
        std::unique_ptr<SymbolView> v(SymbolUtil::globalSymbolView("x"));
        // A view still comes back, marked with type 99 like that of an unknown name, so callers
        // need no separate case for a busy engine.
        QCOMPARE(v->type, 99u);
        QCOMPARE(v->toolTipHtml(), QStringLiteral("<pre>&lt;uninitialized&gt;</pre>"));
        QCOMPARE(SymbolUtil::structTypeName(0), QString());
        {
            WorkspaceAccess access;
            // An access object that couldn't open can still be used: lists come back empty and
            // pointers come back null.
            QVERIFY(!access.isOpen());
            QVERIFY(access.globals().isEmpty());
            QVERIFY(!access.structDefinitions());
            QVERIFY(!access.findValue("x", true, nullptr, nullptr));
        }
        // Returns 0 and deletes nothing while the engine is busy. The last line confirms that "x"
        // is still there.
        QCOMPARE(WorkspaceAccess::deleteGlobals(QStringLiteral("x")), 0);
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        release = true;
        // Waits until the writer has released the lock, so that the final lookup finds the
        // workspace free again.
        writer.join();
        QCOMPARE(view("x")->type, 6u);
    }

    // The data page's Delete removes the named global alone, keeps the
    // statement's report off the thread's output, and leaves the thread its
    // own output hook.
    void deleteGlobals() {
        QVERIFY(fixture::run("gone1 = 1; gone2 = \"a\";"));
        const OutputHookFn saved = get_output_hook();
        // Plays the part of a hook that the thread already had, both to catch stray output and to
        // see whether it is still installed afterwards.
        set_output_hook(printInto);
        printed.clear();
        // The result is the number of globals deleted.
        QCOMPARE(WorkspaceAccess::deleteGlobals(QStringLiteral("gone1")), 1);
        QCOMPARE(printed, QByteArray());
        // Deleting may swap the hook to silence the statement, but it has to put back the one it
        // found and not some default.
        QVERIFY(get_output_hook() == &printInto);
        // Done before the remaining calls, so that the test leaves the thread with the hook it
        // started with.
        set_output_hook(saved);
        QCOMPARE(view("gone1")->type, 99u);
        QCOMPARE(view("gone2")->type, 13u);
        // An empty name deletes nothing. It must not be taken to mean all globals, and "gone2",
        // deleted next, shows that they are still there.
        QCOMPARE(WorkspaceAccess::deleteGlobals(QString()), 0);
        QCOMPARE(WorkspaceAccess::deleteGlobals(QStringLiteral("gone2")), 1);
    }

    void missingText() {
        QCOMPARE(SymbolUtil::missingValueText(), QStringLiteral("."));
        QVERIFY(fixture::run("msym ABCDEFGH;"));
        // The text is read from the engine's current setting on each call, so a change made by a
        // program shows at once.
        QCOMPARE(SymbolUtil::missingValueText(), QStringLiteral("ABCDEFGH"));
        // Back to the default of ".", since the setting belongs to the engine and would otherwise
        // carry over into later tests.
        QVERIFY(fixture::run("msym .;"));
    }
};

ORVIK_QT_TEST(SymbolUtilTest)
#include "symbolutil_test.moc"
