/*
 * Keeps the preferences in memory as a table of variants, fills it from built-in defaults, lays
 * the stored settings over them, and writes the table back when the application quits. Values set
 * for one run sit in a second table that reads consult first and saving leaves out. Keys are
 * grouped by numeric range, and each group maps to a dialog page so that one page can be reset
 * alone. The text codec, the codec list and the editor font are costly, so each is prepared on
 * first use. The store needs the application object, since its constructor connects to it.
 */
#include "preferences/preferencesdata.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QSettings>
#include <QtCore/QTextCodec>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include "framework/utils/filesaver.h"
#include "preferences/codecname.h"
#include "preferences/graphpreferencesdata.h"
#include "preferences/orvikpreferences.h"

// The resource of the editor font sits in this static library; its
// initialiser must be named once or the linker drops it.
static void initFontResource() {
    // The macro declares a function at the scope where it is used, so this wrapper has to stay
    // outside every namespace, including the unnamed one below.
    Q_INIT_RESOURCE(editorfont);
}

// Adding the compiled-in editor font opens the font database (fontconfig),
// which costs more than the rest of the store together; it is added when
// the first editor font is made, which every view of text asks for.
static void installEditorFont() {
    // The initialiser of a local static runs once, so later calls add no second copy of the font.
    static const bool installed = [] {
        // The resource must be registered first, or the ":/fonts" path below does not resolve.
        initFontResource();
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/SourceCodePro-Regular.ttf"));
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

// The framework's savers ask the store for the safe-write preference. The
// answer is installed while the statics are made, so that it holds in every
// program that links the store, before its first save.
bool safeWriteWanted() {
    // A value read back from the settings may be text: "false" converts to bool and gives false.
    // The first call may also be the one that makes the store.
    const QVariant safeWrite = PreferencesData::instance().value(PreferencesData::SrcSafeWrite);
    return safeWrite.canConvert<bool>() && safeWrite.toBool();
}

// The comma expression installs the query and yields true to initialise the constant. Only the
// function's address is passed, so the store is not made here, before the application object
// exists.
[[maybe_unused]] const bool safeWriteQueryInstalled =
    (Utils::FileSaver::setSafeWriteQuery(&safeWriteWanted), true);

const QString PREFERENCES_PREFIX = QStringLiteral("26/x64/Preferences/");
// The font lies outside the preferences prefix and has no key in the enum, so save() neither
// writes nor resets it.
const QString EDITOR_FONT_KEY = QStringLiteral("26/x64/Main/Font");

// The six groups, one per page of the preferences dialog, in page order.
enum Group { Command, Edit, Data, Debug, Graphics, Advanced };

// The indices are read at each call because the dialog's page builders set them. Until then they
// are all 0, so every group reports page 0.
int groupPageIndex(Group group) {
    switch (group) {
    case Command:
        return OrvikPreferences::commandPageIndex;
    case Edit:
        return OrvikPreferences::editPageIndex;
    case Data:
        return OrvikPreferences::dataPageIndex;
    case Debug:
        return OrvikPreferences::debugPageIndex;
    case Graphics:
        return OrvikPreferences::graphicsPageIndex;
    case Advanced:
        return OrvikPreferences::advancedPageIndex;
    }
    return -1;
}

// Compares against the last key of each group, so the enum's order matters: key 46
// (SrcFileOpenBehavior) is Edit, 47 is Data, 49 is Debug. A key added at the end of a group needs
// its bound moved here, or it falls into the next group.
Group groupOf(int key) {
    if (key <= PreferencesData::CmdSaveFilesBehavior) return Command;
    if (key <= PreferencesData::SrcFileOpenBehavior) return Edit;
    if (key <= PreferencesData::MtxFormat) return Data;
    if (key <= PreferencesData::DbgColorCurrentLine) return Debug;
    if (key <= PreferencesData::GfxTiffCompression) return Graphics;
    return Advanced;
}

// The enumerator's name is part of the stored key, so renaming one leaves its stored value unread,
// while renumbering does not. A number outside the enum gives an empty name.
QString keyName(int key) {
    return QString::fromLatin1(
        QMetaEnum::fromType<PreferencesData::PreferenceProperty>().valueToKey(key));
}

} // namespace

const QStringList PreferencesData::sourceFileExtensions = {"src", "sdf", "dec", "oss",
                                                           "o",   "prg", "ext", "e"};
// Built from the list above, which must stay defined first: statics of one source file are
// initialised in order.
const QStringList PreferencesData::projectViewFileFilters =
    PreferencesData::sourceFileExtensions + QStringList{"plot", "ocg"};

// Enum choices are returned as plain int, the form that readers get back with toInt(). With no
// default label in the switch, a compiler that warns of unhandled enumerators points out a new key
// that has no default yet.
QVariant PreferencesData::defaultValue(PreferenceProperty key) {
    switch (key) {
    case CmdBufferSize:
        return 20000;
    case CmdOrvikHome:
        return QString();
    case CmdSwitchPageOnExecute:
        return false;
    case CmdAutocompleteManual:
        return true;
    case CmdAutocompleteThreshold:
        return 3;
    case CmdNotifyWaitForInput:
        return true;
    case CmdNotifyError:
        return true;
    case CmdNotifyEndJob:
    case CmdSoundWaitForInput:
    case CmdSoundError:
    case CmdSoundEndJob:
        return false;
    case CmdRunDebugButtonBehavior:
        return int(RunDebugRunCurrentFile);
    case CmdSaveFilesBehavior:
        return int(SaveOnRunCurrent);
    case SrcTabSize:
        return 4;
    case SrcUseTabs:
        return false;
    case SrcAutoIndent:
    case SrcLineNumbers:
    case SrcLineHighlight:
        return true;
    case SrcAutocompleteManual:
        return false;
    case SrcAutocompleteSource:
        return int(QsciScintilla::AcsAll);
    case SrcAutocompleteThreshold:
        return 2;
    case SrcProjectViewFilters:
        // Stored as one text: "src, sdf, dec, oss, o, prg, ext, e, plot, ocg".
        return projectViewFileFilters.join(QStringLiteral(", "));
    case SrcProjectViewLocateMaxItems:
        return 10000;
    case SrcProjectViewLocateTimeout:
        return 5000;
    case SrcProjectViewWatcherRefreshDelay:
    case SrcProjectViewWatcherAuditDelay:
        return 2000;
    case SrcProjectViewShowCurrentWorkingDir:
    case SrcColorFunctionsBold:
        return true;
    case SrcColorCurrentLine:
        return QStringLiteral("#e6e6e6");
    case SrcColorForeground:
        return QStringLiteral("#222222");
    case SrcColorBackground:
        return QStringLiteral("#ffffff");
    case SrcColorKeywords:
        return QStringLiteral("#0000ff");
    case SrcColorFunctions:
        return QStringLiteral("#00557f");
    case SrcColorComments:
        return QStringLiteral("#007f00");
    case SrcColorNumbers:
        return QStringLiteral("#00007f");
    case SrcColorOperator:
        return QStringLiteral("#ff0000");
    case SrcColorStrings:
        return QStringLiteral("#7f007f");
    case SrcColorPreProcessor:
        return QStringLiteral("#7f7f00");
    case SrcColorSelBackground:
        return QStringLiteral("#c0c0c0");
    case SrcColorFindHighlight:
        return QStringLiteral("#ff0000");
    case SrcColorFindMatchBackground:
        return QStringLiteral("#000000");
    case SrcColorWordHighlight:
        return QStringLiteral("#00ff00");
    case SrcHighlightGlobals:
        return false;
    case SrcDefaultTextEncoding:
        return QStringLiteral("System");
    case SrcSafeWrite:
        return true;
    case SrcFileOpenBehavior:
        return int(OpenCurrentFileDir);
    case MtxPrecision:
        return 15;
    case MtxFormat:
        return 3;
    case DbgCenterEditor:
        return true;
    case DbgCloseTempSourceFiles:
        return false;
    case DbgUseTooltips:
    case DbgRevertMode:
        return true;
    case DbgColorCurrentLine:
        return QStringLiteral("#ffff00");
    case GfxActiveTheme:
        return QStringLiteral("XY");
    case GfxNewGraphTabBehavior:
        return int(GraphTabReuseTab);
    case GfxNewGraphNotification:
        return int(GraphNotificationSwitchPages);
    case GfxNewGraphUndockPage:
    case GfxTiffCompression:
    case OptUserLib:
    case OptOrvikLib:
    case OptAutoLoad:
    case OptAutoDelete:
        return true;
    case OptTranslate:
        return false;
    case OptTranslateTrack:
    case OptLineDebug:
        return true;
    case OptDeclareWarn:
        return false;
    case OptTrace:
        return int(TraceOff);
    case OptUseSystemProxy:
        return true;
    case OptCondaHome:
        return QString();
    case OptCondaAutoClearCache:
        return true;
    case FirstProperty:
    case LastProperty:
        break;
    }
    return QVariant();
}

PreferencesData::PreferencesData() {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PreferencesData::cleanup);

    qRegisterMetaType<SaveOnRun>("PreferencesData::SaveOnRun");
    qRegisterMetaType<FileOpenBehavior>("PreferencesData::FileOpenBehavior");
    qRegisterMetaType<GraphTabBehavior>("PreferencesData::GraphTabBehavior");
    qRegisterMetaType<GraphNotification>("PreferencesData::GraphNotification");
    qRegisterMetaType<TraceOption>("PreferencesData::TraceOption");
    qRegisterMetaType<QsciScintilla::AutoCompletionSource>("QsciScintilla::AutoCompletionSource");

    // Defaults go in first and stored values replace them; the other way round, every start would
    // discard the user's settings.
    setDefaults(-1);
    load();
}

PreferencesData& PreferencesData::instance() {
    static PreferencesData store;
    return store;
}

QString PreferencesData::settingsKey(PreferenceProperty key) {
    return PREFERENCES_PREFIX + keyName(key);
}

QVariant PreferencesData::value(PreferenceProperty key, const QVariant& fallback) const {
    const auto run = m_runValues.constFind(key);
    if (run != m_runValues.constEnd()) return *run;
    return m_values.value(key, fallback);
}

// Dropping the run-only value makes the new one visible at once; otherwise value() would go on
// returning the old override.
void PreferencesData::setValue(PreferenceProperty key, const QVariant& value) {
    m_runValues.remove(key);
    m_values.insert(key, value);
}

// The table keeps its own value underneath. With 20000 in the table and a run value of 500,
// value() gives 500 while save() still writes 20000.
void PreferencesData::setRunValue(PreferenceProperty key, const QVariant& value) {
    m_runValues.insert(key, value);
}

int PreferencesData::pageOf(PreferenceProperty key) {
    return groupPageIndex(groupOf(key));
}

// Changes the table only, so run-only values stay in force and nothing is saved. Pages sharing an
// index are reset together: before the first dialog is built, page 0 means all groups.
void PreferencesData::setDefaults(int page) {
    for (int key = CmdBufferSize; key < LastProperty; ++key)
        if (page < 0 || pageOf(PreferenceProperty(key)) == page)
            m_values.insert(key, defaultValue(PreferenceProperty(key)));
}

void PreferencesData::load() {
    QSettings settings;
    for (int key = CmdBufferSize; key < LastProperty; ++key) {
        const QVariant stored = settings.value(PREFERENCES_PREFIX + keyName(key));
        // A key absent from the settings keeps what the table already holds, which is the default
        // during construction.
        if (!stored.isNull()) m_values.insert(key, stored);
    }
}

// Writes the whole table, defaults included. Once saved, a key no longer follows a changed
// built-in default, because load() finds the stored value.
void PreferencesData::save() {
    QSettings settings;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        const QString name = keyName(it.key());
        if (!name.isEmpty()) settings.setValue(PREFERENCES_PREFIX + name, it.value());
    }
    settings.sync();
}

void PreferencesData::cleanup() {
    save();
}

QList<QTextCodec*> PreferencesData::codecs() const {
    // Making every codec takes longer than the rest of the store together,
    // and only the encoding lists need them: the list is made on first use.
    if (m_codecs.isEmpty()) {
        QList<int> mibs = QTextCodec::availableMibs();
        std::sort(mibs.begin(), mibs.end());
        // Moves the negative MIBs behind the others and keeps each part ascending: -3, -1, 4, 106
        // becomes 4, 106, -3, -1.
        std::stable_partition(mibs.begin(), mibs.end(), [](int mib) { return mib >= 0; });
        for (int mib : mibs)
            if (QTextCodec* codec = QTextCodec::codecForMib(mib)) m_codecs.append(codec);
        QTextCodec* locale = QTextCodec::codecForLocale();
        // The locale's codec may not be among those found by MIB; it then goes to the front so
        // that the list always offers it.
        if (!m_codecs.contains(locale)) m_codecs.prepend(locale);
    }
    return m_codecs;
}

QTextCodec* PreferencesData::defaultTextCodec() const {
    // The engine thread may make the first call while the GUI thread does;
    // the resolution runs once and both see its result.
    std::call_once(m_codecResolved, [this] {
        const QString name =
            codecNameFromDisplayText(m_values.value(SrcDefaultTextEncoding).toString());
        QTextCodec* codec = QTextCodec::codecForName(name.toLatin1());
        // An encoding name that Qt does not know falls back to the locale's codec. Storing a new
        // preference later does not bring this code back; only setDefaultTextCodec() changes the
        // codec within a run.
        m_codec.store(codec ? codec : QTextCodec::codecForLocale());
    });
    return m_codec.load();
}

void PreferencesData::setDefaultTextCodec(QTextCodec* codec) {
    if (!codec) return;
    // Resolve first, so that a later first call cannot replace this codec.
    defaultTextCodec();
    m_codec.store(codec);
}

QByteArray PreferencesData::encode(const QString& text) const {
    return defaultTextCodec()->fromUnicode(text);
}

QString PreferencesData::decode(const char* text) const {
    if (!text) return QString();
    return defaultTextCodec()->toUnicode(text);
}

int PreferencesData::applyGraphProfile(qwtGraph* graph, const QString& profile, int option) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!graph) return 1;
    const int result =
        GraphPreferencesData::instance()->applyGraphPreferences(graph, profile, option);
    // Set after the profile is applied, so the preference decides this field whatever the styling
    // wrote, and whatever result it returned.
    graph->newGraphTab = value(GfxNewGraphTabBehavior, 0).toInt();
    return result;
}

QFont PreferencesData::defaultEditorFont(int pointSize) {
    installEditorFont();
    QFont font(QStringLiteral("Source Code Pro"), pointSize);
    // If the family cannot be found, the hint steers Qt's substitute towards a fixed-width font.
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return font;
}

QFont PreferencesData::editorFont() const {
    const QFont fallback = defaultEditorFont(10);
    const QVariant stored = QSettings().value(EDITOR_FONT_KEY);
    QFont font = fallback;
    // Without a stored font, or with text that does not parse, the untouched fallback is returned,
    // not the font that the failed parse worked on.
    if (stored.isNull() || !font.fromString(stored.toString())) return fallback;
    return font;
}
