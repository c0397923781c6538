// ovpkg: installs, removes, lists, rebuilds and describes Orvik packages
// from the command line, without a display or a database.
#include <QCoreApplication>
#include <QString>

#include <clocale>

#include "cli.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("ORVIK Package Manager (ovpkg)"));
    QCoreApplication::setApplicationVersion(QString::number(26));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
    QCoreApplication::setOrganizationDomain(QStringLiteral(ORVIK_ORGANIZATION_DOMAIN));
    QCoreApplication app(argc, argv);
    // The application object sets the process's locale from the
    // environment; the engine that builds a package's library reads and
    // writes numbers with a decimal point whatever the user's language.
    setlocale(LC_NUMERIC, "C");
    ovpkg::CLI cli;
    return cli.run();
}
