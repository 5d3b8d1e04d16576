// Times the history path with 10 000 rows per list (or the number given): classifying the
// service's reply body, picking the record array, filling the list model (one reset) and reading
// every role of every row as a view does. Prints the median of each step, for the call list and
// the top-up list.
//
//   history_bench [ROWS]
#include "Timing.h"
#include "api/ReplyClassifier.h"
#include "viewmodels/HistoryModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

using Model = ztl::HistoryVM::Model;

namespace {

// Rows per list.
int listRows = 10000;
// Each reported figure is the median of this many runs of its step.
constexpr int kRuns = 15;

// Rows pick from these lists by index modulo size, so the same country and carrier come back every
// five rows.
const QStringList kCountries{"France", "Senegal", "Cameroon", "Morocco", "United Kingdom"};
const QStringList kCarriers{"Orange", "MTN", "Maroc Telecom", "Vodafone UK", "Free"};

// Builds count random decimal digits. The callers seed their generators with fixed values, so
// every run produces the same bodies.
QString digits(QRandomGenerator& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.bounded(10));
    return text;
}

// Call records in the loose shapes the service mixes: old and new number keys, text and
// numeric prices and durations, missed calls.
QByteArray makeCalls(int count)
{
    QRandomGenerator random(7);
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        // The day cycles through 1 to 28 and is padded to two digits: i = 30 gives 30 % 28 + 1 =
        // 3, written "03".
        QJsonObject row{{"id", 500000 + i},
                        {"date_appel", QStringLiteral("2024-05-%1 18:20:05").arg(1 + i % 28, 2, 10, QChar(u'0'))}};
        // Odd rows use the old key with a "00" prefix and 11 digits. Even rows use "number" with a
        // non-zero first digit and 10 more.
        if (i % 2)
            row.insert("numero_appele", QStringLiteral("00") + digits(random, 11));
        else
            row.insert("number", QString::number(1 + random.bounded(9)) + digits(random, 10));
        // The modulo-7 test comes first, so row 21, though divisible by 3, gets the text "0".
        if (i % 7 == 0)
            row.insert("duree_appel", "0");
        else if (i % 3 == 0)
            row.insert("duree_appel", int(random.bounded(3600)));
        else
            row.insert("duree_appel", QStringLiteral(" %1 ").arg(random.bounded(3600)));
        // Every fourth row has a numeric amount below 1. The others have a text price with three
        // decimals, such as "0.482".
        if (i % 4 == 0)
            row.insert("montant", random.bounded(100) / 100.0);
        else
            row.insert("prix_appele", QString::number(random.bounded(1000) / 1000.0, 'f', 3));
        // The country key switches to "country" on multiples of 5, and the carrier key switches to
        // "nom_operateur" on multiples of 3.
        row.insert(i % 5 ? "pays_appele" : "country", kCountries.at(i % kCountries.size()));
        row.insert(i % 3 ? "operator" : "nom_operateur", kCarriers.at(i % kCarriers.size()));
        if (i % 6 == 0)
            row.insert("nom_contact", QStringLiteral("Contact %1").arg(i));
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{"calls", rows}}).toJson(QJsonDocument::Compact);
}

// Top-up records, most delivered with a "country - operator - label: reference" text to split.
QByteArray makeTopups(int count)
{
    QRandomGenerator random(11);
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        // Every fifth top-up is undelivered: status "0" and a delivery text with no dashes to
        // split.
        const bool delivered = i % 5 != 0;
        QJsonObject row{{"id", 800000 + i},
                        {"date", QStringLiteral("2024-04-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar(u'0'))},
                        {"number", QString::number(1 + random.bounded(9)) + digits(random, 10)},
                        {"montant", QStringLiteral("%1.00").arg(5 * (1 + random.bounded(10)))},
                        {"status", delivered ? "1" : "0"}};
        row.insert("deliveryinfo",
                   delivered ? QStringLiteral("%1 - %2 - Reference: TX-%3")
                                   .arg(kCountries.at(i % kCountries.size()),
                                        kCarriers.at(i % kCarriers.size()), digits(random, 6))
                             : QStringLiteral("Operator unavailable"));
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{"airtime", rows}}).toJson(QJsonDocument::Compact);
}

using bench::timeMs;

void report(const char* list, const char* step, double ms)
{
    std::printf("%-8s %-34s %9.2f ms\n", list, step, ms);
}

// Classifies the body once and checks that it is ok and holds exactly listRows records, or exits
// with status 1. It then times each step alone and the whole path.
void run(const char* list, const QByteArray& body, Model::Kind kind)
{
    ztl::ReplyFacts facts;
    facts.httpStatus = 200;
    facts.body = body;
    const ztl::ZtlResult result = ztl::ReplyClassifier::classify(facts);
    const QJsonArray records = Model::recordsOf(result.data, kind);
    if (!result.ok || records.size() != listRows) {
        std::fprintf(stderr, "%s: the reply did not classify as %d records\n", list, listRows);
        std::exit(1);
    }
    Model model;
    const QList<int> roles = model.roleNames().keys();
    // Returns the summed text length of every role of every row, so each data() call is used the
    // way a view would use it.
    const auto readAll = [&model, &roles] {
        qsizetype characters = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            for (int role : roles)
                characters += model.data(index, role).toString().size();
        }
        return characters;
    };

    std::printf("%-8s reply body %.1f KiB, %d rows, median of %d runs\n", list, body.size() / 1024.0,
                listRows, kRuns);
    report(list, "classify reply (JSON parse)", timeMs(kRuns, [&] { ztl::ReplyClassifier::classify(facts); }));
    report(list, "pick record array", timeMs(kRuns, [&] { Model::recordsOf(result.data, kind); }));
    // The same model is refilled on every run, so each fill replaces the previous rows.
    report(list, "fill model (one reset)", timeMs(kRuns, [&] { model.fill(records, kind); }));
    report(list, "read every role of every row", timeMs(kRuns, [&] { readAll(); }));
    report(list, "whole path", timeMs(kRuns, [&] {
               const ztl::ZtlResult r = ztl::ReplyClassifier::classify(facts);
               model.fill(Model::recordsOf(r.data, kind), kind);
               readAll();
           }));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QByteArray::toInt gives 0 for a non-numeric argument, which leaves both lists empty.
    if (argc > 1)
        listRows = QByteArray(argv[1]).toInt();
    // Each list gets its own model and its own reply body.
    run("calls", makeCalls(listRows), Model::Kind::Calls);
    run("airtime", makeTopups(listRows), Model::Kind::Airtime);
    return 0;
}
