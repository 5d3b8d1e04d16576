/*
 * Serves a copy of the given bytes through QIODevice, opened read-only and unbuffered at
 * construction, with a read offset that only grows.
 */
#include "api/ReadOnceBody.h"

#include <algorithm>
#include <cstring>

namespace ztl {

ReadOnceBody::ReadOnceBody(const QByteArray& bytes, QObject* parent)
    : QIODevice(parent)
    , m_bytes(bytes)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ReadOnceBody::bytesAvailable() const
{
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

qint64 ReadOnceBody::readData(char* data, qint64 maxSize)
{
    // Clamps to what is left, so a read at the end returns 0.
    const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_read);
    std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

qint64 ReadOnceBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace ztl
