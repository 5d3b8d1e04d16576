#pragma once

#include "app/LocalText.h"

#include "api/ZtlResult.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace ztl {

class App;

// Backs the settings page: the microphone and speaker used for calls, the change of the caller
// ID (a number confirmed by a code sent to it by SMS), the deletion of the account on the
// service, and the application version.
class SettingsVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList audioDevices READ audioDevices NOTIFY audioDevicesChanged)
    Q_PROPERTY(int inputDeviceId READ inputDeviceId NOTIFY audioDevicesChanged)
    Q_PROPERTY(int outputDeviceId READ outputDeviceId NOTIFY audioDevicesChanged)
    Q_PROPERTY(QString callerId READ callerId NOTIFY callerIdChanged)
    Q_PROPERTY(CallerIdState callerIdState READ callerIdState NOTIFY callerIdStateChanged)
    Q_PROPERTY(QString pendingCallerId READ pendingCallerId NOTIFY callerIdStateChanged)
    Q_PROPERTY(QString callerIdMessage READ callerIdMessage NOTIFY callerIdMessageChanged)
    Q_PROPERTY(bool callerIdOk READ callerIdOk NOTIFY callerIdMessageChanged)
    Q_PROPERTY(bool deletingAccount READ deletingAccount NOTIFY deletingAccountChanged)
    Q_PROPERTY(QString deleteResult READ deleteResult NOTIFY deleteResultChanged)
    // The new number and the code as the page's fields hold them.
    Q_PROPERTY(QString typedCallerId READ typedCallerId WRITE setTypedCallerId NOTIFY typedChanged)
    Q_PROPERTY(QString typedCode READ typedCode WRITE setTypedCode NOTIFY typedChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    // QML compares these as integers.
    enum CallerIdState { Idle = 0, Requesting = 1, AwaitingCode = 2, Confirming = 3 };
    Q_ENUM(CallerIdState)

    SettingsVM(App* app, QObject* parent);

    QVariantList audioDevices() const { return m_audioDevices; }
    int inputDeviceId() const { return m_inputDeviceId; }
    int outputDeviceId() const { return m_outputDeviceId; }
    QString callerId() const { return m_account->callerId; }
    CallerIdState callerIdState() const { return m_account->callerIdState; }
    QString pendingCallerId() const { return m_account->pendingCallerId; }
    QString callerIdMessage() const { return m_account->callerIdMessage.text(); }
    bool callerIdOk() const { return m_account->callerIdOk; }
    bool deletingAccount() const { return m_account->deletingAccount; }
    QString deleteResult() const { return m_account->deleteResult.text(); }
    QString typedCallerId() const { return m_account->typedCallerId; }
    void setTypedCallerId(const QString& value);
    QString typedCode() const { return m_account->typedCode; }
    void setTypedCode(const QString& value);
    QString appVersion() const;

    Q_INVOKABLE void refreshAudioDevices();
    Q_INVOKABLE void setInputDevice(int id);
    Q_INVOKABLE void setOutputDevice(int id);
    Q_INVOKABLE void refreshCallerId();
    Q_INVOKABLE void requestCallerIdChange(const QString& newCallerId);
    Q_INVOKABLE void confirmCallerIdCode(const QString& code);
    Q_INVOKABLE void cancelCallerIdChange();
    // The answer to the last change goes once the user starts on another one (nothing while a
    // change is on its way).
    Q_INVOKABLE void dismissCallerIdMessage();
    Q_INVOKABLE void deleteAccount();

    // Makes the messages shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void audioDevicesChanged();
    void callerIdChanged();
    void callerIdStateChanged();
    void callerIdMessageChanged();
    // A change was confirmed: what was typed for it has served.
    void callerIdConfirmed();
    void deletingAccountChanged();
    void deleteResultChanged();
    void typedChanged();
    void accountDeleted();

private:
    // All the view model holds of the signed-in account (the devices are this computer's): the
    // session's end replaces it whole.
    struct AccountState
    {
        QString callerId;
        CallerIdState callerIdState = Idle;
        QString pendingCallerId;
        LocalText callerIdMessage;
        bool callerIdOk = false;
        bool deletingAccount = false;
        LocalText deleteResult;
        // What the user typed for a change: it goes with the session, as a code must.
        QString typedCallerId;
        QString typedCode;

        bool operator==(const AccountState& other) const = default;
    };

    void onCallerIdReply(const ZtlResult& result);
    void onRequestCallerIdReply(const ZtlResult& result, const QString& number);
    void onConfirmCallerIdReply(const ZtlResult& result, const QString& number);
    void onDeleteAccountReply(const ZtlResult& result);

    void readAudioDevices();
    void enterCallerIdState(CallerIdState state);
    void setPendingCallerId(const QString& number);
    void setCallerIdMessage(const LocalText& text, bool ok);
    void storeCallerId(const QString& callerId);
    void setDeletingAccount(bool deleting);
    void setDeleteResult(const LocalText& text);
    void followCallerId();

    App* m_app;
    QVariantList m_audioDevices;
    int m_inputDeviceId = -1;
    int m_outputDeviceId = -1;
    SessionValue<AccountState> m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl
