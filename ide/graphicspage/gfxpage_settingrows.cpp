// The rows of the settings trees: a graph window's general, legend, title,
// axis, level and curve groups; a canvas; an annotation shape; a text box;
// and the loaders that show each object's current values in them.
#include <QtCore/QMetaEnum>
#include <QtCore/QRegularExpression>
#include <QtDataVisualization/Q3DCamera>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTabWidget>

#include "canvas/gfxwindow2d.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"
#include "charts/chartsseriesmanager.h"
#include "charts/ovchart.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphsettingswidget.h"
#include "graphicspage/htmleditorwidget.h"
#include "graphicspage/settingroles.h"
#include "pages/ovdockwidget.h"
#include "preferences/graphpreferencesdata.h"
#include "preferences/preferencesdata.h"

// The groups are filled while still detached, handed to the tree here in one go, and only then
// given their editors: QTreeWidget takes an item widget only for an item it already contains.
void addSettingGroups(QTreeWidget* tree, const QList<QTreeWidgetItem*>& rows);

namespace {
using GPD = GraphPreferencesData;
using Field = GfxWindow::GraphSettingsField;

// Color, Check, Combo and Slider rows get an editor widget from attachEditors(); Text and Font
// rows get none there. Font also selects createFontRow() when the row is made.
enum EditorKind { Text, Font, Color, Check, Combo, Slider };

// The camera positions of a surface by preset value, their enum keys with
// a space before each capital that starts a word.
QStringList cameraPresetNames() {
    // The names come from Qt's own enum table, so a name's position in the list equals its preset
    // value and the combo index needs no mapping.
    const QMetaObject& camera = QtDataVisualization::Q3DCamera::staticMetaObject;
    const QMetaEnum presets = camera.enumerator(camera.indexOfEnumerator("CameraPreset"));
    // A capital gets a space unless it starts the text or follows another capital:
    // "IsometricLeftHigh" becomes "Isometric Left High", and "DirectlyAboveCCW45" becomes
    // "Directly Above CCW45".
    const QRegularExpression wordStart(QStringLiteral("(?<!^)(?<![A-Z])([A-Z])"));
    QStringList names;
    // The loop starts at 0 because Qt gives the "no preset" entry the value -1, which has no place
    // in the list.
    for (int value = 0; value <= 23; ++value) {
        // Drops the twelve letters of the "CameraPreset" prefix that each key starts with.
        QString key = QString::fromLatin1(presets.valueToKey(value)).mid(12);
        names << key.replace(wordStart, QStringLiteral(" \\1"));
    }
    return names;
}

// One row of a group and what its editor is.
struct RowDef {
    // Untranslated source text; addRow() passes it through GfxPage::tr() when the row is made.
    const char* label;
    // Holds a GraphSettingsField as a plain int, the type the row functions take; the axis rows
    // compute their field numbers by adding a shift.
    int field;
    EditorKind kind;
    bool separator = false;
};
} // namespace

// Rows of one group, added with their separators; the editors are attached
// once the group is in the tree.
class SettingsGroupBuilder {
  public:
    // `index` goes into every row of the group and, with the field, tells rows of the same field
    // apart: 0 or 1 for an axis side, the curve's position for a curve, 0 elsewhere.
    SettingsGroupBuilder(GfxPage* page, QTreeWidgetItem* group, int index)
        : page(page), group(group), index(index) {}

    // Returns the new row so that the caller can pass it on to slider().
    QTreeWidgetItem* add(const QString& label, int field, EditorKind kind, bool separator = false,
                         QStringList options = {}, int offset = 0) {
        // The separator is a row of its own placed before the setting, so child positions in a
        // group do not match the order of the settings.
        if (separator) group->addChild(page->createSeparatorRow());
        QTreeWidgetItem* row = kind == Font ? page->createFontRow(label, field, index)
                                            : page->createSettingRow(label, field, index);
        row->setData(1, SettingComboOffsetRole, offset);
        group->addChild(row);
        // Only noted here, since the group is not in the tree yet; attachEditors() makes the
        // editor later.
        pending.push_back({row, kind, std::move(options)});
        return row;
    }
    void addRow(const RowDef& row, QStringList options = {}) {
        add(GfxPage::tr(row.label), row.field, row.kind, row.separator, std::move(options));
    }
    // Records the divisor for a row added as Slider. A slider row that is never registered gets 1.
    void slider(QTreeWidgetItem* row, int divisor) { sliders.push_back({row, divisor}); }

    // Must run after addSettingGroups() and while the rows still exist, as it works on the row
    // pointers noted by add().
    void attachEditors() {
        for (const Pending& p : pending) {
            switch (p.kind) {
            case Color:
                page->attachColorEditor(p.row);
                break;
            case Check:
                page->attachCheckEditor(p.row);
                break;
            case Combo:
                page->attachComboEditor(p.row, p.options);
                break;
            case Slider: {
                int divisor = 1;
                for (const auto& s : sliders)
                    if (s.first == p.row) divisor = s.second;
                // Each slider runs from 0 to 100; the divisor is the only thing that differs
                // between them, 10 for Lighting and 1 for the rest.
                page->attachSliderEditor(p.row, 0, 100, divisor);
                break;
            }
            default:
                break;
            }
        }
    }

    // The group and its rows belong to the tree items, not to the builder, which only borrows the
    // pointers. Builders can therefore be moved within a vector, or go out of scope, without
    // touching the tree.
    GfxPage* page;
    QTreeWidgetItem* group;
    int index;

  private:
    struct Pending {
        QTreeWidgetItem* row;
        EditorKind kind;
        QStringList options;
    };
    std::vector<Pending> pending;
    std::vector<std::pair<QTreeWidgetItem*, int>> sliders;
};

// Works in a fixed order: clear the tree, create the groups this graph type needs, add them,
// attach editors, fold unused axes, then load the values. Which rows exist is decided here; what
// they show is left to populateSettingsTree().
void GfxPage::buildSettingsTree(const GfxWindow* win) {
    const qwtGraph* graph = win ? win->graph() : nullptr;
    // The first curve is read below to choose the layout, so a graph without curves empties the
    // settings instead.
    if (!graph || graph->curveCount < 1 || !graph->curves) {
        clearGraphSettings();
        return;
    }
    beginSettingsTree(false);
    // The QPointer becomes null when the window is deleted, which is how the page can tell that
    // these rows no longer show a living graph. The cast is needed because it holds a non-const
    // QObject.
    m_graphRowsSubject = const_cast<GfxWindow*>(win);
    m_graphRowsItem = nullptr;
    // The type of the first curve decides the layout for the whole graph; later curves only affect
    // their own groups.
    const int T = graph->curves[0].graphType;
    const bool surface = T == 7;
    std::vector<SettingsGroupBuilder> groups;
    QList<QTreeWidgetItem*> topLevel;
    // The returned reference points into `groups` and may dangle after the next newGroup() call,
    // because the vector can reallocate. Finish with one group before starting another.
    auto newGroup = [&](const QString& label, int index) -> SettingsGroupBuilder& {
        QTreeWidgetItem* row = createGroupRow(label);
        topLevel << row;
        groups.emplace_back(this, row, index);
        return groups.back();
    };

    newGroup(tr("General"), 0).addRow({"Background", Field::GeneralBGColor, Color});

    if (!surface) {
        SettingsGroupBuilder& g = newGroup(tr("Legend"), 0);
        g.addRow({"Enabled", Field::LegendEnabled, Check});
        g.addRow({"Font", Field::LegendFont, Font});
        g.addRow({"Text Color", Field::LegendColor, Color});
        g.addRow({"Back Color", Field::LegendBGColor, Color});
        g.addRow({"Border Color", Field::LegendBorderColor, Color, true});
        g.addRow({"Border Style", Field::LegendBorderStyle, Combo}, GPD::XY_STYLES);
        g.addRow({"Border Width", Field::LegendBorderWidth, Text});
        g.slider(g.add(tr("Opacity"), Field::LegendOpacity, Slider), 1);
        g.addRow({"Orientation", Field::LegendOrientation, Combo},
                 {tr("Horizontal"), tr("Vertical")});
        g.addRow({"Interpreter", Field::LegendInterpreter, Combo}, GPD::TEXT_INTERPRETERS);
        g.addRow({"Title Caption", Field::LegendTitleCaption, Text, true});
        g.addRow({"Title Font", Field::LegendTitleFont, Font});
        g.addRow({"Title Color", Field::LegendTitleColor, Color});
        g.addRow({"Title Interpreter", Field::LegendTitleInterpreter, Combo},
                 GPD::TEXT_INTERPRETERS);
    }
    {
        SettingsGroupBuilder& g = newGroup(tr("Title"), 0);
        g.addRow({"Caption", Field::TitleCaption, Text});
        g.addRow({"Font", Field::TitleFont, Font});
        g.addRow({"Color", Field::TitleColor, Color});
        if (!surface)
            g.addRow({"Interpreter", Field::TitleInterpreter, Combo}, GPD::TEXT_INTERPRETERS);
    }
    // A surface has one label font, label colour and grid setting for all its axes, held in the Z
    // axis fields; the per-axis groups below leave these rows out for it.
    if (surface) {
        SettingsGroupBuilder& g = newGroup(tr("Axes"), 0);
        g.addRow({"Label Font", Field::ZAxisLabelFont, Font});
        g.addRow({"Label Color", Field::ZAxisLabelColor, Color});
        // The grid line style field is a check box here, whereas the X and Y axes offer the same
        // kind of field as a list of styles.
        g.addRow({"Grid Enabled", Field::ZAxisGridLineStyle, Check, true});
        g.addRow({"Grid Color", Field::ZAxisGridLineColor, Color});
    }

    // Axis groups X(0), Y(0), X(1), Y(1); polar and surface graphs show
    // only the axes their curves use.
    QList<QPair<QTreeWidgetItem*, Qt::Alignment>> axisGroups;
    const QList<Qt::Alignment> used = GraphicsUtil::graphAlignments(graph);
    // `k` picks the side and is also stored as the row index, so populateSettingsTree() has to
    // walk the same alignment lists with the same `k` to reach the right axis.
    for (int k = 0; k < 2; ++k) {
        for (int axis = 0; axis < 2; ++axis) {
            const bool isX = axis == 0;
            const Qt::Alignment alignment =
                isX ? GraphicsUtil::X_AXIS_ALIGNMENTS.at(k) : GraphicsUtil::Y_AXIS_ALIGNMENTS.at(k);
            QString title;
            if (T == 6 || surface) {
                // Skipped axes get no rows at all, yet populateSettingsTree() still sends values
                // for them, so setSettingValue() has to cope with a field that has no row.
                if (!used.contains(alignment)) continue;
                title = isX ? (T == 6 ? tr("Azimuth") : tr("X-Axis")) : tr("Y-Axis");
            } else if (isX) {
                title = tr("X-Axis") + (alignment == Qt::AlignBottom ? tr(" Bottom") : tr(" Top"));
            } else {
                title = tr("Y-Axis") + (alignment == Qt::AlignLeft ? tr(" Left") : tr(" Right"));
            }
            // The Y fields are the X fields shifted by 20, ranges by 2.
            const int shift = isX ? 0 : 20;
            // This relies on the enum's layout: XAxisLabel + 20 must be YAxisLabel and
            // XAxisRangeMin + 2 must be YAxisRangeMin. A field inserted into just one of the
            // blocks would make the Y rows edit the wrong settings.
            const int rangeShift = isX ? 0 : 2;
            SettingsGroupBuilder& g = newGroup(title, k);
            if (!surface)
                g.add(tr("Enabled"), Field::XAxisEnabled + shift, Combo, false,
                      GPD::AXIS_ENABLE_OPTIONS);
            g.add(tr("Label"), Field::XAxisLabel + shift, Text);
            g.add(tr("Range Min"), Field::XAxisRangeMin + rangeShift, Text, true);
            g.add(tr("Range Max"), Field::XAxisRangeMax + rangeShift, Text);
            if (!surface) {
                g.add(tr("Label Font"), Field::XAxisLabelFont + shift, Font, true);
                g.add(tr("Label Color"), Field::XAxisLabelColor + shift, Color);
                g.add(tr("Label Interpreter"), Field::XAxisLabelInterpreter + shift, Combo, false,
                      GPD::TEXT_INTERPRETERS);
                g.add(tr("Numbers Font"), Field::XAxisNumberFont + shift, Font, true);
                g.add(tr("Numbers Color"), Field::XAxisNumberColor + shift, Color);
                g.add(tr("Line Style"), Field::XAxisLineStyle + shift, Combo, true, GPD::XY_STYLES);
                g.add(tr("Line Color"), Field::XAxisLineColor + shift, Color);
                g.add(tr("Line Width"), Field::XAxisLineWidth + shift, Text);
                if (T != 6)
                    g.add(tr("Line Ticks"), Field::XAxisLineTicksDisplay + shift, Combo, false,
                          GPD::AXIS_TICS_DISPLAY_OPTIONS);
                g.add(tr("Grid Style"), Field::XAxisGridLineStyle + shift, Combo, true,
                      GPD::XY_STYLES);
                g.add(tr("Grid Color"), Field::XAxisGridLineColor + shift, Color);
                g.add(tr("Grid Width"), Field::XAxisGridLineWidth + shift, Text);
                g.add(tr("Minor Grid Style"), Field::XAxisMinorGridLineStyle + shift, Combo, true,
                      GPD::XY_STYLES);
                g.add(tr("Minor Grid Color"), Field::XAxisMinorGridLineColor + shift, Color);
                g.add(tr("Minor Grid Width"), Field::XAxisMinorGridLineWidth + shift, Text);
            }
            // Kept with its alignment so that axes without series can be folded once the tree is
            // complete.
            axisGroups << qMakePair(g.group, alignment);
        }
    }
    if (surface) {
        SettingsGroupBuilder& g = newGroup(tr("Z-Axis"), 0);
        g.addRow({"Label", Field::ZAxisLabel, Text});
        g.addRow({"Range Min", Field::ZAxisRangeMin, Text, true});
        g.addRow({"Range Max", Field::ZAxisRangeMax, Text});
    }

    // Stays null unless the graph has levels; the row gets a button instead of one of the
    // builder's editors, so it is handled separately after the groups are in the tree.
    QTreeWidgetItem* colorsRow = nullptr;
    // Level graphs show this group in place of the curve groups, so none of their curves gets a
    // group of its own.
    if (T == 3 || surface) {
        SettingsGroupBuilder& g = newGroup(tr("Levels"), 0);
        if (surface) {
            g.addRow({"Show Wireframe", Field::SurfaceWireframeShow, Check});
            g.slider(g.add(tr("Lighting"), Field::SurfaceLighting, Slider), 10);
            g.addRow({"Camera Angle", Field::SurfaceCameraAngle, Combo}, cameraPresetNames());
            g.slider(g.add(tr("Zoom Level"), Field::SurfaceZoomLevel, Slider), 1);
        } else {
            g.addRow({"Show Labels", Field::ContourLabelsShow, Check, true});
            g.addRow({"Label Font", Field::ContourLabelsFont, Font});
            g.addRow({"Label Format", Field::ContourLabelsFormat, Text});
            g.addRow({"Label Precision", Field::ContourLabelsPrecision, Text});
            // A curve field with index 0, so this row shows and edits the line width of the first
            // curve.
            g.addRow({"Line Width", Field::CurveLineWidth, Text, true});
            g.addRow({"Count", Field::ZLevelCount, Text});
        }
        colorsRow = createSettingRow(tr("Colors"), Field::ZLevelColors, 0);
        // The colours are chosen through the Select button, so typing into the cell is switched
        // off.
        colorsRow->setFlags(colorsRow->flags() & ~Qt::ItemIsEditable);
        g.group->addChild(colorsRow);
    } else {
        QList<int> seenGroups;
        for (int i = 0; i < graph->curveCount; ++i) {
            const qwtCurve& c = graph->curves[i];
            const bool seen = seenGroups.contains(c.groupId);
            // With grouping behaviour 0, curves sharing a group id are represented by the first of
            // them. For ids 4, 4, 9 that gives groups for curves 0 and 2; with another behaviour
            // all three get one, but the second has no Label row.
            if (c.groupingBehavior == 0 && seen) continue;
            QString title = PreferencesData::instance().decode(c.legText);
            // Numbered by position in the graph, not by group: an untitled curve at index 2 is
            // "Curve 3" even if curve 1 was skipped.
            if (title.isEmpty()) title = tr("Curve %1").arg(i + 1);
            title += QStringLiteral(" (%1)").arg(GraphicsUtil::graphTypeDisplayName(c.graphType));
            SettingsGroupBuilder& g = newGroup(title, i);
            // The heading carries the curve's index as well, so the curve can be found from the
            // group row itself and not just from its settings.
            g.group->setData(1, SettingIndexRole, i);
            const int type = c.graphType;
            const bool bar = type == 1 || type == 26;
            if (!seen) g.add(tr("Label"), Field::CurveLabel, Text);
            // These rows appear once, under the first curve, and only if that curve itself is of a
            // bar or box type.
            if (i == 0) {
                if (bar) g.add(tr("Bar Stacked"), Field::CurveBarStacked, Check);
                if (bar || type == 2) g.add(tr("Bar Width"), Field::CurveBarWidth, Text);
                if (type == 2) {
                    g.add(tr("Jitter Range"), Field::CurveJitterRange, Text);
                    g.add(tr("Box Group Spacing"), Field::CurveBoxGroupSpacing, Text);
                }
            }
            g.add(tr("Line Color"), Field::CurveColor, Color, true);
            g.add(tr("Line Width"), Field::CurveLineWidth, Text);
            if (type != 13)
                g.add(tr("Line Style"), Field::CurveStyle, Combo, false, GPD::XY_STYLES);
            g.add(tr("Fill Color"), Field::CurveFillColor, Color, true);
            g.slider(g.add(tr("Fill Opacity"), Field::CurveFillOpacity, Slider), 1);
            g.add(tr("Fill Pattern"), Field::CurveFillPattern, Combo, false, GPD::FILL_PATTERNS);
            // Type 2 gets the symbol rows even if it is listed as fillable; other fillable types
            // go without them.
            if (type == 2 || !GraphicsUtil::FILLABLE_GRAPH_TYPES.contains(type)) {
                // The last argument is the combo offset kept in SettingComboOffsetRole. This is
                // the one row with a value other than 0, as its list positions and symbol numbers
                // are one apart.
                g.add(tr("Symbol"), Field::CurveSymbol, Combo, true, GPD::XY_SYMBOLS, -1);
                g.add(tr("Symbol Width"), Field::CurveSymbolWidth, Text);
                // Type 13 has a jitter range for each curve and no symbol line rows; type 2 has it
                // only under the first curve.
                if (type == 13) {
                    g.add(tr("Jitter Range"), Field::CurveJitterRange, Text, true);
                } else {
                    g.add(tr("Symbol Line Color"), Field::CurveSymbolLineColor, Color);
                    g.add(tr("Symbol Line Width"), Field::CurveSymbolLineWidth, Text);
                }
            }
            seenGroups << c.groupId;
        }
    }

    addSettingGroups(m_currentTree, topLevel);
    // Needs the groups in the tree, so it cannot move above addSettingGroups().
    for (SettingsGroupBuilder& g : groups) g.attachEditors();
    if (colorsRow) {
        auto* button = new QPushButton(tr("&Select"));
        connect(button, &QPushButton::clicked, this, &GfxPage::selectContourColors);
        auto* box = new QWidget;
        box->setFixedHeight(24);
        auto* layout = new QHBoxLayout(box);
        layout->setAlignment(Qt::AlignVCenter);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(button, 0, Qt::AlignLeft);
        // The tree takes ownership of the box, and the box of the button through its layout, so
        // both go when the row is removed.
        m_currentTree->setItemWidget(colorsRow, 1, box);
    }

    // Must come before the folding below, which it would otherwise undo.
    m_currentTree->expandAll();
    // Axes without series fold away on a chart.
    if (auto* window2D = qobject_cast<const GfxWindow2D*>(win))
        if (auto* chart = dynamic_cast<OVChart*>(window2D->chart())) {
            const QList<Qt::Alignment> withSeries = chart->seriesManager()->seriesAlignments();
            for (const auto& axis : axisGroups)
                if (!withSeries.contains(axis.second)) axis.first->setExpanded(false);
        }
    // Values come last, because they can only be put into rows and editors that already exist.
    populateSettingsTree(win);
}

// Loads values without adding rows and, unlike the loaders for canvas, shape and text box, does
// not expand the tree; doing so would reopen the axis groups folded by buildSettingsTree().
void GfxPage::populateSettingsTree(const GfxWindow* win) {
    const qwtGraph* graph = win ? win->graph() : nullptr;
    if (!graph) return;
    using GPM = GraphicsPropertyManager;
    // Makes a callback that copies one property at the given index from the graph into its row.
    // The index is captured by value, so the pointer handed to setSettingValue() is valid for the
    // length of that call.
    auto showAt = [this, graph](int index) {
        return [this, graph, index](GPM::GraphicsProperty property, int) {
            setSettingValue(property, GPM::readSetting(graph, property, index), &index);
        };
    };
    GPM::apply(showAt(0), GPM::GraphicsApplyTargets(63), 0);
    // Only the axes have a second side, so the pass for index 1 is limited to them.
    GPM::apply(showAt(1), GPM::ApplyTargetXAxis | GPM::ApplyTargetYAxis, 0);
    // The range rows show the range the axis shows, a date axis' bounds as
    // dates in its label format.
    const auto shownValue = [win](Qt::Alignment at, double value) -> QVariant {
        const QString date = win->axisValueText(at, value);
        return date.isEmpty() ? QVariant(value) : QVariant(date);
    };
    // Runs after the passes above so that the range actually drawn replaces whatever they put into
    // these rows. Only the X ranges go through the date formatting; Y ranges are shown as numbers.
    for (int k = 0; k < 2; ++k) {
        const Qt::Alignment xAt = GraphicsUtil::X_AXIS_ALIGNMENTS.at(k);
        const Range x = win->realAxisRange(xAt);
        setSettingValue(Field::XAxisRangeMin, shownValue(xAt, x.minValue()), &k);
        setSettingValue(Field::XAxisRangeMax, shownValue(xAt, x.maxValue()), &k);
        const Range y = win->realAxisRange(GraphicsUtil::Y_AXIS_ALIGNMENTS.at(k));
        setSettingValue(Field::YAxisRangeMin, y.minValue(), &k);
        setSettingValue(Field::YAxisRangeMax, y.maxValue(), &k);
    }
    const int zero = 0;
    // Qt::AlignCenter stands for the Z axis here, which has a single side and therefore index 0.
    const Range z = win->axisRange(Qt::AlignCenter);
    setSettingValue(Field::ZAxisRangeMin, z.minValue(), &zero);
    setSettingValue(Field::ZAxisRangeMax, z.maxValue(), &zero);
    QList<int> seenGroups;
    for (int i = 0; i < graph->curveCount && graph->curves; ++i) {
        const qwtCurve& c = graph->curves[i];
        // The same rule as in buildSettingsTree(): a curve folded into an earlier one has no rows
        // of its own. Change the two together, or values will be sent to groups that do not exist.
        if (c.groupingBehavior == 0 && seenGroups.contains(c.groupId)) continue;
        seenGroups << c.groupId;
        GPM::apply(showAt(i), GPM::ApplyTargetCurves, 1);
    }
    m_settingsDock->update();
}

void GfxPage::buildSettingsTree(const OVGraphicsView* view) {
    if (!view) {
        clearGraphSettings();
        return;
    }
    // Switches to the canvas tree, so the rows for a graph, shape or text box, and the pointers
    // that track them, are left alone.
    beginSettingsTree(true);
    m_settingsView = const_cast<OVGraphicsView*>(view);
    QTreeWidgetItem* size = createGroupRow(tr("Canvas Size"));
    SettingsGroupBuilder g(this, size, 0);
    g.add(tr("Fixed Size"), Field::SceneFixedSize, Check);
    // The list comes from the view itself, and the row is later set from the number of
    // view->unit(), so the order of units() has to match that numbering.
    g.add(tr("Units"), Field::SceneUnits, Combo, false, view->units());
    g.add(tr("Width"), Field::SceneWidth, Text);
    g.add(tr("Height"), Field::SceneHeight, Text);
    g.add(tr("Fixed Ratio"), Field::SceneFixedRatio, Check);
    g.add(tr("DPI"), Field::SceneDPI, Text);
    QTreeWidgetItem* general = createGroupRow(tr("Canvas General"));
    SettingsGroupBuilder bg(this, general, 0);
    bg.add(tr("Background"), Field::SceneBGColor, Color);
    addSettingGroups(m_currentTree, {size, general});
    g.attachEditors();
    bg.attachEditors();
    populateViewSettings(view);
}

// Assumes the canvas tree is the current one, since it writes through setSettingValue() and
// expands m_currentTree.
void GfxPage::populateViewSettings(const OVGraphicsView* view) {
    if (!view) return;
    const int zero = 0;
    setSettingValue(Field::SceneFixedSize, view->fixedScene(), &zero);
    setSettingValue(Field::SceneFixedRatio, view->fixedAspectRatio(), &zero);
    // Passed as text with two decimals, so 12.5 is shown as "12.50".
    setSettingValue(Field::SceneWidth, QString::number(view->unitWidth(), 'f', 2), &zero);
    setSettingValue(Field::SceneHeight, QString::number(view->unitHeight(), 'f', 2), &zero);
    setSettingValue(Field::SceneUnits, int(view->unit()), &zero);
    setSettingValue(Field::SceneDPI, view->dpi(), &zero);
    // A view without a scene falls back to a default brush, whose colour is black, so the row
    // shows "#ff000000".
    const QBrush background = view->scene() ? view->scene()->backgroundBrush() : QBrush();
    setSettingValue(Field::SceneBGColor, background.color().name(QColor::HexArgb), &zero);
    const bool fixed = view->fixedScene();
    setSettingRowEnabled(Field::SceneWidth, fixed);
    setSettingRowEnabled(Field::SceneHeight, fixed);
    setSettingRowEnabled(Field::SceneFixedRatio, fixed);
    // Width, height and ratio need only a fixed size, but the resolution also needs a unit other
    // than 0: a fixed canvas with unit 0 has its DPI row disabled.
    setSettingRowEnabled(Field::SceneDPI, fixed && view->unit() != 0);
    m_currentTree->expandAll();
    m_settingsDock->update();
}

// One layout serves both kinds of shape: a line gets arrow heads and line settings, any other
// shape a fill and a border. The pen fields are shared, only the headings differ.
void GfxPage::buildSettingsTree(const OVGraphShape* shape) {
    if (!shape) {
        clearGraphSettings();
        return;
    }
    beginSettingsTree(false);
    // Cleared automatically when the shape is deleted, so the rows can be recognised as outdated.
    m_graphRowsSubject = const_cast<OVGraphShape*>(shape);
    m_graphRowsItem = nullptr;
    const bool line = shape->isLine();
    QTreeWidgetItem* first = createGroupRow(line ? tr("Arrow") : tr("Fill"));
    SettingsGroupBuilder a(this, first, 0);
    if (line) {
        a.add(tr("Start Head Size"), Field::ArrowStartSize, Text);
        a.add(tr("End Head Size"), Field::ArrowEndSize, Text);
    } else {
        a.add(tr("Color"), Field::FillColor, Color);
        a.slider(a.add(tr("Opacity"), Field::FillOpacity, Slider), 1);
    }
    QTreeWidgetItem* second = createGroupRow(line ? tr("Line") : tr("Border"));
    SettingsGroupBuilder b(this, second, 0);
    b.add(tr("Style"), Field::BorderStyle, Combo, false, GPD::XY_STYLES);
    b.add(tr("Color"), Field::BorderColor, Color);
    b.add(tr("Width"), Field::BorderWidth, Text);
    addSettingGroups(m_currentTree, {first, second});
    a.attachEditors();
    b.attachEditors();
    populateShapeSettings(shape);
}

void GfxPage::populateShapeSettings(const OVGraphShape* shape) {
    const int zero = 0;
    setSettingValue(Field::BorderColor, shape->penColor().name(QColor::HexArgb), &zero);
    // The style goes in as a number and the row's combo offset is 0, so the list of styles has to
    // keep the order of the pen style values.
    setSettingValue(Field::BorderStyle, int(shape->penStyle()), &zero);
    setSettingValue(Field::BorderWidth, shape->penWidth(), &zero);
    // The fill values are sent for lines too, although buildSettingsTree() gives a line no fill
    // rows.
    setSettingValue(Field::FillColor, shape->bgColor().name(QColor::HexArgb), &zero);
    setSettingValue(Field::FillOpacity, shape->opacity(), &zero);
    if (shape->isLine()) {
        // isLine() alone does not give access to the arrow sizes; the cast does, and a line of
        // another class simply leaves those rows unset.
        if (auto* line = qobject_cast<const OVGraphLine*>(shape)) {
            setSettingValue(Field::ArrowStartSize, line->arrowStartSize(), &zero);
            setSettingValue(Field::ArrowEndSize, line->arrowEndSize(), &zero);
        }
    }
    m_currentTree->expandAll();
    m_settingsDock->update();
}

void GfxPage::buildSettingsTree(const OVGraphTextItem* textItem) {
    if (!textItem) {
        clearGraphSettings();
        return;
    }
    beginSettingsTree(false);
    m_graphRowsSubject = const_cast<OVGraphTextItem*>(textItem);
    m_graphRowsItem = nullptr;
    QTreeWidgetItem* fill = createGroupRow(tr("Fill"));
    SettingsGroupBuilder f(this, fill, 0);
    f.add(tr("Color"), Field::FillColor, Color);
    f.slider(f.add(tr("Opacity"), Field::FillOpacity, Slider), 1);
    QTreeWidgetItem* border = createGroupRow(tr("Border"));
    SettingsGroupBuilder b(this, border, 0);
    // The same field as a shape's border style but with a different list, so a BorderStyle number
    // means something else for a text box than for a shape.
    b.add(tr("Style"), Field::BorderStyle, Combo, false, OVGraphTextItem::CSS_BORDER_STYLES);
    b.add(tr("Color"), Field::BorderColor, Color);
    b.add(tr("Width"), Field::BorderWidth, Text);
    QTreeWidgetItem* text = createGroupRow(tr("Text"));
    SettingsGroupBuilder t(this, text, 0);
    t.add(tr("Font"), Field::TextFont, Font);
    t.add(tr("Color"), Field::TextColor, Color);
    // The options are the map's keys and the value loaded later is alignmentKey(), so this row is
    // matched by key text rather than by number.
    t.add(tr("Alignment"), Field::TextAlignment, Combo, false, GfxWindow::ALIGN_MAP.keys());
    t.add(tr("Interpreter"), Field::TextInterpreter, Combo, false, GPD::TEXT_INTERPRETERS);
    QTreeWidgetItem* origin = createGroupRow(tr("Origin Position"));
    SettingsGroupBuilder o(this, origin, 0);
    o.add(tr("Horizontal"), Field::TextOriginHorizontalPosition, Combo, false,
          GPD::TEXT_ORIGIN_HORIZONTAL_POSITIONS);
    o.add(tr("Vertical"), Field::TextOriginVerticalPosition, Combo, false,
          GPD::TEXT_ORIGIN_VERTICAL_POSITIONS);
    // A heading without children: the editor row follows it as a top-level item, so that it can
    // span the full width of the tree.
    QTreeWidgetItem* content = createGroupRow(tr("Content (Text/HTML)"));
    addSettingGroups(m_currentTree, {fill, border, text, origin, content});
    for (SettingsGroupBuilder* g : {&f, &b, &t, &o}) g->attachEditors();
    auto* contentRow = new QTreeWidgetItem;
    contentRow->setData(0, SettingFieldRole, int(Field::TextContent));
    contentRow->setFlags(contentRow->flags() & ~Qt::ItemIsEditable);
    // The row has to be in the tree before it is spanned, as the span is stored in the view and
    // the call does nothing for a detached item.
    m_currentTree->addTopLevelItem(contentRow);
    contentRow->setFirstColumnSpanned(true);
    auto* editor = new HtmlEditorWidget;
    connect(editor, &HtmlEditorWidget::editingFinished, this, &GfxPage::textItemEditingFinished);
    // Placed in column 0 because that is the column stretched over the whole row.
    m_currentTree->setItemWidget(contentRow, 0, editor);
    // This row is made by hand instead of by createSettingRow(), so its kind has to be registered
    // here for rowKind() to recognise the field.
    m_rowKinds.insert(HtmlRow, Field::TextContent);
    populateTextItemSettings(textItem);
}

void GfxPage::populateTextItemSettings(const OVGraphTextItem* textItem) {
    const int zero = 0;
    setSettingValue(Field::BorderColor, textItem->borderColor().name(QColor::HexArgb), &zero);
    setSettingValue(Field::FillColor, textItem->bgColor().name(QColor::HexArgb), &zero);
    setSettingValue(Field::TextColor, textItem->color().name(QColor::HexArgb), &zero);
    setSettingValue(Field::BorderStyle, textItem->borderStyle(), &zero);
    setSettingValue(Field::BorderWidth, textItem->borderWidth(), &zero);
    setSettingValue(Field::FillOpacity, textItem->opacity(), &zero);
    // QFont's string form holds family, size and style in one value, and QFont::fromString() can
    // turn it back into a font.
    setSettingValue(Field::TextFont, textItem->font().toString(), &zero);
    setSettingValue(Field::TextAlignment, textItem->alignmentKey(), &zero);
    setSettingValue(Field::TextInterpreter, textItem->interpreter(), &zero);
    setSettingValue(Field::TextOriginHorizontalPosition, textItem->originHorizontalPosition(),
                    &zero);
    setSettingValue(Field::TextOriginVerticalPosition, textItem->originVerticalPosition(), &zero);
    // Sent as HTML, so formatting inside the text reaches the editor along with the words.
    setSettingValue(Field::TextContent, textItem->toHtml(), &zero);
    m_currentTree->expandAll();
    m_settingsDock->update();
}
