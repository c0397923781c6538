// The command page as a person sees it, on a real X server: a command typed
// with real keys runs on the engine and prints; then a program prints a
// table, draws with cursor addressing and waits for a line, which is typed.
// The picture shows the prompt arrows in the console's margin and the red
// input caret at the start of the input.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "canvasbase/iconfactory.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "screentest.h"

namespace {

// The top left of a console position in the window's coordinates.
QPoint pointOf(CommandPage& page, OVProgramOutput* console, int line, int index) {
    const long pos = console->positionFromLineIndex(line, index);
    const int x = int(console->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(console->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
    return console->viewport()->mapTo(&page, QPoint(x, y));
}

// The colour of the prompt arrow: the darkest opaque pixel of its image.
QColor promptColour() {
    const QImage icon = IconFactory::icon(75).pixmap(16, 16).toImage();
    QColor darkest(Qt::white);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (const QColor c = icon.pixelColor(x, y);
                c.alpha() > 200 && c.lightness() < darkest.lightness())
                darkest = c;
    return darkest;
}

// Counts the mouse releases that reach the console's view, with the line
// the caret was on before the console handled the release.
class ReleaseCounter : public QObject {
  public:
    explicit ReleaseCounter(OVProgramOutput* console) : console(console) {}
    OVProgramOutput* console;
    int releases = 0;
    int pressedLine = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            ++releases;
            int index = 0;
            console->getCursorPosition(&pressedLine, &index);
        }
        return false;
    }
};

bool waitForState(int mode) {
    return QTest::qWaitFor([mode] { return CommandAction::instance()->state() == mode; }, 20000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    screentest::prepareScratchEngine(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    CommandAction* bridge = CommandAction::instance();
    {
        CommandPage page;
        OVProgramOutput* console = page.console();
        bridge->setConsole(console);
        bridge->initialize();
        console->addPromptMarker(-1);
        // A caret that does not blink, so that the picture always has it.
        console->SendScintilla(QsciScintilla::SCI_SETCARETPERIOD, 0UL);
        page.resize(900, 560);
        if (!screentest::showAndWait(&page)) return screentest::finish();
        console->setFocus();

        screentest::keys(&page, "x space equal space 6 space asterisk space 7 semicolon Return");
        screentest::expect(
            QTest::qWaitFor([bridge] { return !bridge->history().isEmpty(); }, 20000),
            "the typed command did not start");
        screentest::expect(waitForState(CommandAction::ModeIdle), "the typed command did not end");
        screentest::keys(&page, "p r i n t space f t o s parenleft x comma space quotedbl percent "
                                "asterisk period asterisk l f quotedbl comma space 1 comma space 0 "
                                "parenright semicolon Return");
        screentest::expect(
            QTest::qWaitFor(
                [console] { return console->text().contains(QStringLiteral("\n42\n")); }, 20000),
            "the typed print did not show 42: " + console->text());
        screentest::expect(waitForState(CommandAction::ModeIdle), "the print did not end");

        bridge->executeCommand(
            QStringLiteral("print \"  n   square\"; for i(1, 4, 1); print ftos(i, \"%*.*lf\", 3, "
                           "0) $+ ftos(i * i, \"%*.*lf\", 9, 0); endfor; print chrs(27) $+ "
                           "\"[S\" $+ chrs(27) $+ \"[3;30H\" $+ \"<-- drawn at row 3\" $+ "
                           "chrs(27) $+ \"[U\";; print \"name? \";; s = cons; print \"hello, \" "
                           "$+ s;"),
            false, false);
        // The wait for the line runs its own event loop: what is done while
        // it waits is done from a timer inside that loop.
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (bridge->state() != CommandAction::ModeWaitLine) return;
            poll.stop();
            QTest::qWait(200);
            const int inputLine = console->inputStartLine();
            const int inputIndex = console->inputStartIndex();
            const QImage image = screentest::shot(&page, "command_page_waiting");

            // The red caret, 3 pixels wide, at the start of the input.
            const int lineHeight = console->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL);
            const QPoint caret = pointOf(page, console, inputLine, inputIndex);
            screentest::expectRegion(image, QRect(caret.x(), caret.y() + 2, 3, lineHeight - 4),
                                     QColor(Qt::red), 40, 0.8);
            // The prompt arrows in margin 1 on the prompt lines.
            for (int line : console->promptLines()) {
                if (line >= console->lines()) continue;
                const QPoint start = pointOf(page, console, line, 0);
                const QPoint margin = console->mapTo(&page, QPoint(0, 0));
                screentest::expectRegion(image, QRect(margin.x() + 3, start.y() + 2, 10, 8),
                                         promptColour(), 60, 0.1);
            }
            screentest::expect(console->text().contains(QStringLiteral("  1        1\n")) &&
                                   console->text().contains(QStringLiteral("  4       16\n")),
                               "the table is not in the console: " + console->text());
            screentest::expect(console->text(2).contains(QStringLiteral("<-- drawn at row 3")),
                               "the drawn text is not on row 3: " + console->text(2));

            screentest::keys(&page, "w o r l d Return");
            answered = true;
        });
        poll.start(20);
        screentest::expect(QTest::qWaitFor([&] { return answered; }, 30000),
                           "the program did not wait for a line");
        screentest::expect(waitForState(CommandAction::ModeIdle), "the line answer did not end");
        screentest::expect(console->text().contains(QStringLiteral("name? world\nhello, world\n")),
                           "the answer is not in the console: " + console->text());
        screentest::expectText(&page, page.positionLabel()->text());
        screentest::shot(&page, "command_page_answered");

        // A click into earlier output puts the caret back at the prompt, and
        // the view stays where it was.
        int promptLine = 0, promptIndex = 0;
        console->getCursorPosition(&promptLine, &promptIndex);
        const int firstBefore = console->firstVisibleLine();
        ReleaseCounter counter(console);
        console->viewport()->installEventFilter(&counter);
        const int height = console->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL);
        screentest::click(&page, pointOf(page, console, 0, 4) + QPoint(2, height / 2));
        screentest::expect(QTest::qWaitFor([&counter] { return counter.releases > 0; }, 5000),
                           "the click did not reach the console");
        QCoreApplication::processEvents();
        screentest::expect(counter.pressedLine == 0, "the click did not reach the first line");
        int line = -1, index = -1;
        console->getCursorPosition(&line, &index);
        screentest::expect(
            line == promptLine && index == promptIndex,
            QStringLiteral("the caret stayed in earlier output: %1, %2").arg(line).arg(index));
        screentest::expect(console->firstVisibleLine() == firstBefore, "the view moved");
        const QImage clicked = screentest::shot(&page, "command_page_clicked");
        // The caret, in the configured colour (the component's is BGR), at
        // the prompt.
        const long bgr = console->SendScintilla(QsciScintilla::SCI_GETCARETFORE);
        const QColor caretColour(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
        const QPoint caretAt = pointOf(page, console, promptLine, promptIndex);
        screentest::expectRegion(clicked, QRect(caretAt.x(), caretAt.y() + 2, 1, height - 4),
                                 caretColour, 80, 0.8);
        bridge->setConsole(nullptr);
    }
    bridge->shutdown();
    return screentest::finish();
}
