// Secrets kept in the IDE's settings in a protected form: sealed with a
// random 32-byte key that lives in a file of mode 0600 beside the settings
// file, as "enc1:" followed by the base64 of the nonce and the ciphertext.
// No desktop secret store runs everywhere the IDE does, so the key file is
// the protection the settings file itself does not give.
#pragma once

#include <QtCore/QString>

namespace ProtectedSecret {

// The protected form of a clear text; an empty text stays empty. Empty as
// well when no key can be made or kept (nothing is then stored in clear).
QString protect(const QString& clearText);
// The clear text of a stored value: a protected form is opened (empty when
// it cannot be), any other value is taken as stored in clear.
QString reveal(const QString& storedValue);
bool isProtected(const QString& storedValue);
// Where the key is kept.
QString keyFilePath();

} // namespace ProtectedSecret
