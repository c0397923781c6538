// Drives the profile store of one process for profiles_file.py, which
// checks the settings file it leaves:
//   first              a first run: adds two own profiles, then quits
//   read               prints key|name|theme|curve-0 type|title per profile
//   setversion N       stores layout version N
//   noapp              the store without an application object
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>

#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"

using GPM = GraphicsPropertyManager;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QByteArray command = argv[1];
    if (command == "noapp") {
        std::printf("%d\n", int(GraphPreferencesData::instance()->profiles().size()));
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OrvikTest");
    QCoreApplication::setApplicationName("graph-profiles");
    if (command == "setversion" && argc == 3) {
        QSettings().setValue("26/x64/Preferences/GfxBaseVersion",
                             QByteArray(argv[2]).toULongLong());
        return 0;
    }
    GraphPreferencesData* store = GraphPreferencesData::instance();
    if (command == "first") {
        GPM::writeSetting(store->gfxAddNewProfile("My XY", "XY", "xy"),
                          QString::fromUtf8("Mine \xc3\xa4"), GPM::TitleCaption, 0);
        GPM::writeSetting(store->gfxAddNewProfile("xy", "XY", "xy"), "Own XY", GPM::TitleCaption,
                          0);
        // Quitting writes the profiles (aboutToQuit).
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (command == "read") {
        const auto profiles = store->profiles();
        for (auto it = profiles.begin(); it != profiles.end(); ++it)
            std::printf("%s|%s|%s|%d|%s\n", it.key().toUtf8().constData(),
                        it->name.toUtf8().constData(), it->theme.toUtf8().constData(),
                        it->graph->curves[0].graphType, it->graph->title.text);
        return 0;
    }
    return 2;
}
