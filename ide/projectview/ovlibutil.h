// The IDE's one library tool: the engine's library directory, library paths
// and source paths as lists for widgets, a cache of the active libraries with
// their source files and symbols, the library context menu, and the user's
// library actions, each run at once in the main workspace as a `lib` or
// `library` statement; index files (".lco") are created and deleted here.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

#include "pages/librarysymbolsource.h"
#include "projectview/librarysymbols.h"

class QAction;

class OVLibUtil : public QObject, public LibrarySymbolSource {
    Q_OBJECT

  public:
    // The code carried in each library menu action's data ("code|file").
    enum LibraryMenuAction {
        LoadLibraryAction = 0,
        UnloadLibraryAction = 1,
        RefreshLibraryAction = 2,
        DeleteLibraryAction = 5,
        AddFilesAction = 6,
    };

    static OVLibUtil* instance();

    // Replaces the three path lists with the engine's settings and emits
    // libraryPathsUpdated; always true.
    bool readSearchPaths();
    // Makes the engine rebuild its search lists from its settings, then
    // reads them; always true. Refused while a program runs (false).
    bool refreshLibraries();

    // The user's own library folder, "orvik26/lib" in the user's data
    // folder (native separators; empty without a data folder). The engine's
    // library path includes it, so that the library statement finds an
    // index file made there by its name.
    static QString userLibraryDirectory();
    // Where Create Library starts: the user's library folder, made when it
    // is missing; the home folder where it cannot be made. Never the
    // program's folder, which may be read-only.
    static QString newLibraryDirectory();

    QString libraryDirectory() const { return m_libraryDirectory; }
    QStringList libraryPaths() const { return m_libraryPaths; }
    QStringList sourcePaths() const { return m_sourcePaths; }
    QStringList librarySymbolNames() const override { return m_completionEntries; }

    bool isLibraryLoaded(const QString& library) const;
    // Rebuilds the cache from the main workspace; unforced, only when the
    // workspace's change stamp moved. True when it was rebuilt.
    bool refreshLibraryCache(bool force);
    LibrarySymbolList librarySymbols(const QString& library, const QString& source) const;
    QStringList librarySources(const QString& library) const;
    QStringList readLibrarySources(const QString& indexFile) const;
    QStringList libraryFiles() const;

    // What runs a statement text in the main workspace: the bridge's
    // runEngineCommand unless replaced (an empty runner restores it), so a
    // caller may watch the texts on their way.
    using CommandRunner = std::function<bool(const QString&)>;
    void setCommandRunner(CommandRunner runner);
    void runLibCommand(const QString& command, bool showOutput);
    void loadLibrary(const QString& library);
    void unloadLibrary(const QString& library);
    void rebuildLibrary(const QString& library);
    bool addSources(const QString& library, QStringList files);
    void removeSources(const QStringList& pairs);
    void deleteLibrary(const QString& library, bool confirm);
    void createLibrary(const QString& path);

    // Written by the engine bridge: false while it runs a typed command.
    bool actionsEnabled = true;

    // The text shown instead of the menu, and by every action refused, while
    // a program runs.
    static QString busyText();

  signals:
    void requestLibraryRefresh(QString library, bool force);
    void requestLibraryRemoval(QString library);
    void requestFileRefresh(QString library);
    void libraryPathsUpdated();

  public slots:
    void requestContextMenu(QString library, bool execCurrentPos = false);
    // pair: "library|source".
    void removeSource(QString pair);

  private slots:
    void handleMenuAction(QAction* action);

  private:
    explicit OVLibUtil(QObject* parent = nullptr);
    ~OVLibUtil() override;

    // False, with the busy tool tip shown, while a program runs.
    bool checkIdle() const;
    // The statement text that a `library` statement of the cached further
    // libraries begins with; empty with *ok false when a name cannot be
    // carried by the statement.
    QString furtherLibrariesText(const QString& except, bool* ok) const;
    void showCritical(const QString& text) const;
    // A critical box: the name cannot be put into a statement; nothing runs.
    void refuseName(const QString& name) const;
    // The remove statement of a "library|source" pair, and its library.
    QString removeText(const QString& pair, QString* library, bool* ok) const;

    QString m_libraryDirectory;
    QStringList m_libraryPaths;
    QStringList m_sourcePaths;
    LibrarySymbolMap m_libraryCache;
    QStringList m_completionEntries;
    double m_cacheStamp = 0;
    CommandRunner m_runner;
};
