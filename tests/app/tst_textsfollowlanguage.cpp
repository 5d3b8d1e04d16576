// A change of language reaches every text a view model holds for the window, through the
// program's own wiring: each is made again in the new language and announced, so the page
// showing it changes with the rest of the window.
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "tests/support/DesktopSink.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/SignUpVM.h"
#include "viewmodels/BuyCreditVM.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/HistoryVM.h"
#include "viewmodels/LoyaltyVM.h"
#include "viewmodels/SettingsVM.h"
#include "viewmodels/SmsVM.h"
#include "viewmodels/SupportController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One text of one view model, and what puts a text there.
struct Row
{
    const char* member;   // the view model, as App names it for the window
    const char* property; // the text
    std::function<void(ztl::App&)> provoke;
};

} // namespace

class TestTextsFollowLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every request fails (the test runs where the service cannot be reached), and each
    // failure, refusal or notice is a text in the window's language.
    void everyViewModelText()
    {
        QSettings().clear();
        // A contacts cache cut short, so the contacts page has something to tell.
        QFile cache(ztl::ContactsModel::cacheFilePath());
        QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write("[{\"email\":\"\",\"name\":\"Ann\",\"phones\":[\"0611111111\"]},{\"na");
        cache.close();

        ztl::App app;
        app.i18n()->setLanguage(QStringLiteral("en"));
        ztl::SessionData session;
        session.email = QStringLiteral("words@language.test");
        session.password = QStringLiteral("pw-words");
        session.sipUsername = QStringLiteral("1000");
        session.sipDomain = QStringLiteral("rig.test");
        app.session()->save(session);

        const QList<Row> rows{
            {"auth", "errorMessage",
             [](ztl::App& a) { a.signUp()->startSignUp(QStringLiteral("new@language.test"), QStringLiteral("pw-new")); }},
            {"sms", "lastError", [](ztl::App& a) { a.sms()->reload(); }},
            {"buyCredit", "lastError", [](ztl::App& a) { a.buyCredit()->requestCreditUrl(); }},
            {"airtime", "lastError",
             [](ztl::App& a) { a.airtime()->lookup(QStringLiteral("+33612345678")); }},
            {"history", "lastError", [](ztl::App& a) { a.history()->loadCalls(); }},
            {"loyalty", "lastError", [](ztl::App& a) { a.loyalty()->loadInfo(); }},
            {"loyalty", "referralResult",
             [](ztl::App& a) { a.loyalty()->submitReferral(QStringLiteral("sponsor@language.test")); }},
            {"settings", "callerIdMessage",
             [](ztl::App& a) { a.settings()->requestCallerIdChange(QStringLiteral("+33612345678")); }},
            {"settings", "deleteResult", [](ztl::App& a) { a.settings()->deleteAccount(); }},
            {"contacts", "lastError",
             [](ztl::App& a) { a.contacts()->addContact(QString(), {}, QString()); }},
            {"contacts", "cacheNotice", [](ztl::App&) {}},
            {"support", "lastError",
             [](ztl::App& a) {
                 // Folders in the way of every name the bundle could take in the next minute.
                 const QDateTime now = QDateTime::currentDateTimeUtc();
                 for (int s = 0; s < 60; ++s)
                     QDir(ztl::logsDirectory())
                         .mkpath(QStringLiteral("support-bundle-%1.txt")
                                     .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
                 DesktopSink desktop;
                 a.support()->composeSupportEmail();
             }},
        };

        const auto name = [](const Row& row) {
            return QStringLiteral("%1.%2").arg(QLatin1String(row.member), QLatin1String(row.property));
        };
        const auto text = [&app](const Row& row) {
            return app.property(row.member).value<QObject*>()->property(row.property).toString();
        };
        for (const Row& row : rows)
            row.provoke(app);
        const auto waiting = [&] {
            QStringList empty;
            for (const Row& row : rows) {
                if (text(row).isEmpty())
                    empty << name(row);
            }
            return empty;
        };
        QVERIFY2(ztl::test::waitFor([&] { return waiting().isEmpty(); }, 30000),
                 qPrintable(QStringLiteral("no text yet: ") + waiting().join(u", ")));

        QStringList english;
        std::vector<std::unique_ptr<QSignalSpy>> announced;
        for (const Row& row : rows) {
            english << text(row);
            QObject* model = app.property(row.member).value<QObject*>();
            const QMetaObject* meta = model->metaObject();
            const QMetaProperty property = meta->property(meta->indexOfProperty(row.property));
            announced.push_back(std::make_unique<QSignalSpy>(model, property.notifySignal()));
        }

        app.i18n()->setLanguage(QStringLiteral("fr"));
        QStringList unchanged;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (text(rows[i]) == english[i] || announced[size_t(i)]->isEmpty())
                unchanged << QStringLiteral("%1 (%2 notices): %3")
                                 .arg(name(rows[i]))
                                 .arg(announced[size_t(i)]->size())
                                 .arg(text(rows[i]));
        }
        QVERIFY2(unchanged.isEmpty(),
                 qPrintable(QStringLiteral("not in French: ") + unchanged.join(QStringLiteral("; "))));

        app.i18n()->setLanguage(QStringLiteral("en"));
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(name(rows[i]) + QLatin1Char(' ') + text(rows[i]),
                     name(rows[i]) + QLatin1Char(' ') + english[i]);
    }
};

QTEST_MAIN(TestTextsFollowLanguage)
#include "tst_textsfollowlanguage.moc"
