// The library tool. Statements run synchronously in the main workspace on
// the GUI thread, under the wait cursor, with the engine's output routed to
// the command console; every path goes into a statement only in a form that
// the statement reads back as exactly that path.
#include "enorvik.h"
#include "lib_descriptor.h"
#include "uidebug/ide_session.h"
// The engine's headers use the word that Qt defines as a macro: they come
// before the Qt ones.
#include "projectview/ovlibutil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextCodec>
#include <QtGui/QCursor>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolTip>

#include <cstdlib>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "framework/version.h"
#include "preferences/preferencesdata.h"

namespace {

QString productTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR);
}

bool hasLineBreak(const QString& path) {
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

// A quoted argument of the `lib` statement, which reads \\ and \" as one
// backslash and one quote; refused (ok false) for a line break, which no
// statement carries.
QString libArgument(const QString& path, bool* ok) {
    // The callees below only ever clear the ok flag and never set it. A caller starts it at true
    // and may pass one flag through several calls: one refused name among them is enough to stop
    // the statement.
    if (hasLineBreak(path)) {
        *ok = false;
        return {};
    }
    QString escaped = path;
    // Backslashes are doubled before the quotes are escaped. For a"b this gives a\"b; in the other
    // order the backslash put before the quote would itself be doubled, and the quote would end
    // the argument early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A quoted name of the `library` statement, which splits its names at ","
// and ";" and only drops the quotes around them: a name holding a quote,
// either separator or a line break cannot be carried (ok false).
QString libraryArgument(const QString& path, bool* ok) {
    static const QRegularExpression unsafe(QStringLiteral("[\",;\\r\\n]"));
    // One such character anywhere refuses the name, since this statement has no escapes that could
    // carry it.
    if (path.contains(unsafe)) {
        *ok = false;
        return {};
    }
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The default and user indexes are the engine's own: the library statement
// adds them as its switches say, never from the list.
bool isStandardIndex(const QString& key) {
    // Only the end of the key counts, in any case of letters, whatever folder stands in front.
    return key.endsWith(QLatin1String("orvik.lco"), Qt::CaseInsensitive) ||
           key.endsWith(QLatin1String("user.lco"), Qt::CaseInsensitive);
}

// Narrower than isStandardIndex: the context menu uses it to withhold Unload and Delete from the
// default index, while the user index still gets them.
bool isDefaultIndex(const QString& file) {
    return file.toLower().endsWith(QLatin1String("orvik.lco"));
}

// A null or empty text gives an empty list. Empty parts inside a text are kept, so "a;;b" gives
// three entries, and whoever reads the lists has to pass over the empty one.
QStringList splitPathList(const char* text) {
    const QString list = QString::fromUtf8(text ? text : "");
    if (list.isEmpty()) return {};
    return list.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

} // namespace

// Built on the first call and destroyed at program exit; callers share the one object and must not
// delete it.
OVLibUtil* OVLibUtil::instance() {
    static OVLibUtil tool;
    return &tool;
}

OVLibUtil::OVLibUtil(QObject* parent) : QObject(parent) {
    // The bridge's run state decides whether library actions may run: any
    // mode but idle means a program is running in the main workspace.
    connect(CommandAction::instance(), &CommandAction::modeChanged, this,
            [this](CommandAction::OrvikMode mode) {
                actionsEnabled = mode == CommandAction::ModeIdle;
            });
    // An empty runner installs runEngineCommand, so m_runner can be called from here on.
    setCommandRunner({});
    const QString own = userLibraryDirectory();
    // The user's folder joins the session's library path before readSearchPaths below asks the
    // session for its lists. The session gets it with forward slashes and in the platform's file
    // name encoding.
    if (!own.isEmpty())
        ide_session_add_lib_path(CommandAction::instance()->ideSession(),
                                 QFile::encodeName(QDir::fromNativeSeparators(own)).constData());
    // Nobody can be connected to this object yet, so the libraryPathsUpdated sent here is not
    // heard; a widget has to read the lists itself once when it starts.
    readSearchPaths();
    LibrarySymbolSource::setInstance(this);
}

OVLibUtil::~OVLibUtil() {
    // Another source may have taken the place since; only this object's own registration is
    // withdrawn.
    if (LibrarySymbolSource::instance() == this) LibrarySymbolSource::setInstance(nullptr);
}

QString OVLibUtil::userLibraryDirectory() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return QString();
    return nativeFilePath(data + QStringLiteral("/orvik%1/lib").arg(orvik::VERSION_MAJOR));
}

QString OVLibUtil::newLibraryDirectory() {
    const QString own = userLibraryDirectory();
    // mkpath also succeeds when the folder is already there, so the home folder is reached only
    // when there is no data folder or the folder cannot be made.
    if (!own.isEmpty() && QDir().mkpath(own)) return own;
    return QDir::toNativeSeparators(QDir::homePath());
}

QString OVLibUtil::busyText() {
    return tr("This functionality is not available during program execution");
}

bool OVLibUtil::checkIdle() const {
    if (actionsEnabled) return true;
    QToolTip::showText(QCursor::pos(), busyText());
    return false;
}

void OVLibUtil::showCritical(const QString& text) const {
    QMessageBox::critical(nullptr, productTitle(), text, QMessageBox::Ok);
}

// The session fills the fixed buffer with the library directory and hands out the other two lists
// as strings of ";"-separated paths, which belong to this method and are freed below.
bool OVLibUtil::readSearchPaths() {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    char directory[IDE_PATH_SIZE] = {};
    char* extra = nullptr;
    char* sources = nullptr;
    ide_session_get_lib_paths(session, directory, &extra);
    ide_session_get_src_path(session, &sources);

    m_libraryDirectory = nativeFilePath(QString::fromUtf8(directory));
    QStringList paths = splitPathList(extra);
    // A library path named twice stays at its first place, so the order of the list is kept. The
    // source paths are taken over with their repeats.
    paths.removeDuplicates();
    m_libraryPaths.clear();
    for (const QString& path : paths) m_libraryPaths << nativeFilePath(path);
    m_sourcePaths.clear();
    for (const QString& path : splitPathList(sources)) m_sourcePaths << nativeFilePath(path);
    // The texts have been copied into the string lists by now. A list the session left null is
    // fine here too, as free ignores a null pointer.
    std::free(extra);
    std::free(sources);
    // Sent after all three lists are replaced, because a slot such as ProjectView's
    // updateLocateSourcePaths reads all of them at once.
    emit libraryPathsUpdated();
    return true;
}

bool OVLibUtil::refreshLibraries() {
    // Rebuilding the lists under a running program would change them
    // beneath it.
    if (!checkIdle()) return false;
    ide_session_refresh_paths(CommandAction::instance()->ideSession());
    return readSearchPaths();
}

// The answer is as old as the last refreshLibraryCache, and the path must be spelled as the cache
// key is.
bool OVLibUtil::isLibraryLoaded(const QString& library) const {
    return m_libraryCache.contains(library);
}

bool OVLibUtil::refreshLibraryCache(bool force) {
    EngineOutputGuard guard(false);
    double stamp = 0;
    ide_session_library_stamp(CommandAction::instance()->ideSession(), &stamp);
    // The stamp is only stored and compared, never calculated with, so an exact comparison of the
    // doubles is right here.
    if (!force && stamp == m_cacheStamp) return false;
    // Cleared before the workspace is asked: without a main workspace or a snapshot the cache ends
    // up empty instead of keeping libraries of an earlier state.
    m_libraryCache.clear();
    m_completionEntries.clear();
    WorkspaceHandle_struct* workspace = mainWorkspace();
    if (StructDefListRecord* snapshot =
            workspace ? struct_def_list_create(workspace->info) : nullptr) {
        // Symbols and completion names come from the same snapshot, so the two agree with each
        // other. The snapshot belongs to this method and is freed once both are built.
        m_libraryCache = librarySymbolMap(snapshot);
        m_completionEntries = libraryCompletions(snapshot);
        struct_def_list_record_free(snapshot);
    }
    m_cacheStamp = stamp;
    // A forced rebuild also renews the console's completion list, which
    // holds the library symbols.
    if (force)
        if (auto* page = findRegisteredObject<CommandPage>()) page->console()->updateApis();
    return true;
}

LibrarySymbolList OVLibUtil::librarySymbols(const QString& library, const QString& source) const {
    const auto entry = m_libraryCache.constFind(library);
    if (entry == m_libraryCache.constEnd()) return {};
    // A source the library does not have gives an empty list, just like an unknown library.
    return entry->value(source);
}

// A cached library answers from memory; for one that is not loaded the index file itself is read,
// so the tree can show its sources as well.
QStringList OVLibUtil::librarySources(const QString& library) const {
    const auto entry = m_libraryCache.constFind(library);
    if (entry != m_libraryCache.constEnd()) return entry->keys();
    return readLibrarySources(library);
}

QStringList OVLibUtil::readLibrarySources(const QString& indexFile) const {
    QFile file(indexFile);
    // Text mode turns CR LF into LF, so no carriage return sticks to the end of a captured source
    // name. A file that cannot be opened gives an empty list.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString text = PreferencesData::instance().defaultTextCodec()->toUnicode(file.readAll());
    // A source line neither opens a comment nor begins with a blank, "@" or
    // "*" (the index's symbol and comment lines).
    static const QRegularExpression sourceLine(QStringLiteral("^((?!\\/\\*)[^\\s@\\*].+?)$"),
                                               QRegularExpression::MultilineOption);
    // The pattern wants a first character and at least one more. "/p/a.src" is captured whole,
    // since no star follows its slash, while a line "  foo : proc" is passed over for its leading
    // blank.
    QStringList sources;
    auto matches = sourceLine.globalMatch(text);
    while (matches.hasNext()) sources << matches.next().captured(1);
    return sources;
}

// Lists the index files on disk, loaded or not: the library directory first, then the library
// paths in their order, by name within each folder. A file reached through two entries appears
// once, at its first place.
QStringList OVLibUtil::libraryFiles() const {
    QStringList files;
    const QStringList directories = QStringList{m_libraryDirectory} + m_libraryPaths;
    for (const QString& directory : directories) {
        // An empty entry names no folder, but QDir would take it for the current directory and
        // list that one's files.
        if (QFileInfo(directory).absoluteFilePath().isEmpty()) continue;
        const QFileInfoList entries = QDir(directory).entryInfoList(
            {QStringLiteral("*.lco")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
            QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString path = nativeFilePathFromInfo(entry);
            if (!files.contains(path)) files << path;
        }
    }
    return files;
}

void OVLibUtil::setCommandRunner(CommandRunner runner) {
    m_runner = runner ? std::move(runner) : CommandRunner(runEngineCommand);
}

void OVLibUtil::runLibCommand(const QString& command, bool showOutput) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The inner block ends the guard's life with the statement, so output routing is back to
        // normal before the cursor is restored.
        EngineOutputGuard guard(!showOutput);
        m_runner(command);
    }
    QApplication::restoreOverrideCursor();
}

// Builds the quoted names of the cached libraries that a new statement has to repeat. With
// orvik.lco, a.lco and b.lco cached and a.lco as the exception, the text is "b.lco" in quotes and
// a trailing blank.
QString OVLibUtil::furtherLibrariesText(const QString& except, bool* ok) const {
    QString text;
    for (auto it = m_libraryCache.constBegin(); it != m_libraryCache.constEnd(); ++it) {
        if (isStandardIndex(it.key()) || it.key() == except) continue;
        text += libraryArgument(it.key(), ok) + QLatin1Char(' ');
    }
    return text;
}

void OVLibUtil::loadLibrary(const QString& library) {
    bool ok = true;
    const QString text = QStringLiteral("library ") + furtherLibrariesText(QString(), &ok) +
                         libraryArgument(nativeFilePath(library), &ok) + QLatin1Char(' ');
    if (!ok) return refuseName(library);
    runLibCommand(text, true);
}

// Unloading means stating the list again without this library. The name is compared with the cache
// keys as it stands, so it must be spelled as it is there, or the library stays in the statement.
void OVLibUtil::unloadLibrary(const QString& library) {
    bool ok = true;
    const QString text = QStringLiteral("library orvik ") + furtherLibrariesText(library, &ok);
    if (!ok) return refuseName(library);
    runLibCommand(text, true);
}

void OVLibUtil::rebuildLibrary(const QString& library) {
    if (!checkIdle()) return;
    bool ok = true;
    const QString text =
        QStringLiteral("lib %1 -build -leavepath").arg(libArgument(nativeFilePath(library), &ok));
    if (!ok) return refuseName(library);
    // Override cursors stack, so this pair nests around the one in runLibCommand; each set needs
    // its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runLibCommand(text, true);
    QApplication::restoreOverrideCursor();
    emit requestFileRefresh(library);
}

bool OVLibUtil::addSources(const QString& library, QStringList files) {
    if (!checkIdle()) return false;
    // An empty list means that the user is to be asked. Cancelling the dialog leaves it empty and
    // ends the call with false, before anything runs or is signalled.
    if (files.isEmpty()) {
        files = QFileDialog::getOpenFileNames(
            nullptr, tr("Add Sources"), m_sourcePaths.value(0),
            tr("ORVIK Source (*.src *.sdf *.dec *.oss *.o *.prg *.ext);;All Files (*.*)"));
    }
    if (files.isEmpty()) return false;
    bool ok = true;
    const QString index = libArgument(nativeFilePath(library), &ok);
    if (!ok) {
        refuseName(library);
        return false;
    }
    // All statements are gathered before the first one runs, so a refused name among the files
    // means that none is added. Two files give two lib statements in one text, each closed by its
    // semicolon.
    QString text;
    for (const QString& file : files) {
        const QString source = libArgument(nativeFilePath(file), &ok);
        if (!ok) {
            refuseName(file);
            return false;
        }
        // The two-argument arg fills both places in one pass, so a "%2" inside the library's path
        // is not taken for a place marker.
        text += QStringLiteral("lib %1 %2 -leavepath;").arg(index, source);
    }
    runLibCommand(text, true);
    emit requestFileRefresh(library);
    return true;
}

QString OVLibUtil::removeText(const QString& pair, QString* library, bool* ok) const {
    // The first bar divides the pair: "x.lco|a.src" gives lib "x.lco" "a.src" -delete; and sets
    // the library to x.lco. Without a bar the whole pair is the library and the source is empty.
    const int bar = pair.indexOf(QLatin1Char('|'));
    *library = bar < 0 ? pair : pair.left(bar);
    const QString source = bar < 0 ? QString() : pair.mid(bar + 1);
    // Only the library's path is brought into native form. The source goes in as the pair spells
    // it, because it has to match the name the index holds.
    const QString index = libArgument(nativeFilePath(*library), ok);
    return QStringLiteral("lib %1 %2 -delete;").arg(index, libArgument(source, ok));
}

void OVLibUtil::removeSource(QString pair) {
    if (!checkIdle()) return;
    QString library;
    bool ok = true;
    const QString text = removeText(pair, &library, &ok);
    if (!ok) return refuseName(pair);
    runLibCommand(text, true);
    // The forced library refresh goes out before the file refresh, and both only after the
    // statement has run.
    emit requestLibraryRefresh(library, true);
    emit requestFileRefresh(library);
}

void OVLibUtil::removeSources(const QStringList& pairs) {
    if (!checkIdle()) return;
    QStringList libraries;
    for (const QString& pair : pairs) {
        QString library;
        // A fresh flag for each pair: unlike in addSources, a refused pair is reported and skipped
        // while the others are still removed.
        bool ok = true;
        const QString text = removeText(pair, &library, &ok);
        if (!ok) {
            refuseName(pair);
            continue;
        }
        runLibCommand(text, true);
        if (!libraries.contains(library)) libraries << library;
    }
    // The signals wait until all statements have run and go out once for each library, however
    // many of its sources were removed.
    for (const QString& library : libraries) {
        emit requestLibraryRefresh(library, true);
        emit requestFileRefresh(library);
    }
}

void OVLibUtil::deleteLibrary(const QString& library, bool confirm) {
    if (confirm &&
        QMessageBox::warning(nullptr, tr("Remove Library"),
                             tr("Are you sure you want to delete the library %1?\nThis will "
                                "permanently remove it from disk.")
                                 .arg(library),
                             QMessageBox::No | QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // Removes the index file alone, not the sources it lists. Each failure shows its own message
    // and returns, so the removal signal below is sent only when the file is really gone.
    if (!QFileInfo::exists(library)) {
        showCritical(tr("Library %1 could not be found.").arg(library));
        return;
    }
    if (!QFile::remove(library)) {
        showCritical(tr("Library %1 could not be deleted from disk. Please check permissions.")
                         .arg(library));
        return;
    }
    emit requestLibraryRemoval(library);
}

void OVLibUtil::createLibrary(const QString& path) {
    if (!checkIdle()) return;
    // Written beside the target and renamed over it: an index that was there
    // is replaced whole or left as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        // Writes an index with nothing but a comment. readLibrarySources finds no source in it:
        // the first line opens a comment and the other two begin with a star.
        file.write(QStringLiteral("/*\n** %1\n*/\n").arg(path).toUtf8());
        // A failed write makes commit fail as well, so this one result covers both. Without a
        // commit the target is not touched.
        written = file.commit();
    }
    if (!written) {
        showCritical(tr("Unable to create new library. Please check permissions on the directory"));
        return;
    }
    // The path lists are read again before listeners are told of the new library, so that they see
    // the current lists.
    refreshLibraries();
    emit requestLibraryRefresh(path, true);
}

void OVLibUtil::refuseName(const QString& name) const {
    showCritical(tr("The name %1 cannot be used in a library statement.").arg(name));
}

void OVLibUtil::requestContextMenu(QString library, bool execCurrentPos) {
    QMenu* menu = new QMenu(tr("Library"));
    connect(menu, &QMenu::triggered, this, &OVLibUtil::handleMenuAction);
    const auto add = [&](LibraryMenuAction code, const QString& text, int icon) {
        QAction* action = menu->addAction(IconFactory::icon(icon), text);
        // The code goes in first because its digits cannot hold a place marker. Unloading /p/x.lco
        // is stored as "1|/p/x.lco".
        action->setData(QStringLiteral("%1|%2").arg(int(code)).arg(library));
    };
    const bool defaultIndex = isDefaultIndex(library);
    // A library that is not loaded offers Load and a loaded one Unload; the default index, once
    // loaded, offers neither.
    if (!isLibraryLoaded(library))
        add(LoadLibraryAction, tr("&Load Library"), 0);
    else if (!defaultIndex)
        add(UnloadLibraryAction, tr("Unload Library"), 0);
    add(RefreshLibraryAction, tr("&Refresh"), 44);
    menu->addSeparator();
    add(AddFilesAction, tr("&Add Files"), 82);
    menu->addSeparator();
    if (!defaultIndex) {
        menu->addSeparator();
        add(DeleteLibraryAction, tr("&Delete Library"), 53);
    }

    setMenuEntriesEnabled(menu, actionsEnabled);
    // At the cursor the menu opens even while a program runs, with its entries disabled. Otherwise
    // a busy tool tip takes its place, or the menu drops from the lower left corner of the widget
    // under the cursor.
    if (execCurrentPos) {
        menu->exec(QCursor::pos());
    } else if (!actionsEnabled) {
        QToolTip::showText(QCursor::pos(), busyText());
    } else {
        const QPoint cursor = QCursor::pos();
        QWidget* under = QApplication::widgetAt(cursor);
        menu->exec(under ? under->mapToGlobal(QPoint(0, under->height())) : cursor);
    }
    // exec returns only when the menu has closed, and handleMenuAction is called directly from
    // within it, so the menu is no longer needed here.
    delete menu;
}

void OVLibUtil::handleMenuAction(QAction* action) {
    // The file is everything after the code's bar, bars of its own included.
    const QString data = action->data().toString();
    const int bar = data.indexOf(QLatin1Char('|'));
    if (bar < 0) return;
    const int code = data.left(bar).toInt();
    const QString library = data.mid(bar + 1);
    switch (code) {
    case LoadLibraryAction:
        loadLibrary(library);
        break;
    case UnloadLibraryAction:
        unloadLibrary(library);
        break;
    case RefreshLibraryAction:
        rebuildLibrary(library);
        break;
    case DeleteLibraryAction:
        deleteLibrary(library, true);
        // Leaves before the common refresh: deleteLibrary sends its own removal signal, and there
        // may be no library left to refresh.
        return;
    case AddFilesAction:
        // The empty list makes addSources open its file dialog. When nothing was added there is
        // nothing to refresh.
        if (!addSources(library, {})) return;
        break;
    default:
        return;
    }
    emit requestLibraryRefresh(library, true);
}
