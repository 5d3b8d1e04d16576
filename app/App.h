#pragma once

#include <QObject>
#include <QString>

namespace ztl {

class I18nController;
class NetworkStatus;
class SocketIoClient;
class ZtlApiClient;
class ZtlSession;

// The composition root: creates, owns and wires every service and view model, and is the one
// object QML sees (context property "App"). Members are created in declaration order and
// destroyed in reverse.
class App : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("api/SocketIoClient.h")
    Q_MOC_INCLUDE("api/ZtlApiClient.h")
    Q_MOC_INCLUDE("api/ZtlSession.h")
    Q_MOC_INCLUDE("app/I18nController.h")
    Q_MOC_INCLUDE("app/NetworkStatus.h")
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(ztl::ZtlSession* session READ session CONSTANT)
    Q_PROPERTY(ztl::ZtlApiClient* api READ api CONSTANT)
    Q_PROPERTY(ztl::SocketIoClient* socket READ socket CONSTANT)
    Q_PROPERTY(ztl::I18nController* i18n READ i18n CONSTANT)
    Q_PROPERTY(ztl::NetworkStatus* network READ network CONSTANT)

public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    bool start();

    static QString version() { return QStringLiteral("0.1.0"); }
    ZtlApiClient* api() const { return m_api; }
    SocketIoClient* socket() const { return m_socket; }
    ZtlSession* session() const { return m_session; }
    I18nController* i18n() const { return m_i18n; }
    NetworkStatus* network() const { return m_network; }

private:
    ZtlApiClient* m_api = nullptr;
    SocketIoClient* m_socket = nullptr;
    ZtlSession* m_session = nullptr;
    I18nController* m_i18n = nullptr;
    NetworkStatus* m_network = nullptr;
};

} // namespace ztl
