// The language's word list ":/ORVIK.api" in the graphics library's
// resources: plain ASCII lines in the editor component's API format, the
// preprocessor forms first, the constants, the statements with their
// syntax, and the functions with balanced argument lists.
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "canvas/iconfactory.h"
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
        QCOMPARE(lines.mid(0, 5), QStringList({"#include \"filename\"", "#include filename",
                                               "#includedir [path]", "#linesoff", "#lineson"}));
        const QRegularExpression row(QStringLiteral("^([^?]+)\\?([123]?)( .*)?$"));
        QSet<QString> constants, statements, functions;
        for (const QString& line : lines.mid(5)) {
            const QRegularExpressionMatch m = row.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const QString image = m.captured(2);
            if (image == "2")
                constants << line;
            else if (image == "3")
                statements << line;
            else
                functions << line;
            QVERIFY2(balanced(line), qPrintable(line));
        }
        QCOMPARE(constants.size(), 28);
        for (const char* c :
             {"__STDIN?2", "__FILE_DIR?2", "DB_TRANSACTIONS?2", "DB_LOW_PRECISION_DOUBLE?2"})
            QVERIFY2(constants.contains(c), c);
        QCOMPARE(statements.size(), 48);
        for (const char* s :
             {"for i ?3 (start, stop, step)", "extern  variable_list?3",
              "library [[-l]] lib1[[, lib2, lib3, lib4]]?3", "library?3",
              "proc?3 [[(nrets) =]] name(arglist)", "vector?3 [[#]] numeric_expression",
              "do until expression?3", "threadStat?3 statement"})
            QVERIFY2(statements.contains(s), s);
        for (const char* f :
             {"abs?1 (x)", "aggregate?1 (x, method [, column, skip_miss_check])",
              "plotSetYPen?1 ( &myPlot, width [, color, style] )", "insertCols1? (X, idx, y)"})
            QVERIFY2(functions.contains(f), f);
    }
};

ORVIK_QT_TEST(WordListTest)

#include "wordlist_test.moc"
