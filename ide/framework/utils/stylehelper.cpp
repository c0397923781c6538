#include "framework/utils/stylehelper.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include <cmath>

QString StyleHelper::imageFileForResolution(const QString& fileName, int ratio) {
    if (ratio == 1) return fileName;
    const QFileInfo info(fileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('@') +
           QString::number(ratio) + QLatin1String("x.") + info.suffix();
}

QString StyleHelper::imageFileForScreen(const QString& fileName) {
    const qreal ratio = qApp->devicePixelRatio();
    if (ratio > 1.0) {
        const QString atRatio = imageFileForResolution(fileName, int(std::lround(ratio)));
        if (QFileInfo::exists(atRatio)) return atRatio;
    }
    return fileName;
}

QList<int> StyleHelper::availableImageResolutions(const QString& fileName) {
    QList<int> result;
    const int maximum = int(std::lround(qApp->devicePixelRatio()));
    for (int n = 1; n <= maximum; ++n)
        if (QFileInfo::exists(imageFileForResolution(fileName, n))) result << n;
    return result;
}
