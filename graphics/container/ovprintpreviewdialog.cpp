/*
 * Lets a user set the output size of a graph container while watching a print preview and a drawn
 * preview of it. The edit handlers only pass what was entered to the unit view. The view's size
 * signal then brings updateSceneInformation, which redraws the graph, writes the view's values
 * back into the controls and refreshes the print preview. So the view holds the settings, and the
 * controls merely mirror it. The container is both the source of the drawing and the dialog's
 * parent, so the dialog is destroyed with it.
 */
#include "container/ovprintpreviewdialog.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "container/graphicscontainer.h"
#include "canvasbase/graphsettingsfield.h"
#include "canvas/ovunitgraphicsview.h"
#include "canvas/scenesizerow.h"

namespace {

// arg fills the lowest-numbered marker first, so the title ends in 26.1. The box is modal and
// nothing closes the dialog afterwards, so the user returns to the fields to correct them.
void refuse(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QString("ORVIK %1.%2").arg(26).arg(1), text, QMessageBox::Ok);
}

} // namespace

OVPrintPreviewDialog::OVPrintPreviewDialog(GraphicsContainer* container, QPrinter* printer,
                                           Qt::WindowFlags flags)
    : QDialog(container, flags), printPreview(new QPrintPreviewWidget(printer, this)),
      container(container) {
    setWindowTitle(tr("Print Preview"));
    setWindowIcon(QIcon(":/images/orvik11_appicon.png"));
    // Signal to signal: the dialog paints no pages itself. Whoever connects to its paintRequested
    // draws on the printer, each time the preview widget asks.
    connect(printPreview, &QPrintPreviewWidget::paintRequested, this,
            &OVPrintPreviewDialog::paintRequested);
    // A scene of a size of its own, as the export dialog's: an empty scene
    // has no size, and the view refuses every side below 100 pixels, so
    // the preview could never be given one.
    auto* scene = new QGraphicsScene(0, 0, 500, 500, this);
    preview = new OVUnitGraphicsView(scene, true, this);
    preview->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    // The slot writes to the edit fields, which get their values only further down. Nothing
    // between here and there may change the scene size.
    connect(preview, &OVUnitGraphicsView::sceneSizeUpdated, this,
            &OVPrintPreviewDialog::updateSceneInformation);

    const SceneSizeRow controls = makeSceneSizeRow(this, preview->units());
    QHBoxLayout* row = controls.row;
    widthEdit = controls.width;
    heightEdit = controls.height;
    unitBox = controls.unit;
    resolutionEdit = controls.resolution;
    keepAspectBox = controls.keepAspect;
    fitPageBox = controls.fitPage;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(printPreview);
    layout->addWidget(preview);

    // Connected once the controls hold their first values, so filling them does not reach the
    // handlers. editingFinished comes on Enter or loss of focus, so a half-typed number is not
    // applied.
    connect(widthEdit, &QLineEdit::editingFinished, this, &OVPrintPreviewDialog::checkWidth);
    connect(heightEdit, &QLineEdit::editingFinished, this, &OVPrintPreviewDialog::checkHeight);
    connect(resolutionEdit, &QLineEdit::editingFinished, this, &OVPrintPreviewDialog::checkDPI);
    connect(unitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OVPrintPreviewDialog::checkUnits);
    connect(keepAspectBox, &QCheckBox::toggled, this, &OVPrintPreviewDialog::checkDimensions);
    connect(fitPageBox, &QCheckBox::toggled, this, &OVPrintPreviewDialog::toggleOptions);
}

int OVPrintPreviewDialog::exec() {
    // The ratio lock is off while the two sides are set one after the other, so that the second
    // does not disturb the first. It goes on again once the container's own proportions are in
    // place.
    preview->applySetting(GraphSettings::SceneFixedRatio, false);
    preview->applySetting(GraphSettings::SceneWidth, container->width());
    preview->applySetting(GraphSettings::SceneHeight, container->height());
    preview->applySetting(GraphSettings::SceneFixedRatio, true);
    resize(900, 600);
    return QDialog::exec();
}

void OVPrintPreviewDialog::accept() {
    // Whole parts compared without converting to int: a huge text is no
    // out-of-range conversion.
    if (!(std::trunc(widthEdit->text().toDouble()) > 0))
        return refuse(this, tr("Width has invalid value"));
    if (!(std::trunc(heightEdit->text().toDouble()) > 0))
        return refuse(this, tr("Height has invalid value"));
    if (resolutionEdit->text().toInt(nullptr, 10) <= 0)
        return refuse(this, tr("DPI has invalid value"));
    QDialog::accept();
}

void OVPrintPreviewDialog::updateSceneInformation() {
    QGraphicsScene* scene = preview->scene();
    const QSizeF size = scene->sceneRect().size();
    QPixmap pixmap(int(std::lround(size.width())), int(std::lround(size.height())));
    pixmap.fill(Qt::transparent);
    // A side that rounds to 0 makes a null pixmap, on which no painter can begin, so drawing is
    // skipped.
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        container->renderGraph(&painter, size);
    }
    // clear deletes the previous picture, otherwise one more item would pile up with each change.
    // The scene's rectangle was set explicitly, so the new item does not alter it.
    scene->clear();
    scene->addPixmap(pixmap);
    QWidget* const controls[] = {widthEdit, heightEdit, resolutionEdit, unitBox, keepAspectBox};
    // Without the block, setChecked and setCurrentIndex would call checkDimensions and checkUnits,
    // sending the view's own values back to it in the middle of an update.
    for (QWidget* w : controls) w->blockSignals(true);
    widthEdit->setText(QString::number(preview->unitWidth(), 'f', 2));
    heightEdit->setText(QString::number(preview->unitHeight(), 'f', 2));
    resolutionEdit->setText(QString::number(preview->dpi(), 'g', 6));
    keepAspectBox->setChecked(preview->fixedAspectRatio());
    unitBox->setCurrentIndex(preview->unit());
    for (QWidget* w : controls) w->blockSignals(false);
    printPreview->updatePreview();
}

void OVPrintPreviewDialog::checkDimensions(bool fixedAspectRatio) {
    preview->applySetting(GraphSettings::SceneFixedRatio, fixedAspectRatio);
}

void OVPrintPreviewDialog::checkWidth() {
    preview->applyTypedNumber(GraphSettings::SceneWidth, widthEdit->text());
}

void OVPrintPreviewDialog::checkHeight() {
    preview->applyTypedNumber(GraphSettings::SceneHeight, heightEdit->text());
}

void OVPrintPreviewDialog::checkDPI() {
    preview->applyTypedNumber(GraphSettings::SceneDPI, resolutionEdit->text(), true);
}

// The combo box index is the unit number itself, here and in updateSceneInformation, so the
// entries must stay in the order of the view's units.
void OVPrintPreviewDialog::checkUnits(int index) {
    preview->applySetting(GraphSettings::SceneUnits, index);
}

// The fit-page box is left out of the list, since it must stay enabled for the user to switch the
// others back on.
void OVPrintPreviewDialog::toggleOptions(bool fitPage) {
    QWidget* const controls[] = {widthEdit, heightEdit,    resolutionEdit,
                                 unitBox,   keepAspectBox, preview};
    for (QWidget* w : controls) w->setEnabled(!fitPage);
    preview->applySetting(GraphSettings::SceneFixedSize, !fitPage);
}
