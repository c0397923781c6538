// The engine's locale: see engine_locale.h.
#include "engine_locale.h"

locale_t engine_c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

void engine_keep_c_numeric() {
    setlocale(LC_NUMERIC, "C");
}

// A failed newlocale leaves a null object: uselocale(0) then only reports
// the thread's locale and changes nothing.
EngineLocaleScope::EngineLocaleScope() : previous_(uselocale(engine_c_locale())) {}

EngineLocaleScope::~EngineLocaleScope() {
    if (previous_) uselocale(previous_);
}
