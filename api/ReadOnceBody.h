#pragma once

#include <QByteArray>
#include <QIODevice>

namespace ztl {

// A request body that can be read through once and never rewound. The network layer resends a
// request by itself when a kept-alive connection drops while it waits for the reply; it must
// rewind the body first, so a request sent from this body fails instead of going out again.
class ReadOnceBody : public QIODevice
{
    Q_OBJECT

public:
    explicit ReadOnceBody(const QByteArray& bytes, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Refuses quietly: the base would warn before refusing a sequential device.
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace ztl
