#pragma once

#include "sip/SipAccount.h"
#include "sip/SipCall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

namespace ztl {

struct ZtlResult;

// The sentences that tell the user why something failed, in the interface language and in words
// a person can act on. The raw reasons (the network layer's text, the registrar's answer, the
// TLS layer's verdict) stay in the log; only a SIP phrase that no rule knows is shown as it came.
class FailureText
{
    Q_DECLARE_TR_FUNCTIONS(ztl::FailureText)

public:
    // Why a request did not reach the service or its reply did not come back: a clause that
    // follows "Network error: ".
    static QString networkReason(const ZtlResult& result);
    // "Network error: " and the reason.
    static QString network(const ZtlResult& result);
    // The service's own words about a failure, when it sent a sentence (a status word such as
    // "KO" or "pending" is none, nor is the network layer's text when no reply came). A reply
    // that says the service has had too many requests (HTTP 429) is told in a sentence of the
    // program's, with when to try again where the reply said.
    static QString serviceMessage(const ZtlResult& result);
    // A reply's own words for people (serviceMessage), when it brought some, on a line before
    // the text.
    static QString withServiceWords(const ZtlResult& result, const QString& text);
    // That the service has had too many requests, with when to try again where `retryAt` says.
    static QString tooManyRequests(const QDateTime& retryAt);
    // What a page shows for a failed request: the network failure's reason, the service's own
    // words, else the page's own text (never a bare status word).
    static QString of(const ZtlResult& result, const QString& pageText);

    // Why the SIP registration failed, for "Registration failed: %1", from what the account
    // noted: the registrar's status and phrase, or the TLS layer's verdict as the phrase.
    static QString registration(SipAccount::Failure cause, int status, const QString& phrase);
    // Why a placed call failed, for "The call failed: %1", from the final SIP answer.
    static QString call(int status, const QString& phrase);
    // What the dialler says once a call has ended, from how this call ended: why the far end
    // was lost, or why a call placed here never connected; nothing for a call that either side
    // hung up (or a refused incoming one).
    static QString callEnd(SipCall::EndCause cause, bool placed, int status, const QString& phrase,
                           int mediaTimeoutSec);
};

} // namespace ztl
