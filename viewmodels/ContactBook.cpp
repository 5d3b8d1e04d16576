/*
 * Builds and queries a compact address book. Builder appends each contact's name, e-mail and
 * phones to one string and records their offsets, then build sorts the entries by name and makes a
 * hash index of phone tails. Lookups read slices of the shared string through the entry offsets.
 * Edits never change a book; they rebuild a new one from its entries plus the change. Entry start
 * offsets grow in the order contacts were added, and forEachInSavedOrder and origin rely on this.
 */
#include "viewmodels/ContactBook.h"

#include <QHashFunctions>

#include <algorithm>
#include <numeric>

namespace ztl {
namespace {

// Phone numbers shorter than this never identify anybody.
constexpr qsizetype kMinMatchDigits = 7;
// Numbers are compared on their last digits so that 00, + and national forms meet.
constexpr qsizetype kMatchDigits = 11;

} // namespace

void ContactBook::Builder::add(QStringView name, QStringView email, const QStringList& phones)
{
    // Offsets are taken before appending. Adding a 3-character name, a 5-character e-mail and
    // phones of 4 and 2 characters to empty text gives start 0, sizes 3 and 5, and phone ends 12
    // and 14.
    const Entry entry{m_text.size(), name.size(), email.size(), m_phoneEnds.size(),
                      phones.size()};
    m_text += name;
    m_text += email;
    for (const QString& phone : phones) {
        m_text += phone;
        m_phoneEnds << m_text.size();
    }
    m_entries << entry;
}

void ContactBook::Builder::add(const Contact& contact)
{
    add(contact.name, contact.email, contact.phones);
}

void ContactBook::Builder::add(const ContactBook& book, qsizetype index)
{
    const Entry& from = book.m_entries.at(index);
    // The entry is one contiguous span of the other book's text. It ends at its last phone or,
    // with no phones, right after its e-mail.
    const qsizetype end = from.phoneCount > 0
        ? book.m_phoneEnds.at(from.firstPhone + from.phoneCount - 1)
        : from.start + from.nameSize + from.emailSize;
    // This rebases the copied phone ends: an entry at offset 40 in the old text, appended to a
    // text of 10 characters, shifts them by −30.
    const qsizetype shift = m_text.size() - from.start;
    m_entries << Entry{m_text.size(), from.nameSize, from.emailSize, m_phoneEnds.size(),
                       from.phoneCount};
    m_text += QStringView(book.m_text).sliced(from.start, end - from.start);
    for (qsizetype p = 0; p < from.phoneCount; ++p)
        m_phoneEnds << book.m_phoneEnds.at(from.firstPhone + p) + shift;
}

ContactBook ContactBook::Builder::snapshot() const
{
    // Builds from a copy, because build moves the data out and resets the builder.
    Builder copy = *this;
    return copy.build();
}

ContactBook ContactBook::Builder::build()
{
    ContactBook book;
    book.m_text = std::move(m_text);
    book.m_phoneEnds = std::move(m_phoneEnds);
    book.m_entries = std::move(m_entries);
    // Grown a piece at a time, they may hold up to twice what they need.
    book.m_text.squeeze();
    book.m_phoneEnds.squeeze();
    book.m_entries.squeeze();

    const QString& text = book.m_text;
    // The sort is stable, so contacts whose names are equal regardless of case keep the order they
    // were added in. Only the entries move; the text stays in insertion order.
    std::stable_sort(book.m_entries.begin(), book.m_entries.end(),
                     [&text](const Entry& a, const Entry& b) {
                         return QStringView(text).sliced(a.start, a.nameSize)
                                    .compare(QStringView(text).sliced(b.start, b.nameSize),
                                             Qt::CaseInsensitive)
                             < 0;
                     });
    // Runs after the sort, so each Tail holds a position in the sorted book. Phones too short for
    // a key are left out of the index.
    for (qsizetype i = 0; i < book.size(); ++i) {
        for (qsizetype p = 0; p < book.phoneCount(i); ++p) {
            const QString key = matchKey(book.phone(i, p));
            if (!key.isEmpty())
                book.m_tails << Tail{tailHash(key), i};
        }
    }
    // Ordering by hash and then by entry puts each hash's contacts in book order, which
    // indexOfNumber depends on.
    std::sort(book.m_tails.begin(), book.m_tails.end());
    book.m_tails.squeeze();
    *this = Builder();
    return book;
}

ContactBook::ContactBook(const QList<Contact>& contacts)
{
    Builder builder;
    for (const Contact& contact : contacts)
        builder.add(contact);
    *this = builder.build();
}

QStringView ContactBook::name(qsizetype index) const
{
    const Entry& entry = m_entries.at(index);
    return QStringView(m_text).sliced(entry.start, entry.nameSize);
}

QStringView ContactBook::email(qsizetype index) const
{
    const Entry& entry = m_entries.at(index);
    return QStringView(m_text).sliced(entry.start + entry.nameSize, entry.emailSize);
}

QStringView ContactBook::phone(qsizetype index, qsizetype which) const
{
    const Entry& entry = m_entries.at(index);
    const qsizetype end = m_phoneEnds.at(entry.firstPhone + which);
    const qsizetype start = which == 0 ? entry.start + entry.nameSize + entry.emailSize
                                       : m_phoneEnds.at(entry.firstPhone + which - 1);
    return QStringView(m_text).sliced(start, end - start);
}

QStringList ContactBook::phones(qsizetype index) const
{
    QStringList result;
    result.reserve(phoneCount(index));
    for (qsizetype p = 0; p < phoneCount(index); ++p)
        result << phone(index, p).toString();
    return result;
}

Contact ContactBook::contact(qsizetype index) const
{
    return Contact{name(index).toString(), phones(index), email(index).toString()};
}

qsizetype ContactBook::indexOfOrigin(qsizetype origin) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [origin](const Entry& entry) { return entry.start == origin; });
    // A linear search that returns −1 when no entry starts at that offset.
    return found == m_entries.cend() ? -1 : qsizetype(found - m_entries.cbegin());
}

qsizetype ContactBook::indexOfFirstPhone(QStringView key) const
{
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < size(); ++i) {
        // Compared exactly as written, with no digit normalisation.
        if (phoneCount(i) > 0 && phone(i, 0) == key)
            return i;
    }
    return -1;
}

qsizetype ContactBook::indexOfNumber(QStringView phone) const
{
    const QString key = matchKey(phone);
    if (key.isEmpty())
        return -1;
    const size_t hash = tailHash(key);
    // The candidates come in the book's order, so the first that holds the number is the first
    // contact that does.
    for (auto tail = std::lower_bound(m_tails.cbegin(), m_tails.cend(), Tail{hash, 0});
         tail != m_tails.cend() && tail->hash == hash; ++tail) {
        if (hasNumber(tail->entry, key))
            return tail->entry;
    }
    return -1;
}

bool ContactBook::passes(qsizetype index, const QString& filter) const
{
    if (name(index).contains(filter, Qt::CaseInsensitive)
        || email(index).contains(filter, Qt::CaseInsensitive))
        return true;
    for (qsizetype p = 0; p < phoneCount(index); ++p) {
        // Phones are matched as typed and case-sensitively, unlike name and e-mail.
        if (phone(index, p).contains(filter))
            return true;
    }
    return false;
}

ContactBook ContactBook::with(const Contact& contact) const
{
    // Each edit copies every entry into a fresh builder, so its cost grows with the size of the
    // whole book.
    Builder builder;
    for (qsizetype i = 0; i < size(); ++i)
        builder.add(*this, i);
    builder.add(contact);
    return builder.build();
}

ContactBook ContactBook::replacing(qsizetype index, const Contact& contact) const
{
    Builder builder;
    for (qsizetype i = 0; i < size(); ++i) {
        if (i == index)
            builder.add(contact);
        else
            builder.add(*this, i);
    }
    return builder.build();
}

ContactBook ContactBook::without(qsizetype index) const
{
    Builder builder;
    for (qsizetype i = 0; i < size(); ++i) {
        if (i != index)
            builder.add(*this, i);
    }
    return builder.build();
}

void ContactBook::forEachInSavedOrder(const std::function<void(qsizetype index)>& visit) const
{
    QList<qsizetype> order(size());
    std::iota(order.begin(), order.end(), 0);
    // Start offsets rise in the order contacts were added, so sorting by them recovers that order.
    std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return m_entries.at(a).start < m_entries.at(b).start;
    });
    for (const qsizetype index : std::as_const(order))
        visit(index);
}

QString ContactBook::matchKey(QStringView phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits += c;
    }
    // "123-45" has 5 digits and gets no key. "0041 44 123 45 67" has 13 digits and keeps its last
    // 11, "41441234567", the same key as "+41 44 123 45 67".
    if (digits.size() < kMinMatchDigits)
        return {};
    return digits.right(kMatchDigits);
}

size_t ContactBook::tailHash(QStringView key)
{
    // Only the last 7 digits are hashed, so keys of different lengths, such as "41441234567" and
    // "441234567", land in one bucket.
    return qHash(key.right(kMinMatchDigits));
}

bool ContactBook::hasNumber(qsizetype index, QStringView key) const
{
    for (qsizetype p = 0; p < phoneCount(index); ++p) {
        const QString own = matchKey(phone(index, p));
        // Letting either key end with the other allows a number without its country code to match:
        // "441234567" matches "41441234567".
        if (!own.isEmpty() && (key.endsWith(own) || own.endsWith(key)))
            return true;
    }
    return false;
}

} // namespace ztl
