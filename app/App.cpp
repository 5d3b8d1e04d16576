#include "app/App.h"

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"

#include "app/I18nController.h"
#include "app/NetworkStatus.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcApp, "ztl.app")
}

App::App(QObject* parent)
    : QObject(parent)
{
    m_api = new ZtlApiClient(this);
    m_socket = new SocketIoClient(this);
    m_session = new ZtlSession(this);
    m_i18n = new I18nController(this);
    m_network = new NetworkStatus(this);

    m_network->attachApi(m_api, SIGNAL(networkError(QString)), SIGNAL(networkOk()));
}

App::~App()
{
    delete m_network;
    delete m_i18n;
    delete m_session;
    delete m_socket;
    delete m_api;
}

bool App::start()
{
    qCInfo(lcApp) << "Zentaloop" << version() << "starting up";
    m_i18n->loadSavedLanguage();
    // The SIP endpoint is not part of this build yet, so SIP does not run.
    return false;
}

} // namespace ztl
