// The meta-objects of the preferences/ classes that the tables describe.
#include "classregistry.h"

#include "preferences/gfxnewprofiledialog.h"
#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"

// Puts three classes into the caller's hash, keyed by class name; the values are addresses of
// static meta-objects, so nothing needs freeing and insertion order is irrelevant.
void addMetaObjects_preferences(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("GfxNewProfileDialog"), &GfxNewProfileDialog::staticMetaObject);
    all.insert(QStringLiteral("OrvikPreferences"), &OrvikPreferences::staticMetaObject);
    all.insert(QStringLiteral("PreferencesData"), &PreferencesData::staticMetaObject);
}
