/*
 * Turns typing in the locate field into a completer popup, and a chosen row into an openFile
 * signal. Keys that produce text, and a gain of focus, lead to updateCompletion, which passes the
 * text to the completer, picks the current row and shows the popup. Activating a row runs
 * insertCompletion, which reads the path from the model and derives the action from its suffix.
 */
#include "projectview/projectviewfilter.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>

#include "common/idehelpers.h"
#include "import/importfiletypes.h"
#include "projectview/locatetreemodel.h"
#include "projectview/projectviewcompleter.h"

ProjectViewFilter::ProjectViewFilter() : m_completer(new ProjectViewCompleter(this)) {
    setPlaceholderText(
        tr("Type to locate (%1K)").arg(keyCodeText(Qt::CTRL, QKeySequence::NativeText)));
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &ProjectViewFilter::insertCompletion);
    qRegisterMetaType<ProjectViewFilter::CompleteAction>("ProjectViewFilter::CompleteAction");
    qRegisterMetaType<ProjectViewFilter::CompleteAction>("CompleteAction");
}

ProjectViewFilter::~ProjectViewFilter() {
    m_completer->popup()->hide();
}

// The order of the tests matters: "plot" and "ocg" win even if the import list holds them too.
// Only the part after the last dot counts, so "a.plot.OCG" gives RunAction.
ProjectViewFilter::CompleteAction ProjectViewFilter::actionForFile(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("plot")) return PlotAction;
    if (suffix == QLatin1String("ocg")) return RunAction;
    if (ImportFileTypes::extensions().contains(suffix)) return ImportAction;
    return OpenAction;
}

void ProjectViewFilter::setFocusFromShortcut() {
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void ProjectViewFilter::keyPressEvent(QKeyEvent* event) {
    if (m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The completer takes these.
            event->ignore();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
    if (!event->text().isEmpty())
        updateCompletion();
    else
        m_completer->popup()->hide();
}

void ProjectViewFilter::focusInEvent(QFocusEvent* event) {
    updateCompletion();
    QLineEdit::focusInEvent(event);
}

void ProjectViewFilter::updateCompletion() {
    const QString typed = text();
    // With an unchanged prefix, as when focus comes back, the current row is kept and the popup is
    // just shown again.
    if (typed != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(typed);
        QAbstractItemModel* matches = m_completer->completionModel();
        // Matches may lie anywhere in the path, so the first row whose name starts with the typed
        // text is preferred: for "ma", with "format.c" before "main.c", row 1 becomes current.
        // Without such a row it is row 0.
        int row = 0;
        for (int r = 0; r < matches->rowCount(); ++r) {
            if (matches->index(r, 0).data().toString().startsWith(typed, Qt::CaseInsensitive)) {
                row = r;
                break;
            }
        }
        m_completer->popup()->setCurrentIndex(matches->index(row, 0));
    }
    m_completer->complete();
}

void ProjectViewFilter::insertCompletion(const QModelIndex& index) {
    // Focus is given up before the signal, so that a receiver can focus something else and keep
    // it.
    clearFocus();
    const QModelIndex first = index.sibling(index.row(), 0);
    const QString path = first.data(LocateTreeModel::LocateFullPathRole).toString();
    emit openFile(path, actionForFile(path));
}
