// The item data roles and row kinds of the settings trees' rows.
#pragma once

#include <Qt>

enum SettingRole {
    SettingFieldRole = Qt::UserRole,           // column 0: the setting's number
    SettingIndexRole = Qt::UserRole + 1,       // column 1: axis or curve index
    SettingFontRole = Qt::UserRole + 2,        // column 1: the font's full text
    SettingComboOffsetRole = Qt::UserRole + 3, // column 1: stored value - combo index
    SettingSeparatorRole = Qt::UserRole + 4    // column 0: a separator row
};

enum SettingRowKind {
    TextRow = 0,
    SliderRow = 1,
    FontRow = 2,
    ComboRow = 3,
    ColorRow = 4,
    HtmlRow = 5,
    CheckRow = 6
};
