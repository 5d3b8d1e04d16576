#pragma once

#include <QObject>
#include <QString>

namespace ztl {

class AuthVM;
class I18nController;
class NetworkStatus;
class SipEndpoint;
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
    Q_MOC_INCLUDE("sip/SipEndpoint.h")
    Q_MOC_INCLUDE("viewmodels/AuthVM.h")
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(ztl::AuthVM* auth READ auth CONSTANT)
    Q_PROPERTY(ztl::ZtlSession* session READ session CONSTANT)
    Q_PROPERTY(ztl::ZtlApiClient* api READ api CONSTANT)
    Q_PROPERTY(ztl::SocketIoClient* socket READ socket CONSTANT)
    Q_PROPERTY(ztl::SipEndpoint* sip READ sip CONSTANT)
    Q_PROPERTY(ztl::I18nController* i18n READ i18n CONSTANT)
    Q_PROPERTY(ztl::NetworkStatus* network READ network CONSTANT)

public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    bool start();

    static QString version() { return QStringLiteral("0.1.0"); }
    SipEndpoint* sip() const { return m_sip; }
    ZtlApiClient* api() const { return m_api; }
    SocketIoClient* socket() const { return m_socket; }
    ZtlSession* session() const { return m_session; }
    AuthVM* auth() const { return m_auth; }
    I18nController* i18n() const { return m_i18n; }
    NetworkStatus* network() const { return m_network; }

private:
    void onSessionChanged();

    SipEndpoint* m_sip = nullptr;
    ZtlApiClient* m_api = nullptr;
    SocketIoClient* m_socket = nullptr;
    ZtlSession* m_session = nullptr;
    AuthVM* m_auth = nullptr;
    I18nController* m_i18n = nullptr;
    NetworkStatus* m_network = nullptr;
};

} // namespace ztl
