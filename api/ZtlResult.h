#pragma once

#include <QJsonDocument>
#include <QString>

#include <functional>

class QNetworkReply;

namespace ztl {

// The outcome of one request to the service, handed to the caller's callback.
struct ZtlResult
{
    bool ok = false;
    int httpStatus = 0;   // 0 when the reply carried no HTTP status
    QString error;        // "network", "KO", "parse", "unexpected" or the lower-cased status
    QString message;      // detail of a failure; empty on success
    QJsonDocument data;   // the parsed reply of a JSON success; null otherwise
};

using ResultCallback = std::function<void(const ZtlResult&)>;
using ReplyParser = std::function<ZtlResult(QNetworkReply*)>;

} // namespace ztl
