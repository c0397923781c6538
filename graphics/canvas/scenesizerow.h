// The row of size controls that the export and print-preview dialogs share:
// width, height, unit, resolution, the aspect-ratio and page-fitting
// switches, in that order, left-aligned with a stretch after them.
#pragma once

#include <QtCore/QStringList>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

struct SceneSizeRow {
    QHBoxLayout* row = nullptr;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QComboBox* unit = nullptr;
    QLineEdit* resolution = nullptr;
    QCheckBox* keepAspect = nullptr;
    QCheckBox* fitPage = nullptr;
};

// Builds the row's widgets as children of parent; the resolution reads 96
// and the aspect ratio is kept until the caller sets its own values.
SceneSizeRow makeSceneSizeRow(QWidget* parent, const QStringList& units);
