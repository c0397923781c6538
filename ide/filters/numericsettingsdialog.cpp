#include "filters/numericsettingsdialog.h"

NumericSettingsDialog::NumericSettingsDialog(QWidget* parent)
    : AbstractMetadataSettingsDialog<NumericSettingsDialog>(parent) {
    buildFrame();
    adjustSize();
    setWindowTitle(QStringLiteral("Convert Type"));
    resize(440, 100);
}

NumericSettingsDialog::~NumericSettingsDialog() = default;
