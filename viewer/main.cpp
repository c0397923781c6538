// wqmview: shows one vector graphics file, zooms, prints and converts it to
// JPEG or EPS; the IDE starts it and sends it further files over a local
// socket.
#include "appwindow.h"
#include "drawview.h"
#include "viewerstate.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <clocale>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!getcwd(gszCurdir, sizeof gszCurdir)) gszCurdir[0] = '\0';
    CopyText(gszTmppath, sizeof gszTmppath, GetTmpPath().toLocal8Bit().constData());
    SetRect(&grWinPos, 200, 200, 840, 687);
    QApplication app(argc, argv);
    // The application object sets the process's locale from the
    // environment; the EPS it writes and the numbers it reads are in the C
    // locale's form whatever the user's language ("0.25", never "0,25").
    setlocale(LC_NUMERIC, "C");
    CopyText(gszExePath, sizeof gszExePath,
             QCoreApplication::applicationDirPath().toLocal8Bit().constData());
    CopyText(gszHomedir, sizeof gszHomedir, GetHomeDir().toLocal8Bit().constData());
    if (ProcessCmdline(argc, argv, 1) == -1) return 0;
    QPointer<AppWindow> window = new AppWindow;
    auto* view = new DrawView(window);
    window->setCentralWidget(view);
    window->show();
    view->show();
    window->runStartupCommands();
    const int status = app.exec();
    delete window.data();
    return status;
}
