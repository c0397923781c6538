/*
 * Runs profrun as a child process and shows the JSON profile it writes in a flat table and a call
 * tree. Control passes from startProfiling through the process signals to onProcessFinished, which
 * sorts out the failures and hands a good profile to loadResults. Both models then point into the
 * one ProfileData held here, so they have to be cleared before it is cleared or freed. Each view
 * sits on a proxy, and its indexes are mapped back to the source model before a double click is
 * turned into a source position.
 */
#include "profiler/profilerwidget.h"

#include "common/idehelpers.h"
#include "profiler/profiledata.h"
#include "profiler/profilerlinemodel.h"
#include "profiler/profilerroles.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilertreeproxy.h"
#include "profiler/timebardelegate.h"

#include "canvasbase/iconfactory.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kStatusErrorIcon = 88;
constexpr int kStopIcon = 4;
constexpr int kRunIcon = 8;

// Rows that a finished run opens in the call tree at most: the tree of a
// few procedures calling one another has more rows than memory holds.
constexpr int kExpandedRows = 1000;

// Opens the tree level by level while the rows it shows stay within the
// budget, so a small profile shows whole.
void expandWithin(QTreeView* view, int budget) {
    // Works breadth first, and the first node whose rows would pass the budget ends the whole
    // walk, even if a later sibling would fit. With a budget of 1000, 10 top rows of 60 children
    // each give 610 rows; if each of those 600 has 50 children, seven more open (960) and the
    // eighth stops it at 1010.
    QAbstractItemModel* model = view->model();
    QVector<QModelIndex> level;
    for (int r = 0; r < model->rowCount(); ++r) level.append(model->index(r, 0));
    int shown = level.size();
    while (!level.isEmpty()) {
        QVector<QModelIndex> next;
        for (const QModelIndex& index : level) {
            // Asking for the count is what makes the callees of a node, so the walk must stay
            // bounded like the expansion itself.
            const int rows = model->rowCount(index);
            if (rows == 0) continue;
            if (shown + rows > budget) return;
            view->expand(index);
            shown += rows;
            for (int r = 0; r < rows; ++r) next.append(model->index(r, 0, index));
        }
        level = next;
    }
}

void setUpView(QAbstractItemView* view, QWidget* filterOwner, TimeBarDelegate* delegate) {
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport, not the view, receives the mouse moves that ProfilerWidget::eventFilter turns
    // into a cursor shape.
    view->viewport()->installEventFilter(filterOwner);
    // Without tracking, moves arrive only while a button is held down, and the cursor would not
    // follow the pointer over the rows.
    view->setMouseTracking(true);
    // The view does not take ownership of the delegate; the callers give it the widget as its
    // parent.
    view->setItemDelegateForColumn(5, delegate);
}

// Filter and view come without a parent; the layout hands them to the page, and the tab widget
// takes the page in turn.
QWidget* filteredPage(QLineEdit* filter, QWidget* view) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(filter);
    layout->addWidget(view);
    return page;
}

} // namespace

ProfilerWidget::ProfilerWidget(QWidget* parent)
    : QWidget(parent), profileData(std::make_unique<ProfileData>()) {
    buildLayout();
}

// The members, profileData among them, are destroyed before QWidget deletes its children, so the
// models outlive the data by a moment and have to let go of it here.
ProfilerWidget::~ProfilerWidget() {
    if (process) {
        // The end of a run killed here reports to nobody.
        process->disconnect(this);
        // The wait gives the killed process up to three seconds to end before the QProcess itself
        // is deleted as a child.
        if (isRunning()) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    // The models point into the data.
    treeModel->clear();
    lineModel->clear();
}

void ProfilerWidget::buildLayout() {
    errorIcon = new QLabel;
    errorIcon->setPixmap(IconFactory::icon(kStatusErrorIcon).pixmap(16, 16));
    errorIcon->setToolTip(tr("Errors occurred during profiling"));
    errorIcon->hide();
    summaryLabel = new QLabel(tr("No profiling data"));
    summaryLabel->setStyleSheet(
        QStringLiteral("QLabel { padding: 4px; background-color: palette(window); }"));
    summaryLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stopButton = new QToolButton;
    stopButton->setIcon(IconFactory::icon(kStopIcon));
    stopButton->setToolTip(tr("Stop Profiling"));
    stopButton->setAutoRaise(true);
    // Starts disabled, since nothing runs yet; from the first run on updateButtons keeps this
    // button and profileButton opposite.
    stopButton->setEnabled(false);
    runMenu = new QMenu(this);
    profileButton = new QToolButton;
    profileButton->setIcon(IconFactory::icon(kRunIcon));
    profileButton->setAutoRaise(true);
    profileButton->setMenu(runMenu);
    // A click on the button itself goes to onRerunClicked, while its arrow opens runMenu to choose
    // a file.
    profileButton->setPopupMode(QToolButton::MenuButtonPopup);
    profileButton->setToolTip(
        tr("Profile Main File (%1)")
            .arg(keySequenceText(QStringLiteral("Shift+F5"), QKeySequence::NativeText)));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(errorIcon);
    row->addWidget(summaryLabel, 1);
    row->addWidget(stopButton);
    row->addWidget(profileButton);

    fileFilterEdit = new QLineEdit;
    fileFilterEdit->setPlaceholderText(tr("Filter by file..."));
    fileFilterEdit->setClearButtonEnabled(true);
    hotSpotsView = new QTableView;
    lineModel = new ProfilerLineModel(this);
    hotSpotsProxy = new QSortFilterProxyModel(this);
    hotSpotsProxy->setFilterKeyColumn(0);
    hotSpotsProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting compares the values under SortKeyRole instead of the default display text, by which
    // "10" would come before "9".
    hotSpotsProxy->setSortRole(SortKeyRole);
    hotSpotsProxy->setSourceModel(lineModel);
    hotSpotsView->setModel(hotSpotsProxy);
    setUpView(hotSpotsView, this, new TimeBarDelegate(this));
    hotSpotsView->setSortingEnabled(true);
    hotSpotsView->horizontalHeader()->setStretchLastSection(true);
    hotSpotsView->verticalHeader()->hide();
    // Columns are given by their position in the line model, so moving one there means changing
    // this number, and the delegate's column in setUpView too.
    hotSpotsView->sortByColumn(3, Qt::DescendingOrder);

    procedureFilterEdit = new QLineEdit;
    procedureFilterEdit->setPlaceholderText(tr("Filter procedures..."));
    procedureFilterEdit->setClearButtonEnabled(true);
    callTreeView = new QTreeView;
    treeModel = new ProfilerTreeModel(this);
    // Every procedure that the summary counts has its rows: no call is left
    // out for its small share of the run.
    treeModel->setMinimumPercent(0);
    callTreeProxy = new ProfilerTreeProxy(this);
    callTreeProxy->setSourceModel(treeModel);
    callTreeView->setModel(callTreeProxy);
    setUpView(callTreeView, this, new TimeBarDelegate(this));
    callTreeView->setSortingEnabled(true);
    callTreeView->header()->setStretchLastSection(true);
    callTreeView->setRootIsDecorated(true);
    // A double click goes to the source through onTreeDoubleClicked; were it also to expand the
    // row, one gesture would do two things.
    callTreeView->setExpandsOnDoubleClick(false);
    callTreeView->sortByColumn(2, Qt::DescendingOrder);

    outputPane = new QPlainTextEdit;
    outputPane->setReadOnly(true);
    outputPane->setLineWrapMode(QPlainTextEdit::NoWrap);
    outputPane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Past 20000 lines the oldest are dropped from the top, which bounds the memory a talkative
    // program can take.
    outputPane->setMaximumBlockCount(20000);

    tabs = new QTabWidget;
    // The order matters: onProcessFinished opens the first page by its index, 0.
    tabs->addTab(filteredPage(fileFilterEdit, hotSpotsView), tr("Hot Spots"));
    tabs->addTab(filteredPage(procedureFilterEdit, callTreeView), tr("Call Tree"));
    tabs->addTab(outputPane, tr("Output"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(tabs);

    connect(stopButton, &QToolButton::clicked, this, &ProfilerWidget::onStopClicked);
    connect(profileButton, &QToolButton::clicked, this, &ProfilerWidget::onRerunClicked);
    connect(runMenu, &QMenu::aboutToShow, this, &ProfilerWidget::onRunMenuAboutToShow);
    connect(runMenu, &QMenu::triggered, this, &ProfilerWidget::onRunMenuTriggered);
    connect(fileFilterEdit, &QLineEdit::textChanged, this,
            &ProfilerWidget::onHotSpotsFilterChanged);
    connect(procedureFilterEdit, &QLineEdit::textChanged, this,
            &ProfilerWidget::onTreeFilterChanged);
    connect(hotSpotsView, &QAbstractItemView::doubleClicked, this,
            &ProfilerWidget::onHotSpotsDoubleClicked);
    connect(callTreeView, &QAbstractItemView::doubleClicked, this,
            &ProfilerWidget::onTreeDoubleClicked);
}

// The QProcess object stays after its run ends, so its existence alone says nothing. A process
// that is still starting counts as running.
bool ProfilerWidget::isRunning() const {
    return process && process->state() != QProcess::NotRunning;
}

// Only reports. Removing the files of the run and refreshing the buttons is left to the callers,
// which differ in what they keep.
void ProfilerWidget::fail(const QString& message) {
    summaryLabel->setText(message);
    emit profilingError(message);
}

void ProfilerWidget::startProfiling(const QString& programFile, const QString& profrunPath,
                                    const QString& workingDirectory) {
    if (isRunning()) return;
    clearResults();

    // A private directory of this run: no other user can plant or swap the
    // profile that is then read and deleted.
    QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/orvikprof_XXXXXX"));
    // The QTemporaryDir is local and would otherwise delete the directory on return, before
    // profrun has written to it. From here on removeProfile and dropEmptyDirectory do the cleaning
    // up.
    directory.setAutoRemove(false);
    jsonDirectory = directory.isValid() ? directory.path() : QString();
    // An empty path marks a directory that could not be made, and the run is refused further down.
    jsonPath = jsonDirectory.isEmpty() ? QString()
                                       : jsonDirectory + QStringLiteral("/orvikprof_") +
                                             QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                             QStringLiteral(".json");

    // The isRunning check above guarantees that this one has ended. A new object starts with empty
    // output buffers, and its signals are connected afresh.
    delete process;
    process = new QProcess(this);
    if (!workingDirectory.isEmpty()) process->setWorkingDirectory(workingDirectory);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &ProfilerWidget::onProcessFinished);
    connect(process, &QProcess::errorOccurred, this, &ProfilerWidget::onProcessError);
    connect(process, &QProcess::readyReadStandardOutput, this,
            &ProfilerWidget::onProcessReadyReadStdout);
    // Standard output is streamed as it comes, while the error output waits in its own buffer
    // until onProcessFinished takes it whole.
    process->setProcessChannelMode(QProcess::SeparateChannels);

    // The run's directory exists by now, so this way out has to remove it again.
    if (!QFileInfo::exists(profrunPath)) {
        removeProfile();
        fail(tr("profrun not found at: %1").arg(profrunPath));
        updateButtons();
        return;
    }
    if (jsonPath.isEmpty()) {
        fail(tr("Failed to start profrun process"));
        updateButtons();
        return;
    }
    const QStringList arguments{QStringLiteral("-b"), QStringLiteral("-profile-json"), jsonPath,
                                programFile};
    summaryLabel->setText(tr("Profiling: %1").arg(programFile));
    tabs->setCurrentWidget(outputPane);
    // Goes out before the start is attempted, so a start that fails is announced by it as well and
    // then followed by profilingError.
    emit profilingStarted();
    process->start(profrunPath, arguments, QIODevice::ReadWrite);
    // Blocks for five seconds at most, so that updateButtons below sees the state of a process
    // that has started.
    if (!process->waitForStarted(5000)) {
        fail(tr("Failed to start profrun process"));
        removeProfile();
    }
    updateButtons();
}

void ProfilerWidget::appendOutput(const QString& text) {
    if (text.isEmpty()) return;
    // The user may have put the cursor anywhere in the pane, and text is inserted at the cursor.
    // insertPlainText adds no line break, so a line that arrives as "12 ro" and "ws" still reads
    // "12 rows".
    outputPane->moveCursor(QTextCursor::End);
    outputPane->insertPlainText(text);
    // Scrolls the pane along with the newest output.
    outputPane->moveCursor(QTextCursor::End);
}

void ProfilerWidget::onProcessReadyReadStdout() {
    if (!process) return;
    appendOutput(QString::fromUtf8(process->readAllStandardOutput()));
}

QStringList ProfilerWidget::extractErrors(const QString& text) {
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Trimming drops indentation and a trailing carriage return, so "  error G1: text\r" is
        // kept as "error G1: text". Lines without one of the two prefixes are left out.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("error G")) ||
            line.startsWith(QLatin1String("warning G")))
            lines << line;
    }
    return lines;
}

void ProfilerWidget::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    // Takes what arrived after the last readyRead signal, so that the error sections below come
    // after all of the program's output.
    appendOutput(QString::fromUtf8(process->readAllStandardOutput()));
    const QString stderrText = QString::fromUtf8(process->readAllStandardError()).trimmed();
    errorLines = extractErrors(stderrText);
    if (!errorLines.isEmpty())
        appendOutput(QStringLiteral("\n--- Errors ---\n") + errorLines.join(QLatin1Char('\n')) +
                     QLatin1Char('\n'));
    // The process already counts as not running when finished is emitted, so this enables
    // profileButton again on every path below.
    updateButtons();

    if (exitStatus == QProcess::CrashExit) {
        dropEmptyDirectory();
        emit profilingError(tr("Profiler process crashed"));
        summaryLabel->setText(tr("Profiling failed: process crashed"));
        return;
    }
    if (exitCode != 0) {
        QString message = tr("Profiling failed (exit code %1)").arg(exitCode);
        if (!errorLines.isEmpty()) {
            // A recognised line beats the raw error output. Without one, exit code 2 and the error
            // output "Banner", "no table" give "Profiling failed (exit code 2): no table".
            message += QStringLiteral(": ") + errorLines.first();
        } else if (!stderrText.isEmpty()) {
            // The program's own reason comes last: its banner and the
            // warnings of the libraries it starts come first.
            QString last = stderrText.section(QLatin1Char('\n'), -1).trimmed();
            // The message goes into the one-line summary, so at most 100 characters and the three
            // dots are shown.
            if (last.size() > 100) last = last.left(100) + QStringLiteral("...");
            message += QStringLiteral(": ") + last;
            // The whole error output stays on the Output page for a look.
            appendOutput(QStringLiteral("\n--- Error output ---\n") + stderrText +
                         QLatin1Char('\n'));
        }
        dropEmptyDirectory();
        fail(message);
        return;
    }
    const QFileInfo info(jsonPath);
    if (!info.exists()) {
        dropEmptyDirectory();
        fail(tr("Profile output file not created. Check that profrun ran correctly."));
        return;
    }
    // Only a plain file is judged by its size; anything else at the path is left to loadFromFile.
    if (info.isFile() && !info.isSymLink() && info.size() == 0) {
        fail(tr("Profile output file is empty. No profiling data collected."));
        removeProfile();
        return;
    }
    // A profile that does not load stays on disk, and loadResults has already reported why;
    // profilingFinished is then not emitted.
    if (!loadResults(jsonPath)) return;
    removeProfile();
    // With errors or warnings collected the Output page stays in front, where they have just been
    // appended.
    if (errorLines.isEmpty()) tabs->setCurrentIndex(0);
    emit profilingFinished();
}

void ProfilerWidget::dropEmptyDirectory() {
    // Only an empty one: a profile left behind stays for a look.
    if (!jsonDirectory.isEmpty()) QDir().rmdir(jsonDirectory);
}

void ProfilerWidget::removeProfile() {
    // The file goes first, because rmdir works only on an empty directory. jsonPath keeps its
    // value, so profilePath still names the last run's file.
    if (!jsonPath.isEmpty()) QFile::remove(jsonPath);
    if (!jsonDirectory.isEmpty()) QDir().rmdir(jsonDirectory);
}

bool ProfilerWidget::loadResults(const QString& path) {
    // In a run the models were emptied by clearResults at the start, so loading replaces no
    // records that they still point to.
    if (!profileData->loadFromFile(path)) {
        const QString message = profileData->errorString().isEmpty()
                                    ? tr("Failed to load profiling results")
                                    : profileData->errorString();
        fail(message);
        return false;
    }
    lineModel->setProfileData(profileData.get());
    treeModel->setProfileData(profileData.get());
    updateSummary();
    hotSpotsView->resizeColumnsToContents();
    for (int c = 0; c < callTreeProxy->columnCount(); ++c) callTreeView->resizeColumnToContents(c);
    // Comes after setProfileData, since the walk reads the rows of the new tree through the proxy.
    expandWithin(callTreeView, kExpandedRows);
    return true;
}

void ProfilerWidget::updateSummary() {
    const ProfileData& d = *profileData;
    // A profile without a duration shows 0 % instead of dividing by zero. For 2500 ms with 50 ms
    // of overhead the text has "2.50s" and "50.0ms (2.0%)".
    const double overheadPercent =
        d.duration_ms > 0 ? d.profiler_overhead_ms / d.duration_ms * 100 : 0;
    QString text = tr("Total: %1s | Procedures: %2 | Lines: %3 | Overhead: %4ms (%5%)")
                       .arg(QString::number(d.duration_ms / 1000, 'f', 2))
                       .arg(d.unique_procs)
                       .arg(d.unique_lines)
                       .arg(QString::number(d.profiler_overhead_ms, 'f', 1))
                       .arg(QString::number(overheadPercent, 'f', 1));
    if (!errorLines.isEmpty()) {
        // The count includes the lines with the warning prefix, as extractErrors collects both
        // kinds in one list.
        text += tr(" | %n error(s)", nullptr, errorLines.size());
        errorIcon->show();
        const QString tip = errorLines.join(QLatin1Char('\n'));
        errorIcon->setToolTip(tip);
        summaryLabel->setToolTip(tip);
    } else {
        errorIcon->hide();
        summaryLabel->setToolTip(QString());
    }
    summaryLabel->setText(text);
}

void ProfilerWidget::clearResults() {
    // Models before data: they hold pointers into the records that profileData->clear() drops.
    treeModel->clear();
    lineModel->clear();
    profileData->clear();
    summaryLabel->setText(tr("No profiling data"));
    summaryLabel->setToolTip(QString());
    errorIcon->hide();
    errorLines.clear();
    outputPane->clear();
    // Emptying a filter that has text emits textChanged, which resets its proxy too, so the next
    // profile starts unfiltered.
    fileFilterEdit->clear();
    procedureFilterEdit->clear();
}

// A process that fails to start never emits finished, so the buttons have to be refreshed here as
// well.
void ProfilerWidget::onProcessError(QProcess::ProcessError error) {
    QString message;
    switch (error) {
    case QProcess::FailedToStart:
        message = tr("Failed to start profiler (profrun not found?)");
        break;
    case QProcess::Crashed:
        message = tr("Profiler process crashed");
        break;
    case QProcess::Timedout:
        message = tr("Profiler process timed out");
        break;
    default:
        message = tr("Profiler process error");
        break;
    }
    fail(message);
    updateButtons();
}

void ProfilerWidget::updateButtons() {
    // Asks the process rather than keeping a flag, so a call at any moment gives the right state.
    const bool running = isRunning();
    stopButton->setEnabled(running);
    profileButton->setEnabled(!running);
}

void ProfilerWidget::onStopClicked() {
    if (!isRunning()) return;
    process->kill();
    // Blocks for up to three seconds. The finished signal is delivered within the wait, so
    // onProcessFinished does the reporting and resets the buttons.
    process->waitForFinished(3000);
}

void ProfilerWidget::onHotSpotsFilterChanged(const QString& text) {
    // A fixed string is matched literally: a dot or a bracket in a file name has no special
    // meaning.
    hotSpotsProxy->setFilterFixedString(text);
}

void ProfilerWidget::onTreeFilterChanged(const QString& text) {
    callTreeProxy->setProcedureFilter(text);
}

void ProfilerWidget::navigate(const QModelIndex& source) {
    // A row without a path or with a line of 0 leads nowhere and is passed over silently. An
    // invalid index gives the same empty values.
    const QString path = source.data(FilePathRole).toString();
    const int line = source.data(LineNumberRole).toInt();
    if (!path.isEmpty() && line > 0) emit navigateToSource(path, line);
}

void ProfilerWidget::onHotSpotsDoubleClicked(const QModelIndex& index) {
    // The view hands out indexes of the proxy, whose row numbers follow the current sorting and
    // filter, not the model's order.
    navigate(hotSpotsProxy->mapToSource(index));
}

void ProfilerWidget::onTreeDoubleClicked(const QModelIndex& index) {
    navigate(callTreeProxy->mapToSource(index));
}

void ProfilerWidget::onRerunClicked() {
    // The empty path asks for the host's main file; onRunMenuTriggered never sends one, so the two
    // requests stay distinct.
    emit profileRequested(QString());
}

void ProfilerWidget::onRunMenuAboutToShow() {
    // The menu is filled anew at each opening by whoever handles runMenuAboutToShow. That has to
    // happen during the emit, before the menu appears, and each action must carry its file path as
    // data.
    runMenu->clear();
    emit runMenuAboutToShow(runMenu);
}

void ProfilerWidget::onRunMenuTriggered(QAction* action) {
    const QString file = action ? action->data().toString() : QString();
    // An action without a path, such as a plain heading, requests nothing.
    if (!file.isEmpty()) emit profileRequested(file);
}

bool ProfilerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        QWidget* viewport = nullptr;
        bool pointing = false;
        if (watched == hotSpotsView->viewport()) {
            viewport = hotSpotsView->viewport();
            // Both the event position and indexAt use viewport coordinates, so no mapping is
            // needed. Over the empty area below the rows the index is invalid and the arrow
            // returns.
            const QModelIndex index = hotSpotsView->indexAt(move->pos());
            pointing = index.isValid() && !index.data(NoSourceRole).toBool();
        } else if (watched == callTreeView->viewport()) {
            viewport = callTreeView->viewport();
            const QModelIndex index = callTreeView->indexAt(move->pos());
            pointing = index.isValid() && !index.data(NoSourceRole).toBool();
        }
        if (viewport) {
            const Qt::CursorShape shape = pointing ? Qt::PointingHandCursor : Qt::ArrowCursor;
            // Moves come in quick succession; the cursor is set only when its shape changes.
            if (viewport->cursor().shape() != shape) viewport->setCursor(shape);
        }
    }
    // The event is only observed: passing it on lets the views go on with their own hovering and
    // selecting.
    return QWidget::eventFilter(watched, event);
}
