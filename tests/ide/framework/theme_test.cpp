// Themes read from theme files, the palette they derive, the application
// theme and the list of theme files in the themes folder.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>

#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "framework/utils/theme/themeentry_p.h"
#include "qttest.h"

using Utils::Theme;
using Utils::ThemeEntry;

namespace {

// One complete [Flags] group with a single gap, %1, which arg() fills with the value of
// DerivePaletteFromTheme. It brings its own group header, so it can follow other groups as long as
// the text before it ends in a line break. The order of the entries doesn't matter to the settings
// reader, but the entry names do: one test cuts FlatMenuBar out of this text by its exact line.
const char allFlags[] = "[Flags]\n"
                        "DrawTargetSelectorBottom=true\nDrawSearchResultWidgetFrame=false\n"
                        "DrawIndicatorBranch=true\nDrawToolBarHighlights=false\n"
                        "DrawToolBarBorders=true\nComboBoxDrawTextShadow=false\n"
                        "DerivePaletteFromTheme=%1\nApplyThemePaletteGlobally=false\n"
                        "FlatToolBars=true\nFlatSideBarIcons=true\nFlatProjectsMode=true\n"
                        "FlatMenuBar=true\nToolBarIconShadow=true\nWindowColorAsBase=true\n";

// QVERIFY in a helper returns from the helper alone: a file that can't be opened is recorded as a
// failure, and the calling test still goes on. The file closes when the function returns, so its
// bytes are on disk before a caller reads the path again.
void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

// Tests that feed theme text through read() share m_dir and one file name in it. Those that list
// or create themes point the service at a folder with setThemesDirectory(), a setting that
// outlives the test, so each of them sets its own folder first. The application theme is shared by
// the whole process too, which is why the ownership test starts and ends without one.
class ThemeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the text over the file of the previous call and reads it into a new Theme. The theme
    // has the test object as parent, so callers don't delete it, and themes from earlier calls
    // live on until the test object goes.
    Theme* read(const QString& text) {
        const QString path = m_dir.filePath(QStringLiteral("t.orviktheme"));
        writeFile(path, text);
        // The settings object loads the file from disk, so the text has to be written first.
        QSettings settings(path, QSettings::IniFormat);
        auto* theme = new Theme(QStringLiteral("t"), this);
        theme->readSettings(settings);
        return theme;
    }

  private slots:
    void colourValues() {
        // The entries cover the written forms of a colour. Eight digits start with the alpha, so
        // 80ff0000 is red at alpha 0x80; six digits are opaque; three are doubled, so abc is
        // aabbcc; and a name such as base is looked up in [Palette]. The gradient uses the array
        // layout of QSettings, with entries counted from 1 and the number of them under size.
        Theme* theme = read(QStringLiteral("[General]\nPreferredStyles=, fusion, , windows\n"
                                           "DefaultTextEditorColorScheme=dark.xml\n"
                                           "[Palette]\nbase=ff102030\nshade=base\n"
                                           "[Colors]\nPanelStatusBarBackgroundColor=base\n"
                                           "InfoBarText=shade\nInfoBarBackground=cce5ff\n"
                                           "TextColorError=style\nTextColorLink=nothex\n"
                                           "TextColorNormal=80ff0000\nSplitterColor=abc\n"
                                           "[Gradients]\nDetailsWidgetHeaderGradient\\1\\pos=0\n"
                                           "DetailsWidgetHeaderGradient\\1\\color=base\n"
                                           "DetailsWidgetHeaderGradient\\2\\pos=0.5\n"
                                           "DetailsWidgetHeaderGradient\\2\\color=ff00ff00\n"
                                           "DetailsWidgetHeaderGradient\\size=2\n") +
                            QString::fromLatin1(allFlags).arg(QStringLiteral("false")));
        // No ThemeName in the text, so the placeholder name appears.
        QCOMPARE(theme->displayName(), QStringLiteral("unnamed"));
        // The empty items between the commas of PreferredStyles are dropped and the blanks around
        // the names are cut off.
        QCOMPARE(theme->preferredStyles(),
                 (QStringList{QStringLiteral("fusion"), QStringLiteral("windows")}));
        QCOMPARE(theme->defaultTextEditorColorScheme(), QStringLiteral("dark.xml"));
        QCOMPARE(theme->filePath(), m_dir.filePath(QStringLiteral("t.orviktheme")));
        QCOMPARE(theme->color(Theme::PanelStatusBarBackgroundColor), QColor(0x10, 0x20, 0x30));
        // An entry may name one listed before it.
        QCOMPARE(theme->color(Theme::InfoBarText), QColor(0x10, 0x20, 0x30));
        QCOMPARE(theme->color(Theme::InfoBarBackground), QColor(0xcc, 0xe5, 0xff));
        // The word style gives an invalid colour, which readers of the theme can tell from a real
        // one; text that is neither a palette name nor a number gives valid black instead, as the
        // next check shows.
        QVERIFY(!theme->color(Theme::TextColorError).isValid());
        QCOMPARE(theme->color(Theme::TextColorLink), QColor(Qt::black));
        QCOMPARE(theme->color(Theme::TextColorNormal), QColor(255, 0, 0, 0x80));
        QCOMPARE(theme->color(Theme::SplitterColor), QColor(0xaa, 0xbb, 0xcc));
        // A role that the file leaves out is invalid, just as the InvalidColor key is.
        QVERIFY(!theme->color(Theme::ToolBarBackgroundColor).isValid());
        QVERIFY(!theme->color(Theme::InvalidColor).isValid());
        // Stops name no palette entries: "base" is bad hexadecimal there.
        const QGradientStops stops = theme->gradient(Theme::DetailsWidgetHeaderGradient);
        // The array entry numbered 1 in the file is stop 0 here.
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops.at(0).first, 0.0);
        QVERIFY(!stops.at(0).second.isValid());
        QCOMPARE(stops.at(1).first, 0.5);
        QCOMPARE(stops.at(1).second, QColor(0, 255, 0));
        QVERIFY(theme->flag(Theme::WindowColorAsBase));
        QVERIFY(!theme->flag(Theme::DrawSearchResultWidgetFrame));
        // There is no [ImageFiles] group, so the caller's fallback comes back.
        QCOMPARE(theme->imageFile(Theme::StandardPixmapDirIcon, QStringLiteral("fb")),
                 QStringLiteral("fb"));
    }

    void missingFlagStopsReading() {
        // Without FlatMenuBar the reading ends there: the two flags after it
        // stay false whatever the file says.
        QString text = QString::fromLatin1(allFlags).arg(QStringLiteral("true"));
        // The line is removed with its line break, which leaves the entries before and after it
        // intact.
        text.remove(QStringLiteral("FlatMenuBar=true\n"));
        Theme* theme = read(QStringLiteral("[General]\nThemeName=Named\n[ImageFiles]\n"
                                           "StandardPixmapFileIcon=file.png\n") +
                            text);
        // The name, the image file and the flags ahead of the gap are kept: a reading that ends
        // early doesn't throw away what it has already taken in.
        QCOMPARE(theme->displayName(), QStringLiteral("Named"));
        QVERIFY(theme->flag(Theme::FlatProjectsMode));
        QVERIFY(theme->flag(Theme::DerivePaletteFromTheme));
        QVERIFY(!theme->flag(Theme::FlatMenuBar));
        QVERIFY(!theme->flag(Theme::ToolBarIconShadow));
        QVERIFY(!theme->flag(Theme::WindowColorAsBase));
        // The fallback differs from the file's value, so getting file.png proves that the entry
        // was read although the flags were cut short.
        QCOMPARE(theme->imageFile(Theme::StandardPixmapFileIcon, QStringLiteral("fb")),
                 QStringLiteral("file.png"));
    }

    // The one stop has a position and no colour. That empties the gradient and ends the whole
    // reading before the flags: DrawTargetSelectorBottom is true in the text and still comes out
    // false.
    void gradientWithoutColourEndsReading() {
        Theme* theme = read(QStringLiteral("[Gradients]\nDetailsWidgetHeaderGradient\\1\\pos=0\n"
                                           "DetailsWidgetHeaderGradient\\size=1\n") +
                            QString::fromLatin1(allFlags).arg(QStringLiteral("true")));
        QVERIFY(theme->gradient(Theme::DetailsWidgetHeaderGradient).isEmpty());
        QVERIFY(!theme->flag(Theme::DrawTargetSelectorBottom));
    }

    void derivedPalette() {
        const QPalette initial = Theme::initialPalette();
        const QString colours =
            QStringLiteral("[Colors]\nPaletteWindow=ff112233\n"
                           "PaletteWindowDisabled=ff445566\nPaletteBase=style\n");
        Theme* off = read(colours + QString::fromLatin1(allFlags).arg(QStringLiteral("false")));
        // The colours are in the file, but with DerivePaletteFromTheme off they don't touch the
        // palette.
        QCOMPARE(off->palette(), initial);
        Theme* on = read(colours + QString::fromLatin1(allFlags).arg(QStringLiteral("true")));
        const QPalette derived = on->palette();
        // PaletteWindow serves the active and the inactive group; the disabled group has an entry
        // of its own, PaletteWindowDisabled.
        QCOMPARE(derived.color(QPalette::Active, QPalette::Window), QColor(0x11, 0x22, 0x33));
        QCOMPARE(derived.color(QPalette::Inactive, QPalette::Window), QColor(0x11, 0x22, 0x33));
        QCOMPARE(derived.color(QPalette::Disabled, QPalette::Window), QColor(0x44, 0x55, 0x66));
        // "style" leaves the role as the initial palette has it.
        QCOMPARE(derived.color(QPalette::Active, QPalette::Base),
                 initial.color(QPalette::Active, QPalette::Base));
        // No PaletteBaseDisabled is listed, and a missing entry leaves its role alone just as
        // "style" does.
        QCOMPARE(derived.color(QPalette::Disabled, QPalette::Base),
                 initial.color(QPalette::Disabled, QPalette::Base));
    }

    void applicationThemeOwnership() {
        // Holds as long as no slot that runs before this one installs an application theme; Qt
        // Test runs the slots in the order they are declared.
        QCOMPARE(Utils::applicationTheme(), static_cast<Theme*>(nullptr));
        QCOMPARE(Utils::copyOfApplicationTheme(), static_cast<Theme*>(nullptr));
        // No parent here, because the theme is handed over to the application. The QPointer turns
        // null when the object is deleted, which makes the deletion visible to the test.
        QPointer<Theme> first = new Theme(QStringLiteral("first"));
        first->setDisplayName(QStringLiteral("First"));
        Utils::setApplicationTheme(first);
        // Setting the theme that is already set must not delete it. A setter that dropped the old
        // theme without comparing would leave a dangling application theme, and first would be
        // null below.
        Utils::setApplicationTheme(first);
        QVERIFY(first);
        Theme* copy = Utils::copyOfApplicationTheme();
        QCOMPARE(copy->id(), QStringLiteral("first"));
        QCOMPARE(copy->displayName(), QStringLiteral("First"));
        // The copy has no parent, so whoever asks for it has to delete it.
        QCOMPARE(copy->parent(), static_cast<QObject*>(nullptr));
        delete copy;
        // Null takes the theme away and deletes it, and leaves the process without an application
        // theme for the tests after this one.
        Utils::setApplicationTheme(nullptr);
        QVERIFY(!first);
    }

    void invokableRolesThroughTheMetaObject() {
        Theme* theme = read(QStringLiteral("[Colors]\nInfoBarText=004085\n") +
                            QString::fromLatin1(allFlags).arg(QStringLiteral("true")));
        const QMetaObject* meta = theme->metaObject();
        QCOMPARE(meta->className(), "Utils::Theme");
        QStringList enums;
        // Starting at the offset leaves out enums inherited from base classes.
        for (int i = meta->enumeratorOffset(); i < meta->enumeratorCount(); ++i)
            enums << QLatin1String(meta->enumerator(i).name());
        QCOMPARE(enums, (QStringList{"Color", "Gradient", "ImageFile", "Flag"}));
        const QMetaEnum colour = meta->enumerator(meta->indexOfEnumerator("Color"));
        // Both numbers pin the enum. A role added or removed changes the count, and one inserted
        // ahead of the named key moves its value, so either edit has to be made here as well.
        QCOMPARE(colour.keyCount(), 181);
        QCOMPARE(colour.keyToValue("ProjectExplorer_TaskWarn_TextMarkColor"), 179);
        using Color = Theme::Color;
        // The methods are found by the signature as declared, with the bare enum name. Signals and
        // slots come before invokable methods in the table, so adding one to Theme would also move
        // flag() from the first place.
        QCOMPARE(meta->indexOfMethod("flag(Flag)"), meta->methodOffset());
        QCOMPARE(meta->indexOfMethod("color(Color)"), meta->methodOffset() + 1);
        QColor result;
        // Q_ARG passes the type by the name written in it, and that name has to match the
        // signature color(Color). The alias above makes the bare name Color valid in this
        // function.
        QVERIFY(QMetaObject::invokeMethod(theme, "color", Q_RETURN_ARG(QColor, result),
                                          Q_ARG(Color, Theme::InfoBarText)));
        QCOMPARE(result, QColor(0x00, 0x40, 0x85));
    }

    void listingOrderAndIds() {
        // A folder of its own, because m_dir holds the theme file written by read(), which would
        // show up in the list.
        QTemporaryDir dir;
        // The files are written in an order that is not the expected one, and one name has a dot
        // of its own. The text has no group header, so ThemeName lands in the general group.
        for (const char* name : {"b", "default", "A", "my.dark"})
            writeFile(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".orviktheme")),
                      QStringLiteral("ThemeName=T %1\n").arg(QLatin1String(name)));
        // Two things the list has to pass over: a file with another suffix and a folder with the
        // right one.
        writeFile(dir.filePath(QStringLiteral("other.theme")), QString());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.orviktheme")));
        Utils::Internal::setThemesDirectory(dir.path());
        const QList<ThemeEntry> themes = ThemeEntry::availableThemes();
        QStringList ids;
        for (const ThemeEntry& entry : themes) ids << entry.id().toString();
        // The default theme comes first whatever its name, and the rest follow by name. The id is
        // the file name without its last suffix, so my.dark keeps its dot.
        QCOMPARE(ids, (QStringList{"default", "A", "b", "my.dark"}));
        QCOMPARE(themes.at(1).filePath(), dir.filePath(QStringLiteral("A.orviktheme")));
        QCOMPARE(themes.at(3).displayName(), QStringLiteral("T my.dark"));
        QCOMPARE(ThemeEntry().displayName(), QString());
        // The caller owns the theme that createTheme() returns; it has no parent here, hence the
        // deletes.
        Theme* theme = ThemeEntry::createTheme(Core::Id("my.dark"));
        QVERIFY(theme);
        QCOMPARE(theme->id(), QStringLiteral("my.dark"));
        QCOMPARE(theme->displayName(), QStringLiteral("T my.dark"));
        delete theme;
        // A file in the folder wins over the compiled default.
        theme = ThemeEntry::createTheme(ThemeEntry::defaultThemeId());
        QCOMPARE(theme->displayName(), QStringLiteral("T default"));
        delete theme;
        // An id without a file and an empty id both give null, not the default theme.
        QCOMPARE(ThemeEntry::createTheme(Core::Id("absent")), static_cast<Theme*>(nullptr));
        QCOMPARE(ThemeEntry::createTheme(Core::Id()), static_cast<Theme*>(nullptr));
    }

    void missingFolderFallsBackToTheCompiledDefault() {
        // Nothing creates this folder, so listing it has to cope with a path that doesn't exist.
        Utils::Internal::setThemesDirectory(m_dir.filePath(QStringLiteral("none")));
        QVERIFY(ThemeEntry::availableThemes().isEmpty());
        // The fallback is for the default id alone; another id without a file gives null.
        QCOMPARE(ThemeEntry::createTheme(Core::Id("other")), static_cast<Theme*>(nullptr));
        Theme* theme = ThemeEntry::createTheme(ThemeEntry::defaultThemeId());
        QVERIFY(theme);
        QCOMPARE(theme->id(), QStringLiteral("default"));
        // These two colours can come from nowhere but the compiled theme, since the folder is
        // missing.
        QCOMPARE(theme->color(Theme::InfoBarBackground), QColor(0xcc, 0xe5, 0xff));
        QCOMPARE(theme->color(Theme::InfoBarText), QColor(0x00, 0x40, 0x85));
        delete theme;
    }

    void shippedDefaultDefinesEveryFlagAndColour() {
        // The copy beside the program and the compiled one are the same file,
        // and it names every flag and every colour role.
        QFile beside(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/themes/default.orviktheme"));
        QVERIFY(beside.open(QIODevice::ReadOnly));
        QFile compiled(QLatin1String(Utils::Internal::compiledDefaultTheme));
        // With no folder to look in, createTheme() has to go to the compiled theme, and that makes
        // the resource file available to open.
        Utils::Internal::setThemesDirectory(m_dir.filePath(QStringLiteral("none")));
        delete ThemeEntry::createTheme(ThemeEntry::defaultThemeId()); // loads the resources
        QVERIFY(compiled.open(QIODevice::ReadOnly));
        QCOMPARE(beside.readAll(), compiled.readAll());
        QSettings settings(beside.fileName(), QSettings::IniFormat);
        for (const char* group : {"Colors", "Flags"}) {
            // qstrcmp returns 0 for equal strings, so "Colors" picks the enum Color and "Flags"
            // picks Flag.
            const QMetaEnum e =
                Theme::staticMetaObject.enumerator(Theme::staticMetaObject.indexOfEnumerator(
                    qstrcmp(group, "Colors") ? "Flag" : "Color"));
            settings.beginGroup(QLatin1String(group));
            // Keys with a negative value stand for no entry and are skipped. The key is also the
            // failure message, so a missing entry is named in the log.
            for (int i = 0; i < e.keyCount(); ++i)
                if (e.value(i) >= 0) QVERIFY2(settings.contains(QLatin1String(e.key(i))), e.key(i));
            // Without this the next group would be looked up inside the current one, as
            // Colors/Flags.
            settings.endGroup();
        }
    }
};

ORVIK_QT_TEST(ThemeTest)
#include "theme_test.moc"
