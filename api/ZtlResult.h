#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QString>

#include <functional>

class QNetworkReply;

namespace ztl {

// The error of a purchase or an SMS send whose request went out and whose reply did not say how
// it went (no reply, an error page, a cut-off or unreadable body, no verdict): the service may
// have carried it out, so it is neither a plain failure nor safe to send again.
inline constexpr char kOutcomeUnknown[] = "outcome-unknown";

// The outcome of one request to the service, handed to the caller's callback.
struct ZtlResult
{
    bool ok = false;
    int httpStatus = 0;   // 0 when the reply carried no HTTP status
    QString error;        // "network", kOutcomeUnknown, "KO", "parse", "unexpected" or the
                          // lower-cased status
    QString message;      // detail of a failure; empty on success
    QJsonDocument data;   // the parsed reply of a JSON success; null otherwise
    // The network layer's error (QNetworkReply::NetworkError) of a "network" failure, or of a
    // kOutcomeUnknown whose connection was lost; 0 otherwise.
    int transportError = 0;
    // For the log only: what an unreadable reply held, shortened. Such a body (an error page,
    // cut-off JSON) is never a message for the user.
    QString detail;
    // The body began as JSON and could not be read whole (cut off, or other output after it):
    // the service answered, but what it said is not known.
    bool damagedData = false;
    // When the service asked to be tried again (the Retry-After of its reply, in seconds or as a
    // date); invalid when it did not say.
    QDateTime retryAt;
};

using ResultCallback = std::function<void(const ZtlResult&)>;
using ReplyParser = std::function<ZtlResult(QNetworkReply*)>;

} // namespace ztl
