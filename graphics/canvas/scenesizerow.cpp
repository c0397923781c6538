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
        // 60 pixels at 96 dots per inch and as much more as the font grows
        // on a screen of more, and never squeezed by a row too long for its
        // dialog: at 144 dots per inch the row of larger texts squeezed the
        // edits until they showed only the end of a width such as "800.00".
        edit->setFixedWidth(qRound(60 * qMax(1.0, edit->logicalDpiX() / 96.0)));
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
