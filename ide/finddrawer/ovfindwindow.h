// A window around one source editor with a search drawer below it: search
// as you type, next and previous with wrap-around, Match Case and Whole
// Word, a multi-line selection as the search range, every match in view
// painted, and replacing the current, next, previous or every match (all of
// them in one undo step). Find-only windows (the console) have no replace row.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QMainWindow>

#include "pages/finddraweraccess.h"

class AbstractQsciScintilla;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSplitter;

class OVFindWindow : public QMainWindow, public FindDrawerAccess {
    Q_OBJECT

  public:
    OVFindWindow(AbstractQsciScintilla* editor, bool findOnly, QWidget* parent = nullptr);

    // Opens the drawer, seeded with the selection or the word at the caret.
    void showFind() override;
    AbstractQsciScintilla* editor() const { return m_editor; }
    // Gives the focus back to the editor the drawer searches.
    void focusEditor() override;
    QString findText() const override;
    // True when the window, the find field or the replace field has the focus.
    virtual bool hasDrawerFocus() const;
    // What hides the search-in-files browser, which lives in a library above
    // this one: Escape or the hide button calls it when the drawer is
    // already hidden. The program installs it; none does nothing.
    static void setFileSearchHider(void (*hide)());

  public slots:
    void hideFindAction();
    bool findPrevAction();
    bool findNextAction(bool wrap = true) override;
    void replacePrevAction();
    void replaceNextAction();
    bool performDynamicSearch(QString searchTxt);
    void replaceCurrentAction();
    void replaceAllAction();

  private slots:
    void invalidateOptions();
    void handleDocumentUpdate(int updated);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Derived windows may put widgets beside the editor.
    QSplitter* editorSplitter() const { return m_editorSplitter; }
    // A window that shows its text in a second view too searches in the
    // view that had the focus last.
    void setSearchEditor(AbstractQsciScintilla* editor);

  private:
    void buildDrawer();
    bool searchFromCaret(const QString& text);
    bool findInDirection(bool forward, bool wrap);
    void setSearchDirection(bool forward);
    void replaceInDirection(bool forward);
    bool selectionMatches() const;
    bool hasSearchRange() const { return m_rangeStart >= 0; }
    bool searchingInSelection() const;
    void clearIndicator(int indicator);
    void setFindFieldColor(const QColor& color);
    void postNotFound(const QString& text);

    AbstractQsciScintilla* m_editor;
    QSplitter* m_editorSplitter = nullptr;
    QWidget* m_drawer = nullptr;
    bool m_findOnly;
    QPushButton* m_hideButton = nullptr;
    QLineEdit* m_findField = nullptr;
    QPushButton* m_prevButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QPushButton* m_replacePrevButton = nullptr;
    QPushButton* m_replaceNextButton = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;

    int m_lastSearchLength = 0;
    qint64 m_rangeStart = -1;
    qint64 m_rangeEnd = -1;
    qint64 m_lastCaretPosition = 0;
    qint64 m_paintedStart = -1;
    qint64 m_paintedEnd = -1;
    bool m_optionsChanged = false;
    QColor m_normalColor;
    QColor m_notFoundColor = Qt::red;
};
