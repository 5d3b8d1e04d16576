/*
 * Tests of ContactsModel as a list model and as the address book saved to disk. The cases cover
 * the role contract, initials, the add and update rules for duplicate numbers, phone lookup and
 * filtering. They also cover the JSON cache, recovery of a damaged cache, refused writes, vCard
 * imports, ties to the session through App, and the cache read that runs on the global thread
 * pool. All cases share the data folder, which init() wipes before each one, and the global
 * QThreadPool, which HeldReader can occupy. A usual order is to write a cache file, construct a
 * model, then wait with read() until it stops loading.
 */
#include "viewmodels/ContactsModel.h"

#include "api/SecretBox.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/I18nController.h"
#include "tests/support/FileMode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmallDisk.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <signal.h>
#include <sys/resource.h>

using ztl::ContactsModel;

namespace {

// Fixture folder of vCard files in the source tree; the trailing slash lets a file name be
// appended with plain concatenation, as in kVCards + "apple-3.0.vcf".
const QString kVCards = QStringLiteral(ZTL_SOURCE_DIR "/tests/viewmodels/vcards/");

// The application's writable data folder; cacheRoundTrip checks that the cache file sits directly
// inside it. init() wipes this folder, and failedWriteIsReported puts a file in its place.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// An unreadable or missing file yields an empty array. A missing cache therefore compares equal to
// an empty one, and QJsonDocument::fromJson of it gives an empty array, as the "clear" case of
// changesWhileTheCacheIsRead relies on.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate so a shorter content fully replaces a longer one already at that path. A failed open or
// short write is recorded by the test framework, and the macros return only from this helper.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reads the name of each visible row, so the result follows the current filter and the model's
// sort order rather than the whole book.
QStringList names(const ContactsModel& model)
{
    QStringList result;
    for (int row = 0; row < model.count(); ++row)
        result << model.contactAt(row).value(QStringLiteral("name")).toString();
    return result;
}

// Yields -1 when the name is not shown. contactAt(-1) returns an empty map, as modelContract
// checks, so a missing name fails the comparison rather than reading out of range.
int rowOf(const ContactsModel& model, const QString& name)
{
    return int(names(model).indexOf(name));
}

// Whether the model has finished reading its cache, once it had the time to.
[[nodiscard]] bool read(const ContactsModel& model)
{
    // qWaitFor keeps processing events while it polls, so results queued from the reader thread
    // are delivered during the wait; it gives up after 60 seconds and returns false.
    return QTest::qWaitFor([&model] { return !model.loading(); }, 60000);
}

// Holds back the thread that reads the contacts cache, for as long as it lives or until
// released: the read is under way, as far as the model can tell, until the test says.
class HeldReader
{
public:
    // Limits the global pool to one thread and fills that thread with a task blocked on the
    // semaphore, so a cache read queued on the same pool cannot start. It must be constructed
    // before the model.
    HeldReader()
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] { m_gate.acquire(); });
    }
    // Releases first so the blocked task can end and waitForDone cannot hang, then restores the
    // thread count captured at construction.
    ~HeldReader()
    {
        release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

    // std::exchange makes this idempotent: only the first call gives the single permit. Tests call
    // it explicitly and the destructor calls it again.
    void release()
    {
        if (std::exchange(m_held, false))
            m_gate.release();
    }

private:
    // Declared before m_threads: members initialise in declaration order, and m_threads reads the
    // pool's count through this pointer.
    QThreadPool* m_pool = QThreadPool::globalInstance();
    const int m_threads = m_pool->maxThreadCount();
    QSemaphore m_gate;
    // Starts true because the constructor always leaves one task waiting on the gate.
    bool m_held = true;
};

// A cache of the program's own making, in the order given.
QByteArray cacheOf(const QList<ztl::Contact>& contacts)
{
    // Builds the JSON by hand with no escaping, so names, phones and e-mails must hold no quote or
    // backslash. Keys come in the order email, name, phones, the form cacheRoundTrip expects the
    // model to write. For example {"Cy",{"0633333333"},{}} gives
    // {"email":"","name":"Cy","phones":["0633333333"]}. A contact with no phones gives phones
    // [""].
    QByteArray text = "[";
    for (const ztl::Contact& contact : contacts) {
        // The text starts as "[" of size 1, so a comma goes before every entry but the first.
        if (text.size() > 1)
            text += ',';
        text += "{\"email\":\"" + contact.email.toUtf8() + "\",\"name\":\"" + contact.name.toUtf8()
            + "\",\"phones\":[\"" + contact.phones.join(QStringLiteral("\",\"")).toUtf8() + "\"]}";
    }
    return text + ']';
}

// Someone signed in to the program, so that its address book takes changes.
void signIn(ztl::App& app)
{
    // Saving the session signs this address in. damagedCacheNoticeWaitsForItsOwner later signs in
    // with the same address in other letter case and expects to be treated as its owner.
    ztl::SessionData data;
    data.email = QStringLiteral("contacts@vm.test");
    data.password = QStringLiteral("pw-contacts");
    app.session()->save(data);
}

// A minimal vCard 3.0 with CRLF line ends. The TEL line is written only for a non-empty phone, so
// card(name, QString()) gives a contact without a number.
QByteArray card(const QString& name, const QString& phone)
{
    QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%1\r\n").arg(name);
    if (!phone.isEmpty())
        text += QStringLiteral("TEL:%1\r\n").arg(phone);
    return (text + QStringLiteral("END:VCARD\r\n")).toUtf8();
}

} // namespace

class TestContactsModel : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run, checked in initTestCase. vCard files written here
    // outlive a case and are overwritten when a later case reuses the name.
    QTemporaryDir tmp;

    // Returns the full path so it can be passed straight to importVCard or turned into a file URL.
    QString writeVcf(const QString& name, const QByteArray& bytes)
    {
        const QString path = tmp.filePath(name);
        writeAll(path, bytes);
        return path;
    }

    // Each kind of change the address book saves: an addition, an update, a removal and an
    // import (of the given vCard file), each bringing a number no contact has yet.
    static QList<std::function<bool()>> everyChange(ContactsModel& model, const QString& vcf)
    {
        // The lambdas capture the model by reference and the path by value. Update and remove act
        // on row 0, so the model needs at least one row. Each returns the model's own success
        // flag.
        return {
            [&model] { return model.addContact(QStringLiteral("New"), {"0655555555"}, {}); },
            [&model] { return model.updateContact(0, QStringLiteral("Changed"), {"0666666666"}, {}); },
            [&model] { return model.removeContact(0); },
            [&model, vcf] { return model.importVCard(vcf); },
        };
    }

    // Runs the cache writer with a 16 KiB file-size limit; the process dies of SIGXFSZ at the
    // limit unless told to ignore it, in which case the write fails with EFBIG instead.
    QByteArray runLimitedWriter(bool ignoreSignal, QProcess::ExitStatus expectedStatus)
    {
        // The child modifier runs in the child process before the writer starts, so the limits and
        // the signal setting apply to the writer alone. The zero core limit keeps a crash at the
        // size limit from dumping core.
        QProcess writer;
        writer.setChildProcessModifier([ignoreSignal] {
            const rlimit fileSize{16 * 1024, 16 * 1024};
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            setrlimit(RLIMIT_CORE, &noCore);
            signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
        });
        // The writer gets the organization and application names this test runs with.
        writer.start(QStringLiteral(ZTL_CACHE_WRITER),
                     {QCoreApplication::organizationName(), QCoreApplication::applicationName()});
        // On timeout the writer is killed and waited for, so no process outlives the QProcess
        // object.
        const bool finished = writer.waitForFinished(ztl::test::stretched(30000));
        if (!finished) {
            writer.kill();
            writer.waitForFinished();
        }
        // QVERIFY and QCOMPARE expand to a bare return, which cannot appear in a function
        // returning QByteArray, so the checks run inside a void lambda.
        [&] {
            QVERIFY(finished);
            QCOMPARE(writer.exitStatus(), expectedStatus);
        }();
        return writer.readAllStandardOutput();
    }

private Q_SLOTS:
    // Every case writes its vCard files under tmp, so an invalid folder stops the run here.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // Runs before each case.
    void init()
    {
        // Each case starts without a cache, and with a real data folder.
        QFile::remove(dataFolder());
        // QFile::remove runs first because failedWriteIsReported leaves a plain file where the
        // folder should be, and removeRecursively deals with folders only.
        QDir(dataFolder()).removeRecursively();
    }

    // QAbstractItemModelTester watches every signal the model emits for the rest of the case and
    // reports broken index or row bookkeeping through QtTest. Roles 257 to 261 start just above
    // Qt::UserRole (256). A fresh model has no rows, imports only and reports an unsupported
    // permission state.
    void modelContract()
    {
        ContactsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QHash<int, QByteArray> roles{{257, "name"}, {258, "phone"}, {259, "phones"},
                                           {260, "email"}, {261, "initials"}};
        QCOMPARE(model.roleNames(), roles);
        QCOMPARE(model.count(), 0);
        QVERIFY(model.importOnly());
        QCOMPARE(model.permissionState(), QStringLiteral("unsupported"));

        // The same name is added twice with different phones, and the second add succeeds because
        // the import in between replaced the whole list, dropping the first "jean  paul sartre".
        // The expected order Ann, jean…, Zoé puts lower-case "j" between upper-case letters, so
        // sorting ignores case.
        QVERIFY(model.addContact(QStringLiteral("jean  paul sartre"),
                                 {QStringLiteral("06 11 11 11 11"), QStringLiteral("0722")},
                                 QStringLiteral("jp@example.org")));
        QVERIFY(model.importVCard(writeVcf(QStringLiteral("contract.vcf"),
                                           card(QStringLiteral("Zoé"), QString())
                                               + card(QStringLiteral("Ann"), "0633333333"))));
        QVERIFY(model.addContact(QStringLiteral("jean  paul sartre"), {"0611111111"}, {}));
        QCOMPARE(names(model), QStringList({"Ann", "jean  paul sartre", "Zoé"}));

        // Row 1 is "jean  paul sartre". The phone role is the first phone, the phones role is the
        // whole list, the e-mail is empty, and the initials come from the first two words.
        const QModelIndex jp = model.index(1);
        QCOMPARE(model.data(jp, 257).toString(), QStringLiteral("jean  paul sartre"));
        QCOMPARE(model.data(jp, 258).toString(), QStringLiteral("0611111111"));
        QCOMPARE(model.data(jp, 259).toStringList(), QStringList{"0611111111"});
        QCOMPARE(model.data(jp, 260).toString(), QString());
        QCOMPARE(model.data(jp, 261).toString(), QStringLiteral("JP"));
        const QModelIndex zoe = model.index(2);
        // A contact without a phone gives an empty string for the phone role, not an invalid
        // QVariant.
        QCOMPARE(model.data(zoe, 258), QVariant(QString()));
        QCOMPARE(model.data(zoe, 261).toString(), QStringLiteral("Z"));
        // Only the named roles answer: DisplayRole, role 262 and an invalid index give invalid
        // variants, and a valid row has no children.
        QVERIFY(!model.data(jp, Qt::DisplayRole).isValid());
        QVERIFY(!model.data(jp, 262).isValid());
        QVERIFY(!model.data(QModelIndex(), 257).isValid());
        QCOMPARE(model.rowCount(jp), 0);

        // contactAt returns an empty map outside 0..count()-1, and otherwise a map with exactly
        // the keys name, phones and email.
        QCOMPARE(model.contactAt(-1), QVariantMap());
        QCOMPARE(model.contactAt(model.count()), QVariantMap());
        QCOMPARE(model.contactAt(0),
                 QVariantMap({{"name", "Ann"}, {"phones", QStringList{"0633333333"}},
                              {"email", ""}}));
        // Out-of-range rows fail for both remove and update with the same message.
        QVERIFY(!model.removeContact(model.count()));
        QCOMPARE(model.lastError(), QStringLiteral("Contact not found."));
        QVERIFY(!model.updateContact(-1, QStringLiteral("X"), {"0600000000"}, {}));
        QCOMPARE(model.lastError(), QStringLiteral("Contact not found."));

        // count() is the filtered rows and total() the whole book. With the filter "zo" row 0 is
        // Zoé, so removing it drops the total from 3 to 2 and leaves 2 rows once the filter is
        // cleared.
        model.setFilterText(QStringLiteral("zo"));
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.total(), 3);
        model.setFilterText(QStringLiteral("nobody"));
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.total(), 3);
        model.setFilterText(QStringLiteral("zo"));
        QVERIFY(model.removeContact(0));
        QCOMPARE(model.total(), 2);
        model.setFilterText(QString());
        QCOMPARE(model.count(), 2);
        model.resetAll();
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.total(), 0);
    }

    // The rows expect the first character of each of the first two words, upper-cased. Runs of
    // blanks and tabs are skipped, and a first character with no case, such as "+", is kept as is.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words, double blank") << "jean  paul sartre" << "JP";
        QTest::newRow("one word") << QStringLiteral("Zoé") << "Z";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "  \t " << "";
        QTest::newRow("phone number as name") << "+33612345678" << "+";
        QTest::newRow("leading blanks") << "  ann   lee " << "AL";
    }

    // initialsOf is static, so no model is built.
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(ContactsModel::initialsOf(name), initials);
    }

    // "existing" holds the phones of a contact added first. An empty "error" means the add must
    // succeed and leave a contact equal to "stored".
    void addContact_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QVariantMap>("stored");

        const QVariantMap none;
        // Spaces, parentheses and dashes are stripped from a phone: " (06) 12-34 56 78 " becomes
        // "0612345678". A blank name takes that number.
        QTest::newRow("blank name takes the normalised phone")
            << QStringList() << "  " << QStringList{" (06) 12-34 56 78 "} << ""
            << "" << QVariantMap{{"name", "0612345678"}, {"phones", QStringList{"0612345678"}},
                                 {"email", ""}};
        // Phones empty after stripping, such as "" and " - ", are dropped, the rest keep their
        // order, and the name and e-mail are trimmed.
        QTest::newRow("name and e-mail trimmed, blank phones dropped")
            << QStringList() << " Ann Lee " << QStringList{"", "0611 111 111", " - ", "0722"}
            << " ann@example.org " << ""
            << QVariantMap{{"name", "Ann Lee"}, {"phones", QStringList{"0611111111", "0722"}},
                           {"email", "ann@example.org"}};
        QTest::newRow("no usable phone") << QStringList() << "Ann" << QStringList{"", " ", "( ) -"}
                                         << "" << "A phone number is required." << none;
        QTest::newRow("no phone at all") << QStringList() << "Ann" << QStringList() << ""
                                         << "A phone number is required." << none;
        // "00 33 6 12 34 56 78" strips to "0033612345678". The expected error shows that a 00
        // prefix is matched against a stored "+" number.
        QTest::newRow("00 form of a stored + number is a duplicate")
            << QStringList{"+33612345678"} << "Ann" << QStringList{"00 33 6 12 34 56 78"} << ""
            << "A contact with this number already exists." << none;
        // The duplicate check looks at every phone of a stored contact, not only its first.
        QTest::newRow("a later stored phone counts too")
            << QStringList{"0700000001", "+33612345678"} << "Ann"
            << QStringList{"0033612345678"} << "" << "A contact with this number already exists."
            << none;
        // The national form "0612345678" is not treated as the same number as "+33612345678".
        QTest::newRow("national form with leading 0 is not a duplicate")
            << QStringList{"+33612345678"} << "Ann" << QStringList{"0612345678"} << "" << ""
            << QVariantMap{{"name", "Ann"}, {"phones", QStringList{"0612345678"}}, {"email", ""}};
        // Six-digit numbers are allowed twice.
        QTest::newRow("short numbers never collide")
            << QStringList{"123456"} << "Ann" << QStringList{"123456"} << "" << ""
            << QVariantMap{{"name", "Ann"}, {"phones", QStringList{"123456"}}, {"email", ""}};
        // A second phone that repeats a stored one does not stop the add; the rows expect only the
        // new contact's first phone to be checked.
        QTest::newRow("only the first phone is tested")
            << QStringList{"+33612345678"} << "Ann"
            << QStringList{"0700000000", "+33612345678"} << "" << ""
            << QVariantMap{{"name", "Ann"},
                           {"phones", QStringList{"0700000000", "+33612345678"}},
                           {"email", ""}};
    }

    // On failure lastErrorChanged fires once and the row count is unchanged. On success the fresh
    // model's empty error stays empty, so the signal does not fire, and the stored contact is
    // found by its name.
    void addContact()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QStringList, phones);
        QFETCH(QString, email);
        QFETCH(QString, error);
        QFETCH(QVariantMap, stored);

        ContactsModel model;
        if (!existing.isEmpty())
            QVERIFY(model.addContact(QStringLiteral("Existing"), existing, {}));
        // Created after the "Existing" add so only the add under test is counted.
        QSignalSpy errors(&model, &ContactsModel::lastErrorChanged);
        const int before = model.count();

        QCOMPARE(model.addContact(name, phones, email), error.isEmpty());
        QCOMPARE(model.lastError(), error);
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
        if (error.isEmpty()) {
            QCOMPARE(model.count(), before + 1);
            const QString storedName = stored.value(QStringLiteral("name")).toString();
            QCOMPARE(model.contactAt(rowOf(model, storedName)), stored);
        } else {
            QCOMPARE(model.count(), before);
        }
    }

    // The rows expect a match when either number's digits end with the other's ("612345678",
    // "0033612345678"). Queries of six digits find nothing, and Bob's stored "1234" is passed over
    // even though "0000001234" ends with it.
    void displayNameFor_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("six digits") << "12 34 56" << "";
        QTest::newRow("same number, other form") << "+33 6 12 34 56 78" << "Alice";
        QTest::newRow("query is the tail of the stored number") << "612345678" << "Alice";
        QTest::newRow("longer query ends with the stored key") << "0033612345678" << "Alice";
        QTest::newRow("leading 0 national form") << "0612345678" << "";
        QTest::newRow("second phone of a contact") << "+44 20 7946 0958" << "Bob";
        QTest::newRow("short stored phone skipped") << "0000001234" << "";
    }

    // A filter that hides every row is set first, so the lookup must search the whole book rather
    // than the visible rows. Bob's match comes through his second phone.
    void displayNameFor()
    {
        QFETCH(QString, phone);
        QFETCH(QString, name);
        ContactsModel model;
        QCOMPARE(model.displayNameFor(QStringLiteral("+33612345678")), QString());
        QVERIFY(model.addContact(QStringLiteral("Alice"), {"+33612345678"}, {}));
        QVERIFY(model.addContact(QStringLiteral("Bob"), {"1234", "0044 20 7946 0958"}, {}));
        model.setFilterText(QStringLiteral("nobody matches this"));
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.displayNameFor(phone), name);
    }

    // Bob has an e-mail containing "hann", and Carl's phone is stored stripped as "0612345678".
    void filter()
    {
        ContactsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.addContact(QStringLiteral("Joanne"), {"0611111111"}, {}));
        QVERIFY(model.addContact(QStringLiteral("ANNA"), {"0622222222"}, {}));
        QVERIFY(model.addContact(QStringLiteral("Bob"), {"0633333333"},
                                 QStringLiteral("hannah@example.org")));
        QVERIFY(model.addContact(QStringLiteral("Carl"), {"06 12 34 56 78"}, {}));

        QSignalSpy filterChanged(&model, &ContactsModel::filterTextChanged);
        QSignalSpy countChanged(&model, &ContactsModel::countChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // "ann" matches names in any case and Bob's e-mail. " ANN " is trimmed for matching, yet
        // filterText() returns it as typed. "1234" matches Carl's stripped number, but "12 34"
        // matches nothing.
        const QList<QPair<QString, QStringList>> cases{
            {"ann", {"ANNA", "Bob", "Joanne"}},
            {" ANN ", {"ANNA", "Bob", "Joanne"}},
            {"1234", {"Carl"}},
            {"12 34", {}},
            {"", {"ANNA", "Bob", "Carl", "Joanne"}},
        };
        for (const auto& [text, expected] : cases) {
            model.setFilterText(text);
            QCOMPARE(names(model), expected);
            QCOMPARE(model.filterText(), text);
        }
        // Each change of filter text emits one filterTextChanged, one countChanged and one
        // modelReset, even when the rows stay the same, as from "ann" to " ANN ".
        QCOMPARE(filterChanged.size(), cases.size());
        QCOMPARE(countChanged.size(), cases.size());
        QCOMPARE(resets.size(), cases.size());

        // Setting the text it already has emits nothing.
        model.setFilterText(QString());
        QCOMPARE(filterChanged.size(), cases.size());
        QCOMPARE(resets.size(), cases.size());

        // A search typed goes with the rest, and says so.
        model.setFilterText(QStringLiteral("ann"));
        model.resetAll();
        QCOMPARE(model.filterText(), QString());
        // Two more signals: one for "ann", one for resetAll clearing it.
        QCOMPARE(filterChanged.size(), cases.size() + 2);
    }

    // Several contacts may share a first phone (an import keeps whatever the file holds), and
    // some have no phone at all: edits must reach the row the user picked.
    void editsActOnTheChosenRow()
    {
        // Alice and Bob share a first phone and Carol has none, so a row cannot be found again by
        // its first number.
        const QString path = writeVcf(QStringLiteral("shared.vcf"),
                                      card(QStringLiteral("Alice"), "0611111111")
                                          + card(QStringLiteral("Bob"), "0611111111")
                                          + card(QStringLiteral("Carol"), QString())
                                          + card(QStringLiteral("Dave"), "0622222222"));
        ContactsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.importVCard(path));

        // Under the filter "bob", row 0 is Bob; the update must reach Bob and leave Alice's phone
        // as it was.
        model.setFilterText(QStringLiteral("bob"));
        QVERIFY(model.updateContact(0, QStringLiteral("Bobby"), {"0633333333"}, {}));
        model.setFilterText(QString());
        QCOMPARE(names(model), QStringList({"Alice", "Bobby", "Carol", "Dave"}));
        QCOMPARE(model.contactAt(0).value("phones").toStringList(), QStringList{"0611111111"});

        // Each import puts back the file's four contacts, so every step starts from the same book.
        QVERIFY(model.importVCard(path));
        QVERIFY(model.removeContact(rowOf(model, QStringLiteral("Bob"))));
        QCOMPARE(names(model), QStringList({"Alice", "Carol", "Dave"}));

        // Carol cannot be saved without a number, but can be once one is given, and the success
        // clears the earlier error.
        QVERIFY(!model.updateContact(rowOf(model, QStringLiteral("Carol")),
                                     QStringLiteral("Carol"), {}, {}));
        QCOMPARE(model.lastError(), QStringLiteral("A phone number is required."));
        QVERIFY(model.updateContact(rowOf(model, QStringLiteral("Carol")), QStringLiteral("Carol"),
                                    {"0644444444"}, QStringLiteral("carol@example.org")));
        QCOMPARE(model.lastError(), QString());
        QCOMPARE(model.contactAt(rowOf(model, QStringLiteral("Carol"))),
                 QVariantMap({{"name", "Carol"}, {"phones", QStringList{"0644444444"}},
                              {"email", "carol@example.org"}}));

        QVERIFY(model.importVCard(path));
        QVERIFY(model.removeContact(rowOf(model, QStringLiteral("Carol"))));
        QCOMPARE(names(model), QStringList({"Alice", "Bob", "Dave"}));

        // The cache holds exactly what the model shows.
        ContactsModel reloaded;
        QVERIFY(read(reloaded));
        QCOMPARE(names(reloaded), QStringList({"Alice", "Bob", "Dave"}));
    }

    // B's update with its own number in another form succeeds, so the check skips the contact
    // being updated. "+33 612 345 678" strips to A's number and is refused. A blank name then
    // takes the number as typed, which sorts before "A".
    void updateDuplicateRules()
    {
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("A"), {"+33612345678"}, {}));
        QVERIFY(model.addContact(QStringLiteral("B"), {"0612345678"}, {}));
        const int b = rowOf(model, QStringLiteral("B"));

        QVERIFY(model.updateContact(b, QStringLiteral("B"), {"06 12 34 56 78", "0700"}, {}));
        QVERIFY(!model.updateContact(b, QStringLiteral("B"), {"+33 612 345 678"}, {}));
        QCOMPARE(model.lastError(), QStringLiteral("A contact with this number already exists."));
        QVERIFY(model.updateContact(b, QString(), {"0033612345678"}, {}));
        QCOMPARE(names(model), QStringList({"0033612345678", "A"}));
    }

    // The model in the inner scope saves on each add and is destroyed before the file is read. The
    // file keeps the adding order, Zed then Amy, while the next model shows Amy first. octalMode
    // checks owner-only permissions on the folder and the file.
    void cacheRoundTrip()
    {
        LogCapture log;
        {
            ContactsModel model;
            QVERIFY(model.addContact(QStringLiteral("Zed"), {"0611111111", "0622"}, {}));
            QVERIFY(model.addContact(QStringLiteral("Amy"), {"0633333333"},
                                     QStringLiteral("amy@example.org")));
        }
        const QString cache = ContactsModel::cacheFilePath();
        QCOMPARE(cache, dataFolder() + QStringLiteral("/contacts-cache.json"));
        QCOMPARE(octalMode(dataFolder()), QStringLiteral("700"));
        QCOMPARE(octalMode(cache), QStringLiteral("600"));
        QCOMPARE(readAll(cache),
                 QByteArray("[{\"email\":\"\",\"name\":\"Zed\",\"phones\":[\"0611111111\",\"0622\"]},"
                            "{\"email\":\"amy@example.org\",\"name\":\"Amy\",\"phones\":[\"0633333333\"]}]"));

        // Clears the lines logged while saving so only the load message remains.
        log.clear();
        ContactsModel model;
        QVERIFY(read(model));
        QCOMPARE(names(model), QStringList({"Amy", "Zed"}));
        QCOMPARE(log.lines(), QStringList{"ztl.contacts: loaded 2 entries from cache"});
    }

    // None of these rows counts as damage: a missing or unknown member is not an error, and the
    // log shows only the load line, if any.
    void cacheReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QVariantList>("contacts");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("empty array") << QByteArray("[]") << QVariantList() << QStringList();
        // The entry without a name reads with an empty name, which sorts first. Phones are shown
        // as stored, not stripped, with the empty one kept, and the unknown "notes" member is
        // ignored.
        QTest::newRow("missing members read as empty, other members ignored")
            << QByteArray(" [ {\"name\":\"N\",\"phones\":[\"06 11\",\"\"],\"notes\":{\"a\":[1]}} ,\n"
                          "{\"phones\":[\"0611\"]}]\n")
            << QVariantList{QVariantMap{{"name", ""}, {"phones", QStringList{"0611"}}, {"email", ""}},
                            QVariantMap{{"name", "N"},
                                        {"phones", QStringList{"06 11", ""}},
                                        {"email", ""}}}
            << QStringList{"ztl.contacts: loaded 2 entries from cache"};
        // Escaped characters, a surrogate pair, escaped quotes, backslash and slash must decode to
        // the expected name.
        QTest::newRow("escapes") << QByteArray("[{\"name\":\"\\u00c9l\\u00e9a \\\"\\ud83d\\ude00\\\" \\\\ \\/\","
                                               "\"phones\":[\"1\"]}]")
                                 << QVariantList{QVariantMap{{"name", QStringLiteral("Éléa \"😀\" \\ /")},
                                                             {"phones", QStringList{"1"}},
                                                             {"email", ""}}}
                                 << QStringList{"ztl.contacts: loaded 1 entries from cache"};
    }

    // The cache file is written before the model exists, so construction finds it.
    void cacheReadTolerantly()
    {
        QFETCH(QByteArray, content);
        QFETCH(QVariantList, contacts);
        QFETCH(QStringList, logged);
        writeAll(ContactsModel::cacheFilePath(), content);
        LogCapture log;
        ContactsModel model;
        QVERIFY(read(model));
        QVariantList found;
        for (int row = 0; row < model.count(); ++row)
            found << model.contactAt(row);
        QCOMPARE(found, contacts);
        QCOMPARE(log.lines(), logged);
    }

    // A cache that cannot be read whole (cut short by a crash or a full disk, damaged, not a
    // list) is set aside under a new name, never deleted; what can be read of it is shown and
    // becomes the cache; the log and the contacts page say so.
    void damagedCacheIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("recovered");
        // Entries in the order Ann, Bob, Cy. Cy's name holds escaped quotes and braces, which a
        // reader that counts braces without tracking strings would take for entry boundaries.
        const QByteArray three = "[{\"email\":\"\",\"name\":\"Ann\",\"phones\":[\"0611111111\"]},"
                                 "{\"email\":\"b@x.test\",\"name\":\"Bob\",\"phones\":[\"0622222222\"]},"
                                 "{\"email\":\"\",\"name\":\"Cy \\\"C\\\" {x}\",\"phones\":[\"0633333333\"]}]";
        // Dropping the last 20 bytes cuts into Cy's entry, so only Ann and Bob can be read.
        QTest::newRow("cut short in the third entry") << three.left(three.size() - 20)
                                                      << QStringList{"Ann", "Bob"};
        // The +1 keeps the closing brace of Bob's entry and stops just before the comma that leads
        // to Cy.
        QTest::newRow("cut short after its second entry")
            << three.left(three.indexOf("},{\"email\":\"\",\"name\":\"Cy") + 1)
            << QStringList{"Ann", "Bob"};
        // An unquoted e-mail spoils Bob's entry only; reading resumes at Cy's.
        QTest::newRow("one entry damaged")
            << QByteArray(three).replace("\"email\":\"b@x.test\",", "\"email\":b@x,")
            << QStringList{"Ann", "Cy \"C\" {x}"};
        // Entries that are no contacts, or hold members of another type, are left out: never a
        // row without a name or a number to show and to read out.
        QTest::newRow("entries that are no objects")
            << QByteArray("[1,\"x\",null,[],true,"
                          "{\"email\":\"\",\"name\":\"Ann\",\"phones\":[\"0611111111\"]}]")
            << QStringList{"Ann"};
        // None of the first four objects has both a usable name or phone, so only Ann is shown,
        // and the file still counts as damaged.
        QTest::newRow("objects that are no contacts")
            << QByteArray("[{\"name\":5,\"phones\":\"abc\"},{\"email\":\"e@x.test\"},"
                          "{\"name\":\"\",\"phones\":[\"\"]},{},"
                          "{\"email\":\"\",\"name\":\"Ann\",\"phones\":[\"0611111111\"]}]")
            << QStringList{"Ann"};
        // A member of the wrong type reads as empty, and the entry stays while it keeps a name or
        // a number. Bob's array name gives the empty-named first row, and Cy keeps his name though
        // his phones are a string.
        QTest::newRow("members of other types")
            << QByteArray("[{\"email\":null,\"name\":\"Ann\",\"phones\":[\"0611111111\",7]},"
                          "{\"email\":\"\",\"name\":[\"Bob\"],\"phones\":[\"0622222222\"]},"
                          "{\"email\":\"\",\"name\":\"Cy\",\"phones\":\"0633333333\"}]")
            << QStringList{"", "Ann", "Cy"};
        // All three are still recovered when a comma between entries is missing.
        QTest::newRow("a comma missing")
            << QByteArray(three).replace("]},{\"email\":\"b@x", "]} {\"email\":\"b@x")
            << QStringList{"Ann", "Bob", "Cy \"C\" {x}"};
        // Text after the closing bracket leaves every entry readable, yet the file is treated as
        // damaged and kept aside.
        QTest::newRow("text after the list") << three + " ]" << QStringList{"Ann", "Bob", "Cy \"C\" {x}"};
        // In these three rows nothing is recovered, and the file is still kept aside.
        QTest::newRow("object instead of a list") << QByteArray("{\"name\":\"A\"}") << QStringList();
        QTest::newRow("not JSON") << QByteArray("[{\"name\":") << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }

    // Each row expects exactly one damaged copy with the original bytes, one log line whose middle
    // part is not checked, and a notice that gives the count and the copy's path.
    void damagedCacheIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, recovered);
        const QString cache = ContactsModel::cacheFilePath();
        writeAll(cache, content);
        // Permissions set to 644 by hand, so the check below shows the copy gets 600 whatever the
        // original had.
        QVERIFY(QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther));

        LogCapture log;
        ContactsModel model;
        QVERIFY(read(model));
        QCOMPARE(names(model), recovered);
        const QStringList kept =
            QDir(dataFolder()).entryList({QStringLiteral("contacts-cache.damaged-*.json")});
        QCOMPARE(kept.size(), 1);
        const QString keptPath = dataFolder() + QLatin1Char('/') + kept.first();
        QCOMPARE(readAll(keptPath), content);
        // Written by hand here, the damaged file was readable by everybody; its copy is not.
        QCOMPARE(octalMode(keptPath), QStringLiteral("600"));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("ztl.contacts: damaged cache %1 (")
                                                    .arg(cache))
                     && log.lines().first().endsWith(
                         QStringLiteral("): %1 contacts recovered; kept as %2")
                             .arg(recovered.size())
                             .arg(keptPath)),
                 qPrintable(log.lines().first()));
        QCOMPARE(model.cacheNotice(),
                 QStringLiteral("Your saved contacts could not be read whole. Contacts recovered: "
                                "%1. The damaged file was kept as %2.")
                     .arg(recovered.size())
                     .arg(keptPath));

        // Adding a contact keeps what was recovered, and the next start reads it all, quietly.
        QVERIFY(model.addContact(QStringLiteral("Dee"), {"0644444444"}, {}));
        log.clear();
        ContactsModel next;
        QVERIFY(read(next));
        QCOMPARE(names(next), QStringList(recovered) << QStringLiteral("Dee"));
        QCOMPARE(next.cacheNotice(), QString());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("ztl.contacts: loaded %1 entries from cache")
                                              .arg(recovered.size() + 1)});
        QCOMPARE(readAll(keptPath), content);

        // Dismissing the notice clears it and emits cacheNoticeChanged once.
        QSignalSpy notice(&model, &ContactsModel::cacheNoticeChanged);
        model.dismissCacheNotice();
        QCOMPARE(model.cacheNotice(), QString());
        QCOMPARE(notice.size(), 1);
    }

    // A second damaged cache within the same second is kept beside the first, not over it.
    void keptCopiesNeverReplaceEachOther()
    {
        // Each model is destroyed before the cache is rewritten, so the second one finds its own
        // damage. The two copies' names are not predicted, so their contents are sorted before
        // comparing.
        const QString cache = ContactsModel::cacheFilePath();
        writeAll(cache, QByteArray("[{"));
        {
            ContactsModel first;
            QVERIFY(read(first));
        }
        writeAll(cache, QByteArray("[{\"name\""));
        {
            ContactsModel second;
            QVERIFY(read(second));
        }
        const QStringList kept =
            QDir(dataFolder()).entryList({QStringLiteral("contacts-cache.damaged-*.json")});
        QCOMPARE(kept.size(), 2);
        QStringList contents;
        for (const QString& name : kept)
            contents << QString::fromLatin1(readAll(dataFolder() + QLatin1Char('/') + name));
        contents.sort();
        QCOMPARE(contents, QStringList({"[{", "[{\"name\""}));
    }

    // The model is built and holds "Kept" before the folder goes away, so every later save fails.
    void failedWriteIsReported()
    {
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("Kept"), {"0611111111"}, {}));
        const QString vcf = writeVcf(QStringLiteral("new.vcf"), card("New", "0622222222"));

        // A file where the data folder should be: nothing can be written there, even as root.
        QVERIFY(QDir(dataFolder()).removeRecursively());
        writeAll(dataFolder(), "not a folder");

        // After each refused change the row count and row 0 stay the same, which also gives the
        // next update and removal their row 0.
        for (const auto& operation : everyChange(model, vcf)) {
            QVERIFY(!operation());
            QVERIFY2(model.lastError().startsWith(QStringLiteral("Couldn't save the contacts: ")),
                     qPrintable(model.lastError()));
            QCOMPARE(model.contactAt(0),
                     QVariantMap({{"name", "Kept"}, {"phones", QStringList{"0611111111"}},
                                  {"email", ""}}));
            QCOMPARE(model.count(), 1);
        }
    }

    // The first model's add writes a cache of one contact, and the bytes are kept for comparison.
    void killedWriterLeavesCacheIntact()
    {
        {
            ContactsModel model;
            QVERIFY(model.addContact(QStringLiteral("Kept"), {"0611111111"}, {}));
        }
        const QString cache = ContactsModel::cacheFilePath();
        const QByteArray before = readAll(cache);
        QVERIFY(!before.isEmpty());

        // With SIGXFSZ at its default the writer dies at the size limit, and the cache must remain
        // byte for byte the same.
        runLimitedWriter(false, QProcess::CrashExit);
        QCOMPARE(readAll(cache), before);

        // Ignoring the signal lets the writer see the failed write and report on standard output.
        // The test expects the lines "failed", the error text, then "1".
        const QList<QByteArray> report = runLimitedWriter(true, QProcess::NormalExit).split('\n');
        QCOMPARE(report.value(0), QByteArray("failed"));
        QVERIFY2(report.value(1).startsWith("Couldn't save the contacts: "), report.value(1));
        QCOMPARE(report.value(2), QByteArray("1"));
        QCOMPARE(readAll(cache), before);

        // A model started afterwards still finds "Kept".
        ContactsModel model;
        QVERIFY(read(model));
        QCOMPARE(names(model), QStringList{"Kept"});
    }

    // A full disk refuses the change and keeps what was saved before, to the byte: a contact too
    // small to fill the write buffer is written only when the file is completed, and that is
    // where the disk says it is full.
    void fullDiskKeepsTheSavedContacts()
    {
        // The folder must exist before SmallDisk is mounted on it, a mount of 64 KiB. Where it
        // cannot be mounted the case is skipped with the reason it gives.
        QDir().mkpath(dataFolder());
        SmallDisk disk(dataFolder(), 64 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.failure()));
        const QString cache = ContactsModel::cacheFilePath();
        QByteArray before;
        {
            ContactsModel model;
            QVERIFY(model.addContact(QStringLiteral("Kept"), {"0611111111"}, {}));
            QVERIFY(model.addContact(QStringLiteral("Also kept"), {"0622222222"}, {}));
            before = readAll(cache);
            QVERIFY(!before.isEmpty());

            // Once the disk is full, each change is refused with the ENOSPC text, the shown names
            // stay the same and the cache keeps its bytes. The refused removal and update leave
            // row 0 for the next step.
            QVERIFY(disk.fill());
            const QString vcf = writeVcf(QStringLiteral("full.vcf"), card("New", "0633333333"));
            for (const auto& operation : everyChange(model, vcf)) {
                QVERIFY(!operation());
                QCOMPARE(model.lastError(),
                         QStringLiteral("Couldn't save the contacts: No space left on device"));
                QCOMPARE(names(model), QStringList({"Also kept", "Kept"}));
                QCOMPARE(readAll(cache), before);
            }
        }
        // The next start finds the contacts saved before, and nothing to recover.
        ContactsModel next;
        QVERIFY(read(next));
        QCOMPARE(names(next), QStringList({"Also kept", "Kept"}));
        QCOMPARE(next.cacheNotice(), QString());
        // The pattern "contacts-cache*" must find only the cache itself, with no damaged copy or
        // other file of that prefix left by the failed writes.
        QCOMPARE(QDir(dataFolder()).entryList({QStringLiteral("contacts-cache*")}),
                 QStringList{QStringLiteral("contacts-cache.json")});

        // Once there is room again, changes are saved again.
        disk.empty();
        QVERIFY(next.addContact(QStringLiteral("New"), {"0633333333"}, {}));
        ContactsModel again;
        QVERIFY(read(again));
        QCOMPARE(names(again), QStringList({"Also kept", "Kept", "New"}));
    }

    // The failed removal sets an error first, so the later check shows that a successful import
    // clears it.
    void importReplacesTheList()
    {
        LogCapture log;
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("By Hand"), {"0699999999"}, {}));
        QVERIFY(!model.removeContact(5));

        const QString apple = kVCards + QStringLiteral("apple-3.0.vcf");
        // The four fixture contacts replace "By Hand", and one import line names the full path.
        QVERIFY(model.importVCard(apple));
        QCOMPARE(model.lastError(), QString());
        QCOMPARE(names(model), QStringList({"Ada Lovelace", "Given Family;Name",
                                            QStringLiteral("Seán O'Brien, Jr."), "Solo"}));
        QCOMPARE(log.count(QStringLiteral("ztl.contacts: imported 4 contacts from \"%1\"")
                               .arg(apple)),
                 1);
        // A reloaded model shows the same names, and the file begins with the fixture's first
        // card, Seán, although the view sorts Ada first.
        ContactsModel reloaded;
        QVERIFY(read(reloaded));
        QCOMPARE(names(reloaded), names(model));

        // The cache keeps the file's order.
        const QByteArray cache = readAll(ContactsModel::cacheFilePath());
        QVERIFY(cache.startsWith(QStringLiteral("[{\"email\":\"sean.obrien@acme.example\",\"name\":\"Seán")
                                     .toUtf8()));
    }

    // The snapshot of the cache is taken before the failed imports, to show none of them writes.
    void importFailuresChangeNothing()
    {
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("By Hand"), {"0699999999"}, {}));
        const QByteArray cache = readAll(ContactsModel::cacheFilePath());

        // Messages name the file only, not its folder. The file URL percent-encodes the space,
        // which must be decoded, and the literal "%1" in the name must appear unchanged in the
        // message.
        QVERIFY(!model.importVCard(kVCards + QStringLiteral("no-cards.txt")));
        QCOMPARE(model.lastError(), QStringLiteral("No contacts found in no-cards.txt."));
        QVERIFY(!model.importVCard(tmp.filePath(QStringLiteral("missing.vcf"))));
        QCOMPARE(model.lastError(),
                 QStringLiteral("Couldn't open missing.vcf: No such file or directory"));
        QVERIFY(!model.importVCard(QUrl::fromLocalFile(tmp.filePath("gone %1.vcf")).toString()));
        QCOMPARE(model.lastError(),
                 QStringLiteral("Couldn't open gone %1.vcf: No such file or directory"));

        QCOMPARE(names(model), QStringList{"By Hand"});
        QCOMPARE(readAll(ContactsModel::cacheFilePath()), cache);
    }

    // The window's banner reads the message in the language of the moment, also one chosen
    // after the import failed.
    void importMessageFollowsTheLanguage()
    {
        // An App owns the model, so imports are refused until signIn.
        ztl::App app;
        ContactsModel& model = *app.contacts();
        // The address book takes an import only while someone is signed in.
        signIn(app);
        QVERIFY(!model.importVCard(kVCards + QStringLiteral("no-cards.txt")));
        // The spy starts after the failed import, so it counts only the changes from switching
        // language: French, then back to English for "de".
        QSignalSpy changed(&model, &ContactsModel::lastErrorChanged);
        app.i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(model.lastError(), QStringLiteral("Aucun contact trouvé dans no-cards.txt."));
        app.i18n()->setLanguage(QStringLiteral("de"));
        QCOMPARE(model.lastError(), QStringLiteral("No contacts found in no-cards.txt."));
        QCOMPARE(changed.size(), 2);
        // Removes the stored language and the session so later cases start without them.
        QSettings().remove(QStringLiteral("ui/language"));
        app.session()->clear();
    }

    void importPathForms_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("content");
        const QByteArray two = card("One", "0611111111") + card("Two", "0622222222");
        // An empty argument means a plain path, and "url" means a file URL. The file name holds a
        // space and '#', which QUrl::fromLocalFile percent-encodes. The byte order mark row
        // expects the first card to read normally after it.
        QTest::newRow("local path") << "" << two;
        QTest::newRow("file URL") << "url" << two;
        QTest::newRow("UTF-8 with a byte order mark") << "" << QByteArray("\xEF\xBB\xBF") + two;
    }

    void importPathForms()
    {
        QFETCH(QString, argument);
        QFETCH(QByteArray, content);
        const QString path = writeVcf(QStringLiteral("my contacts #1.vcf"), content);
        ContactsModel model;
        QVERIFY(model.importVCard(argument.isEmpty() ? path
                                                     : QUrl::fromLocalFile(path).toString()));
        QCOMPARE(names(model), QStringList({"One", "Two"}));
    }

    // A start that cannot resume the stored session (its key file is gone) finds the contacts
    // cache damaged: nobody is shown the contacts or the notice while signed out; the owner
    // signing in again gets both, in the window's language; another account gets neither.
    void damagedCacheNoticeWaitsForItsOwner_data()
    {
        QTest::addColumn<QString>("signingIn");
        QTest::addColumn<bool>("told");
        QTest::newRow("the owner") << QStringLiteral("Contacts@VM.test") << true;
        QTest::newRow("another account") << QStringLiteral("other@vm.test") << false;
    }
    // The first App saves Ann then Bob. Cutting ten bytes past the start of the last '{"email"'
    // leaves only Ann readable. Deleting the key file means the next start cannot resume the
    // session.
    void damagedCacheNoticeWaitsForItsOwner()
    {
        QFETCH(QString, signingIn);
        QFETCH(bool, told);
        {
            ztl::App first;
            signIn(first);
            QVERIFY(first.contacts()->addContact(QStringLiteral("Ann"), {"0611111111"}, {}));
            QVERIFY(first.contacts()->addContact(QStringLiteral("Bob"), {"0622222222"}, {}));
        }
        const QString cache = ContactsModel::cacheFilePath();
        const QByteArray whole = readAll(cache);
        writeAll(cache, whole.left(whole.lastIndexOf("{\"email\"") + 10));
        QVERIFY(QFile::remove(ztl::SecretBox::defaultKeyFilePath()));

        // The read finishes and raises a notice before load(). Once load() finds the unresumed
        // session, with the address stored in lower case, the rows and the notice are hidden.
        ztl::App app;
        ContactsModel& model = *app.contacts();
        QVERIFY(read(model));
        QVERIFY(!model.cacheNotice().isEmpty());
        app.session()->load();
        QCOMPARE(app.session()->unresumedEmail(), QStringLiteral("contacts@vm.test"));
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.cacheNotice(), QString());

        // French is chosen before signing in, so the owner's notice must be French and the signal
        // must fire once; another account sees no rows and no signal.
        app.i18n()->setLanguage(QStringLiteral("fr"));
        QSignalSpy notice(&model, &ContactsModel::cacheNoticeChanged);
        ztl::SessionData data;
        data.email = signingIn;
        data.password = QStringLiteral("pw");
        app.session()->save(data);
        QVERIFY(read(model));
        if (told) {
            QCOMPARE(names(model), QStringList{"Ann"});
            QVERIFY2(model.cacheNotice().startsWith(QStringLiteral(
                         "Vos contacts enregistrés n’ont pas pu être lus en entier. Contacts récupérés\u202f: 1.")),
                     qPrintable(model.cacheNotice()));
            QCOMPARE(notice.size(), 1);
        } else {
            QCOMPARE(model.count(), 0);
            QCOMPARE(model.cacheNotice(), QString());
            QCOMPARE(notice.size(), 0);
        }
        // Resets the language and session, and signing out hides the notice again.
        app.i18n()->setLanguage(QStringLiteral("en"));
        QSettings().remove(QStringLiteral("ui/language"));
        app.session()->clear();
        QCOMPARE(model.cacheNotice(), QString());
    }

    // The failed removal leaves an error for reload() to clear.
    void resetReloadAndClear()
    {
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("Ann"), {"0611111111"}, {}));
        const QString cache = ContactsModel::cacheFilePath();
        const QByteArray saved = readAll(cache);
        model.setFilterText(QStringLiteral("an"));
        QVERIFY(!model.removeContact(3));

        QSignalSpy loading(&model, &ContactsModel::loadingChanged);
        QSignalSpy permission(&model, &ContactsModel::permissionStateChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // reload() sends loadingChanged twice, on and off, and is done by the time it returns. It
        // resets nothing when the book is unchanged and leaves the permission state alone.
        model.reload();
        QCOMPARE(loading.size(), 2);
        QVERIFY(!model.loading());
        QCOMPARE(permission.size(), 0);
        QCOMPARE(model.lastError(), QString());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(names(model), QStringList{"Ann"});

        QVERIFY(!model.removeContact(3));
        QSignalSpy filterChanged(&model, &ContactsModel::filterTextChanged);
        // resetAll clears the notice, the filter (one signal), the error and the rows, but leaves
        // the cache file's bytes alone.
        model.resetAll();
        QCOMPARE(model.cacheNotice(), QString());
        QCOMPARE(filterChanged.size(), 1);
        QCOMPARE(model.filterText(), QString());
        QCOMPARE(model.lastError(), QString());
        QCOMPARE(model.count(), 0);
        QCOMPARE(readAll(cache), saved);

        QVERIFY(model.addContact(QStringLiteral("Bea"), {"0622222222"}, {}));
        model.setFilterText(QStringLiteral("b"));
        QVERIFY(!model.removeContact(3));
        // clearImport empties the rows and deletes the cache file, yet keeps the filter and the
        // error from the failed removal just before it.
        model.clearImport();
        QCOMPARE(model.count(), 0);
        QVERIFY(!QFile::exists(cache));
        QCOMPARE(model.filterText(), QStringLiteral("b"));
        QCOMPARE(model.lastError(), QStringLiteral("Contact not found."));
    }

    // However large the cache, the thread that builds and paints the window never waits for it:
    // the model is made at once, empty and loading, the event loop turns while the file is
    // read, and the whole book then arrives in one reset.
    void aLargeCacheIsReadWhileTheLoopRuns()
    {
        // Since 7919 shares no factor with 100000, n = i*7919 mod 100000 visits every value once
        // in scrambled order: i=1 gives 7919, i=2 gives 15838. Zero padding makes name order the
        // same as numeric order. Every third n (n % 3 == 0) gets an e-mail.
        constexpr int kContacts = 100000;
        QList<ztl::Contact> contacts;
        for (int i = 0; i < kContacts; ++i) {
            // Written out of order: the reader sorts.
            const int n = (i * 7919) % kContacts;
            contacts << ztl::Contact{QStringLiteral("Contact %1").arg(n, 6, 10, QChar(u'0')),
                                     {QStringLiteral("+3361%1").arg(n, 7, 10, QChar(u'0'))},
                                     n % 3 ? QString() : QStringLiteral("c%1@example.org").arg(n)};
        }
        writeAll(ContactsModel::cacheFilePath(), cacheOf(contacts));

        LogCapture log;
        // Held before the model exists, so construction cannot have started reading.
        HeldReader held;
        ContactsModel model;
        QVERIFY(model.loading());
        QCOMPARE(model.count(), 0);
        // A zero-interval timer ticks only when the event loop runs, so three ticks while the
        // model is still loading show the loop turns during the read. No phone can be found yet.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(0);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(model.loading());
        QCOMPARE(model.displayNameFor(QStringLiteral("+33610042000")), QString());

        // The list shows the book as it is read: a first slice, then each time it has doubled,
        // and the whole book last.
        QList<QPair<int, bool>> shown;
        // Context object for the connection, so the lambda holding references to shown and model
        // is disconnected when this scope ends.
        QObject listening;
        connect(&model, &ContactsModel::countChanged, &listening,
                [&shown, &model] { shown << qMakePair(model.count(), model.loading()); });
        held.release();
        QVERIFY(read(model));
        QList<QPair<int, bool>> expected;
        // Slices of 1000, 2000, 4000 up to 64000 arrive while loading; 128000 passes the total, so
        // the last countChanged brings all 100000 with loading over.
        for (int slice = 1000; slice < kContacts; slice *= 2)
            expected << qMakePair(slice, true);
        expected << qMakePair(kContacts, false);
        QCOMPARE(shown, expected);
        QCOMPARE(model.contactAt(0),
                 QVariantMap({{"name", "Contact 000000"}, {"phones", QStringList{"+33610000000"}},
                              {"email", "c0@example.org"}}));
        QCOMPARE(model.contactAt(kContacts - 1).value("name"), QStringLiteral("Contact 099999"));
        // The query strips to "0033610042000", which matches "+33610042000", the phone of n=42000.
        QCOMPARE(model.displayNameFor(QStringLiteral("0033 6 10 04 20 00")),
                 QStringLiteral("Contact 042000"));
        model.setFilterText(QStringLiteral("C99999@"));
        QCOMPARE(names(model), QStringList{"Contact 099999"});
        QCOMPARE(log.lines(), QStringList{"ztl.contacts: loaded 100000 entries from cache"});
    }

    // A row shown while the cache is still read stands for the contact the user chose: a change
    // to it waits for the read and is made to that contact in the whole book, wherever it lies
    // there.
    void aRowShownWhileTheCacheIsReadIsChangedInTheWholeBook_data()
    {
        QTest::addColumn<bool>("removing");
        QTest::newRow("removed") << true;
        QTest::newRow("updated") << false;
    }
    void aRowShownWhileTheCacheIsReadIsChangedInTheWholeBook()
    {
        QFETCH(bool, removing);
        // Written from 2999 down to 0, so the first 1000 read are 2999 to 2000, and the first
        // sorted row is "Contact 002000".
        constexpr int kContacts = 3000;
        QList<ztl::Contact> contacts;
        // Written last first: the first slice read is the last thousand by name.
        for (int n = kContacts - 1; n >= 0; --n)
            contacts << ztl::Contact{QStringLiteral("Contact %1").arg(n, 6, 10, QChar(u'0')),
                                     {QStringLiteral("+3361%1").arg(n, 7, 10, QChar(u'0'))},
                                     {}};
        writeAll(ContactsModel::cacheFilePath(), cacheOf(contacts));

        ContactsModel model;
        QString chosen;
        bool whileRead = false;
        bool changed = false;
        QObject listening;
        // Acts on the first countChanged only, which comes while loading. chosen is set first so
        // later signals return at once.
        connect(&model, &ContactsModel::countChanged, &listening, [&] {
            if (!chosen.isEmpty())
                return;
            chosen = model.contactAt(0).value(QStringLiteral("name")).toString();
            whileRead = model.loading();
            changed = removing ? model.removeContact(0)
                               : model.updateContact(0, QStringLiteral("Renamed"),
                                                     {"0600000001"}, {});
        });
        QVERIFY(read(model));
        QCOMPARE(chosen, QStringLiteral("Contact 002000"));
        QVERIFY(whileRead);
        QVERIFY(changed);
        ContactsModel reloaded;
        QVERIFY(read(reloaded));
        // Both the live book and the cache read back must lack the chosen name and still hold
        // "Contact 000000", which was not in the first slice.
        for (const ContactsModel* book : {&model, &reloaded}) {
            const QStringList all = names(*book);
            QCOMPARE(all.size(), removing ? kContacts - 1 : kContacts);
            QVERIFY(!all.contains(chosen));
            QCOMPARE(all.contains(QStringLiteral("Renamed")), !removing);
            QVERIFY(all.contains(QStringLiteral("Contact 000000")));
        }
    }

    // The cache read belongs to the session it was started for, and never replaces a newer
    // book: a sign-out (or another account signing in) while it runs means its contacts are
    // never shown; a contact added meanwhile waits for the read and joins the whole book; an
    // import or a clearing replaces both.
    void changesWhileTheCacheIsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("saved");
        // The test's data folder is not the program's own, so no sign-out wipes it here: the
        // file a dropped read leaves is the file as it was.
        const QStringList file{"Cy", "Ann", "Bob"};
        QTest::newRow("none") << "" << QStringList{"Ann", "Bob", "Cy"} << file;
        QTest::newRow("sign-out") << "sign-out" << QStringList() << file;
        QTest::newRow("another account") << "another account" << QStringList() << file;
        QTest::newRow("contact added") << "add" << QStringList{"Ann", "Bob", "Cy", "Dee"}
                                       << QStringList{"Ann", "Bob", "Cy", "Dee"};
        QTest::newRow("import") << "import" << QStringList{"One", "Two"}
                                << QStringList{"One", "Two"};
        QTest::newRow("list cleared") << "clear" << QStringList() << QStringList();
    }
    void changesWhileTheCacheIsRead()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, saved);
        const QString cache = ContactsModel::cacheFilePath();
        writeAll(cache, cacheOf({{"Cy", {"0633333333"}, {}},
                                 {"Ann", {"0611111111"}, {}},
                                 {"Bob", {"0622222222"}, {}}}));
        const QString vcf = writeVcf(QStringLiteral("during.vcf"),
                                     card(QStringLiteral("One"), QStringLiteral("0644444444"))
                                         + card(QStringLiteral("Two"), QStringLiteral("0655555555")));

        // The reader is held before the App signs in, so every change below happens while the read
        // is under way.
        LogCapture log;
        HeldReader held;
        ztl::App app;
        ContactsModel& model = *app.contacts();
        signIn(app);
        QVERIFY(model.loading());
        // Ending the session stops loading at once and logs one dropped read, even before the held
        // read has run.
        if (change == u"sign-out" || change == u"another account") {
            app.session()->clear();
            if (change == u"another account") {
                ztl::SessionData other;
                other.email = QStringLiteral("other@vm.test");
                other.password = QStringLiteral("pw-other");
                app.session()->save(other);
            }
            QVERIFY(!model.loading());
            QCOMPARE(log.count(QStringLiteral("ztl.contacts: cache read dropped")), 1);
        } else if (change == u"add") {
            held.release();
            QVERIFY(model.addContact(QStringLiteral("Dee"), {"0666666666"}, {}));
        } else if (change == u"import") {
            held.release();
            QVERIFY(model.importVCard(vcf));
        } else if (change == u"clear") {
            model.clearImport();
        }
        // A second release is harmless. waitForDone makes sure the read has finished, and
        // processEvents delivers anything it queued, so a dropped read has every chance to show
        // up.
        held.release();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(read(model));
        QCoreApplication::processEvents();
        QCOMPARE(names(model), shown);
        QStringList inFile;
        const QJsonArray file = QJsonDocument::fromJson(readAll(cache)).array();
        for (const QJsonValue& contact : file)
            inFile << contact[QStringLiteral("name")].toString();
        QCOMPARE(inFile, saved);
        QCOMPARE(model.cacheNotice(), QString());
        app.session()->clear();
    }

    // A read dropped at the session's end may already have read slices to show, or the whole
    // book: what it found never reaches the list, the next account's or nobody's.
    void aDroppedReadShowsNothingItRead_data()
    {
        QTest::addColumn<bool>("nextAccount");
        QTest::newRow("sign-out") << false;
        QTest::newRow("another account") << true;
    }
    void aDroppedReadShowsNothingItRead()
    {
        QFETCH(bool, nextAccount);
        QList<ztl::Contact> contacts;
        // 1500 entries give the read at least one slice before the whole book.
        for (int n = 0; n < 1500; ++n)
            contacts << ztl::Contact{QStringLiteral("Contact %1").arg(n),
                                     {QStringLiteral("+3361%1").arg(n, 7, 10, QChar(u'0'))},
                                     {}};
        writeAll(ContactsModel::cacheFilePath(), cacheOf(contacts));

        HeldReader held;
        ztl::App app;
        ContactsModel& model = *app.contacts();
        signIn(app);
        // The whole read is over, and what it found waits in the queue, when the session ends.
        held.release();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(model.loading());
        app.session()->clear();
        if (nextAccount) {
            ztl::SessionData other;
            other.email = QStringLiteral("other@vm.test");
            other.password = QStringLiteral("pw-other");
            app.session()->save(other);
        }
        // The spy starts after the session ends; delivering the queued results must change nothing
        // and must leave loading off.
        QSignalSpy counts(&model, &ContactsModel::countChanged);
        QCoreApplication::processEvents();
        QCOMPARE(model.count(), 0);
        QCOMPARE(counts.size(), 0);
        QVERIFY(!model.loading());
        app.session()->clear();
    }

    // In the program the address book follows the session: while nobody is signed in, no
    // change reaches it, such as a contact form or file picker left open over the sign-in page.
    void refusesChangesWhileSignedOut()
    {
        const QString vcf = writeVcf(QStringLiteral("two.vcf"),
                                     card(QStringLiteral("One"), QStringLiteral("0611111111"))
                                         + card(QStringLiteral("Two"), QStringLiteral("0622222222")));
        const QString cache = ContactsModel::cacheFilePath();
        ztl::App app;
        ContactsModel& model = *app.contacts();
        // A snapshot of the cache is taken inside, so the comparison holds whether or not a file
        // exists. Each of the four refusals must log one refusal line.
        const auto refusesEverything = [&] {
            const QByteArray saved = readAll(cache);
            LogCapture log;
            QVERIFY(!model.addContact(QStringLiteral("Ann"), {"0633333333"}, {}));
            QVERIFY(!model.importVCard(vcf));
            QVERIFY(!model.updateContact(0, QStringLiteral("Ann"), {"0633333333"}, {}));
            QVERIFY(!model.removeContact(0));
            QCOMPARE(model.total(), 0);
            QCOMPARE(readAll(cache), saved);
            QCOMPARE(log.count(QStringLiteral("refused: nobody is signed in")), 4);
        };
        refusesEverything();

        // After signing in, the import brings One and Two, and Ann is added. Ann is row 0, stays
        // row 0 as "Anne" and is then removed, leaving a total of 2.
        signIn(app);
        QVERIFY(model.importVCard(vcf));
        QVERIFY(model.addContact(QStringLiteral("Ann"), {"0633333333"}, {}));
        QVERIFY(model.updateContact(0, QStringLiteral("Anne"), {"0633333333"}, {}));
        QVERIFY(model.removeContact(0));
        QCOMPARE(model.total(), 2);

        // After signing out, total() is 0 although two contacts were saved, and every change is
        // again refused.
        app.session()->clear();
        refusesEverything();
    }

    // The expected lines are exact: a space after "(", "phones" even for one, the new name on
    // update and the removed contact's name on removal.
    void logLines()
    {
        LogCapture log;
        ContactsModel model;
        QVERIFY(model.addContact(QStringLiteral("Ann"), {"0611111111", "0722"}, {}));
        QVERIFY(model.updateContact(0, QStringLiteral("Anne"), {"0611111111"}, {}));
        QVERIFY(model.removeContact(0));
        QCOMPARE(log.lines(), QStringList({
                                  "ztl.contacts: added contact \"Ann\" ( 2 phones)",
                                  "ztl.contacts: updated contact \"Anne\" ( 1 phones)",
                                  "ztl.contacts: removed contact \"Anne\"",
                              }));
    }
};

// Runs the cases under a QCoreApplication with no GUI; its event loop is what read() and
// processEvents turn.
QTEST_GUILESS_MAIN(TestContactsModel)
#include "tst_contactsmodel.moc"
