// Picture files for high-resolution screens: "name@2x.png" beside "name.png".
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class StyleHelper {
  public:
    static QString imageFileForResolution(const QString& fileName, int ratio);
    static QString imageFileForScreen(const QString& fileName);
    static QList<int> availableImageResolutions(const QString& fileName);
};
