#pragma once

#include "viewmodels/ContactsModel.h"

#include <QList>
#include <QString>

namespace ztl {

// Reads the cards of a vCard text: line folding, quoted-printable values, the common backslash
// escapes and the properties FN, N, TEL and EMAIL; everything else is skipped.
class VCardParser
{
public:
    // The contacts of every complete card holding a name or a phone, in file order.
    static QList<Contact> parse(const QString& text);
    // Decodes \n, \N, \, \; and \\ in one pass; any other backslash stays as it is.
    static QString unescapeValue(const QString& value);
};

} // namespace ztl
