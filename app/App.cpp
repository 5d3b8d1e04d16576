#include "app/App.h"

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/DesktopFilePicker.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "app/NetworkStatus.h"
#include "app/SettingsFile.h"
#include "sip/SipAccount.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/BalanceVM.h"
#include "viewmodels/BuyCreditVM.h"
#include "viewmodels/CallVM.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/HistoryVM.h"
#include "viewmodels/LoyaltyVM.h"
#include "viewmodels/PasswordResetVM.h"
#include "viewmodels/PriceVM.h"
#include "viewmodels/PushedPopup.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/SettingsVM.h"
#include "viewmodels/SignUpVM.h"
#include "viewmodels/SmsVM.h"
#include "viewmodels/SupportController.h"
#include "viewmodels/UnconfirmedPurchases.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcApp, "ztl.app")
}

App::App(QObject* parent)
    : QObject(parent)
{
    m_sip = new SipEndpoint(this);
    // Before anything reads or writes the settings.
    m_settingsFile = new SettingsFile(this);
    m_api = new ZtlApiClient(this);
    m_socket = new SocketIoClient(this);
    m_session = new ZtlSession(this);
    m_scope = new SessionScope(m_session, m_api, this);
    m_auth = new AuthVM(this, this);
    m_call = new CallVM(this, this);
    m_signUp = new SignUpVM(this, m_auth, this);
    m_passwordReset = new PasswordResetVM(this, m_auth, this);
    m_balance = new BalanceVM(this, this);
    m_pushedPopup = new PushedPopup(this, this);
    m_unconfirmed = new UnconfirmedPurchases(m_session, m_api->chargedGate(), this);
    m_sms = new SmsVM(this, this);
    m_buyCredit = new BuyCreditVM(this, this);
    m_airtime = new AirtimeVM(this, this);
    m_history = new HistoryVM(this, this);
    m_loyalty = new LoyaltyVM(this, this);
    m_price = new PriceVM(this, this);
    m_settings = new SettingsVM(this, this);
    m_contacts = new ContactsModel(m_session, m_scope, this);
    m_i18n = new I18nController(this);
    m_filePicker = new DesktopFilePicker(this);
    m_network = new NetworkStatus(this);
    m_support = new SupportController(this, this);

    // A service out of reach is checked again while someone is signed in (or its banner shows).
    connect(m_session, &ZtlSession::changed, m_network,
            [this] { m_network->setSignedIn(m_session->isAuthenticated()); });
    connect(m_session, &ZtlSession::dataWiped, this, &App::reopenLogsOnceSettled);
    // The messages the view models hold follow a change of language like the window's texts.
    connect(m_i18n, &I18nController::languageChanged, m_auth, &AuthVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_call, &CallVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_unconfirmed,
            &UnconfirmedPurchases::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_sms, &SmsVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_buyCredit, &BuyCreditVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_airtime, &AirtimeVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_history, &HistoryVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_loyalty, &LoyaltyVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_settings, &SettingsVM::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_contacts, &ContactsModel::retranslate);
    connect(m_i18n, &I18nController::languageChanged, m_support, &SupportController::retranslate);
    m_network->attachApi(m_api, SIGNAL(networkError(QString)), SIGNAL(networkOk()));
    // A re-check still waiting for its answer when the next is due would hold that one back.
    static_assert(ZtlApiClient::kProbeTimeoutMs < NetworkStatus::kMaxRecheckMs);
    connect(m_network, &NetworkStatus::recheckRequested, m_api, &ZtlApiClient::checkReachable);
    // The push channel dropping, or the service going out of reach, may mean that the network
    // is gone: the SIP registration is put to the test then, so that the registration dot does
    // not stay green over a dead link.
    connect(m_socket, &SocketIoClient::stateChanged, m_network, [this, connected = false]() mutable {
        const bool now = m_socket->state() == SocketIoClient::Connected;
        if (now)
            m_network->networkSeen(QStringLiteral("push channel connected"));
        else if (connected)
            m_auth->checkRegistration(QStringLiteral("push channel lost"));
        connected = now;
    });
    connect(m_network, &NetworkStatus::onlineChanged, m_auth, [this] {
        if (!m_network->online())
            m_auth->checkRegistration(QStringLiteral("service out of reach"));
    });
    connect(m_auth, &AuthVM::accountChanged, m_call, &CallVM::useAccount);
    connect(m_auth, &AuthVM::registrationCompleted, m_network,
            [this] { m_network->networkSeen(QStringLiteral("SIP registered")); });
}

App::~App()
{
    delete m_support;
    delete m_network;
    delete m_i18n;
    delete m_contacts;
    delete m_settings;
    delete m_price;
    delete m_loyalty;
    delete m_history;
    delete m_airtime;
    delete m_buyCredit;
    delete m_sms;
    delete m_pushedPopup;
    delete m_balance;
    delete m_passwordReset;
    delete m_signUp;
    delete m_call;
    delete m_auth;
    delete m_scope;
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

void App::reopenLogsOnceSettled()
{
    // Both logs, whose folder was wiped, are opened again only once the SIP stack has finished
    // with the last user's account and calls: the lines of their un-REGISTER and hang-up (the
    // user's name, SIP identity and numbers) go with the wiped files and never reach the next
    // user's logs, which a support e-mail attaches.
    m_sip->afterSettling(this, [this] {
        reopenFileLog();
        m_sip->reopenLog();
    });
}

} // namespace ztl
