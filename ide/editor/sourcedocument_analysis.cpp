// Code analysis of a source document: the engine's scanner and parser over
// the text, the marks made from its result, usages, definitions and the
// function-list worker's hand-over.
//
// The engine's headers come first: they use words that Qt defines as macros.
#include "enorvik.h"
#include "error_text.h"
#include "scan.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextCodec>
#include <QtCore/QThreadPool>
#include <QtWidgets/QToolTip>

#include <Qsci/qsciapis.h>

#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "editor/sourcedocument_p.h"
#include "engine/commandaction.h"
#include "pages/librarysymbolsource.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"

namespace {

using P = PreferencesData;

// Selects the token kinds that tokenAtCursor and tokenUsages consider; a caret on a token of
// another kind yields neither a definition nor usages. The last range is inclusive: 32 and 41
// pass, 31 and 42 do not.
bool isUsageKind(uint64_t kind) {
    return kind == 1 || kind == 5 || kind == 29 || kind == 30 || (kind >= 32 && kind <= 41);
}

QString decoded(const char* text) {
    return P::instance().decode(text);
}

} // namespace

bool SourceDocument::engineBusy() const {
    return CommandAction::instance()->state() != CommandAction::ModeIdle;
}

// Scintilla position of an engine position (1-based line and byte column in
// the default text encoding).
int SourceDocument::positionOf(int line1, int column1) const {
    // A line number below 1 is treated as the first line.
    const int line = std::max(0, line1 - 1);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // A line beyond the text gives a negative start and maps to the end of the document, so a
    // token left from an older parse still gets a valid position.
    if (lineStart < 0) return static_cast<int>(length());
    // The editor holds UTF-8: with the same default encoding a byte column
    // is the editor's own.
    const bool utf8 = P::instance().defaultTextCodec()->mibEnum() == 106;
    if (utf8) {
        const long lineEnd =
            SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        // The clamp keeps the position on its own line: with a line starting at 120, column 5
        // gives 124 and column 0 gives 120.
        return static_cast<int>(std::clamp<long>(lineStart + column1 - 1, lineStart, lineEnd));
    }
    // In another encoding the bytes in front of the column are decoded and measured again as
    // UTF-8. With a one-byte encoding and a line "éx", column 2 has one byte before it, which
    // becomes two in UTF-8, so the result is lineStart + 2. The reader must hold the text the
    // token was scanned from.
    const QByteArray bytes = d->reader.rawBytes(line);
    const int column = std::clamp(column1 - 1, 0, static_cast<int>(bytes.size()));
    const QString prefix = P::instance().decode(bytes.left(column).constData());
    return static_cast<int>(lineStart + prefix.toUtf8().size());
}

void SourceDocument::fillIndicator(int indicator, const TokenEntry& token) {
    const int start = positionOf(int(token.start_line), int(token.start_column));
    const int end = positionOf(int(token.end_line), int(token.end_column));
    // The end is exclusive, so equal ends mean an empty token. Nothing is painted for that, nor
    // for ends that have collapsed in positionOf.
    if (end <= start) return;
    // Scintilla fills whichever indicator is current, so the selection has to come before the
    // fill.
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), long(end - start));
}

// True once a parse has completed. A parse that was put off leaves the older result in place, so
// true does not promise that the tokens match the present text.
bool SourceDocument::hasParseResult() const {
    return d->parseResult != nullptr;
}

// The reader belongs to the document's private data and has one shared read position:
// procedureAtLine and formatText both rewind it, so a caller should rewind before reading lines.
SmartReader* SourceDocument::reader() const {
    return &d->reader;
}

// The scan reads the main workspace's global names, which the engine thread
// adds to while it compiles or runs: while the engine is busy, or another
// thread holds the parser, the parse is put off to the next pause instead
// of waiting (the GUI thread never blocks behind a compilation).
void SourceDocument::parseDocument(bool textChanged) {
    if (!qobject_cast<QsciLexerORVIK*>(lexer())) return;
    // The scanner gets the text in the default encoding, so token columns are byte columns of that
    // encoding; positionOf converts them on that assumption.
    const QByteArray bytes = P::instance().encode(text());
    if (engineBusy()) {
        // The lines, with strings and comments blanked by a scan that reads
        // no workspace, are all that the function list and the procedure at
        // the caret need: a document first opened during a run (the debugger
        // opens the file it stops in) has them at once, not at the run's end.
        d->reader.read(bytes, 0, nullptr);
        updateParser(textChanged);
        return;
    }
    WorkspaceHandle_struct* main = mainWorkspace();
    int busy = 0;
    ScanResult* result = scan_and_parse_nowait(nullptr, main ? main->info : nullptr, "<buffer>",
                                               bytes.constData(), bytes.size(), &busy);
    if (busy) {
        updateParser(textChanged);
        return;
    }
    // Token pointers from tokenAtCursor and tokenUsages point into the old result and become
    // invalid here. The old result is released only when its replacement has arrived, so a busy
    // parser leaves the document with its earlier tokens.
    free_parse_result(d->parseResult);
    d->parseResult = result;
    d->reader.read(bytes, 0, result);
    showAutocomplete(textChanged);
}

void SourceDocument::addAnalysisMessage(const MarkerMessage& message) {
    QList<MarkerMessage>& list = d->analysisMessages[message.line];
    // The map is keyed by 0-based line. An equal message ends the call before the marker is added,
    // so two unused variables declared on one line share one text and one marker.
    if (list.contains(message)) return;
    list.append(message);
    // A negative marker stands for a message without a margin symbol.
    if (message.marker >= 0) markerAdd(message.line, message.marker);
}

void SourceDocument::analyzeCode() {
    const unsigned long all = static_cast<unsigned long>(length());
    // Old marks and messages go before the parse result is checked, so a document without a result
    // ends up clean instead of keeping stale marks.
    for (int indicator : {ErrorIndicator, UnusedVariableIndicator, GlobalInProcIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, long(all));
    }
    d->analysisMessages.clear();
    markerDeleteAll(AnalysisWarningMarker);
    markerDeleteAll(AnalysisErrorMarker);
    clearMarginText();
    const ScanResult* r = d->parseResult;
    if (!r) return;

    const bool highlightGlobals = P::instance().value(P::SrcHighlightGlobals, false).toBool();
    bool inProc = false;
    struct Local {
        const ScanNameRecord* symbol;
        bool used;
    };
    // Locals are grouped by procedure, so equal names in two procedures do not mark each other as
    // used. A QHash has no dependable order, hence procOrder, which keeps the procedures in the
    // order they were met.
    QHash<QString, QHash<QString, Local>> locals;
    QStringList procOrder;

    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        // Decoded only where a text is compared or shown: most tokens need none.
        auto tokenText = [&t] { return t.text ? decoded(t.text) : QString(); };
        // Codes below 2 leave no mark.
        if (t.error >= 2) {
            QString message;
            if (t.message && *t.message) {
                // A message carried by the token takes precedence over the general text for its
                // code.
                message = QString::fromLatin1(t.message);
                message[0] = message.at(0).toUpper();
            } else {
                message = QString::fromLatin1(error_text(int(t.error)));
            }
            if (!message.isEmpty()) {
                MarkerMessage m;
                m.line = int(t.start_line) - 1;
                m.marker = AnalysisErrorMarker;
                // The code is padded to four digits: 64 is shown as G0064.
                m.text = QString::asprintf("<b>G%04d</b>: ", int(t.error)) + message;
                addAnalysisMessage(m);
            }
            // The range is underlined even when no message text was found.
            fillIndicator(ErrorIndicator, t);
        }
        if (t.kind == TK_KEYWORD && t.text) {
            // Being inside a procedure is tracked from keywords alone, in any letter case. The
            // flag serves the global-variable marks; the unused-variable check relies on the
            // record's context instead.
            if (qstricmp(t.text, "proc") == 0 || qstricmp(t.text, "keyword") == 0) {
                inProc = true;
            } else if (qstricmp(t.text, "endp") == 0) {
                inProc = false;
                continue;
            }
        }
        const ScanNameRecord* sym = t.name_record;
        if (t.kind == TK_NAME && sym && sym->scope == 2 && sym->name && *sym->name &&
            qstrcmp(sym->name, "...") != 0) {
            const QString proc = sym->context ? decoded(sym->context) : QString();
            const QString name = decoded(sym->name);
            if (!locals.contains(proc)) procOrder << proc;
            QHash<QString, Local>& vars = locals[proc];
            if (t.start_line == sym->line && t.start_column == sym->column) {
                if (!vars.contains(name)) vars.insert(name, Local{sym, false});
            } else if (vars.contains(name)) {
                vars[name].used = true;
            }
        }
        if (highlightGlobals && inProc && t.kind == TK_NAME && sym && sym->scope == 1) {
            // A global name directly followed by an opening bracket is taken for a call and not
            // reported. The index test protects the look-ahead at the last token.
            const bool call = i + 1 < r->token_count && r->tokens[i + 1].kind == TK_PUNCT &&
                              r->tokens[i + 1].text && r->tokens[i + 1].text[0] == '(';
            if (!call) {
                fillIndicator(GlobalInProcIndicator, t);
                MarkerMessage m;
                m.line = int(t.start_line) - 1;
                // Column and length let handleToolTip show this message over the word itself,
                // since marker -1 gives it no symbol in the margin.
                m.index = int(t.start_column) - 1;
                m.length = tokenText().size();
                m.marker = -1;
                m.text = tr("Global variable '%1' in proc").arg(tokenText());
                d->analysisMessages[m.line].append(m);
            }
        }
    }

    // Unused variables can be reported only after the whole token list, because a use may follow
    // its declaration at any distance.
    for (const QString& proc : procOrder) {
        for (auto it = locals[proc].cbegin(); it != locals[proc].cend(); ++it) {
            if (it->used) continue;
            const ScanNameRecord* sym = it->symbol;
            const int start = positionOf(int(sym->line), int(sym->column));
            // Scintilla ranges count bytes, so the name is measured in UTF-8: "é1" needs a length
            // of 3, not 2.
            const int len = static_cast<int>(it.key().toUtf8().size());
            SendScintilla(SCI_SETINDICATORCURRENT,
                          static_cast<unsigned long>(UnusedVariableIndicator));
            SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), long(len));
            MarkerMessage m;
            m.line = int(sym->line) - 1;
            m.marker = AnalysisWarningMarker;
            m.text = tr("Unused variable");
            addAnalysisMessage(m);
        }
    }
}

const TokenEntry* SourceDocument::tokenAtCursor() const {
    const ScanResult* r = d->parseResult;
    if (!r) return nullptr;
    const qint64 caret = currentPosition();
    // The editor counts lines from 0, the tokens from 1.
    const uint64_t caretLine = static_cast<uint64_t>(currentLine()) + 1;
    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        if (!t.text || !isUsageKind(t.kind)) continue;
        // This cheap line test spares the position conversions for tokens that cannot contain the
        // caret.
        if (t.start_line > caretLine || t.end_line < caretLine) continue;
        const int start = positionOf(int(t.start_line), int(t.start_column));
        const int end = positionOf(int(t.end_line), int(t.end_column));
        // Both ends count, so a caret just behind a name still finds it; between two touching
        // tokens the earlier one wins. The returned pointer lasts until parseDocument replaces the
        // result.
        if (caret >= start && caret <= end) return &t;
    }
    return nullptr;
}

bool SourceDocument::gotoDefinition() {
    const TokenEntry* t = tokenAtCursor();
    if (!t || !t->name_record) return false;
    const ScanNameRecord* sym = t->name_record;
    // gotoLine takes the 1-based line; the caret is then placed on the exact column of the record.
    gotoLine(int(sym->line));
    SendScintilla(SCI_GOTOPOS,
                  static_cast<unsigned long>(positionOf(int(sym->line), int(sym->column))));
    return true;
}

QList<const TokenEntry*> SourceDocument::tokenUsages(const TokenEntry* entry) const {
    QList<const TokenEntry*> usages;
    // Without an entry, the token at the caret is the target.
    const TokenEntry* target = entry ? entry : tokenAtCursor();
    const ScanResult* r = d->parseResult;
    if (!target || !r || !target->text) return usages;
    const QString targetText = decoded(target->text);
    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        if (!t.text || !isUsageKind(t.kind)) continue;
        if (decoded(t.text).compare(targetText, Qt::CaseInsensitive) != 0) continue;
        // If either token has kind 30, equal text in any letter case is enough. Otherwise the
        // kinds must match and, where the target has a name record, the records too, which keeps
        // equal names with different records apart.
        if (t.kind != 30 && target->kind != 30) {
            if (t.kind != target->kind) continue;
            if (target->name_record && t.name_record != target->name_record) continue;
        }
        usages.append(&t);
    }
    return usages;
}

void SourceDocument::highlightUsages(bool force) {
    const QString word = wordAtCursor(false).toLower();
    // Repainting is skipped while the caret stays on the same word. After a new parse the word may
    // be the same but the tokens differ, which is what force is for.
    if (word == d->highlightedWord && !force) return;
    d->highlightedWord = word;
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(UsageIndicator));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, long(length()));
    if (word.isEmpty()) return;
    for (const TokenEntry* t : tokenUsages(nullptr)) fillIndicator(UsageIndicator, *t);
}

// The function list.

void SourceDocument::startFunctionWorker() {
    if (d->worker) {
        // Only a worker still in the queue is replaced: one that a pool
        // thread holds (running, or taken and about to run) or that finished
        // with its event still on its way is left to end, and this request
        // is dropped.
        if (!QThreadPool::globalInstance()->tryTake(d->worker)) return;
        // A successful tryTake means the pool has let go of the worker, so it can be deleted here.
        delete d->worker;
        d->worker = nullptr;
    }
    // Until the new worker's result is taken over, the map is empty, and procedureAtLine and
    // functionLine find nothing.
    d->functionMap.clear();
    d->worker = new SourceWorker(this);
    // The lines are handed over before the start, so the pool thread need not touch the document's
    // reader.
    d->worker->lines = d->reader.cleanedLines();
    QThreadPool::globalInstance()->start(d->worker);
}

bool SourceDocument::handleWorkerFinished() {
    SourceWorker* worker = d->worker;
    // A finish event with no current worker is reported as unhandled.
    if (!worker) return false;
    d->functionMap = worker->functionMap;
    if (lexer()) {
        QStringList entries = worker->completionEntries;
        QSet<QString> own;
        // The part before '?' is the name, compared without regard to case. The document's own
        // entries win: an own "foo?1" keeps a library "Foo?2" out of the list.
        for (const QString& e : entries) own.insert(e.section(QLatin1Char('?'), 0, 0).toLower());
        for (const QString& e : LibrarySymbolSource::names())
            if (!own.contains(e.section(QLatin1Char('?'), 0, 0).toLower())) entries << e;
        updateApis(entries);
    }
    QStringList names;
    for (const QString& e : worker->functionEntries) names << e.section(QLatin1Char('|'), 0, 0);
    if (auto* orvik = qobject_cast<QsciLexerORVIK*>(lexer())) orvik->setUserFunctions(names);
    const QStringList list = worker->functionEntries;
    // The pointer is cleared before the signals, so a slot that asks for a new function list is
    // not held up by this finished worker. What the signals need has been copied before dispose.
    d->worker = nullptr;
    worker->dispose();
    emit functionListUpdated(list);
    emit workerPreparationFinished();
    return true;
}

QMap<int, QString> SourceDocument::functionMap() const {
    return d->functionMap;
}

QString SourceDocument::procedureAtLine(int line) const {
    static const QRegularExpression endp(QStringLiteral("(\\bendp\\b)"));
    const QList<int> keys = d->functionMap.keys();
    // QMap keys are ascending, so walking backwards meets the nearest preceding start first.
    for (int k = keys.size() - 1; k >= 0; --k) {
        const int start = keys.at(k);
        if (start < 0 || start > line) continue;
        d->reader.rewind(start);
        QString text;
        int found = -1;
        for (int l = d->reader.nextLine(&text); l >= 0; l = d->reader.nextLine(&text)) {
            if (endp.match(text).hasMatch()) {
                found = l;
                break;
            }
        }
        // A start with no endp after it is passed over and the one above it is tried.
        if (found < 0) continue;
        return found >= line ? d->functionMap.value(start) : QString();
    }
    return QString();
}

// Gives a 0-based line or -1. If a name occurs twice, the upper one is returned, as the map is
// ordered by line.
int SourceDocument::functionLine(const QString& name) const {
    for (auto it = d->functionMap.cbegin(); it != d->functionMap.cend(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0) return it.key();
    return -1;
}

bool SourceDocument::findLibrarySymbol() {
    const int line = functionLine(wordAtCursor(false));
    if (line < 0) return false;
    gotoLine(line + 1);
    return true;
}

void SourceDocument::gotoSymbolOnLine(int line, const QString& name) {
    // The line argument is 1-based, while text() and setCursorPosition() count from 0.
    const QString lineText = text(line - 1);
    const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                                  QStringLiteral("\\b"));
    // A name not found as a whole word gives -1, which becomes the start of the line.
    const int column = std::max(0, static_cast<int>(lineText.indexOf(word)));
    setCursorPosition(line - 1, column);
}

QString SourceDocument::marginToolTip(int line) const {
    QStringList texts;
    for (const MarkerMessage& m : d->runMessages.value(line)) texts << m.text;
    for (const MarkerMessage& m : d->analysisMessages.value(line)) texts << m.text;
    QString html =
        QStringLiteral("<span>%1</span>").arg(texts.join(QStringLiteral("</span>\n<span>")));
    // Non-breaking spaces keep each message on one line. The spans added above contain no spaces
    // and are joined by a line feed, so the replacement leaves those tags intact.
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return html;
}
