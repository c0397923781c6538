// A small front end of the package core for the tests: every message comes
// out as one line "info: ...", "warning: ..." or "error: ...", the engine's
// output of a rebuild as "out: ..." and "err: ...", the result last.
//
//   pkg_driver install PACKAGEDIR HOME ARCHIVE   one installer, one archive
//   pkg_driver manager HOME install|remove|list|info|refresh [ARG...]
// The engine's headers come before Qt's (a record member is named like a Qt
// keyword macro).
#include "enorvik.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "install.h"
#include "manager.h"

namespace {

void line(const char* kind, const QString& text) {
    std::printf("%s: %s\n", kind, text.toUtf8().constData());
}

// Engine output may come without a closing line feed; each text ends in one.
void engineOutput(const char* text) {
    std::printf("out: %s%s", text, std::strchr(text, '\n') ? "" : "\n");
}
void engineError(const char* text) {
    std::printf("err: %s%s", text, std::strchr(text, '\n') ? "" : "\n");
}

int usage() {
    std::fprintf(stderr, "usage: pkg_driver install PACKAGEDIR HOME ARCHIVE\n"
                         "       pkg_driver manager HOME install|remove|list|info|refresh "
                         "[ARG...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (args.size() < 3) return usage();
    const QString mode = args.at(1);

    if (mode == QLatin1String("install")) {
        if (args.size() != 5) return usage();
        ovpkg::Install installer(args.at(2), args.at(3));
        QObject::connect(&installer, &ovpkg::Install::info,
                         [](const QString& t) { line("info", t); });
        QObject::connect(&installer, &ovpkg::Install::error,
                         [](const QString& t) { line("error", t); });
        const QString name = installer.install(args.at(4));
        line("status", QString::number(installer.status()));
        line("result", name);
        return 0;
    }
    if (mode != QLatin1String("manager") || args.size() < 4) return usage();

    if (set_home_dir(QFile::encodeName(args.at(2)).constData()) != 0) return 2;
    ovpkg::Manager::setOutputHook(engineOutput);
    ovpkg::Manager::setErrorHook(engineError);
    ovpkg::Manager manager;
    QObject::connect(&manager, &ovpkg::Manager::info, [](const QString& t) { line("info", t); });
    QObject::connect(&manager, &ovpkg::Manager::warning,
                     [](const QString& t) { line("warning", t); });
    QObject::connect(&manager, &ovpkg::Manager::error, [](const QString& t) { line("error", t); });
    const QString command = args.at(3);
    const QStringList rest = args.mid(4);
    if (command == QLatin1String("install")) {
        line("result", manager.install(rest).join(QLatin1Char(',')));
    } else if (command == QLatin1String("remove")) {
        line("result", manager.remove(rest) ? QStringLiteral("true") : QStringLiteral("false"));
    } else if (command == QLatin1String("list")) {
        manager.list();
    } else if (command == QLatin1String("info")) {
        for (const ovpkg::Package& p : manager.packageInfo(rest))
            line("package", QStringLiteral("%1 %2 %3").arg(p.name(), p.version()).arg(p.state()));
    } else if (command == QLatin1String("refresh")) {
        line("result", manager.buildPackageLibraries(rest) ? QStringLiteral("true")
                                                           : QStringLiteral("false"));
    } else {
        return usage();
    }
    return 0;
}
