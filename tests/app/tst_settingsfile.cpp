#include "api/ZtlSession.h"
#include "app/I18nController.h"

#include "tests/support/LogCapture.h"
#include "tests/support/StoredSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

using ztl::SessionData;
using ztl::ZtlSession;

using ztl::test::fileContent;

// A settings file damaged while the program runs is not written over by what the program could
// read of it: every write is left out, the one at the end of the program's settings objects
// too, so that the next start finds the damage and says so, where it found a sound file without
// the session and said nothing. What changed lasts until the program ends.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
        QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    }

    void leavesADamagedFileAsItIs_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("write");
        const QByteArray random = ztl::test::noise(300);
        QTest::newRow("random bytes, a balance saved") << random << "balance";
        QTest::newRow("random bytes, the language changed") << random << "language";
        QTest::newRow("random bytes, signed out") << random << "sign-out";
        QTest::newRow("random bytes, the device's id made") << random << "device";
        // As a crash leaves a file on some file systems.
        QTest::newRow("zeroed, a balance saved") << QByteArray(64, '\0') << "balance";
        QTest::newRow("another encoding, a balance saved")
            << QByteArray("[general]\nlanguage=fran\xe7\x61is\n") << "balance";
    }

    void leavesADamagedFileAsItIs()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QString, write);
        const QString path = QSettings().fileName();
        QFile::remove(path);
        ZtlSession session;
        session.save(ztl::test::sampleSession());
        QVERIFY(fileContent(path).contains("anna@zentaloop.test"));

        QVERIFY(ztl::test::putFile(path, damage));
        LogCapture log;
        if (write == QLatin1String("balance")) {
            SessionData record = session.data();
            record.balance = 3.5;
            session.save(record);
            QCOMPARE(session.data().balance, 3.5);
        } else if (write == QLatin1String("language")) {
            ztl::I18nController i18n;
            i18n.setLanguage(QStringLiteral("fr"));
            QCOMPARE(i18n.language(), QStringLiteral("fr"));
        } else if (write == QLatin1String("sign-out")) {
            session.clear();
        } else {
            QVERIFY(!ZtlSession().deviceId().isEmpty());
        }
        QCOMPARE(fileContent(path), damage);
        notSaved += log.count(QStringLiteral("settings not saved: the settings file %1").arg(path));

        // The next start says what it cannot read.
        ZtlSession next;
        next.load();
        QVERIFY(!next.isAuthenticated());
        QVERIFY2(log.count(QStringLiteral("no stored session can be resumed: the settings file %1 "
                                          "is damaged").arg(path)) == 1,
                 qPrintable(log.lines().join(u'\n')));
    }

    // Said in the log, once however many writes are left out.
    void cleanupTestCase() { QCOMPARE(notSaved, 1); }

private:
    int notSaved = 0;
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
