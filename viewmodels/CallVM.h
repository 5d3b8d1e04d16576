#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace ztl {

class App;
class SipAccount;
class SipCall;

// The one current call: placing it through the registered account, adopting an incoming one,
// refusing a second, and letting it go when it ends or when its account goes.
class CallVM : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("sip/SipCall.h")
    Q_PROPERTY(ztl::SipCall* currentCall READ currentCall NOTIFY currentCallChanged)
    // Why the last call the user placed did not go through, or why a call ended by itself;
    // empty once a new one is placed.
    Q_PROPERTY(QString callError READ callError NOTIFY callErrorChanged)
    // Why no call can be placed now (the account is not registered); empty while one can. Every
    // Call action of the window is disabled with it, and a call asked for all the same is
    // refused with it.
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY unavailableReasonChanged)
    // The number as the dialler's field holds it.
    Q_PROPERTY(QString typedNumber READ typedNumber WRITE setTypedNumber NOTIFY typedNumberChanged)

public:
    CallVM(App* app, QObject* parent);
    ~CallVM() override;

    SipCall* currentCall() const { return m_currentCall; }
    QString callError() const { return m_account->callError.text(); }
    QString unavailableReason() const;
    QString typedNumber() const { return m_typed.number; }
    void setTypedNumber(const QString& value);

    Q_INVOKABLE void placeCall(const QString& destination);

    // The session's SIP account, or null once it has none. A call runs on its account: when
    // that account goes, the call is hung up and let go first.
    void useAccount(ztl::SipAccount* account);
    // Makes the texts shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void currentCallChanged();
    void callErrorChanged();
    void unavailableReasonChanged();
    void typedNumberChanged();
    void callStarted();

private Q_SLOTS:
    void onIncomingCall(ztl::SipCall* call);
    void onCallDisconnected(int sipStatus, const QString& reason);

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole. The
    // call itself ends with the SIP account it belongs to (useAccount).
    struct AccountState
    {
        LocalText callError;

        bool operator==(const AccountState& other) const = default;
    };

    // What the user typed for the account, kept across its sign-out (SessionScope::keepTyped).
    struct Typed
    {
        QString number;

        bool operator==(const Typed& other) const = default;
    };

    void forgetTyped();
    // Empty when nothing can be dialled; foreign tells a SIP address of another service apart.
    QString buildDestinationUri(const QString& destination, bool* foreign = nullptr) const;
    void adoptCall(SipCall* call, bool placed = false);
    void releaseCall();
    void setCallError(const LocalText& text);
    bool registered() const;
    static QString notRegisteredText();

    App* app;
    QPointer<SipAccount> m_sipAccount;
    SipCall* m_currentCall = nullptr;
    bool m_currentCallPlaced = false;
    SessionValue<AccountState> m_account;
    Typed m_typed;
};

} // namespace ztl
