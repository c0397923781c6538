// Which editors are usable for a graph category, the reset of every editor
// to the category's defaults, and transfers between editors and a record.
#include "properties/graphicspropertymanager.h"

// The answer depends on the category, the curve index and, for the legend position, on another
// editor. Several curve properties can be edited only at index 0, and the sync boxes also accept a
// negative index.
bool GraphicsPropertyManager::isPropertyEnabled(GraphicsProperty property,
                                                GraphicsUtil::Category category, int index) const {
    using C = GraphicsUtil;
    switch (property) {
    case LegendPositionVertical:
    case LegendPositionHorizontal:
    case LegendPositionInside:
    case LegendPositionOrientation:
        // Uses the present state of the legend switch, so these four editors have to be updated
        // again whenever that switch changes.
        return propertyValue(LegendEnabled, index, true).toBool();
    case CurveFillColor:
    case CurveFillOpacity:
    case CurveFillPattern:
        return category == C::Bar || category == C::Scatter || category == C::Box ||
               category == C::Area;
    case CurveLineWidth:
        return category != C::Scatter;
    case CurveLineStyle:
        return category != C::Bar || index == 0;
    case CurveSymbol:
    case CurveSymbolWidth:
    case CurveSymbolLineWidth:
    case CurveSymbolLineColor:
        return category != C::Bar;
    case CurveBarStacked:
        return category == C::Bar && index == 0;
    case CurveBarWidth:
        return (category == C::Bar || category == C::Box) && index == 0;
    case CurveJitterRange:
        return category == C::Scatter || (category == C::Box && index == 0);
    case CurveBoxGroupSpacing:
        return category == C::Box && index == 0;
    case CurveSyncLineColor:
        return category == C::Bar && index <= 0;
    case CurveSyncFillColor:
        return false;
    case CurveSymbolSyncSymbolLineWidth:
        return index <= 0 && category != C::Scatter && category != C::Bar;
    case CurveSymbolSyncSymbolLineColor:
        return index <= 0 && category != C::Bar;
    default:
        return true;
    }
}

void GraphicsPropertyManager::updatePropertyWidgetEnabled(GraphicsProperty property,
                                                          GraphicsUtil::Category category,
                                                          int index) {
    setPropertyWidgetEnabled(property, isPropertyEnabled(property, category, index), index);
}

// Surfaces are left out, as they have no curve properties to edit.
void GraphicsPropertyManager::updateCurveWidgetsEnabled(GraphicsUtil::Category category) {
    if (category == GraphicsUtil::Surface) return;
    apply([&](GraphicsProperty p, int i) { updatePropertyWidgetEnabled(p, category, i); },
          ApplyTargetCurves, -1);
}

void GraphicsPropertyManager::resetDefaultValues(GraphicsUtil::Category category) {
    const GraphicsApplyTargets all(0x7f);
    apply([&](GraphicsProperty p,
              int i) { setPropertyValue(p, propertyDefaultValue(p, category, i), i); },
          all, -1);
    // The check boxes follow once the editors have their values. The default for curve 0 decides:
    // the box is checked if it equals the synced value, and pairs without an editor are skipped.
    for (const SyncedPropertyInfo& pair : qAsConst(syncByCheckBox))
        if (component(pair.property, 0) != nullptr)
            checkSyncCheckBox(pair.syncProperty,
                              propertyDefaultValue(pair.property, category, 0) == pair.syncedValue);
}

void GraphicsPropertyManager::loadSetting(const qwtGraph* graph, GraphicsProperty property,
                                          int index) {
    if (component(property, index) != nullptr)
        setPropertyValue(property, readSetting(graph, property, index), index);
}

// A missing editor counts as success, since there is nothing to transfer; otherwise a form that
// shows only some properties would make saveAll() fail.
bool GraphicsPropertyManager::saveSetting(qwtGraph* graph, GraphicsProperty property, int index) {
    if (component(property, index) == nullptr) return true;
    return writeSetting(graph, propertyValue(property, index, true), property, index);
}

// Fills the editors from the record first, then derives the check boxes from what the record holds
// for curve 0. For a surface the second step is skipped.
void GraphicsPropertyManager::loadAll(const qwtGraph* graph, GraphicsUtil::Category category) {
    apply([&](GraphicsProperty p, int i) { loadSetting(graph, p, i); }, targets(category, true),
          -1);
    if (category == GraphicsUtil::Surface) return;
    for (const SyncedPropertyInfo& pair : qAsConst(syncByCheckBox))
        if (component(pair.property, 0) != nullptr)
            checkSyncCheckBox(pair.syncProperty,
                              readSetting(graph, pair.property, 0) == pair.syncedValue);
}

bool GraphicsPropertyManager::saveAll(qwtGraph* graph, GraphicsUtil::Category category) {
    bool all = true;
    // The call has to stand before "&& all". The other way round, the first failure would
    // short-circuit the rest and leave the remaining editors unsaved.
    apply([&](GraphicsProperty p, int i) { all = saveSetting(graph, p, i) && all; },
          targets(category, true), -1);
    return all;
}
