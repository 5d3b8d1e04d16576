#pragma once

#include "api/ChargedGate.h"

#include <QList>
#include <QString>

namespace ztl {

// The file that keeps one account's held sends (ChargedGate) from one run of the program to the
// next: the account, and for each send its kind, its number as it went out and when it left.
// Ids are the gate's own and are given anew at each start.
class HeldSendsFile
{
public:
    struct Read
    {
        QString account;
        QList<SentCharge> sends;
        // Why the file could not be read whole (the sends above are what could be read);
        // empty when it could, or when there is no file.
        QString damage;
    };

    static Read read(const QString& path);
    // Writes the sends as the file's whole content (0600), or leaves the file as it was and
    // says why in `error`.
    static bool write(const QString& path, const QString& account, const QList<SentCharge>& sends,
                      QString* error);
};

} // namespace ztl
