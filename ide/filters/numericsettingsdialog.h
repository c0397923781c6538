// The "Convert Type" dialog run before a column becomes a string, number or
// category column: only the shared frame, whose choice between overwriting
// the column and creating a new one is all the user decides.
#pragma once

#include "filters/abstractmetadatasettingsdialog.h"

class NumericSettingsDialog : public AbstractMetadataSettingsDialog<NumericSettingsDialog> {
  public:
    explicit NumericSettingsDialog(QWidget* parent = nullptr);
    ~NumericSettingsDialog() override;

    // The frame asks while it is built; this dialog has no content.
    QLayout* createContentLayout() { return nullptr; }
};
