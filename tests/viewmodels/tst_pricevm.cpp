/*
 * Exercises PriceVM's lookup of a typed phone number's tariff against a ServiceDouble. The Fixture
 * signs an account in, shortens the view model's debounce, and counts answers by watching each
 * changed signal for loading falling from true to false. keysAsked reads the country keys back
 * from the request bodies the double recorded. Tests type queries with setQuery and check several
 * things: which keys were sent, the country, prices, pass and flag that were shown, and how
 * erasing, failures, late replies and sign-out leave the result.
 */
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/PriceVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using ztl::PriceVM;

namespace {

const char* const script = "get_prices.php";
// The rest before a lookup, shortened from the program's 600 ms where the pace is not the point,
// and a wait long enough for a lookup that should not happen to have happened.
constexpr int kDebounceMs = 50;
constexpr int kQuietMs = 250;

} // namespace

class TestPriceVM : public QObject
{
    Q_OBJECT

private:
    // email is initialized from service, so service must be declared first.
    struct Fixture
    {
        ztl::App app;
        PriceVM& vm = *app.price();
        ServiceDouble service;
        QString email = service.createAccount(QStringLiteral("price"));
        QSignalSpy changed{&vm, &PriceVM::changed};
        int answers = 0; // times `loading` went back to false
        // Read during member initialization, before the constructor body shortens the debounce, so
        // it holds the program's own value.
        const int programDebounceMs = vm.debounceMs();

        Fixture()
        {
            // Shortened so that most tests do not wait out the full debounce. The typing test puts
            // the original back.
            vm.setDebounceMs(kDebounceMs);
            ztl::SessionData data;
            data.email = email;
            data.password = QStringLiteral("pw-price");
            app.session()->save(data);
            // wasLoading is the loading state seen at the previous changed signal. A signal where
            // loading has gone from true to false counts as one answer, so emissions that do not
            // end a lookup are not counted.
            QObject::connect(&vm, &PriceVM::changed, &vm, [this, wasLoading = false]() mutable {
                if (wasLoading && !vm.loading())
                    ++answers;
                wasLoading = vm.loading();
            });
        }

        void waitForReplies() { QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000); }

        // The country keys of the tariff requests made for the account, oldest first, as sent.
        QStringList keysAsked()
        {
            QStringList keys;
            // Bodies are form-encoded. Pairs are split on '&', and the text after "codePays=" (9
            // characters) is kept undecoded, so "33+FR" is compared as sent.
            const QJsonArray requests = service.requests(email, QLatin1String(script));
            for (const QJsonValue& request : requests) {
                const QString body = request.toObject().value(QStringLiteral("body")).toString();
                for (const QString& pair : body.split(QLatin1Char('&'))) {
                    if (pair.startsWith(QLatin1String("codePays=")))
                        keys << pair.mid(9);
                }
            }
            return keys;
        }

        // Types a number and waits for its answer.
        void lookUp(const QString& number)
        {
            // Waits for exactly one more answer. It is used only where a request is expected; a
            // query that sends nothing would time out here.
            const int before = answers;
            vm.setQuery(number);
            QTRY_COMPARE_WITH_TIMEOUT(answers, before + 1, 10000);
        }
    };

private Q_SLOTS:
    // Typing a French number digit by digit: the key appears at +336 and one request goes out,
    // 600 ms after the last keystroke.
    void typingSendsOneRequestAfterTheLastKeystroke()
    {
        Fixture f;
        // Confirms the program's own debounce is 600 ms, then restores it for this test.
        QCOMPARE(f.programDebounceMs, 600);
        f.vm.setDebounceMs(f.programDebounceMs);
        const QStringList typed{QStringLiteral("+3"), QStringLiteral("+33"), QStringLiteral("+336"),
                                QStringLiteral("+3361"), QStringLiteral("+33612")};
        QElapsedTimer sinceLastKey;
        for (const QString& text : typed) {
            sinceLastKey.start();
            f.vm.setQuery(text);
            // 150 ms between keystrokes is under the debounce, so each keystroke restarts the wait
            // and nothing is sent.
            QTest::qWait(150);
            QVERIFY(!f.vm.loading());
        }
        QCOMPARE(f.changed.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f.changed.isEmpty(), 5000); // the request goes out
        // 570 ms is 95 % of 600 ms.
        QVERIFY(sinceLastKey.elapsed() >= 570); // a coarse timer may fire up to 5 % early
        QTRY_COMPARE_WITH_TIMEOUT(f.answers, 1, 10000);
        QVERIFY(f.vm.hasResult());

        // Only the final number was looked up. France, its prices, the pass and the flag are the
        // double's answer for that key.
        QCOMPARE(f.keysAsked(), QStringList{QStringLiteral("33+FR")});
        QCOMPARE(f.vm.country(), QStringLiteral("France"));
        QCOMPARE(f.vm.priceCall(), QStringLiteral("0.019"));
        QCOMPARE(f.vm.priceSms(), QStringLiteral("0.090"));
        QVERIFY(f.vm.passEnabled());
        QCOMPARE(f.vm.passPrice(), QStringLiteral("4.99"));
        QCOMPARE(f.vm.flagAlpha2(), QStringLiteral("FR"));
    }

    // More digits of an answered country ask nothing; another country asks once, and the
    // answer is announced after the new values are in place, the old ones showing meanwhile.
    void answeredCountryIsNotAskedAgain()
    {
        Fixture f;
        LogCapture log;
        f.lookUp(QStringLiteral("+33 6 12"));
        QVERIFY(f.vm.hasResult());
        QCOMPARE(log.count(QStringLiteral("ztl.price: \"33+FR\" → \"France\" call= \"0.019\" "
                                          "sms= \"0.090\" pass= true")),
                 1);

        // Longer numbers of the answered country send nothing and raise no loading.
        f.vm.setQuery(QStringLiteral("+33 6 12 34"));
        f.vm.setQuery(QStringLiteral("+33 6 12 34 56"));
        QTest::qWait(kQuietMs);
        QVERIFY(!f.vm.loading());

        QList<bool> shown;
        QStringList countries;
        // Records what is shown at each changed signal while the new country is looked up.
        connect(&f.vm, &PriceVM::changed, this, [&] {
            shown << f.vm.hasResult();
            countries << f.vm.country();
        });
        f.vm.setQuery(QStringLiteral("+44 7"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.country(), QStringLiteral("United Kingdom"), 10000);
        // The result never disappears during the lookup. The first emission, as loading rises,
        // still shows France; the last shows the UK.
        QVERIFY(!shown.contains(false));
        QCOMPARE(countries.last(), QStringLiteral("United Kingdom"));
        QCOMPARE(countries.first(), QStringLiteral("France"));
        QCOMPARE(f.vm.flagAlpha2(), QStringLiteral("GB"));
        QCOMPARE(f.keysAsked(),
                 (QStringList{QStringLiteral("33+FR"), QStringLiteral("44+GB")}));
    }

    void erasingClearsTheResult()
    {
        Fixture f;
        f.lookUp(QStringLiteral("+33 6"));
        f.changed.clear();

        // Erasing clears at once, without waiting for the debounce: one signal, every field empty,
        // loading down.
        f.vm.setQuery(QString());
        QCOMPARE(f.changed.size(), 1);
        QVERIFY(!f.vm.hasResult());
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.vm.country(), QString());
        QCOMPARE(f.vm.priceCall(), QString());
        QCOMPARE(f.vm.priceSms(), QString());
        QCOMPARE(f.vm.passPrice(), QString());
        QCOMPARE(f.vm.flagAlpha2(), QString());
        QVERIFY(!f.vm.passEnabled());

        // Neither a repeated empty query nor a number without a leading + emits right away, so the
        // count stays at 1.
        f.vm.setQuery(QString());
        f.vm.setQuery(QStringLiteral("06 12 34 56 78"));
        QCOMPARE(f.changed.size(), 1);

        // The answered key was forgotten, so the same country is asked again.
        f.lookUp(QStringLiteral("+33 6"));
        QCOMPARE(f.keysAsked().size(), 2);
    }

    void replyParsing_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("texts"); // country, call, sms, pass price, flag
        QTest::addColumn<bool>("passEnabled");

        // Numbers print in shortest form (0.05, 4.5) and text is kept. The flag filename is
        // trimmed and its .png extension dropped; " fr.PNG " becomes "FR".
        QTest::newRow("numbers, flag with spaces and upper-case extension")
            << QJsonObject{{"countryName", "France"}, {"price", 0.05}, {"sms", "0.090"},
                           {"pass_is_enabled", 1}, {"pass_price", 4.5}, {"filename", " fr.PNG "}}
            << QStringList{"France", "0.05", "0.090", "4.5", "FR"} << true;
        // An empty countryName falls back to country_name. Price text is kept as sent. Any
        // extension other than png stays, and the whole name is upper-cased, giving "GB.SVG". The
        // text "1" enables the pass.
        QTest::newRow("second name key, other extension kept, pass as text")
            << QJsonObject{{"countryName", ""}, {"country_name", "Royaume-Uni"}, {"price", "0,02 €"},
                           {"pass_is_enabled", "1"}, {"filename", "gb.svg"}}
            << QStringList{"Royaume-Uni", "0,02 €", "", "", "GB.SVG"} << true;
        // Only 1 and "1" enable the pass. 0, "0", true, "yes" and 2 all leave it off.
        QTest::newRow("pass number 0") << QJsonObject{{"pass_is_enabled", 0}}
                                       << QStringList{"", "", "", "", ""} << false;
        QTest::newRow("pass text 0") << QJsonObject{{"pass_is_enabled", "0"}}
                                     << QStringList{"", "", "", "", ""} << false;
        QTest::newRow("pass true") << QJsonObject{{"pass_is_enabled", true}}
                                   << QStringList{"", "", "", "", ""} << false;
        QTest::newRow("pass yes") << QJsonObject{{"pass_is_enabled", "yes"}}
                                  << QStringList{"", "", "", "", ""} << false;
        QTest::newRow("pass 2") << QJsonObject{{"pass_is_enabled", 2}}
                                << QStringList{"", "", "", "", ""} << false;
    }

    void replyParsing()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, texts);
        QFETCH(bool, passEnabled);
        Fixture f;
        f.service.force(f.email, QLatin1String(script), {{QStringLiteral("json"), reply}});
        f.lookUp(QStringLiteral("+33 6"));
        // A reply with empty fields still counts as a result.
        QVERIFY(f.vm.hasResult());
        QCOMPARE((QStringList{f.vm.country(), f.vm.priceCall(), f.vm.priceSms(), f.vm.passPrice(),
                              f.vm.flagAlpha2()}),
                 texts);
        QCOMPARE(f.vm.passEnabled(), passEnabled);
    }

    // A failed lookup hides the line but keeps the values; the same country is asked again.
    void failureHidesTheResult()
    {
        Fixture f;
        f.lookUp(QStringLiteral("+33 6"));
        LogCapture log;
        // The double fails lookups of +500 numbers with status "ko" and the message "Unknown
        // destination".
        f.lookUp(QStringLiteral("+500 1"));
        QVERIFY(!f.vm.hasResult());
        QCOMPARE(f.vm.country(), QStringLiteral("France"));
        QCOMPARE(f.vm.priceCall(), QStringLiteral("0.019"));
        QCOMPARE(log.count(QStringLiteral("ztl.price: lookup failed: \"ko\" \"Unknown destination\"")), 1);

        // The failed key was not remembered, so more digits of the same country ask for 500+FK
        // again.
        f.lookUp(QStringLiteral("+500 12"));
        QCOMPARE(f.keysAsked(),
                 (QStringList{QStringLiteral("33+FR"), QStringLiteral("500+FK"), QStringLiteral("500+FK")}));
    }

    // A late answer for a country the number no longer belongs to is not shown.
    void lateAnswerForAnOlderCountryIsDropped()
    {
        Fixture f;
        // times 1 holds only the first request for 4 s; the British request is answered at once.
        f.service.force(f.email, QLatin1String(script),
                        {{QStringLiteral("delayMs"), 4000}, {QStringLiteral("times"), 1}});
        LogCapture log;
        f.vm.setQuery(QStringLiteral("+33 6"));
        // loading going up shows that the French request has been sent.
        QTRY_VERIFY_WITH_TIMEOUT(f.vm.loading(), 5000);
        f.vm.setQuery(QStringLiteral("+44 7"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.country(), QStringLiteral("United Kingdom"), 10000);
        // The French request still out is no lookup of this number.
        QVERIFY(!f.vm.loading());

        // The French reply arrives after the British one. It is logged as no longer current and
        // leaves the UK result shown.
        f.waitForReplies();
        QVERIFY(!f.vm.loading());
        QVERIFY(f.vm.hasResult());
        QCOMPARE(f.vm.country(), QStringLiteral("United Kingdom"));
        QCOMPARE(f.vm.flagAlpha2(), QStringLiteral("GB"));
        QCOMPARE(log.count(QStringLiteral("ztl.price: reply for \"33+FR\" no longer current, dropped")), 1);

        // The British answer is still the one on record.
        f.vm.setQuery(QStringLiteral("+44 7911"));
        QTest::qWait(kQuietMs);
        QCOMPARE(f.keysAsked().size(), 2);
    }

    void lateAnswerAfterErasingIsDropped()
    {
        Fixture f;
        // The 800 ms delay keeps the French reply out until after the query has been erased.
        f.service.force(f.email, QLatin1String(script), {{QStringLiteral("delayMs"), 800}});
        f.vm.setQuery(QStringLiteral("+33 6"));
        QTRY_VERIFY_WITH_TIMEOUT(f.vm.loading(), 5000);
        f.vm.setQuery(QString());
        QVERIFY(!f.vm.loading());
        f.waitForReplies();
        QVERIFY(!f.vm.hasResult());
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.vm.country(), QString());
    }

    void signOutResetsAndStopsAsking()
    {
        Fixture f;
        f.lookUp(QStringLiteral("+33 6"));
        // The British query is still inside its debounce when the session is cleared.
        f.vm.setQuery(QStringLiteral("+44 7"));
        f.changed.clear();

        f.app.session()->clear();
        QCOMPARE(f.changed.size(), 1);
        QVERIFY(!f.vm.hasResult());
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.vm.country(), QString());
        QCOMPARE(f.vm.flagAlpha2(), QString());

        // After sign-out, neither the new query nor the British one pending at the clear is sent.
        // Only the French key was ever asked.
        f.vm.setQuery(QStringLiteral("+49 1"));
        QTest::qWait(kQuietMs);
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.app.api()->inFlightCount(), 0);
        QCOMPARE(f.keysAsked(), QStringList{QStringLiteral("33+FR")});
    }

    // The last user's lookup still out holds nothing of the next user's: their spinner stops
    // with their own answer.
    void theNextUsersLookupEndsWithItsOwnAnswer()
    {
        Fixture f;
        // The earlier user's French request is held for 4 s, long past the next user's sign-in.
        f.service.force(f.email, QLatin1String(script),
                        {{QStringLiteral("delayMs"), 4000}, {QStringLiteral("times"), 1}});
        f.vm.setQuery(QStringLiteral("+33 6"));
        QTRY_VERIFY_WITH_TIMEOUT(f.vm.loading(), 5000);
        f.app.session()->clear();
        ztl::SessionData next;
        next.email = f.service.createAccount(QStringLiteral("price"));
        next.password = QStringLiteral("pw-price");
        f.app.session()->save(next);

        f.vm.setQuery(QStringLiteral("+44 7"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.country(), QStringLiteral("United Kingdom"), 10000);
        // The British answer ends the next user's loading, while the French request is still in
        // flight.
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.app.api()->inFlightCount(), 1);
        f.waitForReplies();
        // The French reply, arriving last, does not replace the next user's result.
        QCOMPARE(f.vm.country(), QStringLiteral("United Kingdom"));
    }

    // Clearing says so once when it takes a result away, and nothing when there is none.
    void clearNotifiesWhatItTakesAway()
    {
        Fixture f;
        f.lookUp(QStringLiteral("+33 6"));
        f.changed.clear();
        // The second clear finds no result and emits nothing.
        f.vm.clear();
        f.vm.clear();
        QCOMPARE(f.changed.size(), 1);
        QVERIFY(!f.vm.hasResult());
        QCOMPARE(f.vm.country(), QString());
    }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPriceVM)
#include "tst_pricevm.moc"
