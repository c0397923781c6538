// Small operations beside the engine bridge: engine text conversion, random
// names, the engine home directory and the clean-up of tool bars and menus.
// The corner notice (showNotification) is one of the helpers every layer
// shares; the bridge's callers find it through this header too.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "common/idehelpers.h"

class QWidget;

// Engine text and the IDE's strings, in the IDE's default text encoding
// (the preferences store's codec).
QString engineDecode(const char* text);
QByteArray engineEncode(const QString& text);

// n characters of 0-9, A-Z and a-z drawn with rand(); empty for n below 1.
QString randomAlphaNumString(int n);

// The engine's home directory, ending with a separator.
QString engineHomeDirectory();

// Clears a tool bar or menu and deletes the actions it owns (those whose
// data is a non-zero int); shared actions are only removed.
void clearAndDeleteOwnedActions(QWidget* widget);
