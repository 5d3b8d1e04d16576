#include "app/App.h"

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/I18nController.h"
#include "app/NetworkStatus.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/AuthVM.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcApp, "ztl.app")
}

App::App(QObject* parent)
    : QObject(parent)
{
    m_sip = new SipEndpoint(this);
    m_api = new ZtlApiClient(this);
    m_socket = new SocketIoClient(this);
    m_session = new ZtlSession(this);
    m_auth = new AuthVM(this, this);
    m_i18n = new I18nController(this);
    m_network = new NetworkStatus(this);

    connect(m_session, &ZtlSession::changed, this, &App::onSessionChanged);
    m_network->attachApi(m_api, SIGNAL(networkError(QString)), SIGNAL(networkOk()));
}

App::~App()
{
    delete m_network;
    delete m_i18n;
    delete m_auth;
    delete m_session;
    delete m_socket;
    delete m_api;
    delete m_sip;
}

bool App::start()
{
    qCInfo(lcApp) << "Zentaloop" << version() << "starting up";
    m_i18n->loadSavedLanguage();
    m_session->load();
    return m_sip->start();
}

void App::onSessionChanged()
{
    if (!m_session->email().isEmpty())
        return;
    // Signing out wiped the logs folder under the open stack log.
    m_sip->reopenLog();
}

} // namespace ztl
