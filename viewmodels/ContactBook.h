#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace ztl {

// One entry of the local address book. The first phone is the number the pages act on.
struct Contact
{
    QString name;
    QStringList phones;
    QString email;

    bool operator==(const Contact& other) const = default;
};

// Every contact of the address book, sorted by name without regard to case, held compactly: a
// book of hundreds of thousands of contacts costs little more than its text. The texts of all
// contacts lie end to end in one string, each contact is a few numbers into it, and the phones
// are indexed by their last digits for the caller-name lookup. A value, shared on copy: it is
// built on any thread and handed over whole.
class ContactBook
{
    struct Entry
    {
        // Name, e-mail and phones lie end to end in the text from `start`.
        qsizetype start;
        qsizetype nameSize;
        qsizetype emailSize;
        // The ends of its phones in the text, from m_phoneEnds[firstPhone] on.
        qsizetype firstPhone;
        qsizetype phoneCount;

        bool operator==(const Entry& other) const = default;
    };

public:
    // Takes contacts one after the other, then sorts them into a book.
    class Builder
    {
    public:
        void add(QStringView name, QStringView email, const QStringList& phones);
        void add(const Contact& contact);
        void add(const ContactBook& book, qsizetype index);
        qsizetype size() const { return m_entries.size(); }
        // The book of the contacts taken so far; the builder takes more afterwards.
        ContactBook snapshot() const;
        ContactBook build();

    private:
        QString m_text;
        QList<qsizetype> m_phoneEnds;
        // In the order taken, which is the order the book is saved in.
        QList<Entry> m_entries;
    };

    ContactBook() = default;
    explicit ContactBook(const QList<Contact>& contacts);

    // The same contacts, taken in the same order (the phone index follows from them).
    bool operator==(const ContactBook& other) const
    {
        return m_text == other.m_text && m_phoneEnds == other.m_phoneEnds
               && m_entries == other.m_entries;
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringView name(qsizetype index) const;
    QStringView email(qsizetype index) const;
    qsizetype phoneCount(qsizetype index) const { return m_entries.at(index).phoneCount; }
    QStringView phone(qsizetype index, qsizetype which) const;
    QStringList phones(qsizetype index) const;
    Contact contact(qsizetype index) const;

    // Where the contact lies in the text the book was built from, which tells it from every
    // other: a book built on from the same builder keeps it.
    qsizetype origin(qsizetype index) const { return m_entries.at(index).start; }
    // The contact with that origin; −1 for none.
    qsizetype indexOfOrigin(qsizetype origin) const;

    // The first contact whose first phone is exactly `key`; −1 for none or an empty key.
    qsizetype indexOfFirstPhone(QStringView key) const;
    // The first contact one of whose phones is the same number as `phone`: their `matchKey`s
    // are both set and one ends with the other. −1 for none.
    qsizetype indexOfNumber(QStringView phone) const;
    // Whether the contact passes a filter (trimmed and lower-cased, not empty): its name or its
    // e-mail holds it whatever the case, or one of its phones holds it as it is.
    bool passes(qsizetype index, const QString& filter) const;

    // The same book with a contact added, replaced or removed.
    ContactBook with(const Contact& contact) const;
    ContactBook replacing(qsizetype index, const Contact& contact) const;
    ContactBook without(qsizetype index) const;

    // Every contact in the order the book took them: the order it is saved in.
    void forEachInSavedOrder(const std::function<void(qsizetype index)>& visit) const;

    // The last digits by which numbers are compared; empty for a number too short to name anyone.
    static QString matchKey(QStringView phone);

private:
    // A phone by the last digits its matches share, and its contact.
    struct Tail
    {
        size_t hash;
        qsizetype entry;

        bool operator<(const Tail& other) const
        {
            return hash != other.hash ? hash < other.hash : entry < other.entry;
        }
    };

    static size_t tailHash(QStringView key);
    bool hasNumber(qsizetype index, QStringView key) const;

    QString m_text;
    QList<qsizetype> m_phoneEnds;
    QList<Entry> m_entries;
    QList<Tail> m_tails;
};

} // namespace ztl
