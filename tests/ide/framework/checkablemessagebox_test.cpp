// The checkable message box, answered by timers as a person would.
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "framework/utils/checkablemessagebox.h"
#include "qttest.h"

using Utils::CheckableMessageBox;

namespace {

// Runs f on the box once it is the active modal dialog.
void whenShown(std::function<void(CheckableMessageBox*)> f) {
    // The call that opens the box blocks in its own event loop, so the answer has to be arranged
    // beforehand. The timer fires inside that loop, and it lives on the heap because this function
    // returns long before then.
    auto* poll = new QTimer;
    // f is captured by value, since the parameter is gone when the timer fires. What f itself
    // captures by reference must outlive the dialog.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, f] {
        // The cast gives null both when no modal widget is active and when it is of another type;
        // in either case the timer simply tries again.
        auto* box = qobject_cast<CheckableMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Polling ends before f runs, as f's clicks may process events and a further timeout would
        // answer twice. The timer is emitting at this point, so it is released with deleteLater
        // and not deleted directly.
        poll->stop();
        poll->deleteLater();
        f(box);
    });
    poll->start(10);
}

} // namespace

class CheckableMessageBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void form() {
        CheckableMessageBox box;
        QCOMPARE(box.objectName(), QString("Utils__CheckableMessageBox"));
        QCOMPARE(box.size(), QSize(202, 118));
        QCOMPARE(box.windowTitle(), QString("Dialog"));
        QCOMPARE(box.text(), QString("TextLabel"));
        QCOMPARE(box.checkBoxText(), QString("CheckBox"));
        QVERIFY(box.isModal());
        QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(box.standardButtons(), QDialogButtonBox::StandardButtons(
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
        // The children are looked up as QObject because the list mixes layouts and widgets.
        // Renaming one of them fails here with its name in the message.
        for (const char* name :
             {"verticalLayout_2", "horizontalLayout_2", "verticalLayout", "horizontalLayout",
              "pixmapLabel", "messageLabel", "checkBox", "comboBox", "buttonBox"})
            QVERIFY2(box.findChild<QObject*>(name), name);
        // isVisible is true only when the parents are shown too, so without this call the checks
        // for visible children below could not succeed.
        box.show();
        auto* combo = box.findChild<QComboBox*>("comboBox");
        QVERIFY(!combo->isVisible());
        box.addComboBoxItems({"a", "b"});
        QVERIFY(combo->isVisible());
        QCOMPARE(box.comboBoxCurrentIndex(), 0);
        auto* icon = box.findChild<QLabel*>("pixmapLabel");
        QVERIFY(!icon->isVisible());
        QPixmap red(4, 4);
        red.fill(Qt::red);
        // Setting it by name also proves that iconPixmap is a declared property. With an unknown
        // name QObject would just store a dynamic property and the label would stay hidden.
        box.setProperty("iconPixmap", red);
        QVERIFY(icon->isVisible());
        box.setIconPixmap(QPixmap());
        QVERIFY(!icon->isVisible());
        QVERIFY(box.iconPixmap().isNull());
        QCOMPARE(CheckableMessageBox::toMessageBoxButton(QDialogButtonBox::Yes), QMessageBox::Yes);
    }

    void defaultButtons() {
        CheckableMessageBox box;
        // The buttons come first, because a default can be chosen only from those the box holds.
        box.setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
        box.setDefaultButton(QDialogButtonBox::No);
        QCOMPARE(box.defaultButton(), QDialogButtonBox::No);
        // One the box does not hold changes nothing.
        box.setDefaultButton(QDialogButtonBox::Save);
        QCOMPARE(box.defaultButton(), QDialogButtonBox::No);
    }

    void answeredByAButton() {
        bool checked = false;
        QSignalSpy* accepted = nullptr;
        // Capturing by reference works here because question() does not return until the box is
        // closed, so the locals are still alive when the lambda runs.
        whenShown([&](CheckableMessageBox* box) {
            // The spy is created on the heap so that its count can still be read after the lambda
            // has ended and the dialog has closed.
            accepted = new QSignalSpy(box, &QDialog::accepted);
            QCOMPARE(box->text(), QString("Overwrite?"));
            // The call below passes no default button, so this checks that No is the one used when
            // the caller leaves it out.
            QCOMPARE(box->defaultButton(), QDialogButtonBox::No);
            QTest::mouseClick(box->findChild<QCheckBox*>("checkBox"), Qt::LeftButton);
            QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes),
                              Qt::LeftButton);
        });
        const auto answer = CheckableMessageBox::question(nullptr, "Title", "Overwrite?",
                                                          "Do not ask again", &checked);
        QCOMPARE(answer, QDialogButtonBox::Yes);
        QVERIFY(checked);
        // accepted reaches its listeners once.
        QVERIFY(accepted);
        QCOMPARE(accepted->count(), 1);
        delete accepted;
    }

    void escapeClicksNothing() {
        // Starting from true shows that the flag is used both ways: it sets the check box, one
        // click clears it, and false is written back even though Escape chose no button.
        bool checked = true;
        whenShown([](CheckableMessageBox* box) {
            QTest::mouseClick(box->findChild<QCheckBox*>("checkBox"), Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const auto answer =
            CheckableMessageBox::question(nullptr, "Title", "Go on?", "Remember", &checked);
        QCOMPARE(answer, QDialogButtonBox::NoButton);
        QVERIFY(!checked);
    }

    void returnTakesTheDefault() {
        bool checked = false;
        whenShown([](CheckableMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        // Yes is passed as the default explicitly, since without it Return would choose No. The
        // check box is not touched, so the flag has to come back as false.
        const auto answer = CheckableMessageBox::question(
            nullptr, "Title", "Go on?", "Remember", &checked,
            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        QCOMPARE(answer, QDialogButtonBox::Yes);
        QVERIFY(!checked);
    }
};

ORVIK_QT_TEST(CheckableMessageBoxTest)
#include "checkablemessagebox_test.moc"
