#pragma once

#include <QByteArray>
#include <QString>

namespace ztl {

// Seals secrets for the settings store with AES-256-GCM under a random per-user key kept in a
// file only the user can read (mode 0600), in the user's configuration folder and so outside
// the data folder that sign-out wipes. A sealed value is "ztlgcm1:" + Base64(nonce, ciphertext,
// tag); the prefix tells it apart from Base64 text and is authenticated with it.
class SecretBox
{
public:
    explicit SecretBox(QString keyFilePath = defaultKeyFilePath());

    static QString defaultKeyFilePath();
    static bool isSealed(const QString& stored);

    // The sealed form, or an empty text when no key can be had (never the secret itself).
    QString seal(const QString& secret) const;
    // The secret, or an empty text when the value is damaged, forged or sealed under another key
    // (or the key file is missing or damaged); `failure` then says which, never the secret.
    QString open(const QString& stored, QString* failure = nullptr) const;
    // The salted form older stores hold: Base64 of the secret's UTF-8 XOR the device salt
    // (empty without a salt).
    static QString openSalted(const QString& stored, const QByteArray& salt);

private:
    QByteArray readKey(QString* failure = nullptr) const;
    QByteArray readOrCreateKey() const;

    QString keyFilePath;
};

} // namespace ztl
