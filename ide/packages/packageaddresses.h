// The addresses the package dialogs quote and reach: the package repository,
// the server of the conda installers, the maker's site and mail addresses,
// and the host-name prefix of the public conda repository that the
// installed list can hide. Each is a setting under "26/x64/PackageManager/"
// with a built-in default, so a site or a test can point them elsewhere.
#pragma once

#include <QtCore/QString>

namespace PackageAddresses {

// Scheme and host, without a closing slash.
QString repositoryAddress();
QString repositoryHost();
QString installerAddress();
QString makerSite();
QString supportAddress();
QString salesAddress();
// A host name less its top-level domain, for example "repo.anaconda".
QString publicRepositoryPrefix();

// The settings key of a package-manager value: "26/x64/PackageManager/" + name.
QString settingsKey(const QString& name);

// The title of the package dialogs' message boxes.
QString messageBoxTitle();

} // namespace PackageAddresses
