// The editors' lexer of the Orvik language: styles comments ("//", "/* */"
// and "@ @"), strings, numbers, statement keywords, built-in function names,
// preprocessor lines and operators. Editors ask for an Orvik text by casting
// their lexer to this class.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <Qsci/qscilexercustom.h>

class QsciLexerORVIK : public QsciLexerCustom {
    Q_OBJECT

  public:
    enum {
        Default = 0,
        Comment = 1,
        CommentLine = 2,
        CommentAt = 3,
        Number = 4,
        Keyword = 5,
        String = 6,
        PreProcessor = 9,
        Operator = 10,
        Identifier = 11,
        CommentDoc = 15,
        Function = 16,
        CommentLineDoc = 28,
    };

    explicit QsciLexerORVIK(QObject* parent = nullptr, bool caseInsensitive = true);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

    // The built-in function names (keyword set 1), separated by blanks. A
    // list that differs from the one before restyles the text that is shown
    // at once; the rest is styled when it is shown.
    void setFunctionNames(const QString& names);
    // The procedures a document defines, coloured as functions beside the
    // built-in ones; restyled as for setFunctionNames.
    void setUserFunctions(const QStringList& names);

    static bool styleSpansStatement(int style);
    static bool styleEndsStatement(int style);

  private:
    void restyle();
    bool isKeyword(const QString& word) const;
    bool isFunction(const QString& word) const;

    bool m_caseInsensitive;
    QSet<QString> m_functions;
    QSet<QString> m_userFunctions;
};
