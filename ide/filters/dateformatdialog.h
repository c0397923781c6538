// The date format dialog of a date column: an editable format box whose
// pop-up lists the preset formats with a sample each, a live sample of the
// typed format, and a table of the format specifiers, narrowed by category,
// that insert into the format at the cursor. Built on the column settings
// frame, which adds the optional choice of a new column and the buttons.
#pragma once

#include "filters/abstractmetadatasettingsdialog.h"

class DateFormatHelpView;
class DateFormatView;
class QComboBox;
class QLabel;

class DateFormatDialog : public AbstractMetadataSettingsDialog<DateFormatDialog> {
  public:
    explicit DateFormatDialog(const QString& format, QWidget* parent = nullptr);
    ~DateFormatDialog() override;

    QString format() const;
    // For a column of an engine symbol: the rows speak of the display.
    void setDisplayMode();
    QLayout* createContentLayout();

    QComboBox* formatBox() const { return formatCombo; }
    QComboBox* filterBox() const { return filterCombo; }
    QLabel* sampleLabel() const { return sample; }
    QLabel* formatRowLabel() const { return formatLabel; }
    QLabel* sampleRowLabel() const { return sampleLabelText; }
    DateFormatView* presetView() const { return presets; }
    DateFormatHelpView* specifierView() const { return specifiers; }

  private:
    void onPresetActivated(const QModelIndex& index);
    void onFormatTextChanged(const QString& text);
    void onSpecifierActivated(const QModelIndex& index);
    void onFilterActivated(int index);

    DateFormatView* presets = nullptr;
    QLabel* sample = nullptr;
    QComboBox* formatCombo = nullptr;
    QComboBox* filterCombo = nullptr;
    DateFormatHelpView* specifiers = nullptr;
    QLabel* formatLabel = nullptr;
    QLabel* sampleLabelText = nullptr;
    // The part of the format last selected in the format box, kept while
    // the focus is elsewhere (start -1: none).
    int keptSelectionStart = -1;
    int keptSelectionLength = 0;
};
