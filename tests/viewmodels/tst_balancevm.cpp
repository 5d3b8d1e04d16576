/*
 * Tests BalanceVM's static rules, format and colorFor, from data tables, and checks that the view
 * model follows session saves, balance pushes from the socket and sign-out. Each test builds a
 * Fixture whose App owns the view model, the session and the socket. Spies count
 * BalanceVM::changed and the session's changed signal. Most pushes are emitted straight from the
 * socket's balanceUpdated signal. One test drives a real socket connection against ServiceDouble.
 * formattedUsesTheSystemLocale needs the process to run under a French system locale.
 */
#include "api/SocketIoClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/BalanceVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using ztl::BalanceVM;

namespace {

// Only balance and currency vary, so two results with equal arguments differ in nothing unless a
// field is changed afterwards, as displayName is in
// sessionChangesNotifyOnlyWhenBalanceOrCurrencyDiffer.
ztl::SessionData signedIn(double balance, const QString& currency)
{
    ztl::SessionData data;
    data.email = QStringLiteral("someone@vm.test");
    data.password = QStringLiteral("pw");
    data.balance = balance;
    data.currency = currency;
    return data;
}

} // namespace

class TestBalanceVM : public QObject
{
    Q_OBJECT

private:
    // Members initialise in declaration order, so app exists before vm and the spies take
    // references into it. The spies are created before any save, so a test's first save is
    // counted.
    struct Fixture
    {
        ztl::App app;
        BalanceVM& vm = *app.balance();
        QSignalSpy changed{&vm, &BalanceVM::changed};
        QSignalSpy sessionChanged{app.session(), &ztl::ZtlSession::changed};

        // Emits the socket's balanceUpdated signal directly, as if a frame had arrived, with no
        // network connection.
        void push(double balance, const QString& currency, bool pass, int minUsed, int maxUsed)
        {
            Q_EMIT app.socket()->balanceUpdated(balance, currency, pass, minUsed, maxUsed);
        }
    };

private Q_SLOTS:
    // Every expected string has three decimals. The dollar and pound symbols go in front, the euro
    // sign goes after, and unknown codes are upper-cased as a prefix. For example, 1234.5 in the
    // German locale with "usd" gives "$1.234,500": the dot groups thousands, the comma marks
    // decimals, and the symbol stays in front.
    void formatting_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");

        const QLocale en(QLocale::English, QLocale::UnitedStates);
        const QLocale fr(QLocale::French, QLocale::France);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("euro, lower-case code") << en << 12.5 << "eur" << QStringLiteral("12.500 \u20AC");
        QTest::newRow("Canadian dollar") << en << 12.5 << "CAD" << "$12.500";
        QTest::newRow("US dollar, negative") << en << -2.25 << "USD" << "$-2.250";
        QTest::newRow("pound") << en << 0.0 << "gbp" << QStringLiteral("\u00A3" "0.000");
        QTest::newRow("other code") << en << 12.5 << "xof" << "XOF 12.500";
        QTest::newRow("no currency") << en << 12.5 << "" << "12.500";
        QTest::newRow("rounded to three places") << en << 1.23456 << "" << "1.235";
        QTest::newRow("group separator") << en << 1234.5 << "EUR" << QStringLiteral("1,234.500 \u20AC");
        QTest::newRow("French decimal comma") << fr << 12.5 << "EUR" << QStringLiteral("12,500 \u20AC");
        QTest::newRow("German separators") << de << 1234.5 << "usd" << "$1.234,500";
    }

    // format takes the locale as an argument, so the rows do not depend on the machine running the
    // test.
    void formatting()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, balance);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(BalanceVM::format(balance, currency, locale), expected);
    }

    // The display follows the operating system's locale (French: the test runs with
    // LC_ALL=fr_FR.UTF-8), not the application's language.
    void formattedUsesTheSystemLocale()
    {
        // Checks the environment first, so a run without the French system locale fails here
        // rather than on the formatted string.
        QCOMPARE(QLocale::system().language(), QLocale::French);
        // A default-constructed QLocale captures the current default so it can be restored.
        // Setting the default to English (UK) shows that formatted() ignores the default and uses
        // the system locale's decimal comma.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Fixture f;
        f.app.session()->save(signedIn(12.5, QStringLiteral("EUR")));
        QCOMPARE(f.vm.formatted(), QStringLiteral("12,500 \u20AC"));
        QLocale::setDefault(previous);
    }

    // Without a pass, a balance up to 1 is Red, above 1 up to 3 is Orange, and above 3 is Green.
    // NaN fails every comparison and lands on Green. With a pass, minUsed above 10 overrides the
    // balance: 11 to 90 is Orange and above 90 is Green. So 50.0 with 90 used is Orange, although
    // the balance alone would give Green.
    void colorRule_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<int>("minUsed");
        QTest::addColumn<int>("expected");

        QTest::newRow("empty") << 0.0 << false << 0 << int(BalanceVM::Red);
        QTest::newRow("negative") << -4.0 << false << 0 << int(BalanceVM::Red);
        QTest::newRow("exactly 1") << 1.0 << false << 0 << int(BalanceVM::Red);
        QTest::newRow("just over 1") << 1.001 << false << 0 << int(BalanceVM::Orange);
        QTest::newRow("exactly 3") << 3.0 << false << 0 << int(BalanceVM::Orange);
        QTest::newRow("just over 3") << 3.001 << false << 0 << int(BalanceVM::Green);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0
                                      << int(BalanceVM::Green);
        QTest::newRow("usage without pass ignored") << 0.5 << false << 50 << int(BalanceVM::Red);
        QTest::newRow("pass, 10 used: balance rule") << 0.5 << true << 10 << int(BalanceVM::Red);
        QTest::newRow("pass, 5 used: balance rule") << 0.5 << true << 5 << int(BalanceVM::Red);
        QTest::newRow("pass, 11 used") << 0.5 << true << 11 << int(BalanceVM::Orange);
        QTest::newRow("pass, 50 used") << 0.5 << true << 50 << int(BalanceVM::Orange);
        QTest::newRow("pass, 90 used") << 50.0 << true << 90 << int(BalanceVM::Orange);
        QTest::newRow("pass, 91 used") << 0.5 << true << 91 << int(BalanceVM::Green);
        QTest::newRow("pass, negative balance") << -2.0 << true << 40 << int(BalanceVM::Orange);
    }

    void colorRule()
    {
        QFETCH(double, balance);
        QFETCH(bool, pass);
        QFETCH(int, minUsed);
        QFETCH(int, expected);
        QCOMPARE(int(BalanceVM::colorFor(balance, pass, minUsed)), expected);

        // The same rule applies to a pushed update.
        Fixture f;
        f.app.session()->save(signedIn(10, QStringLiteral("EUR")));
        f.push(balance, QStringLiteral("EUR"), pass, minUsed, 0);
        QCOMPARE(int(f.vm.colorStatus()), expected);
    }

    // A balance pushed by the service reaches the view model and is written back into the
    // session; an update without a currency keeps the one already known.
    void pushedUpdateFromTheService()
    {
        ServiceDouble service;
        // The session's email is replaced with the created account, so pushEvent addressed to that
        // account reaches this client.
        const QString email = service.createAccount(
            QStringLiteral("balance"), {{QStringLiteral("balance"), 20},
                                        {QStringLiteral("currency"), QStringLiteral("GBP")}});
        Fixture f;
        ztl::SessionData data = signedIn(20, QStringLiteral("GBP"));
        data.email = email;
        f.app.session()->save(data);
        QCOMPARE(f.vm.currency(), QStringLiteral("GBP"));
        // Cleared after the initial save, so only the push's notifications are counted.
        f.changed.clear();
        f.sessionChanged.clear();

        LogCapture log;
        f.app.socket()->connectAs(email);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.socket()->state(), ztl::SocketIoClient::Connected, 10000);
        // The balance arrives as the text "0.75" and the currency as empty. The checks below
        // expect the number 0.75 and the currency still GBP.
        const QJsonObject payload{{QStringLiteral("balance"), QStringLiteral("0.75")},
                                  {QStringLiteral("currency"), QString()},
                                  {QStringLiteral("pass"), 1},
                                  {QStringLiteral("minused"), 50},
                                  {QStringLiteral("maxused"), 120}};
        // The join travels after the open frame; retry until the service has placed it.
        QDeadlineTimer deadline(ztl::test::stretched(10000));
        // pushEvent returns 0 while it has not delivered the event. The loop polls every 50 ms
        // until delivery or until the stretched deadline passes.
        while (service.pushEvent(email, QStringLiteral("update_balance"), payload) == 0
               && !deadline.hasExpired())
            QTest::qWait(50);
        QTRY_COMPARE_WITH_TIMEOUT(f.changed.size(), 1, 10000);

        QCOMPARE(f.vm.balance(), 0.75);
        QCOMPARE(f.vm.currency(), QStringLiteral("GBP"));
        QVERIFY(f.vm.pass());
        QCOMPARE(f.vm.minUsed(), 50);
        QCOMPARE(f.vm.maxUsed(), 120);
        // Orange because the pass is set and 50 used lies between 11 and 90, whatever the balance.
        QCOMPARE(f.vm.colorStatus(), BalanceVM::Orange);
        QCOMPARE(f.app.session()->data().balance, 0.75);
        QCOMPARE(f.app.session()->data().currency, QStringLiteral("GBP"));
        QCOMPARE(f.sessionChanged.size(), 1);
        // The log shows the currency as it arrived, an empty quoted string, not the kept GBP.
        QCOMPARE(log.count(QStringLiteral("ztl.balance: update_balance = 0.75 \"\" pass= true "
                                          "min/max used= 50 120")),
                 1);
        f.app.socket()->disconnectFromHost();
    }

    // Two identical pushes each notify the view model and save the session, so pushes are not
    // compared with the current values the way session saves are.
    void everyPushedUpdateNotifiesAndSaves()
    {
        Fixture f;
        f.app.session()->save(signedIn(5, QStringLiteral("EUR")));
        f.changed.clear();
        f.sessionChanged.clear();

        f.push(7, QStringLiteral("USD"), false, 0, 0);
        f.push(7, QStringLiteral("USD"), false, 0, 0);
        QCOMPARE(f.changed.size(), 2);
        QCOMPARE(f.sessionChanged.size(), 2);
        QCOMPARE(f.vm.formatted().left(1), QStringLiteral("$"));
        QCOMPARE(f.app.session()->data().currency, QStringLiteral("USD"));
        // The push changes only balance and currency in the session. The email and the other
        // fields stay.
        QCOMPARE(f.app.session()->data().email, QStringLiteral("someone@vm.test"));
    }

    // Only balance and currency decide whether a save notifies. The currency comparison is
    // case-sensitive, so "eur" after "EUR" counts as a change.
    void sessionChangesNotifyOnlyWhenBalanceOrCurrencyDiffer()
    {
        Fixture f;
        f.app.session()->save(signedIn(5, QStringLiteral("EUR")));
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.vm.balance(), 5.0);
        QCOMPARE(f.vm.colorStatus(), BalanceVM::Green);

        ztl::SessionData same = signedIn(5, QStringLiteral("EUR"));
        same.displayName = QStringLiteral("Renamed");
        f.app.session()->save(same);
        QCOMPARE(f.changed.size(), 1);

        f.app.session()->save(signedIn(5, QStringLiteral("eur")));
        QCOMPARE(f.changed.size(), 2);
        f.app.session()->save(signedIn(2, QStringLiteral("eur")));
        QCOMPARE(f.changed.size(), 3);
        QCOMPARE(f.vm.colorStatus(), BalanceVM::Orange);
    }

    // The view model starts from a pushed state with a pass and usage figures, so that the test
    // shows that clearing the session resets every field.
    void signOutResetsEverything()
    {
        Fixture f;
        f.app.session()->save(signedIn(5, QStringLiteral("EUR")));
        f.push(0.5, QStringLiteral("EUR"), true, 50, 60);
        f.changed.clear();

        f.app.session()->clear();
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.vm.balance(), 0.0);
        QCOMPARE(f.vm.currency(), QString());
        QVERIFY(!f.vm.pass());
        QCOMPARE(f.vm.minUsed(), 0);
        QCOMPARE(f.vm.maxUsed(), 0);
        // Green, although the table gives Red for colorFor(0, false, 0), so the signed-out colour
        // is not derived from the cleared values.
        QCOMPARE(f.vm.colorStatus(), BalanceVM::Green);

        // Signed out already: no session ends, nothing changes.
        f.app.session()->clear();
        QCOMPARE(f.changed.size(), 1);
    }
};

// Runs without a GUI application object. The moc include is needed because the Q_OBJECT test class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestBalanceVM)
#include "tst_balancevm.moc"
