#pragma once

#include "viewmodels/HistoryVM.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>

#include <functional>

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

} // namespace ztl

// Moved as bytes when a list grows.
Q_DECLARE_TYPEINFO(ztl::HistoryEntry, Q_RELOCATABLE_TYPE);

namespace ztl {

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

    // Rows a list takes in one turn of the window's loop.
    static constexpr qsizetype kSliceRows = 1000;

    using QAbstractListModel::QAbstractListModel;
    ~Model() override;

    // The records of a successful reply: a bare array, else the list's key (or its second,
    // older key when the first gives nothing), else none.
    static QJsonArray recordsOf(const QJsonDocument& document, Kind kind);
    static HistoryEntry entryFrom(const QJsonObject& record, Kind kind);
    // The rows of a successful reply, in its order; runs on any thread.
    static QList<HistoryEntry> entriesOf(const QJsonDocument& document, Kind kind);

    // Replaces every entry with the records, in one model reset.
    void fill(const QJsonArray& records, Kind kind);
    // Replaces every entry with the rows: the first slice in one model reset, then a slice a
    // turn of the event loop, appended, so the window answers between them. `done` runs once
    // the last row is in; a later replacement drops what is left, and `done` with it.
    void replaceInSlices(QList<HistoryEntry> rows, std::function<void()> done);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void replaceAll(QList<HistoryEntry> rows);
    void insertSlice(quint64 of);
    void afterSlice();

    QList<HistoryEntry> entries;
    // The rows still to come of a replacement under way, from `next` on, and what runs after.
    QList<HistoryEntry> pending;
    qsizetype next = 0;
    std::function<void()> whenDone;
    // Counts the replacements: a slice of an earlier one is not inserted.
    quint64 round = 0;
};

} // namespace ztl
