/*
 * Builds pixmaps and icons by stacking the layers of an Icon, the first at the bottom. With a
 * style other than None the images are masks: loadMasks() pairs them with theme colours,
 * combinedMask() merges their shapes, and masksToPixmap() paints the coloured layers, taking size
 * and shadow from the merged mask. The disabled picture is that merged mask in a single colour.
 * Colours are read from the theme when a picture is made, so a finished pixmap keeps them. The
 * code model icons at the end take the same path and are then cached.
 */
#include "framework/icons/icon.h"

#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

#include "framework/resources.h"
#include "framework/utils/qtcassert.h"
#include "framework/utils/stylehelper.h"

using Utils::Theme;

namespace {

using MaskAndColor = QPair<QPixmap, QColor>;
using MasksAndColors = QList<MaskAndColor>;

// Rounds to the nearest whole ratio, halves upwards: 1.25 gives 1 and 1.5 gives 2.
int applicationRatio() {
    return int(std::lround(qApp->devicePixelRatio()));
}

Utils::Theme* theme() {
    return Utils::applicationTheme();
}

// Turns darkness into opacity. Only the blue channel is read, which is enough for grey masks, and
// the mask's own alpha is ignored, so the ground of a mask has to be white rather than
// transparent.
QPixmap maskToColour(const QPixmap& mask, const QColor& color) {
    QImage result(mask.toImage().convertToFormat(QImage::Format_ARGB32));
    result.setDevicePixelRatio(mask.devicePixelRatio());
    // The alpha byte is cleared so that the new one can be or-ed in for each pixel.
    const QRgb rgb = color.rgb() & 0x00ffffff;
    const int alpha = color.alpha();
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // The shift divides by 256: with an opaque colour, black gives 255 * 255 >> 8 = 254, a
            // grey of 128 gives 126 and white gives 0.
            const int maskAlpha = ((255 - qBlue(line[x])) * alpha) >> 8;
            line[x] = rgb | (QRgb(maskAlpha) << 24);
        }
    }
    return QPixmap::fromImage(result);
}

MasksAndColors loadMasks(const Icon& icon, int ratio) {
    MasksAndColors result;
    for (const auto& layer : icon) {
        const QColor color = theme()->color(layer.second);
        // A layer without an image for this ratio falls back to its base file, so the layers of
        // one icon may come from different resolutions.
        const QString file = StyleHelper::availableImageResolutions(layer.first).contains(ratio)
                                 ? StyleHelper::imageFileForResolution(layer.first, ratio)
                                 : layer.first;
        QPixmap pixmap(file);
        // A file that does not load becomes a 1x1 pixmap, because the painters opened later cannot
        // work on a null one.
        if (pixmap.isNull()) pixmap = QPixmap(1, 1);
        result.append({pixmap, color});
    }
    return result;
}

// Eight copies, shifted by about half a pixel to each side and corner, cover the shape and a thin
// rim around it. The caller's opacity and composition mode decide what that rim does to the
// picture below.
void smearPixmap(QPainter* painter, const QPixmap& pixmap) {
    static const QPointF offsets[] = {{-0.51, -0.51}, {0, -0.51}, {0.5, -0.51}, {0.5, 0},
                                      {0.5, 0.5},     {0, 0.5},   {-0.51, 0.5}, {-0.51, 0}};
    for (const QPointF& offset : offsets) painter->drawPixmap(offset, pixmap);
}

// Gives the union of the shapes, still dark on white. The canvas is a copy of the first mask,
// which therefore sets the size. The list must not be empty; icon() and pixmap() return early for
// an icon without layers.
QPixmap combinedMask(const MasksAndColors& masks, Icon::IconStyleOptions style) {
    if (masks.size() == 1) return masks.first().first;
    QPixmap result(masks.first().first);
    QPainter p(&result);
    // Darken keeps the darker of two pixels, so the white ground of an upper mask leaves the
    // shapes below it intact.
    p.setCompositionMode(QPainter::CompositionMode_Darken);
    for (auto it = masks.constBegin() + 1; it != masks.constEnd(); ++it) {
        if (style & Icon::PunchEdges) {
            p.save();
            p.setOpacity(0.6);
            // Lightens the lower shapes under and around the new one before it is drawn, which
            // sets them apart; restore() then brings Darken back for the mask itself.
            p.setCompositionMode(QPainter::CompositionMode_Lighten);
            smearPixmap(&p, maskToColour(it->first, Qt::white));
            p.restore();
        }
        p.drawPixmap(0, 0, it->first);
    }
    p.end();
    return result;
}

QPixmap masksToPixmap(const MasksAndColors& masks, const QPixmap& combined,
                      Icon::IconStyleOptions style) {
    QPixmap result(combined.size());
    result.setDevicePixelRatio(combined.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter p(&result);
    for (auto it = masks.constBegin(); it != masks.constEnd(); ++it) {
        // The bottom layer has nothing beneath it to cut into.
        if (style & Icon::PunchEdges && it != masks.constBegin()) {
            p.save();
            p.setOpacity(0.6);
            // DestinationOut erases by the alpha of the source, so only the shape of the white
            // copy counts, not its colour.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            smearPixmap(&p, maskToColour(it->first, Qt::white));
            p.restore();
        }
        p.drawPixmap(0, 0, maskToColour(it->first, it->second));
    }
    if (style & Icon::DropShadow && theme()->flag(Theme::ToolBarIconShadow)) {
        const QPixmap shadow = maskToColour(combined, Qt::black);
        // DestinationOver paints behind what is already there, so the shadow can come last. Five
        // faint copies form a soft outline, and a stronger one, a pixel lower, gives the drop.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.setOpacity(0.05);
        for (const QPointF& offset : {QPointF(0, -0.501), QPointF(-0.501, 0), QPointF(0.5, 0),
                                      QPointF(0.5, 0.5), QPointF(-0.501, 0.5)})
            p.drawPixmap(offset, shadow);
        p.setOpacity(0.2);
        p.drawPixmap(0, 1, shadow);
    }
    p.end();
    return result;
}

// The first image is the canvas and sets the size; if it does not load, the null pixmap is
// returned, as no painter could open on it. first() needs at least one layer, which both callers
// check.
QPixmap combinedPlainPixmaps(const Icon& icon) {
    QPixmap result(StyleHelper::imageFileForScreen(icon.first().first));
    if (result.isNull()) return result;
    QPainter p(&result);
    for (auto it = icon.constBegin() + 1; it != icon.constEnd(); ++it)
        p.drawPixmap(0, 0, QPixmap(StyleHelper::imageFileForScreen(it->first)));
    p.end();
    return result;
}

} // namespace

Icon::Icon() {
    initFrameworkResources();
}

Icon::Icon(std::initializer_list<QPair<QString, Utils::Theme::Color>> args, IconStyleOptions style)
    : QList(args), m_style(style) {
    initFrameworkResources();
}

Icon::Icon(const QList<QPair<QString, Utils::Theme::Color>>& args, IconStyleOptions style)
    : QList(args), m_style(style) {
    initFrameworkResources();
}

// With style None the colour is not looked up, so InvalidColor merely fills the pair.
Icon::Icon(const QString& imageFileName) : m_style(None) {
    initFrameworkResources();
    append({imageFileName, Theme::InvalidColor});
}

QIcon Icon::icon() const {
    if (isEmpty()) return QIcon();
    if (m_style == None) return QIcon(combinedPlainPixmaps(*this));
    QIcon result;
    const int maxRatio = applicationRatio();
    // An application ratio of 2 yields four pixmaps: a normal and a disabled one for ratio 1, and
    // the same for ratio 2.
    for (int ratio = 1; ratio <= maxRatio; ++ratio) {
        const MasksAndColors masks = loadMasks(*this, ratio);
        const QPixmap combined = combinedMask(masks, m_style);
        result.addPixmap(masksToPixmap(masks, combined, m_style));
        result.addPixmap(maskToColour(combined, theme()->color(Theme::IconsDisabledColor)),
                         QIcon::Disabled);
    }
    return result;
}

// Renders for the application's ratio only. Disabled is the one mode that changes the result;
// Active and Selected give the normal picture, and with style None the mode is ignored.
QPixmap Icon::pixmap(QIcon::Mode iconMode) const {
    if (isEmpty()) return QPixmap();
    if (m_style == None) return combinedPlainPixmaps(*this);
    const MasksAndColors masks = loadMasks(*this, applicationRatio());
    const QPixmap combined = combinedMask(masks, m_style);
    if (iconMode == QIcon::Disabled)
        return maskToColour(combined, theme()->color(Theme::IconsDisabledColor));
    return masksToPixmap(masks, combined, m_style);
}

// One name can stand for the icon only if it has a single layer; with none or several, the call
// reports the condition and returns a null string.
QString Icon::imageFileName() const {
    if (length() != 1) {
        Utils::softAssert("\"length() == 1\" in file ZUvir/src/qtc/icons/icon, line 224");
        return QString();
    }
    return first().first;
}

// The theme flag picks one of the two looks. The classic one gets a greyed copy as its disabled
// picture instead of the mask in the disabled colour.
QIcon Icon::sideBarIcon(const Icon& classic, const Icon& flat) {
    if (theme()->flag(Theme::FlatSideBarIcons)) return flat.icon();
    QIcon result;
    const QPixmap pixmap = classic.pixmap();
    result.addPixmap(pixmap);
    result.addPixmap(StyleHelper::greyedPixmap(pixmap), QIcon::Disabled);
    return result;
}

QIcon Icon::modeIcon(const Icon& classic, const Icon& flat, const Icon& flatActive) {
    QIcon result = sideBarIcon(classic, flat);
    // In the classic look no Active pixmap is added, and QIcon falls back to the normal one for
    // that mode.
    if (theme()->flag(Theme::FlatSideBarIcons))
        result.addPixmap(flatActive.pixmap(), QIcon::Active);
    return result;
}

QIcon Icon::combinedIcon(const QList<QIcon>& icons) {
    QIcon result;
    const QWidgetList widgets = QApplication::allWidgets();
    // The window tells QIcon::pixmap() which pixel ratio to render for; with a null window the
    // application's ratio is used.
    QWindow* window = widgets.isEmpty() ? nullptr : widgets.first()->windowHandle();
    for (const QIcon& icon : icons) {
        // Only these two modes are carried over, so an Active pixmap of a source icon is not in
        // the result.
        for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Normal}) {
            const QList<QSize> sizes = icon.availableSizes(mode);
            for (const QSize& size : sizes) result.addPixmap(icon.pixmap(window, size, mode), mode);
        }
    }
    return result;
}

QIcon Icon::combinedIcon(const QList<Icon>& icons) {
    QList<QIcon> qIcons;
    for (const Icon& icon : icons) qIcons.append(icon.icon());
    return combinedIcon(qIcons);
}

namespace {

// Layers for codeModelIcon(), each pairing an image path with the theme colour it is tinted in.
struct CodeModelLayers {
    Icon::value_type relationBackground{
        QStringLiteral(":/images/codemodel/classrelationbackground.png"),
        Theme::IconsCodeModelOverlayBackgroundColor};
    Icon::value_type relation{QStringLiteral(":/images/codemodel/classrelation.png"),
                              Theme::IconsCodeModelOverlayForegroundColor};
    Icon::value_type parent{QStringLiteral(":/images/codemodel/classparent.png"),
                            Theme::IconsCodeModelStructColor};
    Icon::value_type memberFunction{QStringLiteral(":/images/codemodel/classmemberfunction.png"),
                                    Theme::IconsCodeModelFunctionColor};
    Icon::value_type memberVariable{QStringLiteral(":/images/codemodel/classmembervariable.png"),
                                    Theme::IconsCodeModelVariableColor};
    Icon::value_type functionMember{QStringLiteral(":/images/codemodel/member.png"),
                                    Theme::IconsCodeModelFunctionColor};
};

} // namespace

// Each icon is built on its first request and then kept, in the theme colours of that moment.
QIcon codeModelIcon(int type) {
    // Also guards the index into the array below: -1 and 7 both end here.
    if (type < 0 || type > 6) return QIcon();
    initFrameworkResources();
    static const CodeModelLayers layers;
    static QIcon icons[7];
    if (icons[type].isNull()) {
        Icon icon;
        switch (type) {
        case 0:
            // Listed from bottom to top; PunchEdges cuts a rim around each upper symbol out of the
            // ones below it.
            icon = Icon({layers.relationBackground, layers.relation, layers.parent,
                         layers.memberFunction, layers.memberVariable},
                        Icon::Tint | Icon::PunchEdges);
            break;
        case 1:
            icon = Icon(
                {{QStringLiteral(":/images/codemodel/enum.png"), Theme::IconsCodeModelEnumColor}},
                Icon::Tint);
            break;
        case 2:
        case 3:
            // Both types show the same picture, though each fills its own cache slot.
            icon = Icon({layers.functionMember}, Icon::Tint);
            break;
        case 4:
            // The same image as for functions; only the colour tells them apart.
            icon = Icon({{QStringLiteral(":/images/codemodel/member.png"),
                          Theme::IconsCodeModelVariableColor}},
                        Icon::Tint);
            break;
        case 5:
            icon = Icon({{QStringLiteral(":/images/codemodel/keyword.png"),
                          Theme::IconsCodeModelKeywordColor}},
                        Icon::Tint);
            break;
        default:
            icon = Icon(
                {{QStringLiteral(":/images/codemodel/macro.png"), Theme::IconsCodeModelMacroColor}},
                Icon::Tint);
            break;
        }
        icons[type] = icon.icon();
    }
    return icons[type];
}

QIcon keywordIcon() {
    return codeModelIcon(5);
}

QIcon macroIcon() {
    return codeModelIcon(6);
}
