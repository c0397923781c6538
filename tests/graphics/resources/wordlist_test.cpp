// The language's word list ":/ORVIK.api" in the graphics library's
// resources: plain ASCII lines in the editor component's API format, the
// preprocessor forms first, then the structure types, the statements with
// their syntax and the functions with balanced argument lists, none of a
// name the system does not define.
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "canvasbase/iconfactory.h"
#include "qttest.h"

namespace {

// The resources are the library's: the test names one of its symbols so
// that the library is loaded, as every IDE process loads it.
QByteArray wordList() {
    IconFactory::instance();
    QFile f(QStringLiteral(":/ORVIK.api"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool balanced(const QString& text) {
    int round = 0, square = 0;
    for (const QChar c : text) {
        if (c == '(') ++round;
        if (c == ')' && --round < 0) return false;
        if (c == '[') ++square;
        if (c == ']' && --square < 0) return false;
    }
    return round == 0 && square == 0;
}

} // namespace

class WordListTest : public QObject {
    Q_OBJECT

  private slots:
    void plainLines() {
        const QByteArray data = wordList();
        QVERIFY(!data.isEmpty());
        QVERIFY(data.endsWith('\n'));
        QVERIFY(!data.contains('\r'));
        QVERIFY(!data.contains("\n\n"));
        for (const char c : data) QVERIFY(uchar(c) < 128 && (c == '\n' || uchar(c) >= 32));
    }

    void rowsByKind() {
        const QStringList lines = QString::fromLatin1(wordList()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(0, 4), QStringList({"#include \"filename\"", "#include filename",
                                               "#linesoff", "#lineson"}));
        const QRegularExpression row(QStringLiteral("^([^?]+)\\?([123]?)( .*)?$"));
        QSet<QString> constants, statements, functions, names;
        bool directives = true;
        for (const QString& line : lines) {
            // The directives come first, and only there.
            if (line.startsWith('#')) {
                QVERIFY2(directives, qPrintable(line));
                continue;
            }
            directives = false;
            const QRegularExpressionMatch m = row.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            names << line.section(QRegularExpression(QStringLiteral("[ ?]")), 0, 0).toLower();
            const QString image = m.captured(2);
            if (image == "2")
                constants << line;
            else if (image == "3")
                statements << line;
            else
                functions << line;
            QVERIFY2(balanced(line), qPrintable(line));
        }
        // The constants: the standard library's structure types.
        for (const char* c : {"plotControl?2", "LoadFileControl?2"})
            QVERIFY2(constants.contains(c), c);
        // The compiler's #includedir directive and the constant of the
        // compiled file's folder.
        QVERIFY(lines.contains("#includedir folder?1"));
        QVERIFY(constants.contains("__FILE_DIR?2"));
        for (const char* s :
             {"for i ?3 (start, stop, step)", "library name1, name2?3", "library?3",
              "proc?3 (n) = name(x, y)", "do until condition?3", "threadstat statement?3"})
            QVERIFY2(statements.contains(s), s);
        // The argument texts of the reference pages' call forms, one line
        // per form.
        for (const char* f : {"abs?1 (x)", "inv?1 (x)", "cumsumc?1 (x)", "plotXY?1 (x, y)",
                              "plotXY?1 (myPlot, x, y)", "loadd?1 (file, formula)"})
            QVERIFY2(functions.contains(f), f);
        // Names that the system does not define are not offered.
        for (const char* gone : {"xlsreadm", "xlsreadsa", "csvreadsa", "spreadsheetreadm",
                                 "db_transactions", "__stdin", "extern", "vector"})
            QVERIFY2(!names.contains(gone), gone);
    }
};

ORVIK_QT_TEST(WordListTest)

#include "wordlist_test.moc"
