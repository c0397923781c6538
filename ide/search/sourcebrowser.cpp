/*
 * Runs the search window on the GUI thread: the form becomes a SearchRequest, a worker on a second
 * thread searches, and matches come back as tree items. A search from the form passes through
 * performSearch, collectRequest, prepareRequest and launchSearch; other code enters at search()
 * and bypasses the form. The worker's queued signals lead to handleMatchBatch, updateCurrentPath
 * and searchFinished, which work on the counters and start time that the launch has reset.
 * showUsages fills the same tree without the worker.
 */
#include "search/sourcebrowser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "editorbase/abstractqsciscintilla.h"
#include "pages/htmldelegate.h"
#include "pages/iorvikpage.h"
#include "pages/pagehost.h"
#include "preferences/preferencesdata.h"
#include "projectview/ovlibutil.h"
#include "search/searcheditoraccess.h"
#include "search/sourcesearchthread.h"

namespace {

// The result tree's rows: a file's row holds its path and its count of
// matches as plain text (the path is what opening and replacing read). It
// is shown relative to the searched folder it lies in, and a row too narrow
// for it is shortened at its start, so that the file's name and the count
// stay in view; the match rows are the lines' HTML with the match marked.
class ResultDelegate : public HtmlDelegate {
  public:
    using HtmlDelegate::HtmlDelegate;

    // The folders of the search, cleaned and absolute; none for a list of
    // usages, whose paths show whole.
    void setFolders(const QStringList& folders) { m_folders = folders; }

    // The longest matching folder wins: with /a and /a/b searched, "/a/b/c.m (3)" is shown as "c.m
    // (3)". Only the shown text is cut; the item keeps the full one.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const QString text = HtmlDelegate::displayText(value, locale);
        QString best;
        for (const QString& folder : m_folders) {
            // The closing slash keeps /src from matching /src2/a.m. A root folder already ends in
            // one and gets no second.
            const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + '/';
            if (text.startsWith(prefix) && prefix.size() > best.size()) best = prefix;
        }
        return best.isEmpty() ? text : text.mid(best.size());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Match rows have a file row as parent and are drawn as HTML. File rows go straight to the
        // style as plain text, so a path that holds "&" or "<" is not read as markup.
        if (index.parent().isValid()) {
            HtmlDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.textElideMode = Qt::ElideLeft;
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    }

  private:
    QStringList m_folders;
};

// The two built-in counts must equal the number of entries that initialize puts into
// defaultFilePatterns and directoryChoices. They are also the index of the first user entry: that
// one is dropped when its box is full, and writeSettings starts there. Ten entries leave room for
// 8 patterns and 6 directories of the user's.
constexpr int maxBoxEntries = 10;
constexpr int builtInPatterns = 2;
constexpr int builtInDirectories = 4;

// readSettings and writeSettings both build their keys here; a changed prefix would leave a stored
// history unread.
QString settingsKey(const char* name) {
    return QStringLiteral("26/x64/SourceBrowser/") + QLatin1String(name);
}

double nowSeconds() {
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

QFormLayout* rightAlignedForm(QWidget* parent) {
    auto* form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignRight);
    return form;
}

} // namespace

// Built on the first call, which must come from the GUI thread with the application object in
// place, because the constructor makes widgets. Nothing run by the constructor may call
// instance(), as the static is still being initialised then.
SourceBrowser& SourceBrowser::instance() {
    static SourceBrowser browser;
    return browser;
}

SourceBrowser::SourceBrowser() {
    initialize();
}

SourceBrowser::~SourceBrowser() {
    shutDownWorker();
}

// Reached from aboutToQuit, from the post routine and from the destructor. The pointers are nulled
// at the end of the first call, so later ones skip the worker part.
void SourceBrowser::shutDownWorker() {
    if (m_workerThread) {
        // The stop comes before quit(): the thread's event loop can end only after the running
        // search has returned to it.
        if (m_worker) m_worker->stopSearch();
        m_workerThread->quit();
        m_workerThread->wait();
        // After wait() no code runs on the worker's thread any more, so the worker may be deleted
        // from this one.
        delete m_worker;
        delete m_workerThread;
        m_worker = nullptr;
        m_workerThread = nullptr;
        // What the stopped search still queued for the browser (its end
        // above all) reads the result widgets, which may go below.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
    // A window that no dock took would outlive the application object.
    if (m_window && !m_window->parent()) delete m_window;
}

void SourceBrowser::initialize() {
    qRegisterMetaType<SearchRequest>("SearchRequest");
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    qRegisterMetaType<QSet<QString>>("QSet<QString>");

    // The list first gathers one piece per extension and is then replaced by two box entries:
    // extensions m and c give "*.*" and "*.m;*.c;".
    for (const QString& extension : PreferencesData::sourceFileExtensions)
        defaultFilePatterns.append(QStringLiteral("*.%1;").arg(extension));
    defaultFilePatterns = QStringList{QStringLiteral("*.*"), defaultFilePatterns.join(QString())};
    // The labels serve as lookup keys too: setDirectoryChoicePaths finds an entry by its label,
    // and addDirectory refuses a path that equals one.
    directoryChoices = {{SearchPathsChoice, QStringLiteral("ORVIK Search Paths")},
                        {WorkingDirectoryChoice, QStringLiteral("Current Working Directory")},
                        {ProjectLocationsChoice, QStringLiteral("Project View Locations")},
                        {CurrentFileChoice, QStringLiteral("Current File")}};

    // Neither object gets a parent. An object with a parent cannot be moved to another thread, so
    // shutDownWorker has to delete both by hand.
    m_workerThread = new QThread;
    m_worker = new SourceSearchThread(PreferencesData::instance().defaultTextCodec());
    m_worker->moveToThread(m_workerThread);
    m_workerThread->start(QThread::InheritPriority);
    // Queued, never blocking: the worker goes on searching while the tree
    // takes a batch, and the wake-ups, the progress and the end arrive in
    // the order they were sent. The items wait in the worker's queue, which
    // frees them if the browser goes first.
    connect(m_worker, &SourceSearchThread::matchesReady, this, &SourceBrowser::handleMatchBatch,
            Qt::QueuedConnection);
    connect(m_worker, &SourceSearchThread::searchingPath, this, &SourceBrowser::updateCurrentPath,
            Qt::QueuedConnection);
    connect(m_worker, &SourceSearchThread::searchOver, this, &SourceBrowser::searchFinished,
            Qt::QueuedConnection);
    // The request goes to the worker's thread through the worker's own queue.
    connect(this, &SourceBrowser::requestSearch, this, [this](const SearchRequest& request) {
        // Once shutDownWorker has run, the pointer is null and a request is dropped.
        if (m_worker) m_worker->postSearch(request);
    });
    // The worker posts to this thread while it searches: it must have ended
    // before the application object goes.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SourceBrowser::shutDownWorker);
    // The IDE ends without destroying its windows, so the history is also
    // written when the application quits, while the boxes still exist.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SourceBrowser::writeSettings);
    // Qt calls this while the application object is being destroyed, which also covers a program
    // whose event loop never ran and so sent no aboutToQuit. The browser is fully built by then,
    // so instance() just returns it.
    qAddPostRoutine([] { instance().shutDownWorker(); });

    buildUi();
    m_window->setWindowTitle(QStringLiteral("Source Browser"));

    if (OVLibUtil* libraries = OVLibUtil::instance()) {
        connect(libraries, &OVLibUtil::libraryPathsUpdated, this,
                &SourceBrowser::updateLibraryDirectoryPaths);
    }
    if (PageHost* host = PageHost::registered())
        host->followWorkingDirectory(this, [this](const QString& path) {
            setDirectoryChoicePaths(WorkingDirectoryChoice, path);
        });
    updateLibraryDirectoryPaths();
    // Comes after buildUi because the saved entries go behind the built-in ones, and the saved
    // indexes count those too.
    readSettings();
}

// Most widgets are made without a parent and get one from the layout, tab or window that takes
// them. In the end they all lie below m_window, so deleting the window deletes them.
void SourceBrowser::buildUi() {
    m_window = new QMainWindow;
    // The boxes still exist while the window's destroyed() is emitted, and
    // not after it: the history is written then, and a later quit writes
    // nothing.
    connect(m_window, &QObject::destroyed, this, [this] {
        writeSettings();
        m_searchBox = m_patternBox = m_directoryBox = nullptr;
    });

    m_tabs = new QTabWidget;

    // Search tab.
    m_searchTab = new QWidget;
    m_searchTab->setObjectName(QStringLiteral("input"));
    QFormLayout* searchForm = rightAlignedForm(m_searchTab);
    m_searchBox = new QComboBox;
    m_patternBox = new QComboBox;
    m_directoryBox = new QComboBox;
    // "Current Working Directory" fits its box at any scale.
    const int boxWidth = dpiScaledPixels(m_searchBox, 200);
    for (QComboBox* box : {m_searchBox, m_patternBox, m_directoryBox}) {
        box->setEditable(true);
        box->setFixedWidth(boxWidth);
        // A full box takes no further entry at its end, so performSearch and addDirectory remove
        // one before they add. NoInsert leaves adding to them; otherwise Return would insert the
        // text as well.
        box->setMaxCount(maxBoxEntries);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // The completer exists only once the box is editable, so this follows the loop. By default it
    // completes inline without regard to case, which could turn a typed term into a stored one
    // that differs in case.
    m_searchBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_searchBox->completer()->setCompletionMode(QCompleter::PopupCompletion);
    searchForm->addRow(tr("&Search for:"), m_searchBox);
    searchForm->addRow(tr("File &pattern:"), m_patternBox);
    auto* directoryRow = new QHBoxLayout;
    directoryRow->setContentsMargins(0, 0, 0, 0);
    directoryRow->addWidget(m_directoryBox);
    auto* browseButton = new QPushButton(QStringLiteral("..."));
    browseButton->setMaximumWidth(30);
    directoryRow->addWidget(browseButton);
    searchForm->addRow(tr("Directory:"), directoryRow);
    m_clearButton = new QPushButton(tr("&Clear"));
    m_stopButton = new QPushButton(tr("S&top"));
    m_stopButton->setEnabled(false);
    m_searchButton = new QPushButton(tr("&Search"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_clearButton);
    buttonRow->addWidget(m_stopButton);
    buttonRow->addWidget(m_searchButton);
    searchForm->addRow(buttonRow);
    m_tabs->addTab(m_searchTab, tr("&Search"));

    m_patternBox->addItems(defaultFilePatterns);
    // The folders behind a choice are kept as its item data, empty here and filled by
    // setDirectoryChoicePaths when they are known.
    for (auto it = directoryChoices.cbegin(); it != directoryChoices.cend(); ++it)
        m_directoryBox->addItem(it.value(), QString());

    // Advanced tab.
    auto* advanced = new QWidget;
    auto* advancedRow = new QHBoxLayout(advanced);
    auto* optionsForm = new QFormLayout;
    optionsForm->setLabelAlignment(Qt::AlignRight);
    m_matchCase = new QCheckBox;
    m_wholeWord = new QCheckBox;
    m_useRegex = new QCheckBox;
    m_sizeField = new QLineEdit(QStringLiteral("1"));
    m_sizeField->setMaxLength(4);
    // Its four digits fit at any scale.
    m_sizeField->setMaximumWidth(dpiScaledPixels(m_sizeField, 35));
    m_searchSubdirs = new QCheckBox;
    m_searchSubdirs->setChecked(true);
    m_ignoreBinaries = new QCheckBox;
    m_ignoreBinaries->setChecked(true);
    optionsForm->addRow(tr("&Match Case:"), m_matchCase);
    optionsForm->addRow(tr("&Whole Word:"), m_wholeWord);
    optionsForm->addRow(tr("&RegEx:"), m_useRegex);
    optionsForm->addRow(tr("Max &File Size (MB):"), m_sizeField);
    optionsForm->addRow(tr("Search &Subdirs:"), m_searchSubdirs);
    optionsForm->addRow(tr("&Ignore Binaries:"), m_ignoreBinaries);
    advancedRow->addLayout(optionsForm);
    auto* occurrences = new QGroupBox(tr("&Occurrences"));
    auto* occurrencesColumn = new QVBoxLayout(occurrences);
    m_references = new QCheckBox(tr("R&eferences"));
    m_assignments = new QCheckBox(tr("Assi&gnments"));
    occurrencesColumn->addWidget(m_references);
    occurrencesColumn->addWidget(m_assignments);
    advancedRow->addWidget(occurrences, 0, Qt::AlignTop);
    m_tabs->addTab(advanced, tr("&Advanced"));

    // Replace tab.
    auto* replace = new QWidget;
    QFormLayout* replaceForm = rightAlignedForm(replace);
    searchTermLabel = new QLabel(QStringLiteral("N/A"));
    searchTermLabel->setTextFormat(Qt::PlainText);
    searchTermLabel->setStyleSheet(QStringLiteral("background-color: #ccc"));
    m_replaceField = new QLineEdit;
    m_backupOriginal = new QCheckBox;
    const QString backupTip =
        tr("Saves original file to existing location with new suffix of .bak");
    m_backupOriginal->setToolTip(backupTip);
    m_backupOriginal->setStatusTip(backupTip);
    m_overwriteBackup = new QCheckBox;
    m_overwriteBackup->setEnabled(false);
    connect(m_backupOriginal, &QCheckBox::toggled, m_overwriteBackup, &QCheckBox::setEnabled);
    m_replaceButton = new QPushButton(tr("&Replace"));
    m_replaceButton->setEnabled(false);
    replaceForm->addRow(tr("Search Term:"), searchTermLabel);
    replaceForm->addRow(tr("Replace:"), m_replaceField);
    replaceForm->addRow(tr("Backup Original:"), m_backupOriginal);
    replaceForm->addRow(tr("Overwrite Backup:"), m_overwriteBackup);
    replaceForm->addRow(m_replaceButton);
    m_tabs->addTab(replace, tr("&Replace"));
    // Measured after the three tabs are in place, so the form gets the width they need and no
    // more; the results, added with stretch 1 below, take the rest.
    m_tabs->setMaximumWidth(m_tabs->sizeHint().width());

    // Result tree.
    m_results = new QTreeWidget;
    m_results->setHeaderHidden(true);
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    m_results->setAlternatingRowColors(true);
    // Beside the Command Window in the editor's bottom strip the browser's
    // dock would otherwise keep only the width its form needs and leave the
    // results a sliver: they keep room for a file name and a line of code.
    m_results->setMinimumWidth(30 * m_results->fontMetrics().averageCharWidth());
    // launchSearch and clearSearch cast m_resultDelegate back to ResultDelegate, so no other
    // delegate may be stored in it.
    m_resultDelegate =
        new ResultDelegate(PreferencesData::defaultEditorFont(10).family(), m_results);
    m_results->setItemDelegate(m_resultDelegate);

    m_resultsMenu = new QMenu(tr("Results"), m_window);
    m_resultsMenu->addAction(IconFactory::icon(103), tr("&Expand All"), this,
                             &SourceBrowser::expandResultItem);
    m_resultsMenu->addAction(IconFactory::icon(104), tr("&Collapse All"), this,
                             &SourceBrowser::collapseResultItem);
    m_resultsMenu->addSeparator();
    m_resultsMenu->addAction(IconFactory::icon(105), tr("C&heck All"), this,
                             &SourceBrowser::checkAllResults);
    m_resultsMenu->addAction(IconFactory::icon(106), tr("&Uncheck All"), this,
                             &SourceBrowser::uncheckAllResults);

    auto* central = new QWidget;
    auto* centralRow = new QHBoxLayout(central);
    centralRow->setContentsMargins(0, 5, 0, 0);
    centralRow->addWidget(m_tabs);
    centralRow->addWidget(m_results, 1);
    m_window->setCentralWidget(central);

    connect(browseButton, &QPushButton::clicked, this, &SourceBrowser::chooseDirectory);
    connect(m_directoryBox, &QComboBox::editTextChanged, this,
            &SourceBrowser::updateSearchDirLabels);
    connect(m_directoryBox, &QComboBox::textHighlighted, this, &SourceBrowser::showDirToolTip);
    QLineEdit* searchEdit = m_searchBox->lineEdit();
    connect(searchEdit, &QLineEdit::returnPressed, this, &SourceBrowser::performSearch);
    // The button sends the line edit's own signal, so a click and the Return key take the same way
    // to performSearch.
    connect(m_searchButton, &QPushButton::clicked, searchEdit, &QLineEdit::returnPressed);
    connect(m_clearButton, &QPushButton::clicked, this, &SourceBrowser::clearSearch);
    connect(m_stopButton, &QPushButton::clicked, this, &SourceBrowser::stopSearch);
    connect(m_replaceButton, &QPushButton::clicked, this, &SourceBrowser::performReplace);
    connect(m_results, &QTreeWidget::itemClicked, this, &SourceBrowser::updateCheckState);
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, &SourceBrowser::openMatch);
    connect(m_results, &QTreeWidget::customContextMenuRequested, this,
            &SourceBrowser::handleResultsContextMenu);

    // Names by which tests and style sheets find the widgets.
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_patternBox->setObjectName(QStringLiteral("patternBox"));
    m_directoryBox->setObjectName(QStringLiteral("directoryBox"));
    m_sizeField->setObjectName(QStringLiteral("sizeField"));
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceButton->setObjectName(QStringLiteral("replaceButton"));
    m_backupOriginal->setObjectName(QStringLiteral("backupOriginal"));
    m_overwriteBackup->setObjectName(QStringLiteral("overwriteBackup"));
    m_results->setObjectName(QStringLiteral("results"));
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    m_wholeWord->setObjectName(QStringLiteral("wholeWord"));
    m_references->setObjectName(QStringLiteral("references"));
    m_assignments->setObjectName(QStringLiteral("assignments"));
    searchTermLabel->setObjectName(QStringLiteral("searchTermLabel"));

    // Keys that a field of the search tab leaves unhandled travel up to the tab, so eventFilter
    // sees Escape there without being installed on each field.
    m_searchTab->installEventFilter(this);
    m_results->installEventFilter(this);
    m_replaceField->installEventFilter(this);
}

QString SourceBrowser::choiceLabel(DirectoryChoice key) const {
    return directoryChoices.value(key);
}

bool SourceBrowser::isChoiceLabel(const QString& text) const {
    for (const QString& label : directoryChoices)
        if (label == text) return true;
    return false;
}

// For callers that bring a finished set of options. The boxes and check boxes of the form are
// neither read nor changed, and the term does not enter the history.
void SourceBrowser::search(const SearchRequest& request) {
    SourceBrowser& browser = instance();
    browser.prepareRequest(request);
    browser.launchSearch();
}

void SourceBrowser::showUsages(QsciScintilla* editor, const QString& path,
                               const QVector<SymbolUsage>& usages) {
    if (!editor || usages.isEmpty()) return;
    SourceBrowser& browser = instance();
    showBrowser(false);
    browser.clearSearch();
    const QString filePath = nativeFilePath(path);
    // Null for the first usage; what addMatchItem returns goes into the next call, so the usages
    // gather below one file row.
    QTreeWidgetItem* fileItem = nullptr;
    for (const SymbolUsage& usage : usages) {
        const int line = usage.startLine - 1;
        const int lineStart = int(editor->positionFromLineIndex(line, 0));
        const int upStart = int(editor->positionFromLineIndex(std::max(line - 4, 0), 0));
        const int start =
            int(editor->positionFromLineIndex(line, std::max(usage.startColumn - 1, 0)));
        const int end =
            int(editor->positionFromLineIndex(usage.endLine - 1, std::max(usage.endColumn - 1, 0)));
        // openMatch reads this list by position, so the order must stay that of
        // SearchMatchData::strings(): index 0 is the line, 4 the column and 5 the length.
        const QStringList matchData{QString::number(line),
                                    QString::number(lineStart),
                                    QString::number(lineStart),
                                    QString::number(upStart),
                                    QString::number(usage.startColumn - 1),
                                    QString::number(end - start)};
        QString text = editor->text(line);
        // The editor's line comes with its line end. The line feed has to go first, since a
        // carriage return is the last character only after that: "x = 1;\r\n" becomes "x = 1;".
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
        fileItem = addMatchItem(fileItem, filePath, text, matchData);
    }
    browser.handleMatches(fileItem);
    browser.m_results->expandAll();
}

void SourceBrowser::showBrowser(bool useActiveWord) {
    SourceBrowser& browser = instance();
    if (useActiveWord) {
        browser.m_tabs->setCurrentIndex(0);
        // Has to run before the focus moves to the search box below, because the word comes from
        // the editor that has the focus now. A selection wins over the word at the cursor; with
        // neither, the box keeps its text.
        if (auto* editor = qobject_cast<AbstractQsciScintilla*>(QApplication::focusWidget())) {
            const QString text =
                editor->hasSelectedText() ? editor->selectedText() : editor->wordAtCursor(false);
            if (!text.isEmpty()) browser.m_searchBox->setCurrentText(text);
        }
    }
    for (QObject* object : registeredObjects()) {
        // The exact class name is compared, so an object of a subclass would be passed over.
        if (qstrcmp(object->metaObject()->className(), "EditorWindow") != 0) continue;
        if (auto* page = dynamic_cast<IOrvikPage*>(object)) page->activatePageMode();
    }
    // When docked, the window sits inside a parent, and it is the parent that must be shown;
    // undocked, the window itself is the host. hideBrowser chooses in the same way.
    QWidget* host = browser.m_window->parentWidget() ? browser.m_window->parentWidget()
                                                     : browser.m_window.data();
    host->show();
    // Raised from the event loop, after the current call has finished showing and focusing. With
    // the host as context, the call is dropped if the host is destroyed first.
    QTimer::singleShot(0, host, &QWidget::raise);
    browser.m_searchBox->setFocus();
    browser.m_searchBox->lineEdit()->selectAll();
}

void SourceBrowser::hideBrowser() {
    SourceBrowser& browser = instance();
    QWidget* host = browser.m_window->parentWidget() ? browser.m_window->parentWidget()
                                                     : browser.m_window.data();
    host->hide();
}

void SourceBrowser::performSearch() {
    // Must come first: the steps below change the current entries of the boxes that this reads.
    collectRequest();
    // Taken from the box, because prepareRequest may have rewritten m_request.searchTerm: a
    // whole-word search for foo holds "(\bfoo\b)" there.
    const QString term = m_searchBox->currentText();
    if (!term.isEmpty() &&
        m_searchBox->findText(term, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // New terms go in front, so the last entry is the one added longest ago. A term already
        // listed keeps its place.
        if (m_searchBox->count() >= maxBoxEntries)
            m_searchBox->removeItem(m_searchBox->count() - 1);
        m_searchBox->insertItem(0, term);
        m_searchBox->setCurrentIndex(0);
    }
    addDirectory(m_request.directories);
    const QString pattern = m_request.filePatterns;
    if (m_patternBox->findText(pattern, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // New patterns go to the end, so the entry right after the built-in ones is the oldest of
        // the user's. Removing index 0 instead would lose "*.*".
        if (m_patternBox->count() >= maxBoxEntries) m_patternBox->removeItem(builtInPatterns);
        m_patternBox->addItem(pattern);
        m_patternBox->setCurrentIndex(m_patternBox->count() - 1);
    }
    launchSearch();
}

void SourceBrowser::collectRequest() {
    SearchRequest request;
    request.filePatterns = m_patternBox->currentText();
    if (request.filePatterns.isEmpty()) request.filePatterns = QStringLiteral("*.*");
    bool ok = false;
    request.maxFileSizeMB = m_sizeField->text().toInt(&ok, 10);
    if (!ok) request.maxFileSizeMB = 0;
    QString directories = m_directoryBox->currentText();
    const QString paths = m_directoryBox->currentData().toString();
    // An editable box keeps its current index, and so its data, while other text is typed. The
    // data therefore counts only if its entry still reads like the text: with "Current Working
    // Directory" selected and /other typed over it, /other is searched.
    if (!paths.isEmpty()) {
        const int holder = m_directoryBox->findData(paths);
        if (holder >= 0 && m_directoryBox->itemText(holder) == directories) directories = paths;
    }
    if (directories.isEmpty()) {
        // An empty directory field means the working directory, whose path is the data of that
        // choice.
        directories =
            m_directoryBox->itemData(m_directoryBox->findText(choiceLabel(WorkingDirectoryChoice)))
                .toString();
    }
    request.searchTerm = m_searchBox->currentText();
    request.directories = directories;
    request.searchSubdirs = m_searchSubdirs->isChecked();
    request.matchCase = m_matchCase->isChecked();
    request.useRegex = m_useRegex->isChecked();
    request.wholeWord = m_wholeWord->isChecked();
    request.ignoreBinaries = m_ignoreBinaries->isChecked();
    request.expandResults = false;
    // The modes are bits and may be combined: both boxes ticked give 3, and prepareRequest then
    // adds the expressions of both.
    request.searchMode = (m_references->isChecked() ? ReferencesMode : 0) |
                         (m_assignments->isChecked() ? AssignmentsMode : 0);
    prepareRequest(request);
}

// Turns the options into what the worker needs: the expressions to match and a snapshot of the
// open documents. Expressions are appended to those the given request already carries.
void SourceBrowser::prepareRequest(const SearchRequest& given) {
    m_request = given;
    // The label keeps the term as typed, before it is wrapped below; searchFinished reads it for
    // its message.
    searchTermLabel->setText(given.searchTerm);
    // Qt 5.15 optimises every expression on its first use by itself; the
    // option that asked for it is deprecated and without effect.
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!m_request.matchCase) options |= QRegularExpression::CaseInsensitiveOption;
    const auto add = [&](const QString& pattern) {
        m_request.expressions.append(QRegularExpression(pattern, options));
    };
    // With neither whole word nor an occurrence mode, a regular expression is used as typed and a
    // plain term adds no expression.
    if (!m_request.wholeWord && m_request.searchMode == 0) {
        if (m_request.useRegex) add(m_request.searchTerm);
    } else {
        // A plain term is escaped before it is built into a pattern: a.b becomes "(\ba\.b\b)",
        // whose dot matches just a dot. A term that is a regular expression goes in unchanged.
        const QString t = m_request.useRegex ? m_request.searchTerm
                                             : QRegularExpression::escape(m_request.searchTerm);
        const QString T = QStringLiteral("(\\b") + t + QStringLiteral("\\b)");
        m_request.searchTerm = T;
        m_request.useRegex = true;
        if (m_request.searchMode == 0) add(T);
        if (m_request.searchMode & AssignmentsMode) {
            // Takes in the members and subscripts after the name, up to an equals sign that is not
            // doubled: "x.f[2] = 1" matches "x.f[2]", while "x == 1" does not match. The sign is
            // looked ahead at and stays out of the match.
            add(T + QStringLiteral("(?:[.\\w+]?(?:\\[.*?\\])?)*(?=\\s*=(?!=))"));
            // A name on a load line counts as assigned: in "load y x" a search for x matches from
            // the start of the line up to x.
            add(QStringLiteral("^load\\w?\\ .*") + T);
            // Covers a list of targets in braces, such as "{x, y} = f()". The last character class
            // rules out a comparison like "{x} == y".
            add(QStringLiteral("\\{[^\\}]*") + T + QStringLiteral("[^\\}]*\\}\\s*=[^=]"));
        }
        if (m_request.searchMode & ReferencesMode) {
            // The first branch matches a load line up to the name, then fails and skips that
            // stretch, so the second branch cannot find the name there. The second takes the name
            // unless an assignment follows: "x = 1" is left out, while "x == 1" and "x += 1" count
            // as references.
            add(QStringLiteral("^load\\w?\\ .*(?:\\b") + T + QStringLiteral("\\b)(*SKIP)(*F)|") +
                T + QStringLiteral("(?!(?:\\[.*?\\])?\\s*=(?!=)|[^=>!<\\/*\\-+]+=[^=])"));
            // In "a[x] = 1" the name x is read, yet the expression above rejects it because "] ="
            // follows. This one brings it back, matching from the bracket past the equals sign.
            add(QStringLiteral("\\[[^\\]]*") + T + QStringLiteral("[^\\]]*\\]\\s*=[^=]"));
        }
    }
    m_request.openFiles.clear();
    m_request.openFileTexts.clear();
    if (m_editor) {
        const PreferencesData& preferences = PreferencesData::instance();
        for (const QString& path : m_editor->openFilePaths()) {
            // A path that is open but has no source document is listed here and gets no text
            // below.
            m_request.openFiles.insert(path);
            if (QsciScintilla* document = m_editor->findSourceDocument(path))
                m_request.openFileTexts.insert(path, preferences.encode(document->text()));
        }
    }
}

// Looks for the path in the item data, not in the text. The folders of a choice, say "/a;/b" for
// the search paths, thus select that choice again and add no second entry. When the box is full,
// the user's oldest entry makes room.
void SourceBrowser::addDirectory(const QString& path) {
    if (isChoiceLabel(path)) return;
    int index = m_directoryBox->findData(path);
    if (index < 0) {
        if (m_directoryBox->count() >= maxBoxEntries)
            m_directoryBox->removeItem(builtInDirectories);
        m_directoryBox->addItem(path, path);
        index = m_directoryBox->count() - 1;
    }
    m_directoryBox->setCurrentIndex(index);
}

void SourceBrowser::launchSearch() {
    showBrowser(false);
    // clearSearch also zeroes the start time and empties the delegate's folders, so both are set
    // after it.
    clearSearch();
    // Stays in force until searchFinished enables the controls again, so the form cannot start a
    // second search meanwhile.
    setControlsEnabled(false);
    m_replaceButton->setEnabled(false);
    stopRequested = false;
    m_searchStartTime = nowSeconds();
    QStringList folders;
    for (const QString& entry : m_request.directories.split(QLatin1Char(';'))) {
        const QFileInfo info(entry.trimmed());
        // Entries that name single files give no folder. The folders are put in native form
        // because displayText compares them with the start of the rows' text.
        if (!entry.trimmed().isEmpty() && info.isDir())
            folders << nativeFilePath(QDir::cleanPath(info.absoluteFilePath()));
    }
    static_cast<ResultDelegate*>(m_resultDelegate)->setFolders(folders);
    emit requestSearch(m_request);
}

// Also serves the Clear button, which is disabled during a search, so a click there cannot reset
// the counters halfway.
void SourceBrowser::clearSearch() {
    m_results->clear();
    static_cast<ResultDelegate*>(m_resultDelegate)->setFolders({});
    m_replaceButton->setEnabled(false);
    matchCount = 0;
    fileCount = 0;
    m_searchStartTime = 0;
    emit statusChanged(QString());
    emit statusLabelOneChanged(QStringLiteral("Matches: 0"));
    emit statusLabelTwoChanged(QStringLiteral("Files: 0"));
}

// Asks the worker to stop and returns. The controls come back when the worker's end signal reaches
// searchFinished, and matches found until then still enter the tree.
void SourceBrowser::stopSearch() {
    stopRequested = true;
    m_worker->stopSearch();
}

void SourceBrowser::chooseDirectory() {
    const QString directory = QFileDialog::getExistingDirectory(
        nullptr, tr("Select Directory"), m_directoryBox->currentText(), QFileDialog::ShowDirsOnly);
    // Changes the edit text and leaves the list as it is; performSearch adds the folder to the
    // history when it is searched.
    if (!directory.isEmpty()) m_directoryBox->setCurrentText(directory);
}

void SourceBrowser::updateCurrentPath(QString path) {
    emit statusChanged(QStringLiteral("Searching ") + nativeFilePath(QDir::cleanPath(path)));
}

// To be called once per file item, since it adds to the totals and appends the count to the text:
// "a.m" with 3 matches becomes "a.m (3)". An item without matches still counts as a file.
void SourceBrowser::countResultItem(QTreeWidgetItem* item) {
    const int n = item->childCount();
    matchCount += n;
    emit statusLabelOneChanged(QStringLiteral("Matches: ") + QString::number(matchCount));
    if (n > 0) item->setText(0, item->text(0) + QStringLiteral(" (") + QString::number(n) + ')');
    ++fileCount;
    // The file label is renewed at every tenth file to save updates; searchFinished sends the
    // final number.
    if (fileCount % 10 == 0)
        emit statusLabelTwoChanged(QStringLiteral("Files: ") + QString::number(fileCount));
}

void SourceBrowser::handleMatches(QTreeWidgetItem* item) {
    if (!item) return;
    countResultItem(item);
    m_results->addTopLevelItem(item);
}

void SourceBrowser::handleMatchBatch() {
    if (!m_worker) return;
    // May come back empty, as when an earlier wake-up has already taken the items of this one.
    QList<QTreeWidgetItem*> items = m_worker->takeMatches();
    items.removeAll(nullptr);
    if (items.isEmpty()) return;
    // Done before the items enter the tree, where changing their text would make the view update
    // for each one.
    for (QTreeWidgetItem* item : items) countResultItem(item);
    // One insertion for the batch: the view lays out once.
    m_results->addTopLevelItems(items);
}

void SourceBrowser::searchFinished() {
    // The last batch, if its wake-up has not come before the end.
    handleMatchBatch();
    // More than a minute is given in minutes: 90 seconds end up as "1.500m".
    double elapsed = nowSeconds() - m_searchStartTime;
    QString unit = QStringLiteral("s");
    if (elapsed > 60) {
        elapsed /= 60;
        unit = QStringLiteral("m");
    }
    emit statusLabelTwoChanged(QStringLiteral("Files: ") + QString::number(fileCount));
    // Rows without children can be in the tree, so the number of rows does not tell whether there
    // is something to replace.
    bool anyMatch = false;
    for (int i = 0; i < m_results->topLevelItemCount() && !anyMatch; ++i)
        anyMatch = m_results->topLevelItem(i)->childCount() > 0;
    m_replaceButton->setEnabled(anyMatch);
    // collectRequest sets this to false, so it takes effect for requests that come through
    // search().
    if (m_request.expandResults) m_results->expandAll();
    // One pass over the markers: a search term that holds "%2" or "%3d" stays as it was typed.
    emit statusChanged(QStringLiteral("Search for '%1' found %2 matches in %3")
                           .arg(searchTermLabel->text(), QString::number(matchCount),
                                QString::number(elapsed, 'f', 3) + unit));
    setControlsEnabled(true);
}

// Stop is the reverse of the others. The Replace button is not listed because it depends on the
// matches: launchSearch disables it and searchFinished decides.
void SourceBrowser::setControlsEnabled(bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_searchBox, m_patternBox, m_directoryBox, m_matchCase, m_wholeWord, m_useRegex,
             m_searchSubdirs, m_ignoreBinaries, m_references, m_assignments, m_sizeField,
             m_replaceField, m_searchButton, m_clearButton})
        widget->setEnabled(enabled);
    m_stopButton->setEnabled(!enabled);
}

void SourceBrowser::updateSearchDirLabels(QString text) {
    // A choice shows the folders behind its label, other text shows itself, one folder per line:
    // "/a;/b" gives two lines.
    QString tip = isChoiceLabel(text) ? m_directoryBox->currentData().toString() : text;
    m_directoryBox->setToolTip(tip.replace(QLatin1Char(';'), QLatin1Char('\n')));
}

QString SourceBrowser::resultFilePath(QTreeWidgetItem* item) const {
    if (!item) return QString();
    // The tool tip holds the path as it was found; the text carries the
    // match count, and a path may itself hold " (".
    QTreeWidgetItem* fileItem = item->parent() ? item->parent() : item;
    return fileItem->toolTip(0);
}

void SourceBrowser::openMatch(QTreeWidgetItem* item) {
    if (!item || !m_editor) return;
    const QString path = resultFilePath(item);
    if (!item->parent()) {
        m_editor->open(path, true);
        return;
    }
    // For a lazy SearchMatchItem this list is made from its numbers now. value() gives an empty
    // string for a missing entry, which reads as 0.
    const QStringList matchData = item->data(0, Qt::UserRole).toStringList();
    // A file that is already open is brought to the front; open() is the fallback when that gives
    // no document.
    QsciScintilla* document = m_editor->setActiveFile(path);
    if (!document) document = m_editor->open(path, true);
    if (!document) return;
    const int line = matchData.value(0).toInt();
    const int column = matchData.value(4).toInt();
    const int length = matchData.value(5).toInt();
    m_editor->gotoActiveLine(line + 1);
    if (QsciScintilla* active = m_editor->activeDocument())
        active->setSelection(line, column, line, column + length);
}

// Copies the state downwards, from a file to its matches. A match row has no children, so a click
// on it changes neither its file nor its neighbours.
void SourceBrowser::updateCheckState(QTreeWidgetItem* item) {
    if (!item) return;
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setCheckState(0, item->checkState(0));
}

void SourceBrowser::handleResultsContextMenu(QPoint point) {
    m_resultsMenu->exec(m_results->mapToGlobal(point));
}

void SourceBrowser::expandResultItem() {
    for (int i = 0; i < m_results->topLevelItemCount(); ++i)
        m_results->topLevelItem(i)->setExpanded(true);
}

void SourceBrowser::collapseResultItem() {
    for (int i = 0; i < m_results->topLevelItemCount(); ++i)
        m_results->topLevelItem(i)->setExpanded(false);
}

void SourceBrowser::checkAllResults() {
    for (int i = 0; i < m_results->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = m_results->topLevelItem(i);
        // A file row without matches has nothing to tick and is left as it is.
        if (file->childCount() == 0) continue;
        file->setCheckState(0, Qt::Checked);
        updateCheckState(file);
        // Delivers pending events, batches of matches and clicks among them, so the tree may
        // change during this call. The loop reads the row count anew each time and carries no item
        // pointer over into the next round.
        QCoreApplication::processEvents();
    }
}

void SourceBrowser::uncheckAllResults() {
    for (int i = 0; i < m_results->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = m_results->topLevelItem(i);
        if (file->childCount() == 0) continue;
        file->setCheckState(0, Qt::Unchecked);
        updateCheckState(file);
        QCoreApplication::processEvents();
    }
}

void SourceBrowser::showDirToolTip(QString text) {
    QToolTip::showText(QCursor::pos(), text);
}

void SourceBrowser::readSettings() {
    QSettings settings;
    m_searchBox->addItems(settings.value(settingsKey("SearchTerms")).toStringList());
    m_patternBox->addItems(settings.value(settingsKey("FilePatterns")).toStringList());
    for (const QString& directory : settings.value(settingsKey("Directories")).toStringList())
        addDirectory(directory);
    // The saved indexes are applied after the lists are filled, as addDirectory selects each entry
    // it adds. One that no longer fits its list is ignored.
    const int termIndex = settings.value(settingsKey("SearchTermsIndex"), 0).toInt();
    if (termIndex < m_searchBox->count()) m_searchBox->setCurrentIndex(termIndex);
    const int patternIndex = settings.value(settingsKey("FilePatternsIndex"), 0).toInt();
    if (patternIndex < m_patternBox->count()) m_patternBox->setCurrentIndex(patternIndex);
    // The default of -1 stands for nothing stored and leads to the working directory choice.
    const int directoryIndex = settings.value(settingsKey("DirectoriesIndex"), -1).toInt();
    if (directoryIndex >= 0 && directoryIndex < m_directoryBox->count())
        m_directoryBox->setCurrentIndex(directoryIndex);
    else
        m_directoryBox->setCurrentIndex(
            m_directoryBox->findText(choiceLabel(WorkingDirectoryChoice)));
}

void SourceBrowser::writeSettings() {
    if (!m_searchBox) return;
    QSettings settings;
    QStringList terms, patterns, directories;
    for (int i = 0; i < m_searchBox->count(); ++i) terms << m_searchBox->itemText(i);
    // The built-in entries are left out because buildUi adds them at every start; stored, they
    // would appear twice. The indexes below still count them: pattern index 3 is the user's second
    // pattern.
    for (int i = builtInPatterns; i < m_patternBox->count(); ++i)
        patterns << m_patternBox->itemText(i);
    for (int i = builtInDirectories; i < m_directoryBox->count(); ++i)
        directories << m_directoryBox->itemText(i);
    settings.setValue(settingsKey("SearchTerms"), terms);
    settings.setValue(settingsKey("SearchTermsIndex"), m_searchBox->currentIndex());
    settings.setValue(settingsKey("FilePatterns"), patterns);
    settings.setValue(settingsKey("FilePatternsIndex"), m_patternBox->currentIndex());
    settings.setValue(settingsKey("Directories"), directories);
    settings.setValue(settingsKey("DirectoriesIndex"), m_directoryBox->currentIndex());
    settings.sync();
}

void SourceBrowser::updateLibraryDirectoryPaths() {
    OVLibUtil* libraries = OVLibUtil::instance();
    if (!libraries) return;
    QStringList paths{libraries->libraryDirectory()};
    paths << libraries->libraryPaths() << libraries->sourcePaths();
    // Empty paths would leave stray separators in the joined list. If nothing remains,
    // setDirectoryChoicePaths ignores the empty string and the choice keeps its earlier folders.
    paths.removeAll(QString());
    setDirectoryChoicePaths(SearchPathsChoice, paths.join(QLatin1Char(';')));
}

void SourceBrowser::setDirectoryChoicePaths(DirectoryChoice key, const QString& paths) {
    const QString label = choiceLabel(key);
    // The box is null once the window is gone, while the library and working directory notices can
    // still arrive.
    if (label.isEmpty() || paths.isEmpty() || !m_directoryBox) return;
    const int index = m_directoryBox->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || m_directoryBox->itemData(index).toString() == paths) return;
    m_directoryBox->setItemData(index, paths);
    // The entry's text stays the same, so the tool tip, which shows the folders behind it, is
    // renewed here.
    if (index == m_directoryBox->currentIndex()) updateSearchDirLabels(label);
}

// Acts on Return and Escape and then passes the event on, so the watched widget still gets its
// key.
bool SourceBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The current item may be a file, a match or null; openMatch handles the three cases.
        if (watched == m_results)
            openMatch(m_results->currentItem());
        else if (watched == m_replaceField && m_replaceButton->isEnabled())
            m_replaceButton->click();
    } else if (key == Qt::Key_Escape) {
        // Escape returns the focus to the active document; with no document to go to, the browser
        // is hidden.
        QsciScintilla* active = m_editor ? m_editor->activeDocument() : nullptr;
        if (active)
            active->setFocus(Qt::OtherFocusReason);
        else
            hideBrowser();
    }
    return QObject::eventFilter(watched, event);
}
