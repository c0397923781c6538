// The base of every QScintilla text editor of the IDE (source documents, the
// console, code previews): the common set-up, the debounced parse scheduling
// (every caret move or text change restarts a 500 ms timer; its expiry
// announces readyToUpdate), the completion list over the lexer's API list,
// the colours and the font, and the identifier at the caret.
//
// The editor also keeps its own search state: the find drawer reads and
// changes the direction, bounds and flags between searches, which the stock
// component keeps private.
#pragma once

#include <utility>
#include <vector>

#include "pages/caretwordaccess.h"
#include "qsci/qsciscintillaext.h"

class AbstractQsciScintillaPrivate;

class AbstractQsciScintilla : public QsciScintillaExt, public CaretWordAccess {
    Q_OBJECT

  public:
    // Scintilla's modification bits that the parse scheduling tests.
    enum ModificationBits {
        ModInsertText = 0x1,
        ModDeleteText = 0x2,
        PerformedUser = 0x10,
        PerformedUndo = 0x20,
        PerformedRedo = 0x40,
        BeforeDelete = 0x800
    };
    enum Indicators {
        WordHighlightIndicator = 32,
        FindMatchIndicator = 33,
        FindRangeIndicator = 34
    };

    struct SearchState {
        enum Status { Idle, Finding, FindingInSelection };
        Status status = Idle;
        QString text;
        int flags = 0; // SCFIND_... bits
        bool wrap = false;
        bool forward = true;
        bool select = true;
        bool show = true; // scroll the match into view
        qint64 startPos = 0;
        qint64 endPos = 0;
        qint64 initialStart = 0; // the selection searched in
        qint64 initialEnd = 0;
    };

    explicit AbstractQsciScintilla(QWidget* parent = nullptr);
    // A second view of `primary`'s document: shares its parse record.
    AbstractQsciScintilla(AbstractQsciScintilla* primary, QWidget* parent);
    ~AbstractQsciScintilla() override;

    void replace(const QString& replaceStr) override;
    bool findFirst(const QString& expr, bool re, bool cs, bool wo, bool wrap, bool forward = true,
                   int line = -1, int index = -1, bool show = true, bool posix = false,
                   bool cxx11 = false) override;
    bool findFirstInSelection(const QString& expr, bool re, bool cs, bool wo, bool forward = true,
                              bool show = true, bool posix = false, bool cxx11 = false) override;
    bool findNext() override;
    // Replaces the current match and every later one up to the search's end
    // bound (no wrap) by `replacement`, as one change of the text in one undo
    // step; markers stay on their lines. Returns the number of matches.
    int replaceAllMatches(const QString& replacement);
    // True while a change of many lines is under way whose markers sit
    // folded on one line until they are put back (see lineMarksRestored).
    bool holdingLineMarks() const { return m_holdingLineMarks; }
    SearchState& searchState() { return m_search; }

    virtual void setEditorFont(const QFont& font);
    // Maps the completion-source preference to the source used.
    virtual int autocompletionSourceFor(int source) { return source; }
    // True when completion lists open only on request.
    virtual bool autocompleteManual() { return true; }

    // Installs the completion list: `entries` (edited in place) with the
    // built-in list.
    void updateApis(QStringList& entries);
    void applyPreferences();

    void gotoLine(int line); // 1-based
    qint64 currentPosition() const;
    int currentLine() const;
    int linesOnScreen() const;
    int lastVisibleLine() const;
    qint64 storedPosition() const { return m_storedPosition; }
    int storedLine() const { return m_storedLine; }
    int storedIndex() const { return m_storedIndex; }

    QString wordAtCursor(bool members);
    // The word at the cursor when it names something: empty for a number
    // and for a word inside a string or a comment.
    QString identifierAtCursor(bool members);
    QString wordAtCaret() override { return identifierAtCursor(false); }
    static QString wordAt(const QString& text, int column, bool members, int* start = nullptr);
    // The identifier under a point of the viewport (hover help), with its
    // line, start column and the column under the point.
    QString wordAtPoint(QPoint point, int* line = nullptr, int* start = nullptr,
                        int* column = nullptr);

    void setParseSizeLimit(int limit);
    int lastModificationType() const;
    bool undoCollection();
    void emptyUndoBuffer();
    void resetUndoHistory(bool collect);
    void setCodePage(int codePage);

  signals:
    void keywordsUpdated();
    void readyToUpdate(bool textChanged = false);
    void updatingParser();
    void requestMarginMarkers();
    void userModification(int type);
    // The markers of a change of many lines are back on their own lines:
    // whoever copies the markers elsewhere reads them again.
    void lineMarksRestored();

  public slots:
    // While lists open by themselves, a typed character opens one at once
    // only for the lexer's start characters; ordinary words wait for
    // showAutocomplete after the pause in typing, with the threshold.
    void handleCharAdded(int charadded) override;
    void clearSelection();
    void updateParser(bool textChanged = false);
    virtual void runSelectedText();

  protected:
    // The stored position (a console's output position) at a line and index.
    void setStoredPosition(int line, int index);

  protected slots:
    void showAutocomplete(bool textChanged = false);
    void cancelAutocomplete();

  private slots:
    void parserFinished();
    void setupKeywords();
    void handleMod(int pos, int mtype, const char* text, int len, int added, int line, int foldNow,
                   int foldPrev, int token, int annotationLinesAdded);

  private:
    QString cursorWord(bool members, int* wordLine, int* wordStart);
    void setupEditor();
    void setIndicatorColour(int indicator, const QColor& colour);
    bool runSearch();
    long searchInTarget();
    // Marker masks of lines, by their offset from the first line.
    using LineMarks = std::vector<std::pair<long, long>>;
    LineMarks lineMarks(long firstLine, long lastLine) const;
    void restoreLineMarks(long firstLine, long lastLine, const LineMarks& marks);
    void carryMarksThroughUndo(int pos, int mtype, int len, int added);
    struct CarriedMarks {
        long position = -1;
        long lines = 0;
        LineMarks marks;
    };

    AbstractQsciScintillaPrivate* d;
    qint64 m_storedPosition = 0;
    int m_storedLine = 0;
    int m_storedIndex = 0;
    SearchState m_search;
    CarriedMarks m_carriedMarks;
    bool m_holdingLineMarks = false;
    QStringList m_apiEntries;
};
