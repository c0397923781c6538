/*
 * Keeps a find and replace drawer below an editor and drives the search state that the editor
 * holds. Typed text goes through performDynamicSearch to searchFromCaret, which begins a search;
 * the next, previous and replace actions go through findInDirection, which sets the bounds in that
 * state and calls findNext. handleDocumentUpdate borrows the same state to paint the matches in
 * view and then puts it back. showFind decides whether searches cover the document or a stored
 * range. In a find-only window the replace widgets stay null, so the replace actions test
 * m_replaceField first.
 */
#include "finddrawer/ovfindwindow.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "canvasbase/iconfactory.h"
#include "editorbase/abstractqsciscintilla.h"
#include "pages/globalstatus.h"

namespace {

// Icon factory ids of the drawer's images.
constexpr int kFindCloseIcon = 57; // ":/images/find_close.png"
constexpr int kFindPrevIcon = 59;  // ":/images/find_prev.png"
constexpr int kFindNextIcon = 60;  // ":/images/find_next.png"

constexpr int kStatusTimeout = 4000;

using Search = AbstractQsciScintilla::SearchState;

QPushButton* iconButton(int iconId, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(IconFactory::icon(iconId));
    button->setToolTip(tip);
    return button;
}

} // namespace

OVFindWindow::OVFindWindow(AbstractQsciScintilla* editor, bool findOnly, QWidget* parent)
    : QMainWindow(parent), m_editor(editor), m_findOnly(findOnly) {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical, central);
    vertical->setChildrenCollapsible(false);
    vertical->setHandleWidth(1);
    m_editorSplitter = new QSplitter(Qt::Horizontal, vertical);
    // Unlike the editor and the drawer in the vertical splitter, panes placed side by side here
    // may be dragged shut.
    m_editorSplitter->setChildrenCollapsible(true);
    m_editorSplitter->setHandleWidth(1);
    m_editorSplitter->addWidget(m_editor);
    // Has to come before the event filters and connections below, which use the widgets it
    // creates.
    buildDrawer();
    vertical->addWidget(m_editorSplitter);
    vertical->addWidget(m_drawer);
    // The editor takes what the window gains; the drawer keeps its height.
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 0);
    layout->addWidget(vertical);
    setCentralWidget(central);
    m_drawer->hide();

    // The window filters its own events too, so Escape and Enter are handled when the window
    // itself has the focus, not just one of the fields.
    installEventFilter(this);
    m_findField->installEventFilter(this);
    if (m_replaceField) m_replaceField->installEventFilter(this);

    connect(m_editor, &AbstractQsciScintilla::SCN_UPDATEUI, this,
            &OVFindWindow::handleDocumentUpdate);
    connect(m_findField, &QLineEdit::textChanged, this, &OVFindWindow::performDynamicSearch);
    connect(m_wholeWord, &QCheckBox::clicked, this, &OVFindWindow::invalidateOptions);
    connect(m_matchCase, &QCheckBox::clicked, this, &OVFindWindow::invalidateOptions);
    connect(m_hideButton, &QPushButton::clicked, this, &OVFindWindow::hideFindAction);
    connect(m_prevButton, &QPushButton::clicked, this, &OVFindWindow::findPrevAction);
    // The lambda drops the bool that clicked carries. Connected directly, that value would arrive
    // as the wrap argument, and for a button that is not checkable it is false, so the search
    // would not wrap.
    connect(m_nextButton, &QPushButton::clicked, this, [this] { findNextAction(); });
    if (m_findOnly) return;
    connect(m_replacePrevButton, &QPushButton::clicked, this, &OVFindWindow::replacePrevAction);
    connect(m_replaceNextButton, &QPushButton::clicked, this, &OVFindWindow::replaceNextAction);
    connect(m_replaceButton, &QPushButton::clicked, this, &OVFindWindow::replaceCurrentAction);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &OVFindWindow::replaceAllAction);
}

void OVFindWindow::focusEditor() {
    if (m_editor) m_editor->setFocus(Qt::OtherFocusReason);
}

void OVFindWindow::setSearchEditor(AbstractQsciScintilla* editor) {
    if (!editor || editor == m_editor) return;
    // Without this, updates of the former editor would still call handleDocumentUpdate, which
    // works on whatever m_editor points to.
    disconnect(m_editor, &AbstractQsciScintilla::SCN_UPDATEUI, this,
               &OVFindWindow::handleDocumentUpdate);
    m_editor = editor;
    connect(m_editor, &AbstractQsciScintilla::SCN_UPDATEUI, this,
            &OVFindWindow::handleDocumentUpdate);
}

// Lays the drawer out in grid rows 1 (find) and 2 (replace), with matching controls in the same
// columns. A find-only window gets the first row and a lower maximum height, 30 instead of 58, and
// returns before any replace widget is made.
void OVFindWindow::buildDrawer() {
    m_drawer = new QWidget(this);
    m_drawer->setObjectName(QStringLiteral("findDrawer"));
    m_drawer->setMaximumHeight(m_findOnly ? 30 : 58);
    auto* grid = new QGridLayout(m_drawer);
    grid->setAlignment(Qt::AlignLeft);
    grid->setContentsMargins(0, 0, 0, 0);

    m_hideButton = iconButton(kFindCloseIcon, tr("Hide search drawer"), m_drawer);
    m_hideButton->setMaximumWidth(30);
    grid->addWidget(m_hideButton, 1, 1);
    auto* spacer = new QWidget(m_drawer);
    spacer->setFixedWidth(20);
    grid->addWidget(spacer, 1, 2, 2, 1);
    auto* findLabel = new QLabel(tr("Find:"), m_drawer);
    findLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(findLabel, 1, 3);
    m_findField = new QLineEdit(m_drawer);
    m_findField->setObjectName(QStringLiteral("findField"));
    m_findField->resize(200, m_findField->height());
    grid->addWidget(m_findField, 1, 4, 1, 3);
    m_prevButton = iconButton(kFindPrevIcon, tr("Find previous instance"), m_drawer);
    m_prevButton->setFixedWidth(25);
    grid->addWidget(m_prevButton, 1, 7);
    m_nextButton = iconButton(kFindNextIcon, tr("Find next instance (F3)"), m_drawer);
    m_nextButton->setFixedWidth(25);
    m_nextButton->setDefault(true);
    grid->addWidget(m_nextButton, 1, 8);
    m_wholeWord = new QCheckBox(tr("Whole Word"), m_drawer);
    m_wholeWord->setToolTip(tr("Match the entire word"));
    grid->addWidget(m_wholeWord, 1, 9);
    m_matchCase = new QCheckBox(tr("Match Case"), m_drawer);
    m_matchCase->setToolTip(tr("Match exact case"));
    grid->addWidget(m_matchCase, 1, 10);
    // Read before any failed search can turn the text red, so that searchFromCaret can restore it
    // after the next hit.
    m_normalColor = m_findField->palette().color(QPalette::Active, QPalette::Text);
    if (m_findOnly) return;

    auto* replaceLabel = new QLabel(tr("Replace:"), m_drawer);
    replaceLabel->setAlignment(Qt::AlignRight);
    grid->addWidget(replaceLabel, 2, 3);
    m_replaceField = new QLineEdit(m_drawer);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->resize(200, m_replaceField->height());
    grid->addWidget(m_replaceField, 2, 4, 1, 3);
    m_replacePrevButton =
        iconButton(kFindPrevIcon, tr("Replace and find previous instance"), m_drawer);
    m_replacePrevButton->setFixedWidth(25);
    grid->addWidget(m_replacePrevButton, 2, 7);
    m_replaceNextButton = iconButton(kFindNextIcon, tr("Replace and find next instance"), m_drawer);
    m_replaceNextButton->setFixedWidth(25);
    grid->addWidget(m_replaceNextButton, 2, 8);
    m_replaceButton = new QPushButton(tr("Replace"), m_drawer);
    m_replaceButton->setToolTip(tr("Replace current instance"));
    grid->addWidget(m_replaceButton, 2, 9);
    m_replaceAllButton = new QPushButton(tr("Replace All"), m_drawer);
    m_replaceAllButton->setToolTip(tr("Replace all instances of text"));
    grid->addWidget(m_replaceAllButton, 2, 10);
    // Tab goes from the find text straight to the replace text, past the buttons and check boxes
    // created between them.
    setTabOrder(m_findField, m_replaceField);
}

QString OVFindWindow::findText() const {
    return m_findField->text();
}

bool OVFindWindow::hasDrawerFocus() const {
    return hasFocus() || m_findField->hasFocus() || (m_replaceField && m_replaceField->hasFocus());
}

// Differs from hasSearchRange: that one says a range is stored, this one that the editor's current
// search runs inside a selection. Just after showFind stores a range, the first is true and this
// is false, because the status is Idle.
bool OVFindWindow::searchingInSelection() const {
    return m_editor->searchState().status == Search::FindingInSelection;
}

void OVFindWindow::clearIndicator(int indicator) {
    // SCI_INDICATORCLEARRANGE works on the current indicator, so it is chosen first. It stays
    // current afterwards, which is why code that fills a range selects its own indicator again.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                            static_cast<long>(m_editor->length()));
}

void OVFindWindow::setFindFieldColor(const QColor& color) {
    QPalette palette = m_findField->palette();
    // Only the Active group changes, the same group that m_normalColor was read from.
    palette.setColor(QPalette::Active, QPalette::Text, color);
    m_findField->setPalette(palette);
}

void OVFindWindow::postNotFound(const QString& text) {
    globalStatusMsg(QLatin1Char('"') + text + QStringLiteral("\" not found."), kStatusTimeout);
}

// Searching.

bool OVFindWindow::searchFromCaret(const QString& text) {
    m_optionsChanged = false;
    // An emptied field ends the search: with the status Idle, handleDocumentUpdate paints nothing
    // and the next find has to begin anew. The length goes back to 0 so that the next typed
    // character counts as longer text.
    if (text.isEmpty()) {
        m_lastSearchLength = 0;
        m_editor->searchState().status = Search::Idle;
        m_editor->clearSelection();
        return false;
    }
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    const bool matchCase = m_matchCase->isChecked();
    const bool wholeWord = m_wholeWord->isChecked();
    bool found = false;
    if (hasSearchRange()) {
        // The search in a selection takes its bounds from the editor's selection, which the
        // previous match has replaced, so the stored range is selected again each time.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL,
                                static_cast<unsigned long>(m_rangeStart),
                                static_cast<long>(m_rangeEnd));
        // The literal arguments switch regular expressions off, and wrapping and forward search
        // on.
        found = m_editor->findFirstInSelection(text, false, matchCase, wholeWord, true, true);
    } else {
        // A text one character longer or shorter than the last one starts
        // again at the start of the current match.
        const int start = text.length() > m_lastSearchLength ? index + 1 - text.length()
                                                             : index - 1 - text.length();
        // With "cat" found at index 4, the caret is at 7. Typing "cats" gives 7 + 1 - 4 = 4, and
        // shortening to "ca" gives 7 - 1 - 2 = 4, so the match grows or shrinks in place instead
        // of jumping to the next one.
        found = m_editor->findFirst(text, false, matchCase, wholeWord, true, true, line, start);
    }
    m_lastSearchLength = text.length();
    setFindFieldColor(found ? m_normalColor : m_notFoundColor);
    if (!found) {
        m_editor->clearSelection();
        postNotFound(text);
    }
    // setSearchDirection compares the caret with this value to tell whether it has moved since the
    // last search.
    m_lastCaretPosition = m_editor->currentPosition();
    return found;
}

// Begins a search for changed text. The old marks belong to the former text, so they are removed
// and the painted span is reset to -1, meaning nothing painted; handleDocumentUpdate then paints
// the whole view again.
bool OVFindWindow::performDynamicSearch(QString searchTxt) {
    m_paintedStart = -1;
    m_paintedEnd = -1;
    clearIndicator(AbstractQsciScintilla::FindMatchIndicator);
    return searchFromCaret(searchTxt);
}

// The common path of next, previous and both replace-and-find actions. It makes sure a search
// exists, sets its direction and bounds, and lets the editor find the next match.
bool OVFindWindow::findInDirection(bool forward, bool wrap) {
    Search& search = m_editor->searchState();
    // findNext repeats the search with the options it was started with, so a changed check box
    // takes effect only through a new first search. An empty or missing text ends here with false.
    if (search.status == Search::Idle || m_optionsChanged) {
        m_optionsChanged = false;
        if (!performDynamicSearch(findText())) return false;
    }
    search.wrap = wrap;
    setSearchDirection(forward);
    const bool found = m_editor->findNext();
    // With wrapping off, reaching the end is reported only through the result, and the caller
    // decides what to do.
    if (!found && wrap) postNotFound(findText());
    m_lastCaretPosition = m_editor->currentPosition();
    return found;
}

// Sets where findNext starts and ends. After a match from 10 to 14 the caret is at 14: going back
// starts at 14 - 4 = 10, or the same match would be found again, and ends at 0 or at the start of
// the range. Forward, or after the caret was moved, the search starts at the caret.
void OVFindWindow::setSearchDirection(bool forward) {
    Search& search = m_editor->searchState();
    const qint64 caret = m_editor->currentPosition();
    const bool wasForward = search.forward;
    search.forward = forward;
    const bool inSelection = searchingInSelection();
    if (!forward && caret == m_lastCaretPosition) {
        // The caret sits at the end of the last match: start before it.
        int line = 0;
        int index = 0;
        m_editor->getCursorPosition(&line, &index);
        search.startPos = m_editor->positionFromLineIndex(line, index - m_lastSearchLength);
        // When the search already ran backward, its end is left as the last search set it; only a
        // change of direction needs the opposite limit.
        if (!wasForward) return;
        search.endPos = inSelection ? search.initialStart : 0;
        return;
    }
    search.startPos = caret;
    if (wasForward == forward) return;
    if (forward)
        search.endPos = inSelection ? search.initialEnd : m_editor->length();
    else
        search.endPos = inSelection ? search.initialStart : 0;
}

bool OVFindWindow::findNextAction(bool wrap) {
    return findInDirection(true, wrap);
}

bool OVFindWindow::findPrevAction() {
    return findInDirection(false, true);
}

// Only notes the change; the search runs again at the next find, not at the click.
void OVFindWindow::invalidateOptions() {
    m_optionsChanged = true;
}

// The drawer.

void OVFindWindow::showFind() {
    m_drawer->show();
    // Must come before the range is replaced below, since hasSearchRange tells whether there is an
    // old mark to remove.
    if (hasSearchRange()) clearIndicator(AbstractQsciScintilla::FindRangeIndicator);
    clearIndicator(AbstractQsciScintilla::FindMatchIndicator);
    const bool selected = m_editor->hasSelectedText();
    const QString seed = selected ? m_editor->selectedText() : m_editor->wordAtCursor(false);
    // A seed within one line becomes the search text. A selection with a line break becomes the
    // range to search instead, and the find field keeps the text it had.
    if (!seed.contains(QLatin1Char('\n')) && !seed.contains(QLatin1Char('\r'))) {
        // Dropped before the search below, because searchFromCaret would otherwise still search in
        // the old range.
        m_rangeStart = -1;
        m_rangeEnd = -1;
        {
            // Setting the text would run performDynamicSearch through textChanged, before the
            // caret has been moved. The search is called once, explicitly, below.
            const QSignalBlocker quiet(m_findField);
            m_findField->setText(seed);
        }
        const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        // The final 1 makes Scintilla count word characters only, so with no word at the caret the
        // position stays where it is.
        const long start = selected
                               ? m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)
                               : m_editor->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION,
                                                         static_cast<unsigned long>(caret), 1L);
        m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start));
        m_editor->clearSelection();
        // The seed may be empty when nothing is selected and no word is at the caret; the search
        // then goes Idle.
        performDynamicSearch(seed);
    } else {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        m_editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // Scintilla messages take document positions rather than line and index pairs, so both
        // ends are converted once and kept for later searches.
        m_rangeStart = m_editor->positionFromLineIndex(lineFrom, indexFrom);
        m_rangeEnd = m_editor->positionFromLineIndex(lineTo, indexTo);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                                AbstractQsciScintilla::FindRangeIndicator);
        // The last argument is a length, not an end position.
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                                static_cast<unsigned long>(m_rangeStart),
                                static_cast<long>(m_rangeEnd - m_rangeStart));
        m_editor->clearSelection();
        // The next find starts again, inside the range.
        m_editor->searchState().status = Search::Idle;
    }
    // Selected, so that typing replaces the seed.
    m_findField->selectAll();
    m_findField->setFocus();
}

namespace {
// One pointer shared by all find windows, null until setFileSearchHider is called.
void (*fileSearchHider)() = nullptr;
} // namespace

void OVFindWindow::setFileSearchHider(void (*hide)()) {
    fileSearchHider = hide;
}

void OVFindWindow::hideFindAction() {
    // isHidden reports the drawer's own state. isVisible would also be false while the window
    // around it is not shown.
    if (!m_drawer->isHidden()) {
        m_drawer->hide();
        // Only the marks go. The stored range and the search state stay, so next and previous keep
        // working with the drawer closed.
        if (hasSearchRange()) clearIndicator(AbstractQsciScintilla::FindRangeIndicator);
        clearIndicator(AbstractQsciScintilla::FindMatchIndicator);
    } else if (fileSearchHider) {
        // With the drawer already hidden, the file-search browser is the one
        // to hide.
        fileSearchHider();
    }
    setFocus();
    m_editor->setFocus();
    m_editor->ensureCursorVisible();
}

// Runs on Scintilla's update notifications, such as scrolling and caret moves, so it must be
// cheap. It paints matches only for the part of the view not yet covered by m_paintedStart and
// m_paintedEnd, which grow as the user scrolls and start over with each new search.
void OVFindWindow::handleDocumentUpdate(int) {
    Search& search = m_editor->searchState();
    if (search.status == Search::Idle || m_drawer->isHidden()) return;
    using B = QsciScintillaBase;
    // firstVisibleLine counts display lines, which differ from document lines once lines are
    // folded or wrapped.
    const long firstLine =
        m_editor->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, m_editor->firstVisibleLine());
    // A short text leaves empty space below its last line, so the line is capped at the last one
    // in the document.
    const int lastLine = std::min(m_editor->lastVisibleLine(), std::max(m_editor->lines() - 1, 0));
    qint64 visibleStart = m_editor->SendScintilla(B::SCI_POSITIONFROMLINE, firstLine);
    qint64 visibleEnd = m_editor->SendScintilla(B::SCI_GETLINEENDPOSITION, lastLine);
    if (searchingInSelection()) {
        // In a range search only the overlap of range and view is painted; without an overlap
        // there is nothing to do.
        if (m_rangeEnd < visibleStart || m_rangeStart > visibleEnd) return;
        visibleStart = std::max(visibleStart, m_rangeStart);
        visibleEnd = std::min(visibleEnd, m_rangeEnd);
    }
    if (m_paintedStart >= 0 && m_paintedStart <= visibleStart && m_paintedEnd >= visibleEnd) return;

    // The searches neither select nor scroll, and each painted match asks
    // only for its own range to be drawn again, with the next paint; turning
    // the editor's updates off and on would have it all drawn once more.
    const Search saved = search;
    const qint64 savedCaret = m_lastCaretPosition;
    qint64 from = visibleStart;
    qint64 to = visibleEnd;
    if (m_paintedStart < 0) {
        m_paintedStart = visibleStart;
        m_paintedEnd = visibleEnd;
    } else if (m_paintedStart > visibleStart) {
        // Scrolled up: with 500 to 900 painted and 300 to 700 in view, only 300 to 500 is searched
        // and the span becomes 300 to 900. If the view reaches past both ends, all of it is
        // searched.
        to = m_paintedEnd < visibleEnd ? visibleEnd : m_paintedStart;
        m_paintedStart = visibleStart;
        m_paintedEnd = std::max(m_paintedEnd, to);
    } else {
        // Scrolled down: with 500 to 900 painted and 700 to 1100 in view, the search covers 900 to
        // 1100. After a jump it also covers the gap, which keeps the painted span in one piece.
        from = m_paintedEnd;
        m_paintedEnd = visibleEnd;
    }
    search.startPos = from;
    search.endPos = to;
    // With wrapping on, the loop below would start over instead of ending at the last match.
    search.wrap = false;
    search.forward = true;
    search.select = false;
    search.show = false;
    m_editor->SendScintilla(B::SCI_SETINDICATORCURRENT, AbstractQsciScintilla::FindMatchIndicator);
    while (m_editor->findNext()) {
        // The match is read from Scintilla's target, because select is off and the selection does
        // not show it.
        const long start = m_editor->SendScintilla(B::SCI_GETTARGETSTART);
        const long end = m_editor->SendScintilla(B::SCI_GETTARGETEND);
        m_editor->SendScintilla(B::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                end - start);
    }
    // Without this the user's next find would carry on from the last painted match, with neither
    // selecting nor scrolling.
    search = saved;
    m_lastCaretPosition = savedCaret;
}

// Replacing.

bool OVFindWindow::selectionMatches() const {
    // Guards the single replacements: only a selection equal to the find text, with or without
    // regard to case as Match Case says, may be replaced. An empty find text never passes, as
    // there must be a selection.
    if (!m_editor->hasSelectedText()) return false;
    return m_editor->selectedText().compare(
               findText(), m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

void OVFindWindow::replaceCurrentAction() {
    if (!m_replaceField || !selectionMatches()) return;
    m_editor->replace(m_replaceField->text());
    Search& search = m_editor->searchState();
    // The replacement may have changed the text length, so the end of the search is taken again
    // from the range end.
    if (searchingInSelection()) search.endPos = search.initialEnd;
}

void OVFindWindow::replaceInDirection(bool forward) {
    if (!m_replaceField) return;
    // Without a selection the first press only finds and selects a match,
    // so the user sees what the next press replaces.
    if (!m_editor->hasSelectedText()) {
        findInDirection(forward, true);
        return;
    }
    // A selection that is not a match is left untouched, and the action only moves on to the next
    // one.
    if (selectionMatches()) {
        m_editor->replace(m_replaceField->text());
        Search& search = m_editor->searchState();
        if (forward && searchingInSelection()) search.endPos = search.initialEnd;
    }
    findInDirection(forward, true);
}

void OVFindWindow::replaceNextAction() {
    replaceInDirection(true);
}

void OVFindWindow::replacePrevAction() {
    replaceInDirection(false);
}

void OVFindWindow::replaceAllAction() {
    if (!m_replaceField) return;
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    const int firstVisible = m_editor->firstVisibleLine();
    // The view comes back to where it was: nothing is drawn or scrolled
    // for the matches on the way.
    m_editor->setUpdatesEnabled(false);
    // Starts from the top so that matches before the caret are included. With a stored range,
    // searchFromCaret selects that range instead.
    m_editor->setCursorPosition(0, 0);
    const int count =
        searchFromCaret(findText()) ? m_editor->replaceAllMatches(m_replaceField->text()) : 0;
    // The caret goes back first, because placing it can scroll the view; the first visible line is
    // set after it so that it holds.
    m_editor->setCursorPosition(line, index);
    m_editor->setFirstVisibleLine(firstVisible);
    m_editor->setUpdatesEnabled(true);
    // An empty or missing text is reported as 0 occurrences.
    globalStatusMsg(QStringLiteral("Replaced %1 occurrences.").arg(count), kStatusTimeout);
}

// Keys.

bool OVFindWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Works the same from the window and from either field.
    if (key->key() == Qt::Key_Escape) {
        hideFindAction();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        if (watched == m_findField) {
            if (shift)
                findPrevAction();
            else
                findNextAction(true);
            // Returning true keeps the key from the line edit, which would otherwise handle Enter
            // itself.
            return true;
        }
        if (m_replaceField && watched == m_replaceField) {
            if (shift)
                replacePrevAction();
            else
                replaceNextAction();
            return true;
        }
        // Enter on the window itself is swallowed without starting a search.
        if (watched == this) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
