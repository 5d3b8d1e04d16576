#include "api/HeldSendsFile.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/DataFolder.h"
#include "app/I18nController.h"
#include "viewmodels/UnconfirmedPurchases.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/SmsVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplyShapes.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <utility>

using ztl::AirtimeVM;

namespace {

const char* const topupFailed = "The top-up could not be completed. Insufficient credit, invalid "
                                "number, or operator unavailable.";
// A purchase that went out and got no reply: it may have gone through.
const char* const rechargeUnknown = "No reply came from the service, so this recharge may have "
                                    "gone through. Check History before sending it again.";
const char* const dataPlanUnknown = "No reply came from the service, so this data plan may have "
                                    "been bought. Check History before buying it again.";
// A reply came and did not say how the purchase went.
const char* const rechargeUnconfirmed = "The service's reply did not confirm this recharge, so it "
                                        "may have gone through. Check History before sending it "
                                        "again.";
const char* const dataPlanUnconfirmed = "The service's reply did not confirm this data plan, so it "
                                        "may have been bought. Check History before buying it "
                                        "again.";
const char* const unexpectedReply = "Unexpected server response. Please try again.";

// Every signal of the view model, in the order emitted.
struct SignalLog
{
    QStringList events;
    explicit SignalLog(AirtimeVM& vm)
    {
        const auto record = [this](const char* name) { return [this, name] { events << QLatin1String(name); }; };
        QObject::connect(&vm, &AirtimeVM::kindChanged, record("kind"));
        QObject::connect(&vm, &AirtimeVM::phaseChanged, record("phase"));
        QObject::connect(&vm, &AirtimeVM::inFlightChanged, record("inFlight"));
        QObject::connect(&vm, &AirtimeVM::listingReady, record("listing"));
        QObject::connect(&vm, &AirtimeVM::estimateReady, record("estimate"));
        QObject::connect(&vm, &AirtimeVM::confirmationReady, record("confirmation"));
        QObject::connect(&vm, &AirtimeVM::draftPhoneChanged, record("draft"));
    }
    QStringList take() { return std::exchange(events, {}); }
    // The signals heard, each once, in no particular order: what a replaced value announces.
    QStringList heard()
    {
        QStringList names = take();
        names.sort();
        names.removeDuplicates();
        return names;
    }
};

} // namespace

class TestAirtimeVM : public QObject
{
    Q_OBJECT

private:
    // The App and the view model, signed in as a fresh account of the service double.
    struct Fixture
    {
        ztl::App app;
        AirtimeVM& vm = *app.airtime();
        ServiceDouble service;
        QString email;

        explicit Fixture(const QString& currency = QString(), double balance = 100)
            : email(service.createAccount(QStringLiteral("airtime"), {{"balance", balance}}))
        {
            ztl::SessionData data;
            data.email = email;
            data.password = QStringLiteral("pw-airtime");
            data.currency = currency;
            app.session()->save(data);
        }

        void settle()
        {
            QVERIFY(vm.inFlight());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.inFlight(), 10000);
        }

        // An airtime dialogue at its confirmation.
        void toConfirmation()
        {
            vm.lookup(QStringLiteral("+33612345678"));
            settle();
            vm.estimate(QStringLiteral("5"));
            settle();
            QCOMPARE(vm.phase(), AirtimeVM::Confirming);
        }

        // A dialogue of the kind at its confirmation for the number.
        void toConfirmation(AirtimeVM::Kind kind, const QString& number)
        {
            vm.reset();
            vm.setKind(kind);
            vm.lookup(number);
            settle();
            if (kind == AirtimeVM::DataBundle)
                vm.estimate(QStringLiteral("DB-1GB"), QStringLiteral("5.00"));
            else
                vm.estimate(QStringLiteral("5"));
            settle();
            QCOMPARE(vm.phase(), AirtimeVM::Confirming);
        }

        // Confirms the purchase on screen and waits for its end; true when it went out without
        // a question.
        bool buy()
        {
            vm.confirm();
            if (!QTest::qWaitFor([this] { return !vm.inFlight(); }, 10000))
                return false;
            return vm.heldQuestion().isEmpty() && vm.phase() == AirtimeVM::Sent;
        }

        void signIn(const QString& account)
        {
            ztl::SessionData data;
            data.email = account;
            data.password = QStringLiteral("pw-airtime");
            app.session()->save(data);
        }

        // How many purchases of the script reached the service.
        int purchases(const QString& script)
        {
            int count = 0;
            for (const QJsonValue& request : service.requests(email, script))
                count += ServiceDouble::form(request).contains(QStringLiteral("sent=1")) ? 1 : 0;
            return count;
        }

        // Waits until the service has received this many requests of the script.
        bool received(const QString& script, int count)
        {
            return ztl::test::waitFor([&] { return service.requests(email, script).size() >= count; },
                                   10000);
        }
    };

private Q_SLOTS:
    void enumValuesAreTheInterface()
    {
        QCOMPARE(int(AirtimeVM::Airtime), 0);
        QCOMPARE(int(AirtimeVM::DataBundle), 1);
        const QList<AirtimeVM::Phase> phases = {AirtimeVM::Idle, AirtimeVM::Listing,
                                                AirtimeVM::Estimating, AirtimeVM::Confirming,
                                                AirtimeVM::Sending, AirtimeVM::Sent, AirtimeVM::Failed};
        for (int i = 0; i < phases.size(); ++i)
            QCOMPARE(int(phases.at(i)), i);
    }

    void airtimeFromLookupToSent()
    {
        Fixture f;
        LogCapture log;
        SignalLog signals_(f.vm);

        f.vm.lookup(QStringLiteral("  +33612345678 "));
        QCOMPARE(signals_.heard(), QStringList({"inFlight", "phase"}));
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        QCOMPARE(f.vm.phone(), QStringLiteral("+33612345678"));
        f.settle();
        QCOMPARE(signals_.take(), QStringList({"inFlight", "listing"}));
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        QCOMPARE(f.vm.topupAmounts(), QStringList({"5", "10", "20", "50"}));
        QCOMPARE(f.vm.topupDescriptions(),
                 QStringList({"5.00 EUR", "10.00 EUR", "20.00 EUR", "50.00 EUR"}));

        f.vm.estimate(QStringLiteral(" 10 "), QStringLiteral("ignored"));
        QCOMPARE(f.vm.phase(), AirtimeVM::Estimating);
        f.settle();
        QCOMPARE(signals_.take(), QStringList({"phase", "inFlight", "inFlight", "estimate", "phase"}));
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        QCOMPARE(f.vm.deliveredAmount(), QStringLiteral("9.00"));
        QCOMPARE(f.vm.deliveredCurrency(), QStringLiteral("EUR"));
        QCOMPARE(f.vm.fees(), QStringLiteral("0.40"));
        QCOMPARE(f.vm.feesCurrency(), QStringLiteral("EUR"));
        QCOMPARE(f.vm.carrier(), QStringLiteral("Orange France"));
        QCOMPARE(f.vm.country(), QStringLiteral("France"));
        QCOMPARE(f.vm.commissionPercent(), QStringLiteral("3"));

        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sending);
        f.settle();
        QCOMPARE(signals_.take(), QStringList({"phase", "inFlight", "inFlight", "confirmation", "phase"}));
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(f.vm.deliveredFinalAmount(), QStringLiteral("9.00"));
        QCOMPARE(f.vm.recipient(), QStringLiteral("+33612345678"));
        QCOMPARE(f.vm.pinCode(), QString());

        const QJsonArray requests = f.service.requests(f.email, QStringLiteral("airtime.php"));
        QCOMPARE(requests.size(), 3);
        const QString login = QStringLiteral("email=") + f.email;
        // The recipient reaches the service with its "+".
        QCOMPARE(ServiceDouble::form(requests.at(0)),
                 QStringList({login, "password=pw-airtime", "phonenumber=+33612345678",
                              "currency=EUR", "topups_list=1"}));
        QCOMPARE(ServiceDouble::form(requests.at(1)),
                 QStringList({login, "password=pw-airtime", "phonenumber=+33612345678", "amount=10",
                              "currency=EUR", "estimation=1"}));
        const QStringList sent = ServiceDouble::form(requests.at(2));
        QCOMPARE(sent.mid(0, 6), QStringList({login, "password=pw-airtime", "phonenumber=+33612345678",
                                              "amount=10", "currency=EUR", "sent=1"}));
        QCOMPARE(sent.size(), 7);
        QVERIFY(QRegularExpression(QStringLiteral("^deviceId=[0-9a-f]{64}$")).match(sent.at(6)).hasMatch());

        QCOMPARE(log.count(QStringLiteral("ztl.airtime: airtime list: 4 options")), 1);
        QCOMPARE(log.count(QStringLiteral(
                     "ztl.airtime: estimate: deliver \"9.00\" \"EUR\" fees= \"0.40\" \"EUR\" carrier= \"Orange France\"")),
                 1);
        QCOMPARE(log.count(QStringLiteral("ztl.airtime: sent: delivered \"9.00\" \"EUR\" to \"+33612345678\"")), 1);
        QCOMPARE(log.count(QStringLiteral("pin=")), 0);
    }

    void dataBundleFromLookupToSent()
    {
        Fixture f(QStringLiteral("GBP"));
        f.vm.setKind(AirtimeVM::DataBundle);
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        QVariantList expected;
        expected << QVariantMap{{"productId", "DB-500MB"}, {"description", "500 MB data, valid 7 days"}, {"price", "2.50"}}
                 << QVariantMap{{"productId", "DB-1GB"}, {"description", "1 GB data, valid 30 days"}, {"price", "5.00"}}
                 << QVariantMap{{"productId", "DB-5GB"}, {"description", "5 GB data, valid 30 days"}, {"price", "15.00"}};
        QCOMPARE(f.vm.dataBundleProducts(), expected);
        QCOMPARE(f.vm.topupAmounts(), QStringList());

        f.vm.estimate(QStringLiteral(" DB-1GB "), QStringLiteral(" 5.00 "));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        QCOMPARE(f.vm.deliveredAmount(), QStringLiteral("1 GB (30 days)"));
        QCOMPARE(f.vm.deliveredCurrency(), QString());
        QCOMPARE(f.vm.fees(), QString());
        QCOMPARE(f.vm.carrier(), QStringLiteral("Orange France"));
        QCOMPARE(f.vm.country(), QStringLiteral("France"));

        f.vm.confirm();
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QCOMPARE(f.vm.deliveredFinalAmount(), QStringLiteral("1 GB"));
        QCOMPARE(f.vm.kind(), AirtimeVM::DataBundle);

        const QJsonArray requests = f.service.requests(f.email, QStringLiteral("databundle.php"));
        QCOMPARE(requests.size(), 3);
        QVERIFY(ServiceDouble::form(requests.at(0)).contains(QStringLiteral("currency=GBP")));
        QCOMPARE(ServiceDouble::form(requests.at(1)).mid(3),
                 QStringList({"productId=DB-1GB", "currency=GBP", "estimation=1"}));
        const QStringList sent = ServiceDouble::form(requests.at(2));
        QCOMPARE(sent.size(), 8);
        QCOMPARE(sent.mid(3, 4), QStringList({"productId=DB-1GB", "amount=5.00", "currency=GBP", "sent=1"}));
        QVERIFY(sent.at(7).startsWith(QLatin1String("deviceId=")));

        // A new lookup from the end of a purchase starts over and keeps the kind.
        SignalLog signals_(f.vm);
        f.vm.lookup(QStringLiteral("+33612345678"));
        QCOMPARE(signals_.heard(),
                 QStringList({"confirmation", "estimate", "inFlight", "listing", "phase"}));
        QCOMPARE(f.vm.kind(), AirtimeVM::DataBundle);
        QCOMPARE(f.vm.deliveredAmount(), QString());
        QCOMPARE(f.vm.deliveredFinalAmount(), QString());
        QCOMPARE(f.vm.dataBundleProducts(), QVariantList());
        f.settle();
    }

    void dataBundleProductsAreSortedByPrice()
    {
        Fixture f;
        f.service.force(f.email, QStringLiteral("databundle.php"),
                        {{"json", QJsonObject{{"status", "ok"},
                                              {"message", QJsonObject{{"price", "1"}}},
                                              {"A", QJsonObject{{"description", "ten"}, {"price", "10"}}},
                                              {"B", QJsonObject{{"description", "  two\n and   a half "}, {"price", 2.5}}},
                                              {"C", QJsonObject{{"description", "odd"}, {"price", "n/a"}}},
                                              {"D", 5},
                                              {"E", "text"}}}});
        f.vm.setKind(AirtimeVM::DataBundle);
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        QStringList ids;
        for (const QVariant& product : f.vm.dataBundleProducts())
            ids << product.toMap().value(QStringLiteral("productId")).toString();
        QCOMPARE(ids, QStringList({"C", "B", "A"}));
        QCOMPARE(f.vm.dataBundleProducts().at(1).toMap().value("description").toString(),
                 QStringLiteral("two and a half"));
        QCOMPARE(f.vm.dataBundleProducts().at(1).toMap().value("price").toString(), QStringLiteral("2.5"));
    }

    void airtimeOffersGetADescriptionEach()
    {
        Fixture f;
        f.service.force(f.email, QStringLiteral("airtime.php"),
                        {{"json", QJsonObject{{"status", "ok"},
                                              {"topups_list", QJsonArray{5, "10", 20.5}},
                                              {"descr_topups_list", QJsonArray{"5 EUR = 3270 XOF"}}}}});
        f.vm.lookup(QStringLiteral("+221771234567"));
        f.settle();
        QCOMPARE(f.vm.topupAmounts(), QStringList({"5", "10", "20.5"}));
        QCOMPARE(f.vm.topupDescriptions(), QStringList({"5 EUR = 3270 XOF", "10", "20.5"}));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");
        const auto failed = [](const QJsonValue& message) {
            return QJsonObject{{"json", QJsonObject{{"status", "failed"}, {"message", message}}}};
        };
        const QString generic = QString::fromUtf8(topupFailed);
        QTest::newRow("service message") << failed(" Invalid amount ") << "Invalid amount";
        QTest::newRow("null") << failed("NULL") << generic;
        QTest::newRow("KO") << failed("Ko") << generic;
        QTest::newRow("failed") << failed("FAILED") << generic;
        QTest::newRow("zero") << failed("0") << generic;
        QTest::newRow("one") << failed(" 1 ") << generic;
        QTest::newRow("false") << failed("false") << generic;
        QTest::newRow("blank") << failed("   ") << generic;
        // A word alone is a status, not a message.
        QTest::newRow("True") << failed("True") << generic;
        QTest::newRow("pending") << failed("pending") << generic;
        QTest::newRow("numeric message") << failed(1) << generic;
        QTest::newRow("no message") << QJsonObject{{"json", QJsonObject{{"status", "failed"}}}} << generic;
        QTest::newRow("plain KO") << QJsonObject{{"body", "KO"}} << generic;
        QTest::newRow("other status")
            << QJsonObject{{"json", QJsonObject{{"status", "error"}, {"message", "Operator down"}}}}
            << "Operator down";
        QTest::newRow("unreadable") << QJsonObject{{"malformed", true}} << unexpectedReply;
        // An error status with JSON of a gateway's or a framework's own is no offer list.
        QTest::newRow("500 with JSON and no status")
            << QJsonObject{{"status", 500}, {"json", QJsonObject{{"error", "Internal Server Error"}, {"code", 500}}}}
            << unexpectedReply;
        QTest::newRow("gateway page") << QJsonObject{{"gateway", 503}} << unexpectedReply;
        // The service's own words, also as PHP sends a text.
        QTest::newRow("JSON text") << QJsonObject{{"json", "Insufficient balance"}}
                                   << "Insufficient balance";
        const QString notice = QStringLiteral("This operator is not served today.\nAirtime to other "
                                              "operators of this country still goes through.\n"
                                              "Data plans are not affected.\nSorry for the "
                                              "trouble. ")
                                   .repeated(3)
                                   .trimmed();
        QTest::newRow("a notice of several lines, over 300 characters")
            << QJsonObject{{"status", 503}, {"body", notice}} << notice;
        QTest::newRow("network") << QJsonObject{{"reset", true}}
                                 << "Network error. Please check your connection and try again.";
    }
    void failureTexts()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.service.force(f.email, QStringLiteral("airtime.php"), rule);
        QSignalSpy phase(&f.vm, &AirtimeVM::phaseChanged);
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(phase.size(), 2);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(f.vm.topupAmounts(), QStringList());
    }

    void theServiceRefusesAnUnknownOperator()
    {
        Fixture f;
        f.vm.lookup(QStringLiteral("+99912345678"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.lastError(), QStringLiteral("Invalid phone number or unsupported operator"));
    }

    // A lookup and an estimate on their way together: the lookup's failure is not the step the
    // dialogue is at, so only the estimate's own failure shows, once.
    void onlyTheLatestStepsFailureShows()
    {
        Fixture f;
        const QString script = QStringLiteral("airtime.php");
        const auto failure = [](const char* message, int delayMs) {
            return QJsonObject{{"times", 1}, {"delayMs", delayMs},
                               {"json", QJsonObject{{"status", "failed"}, {"message", message}}}};
        };
        f.service.force(f.email, script, failure("Try later", 150));
        f.service.force(f.email, script, failure("No offers", 50));
        f.vm.lookup(QStringLiteral("+33612345678"));
        QVERIFY(f.received(script, 1));
        f.vm.estimate(QStringLiteral("5"));
        QSignalSpy phase(&f.vm, &AirtimeVM::phaseChanged);
        QTRY_COMPARE_WITH_TIMEOUT(phase.size(), 1, 10000);
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.lastError(), QStringLiteral("Try later"));
        QTRY_VERIFY(!f.app.api()->busy());
        QCOMPARE(phase.size(), 1);
    }

    void numericPinAndRecipientAreReadAsText()
    {
        Fixture f;
        LogCapture log;
        f.vm.lookup(QStringLiteral("+221771234567"));
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        f.service.force(f.email, QStringLiteral("airtime.php"),
                        {{"times", 1},
                         {"json", QJsonObject{{"status", "ok"},
                                              {"topup_delivered_amount", 2950},
                                              {"currency_topup_delivered_amount", "XOF"},
                                              {"recipient", qint64(221771234567)},
                                              {"pin_code", 44172210}}}});
        f.vm.confirm();
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QCOMPARE(f.vm.recipient(), QStringLiteral("221771234567"));
        QCOMPARE(f.vm.pinCode(), QStringLiteral("44172210"));
        QCOMPARE(f.vm.deliveredFinalAmount(), QStringLiteral("2950"));
        QCOMPARE(f.vm.deliveredCurrency(), QStringLiteral("XOF"));
        QCOMPARE(log.count(QStringLiteral(
                     "ztl.airtime: sent: delivered \"2950\" \"XOF\" to \"221771234567\" pin=***")),
                 1);
        QCOMPARE(log.count(QStringLiteral("44172210")), 0);
    }

    void textPinIsShownButNeverLogged()
    {
        Fixture f;
        LogCapture log;
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        f.service.force(f.email, QStringLiteral("airtime.php"),
                        {{"times", 1},
                         {"json", QJsonObject{{"status", "ok"}, {"recipient", "+33612345678"},
                                              {"topup_delivered_amount", "5"},
                                              {"pin_code", "0071-9932"}}}});
        f.vm.confirm();
        f.settle();
        QCOMPARE(f.vm.pinCode(), QStringLiteral("0071-9932"));
        QCOMPARE(log.count(QStringLiteral("pin=***")), 1);
        QCOMPARE(log.count(QStringLiteral("0071-9932")), 0);
    }

    void stepsOutOfOrderDoNothing()
    {
        Fixture f;
        SignalLog signals_(f.vm);
        f.vm.lookup(QStringLiteral("   "));
        f.vm.estimate(QStringLiteral("10"));
        f.vm.confirm();
        QCOMPARE(signals_.take(), QStringList());

        f.vm.setKind(AirtimeVM::DataBundle);
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        f.vm.estimate(QStringLiteral("   "), QStringLiteral("5.00"));
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        // A product without a price can be estimated but not bought.
        f.vm.estimate(QStringLiteral("DB-1GB"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        QVERIFY(!f.vm.inFlight());

        f.app.session()->clear();
        f.vm.lookup(QStringLiteral("+33612345678"));
        QCOMPARE(f.vm.phase(), AirtimeVM::Idle);
        QVERIFY(!f.vm.inFlight());
        QCOMPARE(f.service.requests(f.email, QStringLiteral("databundle.php")).size(), 2);
    }

    void kindChangesResetTheDialogue()
    {
        ztl::App app;
        AirtimeVM& vm = *app.airtime();
        SignalLog signals_(vm);

        vm.setKind(AirtimeVM::Airtime);
        QCOMPARE(signals_.take(), QStringList());
        vm.setProperty("kind", int(AirtimeVM::DataBundle));
        QCOMPARE(signals_.heard(), QStringList({"kind"}));
        QCOMPARE(vm.kind(), AirtimeVM::DataBundle);

        // Cancelling starts the dialogue over in the kind the user chose.
        vm.reset();
        QCOMPARE(signals_.take(), QStringList());
        QCOMPARE(vm.kind(), AirtimeVM::DataBundle);
    }

    // The number another page handed over goes with the session, as the dialogue does.
    void signOutResetsTheDialogueAndTheDraft()
    {
        Fixture f;
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        f.vm.estimate(QStringLiteral("10"));
        f.settle();
        f.vm.setDraftPhone(QStringLiteral("+221771234567"));
        f.vm.setDraftPhone(QStringLiteral("+221771234567"));

        SignalLog signals_(f.vm);
        ztl::SessionData data = f.app.session()->data();
        data.balance = 12;
        f.app.session()->save(data);
        QCOMPARE(signals_.take(), QStringList());
        f.app.session()->clear();
        QCOMPARE(signals_.heard(), QStringList({"draft", "estimate", "listing", "phase"}));
        QCOMPARE(f.vm.phase(), AirtimeVM::Idle);
        QCOMPARE(f.vm.phone(), QString());
        QCOMPARE(f.vm.deliveredAmount(), QString());
        QCOMPARE(f.vm.carrier(), QString());
        QCOMPARE(f.vm.topupAmounts(), QStringList());
        QCOMPARE(f.vm.draftPhone(), QString());
    }

    void aPurchaseReplyAfterSignOutShowsNothing()
    {
        Fixture f;
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        f.service.force(f.email, QStringLiteral("airtime.php"),
                        {{"delayMs", 300},
                         {"json", QJsonObject{{"status", "ok"}, {"recipient", "+33612345678"},
                                              {"topup_delivered_amount", "5"},
                                              {"pin_code", "5512-0087"}}}});
        f.vm.confirm();
        f.app.session()->clear();
        QVERIFY(!f.vm.inFlight());
        QSignalSpy confirmation(&f.vm, &AirtimeVM::confirmationReady);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
        QCOMPARE(confirmation.size(), 0);
        QCOMPARE(f.vm.phase(), AirtimeVM::Idle);
        QCOMPARE(f.vm.pinCode(), QString());
        QCOMPARE(f.vm.recipient(), QString());
    }

    // Sign-out ends the wait and brings back airtime; the last user's offers, arriving while
    // the next user's lookup runs, neither end it nor show.
    void signOutEndsTheWaitAndTheKind()
    {
        Fixture f;
        f.vm.setKind(AirtimeVM::DataBundle);
        f.service.force(f.email, QStringLiteral("databundle.php"), {{"delayMs", 300}});
        f.vm.lookup(QStringLiteral("+33612345678"));
        SignalLog signals_(f.vm);
        f.app.session()->clear();
        QCOMPARE(signals_.heard(), QStringList({"inFlight", "kind", "phase"}));
        QCOMPARE(f.vm.kind(), AirtimeVM::Airtime);

        const QString next = f.service.createAccount(QStringLiteral("airtime"));
        f.service.force(next, QStringLiteral("airtime.php"), {{"delayMs", 1200}});
        ztl::SessionData data;
        data.email = next;
        data.password = QStringLiteral("pw-airtime");
        f.app.session()->save(data);
        f.vm.lookup(QStringLiteral("+221771234567"));
        QVERIFY(f.vm.inFlight());
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 1, 10000);
        QVERIFY(f.vm.inFlight());
        QCOMPARE(f.vm.dataBundleProducts(), QVariantList());
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Listing);
        QCOMPARE(f.vm.topupAmounts().size(), 4);
        QCOMPARE(f.vm.dataBundleProducts(), QVariantList());
    }

    // An estimate is offered for confirmation only on the service's verdict: an error status
    // with JSON that says nothing offers no "Confirm & send" with empty fields.
    void anEstimateWithoutAVerdictOffersNothing_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");
        QTest::newRow("500 with JSON and no status")
            << QJsonObject{{"status", 500}, {"json", QJsonObject{{"error", "Internal Server Error"}, {"code", 500}}}}
            << unexpectedReply;
        QTest::newRow("502 with a JSON list") << QJsonObject{{"status", 502}, {"json", QJsonArray()}}
                                             << unexpectedReply;
        QTest::newRow("refused in a JSON text") << QJsonObject{{"json", "Amount too high"}}
                                                << "Amount too high";
        // A 200 without the estimate's figures is no estimate: the service's words show.
        QTest::newRow("error on 200")
            << QJsonObject{{"json", QJsonObject{{"error", "Amount not available for this operator"}}}}
            << "Amount not available for this operator";
        QTest::newRow("success word without figures")
            << QJsonObject{{"json", QJsonObject{{"status", "ok"}, {"carrier", "Orange"}}}}
            << unexpectedReply;
    }
    void anEstimateWithoutAVerdictOffersNothing()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        rule.insert(QStringLiteral("times"), 1);
        f.service.force(f.email, QStringLiteral("airtime.php"), rule);
        QSignalSpy estimate(&f.vm, &AirtimeVM::estimateReady);
        f.vm.estimate(QStringLiteral("10"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(estimate.size(), 0);
        QVERIFY(!f.vm.outcomeUnknown());
        QCOMPARE(f.vm.carrier(), QString());
        // Nothing can be confirmed, so nothing is bought.
        f.vm.confirm();
        QTest::qWait(300);
        QCOMPARE(f.purchases(QStringLiteral("airtime.php")), 0);
    }

    // A lookup the service answers with words and no offers shows its words.
    void aLookupWithoutOffersShowsTheServiceWords()
    {
        Fixture f;
        for (const auto& [kind, script] : {std::pair(AirtimeVM::Airtime, "airtime.php"),
                                           std::pair(AirtimeVM::DataBundle, "databundle.php")}) {
            f.vm.setKind(kind);
            f.service.force(f.email, QString::fromLatin1(script),
                            {{"times", 1}, {"json", QJsonObject{{"error", "Invalid phone"}}}});
            f.vm.lookup(QStringLiteral("+33612345678"));
            f.settle();
            QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
            QCOMPARE(f.vm.lastError(), QStringLiteral("Invalid phone"));
        }
    }

    // Every shape of reply to a purchase, of either kind: bought only on the service's success
    // words, refused only on its failure words (nothing charged), and otherwise held as of
    // unknown outcome with the service's words before the warning. One confirmation, one
    // purchase, whatever came back.
    void everyReplyShapeToAPurchase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shape");
        for (const int kind : {int(AirtimeVM::Airtime), int(AirtimeVM::DataBundle)}) {
            for (int i = 0; i < replyShapes().size(); ++i) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                             .arg(kind == AirtimeVM::Airtime ? "airtime" : "data")
                                             .arg(replyShapes().at(i).name)))
                    << kind << i;
            }
        }
    }
    void everyReplyShapeToAPurchase()
    {
        QFETCH(int, kind);
        QFETCH(int, shape);
        const ReplyShape& row = replyShapes().at(shape);
        Fixture f;
        const bool airtime = kind == AirtimeVM::Airtime;
        const QString script = airtime ? QStringLiteral("airtime.php") : QStringLiteral("databundle.php");
        f.vm.setKind(AirtimeVM::Kind(kind));
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        if (airtime)
            f.vm.estimate(QStringLiteral("10"));
        else
            f.vm.estimate(QStringLiteral("DB-1GB"), QStringLiteral("5.00"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        f.service.force(f.email, script,
                        {{"times", 1}, {"status", row.httpStatus}, {"body", row.body}, {"process", true}});
        f.vm.confirm();
        f.settle();
        QCOMPARE(f.purchases(script), 1);
        const QString outcome = QString::fromLatin1(row.purchase);
        if (outcome == QLatin1String("done")) {
            QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
            return;
        }
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.outcomeUnknown(), outcome == QLatin1String("unknown"));
        const QString words = QString::fromLatin1(row.words);
        if (outcome == QLatin1String("unknown")) {
            const QString warning = airtime ? rechargeUnconfirmed : dataPlanUnconfirmed;
            QCOMPARE(f.vm.lastError(), words.isEmpty() ? warning : words + '\n' + warning);
            QVERIFY(f.app.unconfirmed()->contains(QStringLiteral("+33 6 12 34 56 78")));
        } else {
            QVERIFY(!f.vm.lastError().contains(QLatin1String("may have")));
        }
        // Confirm again, look the number up again: the money does not go out twice.
        f.vm.confirm();
        f.vm.lookup(QStringLiteral("+33612345678"));
        if (f.vm.inFlight())
            f.settle();
        f.vm.estimate(QStringLiteral("10"));
        if (f.vm.inFlight())
            f.settle();
        QCOMPARE(f.purchases(script), 1);
    }

    // A purchase answered with a redirect (a proxy or a sign-in page, after the service may
    // have run it) is not followed and not read as a refusal: it may have gone through, the
    // number is held and the money goes out once.
    void aRedirectedPurchaseIsHeld_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // "same": the purchase's own script
        QTest::newRow("302 to the same script") << 302 << "same";
        QTest::newRow("303 to a sign-in page") << 303 << "/login?next=airtime";
        QTest::newRow("302 to another host") << 302 << "https://127.0.0.3:1/login";
        QTest::newRow("301 without a Location") << 301 << "";
    }
    void aRedirectedPurchaseIsHeld()
    {
        QFETCH(int, status);
        QFETCH(QString, location);
        Fixture f;
        const QString script = QStringLiteral("airtime.php");
        f.toConfirmation();
        QJsonObject rule{{"times", 1}, {"status", status}, {"body", ""}, {"process", true}};
        if (!location.isEmpty()) {
            rule.insert(QStringLiteral("headers"),
                        QJsonObject{{"Location", location == QLatin1String("same")
                                                     ? f.service.origin() + "/api/androidv3/" + script
                                                     : location}});
        }
        f.service.force(f.email, script, rule);
        const double before = f.service.account(f.email).value(QStringLiteral("balance")).toDouble();
        f.vm.confirm();
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QVERIFY(f.vm.outcomeUnknown());
        QCOMPARE(f.vm.lastError(), QString::fromUtf8(rechargeUnconfirmed));
        QVERIFY(f.app.unconfirmed()->contains(QStringLiteral("+33612345678")));
        QCOMPARE(f.purchases(script), 1);
        QCOMPARE(f.service.account(f.email).value(QStringLiteral("balance")).toDouble(), before - 5);
    }

    // A reply to a purchase that names its status twice, or tells a success without what was
    // delivered and to whom, is no verdict: it is never shown as sent (with blanks for the
    // figures) nor as refused; a refusal in the charset the reply declares keeps its words.
    void purchaseRepliesReadAsTheySay_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("expected");
        const QString unconfirmed = QString::fromUtf8(rechargeUnconfirmed);
        const auto body = [](const char* text) {
            return QJsonObject{{"body", QString::fromUtf8(text)}, {"contentType", "application/json"}};
        };
        QTest::newRow("status ok, then failed")
            << body(R"({"status":"ok","status":"failed","message":"Insufficient balance"})") << true
            << unconfirmed;
        QTest::newRow("status failed, then ok")
            << body(R"({"status":"failed","topup_delivered_amount":"5","currency_topup_delivered_amount":"EUR",)"
                    R"("recipient":"+33612345678","status":"ok"})")
            << true << unconfirmed;
        QTest::newRow("success word alone") << body(R"({"status":"ok"})") << true << unconfirmed;
        QTest::newRow("OK alone") << QJsonObject{{"body", "OK"}} << true << unconfirmed;
        QTest::newRow("success without the recipient")
            << body(R"({"status":"ok","topup_delivered_amount":"5","currency_topup_delivered_amount":"EUR"})")
            << true << unconfirmed;
        QTest::newRow("refusal in ISO-8859-1")
            << QJsonObject{{"body", QStringLiteral(R"({"status":"failed","message":"Numéro non rechargeable"})")},
                           {"contentType", "application/json; charset=ISO-8859-1"},
                           {"encoding", "latin1"}}
            << false << QStringLiteral("Numéro non rechargeable");
    }
    void purchaseRepliesReadAsTheySay()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, unknown);
        QFETCH(QString, expected);
        Fixture f;
        f.toConfirmation();
        rule.insert(QStringLiteral("times"), 1);
        f.service.force(f.email, QStringLiteral("airtime.php"), rule);
        QSignalSpy confirmation(&f.vm, &AirtimeVM::confirmationReady);
        f.vm.confirm();
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(confirmation.size(), 0);
        QCOMPARE(f.vm.outcomeUnknown(), unknown);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(f.app.unconfirmed()->contains(QStringLiteral("+33612345678")), unknown);
    }

    // The number the user typed in local form and the service's international form are one
    // number: a second lookup of either is held, and Look up says so. The typed form is
    // dialled from the account's country (its caller ID's: here the United Kingdom), where it
    // names another number: only the service's form, which went out, tells it is the same, and
    // the next top-up typed that way is reminded of the earlier one all the same.
    void theHoldComparesOneFormOfTheNumber()
    {
        Fixture f;
        ztl::SessionData session = f.app.session()->data();
        session.callerId = QStringLiteral("+44 7700 900123");
        f.app.session()->save(session);
        const QString script = QStringLiteral("airtime.php");
        const auto rewritten = [&] {
            f.service.force(f.email, script,
                            {{"times", 1},
                             {"json", QJsonObject{{"status", "ok"}, {"topups_list", QJsonArray{"10"}}}}});
            f.vm.lookup(QStringLiteral("06 12 34 56 78"));
            f.settle();
            f.service.force(f.email, script,
                            {{"times", 1},
                             {"json", QJsonObject{{"status", "ok"}, {"estimate_amount_delivered", "9"},
                                                  {"carrier", "Orange"}, {"phonenumber", "+33612345678"}}}});
            f.vm.estimate(QStringLiteral("10"));
            f.settle();
        };
        rewritten();
        QCOMPARE(f.vm.reminder(), QString());
        QCOMPARE(f.vm.phone(), QStringLiteral("+33612345678"));
        f.service.force(f.email, script, {{"times", 1}, {"gateway", 504}});
        f.vm.confirm();
        f.settle();
        QVERIFY(f.vm.outcomeUnknown());
        const qsizetype requests = f.service.requests(f.email, script).size();
        for (const QString& same : {QStringLiteral("0612345678"), QStringLiteral("+33 6 12 34 56 78"),
                                    QStringLiteral("0033612345678")}) {
            QVERIFY2(f.vm.holds(same), qPrintable(same));
            f.vm.lookup(same);
        }
        QCOMPARE(f.service.requests(f.email, script).size(), requests);
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QVERIFY(!f.vm.holds(QStringLiteral("+221771234567")));
        f.vm.reset();
        QVERIFY(!f.vm.holds(QStringLiteral("0612345678")));

        QVERIFY(!f.app.unconfirmed()->contains(QStringLiteral("06 12 34 56 78")));
        rewritten();
        QCOMPARE(f.vm.reminder(), QStringLiteral("An earlier top-up to this number may have gone "
                                                 "through. Check History before you confirm."));
    }

    // The held sends of the signed-in account are on disk for the next run; a sign-out wipes
    // them with the rest of its local data, what was on its way then included, and the same
    // account signing in again puts what this run still holds for it back.
    void theHeldFileGoesWithTheAccountsLocalData()
    {
        // Only a data folder named after the organisation and the program is ever wiped.
        QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
        const auto restore = qScopeGuard([] { QCoreApplication::setOrganizationName(QString()); });
        Fixture f;
        const QString path = ztl::dataDirectory() + QStringLiteral("/held-sends.json");
        const QString script = QStringLiteral("airtime.php");
        f.toConfirmation();
        f.service.force(f.email, script, {{"times", 1}, {"gateway", 504}});
        f.vm.confirm();
        f.settle();
        QVERIFY(f.vm.outcomeUnknown());
        QCOMPARE(ztl::HeldSendsFile::read(path).sends.size(), 1);

        f.toConfirmation(AirtimeVM::Airtime, QStringLiteral("+221771234567"));
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 1500}});
        f.vm.confirm();
        const ztl::SessionData session = f.app.session()->data();
        f.app.session()->clear();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!f.app.unconfirmed()->signOutNotice().isEmpty());
        QTest::qWait(2500);
        QVERIFY(!QFile::exists(path));

        f.app.session()->save(session);
        const ztl::HeldSendsFile::Read kept = ztl::HeldSendsFile::read(path);
        QCOMPARE(kept.account, f.email);
        QCOMPARE(kept.sends.size(), 2);
    }

    // A sign-out while a purchase is on its way: the user is told at sign-out, and the same
    // account signing in again is reminded at the confirmation for that number; another
    // account is not.
    void aSignOutKeepsTheHoldForTheSameAccount()
    {
        Fixture f;
        const QString reminder = QStringLiteral("An earlier top-up to this number may have gone "
                                                "through. Check History before you confirm.");
        f.toConfirmation();
        f.service.force(f.email, QStringLiteral("airtime.php"), {{"times", 1}, {"gateway", 504}});
        f.vm.confirm();
        f.settle();
        QVERIFY(f.vm.outcomeUnknown());
        f.vm.lookup(QStringLiteral("+221771234567"));
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        f.service.force(f.email, QStringLiteral("airtime.php"), {{"times", 1}, {"delayMs", 1500}});
        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sending);
        const ztl::SessionData session = f.app.session()->data();
        f.app.session()->clear();
        QCOMPARE(f.app.unconfirmed()->signOutNotice(),
                 QStringLiteral("A top-up was still on its way when you signed out, so it may have "
                                "gone through. Check History before buying it again."));
        f.app.i18n()->setLanguage(QStringLiteral("fr"));
        QVERIFY(f.app.unconfirmed()->signOutNotice().startsWith(QStringLiteral("Une recharge")));
        f.app.i18n()->setLanguage(QStringLiteral("en"));

        f.app.session()->save(session);
        QCOMPARE(f.app.unconfirmed()->signOutNotice(), QString());
        // Both numbers: the one of unknown outcome before, the one on its way at sign-out.
        f.toConfirmation();
        QCOMPARE(f.vm.reminder(), reminder);
        f.vm.reset();
        f.vm.lookup(QStringLiteral("+221 77 123 45 67"));
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        QCOMPARE(f.vm.reminder(), reminder);
        f.vm.reset();

        f.app.session()->clear();
        ztl::SessionData other;
        other.email = f.service.createAccount(QStringLiteral("airtime-other"), {{"balance", 100}});
        other.password = QStringLiteral("pw-airtime-other");
        f.app.session()->save(other);
        f.email = other.email;
        f.toConfirmation();
        QCOMPARE(f.vm.reminder(), QString());
    }

    // A purchase or an SMS of unknown outcome holds every later purchase of the same account to
    // the same number, of either kind and however it is written, whatever came in between
    // (other numbers, other accounts signing in and out): it goes out only once the user, asked
    // with the earlier one named, says so, and then exactly once; on No, nothing goes out and
    // the next Confirm & send asks again. Another account is never asked about it.
    void aPurchaseOverAnUnknownOneIsAskedFirst_data()
    {
        QTest::addColumn<QString>("earlier"); // "top-up", "data plan", "sms", or "on its way"
        QTest::addColumn<QString>("between"); // "", "another number" or "another account"
        QTest::addColumn<int>("later");       // the kind of the later purchase
        QTest::addColumn<QString>("typed");   // its number as typed
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("named");   // how the question begins
        const int airtime = AirtimeVM::Airtime;
        const int data = AirtimeVM::DataBundle;
        const QString topUp = QStringLiteral("The top-up you sent to +33612345678 at ");
        QTest::newRow("top-up, again, yes") << "top-up" << "" << airtime << "+33612345678" << true << topUp;
        QTest::newRow("top-up, again, no") << "top-up" << "" << airtime << "+33612345678" << false << topUp;
        QTest::newRow("top-up, another number and back")
            << "top-up" << "another number" << airtime << "+33 6 12 34 56 78" << true << topUp;
        QTest::newRow("top-up, A, B, A") << "top-up" << "another account" << airtime << "0033612345678"
                                         << false << topUp;
        // The reply comes once A has signed out (and is a success): A was never told.
        QTest::newRow("top-up on its way at sign-out, A, B, A")
            << "on its way" << "another account" << airtime << "+33612345678" << true << topUp;
        QTest::newRow("top-up, then a data plan") << "top-up" << "" << data << "+33612345678" << false << topUp;
        QTest::newRow("data plan, then a top-up")
            << "data plan" << "another number" << airtime << "+33612345678" << true
            << "The data plan you bought for +33612345678 at ";
        QTest::newRow("SMS typed in local form, then a top-up")
            << "sms" << "" << airtime << "+33612345678" << true << "The SMS you sent to 06 12 34 56 78 at ";
    }
    void aPurchaseOverAnUnknownOneIsAskedFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, between);
        QFETCH(int, later);
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, named);
        Fixture f;
        const QString number = QStringLiteral("+33612345678");
        const QJsonObject unknown{{"times", 1}, {"gateway", 504}, {"process", true}};
        if (earlier == QLatin1String("sms")) {
            f.service.force(f.email, QStringLiteral("sms.php"), unknown);
            f.app.sms()->send(QStringLiteral("06 12 34 56 78"), QStringLiteral("hello"));
            QVERIFY(f.received(QStringLiteral("sms.php"), 1));
            QTRY_VERIFY_WITH_TIMEOUT(!f.app.sms()->sending(), 10000);
        } else {
            const bool data = earlier == QLatin1String("data plan");
            f.toConfirmation(data ? AirtimeVM::DataBundle : AirtimeVM::Airtime, number);
            const QString script = data ? QStringLiteral("databundle.php") : QStringLiteral("airtime.php");
            if (earlier == QLatin1String("on its way"))
                f.service.force(f.email, script, {{"times", 1}, {"delayMs", 1500}});
            else
                f.service.force(f.email, script, unknown);
            f.vm.confirm();
            if (earlier != QLatin1String("on its way")) {
                f.settle();
                QVERIFY(f.vm.outcomeUnknown());
            }
        }

        if (between == QLatin1String("another number")) {
            f.toConfirmation(AirtimeVM::Airtime, QStringLiteral("+221771234567"));
            QVERIFY(f.buy());
        } else if (between == QLatin1String("another account")) {
            const QString a = f.email;
            f.app.session()->clear();
            f.email = f.service.createAccount(QStringLiteral("airtime"), {{"balance", 100}});
            f.signIn(f.email);
            QVERIFY(!f.app.unconfirmed()->contains(number));
            f.toConfirmation(AirtimeVM::Airtime, number);
            QVERIFY(f.buy());
            QCOMPARE(f.purchases(QStringLiteral("airtime.php")), 1);
            f.app.session()->clear();
            QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
            f.email = a;
            f.signIn(a);
        }

        const QString script = later == AirtimeVM::DataBundle ? QStringLiteral("databundle.php")
                                                               : QStringLiteral("airtime.php");
        f.toConfirmation(AirtimeVM::Kind(later), typed);
        const int before = f.purchases(script);
        QSignalSpy asked(&f.vm, &AirtimeVM::heldQuestionChanged);
        f.vm.confirm();
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QVERIFY2(f.vm.heldQuestion().startsWith(named), qPrintable(f.vm.heldQuestion()));
        QVERIFY(f.vm.heldQuestion().endsWith(QLatin1String("Send this one all the same?")));
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        QVERIFY(!f.vm.inFlight());
        QCOMPARE(f.purchases(script), before);

        if (!yes) {
            f.vm.declineHeld();
            QCOMPARE(f.vm.heldQuestion(), QString());
            QTest::qWait(300);
            QCOMPARE(f.purchases(script), before);
            QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
            // Still held: the next Confirm & send asks again.
            f.vm.confirm();
            QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 3, 10000);
            QVERIFY(f.vm.heldQuestion().startsWith(named));
            QCOMPARE(f.purchases(script), before);
            return;
        }
        f.vm.confirmHeld();
        f.vm.confirmHeld();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sending);
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QCOMPARE(f.purchases(script), before + 1);
        f.vm.confirm();
        QTest::qWait(300);
        QCOMPARE(f.purchases(script), before + 1);
        // The earlier one, named and answered, is not asked about again.
        f.toConfirmation(AirtimeVM::Kind(later), typed);
        QVERIFY(f.buy());
        QCOMPARE(f.purchases(script), before + 2);
    }

    // A purchase reads as bought only on the service's success, as refused only on its failing
    // status (nothing was charged); anything else that came back, or no reply, says it may have
    // gone through. It is never sent again by itself or by a further confirm: money must not go
    // out twice.
    void aPurchaseIsBoughtRefusedOrOfUnknownOutcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected"); // empty: bought

        const int airtime = AirtimeVM::Airtime;
        const int dataBundle = AirtimeVM::DataBundle;
        const QJsonObject noStatus500{
            {"status", 500}, {"json", QJsonObject{{"error", "Internal Server Error"}, {"code", 500}}}};
        const QJsonObject stalled{{"delayMs", 6000}};
        const QJsonObject reset{{"reset", true}, {"process", true}};
        const QString recharge = QString::fromUtf8(rechargeUnconfirmed);
        QTest::newRow("airtime, bought") << airtime << QJsonObject() << QString();
        QTest::newRow("airtime, refused")
            << airtime << QJsonObject{{"json", QJsonObject{{"status", "failed"}, {"message", "Operator down"}}}}
            << "Operator down";
        QTest::newRow("airtime, plain KO") << airtime << QJsonObject{{"body", "KO"}}
                                           << QString::fromUtf8(topupFailed);
        // The purchase went out and no reply came.
        QTest::newRow("airtime, connection reset") << airtime << reset << rechargeUnknown;
        QTest::newRow("airtime, no reply in time") << airtime << stalled << rechargeUnknown;
        // A reply came that did not say how it went.
        QTest::newRow("airtime, 500 with JSON and no status") << airtime << noStatus500 << recharge;
        QTest::newRow("airtime, JSON without a status")
            << airtime << QJsonObject{{"json", QJsonObject{{"note", "queued"}}}} << recharge;
        for (const int gateway : {502, 503, 504}) {
            QTest::newRow(qPrintable(QStringLiteral("airtime, gateway %1 after the purchase").arg(gateway)))
                << airtime << QJsonObject{{"gateway", gateway}, {"process", true}} << recharge;
        }
        QTest::newRow("airtime, 500 page") << airtime << QJsonObject{{"http500", true}} << recharge;
        QTest::newRow("airtime, captive portal")
            << airtime << QJsonObject{{"body", "<html><title>Hotel Wi-Fi</title><form></form></html>"}}
            << recharge;
        QTest::newRow("airtime, body cut off") << airtime << QJsonObject{{"cutOff", true}} << recharge;
        QTest::newRow("airtime, silence after the headers")
            << airtime << QJsonObject{{"stallAfterHeaders", true}} << recharge;
        QTest::newRow("airtime, PHP notice after the reply")
            << airtime << QJsonObject{{"phpNotice", true}} << recharge;
        QTest::newRow("airtime, the service's words without a verdict")
            << airtime << QJsonObject{{"json", "Insufficient balance"}}
            << "Insufficient balance\n" + recharge;
        // The other kind takes the same road from its own request.
        const QString dataPlan = QString::fromUtf8(dataPlanUnconfirmed);
        QTest::newRow("data bundle, bought") << dataBundle << QJsonObject() << QString();
        QTest::newRow("data bundle, connection reset") << dataBundle << reset << dataPlanUnknown;
        QTest::newRow("data bundle, no reply in time") << dataBundle << stalled << dataPlanUnknown;
        QTest::newRow("data bundle, 500 with JSON and no status") << dataBundle << noStatus500 << dataPlan;
        QTest::newRow("data bundle, gateway 504 after the purchase")
            << dataBundle << QJsonObject{{"gateway", 504}, {"process", true}} << dataPlan;
    }
    void aPurchaseIsBoughtRefusedOrOfUnknownOutcome()
    {
        QFETCH(int, kind);
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.app.api()->setTransferTimeoutMs(1000);
        f.app.api()->setChargedTimeoutMs(1000);
        const QString script = kind == AirtimeVM::Airtime ? QStringLiteral("airtime.php")
                                                           : QStringLiteral("databundle.php");
        f.vm.setKind(AirtimeVM::Kind(kind));
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        if (kind == AirtimeVM::Airtime)
            f.vm.estimate(QStringLiteral("10"));
        else
            f.vm.estimate(QStringLiteral("DB-1GB"), QStringLiteral("5.00"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);

        if (!rule.isEmpty()) {
            rule.insert(QStringLiteral("times"), 1);
            f.service.force(f.email, script, rule);
        }
        QSignalSpy confirmation(&f.vm, &AirtimeVM::confirmationReady);
        f.vm.confirm();
        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sending);
        f.settle();
        QCOMPARE(f.purchases(script), 1);
        if (expected.isEmpty()) {
            QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
            QCOMPARE(confirmation.size(), 1);
            QVERIFY(!f.vm.deliveredFinalAmount().isEmpty());
            return;
        }
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(confirmation.size(), 0);
        const bool unknown = expected.endsWith(QLatin1String("again."));
        QCOMPARE(f.vm.outcomeUnknown(), unknown);
        f.vm.confirm();
        QTest::qWait(800);
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QVERIFY(!f.vm.inFlight());
        QCOMPARE(f.purchases(script), 1);
    }

    // After a purchase of unknown outcome the same top-up is not one step away: the view model
    // looks the number up, estimates and changes kind again only once the user starts a new
    // top-up on purpose (reset, or another number), and a confirmation for that number in the
    // same session carries a reminder.
    void anUnknownOutcomeHoldsTheNextPurchase()
    {
        Fixture f;
        f.toConfirmation();
        const QString script = QStringLiteral("airtime.php");
        f.service.force(f.email, script, {{"times", 1}, {"gateway", 504}, {"process", true}});
        f.vm.confirm();
        f.settle();
        QVERIFY(f.vm.outcomeUnknown());
        const QString warning = f.vm.lastError();
        const qsizetype requests = f.service.requests(f.email, script).size();

        SignalLog signals_(f.vm);
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.vm.lookup(QStringLiteral(" +33 6 12 34 56 78 "));
        f.vm.estimate(QStringLiteral("5"));
        f.vm.setKind(AirtimeVM::DataBundle);
        f.vm.confirm();
        QCOMPARE(signals_.take(), QStringList());
        QCOMPARE(f.vm.phase(), AirtimeVM::Failed);
        QCOMPARE(f.vm.lastError(), warning);
        QCOMPARE(f.vm.kind(), AirtimeVM::Airtime);
        QCOMPARE(f.service.requests(f.email, script).size(), requests);

        // Starting over on purpose: the confirmation for the same number reminds the user.
        f.vm.reset();
        QVERIFY(!f.vm.outcomeUnknown());
        QCOMPARE(f.vm.lastError(), QString());
        f.toConfirmation();
        QCOMPARE(f.vm.reminder(), QStringLiteral("An earlier top-up to this number may have gone "
                                                 "through. Check History before you confirm."));
        f.vm.reset();
        QCOMPARE(f.vm.reminder(), QString());

        // Another number is a new top-up: no reminder. The same number goes out again only once
        // the user has answered the question about the earlier top-up.
        f.toConfirmation();
        f.service.force(f.email, script, {{"times", 1}, {"gateway", 502}, {"process", true}});
        f.vm.confirm();
        QTRY_VERIFY(!f.vm.heldQuestion().isEmpty());
        f.vm.confirmHeld();
        f.settle();
        QVERIFY(f.vm.outcomeUnknown());
        f.vm.lookup(QStringLiteral("+221771234567"));
        QVERIFY(!f.vm.outcomeUnknown());
        f.settle();
        f.vm.estimate(QStringLiteral("5"));
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Confirming);
        QCOMPARE(f.vm.reminder(), QString());

        // The reminder on screen follows a change of language.
        f.vm.reset();
        f.toConfirmation();
        QVERIFY(!f.vm.reminder().isEmpty());
        QSignalSpy estimate(&f.vm, &AirtimeVM::estimateReady);
        f.app.i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(f.vm.reminder(), QStringLiteral("Une recharge précédente vers ce numéro a peut-être "
                                                 "été effectuée. Consultez l’historique avant de "
                                                 "confirmer."));
        QVERIFY(estimate.size() >= 1);
        f.app.i18n()->setLanguage(QStringLiteral("en"));
        QSettings().remove(QStringLiteral("ui/language"));
    }

    // Estimates asked for more than once (a double click) come back in any order. Only the
    // latest one may offer the confirmation, and none once the purchase is on its way or done:
    // the user who clicks "Confirm & send" whenever it shows buys exactly once.
    void aLateEstimateNeverBringsTheConfirmationBack()
    {
        Fixture f;
        const QString script = QStringLiteral("airtime.php");
        f.vm.lookup(QStringLiteral("+33612345678"));
        f.settle();
        // The double takes the newest rule first: the estimates get 3 s, 1.5 s and no delay,
        // in the order they are sent; the purchase 800 ms.
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 800}});
        f.service.force(f.email, script, {{"times", 1}});
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 1500}});
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 3000}});

        QList<AirtimeVM::Phase> phases;
        connect(&f.vm, &AirtimeVM::phaseChanged, this, [&] {
            phases << f.vm.phase();
            // A user who confirms whatever shows up.
            if (f.vm.phase() == AirtimeVM::Confirming)
                QTimer::singleShot(0, &f.vm, [&f] { f.vm.confirm(); });
        });
        for (int sent = 2; sent <= 4; ++sent) {
            f.vm.estimate(QStringLiteral("10"));
            QVERIFY(f.received(script, sent));
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.phase(), AirtimeVM::Sent, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
        QTest::qWait(300);
        QCOMPARE(phases, QList<AirtimeVM::Phase>({AirtimeVM::Estimating, AirtimeVM::Confirming,
                                                  AirtimeVM::Sending, AirtimeVM::Sent}));
        QCOMPARE(f.purchases(script), 1);
        QVERIFY(!f.vm.inFlight());

        // After the purchase only a new dialogue buys again.
        f.vm.estimate(QStringLiteral("10"));
        f.vm.confirm();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QVERIFY(!f.vm.inFlight());
        QCOMPARE(f.service.requests(f.email, script).size(), 5);
    }

    // While the purchase is on its way the dialogue cannot be left: its reply (a PIN code, or
    // why it failed) is what the user waits for.
    void aPurchaseOnItsWayIsNotLeft()
    {
        Fixture f;
        f.toConfirmation();
        f.service.force(f.email, QStringLiteral("airtime.php"),
                        {{"times", 1}, {"delayMs", 500},
                         {"json", QJsonObject{{"status", "ok"}, {"recipient", "+33612345678"},
                                              {"topup_delivered_amount", "5"},
                                              {"pin_code", "5512-0087"}}}});
        f.vm.confirm();
        SignalLog signals_(f.vm);
        f.vm.setKind(AirtimeVM::DataBundle);
        f.vm.reset();
        f.vm.lookup(QStringLiteral("+221771234567"));
        f.vm.estimate(QStringLiteral("10"));
        QCOMPARE(signals_.take(), QStringList());
        QCOMPARE(f.vm.phase(), AirtimeVM::Sending);
        f.settle();
        QCOMPARE(f.vm.phase(), AirtimeVM::Sent);
        QCOMPARE(f.vm.kind(), AirtimeVM::Airtime);
        QCOMPARE(f.vm.pinCode(), QStringLiteral("5512-0087"));
        QCOMPARE(f.service.requests(f.email, QStringLiteral("airtime.php")).size(), 3);
    }

    // Leaving a dialogue (cancelling, another kind, a new lookup) ends its wait: a reply of the
    // dialogue left behind changes nothing, and no confirmation shows without its estimate.
    void aReplyOfADialogueTheUserLeftIsDropped_data()
    {
        QTest::addColumn<QString>("step");  // on its way when the user leaves: "offers", "estimate"
        QTest::addColumn<QString>("leave"); // "reset", "kind" or "lookup"
        QTest::newRow("offers, cancelled") << "offers" << "reset";
        QTest::newRow("offers, other kind") << "offers" << "kind";
        QTest::newRow("estimate, cancelled") << "estimate" << "reset";
        QTest::newRow("estimate, other kind") << "estimate" << "kind";
        QTest::newRow("estimate, new lookup") << "estimate" << "lookup";
    }
    void aReplyOfADialogueTheUserLeftIsDropped()
    {
        QFETCH(QString, step);
        QFETCH(QString, leave);
        Fixture f;
        const QString script = QStringLiteral("airtime.php");
        if (step == QLatin1String("estimate")) {
            f.vm.lookup(QStringLiteral("+33612345678"));
            f.settle();
        }
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 600}});
        if (step == QLatin1String("estimate"))
            f.vm.estimate(QStringLiteral("10"));
        else
            f.vm.lookup(QStringLiteral("+33612345678"));
        QVERIFY(f.vm.inFlight());

        if (leave == QLatin1String("reset"))
            f.vm.reset();
        else if (leave == QLatin1String("kind"))
            f.vm.setKind(AirtimeVM::DataBundle);
        else
            f.vm.lookup(QStringLiteral("+221771234567"));
        const AirtimeVM::Phase left = f.vm.phase();
        QCOMPARE(f.vm.inFlight(), leave == QLatin1String("lookup"));
        SignalLog signals_(f.vm);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
        QTest::qWait(100);

        if (leave == QLatin1String("lookup")) {
            // Only the new lookup's own offers arrive.
            QCOMPARE(signals_.take(), QStringList({"inFlight", "listing"}));
            QCOMPARE(f.vm.phone(), QStringLiteral("+221771234567"));
        } else {
            QCOMPARE(signals_.take(), QStringList());
            QVERIFY(!f.vm.inFlight());
        }
        QCOMPARE(f.vm.phase(), left);
        QCOMPARE(f.vm.carrier(), QString());
        QCOMPARE(f.vm.deliveredAmount(), QString());
        if (leave != QLatin1String("lookup"))
            QCOMPARE(f.vm.topupAmounts(), QStringList());
        f.vm.confirm();
        QCOMPARE(f.purchases(script), 0);
    }
};

QTEST_MAIN(TestAirtimeVM)
#include "tst_airtimevm.moc"
