/*
 * Seals texts with libsodium's secretbox and opens them again. protect makes the key file on first
 * need, while reveal only reads it, so opening a value never creates a key. Both check sodiumReady
 * before using libsodium and report failure as an empty string.
 */
#include "packages/protectedsecret.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>

#include <sodium.h>
#include <sys/stat.h>

namespace ProtectedSecret {

namespace {

const QLatin1String prefix("enc1:");

bool sodiumReady() {
    // sodium_init gives 1 when the library was already initialised, so only a negative result is a
    // failure; the static keeps the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key, made on first need; empty when it can neither be read nor made.
QByteArray key(bool create) {
    QFile file(keyFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A file of another length counts as no key: with create it is replaced below, without it
        // the result is empty.
        if (bytes.size() == int(crypto_secretbox_KEYBYTES)) return bytes;
        file.close();
        if (!create) return {};
    }
    if (!create) return {};
    QByteArray bytes(int(crypto_secretbox_KEYBYTES), '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file is made private before the key is written into it.
    const mode_t old = umask(077);
    QSaveFile out(keyFilePath());
    bool ok = out.open(QIODevice::WriteOnly);
    // The umask belongs to the whole process, so it is put back before the failure return.
    umask(old);
    if (!ok) return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(bytes);
    // commit renames a temporary file into place, so a half-written key never gets the final name.
    // An unstored key is not returned: nothing sealed with it could be opened later.
    if (!out.commit()) return {};
    ::chmod(QFile::encodeName(keyFilePath()).constData(), 0600);
    return bytes;
}

} // namespace

QString keyFilePath() {
    const QFileInfo settings(QSettings().fileName());
    return settings.absolutePath() + QStringLiteral("/packagemanager.key");
}

bool isProtected(const QString& storedValue) {
    return storedValue.startsWith(prefix);
}

QString protect(const QString& clearText) {
    if (clearText.isEmpty() || !sodiumReady()) return {};
    const QByteArray k = key(true);
    if (k.isEmpty()) return {};
    const QByteArray message = clearText.toUtf8();
    // Nonce, MAC and ciphertext in that order: a 5-byte text gives 24 + 16 + 5 = 45 bytes, or 60
    // characters of base64.
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    sodium_memzero(const_cast<char*>(message.constData()), size_t(message.size()));
    return prefix + QString::fromLatin1(sealed.toBase64());
}

QString reveal(const QString& storedValue) {
    if (!isProtected(storedValue)) return storedValue;
    if (!sodiumReady()) return {};
    const QByteArray sealed = QByteArray::fromBase64(storedValue.mid(prefix.size()).toLatin1());
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (sealed.size() < overhead) return {};
    const QByteArray k = key(false);
    if (k.isEmpty()) return {};
    QByteArray message(sealed.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The MAC is verified here, so a wrong key or a changed byte gives an empty result instead of
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        return {};
    return QString::fromUtf8(message);
}

} // namespace ProtectedSecret
