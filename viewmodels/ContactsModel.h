#pragma once

#include "app/LocalText.h"
#include "viewmodels/ContactBook.h"
#include "viewmodels/ContactsCache.h"
#include "viewmodels/SessionValue.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ztl {

Q_DECLARE_LOGGING_CATEGORY(lcContacts)

class SessionScope;
class ZtlSession;

// The local address book: every contact sorted by name, the rows being those that pass the
// filter. Contacts come from the contact form and from vCard import, and live on between runs
// in "contacts-cache.json" in the application data folder. That file is read on a thread of its
// own, however large it is: nothing waits for it but the list, which shows the book read so far
// (a first slice, then each time it has doubled) and is `loading` until the whole book is in.
class ContactsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The whole address book, whatever the filter lets through.
    Q_PROPERTY(int total READ total NOTIFY countChanged)
    // True while the cache is read, and for a moment in reload().
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString permissionState READ permissionState NOTIFY permissionStateChanged)
    Q_PROPERTY(bool importOnly READ importOnly CONSTANT)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // What became of a cache file that could not be read whole; empty once the user has seen it.
    Q_PROPERTY(QString cacheNotice READ cacheNotice NOTIFY cacheNoticeChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PhoneRole,
        PhonesRole,
        EmailRole,
        InitialsRole,
    };

    // A model of its own, outside the program: it takes changes from the start (a change made
    // while the cache is read waits for the read, so that it is made to the whole book).
    explicit ContactsModel(QObject* parent = nullptr);
    // The program's address book, which follows the session. While nobody is signed in it
    // takes no change (import, add, update, remove): a dialog left open over the sign-in page
    // must not write into the next account's book. Each session's end empties it; a session
    // that could not be resumed leaves its contacts on this computer for its owner alone.
    ContactsModel(ZtlSession* session, SessionScope* scope, QObject* parent);
    ~ContactsModel() override;

    int count() const { return rowCount(); }
    int total() const { return int(m_account->book.size()); }
    bool loading() const { return m_loading; }
    QString lastError() const { return m_account->lastError.text(); }
    QString permissionState() const { return m_permissionState; }
    static bool importOnly() { return true; }
    QString filterText() const { return m_account->filterText; }
    void setFilterText(const QString& text);
    QString cacheNotice() const { return m_account->cacheNotice.text(); }

    Q_INVOKABLE void resetAll();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void requestPermission();
    Q_INVOKABLE bool importVCard(const QString& filePath);
    Q_INVOKABLE void clearImport();
    Q_INVOKABLE bool addContact(const QString& name, const QStringList& phones,
                                const QString& email);
    Q_INVOKABLE bool updateContact(int visibleIndex, const QString& name,
                                   const QStringList& phones, const QString& email);
    Q_INVOKABLE bool removeContact(int visibleIndex);
    Q_INVOKABLE QVariantMap contactAt(int visibleIndex) const;
    Q_INVOKABLE QString displayNameFor(const QString& phone) const;
    Q_INVOKABLE void dismissCacheNotice();
    // The last error, once the form that said it is closed: it was that form's, not the page's.
    Q_INVOKABLE void dismissError();

    // Makes the messages shown again in the interface language now in force.
    void retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Trimmed, without white space, parentheses and hyphens; empty results dropped.
    static QStringList normalizePhones(const QStringList& phones);
    static QString initialsOf(const QString& name);
    static QString cacheFilePath();

Q_SIGNALS:
    void countChanged();
    void loadingChanged();
    void lastErrorChanged();
    void permissionStateChanged();
    void filterTextChanged();
    void cacheNoticeChanged();

private:
    // All the list holds of the signed-in account's book; the session's end replaces it.
    struct AccountState
    {
        ContactBook book;
        // Positions in the book of the contacts that pass the filter, in order; these are the
        // rows.
        QList<int> visible;
        QString filterText;
        LocalText lastError;
        // What became of a cache file that could not be read whole.
        LocalText cacheNotice;
        // The read of the account's cache under way, if any.
        QFutureWatcher<ContactsCache::Read>* read = nullptr;

        bool operator==(const AccountState& other) const = default;
    };

    // A prepared add or update: the record, or the message that refuses it.
    struct Draft
    {
        Contact contact;
        LocalText error;
    };

    static Draft prepare(const QString& name, const QStringList& phones, const QString& email);
    bool validRow(int visibleIndex) const;
    // The contact of a row in the whole book, −1 for none: a row shown while the cache is read
    // moves once the read is over, so a change to it waits for the read and follows the contact.
    qsizetype settledRow(int visibleIndex);
    bool refusedWhileSignedOut(const char* change) const;
    // A fresh value in place of the account's: its read is dropped, and nothing of the book,
    // the search or the messages stays.
    void startAfresh();
    // Nothing of the last user stays in the list. A session that ended without being resumed
    // (the service refused its stored password, or the start could not open it) keeps its
    // contacts, and what became of a damaged cache, for its owner's next sign-in.
    void sessionEnding();
    void sessionEnded();
    // What became of a damaged cache, kept for the owner of a session that was not resumed.
    LocalText noticeForOwner() const;
    // Reads the cache again into an empty list (its owner signed in again after a session that
    // could not be resumed), with what became of a damaged cache.
    void restoreFromCache();
    void setBook(ContactBook book);
    void rebuildVisible();
    void setLastError(const LocalText& text);
    void setLoading(bool loading);
    // Starts reading the cache into the empty book, off this thread.
    void startRead();
    // Whether what a read finds may be shown: only the read under way's, never a read's that was
    // dropped or settled since.
    bool isCurrent(const QFutureWatcherBase* read) const;
    // Shows the book read so far by the read under way.
    void showSoFar(const QFutureWatcherBase* read, const ContactBook& book);
    // Ends the read under way, waiting for it if need be: what it found goes in. Every change
    // settles the read first, so that it is made to the whole book and the read never replaces
    // it.
    void settleRead();
    // The read under way is not wanted any more (its session ended, the book was emptied): what
    // it finds is never shown, and it stops soon.
    void dropRead();
    // A cache that could not be read whole: what could be read is kept, the file is set aside.
    void recoverCache(const ContactsCache::Read& found);
    void setCacheNotice(const LocalText& text);
    bool saveCache(const ContactBook& book);
    // Saves the book as the cache and, only when that worked, installs it.
    bool saveAndInstall(const ContactBook& book);

    SessionValue<AccountState> m_account;
    bool m_loading = false;
    // The session the program's model follows; none for a model of its own.
    ZtlSession* m_session = nullptr;
    QString m_permissionState = QStringLiteral("unsupported");
    // The notice of a cache set aside for its owner, until they sign in again: kept across the
    // session's end on purpose, and gone with the owner's files.
    LocalText m_ownersNotice;
};

} // namespace ztl
