// orvik: the IDE. Prepares Qt's attributes, makes the application object
// and shows the main window. Without a screen Qt would abort the process,
// so the program first asks whether one is there and otherwise says so.
#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>

#include "canvas/screenprobe.h"
#include "shell/mainwindow.h"
#include "shell/version.h"

int main(int argc, char** argv) {
    ovgraphics::ScreenProbe probe = ovgraphics::probeScreen(argc, argv);
    if (!probe.available) {
        fprintf(stderr, "orvik: cannot open a window: %s\n", probe.reason.c_str());
        return 1;
    }

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::Ceil);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The OpenGL and scaling switches must be set before the application
    // object exists; the arguments stay for the main window.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-gles") == 0) QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        if (strcmp(argv[i], "-software") == 0)
            QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        if (strcmp(argv[i], "-desktop") == 0)
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
        if (strcmp(argv[i], "-no-scaling") == 0)
            QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    }

    QApplication app(argc, argv);
    probe.connection.reset();
    QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
    QCoreApplication::setApplicationVersion(QString::number(orvik::VERSION_MAJOR));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    MainWindow window(QCoreApplication::arguments());
    window.show();
    return app.exec();
}
