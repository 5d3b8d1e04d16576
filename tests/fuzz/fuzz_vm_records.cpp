// Fuzz target for the view models' record readers: any bytes as the JSON document of a reply,
// read as the call history, the top-up history, the SMS list and the loyalty history, and
// every row read back through the list models' roles.
#include "viewmodels/HistoryModel.h"
#include "viewmodels/LoyaltyVM.h"
#include "viewmodels/SmsVM.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using HistoryModel = ztl::HistoryVM::Model;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Every role of every row; the model must hold one row per record.
void readBack(const QAbstractListModel& model, qsizetype records)
{
    if (model.rowCount() != records)
        std::abort();
    const QList<int> roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int role : roles)
            model.data(model.index(row), role);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument reply = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));

    for (const HistoryModel::Kind kind : {HistoryModel::Kind::Calls, HistoryModel::Kind::Airtime}) {
        const QJsonArray records = HistoryModel::recordsOf(reply, kind);
        HistoryModel model;
        model.fill(records, kind);
        readBack(model, records.size());
    }

    for (const ztl::SmsItem& item : ztl::SmsVM::itemsOf(reply)) {
        if (item.direction != QLatin1String("out") || item.price != item.price.trimmed())
            std::abort();
    }

    const QJsonArray logs = ztl::LoyaltyVM::LogsModel::recordsOf(reply);
    ztl::LoyaltyVM::LogsModel logsModel(nullptr);
    logsModel.fill(logs);
    readBack(logsModel, logs.size());
    return 0;
}
