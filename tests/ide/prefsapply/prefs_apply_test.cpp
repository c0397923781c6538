// Every preference of the Preferences dialog after OK, in the main window
// with its command, editor, debugger and data pages: each key's editor is
// changed in the dialog, OK is pressed, and the change shows at once where
// it is used (the console, an open source document, the engine's compile
// options), or the key is read where it is used and the store holds it, or
// the dialog's row says that it applies after a restart.
#pragma push_macro("slots")
#undef slots
#include "uidebug/ide_session.h"
#pragma pop_macro("slots")

#include <QtCore/QDir>
#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <Qsci/qscilexer.h>

#include <unistd.h>

#include <functional>
#include <memory>

#include "../engine/scratch_engine.h"
#include "common/idehelpers.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/datamode.h"
#include "symbolwindow/matrixeditor.h"

using P = PreferencesData;
using B = QsciScintillaBase;

namespace {

// Gives the enumerator's name as written in the enum. The names serve in the failure messages and
// also as the entries by which the restart notes are looked up again.
QString keyName(P::PreferenceProperty key) {
    return QString::fromLatin1(QMetaEnum::fromType<P::PreferenceProperty>().valueToKey(key));
}

// A colour as the scintilla component reports it (0xBBGGRR).
QColor fromBgr(long bgr) {
    // 0x302010 gives red 0x10, green 0x20 and blue 0x30, that is #102030. Red is in the lowest
    // byte, so reading the number as 0xRRGGBB would swap red and blue.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// Reads the session anew at each call, so a probe made before the dialog opens still reports the
// options in force when it is called.
IdeEngineOptions engineOptions() {
    IdeEngineOptions options{};
    ide_session_read_options(CommandAction::instance()->ideSession(), &options);
    return options;
}

} // namespace

// One main window with one open document serves the whole run. The table from rows() gives the
// change for each key; while the dialog is open its editors are set from the table and read back,
// and after OK the table is gone through again to compare live objects or the store with what was
// entered.
class PrefsApplyTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<MainWindow> window;
    // Found through the object registry after the window is initialised and not deleted here. It
    // stays null if the set-up stops earlier, which cleanupTestCase allows for.
    EditorWindow* editor = nullptr;
    SourceDocument* doc = nullptr;

    OVProgramOutput* console() const { return CommandAction::instance()->console(); }

    // How a key's change shows: a probe of the live object that uses it,
    // else the store (the key is read where it is used), else the restart
    // note of its row.
    enum class Shows { Live, WhenUsed, AfterRestart };
    // The value has the form that setEditor needs: text for a line edit or colour button, a bool
    // for a check box, an index for a combo box. A Live row must have both probe and expected,
    // because its probe is called without a test for emptiness. The other kinds leave them out.
    struct Row {
        P::PreferenceProperty key;
        QVariant value; // put into the key's editor
        Shows shows;
        std::function<QVariant()> probe = {};
        QVariant expected = {};
    };

    // The table is built before the dialog opens, but its probes read the document, console and
    // session when they are called, which is after OK.
    QList<Row> rows() const {
        // Produces the colour text with alpha, such as "#ff102030". The probes use name() without
        // a format, which omits alpha, so the expected text for that row is "#102030".
        const auto bright = [](const char* name) { return QColor(name).name(QColor::HexArgb); };
        const auto paper = [this] { return QVariant(doc->lexer()->paper(0).name()); };
        // Makes a probe for one lexer style. The style is captured by value because the probe is
        // called long after this lambda has returned.
        const auto docColour = [this](int style) {
            return [this, style] { return QVariant(doc->lexer()->color(style).name()); };
        };
        const auto indicator = [this](int number) {
            return [this, number] {
                return QVariant(fromBgr(doc->SendScintilla(B::SCI_INDICGETFORE,
                                                           static_cast<unsigned long>(number)))
                                    .name());
            };
        };
        // Takes a pointer to a member of any type and converts what it reads to uint, so that the
        // flags compare with 1u and 0u whatever type the field has.
        const auto option = [](auto IdeEngineOptions::*field) {
            return std::function<QVariant()>(
                [field] { return QVariant(uint(engineOptions().*field)); });
        };
        // A new value must differ from what the key holds at the start, or its row would pass even
        // if OK applied nothing. The colours all differ from one another, so two keys applied to
        // each other's target show up as well.
        return {
            {P::CmdBufferSize, "1234", Shows::Live, [this] { return console()->bufferSize(); },
             1234},
            {P::CmdAutocompleteThreshold, "7", Shows::Live,
             [this] { return console()->autoCompletionThreshold(); }, 7},
            {P::CmdSwitchPageOnExecute, true, Shows::WhenUsed},
            {P::CmdAutocompleteManual, true, Shows::WhenUsed},
            {P::CmdNotifyWaitForInput, true, Shows::WhenUsed},
            {P::CmdNotifyError, true, Shows::WhenUsed},
            {P::CmdNotifyEndJob, true, Shows::WhenUsed},
            {P::CmdSoundWaitForInput, true, Shows::WhenUsed},
            {P::CmdSoundError, true, Shows::WhenUsed},
            {P::CmdSoundEndJob, true, Shows::WhenUsed},
            {P::CmdRunDebugButtonBehavior, 1, Shows::WhenUsed},
            {P::CmdSaveFilesBehavior, 2, Shows::WhenUsed},
            {P::SrcTabSize, "7", Shows::Live, [this] { return doc->tabWidth(); }, 7},
            {P::SrcUseTabs, true, Shows::WhenUsed},
            {P::SrcAutoIndent, false, Shows::Live, [this] { return doc->autoIndent(); }, false},
            {P::SrcLineNumbers, false, Shows::Live, [this] { return doc->marginLineNumbers(2); },
             false},
            {P::SrcLineHighlight, true, Shows::Live,
             [this] { return doc->SendScintilla(B::SCI_GETCARETLINEVISIBLE) != 0; }, true},
            {P::SrcAutocompleteManual, true, Shows::WhenUsed},
            {P::SrcAutocompleteSource, 1, Shows::WhenUsed},
            {P::SrcAutocompleteThreshold, "6", Shows::Live,
             [this] { return doc->autoCompletionThreshold(); }, 6},
            {P::SrcProjectViewFilters, "*.ov", Shows::WhenUsed},
            {P::SrcProjectViewLocateMaxItems, "77", Shows::WhenUsed},
            {P::SrcProjectViewLocateTimeout, "777", Shows::WhenUsed},
            {P::SrcProjectViewWatcherRefreshDelay, "55", Shows::WhenUsed},
            {P::SrcProjectViewWatcherAuditDelay, "66", Shows::WhenUsed},
            {P::SrcProjectViewShowCurrentWorkingDir, false, Shows::WhenUsed},
            {P::SrcColorFunctionsBold, true, Shows::Live,
             [this] { return doc->lexer()->font(16).bold(); }, true},
            {P::SrcColorCurrentLine, bright("#ff102030"), Shows::Live,
             [this] { return fromBgr(doc->SendScintilla(B::SCI_GETCARETLINEBACK)).name(); },
             "#102030"},
            {P::SrcColorForeground, bright("#ff203040"), Shows::Live, docColour(0), "#203040"},
            {P::SrcColorBackground, bright("#fff0e0d0"), Shows::Live, paper, "#f0e0d0"},
            {P::SrcColorKeywords, bright("#ff304050"), Shows::Live, docColour(5), "#304050"},
            {P::SrcColorFunctions, bright("#ff405060"), Shows::Live, docColour(16), "#405060"},
            {P::SrcColorComments, bright("#ff506070"), Shows::Live, docColour(1), "#506070"},
            {P::SrcColorNumbers, bright("#ff607080"), Shows::Live, docColour(4), "#607080"},
            {P::SrcColorOperator, bright("#ff708090"), Shows::Live, docColour(10), "#708090"},
            {P::SrcColorStrings, bright("#ff8090a0"), Shows::Live, docColour(6), "#8090a0"},
            {P::SrcColorPreProcessor, bright("#ff90a0b0"), Shows::Live, docColour(9), "#90a0b0"},
            {P::SrcColorSelBackground, bright("#ffa0b0c0"), Shows::WhenUsed},
            {P::SrcColorFindHighlight, bright("#ffb0c0d0"), Shows::Live,
             indicator(AbstractQsciScintilla::FindRangeIndicator), "#b0c0d0"},
            {P::SrcColorFindMatchBackground, bright("#ffc0d0e0"), Shows::Live,
             indicator(AbstractQsciScintilla::FindMatchIndicator), "#c0d0e0"},
            // The word highlight colours the marks of a word's usages too.
            {P::SrcColorWordHighlight, bright("#ffd0e0f0"), Shows::Live,
             indicator(SourceDocument::UsageIndicator), "#d0e0f0"},
            {P::SrcHighlightGlobals, true, Shows::WhenUsed},
            {P::SrcDefaultTextEncoding, 1, Shows::AfterRestart},
            {P::SrcSafeWrite, false, Shows::WhenUsed},
            {P::SrcFileOpenBehavior, 1, Shows::WhenUsed},
            {P::MtxPrecision, "9", Shows::WhenUsed},
            {P::MtxFormat, 1, Shows::WhenUsed},
            {P::DbgCenterEditor, false, Shows::WhenUsed},
            {P::DbgCloseTempSourceFiles, false, Shows::WhenUsed},
            {P::DbgUseTooltips, true, Shows::WhenUsed},
            {P::DbgRevertMode, true, Shows::WhenUsed},
            {P::DbgColorCurrentLine, bright("#ffe0f000"), Shows::WhenUsed},
            {P::GfxNewGraphTabBehavior, 1, Shows::WhenUsed},
            {P::GfxNewGraphNotification, 2, Shows::WhenUsed},
            {P::GfxNewGraphUndockPage, true, Shows::WhenUsed},
            {P::OptUserLib, true, Shows::Live, option(&IdeEngineOptions::user_lib), 1u},
            {P::OptOrvikLib, true, Shows::Live, option(&IdeEngineOptions::orvik_lib), 1u},
            {P::OptAutoLoad, false, Shows::Live, option(&IdeEngineOptions::autoload), 0u},
            {P::OptAutoDelete, false, Shows::Live, option(&IdeEngineOptions::autodelete), 0u},
            {P::OptTranslate, true, Shows::Live, option(&IdeEngineOptions::translator), 1u},
            {P::OptLineDebug, false, Shows::Live, option(&IdeEngineOptions::line_numbers), 0u},
            {P::OptDeclareWarn, false, Shows::Live, option(&IdeEngineOptions::declare_warn), 0u},
            // Applied with the other options; the session's reader gives no
            // trace field back.
            {P::OptTrace, 2, Shows::WhenUsed},
            {P::OptUseSystemProxy, false, Shows::WhenUsed},
            {P::OptCondaHome, dir + "/conda", Shows::WhenUsed},
            {P::OptCondaAutoClearCache, true, Shows::WhenUsed},
        };
    }

    static void setEditor(QWidget* editor, const QVariant& value) {
        // The type of the widget selects how the value is put in. A widget of another kind is left
        // unchanged, and editorValue then returns an invalid value for it.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(value.toString());
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            check->setChecked(value.toBool());
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(value.toInt());
        else if (auto* button = qobject_cast<QPushButton*>(editor))
            OrvikPreferences::setButtonColor(button, value.toString());
    }

    // Two editors are made for their keys but placed in no layout.
    static bool placed(QWidget* editor) {
        // An editor without a parent, or whose parent has no layout, counts as not placed.
        // Otherwise indexOf gives -1 for a widget that the parent's own layout does not hold.
        const QWidget* parent = editor ? editor->parentWidget() : nullptr;
        return parent && parent->layout() && parent->layout()->indexOf(editor) >= 0;
    }

    // What the editor holds, as the store keeps it after OK.
    static QVariant editorValue(QWidget* editor) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
        if (auto* check = qobject_cast<QCheckBox*>(editor)) return check->isChecked();
        // A combo box is set by index but kept by its item's data, or by the item's text where
        // there is no data. This is why the stored value cannot be taken from the row.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            return combo->currentData().isValid() ? combo->currentData() : combo->currentText();
        if (auto* button = qobject_cast<QPushButton*>(editor))
            return OrvikPreferences::buttonColor(button);
        return QVariant();
    }

  private slots:
    void initTestCase() {
        // The process number keeps runs that go on at the same time in separate directories.
        dir = orvik_qttest::scratchPath(QStringLiteral("prefs-apply.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        // Both variables are set before the window is made, so that code which looks up the home
        // or configuration directory from them is led into the scratch directory.
        qputenv("HOME", QFile::encodeName(dir + "/home"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QDir::setCurrent(dir);
        // The makers are registered before the window exists. The cast fixes the lambda's return
        // type as QObject*, where it would otherwise be DebugPage*.
        EditorWindow::setDebugPageMaker([](EditorWindow* page, QMainWindow* inner) {
            return static_cast<QObject*>(new DebugPage(inner, page));
        });
        // The editor window is created and registered before the edit and debug modes are added,
        // and the matrix editor is inserted under "Data" before the data mode.
        MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
            EditorWindow::createAndRegister(w);
            modes->addMode(new EditMode(modes));
            modes->addMode(new DebugMode(modes));
            w->insertPage(Core::Id("Data"), new MatrixEditor(w));
            modes->addMode(new DataMode(modes));
        });
        window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        // Works only after initializeIde, since the editor window is registered by the page maker
        // and not by the test.
        editor = findRegisteredObject<EditorWindow>();
        QVERIFY(editor);
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Waits up to ten seconds for the restored session, so that opening the test's own file
        // does not overlap with it.
        QVERIFY(QTest::qWaitFor([this] { return editor->sessionRestored(); }, 10000));
        engine_test::writeFile(dir + "/open.ov", "x = 1;\n");
        editor->open(dir + "/open.ov");
        // The source probes read this document through the pointer without testing it, so the
        // set-up has to stop here if the file did not open.
        doc = editor->findSourceDocument(dir + "/open.ov");
        QVERIFY(doc);
    }

    void cleanupTestCase() {
        // Clears the modified flag on every view, so that no document counts as unsaved when the
        // window goes. The engine is shut down next, while the window still exists, and the window
        // is destroyed last.
        if (editor)
            for (SourceWindow* w : editor->allSourceWindows())
                for (SourceDocument* v : w->views()) v->setModified(false);
        CommandAction::instance()->shutdown();
        window.reset();
    }

    // The dialog opened from the main window, every editor changed, OK.
    void everyPreferenceTakesEffectAfterOk() {
        const QList<Row> table = rows();
        QHash<int, QVariant> stored;
        QStringList restartNotes;
        QStringList unlisted;
        bool shown = false;
        // Has to be queued before changePreferences is called: that call returns only once the
        // dialog is closed, and the timer fires in the dialog's own event loop. The captured
        // locals are still alive then. Problems are collected, not asserted, because a failing
        // QVERIFY would return from the lambda before accept() and leave the dialog open.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<OrvikPreferences*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = true;
            // Every editor the dialog places has a row.
            for (int k = P::FirstProperty + 1; k < P::LastProperty; ++k) {
                // FirstProperty and LastProperty are bounds and not keys, so the loop runs
                // strictly between them.
                const auto key = P::PreferenceProperty(k);
                // This local name hides the member of the same name: here it is the widget that
                // edits one key, not the editor window.
                QWidget* editor = dialog->editorOf(key);
                if (placed(editor) &&
                    std::none_of(table.begin(), table.end(),
                                 [key](const Row& row) { return row.key == key; }))
                    unlisted << keyName(key);
            }
            for (const Row& row : table) {
                QWidget* editor = dialog->editorOf(row.key);
                // A key without an editor gets no entry in stored, which the second pass reports
                // as a failure.
                if (!editor) continue;
                setEditor(editor, row.value);
                // Reads the value back from the widget, since that is what OK saves: a combo box
                // set to index 1 holds its item's data or text, not 1.
                stored.insert(row.key, editorValue(editor));
                // The restart note stands in the editor's row.
                const auto* note = editor->parentWidget()
                                       ? editor->parentWidget()->findChild<QLabel*>("restartNote")
                                       : nullptr;
                // findChild also searches nested widgets, so the label counts only if its parent
                // is the editor's own parent. Otherwise the note of a deeper row could be credited
                // to this key.
                if (note && note->parentWidget() == editor->parentWidget() &&
                    note->text().contains("restart"))
                    restartNotes << keyName(row.key);
            }
            dialog->accept();
        });
        // Called by name and in the same thread, so it runs directly and returns after the dialog
        // has been accepted.
        QMetaObject::invokeMethod(window.get(), "changePreferences");
        // Stays false if the timer found no Preferences dialog as the active modal widget; the
        // comparisons below would then have nothing to compare.
        QVERIFY(shown);
        QVERIFY2(unlisted.isEmpty(), qPrintable("no row for " + unlisted.join(", ")));

        const PreferencesData& prefs = PreferencesData::instance();
        // Gathers the failures of all rows, so that one run names every key that went wrong and
        // not just the first.
        QStringList failures;
        for (const Row& row : table) {
            const QString name = keyName(row.key);
            if (!stored.contains(row.key)) {
                failures << name + ": the dialog has no editor for it";
                continue;
            }
            const bool noted = restartNotes.contains(name);
            // Checks both directions: an AfterRestart row without a note fails, and so does a Live
            // or WhenUsed row with one. SrcDefaultTextEncoding is the one row that must have it.
            if ((row.shows == Shows::AfterRestart) != noted)
                failures << name + (noted ? ": the dialog says it waits for a restart"
                                          : ": the dialog does not say it waits for a restart");
            // A Live row is judged by its probe alone, right after the dialog closes and with no
            // wait in between. The other two kinds compare the store with the editor's value as
            // text, so a number kept as 77 matches the "77" of a line edit.
            if (row.shows == Shows::Live) {
                const QVariant got = row.probe();
                if (got != row.expected)
                    failures << QStringLiteral("%1: shows %2, not %3")
                                    .arg(name, got.toString(), row.expected.toString());
            } else if (prefs.value(row.key).toString() != stored.value(row.key).toString()) {
                failures << QStringLiteral("%1: the store holds %2, not %3")
                                .arg(name, prefs.value(row.key).toString(),
                                     stored.value(row.key).toString());
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }
};

ORVIK_QT_TEST(PrefsApplyTest)

#include "prefs_apply_test.moc"
