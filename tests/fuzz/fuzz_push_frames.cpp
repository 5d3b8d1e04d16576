// libFuzzer target for the push channel's frame handler: the input is a run of text frames,
// one per line, fed to a client that is never connected (nothing goes on the wire).
#include "api/SocketIoClient.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

ztl::SocketIoClient* client = nullptr;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    // A closed loopback port: the client has a login to match events against but never connects.
    client = new ztl::SocketIoClient(QUrl(QStringLiteral("wss://127.0.0.1:9")), nullptr);
    client->connectAs(QStringLiteral("u@x.com"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto frames = input.split(QLatin1Char('\n'));
    for (const QString& frame : frames) {
        QMetaObject::invokeMethod(client, "onTextMessage", Qt::DirectConnection,
                                  Q_ARG(QString, frame));
        const int state = client->state();
        if (state < ztl::SocketIoClient::Disconnected || state > ztl::SocketIoClient::Connected)
            std::abort();
    }
    return 0;
}
