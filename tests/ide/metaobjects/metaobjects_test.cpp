// The IDE classes' meta-objects against their tables: class and superclass
// names, the own methods in index order (kind, access, return type,
// parameter types and names, the cloned entries of default arguments), the
// argument types known for queued delivery, properties with their flags, and
// registered enums with their values.
//
// Each file under tables/ describes one class, one directive a line:
//   class NAME                 the class as the tables name it
//   super NAME                 the superclass the meta-object names
//   nometa NAME                no meta-object of its own: it reports NAME's
//   methods unlisted           its methods are not described here
//   KIND ACCESS INDEX SIGNATURE [cloned]
//                              one own method (signal/slot/method), its local
//                              index and signature; names given are checked
//   register INDEX TYPE        every TYPE argument of method INDEX has a
//                              meta-type for queued delivery
//   base NAME / interface ID   a further base / interface id the cast answers
//   property NAME TYPE         a stored, designable, scriptable read/write
//                              property without notify signal or reset
//   enum NAME [KEY=VALUE...]   a registered enum, its keys in order
//
// A table whose class is not built yet is pending: the CMake list
// METAOBJECT_PENDING_CLASSES in tests/ide/CMakeLists.txt names such classes,
// and they are reported as skipped. When a class lands, drop its name from
// that list and add its line to a registry_*.cpp; its table is then checked.
// The list METAOBJECT_DIFFERING_CLASSES names built classes whose
// declarations still differ from their tables: their differences are
// printed as expected failures, and a class that comes to match fails until
// its name leaves the list.
//
// A type nested in the class itself may be written with or without the
// class's name in front ("ProcessingStep" or "AbstractFileModel::ProcessingStep").
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include "classregistry.h"
#include "qttest.h"

#ifndef METAOBJECT_PENDING_CLASSES
// Used only if the build does not define the list. The text is split at commas by
// pendingClasses(), as the next one is by differingClasses().
#define METAOBJECT_PENDING_CLASSES ""
#endif
#ifndef METAOBJECT_DIFFERING_CLASSES
#define METAOBJECT_DIFFERING_CLASSES ""
#endif

namespace {

// One signal, slot or method line of a table. types and names run in parallel: entry k of both
// describes parameter k. Types are stored normalized so that they compare with what the
// meta-object reports.
struct MethodRow {
    int index = -1;
    QMetaMethod::MethodType kind = QMetaMethod::Slot;
    QMetaMethod::Access access = QMetaMethod::Public;
    QByteArray returnType;
    QByteArray name;
    QList<QByteArray> types;
    QList<QByteArray> names; // empty entries where the table gives no name
    bool cloned = false;
};

// One parsed table file. If error is set, reading stopped early and the other fields may be
// incomplete, so error has to be looked at before anything else.
struct Table {
    QString file;
    QString className;
    // Left empty when the table has no such line; the superclass is then not compared.
    QString super;
    QString nometa;
    bool methodsListed = true;
    QList<MethodRow> methods;
    // The method's local index with the normalized type that must be known for queued delivery.
    QList<QPair<int, QByteArray>> registered;
    QList<QPair<QByteArray, QByteArray>> properties;
    QList<QPair<QByteArray, QList<QPair<QByteArray, int>>>> enums;
    QStringList bases;
    QStringList interfaces;
    QString error;
};

QString tablesDir() {
    return QStringLiteral(ORVIK_TEST_SOURCE_DIR "/tables");
}

// Splits "QString msg, int timeout" into types and names; a parameter of one
// word, or ending in '*', '&' or '>', has no name.
bool parseParameters(const QByteArray& list, MethodRow& row) {
    if (list.trimmed().isEmpty()) return true;
    int depth = 0;
    QList<QByteArray> params;
    QByteArray cur;
    // A comma separates parameters only outside angle brackets. In "QHash<QString,int> map, int n"
    // the first comma is met at depth 1 and kept, the second at depth 0 and splits, giving two
    // parameters.
    for (char c : list) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ',' && depth == 0) {
            params << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // No comma follows the last parameter, so it is added after the loop.
    params << cur.trimmed();
    // The greedy first group takes as much as it can as the type: "const QString& path" gives
    // "const QString&" and "path". A lone "int" has no blank before a last word and so does not
    // match.
    static const QRegularExpression named(QStringLiteral("^(.*[\\w\\*&>])\\s+([A-Za-z_]\\w*)$"));
    for (const QByteArray& p : params) {
        // A stray comma, as in "int,,int", makes the whole line unreadable.
        if (p.isEmpty()) return false;
        const auto m = named.match(QString::fromLatin1(p));
        // "const Foo" and "unsigned int" look like a type and a name but are types alone; this
        // keeps them whole. "unsigned int n" is still split, since its first group is "unsigned
        // int".
        const bool hasName = m.hasMatch() && m.captured(1) != QLatin1String("const") &&
                             m.captured(1) != QLatin1String("unsigned");
        const QByteArray type = hasName ? m.captured(1).toLatin1() : p;
        // moc's signatures use normalized types, in which "const QString&" is "QString"; the table
        // may thus be written as in a declaration.
        row.types << QMetaObject::normalizedType(type.constData());
        // An entry is added even without a name, so that both lists keep the same length.
        row.names << (hasName ? m.captured(2).toLatin1() : QByteArray());
    }
    return true;
}

// The fixed fields are taken from the split words, the signature from the whole line because it
// may contain blanks itself. The caller has already checked that the first word is one of the
// three kinds.
bool parseMethod(const QStringList& words, const QString& line, MethodRow& row) {
    static const QHash<QString, QMetaMethod::MethodType> kinds{
        {QStringLiteral("signal"), QMetaMethod::Signal},
        {QStringLiteral("slot"), QMetaMethod::Slot},
        {QStringLiteral("method"), QMetaMethod::Method}};
    static const QHash<QString, QMetaMethod::Access> access{
        {QStringLiteral("public"), QMetaMethod::Public},
        {QStringLiteral("protected"), QMetaMethod::Protected},
        {QStringLiteral("private"), QMetaMethod::Private}};
    if (words.size() < 4 || !access.contains(words[1])) return false;
    row.kind = kinds.value(words[0]);
    row.access = access.value(words[1]);
    bool ok = false;
    row.index = words[2].toInt(&ok);
    if (!ok) return false;
    // section() counts each single blank, unlike the split that made words. Kind, access and index
    // must therefore be followed by exactly one blank each, or the signature would start too
    // early.
    QString sig = line.section(QLatin1Char(' '), 3).trimmed();
    // The mark is cut off first (seven characters with its blank), because the pattern below wants
    // the closing parenthesis at the end.
    if (sig.endsWith(QLatin1String(" cloned"))) {
        row.cloned = true;
        sig.chop(7);
    }
    // An optional return type, the name, then the parameters: "QList<int> rows(int column)" gives
    // "QList<int>", "rows" and "int column". Anything after the closing parenthesis, such as
    // const, makes the match fail.
    static const QRegularExpression form(
        QStringLiteral("^(?:(.*[\\w\\*&>])\\s+)?([A-Za-z_]\\w*)\\((.*)\\)$"));
    const auto m = form.match(sig.trimmed());
    if (!m.hasMatch()) return false;
    // A signature written without a return type counts as void, the name a meta-method reports for
    // it.
    row.returnType = m.captured(1).isEmpty()
                         ? QByteArray("void")
                         : QMetaObject::normalizedType(m.captured(1).toLatin1().constData());
    row.name = m.captured(2).toLatin1();
    return parseParameters(m.captured(3).toLatin1(), row);
}

// Reads up to the first line that it cannot parse and then returns with file name and line number
// in error. A known directive with the wrong number of words ends in the last else branch, so it
// is reported and not ignored.
Table readTable(const QString& path) {
    Table t;
    t.file = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        t.error = QStringLiteral("cannot read ") + path;
        return t;
    }
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The line is trimmed and not empty here, so there is a first word.
        const QString& key = w[0];
        bool ok = true;
        if (key == QLatin1String("class") && w.size() == 2)
            t.className = w[1];
        else if (key == QLatin1String("super") && w.size() == 2)
            t.super = w[1];
        else if (key == QLatin1String("nometa") && w.size() == 2)
            t.nometa = w[1];
        else if (line == QLatin1String("methods unlisted"))
            t.methodsListed = false;
        else if (key == QLatin1String("signal") || key == QLatin1String("slot") ||
                 key == QLatin1String("method")) {
            // The row is added even if parsing failed; the error return below then keeps it from
            // being compared.
            MethodRow row;
            ok = parseMethod(w, line, row);
            t.methods << row;
        } else if (key == QLatin1String("register") && w.size() == 3)
            t.registered << qMakePair(w[1].toInt(&ok),
                                      QMetaObject::normalizedType(w[2].toLatin1().constData()));
        else if (key == QLatin1String("base") && w.size() == 2)
            t.bases << w[1];
        else if (key == QLatin1String("interface") && w.size() == 2)
            t.interfaces << w[1];
        else if (key == QLatin1String("property") && w.size() == 3)
            t.properties << qMakePair(w[1].toLatin1(), w[2].toLatin1());
        else if (key == QLatin1String("enum") && w.size() >= 2) {
            // "enum Mode Off=0 On=1" gives the pairs (Off, 0) and (On, 1). A word without '='
            // splits into one part and fails, as does a value that is not a decimal number.
            QList<QPair<QByteArray, int>> keys;
            for (int i = 2; i < w.size() && ok; ++i) {
                const QStringList kv = w[i].split(QLatin1Char('='));
                ok = kv.size() == 2;
                if (ok) keys << qMakePair(kv[0].toLatin1(), kv[1].toInt(&ok));
            }
            t.enums << qMakePair(w[1].toLatin1(), keys);
        } else
            ok = false;
        if (!ok) {
            t.error = QStringLiteral("%1:%2: cannot read \"%3\"").arg(t.file).arg(lineNo).arg(line);
            return t;
        }
    }
    if (t.className.isEmpty()) t.error = t.file + QStringLiteral(": no class line");
    return t;
}

// Tables that could not be read stay in the list with their error set, so that the tests report
// them.
QList<Table> allTables() {
    QList<Table> tables;
    const QDir dir(tablesDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.table")}, QDir::Files, QDir::Name))
        tables << readTable(dir.filePath(name));
    return tables;
}

QStringList pendingClasses() {
    // Empty parts are skipped, so a trailing comma does no harm. Names are not trimmed: there must
    // be no blanks around the commas.
    return QString::fromLatin1(METAOBJECT_PENDING_CLASSES)
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList differingClasses() {
    return QString::fromLatin1(METAOBJECT_DIFFERING_CLASSES)
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// moc's signature with the class's own scope taken off its nested types.
QByteArray withoutOwnScope(const QByteArray& signature, const QMetaObject* mo) {
    // The scope is removed only right after '(', ',' or '<', where a type begins, so a longer name
    // that merely ends in the same letters is not cut.
    // "setStep(AbstractFileModel::ProcessingStep)" becomes "setStep(ProcessingStep)". The
    // superclasses are walked too, since a nested type may be inherited.
    QByteArray out = signature;
    for (const QMetaObject* m = mo; m; m = m->superClass()) {
        const QByteArray scope = QByteArray(m->className()) + "::";
        out.replace("(" + scope, "(");
        out.replace("," + scope, ",");
        out.replace("<" + scope, "<");
    }
    return out;
}

const char* kindName(QMetaMethod::MethodType k) {
    // The words are those of the table directives, so a reported difference can be copied into a
    // table.
    switch (k) {
    case QMetaMethod::Signal:
        return "signal";
    case QMetaMethod::Slot:
        return "slot";
    case QMetaMethod::Method:
        return "method";
    default:
        return "constructor";
    }
}

const char* accessName(QMetaMethod::Access a) {
    return a == QMetaMethod::Public      ? "public"
           : a == QMetaMethod::Protected ? "protected"
                                         : "private";
}

// Compares one class with its table; every difference is one line.
QStringList differences(const Table& t, const QMetaObject* mo) {
    QStringList out;
    auto diff = [&](const QString& what, const QString& want, const QString& got) {
        // The four texts go into one arg() call, which replaces them in a single pass; a '%'
        // sequence inside one of them is not taken for a placeholder.
        out << QStringLiteral("%1: %2 should be \"%3\", is \"%4\"")
                   .arg(t.className, what, want, got);
    };
    // The meta-object at hand belongs to the named base, so comparing its methods or properties
    // with this table would make no sense.
    if (!t.nometa.isEmpty()) {
        if (QLatin1String(mo->className()) != t.nometa)
            diff(QStringLiteral("class name at run time"), t.nometa,
                 QLatin1String(mo->className()));
        return out;
    }
    if (QLatin1String(mo->className()) != t.className)
        diff(QStringLiteral("class name"), t.className, QLatin1String(mo->className()));
    const QString super =
        mo->superClass() ? QLatin1String(mo->superClass()->className()) : QString();
    if (!t.super.isEmpty() && super != t.super) diff(QStringLiteral("superclass"), t.super, super);
    if (t.methodsListed) {
        // methodCount() includes inherited methods and methodOffset() is the number of those. With
        // a count of 12 and an offset of 5 there are 7 own methods, and local index 0 is method 5.
        const int own = mo->methodCount() - mo->methodOffset();
        if (own != t.methods.size()) {
            diff(QStringLiteral("number of own methods"), QString::number(t.methods.size()),
                 QString::number(own));
            // One extra method shifts all later indices, so the comparison by position would
            // report every one of them. Naming the signatures that the table lacks points to the
            // cause.
            QStringList listed;
            for (const MethodRow& r : t.methods)
                listed << QString::fromLatin1(r.name + '(' + r.types.join(',') + ')');
            for (int i = 0; i < own; ++i) {
                const QByteArray sig = mo->method(mo->methodOffset() + i).methodSignature();
                if (!listed.contains(QString::fromLatin1(sig)) &&
                    !listed.contains(QString::fromLatin1(withoutOwnScope(sig, mo))))
                    out << QStringLiteral("%1: method %2 is not in the table")
                               .arg(t.className, QString::fromLatin1(sig));
            }
        }
        for (int i = 0; i < t.methods.size(); ++i) {
            const MethodRow& r = t.methods[i];
            const QString at = QStringLiteral("method %1").arg(r.index);
            // The position i is used as the local index below, so the rows must be numbered 0, 1,
            // 2 and so on. A row out of step is reported and not compared.
            if (r.index != i) {
                out << QStringLiteral("%1: table row %2 has index %3")
                           .arg(t.className)
                           .arg(i)
                           .arg(r.index);
                continue;
            }
            // The table has more rows than the class has methods; the difference in number is
            // already reported.
            if (i >= own) break;
            const QMetaMethod m = mo->method(mo->methodOffset() + i);
            QByteArray want = r.name + '(';
            for (int k = 0; k < r.types.size(); ++k) want += (k ? "," : "") + r.types[k];
            want += ')';
            // The meta-object's signature is tried as it stands and without its own scopes, which
            // lets the table use either spelling of a nested type. If neither fits, this is a
            // different method and its kind, access and names would only add noise.
            if (m.methodSignature() != want && withoutOwnScope(m.methodSignature(), mo) != want) {
                diff(at + QStringLiteral(" signature"), QString::fromLatin1(want),
                     QString::fromLatin1(m.methodSignature()));
                continue;
            }
            if (m.methodType() != r.kind)
                diff(at + QStringLiteral(" kind"), QLatin1String(kindName(r.kind)),
                     QLatin1String(kindName(m.methodType())));
            if (m.access() != r.access)
                diff(at + QStringLiteral(" access"), QLatin1String(accessName(r.access)),
                     QLatin1String(accessName(m.access())));
            if (QMetaObject::normalizedType(m.typeName()) != r.returnType)
                diff(at + QStringLiteral(" return type"), QString::fromLatin1(r.returnType),
                     QLatin1String(m.typeName()));
            // moc adds a cloned entry for each default argument left out: f(int a, int b = 0) is
            // listed as f(int,int) and then as a cloned f(int).
            const bool cloned = m.attributes() & QMetaMethod::Cloned;
            if (cloned != r.cloned)
                diff(at + QStringLiteral(" cloned"),
                     r.cloned ? QStringLiteral("yes") : QStringLiteral("no"),
                     cloned ? QStringLiteral("yes") : QStringLiteral("no"));
            const QList<QByteArray> names = m.parameterNames();
            // Parameters without a name in the table are passed over.
            for (int k = 0; k < r.names.size() && k < names.size(); ++k)
                if (!r.names[k].isEmpty() && r.names[k] != names[k])
                    diff(at + QStringLiteral(" parameter %1 name").arg(k),
                         QString::fromLatin1(r.names[k]), QString::fromLatin1(names[k]));
        }
    }
    for (const auto& reg : t.registered) {
        // The table's index is local, so the offset is added. An index past the last method gives
        // an invalid one without parameters, which ends in the "has no argument" message.
        const QMetaMethod m = mo->method(mo->methodOffset() + reg.first);
        bool seen = false;
        for (int k = 0; k < m.parameterCount(); ++k) {
            const QByteArray type = m.parameterTypes()[k];
            // The table may leave out the scope: "Id" fits both "Id" and "Core::Id". Every fitting
            // argument is checked, not just the first.
            if (type != reg.second && !type.endsWith("::" + reg.second)) continue;
            seen = true;
            if (m.parameterType(k) == QMetaType::UnknownType)
                out << QStringLiteral("%1: argument %2 of method %3 (%4) has no meta-type")
                           .arg(t.className)
                           .arg(k)
                           .arg(reg.first)
                           .arg(QString::fromLatin1(reg.second));
        }
        if (!seen)
            out << QStringLiteral("%1: method %2 has no %3 argument")
                       .arg(t.className)
                       .arg(reg.first)
                       .arg(QString::fromLatin1(reg.second));
    }
    for (const auto& p : t.properties) {
        const int at = mo->indexOfProperty(p.first.constData());
        // One test covers two cases: a missing property has index -1, an inherited one an index
        // below the offset.
        if (at < mo->propertyOffset()) {
            out << QStringLiteral("%1: no own property %2")
                       .arg(t.className, QLatin1String(p.first));
            continue;
        }
        const QMetaProperty mp = mo->property(at);
        if (QMetaObject::normalizedType(mp.typeName()) != QMetaObject::normalizedType(p.second))
            diff(QStringLiteral("property %1 type").arg(QLatin1String(p.first)),
                 QLatin1String(p.second), QLatin1String(mp.typeName()));
        if (!mp.isReadable() || !mp.isWritable() || !mp.isDesignable() || !mp.isScriptable() ||
            !mp.isStored() || mp.hasNotifySignal() || mp.isResettable())
            out << QStringLiteral("%1: property %2 flags differ")
                       .arg(t.className, QLatin1String(p.first));
    }
    // The loop above sees only what the table lists; this count also catches properties that it
    // does not mention. A table without property lines thus demands that the class has none of its
    // own.
    if (mo->propertyCount() - mo->propertyOffset() != t.properties.size())
        diff(QStringLiteral("number of own properties"), QString::number(t.properties.size()),
             QString::number(mo->propertyCount() - mo->propertyOffset()));
    for (const auto& e : t.enums) {
        const int at = mo->indexOfEnumerator(e.first.constData());
        if (at < mo->enumeratorOffset()) {
            out << QStringLiteral("%1: no own enum %2").arg(t.className, QLatin1String(e.first));
            continue;
        }
        const QMetaEnum me = mo->enumerator(at);
        // Without keys in the table only the enum's presence is checked.
        if (e.second.isEmpty()) continue;
        QStringList want, got;
        for (const auto& kv : e.second)
            want << QStringLiteral("%1=%2").arg(QLatin1String(kv.first)).arg(kv.second);
        for (int k = 0; k < me.keyCount(); ++k)
            got << QStringLiteral("%1=%2").arg(QLatin1String(me.key(k))).arg(me.value(k));
        // The lists are compared in order, so the same keys in another sequence count as a
        // difference.
        if (want != got)
            diff(QStringLiteral("enum %1").arg(QLatin1String(e.first)), want.join(QLatin1Char(' ')),
                 got.join(QLatin1Char(' ')));
    }
    if (mo->enumeratorCount() - mo->enumeratorOffset() != t.enums.size())
        diff(QStringLiteral("number of own enums"), QString::number(t.enums.size()),
             QString::number(mo->enumeratorCount() - mo->enumeratorOffset()));
    return out;
}

} // namespace

class MetaObjectTables : public QObject {
    Q_OBJECT
  private slots:
    void everyTableIsReadAndItsClassKnown() {
        const QList<Table> tables = allTables();
        QVERIFY(!tables.isEmpty());
        const QStringList pending = pendingClasses();
        QStringList problems;
        for (const Table& t : tables) {
            // The error comes first because an unread table may have no class name. After that a
            // class must be either built or pending, not both, and it may be listed as differing
            // only if it is built.
            if (!t.error.isEmpty())
                problems << t.error;
            else if (!ideMetaObjects().contains(t.className) && !pending.contains(t.className))
                problems << t.className + QStringLiteral(": neither built nor pending");
            else if (!ideMetaObjects().contains(t.className) &&
                     differingClasses().contains(t.className))
                problems << t.className + QStringLiteral(": listed as differing, not built");
            else if (ideMetaObjects().contains(t.className) && pending.contains(t.className))
                problems << t.className + QStringLiteral(": built, still listed as pending");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void classMatchesItsTable_data() {
        QTest::addColumn<QString>("file");
        // A row carries just the file name, and the test reads the table again from it. A table
        // with an error gets a row too and fails there.
        for (const Table& t : allTables()) QTest::newRow(qPrintable(t.className)) << t.file;
    }
    void classMatchesItsTable() {
        QFETCH(QString, file);
        const Table t = readTable(QDir(tablesDir()).filePath(file));
        QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
        // This has to come before the lookup, which yields null for a class that is not built.
        if (pendingClasses().contains(t.className)) QSKIP("class not built yet");
        const QMetaObject* mo = ideMetaObjects().value(t.className);
        QVERIFY(mo);
        const QStringList d = differences(t, mo);
        // The expectation applies to the next check, so no other may stand between it and the
        // QVERIFY2 below. With differences that check fails as expected and the test goes on;
        // without any it passes unexpectedly, which counts as a failure. The lines are printed
        // here so that the differences can be seen.
        if (differingClasses().contains(t.className)) {
            for (const QString& line : d) qInfo("%s", qPrintable(line));
            QEXPECT_FAIL("", "declaration still differs from its table", Continue);
        }
        QVERIFY2(d.isEmpty(), qPrintable(d.join(QLatin1Char('\n'))));
    }
};
ORVIK_QT_TEST(MetaObjectTables)

#include "metaobjects_test.moc"
