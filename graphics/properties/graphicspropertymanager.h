// The numbered, adjustable settings of a graph: their vocabulary (key names
// are persistent settings keys), editor kinds and groups; their place in a
// graph record and in a settings store; their defaults and option lists; and
// the editor widgets of the settings pages that edit them.
#pragma once

#include <QtCore/QFlags>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

#include "canvasbase/graphicsutil.h"
#include "graph_records.h"

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class GraphicsPropertyManager : public QObject {
    Q_OBJECT

  public:
    // The numbers 2-106 and 115-120 are those of the graph windows' setting
    // fields. The First/Last keys are range markers, never edited or stored;
    // where a number carries two keys, the first is its key name.
    enum GraphicsProperty {
        UnknownProperty = -1,
        FirstSetting = 1,
        GeneralBGColor = 2,
        TitleCaption = 3,
        TitleFont = 4,
        TitleColor = 5,
        TitleInterpreter = 6,
        LegendEnabled = 7,
        LegendFont = 8,
        LegendColor = 9,
        LegendBGColor = 10,
        LegendOpacity = 11,
        LegendPositionVertical = 12,
        LegendPositionHorizontal = 13,
        LegendPositionInside = 14,
        LegendPositionOrientation = 15,
        LegendInterpreter = 16,
        LegendBorderStyle = 17,
        LegendBorderColor = 18,
        LegendBorderWidth = 19,
        LegendTitleCaption = 20,
        LegendTitleFont = 21,
        LegendTitleColor = 22,
        LegendTitleInterpreter = 23,
        FirstXAxisSetting = 24,
        XAxisLabel = 25,
        XAxisShow = 26,
        XAxisLabelFont = 27,
        XAxisLabelColor = 28,
        XAxisLabelInterpreter = 29,
        XAxisNumberFont = 30,
        XAxisNumberColor = 31,
        XAxisLineStyle = 32,
        XAxisLineWidth = 33,
        XAxisLineColor = 34,
        XAxisLineTicksDisplay = 35,
        XAxisGridLineStyle = 36,
        XAxisGridLineWidth = 37,
        XAxisGridLineColor = 38,
        XAxisMinorGridLineStyle = 39,
        XAxisMinorGridLineWidth = 40,
        XAxisMinorGridLineColor = 41,
        XAxisTicLabelFormat = 42,
        XAxisTicLabelAngle = 43,
        LastXAxisSetting = 44,
        FirstYAxisSetting = 44,
        YAxisLabel = 45,
        YAxisShow = 46,
        YAxisLabelFont = 47,
        YAxisLabelColor = 48,
        YAxisLabelInterpreter = 49,
        YAxisNumberFont = 50,
        YAxisNumberColor = 51,
        YAxisLineStyle = 52,
        YAxisLineWidth = 53,
        YAxisLineColor = 54,
        YAxisLineTicksDisplay = 55,
        YAxisGridLineStyle = 56,
        YAxisGridLineWidth = 57,
        YAxisGridLineColor = 58,
        YAxisMinorGridLineStyle = 59,
        YAxisMinorGridLineWidth = 60,
        YAxisMinorGridLineColor = 61,
        YAxisTicLabelFormat = 62,
        YAxisTicLabelAngle = 63,
        LastYAxisSetting = 64,
        Last2DProperty = 64,
        First3DGeneral = 65,
        StartFullRefreshSettings = 66,
        ZLevelCount = 67,
        ZLevelValues = 68,
        ZLevelColors = 69,
        Last3DGeneral = 70,
        ContourFirst = 71,
        ContourLabelsShow = 72,
        ContourLabelsFormat = 73,
        ContourLabelsPrecision = 74,
        ContourLabelsFont = 75,
        ContourLast = 76,
        SurfaceFirst = 77,
        ZAxisLabel = 78,
        ZAxisLabelFont = 79,
        ZAxisLabelColor = 80,
        ZAxisGridLineStyle = 81,
        ZAxisGridLineColor = 82,
        ZAxisTicLabelFormat = 83,
        ZAxisTicLabelAngle = 84,
        SurfaceWireframeShow = 85,
        SurfaceLighting = 86,
        SurfaceCameraAngle = 87,
        SurfaceZoomLevel = 88,
        SurfaceLast = 89,
        Last3DProperty = 90,
        LastSetting = 90,
        CurveFirst = 91,
        CurveLabel = 92,
        CurveLineColor = 93,
        CurveFillColor = 94,
        CurveFillOpacity = 95,
        CurveFillPattern = 96,
        CurveLineWidth = 97,
        CurveLineStyle = 98,
        CurveSymbol = 99,
        CurveSymbolWidth = 100,
        CurveSymbolLineWidth = 101,
        CurveSymbolLineColor = 102,
        CurveBarStacked = 103,
        CurveBarWidth = 104,
        CurveJitterRange = 105,
        CurveBoxGroupSpacing = 106,
        CurveLast = 107,
        FirstSync = 108,
        CurveSyncLineColor = 109,
        CurveSyncFillColor = 110,
        CurveSymbolSyncSymbolLineWidth = 111,
        CurveSymbolSyncSymbolLineColor = 112,
        LastSync = 113,
        FirstRange = 114,
        XAxisRangeMin = 115,
        XAxisRangeMax = 116,
        YAxisRangeMin = 117,
        YAxisRangeMax = 118,
        ZAxisRangeMin = 119,
        ZAxisRangeMax = 120,
        LastRange = 121,
        UserCustom = 122
    };
    Q_ENUM(GraphicsProperty)

    // The editor widget of a property, which also decides how its value is
    // read from and written to that widget.
    enum GraphicsPropertyType {
        GraphicsUnknownProperty = 0,
        GraphicsLineEditProperty = 1,
        GraphicsComboBoxProperty = 2,
        GraphicsCheckBoxProperty = 3,
        GraphicsSliderProperty = 4,
        GraphicsColorProperty = 5,
        GraphicsFontProperty = 6,
        GraphicsCustomProperty = 7
    };
    Q_ENUM(GraphicsPropertyType)

    // The property groups that apply() visits.
    enum GraphicsApplyTarget {
        ApplyTargetGeneral = 1,
        ApplyTargetXAxis = 2,
        ApplyTargetYAxis = 4,
        ApplyTarget3DGeneral = 8,
        ApplyTargetContour = 16,
        ApplyTargetSurface = 32,
        ApplyTargetCurves = 64
    };
    Q_ENUM(GraphicsApplyTarget)
    Q_DECLARE_FLAGS(GraphicsApplyTargets, GraphicsApplyTarget)

    // Surface camera positions, numbered as Qt Data Visualization's presets.
    enum CameraPreset {
        CameraPresetNone = -1,
        CameraPresetFrontLow = 0,
        CameraPresetFront,
        CameraPresetFrontHigh,
        CameraPresetLeftLow,
        CameraPresetLeft,
        CameraPresetLeftHigh,
        CameraPresetRightLow,
        CameraPresetRight,
        CameraPresetRightHigh,
        CameraPresetBehindLow,
        CameraPresetBehind,
        CameraPresetBehindHigh,
        CameraPresetIsometricLeft,
        CameraPresetIsometricLeftHigh,
        CameraPresetIsometricRight,
        CameraPresetIsometricRightHigh,
        CameraPresetDirectlyAbove,
        CameraPresetDirectlyAboveCW45,
        CameraPresetDirectlyAboveCCW45,
        CameraPresetFrontBelow,
        CameraPresetLeftBelow,
        CameraPresetRightBelow,
        CameraPresetBehindBelow,
        CameraPresetDirectlyBelow
    };
    Q_ENUM(CameraPreset)

    // A check box that makes `property` follow `syncWith`: while it is
    // checked, `property` reports and stores `syncedValue`.
    struct SyncedPropertyInfo {
        GraphicsProperty syncProperty = UnknownProperty;
        GraphicsProperty property = UnknownProperty;
        GraphicsProperty syncWith = UnknownProperty;
        QVariant syncedValue;
    };

    using Visitor = std::function<void(GraphicsProperty, int)>;
    using SettingsPtr = QScopedPointer<QSettings>;

    GraphicsPropertyManager();
    ~GraphicsPropertyManager() override;

    // Vocabulary.
    static GraphicsPropertyType propertyType(GraphicsProperty property);
    static bool isSingletonProperty(GraphicsProperty property);
    static GraphicsApplyTargets targets(GraphicsUtil::Category category, bool withCurves);
    // Calls `visit` for every property of the groups in `flags`, groups in
    // flag order and properties in value order; curve properties once per
    // curve (a negative count means five curves).
    static void apply(const Visitor& visit, GraphicsApplyTargets flags, int curveCount);
    static QString keyName(GraphicsProperty property);
    void addSyncProperty(GraphicsProperty syncProperty, GraphicsProperty property,
                         GraphicsProperty syncWith, const QVariant& syncedValue);
    GraphicsProperty propertyFromString(const QString& name) const;

    // Record mapping and settings stores.
    static bool writeSetting(qwtGraph* graph, const QVariant& value, GraphicsProperty property,
                             int index);
    static QVariant readSetting(const qwtGraph* graph, GraphicsProperty property, int index);
    static void loadBaseFromSettings(qwtGraph* graph);
    static void loadFromSettings(qwtGraph* graph, const SettingsPtr& settings,
                                 const QString& prefix);
    static void saveToSettings(const qwtGraph* graph, SettingsPtr& settings, const QString& prefix);

    // Defaults and option lists.
    static QVariant propertyDefaultValue(GraphicsProperty property, GraphicsUtil::Category category,
                                         int index);
    QStringList comboPropertyDefaultOptions(GraphicsProperty property) const;
    QVariant comboDataValue(GraphicsProperty property, int index) const;

    // Editor widgets. They are created without a parent; the caller lays them
    // out and owns them, and calls clear() before deleting them.
    void registerComponent(GraphicsProperty property, int index, QWidget* widget);
    void clear();
    QWidget* component(GraphicsProperty property, int index) const;
    QLineEdit* createLineEdit(GraphicsProperty property, int index, int width = 0);
    QComboBox* createComboBox(GraphicsProperty property, int index,
                              const QStringList& items = QStringList(), int width = 0);
    QCheckBox* createCheckBox(GraphicsProperty property, int index, const QString& text);
    QPushButton* createColorButton(GraphicsProperty property, int index);
    QWidget* createFontLabel(GraphicsProperty property, int index);
    void resetPropertyWidget(GraphicsProperty property, int index);
    QVariant propertyValue(GraphicsProperty property, int index, bool followSync = true) const;
    bool setPropertyValue(GraphicsProperty property, const QVariant& value, int index);
    bool isPropertyWidgetEnabled(GraphicsProperty property, int index) const;
    void setPropertyWidgetEnabled(GraphicsProperty property, bool enabled, int index);
    void checkSyncCheckBox(GraphicsProperty syncProperty, bool checked);
    QString getButtonBGColor(QPushButton* button) const;
    void setButtonBGColor(QPushButton* button, const QString& color);
    void refreshColorButton(QPushButton* button);
    void getColorChoice(QPushButton* button, const QString& title);
    void setLabelFont(QLabel* label, const QFont& font);

    // Editor rules, reset and transfers between editors and a record.
    bool isPropertyEnabled(GraphicsProperty property, GraphicsUtil::Category category,
                           int index) const;
    void updatePropertyWidgetEnabled(GraphicsProperty property, GraphicsUtil::Category category,
                                     int index);
    void updateCurveWidgetsEnabled(GraphicsUtil::Category category);
    void resetDefaultValues(GraphicsUtil::Category category);
    void loadSetting(const qwtGraph* graph, GraphicsProperty property, int index);
    bool saveSetting(qwtGraph* graph, GraphicsProperty property, int index);
    void loadAll(const qwtGraph* graph, GraphicsUtil::Category category);
    bool saveAll(qwtGraph* graph, GraphicsUtil::Category category);

  public slots:
    void chooseColor();
    void chooseFont();

  private:
    // Guarded pointers: an editor deleted before clear() reads as absent.
    QHash<GraphicsProperty, QHash<int, QPointer<QWidget>>> components;
    QHash<GraphicsProperty, SyncedPropertyInfo> syncByCheckBox;
    QHash<GraphicsProperty, SyncedPropertyInfo> syncByProperty;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GraphicsPropertyManager::GraphicsApplyTargets)
