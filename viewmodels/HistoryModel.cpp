/*
 * Builds the rows of the call and top-up history lists from the service's JSON replies and feeds
 * them to views. recordsOf() finds the array of records in a reply, entryFrom() reads each record
 * by trying several keys for each field, and entriesOf() does the whole conversion using no model
 * state. The model then takes the rows either all at once (fill) or in slices of kSliceRows, each
 * slice one event-loop turn after the last (replaceInSlices). `round`, `pending`, `next` and
 * `whenDone` hold a sliced replacement's state, and every replacement bumps `round` so that
 * leftover slices of an earlier one do nothing.
 */
#include "viewmodels/HistoryModel.h"

#include "api/FreeAside.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace ztl {
namespace {

QString rawTextOf(const QJsonValue& value)
{
    // QJsonValue::toString() gives an empty string for anything but a string; going through
    // QVariant turns numbers and booleans into text as well.
    return value.toVariant().toString();
}

// The first key whose value is a non-empty JSON string.
QString firstString(const QJsonObject& record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // Uses QJsonValue::toString(), so a numeric value is passed over as if the key were
        // absent.
        const QString value = record.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The first key whose value, as trimmed text, is not empty (numbers become their shortest text).
QString firstText(const QJsonObject& record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString value = rawTextOf(record.value(QLatin1String(key))).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Numbers of newer records come without the international prefix; older ones keep their form.
QString numberOf(const QJsonObject& record)
{
    const QString called = record.value(QLatin1String("numero_appele")).toString();
    if (!called.isEmpty())
        return called;
    const QString number = record.value(QLatin1String("number")).toString();
    // Only the "number" field gets the prefix, and only when it starts with a digit 1 to 9.
    // "33612345678" becomes "0033612345678", while "+33…" or "0033…" is left as it is.
    if (!number.isEmpty() && number.at(0) >= QLatin1Char('1') && number.at(0) <= QLatin1Char('9'))
        return QStringLiteral("00") + number;
    return number;
}

// A delivered top-up's text reads "country - operator - label: reference"; the parts fill
// what the record left empty and the reference alone remains.
void splitDeliveryInfo(HistoryEntry& entry)
{
    const QString separator = QStringLiteral(" - ");
    if (!entry.deliveryInfo.contains(separator))
        return;
    const QStringList parts = entry.deliveryInfo.split(separator, Qt::KeepEmptyParts);
    // With fewer than three parts, the text is left exactly as it came.
    if (parts.size() < 3)
        return;
    if (entry.country.isEmpty())
        entry.country = parts.at(0).trimmed();
    if (entry.carrier.isEmpty())
        entry.carrier = parts.at(1).trimmed();
    // Joining the remaining parts back keeps any " - " inside the label, and the reference is
    // whatever follows the first colon. "A - B - Top-up: R42", with country and carrier empty,
    // gives country "A", carrier "B" and deliveryInfo "R42".
    QString rest = parts.mid(2).join(separator).trimmed();
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        rest = rest.mid(colon + 1).trimmed();
    entry.deliveryInfo = rest;
}

} // namespace

HistoryVM::Model::~Model() = default;

QJsonArray HistoryVM::Model::recordsOf(const QJsonDocument& document, Kind kind)
{
    // A bare top-level array is taken whole, whatever the kind. A document that is neither an
    // array nor an object gives no records.
    if (document.isArray())
        return document.array();
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const bool calls = kind == Kind::Calls;
    const QJsonArray first =
        object.value(QLatin1String(calls ? "calls" : "airtime")).toArray();
    // The older key is tried only when the first one is missing, is not an array, or holds an
    // empty array.
    if (!first.isEmpty())
        return first;
    return object.value(QLatin1String(calls ? "get_calls" : "get_airtime")).toArray();
}

HistoryEntry HistoryVM::Model::entryFrom(const QJsonObject& record, Kind kind)
{
    HistoryEntry entry;
    // Read through rawTextOf(), so a numeric id becomes text too.
    entry.entryId = rawTextOf(record.value(QLatin1String("id")));
    entry.date = firstString(record, {"date_appel", "date"});
    entry.number = numberOf(record);
    entry.duration = firstText(record, {"duree_appel"});
    entry.price = firstText(record, {"prix_appele", "montant", "amount", "prix"});
    entry.country = firstText(record, {"pays_appele", "pays", "country", "destination_country"});
    entry.carrier = firstText(record, {"operator", "operateur", "carrier", "provider", "network",
                                       "nom_operateur"});
    entry.contactName = firstText(record, {"nom_contact"});
    entry.deliveryInfo = firstText(record, {"deliveryinfo", "delivery_info"});
    if (kind == Kind::Calls) {
        // A call counts as missed only when its duration is empty or is exactly the text "0".
        entry.missed = entry.duration.isEmpty() || entry.duration == QLatin1String("0");
    } else {
        // A top-up counts as delivered only when its status reads "1". Only a delivered one has
        // its delivery text split, and every other one is marked missed.
        const bool delivered = firstText(record, {"status"}) == QLatin1String("1");
        if (delivered)
            splitDeliveryInfo(entry);
        entry.missed = !delivered;
    }
    return entry;
}

QList<HistoryEntry> HistoryVM::Model::entriesOf(const QJsonDocument& document, Kind kind)
{
    const QJsonArray records = recordsOf(document, kind);
    QList<HistoryEntry> rows;
    // Uses nothing but its arguments, which is what lets HistoryVM run it through QtConcurrent off
    // the window's thread.
    rows.reserve(records.size());
    for (const QJsonValue& record : records)
        rows.append(entryFrom(record.toObject(), kind));
    return rows;
}

void HistoryVM::Model::fill(const QJsonArray& records, Kind kind)
{
    QList<HistoryEntry> rows;
    rows.reserve(records.size());
    for (const QJsonValue& record : records)
        rows.append(entryFrom(record.toObject(), kind));
    // All the rows go in with replaceAll()'s single reset, and any sliced replacement under way is
    // abandoned.
    replaceAll(std::move(rows));
}

// The view shows the new rows at once; the old ones, as many as a whole history, are freed on a
// worker thread.
void HistoryVM::Model::replaceAll(QList<HistoryEntry> rows)
{
    // Bumping round first makes any slice that an earlier replacement already queued return at
    // once in insertSlice(). Clearing whenDone means that earlier replacement's callback never
    // runs.
    ++round;
    next = 0;
    whenDone = {};
    beginResetModel();
    QList<HistoryEntry> shown = std::exchange(entries, std::move(rows));
    endResetModel();
    // pending is emptied here as well, so an abandoned replacement's rows not yet shown go to
    // freeAside() together with the rows just replaced.
    freeAside(std::move(shown), std::exchange(pending, {}));
}

void HistoryVM::Model::replaceInSlices(QList<HistoryEntry> rows, std::function<void()> done)
{
    // replaceAll() resets pending and next, so they are set only after it returns. For example, 2
    // 500 rows show 1 000 at once, then 1 000 and then 500 in two later turns.
    replaceAll(rows.mid(0, kSliceRows));
    // Room for every row now, so that no slice moves the rows already in.
    entries.reserve(rows.size());
    pending = std::move(rows);
    next = entries.size();
    whenDone = std::move(done);
    afterSlice();
}

void HistoryVM::Model::insertSlice(quint64 of)
{
    if (of != round)
        return;
    // count is at most kSliceRows and never more than what is left. afterSlice() schedules a slice
    // only while rows remain, so count is at least one.
    const qsizetype count = qMin(kSliceRows, pending.size() - next);
    beginInsertRows(QModelIndex(), int(entries.size()), int(entries.size() + count - 1));
    for (qsizetype i = next; i < next + count; ++i)
        entries.append(std::move(pending[i]));
    next += count;
    endInsertRows();
    afterSlice();
}

// The next slice waits for the next turn of the loop, where input and painting come first.
void HistoryVM::Model::afterSlice()
{
    // When every row fits in the first slice, this runs straight from replaceInSlices(), and done
    // is called before that function returns.
    if (next < pending.size()) {
        // The timer carries the current round, so a slice scheduled before a later replacement is
        // dropped. With the model as context, the call is skipped if the model is destroyed first.
        QTimer::singleShot(0, this, [this, of = round] { insertSlice(of); });
        return;
    }
    pending.clear();
    next = 0;
    // whenDone is taken out before it is called, so a callback that starts another replacement
    // does not find the old one still set.
    if (auto done = std::exchange(whenDone, {}))
        done();
}

int HistoryVM::Model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries.size());
}

QVariant HistoryVM::Model::data(const QModelIndex& index, int role) const
{
    // A row out of range gives an invalid QVariant rather than reading past the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= entries.size())
        return {};
    const HistoryEntry& entry = entries.at(index.row());
    switch (role) {
    case EntryIdRole: return entry.entryId;
    case DateRole: return entry.date;
    case NumberRole: return entry.number;
    case ContactNameRole: return entry.contactName;
    case DurationRole: return entry.duration;
    case PriceRole: return entry.price;
    case CountryRole: return entry.country;
    case CarrierRole: return entry.carrier;
    case DeliveryInfoRole: return entry.deliveryInfo;
    case MissedRole: return entry.missed;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryVM::Model::roleNames() const
{
    // These are the names QML delegates read, and each must match a value of the Role enum that
    // data() answers.
    return {
        {EntryIdRole, "entryId"},
        {DateRole, "date"},
        {NumberRole, "number"},
        {ContactNameRole, "contactName"},
        {DurationRole, "duration"},
        {PriceRole, "price"},
        {CountryRole, "country"},
        {CarrierRole, "carrier"},
        {DeliveryInfoRole, "deliveryInfo"},
        {MissedRole, "missed"},
    };
}

} // namespace ztl
