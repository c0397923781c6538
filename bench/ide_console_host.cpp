// The command page alone in a window, for bench/ide_console: the console
// with its engine on the engine thread, exactly as the IDE runs it, in a
// scratch home. It stays up until the window is closed; its title is the
// name that bench/ide_latency looks for.
//
//   bench_ide_console_host WORK-FOLDER
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <sys/stat.h>

#include <cstdio>

#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"

namespace {

bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The engine's home and configuration in the work folder; the run-time
// procedure library is not needed by the printing loop.
bool prepareEngine(const QString& work) {
    if (!QDir().mkpath(work + "/home") || !QDir().mkpath(work + "/cfg")) return false;
    if (!writeFile(work + "/home/liborvik.so", "not a library\n")) return false;
    chmod(QFile::encodeName(work + "/home/liborvik.so").constData(), 0755);
    if (!writeFile(work + "/cfg/orvik.cfg",
                   QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                                  "orvik_lib = off\n")
                       .arg(work)
                       .toUtf8()))
        return false;
    qputenv("ORVIK26_CFG", QFile::encodeName(work + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(work + "/home"));
    qputenv("TMPDIR", QFile::encodeName(work));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bench_ide_console_host WORK-FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (!prepareEngine(QString::fromLocal8Bit(argv[1]))) {
        fprintf(stderr, "bench_ide_console_host: cannot write the scratch home in %s\n", argv[1]);
        return 1;
    }
    CommandAction* bridge = CommandAction::instance();
    int status = 0;
    {
        CommandPage page;
        OVProgramOutput* console = page.console();
        bridge->setConsole(console);
        bridge->initialize();
        console->addPromptMarker(-1);
        // A caret that does not blink: a blink is a repaint that is not the
        // output's.
        console->SendScintilla(QsciScintilla::SCI_SETCARETPERIOD, 0UL);
        page.setWindowTitle(QStringLiteral("orvik-console-bench"));
        // The size of the peer's window on the same screen.
        page.resize(1066, 875);
        page.show();
        console->setFocus();
        status = app.exec();
        bridge->setConsole(nullptr);
    }
    bridge->shutdown();
    return status;
}
