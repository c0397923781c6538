// The locale the engine works in. Whatever locale the host process set (a
// windowed host takes the user's from the environment), the engine reads
// and writes numbers with a decimal point, maps letters by ASCII case,
// compares bytes as bytes, names months and weekdays in English and words
// system error texts in English: its programs, files and printed output are
// the same on every machine.
//
// Two layers keep it so. At engine start the process's numeric locale is
// set to "C" (engine_global_init and engine_initialize), which reaches every
// thread, those of the libraries the engine uses included; a host that sets
// the locale later must keep LC_NUMERIC at "C". The thread that compiles
// and runs programs works in the whole C locale for as long as the engine
// has it (EngineLocaleScope in each compile, load, run and call of the
// embedding interface and in the workspace's start; each call of the
// IDE's debugger and symbol interface, made on the window thread), and so
// do the task pool's worker threads, so that the host's own threads keep
// the user's character classes, collation and messages.
#pragma once

#include <clocale>
#include <locale.h>

// The C locale as a locale object of the process, made once.
locale_t engine_c_locale();

// Sets the process's numeric locale to "C".
void engine_keep_c_numeric();

// The calling thread works in the C locale from construction to
// destruction, then in the locale it had before. Scopes nest.
class EngineLocaleScope {
  public:
    EngineLocaleScope();
    ~EngineLocaleScope();
    EngineLocaleScope(const EngineLocaleScope&) = delete;
    EngineLocaleScope& operator=(const EngineLocaleScope&) = delete;

  private:
    locale_t previous_;
};
