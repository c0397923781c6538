#include "preferences/preferencesdata.h"

PreferencesData::PreferencesData() {
    m_values.insert(SrcSafeWrite, true);
}

PreferencesData& PreferencesData::instance() {
    static PreferencesData store;
    return store;
}
