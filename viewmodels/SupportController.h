#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ztl {

class App;

// Lets the user ask support for help: writes a diagnostics bundle (installation details and
// the tails of the application and SIP logs) into the logs folder, opens a mail draft to the
// support mailbox quoting the details and the most telling recent log lines, and shows the
// logs folder so the bundle can be attached. Secrets are masked in everything it writes or quotes.
class SupportController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    // Why the last bundle could not be written; empty after one that was, once the user has
    // seen it, and at sign-out.
    Q_PROPERTY(QString lastError READ lastError NOTIFY outcomeChanged)
    // Whether a mail program took the last draft.
    Q_PROPERTY(bool mailOpened READ mailOpened NOTIFY outcomeChanged)
    // Where the last bundle was written, for the user to attach by hand; empty when it could not
    // be, once the user has seen it, and at sign-out.
    Q_PROPERTY(QString bundlePath READ bundlePath NOTIFY outcomeChanged)

public:
    SupportController(App* app, QObject* parent);

    QString supportEmail() const;
    QString lastError() const { return m_account->lastError.text(); }
    bool mailOpened() const { return m_account->mailOpened; }
    QString bundlePath() const { return m_account->bundlePath; }

    // Returns the bundle's path, or an empty string when it could not be written.
    Q_INVOKABLE QString composeSupportEmail();
    // The user has seen what became of the last bundle: where it went, or why it went nowhere.
    Q_INVOKABLE void dismiss();
    // Makes the message shown again in the interface language now in force.
    void retranslate();

    QString diagnosticsHeader() const;
    // The file's last maxBytes bytes from a line boundary, with a note of what was cut.
    static QString readTail(const QString& path, qint64 maxBytes);
    // The newest session-start, warning, error and SIP/network/sign-in/support progress lines
    // of the application logs, at most maxChars characters in all.
    QString logHighlights(qint64 maxChars) const;

    // Masks SRTP keys, digest credentials and every form of the given secrets in a log text.
    static QString redact(const QString& text, const QStringList& secrets);

Q_SIGNALS:
    void outcomeChanged();

private:
    // What the window shows of the signed-in account's last support bundle: the session's end
    // replaces it whole.
    struct AccountState
    {
        LocalText lastError;
        bool mailOpened = false;
        QString bundlePath;

        bool operator==(const AccountState& other) const = default;
    };

    void setOutcome(AccountState outcome);
    // The passwords of the session and of the media relay.
    QStringList secrets() const;
    QString redactedTail(const QString& path, qint64 maxBytes) const;

    App* m_app;
    SessionValue<AccountState> m_account;
};

} // namespace ztl
