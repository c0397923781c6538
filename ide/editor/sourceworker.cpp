// The engine's headers come first: they use words that Qt defines as macros.
#include "enorvik.h"
#include "lib_descriptor.h"

#include "editor/sourceworker.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextCodec>

#include "common/idehelpers.h"
#include "data/symbolutil.h"
#include "preferences/preferencesdata.h"

namespace {

// Without Unicode properties \w matches ASCII letters, digits and underscore, so any other letter
// ends a name.
const QString kIdentifier = QStringLiteral("[_\\w]+");
// May be empty or end in "..."; "char *s, &n, ..." matches, while a list with other characters
// makes the definition pattern fail.
const QString kArguments = QStringLiteral("[_&,\\w\\s\\*]*(?:\\.{3})?");

// The three keyword patterns test each single line; the statement patterns run on the joined text
// that a hit leads to.
struct Patterns {
    QRegularExpression definitionKeyword;
    QRegularExpression libraryKeyword;
    QRegularExpression structKeyword;
    QRegularExpression definition;
    QRegularExpression libraryStatement;
    QRegularExpression structVariable;
    QRegularExpression structDefinition;
    QRegularExpression blankRuns;
};

// Built once per process (a function-local static is initialised once,
// thread-safely); every use makes its own match object.
const Patterns& patterns() {
    static const Patterns p = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        Patterns r;
        r.definitionKeyword =
            QRegularExpression(QStringLiteral("(?<!external )\\b(proc|keyword|fn)\\b"), ci);
        r.libraryKeyword = QRegularExpression(QStringLiteral("\\blibrary\\b"), ci);
        r.structKeyword = QRegularExpression(QStringLiteral("\\bstruct\\b"), ci);
        // One alternative each for proc, keyword and fn, with separate group names because PCRE
        // rejects duplicates by default. "proc (2) = area(w, h);" gives procname "area" and
        // procargs "w, h"; "fn sq(x) = x*x;" stops at the "=" with fnname "sq".
        r.definition = QRegularExpression(
            QStringLiteral(
                "\\bproc\\b\\s*(?:\\(?\\s*(?<procreturns>\\d+)\\s*\\)?)?(?:\\s*=)?\\s*(?<procname>%"
                "1)"
                "\\s*(?:\\(\\s*(?<procargs>%2)\\s*\\))?\\s*;|\\bkeyword\\b\\s+(?<kwname>%1)\\s*\\("
                "(?<kwargs>%2)\\)\\s*;|\\bfn\\b\\s+(?<fnname>%1)\\s*(?:\\((?<fnargs>%2)\\)\\s*)?"
                "\\=")
                .arg(kIdentifier, kArguments),
            ci);
        r.libraryStatement =
            QRegularExpression(QStringLiteral("\\blibrary\\b\\s*((?:\\w+\\s*,?\\s*)+);"), ci);
        r.structVariable = QRegularExpression(
            QStringLiteral("\\bstruct\\b\\s+(%1)\\s*\\*?\\s*(%1)").arg(kIdentifier), ci);
        // "struct point { scalar x; } p, q;" captures "point" and " p, q". The body must be
        // non-empty and hold no inner "}".
        r.structDefinition = QRegularExpression(
            QStringLiteral("\\bstruct\\b\\s+(%1)\\s*{[^}]+}(.*?);").arg(kIdentifier), ci);
        r.blankRuns = QRegularExpression(QStringLiteral("\\s{2,}"));
        return r;
    }();
    return p;
}

} // namespace

SourceWorker::SourceWorker(QObject* receiver)
    : SourceWorker(
          receiver,
          PreferencesData::instance().value(PreferencesData::SrcAutocompleteSource).toInt(),
          PreferencesData::instance().defaultTextCodec(), mainWorkspace()) {}

// Takes the settings and the workspace up front, so doWork reads neither from PreferencesData
// itself.
SourceWorker::SourceWorker(QObject* receiver, int completionSource, const QTextCodec* codec,
                           WorkspaceHandle_struct* workspace)
    : AbstractWorker(receiver), m_completionSource(completionSource), m_codec(codec),
      m_workspace(workspace) {
    patterns();
}

SourceWorker::~SourceWorker() = default;

QString SourceWorker::lineText(int line) const {
    if (line < 0 || line >= lines.size()) return QString();
    const QByteArray& bytes = lines.at(line);
    // Lines are kept as bytes and decoded at each read; match offsets stay valid in statementFrom
    // because it decodes the same line the same way.
    return m_codec ? m_codec->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
}

// Joins trimmed lines, one blank apart, from the keyword up to the ";" that ends the statement, or
// to the last line when none is found. With braces set, a ";" inside the body does not count:
// "struct p {", "scalar x;", "} a;" becomes "struct p { scalar x; } a;", because closed turns true
// only on the third line.
QString SourceWorker::statementFrom(int line, int column, bool braces) const {
    QString s = lineText(line).mid(column).trimmed();
    int open = -1;
    int close = -1;
    bool closed = true;
    int searchFrom = 0;
    if (braces) {
        open = s.indexOf(QLatin1Char('{'));
        close = s.indexOf(QLatin1Char('}'));
        closed = close >= 0;
        // With the whole body on this line, the search starts at the "}" and so passes the
        // members' semicolons.
        if (open >= 0 && open < close) searchFrom = close;
    }
    if (open < 0 || closed) {
        const int semi = s.indexOf(QLatin1Char(';'), searchFrom);
        if (semi >= 0) return s.left(semi + 1).trimmed();
    }
    for (int i = line + 1; i < lines.size(); ++i) {
        const QString t = lineText(i).trimmed();
        // A ";" before the "}" that closes on this line ends a member, not
        // the statement.
        int from = 0;
        if (braces && !closed) {
            if (open < 0 && t.contains(QLatin1Char('{'))) open = 0;
            if (close < 0 && t.contains(QLatin1Char('}'))) {
                close = 0;
                from = t.indexOf(QLatin1Char('}'));
            }
            closed = close >= 0;
        }
        s += QLatin1Char(' ');
        const int semi = t.indexOf(QLatin1Char(';'), from);
        if (semi >= 0 && (open < 0 || !braces || closed)) {
            s += t.left(semi + 1);
            break;
        }
        s += t;
    }
    return s.trimmed();
}

void SourceWorker::doWork() {
    const Patterns& p = patterns();
    const bool completions = m_completionSource != 0;
    // Belongs to this run and is freed at the end, so the loop leaves by break and must not
    // return.
    StructDefListRecord* defs = m_workspace ? struct_def_list_create(m_workspace->info) : nullptr;
    functionMap.clear();

    for (int i = 0; i < lines.size(); ++i) {
        if (isCancelled()) break;
        const QString text = lineText(i);

        const QRegularExpressionMatch keyword = p.definitionKeyword.match(text);
        if (keyword.hasMatch()) {
            // Starts at the keyword, so what stands before it on the line is not matched. Only the
            // first keyword of a line is looked at.
            const QString stmt = statementFrom(i, keyword.capturedStart(), false);
            const QRegularExpressionMatch m = p.definition.match(stmt);
            if (m.hasMatch()) {
                QString name;
                QString args;
                // A group that took no part in the match is empty, so the non-empty name tells
                // which alternative matched.
                if (!m.captured(QStringLiteral("procname")).isEmpty()) {
                    name = m.captured(QStringLiteral("procname"));
                    args = m.captured(QStringLiteral("procargs"));
                } else if (!m.captured(QStringLiteral("kwname")).isEmpty()) {
                    name = m.captured(QStringLiteral("kwname"));
                    args = m.captured(QStringLiteral("kwargs"));
                } else {
                    name = m.captured(QStringLiteral("fnname"));
                    args = m.captured(QStringLiteral("fnargs"));
                }
                args = args.trimmed();
                functionMap[i] = name;
                if (completions)
                    completionEntries << QStringLiteral("%1?%2 (%3)").arg(name).arg(4).arg(args);
                // "proc area(w, h);" on the fifth line gives "area|4| (w, h)". The last "|" stays
                // even without arguments, as updateFunctionList takes the final part for them and
                // would otherwise show the line number.
                QString entry = name + QLatin1Char('|') + QString::number(i) + QLatin1Char('|');
                if (!args.isEmpty()) entry += QStringLiteral(" (") + args + QLatin1Char(')');
                functionEntries << entry;
            }
        }

        const QRegularExpressionMatch library = p.libraryKeyword.match(text);
        if (library.hasMatch() && defs) {
            const QString stmt = statementFrom(i, library.capturedStart(), false);
            if (p.libraryStatement.match(stmt).hasMatch())
                lib_descriptor_apply_library_text(defs, stmt.toLocal8Bit().constData());
        }

        const QRegularExpressionMatch structure = p.structKeyword.match(text);
        if (structure.hasMatch()) {
            QString stmt = statementFrom(i, structure.capturedStart(), true);
            stmt.replace(p.blankRuns, QStringLiteral(" "));
            const QRegularExpressionMatch def = p.structDefinition.match(stmt);
            if (def.hasMatch()) {
                // Lower case, in keeping with the case-insensitive patterns, so that "Point" and
                // "point" share one key.
                const QString type = def.captured(1).trimmed().toLower();
                QString variables = def.captured(2).trimmed().toLower();
                variables.remove(QLatin1Char(' '));
                functionMap[i] = type;
                // A return of 0 counts as success; the variables after the "}" are recorded only
                // in that case, while the browser entry below is added regardless.
                const bool defined =
                    defs && struct_def_parse_text(defs, type.toLocal8Bit().constData(),
                                                  stmt.toLocal8Bit().constData()) == 0;
                if (defined) {
                    for (const QString& v : variables.split(QLatin1Char(','), Qt::SkipEmptyParts))
                        if (!structVariables.contains(type, v)) structVariables.insert(type, v);
                }
                functionEntries << QStringLiteral("struct ") + type + QLatin1Char('|') +
                                       QString::number(i) + QLatin1Char('|');
                if (completions) completionEntries << QStringLiteral("%1?%2").arg(type).arg(6);
            } else {
                // Reached by declarations and by parameters too: "struct point p" inside a proc's
                // argument list gives type "point" and variable "p".
                const QRegularExpressionMatch var = p.structVariable.match(stmt);
                if (var.hasMatch()) {
                    const QString type = var.captured(1).trimmed().toLower();
                    const QString v = var.captured(2).trimmed().toLower();
                    // A repeated declaration adds the pair once. The type is not checked here but
                    // resolved after the loop, so a definition further down still counts.
                    if (!structVariables.contains(type, v)) structVariables.insert(type, v);
                }
            }
        }
    }

    // The declared variables' member entries come with a completion source;
    // what the definition list's libraries give (the active ones and those
    // the file's own library statements name) comes in every case. Without
    // a workspace there is no list to resolve the variables' types in.
    if (completions && defs)
        completionEntries << SymbolUtil::structDefinitionCompletions(structVariables, defs);
    completionEntries << SymbolUtil::libraryCompletions(defs);
    // Comes last, as both completion calls above take the list.
    struct_def_list_record_free(defs);
}
