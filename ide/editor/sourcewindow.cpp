/*
 * Wires two views of one text into a tab and keeps the function browser, the caret reports and the
 * decoding notice in step with them. A view's readyToUpdate enters updateDocument, which parses
 * when needed and starts the function worker; the result comes back through functionListUpdated to
 * updateFunctionList, and m_functionListPending spans the gap. File-level work goes through
 * m_primary, while caret and jump work goes through m_activeDocument, which follows the focus.
 */
#include "editor/sourcewindow.h"

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>

#include <QtCore/QTextCodec>

#include "common/idehelpers.h"
#include "editor/codecselector.h"
#include "editor/sourcedocument.h"
#include "framework/icons/icon.h"
#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "preferences/preferencesdata.h"

namespace {

const char kSelectEncodingId[] = "TextEditor.SelectEncoding";

// Indicator styles belong to a view, not to the shared text, so this has to run for each view.
void setupIndicators(SourceDocument* view) {
    auto style = [view](int indicator, int kind, const char* colour) {
        view->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE,
                            static_cast<unsigned long>(indicator), static_cast<long>(kind));
        view->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE,
                            static_cast<unsigned long>(indicator), QColor(QLatin1String(colour)));
    };
    style(SourceDocument::UsageIndicator, QsciScintillaBase::INDIC_STRAIGHTBOX, "#00ff00");
    style(SourceDocument::ErrorIndicator, QsciScintillaBase::INDIC_SQUIGGLE, "#ff0000");
    style(SourceDocument::UnusedVariableIndicator, QsciScintillaBase::INDIC_PLAIN, "#ffc300");
    style(SourceDocument::GlobalInProcIndicator, QsciScintillaBase::INDIC_STRAIGHTBOX, "#ffa500");
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA,
                        static_cast<unsigned long>(SourceDocument::GlobalInProcIndicator), 255L);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA,
                        static_cast<unsigned long>(SourceDocument::GlobalInProcIndicator), 120L);
    const QString usage =
        PreferencesData::instance().value(PreferencesData::SrcColorWordHighlight).toString();
    // A setting that names no valid colour leaves the green from above in place.
    if (QColor(usage).isValid())
        view->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE,
                            static_cast<unsigned long>(SourceDocument::UsageIndicator),
                            QColor(usage));
}

} // namespace

SourceWindow::SourceWindow(QWidget* parent)
    : OVFindWindow(new SourceDocument(nullptr), false, parent),
      m_primary(static_cast<SourceDocument*>(editor())) {
    m_activeDocument = m_primary;
    m_split = new SourceDocument(m_primary, nullptr);

    // The page that holds the tab places the button; until then it has no
    // parent, so that it does not sit over the editor.
    m_functionButton = new QToolButton;
    m_functionButton->setFixedWidth(43);
    m_functionButton->setPopupMode(QToolButton::InstantPopup);
    m_functionButton->setIcon(codeModelIcon(3));
    m_functionButton->setEnabled(false);
    m_functionButton->setContextMenuPolicy(Qt::CustomContextMenu);
    m_functionButton->setToolTip(tr("Function Browser"));
    m_functionMenu = new QMenu(tr("Function Browser"), m_functionButton);
    m_functionButton->setMenu(m_functionMenu);
    m_optionsMenu = new QMenu(tr("Function Browser Options"));
    m_sortAction = m_optionsMenu->addAction(tr("Sort Alphabetically"));
    m_sortAction->setCheckable(true);
    // A change made through setFunctionBrowserSorting does not come here, because that method
    // blocks the action's signals; a call to the setter is therefore not announced back as a
    // change.
    connect(m_sortAction, &QAction::toggled, this, [this](bool on) {
        setFunctionBrowserSorting(on);
        emit functionBrowserSortingChanged(on);
    });
    connect(m_functionButton, &QWidget::customContextMenuRequested, this,
            &SourceWindow::showFunctionBrowserContextMenu);
    connect(m_functionMenu, &QMenu::triggered, this, &SourceWindow::jumpToFunction);

    editorSplitter()->addWidget(m_split);
    // Size 0 hides the second view without removing it; the disabled handles keep the user from
    // dragging it open, and isSplit reads the same sizes.
    editorSplitter()->setSizes({1, 0});
    setSplitHandlesEnabled(false);
    m_views = {m_primary, m_split};
    // Both views now edit one QScintilla document, so text typed in either shows in both.
    m_split->setDocument(m_primary->document());

    connect(m_primary, &AbstractQsciScintilla::requestMarginMarkers, this,
            &SourceWindow::updateMarginMarkers);
    connect(m_primary, &SourceDocument::functionListUpdated, this,
            &SourceWindow::updateFunctionList);
    connect(m_primary, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc);
    // The lexer of the file comes before its text: a lexer set on a
    // document that holds text styles all of it at once, where a document
    // that gets its text styles only what it shows.
    connect(m_primary, &SourceDocument::aboutToOpen, this, [this](const QString& fileName) {
        for (SourceDocument* view : m_views) view->updateLexer(fileName);
    });
    connect(m_primary, &SourceDocument::openFinishedSuccessfully, this,
            &SourceWindow::openFinishedSuccessfully);
    connect(m_primary, &SourceDocument::reloadFinished, this,
            &SourceWindow::documentReloadFinished);
    for (SourceDocument* view : m_views) {
        connect(view, &AbstractQsciScintilla::updatingParser, this,
                [this] { m_skipSourceNav = true; });
        connect(view, &AbstractQsciScintilla::readyToUpdate, this, &SourceWindow::updateDocument);
        connect(view, &QsciScintilla::cursorPositionChanged, this,
                &SourceWindow::setCurrentLineNumber);
        connect(view, &SourceDocument::receivingFocus, this, &SourceWindow::receivingFocus);
        connect(view, &SourceDocument::filePathChanged, this, &SourceWindow::updateDocumentLexers);
        setupIndicators(view);
    }
    m_primary->setCodec(PreferencesData::instance().defaultTextCodec());
}

SourceWindow::~SourceWindow() {
    // Null if the page that took over the button has already deleted it. Deleting the button also
    // deletes m_functionMenu, its child, whereas m_optionsMenu has no parent and needs its own
    // delete.
    delete m_functionButton.data();
    delete m_infoBarDisplay;
    delete m_infoBar;
    delete m_optionsMenu;
}

// Derived from the pane sizes rather than from a flag: {1, 0} is unsplit, {400, 400} is split.
bool SourceWindow::isSplit() const {
    const QList<int> sizes = editorSplitter()->sizes();
    return !sizes.isEmpty() && sizes.last() > 0;
}

void SourceWindow::setSplitHandlesEnabled(bool enabled) {
    QSplitter* splitter = editorSplitter();
    for (int i = 0; i < splitter->count(); ++i) splitter->handle(i)->setEnabled(enabled);
}

void SourceWindow::split(Qt::Orientation orientation) {
    const int half = (orientation == Qt::Horizontal ? width() : height()) / 2;
    editorSplitter()->setOrientation(orientation);
    editorSplitter()->setSizes({half, half});
    // split may be called again to change the orientation; without the unique connection each
    // focus change would then run updateActiveDoc twice.
    connect(m_split, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc,
            Qt::UniqueConnection);
    int line = 0;
    int index = 0;
    m_primary->getCursorPosition(&line, &index);
    // Caret first, scroll bars after: setting the caret scrolls it into view and would otherwise
    // disturb the copied scroll position.
    m_split->setCursorPosition(line, index);
    m_split->horizontalScrollBar()->setValue(m_primary->horizontalScrollBar()->value());
    m_split->verticalScrollBar()->setValue(m_primary->verticalScrollBar()->value());
    setSplitHandlesEnabled(true);
}

void SourceWindow::unsplit() {
    editorSplitter()->setSizes({1, 0});
    disconnect(m_split, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc);
    setSplitHandlesEnabled(false);
}

void SourceWindow::setEditorFont(const QFont& font) {
    for (SourceDocument* view : m_views) view->setEditorFont(font);
}

void SourceWindow::updateActiveDoc() {
    // The view comes from sender(), so this works as a slot; a direct call outside a signal finds
    // no sender and changes nothing.
    auto* view = qobject_cast<SourceDocument*>(sender());
    if (!view) return;
    m_activeDocument = view;
    // The find drawer searches where the user works.
    setSearchEditor(view);
}

// The parse cycle.

void SourceWindow::updateDocument(bool textChanged) {
    // True from generateFunctionList until the end of updateFunctionList, so this runs when an
    // earlier cycle's list is still outstanding.
    if (m_functionListPending) m_primary->updateParser(textChanged);
    if (textChanged || !m_primary->hasParseResult()) {
        m_activeDocument->parseDocument(textChanged);
        m_activeDocument->analyzeCode();
        generateFunctionList();
    }
    m_activeDocument->highlightUsages(true);
    m_skipSourceNav = false;
    updateSourceNav();
}

void SourceWindow::generateFunctionList() {
    if (!m_primary) return;
    // Set before the worker starts, because updateFunctionList clears it when the list arrives.
    m_functionListPending = true;
    m_primary->startFunctionWorker();
}

void SourceWindow::updateFunctionList(const QStringList& funcs) {
    m_functionMenu->hide();
    // This deletes the actions that the menu shows and owns, so m_functionActions holds stale
    // pointers until it is emptied below; nothing may read it in between.
    m_functionMenu->clear();
    m_functionButton->setEnabled(!funcs.isEmpty());
    m_functionActions.clear();
    static const QRegularExpression blankRuns(QStringLiteral("\\s{2,}"));
    for (const QString& entry : funcs) {
        // Entries read name|line|arguments. "area|12| (w, h)" splits into "area", "12" and " (w,
        // h)", and the first and last parts join to "area (w, h)"; for a struct the last part is
        // empty.
        const QStringList parts = entry.split(QLatin1Char('|'));
        // The menu shows at most 100 characters of a long argument list;
        // the tool tip shows the whole of it.
        QString whole = parts.first() + parts.last();
        // A text of 130 characters becomes its first 100 plus "...)", 104 in all, the bracket
        // standing in for the one cut off. The length is measured before blank runs shrink.
        QString label = whole.size() > 100 ? whole.left(100) + QStringLiteral("...)") : whole;
        whole.replace(blankRuns, QStringLiteral(" "));
        label.replace(blankRuns, QStringLiteral(" "));
        auto* action = new QAction(label, m_functionMenu);
        action->setData(parts);
        action->setToolTip(whole);
        action->setIcon(
            codeModelIcon(label.startsWith(QLatin1String("struct "), Qt::CaseInsensitive) ? 0 : 3));
        m_functionActions.append(action);
    }
    // The new actions are only in the list so far; this call puts them in the menu, in the chosen
    // order.
    setFunctionBrowserSorting(m_sortAction->isChecked());
    QsciLexer* primaryLexer = m_primary->lexer();
    QsciLexer* splitLexer = m_split->lexer();
    auto* primaryApis = primaryLexer ? qobject_cast<QsciAPIs*>(primaryLexer->apis()) : nullptr;
    auto* splitApis = splitLexer ? qobject_cast<QsciAPIs*>(splitLexer->apis()) : nullptr;
    // Copies the completion entries to the second view's own API object; there is nothing to copy
    // when both lexers share one.
    if (primaryApis && splitApis && primaryApis != splitApis) {
        splitApis->clear();
        const QStringList entries = primaryApis->property("orvikApiEntries").toStringList();
        for (const QString& e : entries) splitApis->add(e);
        splitApis->setProperty("orvikApiEntries", entries);
        splitApis->prepare();
    }
    updateFunctionDisplay();
    emit functionBrowserUpdate(this);
    m_functionListPending = false;
}

// Of actions with equal labels (ignoring case) only the later one stays in
// the sorted menu.
void SourceWindow::setFunctionBrowserSorting(bool alphabetical) {
    // Without the block, setChecked could emit toggled, whose handler would call this method again
    // and announce a change.
    const QSignalBlocker block(m_sortAction);
    m_sortAction->setChecked(alphabetical);
    // removeAction does not delete, so the same actions can be added again in either order.
    for (QAction* action : m_functionActions) m_functionMenu->removeAction(action);
    if (!alphabetical) {
        m_functionMenu->addActions(m_functionActions);
        return;
    }
    QMap<QString, QAction*> sorted;
    for (QAction* action : m_functionActions) sorted.insert(action->text().toLower(), action);
    for (QAction* action : sorted) m_functionMenu->addAction(action);
}

void SourceWindow::jumpToFunction(QAction* action) {
    const QStringList parts = action->data().toStringList();
    bool ok = false;
    // The stored line counts from zero and gotoLine gets it plus one: "12" leads to gotoLine(13).
    // A missing part gives an empty string, which fails toInt and ends the jump.
    const int line = parts.value(1).toInt(&ok);
    if (!ok) return;
    // The jump moves the caret and so triggers setCurrentLineNumber; skipping that one call lets
    // the name emitted below stand.
    m_skipLineUpdate = true;
    m_activeDocument->gotoLine(line + 1);
    emit updateCurrentProc(parts.first());
}

void SourceWindow::setCurrentLineNumber(int, int) {
    if (!m_activeDocument) return;
    if (m_skipLineUpdate) {
        m_skipLineUpdate = false;
        return;
    }
    updateFunctionDisplay();
}

void SourceWindow::updateFunctionDisplay() {
    // The line comes from the view in use, the name from the primary view; the numbers agree
    // because both show one text.
    emit updateCurrentProc(m_primary->procedureAtLine(m_activeDocument->currentLine()));
}

void SourceWindow::updateSourceNav() {
    if (m_skipSourceNav) {
        m_skipSourceNav = false;
        return;
    }
    int line = 0;
    int index = 0;
    m_activeDocument->getCursorPosition(&line, &index);
    emit cursorPositionChanged(this, m_activeDocument->firstVisibleLine(), line, index);
}

void SourceWindow::updateMarginMarkers() {
    emit requestBreakpoints(this);
    emit requestBookmarks(this);
}

void SourceWindow::showFunctionBrowserContextMenu(const QPoint& point) {
    m_optionsMenu->popup(m_functionButton->mapToGlobal(point));
}

// Undecodable files.

QList<QWidget*> SourceWindow::infoWidgets() const {
    return m_infoBarDisplay ? m_infoBarDisplay->infoWidgets() : QList<QWidget*>();
}

void SourceWindow::updateCannotDecodeInfo() {
    const bool error = m_primary->hasDecodingError();
    // Set in both directions, so a later successful decode makes the view editable again.
    m_primary->setReadOnly(error);
    // Built on the first call, with or without an error, so that removeInfo below has a bar to
    // work on.
    if (!m_infoBar) {
        m_infoBar = new Core::InfoBar;
        m_infoBarDisplay = new Core::InfoBarDisplay;
        m_infoBarDisplay->setTarget(qobject_cast<QBoxLayout*>(centralWidget()->layout()), 0);
        m_infoBarDisplay->setInfoBar(m_infoBar);
    }
    const Core::Id id(kSelectEncodingId);
    if (!error) {
        m_infoBar->removeInfo(id);
        return;
    }
    if (!m_infoBar->canInfoBeAdded(id)) return;
    const QTextCodec* codec = m_primary->codec();
    // Both texts go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    Core::InfoBarEntry info(
        id,
        tr("<b>Error:</b> Could not decode \"%1\" with \"%2\"-encoding. Editing not possible.")
            .arg(m_primary->displayName(), codec ? QString::fromLatin1(codec->name()) : QString()));
    info.setCustomButtonInfo(tr("Select Encoding"), [this] { selectEncoding(); });
    m_infoBar->addInfo(info);
}

void SourceWindow::updateTextCodecLabel() {
    // Calls the page by name, so its type is not needed here; the slot's parameter must be spelled
    // SourceWindow* for the call to match. With no such object registered, nothing happens.
    if (QObject* page = registeredObjectNamed("EditorWindow"))
        QMetaObject::invokeMethod(page, "updateTextCodecLabel", Q_ARG(SourceWindow*, this));
}

void SourceWindow::openFinishedSuccessfully() {
    updateCannotDecodeInfo();
    updateTextCodecLabel();
}

void SourceWindow::documentReloadFinished(bool success) {
    if (success) updateCannotDecodeInfo();
}

void SourceWindow::selectEncoding() {
    TextEditor::Internal::CodecSelector selector(this, m_primary);
    const int result = selector.exec();
    if (result == TextEditor::Internal::CodecSelector::Reload) {
        QString error;
        if (!m_primary->reloadWithCodec(&error, selector.selectedCodec()))
            QMessageBox::critical(this, tr("File Error"), error, QMessageBox::Ok);
    } else if (result == TextEditor::Internal::CodecSelector::Save) {
        // The codec has to change before save, so that the file is written in the chosen encoding.
        m_primary->setCodec(selector.selectedCodec());
        m_primary->resetLastModified();
        m_primary->save();
        updateTextCodecLabel();
    }
}

void SourceWindow::updateDocumentLexers() {
    for (SourceDocument* view : m_views) view->updateLexer();
}
