/*
 * Reads and writes the held-sends file as one JSON object holding the account and a list of sends,
 * each with its kind name, its number and its departure time in UTC ISO form with milliseconds.
 * read gives up on the whole file only when it cannot be opened or parsed or lacks those two
 * members; otherwise it skips entries it cannot read and counts them in damage.
 */
#include "api/HeldSendsFile.h"

#include "app/DataFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace ztl {
namespace {

const QString kAccount = QStringLiteral("account");
const QString kSends = QStringLiteral("sends");
const QString kKind = QStringLiteral("kind");
const QString kNumber = QStringLiteral("number");
const QString kSentAt = QStringLiteral("sentAt");

// The one mapping between kinds and their names in the file, used both ways by nameOf and
// kindNamed.
constexpr std::array<std::pair<ChargeKind, const char*>, 3> kKinds{{
    {ChargeKind::TopUp, "top-up"},
    {ChargeKind::DataPlan, "data-plan"},
    {ChargeKind::Sms, "sms"},
}};

QString nameOf(ChargeKind kind)
{
    for (const auto& [each, name] : kKinds) {
        if (each == kind)
            return QLatin1String(name);
    }
    return {};
}

// Leaves *kind as it was when the name is unknown.
bool kindNamed(const QString& name, ChargeKind* kind)
{
    for (const auto& [each, known] : kKinds) {
        if (name == QLatin1String(known)) {
            *kind = each;
            return true;
        }
    }
    return false;
}

} // namespace

HeldSendsFile::Read HeldSendsFile::read(const QString& path)
{
    Read found;
    QFile file(path);
    // No file is no damage: nothing was held.
    if (!file.exists())
        return found;
    if (!file.open(QIODevice::ReadOnly)) {
        found.damage = QStringLiteral("it cannot be read: %1").arg(file.errorString());
        return found;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !root.value(kAccount).isString() || !root.value(kSends).isArray()) {
        found.damage = error.error != QJsonParseError::NoError
                           ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
                           : QStringLiteral("not an account with its sends");
        return found;
    }
    found.account = root.value(kAccount).toString();
    int unreadable = 0;
    for (const QJsonValue& value : root.value(kSends).toArray()) {
        // An entry that is not an object reads as an empty one, and so fails the check below.
        const QJsonObject entry = value.toObject();
        SentCharge send;
        send.number = entry.value(kNumber).toString();
        send.sentAt = QDateTime::fromString(entry.value(kSentAt).toString(), Qt::ISODateWithMs);
        if (!kindNamed(entry.value(kKind).toString(), &send.kind) || send.number.isEmpty()
            || !send.sentAt.isValid()) {
            ++unreadable;
            continue;
        }
        // Stored in UTC, the time is brought back to local time, the same time spec as the times
        // watch takes from currentDateTime.
        send.sentAt = send.sentAt.toLocalTime();
        found.sends.append(send);
    }
    if (unreadable > 0)
        found.damage = QStringLiteral("%1 unreadable sends").arg(unreadable);
    return found;
}

bool HeldSendsFile::write(const QString& path, const QString& account,
                          const QList<SentCharge>& sends, QString* error)
{
    QJsonArray entries;
    for (const SentCharge& send : sends) {
        entries.append(QJsonObject{{kKind, nameOf(send.kind)},
                                   {kNumber, send.number},
                                   {kSentAt, send.sentAt.toUTC().toString(Qt::ISODateWithMs)}});
    }
    const QJsonObject root{{kAccount, account}, {kSends, entries}};
    // Compact output; writeWhole does the writing and puts any reason for failure in error.
    return writeWhole(path, QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}

} // namespace ztl
