/*
 * Presents the user's contacts as a list model with named roles, backed by a `ContactBook` in the
 * per-account state `m_account` and by the JSON cache on disk. Construction starts a background
 * read of the cache. Partial books it reports are shown as they arrive, and `settleRead` waits for
 * the read, installs the final book, and sends a damaged file through `recoverCache`. Each edit
 * first settles any running read, then builds a new book, writes it with `saveCache`, and only
 * then installs it with `setBook`, which rebuilds the filtered row list `visible`. Session signals
 * reset the account, keep the cache notice for a user who could not be resumed, and bring both
 * back when that user returns.
 */
#include "viewmodels/ContactsModel.h"

#include "api/ZtlSession.h"
#include "app/DataFolder.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/VCardParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace ztl {

Q_LOGGING_CATEGORY(lcContacts, "ztl.contacts")

ContactsModel::ContactsModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // The delegating constructor runs this body first, so the read starts before any session
    // wiring and also runs for a model with no session.
    startRead();
}

ContactsModel::ContactsModel(ZtlSession* session, SessionScope* scope, QObject* parent)
    : ContactsModel(parent)
{
    m_session = session;
    // An address book asks nothing of the service: no reply can come late, and a read of the
    // cache that would is the value's, so it goes with it.
    scope->join(this, &ContactsModel::m_account, &ContactsModel::sessionEnding,
                &ContactsModel::sessionEnded);
    // The cache just read belongs to the stored session: a start that does not resume it ends
    // it as far as the list goes.
    connect(
        session, &ZtlSession::changed, this,
        [this] {
            // `noticeForOwner` reads the account's cache notice, so it is taken before
            // `startAfresh` clears the account and put back into `m_ownersNotice` afterwards. The
            // connection fires on the first change only.
            if (!m_session->isAuthenticated()) {
                const LocalText notice = noticeForOwner();
                startAfresh();
                m_ownersNotice = notice;
            }
        },
        Qt::SingleShotConnection);
    // What was kept for the owner of a session that could not be resumed goes with their files
    // when another account signs in (the list itself is emptied by the session's end).
    connect(session, &ZtlSession::dataWiped, this, [this] { m_ownersNotice = LocalText(); });
    // The contacts this machine keeps are shown again to the user they belong to.
    connect(session, &ZtlSession::unresumedUserReturned, this, &ContactsModel::restoreFromCache);
}

ContactsModel::~ContactsModel()
{
    // Cancelling lets the worker stop at its next check; the model does not wait for it.
    if (m_account->read)
        m_account->read->cancel();
}

void ContactsModel::setFilterText(const QString& text)
{
    // The same text sends no signal and triggers no rebuild.
    if (text == m_account->filterText)
        return;
    m_account->filterText = text;
    Q_EMIT filterTextChanged();
    rebuildVisible();
}

void ContactsModel::resetAll()
{
    // Unlike `startAfresh` alone, this also forgets what was kept for the owner of an unresumed
    // session.
    startAfresh();
    m_ownersNotice = LocalText();
}

void ContactsModel::startAfresh()
{
    // The running read is cancelled first, so no partial book from it reaches the fresh account.
    dropRead();
    // The snapshot is taken before the account is replaced and given the model again afterwards to
    // send its change notifications.
    const PropertySnapshot before(this);
    beginResetModel();
    *m_account = AccountState();
    endResetModel();
    before.notifyChanges(this);
}

void ContactsModel::sessionEnding()
{
    // Opens a model reset that `sessionEnded` closes, so views see one reset around the session's
    // end. The read is dropped and the owner's notice captured before that reset begins.
    dropRead();
    m_ownersNotice = noticeForOwner();
    beginResetModel();
}

LocalText ContactsModel::noticeForOwner() const
{
    // The cache notice is kept only when the session names an unresumed user; otherwise the result
    // is an empty text.
    return m_session->unresumedEmail().isEmpty() ? LocalText() : m_account->cacheNotice;
}

void ContactsModel::sessionEnded()
{
    endResetModel();
}

void ContactsModel::restoreFromCache()
{
    // A read starts only when nothing is shown and none is running. The kept notice is moved into
    // place once, since `std::exchange` empties `m_ownersNotice`.
    if (m_account->book.isEmpty() && !m_account->read)
        startRead();
    if (!m_ownersNotice.isEmpty())
        setCacheNotice(std::exchange(m_ownersNotice, LocalText()));
}

void ContactsModel::reload()
{
    setLastError(QString());
    setLoading(true);
    // Permission is always reported as unsupported. Loading then ends up showing only whether the
    // cache read still runs.
    if (m_permissionState != u"unsupported") {
        m_permissionState = QStringLiteral("unsupported");
        Q_EMIT permissionStateChanged();
    }
    setLoading(m_account->read != nullptr);
}

void ContactsModel::requestPermission()
{
}

bool ContactsModel::importVCard(const QString& filePath)
{
    if (refusedWhileSignedOut("import"))
        return false;
    setLastError(QString());
    // A `file:` URL is turned into a local path; anything else is used as a path as given.
    const QString path = filePath.startsWith(u"file:")
        ? QUrl(filePath, QUrl::TolerantMode).toLocalFile()
        : filePath;
    const QString fileName = QFileInfo(path).fileName();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Errors are given as functions that build their text, so `retranslate` can rebuild them
        // in a new language. The file name and reason are captured by value.
        setLastError([fileName, why = file.errorString()] {
            return tr("Couldn't open %1: %2").arg(fileName, why);
        });
        return false;
    }
    // Any CHARSET parameter is ignored: the file is read as UTF-8 (a byte order mark is dropped).
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    file.close();

    const QList<Contact> contacts = VCardParser::parse(text);
    // An empty result is an error, and the book and cache are left as they were.
    if (contacts.isEmpty()) {
        setLastError([fileName] { return tr("No contacts found in %1.").arg(fileName); });
        return false;
    }
    // What the cache held is replaced, but a damaged one is set aside first.
    settleRead();
    if (!saveAndInstall(ContactBook(contacts)))
        return false;
    qCInfo(lcContacts) << "imported" << contacts.size() << "contacts from" << path;
    return true;
}

void ContactsModel::clearImport()
{
    dropRead();
    setBook({});
    // The list empties whether or not the file can be removed.
    QFile::remove(cacheFilePath());
}

void ContactsModel::dismissError()
{
    setLastError(QString());
}

bool ContactsModel::addContact(const QString& name, const QStringList& phones,
                               const QString& email)
{
    if (refusedWhileSignedOut("add"))
        return false;
    setLastError(QString());
    // `prepare` normalizes phones and refuses a draft with none, so `phones.first()` below is only
    // reached on a non-empty list.
    const Draft draft = prepare(name, phones, email);
    if (!draft.error.isEmpty()) {
        setLastError(draft.error);
        return false;
    }
    // The duplicate test and the saved file need the whole book.
    settleRead();
    if (m_account->book.indexOfNumber(draft.contact.phones.first()) != -1) {
        setLastError([] { return tr("A contact with this number already exists."); });
        return false;
    }
    // `with()` gives a new book holding the draft; the current book stays until the save succeeds.
    if (!saveAndInstall(m_account->book.with(draft.contact)))
        return false;
    qCInfo(lcContacts) << "added contact" << draft.contact.name << "(" << draft.contact.phones.size()
                       << "phones)";
    return true;
}

bool ContactsModel::updateContact(int visibleIndex, const QString& name,
                                  const QStringList& phones, const QString& email)
{
    if (refusedWhileSignedOut("update"))
        return false;
    setLastError(QString());
    // The row itself is the target: several contacts may share a first phone, or have none.
    const qsizetype target = settledRow(visibleIndex);
    if (target == -1) {
        setLastError([] { return tr("Contact not found."); });
        return false;
    }
    // `oldKey` points into the current book. It stays valid because the read was already settled
    // in `settledRow` and nothing changes the book before the comparison below.
    const QStringView oldKey =
        m_account->book.phoneCount(target) > 0 ? m_account->book.phone(target, 0) : QStringView();

    const Draft draft = prepare(name, phones, email);
    if (!draft.error.isEmpty()) {
        setLastError(draft.error);
        return false;
    }
    const QString newKey = draft.contact.phones.first();
    // The uniqueness test runs only when the first phone changes. It matches against contacts'
    // first phones only, and a match on the edited row itself is allowed.
    if (newKey != oldKey) {
        const qsizetype holder = m_account->book.indexOfFirstPhone(newKey);
        if (holder != -1 && holder != target) {
            setLastError([] { return tr("A contact with this number already exists."); });
            return false;
        }
    }
    if (!saveAndInstall(m_account->book.replacing(target, draft.contact)))
        return false;
    qCInfo(lcContacts) << "updated contact" << draft.contact.name << "("
                       << draft.contact.phones.size() << "phones)";
    return true;
}

bool ContactsModel::removeContact(int visibleIndex)
{
    if (refusedWhileSignedOut("remove"))
        return false;
    setLastError(QString());
    const qsizetype target = settledRow(visibleIndex);
    if (target == -1) {
        setLastError([] { return tr("Contact not found."); });
        return false;
    }
    // The name is copied out before the book is replaced, because the log line needs it
    // afterwards.
    const QString removedName = m_account->book.name(target).toString();
    if (!saveAndInstall(m_account->book.without(target)))
        return false;
    qCInfo(lcContacts) << "removed contact" << removedName;
    return true;
}

QVariantMap ContactsModel::contactAt(int visibleIndex) const
{
    if (!validRow(visibleIndex))
        return {};
    // A visible index maps through `visible` to the book index of a contact that passed the
    // filter.
    const Contact contact = m_account->book.contact(m_account->visible.at(visibleIndex));
    return {
        {QStringLiteral("name"), contact.name},
        {QStringLiteral("phones"), contact.phones},
        {QStringLiteral("email"), contact.email},
    };
}

QString ContactsModel::displayNameFor(const QString& phone) const
{
    if (phone.isEmpty() || m_account->book.isEmpty())
        return {};
    const qsizetype index = m_account->book.indexOfNumber(phone);
    return index == -1 ? QString() : m_account->book.name(index).toString();
}

void ContactsModel::dismissCacheNotice()
{
    setCacheNotice(QString());
}

int ContactsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_account->visible.size());
}

QVariant ContactsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || !validRow(index.row()))
        return {};
    const int contact = m_account->visible.at(index.row());
    switch (role) {
    case NameRole:
        return m_account->book.name(contact).toString();
    case PhoneRole:
        // The first phone, or an empty text for a contact with no phones.
        return m_account->book.phoneCount(contact) > 0
                   ? m_account->book.phone(contact, 0).toString()
                   : QString();
    case PhonesRole:
        return m_account->book.phones(contact);
    case EmailRole:
        return m_account->book.email(contact).toString();
    case InitialsRole:
        return initialsOf(m_account->book.name(contact).toString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactsModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {PhoneRole, "phone"},
        {PhonesRole, "phones"},
        {EmailRole, "email"},
        {InitialsRole, "initials"},
    };
}

QStringList ContactsModel::normalizePhones(const QStringList& phones)
{
    // Whitespace, parentheses and hyphens are removed anywhere in the number, so "+1 (555)
    // 123-4567" becomes "+15551234567". Entries left empty are dropped, so the result may be
    // shorter than the input.
    static const QRegularExpression separators(QStringLiteral("[\\s()\\-]"));
    QStringList result;
    for (const QString& phone : phones) {
        QString cleaned = phone.trimmed();
        cleaned.remove(separators);
        if (!cleaned.isEmpty())
            result << cleaned;
    }
    return result;
}

QString ContactsModel::initialsOf(const QString& name)
{
    QString initials;
    // Takes the first letter of at most two words, upper-cased: "ada  lovelace byron" gives "AL",
    // and an empty name gives an empty text.
    const QStringList parts = name.simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (initials.size() >= 2)
            break;
        initials += part.front().toUpper();
    }
    return initials;
}

QString ContactsModel::cacheFilePath()
{
    return dataDirectory() + QStringLiteral("/contacts-cache.json");
}

ContactsModel::Draft ContactsModel::prepare(const QString& name, const QStringList& phones,
                                            const QString& email)
{
    Draft draft;
    draft.contact.name = name.trimmed();
    draft.contact.email = email.trimmed();
    draft.contact.phones = normalizePhones(phones);
    // With no phone left after normalizing, the draft is refused. With one, an empty name becomes
    // the first phone, so "(555) 010" gives the name "555010".
    if (draft.contact.phones.isEmpty())
        draft.error = [] { return tr("A phone number is required."); };
    else if (draft.contact.name.isEmpty())
        draft.contact.name = draft.contact.phones.first();
    return draft;
}

bool ContactsModel::refusedWhileSignedOut(const char* change) const
{
    // A model without a session never refuses. With a session, only an unauthenticated one
    // refuses, and the refusal is logged with the change's name.
    if (!m_session || m_session->isAuthenticated())
        return false;
    qCWarning(lcContacts) << change << "refused: nobody is signed in";
    return true;
}

bool ContactsModel::validRow(int visibleIndex) const
{
    return visibleIndex >= 0 && visibleIndex < m_account->visible.size();
}

qsizetype ContactsModel::settledRow(int visibleIndex)
{
    if (!validRow(visibleIndex))
        return -1;
    // While a read runs, `visible` indexes a partial book. The row's origin is therefore kept and
    // looked up again in the book `settleRead` installs, and callers take -1 as not found.
    const qsizetype row = m_account->visible.at(visibleIndex);
    if (!m_account->read)
        return row;
    const qsizetype origin = m_account->book.origin(row);
    settleRead();
    return m_account->book.indexOfOrigin(origin);
}

void ContactsModel::setBook(ContactBook book)
{
    m_account->book = std::move(book);
    rebuildVisible();
}

void ContactsModel::rebuildVisible()
{
    // Every rebuild is a full model reset. The filter is trimmed and lower-cased once, and each
    // contact is tested against it with `passes`.
    beginResetModel();
    m_account->visible.clear();
    const QString key = m_account->filterText.trimmed().toLower();
    for (int i = 0; i < m_account->book.size(); ++i) {
        if (key.isEmpty() || m_account->book.passes(i, key))
            m_account->visible << i;
    }
    endResetModel();
    Q_EMIT countChanged();
}

void ContactsModel::setLastError(const LocalText& text)
{
    // `replaceWith` reports whether the text changed, and the signal goes out only then.
    if (m_account->lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void ContactsModel::retranslate()
{
    if (m_account->lastError.retranslate())
        Q_EMIT lastErrorChanged();
    if (m_account->cacheNotice.retranslate())
        Q_EMIT cacheNoticeChanged();
    // The owner's notice is not on display, so it is retranslated without a signal.
    m_ownersNotice.retranslate();
}

void ContactsModel::setCacheNotice(const LocalText& text)
{
    if (m_account->cacheNotice.replaceWith(text))
        Q_EMIT cacheNoticeChanged();
}

void ContactsModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ContactsModel::startRead()
{
    // The watcher is a child of the model and goes with it. `m_account->read` marks the one read
    // whose results count.
    auto* read = new QFutureWatcher<ContactsCache::Read>(this);
    m_account->read = read;
    // A read already settled or dropped is no longer current, so its `finished` signal is ignored.
    connect(read, &QFutureWatcherBase::finished, this, [this, read] {
        if (isCurrent(read))
            settleRead();
    });
    // The books read so far go through the application object, which outlives every read:
    // the model and the read may both be gone by the time one arrives.
    read->setFuture(QtConcurrent::run(
        [model = QPointer<ContactsModel>(this),
         watcher = QPointer<QFutureWatcherBase>(read)](QPromise<ContactsCache::Read>& promise,
                                                       const QString& path) {
            // This runs on the worker thread. Each partial book is copied by value into the queued
            // functor, so the worker can go on building while the copy waits.
            const auto soFar = [&model, &watcher](const ContactBook& book) {
                QMetaObject::invokeMethod(
                    qApp,
                    [model, watcher, book] {
                        if (model)
                            model->showSoFar(watcher, book);
                    },
                    Qt::QueuedConnection);
            };
            // The cancel test asks the promise, which the watcher's `cancel()` marks. A cancelled
            // read gives an empty `Read`.
            promise.addResult(
                ContactsCache::read(path, [&promise] { return promise.isCanceled(); }, soFar));
        },
        cacheFilePath()));
    setLoading(true);
}

bool ContactsModel::isCurrent(const QFutureWatcherBase* read) const
{
    // A null pointer, such as a guarded watcher pointer that was cleared, is never current.
    return read && read == m_account->read;
}

void ContactsModel::showSoFar(const QFutureWatcherBase* read, const ContactBook& book)
{
    // A partial book from a read that is no longer current is dropped.
    if (isCurrent(read))
        setBook(book);
}

void ContactsModel::settleRead()
{
    if (!m_account->read)
        return;
    // Taking the pointer out first makes the read no longer current, so its `finished` handler and
    // late partial books are ignored. `waitForFinished` then blocks the calling thread until the
    // worker returns.
    QFutureWatcher<ContactsCache::Read>* read = std::exchange(m_account->read, nullptr);
    read->waitForFinished();
    const ContactsCache::Read found = read->future().takeResult();
    read->deleteLater();
    setLoading(false);
    // Damage takes precedence even when contacts were recovered. A clean, empty result, from no
    // file or an empty list, leaves the shown book as it is.
    if (!found.damage.isEmpty()) {
        recoverCache(found);
    } else if (!found.book.isEmpty()) {
        setBook(found.book);
        qCInfo(lcContacts) << "loaded" << found.book.size() << "entries from cache";
    }
}

void ContactsModel::dropRead()
{
    if (!m_account->read)
        return;
    QFutureWatcher<ContactsCache::Read>* read = std::exchange(m_account->read, nullptr);
    // `cancel()` does not wait: the worker stops at its next check, and its result is never taken.
    read->cancel();
    read->deleteLater();
    setLoading(false);
    qCInfo(lcContacts) << "cache read dropped";
}

void ContactsModel::recoverCache(const ContactsCache::Read& found)
{
    const QString path = cacheFilePath();
    // Set aside first: the next save would otherwise write over what could not be read.
    const QString kept = ContactsCache::keepAside(path);
    qCWarning(lcContacts).noquote() << "damaged cache" << path << "(" + found.damage + "):"
                                    << found.book.size() << "contacts recovered;"
                                    << (kept.isEmpty() ? QStringLiteral("it could not be moved aside")
                                                       : QStringLiteral("kept as ") + kept);
    // Recovered contacts become the new cache only when the damaged file was moved away. Otherwise
    // that file stays in place without being saved over, and the recovered book is only shown.
    if (!found.book.isEmpty()) {
        // What was recovered is the cache from now on, so the next start shows it too.
        if (!kept.isEmpty())
            saveCache(found.book);
        setBook(found.book);
    }
    // The notice names the renamed file, or the original path when the rename failed. The count
    // and path are captured for retranslation.
    setCacheNotice([count = found.book.size(), file = kept.isEmpty() ? path : kept] {
        return tr("Your saved contacts could not be read whole. Contacts recovered: %1. "
                  "The damaged file was kept as %2.")
            .arg(count)
            .arg(file);
    });
}

bool ContactsModel::saveCache(const ContactBook& book)
{
    const QString path = cacheFilePath();
    QString failure;
    // On failure the reason is logged and shown as the last error.
    if (ContactsCache::write(path, book, &failure))
        return true;
    qCWarning(lcContacts) << "could not write" << path << ":" << failure;
    setLastError([failure] { return tr("Couldn't save the contacts: %1").arg(failure); });
    return false;
}

bool ContactsModel::saveAndInstall(const ContactBook& book)
{
    // The book is installed only once it is on disk, so a failed save leaves both the list and the
    // cache as they were.
    if (!saveCache(book))
        return false;
    setBook(book);
    return true;
}

} // namespace ztl
