/*
 * Registers one SIP account, given on the command line, over TLS and logs each registration state
 * until the time limit ends the run. The exit status is 0 only if Registered was seen at some
 * point before then.
 */
#include "selftest/SelfTests.h"

#include "app/App.h"
#include "selftest/OptionValues.h"
#include "sip/SipAccount.h"
#include "sip/SipEndpoint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>
#include <QTimer>

bool sipTestCanStart(const QCommandLineParser& parser, QString* password)
{
    // All three options must be non-empty; "sip-proxy" is optional and may be empty.
    for (const char* option : {"sip-user", "sip-pass", "sip-domain"}) {
        if (parser.value(QLatin1String(option)).isEmpty()) {
            qWarning() << "--sip-test requires --sip-user, --sip-pass, --sip-domain";
            return false;
        }
    }
    const std::optional<QString> pass = ztl::OptionValues::secret(parser, QStringLiteral("sip-pass"));
    *password = pass.value_or(QString());
    return pass.has_value();
}

int runSipTest(const QCommandLineParser& parser, const QString& password, ztl::App& app)
{
    using ztl::SipAccount;
    const QString user = parser.value(QStringLiteral("sip-user"));
    const QString domain = parser.value(QStringLiteral("sip-domain"));
    const QString proxy = parser.value(QStringLiteral("sip-proxy"));
    const int wait = ztl::OptionValues::waitSeconds(parser);

    qInfo() << "[sip-test] user=" << user << " domain=" << domain << " proxy=" << proxy
            << " wait=" << wait << "s";

    SipAccount* account = app.sip()->createAccount(user, password, domain, proxy,
                                                   QStringLiteral("SipTest"),
                                                   int(ztl::SipEndpoint::Transport::Tls), 60);
    bool registered = false;
    // The handle is kept so that the connection, which captures a local, can be cut before this
    // function returns, since the account and the context may outlive it.
    const auto report = QObject::connect(
        account, &SipAccount::registrationStateChanged, &app, [account, &registered] {
        const auto state = account->registrationState();
        // This latches: a later state, such as one reported at shutdown, does not clear it.
        registered = registered || state == SipAccount::Registered;
        qInfo() << "[sip-test] registration state ->"
                << QMetaEnum::fromType<SipAccount::RegState>().valueToKey(state);
    });
    // On an immediate failure the event loop never runs.
    if (!account->registerToServer()) {
        qWarning() << "[sip-test] registerToServer() failed immediately";
        QObject::disconnect(report);
        return 1;
    }
    // A wait below 1 second, including an unparsable one (0), falls back to 15 seconds; for
    // example, "--sip-wait 5" gives 5000 ms. Only this timer ends the run, even after registering.
    QTimer::singleShot((wait >= 1 ? wait : 15) * 1000, &app, [] {
        qInfo() << "[sip-test] timeout reached, exiting";
        QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    QObject::disconnect(report);
    return status != 0 ? status : (registered ? 0 : 1);
}
