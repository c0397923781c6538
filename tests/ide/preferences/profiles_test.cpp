// The graph profiles of the preferences dialog with the real graphics
// library: the working copy and its list, the stored active profile, copy,
// new and delete with their refusals, what Apply, OK and Cancel hand to the
// library, and the engine's plot defaults taken from a profile.
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <functional>

#include "canvasbase/graphicsutil.h"
#include "preferences/gfxnewprofiledialog.h"
#include "preferences/graphpreferencesdata.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "prefs_env.h"
#include "qttest.h"

using P = PreferencesData;

namespace {

// Answers the next modal widget of type W once it is open; the caller
// deletes the returned timer when none may come.
template <class W> QPointer<QTimer> whenModal(std::function<void(W*)> answer) {
    // A modal dialog blocks the slot that opens it in an event loop of its own. The timer keeps
    // firing inside that loop, every 10 ms, and can so answer a dialog that the waiting test code
    // cannot reach. A modal widget of another type is ignored, so waiters for different types can
    // be pending together.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // The timer is stopped before the answer runs: an answer may open another dialog with
            // its own event loop, in which this timer would fire again and answer twice.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
    return timer;
}

// Runs "&Copy..." with the name typed into its question; returns the text of
// the refusal it showed, if any.
QString copyAs(OrvikPreferences& dialog, const QString& name) {
    // Both values are shared with the answers, which are copied into timers and run outside this
    // function's own code. A waiter that is left over then still writes to valid memory.
    auto refusal = std::make_shared<QString>();
    auto pending = std::make_shared<QPointer<QTimer>>();
    // The waiter must be armed before the slot is called, since the slot does not return while its
    // question is open. Its answer arms a second waiter, for the refusal, before it accepts the
    // question.
    whenModal<QInputDialog>([name, refusal, pending](QInputDialog* ask) {
        *pending = whenModal<QMessageBox>([refusal](QMessageBox* box) {
            *refusal = box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        ask->setTextValue(name);
        ask->accept();
    });
    // The direct connection runs the slot inside this call, so the copy has been made or refused
    // by the time it returns.
    QMetaObject::invokeMethod(&dialog, "gfxCopyProfile", Qt::DirectConnection);
    // Without a refusal the second waiter is still running and would answer a message box of some
    // later step. If it has already gone, the guarded pointer is null and the delete does nothing.
    delete pending->data();
    return *refusal;
}

QStringList listTexts(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

// Copies of the library's profiles, the caller's own.
QMap<QString, GraphProfile> libraryCopy() {
    // Copying the map alone would not do: its profiles hold pointers, which would still lead to
    // the library's graphs. Each graph is therefore copied into a pointer that starts as null.
    QMap<QString, GraphProfile> copies;
    const QMap<QString, GraphProfile> library = GraphPreferencesData::instance()->profiles();
    for (auto it = library.constBegin(); it != library.constEnd(); ++it) {
        qwtGraph* copy = nullptr;
        GraphicsUtil::copyGraph(copy, it->graph);
        copies.insert(it.key(), GraphProfile{it->name, it->theme, copy, it->category});
    }
    return copies;
}

// The built-in profiles alone, as a fresh library holds them.
void resetLibrary() {
    // Works on copies and keeps those whose key is a reserved name in any case. The graph of each
    // other profile is freed before its entry goes, because erasing the entry drops just the
    // pointer.
    QMap<QString, GraphProfile> builtIn = libraryCopy();
    for (auto it = builtIn.begin(); it != builtIn.end();) {
        if (GraphPreferencesData::RESERVED_THEMES.contains(it.key(), Qt::CaseInsensitive)) {
            ++it;
            continue;
        }
        GraphicsUtil::clearGraph(it->graph);
        // The erase returns the following entry, so this branch must not advance the iterator
        // itself.
        it = builtIn.erase(it);
    }
    // The graphs now belong to the library, so they are not freed here.
    GraphPreferencesData::instance()->setProfiles(builtIn);
}

} // namespace

// The tests open the dialog, call its slots by name and answer the questions with whenModal().
// They then compare three places: the dialog's working profiles, the library, and the stored
// active profile. A change belongs in the first until Apply or OK carries it to the other two.
class PreferencesProfilesTest : public QObject {
    Q_OBJECT

  private slots:
    // The store and the library are single objects for the whole process. A profile applied by one
    // test would show up in the next one's list and change its counts and positions.
    void init() {
        prefs_test::removeSettingsFile();
        P::instance().setDefaults(-1);
        resetLibrary();
    }

    void listOfTheLibrary() {
        OrvikPreferences dialog;
        QCOMPARE(listTexts(dialog.profileList()),
                 QStringList({"Area (Default)", "Bar (Default)", "Box (Default)",
                              "Contour (Default)", "Polar (Default)", "Scatter (Default)",
                              "Surface (Default)", "XY (Default)"}));
        // Each entry carries two values next to its label: the name as written, and one role
        // higher the lower-case key under which the maps hold the profile. Here these are "XY" and
        // "xy".
        QCOMPARE(dialog.profileList()->itemData(7, Qt::UserRole), QVariant("XY"));
        QCOMPARE(dialog.profileList()->itemData(7, Qt::UserRole + 1), QVariant("xy"));
        QCOMPARE(dialog.activeProfile(), QString("xy"));
        QCOMPARE(dialog.profileList()->currentIndex(), 7);
        // The active profile is a built-in one, which cannot be deleted.
        QVERIFY(!dialog.deleteProfileButton()->isEnabled());
        // Deep copies: no template is the library's own.
        const QMap<QString, GraphProfile> library = GraphPreferencesData::instance()->profiles();
        QCOMPARE(dialog.workingProfiles().keys(), library.keys());
        for (const QString& key : library.keys()) {
            const GraphProfile& mine = dialog.workingProfiles()[key];
            // The curves are a separate array behind a pointer. A copy that duplicated the graph
            // but shared this array would let the dialog's edits reach the library before Apply.
            QVERIFY(mine.graph != library[key].graph);
            QVERIFY(mine.graph->curves != library[key].graph->curves);
            QCOMPARE(mine.category, int(GraphicsUtil::graphCategoryFromTheme(mine.theme)));
        }
    }

    void storedActiveProfile_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("active");
        QTest::newRow("as named") << "Scatter"
                                  << "scatter";
        QTest::newRow("other case") << "sCATTER"
                                    << "scatter";
        // An unknown name falls back to the first profile of the list, "area", and not to "xy",
        // which the defaults select.
        QTest::newRow("unknown") << "no-such-profile"
                                 << "area";
    }

    void storedActiveProfile() {
        QFETCH(QString, stored);
        QFETCH(QString, active);
        // The dialog chooses its active profile while it is built, so the stored name has to be
        // set first.
        P::instance().setValue(P::GfxActiveTheme, stored);
        OrvikPreferences dialog;
        QCOMPARE(dialog.activeProfile(), active);
        QCOMPARE(dialog.profileList()->currentData(Qt::UserRole + 1).toString(), active);
        dialog.accept();
        // What is written back is the key in use, not the text that was found: "sCATTER" is stored
        // as "scatter" and the unknown name as "area".
        QCOMPARE(P::instance().value(P::GfxActiveTheme), QVariant(active));
    }

    void copyRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << ""
                               << "Validation Error: Empty profile names are not allowed";
        QTest::newRow("reserved") << "xy"
                                  << "Validation Error: Reserved profile names are not allowed";
        QTest::newRow("reserved, other case")
            << "CONTOUR"
            << "Validation Error: Reserved profile names are not allowed";
        // The test has added "Mine" before it tries this name. Both are reduced to the key "mine",
        // so the second is refused although its letters differ in case.
        QTest::newRow("existing, other case") << "MINE"
                                              << "Validation Error: Profile name already exists";
    }

    void copyRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        OrvikPreferences dialog;
        // This copy succeeds, as the empty refusal shows. It provides the existing name for the
        // last row and leaves "mine" as the active profile.
        QCOMPARE(copyAs(dialog, "Mine"), QString());
        const QStringList before = listTexts(dialog.profileList());
        const QStringList keys = dialog.workingProfiles().keys();
        QCOMPARE(copyAs(dialog, name), refusal);
        // A refused copy may change nothing: neither the visible list, nor the keys behind it, nor
        // the active profile.
        QCOMPARE(listTexts(dialog.profileList()), before);
        QCOMPARE(dialog.workingProfiles().keys(), keys);
        QCOMPARE(dialog.activeProfile(), QString("mine"));
    }

    // A copy of the shown profile, under its own key, selected, deletable.
    void copyAndDelete() {
        P::instance().setValue(P::GfxActiveTheme, "scatter");
        OrvikPreferences dialog;
        // The pointer leads into the dialog's working copy, not the library. It stays usable
        // because copying adds a profile and leaves this graph where it is.
        const qwtGraph* source = dialog.workingProfiles()["scatter"].graph;
        // The caption is taken as bytes of its own, because the edit later overwrites the text in
        // the graph.
        const QByteArray caption(source->title.text);
        // An edit of the shown profile, not yet written back.
        auto* title = qobject_cast<QLineEdit*>(
            dialog.propertyManager().component(GraphicsPropertyManager::TitleCaption, 0));
        QVERIFY(title);
        // Setting the text changes just the editor. The copy that follows switches to another
        // profile, and this pending edit must reach the profile it was made for.
        title->setText("Edited title");
        QCOMPARE(copyAs(dialog, "Mine"), QString());
        QComboBox* list = dialog.profileList();
        // Eight built-in profiles and the copy make 9. The new entry is appended as index 8 and
        // not sorted in between "Contour" and "Polar".
        QCOMPARE(list->count(), 9);
        QCOMPARE(list->itemText(8), QString("Mine (Scatter)"));
        QCOMPARE(list->itemData(8, Qt::UserRole), QVariant("Mine"));
        QCOMPARE(list->itemData(8, Qt::UserRole + 1), QVariant("mine"));
        QCOMPARE(list->currentIndex(), 8);
        QCOMPARE(dialog.activeProfile(), QString("mine"));
        QVERIFY(dialog.deleteProfileButton()->isEnabled());
        const GraphProfile mine = dialog.workingProfiles()["mine"];
        QCOMPARE(mine.name, QString("Mine"));
        QCOMPARE(mine.theme, QString("Scatter"));
        QCOMPARE(mine.category, int(GraphicsUtil::Scatter));
        QVERIFY(mine.graph != source);
        QCOMPARE(mine.graph->curves[0].graphType, source->curves[0].graphType);
        // The copy is the profile as it was; the source holds the edit.
        QCOMPARE(QByteArray(mine.graph->title.text), caption);
        QCOMPARE(QByteArray(source->title.text), QByteArray("Edited title"));
        // The sections were rebuilt for the copy: its editor shows its title.
        title = qobject_cast<QLineEdit*>(
            dialog.propertyManager().component(GraphicsPropertyManager::TitleCaption, 0));
        QVERIFY(title);
        QCOMPARE(title->text(), QString::fromLatin1(caption));

        // The deleted profile was the selected one, so the selection has to move on. The test
        // leaves open which profile comes next, but the dialog's active profile must be the one
        // that the list shows.
        QTest::mouseClick(dialog.deleteProfileButton(), Qt::LeftButton);
        QVERIFY(!dialog.workingProfiles().contains("mine"));
        QCOMPARE(list->count(), 8);
        QVERIFY(list->findData("mine", Qt::UserRole + 1) < 0);
        QVERIFY(list->currentIndex() >= 0);
        QCOMPARE(dialog.activeProfile(), list->currentData(Qt::UserRole + 1).toString());
    }

    // A built-in profile is never deleted, whatever calls the slot.
    void builtInProfilesStay() {
        OrvikPreferences dialog;
        QVERIFY(!dialog.deleteProfileButton()->isEnabled());
        // Calling the slot directly goes around the disabled button, so the slot has to make the
        // same check itself.
        QMetaObject::invokeMethod(&dialog, "gfxDeleteProfile", Qt::DirectConnection);
        QCOMPARE(dialog.profileList()->count(), 8);
        QVERIFY(dialog.workingProfiles().contains("xy"));
    }

    void newProfileDialogRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << ""
                               << "Profile name is a required field";
        // No built-in profile in the list is called "Hist", but the name is reserved all the same.
        // The reserved names therefore go beyond the profiles shown.
        QTest::newRow("hist") << "Hist"
                              << "Profile name is reserved. Please select another.";
        QTest::newRow("built-in") << "box"
                                  << "Profile name is reserved. Please select another.";
        QTest::newRow("accepted") << "Fresh"
                                  << "";
    }

    void newProfileDialogRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        GfxNewProfileDialog ask(GraphPreferencesData::RESERVED_THEMES);
        QCOMPARE(ask.windowTitle(), QString("Create New Profile"));
        ask.findChild<QLineEdit*>()->setText(name);
        // The type list has an order of its own: index 3 is "Bar", which comes second in the
        // profile list.
        ask.findChild<QComboBox*>()->setCurrentIndex(3);
        QCOMPARE(ask.graphType(), QString("Bar"));
        QString shown;
        // The answer writes to a local variable through a reference, so its timer must not outlive
        // this test. The accepted row shows no message box, and there the delete below is what
        // removes the timer.
        QPointer<QTimer> pending = whenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The dialog is shown without an event loop of its own, so accept() can be called
        // directly. A refusal opens its message box inside that call, and the waiter answers it
        // there.
        ask.show();
        ask.accept();
        delete pending.data();
        if (refusal.isEmpty()) {
            QCOMPARE(ask.result(), int(QDialog::Accepted));
            QCOMPARE(ask.profileName(), name);
        } else {
            QCOMPARE(shown, "Validation Error: " + refusal);
            // After a refusal the dialog stays open, so that the user can correct the name.
            QVERIFY(ask.isVisible());
        }
    }

    // A new profile starts blank; an existing name is refused, adding nothing.
    void newProfile() {
        OrvikPreferences dialog;
        // Arms one answer for the next dialog. It has to be called before each use of the slot,
        // which blocks until its dialog is closed.
        auto answer = [](const QString& name) {
            whenModal<GfxNewProfileDialog>([name](GfxNewProfileDialog* ask) {
                ask->findChild<QLineEdit*>()->setText(name);
                ask->findChild<QComboBox*>()->setCurrentText("Bar");
                ask->accept();
            });
        };
        answer("Fresh");
        QMetaObject::invokeMethod(&dialog, "gfxNewProfile", Qt::DirectConnection);
        QCOMPARE(dialog.activeProfile(), QString("fresh"));
        const GraphProfile fresh = dialog.workingProfiles()["fresh"];
        QCOMPARE(fresh.theme, QString("Bar"));
        // The blank profile already has five curves, and the type of the first is 0.
        QCOMPARE(fresh.graph->curveCount, 5);
        QCOMPARE(fresh.graph->curves[0].graphType, 0);
        QCOMPARE(dialog.profileList()->itemText(8), QString("Fresh (Bar)"));

        QString refusal;
        answer("FRESH");
        // Two waiters are pending now, one for the dialog and one for the refusal. Each reacts to
        // its own widget type, so they cannot take each other's turn. "FRESH" is not reserved, but
        // its key "fresh" is taken.
        whenModal<QMessageBox>([&refusal](QMessageBox* box) {
            refusal = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QMetaObject::invokeMethod(&dialog, "gfxNewProfile", Qt::DirectConnection);
        QCOMPARE(refusal, QString("Profile name already exists"));
        QCOMPARE(dialog.profileList()->count(), 9);
        // The same graph pointer as before shows that the refused attempt did not replace the
        // existing profile with a blank one.
        QCOMPARE(dialog.workingProfiles()["fresh"].graph, fresh.graph);
    }

    // Apply on the Graphics page hands the profiles over and goes on with
    // fresh copies; a later Cancel keeps what was applied.
    void applyThenCancel() {
        GraphPreferencesData* library = GraphPreferencesData::instance();
        {
            OrvikPreferences dialog;
            dialog.show();
            QListWidget* pages = dialog.pageList();
            // Item 4 is the Graphics page. An item view receives its mouse events on the viewport,
            // and the dialog has been shown first so that the item's rectangle is laid out.
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                              pages->visualItemRect(pages->item(4)).center());
            QCOMPARE(copyAs(dialog, "Mine"), QString());
            QMetaObject::invokeMethod(&dialog, "applyPreferences", Qt::DirectConnection);
            QVERIFY(library->profiles().contains("mine"));
            QCOMPARE(P::instance().value(P::GfxActiveTheme), QVariant("mine"));
            // After the handover the library owns the old graphs. The dialog must go on with other
            // ones, or later edits would change the library without another Apply.
            QVERIFY(dialog.workingProfiles()["mine"].graph != library->profiles()["mine"].graph);
            QCOMPARE(dialog.activeProfile(), QString("mine"));
            // The deletion and the new copy come after Apply, so they touch the working profiles
            // alone, and the Cancel that follows has to discard both.
            QTest::mouseClick(dialog.deleteProfileButton(), Qt::LeftButton);
            QCOMPARE(copyAs(dialog, "Other"), QString());
            dialog.reject();
        }
        // Checked after the dialog is destroyed: its destructor must not take the applied profiles
        // with it.
        QVERIFY(library->profiles().contains("mine"));
        QVERIFY(!library->profiles().contains("other"));
    }

    // OK writes the shown editors into the profile and hands the copy over.
    void okHandsTheProfilesOver() {
        {
            OrvikPreferences dialog;
            QCOMPARE(copyAs(dialog, "Mine"), QString());
            // The editor is fetched after the copy, because copying rebuilds the sections. A
            // pointer taken earlier would belong to the editors of the former profile.
            auto* title = qobject_cast<QLineEdit*>(
                dialog.propertyManager().component(GraphicsPropertyManager::TitleCaption, 0));
            QVERIFY(title);
            title->setText("Kept by OK");
            dialog.accept();
            // An empty working map shows that the graphs have changed owner. The dialog has none
            // left that it could free a second time.
            QVERIFY(dialog.workingProfiles().isEmpty());
        }
        const GraphProfile mine = GraphPreferencesData::instance()->profiles()["mine"];
        QCOMPARE(mine.name, QString("Mine"));
        QCOMPARE(GraphicsPropertyManager::readSetting(mine.graph,
                                                      GraphicsPropertyManager::TitleCaption, 0)
                     .toString(),
                 QString("Kept by OK"));
        QCOMPARE(P::instance().value(P::GfxActiveTheme), QVariant("mine"));
    }

    // The engine's plot defaults: the library styles the record, the store
    // adds the new-tab choice.
    void applyGraphProfile() {
        P& store = P::instance();
        // Without a graph to fill the call returns 1, which differs from the results for a success
        // and for an unknown profile.
        QCOMPARE(store.applyGraphProfile(nullptr, "xy", 0), 1);
        // The choice is stored as text and must arrive in the record as the number 1.
        store.setValue(P::GfxNewGraphTabBehavior, "1");
        // A profile of the user's whose title colour is its own.
        QMap<QString, GraphProfile> profiles = libraryCopy();
        qwtGraph* mine = nullptr;
        GraphicsUtil::copyGraph(mine, profiles["xy"].graph);
        // The colour field is an array of fixed size, so its size goes along with the new value.
        // The changed colour is what tells this profile apart from the "xy" it was copied from.
        GraphPreferencesData::copyToField(mine->title.color, sizeof mine->title.color,
                                          QByteArray("#ff123456"));
        profiles.insert("mine", GraphProfile{"Mine", "XY", mine, GraphicsUtil::XY});
        // The library takes over all the graphs of this map, the new one included, so the test
        // frees none of them.
        GraphPreferencesData::instance()->setProfiles(profiles);

        // The record and its single curve live on the stack and start with all fields zero. The
        // curve gets the type that belongs to "XY", the theme of the profile to be applied.
        qwtGraph graph{};
        qwtCurve curve{};
        curve.graphType = GraphicsUtil::graphProfileTypeFromTheme("XY");
        graph.curves = &curve;
        graph.curveCount = 1;
        QCOMPARE(store.applyGraphProfile(&graph, "Mine", 0), 0);
        QCOMPARE(graph.newGraphTab, 1);
        QCOMPARE(QByteArray(graph.title.color), QByteArray("#ff123456"));
        // Cleared so that the next call has to set it again. An unknown profile gives -722, but
        // the new-tab choice comes from the store and is still filled in.
        graph.newGraphTab = 0;
        QCOMPARE(store.applyGraphProfile(&graph, "no-such-profile", 0), -722);
        QCOMPARE(graph.newGraphTab, 1);
    }
};

ORVIK_QT_TEST(PreferencesProfilesTest)
#include "profiles_test.moc"
