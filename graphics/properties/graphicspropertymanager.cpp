// The property vocabulary: editor kinds, groups, singletons, sync pairs and
// key names.
#include "properties/graphicspropertymanager.h"

#include <QtCore/QMetaEnum>

namespace {

// Editor kind of every property from 2 to 112 (entry = value - 2):
// 1 line edit, 2 combo box, 3 check box, 4 slider, 5 colour, 6 font, 7 custom.
constexpr unsigned char EDITOR_KINDS[111] = {
    5, 1, 6, 5, 2, 3, 6, 5, 5, 4, 2, 2, 2, 2, 2, 2, 5, 1, 1, 6, 5, 2, // 2-23
    0,                                                                // 24
    1, 2, 6, 5, 2, 6, 5, 2, 1, 5, 2, 2, 1, 5, 2, 1, 5, 0, 0,          // 25-43
    0,                                                                // 44
    1, 2, 6, 5, 2, 6, 5, 2, 1, 5, 2, 2, 1, 5, 2, 1, 5, 0, 0,          // 45-63
    0, 0, 0,                                                          // 64-66
    1, 7, 7,                                                          // 67-69
    0, 0,                                                             // 70-71
    3, 2, 1, 6,                                                       // 72-75
    0, 0,                                                             // 76-77
    1, 6, 5, 2, 5, 0, 0, 3, 4, 2, 4,                                  // 78-88
    0, 0, 0,                                                          // 89-91
    1, 5, 5, 4, 2, 1, 2, 2, 1, 1, 5, 2, 1, 1, 1,                      // 92-106
    0, 0,                                                             // 107-108
    3, 3, 3, 3                                                        // 109-112
};
// One byte for each property from 2 to 112: 112 - 2 + 1 = 111, the range propertyType checks
// before indexing. A forgotten entry would still compile, with the later kinds shifted by one and
// a zero at the end, so count the entries when editing.
static_assert(sizeof EDITOR_KINDS == 111);

// Both ends of the range belong to the group.
struct Group {
    GraphicsPropertyManager::GraphicsApplyTarget flag;
    int first;
    int last;
};

// The order here is the order in which apply() visits. A range may contain numbers without an
// editor, such as 42 and 43, 66, or 83 and 84; apply() skips them by their kind.
constexpr Group GROUPS[] = {
    {GraphicsPropertyManager::ApplyTargetGeneral, 2, 23},
    {GraphicsPropertyManager::ApplyTargetXAxis, 25, 43},
    {GraphicsPropertyManager::ApplyTargetYAxis, 45, 63},
    {GraphicsPropertyManager::ApplyTarget3DGeneral, 66, 69},
    {GraphicsPropertyManager::ApplyTargetContour, 72, 75},
    {GraphicsPropertyManager::ApplyTargetSurface, 78, 88},
};

// All fifteen numbers from 92 to 106 have an editor kind, so apply() visits them without asking
// for it.
constexpr int CURVE_FIRST = GraphicsPropertyManager::CurveLabel;
constexpr int CURVE_LAST = GraphicsPropertyManager::CurveBoxGroupSpacing;

} // namespace

// The arguments are the check box, the property that follows, the one it follows, and the value
// reported meanwhile. Line and fill colour can each follow the other, so each has its own check
// box.
GraphicsPropertyManager::GraphicsPropertyManager() {
    addSyncProperty(CurveSyncLineColor, CurveLineColor, CurveFillColor, QString(""));
    addSyncProperty(CurveSyncFillColor, CurveFillColor, CurveLineColor, QString(""));
    addSyncProperty(CurveSymbolSyncSymbolLineColor, CurveSymbolLineColor, CurveLineColor,
                    QString(""));
    addSyncProperty(CurveSymbolSyncSymbolLineWidth, CurveSymbolLineWidth, CurveLineWidth, -1);
}

GraphicsPropertyManager::~GraphicsPropertyManager() = default;

GraphicsPropertyManager::GraphicsPropertyType
GraphicsPropertyManager::propertyType(GraphicsProperty property) {
    // The range settings from 115 on and UnknownProperty end here. LegendOpacity, 11, reads entry
    // 9, which is 4, a slider.
    if (property < 2 || property > 112) return GraphicsUnknownProperty;
    return GraphicsPropertyType(EDITOR_KINDS[property - 2]);
}

bool GraphicsPropertyManager::isSingletonProperty(GraphicsProperty property) {
    // The second test relies on the four sync check boxes being numbered consecutively, 109 to
    // 112.
    return property == CurveBarStacked ||
           (property >= CurveSyncLineColor && property <= CurveSymbolSyncSymbolLineColor);
}

// A category other than surface or contour gets the three 2D groups, 1 + 2 + 4 = 7; a surface with
// curves gets 7 + 8 + 32 + 64 = 111.
GraphicsPropertyManager::GraphicsApplyTargets
GraphicsPropertyManager::targets(GraphicsUtil::Category category, bool withCurves) {
    GraphicsApplyTargets flags = ApplyTargetGeneral | ApplyTargetXAxis | ApplyTargetYAxis;
    if (category == GraphicsUtil::Surface)
        flags |= ApplyTarget3DGeneral | ApplyTargetSurface;
    else if (category == GraphicsUtil::Contour)
        flags |= ApplyTarget3DGeneral | ApplyTargetContour;
    if (withCurves) flags |= ApplyTargetCurves;
    return flags;
}

// Properties outside the curve group are visited with index 0. The sync check boxes are in no
// group, so a caller that needs them has to handle them itself.
void GraphicsPropertyManager::apply(const Visitor& visit, GraphicsApplyTargets flags,
                                    int curveCount) {
    for (const Group& group : GROUPS) {
        if (!flags.testFlag(group.flag)) continue;
        for (int p = group.first; p <= group.last; ++p)
            if (propertyType(GraphicsProperty(p)) != GraphicsUnknownProperty)
                visit(GraphicsProperty(p), 0);
    }
    if (!flags.testFlag(ApplyTargetCurves)) return;
    // Zero is taken literally and visits no curve property, while -1 leads to 5 * 15 = 75 calls.
    int curves = curveCount < 0 ? 5 : curveCount;
    for (int curve = 0; curve < curves; ++curve)
        for (int p = CURVE_FIRST; p <= CURVE_LAST; ++p) visit(GraphicsProperty(p), curve);
}

// A number without a key gives a null string, as valueToKey returns a null pointer for it.
QString GraphicsPropertyManager::keyName(GraphicsProperty property) {
    return QString::fromLatin1(QMetaEnum::fromType<GraphicsProperty>().valueToKey(property));
}

void GraphicsPropertyManager::addSyncProperty(GraphicsProperty syncProperty,
                                              GraphicsProperty property, GraphicsProperty syncWith,
                                              const QVariant& syncedValue) {
    // Each hash keeps one entry per key, so adding a second rule for the same property replaces
    // the first in the lookup by property.
    SyncedPropertyInfo info{syncProperty, property, syncWith, syncedValue};
    syncByProperty.insert(property, info);
    syncByCheckBox.insert(syncProperty, info);
}

GraphicsPropertyManager::GraphicsProperty
GraphicsPropertyManager::propertyFromString(const QString& name) const {
    bool ok = false;
    // `ok` is needed because a failed lookup returns -1, which is also the value of a real key.
    // Marker names such as "CurveFirst" are found like any other key.
    int value =
        QMetaEnum::fromType<GraphicsProperty>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? GraphicsProperty(value) : UnknownProperty;
}
