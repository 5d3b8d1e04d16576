/*
 * Encrypts text secrets with AES-256-GCM under a 32-byte key kept in a file, and decrypts them
 * again. seal gets its key through readOrCreateKey, which writes a fresh random key when the file
 * is missing or the wrong size. open only reads the key, so opening never creates one. Both wipe
 * their key and plain-text copies with OPENSSL_cleanse once used, through KeyGuard or explicit
 * calls. A sealed text is the prefix followed by Base64 of nonce, ciphertext and tag, and the
 * prefix is also authenticated as additional data. openSalted separately undoes a repeating XOR
 * against a salt and needs no key file.
 */
#include "api/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcSecrets, "ztl.app")

constexpr char kPrefix[] = "ztlgcm1:";
// 32 bytes is the AES-256 key length, 12 the GCM nonce length set explicitly below, and 16 the
// full GCM tag.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Read and write for the owner alone: the mode the key file is created with, and the one it is
// pulled back to when read.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes a copy of the key when it goes out of scope.
struct KeyGuard
{
    // A reference, so the guard wipes the very array it was built on; it must be declared after
    // that array so that it is destroyed first.
    QByteArray& key;
    ~KeyGuard()
    {
        if (!key.isEmpty())
            OPENSSL_cleanse(key.data(), size_t(key.size()));
    }
};

// Views a byte array as the unsigned bytes OpenSSL takes; this overload is for input only.
const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

// data() detaches a shared array first, so output written by OpenSSL lands in this array's own
// copy.
unsigned char* bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}

} // namespace

SecretBox::SecretBox(QString path)
    : keyFilePath(std::move(path))
{
}

// The key lives in the per-user application configuration folder, as "secret.key".
QString SecretBox::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/secret.key");
}

// Only the prefix is checked; whether the rest decodes and authenticates is left to open.
bool SecretBox::isSealed(const QString& stored)
{
    return stored.startsWith(QLatin1String(kPrefix));
}

// Returns the 32 key bytes, or an empty array with failure, when given, saying whether the file is
// missing, unreadable or the wrong size.
QByteArray SecretBox::readKey(QString* failure) const
{
    QFile file(keyFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (failure) {
            *failure = file.exists() ? QStringLiteral("the key file %1 cannot be read: %2")
                                           .arg(keyFilePath, file.errorString())
                                     : QStringLiteral("the key file %1 is missing").arg(keyFilePath);
        }
        return {};
    }
    // Reading one byte more than a key lets a longer file be told apart: a 40-byte file yields 33
    // bytes here and is refused, as is a 31-byte one.
    QByteArray key = file.read(kKeySize + 1);
    if (key.size() != kKeySize) {
        if (failure) {
            *failure = QStringLiteral("the key file %1 is damaged (%2 bytes, not %3)")
                           .arg(keyFilePath)
                           .arg(file.size())
                           .arg(kKeySize);
        }
        // A wrong-sized read may still hold key material, so it is wiped before being dropped.
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return {};
    }
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any group or other access bit found on a file of the right size is cleared back to
    // owner-only before the key is returned.
    if (file.permissions() & others)
        file.setPermissions(kOwnerOnly);
    return key;
}

// Returns an existing key, or a new one once it is on disk; an empty array only when neither can
// be had.
QByteArray SecretBox::readOrCreateKey() const
{
    QByteArray key = readKey();
    if (!key.isEmpty())
        return key;

    // A key file of the wrong size can open nothing sealed before; a fresh key replaces it.
    QFile::remove(keyFilePath);
    // Creates the whole folder chain, so a first run in a fresh profile can write the file.
    QDir().mkpath(QFileInfo(keyFilePath).absolutePath());
    QByteArray fresh(kKeySize, '\0');
    if (RAND_bytes(bytes(fresh), kKeySize) != 1)
        return {};
    QFile file(keyFilePath);
    // NewOnly refuses a file that already exists, so a key written by another writer after the
    // remove is not overwritten, and the fallback readKey returns that key instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)
        || file.write(fresh) != kKeySize || !file.flush()) {
        // A partly written file is removed so that the next read does not take it for a damaged
        // key.
        file.remove();
        OPENSSL_cleanse(fresh.data(), size_t(fresh.size()));
        return readKey();
    }
    return fresh;
}

QString SecretBox::seal(const QString& secret) const
{
    QByteArray key = readOrCreateKey();
    // Declared right after the key so that every return below, the early ones included, wipes it.
    KeyGuard guard{key};
    if (key.isEmpty()) {
        qCWarning(lcSecrets) << "no key to protect stored secrets in" << keyFilePath;
        return {};
    }
    QByteArray plain = secret.toUtf8();
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(bytes(nonce), kNonceSize) != 1)
        return {};

    // The prefix is fed to GCM as additional authenticated data, so a body moved under another
    // prefix fails to open.
    const QByteArray aad(kPrefix);
    // GCM output is as long as its input, and the 16-byte tag is written right after it, so this
    // buffer holds both.
    QByteArray cipher(plain.size() + kTagSize, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    const bool sealed =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(aad), aad.size()) == 1
        && EVP_EncryptUpdate(ctx.get(), bytes(cipher), &length, bytes(plain), plain.size()) == 1
        && (total = length, EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + total, &length) == 1)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                               bytes(cipher) + total + length) == 1;
    // The UTF-8 copy is wiped whether or not encryption succeeded.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!sealed)
        return {};
    cipher.truncate(total + length + kTagSize);
    // Example: a 5-byte secret gives 12 + 5 + 16 = 33 bytes, which is 44 Base64 characters, or 52
    // with the 8-character prefix.
    return QLatin1String(kPrefix) + QString::fromLatin1((nonce + cipher).toBase64());
}

QString SecretBox::open(const QString& stored, QString* failure) const
{
    // Sets failure when one was passed and yields the empty result, so each refusal is a single
    // return.
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return QString();
    };
    if (!isSealed(stored))
        return fail(QStringLiteral("the value is not sealed"));
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(int(sizeof(kPrefix) - 1)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the least a sealed value can hold: a nonce and a tag around an empty secret.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return fail(QStringLiteral("the sealed value is damaged"));
    // The key is read only once the value is well formed; readKey writes its own failure text,
    // hence the plain empty return below.
    QByteArray key = readKey(failure);
    KeyGuard guard{key};
    if (key.isEmpty())
        return {};

    const QByteArray& blob = decoded.decoded;
    const QByteArray nonce = blob.left(kNonceSize);
    // The middle part between the 12-byte nonce and the trailing 16-byte tag; it is empty for an
    // empty secret.
    const QByteArray cipher = blob.mid(kNonceSize, blob.size() - kNonceSize - kTagSize);
    QByteArray tag = blob.right(kTagSize);
    const QByteArray aad(kPrefix);
    QByteArray plain(cipher.size() + kTagSize, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    const bool opened =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(aad), aad.size()) == 1
        && EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(cipher), cipher.size()) == 1
        && (total = length,
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) == 1)
        && EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &length) == 1;
    if (!opened) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return fail(QStringLiteral("it does not open with the key file %1 (another key, or a "
                                   "damaged value)")
                        .arg(keyFilePath));
    }
    // Keeps only the bytes the cipher reported, dropping the spare room allocated above.
    plain.truncate(total + length);
    const QString secret = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return secret;
}

QString SecretBox::openSalted(const QString& stored, const QByteArray& salt)
{
    // An empty salt returns at once, which also keeps the modulo below off zero.
    if (salt.isEmpty())
        return {};
    // Non-strict decoding: characters outside the Base64 alphabet are skipped rather than refused.
    QByteArray secret = QByteArray::fromBase64(stored.toLatin1());
    for (qsizetype i = 0; i < secret.size(); ++i)
        secret[i] = char(secret.at(i) ^ salt.at(i % salt.size()));
    return QString::fromUtf8(secret);
}

} // namespace ztl
