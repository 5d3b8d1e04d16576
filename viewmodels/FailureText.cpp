/*
 * Turns failed service requests, SIP registrations and calls into sentences for the user, each
 * passed through tr() so it follows the interface language. Requests go through of(): a network
 * failure becomes network()'s "Network error:" line built from networkReason(), while
 * serviceMessage() decides whether the reply's own words are shown, and an HTTP 429 is answered by
 * tooManyRequests(). registration(), call() and callEnd() map SIP causes and status codes to
 * clauses, and callEnd() reuses call() for a placed call that never connected. Every function is
 * static and keeps no state.
 */
#include "viewmodels/FailureText.h"

#include "api/ReplyClassifier.h"
#include "api/ZtlResult.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>

namespace ztl {

QString FailureText::networkReason(const ZtlResult& result)
{
    // Several transport errors share one sentence. A closed connection and a failed resend read
    // alike, as do a timeout and a cancelled request, and every proxy error is told as one; any
    // value not listed falls to the general sentence.
    switch (result.transportError) {
    case QNetworkReply::ConnectionRefusedError:
        return tr("the service refused the connection. Please try again in a moment.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return tr("the connection was closed before the service answered. Please try again.");
    case QNetworkReply::HostNotFoundError:
        return tr("the service's address could not be found. Check your internet connection.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return tr("the service did not answer in time. Check your internet connection and try "
                  "again.");
    case QNetworkReply::SslHandshakeFailedError:
        return tr("a secure connection to the service could not be set up. If this network asks "
                  "you to sign in first (a hotel or public Wi-Fi), do that and try again.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return tr("this computer has no network connection. Check your internet connection.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return tr("the network proxy could not be used. Check your proxy settings.");
    default:
        return tr("the service could not be reached. Check your internet connection and try "
                  "again.");
    }
}

// of() calls this when the result's error is "network". The reason begins in lower case, so it
// reads on after the colon.
QString FailureText::network(const ZtlResult& result)
{
    return tr("Network error: %1").arg(networkReason(result));
}

// An empty result tells callers there are no service words: withServiceWords() then returns its
// text alone, and of() returns the page's text.
QString FailureText::serviceMessage(const ZtlResult& result)
{
    // Without a reply the message is the network layer's, not the service's.
    if (result.ok || result.httpStatus == 0 || result.error == QLatin1String("network"))
        return {};
    // A rate limiter's status line ("Too Many Requests") tells nobody what to do.
    if (result.httpStatus == 429)
        return tooManyRequests(result.retryAt);
    // The trimmed form is both what is checked and what is shown; a message the classifier rejects
    // gives an empty result, as if no reply had come.
    const QString message = result.message.trimmed();
    return ReplyClassifier::isTextForPeople(message) ? message : QString();
}

QString FailureText::withServiceWords(const ZtlResult& result, const QString& text)
{
    const QString words = serviceMessage(result);
    // For example, words "Invalid number" and text "Try again." give "Invalid number\nTry again.".
    return words.isEmpty() ? text : words + QLatin1Char('\n') + text;
}

QString FailureText::tooManyRequests(const QDateTime& retryAt)
{
    // A missing retry moment, or one already past, gives the sentence without a time. QDateTime
    // compares the two as instants, so the UTC "now" can be set against a retryAt held in any time
    // zone.
    if (!retryAt.isValid() || retryAt <= QDateTime::currentDateTimeUtc())
        return tr("The service is receiving too many requests. Please wait a moment and try "
                  "again.");
    // To the minute, never before the moment the service named.
    QDateTime at = retryAt.toLocalTime().addMSecs(59999);
    // Dropping seconds after adding 59 999 ms rounds up to the minute. 14:05:00.000 becomes
    // 14:05:59.999 and stays 14:05, while 14:05:00.001 becomes 14:06:00.000 and so shows 14:06.
    at.setTime(QTime(at.time().hour(), at.time().minute()));
    // A default-constructed QLocale, so the time and date use the locale in force, in its short
    // formats.
    const QLocale locale;
    const QString time = locale.toString(at.time(), QLocale::ShortFormat);
    // The date is added only when the rounded moment falls on another local day. For example, a
    // retry at 23:59:30 rounds to 00:00 the next day and so names that date.
    if (at.date() == QDate::currentDate())
        return tr("The service is receiving too many requests. Please try again after %1.").arg(time);
    return tr("The service is receiving too many requests. Please try again after %1 on %2.")
        .arg(time, locale.toString(at.date(), QLocale::ShortFormat));
}

QString FailureText::of(const ZtlResult& result, const QString& pageText)
{
    // The network case is settled before any reply text is looked at, so a network failure never
    // shows the service's words.
    if (result.error == QLatin1String("network"))
        return network(result);
    // The program's own words for a reply it could not read, and a status word ("KO",
    // "pending"), mean nothing to the user.
    const QString message = serviceMessage(result);
    return message.isEmpty() ? pageText : message;
}

QString FailureText::registration(SipAccount::Failure cause, int status, const QString& phrase)
{
    // The cause decides first. A Refused registration, like any cause not listed, breaks out to be
    // explained from the registrar's status below.
    switch (cause) {
    case SipAccount::Failure::None:
    case SipAccount::Failure::CannotStart:
        return tr("the calling service could not be set up on this computer. Please restart the "
                  "app.");
    case SipAccount::Failure::Unreachable:
        return tr("the calling server could not be reached. Check your internet connection; the "
                  "app keeps trying.");
    case SipAccount::Failure::NoAnswer:
        return tr("the calling server did not answer. Check your internet connection; the app "
                  "keeps trying.");
    case SipAccount::Failure::Tls:
        // The TLS layer's own verdicts, as the SIP layer names them.
        if (phrase.contains(QLatin1String("expired")))
            return tr("the calling server's certificate has expired. Check this computer's date "
                      "and time, or contact support.");
        // The phrase is matched case-sensitively on these fragments. A phrase that matches neither
        // check gets the general secure-connection sentence.
        if (phrase.contains(QLatin1String("not trusted"))
            || phrase.contains(QLatin1String("host name mismatch")))
            return tr("the calling server's identity could not be verified. The network you are "
                      "on may be intercepting secure connections; try another network or contact "
                      "support.");
        return tr("a secure connection to the calling server could not be set up. Try another "
                  "network or contact support.");
    case SipAccount::Failure::Refused:
        break;
    }
    // Authentication refusals (401, 403, 407) point at the password. Timeouts, "temporarily
    // unavailable" and the 5xx server and gateway statuses say the app keeps trying.
    switch (status) {
    case 401:
    case 403:
    case 407:
        return tr("the calling server did not accept this account's password. Sign out and sign "
                  "in again; if it goes on, contact support.");
    case 404:
        return tr("the calling server does not know this account. Sign out and sign in again; if "
                  "it goes on, contact support.");
    case 408:
    case 480:
    case 500:
    case 502:
    case 503:
    case 504:
        return tr("the calling server is not available right now; the app keeps trying.");
    default:
        // Every 6xx global failure is told as unavailable. Any other status is shown raw: 486 with
        // the phrase "Busy Here" gives "486 Busy Here".
        if (status >= 600)
            return tr("the calling server is not available right now; the app keeps trying.");
        return QStringLiteral("%1 %2").arg(status).arg(phrase);
    }
}

QString FailureText::call(int status, const QString& phrase)
{
    // Several SIP codes share one sentence; 404, 484 and 604 are all a wrong number. A status not
    // listed returns the phrase as it came, and when that phrase is empty callEnd() falls back to
    // the bare status.
    switch (status) {
    case 402:
        return tr("your balance is too low for this call. Buy credit and try again.");
    case 403:
        return tr("the service refused this call. Check the number and your balance.");
    case 404:
    case 484:
    case 604:
        return tr("this number does not exist or is incomplete. Check the number.");
    case 410:
        return tr("this number is no longer in service.");
    case 401:
    case 407:
        return tr("the service did not accept this account. Sign out and sign in again.");
    case 408:
    case 480:
        return tr("the person you called cannot be reached right now. Try again later.");
    case 486:
    case 600:
        return tr("the line is busy. Try again later.");
    case 487:
        return tr("the call was cancelled.");
    case 488:
    case 606:
        return tr("the other side cannot take a secure audio call.");
    case 603:
        return tr("the call was declined.");
    case 500:
    case 502:
    case 503:
    case 504:
        return tr("the service cannot put calls through right now. Try again in a moment.");
    default:
        return phrase;
    }
}

QString FailureText::callEnd(SipCall::EndCause cause, bool placed, int status, const QString& phrase,
                             int mediaTimeoutSec)
{
    switch (cause) {
    case SipCall::NoMediaFromFarEnd:
        return tr("The call was ended: no sound came from the other side for %1 s.").arg(mediaTimeoutSec);
    case SipCall::FarEndUnreachable:
        return tr("The call was ended: the other side can no longer be reached.");
    case SipCall::NeverConnected:
        // The network or the far end refused it (busy, unknown number, declined).
        if (placed && status >= 400) {
            const QString why = call(status, phrase);
            return why.isEmpty() ? tr("The call failed (%1).").arg(status)
                                 : tr("The call failed: %1").arg(why);
        }
        return QString();
    case SipCall::NotEnded:
    case SipCall::EndedHere:
    case SipCall::EndedByFarEnd:
        return QString();
    }
    // Reached only for a cause value that none of the cases above names.
    return QString();
}

} // namespace ztl
