// Fuzz target for the stored session secrets: any text as a stored value, opened as the sealed
// form under a fixed key and as the older salted form. Input: one byte giving the salt's length
// (0 to 32), the salt, then the stored value.
#include "api/SecretBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<ztl::SecretBox> box;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    // The key the seeds' sealed values were made with: bytes 0 to 31.
    static QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("secret.key"));
    QByteArray key(32, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i);
    QFile file(keyPath);
    if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(key) != key.size())
        std::abort();
    file.close();
    box = std::make_unique<ztl::SecretBox>(keyPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t saltSize = qMin<size_t>(data[0] % 33, size - 1);
    const QByteArray salt(reinterpret_cast<const char*>(data + 1), qsizetype(saltSize));
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data + 1 + saltSize),
                                             qsizetype(size - 1 - saltSize));

    // Only a sealed value can open.
    if (!box->open(stored).isEmpty() && !ztl::SecretBox::isSealed(stored))
        std::abort();
    ztl::SecretBox::openSalted(stored, salt);

    // Any text comes back whole from its sealed form.
    if (!stored.isEmpty()) {
        const QString sealed = box->seal(stored);
        if (!ztl::SecretBox::isSealed(sealed) || box->open(sealed) != stored)
            std::abort();
    }
    return 0;
}
