#pragma once

#include <QString>

namespace ztl {

// The persisted sign-in record; an empty e-mail means signed out.
struct SessionData
{
    QString email;
    QString password;
    QString sipUsername;
    QString sipPassword;
    QString sipDomain;
    QString sipProxy;
    QString displayName;
    QString callerId;
    double balance = 0;
    QString currency;
};

} // namespace ztl
