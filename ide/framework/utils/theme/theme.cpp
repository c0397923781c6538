/*
 * Stores a theme's values indexed by enumerator and fills them by walking the enumerators through
 * Qt's meta-object, so that an enumerator's name doubles as its settings key. readSettings loads
 * the named palette first and then the colours that may refer to it; the getters just index what
 * was stored. The theme's palette roles are laid over the palette the application started with,
 * and installing a theme passes the result to QApplication if the theme asks for it. The installed
 * theme is a single owned pointer with no lock around it.
 */
#include "framework/utils/theme/theme.h"

#include <QtCore/QMetaEnum>
#include <QtWidgets/QApplication>

#include "framework/utils/qtcassert.h"
#include "framework/utils/theme/theme_p.h"

namespace Utils {

namespace {

// Owned here: a pointer taken from applicationTheme dangles once another theme is installed.
Theme* m_applicationTheme = nullptr;

// Key counts come from the meta-object, so the vectors follow the enumerations.
int keyCount(const char* enumName) {
    const QMetaObject& meta = Theme::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator(enumName)).keyCount();
}

// The name must be one registered with Q_ENUM. For any other, the index is -1 and the result is an
// invalid QMetaEnum without keys.
QMetaEnum metaEnum(const char* enumName) {
    const QMetaObject& meta = Theme::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator(enumName));
}

// Theme roles for all colour groups and for the disabled group, with the
// palette role they set.
struct PaletteEntry {
    Theme::Color all;
    Theme::Color disabled;
    QPalette::ColorRole role;
};

// A role without a row here is still read from the theme file but has no effect on the QPalette.
const PaletteEntry paletteEntries[] = {
    {Theme::PaletteWindow, Theme::PaletteWindowDisabled, QPalette::Window},
    {Theme::PaletteWindowText, Theme::PaletteWindowTextDisabled, QPalette::WindowText},
    {Theme::PaletteBase, Theme::PaletteBaseDisabled, QPalette::Base},
    {Theme::PaletteAlternateBase, Theme::PaletteAlternateBaseDisabled, QPalette::AlternateBase},
    {Theme::PaletteToolTipBase, Theme::PaletteToolTipBaseDisabled, QPalette::ToolTipBase},
    {Theme::PaletteToolTipText, Theme::PaletteToolTipTextDisabled, QPalette::ToolTipText},
    {Theme::PaletteText, Theme::PaletteTextDisabled, QPalette::Text},
    {Theme::PaletteButton, Theme::PaletteButtonDisabled, QPalette::Button},
    {Theme::PaletteButtonText, Theme::PaletteButtonTextDisabled, QPalette::ButtonText},
    {Theme::PaletteBrightText, Theme::PaletteBrightTextDisabled, QPalette::BrightText},
    {Theme::PaletteHighlight, Theme::PaletteHighlightDisabled, QPalette::Highlight},
    {Theme::PaletteHighlightedText, Theme::PaletteHighlightedTextDisabled,
     QPalette::HighlightedText},
    {Theme::PaletteLink, Theme::PaletteLinkDisabled, QPalette::Link},
    {Theme::PaletteLinkVisited, Theme::PaletteLinkVisitedDisabled, QPalette::LinkVisited},
    {Theme::PaletteLight, Theme::PaletteLightDisabled, QPalette::Light},
    {Theme::PaletteMidlight, Theme::PaletteMidlightDisabled, QPalette::Midlight},
    {Theme::PaletteDark, Theme::PaletteDarkDisabled, QPalette::Dark},
    {Theme::PaletteMid, Theme::PaletteMidDisabled, QPalette::Mid},
    {Theme::PaletteShadow, Theme::PaletteShadowDisabled, QPalette::Shadow},
};

} // namespace

// InvalidColor is a key but has the value -1 and needs no slot, hence one less for the colours.
// The other enumerations start at 0 and use a slot for each key.
ThemePrivate::ThemePrivate()
    : colors(keyCount("Color") - 1), imageFiles(keyCount("ImageFile")),
      gradients(keyCount("Gradient")), flags(keyCount("Flag")) {}

Theme::Theme(const QString& id, QObject* parent) : QObject(parent), d(new ThemePrivate) {
    d->id = id;
}

// The origin must not be null, as its data is read at once. The copy gets a ThemePrivate of its
// own, since each destructor deletes the one it holds.
Theme::Theme(Theme* originTheme, QObject* parent)
    : QObject(parent), d(new ThemePrivate(*originTheme->d)) {}

Theme::~Theme() {
    delete d;
}

bool Theme::flag(Flag f) const {
    return d->flags[f];
}

// InvalidColor would index the slot before the first, so it is answered before the lookup.
QColor Theme::color(Color role) const {
    if (role == InvalidColor) return QColor();
    return d->colors[role];
}

QGradientStops Theme::gradient(Gradient role) const {
    return d->gradients[role];
}

// An empty entry, which is what readSettings stores for a missing key, selects the fallback.
QString Theme::imageFile(ImageFile imageFile, const QString& fallBack) const {
    const QString& file = d->imageFiles[imageFile];
    return file.isEmpty() ? fallBack : file;
}

QStringList Theme::preferredStyles() const {
    return d->preferredStyles;
}

QString Theme::defaultTextEditorColorScheme() const {
    return d->defaultTextEditorColorScheme;
}

QString Theme::id() const {
    return d->id;
}

QString Theme::filePath() const {
    return d->fileName;
}

QString Theme::displayName() const {
    return d->displayName;
}

void Theme::setDisplayName(const QString& displayName) {
    d->displayName = displayName;
}

// Tries a palette name first, then the word "style", then hex digits without the leading '#'. So
// "ff8000" becomes #ff8000, while "red" gives black unless the palette defines it. An invalid
// colour comes back for "style", or for a palette name that stands for it.
QColor Theme::readNamedColor(const QString& color) const {
    const auto entry = d->palette.constFind(color);
    if (entry != d->palette.constEnd()) return entry.value();
    if (color == QLatin1String("style")) return QColor();
    const QColor named(QLatin1Char('#') + color);
    return named.isValid() ? named : QColor(Qt::black);
}

// Expects settings outside any group, because the group names below are relative to the current
// one.
void Theme::readSettings(QSettings& settings) {
    d->fileName = settings.fileName();
    d->displayName =
        settings.value(QStringLiteral("ThemeName"), QStringLiteral("unnamed")).toString();
    d->preferredStyles = settings.value(QStringLiteral("PreferredStyles")).toStringList();
    d->preferredStyles.removeAll(QString());
    d->defaultTextEditorColorScheme =
        settings.value(QStringLiteral("DefaultTextEditorColorScheme")).toString();

    // Has to come before the colours, which look their names up in d->palette. A palette entry may
    // also name another one, but only one already read; a name still to come is tried as hex
    // digits and otherwise turns black.
    settings.beginGroup(QStringLiteral("Palette"));
    const QStringList paletteKeys = settings.allKeys();
    for (const QString& key : paletteKeys)
        d->palette[key] = readNamedColor(settings.value(key).toString());
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Colors"));
    const QMetaEnum colors = metaEnum("Color");
    for (int i = 0; i < colors.keyCount(); ++i) {
        const int value = colors.value(i);
        // Skips InvalidColor, whose value of -1 is no index.
        if (value < 0) continue;
        const QString key = QLatin1String(colors.key(i));
        // A colour missing from the file keeps what its slot held, so reading into a copied theme
        // overrides just the colours given.
        if (settings.contains(key))
            d->colors[value] = readNamedColor(settings.value(key).toString());
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("ImageFiles"));
    const QMetaEnum images = metaEnum("ImageFile");
    for (int i = 0; i < images.keyCount(); ++i)
        d->imageFiles[images.value(i)] = settings.value(QLatin1String(images.key(i))).toString();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Gradients"));
    const QMetaEnum gradients = metaEnum("Gradient");
    for (int i = 0; i < gradients.keyCount(); ++i) {
        QGradientStops stops;
        // A gradient missing from the file has size 0, and its stops are then replaced by an empty
        // list.
        const int size = settings.beginReadArray(QLatin1String(gradients.key(i)));
        for (int j = 0; j < size; ++j) {
            settings.setArrayIndex(j);
            if (!settings.contains(QLatin1String("pos"))) {
                softAssert("\"settings.contains(QLatin1String(\"pos\"))\" in file "
                           "ZUvir/src/qtc/utils/theme/theme, line 215");
                // The array and the group are closed before leaving, so the caller gets its
                // QSettings back at the level it passed in. Gradients not yet stored and all flags
                // stay unread.
                settings.endArray();
                settings.endGroup();
                return;
            }
            const double pos = settings.value(QStringLiteral("pos")).toDouble();
            if (!settings.contains(QLatin1String("color"))) {
                softAssert("\"settings.contains(QLatin1String(\"color\"))\" in file "
                           "ZUvir/src/qtc/utils/theme/theme, line 217");
                settings.endArray();
                settings.endGroup();
                return;
            }
            // Stop colours are hex digits only; palette names are not looked up here.
            const QColor c(QLatin1Char('#') + settings.value(QStringLiteral("color")).toString());
            stops.append(qMakePair(pos, c));
        }
        settings.endArray();
        d->gradients[gradients.value(i)] = stops;
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Flags"));
    const QMetaEnum flags = metaEnum("Flag");
    for (int i = 0; i < flags.keyCount(); ++i) {
        const QString key = QLatin1String(flags.key(i));
        // The first missing flag ends the reading: if DrawIndicatorBranch is absent, only the two
        // flags declared before it are taken from the file.
        if (!settings.contains(key)) {
            softAssert(
                "\"settings.contains(key)\" in file ZUvir/src/qtc/utils/theme/theme, line 231");
            break;
        }
        d->flags[flags.value(i)] = settings.value(key).toBool();
    }
    settings.endGroup();
}

// The first call fixes the palette for the rest of the run. It has to happen before a theme's
// palette is applied; setApplicationTheme keeps to this because palette() calls it first.
QPalette Theme::initialPalette() {
    static const QPalette palette = QApplication::palette();
    return palette;
}

QPalette Theme::palette() const {
    QPalette pal = initialPalette();
    if (!flag(DerivePaletteFromTheme)) return pal;
    for (const PaletteEntry& entry : paletteEntries) {
        const QColor all = color(entry.all);
        // QPalette::All includes the disabled group, so this has to precede the disabled colour,
        // which it would otherwise overwrite. An invalid colour leaves the starting palette's
        // brush in place.
        if (all.isValid()) pal.setBrush(QPalette::All, entry.role, QBrush(all));
        const QColor disabled = color(entry.disabled);
        if (disabled.isValid()) pal.setBrush(QPalette::Disabled, entry.role, QBrush(disabled));
    }
    return pal;
}

Theme* applicationTheme() {
    return m_applicationTheme;
}

void setApplicationTheme(Theme* theme) {
    // Without this, installing the current theme again would delete it and then use it.
    if (m_applicationTheme == theme) return;
    delete m_applicationTheme;
    m_applicationTheme = theme;
    // A null theme, or one without the flag, leaves the application's palette as it is.
    if (theme && theme->flag(Theme::ApplyThemePaletteGlobally))
        QApplication::setPalette(theme->palette());
}

Theme* copyOfApplicationTheme() {
    return m_applicationTheme ? new Theme(m_applicationTheme) : nullptr;
}

} // namespace Utils
