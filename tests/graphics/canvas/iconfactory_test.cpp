// The icon table, the resource bundles behind it and the status updater.
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <memory>

#include "canvasbase/iconfactory.h"
#include "canvas/iconstatusupdater.h"
#include "qttest.h"

namespace {

// The icon ids and image names the IDE relies on, written out independently
// of the table in the library.
const char* const kExpected =
    "1 home, 2 edit_filelist, 3 open_folder, 4 stop, 5 find, 6 find, 7 run_debug, 8 run, "
    "9 reviselayout, 10 set_watch, 11 open, 12 new, 13 data_import, 14 hsplitlayout, "
    "15 vsplitlayout, 16 toggle_breakpoints, 17 set_watch, 18 debug, 19 copy, 20 cut, 21 paste, "
    "22 prev, 23 next, 24 print, 25 clear_breakpoints, 26 stepinto, 27 stepout, 28 stepover, "
    "29 runtocursor, 30 prev, 31 next, 32 redo, 33 undo, 34 zoompanplot, 35 save, 36 saveas, "
    "37 vsplit, 38 hsplit, 39 addline, 40 addarrow, 41 addsquare, 42 addcircle, 43 addtextbox, "
    "44 refresh, 45 statuswarning, 46 undockpage, 47 bringtofront, 48 sendtoback, 49 copy, "
    "50 settings, 51 zoompanplot, 53 delete, 54 minus, 55 plus, 56 plus, 57 find_close, "
    "58 find_close, 59 find_prev, 60 find_next, 61 advancedsettings, 62 find_next, 63 find_prev, "
    "64 arrow_up, 65 arrow_down, 66 project/linkicon, 67 project/filtericon, 68 filter, "
    "69 update, 70 update_all, 71 expand_down, 72 collapse_up, 73 dockpage, 74 pen, "
    "75 prompt_arrow, 76 addfolder, 77 breakpoint, 78 bookmark, 79 debug_arrow, 80 group, "
    "81 ungroup, 82 addfiles, 83 selectall, 84 gotodefinition, 85 filewarning, 86 fileerror, "
    "87 statuswarning, 88 statuserror, 89 function_browser, 90 clearbookmark, 91 clearwindow, "
    "92 toggle, 93 runselectedtext, 94 f1help, 95 inlinehelp, 96 closegroup, 97 commentcode, "
    "98 beautifycode, 99 sort, 100 opengraph, 101 rename, 102 findinfolder, 103 expandall, "
    "104 collapseall, 105 checkboxcheckall, 106 checkboxclearall, 107 openinnewwindow, "
    "108 plus, 109 findnext, 110 sendtofile, 111 setworkingdirectory, 112 loading, "
    "113 hamburgermenu, 114 visible, 115 command, 117 debug_page, 119 source_page, "
    "121 data_page, 123 graph, 125 help_page";

// Images the table names that the bundles do not carry.
const QStringList kAbsent = {"filewarning", "fileerror", "debug_page", "source_page", "help_page"};

QString pathOf(const QString& name) {
    return QStringLiteral(":/images/%1.png").arg(name);
}

// Pixmaps hold premultiplied pixels: both sides are compared in that form.
QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage iconImage(const QIcon& icon) {
    return argb(icon.pixmap(16, 16).toImage());
}

QImage resourceImage(int id) {
    for (const QString& entry : QString::fromLatin1(kExpected).split(QStringLiteral(", "))) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        if (parts[0].toInt() == id) return argb(QImage(pathOf(parts[1])));
    }
    return QImage();
}

} // namespace

class IconFactoryTest : public QObject {
    Q_OBJECT

  private slots:
    // The Graphics page's tool bar is dark (about #3a3c3d): each of its tool
    // icons, at both sizes, drawn over that colour, must show a shape that
    // stands out from it, not a dark grey lost in the bar.
    void graphicsToolIconsStandOutOnTheDarkToolBar() {
        const QColor bar(0x3a, 0x3c, 0x3d);
        const struct {
            int id;
            const char* name;
        } tools[] = {{34, "zoom/pan"},  {9, "revise layout"}, {39, "line"}, {40, "arrow"},
                     {41, "rectangle"}, {42, "ellipse"},      {43, "text"}, {50, "graph settings"}};
        for (const auto& tool : tools) {
            for (const int side : {16, 32}) {
                QImage shown(side, side, QImage::Format_ARGB32);
                shown.fill(bar);
                {
                    QPainter painter(&shown);
                    painter.drawImage(QRect(0, 0, side, side),
                                      IconFactory::icon(tool.id).pixmap(side, side).toImage());
                }
                int distinct = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        const QColor c = shown.pixelColor(x, y);
                        const int d = std::abs(c.red() - bar.red()) +
                                      std::abs(c.green() - bar.green()) +
                                      std::abs(c.blue() - bar.blue());
                        if (d >= 90) ++distinct;
                    }
                // A thin line across the icon covers at least side / 2 pixels.
                QVERIFY2(distinct >= side / 2,
                         qPrintable(QStringLiteral("%1 at %2 px: %3 pixels stand out")
                                        .arg(tool.name)
                                        .arg(side)
                                        .arg(distinct)));
            }
        }
    }

    // Every id of the table gives the image of its resource, 16 pixels high
    // with a variant of twice the size beside it; the images the bundles lack
    // give icons without any image.
    void everyIdGivesItsResourceImage() {
        const QStringList entries = QString::fromLatin1(kExpected).split(QStringLiteral(", "));
        QCOMPARE(entries.size(), 119);
        for (const QString& entry : entries) {
            const QStringList parts = entry.split(QLatin1Char(' '));
            const int id = parts[0].toInt();
            const QString name = parts[1];
            const QIcon icon = IconFactory::icon(id);
            if (kAbsent.contains(name)) {
                QVERIFY2(!QFile::exists(pathOf(name)), qPrintable(name));
                QVERIFY2(icon.availableSizes().isEmpty(), qPrintable(entry));
                QVERIFY2(icon.pixmap(16, 16).isNull(), qPrintable(entry));
                continue;
            }
            const QImage file(pathOf(name));
            QVERIFY2(!file.isNull(), qPrintable(entry));
            QCOMPARE(file.height(), 16);
            QCOMPARE(QImage(QStringLiteral(":/images/%1@2x.png").arg(name)).size(),
                     file.size() * 2);
            QVERIFY2(!icon.isNull(), qPrintable(entry));
            QVERIFY2(argb(icon.pixmap(file.size()).toImage()) == argb(file), qPrintable(entry));
        }
    }

    // Id 0, the unused ids and ids outside the table give null icons.
    void unknownIdsGiveNullIcons() {
        for (int id : {0, 52, 116, 118, 120, 122, 124, 126, -1, 1000}) {
            QVERIFY2(IconFactory::icon(id).isNull(), qPrintable(QString::number(id)));
            QVERIFY(IconFactory::icon(id).pixmap(16, 16).isNull());
        }
    }

    // Ids sharing a name share the image; different names are drawn apart,
    // so a row shifted by one in the table cannot go unseen.
    void sharedAndDistinctImages() {
        QVERIFY(iconImage(IconFactory::icon(5)) == iconImage(IconFactory::icon(6)));
        QVERIFY(iconImage(IconFactory::icon(57)) == iconImage(IconFactory::icon(58)));
        QVERIFY(iconImage(IconFactory::icon(55)) == iconImage(IconFactory::icon(108)));
        QVERIFY(iconImage(IconFactory::icon(1)) == resourceImage(1));
        QVERIFY(iconImage(IconFactory::icon(1)) != iconImage(IconFactory::icon(2)));
        QVERIFY(iconImage(IconFactory::icon(87)) != iconImage(IconFactory::icon(88)));
        QVERIFY(iconImage(IconFactory::icon(59)) != iconImage(IconFactory::icon(60)));
    }

    void instanceIsShared() { QCOMPARE(&IconFactory::instance(), &IconFactory::instance()); }

    // The "win" bundle carries the application icon and the chime of a
    // completed command, a PCM WAVE file (mono, 16 bits) of some length.
    void winBundleCarriesAppIconAndChime() {
        const QImage app(QStringLiteral(":/images/orvik11_appicon.png"));
        QVERIFY(!app.isNull());
        QCOMPARE(app.width(), app.height());

        QFile sound(QStringLiteral(":/complete.wav"));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray wav = sound.readAll();
        QVERIFY(wav.size() > 1000);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(wav.at(20), char(1));  // PCM
        QCOMPARE(wav.at(22), char(1));  // one channel
        QCOMPARE(wav.at(34), char(16)); // bits per sample
    }
};

class IconStatusUpdaterTest : public QObject {
    Q_OBJECT

  private slots:
    // Attaching shows loading; a final status replaces it with its icon and
    // tool tip and stays on the button after the updater is gone.
    void finalStatusOutlivesTheUpdater() {
        QPushButton button;
        button.setToolTip(QStringLiteral("old"));
        auto updater = std::make_unique<IconStatusUpdater>(&button);
        QCOMPARE(updater->status(), IconStatusUpdater::Loading);
        QVERIFY(iconImage(button.icon()) == resourceImage(112));
        QCOMPARE(button.toolTip(), QString());

        updater->setStatus(IconStatusUpdater::Error, QStringLiteral("The file is missing"));
        QCOMPARE(updater->status(), IconStatusUpdater::Error);
        QVERIFY(iconImage(button.icon()) == resourceImage(88));
        QCOMPARE(button.toolTip(), QStringLiteral("The file is missing"));

        updater.reset();
        QVERIFY(iconImage(button.icon()) == resourceImage(88));
        QCOMPARE(button.toolTip(), QStringLiteral("The file is missing"));
    }

    // An updater destroyed while still loading clears the button's icon.
    void loadingIsClearedOnDestruction() {
        QPushButton button;
        { IconStatusUpdater updater(&button); }
        QVERIFY(button.icon().isNull());
    }

    // Moving to another widget takes loading off the first and puts it on the
    // second; a final status is left on the first.
    void setWidgetMovesTheLoadingIcon() {
        QPushButton first, second, third;
        IconStatusUpdater updater(&first);
        updater.setWidget(&second);
        QVERIFY(first.icon().isNull());
        QVERIFY(iconImage(second.icon()) == resourceImage(112));

        updater.setStatus(IconStatusUpdater::Warning, QStringLiteral("Check the path"));
        updater.setWidget(&third);
        QVERIFY(iconImage(second.icon()) == resourceImage(87));
        QCOMPARE(second.toolTip(), QStringLiteral("Check the path"));
        QVERIFY(iconImage(third.icon()) == resourceImage(112));

        updater.setStatus(IconStatusUpdater::None, QString());
        QVERIFY(third.icon().isNull());
    }

    // A label is no button: statuses are recorded, nothing on it changes.
    void labelRecordsStatusesOnly() {
        QLabel label;
        label.setToolTip(QStringLiteral("kept"));
        IconStatusUpdater updater(&label);
        QCOMPARE(updater.status(), IconStatusUpdater::Loading);
        updater.setStatus(IconStatusUpdater::Error, QStringLiteral("ignored"));
        QCOMPARE(updater.status(), IconStatusUpdater::Error);
        QCOMPARE(label.toolTip(), QStringLiteral("kept"));
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    }

    // Without a widget, and after its widget was destroyed, the updater only
    // records statuses.
    void missingOrDestroyedWidget() {
        IconStatusUpdater none(nullptr);
        QCOMPARE(none.status(), IconStatusUpdater::Loading);
        none.setStatus(IconStatusUpdater::Warning, QStringLiteral("w"));
        QCOMPARE(none.status(), IconStatusUpdater::Warning);

        auto button = std::make_unique<QPushButton>();
        IconStatusUpdater updater(button.get());
        button.reset();
        updater.setStatus(IconStatusUpdater::Error, QStringLiteral("e"));
        QCOMPARE(updater.status(), IconStatusUpdater::Error);
    }
};

ORVIK_QT_TEST(IconFactoryTest)
ORVIK_QT_TEST(IconStatusUpdaterTest)
#include "iconfactory_test.moc"
