// A second process of the preferences store, for the tests that need a store
// of its own: one made fresh from the settings file that another process
// saved, or one whose text codec is still unresolved.
//   store_probe get NAME     prints the value of the preference NAME
//   store_probe codec TEXT   sets the encoding text, prints the codec chosen
//   store_probe race         two threads make the first encode at once and
//                            print the bytes each got
#include <QtCore/QMetaEnum>
#include <QtCore/QTextCodec>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <thread>

#include "preferences/preferencesdata.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("preferences"));
    if (argc < 2) return 2;
    PreferencesData& store = PreferencesData::instance();
    if (strcmp(argv[1], "get") == 0 && argc == 3) {
        bool ok = false;
        const int key =
            QMetaEnum::fromType<PreferencesData::PreferenceProperty>().keyToValue(argv[2], &ok);
        if (!ok) return 2;
        printf("%s\n",
               qPrintable(store.value(PreferencesData::PreferenceProperty(key)).toString()));
        return 0;
    }
    if (strcmp(argv[1], "codec") == 0 && argc == 3) {
        store.setValue(PreferencesData::SrcDefaultTextEncoding, QString::fromUtf8(argv[2]));
        printf("%s\n", store.defaultTextCodec()->name().constData());
        return 0;
    }
    if (strcmp(argv[1], "race") == 0) {
        store.setValue(PreferencesData::SrcDefaultTextEncoding, QStringLiteral("ISO-8859-1"));
        const QString text = QString::fromUtf8("\xc3\xa9");
        QByteArray first, second;
        std::thread a([&] { first = store.encode(text); });
        std::thread b([&] { second = store.encode(text); });
        a.join();
        b.join();
        printf("%s %s\n", first.toHex().constData(), second.toHex().constData());
        return 0;
    }
    return 2;
}
