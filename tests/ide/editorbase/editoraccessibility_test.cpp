// The editors' accessible interface: the plain widget interface while no
// assistive client listens (the component's interface would count the
// characters up to the caret at every view change), and the component's,
// with the text, once one is active, also for an editor that already had
// the plain one.
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "editorbase/abstractqsciscintilla.h"
#include "qttest.h"

class EditorAccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void interfaceFollowsTheAssistiveClient() {
        QVERIFY(!QAccessible::isActive());
        AbstractQsciScintilla editor;
        editor.setText("x = 1;\ny = 2;\n");
        QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(plain);
        QCOMPARE(plain->object(), &editor);
        QCOMPARE(plain->role(), QAccessible::EditableText);
        QVERIFY(!plain->textInterface());

        QAccessible::setActive(true);
        QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(full && full->textInterface());
        QCOMPARE(full->textInterface()->text(0, 6), QStringLiteral("x = 1;"));
        AbstractQsciScintilla later;
        QAccessibleInterface* laterFull = QAccessible::queryAccessibleInterface(&later);
        QVERIFY(laterFull && laterFull->textInterface());
        QAccessible::setActive(false);
    }
};

ORVIK_QT_TEST(EditorAccessibilityTest)
#include "editoraccessibility_test.moc"
