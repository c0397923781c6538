/*
 * Builds the import dialog around an ORVIKDataFileModel and adds a panel for choosing which plane
 * of an array the preview shows. When the model reports the end of a preview load, the panel is
 * hidden or its combo box is filled with one entry per plane. Each entry carries its plane's
 * indices as item data, and a change of the current entry hands them to the model. The widgets
 * must exist before that first report arrives, since the slot uses them unchecked.
 */
#include "import/orvikdatafileimportdialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>

#include "data/arraytraverse.h"
#include "data/symbolview.h"
#include "import/orvikdatafilemodel.h"

namespace {
// The view type for which planes are listed; a view of another type hides the panel.
constexpr quint32 arrayType = 17;
}

ORVIKDataFileImportDialog::ORVIKDataFileImportDialog(const QString& filePath, QWidget* parent)
    : AbstractFileImportDialog(new ORVIKDataFileModel(filePath), parent) {
    setupUi();
    // The model made its own connection to this signal in its constructor, so its dimensions are
    // set up before this slot looks at them.
    connect(model, &AbstractFileModel::endLoadPreview, this,
            &ORVIKDataFileImportDialog::checkModelType);
}

QList<QWidget*> ORVIKDataFileImportDialog::createViewWidgets() {
    planeCombo = new QComboBox;
    planeCombo->setObjectName(QStringLiteral("planeCombo"));
    planeCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // The slot takes no argument and asks the combo box for its current entry, so the index sent
    // with the signal is dropped.
    connect(planeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ORVIKDataFileImportDialog::updateActivePlane);
    auto* note = new QLabel(QStringLiteral(
        "<html><head/><body><i>All hyper planes will be imported</i></body></html>"));
    note->setWordWrap(true);
    // The panel has no parent yet and passes to the caller; the combo box and the note become its
    // children through the layouts.
    planePanel = new QWidget;
    planePanel->setObjectName(QStringLiteral("planePanel"));
    auto* layout = new QVBoxLayout(planePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("View Plane"), planeCombo);
    layout->addLayout(form);
    layout->addWidget(note);
    return {planePanel};
}

void ORVIKDataFileImportDialog::checkModelType() {
    if (!model) return;
    auto* data = qobject_cast<ORVIKDataFileModel*>(model);
    SymbolView* view = data ? data->dimensionSource() : nullptr;
    if (!view || view->type != arrayType) {
        planePanel->hide();
        return;
    }
    // Clearing sets the current index to -1, which updateActivePlane() ignores. The first item
    // added then becomes current by itself, so the first plane is sent to the model while the loop
    // is still running.
    planeCombo->clear();
    ArrayTraverse traverse(view);
    traverse.initDimensions();
    const qint64 planes = traverse.planeCount();
    for (qint64 i = 0; i < planes; ++i) {
        const QList<int> indices = traverse.planeIndices();
        QString text = QStringLiteral("[ ");
        QVariantList list;
        for (int index : indices) {
            text += QStringLiteral("%1 , ").arg(index);
            list << index;
        }
        // The two dots stand for the rows and columns shown; plane indices 2 and 1 give "[ 2 , 1 ,
        // . , . ]".
        text += QStringLiteral(". , . ]");
        planeCombo->addItem(text, list);
        traverse.nextPlane();
    }
}

void ORVIKDataFileImportDialog::updateActivePlane() {
    if (!model || planeCombo->currentIndex() < 0) return;
    auto* data = qobject_cast<ORVIKDataFileModel*>(model);
    if (!data) return;
    QList<int> indices;
    for (const QVariant& v : planeCombo->currentData().toList()) indices << v.toInt();
    data->setPlaneIndices(indices);
}
