/*
 * Turns a setting number into its enum key name through Qt's meta-object.
 */
#include "canvasbase/graphsettingsfield.h"

#include <QtCore/QMetaEnum>

QString GraphSettings::graphSettingString(int setting) {
    const char* key = QMetaEnum::fromType<GraphSettingsField>().valueToKey(setting);
    return key ? QString::fromLatin1(key) : QString();
}
