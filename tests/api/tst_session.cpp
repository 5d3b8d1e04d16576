/*
 * Exercises ZtlSession, which keeps a signed-in record in QSettings with its passwords sealed
 * under a per-user key file from SecretBox, and reports through unresumed() and unresumedEmail()
 * why a stored record was not resumed at load. init empties the settings and the data folder
 * before every test, but leaves the key file, which lives outside that folder. Most tests damage
 * the stored record, the settings file or the key file by hand, then load a fresh ZtlSession and
 * check its data, its signals and the captured log lines. main also serves as a child process that
 * loads the session and prints it, so one test can check what a separate process reads back.
 */
#include "api/SecretBox.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/FileLogger.h"

#include "tests/support/FileMode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StoredSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using ztl::SessionData;
using ztl::ZtlSession;
using ztl::test::sampleSession;

namespace {

// Maps each SessionData field to a JSON key, so whole records compare in one QCOMPARE and the
// --print-session child can print what it loaded.
QJsonObject toJson(const SessionData& d)
{
    return {{"email", d.email},           {"password", d.password},
            {"sipUsername", d.sipUsername}, {"sipPassword", d.sipPassword},
            {"sipDomain", d.sipDomain},   {"sipProxy", d.sipProxy},
            {"displayName", d.displayName}, {"callerId", d.callerId},
            {"balance", d.balance},       {"currency", d.currency}};
}

// Values as the older, salted format stored them under the salt "1f2e3d4c5b6a7988":
// "Pässw0rd+ ok" and "x"; and "sip" as stored under another salt.
const QString kSaltedPassword = QStringLiteral("YaWWFkATBBFRSRYOXA==");
const QString kSaltedX = QStringLiteral("SQ==");
const QString kSaltedSipUnderAnotherSalt = QStringLiteral("EggR");

// The path follows the organisation and application names set in main;
// clearLeavesAForeignFolderAlone blanks the organisation to get a different folder.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Writes the content through putFile, one byte "x" unless other content is given, and records a
// test failure if the write fails.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QVERIFY(ztl::test::putFile(path, content));
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every test starts with no settings and no data folder;
    // the key file is not touched here.
    void init()
    {
        QSettings().clear();
        QDir(dataFolder()).removeRecursively();
    }

    void roundTripsThroughAFreshProcess()
    {
        ZtlSession session;
        // The spy is made before save, so the single changed signal from that save is counted.
        QSignalSpy changed(&session, &ZtlSession::changed);
        session.save(sampleSession());
        QCOMPARE(changed.size(), 1);
        QVERIFY(session.isAuthenticated());

        QProcess child;
        // Starts this same binary. main sees --print-session, loads from the settings this process
        // saved and prints JSON, so the check covers what is on disk rather than what stays in
        // memory.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-session")});
        // stretched scales the 20000 ms wait; a child that does not finish in time fails the test.
        QVERIFY(child.waitForFinished(ztl::test::stretched(20000)));
        QCOMPARE(child.exitCode(), 0);
        const QJsonObject loaded = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        QCOMPARE(loaded, toJson(sampleSession()));
    }

    void loadsNothingAsAnEmptyRecord()
    {
        ZtlSession session;
        // Only a SIP user name and a balance are set, which is not enough for isAuthenticated; the
        // authenticated property agrees with it.
        SessionData half;
        half.sipUsername = QStringLiteral("1000");
        half.balance = 3;
        session.save(half);
        QVERIFY(!session.isAuthenticated());
        QVERIFY(!session.property("authenticated").toBool());

        // Once the settings are emptied, load still emits changed once and resets the in-memory
        // half record to a default SessionData.
        QSettings().clear();
        QSignalSpy changed(&session, &ZtlSession::changed);
        session.load();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(toJson(session.data()), toJson(SessionData()));
    }

    // Secrets are sealed under a key only the user can read, kept outside the data folder
    // that sign-out wipes; the settings file never holds them in the clear.
    void storesSecretsSealed()
    {
        ZtlSession session;
        session.save(sampleSession());
        // A second save, made with the key file already present, must still store the sealed form.
        session.save(sampleSession());

        QSettings settings;
        // sync flushes pending writes to the file, so the raw bytes read below are current.
        settings.sync();
        const QString stored = settings.value(QStringLiteral("session/password")).toString();
        QVERIFY(stored.startsWith(QLatin1String("ztlgcm1:")));
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The raw file is searched for each password as UTF-8, as Base64 and as percent-encoded
        // text, so none of these forms may appear.
        for (const QString& secret : {sampleSession().password, sampleSession().sipPassword}) {
            QVERIFY(!text.contains(secret.toUtf8()));
            QVERIFY(!text.contains(secret.toUtf8().toBase64()));
            QVERIFY(!text.contains(QUrl::toPercentEncoding(secret)));
        }
        QVERIFY(!text.contains("sip-s3cret"));
        // An empty secret comes back empty instead of being sealed.
        QCOMPARE(ZtlSession().protectSecret(QString()), QString());

        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();
        QVERIFY(QFile::exists(keyFile));
        QCOMPARE(QFile(keyFile).size(), 32);
        // The user bits are masked off because they mirror whichever class applies to the running
        // user. What remains must be exactly owner read and write, with no group or other bits.
        const auto permissions = QFile::permissions(keyFile)
                                 & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                     | QFileDevice::ExeUser);
        QCOMPARE(permissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!QDir::cleanPath(keyFile).startsWith(QDir::cleanPath(dataFolder()) + '/'));
    }

    // A stored password that cannot be opened is not resumed (a session without it would look
    // signed in and work nowhere): signed out, the e-mail kept for the sign-in, the reason in
    // the log without the secret, and the stored record left for a key file put back.
    void damagedSecretsAreNotResumed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reason");
        // The reasons that name the key file are built from its real path, as the log prints it.
        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();
        QTest::newRow("one ciphertext bit flipped")
            << "flip" << "session/password"
            << QStringLiteral("it does not open with the key file %1").arg(keyFile);
        QTest::newRow("tag cut off") << "truncate" << "session/sipPassword"
                                     << "the sealed value is damaged";
        QTest::newRow("not Base64") << "garbage" << "session/password"
                                    << "the sealed value is damaged";
        QTest::newRow("sealed under another key")
            << "rekey" << "session/password"
            << QStringLiteral("it does not open with the key file %1").arg(keyFile);
        QTest::newRow("key file gone") << "nokey" << "session/password"
                                       << QStringLiteral("the key file %1 is missing").arg(keyFile);
        QTest::newRow("key file of 7 bytes")
            << "shortkey" << "session/password"
            << QStringLiteral("the key file %1 is damaged (7 bytes, not 32)").arg(keyFile);
    }

    void damagedSecretsAreNotResumed()
    {
        QFETCH(QString, damage);
        QFETCH(QString, key);
        QFETCH(QString, reason);
        ZtlSession session;
        session.save(sampleSession());
        QSettings settings;
        // Stored values are "ztlgcm1:" followed by Base64, so mid(8) and left(8) split off that
        // eight-character prefix.
        QString stored = settings.value(key).toString();
        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();
        if (damage == QLatin1String("flip")) {
            QByteArray blob = QByteArray::fromBase64(stored.mid(8).toLatin1());
            // Flips the lowest bit of decoded byte 14. The length and the Base64 form stay valid,
            // so only the check against the key can catch it.
            blob[14] = char(blob.at(14) ^ 0x01);
            stored = stored.left(8) + QString::fromLatin1(blob.toBase64());
        } else if (damage == QLatin1String("truncate")) {
            QByteArray blob = QByteArray::fromBase64(stored.mid(8).toLatin1());
            // Drops the last 16 decoded bytes; this row expects the "damaged" reason, not "does
            // not open".
            stored = stored.left(8) + QString::fromLatin1(blob.left(blob.size() - 16).toBase64());
        } else if (damage == QLatin1String("garbage")) {
            // Keeps the prefix, so the reader sees a sealed value whose body does not decode.
            stored = stored.left(8) + QStringLiteral("@@not base64@@");
        } else if (damage == QLatin1String("rekey") || damage == QLatin1String("shortkey")) {
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray other(32, '\0');
            // Eight 32-bit words fill all 32 bytes. "rekey" writes them as a whole new key, while
            // "shortkey" writes only the first 7, which the reason reports as 7 bytes, not 32.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(other.data()), 8);
            file.write(damage == QLatin1String("rekey") ? other : other.left(7));
        } else {
            // The remaining case, "nokey", removes the key file outright.
            QVERIFY(QFile::remove(keyFile));
        }
        // For the key-file cases stored is unchanged, so only the key differs from what save
        // produced.
        settings.setValue(key, stored);
        settings.sync();

        // The capture starts before the reader exists, so every line that load writes is caught.
        LogCapture log;
        ZtlSession reader;
        QSignalSpy changed(&reader, &ZtlSession::changed);
        reader.load();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!reader.isAuthenticated());
        QCOMPARE(toJson(reader.data()), toJson(SessionData()));
        // The reader reports SecretUnreadable and still keeps the stored e-mail, even though its
        // data is empty.
        QCOMPARE(reader.unresumed(), ZtlSession::Unresumed::SecretUnreadable);
        QCOMPARE(reader.unresumedEmail(), sampleSession().email);
        // The log is exactly one line: e-mail, key and reason, plus the hint about another key
        // only for the "does not open" reasons.
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("ztl.app: stored session for %1 not resumed: %2 cannot "
                                            "be opened: %3")
                                 .arg(sampleSession().email, key, reason)
                             + (reason.startsWith(QLatin1String("it does not open"))
                                    ? QStringLiteral(" (another key, or a damaged value)")
                                    : QString())});
        // Load leaves the damaged value in settings, so a key file put back can still open it.
        QCOMPARE(QSettings().value(key).toString(), stored);
    }

    // What a sign-in always stores, missing from the record (a settings file cut short, edited
    // by hand): the session is not resumed. A SIP password or proxy stored empty is no gap.
    void incompleteRecordsAreNotResumed_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no SIP user name") << QStringList{"session/sipUsername"} << QStringList()
                                          << "session/sipUsername";
        QTest::newRow("empty SIP domain") << QStringList() << QStringList{"session/sipDomain"}
                                          << "session/sipDomain";
        QTest::newRow("no password") << QStringList{"session/password"} << QStringList()
                                     << "session/password";
        QTest::newRow("no SIP password at all") << QStringList{"session/sipPassword"}
                                                << QStringList() << "session/sipPassword";
        QTest::newRow("several") << QStringList{"session/sipUsername", "session/sipPassword"}
                                 << QStringList{"session/password"}
                                 << "session/password, session/sipUsername, session/sipPassword";
        QTest::newRow("empty SIP password and proxy resume")
            << QStringList() << QStringList{"session/sipPassword", "session/sipProxy"} << "";
    }

    void incompleteRecordsAreNotResumed()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, emptied);
        QFETCH(QString, missing);
        // A temporary session saves a full record. The inner block scopes QSettings so its
        // removals and emptied values are written before the reader loads.
        ZtlSession().save(sampleSession());
        {
            QSettings settings;
            for (const QString& key : std::as_const(removed))
                settings.remove(key);
            for (const QString& key : std::as_const(emptied))
                settings.setValue(key, QString());
        }
        LogCapture log;
        ZtlSession reader;
        reader.load();
        // An empty missing marks the row where only the SIP password and proxy were emptied: that
        // record resumes, with an empty SIP password and no log line.
        if (missing.isEmpty()) {
            QVERIFY(reader.isAuthenticated());
            QCOMPARE(reader.unresumed(), ZtlSession::Unresumed::No);
            QCOMPARE(reader.data().sipPassword, QString());
            QVERIFY(log.lines().isEmpty());
            return;
        }
        QVERIFY(!reader.isAuthenticated());
        QCOMPARE(reader.unresumed(), ZtlSession::Unresumed::Incomplete);
        QCOMPARE(reader.unresumedEmail(), sampleSession().email);
        // For "several" the names come out as password, sipUsername, sipPassword, whatever order
        // the row lists them in, so the gaps are reported in the code's own fixed order.
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("ztl.app: stored session for %1 not resumed: the "
                                            "record is incomplete (no %2)")
                                 .arg(sampleSession().email, missing)});
    }

    // The settings file itself cut short after the e-mail (a full disk, a crash mid-write).
    void settingsFileCutShortIsNotResumed()
    {
        ZtlSession().save(sampleSession());
        QString path;
        {
            QSettings settings;
            // sync makes sure the file exists on disk before its name is taken.
            settings.sync();
            path = settings.fileName();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray text = file.readAll();
        // The cut keeps everything before "sipDomain=". Checking that it lies after "email="
        // ensures the e-mail survives, so unresumedEmail can still name it.
        const qsizetype cut = text.indexOf("sipDomain=");
        QVERIFY(cut > text.indexOf("email="));
        // resize on the open file truncates it in place.
        QVERIFY(file.resize(cut));
        file.close();

        ZtlSession reader;
        reader.load();
        QVERIFY(!reader.isAuthenticated());
        QCOMPARE(reader.unresumed(), ZtlSession::Unresumed::Incomplete);
        QCOMPARE(reader.unresumedEmail(), sampleSession().email);

        // The next sign-in stores a whole record, resumed at the next start.
        reader.save(sampleSession());
        ZtlSession next;
        next.load();
        QCOMPARE(toJson(next.data()), toJson(sampleSession()));
        // A resumed record leaves no unresumed e-mail behind.
        QCOMPARE(next.unresumedEmail(), QString());
    }

    // A settings file that cannot be read as one, or values of another type than a sign-in
    // stores (a list, a number): the session is not resumed, and the log says why.
    void damagedSettingsSayWhyNoSessionIsResumed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("logged"); // %1: the settings file, %2: the stored e-mail
        QTest::addColumn<bool>("resumed");
        QTest::newRow("random bytes")
            << "random" << "ztl.app: no stored session can be resumed: the settings file %1 is "
                           "damaged (not in the settings format)" << false;
        QTest::newRow("an e-mail that is a list")
            << "session/email" << "ztl.app: no stored session can be resumed: session/email is not a text"
            << false;
        QTest::newRow("a SIP domain that is a list")
            << "session/sipDomain"
            << "ztl.app: stored session for %2 not resumed: the record is damaged (session/sipDomain not a text)"
            << false;
        QTest::newRow("a display name that is a number")
            << "session/displayName"
            << "ztl.app: stored session for %2 not resumed: the record is damaged (session/displayName not a text)"
            << false;
        // The balance is fetched again at every sign-in.
        QTest::newRow("a balance that is no number") << "session/balance" << "" << true;
    }

    void damagedSettingsSayWhyNoSessionIsResumed()
    {
        QFETCH(QString, damage);
        QFETCH(QString, logged);
        QFETCH(bool, resumed);
        ZtlSession().save(sampleSession());
        QString path;
        {
            QSettings settings;
            // A number, a word and a two-item list stand in for values of the wrong type. "random"
            // is handled after the block, once the file exists.
            if (damage == QLatin1String("session/displayName"))
                settings.setValue(damage, 42);
            else if (damage == QLatin1String("session/balance"))
                settings.setValue(damage, QStringLiteral("twelve"));
            else if (damage != QLatin1String("random"))
                settings.setValue(damage, QStringList{QStringLiteral("a@b.test"), QStringLiteral("c")});
            settings.sync();
            path = settings.fileName();
        }
        if (damage == QLatin1String("random"))
            writeFile(path, ztl::test::noise(4096));

        // Fills the placeholders with the real settings path and the stored e-mail.
        logged.replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), sampleSession().email);
        LogCapture log;
        ZtlSession reader;
        reader.load();
        QCOMPARE(reader.isAuthenticated(), resumed);
        QCOMPARE(log.lines(), logged.isEmpty() ? QStringList() : QStringList{logged});
        // A balance of the wrong type still resumes, with the balance read as 0.
        if (resumed)
            QCOMPARE(reader.balance(), 0.0);
        // Whatever was logged, no line may carry either password.
        for (const QString& line : log.lines())
            QVERIFY(!line.contains(sampleSession().password) && !line.contains(sampleSession().sipPassword));
    }

    void readsTheSaltedForm()
    {
        // The salt is stored as a byte array under device/salt, as the older format kept it.
        const QByteArray salt("1f2e3d4c5b6a7988");
        QSettings settings;
        settings.setValue(QStringLiteral("device/salt"), salt);
        settings.setValue(QStringLiteral("session/email"), QStringLiteral("old@zentaloop.test"));
        settings.setValue(QStringLiteral("session/password"), kSaltedPassword);
        settings.setValue(QStringLiteral("session/sipUsername"), QStringLiteral("1000"));
        settings.setValue(QStringLiteral("session/sipPassword"), kSaltedSipUnderAnotherSalt);
        settings.setValue(QStringLiteral("session/sipDomain"), QStringLiteral("rig.test"));
        settings.sync();

        ZtlSession session;
        session.load();
        QCOMPARE(session.data().password, QStringLiteral("Pässw0rd+ ok"));
        // The SIP password was salted differently, so it is read back as some other text rather
        // than rejected.
        QVERIFY(session.data().sipPassword != QStringLiteral("sip")); // another salt

        // The next save writes the sealed form.
        session.save(session.data());
        QVERIFY(QSettings().value(QStringLiteral("session/password")).toString().startsWith(
            QLatin1String("ztlgcm1:")));

        // Without a salt a salted value cannot be read, and the session is not resumed.
        QSettings again;
        // kSaltedX is written while device/salt is removed, so no salt is left to read it with.
        again.setValue(QStringLiteral("session/password"), kSaltedX);
        again.remove(QStringLiteral("device/salt"));
        again.sync();
        LogCapture log;
        session.load();
        QCOMPARE(session.data().password, QString());
        QVERIFY(!session.isAuthenticated());
        // The e-mail is still kept as the unresumed one, and exactly one log line names the
        // missing salt.
        QCOMPARE(session.unresumedEmail(), QStringLiteral("old@zentaloop.test"));
        QCOMPARE(log.count(QStringLiteral("not resumed: session/password cannot be opened: its "
                                          "salt (device/salt) is missing")),
                 1);
    }

    // When the key can be neither read nor created, no session is stored without its passwords:
    // it stays signed in for this run, says so in the log, and an older record is gone too.
    // The tests run as root, whom folder modes do not stop: a folder takes the key file's place
    // (unreadable), or a file the key folder's (nothing can be created under it).
    void keepsTheSessionInMemoryWhenNoKeyCanBeHad_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("key cannot be read") << false;
        QTest::newRow("key cannot be created") << true;
    }
    void keepsTheSessionInMemoryWhenNoKeyCanBeHad()
    {
        QFETCH(bool, folderIsAFile);
        ZtlSession session;
        session.save(sampleSession());
        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();
        const QString keyFolder = QFileInfo(keyFile).absolutePath();
        const QString settingsFile = QSettings().fileName();
        // The settings file must not lie in the key folder, because the file-for-folder row
        // removes that folder.
        QVERIFY(!QDir::cleanPath(settingsFile).startsWith(QDir::cleanPath(keyFolder) + '/'));
        // With the key file gone, the next save has to read or create one.
        QVERIFY(QFile::remove(keyFile));
        if (folderIsAFile) {
            QVERIFY(QDir(keyFolder).removeRecursively());
            writeFile(keyFolder);
        } else {
            // mkpath(keyFile) puts a folder at the key file's path, which cannot be read as a key.
            QVERIFY(QDir().mkpath(keyFile));
        }

        LogCapture log;
        QSignalSpy changed(&session, &ZtlSession::changed);
        // This save cannot seal the passwords, yet it emits changed once and keeps the full record
        // in memory.
        session.save(sampleSession());
        QCOMPARE(changed.size(), 1);
        QVERIFY(session.isAuthenticated());
        QCOMPARE(toJson(session.data()), toJson(sampleSession()));
        QCOMPARE(log.count(QStringLiteral("the session is not stored: its passwords cannot be "
                                          "protected;")),
                 1);

        QSettings settings;
        settings.sync();
        // The record from the first save is removed as well, so nothing is stored without its
        // passwords.
        QVERIFY(settings.value(QStringLiteral("session/email")).isNull());
        QVERIFY(settings.value(QStringLiteral("session/password")).isNull());
        ZtlSession reader;
        reader.load();
        QVERIFY(!reader.isAuthenticated());

        // Removes the obstruction so later tests can create a key file again.
        if (folderIsAFile)
            QVERIFY(QFile::remove(keyFolder));
        else
            QVERIFY(QDir(keyFile).removeRecursively());
    }

    void deviceIdIsStable()
    {
        ZtlSession session;
        const QString id = session.deviceId();
        // The id must be 64 lowercase hex characters.
        QCOMPARE(id.size(), 64);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(id).hasMatch());
        QCOMPARE(session.deviceId(), id);
        // generateDeviceId returns the id already stored rather than a new one.
        QCOMPARE(ZtlSession::generateDeviceId(), id);
        QCOMPARE(QSettings().value(QStringLiteral("device/id")).toString(), id);

        QSettings().setValue(QStringLiteral("device/id"), QStringLiteral("hand-edited"));
        // A stored id is taken as it stands, without any format check.
        QCOMPARE(ZtlSession().deviceId(), QStringLiteral("hand-edited"));
    }

    // Sign-out removes the session, the device keys and every file of the data folder, and
    // nothing else.
    void clearWipesTheUsersData()
    {
        ZtlSession session;
        session.save(sampleSession());
        const QString id = session.deviceId();
        QSettings settings;
        // device/salt is set to show that clear removes the whole device group, not only the
        // session group.
        settings.setValue(QStringLiteral("device/salt"), QByteArray("abc"));
        settings.setValue(QStringLiteral("ui/theme"), QStringLiteral("dark"));
        settings.setValue(QStringLiteral("onboarding/done"), true);
        settings.sync();
        const QString data = dataFolder();
        writeFile(data + QStringLiteral("/contacts-cache.json"), "[]");
        // Files in a subfolder check that the wipe reaches nested folders.
        writeFile(data + QStringLiteral("/logs/pjsip.log"));
        writeFile(data + QStringLiteral("/logs/support-bundle-1.txt"));
        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();

        QSignalSpy changed(&session, &ZtlSession::changed);
        QSignalSpy wiped(&session, &ZtlSession::dataWiped);
        session.clear();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(wiped.size(), 1);

        QSettings after;
        QCOMPARE(after.childGroups().contains(QStringLiteral("session")), false);
        QCOMPARE(after.childGroups().contains(QStringLiteral("device")), false);
        QCOMPARE(after.value(QStringLiteral("ui/theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(after.value(QStringLiteral("onboarding/done")).toBool(), true);
        // The folder itself stays, empty and with mode 700; the key file, kept outside it, stays
        // as well.
        QVERIFY(QDir(data).exists());
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QCOMPARE(octalMode(data), QStringLiteral("700"));
        QVERIFY(QFile::exists(keyFile));

        // Every text property reads empty, the balance 0 and authenticated false, so anything
        // bound to them sees the sign-out.
        QCOMPARE(toJson(session.data()), toJson(SessionData()));
        for (const char* name : {"email", "displayName", "sipUsername", "sipDomain", "sipProxy",
                                 "callerId", "currency"})
            QCOMPARE(session.property(name).toString(), QString());
        QCOMPARE(session.property("balance").toDouble(), 0.0);
        QCOMPARE(session.property("authenticated").toBool(), false);

        // The device group was gone right after clear, yet deviceId returns the same id and
        // device/id holds it again afterwards, so these checks must come after the ones above.
        QCOMPARE(session.deviceId(), id);
        QCOMPARE(QSettings().value(QStringLiteral("device/id")).toString(), id);
    }

    // A stored session that could not be resumed is replaced at the next sign-in. Its own user
    // keeps what this machine holds for them; any other account finds it wiped first, as that
    // user's sign-out would have done.
    void signInOverAnUnresumedSession_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("sameUser");
        QTest::newRow("the same user") << " Anna@Zentaloop.test" << true;
        QTest::newRow("another account") << "bob@zentaloop.test" << false;
    }
    void signInOverAnUnresumedSession()
    {
        QFETCH(QString, email);
        QFETCH(bool, sameUser);
        ZtlSession().save(sampleSession());
        // Removing sipDomain makes the saved record incomplete, so load leaves it unresumed with
        // its e-mail.
        QSettings().remove(QStringLiteral("session/sipDomain"));
        // A salt and two files serve as markers of the previous user's data, to see whether the
        // sign-in wipes them.
        QSettings().setValue(QStringLiteral("device/salt"), QByteArray("abc"));
        const QString cache = dataFolder() + QStringLiteral("/contacts-cache.json");
        const QString bundle = dataFolder() + QStringLiteral("/logs/support-bundle-1.txt");
        writeFile(cache, "[]");
        writeFile(bundle);
        ZtlSession session;
        session.load();
        QCOMPARE(session.unresumedEmail(), sampleSession().email);

        QSignalSpy wiped(&session, &ZtlSession::dataWiped);
        QSignalSpy returned(&session, &ZtlSession::unresumedUserReturned);
        QSignalSpy changed(&session, &ZtlSession::changed);
        SessionData next = sampleSession();
        next.email = email;
        // The same-user row is written with a leading blank and capitals and still takes the
        // same-user path: unresumedUserReturned instead of dataWiped, with files and salt kept.
        // Another account gets the full wipe.
        session.save(next);

        QCOMPARE(changed.size(), 1);
        QCOMPARE(wiped.size(), sameUser ? 0 : 1);
        QCOMPARE(returned.size(), sameUser ? 1 : 0);
        QCOMPARE(QFile::exists(cache), sameUser);
        QCOMPARE(QFile::exists(bundle), sameUser);
        QCOMPARE(QSettings().contains(QStringLiteral("device/salt")), sameUser);
        // Either way the pending unresumed e-mail is dropped, and the record is stored with the
        // e-mail exactly as given.
        QCOMPARE(session.unresumedEmail(), QString());
        ZtlSession reader;
        reader.load();
        QCOMPARE(toJson(reader.data()), toJson(next));
    }

    // A session the service refused keeps no password on disk: the next start does not resume
    // it and says why; the e-mail and the owner's local data stay for the next sign-in, which
    // stores the new password and resumes as before.
    void aRefusedSessionKeepsNoPassword()
    {
        const QString cache = dataFolder() + QStringLiteral("/contacts-cache.json");
        ZtlSession session;
        session.save(sampleSession());
        writeFile(cache, "[]");
        // setAsideRefused signs out in memory and removes both stored passwords, while keeping the
        // stored e-mail and the data folder.
        session.setAsideRefused();
        QVERIFY(!session.isAuthenticated());

        const QSettings stored;
        QVERIFY(!stored.contains(QStringLiteral("session/password")));
        QVERIFY(!stored.contains(QStringLiteral("session/sipPassword")));
        QCOMPARE(stored.value(QStringLiteral("session/email")).toString(), sampleSession().email);
        QVERIFY(QFile::exists(cache));

        ZtlSession next;
        next.load();
        QVERIFY(!next.isAuthenticated());
        // The next start sees the e-mail without passwords and reports Refused rather than
        // Incomplete.
        QCOMPARE(next.unresumed(), ZtlSession::Unresumed::Refused);
        QCOMPARE(next.unresumedEmail(), sampleSession().email);

        // Signing in again keeps the cache and stores a record that the next load resumes.
        next.save(sampleSession());
        QVERIFY(QFile::exists(cache));
        ZtlSession resumed;
        resumed.load();
        QCOMPARE(resumed.unresumed(), ZtlSession::Unresumed::No);
        QCOMPARE(toJson(resumed.data()), toJson(sampleSession()));
    }

    void clearLeavesAForeignFolderAlone()
    {
        const QString organisation = QCoreApplication::organizationName();
        // A blank organisation name moves the data folder path elsewhere, so it is not a folder
        // the session counts as its own.
        QCoreApplication::setOrganizationName(QString());
        const QString foreign = dataFolder();
        writeFile(foreign + QStringLiteral("/keep.txt"));

        LogCapture log;
        ZtlSession session;
        QSignalSpy changed(&session, &ZtlSession::changed);
        session.clear();
        // The name is restored before any check, so a failing comparison cannot leave it wrong for
        // later tests.
        QCoreApplication::setOrganizationName(organisation);

        // clear still emits changed once even though no folder is wiped.
        QCOMPARE(changed.size(), 1);
        QVERIFY(QFile::exists(foreign + QStringLiteral("/keep.txt")));
        QCOMPARE(log.count(QStringLiteral(
                     "not wiping a data folder that is not the application's own")),
                 1);
        QDir(foreign).removeRecursively();
    }

    // The log goes on in a fresh file after the folder under it was wiped: the program opens
    // it again once the SIP stack has finished with the user (here at once, as it never ran).
    void logKeepsWritingAfterClear()
    {
        // The file logger is installed first, so "before sign-out" goes into the log file inside
        // the folder that clear then wipes.
        ztl::installFileLogger();
        const QLoggingCategory category("ztl.app");
        qCInfo(category) << "before sign-out";
        ztl::App program;
        ZtlSession& session = *program.session();
        session.save(sampleSession());
        session.clear();
        qCInfo(category) << "after sign-out";

        QFile file(ztl::appLogPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Only the line written after clear is in the file: the old file went with the folder, and
        // logging went on in a new one.
        QVERIFY(text.contains("after sign-out"));
        QVERIFY(!text.contains("before sign-out"));
        QVERIFY(!text.contains("sip-s3cret"));
    }
};

// Sets the organisation and application names that the settings file and AppDataLocation take
// their paths from. It then either acts as the --print-session child or runs the tests.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
    QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    if (argc > 1 && qstrcmp(argv[1], "--print-session") == 0) {
        ZtlSession session;
        session.load();
        // Prints the loaded record as JSON on stdout for the parent test to parse.
        std::fputs(QJsonDocument(toJson(session.data())).toJson().constData(), stdout);
        return 0;
    }
    TestSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
