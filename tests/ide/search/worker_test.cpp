// The search worker on real scratchFolder() trees: the walk (patterns, sizes,
// binaries, hidden entries, links), the matching of plain terms, whole words,
// expressions and the references and assignments searches, the result items
// with their match data and HTML, the listing of an empty term, a stop, the
// queue the items wait in, and open documents searched as they were when the
// request was prepared.
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QTextCodec>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QTreeWidget>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "search/bytefinder.h"
#include "search/filesearchpool.h"
#include "search/searcheditoraccess.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"
#include "searchfixture.h"

#include <Qsci/qsciscintilla.h>

namespace {

// One folder per test function: CTest runs them in parallel processes.
QString scratchFolder() {
    return orvik_qttest::scratchPath(QStringLiteral("worker-")) +
           QLatin1String(QTest::currentTestFunction());
}

// Runs a prepared request on a worker of the test thread and returns its
// items as text: each file item's path relative to the scratchFolder() folder, its
// check state, and one line per match: its match data and its display text.
QStringList runSearch(SearchRequest request, const QString& root = scratchFolder()) {
    SourceBrowser::instance().prepareRequest(request);
    SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
    QStringList out;
    QObject::connect(&worker, &SourceSearchThread::matchesReady, [&] {
        const QList<QTreeWidgetItem*> items = worker.takeMatches();
        for (QTreeWidgetItem* item : items) {
            QString head = QDir(root).relativeFilePath(item->text(0));
            if (item->data(0, Qt::CheckStateRole).isValid())
                head += item->checkState(0) == Qt::Checked ? " [x]" : " [ ]";
            out << head;
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem* match = item->child(i);
                out << "  " + match->data(0, Qt::UserRole).toStringList().join(',') + " " +
                           match->text(0);
            }
        }
        qDeleteAll(items);
    });
    QSignalSpy over(&worker, &SourceSearchThread::searchOver);
    worker.startSearch(SourceBrowser::instance().currentRequest());
    if (over.count() != 1) out << "<no searchOver>";
    return out;
}

SearchRequest request(const QString& term, const QString& directories = scratchFolder()) {
    SearchRequest r;
    r.searchTerm = term;
    r.directories = directories;
    r.filePatterns = QStringLiteral("*.*");
    r.matchCase = true;
    return r;
}

// The HTML of a line as highlightedLineHtml writes it, built by hand: every
// character as a reference, the match wrapped in the yellow span.
QString refs(const QString& text) {
    QString out;
    for (QChar c : text) out += "&#" + QString::number(c.unicode()) + ";";
    return out;
}
// A match that runs to the line's end leaves its span open.
QString hl(const QString& before, const QString& match, const QString& after) {
    return refs(before) + "<span style=\"background-color: yellow\">" + refs(match) +
           (after.isEmpty() ? QString() : "</span>" + refs(after));
}
// The match data followed by the 1-based line number of the display text.
QString md(const QString& data) {
    return data + " " + QString::number(data.section(',', 0, 0).toInt() + 1) + ": ";
}

// The items runSearch gives for one file with these matches (none: no item).
QStringList itemsOfOneFile(const QString& name, const QStringList& matches) {
    QStringList items;
    if (!matches.isEmpty()) items << name + " [x]";
    for (const QString& m : matches) items << "  " + m;
    return items;
}

class FakeEditor : public SearchEditorAccess {
  public:
    QHash<QString, QsciScintilla*> documents;
    QStringList openFilePaths() const override { return documents.keys(); }
    QsciScintilla* findSourceDocument(const QString& path) const override {
        return documents.value(path);
    }
    QsciScintilla* setActiveFile(const QString& path) override { return documents.value(path); }
    QsciScintilla* open(const QString& path, bool) override { return documents.value(path); }
    QsciScintilla* activeDocument() const override { return nullptr; }
    void gotoActiveLine(int) override {}
    bool save(QsciScintilla*) override { return true; }
};

// The kernel's numbers of the process's threads: a thread made anew gets a
// number not seen before (a joined thread's handle may be reused at once).
std::set<long> processThreads() {
    std::set<long> ids;
    for (const QString& name :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(name.toLong());
    return ids;
}

} // namespace

class SearchWorkerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        useScratchSettings(orvik_qttest::scratchPath(QStringLiteral("worker-config-")) +
                           QString::number(QCoreApplication::applicationPid()));
    }
    void init() {
        QDir(scratchFolder()).removeRecursively();
        QDir().mkpath(scratchFolder());
    }

    void sizeLimits_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        const QString m = md("0,0,0,0,0,1") + hl("", "x", "");
        const QStringList both{"at.txt [x]", "  " + m, "over.txt [x]", "  " + m};
        QTest::newRow("1 MiB: exactly the limit is searched")
            << 1 << QStringList{"at.txt [x]", "  " + m};
        QTest::newRow("0 is no limit") << 0 << both;
        QTest::newRow("negative is no limit") << -1 << both;
        QTest::newRow("4096 MiB does not overflow") << 4096 << both;
    }
    void sizeLimits() {
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        writeBytes(scratchFolder() + "/at.txt", "x\n" + QByteArray(1048576 - 2, ' '));
        writeBytes(scratchFolder() + "/over.txt", "x\n" + QByteArray(1048577 - 2, ' '));
        SearchRequest r = request("x");
        r.maxFileSizeMB = limit;
        QCOMPARE(runSearch(r), expected);
    }

    void walkFilters() {
        writeBytes(scratchFolder() + "/a.png", "term\n");
        writeBytes(scratchFolder() + "/b.PNG", "term\n");
        writeBytes(scratchFolder() + "/x.tar.gz", "term\n");
        writeBytes(scratchFolder() + "/.hidden.src", "term\n");
        writeBytes(scratchFolder() + "/.hdir/in.src", "term\n");
        writeBytes(scratchFolder() + "/real/target.src", "term\n");
        QVERIFY(::symlink("real/target.src",
                          QFile::encodeName(scratchFolder() + "/filelink.src")) == 0);
        QVERIFY(::symlink("real", QFile::encodeName(scratchFolder() + "/dirlink")) == 0);
        // A link back to an ancestor must not make the walk endless.
        QVERIFY(::symlink("..", QFile::encodeName(scratchFolder() + "/real/up")) == 0);
        const QString m = "  " + md("0,0,0,0,0,4") + hl("", "term", "");
        QStringList found = runSearch(request("term"));
        // The top folder's own files come first, by name; then its
        // subfolders, in the order the file system lists them, each walked
        // once even through a link.
        QCOMPARE(found.mid(0, 2), (QStringList{".hidden.src [x]", m}));
        QCOMPARE(found.size(), 4);
        QVERIFY2(found.at(2) == "real/target.src [x]" || found.at(2) == "dirlink/target.src [x]",
                 qPrintable(found.join('\n')));

        SearchRequest png = request("term");
        png.filePatterns = " *.PNG ; *.gz";
        QCOMPARE(runSearch(png), (QStringList{"a.png [x]", m, "b.PNG [x]", m, "x.tar.gz [x]", m}));

        SearchRequest all = request("term");
        all.ignoreBinaries = false;
        all.searchSubdirs = false;
        QCOMPARE(runSearch(all), (QStringList{".hidden.src [x]", m, "a.png [x]", m, "b.PNG [x]", m,
                                              "x.tar.gz [x]", m}));
    }

    void lineMatches_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("blank lines never match; offsets of later lines")
            << QByteArray("  \n\t\nab aa\n") << "a" << false << false << 0
            << QStringList{md("2,5,5,0,0,1") + hl("", "a", "b aa"),
                           md("2,5,5,0,3,1") + hl("ab ", "a", "a"),
                           md("2,5,5,0,4,1") + hl("ab a", "a", "")};
        QTest::newRow("overlapping plain occurrences")
            << QByteArray("aaa\n") << "aa" << false << false << 0
            << QStringList{md("0,0,0,0,0,2") + hl("", "aa", "a"),
                           md("0,0,0,0,1,2") + hl("a", "aa", "")};
        QTest::newRow("whole word a.b is literal")
            << QByteArray("axb\na.b\n") << "a.b" << false << true << 0
            << QStringList{md("1,4,4,0,0,3") + hl("", "a.b", "")};
        // The second occurrence, at column 2, is bounded too, but overlaps
        // the first match.
        QTest::newRow("whole words follow one another, not overlapping")
            << QByteArray("a@a@a\n") << "a@a" << false << true << 0
            << QStringList{md("0,0,0,0,0,3") + hl("", "a@a", "@a")};
        QTest::newRow("whole word: a sign is one only between word characters")
            << QByteArray("x@y @z x@ w@w\n") << "@" << false << true << 0
            << QStringList{md("0,0,0,0,1,1") + hl("x", "@", "y @z x@ w@w"),
                           md("0,0,0,0,11,1") + hl("x@y @z x@ w", "@", "w")};
        QTest::newRow("first capturing group is reported")
            << QByteArray("foo(bar) foobar\n") << "foo(bar)" << true << false << 0
            << QStringList{md("0,0,0,0,12,3") + hl("foo(bar) foo", "bar", "")};
        QTest::newRow("no group: the whole match")
            << QByteArray("x = 12;\n") << "[0-9]+" << true << false << 0
            << QStringList{md("0,0,0,0,4,2") + hl("x = ", "12", ";")};
        QTest::newRow("invalid expression finds nothing")
            << QByteArray("a(b\n") << "a(" << true << false << 0 << QStringList{};
        QTest::newRow("references: the use, then the index of the target")
            << QByteArray("y[i] = i + 1;\n") << "i" << false << false << int(ReferencesMode)
            << QStringList{md("0,0,0,0,7,1") + hl("y[i] = ", "i", " + 1;"),
                           md("0,0,0,0,2,1") + hl("y[", "i", "] = i + 1;")};
        QTest::newRow("references skip load lines")
            << QByteArray("load i;\n") << "i" << false << false << int(ReferencesMode)
            << QStringList{};
        QTest::newRow("assignments find load lines")
            << QByteArray("load i;\n") << "i" << false << false << int(AssignmentsMode)
            << QStringList{md("0,0,0,0,5,1") + hl("load ", "i", ";")};
        QTest::newRow("assignments: target and member target")
            << QByteArray("i = 1;\ni.x = 2;\nz = i;\n") << "i" << false << false
            << int(AssignmentsMode)
            << QStringList{md("0,0,0,0,0,1") + hl("", "i", " = 1;"),
                           md("1,7,7,0,0,1") + hl("", "i", ".x = 2;")};
        QTest::newRow("a name inside a string or a comment is not a reference")
            << QByteArray("s = \"i\"; // i\nprint i;\n") << "i" << false << false
            << int(ReferencesMode) << QStringList{md("1,14,14,0,6,1") + hl("print ", "i", ";")};
    }
    void lineMatches() {
        QFETCH(QByteArray, text);
        QFETCH(QString, term);
        QFETCH(bool, regex);
        QFETCH(bool, whole);
        QFETCH(int, mode);
        QFETCH(QStringList, matches);
        writeBytes(scratchFolder() + "/f.src", text);
        SearchRequest r = request(term);
        r.useRegex = regex;
        r.wholeWord = whole;
        r.searchMode = mode;
        QCOMPARE(runSearch(r), itemsOfOneFile("f.src", matches));
    }

    // The file is searched as a whole for candidates and in bytes where
    // that is exact; the matches must stay those of a search line by line.
    void wholeFileSearchKeepsLineMatches_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("a match across lines hides no line's match")
            << QByteArray("a1\nxb\nab\n") << "a[^z]*b" << true << false
            << QStringList{md("2,6,6,0,0,2") + hl("", "ab", "")};
        QTest::newRow("a lookahead sees only its line")
            << QByteArray("a\nx\n") << "a(?!\\s*x)" << true << false
            << QStringList{md("0,0,0,0,0,1") + hl("", "a", "")};
        QTest::newRow("a possessive repeat stops at the line end")
            << QByteArray("a \n b\n") << "a\\s*+$" << true << false
            << QStringList{md("0,0,0,0,0,2") + hl("", "a ", "")};
        QTest::newRow("\\A is each line's start")
            << QByteArray("b\na\n") << "\\Aa" << true << false
            << QStringList{md("1,2,2,0,0,1") + hl("", "a", "")};
        QTest::newRow("$ at every line end") << QByteArray("ab\nb\n") << "b$" << true << false
                                             << QStringList{md("0,0,0,0,1,1") + hl("a", "b", ""),
                                                            md("1,3,3,0,0,1") + hl("", "b", "")};
        QTest::newRow("a plain term across a line feed is not found")
            << QByteArray("a\nb\n") << "a\nb" << false << false << QStringList{};
        QTest::newRow("without case, ASCII letters")
            << QByteArray("Tok tOK\n") << "tok" << false << true
            << QStringList{md("0,0,0,0,0,3") + hl("", "Tok", " tOK"),
                           md("0,0,0,0,4,3") + hl("Tok ", "tOK", "")};
        QTest::newRow("without case, a letter that folds to an ASCII one")
            << QByteArray("x \xc5\xbf\n") << "S" << false << true
            << QStringList{md("0,0,0,0,2,1") + refs("x ") +
                           QString::fromUtf8("<span style=\"background-color: yellow\">\xc5\xbf")};
        // Long enough for the sixteen bytes at a time.
        const QString x16(16, 'x');
        QTest::newRow("without case, only letters fold: [ is not {")
            << QByteArray(16, 'x') + "a{ A[ a[ xxxxxxxxxxxxxxxx\n"
            << "a[" << false << true
            << QStringList{md("0,0,0,0,19,2") + hl(x16 + "a{ ", "A[", " a[ " + x16),
                           md("0,0,0,0,22,2") + hl(x16 + "a{ A[ ", "a[", " " + x16)};
        QTest::newRow("without case, only letters fold: @ is not `")
            << QByteArray(16, 'x') + "`x @X xxxxxxxxxxxxxxxx\n"
            << "@x" << false << true
            << QStringList{md("0,0,0,0,19,2") + hl(x16 + "`x ", "@X", " " + x16)};
        QTest::newRow("without case, one letter")
            << QByteArray("tT-\n") << "T" << false << true
            << QStringList{md("0,0,0,0,0,1") + hl("", "t", "T-"),
                           md("0,0,0,0,1,1") + hl("t", "T", "-")};
        QTest::newRow("without case, one sign")
            << QByteArray("{[\n") << "[" << false << true
            << QStringList{md("0,0,0,0,1,1") + hl("{", "[", "")};
        QTest::newRow("without case, an ASCII match in a file of other characters")
            << QByteArray("\xc3\xa9 Tok\n") << "tok" << false << true
            << QStringList{md("0,0,0,0,2,3") + hl(QString::fromUtf8("\xc3\xa9 "), "Tok", "")};
        QTest::newRow("with case, a line after a two-byte character")
            << QByteArray("\xc3\xa9\nx term\n") << "term" << false << false
            << QStringList{md("1,2,3,0,2,4") + hl("x ", "term", "")};
        QTest::newRow("a long term at the end of a file without a line feed")
            << QByteArray(40, 'a') + " ABCDEFGHIJKLMNOPQRSTU"
            << "abcdefghijklmnopqrstu" << false << true
            << QStringList{md("0,0,0,0,41,21") +
                           hl(QString(40, 'a') + " ", "ABCDEFGHIJKLMNOPQRSTU", "")};
        QTest::newRow("a space: blank lines never match")
            << QByteArray("   \nx y\n") << " " << false << false
            << QStringList{md("1,4,4,0,1,1") + hl("x", " ", "y")};
        {
            // Line 2, line 1100 (five lines up: 1095) and the last line,
            // 1200, which has no line feed.
            QByteArray text = "ab\nab\nx term\n";
            for (int i = 3; i < 1100; ++i) text += "ab\n";
            text += "term\n";
            for (int i = 1101; i < 1200; ++i) text += "ab\n";
            text += "ab term";
            QTest::newRow("line numbers and offsets far into a file")
                << text << "term" << false << false
                << QStringList{md("2,6,6,0,2,4") + hl("x ", "term", ""),
                               md("1100,3304,3304,3289,0,4") + hl("", "term", ""),
                               md("1200,3606,3606,3591,3,4") + hl("ab ", "term", "")};
        }
        {
            // A NUL byte is a character of its line (shown as it is), and
            // the text after it is searched like any other.
            const QString nulLine =
                "&#97;" + QString(QChar(0)) + "&#98;&#32;<span style=\"background-color: yellow\">";
            const QByteArray text("a\0b term\nterm\n", 15);
            QTest::newRow("a NUL byte, plain")
                << text << "term" << false << false
                << QStringList{md("0,0,0,0,4,4") + nulLine + refs("term"),
                               md("1,9,9,0,0,4") + hl("", "term", "")};
            QTest::newRow("a NUL byte, an expression")
                << text << "te.m" << true << false
                << QStringList{md("0,0,0,0,4,4") + nulLine + refs("term"),
                               md("1,9,9,0,0,4") + hl("", "term", "")};
        }
        // A character beyond the first plane counts two; each byte of a
        // broken sequence is read as a replacement character.
        QTest::newRow("an expression after a surrogate pair and a broken sequence")
            << QByteArray("\xf0\x9f\x98\x80\xed\xa0\x80 term\n") << "t.rm" << true << false
            << QStringList{md("0,0,0,0,6,4") + QString::fromUtf8("\xf0\x9f\x98\x80") +
                           QString(3, QChar(0xFFFD)) +
                           "&#32;<span style=\"background-color: yellow\">" + refs("term")};
        {
            QByteArray text;
            for (int i = 0; i < 10000; ++i) text += "x\n";
            QTest::newRow("a match after 10,000 lines")
                << text + "term\n"
                << "term" << false << false
                << QStringList{md("10000,20000,20000,19990,0,4") + hl("", "term", "")};
        }
        QTest::newRow("carriage returns go, as in text mode")
            << QByteArray("a\r\nterm\rterm\n") << "term" << false << false
            << QStringList{md("1,2,2,0,0,4") + hl("", "term", "term"),
                           md("1,2,2,0,4,4") + hl("term", "term", "")};
        // An expression with a literal that all its matches hold ("ba"
        // here) is matched in the lines that hold it: a few, or so many that
        // the whole file is searched.
        {
            QByteArray few;
            for (int i = 0; i < 10; ++i) few += i == 3 || i == 7 ? "fooobaz\n" : "ba\n";
            QTest::newRow("an expression's literal on a few lines")
                << few << "fo+ba[rz]" << true << false
                << QStringList{md("3,9,9,0,0,7") + hl("", "fooobaz", ""),
                               md("7,26,26,6,0,7") + hl("", "fooobaz", "")};
            QByteArray many;
            for (int i = 0; i < 20; ++i) many += i == 3 || i == 17 ? "fooobaz\n" : "ba\n";
            QTest::newRow("an expression's literal on many lines")
                << many << "fo+ba[rz]" << true << false
                << QStringList{md("3,9,9,0,0,7") + hl("", "fooobaz", ""),
                               md("17,56,56,41,0,7") + hl("", "fooobaz", "")};
        }
        QTest::newRow("^ with a literal") << QByteArray("ab\nxab\nab x\n") << "^ab" << true << false
                                          << QStringList{md("0,0,0,0,0,2") + hl("", "ab", ""),
                                                         md("2,7,7,0,0,2") + hl("", "ab", " x")};
        QTest::newRow("$ with a literal") << QByteArray("ab\nxab\nab x\n") << "ab$" << true << false
                                          << QStringList{md("0,0,0,0,0,2") + hl("", "ab", ""),
                                                         md("1,3,3,0,1,2") + hl("x", "ab", "")};
        QTest::newRow("an expression's literal split by a line end")
            << QByteArray("ab\ncd\n") << "ab\\s*cd" << true << false << QStringList{};
        QTest::newRow("without case, an expression's literal in the other case")
            << QByteArray("x FooBaz\n") << "fo+baz" << true << true
            << QStringList{md("0,0,0,0,2,6") + hl("x ", "FooBaz", "")};
        // U+212A KELVIN SIGN is k without case: the file lacks the bytes
        // "key" and still matches.
        QTest::newRow("without case, an expression's letter folded from another character")
            << QByteArray("\xe2\x84\xaa"
                          "ey x\n")
            << "key" << true << true
            << QStringList{md("0,0,0,0,0,3") + "<span style=\"background-color: yellow\">" +
                           QString(QChar(0x212A)) + "&#101;&#121;</span>" + refs(" x")};
        QTest::newRow("with case, an expression's literal after a two-byte character")
            << QByteArray("\xc3\xa9 fooobaz\n") << "fo+ba[rz]" << true << false
            << QStringList{md("0,0,0,0,2,7") + hl(QString::fromUtf8("\xc3\xa9 "), "fooobaz", "")};
    }
    void wholeFileSearchKeepsLineMatches() {
        QFETCH(QByteArray, text);
        QFETCH(QString, term);
        QFETCH(bool, regex);
        QFETCH(bool, caseless);
        QFETCH(QStringList, matches);
        writeBytes(scratchFolder() + "/f.src", text);
        SearchRequest r = request(term);
        r.useRegex = regex;
        r.matchCase = !caseless;
        QCOMPARE(runSearch(r), itemsOfOneFile("f.src", matches));
    }

    // An ASCII file is searched in its bytes, a file of other characters in
    // its decoded text: the same lines give the same matches either way. Each
    // text is searched as it is (a.src) and with a line of a two-byte
    // character after it (b.src), with and without case, for terms cut from
    // the text itself, as they are and as whole words (short terms, of word
    // characters and others, so that many are found).
    void asciiAndDecodedSearchesAgree() {
        std::mt19937 random(114);
        std::mt19937 words(26);
        int wholeWords = 0;
        const QByteArray alphabet = "aAbBtT[{@`_ \t\n";
        for (int round = 0; round < 40; ++round) {
            QByteArray text;
            const int size = 1 + int(random() % 300);
            for (int i = 0; i < size; ++i) text += alphabet.at(int(random() % alphabet.size()));
            init();
            writeBytes(scratchFolder() + "/a.src", text);
            writeBytes(scratchFolder() + "/b.src",
                       text + (text.endsWith('\n') ? "" : "\n") + "\xc3\xa9\n");
            const int length = 1 + int(random() % 20);
            const int from = int(random() % std::max<int>(int(text.size()) - length, 1));
            const int wordLength = 1 + int(words() % 3);
            const int wordFrom = int(words() % std::max<int>(int(text.size()) - wordLength, 1));
            for (int search = 0; search < 4; ++search) {
                const bool caseless = search % 2 == 1;
                const bool whole = search >= 2;
                const QString term = QString::fromLatin1(whole ? text.mid(wordFrom, wordLength)
                                                               : text.mid(from, length));
                SearchRequest r = request(term);
                r.matchCase = !caseless;
                r.wholeWord = whole;
                const QStringList found = runSearch(r);
                QStringList ascii;
                QStringList decoded;
                QStringList* into = nullptr;
                for (const QString& line : found) {
                    if (line == "a.src [x]")
                        into = &ascii;
                    else if (line == "b.src [x]")
                        into = &decoded;
                    else if (into)
                        *into << line;
                }
                if (whole) wholeWords += int(ascii.size());
                QVERIFY2(ascii == decoded, qPrintable(QString("text \"%1\", term \"%2\"%3%4")
                                                          .arg(QString::fromLatin1(text), term,
                                                               caseless ? ", without case" : "",
                                                               whole ? ", whole word" : "")));
            }
        }
        QVERIFY(wholeWords > 40);
    }

    // The literal looked for before an expression runs: one that every
    // match holds, the rarest of them; none where the pattern could match
    // without it or is not read.
    void requiredLiterals_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("literal");
        const QList<QPair<QString, QByteArray>> cases = {{"fo+ba[rz]", "ba"},
                                                         {"(\\btok\\b)", "tok"},
                                                         {"abc|def", ""},
                                                         {"x(abc|def)y", "x"},
                                                         {"a*bcd?", "bc"},
                                                         {"\\.txt$", ".txt"},
                                                         {"[abc]def", "def"},
                                                         {"[]x]yz", "yz"},
                                                         {"ab{2}c", "ab"},
                                                         {"ab{0,2}c", "c"},
                                                         {"(?:ab)+cd", "ab"},
                                                         {"(ab)?cd", "cd"},
                                                         {"x\\d+y", "x"},
                                                         {"x{3}yz", "yz"},
                                                         {"a.b", "b"},
                                                         {"\\\\server", "\\server"},
                                                         {QString::fromUtf8("\xc3\xa9+abc"), "abc"},
                                                         {"(?i)abc", ""},
                                                         {"a(?=b)", ""},
                                                         {"(a)\\1", ""},
                                                         {"a\\x41b", ""},
                                                         {"\\Qa.b\\E", ""},
                                                         {"a{,3}b", ""},
                                                         {"[0-9]+", ""},
                                                         {"", ""}};
        for (const auto& [pattern, literal] : cases)
            QTest::newRow(qPrintable(pattern)) << pattern << literal;
    }
    void requiredLiterals() {
        QFETCH(QString, pattern);
        QFETCH(QByteArray, literal);
        QCOMPARE(requiredLiteral(pattern, false), literal);
    }

    // Expressions over generated texts: an ASCII file (its literal's lines
    // matched alone) and the same text with a line of a two-byte character
    // after it (decoded) give the same matches, with and without case.
    void asciiAndDecodedExpressionsAgree() {
        std::mt19937 random(26);
        const QByteArray alphabet("aAbBab x\t\n\n\0", 12);
        const QStringList atoms = {"a",   "b", "ab", "A",   ".",   "[ab]", "[^a]",
                                   "\\b", "^", "$",  "\\s", "\\w", "x",    " "};
        const QStringList repeats = {"", "", "", "*", "+", "?", "{2}", "{1,2}", "+?"};
        const auto piece = [&](int depth, const auto& self) -> QString {
            QString out;
            const int count = 1 + int(random() % 4);
            for (int i = 0; i < count; ++i) {
                QString atom = depth < 2 && random() % 6 == 0
                                   ? "(" + self(depth + 1, self) + ")"
                                   : atoms.at(int(random() % atoms.size()));
                if (atom != "^" && atom != "$" && atom != "\\b")
                    atom += repeats.at(int(random() % repeats.size()));
                out += atom;
            }
            if (random() % 8 == 0) out += "|" + self(depth + 1, self);
            return out;
        };
        int compared = 0;
        for (int round = 0; round < 60; ++round) {
            QByteArray text;
            const int size = 1 + int(random() % 400);
            for (int i = 0; i < size; ++i) text += alphabet.at(int(random() % alphabet.size()));
            if (!text.endsWith('\n')) text += '\n';
            const int lastLine = int(text.count('\n'));
            init();
            writeBytes(scratchFolder() + "/a.src", text);
            writeBytes(scratchFolder() + "/b.src", text + "\xc3\xa9\n");
            const QString pattern = piece(0, piece);
            for (bool caseless : {false, true}) {
                SearchRequest r = request(pattern);
                r.useRegex = true;
                r.matchCase = !caseless;
                QStringList ascii;
                QStringList decoded;
                QStringList* into = nullptr;
                for (const QString& line : runSearch(r)) {
                    if (line == "a.src [x]")
                        into = &ascii;
                    else if (line == "b.src [x]")
                        into = &decoded;
                    // The decoded file's last line is its own.
                    else if (into && (into == &ascii ||
                                      line.trimmed().section(',', 0, 0).toInt() != lastLine))
                        *into << line;
                }
                compared += int(ascii.size());
                QVERIFY2(ascii == decoded,
                         qPrintable(QString("pattern \"%1\"%2, text \"%3\"")
                                        .arg(pattern, caseless ? " without case" : "",
                                             QString::fromLatin1(text.toPercentEncoding()))));
            }
        }
        // The texts and patterns are such that many of them match.
        QVERIFY(compared > 100);
    }

    // A file too large to be held as text (a sparse one of 3 GiB here) is
    // left out, and the search goes on to the next file: its buffer's
    // allocation threw on a search thread and ended the process.
    void fileTooLargeIsLeftOut() {
        const QString huge = scratchFolder() + "/a_huge.src";
        writeBytes(huge, "term\n");
        QVERIFY(::truncate(QFile::encodeName(huge).constData(), qint64(3) << 30) == 0);
        writeBytes(scratchFolder() + "/b.src", "term\n");
        QCOMPARE(runSearch(request("term")),
                 itemsOfOneFile("b.src", {md("0,0,0,0,0,4") + hl("", "term", "")}));
    }

    // A long line is shown around its match, its cut ends marked; the match
    // data and the matched text stay the whole line's.
    void longLineShownAroundItsMatch() {
        const QByteArray line = QByteArray(2500, 'a') + "needle" + QByteArray(2494, 'b');
        writeBytes(scratchFolder() + "/f.src", line + "\n");
        const QString ellipsis(QChar(0x2026));
        QCOMPARE(runSearch(request("needle")),
                 itemsOfOneFile("f.src",
                                {md("0,0,0,0,2500,6") + ellipsis +
                                 hl(QString(200, 'a'), "needle", QString(200, 'b')) + ellipsis}));
    }

    // Several threads search the files; the items still come in the walk's
    // order, whichever file took longest.
    void itemsKeepTheWalkOrder() {
        QByteArray large;
        for (int i = 0; i < 20000; ++i) large += "term\n";
        QStringList expected;
        for (int i = 0; i < 120; ++i) {
            const QString name = QString("f%1.src").arg(i, 3, 10, QChar('0'));
            writeBytes(scratchFolder() + "/" + name, i % 7 == 0 ? large : QByteArray("term\n"));
            expected << name;
        }
        writeBytes(scratchFolder() + "/sub/g.src", "term\n");
        expected << "sub/g.src";
        QStringList files;
        for (const QString& line : runSearch(request("term")))
            if (!line.startsWith(' ')) files << line.section(' ', 0, 0);
        QCOMPARE(files, expected);
    }

    void matchDataAndHtml() {
        // Line 6 (0-based): byte offset of line 1 five lines up; a two-byte
        // character counts one in characters, two in bytes; tabs lead raw.
        QByteArray text = "\xc3\xa9\n";
        for (int i = 0; i < 5; ++i) text += "--\n";
        text += "\t\tx\t<\xc3\xa9\xe2\x82\xac\n";
        writeBytes(scratchFolder() + "/u.src", text);
        QStringList found = runSearch(request("x"));
        const QString html =
            "\t\t<span style=\"background-color: yellow\">&#120;</span>&#9;&#60;&#233;" +
            QString(QChar(0x20AC));
        QCOMPARE(found, (QStringList{"u.src [x]", "  6,17,18,3,2,1 7: " + html}));
    }

    // A match item makes its text and data when first asked for; once one
    // of them is set, it holds them as a plain item does, and a clone reads
    // the same.
    void matchItemHoldsItsValuesOnceSet() {
        QTreeWidgetItem* file = addMatchItem(nullptr, "/p/f.src", "ab term cd",
                                             QStringList{"3", "40", "41", "7", "3", "4"}, 5);
        QTreeWidgetItem* match = file->child(0);
        const QString text = "4: " + hl("ab ", "term", " cd");
        const QStringList data{"3", "40", "41", "7", "3", "4"};
        for (QTreeWidgetItem* item : {match, match->clone()}) {
            QCOMPARE(item->text(0), text);
            QCOMPARE(item->data(0, Qt::UserRole).toStringList(), data);
            QCOMPARE(item->data(0, MatchedTextRole).toString(), QString("term"));
            QCOMPARE(item->checkState(0), Qt::Checked);
            if (item != match) delete item;
        }
        match->setText(0, "replaced");
        QTreeWidgetItem* copy = match->clone();
        for (QTreeWidgetItem* item : {match, copy}) {
            QCOMPARE(item->text(0), QString("replaced"));
            QCOMPARE(item->data(0, Qt::UserRole).toStringList(), data);
            QCOMPARE(item->data(0, MatchedTextRole).toString(), QString("term"));
        }
        delete copy;
        match->setData(0, MatchedTextRole, "other");
        QCOMPARE(match->data(0, MatchedTextRole).toString(), QString("other"));
        QCOMPARE(match->data(0, Qt::UserRole).toStringList(), data);
        QCOMPARE(file->text(0), QString("/p/f.src"));
        QCOMPARE(file->data(0, Qt::UserRole).toLongLong(), 5LL);
        delete file;
    }

    void emptyTermLists() {
        writeBytes(scratchFolder() + "/a.src", "x\n");
        writeBytes(scratchFolder() + "/sub/b.src", "y\n");
        writeBytes(scratchFolder() + "/single.txt", "z\n");
        QCOMPARE(runSearch(request("", scratchFolder() + ";" + scratchFolder() + "/single.txt;" +
                                           scratchFolder() + "/gone")),
                 (QStringList{"a.src", "single.txt", "sub/b.src", "single.txt"}));
        // An empty directory text still ends with searchOver.
        QCOMPARE(runSearch(request("x", "")), QStringList{});
    }

    void openDocumentSnapshot() {
        writeBytes(scratchFolder() + "/open.src", "disk term\n");
        QsciScintilla editor;
        editor.setText("editor term\nterm\n");
        FakeEditor access;
        const QString path = QFileInfo(scratchFolder() + "/open.src").absoluteFilePath();
        access.documents.insert(path, &editor);
        access.documents.insert(scratchFolder() + "/untitled.src", &editor);
        SourceBrowser::instance().setEditorAccess(&access);
        SourceBrowser::instance().prepareRequest(
            request("term", scratchFolder() + ";" + scratchFolder() + "/untitled.src"));
        // Edited after preparation: the worker still reads the prepared text.
        editor.setText("changed\n");
        SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
        QStringList out;
        QObject::connect(&worker, &SourceSearchThread::matchesReady, [&] {
            const QList<QTreeWidgetItem*> items = worker.takeMatches();
            for (QTreeWidgetItem* item : items)
                out << item->text(0) + " " + QString::number(item->childCount());
            qDeleteAll(items);
        });
        worker.startSearch(SourceBrowser::instance().currentRequest());
        SourceBrowser::instance().setEditorAccess(nullptr);
        QCOMPARE(out, (QStringList{path + " 2", scratchFolder() + "/untitled.src 2"}));
    }

    // The batches wait in the worker's queue until they are taken: one
    // wake-up while the queue fills, every file item in the walk's order
    // when taken, and the items that nobody took go with the worker (the
    // address checker's leak report shows any that stay).
    void untakenItemsWaitInTheQueue() {
        QStringList expected;
        for (int i = 0; i < 60; ++i) {
            const QString name = QString("f%1.src").arg(i, 2, 10, QChar('0'));
            writeBytes(scratchFolder() + "/" + name, "term\nterm\n");
            expected << name + " 2";
        }
        SourceBrowser::instance().prepareRequest(request("term"));
        auto worker =
            std::make_unique<SourceSearchThread>(PreferencesData::instance().defaultTextCodec());
        QSignalSpy ready(worker.get(), &SourceSearchThread::matchesReady);
        QSignalSpy over(worker.get(), &SourceSearchThread::searchOver);
        worker->startSearch(SourceBrowser::instance().currentRequest());
        QCOMPARE(over.count(), 1);
        QCOMPARE(ready.count(), 1);
        const QList<QTreeWidgetItem*> items = worker->takeMatches();
        QStringList taken;
        for (QTreeWidgetItem* item : items)
            taken << QFileInfo(item->text(0)).fileName() + " " +
                         QString::number(item->childCount());
        qDeleteAll(items);
        QCOMPARE(taken, expected);
        QVERIFY(worker->takeMatches().isEmpty());
        // Emptied, the queue wakes again for the next search, whose items
        // nobody takes.
        worker->startSearch(SourceBrowser::instance().currentRequest());
        QCOMPARE(ready.count(), 2);
        worker.reset();
    }

    // Requests posted from the test thread run on the worker's thread, each
    // once and in the order posted, with what each asked for.
    void postedRequestsRunInOrderOnTheWorkersThread() {
        writeBytes(scratchFolder() + "/a/one.src", "alpha\n");
        writeBytes(scratchFolder() + "/b/two.src", "beta\nbeta\n");
        // The end of each search is seen on the worker's thread; the mutex
        // orders what it writes before the reads here.
        QMutex mutex;
        QStringList found;
        QList<QThread*> threads;
        int over = 0;
        QThread thread;
        SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
        worker.moveToThread(&thread);
        thread.start();
        const auto joined = qScopeGuard([&thread] {
            thread.quit();
            thread.wait();
        });
        QObject::connect(
            &worker, &SourceSearchThread::searchOver, &worker,
            [&] {
                QMutexLocker locker(&mutex);
                threads << QThread::currentThread();
                for (QTreeWidgetItem* item : worker.takeMatches()) {
                    found << QFileInfo(item->text(0)).fileName() + " " +
                                 QString::number(item->childCount());
                    delete item;
                }
                ++over;
            },
            Qt::DirectConnection);
        for (const char* term : {"alpha", "beta"}) {
            SourceBrowser::instance().prepareRequest(
                request(term, scratchFolder() + (term[0] == 'a' ? "/a" : "/b")));
            worker.postSearch(SourceBrowser::instance().currentRequest());
        }
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QMutexLocker locker(&mutex);
                                     return over == 2;
                                 }()),
                                 10000 * orvik_qttest::kWaitScale);
        thread.quit();
        thread.wait();
        QCOMPARE(found, (QStringList{"one.src 1", "two.src 2"}));
        QCOMPARE(threads, (QList<QThread*>{&thread, &thread}));
    }

    // The pool's threads are made once and search every search after the
    // first; a search ended while its files are being searched leaves none
    // of its items and none of its numbering to the next; the pool ends
    // with files still waiting (the address checker's leak report shows an
    // item left behind).
    void poolKeepsItsThreadsBetweenSearches() {
        std::mutex mutex;
        std::set<long> searchers;
        std::atomic<bool> slow{false};
        auto pool = std::make_unique<FileSearchPool>(
            3, [&](int, const FileSearchJob& job) -> QTreeWidgetItem* {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    searchers.insert(long(::syscall(SYS_gettid)));
                }
                if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Every third file has no item.
                return job.path.toInt() % 3 == 1 ? nullptr : new QTreeWidgetItem({job.path});
            });
        QCOMPARE(pool->threadCount(), 3);
        const auto add = [&](int files) {
            std::vector<FileSearchJob> jobs;
            for (int i = 0; i < files; ++i) jobs.push_back({QString::number(i)});
            pool->add(std::move(jobs));
        };
        const auto take = [&](QStringList* paths, int wanted) {
            while (!pool->drained() && paths->size() < wanted)
                for (QTreeWidgetItem* item : pool->takeReady(10)) {
                    *paths << item->text(0);
                    delete item;
                }
        };
        QStringList all;
        for (int i = 0; i < 300; ++i)
            if (i % 3 != 1) all << QString::number(i);
        for (int round = 0; round < 4; ++round) {
            add(300);
            QStringList paths;
            take(&paths, int(all.size()));
            pool->endSearch();
            QCOMPARE(paths, all);
        }
        QVERIFY(searchers.size() <= 3);
        // Ended after a few items: the next search numbers its files from 0.
        slow = true;
        add(300);
        QStringList first;
        take(&first, 5);
        pool->endSearch();
        QCOMPARE(first, all.mid(0, first.size()));
        slow = false;
        add(30);
        QStringList next;
        take(&next, 20);
        pool->endSearch();
        QCOMPARE(next, all.mid(0, 20));
        QVERIFY(searchers.size() <= 3);
        slow = true;
        add(300);
        pool.reset();
    }

    // The worker keeps its search threads: the searches after the first
    // start no thread, and a search stopped at its first batch leaves the
    // worker ready for the next, which finds everything.
    void workerKeepsItsThreadsAcrossSearchesAndStops() {
        QByteArray text;
        for (int i = 0; i < 300; ++i) text += "hit\n";
        for (int i = 0; i < 400; ++i)
            writeBytes(scratchFolder() + QString("/f%1.src").arg(i, 3, 10, QChar('0')), text);
        SourceBrowser::instance().prepareRequest(request("hit"));
        const SearchRequest prepared = SourceBrowser::instance().currentRequest();
        SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
        int files = 0;
        int matches = 0;
        bool stopOnFirst = false;
        QObject::connect(&worker, &SourceSearchThread::matchesReady, [&] {
            const QList<QTreeWidgetItem*> items = worker.takeMatches();
            for (QTreeWidgetItem* item : items) {
                ++files;
                matches += item->childCount();
            }
            qDeleteAll(items);
            if (stopOnFirst) worker.stopSearch();
        });
        worker.startSearch(prepared);
        QCOMPARE(files, 400);
        const std::set<long> threads = processThreads();
        for (bool stop : {false, true, false}) {
            files = matches = 0;
            stopOnFirst = stop;
            worker.startSearch(prepared);
            if (stop) {
                // Whether the stop came before the last file is the
                // machine's timing; a file is whole or missing.
                QVERIFY(files <= 400);
                QCOMPARE(matches, files * 300);
            } else {
                QCOMPARE(files, 400);
                QCOMPARE(matches, 400 * 300);
            }
            QCOMPARE(processThreads(), threads);
        }
    }

    void stopEndsWithoutPartialItems() {
        // Files of 3000 matching lines each: a stop lands between files or
        // inside one, and a file cut short gives no item.
        QByteArray text;
        for (int i = 0; i < 3000; ++i) text += "hit\n";
        for (int i = 0; i < 200; ++i)
            writeBytes(scratchFolder() + QString("/f%1.src").arg(i, 3, 10, QChar('0')), text);
        SourceBrowser& browser = SourceBrowser::instance();
        auto* tree = browser.window()->findChild<QTreeWidget*>();
        QSignalSpy status(&browser, &SourceBrowser::statusChanged);
        int items = 0;
        QMetaObject::Connection stopper =
            connect(tree->model(), &QAbstractItemModel::rowsInserted,
                    [&](const QModelIndex&, int first, int last) {
                        if (items < 3 && (items += last - first + 1) >= 3)
                            QMetaObject::invokeMethod(&browser, "stopSearch");
                    });
        SourceBrowser::search(request("hit"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !status.isEmpty() && status.last().value(0).toString().startsWith("Search for"), 20000);
        disconnect(stopper);
        QVERIFY(tree->topLevelItemCount() >= 3);
        QVERIFY(tree->topLevelItemCount() < 200);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QCOMPARE(tree->topLevelItem(i)->childCount(), 3000);
    }
};

ORVIK_QT_TEST(SearchWorkerTest)
#include "worker_test.moc"
