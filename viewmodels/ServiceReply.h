#pragma once

#include <QJsonObject>
#include <QString>

namespace ztl {

struct ZtlResult;

// How the sign-in, sign-up and password-reset view models read the service's replies.
class ServiceReply
{
public:
    // The reply's JSON object; an empty one when it brought none.
    static QJsonObject object(const ZtlResult& result);
    // A failure that carries the service's own status (a JSON object whose status failed), as
    // opposed to a transport, parsing or plain "KO" failure.
    static bool isServerStatus(const ZtlResult& result);
    // The language and the country that go with the account requests.
    static QString language();
    static QString country();
};

} // namespace ztl
