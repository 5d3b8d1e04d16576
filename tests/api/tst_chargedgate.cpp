#include "api/ChargedGate.h"
#include "api/HeldSendsFile.h"

#include "tests/support/FileMode.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ztl::ChargedGate;
using ztl::ChargeKind;
using ztl::SentCharge;

namespace {

const QString kAccount = QStringLiteral("held@example.test");

// Sends a charge of the account through the gate and answers it with an unknown outcome: its
// number is held.
void holdUnknown(ChargedGate& gate, const QString& number, ChargeKind kind = ChargeKind::TopUp,
                 const QString& account = kAccount)
{
    const ztl::Charge charge{account, kind, number, 0};
    QVERIFY(gate.admit(charge, {}));
    ztl::ZtlResult result;
    result.error = QLatin1String(ztl::kOutcomeUnknown);
    gate.watch(charge, {})(result);
}

} // namespace

class TestChargedGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A held number is known in every way it is written, by the numbering plans' rules, with
    // the account's region (its caller ID's country) for numbers written without a country
    // code; other numbers go out.
    void aHeldNumberIsKnownHoweverItIsWritten_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("same");
        const auto row = [](const char* name, const char* held, const char* region,
                            const char* typed, bool same) {
            QTest::newRow(name) << QString::fromUtf8(held) << QString::fromUtf8(region)
                                << QString::fromUtf8(typed) << same;
        };
        row("(0) after +33", "+33 6 12 34 56 78", "", "+33 (0)6 12 34 56 78", true);
        row("(0) after +44", "+447700900123", "", "+44 (0)7700 900123", true);
        row("dots, trunk 0", "+33612345678", "", "06.12.34.56.78", true);
        row("dashes, trunk 0", "+33612345678", "", "06-12-34-56-78", true);
        row("00 for +", "+33612345678", "", "0033 6 12 34 56 78", true);
        row("+00", "+33612345678", "", "+00 33 6 12 34 56 78", true);
        row("national held, + typed", "06 12 34 56 78", "FR", "+33 6 12 34 56 78", true);
        row("trunk 0 dropped", "06 12 34 56 78", "FR", "6 12 34 56 78", true);
        row("national in the region", "+447700900123", "GB", "07700 900123", true);
        row("+1 with its trunk 1", "+1 (555) 010-9999", "", "1-555-010-9999", true);
        row("+1 national", "+1 (555) 010-9999", "US", "555.010.9999", true);
        row("+1 dialled with 011", "+33612345678", "US", "011 33 6 12 34 56 78", true);
        row("+225 national, its 0 kept", "+225 07 07 12 34 56", "", "07 07 12 34 56", true);
        row("+225 national in CI", "+225 07 07 12 34 56", "CI", "0707123456", true);
        row("+225 of before 2021", "+225 07 07 12 34 56", "", "+225 07 12 34 56", true);
        row("another last digit", "+33612345678", "", "+33 6 12 34 56 79", false);
        row("another country code", "+33612345678", "", "+32 6 12 34 56 78", false);
        row("digits turned round", "+33612345678", "FR", "06 12 34 56 87", false);
        row("+225 another prefix", "+225 07 07 12 34 56", "", "+225 01 07 12 34 56", false);
        row("+1 and +7", "+1 555 010 9999", "", "+7 555 010 9999", false);
        row("a short code", "+33612345678", "", "5678", false);
        // Dialled from the account's region, a national number is of that region.
        row("a French national form in GB", "+33612345678", "GB", "06 12 34 56 78", false);
    }
    void aHeldNumberIsKnownHoweverItIsWritten()
    {
        QFETCH(QString, held);
        QFETCH(QString, region);
        QFETCH(QString, typed);
        QFETCH(bool, same);
        ChargedGate gate(nullptr);
        gate.setResident(kAccount, region);
        holdUnknown(gate, held);
        QCOMPARE(gate.heldFor(kAccount, typed).id != 0, same);
        QCOMPARE(gate.admit({kAccount, ChargeKind::Sms, typed, 0}, {}), !same);
    }

    // The signed-in account's held sends are on disk (0600) and held again by the next run for
    // a week, until the user sends over one; another account's are not written there.
    void aHeldSendOutlivesTheProgramForAWeek()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held-sends.json"));
        {
            ChargedGate gate(nullptr);
            gate.keepIn(path);
            gate.setResident(kAccount, QString());
            holdUnknown(gate, QStringLiteral("+33612345678"));
            holdUnknown(gate, QStringLiteral("+221 77 123 45 67"), ChargeKind::Sms);
            holdUnknown(gate, QStringLiteral("+447700900123"), ChargeKind::TopUp,
                        QStringLiteral("other@example.test"));
        }
        QCOMPARE(octalMode(path), QStringLiteral("600"));
        SentCharge sms;
        {
            ChargedGate next(nullptr);
            next.keepIn(path);
            next.setResident(kAccount, QStringLiteral("FR"));
            QVERIFY(next.heldFor(kAccount, QStringLiteral("06 12 34 56 78")).id != 0);
            sms = next.heldFor(kAccount, QStringLiteral("00221771234567"));
            QCOMPARE(sms.kind, ChargeKind::Sms);
            QCOMPARE(sms.number, QStringLiteral("+221 77 123 45 67"));
            QVERIFY(qAbs(sms.sentAt.secsTo(QDateTime::currentDateTime())) < 60);
            QCOMPARE(next.heldFor(QStringLiteral("other@example.test"),
                                  QStringLiteral("+447700900123")).id, quint64(0));
            // Sent over: released on disk too.
            QVERIFY(next.admit({kAccount, ChargeKind::Sms, QStringLiteral("+221771234567"), sms.id},
                               {}));
        }
        ChargedGate third(nullptr);
        third.keepIn(path);
        QCOMPARE(third.heldFor(kAccount, QStringLiteral("+221771234567")).id, quint64(0));
        QVERIFY(third.heldFor(kAccount, QStringLiteral("+33612345678")).id != 0);

        // A send of eight days ago holds nothing any more; one of six days still does.
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(ztl::HeldSendsFile::write(
            path, kAccount,
            {{0, ChargeKind::TopUp, QStringLiteral("+33611111111"), now.addDays(-8)},
             {0, ChargeKind::TopUp, QStringLiteral("+33622222222"), now.addDays(-6)}},
            nullptr));
        ChargedGate later(nullptr);
        later.keepIn(path);
        QCOMPARE(later.heldFor(kAccount, QStringLiteral("+33611111111")).id, quint64(0));
        QVERIFY(later.heldFor(kAccount, QStringLiteral("+33622222222")).id != 0);
    }

    // What is held for an account that is not the signed-in one (it signed out and its local
    // data was wiped) stays in memory only, and goes back to the disk when it signs in again.
    void onlyTheSignedInAccountsSendsAreOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held-sends.json"));
        ChargedGate gate(nullptr);
        gate.keepIn(path);
        gate.setResident(QString(), QString());
        holdUnknown(gate, QStringLiteral("+33612345678"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(gate.heldFor(kAccount, QStringLiteral("+33612345678")).id != 0);
        gate.setResident(kAccount, QString());
        QCOMPARE(ztl::HeldSendsFile::read(path).sends.size(), 1);
    }

    // A damaged file is said in the log and costs only what could not be read of it.
    void aDamagedFileIsSaidAndReadAsFarAsItGoes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("held"); // a number still held, or empty
        QTest::newRow("not JSON") << QByteArray("{\"account\":\"held@exa") << QString();
        QTest::newRow("binary") << QByteArray("\x00\xff\x13", 3) << QString();
        QTest::newRow("no sends") << QByteArray("{\"account\":\"held@example.test\"}") << QString();
        QTest::newRow("one unreadable send")
            << QByteArray("{\"account\":\"held@example.test\",\"sends\":["
                          "{\"kind\":\"airtime\",\"number\":\"+33611111111\",\"sentAt\":\"x\"},"
                          "{\"kind\":\"top-up\",\"number\":\"+33622222222\",\"sentAt\":\"")
                   + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8()
                   + "\"}]}"
            << QStringLiteral("+33622222222");
    }
    void aDamagedFileIsSaidAndReadAsFarAsItGoes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, held);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held-sends.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        LogCapture log;
        ChargedGate gate(nullptr);
        gate.keepIn(path);
        QCOMPARE(log.count(QStringLiteral("damaged held sends file")), 1);
        QCOMPARE(gate.heldFor(kAccount, QStringLiteral("+33611111111")).id, quint64(0));
        if (!held.isEmpty())
            QVERIFY(gate.heldFor(kAccount, held).id != 0);
    }
};

QTEST_GUILESS_MAIN(TestChargedGate)
#include "tst_chargedgate.moc"
