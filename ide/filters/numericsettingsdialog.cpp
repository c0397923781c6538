#include "filters/numericsettingsdialog.h"

#include <algorithm>

NumericSettingsDialog::NumericSettingsDialog(QWidget* parent)
    : AbstractMetadataSettingsDialog<NumericSettingsDialog>(parent) {
    buildFrame();
    adjustSize();
    setWindowTitle(QStringLiteral("Convert Type"));
    // 440 x 100 on a screen of up to 100 dots per inch, as much more as a
    // denser screen's text is larger, so that the rows' texts keep their room.
    const double scale = std::max(1.0, logicalDpiX() / 100.0);
    resize(int(440 * scale + 0.5), int(100 * scale + 0.5));
}

NumericSettingsDialog::~NumericSettingsDialog() = default;
