/*
 * Colours Orvik text in a single forward pass and styles the shown part again when a list of
 * function names changes. styleText cuts a range into tokens, looks words up in the statement
 * words and then in the two function sets, and gathers one style per byte. What a line hands on to
 * the next is kept in the component's line state: Default, or the kind of block comment still
 * open. That is why a pass can begin at any line whose predecessor has been styled.
 */
#include "qsci/qscilexerorvik.h"

#include <algorithm>
#include <utility>

#include <Qsci/qsciscintilla.h>

namespace {

// The statement words of the language; the built-in functions come from the
// editors' completion list.
const QSet<QString>& statementWords() {
    // Entries are in lower case, since isKeyword lowers a word before the lookup when case is
    // ignored. With case respected, only the lower-case spelling is a keyword.
    static const QSet<QString> words = {
        "and",        "break",      "clear",       "clearg",    "continue",     "declare",
        "delete",     "do",         "else",        "elseif",    "end",          "endfor",
        "endif",      "endo",       "endp",        "eq",        "external",     "fn",
        "for",        "ge",         "gosub",       "goto",      "gt",           "if",
        "keyword",    "le",         "let",         "library",   "load",         "local",
        "lt",         "ne",         "new",         "not",       "or",           "pop",
        "print",      "proc",       "retp",        "return",    "run",          "save",
        "stop",       "struct",     "threadbegin", "threadend", "threadendfor", "threadfor",
        "threadjoin", "threadstat", "until",       "use",       "while",        "xor"};
    return words;
}

// Bytes from 0x80 up are parts of multi-byte UTF-8 characters. Counting them as letters keeps such
// a character, and the word around it, in one run instead of splitting it into operators.
bool isWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isWordChar(char c) {
    return isWordStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

QsciLexerORVIK::QsciLexerORVIK(QObject* parent, bool caseInsensitive)
    : QsciLexerCustom(parent), m_caseInsensitive(caseInsensitive) {}

const char* QsciLexerORVIK::language() const {
    return "ORVIK";
}

QString QsciLexerORVIK::description(int style) const {
    switch (style) {
    case Default:
        return tr("Default");
    case Comment:
        return tr("Comment");
    case CommentLine:
        return tr("Line comment");
    case CommentAt:
        return tr("At comment");
    case Number:
        return tr("Number");
    case Keyword:
        return tr("Keyword");
    case String:
        return tr("String");
    case PreProcessor:
        return tr("Preprocessor");
    case Operator:
        return tr("Operator");
    case Identifier:
        return tr("Identifier");
    case CommentDoc:
        return tr("Documentation comment");
    case Function:
        return tr("Function");
    case CommentLineDoc:
        return tr("Documentation line comment");
    default:
        return QString();
    }
}

QColor QsciLexerORVIK::defaultColor(int style) const {
    switch (style) {
    case Comment:
    case CommentLine:
    case CommentAt:
    case CommentDoc:
    case CommentLineDoc:
        return QColor(0x00, 0x7f, 0x00);
    case Number:
        return QColor(0x00, 0x7f, 0x7f);
    case Keyword:
        return QColor(0x00, 0x00, 0x7f);
    case String:
        return QColor(0x7f, 0x00, 0x7f);
    case PreProcessor:
        return QColor(0x7f, 0x7f, 0x00);
    case Function:
        return QColor(0x00, 0x50, 0xa0);
    default:
        return QsciLexerCustom::defaultColor(style);
    }
}

// Names are stored as given, unlike in setUserFunctions. As isFunction looks up the lowered word
// when case is ignored, the names must then arrive in lower case to match.
void QsciLexerORVIK::setFunctionNames(const QString& names) {
    const QStringList list = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QSet<QString> functions(list.begin(), list.end());
    // Sets are compared, so a list that differs only in order or in duplicates causes no new
    // styling.
    if (functions == m_functions) return;
    m_functions = std::move(functions);
    restyle();
}

void QsciLexerORVIK::setUserFunctions(const QStringList& names) {
    QSet<QString> functions;
    for (const QString& name : names) functions.insert(m_caseInsensitive ? name.toLower() : name);
    if (functions == m_userFunctions) return;
    m_userFunctions = std::move(functions);
    restyle();
}

// Styling a long document whole takes longer than a frame, and the lists
// change while a file opens and after every analysis. So only the text down
// to the end of what the editor shows is styled again; the component counts
// the text after it as not styled yet and styles it when it is shown. Only
// the lines whose styles changed are painted again.
void QsciLexerORVIK::restyle() {
    QsciScintilla* ed = editor();
    if (!ed) return;
    using B = QsciScintillaBase;
    const long lastShown =
        ed->SendScintilla(B::SCI_GETFIRSTVISIBLELINE) + ed->SendScintilla(B::SCI_LINESONSCREEN);
    const long line = ed->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, lastShown);
    const int end = static_cast<int>(ed->SendScintilla(B::SCI_GETLINEENDPOSITION, line));
    // styleText does nothing for an empty range, so in that case the styling position is set back
    // to 0 here, which leaves the whole text to be styled on demand.
    if (end > 0)
        styleText(0, end);
    else
        startStyling(0);
}

bool QsciLexerORVIK::isKeyword(const QString& word) const {
    return statementWords().contains(m_caseInsensitive ? word.toLower() : word);
}

bool QsciLexerORVIK::isFunction(const QString& word) const {
    const QString key = m_caseInsensitive ? word.toLower() : word;
    return m_functions.contains(key) || m_userFunctions.contains(key);
}

bool QsciLexerORVIK::styleSpansStatement(int style) {
    return style == String;
}

bool QsciLexerORVIK::styleEndsStatement(int style) {
    switch (style) {
    case Comment:
    case CommentLine:
    case CommentAt:
    case CommentDoc:
    case CommentLineDoc:
        return true;
    default:
        return false;
    }
}

// Styles from the start of the line holding `start`, carrying a block comment
// open at the end of the line before it (the line state holds the style).
void QsciLexerORVIK::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    const long firstLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    // Moving back to the start of the line is needed because the state is known only at line ends;
    // from the middle of a line, an open string or comment would go unnoticed.
    start = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, firstLine));
    int state = firstLine > 0 ? static_cast<int>(ed->SendScintilla(
                                    QsciScintillaBase::SCI_GETLINESTATE, firstLine - 1))
                              : Default;
    // Taken after start has moved: a request for 120 to 150 in a line beginning at 100 covers 50
    // bytes, not 30.
    const int length = end - start;
    // The extra byte is for the terminating zero that SCI_GETTEXTRANGE writes; the resize drops it
    // again.
    QByteArray text(length + 1, '\0');
    ed->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, text.data());
    text.resize(length);
    // The styles are collected for the whole range and set in one call: the
    // component announces every setting of styles to all its listeners.
    QByteArray styles(length, char(Default));
    // Equals i between tokens. Each branch below must emit exactly as many bytes as it consumes,
    // or all colours after it shift.
    int styled = 0;

    int i = 0;
    long line = firstLine;
    bool lineStart = true;
    auto emitRun = [&styles, &styled](int count, int style) {
        count = std::min(count, int(styles.size()) - styled);
        if (count <= 0) return;
        std::fill_n(styles.data() + styled, count, char(style));
        styled += count;
    };
    while (i < length) {
        const char c = text[i];
        int runStart = i;
        // A line break inside a comment is styled below, like any other:
        // the comment goes on in the next line's state.
        if ((state == Comment || state == CommentAt) && c != '\n') {
            const char closer = state == Comment ? '*' : '@';
            while (i < length && text[i] != '\n') {
                if (state == Comment && text[i] == '*' && i + 1 < length && text[i + 1] == '/') {
                    i += 2;
                    state = Default;
                    break;
                }
                if (state == CommentAt && text[i] == closer) {
                    ++i;
                    state = Default;
                    break;
                }
                ++i;
            }
            emitRun(i - runStart, state == Default ? (closer == '*' ? Comment : CommentAt) : state);
            continue;
        }
        if (c == '\n') {
            emitRun(1, Default);
            // Written for every line, Default included, so that a state left from an earlier pass
            // does not keep a comment open that has since been closed.
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, state);
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        // Blanks leave lineStart as it is, so an indented "#" still begins a preprocessor line.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            emitRun(1, Default);
            continue;
        }
        if (c == '/' && i + 1 < length && text[i + 1] == '/') {
            while (i < length && text[i] != '\n') ++i;
            emitRun(i - runStart, CommentLine);
        } else if (c == '/' && i + 1 < length && text[i + 1] == '*') {
            state = Comment;
            i += 2;
            emitRun(2, Comment);
        } else if (c == '@') {
            state = CommentAt;
            ++i;
            emitRun(1, CommentAt);
        } else if (c == '"') {
            ++i;
            while (i < length && text[i] != '"' && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            if (i < length && text[i] == '"') ++i;
            // A backslash as the last byte of the range steps one past the end: for a quote, "a"
            // and a backslash, i goes from 2 to 4 and is brought back to 3.
            i = qMin(i, length);
            emitRun(i - runStart, String);
        } else if (c == '#' && lineStart) {
            while (i < length && text[i] != '\n') ++i;
            emitRun(i - runStart, PreProcessor);
        } else if (isDigit(c) || (c == '.' && i + 1 < length && isDigit(text[i + 1]))) {
            while (i < length && (isDigit(text[i]) || text[i] == '.')) ++i;
            // The exponent belongs to the same run, sign included: "1.5e-3" is one number of 6
            // bytes, while "3-2" is a number, an operator and a number.
            if (i < length && (text[i] == 'e' || text[i] == 'E')) {
                ++i;
                if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
                while (i < length && isDigit(text[i])) ++i;
            }
            emitRun(i - runStart, Number);
        } else if (isWordStart(c)) {
            while (i < length && isWordChar(text[i])) ++i;
            // The word is decoded for the lookup only; the run is counted in bytes, as a character
            // may take several. Keywords are tested first, so a statement word also listed as a
            // function stays a keyword.
            const QString word = QString::fromUtf8(text.constData() + runStart, i - runStart);
            emitRun(i - runStart,
                    isKeyword(word) ? Keyword : (isFunction(word) ? Function : Identifier));
        } else {
            ++i;
            emitRun(1, Operator);
        }
        lineStart = false;
    }
    // The last line of the range may have no line break in it, so its state is stored here; the
    // next call reads it when it begins on the line after.
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, state);
    // Must be the start moved back above, since the styles array begins there, and must come
    // before the styles are set, which go in from this position.
    startStyling(start);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(styled),
                      styles.constData());
}
