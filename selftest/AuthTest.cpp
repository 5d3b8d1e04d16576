#include "selftest/SelfTests.h"

#include "api/ZtlSession.h"
#include "app/App.h"
#include "selftest/OptionValues.h"
#include "sip/SipCall.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/CallVM.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>
#include <QTimer>

#include <memory>

namespace {

template<typename Enum>
const char* nameOf(Enum value)
{
    return QMetaEnum::fromType<Enum>().valueToKey(value);
}

void quitAfter(int ms, QObject* context)
{
    QTimer::singleShot(ms, context, [] { QCoreApplication::quit(); });
}

// What the run reached, for the exit status.
struct Outcome
{
    bool registered = false;
    bool callStarted = false;
    // The test call reached Confirmed at some point.
    bool callConfirmed = false;
    // The test call's latest state, while it has not ended.
    ztl::SipCall::State callState = ztl::SipCall::Idle;
    bool callEnded = false;

    // A call counts only once it left the machine and was taken up by the far end: confirmed,
    // or still alive and past Calling when the wait ended. A refused or rejected call is not.
    bool callReached() const
    {
        using ztl::SipCall;
        if (callConfirmed)
            return true;
        return callStarted && !callEnded
            && (callState == SipCall::EarlyMedia || callState == SipCall::Confirmed);
    }
};

void followCall(ztl::SipCall* call, QObject* context, Outcome& outcome)
{
    using ztl::SipCall;
    outcome.callStarted = true;
    const auto note = [&outcome](SipCall::State state) {
        outcome.callState = state;
        outcome.callConfirmed = outcome.callConfirmed || state == SipCall::Confirmed;
        outcome.callEnded = outcome.callEnded || state == SipCall::Disconnected;
    };
    note(call->state());
    qInfo() << "[auth-test] call started, remote=" << call->remoteUri();
    QObject::connect(call, &SipCall::stateChanged, context, [call, note] {
        note(call->state());
        qInfo() << "[auth-test] call state ->" << nameOf(call->state()) << "| duration="
                << call->durationSec() << "s";
    });
    QObject::connect(call, &SipCall::disconnected, context,
                     [context, &outcome](int sipStatus, const QString& reason) {
                         outcome.callEnded = true;
                         qInfo() << "[auth-test] call disconnected, sipStatus=" << sipStatus
                                 << "reason=" << reason;
                         quitAfter(1500, context);
                     });
}

} // namespace

bool authTestCanStart(const QCommandLineParser& parser, QString* password)
{
    if (parser.value(QStringLiteral("email")).isEmpty()
        || parser.value(QStringLiteral("pass")).isEmpty()) {
        qWarning() << "--auth-test requires --email and --pass";
        return false;
    }
    const std::optional<QString> pass = ztl::OptionValues::secret(parser, QStringLiteral("pass"));
    *password = pass.value_or(QString());
    return pass.has_value();
}

int runAuthTest(const QCommandLineParser& parser, const QString& password, ztl::App& app)
{
    using ztl::AuthVM;
    const QString email = parser.value(QStringLiteral("email"));
    const QString call = parser.value(QStringLiteral("call"));
    const int wait = ztl::OptionValues::waitSeconds(parser);

    // After the wipe of the last session's logs, so the line is kept in the new one.
    app.session()->clear();
    qInfo() << "[auth-test] starting full auth + SIP register chain for" << email
            << (call.isEmpty() ? QString() : QStringLiteral(" then call → ") + call);
    AuthVM* auth = app.auth();
    ztl::CallVM* calls = app.call();
    Outcome outcome;
    // The context of every connection below: they capture locals of this function, so they end
    // with it, although the call and the account may live on until the App goes.
    QObject scope;
    QObject::connect(auth, &AuthVM::stateChanged, &scope, [&app, &scope, auth, calls, call, &outcome] {
        qInfo() << "[auth-test] state ->" << nameOf(auth->state()) << "| sipStatus:"
                << auth->sipStatusText() << "| error:" << auth->errorMessage();
        if (auth->state() == AuthVM::Registered) {
            outcome.registered = true;
            const ztl::SessionData& s = app.session()->data();
            qInfo() << "[auth-test] profile: sipUser=" << s.sipUsername << " domain=" << s.sipDomain
                    << " proxy=" << s.sipProxy << " callerId=" << s.callerId
                    << " displayName=" << s.displayName << " balance=" << s.balance
                    << " currency=" << s.currency;
            if (call.isEmpty()) {
                quitAfter(2000, &scope);
            } else {
                qInfo() << "[auth-test] placing test call →" << call;
                calls->placeCall(call);
            }
        } else if (auth->state() == AuthVM::Failed) {
            quitAfter(500, &scope);
        }
    });
    QObject::connect(calls, &ztl::CallVM::callStarted, &scope, [&scope, calls, &outcome] {
        if (ztl::SipCall* current = calls->currentCall())
            followCall(current, &scope, outcome);
    });

    const auto reached = [&outcome, call] {
        return outcome.registered && (call.isEmpty() || outcome.callReached());
    };
    auth->login(email, password);
    // A test call that is still up at the time limit has reached its goal: the limit is how
    // long it was meant to last, not a failure.
    QTimer::singleShot((wait >= 1 ? wait : 30) * 1000, &scope, [reached] {
        if (reached())
            qInfo() << "[auth-test] time limit reached, exiting";
        else
            qWarning() << "[auth-test] global timeout — exiting";
        QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    if (status != 0)
        return status;
    return reached() ? 0 : 1;
}
