#pragma once

#include "viewmodels/ContactBook.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace ztl {

// The file the address book lives in between runs: a compact JSON array with one object per
// contact ("email", "name", "phones"), in the order the book was saved.
class ContactsCache
{
public:
    // What a read found: the contacts, and why the file could not be read whole (empty when it
    // could). Whatever is not a contact is left out: an entry that is no object, or has neither a
    // name nor a phone, a member of another type, a phone that is not text.
    struct Read
    {
        ContactBook book;
        QString damage;
    };

    // The book read so far, given now and then while a read runs.
    using SoFar = std::function<void(const ContactBook&)>;

    // Reads the file, if there is one, on any thread; `cancelled` is asked now and then, and a
    // read it stops gives nothing. `soFar`, if given, takes the book read so far once the first
    // slice of contacts is read, then each time it has doubled, so that a list can show it as it
    // comes: a book read on from the same start keeps each contact's `origin`.
    static Read read(const QString& path, const std::function<bool()>& cancelled,
                     const SoFar& soFar = {});
    static Read parse(const QByteArray& text, const std::function<bool()>& cancelled = {},
                      const SoFar& soFar = {});
    // Writes the whole book in one go, so that a crash or a full disk mid-write leaves the last
    // cache whole; false with the reason otherwise.
    static bool write(const QString& path, const ContactBook& book, QString* failure);
    // Renames a damaged cache beside itself so that nothing writes over it; the new name, or an
    // empty text when it could not be moved.
    static QString keepAside(const QString& path);
};

} // namespace ztl
