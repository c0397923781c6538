// The web assets in the graphics library's resources: Bootstrap's style
// sheet and script and jQuery, each whole (the file Debian ships, byte for
// byte) and recognisable by its banner.
#include <QtCore/QFile>

#include "canvasbase/iconfactory.h"
#include "qttest.h"

namespace {

QByteArray read(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace

class WebAssetsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The resources are the library's: naming one of its symbols loads it.
        IconFactory::instance();
    }

    void assets_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QByteArray>("banner");
        QTest::newRow("style sheet")
            << ":/bootstrap/css/bootstrap.min.css"
            << "/usr/share/javascript/bootstrap/css/bootstrap.min.css" << QByteArray("Bootstrap");
        QTest::newRow("script") << ":/bootstrap/js/bootstrap.min.js"
                                << "/usr/share/javascript/bootstrap/js/bootstrap.min.js"
                                << QByteArray("Bootstrap");
        QTest::newRow("jquery") << ":/bootstrap/js/jquery.min.js"
                                << "/usr/share/javascript/jquery/jquery.min.js"
                                << QByteArray("jQuery");
    }
    void assets() {
        QFETCH(QString, resource);
        QFETCH(QString, shipped);
        QFETCH(QByteArray, banner);
        const QByteArray data = read(resource);
        QVERIFY2(!data.isEmpty(), qPrintable(resource));
        QVERIFY(data.left(1024).contains(banner));
        if (QFile::exists(shipped)) QCOMPARE(data, read(shipped));
    }
};

ORVIK_QT_TEST(WebAssetsTest)

#include "webassets_test.moc"
