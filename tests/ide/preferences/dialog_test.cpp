// The preferences dialog against the real store and settings file: what
// each editor shows of a stored value, what Apply, OK, Cancel and Restore
// Defaults leave in the store, the colour buttons, the encoding list and the
// path pickers. Choosers are answered through the modal widget they open.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <functional>
#include <utility>

#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"
#include "prefs_env.h"
#include "qttest.h"

using P = PreferencesData;

namespace {

// Runs `answer` on the next modal widget of type W once it is open.
template <class W> void whenModal(std::function<void(W*)> answer) {
    // The timer has no parent and frees itself only after it has met a W, so each call has to be
    // paired with an action that opens such a widget. Call this before that action: the ticks
    // arrive through the event loop that runs while the modal widget is open.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so that a further tick cannot answer the same widget
            // twice. The deletion is deferred because this lambda, with its copy of `answer`,
            // belongs to the timer's connection and is still running.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

// Takes the first button box found under the dialog, so the dialog is expected to have just one. A
// button that the box lacks comes back as null.
QPushButton* standardButton(OrvikPreferences& dialog, QDialogButtonBox::StandardButton which) {
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// Shows the page of the key by a click on its row, and the tab that holds
// the editor.
void reveal(OrvikPreferences& dialog, QWidget* editor, int page) {
    QListWidget* list = dialog.pageList();
    // Rows are painted on the list's viewport and visualItemRect() is in its coordinates, so the
    // click is sent there and not to the list itself. Callers show the dialog first, so that the
    // rows have been laid out.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(page)).center());
    // A QTabWidget keeps its pages in an inner QStackedWidget, so the widget to select is the
    // ancestor whose parent is a stack and whose grandparent is a tab widget. A stack that is not
    // inside a tab widget yields null here and is passed over.
    for (QWidget* w = editor; w && w != &dialog; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
}

// Reduces any kind of editor to one string, so that a single table column can describe them all. A
// null or unknown editor gives "?", which makes the comparison fail instead of crashing the test.
QString shown(QWidget* editor) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return box->isChecked() ? "checked" : "unchecked";
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Combos whose items carry data are reported by index, plain text combos such as the
        // encoding list by their text. An empty combo has no data at item 0 either, so the count
        // test is what makes it report "-1" and not an empty text.
        if (combo->itemData(0).isValid() || combo->count() == 0)
            return QString::number(combo->currentIndex());
        return combo->currentText();
    }
    if (auto* button = qobject_cast<QPushButton*>(editor))
        return OrvikPreferences::buttonColor(button);
    return "?";
}

// Changes an editor as a person would: "type:TEXT" replaces a field's text
// by keys, "click" clicks it, "choose:N" picks item N, "color:NAME" and
// "cancel" answer its colour chooser, "" leaves it alone.
void change(QWidget* editor, const QString& action) {
    if (action.startsWith("type:")) {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        // The old text is selected and deleted by key, since typing would otherwise be inserted at
        // the cursor. Going through key events also keeps the field's own limits in force:
        // "type:123" leaves "12" in a field of two characters.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, action.mid(5));
    } else if (action == "click") {
        // Clicks near the left edge, where the check box has its indicator. The middle of a wide
        // box can lie beyond its label, where a click does not toggle it.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(6, editor->height() / 2));
    } else if (action.startsWith("choose:")) {
        qobject_cast<QComboBox*>(editor)->setCurrentIndex(action.mid(7).toInt());
    } else if (action.startsWith("color:") || action == "cancel") {
        // "cancel" is as long as the prefix "color:", so mid(6) leaves it empty and the chooser is
        // rejected below, while "color:#8000ff00" leaves "#8000ff00". An empty name after "color:"
        // would cancel too.
        const QString name = action.mid(6);
        // Armed before the click that opens the chooser, because the answer has to come while that
        // chooser is open.
        whenModal<QColorDialog>([name](QColorDialog* chooser) {
            if (name.isEmpty()) {
                chooser->reject();
                return;
            }
            chooser->setCurrentColor(QColor(name));
            chooser->accept();
        });
        QTest::mouseClick(editor, Qt::LeftButton);
    }
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data supplies the rows for the slot of
// the same name. The tests share one store and one settings file, so they stay independent only
// through init(), which runs before every test and every row.
class PreferencesDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // Both halves matter. Values left in the shared store would turn up in the next dialog,
        // and several tests count on defaults such as 20000 for the buffer size.
        // cancelStoresNothing() in turn needs the file to be absent when it starts.
        prefs_test::removeSettingsFile();
        P::instance().setDefaults(-1);
    }

    void frame() {
        OrvikPreferences dialog;
        QCOMPARE(dialog.windowTitle(), QString("Preferences"));
        QCOMPARE(dialog.size(), QSize(620, 490));
        QListWidget* list = dialog.pageList();
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) {
            rows << list->item(i)->text();
            // Compared for equality, so a row that also became editable, draggable or checkable
            // would fail.
            QCOMPARE(list->item(i)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        QCOMPARE(rows, QStringList({"Command", "Edit", "Data", "Debug", "Graphics", "Advanced"}));
        // Advanced has the graphics library's settings icon (the mode
        // icons of the other rows are the shell's resources).
        // It fills the list's icon size, as the mode icons do, so that its
        // text lines up with theirs, and it draws the gear.
        const QIcon advanced = list->item(5)->icon();
        // An icon may offer less than the size asked for, as QIcon does not enlarge its pixmaps.
        // Getting the full 24 by 24 back therefore shows that the icon has a large enough image.
        QCOMPARE(advanced.actualSize(QSize(24, 24)), QSize(24, 24));
        const QImage image = advanced.pixmap(24, 24).toImage();
        // Counts the pixels that are more than half opaque. A blank pixmap of the right size would
        // pass the size check above but gives 0 here.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(opaque > 50, qPrintable(QString::number(opaque)));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(dialog.pageStack()->currentIndex(), 0);
        QCOMPARE(dialog.pageTitle()->text(), QString("Command"));
        QCOMPARE(dialog.pageTitle()->font().family(), QString("Verdana"));
        QCOMPARE(dialog.pageTitle()->font().pointSize(), 14);
        // On the font weight scale of Qt 5, 75 is QFont::Bold.
        QCOMPARE(dialog.pageTitle()->font().weight(), 75);
        QCOMPARE(list->iconSize(), QSize(24, 24));
        // The expected width is twice what the widest row needs together with frame and spacing.
        // It is computed from the list itself, so the check does not depend on the font in use.
        QCOMPARE(list->minimumWidth(),
                 2 * (list->sizeHintForColumn(0) + 2 * list->frameWidth() + 2 * list->spacing()));
        QCOMPARE(dialog.pageStack()->count(), 6);
        // Pins the page constants to the row order. Other tests here pass plain page numbers, for
        // example 3 for Debug and 5 for Advanced, and would open the wrong page if the order
        // changed.
        QCOMPARE(
            QList<int>({OrvikPreferences::commandPageIndex, OrvikPreferences::editPageIndex,
                        OrvikPreferences::dataPageIndex, OrvikPreferences::debugPageIndex,
                        OrvikPreferences::graphicsPageIndex, OrvikPreferences::advancedPageIndex}),
            QList<int>({0, 1, 2, 3, 4, 5}));
    }

    // The curve tab slot, reached by name only, records the tab less one.
    void curveTabChangedRecordsTheCurve() {
        OrvikPreferences dialog;
        const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {5, 4}};
        for (const auto& [tab, curve] : cases) {
            // The slot is looked up by name at run time, so renaming it or changing its parameter
            // still compiles; invokeMethod() then returns false and this line fails.
            QVERIFY(QMetaObject::invokeMethod(&dialog, "curveTabChanged", Q_ARG(int, tab)));
            QCOMPARE(dialog.editedCurve(), curve);
        }
    }

    // The groups of all tabs of a page form one list in tab order, which is why "General" appears
    // twice for Edit and for Advanced.
    void pagesTabsAndGroups_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("Command") << 0 << QStringList{"Interface", "Notifications"}
                                 << QStringList{"General", "Autocompletion", "Behavior",
                                                "Show Alert", "Play Sound Effect"};
        QTest::newRow("Edit") << 1 << QStringList{"Editor", "Colors", "Project View"}
                              << QStringList{"General", "Autocompletion", "Colors", "General",
                                             "Locate"};
        QTest::newRow("Data") << 2 << QStringList{"General"} << QStringList{"General"};
        QTest::newRow("Debug") << 3 << QStringList{"General", "Colors"}
                               << QStringList{"General", "Colors"};
        QTest::newRow("Advanced") << 5 << QStringList{"Compiler", "Network", "Package Manager"}
                                  << QStringList{"General", "Dataloop Translation", "General",
                                                 "Package Manager"};
    }

    void pagesTabsAndGroups() {
        QFETCH(int, page);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, groups);
        OrvikPreferences dialog;
        // The page itself has to be the tab widget; a tab widget nested inside a plain page gives
        // null here and fails the next check.
        auto* tabWidget = qobject_cast<QTabWidget*>(dialog.pageStack()->widget(page));
        QVERIFY(tabWidget);
        QStringList tabTitles, groupTitles;
        for (int i = 0; i < tabWidget->count(); ++i) {
            tabTitles << tabWidget->tabText(i);
            // findChildren() searches recursively and follows the order in which children were
            // added to their parent. The expected titles thus depend on the order in which the
            // dialog builds its groups, not on their positions on screen.
            for (QGroupBox* g : tabWidget->widget(i)->findChildren<QGroupBox*>())
                groupTitles << g->title();
        }
        QCOMPARE(tabTitles, tabs);
        QCOMPARE(groupTitles, groups);
    }

    // The rows of the editor colours stand in their own order.
    void editColorRows() {
        OrvikPreferences dialog;
        const QList<P::PreferenceProperty> order = {
            P::SrcColorCurrentLine,   P::SrcColorForeground,
            P::SrcColorBackground,    P::SrcColorKeywords,
            P::SrcColorComments,      P::SrcColorFindHighlight,
            P::SrcColorWordHighlight, P::SrcColorNumbers,
            P::SrcColorOperator,      P::SrcColorStrings,
            P::SrcColorFunctions,     P::SrcColorPreProcessor,
            P::SrcColorSelBackground, P::SrcColorFindMatchBackground};
        // The group is reached through the parent of the first button, so all the colour buttons
        // are expected to be direct or nested children of that one widget.
        QWidget* group = dialog.editorOf(P::SrcColorCurrentLine)->parentWidget();
        QList<QPushButton*> buttons = group->findChildren<QPushButton*>();
        // Has to come before the loop, which indexes the buttons by the positions in `order`.
        QCOMPARE(buttons.size(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(buttons[i], dialog.editorOf(order[i]));
            QCOMPARE(buttons[i]->text(), QString("  "));
            QCOMPARE(buttons[i]->width(), 32);
        }
        QStringList labels;
        for (QLabel* l : group->findChildren<QLabel*>()) labels << l->text();
        QCOMPARE(labels.first(), QString("Current Line:"));
        // Labels 5 and 6, counted from 0, belong to SrcColorFindHighlight and
        // SrcColorWordHighlight, which stand at the same positions in `order`. This ties the label
        // texts to the buttons beside them.
        QCOMPARE(labels.mid(5, 2), QStringList({"Find in Selection BG:", "Word Highlight:"}));
        QCOMPARE(labels.last(), QString("Bold function definitions:"));
    }

    // `stored` is put in the store before the dialog is built, `shows` is what shown() must
    // return, `action` is a command for change(), and `applied` is the value expected after Apply.
    // The type of `applied` counts: line edits and colour buttons store a QString, check boxes a
    // bool, and combos with item data an int.
    void loadAndApply_data() {
        QTest::addColumn<P::PreferenceProperty>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("applied");
        // Taking QVariant parameters lets a row give an int, a bool or a text for `stored`, so the
        // same kind of editor is tried with both a native value and its text form, such as false
        // and "false".
        auto row = [](const char* name, P::PreferenceProperty key, QVariant stored,
                      const QString& shows, const QString& action, QVariant applied) {
            QTest::newRow(name) << key << stored << shows << action << applied;
        };
        row("buffer size", P::CmdBufferSize, 12345, "12345", "type:777", QString("777"));
        row("command threshold", P::CmdAutocompleteThreshold, "5", "5", "type:9", QString("9"));
        row("focus output", P::CmdSwitchPageOnExecute, "true", "checked", "click", false);
        row("end of program alert", P::CmdNotifyEndJob, false, "unchecked", "click", true);
        row("save on run", P::CmdSaveFilesBehavior, 2, "2", "choose:0", 0);
        // No item carries the value 7, so the combo has no selection and reports -1.
        row("run button, no match", P::CmdRunDebugButtonBehavior, 7, "-1", "choose:1", 1);
        row("engine home passes", P::CmdOrvikHome, "/opt/x/", "/opt/x/", "", QString("/opt/x/"));
        // Text that is no number is read as 0, and that 0 is what the field shows.
        row("tab size not a number", P::SrcTabSize, "abc", "0", "type:12", QString("12"));
        row("editor threshold", P::SrcAutocompleteThreshold, 5, "5", "", QString("5"));
        row("filters", P::SrcProjectViewFilters, "src, plot", "src, plot", "type:ocg",
            QString("ocg"));
        row("locate timeout", P::SrcProjectViewLocateTimeout, 250, "250", "", QString("250"));
        row("safe write", P::SrcSafeWrite, false, "unchecked", "click", true);
        row("bold functions", P::SrcColorFunctionsBold, "false", "unchecked", "click", true);
        // Index and stored value differ here: 3 is shown by the item at index 1, and choosing
        // index 2 stores 2. A combo that stored its index would pass the other rows more easily
        // than this one and the cell format.
        row("completion source", P::SrcAutocompleteSource, 3, "1", "choose:2", 2);
        row("file open", P::SrcFileOpenBehavior, 1, "1", "choose:0", 0);
        row("encoding system", P::SrcDefaultTextEncoding, "System", "System", "",
            QString("System"));
        // Colours are read back as #AARRGGBB, so the opaque "#0000ff" shows as "#ff0000ff". The
        // alpha of the chosen colour, 80 in hexadecimal, must survive the chooser.
        row("colour", P::SrcColorKeywords, "#0000ff", "#ff0000ff", "color:#8000ff00",
            QString("#8000ff00"));
        row("colour with alpha", P::SrcColorWordHighlight, "#80ff0000", "#80ff0000", "",
            QString("#80ff0000"));
        // The third digit is refused by the field's limit of two characters, so 12 is stored and
        // not 123.
        row("precision", P::MtxPrecision, "15", "15", "type:123", QString("12"));
        // The item at index 3 carries 4 and the one at index 0 carries 1, so choosing the first
        // item stores 1 and not 0.
        row("cell format", P::MtxFormat, 4, "3", "choose:0", 1);
        row("tooltips", P::DbgUseTooltips, true, "checked", "click", false);
        // Cancelling keeps the colour, yet Apply still rewrites the value in its long form:
        // "#ffff00" becomes "#ffffff00".
        row("active line cancelled", P::DbgColorCurrentLine, "#ffff00", "#ffffff00", "cancel",
            QString("#ffffff00"));
        row("notification", P::GfxNewGraphNotification, 2, "2", "choose:1", 1);
        row("new tab", P::GfxNewGraphTabBehavior, 0, "0", "choose:1", 1);
        row("undock", P::GfxNewGraphUndockPage, false, "unchecked", "click", true);
        row("tiff passes", P::GfxTiffCompression, false, "unchecked", "", false);
        row("trace", P::OptTrace, 3, "3", "choose:2", 2);
        row("conda path", P::OptCondaHome, "", "", "type:/opt/conda", QString("/opt/conda"));
        row("translate", P::OptTranslate, false, "unchecked", "click", true);
        row("clear cache", P::OptCondaAutoClearCache, true, "checked", "click", false);
    }

    // A stored value shown by its editor, changed, and stored by Apply on its
    // page: in the store with the editor's type, and in the settings file.
    void loadAndApply() {
        QFETCH(P::PreferenceProperty, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, shows);
        QFETCH(QString, action);
        QFETCH(QVariant, applied);
        P& store = P::instance();
        // Must precede the dialog, which fills its editors from the store while it is being
        // constructed.
        store.setValue(key, stored);
        OrvikPreferences dialog;
        dialog.show();
        // The mouse clicks below need a window that is really on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* editor = dialog.editorOf(key);
        QVERIFY(editor);
        QCOMPARE(shown(editor), shows);
        const int page = P::pageOf(key);
        reveal(dialog, editor, page);
        QCOMPARE(dialog.pageStack()->currentIndex(), page);
        QCOMPARE(dialog.pageTitle()->text(), dialog.pageList()->item(page)->text());
        change(editor, action);
        // The spy is attached after the edit, so the single signal counted is the one sent by
        // Apply.
        QSignalSpy changed(&dialog, &OrvikPreferences::pagePreferencesChanged);
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        const QVariant held = store.value(key);
        // QVariant may convert when it compares, so the text "9" can equal the number 9. The type
        // is therefore checked separately on the next line.
        QCOMPARE(held, applied);
        QCOMPARE(held.userType(), applied.userType());
        // Read through a fresh QSettings and compared as text, because a settings file can hand
        // back a bool or an int as a string.
        QCOMPARE(QSettings().value(P::settingsKey(key)).toString(), applied.toString());
        QVERIFY(dialog.isVisible());
    }

    // Apply stores the page shown and no other, yet saves the whole store.
    void applyStoresOnlyItsPage() {
        P& store = P::instance();
        OrvikPreferences dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // This edit is made on the Command page, which is then left without Apply. The store must
        // still hold the default 20000 at the end, not 55.
        change(dialog.editorOf(P::CmdBufferSize), "type:55");
        auto* tooltips = qobject_cast<QCheckBox*>(dialog.editorOf(P::DbgUseTooltips));
        reveal(dialog, tooltips, 3);
        change(tooltips, "click");
        // Written straight to the store after the dialog has loaded, on a page that is not
        // applied. Finding 7 in the file shows that the whole store was saved, and also that the
        // editor of this page, which still holds the older value, was not written over it.
        store.setValue(P::SrcTabSize, 7);
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(store.value(P::DbgUseTooltips), QVariant(false));
        QCOMPARE(store.value(P::CmdBufferSize), QVariant(20000));
        QCOMPARE(QSettings().value("26/x64/Preferences/SrcTabSize").toInt(), 7);
        QCOMPARE(QSettings().value("26/x64/Preferences/DbgUseTooltips").toBool(), false);
    }

    // An encoding text that is no item shows the first item, which OK stores.
    void unknownEncodingShowsTheFirstItem() {
        P& store = P::instance();
        store.setValue(P::SrcDefaultTextEncoding, "no-such-codec");
        OrvikPreferences dialog;
        auto* combo = qobject_cast<QComboBox*>(dialog.editorOf(P::SrcDefaultTextEncoding));
        // Unlike the combos with item data, which show -1 for an unknown value, this one falls
        // back to index 0. Accepting the dialog without any edit therefore replaces the unknown
        // name.
        QCOMPARE(combo->currentIndex(), 0);
        dialog.accept();
        QCOMPARE(store.value(P::SrcDefaultTextEncoding).toString(), combo->itemText(0));
    }

    void encodingList() {
        OrvikPreferences dialog;
        auto* combo = qobject_cast<QComboBox*>(dialog.editorOf(P::SrcDefaultTextEncoding));
        const QList<QTextCodec*> codecs = P::instance().codecs();
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        QCOMPARE(texts.count("System"), 1);
        // Normally "System" is an extra entry ahead of the codecs. If a codec bears that name
        // itself, the entry may stand elsewhere in the list, and the check on the first item is
        // then skipped.
        const bool codecNamedSystem = QTextCodec::codecForName("System") &&
                                      codecs.contains(QTextCodec::codecForName("System"));
        if (!codecNamedSystem || texts.first() == "System") {
            QCOMPARE(texts.first(), QString("System"));
            // With the extra entry gone, text i belongs to codec i, which the size check and the
            // lookup by `utf8` below rely on.
            texts.removeFirst();
        }
        QCOMPARE(texts.size(), codecs.size());
        const int utf8 = codecs.indexOf(QTextCodec::codecForName("UTF-8"));
        QVERIFY(utf8 >= 0);
        // An item's text is the codec name followed by its aliases, each after " / ". A codec
        // without aliases shows its bare name.
        QString expected = "UTF-8";
        for (const QByteArray& alias : codecs[utf8]->aliases()) expected += " / " + alias;
        QCOMPARE(texts[utf8], expected);
        // The items carry no data, so the stored value is matched and saved as text. shown()
        // relies on this too when it chooses between text and index.
        QVERIFY(!combo->itemData(1).isValid());
        QCOMPARE(combo->minimumContentsLength(), 20);
    }

    // Restore Defaults shows the page's defaults; the store changes only when
    // they are applied, and then on that page alone.
    void restoreDefaults() {
        P& store = P::instance();
        // Two values on the Edit page and one on the Command page, all different from their
        // defaults, so that a restore which reached too far or not far enough would show.
        store.setValue(P::SrcTabSize, "9");
        store.setValue(P::SrcColorKeywords, "#ff112233");
        store.setValue(P::CmdBufferSize, "5");
        {
            OrvikPreferences dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            reveal(dialog, dialog.editorOf(P::SrcTabSize), 1);
            QTest::mouseClick(standardButton(dialog, QDialogButtonBox::RestoreDefaults),
                              Qt::LeftButton);
            // The editors of the Edit page now show defaults, while the Command field keeps its
            // stored 5 and the store still holds the old tab size.
            QCOMPARE(shown(dialog.editorOf(P::SrcTabSize)), QString("4"));
            QCOMPARE(shown(dialog.editorOf(P::SrcColorKeywords)), QString("#ff0000ff"));
            QCOMPARE(shown(dialog.editorOf(P::CmdBufferSize)), QString("5"));
            QCOMPARE(store.value(P::SrcTabSize), QVariant("9"));
            QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(store.value(P::SrcTabSize), QVariant("9"));
        QCOMPARE(store.value(P::SrcColorKeywords), QVariant("#ff112233"));

        // A second dialog starts again from the unchanged store, this time with Apply after the
        // restore. The buffer size must stay "5", since it belongs to another page.
        OrvikPreferences dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        reveal(dialog, dialog.editorOf(P::SrcTabSize), 1);
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::RestoreDefaults),
                          Qt::LeftButton);
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(store.value(P::SrcTabSize), QVariant("4"));
        QCOMPARE(store.value(P::SrcColorKeywords), QVariant("#ff0000ff"));
        QCOMPARE(store.value(P::CmdBufferSize), QVariant("5"));
    }

    void cancelStoresNothing() {
        P& store = P::instance();
        OrvikPreferences dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // No reveal() is needed, because the Command page is the one shown when the dialog opens.
        change(dialog.editorOf(P::CmdBufferSize), "type:1");
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(store.value(P::CmdBufferSize), QVariant(20000));
        // init() removed the file, so its absence shows that neither opening the dialog nor
        // cancelling it writes settings.
        QVERIFY(!QFile::exists(prefs_test::settingsFile()));
    }

    // OK stores the edits of every page and announces nothing itself.
    void okStoresEveryPage() {
        P& store = P::instance();
        OrvikPreferences dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Attached before any edit, so it would also catch a signal sent while pages are switched
        // or editors are changed.
        QSignalSpy changed(&dialog, &OrvikPreferences::pagePreferencesChanged);
        change(dialog.editorOf(P::CmdBufferSize), "type:300");
        reveal(dialog, dialog.editorOf(P::DbgRevertMode), 3);
        change(dialog.editorOf(P::DbgRevertMode), "click");
        reveal(dialog, dialog.editorOf(P::OptTrace), 5);
        change(dialog.editorOf(P::OptTrace), "choose:1");
        QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(store.value(P::CmdBufferSize), QVariant("300"));
        // The click turns the default, true, into false.
        QCOMPARE(store.value(P::DbgRevertMode), QVariant(false));
        QCOMPARE(store.value(P::OptTrace), QVariant(1));
        QSettings settings;
        QCOMPARE(settings.value("26/x64/Preferences/CmdBufferSize").toString(), QString("300"));
        QCOMPARE(settings.value("26/x64/Preferences/DbgRevertMode").toBool(), false);
        QCOMPARE(settings.value("26/x64/Preferences/OptTrace").toInt(), 1);
        // The Data page was neither opened nor edited, yet its default of 3 is in the file: OK
        // saves the whole store and not just the changed values.
        QCOMPARE(settings.value("26/x64/Preferences/MtxFormat").toInt(), 3);
    }

    // A text with a colon after its first character is used as a style sheet as it stands; other
    // texts are put behind a border and "background-color:". In ":#00ff00" the colon comes first,
    // so it counts as a colour, gives a double colon in the sheet, and is still read back as
    // "#ff00ff00".
    void colorButtons_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("read");
        QTest::newRow("name") << "red"
                              << "border: 1px solid #000; background-color:red"
                              << "#ffff0000";
        QTest::newRow("style sheet") << "background: blue"
                                     << "background: blue"
                                     << "#ff0000ff";
        QTest::newRow("colon first") << ":#00ff00"
                                     << "border: 1px solid #000; background-color::#00ff00"
                                     << "#ff00ff00";
        QTest::newRow("with alpha") << "#80102030"
                                    << "border: 1px solid #000; background-color:#80102030"
                                    << "#80102030";
    }

    void colorButtons() {
        QFETCH(QString, color);
        QFETCH(QString, sheet);
        QFETCH(QString, read);
        QPushButton button;
        // A button that was never given a colour reads as a null string, not as black or white.
        QVERIFY(OrvikPreferences::buttonColor(&button).isNull());
        OrvikPreferences::setButtonColor(&button, color);
        QCOMPARE(button.styleSheet(), sheet);
        QCOMPARE(button.toolTip(), color);
        QCOMPARE(OrvikPreferences::buttonColor(&button), read);
        // An empty colour is ignored, so the sheet set before it stays.
        OrvikPreferences::setButtonColor(&button, QString());
        QCOMPARE(button.styleSheet(), sheet);
    }

    // Unchecking Auto Load by a click unchecks Auto Delete; loading does not.
    void autoLoadCoupling() {
        P& store = P::instance();
        // Auto Load off with Auto Delete on is the state that would be lost if loading ran the
        // same coupling as a click.
        store.setValue(P::OptAutoLoad, false);
        store.setValue(P::OptAutoDelete, true);
        OrvikPreferences dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* load = qobject_cast<QCheckBox*>(dialog.editorOf(P::OptAutoLoad));
        auto* del = qobject_cast<QCheckBox*>(dialog.editorOf(P::OptAutoDelete));
        QVERIFY(!load->isChecked());
        QVERIFY(del->isChecked());
        reveal(dialog, load, 5);
        change(load, "click");
        QVERIFY(load->isChecked());
        QVERIFY(del->isChecked());
        change(load, "click");
        QVERIFY(!load->isChecked());
        QVERIFY(!del->isChecked());
        // The coupling runs one way: Auto Delete can be switched on while Auto Load is off, and
        // doing so does not switch Auto Load on.
        change(del, "click");
        QVERIFY(del->isChecked());
        QVERIFY(!load->isChecked());
        // Checking Auto Load leaves Auto Delete as it was.
        change(del, "click");
        change(load, "click");
        QVERIFY(load->isChecked());
        QVERIFY(!del->isChecked());
    }

    void precisionField() {
        OrvikPreferences dialog;
        auto* edit = qobject_cast<QLineEdit*>(dialog.editorOf(P::MtxPrecision));
        QCOMPARE(edit->maxLength(), 2);
        QCOMPARE(edit->maximumWidth(), 40);
        QCOMPARE(edit->text(), QString("15"));
        change(edit, "type:987");
        QCOMPARE(edit->text(), QString("98"));
        // For these fields just the narrow width is required; the two character limit is checked
        // for the precision field alone.
        for (P::PreferenceProperty key :
             {P::SrcTabSize, P::SrcAutocompleteThreshold, P::CmdAutocompleteThreshold})
            QCOMPARE(dialog.editorOf(key)->maximumWidth(), 40);
    }

    // The engine home and the TIFF switch have editors but no rows.
    void unplacedEditors() {
        OrvikPreferences dialog;
        // A child of a hidden dialog is never visible, so the dialog has to be shown for the
        // visibility check below to mean anything.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (P::PreferenceProperty key : {P::CmdOrvikHome, P::GfxTiffCompression}) {
            QWidget* editor = dialog.editorOf(key);
            QCOMPARE(editor->parentWidget(), static_cast<QWidget*>(&dialog));
            QVERIFY(!editor->isVisible());
        }
        // Given a path, the setter puts it in the editor without looking for the folder; the call
        // without an argument opens the picker instead.
        dialog.setCmdOrvikHome("/no/check/here");
        QCOMPARE(shown(dialog.editorOf(P::CmdOrvikHome)), QString("/no/check/here"));
    }

    // The paths are relative to the temporary folder, and an empty one stands for cancelling the
    // picker. The file name is matched without regard to case, so ORVIK.CFG is accepted.
    void homePicker_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("orvik.cfg") << "a/orvik.cfg" << true;
        QTest::newRow("upper case") << "b/ORVIK.CFG" << true;
        QTest::newRow("other name") << "c/other.cfg" << false;
        QTest::newRow("cancelled") << "" << false;
    }

    void homePicker() {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        QTemporaryDir fixture;
        // The two spellings lie in separate folders because on a file system that ignores case
        // they would be one file.
        for (const char* name : {"a/orvik.cfg", "b/ORVIK.CFG", "c/other.cfg"}) {
            const QString path = fixture.filePath(name);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        OrvikPreferences dialog;
        dialog.setCmdOrvikHome("/before/");
        QString caption, filter, boxTitle, boxText;
        const QString chosen = file.isEmpty() ? QString() : fixture.filePath(file);
        // Answers whatever the picker opens: the file dialog, then the
        // message box of a wrong file.
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
                caption = picker->windowTitle();
                filter = picker->nameFilters().join(";");
                if (chosen.isEmpty()) {
                    picker->reject();
                    return;
                }
                // Typed as a person would: a choice in the list depends on
                // the folder being read, and the filter's case.
                picker->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
                // Accepts only when the picker reports exactly the typed file; otherwise the next
                // tick types it again. The cast is needed because accept() is protected in
                // QFileDialog but public in QDialog, and being virtual it still runs the file
                // dialog's own version.
                if (picker->selectedFiles() == QStringList{chosen})
                    static_cast<QDialog*>(picker)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxTitle = box->windowTitle();
                boxText = box->text();
                // The box has to be closed here, or the call that opened it would not return.
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start();
        // Blocks until the picker, and the message box if there is one, has been answered, so the
        // timer must already be running.
        dialog.setCmdOrvikHome();
        answer.stop();
        QCOMPARE(caption, QString("Please locate orvik.cfg"));
        QCOMPARE(filter, QString("ORVIK Config (*.cfg)"));
        const QString home = shown(dialog.editorOf(P::CmdOrvikHome));
        if (accepted) {
            // The folder is kept with a trailing slash: choosing a/orvik.cfg gives the fixture's
            // path followed by "/a/".
            QCOMPARE(home, QFileInfo(chosen).absolutePath() + "/");
        } else {
            // A wrong file and a cancelled picker both leave the earlier home in place. The
            // message is checked just for the wrong file.
            QCOMPARE(home, QString("/before/"));
            if (!chosen.isEmpty()) {
                QCOMPARE(boxTitle, QString("ORVIK 26.1"));
                QCOMPARE(boxText, QString("File doesn't exist or is not named orvik.cfg"));
            }
        }
    }

    // The chosen installation folder itself is kept, cleaned.
    void condaPicker() {
        QTemporaryDir fixture;
        const QString root = fixture.filePath("miniconda3");
        // The bin folder has to exist, since the path typed below goes through it and back as
        // "/bin/..".
        QVERIFY(QDir().mkpath(root + "/bin"));
        OrvikPreferences dialog;
        QString caption;
        whenModal<QFileDialog>([&](QFileDialog* picker) {
            // The field named fileNameEdit belongs to Qt's own file dialog, so both picker tests
            // depend on that dialog being used and not the platform's native one.
            caption = picker->windowTitle();
            picker->findChild<QLineEdit*>("fileNameEdit")->setText(root + "/bin/..");
            static_cast<QDialog*>(picker)->accept();
        });
        dialog.setOptCondaHome();
        QCOMPARE(caption, QString("Select Conda Installation"));
        // "miniconda3/bin/.." is reduced to "miniconda3", with no slash added at the end, unlike
        // the engine home.
        QCOMPARE(shown(dialog.editorOf(P::OptCondaHome)), root);

        // Cancelling must keep the folder chosen just before, not clear it.
        whenModal<QFileDialog>([](QFileDialog* picker) { picker->reject(); });
        dialog.setOptCondaHome();
        QCOMPARE(shown(dialog.editorOf(P::OptCondaHome)), root);
        dialog.setOptCondaHome("/opt/conda");
        QCOMPARE(shown(dialog.editorOf(P::OptCondaHome)), QString("/opt/conda"));
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included at
// the end, after the class definition it refers to.
ORVIK_QT_TEST(PreferencesDialogTest)
#include "dialog_test.moc"
