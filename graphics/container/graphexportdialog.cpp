/*
 * Lets the user choose the size, unit and resolution of an export against a live preview. The
 * preview view holds the values in force: a finished edit goes through a check slot into the view,
 * and the view's sceneSizeUpdated signal brings updateSceneInformation, which redraws the picture
 * and rewrites the controls. exec prepares the view and backs up the controls before the dialog
 * runs; accept validates the texts, and reject puts the backup into both the controls and the
 * view.
 */
#include "container/graphexportdialog.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "container/graphicscontainer.h"
#include "canvasbase/graphicsutil.h"
#include "canvasbase/graphsettingsfield.h"
#include "canvas/ovunitgraphicsview.h"
#include "canvas/scenesizerow.h"

namespace {

// A number whose integer part is above 0.
bool positiveSize(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The fraction is dropped before the test, so 1.5 passes while 0.9 counts as 0 and is refused.
    return ok && !GraphicsUtil::safeLessThanEqual(std::trunc(v), 0);
}

bool positiveInteger(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // Text such as 100.5 or an empty string does not parse as an integer and is refused.
    return ok && v > 0;
}

// Returns nothing, so accept can show the message and leave in one statement with the dialog still
// open.
void refuse(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QString("ORVIK %1.%2").arg(26).arg(1), text, QMessageBox::Ok);
}

} // namespace

GraphExportDialog::GraphExportDialog(GraphicsContainer* container)
    : QDialog(container), container(container) {
    setWindowTitle(tr("Export Settings"));
    setWindowIcon(QIcon(":/images/orvik11_appicon.png"));
    // The 500 by 500 scene is only a start; the first exec gives it the container's size.
    auto* scene = new QGraphicsScene(0, 0, 500, 500, this);
    preview = new OVUnitGraphicsView(scene, true, this);
    preview->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    connect(preview, &OVUnitGraphicsView::sceneSizeUpdated, this,
            &GraphExportDialog::updateSceneInformation);

    const SceneSizeRow controls = makeSceneSizeRow(this, preview->units());
    QHBoxLayout* row = controls.row;
    widthEdit = controls.width;
    heightEdit = controls.height;
    unitBox = controls.unit;
    resolutionEdit = controls.resolution;
    keepAspectBox = controls.keepAspect;
    fitPageBox = controls.fitPage;
    cancelButton = new QPushButton(tr("&Cancel"), this);
    exportButton = new QPushButton(tr("&Export"), this);
    exportButton->setDefault(true);
    row->addWidget(cancelButton, 0, Qt::AlignRight);
    row->addWidget(exportButton, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(preview);

    // editingFinished comes on Enter or when focus leaves, not at each keystroke, so half-typed
    // numbers do not reach the view.
    connect(widthEdit, &QLineEdit::editingFinished, this, &GraphExportDialog::checkWidth);
    connect(heightEdit, &QLineEdit::editingFinished, this, &GraphExportDialog::checkHeight);
    connect(resolutionEdit, &QLineEdit::editingFinished, this, &GraphExportDialog::checkDPI);
    connect(unitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GraphExportDialog::checkUnits);
    connect(keepAspectBox, &QCheckBox::toggled, this, &GraphExportDialog::checkDimensions);
    connect(fitPageBox, &QCheckBox::toggled, this, &GraphExportDialog::toggleOptions);
    connect(exportButton, &QPushButton::clicked, this, &GraphExportDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &GraphExportDialog::reject);
}

int GraphExportDialog::exec(bool printMode) {
    fitPageBox->setVisible(printMode);
    exportButton->setText(printMode ? tr("&Next") : tr("&Export"));
    // Runs on the first opening and again after reset. The ratio is released while both sides are
    // set, so that setting one cannot alter the other, and is then locked to the container's
    // proportions.
    if (!prepared) {
        // The preview takes the container's proportions.
        preview->applySetting(GraphSettings::SceneFixedRatio, false);
        preview->applySetting(GraphSettings::SceneWidth, container->width());
        preview->applySetting(GraphSettings::SceneHeight, container->height());
        preview->applySetting(GraphSettings::SceneFixedRatio, true);
        resize(900, 600);
        prepared = true;
    } else {
        // The chosen size is kept on later openings, but the picture is drawn again because the
        // container's content may have changed.
        updateSceneInformation();
    }
    // The backup reads the controls, so it must follow the update that fills them.
    backupValues();
    return QDialog::exec();
}

void GraphExportDialog::backupValues() {
    savedWidth = widthEdit->text();
    savedHeight = heightEdit->text();
    savedUnit = unitBox->currentIndex();
    savedResolution = resolutionEdit->text();
    savedKeepAspect = keepAspectBox->isChecked();
}

void GraphExportDialog::restoreValues() {
    keepAspectBox->setChecked(savedKeepAspect);
    widthEdit->setText(savedWidth);
    heightEdit->setText(savedHeight);
    unitBox->setCurrentIndex(savedUnit);
    resolutionEdit->setText(savedResolution);
}

void GraphExportDialog::accept() {
    // The first invalid field stops the export. Width and height are checked even while fitting
    // the page has disabled their edits.
    if (!positiveSize(widthEdit->text())) return refuse(this, tr("Width has invalid value"));
    if (!positiveSize(heightEdit->text())) return refuse(this, tr("Height has invalid value"));
    // In pixels the resolution edit is disabled and shows the view's own
    // resolution, which need not be whole (the screen's, say 100.049): a
    // value the user cannot change must not stop the export.
    if (resolutionEdit->isEnabled() && !positiveInteger(resolutionEdit->text()))
        return refuse(this, tr("DPI has invalid value"));
    QDialog::accept();
}

void GraphExportDialog::reject() {
    // This must come first but is not enough: changing the unit box runs checkUnits, and an update
    // from the view may rewrite the edits. The steps below therefore read the saved strings, not
    // the controls.
    restoreValues();
    // The preview takes the restored values as well: it is what the next
    // opening shows, and it would otherwise keep the cancelled ones.
    preview->applySetting(GraphSettings::SceneFixedRatio, false);
    // The saved width and height are numbers in the saved unit, so unit and resolution are applied
    // before them. The ratio stays released until both sizes are in.
    preview->applySetting(GraphSettings::SceneUnits, savedUnit);
    bool ok = false;
    const double dpi = savedResolution.toDouble(&ok);
    // A saved resolution that is zero or not a number is left out, and the view keeps its own.
    if (ok && std::abs(dpi) > 1e-12) preview->applySetting(GraphSettings::SceneDPI, dpi);
    const double width = savedWidth.toDouble(&ok);
    if (ok) preview->applySetting(GraphSettings::SceneWidth, width);
    const double height = savedHeight.toDouble(&ok);
    if (ok) preview->applySetting(GraphSettings::SceneHeight, height);
    preview->applySetting(GraphSettings::SceneFixedRatio, savedKeepAspect);
    QDialog::reject();
}

void GraphExportDialog::updateSceneInformation() {
    QGraphicsScene* scene = preview->scene();
    const QImage image = container->renderImage(scene->sceneRect().size());
    // Removes and deletes the previous picture, which would otherwise stay in the scene under each
    // new one.
    scene->clear();
    scene->addPixmap(QPixmap::fromImage(image));
    // With signals on, setting the unit or aspect box would call checkUnits or checkDimensions and
    // feed the view's own values back into it.
    QWidget* const controls[] = {widthEdit, heightEdit, resolutionEdit, unitBox, keepAspectBox};
    for (QWidget* w : controls) w->blockSignals(true);
    widthEdit->setText(QString::number(preview->unitWidth(), 'f', 2));
    heightEdit->setText(QString::number(preview->unitHeight(), 'f', 2));
    // Up to six digits without trailing zeros: 96 is shown as "96", which the integer check in
    // accept can parse, where "96.00" would fail.
    resolutionEdit->setText(QString::number(preview->dpi(), 'g', 6));
    keepAspectBox->setChecked(preview->fixedAspectRatio());
    unitBox->setCurrentIndex(preview->unit());
    resolutionEdit->setEnabled(preview->unit() != OVUnitGraphicsView::Pixels);
    for (QWidget* w : controls) w->blockSignals(false);
}

void GraphExportDialog::checkDimensions(bool fixedAspectRatio) {
    preview->applySetting(GraphSettings::SceneFixedRatio, fixedAspectRatio);
}

void GraphExportDialog::checkWidth() {
    preview->applyTypedNumber(GraphSettings::SceneWidth, widthEdit->text());
}

void GraphExportDialog::checkHeight() {
    preview->applyTypedNumber(GraphSettings::SceneHeight, heightEdit->text());
}

void GraphExportDialog::checkDPI() {
    preview->applyTypedNumber(GraphSettings::SceneDPI, resolutionEdit->text(), true);
}

void GraphExportDialog::checkUnits(int index) {
    // The box index is used directly as the unit's number, here and when the box is set from the
    // view, so the order of its entries must match the view's units.
    preview->applySetting(GraphSettings::SceneUnits, index);
}

void GraphExportDialog::toggleOptions(bool fitPage) {
    QWidget* const controls[] = {widthEdit, heightEdit,    resolutionEdit,
                                 unitBox,   keepAspectBox, preview};
    // The fit-page box is not among these controls, so the choice can be undone.
    for (QWidget* w : controls) w->setEnabled(!fitPage);
    // With the page fitted the canvas size is not fixed; printing then fits
    // the printable page.
    preview->blockSignals(true);
    // A sceneSizeUpdated signal from this call would run updateSceneInformation, which could
    // enable the resolution edit again, so the view's signals are held back.
    preview->setFixedScene(!fitPage);
    preview->blockSignals(false);
}
