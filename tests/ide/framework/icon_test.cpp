// Mask icons coloured with theme colours, their shadows and disabled forms,
// mode icons and the code-element icons.
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "framework/icons/icon.h"
#include "framework/utils/theme/theme.h"
#include "qttest.h"

using Utils::Theme;

namespace {

// Two places stay open for installTheme(): %1 is FlatSideBarIcons and %2 is ToolBarIconShadow. The
// other flags are fixed, so a difference between two installed themes comes from these two.
const char flags[] = "[Flags]\n"
                     "DrawTargetSelectorBottom=true\nDrawSearchResultWidgetFrame=true\n"
                     "DrawIndicatorBranch=true\nDrawToolBarHighlights=false\n"
                     "DrawToolBarBorders=false\nComboBoxDrawTextShadow=false\n"
                     "DerivePaletteFromTheme=false\nApplyThemePaletteGlobally=false\n"
                     "FlatToolBars=false\nFlatSideBarIcons=%1\nFlatProjectsMode=false\n"
                     "FlatMenuBar=false\nToolBarIconShadow=%2\nWindowColorAsBase=false\n";

} // namespace

// The icons are checked pixel by pixel on two tiny masks, in which dark means shape and white
// means nothing. An Icon names theme colours and not values, so every test installs its theme
// before it asks for a pixmap.
class IconTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_mask;  // 8 x 4: columns of grey 0, 64, 128, 255, then white
    QString m_right; // 8 x 4: a black column at x = 6

    // Writes a theme file, reads it back through QSettings and makes it the application's theme.
    // The colours are all different: half-transparent red as the base, grey for disabled, green
    // for active and blue for info. The colour of a pixel therefore tells which role painted it.
    void installTheme(bool flatSideBar, bool shadow) {
        const QString path = m_dir.filePath(QStringLiteral("t.orviktheme"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Colors]\nIconsBaseColor=80ff0000\nIconsDisabledColor=ff808080\n"
                   "IconsModeEditActiveColor=ff00ff00\nIconsInfoColor=ff0000ff\n");
        file.write(QString::fromLatin1(flags)
                       .arg(QLatin1String(flatSideBar ? "true" : "false"),
                            QLatin1String(shadow ? "true" : "false"))
                       .toLatin1());
        // Closing flushes the buffered text. QSettings opens the same path by name on the next
        // line and would otherwise find an incomplete file.
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        auto* theme = new Theme(QStringLiteral("t"));
        theme->readSettings(settings);
        Utils::setApplicationTheme(theme);
    }

  private slots:
    // The masks are saved as files because an Icon takes file names. PNG keeps the grey values
    // exactly, which the alpha checks rely on, and RGB32 has no alpha, so all transparency in the
    // results comes from the greys.
    void initTestCase() {
        QImage mask(8, 4, QImage::Format_RGB32);
        mask.fill(Qt::white);
        const int greys[] = {0, 64, 128, 255};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) mask.setPixel(x, y, qRgb(greys[x], greys[x], greys[x]));
        m_mask = m_dir.filePath(QStringLiteral("mask.png"));
        QVERIFY(mask.save(m_mask));
        QImage right(8, 4, QImage::Format_RGB32);
        right.fill(Qt::white);
        // One black column at x = 6 leaves white on both sides. What appears at x = 4 or 5 is
        // therefore a halo or a shadow and not the shape itself.
        for (int y = 0; y < 4; ++y) right.setPixel(6, y, qRgb(0, 0, 0));
        m_right = m_dir.filePath(QStringLiteral("right.png"));
        QVERIFY(right.save(m_right));
    }

    void maskRule() {
        installTheme(false, false);
        const Icon icon({{m_mask, Theme::IconsBaseColor}}, Icon::Tint);
        // ARGB32 is not premultiplied. A red pixel of alpha 127 reads as red 255 here, where a
        // premultiplied format would give about 127.
        const QImage image = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        // alpha = (255 - blue) * colour alpha (128) >> 8, colour red.
        const int expected[] = {127, 95, 63, 0};
        // Worked through: 255 * 128 >> 8 = 127, 191 * 128 >> 8 = 95, 127 * 128 >> 8 = 63 and 0 *
        // 128 >> 8 = 0. The shift rounds down, so half of 255 is 127 and not 128.
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(qAlpha(image.pixel(x, 1)), expected[x]);
            // A fully transparent pixel carries no usable colour, so the last column is checked
            // for its alpha alone.
            if (expected[x]) QCOMPARE(qRed(image.pixel(x, 1)), 255);
        }
        QCOMPARE(qAlpha(image.pixel(7, 1)), 0);
        // The disabled pixmap is the mask in the disabled colour.
        const QImage disabled =
            icon.pixmap(QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        // Black: (255 - 0) * 255 >> 8 = 254.
        QCOMPARE(QColor::fromRgba(disabled.pixel(0, 0)), QColor(128, 128, 128, 254));
        // One normal and one disabled pixmap per pixel ratio (1 here).
        const QIcon qicon = icon.icon();
        QCOMPARE(qicon.availableSizes(QIcon::Normal), QList<QSize>{QSize(8, 4)});
        QCOMPARE(qicon.availableSizes(QIcon::Disabled), QList<QSize>{QSize(8, 4)});
    }

    void shadowFollowsTheFlag() {
        for (const bool shadow : {false, true}) {
            // Installed in each round before the icon is drawn, because the icon takes the shadow
            // flag from the application's theme and not from its own style argument.
            installTheme(false, shadow);
            const Icon icon({{m_right, Theme::IconsInfoColor}}, Icon::ToolBarStyle);
            const QImage image = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            // Left of the shape (x = 5) only a shadow can lie.
            QCOMPARE(qAlpha(image.pixel(5, 2)) > 0, shadow);
            // The shape stays full blue in both rounds, with or without a shadow around it.
            QCOMPARE(QColor::fromRgba(image.pixel(6, 2)).blue(), 255);
        }
    }

    void multiLayerDisabledIsOneShape() {
        installTheme(false, false);
        // The two shapes do not overlap: the lower layer fills x = 0 to 2 and the upper one x = 6.
        // Each pixel checked below thus belongs to one known layer.
        const Icon icon({{m_mask, Theme::IconsBaseColor}, {m_right, Theme::IconsInfoColor}},
                        Icon::Tint | Icon::PunchEdges);
        const QImage normal = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        // rgb() drops the alpha on both sides. By the mask rule a black pixel in an opaque colour
        // has alpha 254, so comparing whole colours would fail.
        QCOMPARE(QColor::fromRgba(normal.pixel(6, 1)).rgb(), QColor(0, 0, 255).rgb());
        const QImage disabled =
            icon.pixmap(QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        // The union of both layers, all in the disabled colour.
        QCOMPARE(QColor::fromRgba(disabled.pixel(0, 1)).rgb(), QColor(128, 128, 128).rgb());
        // x = 0 comes from the red layer and x = 6 from the blue one. Both are the same grey here,
        // so the disabled form does not keep the colours of the layers.
        QCOMPARE(QColor::fromRgba(disabled.pixel(6, 1)).rgb(), QColor(128, 128, 128).rgb());
        QVERIFY(qAlpha(disabled.pixel(6, 1)) > 200);
        // The halo of the right layer is cut into the layer below, which has
        // no shape there: x = 4 stays empty.
        QCOMPARE(qAlpha(disabled.pixel(4, 1)), 0);
    }

    void modeIcons() {
        // Made from a file name alone, this icon shows its picture unchanged, white background
        // included. The two icons below use the file as a mask for a theme colour.
        const Icon classic(m_mask);
        const Icon flat({{m_right, Theme::IconsBaseColor}}, Icon::ToolBarStyle);
        const Icon active({{m_right, Theme::IconsModeEditActiveColor}}, Icon::ToolBarStyle);
        installTheme(false, false);
        // FlatSideBarIcons is off, so modeIcon() takes the classic icon and leaves the flat and
        // active ones unused.
        QIcon mode = Icon::modeIcon(classic, flat, active);
        // The classic picture, a grey copy when disabled, no active pixmap.
        const QImage normal = mode.pixmap(QSize(8, 4)).toImage();
        QCOMPARE(QColor(normal.pixel(0, 0)), QColor(0, 0, 0));
        QCOMPARE(QColor(normal.pixel(7, 0)), QColor(255, 255, 255));
        QVERIFY(mode.availableSizes(QIcon::Active).isEmpty());
        QCOMPARE(mode.availableSizes(QIcon::Disabled), QList<QSize>{QSize(8, 4)});

        installTheme(true, false);
        // Asked for again after the theme change, because the choice between classic and flat
        // follows the theme installed at the time of the call.
        mode = Icon::modeIcon(classic, flat, active);
        QCOMPARE(mode.availableSizes(QIcon::Active), QList<QSize>{QSize(8, 4)});
        const QImage activeImage = mode.pixmap(QSize(8, 4), QIcon::Active)
                                       .toImage()
                                       .convertToFormat(QImage::Format_ARGB32);
        // x = 6 is the black column of the mask. Green shows that the active pixmap comes from the
        // third argument, and red in the normal pixmap below that it comes from the second.
        QCOMPARE(QColor::fromRgba(activeImage.pixel(6, 0)).rgb(), QColor(0, 255, 0).rgb());
        const QImage flatImage = mode.pixmap(QSize(8, 4), QIcon::Normal)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor::fromRgba(flatImage.pixel(6, 0)).rgb(), QColor(255, 0, 0).rgb());
    }

    void plainPicturesAndFailures() {
        installTheme(false, false);
        QCOMPARE(Icon(m_mask).imageFileName(), m_mask);
        QCOMPARE(Icon().imageFileName(), QString());
        // With two tinted layers no single file stands for the icon, so the name is empty, as it
        // is for an Icon without layers.
        QCOMPARE(
            Icon({{m_mask, Theme::IconsBaseColor}, {m_right, Theme::IconsBaseColor}}, Icon::Tint)
                .imageFileName(),
            QString());
        // An Icon without layers gives a null icon and a null pixmap, which a caller can test for.
        QVERIFY(Icon().icon().isNull());
        QVERIFY(Icon().pixmap().isNull());
        // A mask that does not load is a 1 x 1 layer.
        const QPixmap missing =
            Icon({{m_dir.filePath(QStringLiteral("none.png")), Theme::IconsBaseColor}}, Icon::Tint)
                .pixmap();
        QCOMPARE(missing.size(), QSize(1, 1));
        QCOMPARE(int(Icon::ToolBarStyle), 7);
        const QIcon combined = Icon::combinedIcon(
            QList<Icon>{Icon({{m_mask, Theme::IconsBaseColor}}, Icon::Tint), Icon(m_right)});
        // Both parts are 8 x 4, and availableSizes() lists a size once however many pixmaps have
        // it.
        QCOMPARE(combined.availableSizes(QIcon::Normal).size(), 1);
        QCOMPARE(combined.availableSizes(QIcon::Disabled).size(), 1);
    }

    void codeModelIcons() {
        installTheme(false, false);
        // 0 to 6 are the known types. The neighbours on both sides, 7 and -1, give a null icon and
        // not the icon of some other type.
        QVERIFY(codeModelIcon(7).isNull());
        QVERIFY(codeModelIcon(-1).isNull());
        for (int type = 0; type <= 6; ++type) {
            const QIcon icon = codeModelIcon(type);
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
            // Made once, then returned as a copy of the kept icon.
            QCOMPARE(codeModelIcon(type).cacheKey(), icon.cacheKey());
        }
        // Without this check a cache that returned one and the same icon for all types would pass
        // the loop above.
        QVERIFY(codeModelIcon(2).cacheKey() != codeModelIcon(3).cacheKey());
        // The keyword and macro icons are types 5 and 6 under another name and share their kept
        // icons. Renumbering the types would break this.
        QCOMPARE(keywordIcon().cacheKey(), codeModelIcon(5).cacheKey());
        QCOMPARE(macroIcon().cacheKey(), codeModelIcon(6).cacheKey());
    }
};

ORVIK_QT_TEST(IconTest)
#include "icon_test.moc"
