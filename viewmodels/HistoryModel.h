#pragma once

#include "viewmodels/HistoryVM.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>

class QJsonDocument;

namespace ztl {

// One row of the call or the top-up history, read from the service's loosely keyed records.
struct HistoryEntry
{
    QString entryId;
    QString date;
    QString number;
    QString contactName;
    QString duration;
    QString price;
    QString country;
    QString carrier;
    QString deliveryInfo;
    bool missed = true;
};

// The list model that both history lists share.
class HistoryVM::Model : public QAbstractListModel
{
public:
    enum class Kind { Calls, Airtime };

    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        DateRole,
        NumberRole,
        ContactNameRole,
        DurationRole,
        PriceRole,
        CountryRole,
        CarrierRole,
        DeliveryInfoRole,
        MissedRole,
    };

    using QAbstractListModel::QAbstractListModel;
    ~Model() override;

    // The records of a successful reply: a bare array, else the list's key (or its second,
    // older key when the first gives nothing), else none.
    static QJsonArray recordsOf(const QJsonDocument& document, Kind kind);
    static HistoryEntry entryFrom(const QJsonObject& record, Kind kind);

    // Replaces every entry with the records, in one model reset.
    void fill(const QJsonArray& records, Kind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<HistoryEntry> entries;
};

} // namespace ztl
