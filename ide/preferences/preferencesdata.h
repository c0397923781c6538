// The IDE's one preferences store: 70 named preferences with built-in
// defaults, kept in the IDE's settings from one run to the next, the default
// text encoding that converts every text crossing between the engine and the
// IDE, and the editor font compiled into the program.
//
// Values come back from the settings file as text after a restart, so every
// reader converts what value() gives (toInt, toBool, toString).
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QFont>

#include <atomic>
#include <mutex>

class QTextCodec;
struct qwtGraph;

class PreferencesData : public QObject {
    Q_OBJECT

  public:
    // The keys; FirstProperty and LastProperty only mark the range. The
    // settings key of each is its enumerator name.
    enum PreferenceProperty {
        FirstProperty = 0,
        CmdBufferSize = 1,
        CmdOrvikHome,
        CmdSwitchPageOnExecute,
        CmdAutocompleteManual,
        CmdAutocompleteThreshold,
        CmdNotifyWaitForInput,
        CmdNotifyError,
        CmdNotifyEndJob,
        CmdSoundWaitForInput,
        CmdSoundError,
        CmdSoundEndJob,
        CmdRunDebugButtonBehavior,
        CmdSaveFilesBehavior,
        SrcTabSize = 14,
        SrcUseTabs,
        SrcAutoIndent,
        SrcLineNumbers,
        SrcLineHighlight,
        SrcAutocompleteManual,
        SrcAutocompleteSource,
        SrcAutocompleteThreshold,
        SrcProjectViewFilters,
        SrcProjectViewLocateMaxItems,
        SrcProjectViewLocateTimeout,
        SrcProjectViewWatcherRefreshDelay,
        SrcProjectViewWatcherAuditDelay,
        SrcProjectViewShowCurrentWorkingDir,
        SrcColorFunctionsBold,
        SrcColorCurrentLine,
        SrcColorForeground,
        SrcColorBackground,
        SrcColorKeywords,
        SrcColorFunctions,
        SrcColorComments,
        SrcColorNumbers,
        SrcColorOperator,
        SrcColorStrings,
        SrcColorPreProcessor,
        SrcColorSelBackground,
        SrcColorFindHighlight,
        SrcColorFindMatchBackground,
        SrcColorWordHighlight,
        SrcHighlightGlobals,
        SrcDefaultTextEncoding,
        // Save files through a temporary file that replaces the target only
        // once it is complete on disk.
        SrcSafeWrite,
        SrcFileOpenBehavior,
        MtxPrecision = 47,
        MtxFormat,
        DbgCenterEditor = 49,
        DbgCloseTempSourceFiles,
        DbgUseTooltips,
        DbgRevertMode,
        DbgColorCurrentLine,
        GfxActiveTheme = 54,
        GfxNewGraphTabBehavior,
        GfxNewGraphNotification,
        GfxNewGraphUndockPage,
        GfxTiffCompression,
        OptUserLib = 59,
        OptOrvikLib,
        OptAutoLoad,
        OptAutoDelete,
        OptTranslate,
        OptTranslateTrack,
        OptLineDebug,
        OptDeclareWarn,
        OptTrace,
        OptUseSystemProxy,
        OptCondaHome,
        OptCondaAutoClearCache,
        LastProperty = 71,
    };
    Q_ENUM(PreferenceProperty)

    enum RunDebugToolbarBehavior { RunDebugRunCurrentFile = 0, RunDebugRunLastFile = 1 };
    Q_ENUM(RunDebugToolbarBehavior)
    enum SaveOnRun { SaveOnRunNone = 0, SaveOnRunCurrent = 1, SaveOnRunAll = 2 };
    Q_ENUM(SaveOnRun)
    enum FileOpenBehavior { OpenCurrentFileDir = 0, OpenCurrentWorkingDir = 1 };
    Q_ENUM(FileOpenBehavior)
    enum GraphTabBehavior { GraphTabReuseTab = 0, GraphTabOpenNewTab = 1 };
    Q_ENUM(GraphTabBehavior)
    enum GraphNotification {
        GraphNotificationSwitchPages = 0,
        GraphNotificationAlert = 1,
        GraphNotificationNone = 2
    };
    Q_ENUM(GraphNotification)
    enum TraceOption { TraceOff = 0, TraceFile = 1, TraceLine = 2, TraceSymbol = 3 };
    Q_ENUM(TraceOption)

    // The process-wide store, made on the first call (after the application
    // object exists, with its organisation and application names set).
    static PreferencesData& instance();

    // The source-file extensions, and the project view's default filters:
    // those extensions, then "plot" and "ocg".
    static const QStringList sourceFileExtensions;
    static const QStringList projectViewFileFilters;

    // The settings key of a preference: "26/x64/Preferences/" + its name.
    static QString settingsKey(PreferenceProperty key);

    // A run-only value of the key (set from the command line) comes first;
    // then the table's value, else the fallback.
    QVariant value(PreferenceProperty key, const QVariant& fallback = QVariant()) const;
    QString stringValue(PreferenceProperty key) const { return value(key).toString(); }
    bool boolValue(PreferenceProperty key) const { return value(key).toBool(); }
    // Replaces the key's value in the table (and drops a run-only value of
    // it); saves nothing.
    void setValue(PreferenceProperty key, const QVariant& value);
    // A value that holds for this process only: value() reads it first and
    // save() never writes it.
    void setRunValue(PreferenceProperty key, const QVariant& value);

    QHash<int, QVariant> values() const { return m_values; }
    void setValues(const QHash<int, QVariant>& values) { m_values = values; }

    // Resets the group whose dialog page index equals `page` (every group of
    // that index), or every key for a negative index, to the defaults.
    void setDefaults(int page);
    // The built-in default of a key (an invalid value outside 1-70).
    static QVariant defaultValue(PreferenceProperty key);
    // The dialog page index of the key's group (OrvikPreferences).
    static int pageOf(PreferenceProperty key);

    void load();
    void save();

    // Every codec Qt has, the non-negative MIBs first (GUI thread only).
    QList<QTextCodec*> codecs() const;
    // The codec named by SrcDefaultTextEncoding, resolved on the first call
    // (from any thread) and kept for the run; never null.
    QTextCodec* defaultTextCodec() const;
    void setDefaultTextCodec(QTextCodec* codec);
    QByteArray encode(const QString& text) const;
    // A NUL-terminated byte string (null gives an empty text).
    QString decode(const char* text) const;

    // The engine's plot defaults: styles the record from the graph profile
    // named `profile` (the graphics library's result) and sets its new-tab
    // field from GfxNewGraphTabBehavior; 1 for a null record. GUI thread only.
    int applyGraphProfile(qwtGraph* graph, const QString& profile, int option);

    // The compiled-in editor font; the first call adds it to the font
    // database (GUI thread only).
    static QFont defaultEditorFont(int pointSize);
    QFont editorFont() const;

  private slots:
    void cleanup();

  private:
    PreferencesData();

    QHash<int, QVariant> m_values;
    QHash<int, QVariant> m_runValues;
    mutable QList<QTextCodec*> m_codecs;
    mutable std::atomic<QTextCodec*> m_codec{nullptr};
    mutable std::once_flag m_codecResolved;
};
