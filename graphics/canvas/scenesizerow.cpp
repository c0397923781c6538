#include "canvas/scenesizerow.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

SceneSizeRow makeSceneSizeRow(QWidget* parent, const QStringList& units) {
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("SceneSizeRow", text);
    };
    SceneSizeRow r;
    r.row = new QHBoxLayout;
    const auto sizeEdit = [&](const QString& label) {
        r.row->addWidget(new QLabel(label, parent), 0, Qt::AlignRight);
        auto* edit = new QLineEdit(parent);
        edit->setMaximumWidth(60);
        r.row->addWidget(edit, 0, Qt::AlignLeft);
        return edit;
    };
    r.width = sizeEdit(tr("Width: "));
    r.height = sizeEdit(tr("Height: "));
    r.unit = new QComboBox(parent);
    r.unit->addItems(units);
    r.row->addWidget(r.unit);
    r.resolution = sizeEdit(tr("DPI: "));
    r.resolution->setText("96");
    r.keepAspect = new QCheckBox(tr("Keep Aspect Ratio"), parent);
    r.keepAspect->setChecked(true);
    r.row->addWidget(r.keepAspect);
    r.fitPage = new QCheckBox(tr("Fit Printer Page"), parent);
    r.row->addWidget(r.fitPage);
    r.row->addStretch();
    return r;
}
