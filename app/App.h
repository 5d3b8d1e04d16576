/*
 * Builds the whole program in its constructor, in an order where each object exists before the
 * objects given it, then wires the signals: session changes to network status, a wiped data folder
 * to a delayed log reopen, language changes to each view model's retranslate, and a lost push
 * channel or unreachable service to a SIP registration check. start() then loads the saved
 * language, the session and the SIP stack. QML reaches every part through the constant properties,
 * whose pointers never change after construction.
 */
#pragma once

#include <QObject>
#include <QString>

namespace ztl {

// Declared only, so this header pulls in none of their headers; the Q_MOC_INCLUDE lines below give
// moc the full types that the pointer properties need.
class AirtimeVM;
class AuthVM;
class CallVM;
class PasswordResetVM;
class SignUpVM;
class BalanceVM;
class BuyCreditVM;
class ContactsModel;
class DesktopFilePicker;
class HistoryVM;
class I18nController;
class LoyaltyVM;
class NetworkStatus;
class PriceVM;
class PushedPopup;
class SessionScope;
class SettingsFile;
class SettingsVM;
class SipEndpoint;
class SmsVM;
class SocketIoClient;
class SupportController;
class UnconfirmedPurchases;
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
    Q_MOC_INCLUDE("app/DesktopFilePicker.h")
    Q_MOC_INCLUDE("app/I18nController.h")
    Q_MOC_INCLUDE("app/NetworkStatus.h")
    Q_MOC_INCLUDE("app/SettingsFile.h")
    Q_MOC_INCLUDE("sip/SipEndpoint.h")
    Q_MOC_INCLUDE("viewmodels/AirtimeVM.h")
    Q_MOC_INCLUDE("viewmodels/AuthVM.h")
    Q_MOC_INCLUDE("viewmodels/BalanceVM.h")
    Q_MOC_INCLUDE("viewmodels/BuyCreditVM.h")
    Q_MOC_INCLUDE("viewmodels/CallVM.h")
    Q_MOC_INCLUDE("viewmodels/ContactsModel.h")
    Q_MOC_INCLUDE("viewmodels/HistoryVM.h")
    Q_MOC_INCLUDE("viewmodels/LoyaltyVM.h")
    Q_MOC_INCLUDE("viewmodels/PasswordResetVM.h")
    Q_MOC_INCLUDE("viewmodels/PriceVM.h")
    Q_MOC_INCLUDE("viewmodels/PushedPopup.h")
    Q_MOC_INCLUDE("viewmodels/SessionScope.h")
    Q_MOC_INCLUDE("viewmodels/SettingsVM.h")
    Q_MOC_INCLUDE("viewmodels/SignUpVM.h")
    Q_MOC_INCLUDE("viewmodels/SmsVM.h")
    Q_MOC_INCLUDE("viewmodels/SupportController.h")
    Q_MOC_INCLUDE("viewmodels/UnconfirmedPurchases.h")
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(ztl::AuthVM* auth READ auth CONSTANT)
    Q_PROPERTY(ztl::CallVM* call READ call CONSTANT)
    Q_PROPERTY(ztl::SignUpVM* signUp READ signUp CONSTANT)
    Q_PROPERTY(ztl::PasswordResetVM* passwordReset READ passwordReset CONSTANT)
    Q_PROPERTY(ztl::ZtlSession* session READ session CONSTANT)
    Q_PROPERTY(ztl::BalanceVM* balance READ balance CONSTANT)
    Q_PROPERTY(ztl::SmsVM* sms READ sms CONSTANT)
    Q_PROPERTY(ztl::UnconfirmedPurchases* unconfirmed READ unconfirmed CONSTANT)
    Q_PROPERTY(ztl::BuyCreditVM* buyCredit READ buyCredit CONSTANT)
    Q_PROPERTY(ztl::AirtimeVM* airtime READ airtime CONSTANT)
    Q_PROPERTY(ztl::HistoryVM* history READ history CONSTANT)
    Q_PROPERTY(ztl::LoyaltyVM* loyalty READ loyalty CONSTANT)
    Q_PROPERTY(ztl::PriceVM* price READ price CONSTANT)
    Q_PROPERTY(ztl::SettingsVM* settings READ settings CONSTANT)
    Q_PROPERTY(ztl::ZtlApiClient* api READ api CONSTANT)
    Q_PROPERTY(ztl::SocketIoClient* socket READ socket CONSTANT)
    // What the service last pushed to the signed-in account to read.
    Q_PROPERTY(ztl::PushedPopup* pushedPopup READ pushedPopup CONSTANT)
    Q_PROPERTY(ztl::SipEndpoint* sip READ sip CONSTANT)
    Q_PROPERTY(ztl::SettingsFile* settingsFile READ settingsFile CONSTANT)
    Q_PROPERTY(ztl::ContactsModel* contacts READ contacts CONSTANT)
    Q_PROPERTY(ztl::I18nController* i18n READ i18n CONSTANT)
    Q_PROPERTY(ztl::DesktopFilePicker* filePicker READ filePicker CONSTANT)
    Q_PROPERTY(ztl::NetworkStatus* network READ network CONSTANT)
    Q_PROPERTY(ztl::SupportController* support READ support CONSTANT)
    // Tells the pages when another account signs in, so what they kept of the last one goes.
    Q_PROPERTY(ztl::SessionScope* sessionScope READ sessionScope CONSTANT)

public:
    // Creates the SIP endpoint first and the settings file second, then the services and the view
    // models that are handed them, and connects them all before returning, so nothing emits before
    // its receivers are wired.
    explicit App(QObject* parent = nullptr);
    // Deletes its members in the reverse of their creation, so each view model goes before the
    // services it was handed; any member not deleted here is a child of this object and is deleted
    // by the QObject base after this body.
    ~App() override;

    // Returns the SIP endpoint's start result. Session loading runs here rather than in the
    // constructor, so its changed signal reaches the network status through the constructor's
    // connection and a resumed session turns on reachability checks.
    bool start();

    // Read both by the QML property and by the start-up log line.
    static QString version() { return QStringLiteral("0.1.0"); }
    // Each pointer is created in the constructor and owned by this object, so none is null
    // afterwards and each property can be CONSTANT.
    SipEndpoint* sip() const { return m_sip; }
    SettingsFile* settingsFile() const { return m_settingsFile; }
    ZtlApiClient* api() const { return m_api; }
    SocketIoClient* socket() const { return m_socket; }
    ZtlSession* session() const { return m_session; }
    SessionScope* sessionScope() const { return m_scope; }
    AuthVM* auth() const { return m_auth; }
    CallVM* call() const { return m_call; }
    SignUpVM* signUp() const { return m_signUp; }
    PasswordResetVM* passwordReset() const { return m_passwordReset; }
    BalanceVM* balance() const { return m_balance; }
    PushedPopup* pushedPopup() const { return m_pushedPopup; }
    SmsVM* sms() const { return m_sms; }
    UnconfirmedPurchases* unconfirmed() const { return m_unconfirmed; }
    BuyCreditVM* buyCredit() const { return m_buyCredit; }
    AirtimeVM* airtime() const { return m_airtime; }
    HistoryVM* history() const { return m_history; }
    LoyaltyVM* loyalty() const { return m_loyalty; }
    PriceVM* price() const { return m_price; }
    SettingsVM* settings() const { return m_settings; }
    ContactsModel* contacts() const { return m_contacts; }
    I18nController* i18n() const { return m_i18n; }
    DesktopFilePicker* filePicker() const { return m_filePicker; }
    NetworkStatus* network() const { return m_network; }
    SupportController* support() const { return m_support; }

private:
    // Connected to the session's dataWiped signal, so it runs at each sign-out and each wipe on
    // another account's sign-in.
    void reopenLogsOnceSettled();

    SipEndpoint* m_sip = nullptr;
    SettingsFile* m_settingsFile = nullptr;
    ZtlApiClient* m_api = nullptr;
    SocketIoClient* m_socket = nullptr;
    ZtlSession* m_session = nullptr;
    SessionScope* m_scope = nullptr;
    // Asked to check the SIP registration when the push channel drops after being connected, or
    // when the network status goes offline.
    AuthVM* m_auth = nullptr;
    CallVM* m_call = nullptr;
    SignUpVM* m_signUp = nullptr;
    PasswordResetVM* m_passwordReset = nullptr;
    BalanceVM* m_balance = nullptr;
    PushedPopup* m_pushedPopup = nullptr;
    SmsVM* m_sms = nullptr;
    UnconfirmedPurchases* m_unconfirmed = nullptr;
    BuyCreditVM* m_buyCredit = nullptr;
    AirtimeVM* m_airtime = nullptr;
    HistoryVM* m_history = nullptr;
    LoyaltyVM* m_loyalty = nullptr;
    PriceVM* m_price = nullptr;
    SettingsVM* m_settings = nullptr;
    ContactsModel* m_contacts = nullptr;
    I18nController* m_i18n = nullptr;
    DesktopFilePicker* m_filePicker = nullptr;
    // Told who is signed in on each session change, and asks the API client to check reachability
    // when a recheck falls due.
    NetworkStatus* m_network = nullptr;
    SupportController* m_support = nullptr;
};

} // namespace ztl
