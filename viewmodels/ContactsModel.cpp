#include "viewmodels/ContactsModel.h"

#include "api/ZtlSession.h"
#include "app/DataFolder.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/VCardParser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace ztl {

Q_LOGGING_CATEGORY(lcContacts, "ztl.contacts")

namespace {

// Phone numbers shorter than this never identify anybody.
constexpr int kMinMatchDigits = 7;
// Numbers are compared on their last digits so that 00, + and national forms meet.
constexpr int kMatchDigits = 11;

QJsonArray toJson(const QList<Contact>& contacts)
{
    QJsonArray array;
    for (const Contact& contact : contacts) {
        array.append(QJsonObject{
            {QStringLiteral("email"), contact.email},
            {QStringLiteral("name"), contact.name},
            {QStringLiteral("phones"), QJsonArray::fromStringList(contact.phones)},
        });
    }
    return array;
}

Contact fromJson(const QJsonObject& object)
{
    Contact contact;
    contact.name = object.value(QStringLiteral("name")).toString();
    contact.email = object.value(QStringLiteral("email")).toString();
    const QJsonArray phones = object.value(QStringLiteral("phones")).toArray();
    for (const QJsonValue& phone : phones)
        contact.phones << phone.toString();
    return contact;
}

// The whole objects of a contact list whose text was cut short or damaged: every element of the
// top-level array that parses on its own.
QList<Contact> salvage(const QByteArray& text)
{
    QList<Contact> contacts;
    qsizetype i = 0;
    while (i < text.size() && QChar::isSpace(uchar(text.at(i))))
        ++i;
    if (i == text.size() || text.at(i) != '[')
        return contacts;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype start = -1;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (depth == 1 && c == '{')
                start = i;
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
            if (depth == 1 && c == '}' && start >= 0) {
                const QJsonDocument element = QJsonDocument::fromJson(text.mid(start, i - start + 1));
                if (element.isObject())
                    contacts << fromJson(element.object());
                start = -1;
            }
            if (depth <= 0)
                break;
        }
    }
    return contacts;
}

// Renames a damaged cache beside itself so that nothing writes over it; the new name, or an
// empty text when it could not be moved.
QString keepAside(const QString& path)
{
    const QString stem = QFileInfo(path).dir().filePath(
        QStringLiteral("contacts-cache.damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString target = stem + QStringLiteral(".json");
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QStringLiteral("-%1.json").arg(n);
    if (!QFile::rename(path, target))
        return QString();
    makePrivate(target);
    return target;
}

} // namespace

ContactsModel::ContactsModel(QObject* parent)
    : QAbstractListModel(parent)
{
    loadCache();
}

ContactsModel::ContactsModel(ZtlSession* session, SessionScope* scope, QObject* parent)
    : ContactsModel(parent)
{
    m_session = session;
    // An address book asks nothing of the service: no reply can come late.
    scope->join(this, &ContactsModel::endSession);
    // The cache just read belongs to the stored session: a start that does not resume it ends
    // it as far as the list goes.
    connect(
        session, &ZtlSession::changed, this,
        [this] {
            if (!m_session->isAuthenticated())
                endSession();
        },
        Qt::SingleShotConnection);
    // What was kept for the owner of a session that could not be resumed goes with their files
    // when another account signs in (the list itself is emptied by the session's end).
    connect(session, &ZtlSession::dataWiped, this, [this] { m_ownersNotice = LocalText(); });
    // The contacts this machine keeps are shown again to the user they belong to.
    connect(session, &ZtlSession::unresumedUserReturned, this, &ContactsModel::restoreFromCache);
}

void ContactsModel::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    Q_EMIT filterTextChanged();
    rebuildVisible();
}

void ContactsModel::resetAll()
{
    m_filterText.clear();
    Q_EMIT filterTextChanged();
    setLastError(QString());
    setCacheNotice(QString());
    m_ownersNotice = LocalText();
    setAll({});
}

void ContactsModel::endSession()
{
    if (m_session->unresumedEmail().isEmpty()) {
        resetAll();
        return;
    }
    const LocalText notice = m_cacheNotice;
    resetAll();
    m_ownersNotice = notice;
}

void ContactsModel::restoreFromCache()
{
    if (m_all.isEmpty())
        loadCache();
    if (!m_ownersNotice.isEmpty())
        setCacheNotice(std::exchange(m_ownersNotice, LocalText()));
}

void ContactsModel::reload()
{
    setLastError(QString());
    setLoading(true);
    if (m_permissionState != u"unsupported") {
        m_permissionState = QStringLiteral("unsupported");
        Q_EMIT permissionStateChanged();
    }
    setLoading(false);
}

void ContactsModel::requestPermission()
{
}

bool ContactsModel::importVCard(const QString& filePath)
{
    if (refusedWhileSignedOut("import"))
        return false;
    setLastError(QString());
    const QString path = filePath.startsWith(u"file:")
        ? QUrl(filePath, QUrl::TolerantMode).toLocalFile()
        : filePath;
    const QString fileName = QFileInfo(path).fileName();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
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
    if (contacts.isEmpty()) {
        setLastError([fileName] { return tr("No contacts found in %1.").arg(fileName); });
        return false;
    }
    if (!saveAndInstall(contacts))
        return false;
    qCInfo(lcContacts) << "imported" << contacts.size() << "contacts from" << path;
    return true;
}

void ContactsModel::clearImport()
{
    setAll({});
    QFile::remove(cacheFilePath());
}

bool ContactsModel::addContact(const QString& name, const QStringList& phones,
                               const QString& email)
{
    if (refusedWhileSignedOut("add"))
        return false;
    setLastError(QString());
    const Draft draft = prepare(name, phones, email);
    if (!draft.error.isEmpty()) {
        setLastError(draft.error);
        return false;
    }
    if (!displayNameFor(draft.contact.phones.first()).isEmpty()) {
        setLastError([] { return tr("A contact with this number already exists."); });
        return false;
    }
    QList<Contact> contacts = m_all;
    contacts << draft.contact;
    if (!saveAndInstall(contacts))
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
    if (!validRow(visibleIndex)) {
        setLastError([] { return tr("Contact not found."); });
        return false;
    }
    // The row itself is the target: several contacts may share a first phone, or have none.
    const int target = m_visible.at(visibleIndex);
    const QString oldKey = m_all.at(target).phones.value(0);

    const Draft draft = prepare(name, phones, email);
    if (!draft.error.isEmpty()) {
        setLastError(draft.error);
        return false;
    }
    const QString newKey = draft.contact.phones.first();
    if (newKey != oldKey) {
        const int holder = indexOfFirstPhone(newKey);
        if (holder != -1 && holder != target) {
            setLastError([] { return tr("A contact with this number already exists."); });
            return false;
        }
    }
    QList<Contact> contacts = m_all;
    contacts[target] = draft.contact;
    if (!saveAndInstall(contacts))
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
    if (!validRow(visibleIndex)) {
        setLastError([] { return tr("Contact not found."); });
        return false;
    }
    const int target = m_visible.at(visibleIndex);
    const QString removedName = m_all.at(target).name;
    QList<Contact> contacts = m_all;
    contacts.removeAt(target);
    if (!saveAndInstall(contacts))
        return false;
    qCInfo(lcContacts) << "removed contact" << removedName;
    return true;
}

QVariantMap ContactsModel::contactAt(int visibleIndex) const
{
    if (!validRow(visibleIndex))
        return {};
    const Contact& contact = m_all.at(m_visible.at(visibleIndex));
    return {
        {QStringLiteral("name"), contact.name},
        {QStringLiteral("phones"), contact.phones},
        {QStringLiteral("email"), contact.email},
    };
}

QString ContactsModel::displayNameFor(const QString& phone) const
{
    if (phone.isEmpty() || m_all.isEmpty())
        return {};
    const QString key = matchKey(phone);
    if (key.isEmpty())
        return {};
    for (int i = 0; i < m_all.size(); ++i) {
        for (const QString& storedKey : m_keys.at(i).phones) {
            if (!storedKey.isEmpty() && (key.endsWith(storedKey) || storedKey.endsWith(key)))
                return m_all.at(i).name;
        }
    }
    return {};
}

void ContactsModel::dismissCacheNotice()
{
    setCacheNotice(QString());
}

int ContactsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ContactsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || !validRow(index.row()))
        return {};
    const Contact& contact = m_all.at(m_visible.at(index.row()));
    switch (role) {
    case NameRole:
        return contact.name;
    case PhoneRole:
        return contact.phones.value(0);
    case PhonesRole:
        return contact.phones;
    case EmailRole:
        return contact.email;
    case InitialsRole:
        return initialsOf(contact.name);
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

QString ContactsModel::digitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QString ContactsModel::matchKey(const QString& phone)
{
    const QString digits = digitsOnly(phone);
    if (digits.size() < kMinMatchDigits)
        return {};
    return digits.right(kMatchDigits);
}

ContactsModel::Draft ContactsModel::prepare(const QString& name, const QStringList& phones,
                                            const QString& email)
{
    Draft draft;
    draft.contact.name = name.trimmed();
    draft.contact.email = email.trimmed();
    draft.contact.phones = normalizePhones(phones);
    if (draft.contact.phones.isEmpty())
        draft.error = [] { return tr("A phone number is required."); };
    else if (draft.contact.name.isEmpty())
        draft.contact.name = draft.contact.phones.first();
    return draft;
}

int ContactsModel::indexOfFirstPhone(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < m_all.size(); ++i) {
        if (!m_all.at(i).phones.isEmpty() && m_all.at(i).phones.first() == key)
            return i;
    }
    return -1;
}

bool ContactsModel::refusedWhileSignedOut(const char* change) const
{
    if (!m_session || m_session->isAuthenticated())
        return false;
    qCWarning(lcContacts) << change << "refused: nobody is signed in";
    return true;
}

bool ContactsModel::validRow(int visibleIndex) const
{
    return visibleIndex >= 0 && visibleIndex < m_visible.size();
}

void ContactsModel::setAll(QList<Contact> contacts)
{
    std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& a, const Contact& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    m_all = std::move(contacts);
    m_keys.clear();
    m_keys.reserve(m_all.size());
    for (const Contact& contact : std::as_const(m_all)) {
        SearchKeys keys{contact.name.toLower(), contact.email.toLower(), {}};
        for (const QString& phone : contact.phones)
            keys.phones << matchKey(phone);
        m_keys << keys;
    }
    rebuildVisible();
}

void ContactsModel::rebuildVisible()
{
    beginResetModel();
    m_visible.clear();
    const QString key = m_filterText.trimmed().toLower();
    for (int i = 0; i < m_all.size(); ++i) {
        const QStringList& phones = m_all.at(i).phones;
        const bool passes = key.isEmpty() || m_keys.at(i).name.contains(key)
            || m_keys.at(i).email.contains(key)
            || std::any_of(phones.cbegin(), phones.cend(),
                           [&key](const QString& phone) { return phone.contains(key); });
        if (passes)
            m_visible << i;
    }
    endResetModel();
    Q_EMIT countChanged();
}

void ContactsModel::setLastError(const LocalText& text)
{
    if (m_lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void ContactsModel::retranslate()
{
    if (m_lastError.retranslate())
        Q_EMIT lastErrorChanged();
    if (m_cacheNotice.retranslate())
        Q_EMIT cacheNoticeChanged();
    m_ownersNotice.retranslate();
}

void ContactsModel::setCacheNotice(const LocalText& text)
{
    if (m_cacheNotice.replaceWith(text))
        Q_EMIT cacheNoticeChanged();
}

void ContactsModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ContactsModel::loadCache()
{
    const QString path = cacheFilePath();
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        recoverCache(path, QByteArray(), file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (!document.isArray()) {
        recoverCache(path, text,
                     error.error != QJsonParseError::NoError
                         ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
                         : QStringLiteral("not a list of contacts"));
        return;
    }
    QList<Contact> contacts;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array)
        contacts << fromJson(element.toObject());
    if (contacts.isEmpty())
        return;
    setAll(contacts);
    qCInfo(lcContacts) << "loaded" << contacts.size() << "entries from cache";
}

void ContactsModel::recoverCache(const QString& path, const QByteArray& text, const QString& damage)
{
    const QList<Contact> recovered = salvage(text);
    // Set aside first: the next save would otherwise write over what could not be read.
    const QString kept = keepAside(path);
    qCWarning(lcContacts).noquote() << "damaged cache" << path << "(" + damage + "):"
                                    << recovered.size() << "contacts recovered;"
                                    << (kept.isEmpty() ? QStringLiteral("it could not be moved aside")
                                                       : QStringLiteral("kept as ") + kept);
    if (!recovered.isEmpty()) {
        // What was recovered is the cache from now on, so the next start shows it too.
        if (!kept.isEmpty())
            saveCache(recovered);
        setAll(recovered);
    }
    setCacheNotice([count = recovered.size(), file = kept.isEmpty() ? path : kept] {
        return tr("Your saved contacts could not be read whole. Contacts recovered: %1. "
                  "The damaged file was kept as %2.")
            .arg(count)
            .arg(file);
    });
}

bool ContactsModel::saveCache(const QList<Contact>& contacts)
{
    // A crash or a full disk mid-write leaves the previous cache whole.
    const QString path = cacheFilePath();
    QString failure;
    if (writeWhole(path, QJsonDocument(toJson(contacts)).toJson(QJsonDocument::Compact), &failure))
        return true;
    qCWarning(lcContacts) << "could not write" << path << ":" << failure;
    setLastError([failure] { return tr("Couldn't save the contacts: %1").arg(failure); });
    return false;
}

bool ContactsModel::saveAndInstall(const QList<Contact>& contacts)
{
    if (!saveCache(contacts))
        return false;
    setAll(contacts);
    return true;
}

} // namespace ztl
