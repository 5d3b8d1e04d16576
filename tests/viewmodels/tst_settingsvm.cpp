/*
 * Tests SettingsVM against a real App wired to a ServiceDouble. Each test builds a Fixture that
 * creates a fresh account on the double and saves a signed-in session. It then drives the view
 * model and waits with QTRY macros until the asynchronous replies are applied. Replies are shaped
 * per script through the double's force rules, using "json", "body", "status", "delayMs" and
 * similar members. The tests then check the view model's state, messages and signals, the session,
 * QSettings, the double's records and the log. The areas covered are audio devices, the two-step
 * caller-ID change, reading of many reply shapes, account deletion and the reset on sign-out.
 */
#include "viewmodels/SettingsVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/I18nController.h"
#include "viewmodels/AuthVM.h"
#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplyShapes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using ztl::SettingsVM;

namespace {

// Upper bound for every QTRY wait, since the double answers over the API client asynchronously; a
// test that reaches it fails instead of hanging.
constexpr int kReplyTimeoutMs = 10000;
const QString kPassword = QStringLiteral("pw-settings");
const QString kCode = QStringLiteral("1234"); // the double's SMS code

// A mobile number no other test has used, so the double never finds it taken.
QString freshNumber()
{
    // bounded(min, max) excludes max, so this always yields "+336" followed by exactly 8 digits,
    // 12 characters in all, for example "+33612345678".
    return QStringLiteral("+336%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
}

// Builds a QJsonObject from a brace list such as json({{"status", 200}}). insert replaces an
// existing key, so a repeated key keeps its last value.
QJsonObject json(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto& [key, value] : members)
        object.insert(key, value);
    return object;
}

} // namespace

// Each private slot is one test run by QTEST_MAIN; a slot with a _data twin runs once per row that
// the twin adds.
class TestSettingsVM : public QObject
{
    Q_OBJECT

private:
    // The App and the view model, signed in as a fresh account of the service double.
    struct Fixture
    {
        // Declared first so it is built before vm binds to it: vm refers to the view model owned
        // by this App and is valid only as long as app lives.
        ztl::App app;
        // The view model under test, taken from the App rather than constructed here, so it reacts
        // to the same session and language controller the App uses.
        SettingsVM& vm = *app.settings();
        // Declared before email because email's initializer calls service.createAccount; member
        // order fixes construction order.
        ServiceDouble service;
        QString email;

        // fields go to the double's new account; a "callerId" among them is also copied into the
        // session, so the view model starts with it. With the default empty object, the account
        // and session have no caller ID.
        explicit Fixture(const QJsonObject& fields = {})
            : email(service.createAccount(QStringLiteral("settings"), fields))
        {
            ztl::SessionData data;
            data.email = email;
            data.password = kPassword;
            data.callerId = fields.value(QStringLiteral("callerId")).toString();
            // Saving the session is what signs the view model in: callerIdChangeMainPath relies on
            // callerId() reading the saved value straight away.
            app.session()->save(data);
        }

        // True when the API client has no request in flight; waits on this where a reply changes
        // no visible state.
        bool idle() const { return app.api()->inFlightCount() == 0; }

        // Asks for a caller-ID change and waits until the reply is applied.
        void requestChange(const QString& number)
        {
            vm.requestCallerIdChange(number);
            // The request must move the state to Requesting synchronously, before any reply. A
            // failed check here returns from this helper only, and QTest still records the
            // failure.
            QCOMPARE(vm.callerIdState(), SettingsVM::Requesting);
            // Waits for the reply instead of asserting a final state; the caller checks which
            // state (AwaitingCode or Idle) it landed in.
            QTRY_VERIFY_WITH_TIMEOUT(vm.callerIdState() != SettingsVM::Requesting, kReplyTimeoutMs);
        }

        void confirm(const QString& code)
        {
            vm.confirmCallerIdCode(code);
            // Same pattern as requestChange, with Confirming as the in-flight state.
            QCOMPARE(vm.callerIdState(), SettingsVM::Confirming);
            QTRY_VERIFY_WITH_TIMEOUT(vm.callerIdState() != SettingsVM::Confirming, kReplyTimeoutMs);
        }

        void deleteAccount()
        {
            vm.deleteAccount();
            // deletingAccount() turns true synchronously and false once the reply is applied, so
            // the wait covers every outcome, deleted, refused or unknown.
            QVERIFY(vm.deletingAccount());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.deletingAccount(), kReplyTimeoutMs);
        }
    };

private Q_SLOTS:
    // With a bare App whose audio endpoint was never started, the view model lists no devices and
    // reports -1 for both selections. It also keeps those values when asked to change them.
    void audioDevicesOfAnEndpointNotStarted()
    {
        ztl::App app;
        LogCapture log;
        SettingsVM& vm = *app.settings();
        // Counts audioDevicesChanged: one emission from the refresh and none from the refused
        // setters.
        QSignalSpy changed(&vm, &SettingsVM::audioDevicesChanged);
        QVERIFY(vm.audioDevices().isEmpty());
        QCOMPARE(vm.inputDeviceId(), -1);
        QCOMPARE(vm.outputDeviceId(), -1);
        // appVersion() must mirror the App's static version string.
        QCOMPARE(vm.appVersion(), ztl::App::version());

        vm.refreshAudioDevices();
        // A refresh emits once even though the list stays empty.
        QCOMPARE(changed.size(), 1);

        // The endpoint refuses devices until it runs: the selection shown stays as it was.
        vm.setInputDevice(0);
        vm.setOutputDevice(1);
        vm.setInputDevice(-1);
        // Setting 0, 1 and then -1 leaves both ids at -1 with no extra signal: the selection shown
        // never moves ahead of the endpoint.
        QCOMPARE(vm.inputDeviceId(), -1);
        QCOMPARE(vm.outputDeviceId(), -1);
        QCOMPARE(changed.size(), 1);
        // The refused selections must not be logged under the ztl.settings category.
        QVERIFY(log.lines().filter(QStringLiteral("ztl.settings")).isEmpty());
    }

    // Full caller-ID change: the request with spaced input, a wrong code, the right code padded
    // with blanks, persistence to session and QSettings, then a refresh from the double's record.
    void callerIdChangeMainPath()
    {
        Fixture f(json({{QStringLiteral("callerId"), QStringLiteral("+33100000001")}}));
        QCOMPARE(f.vm.callerId(), QStringLiteral("+33100000001"));
        QSignalSpy callerIdChanged(&f.vm, &SettingsVM::callerIdChanged);
        QSignalSpy stateChanged(&f.vm, &SettingsVM::callerIdStateChanged);

        // Worked example: digits "+33612345678" gives typed "+33 6 12 345678", split after 3, 4
        // and 6 characters.
        const QString digits = freshNumber();
        // As typed: spaced out, with blanks around it.
        const QString typed = digits.left(3) + QLatin1Char(' ') + digits.mid(3, 1) + QLatin1Char(' ')
            + digits.mid(4, 2) + QLatin1Char(' ') + digits.mid(6);
        // Outer blanks are dropped but inner spaces are kept: pendingCallerId() and the confirmed
        // callerId() both equal typed, while the double's record holds the digits without spaces.
        f.requestChange(QStringLiteral("  ") + typed + QLatin1Char(' '));
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        QCOMPARE(f.vm.pendingCallerId(), typed);
        QCOMPARE(f.vm.callerIdMessage(),
                 QStringLiteral("A confirmation code has been sent to %1 by SMS. "
                                "Enter it below to confirm.").arg(typed));
        QVERIFY(f.vm.callerIdOk());
        // At least two state changes, into Requesting and out to AwaitingCode; the exact count is
        // not pinned.
        QVERIFY(stateChanged.size() >= 2);

        // Exactly one request went out. It carries the login and the session's 64-character device
        // id, and never the password.
        const QJsonArray sent = f.service.requests(f.email, QStringLiteral("set_callerid.php"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject fields = sent.at(0).toObject().value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.value(QStringLiteral("login")).toString(), f.email);
        QCOMPARE(fields.value(QStringLiteral("deviceId")).toString(), f.app.session()->deviceId());
        QCOMPARE(f.app.session()->deviceId().size(), 64);
        QVERIFY(!fields.contains(QStringLiteral("password")));

        // A wrong code keeps the step open for another try.
        f.confirm(QStringLiteral("9999"));
        // A wrong code returns to AwaitingCode, flips callerIdOk() to false and emits no
        // callerIdChanged, so the user can retry without asking again.
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        QCOMPARE(f.vm.callerIdMessage(),
                 QStringLiteral("Invalid code — please double-check the SMS and retry."));
        QVERIFY(!f.vm.callerIdOk());
        QCOMPARE(callerIdChanged.size(), 0);

        // The code is accepted with blanks around it, so it is trimmed before sending.
        f.confirm(QStringLiteral(" ") + kCode + QStringLiteral(" "));
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        QCOMPARE(f.vm.pendingCallerId(), QString());
        QCOMPARE(f.vm.callerIdMessage(),
                 QStringLiteral("Caller ID confirmed. New calls will use this number."));
        QVERIFY(f.vm.callerIdOk());
        // After confirmation the view model, the session and the QSettings key session/callerId
        // all hold the number as typed, and callerIdChanged fired once.
        QCOMPARE(f.vm.callerId(), typed);
        QCOMPARE(callerIdChanged.size(), 1);
        QCOMPARE(f.app.session()->data().callerId, typed);
        QCOMPARE(QSettings().value(QStringLiteral("session/callerId")).toString(), typed);
        // The double stored the compact form, which the refresh below brings back.
        QCOMPARE(f.service.account(f.email).value(QStringLiteral("callerId")).toString(),
                 digits);

        // The service's own record wins on refresh.
        f.vm.refreshCallerId();
        // The display switches from the typed form to the double's compact form, and the session
        // follows.
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.callerId(), digits, kReplyTimeoutMs);
        QCOMPARE(f.app.session()->data().callerId, digits);
    }

    // The caller-ID messages are shown in the language of the moment, also one chosen after
    // they were set.
    void callerIdMessagesFollowTheLanguage()
    {
        // A Fixture without a caller ID is enough here, as only the messages are checked.
        Fixture f;
        const QString number = freshNumber();
        f.requestChange(number);
        QSignalSpy changed(&f.vm, &SettingsVM::callerIdMessageChanged);
        // Changing the language re-emits callerIdMessageChanged once, with the same message
        // rebuilt in French around the pending number.
        f.app.i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.vm.callerIdMessage(),
                 QStringLiteral("Un code de confirmation a été envoyé par SMS au %1. Saisissez-le "
                                "ci-dessous pour confirmer.")
                     .arg(number));
        QVERIFY(f.vm.callerIdOk());

        f.confirm(kCode);
        changed.clear();
        // The confirmation message set under French is rebuilt in English, so the message is kept
        // as a kind plus its arguments, not as translated text.
        f.app.i18n()->setLanguage(QStringLiteral("en"));
        QCOMPARE(f.vm.callerIdMessage(),
                 QStringLiteral("Caller ID confirmed. New calls will use this number."));
        QCOMPARE(changed.size(), 1);
        // The chosen language is persisted under ui/language; removing it keeps later tests in
        // English.
        QSettings().remove(QStringLiteral("ui/language"));
    }

    // The caller ID in force is the one the service names: a reply that names none (an empty
    // object, a success without "cid", a failure) changes nothing, and an empty "cid" clears it.
    void refreshTakesOnlyACallerIdTheServiceNamed_data()
    {
        // Each row gives a forced get_callerid.php reply and the caller ID expected afterwards,
        // starting from "+33100000002".
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("callerId");
        const QString kept = QStringLiteral("+33100000002");
        // Wraps a JSON body under "json" for the double. The "KO" row instead uses "body" to send
        // plain text.
        const auto reply = [](const QJsonObject& body) { return json({{QStringLiteral("json"), body}}); };
        QTest::newRow("empty object") << reply(QJsonObject()) << kept;
        QTest::newRow("ok without cid") << reply(json({{QStringLiteral("status"), QStringLiteral("ok")}}))
                                        << kept;
        QTest::newRow("KO") << json({{QStringLiteral("body"), QStringLiteral("KO")}}) << kept;
        // An empty "cid" is still a named value, so it clears the caller ID rather than being
        // ignored.
        QTest::newRow("cid empty")
            << reply(json({{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("cid"), QString()}}))
            << QString();
        QTest::newRow("cid") << reply(json({{QStringLiteral("status"), QStringLiteral("ok")},
                                           {QStringLiteral("cid"), QStringLiteral("+33100000009")}}))
                             << QStringLiteral("+33100000009");
    }
    void refreshTakesOnlyACallerIdTheServiceNamed()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, callerId);
        Fixture f(json({{QStringLiteral("callerId"), QStringLiteral("+33100000002")}}));
        // Forced for this account's get_callerid.php only; the refresh is the sole request sent.
        f.service.force(f.email, QStringLiteral("get_callerid.php"), rule);
        f.vm.refreshCallerId();
        // Waits on idle rather than on a change, because in the "kept" rows nothing visible
        // changes.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kReplyTimeoutMs);
        QCOMPARE(f.vm.callerId(), callerId);
        // The session must agree with the view model in every row, kept or replaced.
        QCOMPARE(f.app.session()->data().callerId, callerId);
    }

    void requestFailuresShowTheirText_data()
    {
        QTest::addColumn<QJsonObject>("rule"); // forced reply; empty: the service's own answer
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");

        // Two fallback texts: one for a number already in use, one for any refusal whose own words
        // say nothing useful.
        const QString used = QStringLiteral("This number is already used by another account.");
        const QString invalid = QStringLiteral("Invalid phone number or the operator is unavailable.");
        const auto reply = [](const QJsonObject& body) {
            return json({{QStringLiteral("json"), body}});
        };
        const auto status = [](const QString& s) { return json({{QStringLiteral("status"), s}}); };

        // An empty rule with this number makes the test body create a second account holding it,
        // so the double's own answer reports it taken.
        QTest::newRow("number of another account") << QJsonObject() << QStringLiteral("+33699999999")
                                                   << used;
        // The in-use status is matched regardless of case, and the fallback wins even over the
        // service's own message.
        QTest::newRow("number used, lower case")
            << reply(status(QStringLiteral("ko_num_exi"))) << QStringLiteral("+33612345678") << used;
        QTest::newRow("number used, with a message")
            << reply(json({{QStringLiteral("status"), QStringLiteral("KO_NUM_EXI")},
                           {QStringLiteral("message"), QStringLiteral("taken")}}))
            << QStringLiteral("+33612345678") << used;
        // The double's own refusal of "12" carries a message, and it is shown verbatim.
        QTest::newRow("service's message shown")
            << QJsonObject() << QStringLiteral("12") << QStringLiteral("Invalid phone number");
        QTest::newRow("failed without message")
            << reply(status(QStringLiteral("failed"))) << QStringLiteral("+33612345678") << invalid;
        // A message of "0" or "failed" is no sentence for the user, so the generic invalid-number
        // text is shown instead.
        QTest::newRow("message 0")
            << reply(json({{QStringLiteral("status"), QStringLiteral("0")},
                           {QStringLiteral("message"), QStringLiteral("0")}}))
            << QStringLiteral("+33612345678") << invalid;
        QTest::newRow("message failed")
            << reply(json({{QStringLiteral("status"), QStringLiteral("error")},
                           {QStringLiteral("message"), QStringLiteral("failed")}}))
            << QStringLiteral("+33612345678") << invalid;
        // A plain-text "KO" body is shown as it is.
        QTest::newRow("plain KO") << json({{QStringLiteral("body"), QStringLiteral("KO")}})
                                  << QStringLiteral("+33612345678") << QStringLiteral("KO");
    }

    void requestFailuresShowTheirText()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        Fixture f;
        // Either forces the reply, or seeds the double so its own answer refuses; other empty
        // rules use the double's answer unchanged.
        if (!rule.isEmpty())
            f.service.force(f.email, QStringLiteral("set_callerid.php"), rule);
        else if (number == QLatin1String("+33699999999"))
            f.service.createAccount(QStringLiteral("settings"),
                                    json({{QStringLiteral("callerId"), number}}));

        f.requestChange(number);
        // A refused request returns to Idle but keeps pendingCallerId(), so the number entered is
        // not lost.
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        QCOMPARE(f.vm.callerIdMessage(), expected);
        QVERIFY(!f.vm.callerIdOk());
        QCOMPARE(f.vm.pendingCallerId(), number);
    }

    // A caller-ID reply that says neither yes nor no in the service's words (a success word
    // that is not this request's, an error status, a page) is no refusal: the code step stays
    // open, for a code that may come, and the caller ID stays as it was.
    void callerIdRepliesThatSayNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("words");

        // Pairs an HTTP status with a JSON body under "json".
        const auto reply = [](int httpStatus, const QJsonObject& body) {
            return json({{QStringLiteral("status"), httpStatus}, {QStringLiteral("json"), body}});
        };
        // The "http500" rule stands for the error-page row of each script.
        const QJsonObject page = json({{QStringLiteral("http500"), true}});
        // Four rows per script, eight in all: a success word that is not the script's, OK on a
        // 500, failed on a 503 with words, and an error page.
        for (const char* script : {"set_callerid.php", "set_callerid_confirm.php"}) {
            const QString name = QString::fromLatin1(script);
            QTest::addRow("%s, success is not its word", script)
                << name << reply(200, json({{QStringLiteral("status"), QStringLiteral("success")}}))
                << QString();
            QTest::addRow("%s, OK on 500", script)
                << name << reply(500, json({{QStringLiteral("status"), QStringLiteral("OK")}}))
                << QString();
            QTest::addRow("%s, failed on 503 with words", script)
                << name
                << reply(503, json({{QStringLiteral("status"), QStringLiteral("failed")},
                                    {QStringLiteral("message"), QStringLiteral("Try later")}}))
                << QStringLiteral("Try later");
            QTest::addRow("%s, error page", script) << name << page << QString();
        }
    }
    void callerIdRepliesThatSayNothing()
    {
        QFETCH(QString, script);
        QFETCH(QJsonObject, rule);
        QFETCH(QString, words);
        Fixture f(json({{QStringLiteral("callerId"), QStringLiteral("+33100000004")}}));
        const QString number = freshNumber();
        // For the confirm script the request must first succeed on the double's own answer. The
        // rule is forced only after it, so it hits the confirmation alone.
        const bool confirming = script == QLatin1String("set_callerid_confirm.php");
        if (confirming)
            f.requestChange(number);
        f.service.force(f.email, script, rule);
        if (confirming)
            f.confirm(kCode);
        else
            f.requestChange(number);
        const QString said = confirming
            ? QStringLiteral("The service's reply did not say whether the code was accepted. The "
                             "caller ID shown above is the one in force once this page is opened "
                             "again.")
            : QStringLiteral("The service's reply did not say whether a confirmation code was sent "
                             "to %1. If an SMS comes, enter its code below; if not, cancel and try "
                             "again.").arg(number);
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        // Words the service gave come first, joined to the explanation by a newline. For example,
        // "Try later\n" followed by the sentence.
        QCOMPARE(f.vm.callerIdMessage(), words.isEmpty() ? said : words + QLatin1Char('\n') + said);
        QVERIFY(!f.vm.callerIdOk());
        QCOMPARE(f.vm.pendingCallerId(), number);
        // Neither the view model nor the session takes the pending number on an unclear reply.
        QCOMPARE(f.vm.callerId(), QStringLiteral("+33100000004"));
        QCOMPARE(f.app.session()->data().callerId, QStringLiteral("+33100000004"));
    }

    void callerIdChangeIgnoresWhatItCannotDo()
    {
        Fixture f;
        // A number of blanks only is empty once trimmed, so no request starts and the state never
        // reaches Requesting.
        f.vm.requestCallerIdChange(QStringLiteral("   "));
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        // Outside AwaitingCode a code is ignored without sending anything.
        f.vm.confirmCallerIdCode(kCode); // not awaiting a code
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);

        const QString number = freshNumber();
        f.requestChange(number);
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        // A second request while a code is awaited is dropped, and a blank code is ignored; the
        // pending number stays the first one.
        f.vm.requestCallerIdChange(freshNumber()); // the user cancels first
        f.vm.confirmCallerIdCode(QStringLiteral("  "));
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        QCOMPARE(f.vm.pendingCallerId(), number);
        // Waits for the client to drain before counting, so a late request would still be seen.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kReplyTimeoutMs);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("set_callerid.php")).size(), 1);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("set_callerid_confirm.php")).size(), 0);

        QSignalSpy stateChanged(&f.vm, &SettingsVM::callerIdStateChanged);
        QSignalSpy messageChanged(&f.vm, &SettingsVM::callerIdMessageChanged);
        // Cancel clears state, pending number, message and ok flag, and emits
        // callerIdMessageChanged exactly once.
        f.vm.cancelCallerIdChange();
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        QCOMPARE(f.vm.pendingCallerId(), QString());
        QCOMPARE(f.vm.callerIdMessage(), QString());
        QVERIFY(!f.vm.callerIdOk());
        QVERIFY(stateChanged.size() >= 1);
        QCOMPARE(messageChanged.size(), 1);

        // Signed out, nothing is sent at all.
        f.app.session()->clear();
        // With the session cleared, all three calls return without queuing anything, so idle()
        // holds at once with no wait.
        f.vm.requestCallerIdChange(freshNumber());
        f.vm.refreshCallerId();
        f.vm.deleteAccount();
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        QVERIFY(!f.vm.deletingAccount());
        QVERIFY(f.idle());
    }

    // A confirmation in flight when the user cancels still counts once the service accepts it.
    void confirmationAfterCancelKeepsTheConfirmedNumber()
    {
        Fixture f;
        const QString number = freshNumber();
        f.requestChange(number);
        // The 300 ms delay keeps the confirm reply pending across the cancel.
        f.service.force(f.email, QStringLiteral("set_callerid_confirm.php"),
                        json({{QStringLiteral("delayMs"), 300}}));
        f.vm.confirmCallerIdCode(kCode);
        f.vm.cancelCallerIdChange();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kReplyTimeoutMs);
        // The service took the number; so does the session, not an empty caller ID.
        QCOMPARE(f.vm.callerId(), number);
        QCOMPARE(f.app.session()->data().callerId, number);
    }

    // Deleted when the service says so in any of its words of success on a reply without an
    // error status; refused only in its words of refusal on a 2xx or 4xx reply, read as a
    // sentence in the window's language with the service's message where it gave one, its word
    // going to the log; anything else is of unknown outcome and says how to check.
    void deletionOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("rule"); // forced reply; empty: the service's own answer
        QTest::addColumn<QString>("outcome");  // "deleted", "refused" or "unknown"
        QTest::addColumn<QString>("message"); // the service's words, if any
        QTest::addColumn<QString>("logged");  // the word the log names for a refusal

        // Shorthands: reply sends a JSON body, status sends {"status": word}, and text sends a raw
        // body, each with an HTTP status.
        const auto reply = [](int httpStatus, const QJsonValue& body) {
            return json({{QStringLiteral("status"), httpStatus}, {QStringLiteral("json"), body}});
        };
        const auto status = [&](int httpStatus, const QJsonValue& word) {
            return reply(httpStatus, json({{QStringLiteral("status"), word}}));
        };
        const auto text = [](int httpStatus, const QString& body) {
            return json({{QStringLiteral("status"), httpStatus}, {QStringLiteral("body"), body}});
        };
        // Row builders fix the outcome column so each row states only its reply and, where needed,
        // the message and logged word.
        const auto done = [&](const char* tag, const QJsonObject& rule) {
            QTest::newRow(tag) << rule << "deleted" << QString() << QString();
        };
        const auto refused = [&](const char* tag, const QJsonObject& rule, const QString& message,
                                 const QString& logged) {
            QTest::newRow(tag) << rule << "refused" << message << logged;
        };
        const auto unknown = [&](const char* tag, const QJsonObject& rule, const QString& words) {
            QTest::newRow(tag) << rule << "unknown" << words << QString();
        };

        // The double's own answer (a 201, as the tag says) deletes the account.
        done("service's 201 answer", QJsonObject());
        // A 201 with an empty body means deleted, while 200, 202 and 204 with empty bodies below
        // are unknown.
        done("201 without body", text(201, QString()));
        done("OK", text(200, QStringLiteral("OK")));
        // Each word is tried at 200 and 201, 18 rows. "Account_Deleted" next to "account_deleted"
        // shows success words match regardless of case.
        for (const char* word : {"ok", "success", "1", "true", "deleted", "account_deleted",
                                 "Account_Deleted", "removed", "done"}) {
            done(qPrintable(QStringLiteral("200 %1").arg(word)), status(200, word));
            done(qPrintable(QStringLiteral("201 %1").arg(word)), status(201, word));
        }
        // The status may also be the number 1 or the boolean true, not only a string.
        done("200 status number 1", status(200, 1));
        done("200 status true", status(200, true));
        // A success word in "result" counts as well as in "status".
        done("201 result deleted", reply(201, json({{QStringLiteral("result"), QStringLiteral("Deleted")}})));

        refused("201 KO", text(201, QStringLiteral("KO")), QString(), "KO");
        // Blanks and case are normalised before matching and logging: " ko " is logged as "KO".
        refused("201 ko in lower case", text(201, QStringLiteral(" ko ")), QString(), "KO");
        // The refusal message is inserted into the sentence: "Account deletion failed: Balance not
        // empty".
        refused("201 failed with message",
                reply(201, json({{QStringLiteral("status"), QStringLiteral("failed")},
                                 {QStringLiteral("message"), QStringLiteral("Balance not empty")}})),
                "Balance not empty", "failed");
        for (const char* word : {"error", "0"})
            refused(qPrintable(QStringLiteral("201 %1").arg(word)), status(201, word), QString(),
                    QString::fromLatin1(word));
        refused("200 refused with message",
                reply(200, json({{QStringLiteral("status"), QStringLiteral("ko")},
                                 {QStringLiteral("message"), QStringLiteral("Not allowed")}})),
                "Not allowed", "ko");
        // A 4xx still carries a readable refusal; only 5xx turns a refusal into unknown.
        refused("403 failed", status(403, QStringLiteral("failed")), QString(), "failed");

        // The service's success on an error status, or nothing at all where it may be done.
        unknown("500 deleted", status(500, QStringLiteral("deleted")), QString());
        unknown("500 ok", status(500, QStringLiteral("ok")), QString());
        unknown("500 OK", text(500, QStringLiteral("OK")), QString());
        unknown("204 without body", text(204, QString()), QString());
        unknown("202 without body", text(202, QString()), QString());
        unknown("200 without body", text(200, QString()), QString());
        // Words the service is not known to send for a deletion, members that disagree, a
        // refusal on an error status, and what is not the service's answer.
        for (const char* word : {"pending", "unauthorized", "wrong_password", "not_exist",
                                 "forbidden", "balance_not_empty", "KO_BALANCE"}) {
            unknown(qPrintable(QStringLiteral("201 %1").arg(word)), status(201, word), QString());
        }
        // When "status" and "result" disagree, neither wins and the outcome is unknown.
        unknown("201 deleted, result pending",
                reply(201, json({{QStringLiteral("status"), QStringLiteral("deleted")},
                                 {QStringLiteral("result"), QStringLiteral("pending")}})),
                QString());
        unknown("200 ok, result refused with message",
                reply(200, json({{QStringLiteral("status"), QStringLiteral("ok")},
                                 {QStringLiteral("result"), QStringLiteral("refused")},
                                 {QStringLiteral("message"), QStringLiteral("Open invoices")}})),
                "Open invoices");
        // A refusal on a 5xx is unknown, with the message prefixed to the explanation.
        unknown("500 failed with message",
                reply(500, json({{QStringLiteral("status"), QStringLiteral("failed")},
                                 {QStringLiteral("message"), QStringLiteral("Try later")}})),
                "Try later");
        unknown("500 KO", text(500, QStringLiteral("KO")), QString());
        unknown("201 HTML error page",
                text(201, QStringLiteral("<html><body>Internal error</body></html>")), QString());
        unknown("500 with JSON and no status",
                reply(500, json({{QStringLiteral("error"), QStringLiteral("Internal Server Error")},
                                 {QStringLiteral("code"), 500}})),
                QString());
        unknown("503 page with a sentence", text(503, QStringLiteral("Back in 5 minutes.")),
                "Back in 5 minutes.");
        // A bare JSON string body is shown as the service's words.
        unknown("JSON text", reply(200, QStringLiteral("Account has open invoices")),
                "Account has open invoices");
        // An "error" member is not a refusal word. Its "message" is shown if present, otherwise
        // the error text itself.
        unknown("200 error with message",
                reply(200, json({{QStringLiteral("error"), QStringLiteral("forbidden")},
                                 {QStringLiteral("message"),
                                  QStringLiteral("Accounts with credit cannot be deleted")}})),
                "Accounts with credit cannot be deleted");
        unknown("200 error alone",
                reply(200, json({{QStringLiteral("error"), QStringLiteral("Not allowed")}})),
                "Not allowed");
    }

    // Every shape of reply: deleted only on the service's success words, refused on its
    // refusals, and a reply that says nothing of the deletion (cut off, a notice after it, a
    // success without a word about it) says that the outcome is not known and how to check.
    void deletionReadsEveryShape_data()
    {
        // One row per shared ReplyShape, plus index -1 for a local shape built in the test.
        QTest::addColumn<int>("shape");
        for (int i = 0; i < replyShapes().size(); ++i)
            QTest::newRow(replyShapes().at(i).name) << i;
        QTest::newRow("no status") << -1;
    }
    void deletionReadsEveryShape()
    {
        QFETCH(int, shape);
        // A 200 JSON object with no status member and no words, expected as unknown.
        const ReplyShape noStatus{"no status", 200, QStringLiteral(R"({"id":7})"), "", "", "", "",
                                  "unknown"};
        const ReplyShape& row = shape < 0 ? noStatus : replyShapes().at(shape);
        Fixture f;
        // Forces each shape's status and raw body onto delete_account.php.
        f.service.force(f.email, QStringLiteral("delete_account.php"),
                        json({{QStringLiteral("status"), row.httpStatus}, {QStringLiteral("body"), row.body}}));
        QSignalSpy accountDeleted(&f.vm, &SettingsVM::accountDeleted);
        f.deleteAccount();
        const QString outcome = QString::fromLatin1(row.deletion);
        // accountDeleted fires only for the "deleted" outcome; a refusal is checked only by its
        // leading text.
        QCOMPARE(accountDeleted.size(), outcome == QLatin1String("deleted") ? 1 : 0);
        const QString unknown = QStringLiteral(
            "The service's reply did not say whether your account was deleted. Sign out and sign "
            "in again to check: a deleted account can no longer sign in.");
        const QString words = QString::fromLatin1(row.words);
        if (outcome == QLatin1String("unknown"))
            QCOMPARE(f.vm.deleteResult(), words.isEmpty() ? unknown : words + QLatin1Char('\n') + unknown);
        else if (outcome == QLatin1String("refused"))
            QVERIFY2(f.vm.deleteResult().startsWith(QStringLiteral("Account deletion failed")),
                     qPrintable(f.vm.deleteResult()));
        // In every outcome the session still holds the account: signing out is left to the window.
        QCOMPARE(f.app.session()->data().email, f.email);
    }

    void deletionOutcomes()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        Fixture f;
        // An empty rule lets the double answer and really delete the account, which is checked
        // below.
        if (!rule.isEmpty())
            f.service.force(f.email, QStringLiteral("delete_account.php"), rule);
        QSignalSpy accountDeleted(&f.vm, &SettingsVM::accountDeleted);
        QSignalSpy resultChanged(&f.vm, &SettingsVM::deleteResultChanged);
        // Created after the fixture, so it counts only the lines logged from here on.
        LogCapture log;

        f.deleteAccount();
        const bool deleted = outcome == QLatin1String("deleted");
        const bool unknown = outcome == QLatin1String("unknown");
        // Picks the expected text for the row's outcome from four per-language strings, so the
        // same check runs in English and French.
        const auto expected = [&](const QString& done, const QString& failed,
                                  const QString& failedWith, const QString& notKnown) {
            if (deleted)
                return done;
            if (unknown)
                return message.isEmpty() ? notKnown : message + QLatin1Char('\n') + notKnown;
            return message.isEmpty() ? failed : failedWith.arg(message);
        };
        QCOMPARE(f.vm.deleteResult(),
                 expected(QStringLiteral("Account deleted."), QStringLiteral("Account deletion failed."),
                          QStringLiteral("Account deletion failed: %1"),
                          QStringLiteral("The service's reply did not say whether your account was "
                                         "deleted. Sign out and sign in again to check: a deleted "
                                         "account can no longer sign in.")));
        QCOMPARE(accountDeleted.size(), deleted ? 1 : 0);
        // deleteResultChanged fires once per deletion, whatever the outcome.
        QCOMPARE(resultChanged.size(), 1);
        // Refusals log "not done" and unknowns log "not confirmed", each exactly once; a deletion
        // logs neither.
        QCOMPARE(log.count(QStringLiteral("ztl.settings: account deletion not done:")),
                 outcome == QLatin1String("refused") ? 1 : 0);
        QCOMPARE(log.count(QStringLiteral("ztl.settings: account deletion not confirmed:")),
                 unknown ? 1 : 0);
        // The log quotes the service's normalised word: " ko " appears as reply "KO".
        if (outcome == QLatin1String("refused"))
            QCOMPARE(log.count(QStringLiteral("reply \"%1\"").arg(logged)), 1);
        // The view model leaves signing out to the window.
        QCOMPARE(f.app.session()->data().email, f.email);
        // Only the double's own answer really deletes, leaving the record without its "email"
        // member.
        if (rule.isEmpty())
            QCOMPARE(!f.service.account(f.email).contains(QStringLiteral("email")), deleted);

        // The window in French reads it in French.
        f.app.i18n()->setLanguage(QStringLiteral("fr"));
        // The stored result is rebuilt in French on a language change, with a narrow no-break
        // space before each colon.
        QCOMPARE(f.vm.deleteResult(),
                 expected(QStringLiteral("Compte supprimé."),
                          QStringLiteral("La suppression du compte a échoué."),
                          QStringLiteral("La suppression du compte a échoué\u202f: %1"),
                          QStringLiteral("La réponse du service ne dit pas si votre compte a été "
                                         "supprimé. Déconnectez-vous puis reconnectez-vous pour le "
                                         "vérifier\u202f: un compte supprimé ne peut plus se connecter.")));
        f.app.i18n()->setLanguage(QStringLiteral("en"));
        // Returns to English and drops the saved language so later tests start in English.
        QSettings().remove(QStringLiteral("ui/language"));
    }

    // The service deletes the account and the connection drops before its answer: the deletion
    // went out once, the page says the outcome is not known and how to check. Signing out to
    // check, or the service refusing the account on the next request, blames nothing on the
    // password.
    void aDeletionCutOffAfterTheServiceActed_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("the user signs out") << true;
        QTest::newRow("the next request is refused") << false;
    }
    void aDeletionCutOffAfterTheServiceActed()
    {
        QFETCH(bool, signOut);
        Fixture f;
        // A rule named "process" and "reset", used for a deletion the double carries out whose
        // connection then drops.
        f.service.force(f.email, QStringLiteral("delete_account.php"),
                        json({{QStringLiteral("process"), true}, {QStringLiteral("reset"), true}}));
        QSignalSpy accountDeleted(&f.vm, &SettingsVM::accountDeleted);
        f.deleteAccount();
        QCOMPARE(f.vm.deleteResult(),
                 QStringLiteral("The service's reply did not say whether your account was deleted. "
                                "Sign out and sign in again to check: a deleted account can no "
                                "longer sign in."));
        QCOMPARE(accountDeleted.size(), 0);
        // Waits 300 ms to give any resend time to show, then checks the deletion went out only
        // once.
        QTest::qWait(300);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("delete_account.php")).size(), 1);
        // The double's record is gone, yet the session stays signed in until the user or the next
        // reply ends it.
        QVERIFY(f.service.account(f.email).isEmpty());
        QVERIFY(f.app.session()->isAuthenticated());

        if (signOut) {
            // Signing out on purpose leaves no error message.
            f.app.auth()->logout();
            QCOMPARE(f.app.auth()->errorMessage(), QString());
        } else {
            f.vm.refreshCallerId();
            // The next request's refusal signs the session out and explains the likely deletion
            // instead of blaming the password.
            QTRY_VERIFY_WITH_TIMEOUT(!f.app.session()->isAuthenticated(), kReplyTimeoutMs);
            QCOMPARE(f.app.auth()->errorMessage(),
                     QStringLiteral("The service no longer accepts this account: it was most "
                                    "likely deleted. Sign in again to check."));
        }
        QVERIFY(!f.app.session()->isAuthenticated());
    }

    // A deletion the service's rate limiter turned away says so in a sentence, with when to try
    // again, not as the bare "Too Many Requests".
    void aDeletionTurnedAwayForTooManyRequests()
    {
        Fixture f;
        // A 429 with Retry-After 3600, in seconds; the sentence's time format is not pinned, only
        // its opening.
        f.service.force(f.email, QStringLiteral("delete_account.php"),
                        json({{QStringLiteral("status"), 429},
                              {QStringLiteral("body"), QStringLiteral("Too Many Requests")},
                              {QStringLiteral("headers"), json({{QStringLiteral("Retry-After"), QStringLiteral("3600")}})}}));
        f.deleteAccount();
        const QString result = f.vm.deleteResult();
        QVERIFY2(result.startsWith(QStringLiteral("The service is receiving too many requests. "
                                                  "Please try again after ")),
                 qPrintable(result));
        // The bare "Too Many Requests" body must never reach the user.
        QVERIFY2(!result.contains(QStringLiteral("Too Many Requests")), qPrintable(result));
    }

    void deletionIsSentOnceAtATime()
    {
        Fixture f;
        // The 200 ms delay keeps the first deletion in flight while the second call arrives.
        f.service.force(f.email, QStringLiteral("delete_account.php"),
                        json({{QStringLiteral("delayMs"), 200}}));
        QSignalSpy deleting(&f.vm, &SettingsVM::deletingAccountChanged);
        f.vm.deleteAccount();
        // Ignored while one is in flight, so deletingAccountChanged fires just twice (on and off)
        // and one request goes out.
        f.vm.deleteAccount();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.deletingAccount(), kReplyTimeoutMs);
        QCOMPARE(deleting.size(), 2);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("delete_account.php")).size(), 1);
        const QJsonObject fields = f.service.requests(f.email, QStringLiteral("delete_account.php"))
                                       .at(0).toObject().value(QStringLiteral("fields")).toObject();
        // Unlike the caller-ID request, the deletion carries the session's password.
        QCOMPARE(fields.value(QStringLiteral("password")).toString(), kPassword);
    }

    void signOutLeavesNothingForTheNextUser()
    {
        Fixture f(json({{QStringLiteral("callerId"), QStringLiteral("+33100000005")}}));
        // Leaves a caller-ID change awaiting its code, so there is state to reset.
        f.requestChange(freshNumber());
        QCOMPARE(f.vm.callerIdState(), SettingsVM::AwaitingCode);
        // Both forced replies are delayed 300 ms so they arrive after the sign-out below.
        f.service.force(f.email, QStringLiteral("delete_account.php"),
                        json({{QStringLiteral("status"), 201},
                              {QStringLiteral("body"), QStringLiteral("KO")},
                              {QStringLiteral("delayMs"), 300}}));
        f.service.force(f.email, QStringLiteral("set_callerid_confirm.php"),
                        json({{QStringLiteral("delayMs"), 300}}));
        f.vm.deleteAccount();
        f.vm.confirmCallerIdCode(kCode);
        f.vm.refreshCallerId();
        QVERIFY(f.vm.deletingAccount());

        QSignalSpy callerIdChanged(&f.vm, &SettingsVM::callerIdChanged);
        // Clearing the session resets every piece of page state synchronously and emits
        // callerIdChanged once, for the caller ID going empty.
        f.app.session()->clear();
        const auto assertReset = [&] {
            QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
            QCOMPARE(f.vm.pendingCallerId(), QString());
            QCOMPARE(f.vm.callerIdMessage(), QString());
            QVERIFY(!f.vm.callerIdOk());
            QVERIFY(!f.vm.deletingAccount());
            QCOMPARE(f.vm.deleteResult(), QString());
            QCOMPARE(f.vm.callerId(), QString());
        };
        assertReset();
        QCOMPARE(callerIdChanged.size(), 1);

        // The previous user's replies still arrive, and change nothing.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kReplyTimeoutMs);
        // After the late replies land, nothing has changed: stale answers of the previous user are
        // dropped.
        assertReset();
        QCOMPARE(f.app.session()->data().callerId, QString());
        // The persisted caller ID was removed too, not just the in-memory one.
        QVERIFY(!QSettings().contains(QStringLiteral("session/callerId")));

        // The next user starts from a clean page.
        const QString next = f.service.createAccount(
            QStringLiteral("settings"),
            json({{QStringLiteral("callerId"), QStringLiteral("+33100000006")}}));
        ztl::SessionData data;
        data.email = next;
        data.password = kPassword;
        data.callerId = QStringLiteral("+33100000006");
        // Saving a new session signs the next user in; the view model shows their caller ID with
        // an idle caller-ID state and no deletion result.
        f.app.session()->save(data);
        QCOMPARE(f.vm.callerId(), QStringLiteral("+33100000006"));
        QCOMPARE(f.vm.callerIdState(), SettingsVM::Idle);
        QCOMPARE(f.vm.deleteResult(), QString());
    }
};

// Generates main() for this test class; the moc include that follows is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(TestSettingsVM)
#include "tst_settingsvm.moc"
