// Why something failed, as the user reads it: the registration's, the network's and the call's
// reasons become sentences of the program's own, in the interface language; only a SIP phrase
// that no rule knows is shown as it came.
#include "api/ZtlResult.h"
#include "app/I18nController.h"
#include "viewmodels/FailureText.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>
#include <QSettings>
#include <QTest>

#include <functional>

using ztl::FailureText;
using ztl::SipAccount;
using ztl::SipCall;

// The tests drive FailureText through one shared I18nController, and each test sets the interface
// language itself. checkBothLanguages leaves English set on every exit, even when a check fails,
// so a later row always starts from English whatever the row before did.
class TestFailureText : public QObject
{
    Q_OBJECT

    ztl::I18nController i18n;

    // The text in English and in French; `asReceived` rows keep the same words in both.
    void checkBothLanguages(const std::function<QString()>& make, const QString& english,
                            bool asReceived)
    {
        // English is set first, so the comparison does not depend on the language a previous row
        // or test left behind.
        i18n.setLanguage(QStringLiteral("en"));
        QCOMPARE(make(), english);
        i18n.setLanguage(QStringLiteral("fr"));
        // make is called again after the switch, so each lambda must build its text on every call
        // rather than capture a finished string.
        const QString french = make();
        // English is restored before the French check, so a failing QCOMPARE or QVERIFY2 below,
        // which returns from the function, still leaves English for the next row.
        i18n.setLanguage(QStringLiteral("en"));
        // A passed-through phrase must stay word for word in both languages. Any other text must
        // have a French version that is neither empty nor the English one; this only proves a
        // translation exists, not what it says.
        if (asReceived)
            QCOMPARE(french, english);
        else
            QVERIFY2(!french.isEmpty() && french != english, qPrintable(french));
    }

private Q_SLOTS:
    // Clearing the application's settings store before any row runs keeps values saved by earlier
    // runs from reaching these tests.
    void initTestCase() { QSettings().clear(); }

    // Each row pairs a QNetworkReply error code, stored as an int and set as such on
    // ZtlResult::transportError, with the English reason expected for it.
    void networkKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError)
            << "the service refused the connection. Please try again in a moment.";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError)
            << "the connection was closed before the service answered. Please try again.";
        // ContentReSendError is expected to read exactly like a closed connection.
        QTest::newRow("closed before a send-once reply") << int(QNetworkReply::ContentReSendError)
            << "the connection was closed before the service answered. Please try again.";
        QTest::newRow("unknown host") << int(QNetworkReply::HostNotFoundError)
            << "the service's address could not be found. Check your internet connection.";
        // OperationCanceledError is checked as a time-out, so a cancelled request reads as the
        // service not answering in time.
        QTest::newRow("time-out") << int(QNetworkReply::OperationCanceledError)
            << "the service did not answer in time. Check your internet connection and try again.";
        QTest::newRow("TLS") << int(QNetworkReply::SslHandshakeFailedError)
            << "a secure connection to the service could not be set up. If this network asks you "
               "to sign in first (a hotel or public Wi-Fi), do that and try again.";
        QTest::newRow("no network") << int(QNetworkReply::TemporaryNetworkFailureError)
            << "this computer has no network connection. Check your internet connection.";
        QTest::newRow("proxy") << int(QNetworkReply::ProxyConnectionRefusedError)
            << "the network proxy could not be used. Check your proxy settings.";
        // UnknownNetworkError stands in for the codes no row names and expects the general
        // fallback sentence.
        QTest::newRow("anything else") << int(QNetworkReply::UnknownNetworkError)
            << "the service could not be reached. Check your internet connection and try again.";
    }
    void networkKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, english);
        ztl::ZtlResult result;
        result.error = QStringLiteral("network");
        // This wording differs from every expected sentence, so a passing row shows the reason is
        // built from transportError and not from message.
        result.message = QStringLiteral("Connection closed"); // the network layer's own words
        result.transportError = kind;
        checkBothLanguages([&] { return FailureText::networkReason(result); }, english, false);
        // The check is the fixed prefix plus networkReason's English text; for the refused row
        // that is "Network error: the service refused the connection. Please try again in a
        // moment." Only English is compared here, the language checkBothLanguages left set.
        QCOMPARE(FailureText::network(result), QStringLiteral("Network error: ") + english);
    }

    // What a page shows of a reply's own words: none without a reply (the network layer's text
    // is not the service's), and a sentence of the program's for a rate limiter's 429, with when
    // to try again where the reply said (to the minute, never before).
    void serviceWords_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("retryInSeconds"); // -1: not said
        QTest::addColumn<QString>("shown");      // "%1": the time to try again after
        QTest::addColumn<bool>("asReceived");
        QTest::newRow("service's sentence") << 200 << "Message not found" << -1
                                            << "Message not found" << true;
        // A lone status word such as pending must give no text at all; asReceived holds because an
        // empty string is the same in both languages.
        QTest::newRow("status word") << 200 << "pending" << -1 << "" << true;
        // A status of 0 stands for no reply: serviceWords sets error to kOutcomeUnknown for it,
        // and the network layer's message must not be shown.
        QTest::newRow("no reply") << 0 << "Connection closed" << -1 << "" << true;
        QTest::newRow("429 without Retry-After")
            << 429 << "Too Many Requests" << -1
            << "The service is receiving too many requests. Please wait a moment and try again."
            << false;
        // "%1" stands for the time, with " on" and the date when that is not today: which one a
        // row in 90 s gets depends on the clock, so the check reads the moment back either way.
        QTest::newRow("429 with Retry-After")
            << 429 << "Too Many Requests" << 90
            << "The service is receiving too many requests. Please try again after %1." << false;
        // 86400 s puts retryAt a full day ahead, so the named moment falls on another day and the
        // date part must be present.
        QTest::newRow("429 with a Retry-After tomorrow")
            << 429 << "Too Many Requests" << 86400
            << "The service is receiving too many requests. Please try again after %1." << false;
        // A Retry-After of 0 puts retryAt at the current moment, which is not after the moment the
        // text is built, so the row expects the wait-a-moment sentence and no time.
        QTest::newRow("429 with a Retry-After gone by")
            << 429 << "Too Many Requests" << 0
            << "The service is receiving too many requests. Please wait a moment and try again."
            << false;
    }
    void serviceWords()
    {
        QFETCH(int, httpStatus);
        QFETCH(QString, message);
        QFETCH(int, retryInSeconds);
        QFETCH(QString, shown);
        QFETCH(bool, asReceived);
        ztl::ZtlResult result;
        result.httpStatus = httpStatus;
        // Any row with a status gets error "parse", so the message is judged as the reply's own
        // words.
        result.error = httpStatus == 0 ? QString::fromLatin1(ztl::kOutcomeUnknown) : QStringLiteral("parse");
        result.message = message;
        // -1 leaves retryAt unset, which is the case without Retry-After.
        if (retryInSeconds >= 0)
            result.retryAt = QDateTime::currentDateTimeUtc().addSecs(retryInSeconds);
        // For rows whose expected text holds %1, the time is parsed back out of the produced
        // English text and then used to fill the placeholder.
        if (shown.contains(QLatin1String("%1"))) {
            // The minute named is the first at or after the moment the reply named.
            const QString text = FailureText::serviceMessage(result);
            // The time phrase is everything after "after ", with the final full stop chopped off.
            // For "...try again after 14:32." it is "14:32"; when the day differs it is the time,
            // " on " and a short date.
            const QString when = text.section(QStringLiteral("after "), 1).chopped(1);
            const QString time = when.section(QStringLiteral(" on "), 0, 0);
            const QString date = when.section(QStringLiteral(" on "), 1);
            const QLocale locale;
            // No date part means today. Otherwise the date is read back in the default locale's
            // short format, so it parses only if serviceMessage writes it that way.
            QDate day = date.isEmpty() ? QDate::currentDate() : locale.toDate(date, QLocale::ShortFormat);
            if (day.isValid() && day.year() < 2000) // a short date's two-digit year reads as 19xx
                day = day.addYears(100);
            // Both parts are read in short format, which has no seconds, so read is the start of
            // the named minute.
            const QDateTime read(day, locale.toTime(time, QLocale::ShortFormat));
            QVERIFY2(read.isValid(), qPrintable(text));
            // The date must be present exactly when the named day is not today, as in the 86400 s
            // row.
            QVERIFY2(date.isEmpty() == (day == QDate::currentDate()), qPrintable(text));
            // ahead counts the seconds from the reply's moment to the named minute. Allowing only
            // 0 to 59 means the time was rounded up to a whole minute, never down. For example, a
            // retryAt of 14:31:10 must read 14:32, giving an ahead of 50.
            const qint64 ahead = result.retryAt.toLocalTime().secsTo(read);
            QVERIFY2(ahead >= 0 && ahead < 60, qPrintable(text));
            shown = shown.arg(when);
        }
        // The filled text is compared in both languages, so the French must still differ from the
        // English even though the time is the same.
        checkBothLanguages([&] { return FailureText::serviceMessage(result); }, shown,
                           asReceived);
        // withServiceWords is expected to put the service's text, when there is any, on its own
        // line before the given sentence, and to give the sentence alone otherwise.
        checkBothLanguages([&] { return FailureText::withServiceWords(result, QStringLiteral("Then.")); },
                           shown.isEmpty() ? QStringLiteral("Then.") : shown + QStringLiteral("\nThen."),
                           asReceived);
    }

    // Shared expected sentences show that several statuses fold into one reason: 401 and 403 both
    // read as a rejected password, and 503 and 600 both as the server being unavailable.
    void registrations_data()
    {
        QTest::addColumn<SipAccount::Failure>("cause");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("english");
        QTest::addColumn<bool>("asReceived");
        const QString password = QStringLiteral(
            "the calling server did not accept this account's password. Sign out and sign in "
            "again; if it goes on, contact support.");
        const QString unavailable =
            QStringLiteral("the calling server is not available right now; the app keeps trying.");
        const QString identity = QStringLiteral(
            "the calling server's identity could not be verified. The network you are on may be "
            "intercepting secure connections; try another network or contact support.");
        QTest::newRow("403 wrong password") << SipAccount::Failure::Refused << 403
                                            << "Wrong password" << password << false;
        QTest::newRow("401 after the challenge") << SipAccount::Failure::Refused << 401
                                                 << "Unauthorized" << password << false;
        QTest::newRow("404 unknown user")
            << SipAccount::Failure::Refused << 404 << "Not Found"
            << "the calling server does not know this account. Sign out and sign in again; if it "
               "goes on, contact support."
            << false;
        QTest::newRow("503") << SipAccount::Failure::Refused << 503 << "Service Unavailable"
                             << unavailable << false;
        QTest::newRow("600") << SipAccount::Failure::Refused << 600 << "Busy Everywhere"
                             << unavailable << false;
        // No row maps 420, so the expected text is the status and the phrase joined by a space,
        // unchanged in French.
        QTest::newRow("unknown status keeps the registrar's words")
            << SipAccount::Failure::Refused << 420 << "Bad Extension" << "420 Bad Extension"
            << true;
        // For Tls failures the status is 0 and the phrase picks the sentence. Trust and host-name
        // failures share one text, while expiry and handshake failure each have their own.
        QTest::newRow("certificate not trusted") << SipAccount::Failure::Tls << 0
                                                 << "certificate not trusted" << identity << false;
        QTest::newRow("host name mismatch")
            << SipAccount::Failure::Tls << 0 << "host name mismatch" << identity << false;
        QTest::newRow("certificate expired")
            << SipAccount::Failure::Tls << 0 << "certificate expired"
            << "the calling server's certificate has expired. Check this computer's date and "
               "time, or contact support."
            << false;
        QTest::newRow("handshake failed")
            << SipAccount::Failure::Tls << 0 << "TLS handshake failed"
            << "a secure connection to the calling server could not be set up. Try another "
               "network or contact support."
            << false;
        // Unreachable, NoAnswer and CannotStart rows pass no status or phrase, so their sentences
        // rest on the cause alone.
        QTest::newRow("unreachable")
            << SipAccount::Failure::Unreachable << 0 << QString()
            << "the calling server could not be reached. Check your internet connection; the app "
               "keeps trying."
            << false;
        QTest::newRow("silent")
            << SipAccount::Failure::NoAnswer << 0 << QString()
            << "the calling server did not answer. Check your internet connection; the app keeps "
               "trying."
            << false;
        QTest::newRow("not started")
            << SipAccount::Failure::CannotStart << 0 << QString()
            << "the calling service could not be set up on this computer. Please restart the app."
            << false;
    }
    void registrations()
    {
        QFETCH(SipAccount::Failure, cause);
        QFETCH(int, status);
        QFETCH(QString, phrase);
        QFETCH(QString, english);
        QFETCH(bool, asReceived);
        checkBothLanguages([&] { return FailureText::registration(cause, status, phrase); },
                           english, asReceived);
    }

    // 404 and 484 share one sentence. Unlike registration's fallback, call's fallback for the
    // unmapped 499 shows the phrase alone, without the status number.
    void calls_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("english");
        QTest::addColumn<bool>("asReceived");
        const QString noSuchNumber =
            QStringLiteral("this number does not exist or is incomplete. Check the number.");
        QTest::newRow("404") << 404 << "Not Found" << noSuchNumber << false;
        QTest::newRow("484") << 484 << "Address Incomplete" << noSuchNumber << false;
        QTest::newRow("486") << 486 << "Busy Here" << "the line is busy. Try again later." << false;
        QTest::newRow("603") << 603 << "Decline" << "the call was declined." << false;
        QTest::newRow("402") << 402 << "Payment Required"
                             << "your balance is too low for this call. Buy credit and try again."
                             << false;
        QTest::newRow("480") << 480 << "Temporarily Unavailable"
                             << "the person you called cannot be reached right now. Try again "
                                "later."
                             << false;
        QTest::newRow("488") << 488 << "Not Acceptable Here"
                             << "the other side cannot take a secure audio call." << false;
        QTest::newRow("503") << 503 << "Service Unavailable"
                             << "the service cannot put calls through right now. Try again in a "
                                "moment."
                             << false;
        QTest::newRow("unknown phrase as received")
            << 499 << "Gateway Says No" << "Gateway Says No" << true;
    }
    void calls()
    {
        QFETCH(int, status);
        QFETCH(QString, phrase);
        QFETCH(QString, english);
        QFETCH(bool, asReceived);
        checkBothLanguages([&] { return FailureText::call(status, phrase); }, english, asReceived);
    }

    // What the dialler says once a call has ended says how this call ended: a refusal the call
    // met while connected (a hold refused with 488) says nothing once either side hangs up.
    void callEnds_data()
    {
        QTest::addColumn<SipCall::EndCause>("cause");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("english");
        const QString unreachable =
            QStringLiteral("The call was ended: the other side can no longer be reached.");
        QTest::newRow("hung up here after a refused hold") << SipCall::EndedHere << true << 488 << "";
        QTest::newRow("ended by the far end after a refused hold")
            << SipCall::EndedByFarEnd << true << 488 << "";
        // 481 and 477 to a re-INVITE both read as the far end being unreachable, whether the call
        // was placed here or came in.
        QTest::newRow("481 to a re-INVITE, placed here")
            << SipCall::FarEndUnreachable << true << 481 << unreachable;
        QTest::newRow("481 to a re-INVITE, incoming") << SipCall::FarEndUnreachable << false << 481
                                                      << unreachable;
        QTest::newRow("477 to a re-INVITE") << SipCall::FarEndUnreachable << true << 477 << unreachable;
        // The 30 passed as callEnd's last argument is the 30 s in this sentence.
        QTest::newRow("no sound") << SipCall::NoMediaFromFarEnd << false << 0
                                  << "The call was ended: no sound came from the other side for 30 s.";
        // A call that never connected gets "The call failed: " followed by call()'s text for the
        // status, including the phrase fallback for 499.
        QTest::newRow("refused before it connected") << SipCall::NeverConnected << true << 488
                                                     << "The call failed: the other side cannot take "
                                                        "a secure audio call.";
        QTest::newRow("unknown status before it connected")
            << SipCall::NeverConnected << true << 499 << "The call failed: Gateway Says No";
        // An incoming call cancelled by its caller, and a placed call with status 0, both expect
        // no text.
        QTest::newRow("incoming, cancelled by the caller") << SipCall::NeverConnected << false << 487
                                                           << "";
        QTest::newRow("placed, not started") << SipCall::NeverConnected << true << 0 << "";
    }
    void callEnds()
    {
        QFETCH(SipCall::EndCause, cause);
        QFETCH(bool, placed);
        QFETCH(int, status);
        QFETCH(QString, english);
        // callEnd is checked in English only.
        i18n.setLanguage(QStringLiteral("en"));
        // Only the 499 row gets a real phrase. Every other row gets "x", which appears in no
        // expected text, so those rows' texts must come from cause and status.
        const QString phrase = status == 499 ? QStringLiteral("Gateway Says No") : QStringLiteral("x");
        QCOMPARE(FailureText::callEnd(cause, placed, status, phrase, 30), english);
    }

    // A page shows the network's reason, the service's own sentence, or its own text: never the
    // program's internal words, nor a status word alone.
    void pageTexts_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // "page text" is the page's own fallback; rows expecting it show which errors and messages
        // of() declines to show.
        QTest::newRow("unreadable") << "parse" << QString() << "page text";
        QTest::newRow("unexpected") << "unexpected" << QString() << "page text";
        // A message that reads as a sentence is shown whether error is "parse" or a service status
        // like "failed".
        QTest::newRow("a sentence in the reply") << "parse" << "Back soon." << "Back soon.";
        QTest::newRow("service status with a message") << "failed" << "No credit" << "No credit";
        QTest::newRow("service status alone") << "failed" << QString() << "page text";
        // A status word given as the message, such as KO, pending or Unauthorized, is not shown,
        // whatever the error.
        QTest::newRow("KO") << "KO" << "KO" << "page text";
        QTest::newRow("pending") << "pending" << "pending" << "page text";
        QTest::newRow("a status word as the message") << "failed" << "Unauthorized" << "page text";
        QTest::newRow("a word of the reply's body") << "parse" << "Unauthorized" << "page text";
    }
    void pageTexts()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        ztl::ZtlResult result;
        // A status of 200 means a reply came, so only error and message decide the text.
        result.httpStatus = 200;
        result.error = error;
        result.message = message;
        QCOMPARE(FailureText::of(result, QStringLiteral("page text")), expected);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, calling each
// _data function before its test.
QTEST_MAIN(TestFailureText)
#include "tst_failuretext.moc"
